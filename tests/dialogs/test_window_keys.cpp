// The whole program in a window under a private Xvfb display, with a window
// manager (twm) and without, driven by the server's own keyboard (XTest) as
// a forecaster who works with the keys does:
// - Up and Down in the command bar walk the command history;
// - Tab from the command bar walks GO, STOP, the history buttons and every
//   toolbar button that can be pressed, then comes back to the bar;
//   Shift+Tab walks back; Enter on a toolbar button reached so presses it;
// - Plan View and Cross Section: Tab to Cancel, then Enter cancels (nothing
//   runs); Space on Cancel cancels too;
// - Properties: Enter in a colour field is OK (no colour chooser);
// - Map Select of the sounding set-up: after a click on the map, Escape
//   closes the selection window and Enter is its OK.
// Screenshots are kept in the test's working folder (window_keys_*.png).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "dialogs/install_dialogs.h"
#include "dialogs/selmap.h"
#include "kit/kit.h"
#include "kit/menuids.h"
#include "support/window_program.h"
#include "support/window_steps.h"
#include "support/window_test.h"

namespace window_keys {

using kit::window_test::focus_shown;
using kit::window_test::type_keys;
using zvtest::nothing_holds;
using zvtest::waits_for_command;

constexpr int kBar = 101, kField = 1001;

class Driver : public zvtest::WindowDriver {
 public:
  using WindowDriver::WindowDriver;

 private:
  // Tab (or Shift+Tab) typed until the focus is on `target`, at most
  // `most` times; the count noted as <tag>_tabs (-1 when never reached).
  static int tab_to(const std::string& target, int most, bool back = false) {
    for (int n = 1; n <= most; ++n) {
      type_keys(std::string(1, back ? kit::window_test::kBackTab : '\t'));
      kit::window_test::pump(30);
      if (focus_shown() == target) return n;
    }
    return -1;
  }
  static std::string bar_text() { return kit::window_test::text_shown(kBar, kField); }

  // The dialog brought up by `bring`, its Cancel reached with Tab and
  // pressed with `key` (Enter or Space): done when it has gone and the
  // program waits again; what ran meanwhile noted.
  void cancel_by_keys(const std::string& tag, std::function<void()> bring, int dialog, int cancel, const std::string& key) {
    steps_.push_back({tag + " up",
                      [this, bring] {
                        from_ = log().size();
                        bring();
                      },
                      [this, tag, dialog, cancel, key] {
                        // the pointer rests on the dialog (a window manager whose
                        // focus follows the pointer gives it the keys)
                        int x = 0, y = 0, w = 0, h = 0;
                        if (!dialog_up(dialog) || !kit::window_test::window_viewable(dialog) ||
                            !kit::window_test::window_place(dialog, x, y, w, h) ||
                            !kit::window_test::move_pointer(x + 3, y + 3) || !kit::window_test::pointer_in(dialog))
                          return false;
                        kit::window_test::pump(100);
                        note(tag + "_tabs", std::to_string(tab_to(std::to_string(dialog) + ":" + std::to_string(cancel), 30)));
                        shot(tag + "_on_cancel");
                        type_keys(key);
                        return true;
                      },
                      20000});
    steps_.push_back({tag + " gone", [] {},
                      [this, tag, dialog] {
                        const std::string l = log();
                        if (dialog_up(dialog) || !nothing_holds() || !waits_for_command(l)) return false;
                        note(tag + "_after", l.substr(from_));
                        return true;
                      },
                      20000});
  }

  void build() override {
    auto& s = steps_;
    s.push_back(zvtest::main_window_up());
    open_model("syn", "26121200.SYN");
    type_line("first", "HGHT 500", Until::Picture);
    type_line("second", "TEMP 850", Until::Picture);
    // 1. the history walked with Up and Down
    wait_idle("history");
    s.push_back({"history", [] { click_command_bar(); }, [] { return kit::window_test::command_has_focus(); }, 20000});
    // each key once the program has put the line before into the field
    const char keys[] = {kit::window_test::kUp, kit::window_test::kUp, kit::window_test::kDown};
    for (int k = 0; k < 3; ++k) {
      const char key = keys[k];
      s.push_back({"history " + std::to_string(k),
                   [this, key] {
                     before_ = bar_text();
                     type_keys(std::string(1, key));
                   },
                   [this, k] {
                     if (bar_text() == before_) return false;
                     note("history_" + std::to_string(k), bar_text());
                     if (k == 1) shot("history");
                     return true;
                   },
                   10000});
    }
    s.push_back({"history cleared", [] { kit::window_test::type_in_dialog(kBar, kField, ""); }, [] { return true; }, 1000});
    // 2. Tab round the command bar and the toolbar, back to the bar
    s.push_back({"tab round", [] { click_command_bar(); },
                 [this] {
                   if (!kit::window_test::command_has_focus()) return false;
                   int tools = 0;
                   for (int id = 40100; id < 40300; ++id) {
                     int x = 0, y = 0, w = 0, h = 0;
                     if (kit::window_test::toolbar_button_place(id, x, y, w, h) && !kit::window_test::button_greyed(id)) ++tools;
                   }
                   note("tools_usable", std::to_string(tools));
                   std::string walk;
                   int n = 0;
                   for (; n < 80; ++n) {
                     type_keys("\t");
                     kit::window_test::pump(30);
                     const std::string f = focus_shown();
                     if (n == 6) shot("tab_on_toolbar");
                     if (f == "101:1001") break;
                     walk += f + " ";
                   }
                   note("tab_walk", walk);
                   note("tab_round", std::to_string(n + 1));
                   // Shift+Tab from the bar: the last toolbar button, then back
                   type_keys(std::string(1, kit::window_test::kBackTab));
                   kit::window_test::pump(30);
                   note("backtab_from_bar", focus_shown());
                   type_keys("\t");
                   kit::window_test::pump(30);
                   note("tab_back_to_bar", focus_shown());
                   return true;
                 },
                 20000});
    // the keys in the bar again: a line typed runs whole
    type_line("after_round", "HGHT 700", Until::Picture);
    // Enter on the toolbar's listing button reached with Tab presses it
    s.push_back({"tab to list", [] { click_command_bar(); },
                 [this] {
                   if (!kit::window_test::command_has_focus()) return false;
                   note("list_tabs", std::to_string(tab_to("tool:" + std::to_string(kit::kBtnList), 40)));
                   type_keys("\n");
                   return true;
                 },
                 20000});
    s.push_back({"listing up", [] {},
                 [this] {
                   if (!dialog_up(102) || !kit::window_test::window_viewable(102)) return false;
                   note("listing_by_enter", "1");
                   shot("listing_by_enter");
                   type_keys("\x1b");
                   return true;
                 },
                 20000});
    s.push_back({"listing gone", [] {}, [] { return !dialog_up(102) && nothing_holds(); }, 20000});
    // 3. Cancel reached with Tab: Enter (and Space) cancel
    wait_idle("plan");
    cancel_by_keys("plan", [] { kit::window_test::pick_menu(kit::kMenuPlan); }, 109, 1040, "\n");
    cancel_by_keys("cross", [] { kit::window_test::pick_menu(kit::kMenuCros); }, 112, 1066, "\n");
    cancel_by_keys("cross_space", [] { kit::window_test::pick_menu(kit::kMenuCros); }, 112, 1066, " ");
    // 4. Properties: Enter in a colour field is OK
    s.push_back({"properties", [] { kit::window_test::pick_menu(kit::kMenuProperties); },
                 [this] {
                   if (!dialog_up(125) || !kit::window_test::window_viewable(125)) return false;
                   // the colour page's Green field of its first row, in the
                   // Properties window
                   int x = 0, y = 0, w = 0, h = 0, cx = 0, cy = 0, cw = 0, ch = 0;
                   if (!kit::window_test::window_place(125, x, y, w, h) ||
                       !kit::window_test::control_box(103, 1151, cx, cy, cw, ch) ||
                       !kit::window_test::move_pointer(x + cx + cw / 2, y + cy + ch / 2) ||
                       !kit::window_test::pointer_in(125))
                     return false;
                   kit::window_test::click_at(x + cx + cw / 2, y + cy + ch / 2);
                   kit::window_test::pump(200);
                   note("colour_focus", focus_shown());
                   shot("properties_field");
                   type_keys("\n");
                   return true;
                 },
                 20000});
    s.push_back({"properties gone", [] {},
                 [this] {
                   kit::window_test::pump(300);
                   note("properties_modal", kit::window_test::modal_title());
                   if (dialog_up(125) || !nothing_holds()) return false;
                   note("properties_closed", "1");
                   return true;
                 },
                 10000});
    // 5. Map Select of the sounding set-up: a click on the map, then
    // Escape closes the selection window; again, then Enter is its OK
    zv::g_selmap_waiting = [this](int pane, const zv::SelView&, bool) { pane_ = pane; };
    map_select("mapsel_escape", "\x1b");
    map_select("mapsel_enter", "\n");
    s.push_back({"setup cancel", [] {}, [] { return click_control(133, 1452); }, 20000});
    s.push_back({"setup gone", [] {}, [] { return !dialog_up(133) && nothing_holds(); }, 20000});
  }

  // The sounding set-up's Map Select, a click on the map, then key typed:
  // done when the selection window has gone and the set-up is up again.
  void map_select(const std::string& tag, const std::string& key) {
    steps_.push_back({tag + " setup",
                      [] {
                        if (!dialog_up(133)) kit::window_test::pick_menu(kit::kMenuPointDisplays);
                      },
                      [this] {
                        pane_ = -1;
                        return dialog_up(133) && kit::window_test::window_viewable(133) && click_control(133, 1450);
                      },
                      20000});
    steps_.push_back({tag + " map", [] {},
                      [this, tag, key] {
                        if (pane_ < 0 || !selection_up(true)) return false;
                        kit::window_test::mouse_in(pane_, kit::kEvMouseDown, 120, 120);
                        kit::window_test::mouse_in(pane_, kit::kEvMouseUp, 120, 120);
                        kit::window_test::pump(200);
                        shot(tag + "_clicked");
                        type_keys(key);
                        return true;
                      },
                      20000});
    steps_.push_back({tag + " closed", [] {},
                      [this, tag] {
                        if (selection_up() || !dialog_up(133) || !kit::window_test::window_viewable(133)) return false;
                        note(tag + "_closed", "1");
                        return true;
                      },
                      10000});
  }

  // The selection window holds the program.
  // (on_top: and lies above the main window on the screen)
  static bool selection_up(bool on_top = false) {
    bool above = false;
    return kit::window_test::holding_window(above) == "Map Data Point Select" && (above || !on_top);
  }

  int pane_ = -1;

  std::string before_;
};

class WindowKeys : public ::testing::TestWithParam<zvtest::Desktop> {};

}  // namespace window_keys

using window_keys::WindowKeys;

TEST_P(WindowKeys, KeysDoWhatTheFocusShows) {
  zvtest::ProgramWindow<window_keys::Driver> program("keys_", GetParam(), zvtest::Holds::SampleRun,
                                                     zv::install_dialogs);
  if (!program.run(300)) return;
  zvtest::Facts& f = program.facts();
  const std::string& log = program.kept_log();
  // 1. Up: the last line, Up: the one before, Down: the last again
  EXPECT_NE(f["history_0"].find("TEMP 850"), std::string::npos) << f["history_0"];
  EXPECT_NE(f["history_1"].find("HGHT 500"), std::string::npos) << f["history_1"];
  EXPECT_NE(f["history_2"].find("TEMP 850"), std::string::npos) << f["history_2"];
  // 2. Tab walked the bar's buttons and every usable toolbar button, then
  // came back to the bar; Shift+Tab went to the last toolbar button
  const std::string walk = f["tab_walk"];
  EXPECT_EQ(walk.find("other"), std::string::npos) << walk;
  EXPECT_EQ(walk.rfind("101:1 101:2 101:1102 101:1636 tool:", 0), 0u) << walk;  // GO, STOP, history first
  const int tools = std::stoi(f["tools_usable"]);
  EXPECT_GT(tools, 10);
  EXPECT_EQ(zvtest::count_of(walk, "tool:"), tools) << walk;
  EXPECT_EQ(f["backtab_from_bar"], walk.substr(walk.rfind("tool:"), walk.size() - 1 - walk.rfind("tool:"))) << walk;
  EXPECT_EQ(f["tab_back_to_bar"], "101:1001");
  EXPECT_EQ(f["after_round_ran"], "HGHT 700");
  EXPECT_GT(std::stoi(f["list_tabs"]), 0);
  EXPECT_EQ(f["listing_by_enter"], "1");
  // 3. Cancel reached with Tab, then Enter or Space: nothing ran
  for (const char* d : {"plan", "cross", "cross_space"}) {
    SCOPED_TRACE(d);
    EXPECT_GT(std::stoi(f[std::string(d) + "_tabs"]), 0);
    // (past the menu's own line)
    const std::string all = f[std::string(d) + "_after"];
    EXPECT_NE(all.find("MENU - DISPLAY"), std::string::npos) << all;
    const std::string after = all.substr(std::min(all.size(), all.find("MENU - DISPLAY") + 20));
    EXPECT_EQ(after.find("AREA"), std::string::npos) << after;
    EXPECT_EQ(after.find("CROS"), std::string::npos) << after;
  }
  // 4. Enter in a colour field: OK, no colour chooser
  EXPECT_EQ(f["colour_focus"], "103:1151");
  EXPECT_EQ(f["properties_closed"], "1");
  EXPECT_EQ(f["properties_modal"], "");
  // 5. the map clicked, then Escape (Enter) closed the selection window
  EXPECT_EQ(f["mapsel_escape_closed"], "1");
  EXPECT_EQ(f["mapsel_enter_closed"], "1");
  EXPECT_EQ(zvtest::count_of(log, "ZORVANTIX ENDING - GOODBYE"), 1);
  // QUIT leaves no lock file behind
  EXPECT_FALSE(std::filesystem::exists(program.pd().at("ZORVANTIX.LCK")));
}

INSTANTIATE_TEST_SUITE_P(Desktops, WindowKeys, ::testing::ValuesIn(zvtest::kDesktops), zvtest::desktop_name);
