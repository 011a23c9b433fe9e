// The selection map windows opened as a user opens them: the whole program
// (its dialogs installed as at start-up) in a window under a private Xvfb
// display, with a window manager (twm) and without, the sample run opened
// with the toolbar, then Display > Plan View, Cross Section and Time Section
// and the point displays item picked from the menu, and the setup dialog's
// Map Select button clicked with the server's pointer once the dialog holds
// the program, is on the screen above the main window, stands still (a
// window manager frames, places and maps a new window some time after the
// program shows it) and the pointer lies on it; a click the program provably
// did not take (the dialog still up, no selection window) is made again.
// From the server's stacking order of the top-level windows (the window
// manager's frames, when there is one): each selection window is on top of
// the main window when it is drawn, after keys typed and after a press with
// the pointer on the main window.  Keys typed on the main window while the
// setup dialog or the selection window holds the program never reach the
// command bar, which holds what it held before once both are closed with
// their Cancel buttons (real clicks; Escape closes the plan, cross-section
// and data-point selection windows), but for the point displays' dialog,
// which Enter typed with the pointer on the main window ends with its OK
// (the display runs); the bar takes typing again afterwards.
// Screenshots of the whole screen with each selection window up are kept in
// the test's working folder (window_selmap_<wm>_<dialog>.png).
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <functional>
#include <string>

#include "common/text.h"
#include "dialogs/install_dialogs.h"
#include "kit/kit.h"
#include "kit/menuids.h"
#include "kit/window.h"
#include "shell/startup.h"
#include "support/missing.h"
#include "support/progdir.h"
#include "support/window_program.h"
#include "support/window_steps.h"
#include "support/window_test.h"

namespace {

using zvtest::Step;

// A setup dialog with a Map Select button and the selection window it opens.
struct SetupDialog {
  const char* tag;
  int menu, dialog, map_button, cancel;
  int selection, selection_cancel;
  const char* title;
  bool escape;  // the selection window closed with Escape (else its Cancel)
  bool enter;   // back in the dialog, Enter typed on the main window presses its OK (else its Cancel clicked)
};
const SetupDialog kSetups[] = {
    {"plan", kit::kMenuPlan, 109, 1124, 1040, 134, 1531, "Map Plan Area Select", true, false},
    {"cross", kit::kMenuCros, 112, 1123, 1066, 135, 1547, "Map Cross Section Select", true, false},
    {"time", kit::kMenuTime, 113, 1122, 1080, 136, 1559, "Map Data Point Select", true, false},
    {"point", kit::kMenuPointDisplays, 133, 1450, 1452, 136, 1559, "Map Data Point Select", false, true},
};

class SelectionDriver : public zvtest::WindowDriver {
 public:
  using WindowDriver::WindowDriver;

 private:
  // The window holding the program is the selection window of s, on the
  // screen (a window manager maps it some time after the program shows it)
  // above the main window.
  static bool held_above(const SetupDialog& s) {
    bool above = false;
    return kit::window_test::holding_window(above) == s.title && above && kit::window_test::window_viewable(s.selection);
  }
  // The dialog holds the program, is on the screen above the main window
  // and stands where it stood at the last look (a window manager frames,
  // places and maps a new window some time after the program shows it: a
  // click before then reaches the window below).
  bool settled(int dialog) {
    bool above = false;
    int x = 0, y = 0, w = 0, h = 0;
    if (kit::window_test::holding_window(above).empty() || !above || !kit::window_test::window_viewable(dialog) ||
        !kit::window_test::window_place(dialog, x, y, w, h)) {
      last_place_ = {};
      return false;
    }
    const std::array<int, 5> place{dialog, x, y, w, h};
    const bool still = place == last_place_;
    last_place_ = place;
    return still;
  }
  // Keys typed, then a press, with the pointer on the main window beside the
  // shown dialog (the window that holds the program).
  static void hands_on_main(int dialog, const std::string& keys, bool press) {
    int x = 0, y = 0, w = 0, h = 0, px = 0, py = 0;
    kit::window_test::window_place(dialog, x, y, w, h);
    type_beside(x, y, w, h, keys);
    if (press && main_point_outside(x, y, w, h, px, py)) kit::window_test::click_at(px, py);
  }

  // A click on a control of the settled setup dialog that closes it (its
  // Map Select or Cancel button), made once the pointer lies on it there;
  // remembered for click_again_if_lost.
  bool click_closing(int dialog, int field) {
    if (!click_control(dialog, field)) return false;
    click_ = {dialog, field, 0, 0, Clock::now()};
    return true;
  }
  // The program takes a button of the setup dialog in the pass of its loop
  // that follows the click, and closes the dialog before anything else (a
  // selection window) opens.  So the dialog still up and holding the
  // program, with no selection window or box, three looks and a second
  // after the click proves the click was not taken: it is made again (at
  // most twice, noted as <tag>_clicked_again), never when it may have been.
  void click_again_if_lost(const SetupDialog& s) {
    bool above = false;
    if (click_.dialog == 0 || ++click_.looks < 3 || Clock::now() - click_.at < std::chrono::seconds(1)) return;
    const std::string holding = kit::window_test::holding_window(above);
    if (click_.again >= 2 || !dialog_up(click_.dialog) || holding.empty() || holding == s.title ||
        !kit::window_test::modal_title().empty())
      return;
    const int again = click_.again + 1;
    if (!settled(click_.dialog) || !click_closing(click_.dialog, click_.field)) return;
    click_.again = again;
    note(std::string(s.tag) + "_clicked_again", std::to_string(again));
  }

  // Waits until the selection window of s holds the program and lies above
  // the main window; notes so (<tag>_above_<when>) and does then().  Right
  // after the Map Select click (clicked), a click not taken is made again.
  Step on_top(const SetupDialog& s, const std::string& when, std::function<void()> then, int limit_ms,
              bool clicked = false) {
    const std::string key = std::string(s.tag) + "_above_" + when;
    return {key, [] {},
            [this, s, key, then, clicked] {
              if (!held_above(s)) {
                if (clicked) click_again_if_lost(s);
                return false;
              }
              note(key, "1");
              then();
              return true;
            },
            limit_ms};
  }

  void build() override {
    steps_.push_back({"main window", [] {},
                      [] {
                        return !kit::window_test::status_shown().empty() &&
                               !kit::window_test::button_greyed(kit::kBtnOpen);
                      },
                      30000});
    steps_.push_back({"open",
                      [this] {
                        kit::window_test::queue_file(folder() + "/MODEL/26121200.SYN");
                        kit::window_test::click_button(kit::kBtnOpen);
                      },
                      [] { return kit::window_test::status_shown().find("26121200.SYN") != std::string::npos; },
                      60000});
    for (const SetupDialog& s : kSetups) add_setup(s);
  }

  void add_setup(const SetupDialog& s) {
    const std::string tag = s.tag;
    // the menu item opens the setup dialog; keys typed beside it go nowhere
    // near the command bar; its Map Select button clicked
    steps_.push_back({tag + " setup dialog",
                      [this, s] {
                        bar_before_ = kit::window_test::text_shown(101, 1001);
                        kit::window_test::pick_menu(s.menu);
                      },
                      [this, s, tag] {
                        if (!settled(s.dialog)) return false;
                        note(tag + "_dialog_above", "1");
                        if (!typed_) hands_on_main(s.dialog, "kden", false);
                        typed_ = true;
                        if (!click_closing(s.dialog, s.map_button)) return false;
                        typed_ = false;
                        return true;
                      },
                      20000});
    // the selection window is drawn on top and holds the program; keys
    // typed on the main window, then a press there, leave it on top; its
    // picture taken, then its Cancel pressed (its buttons are drawn inside
    // the window's map frame)
    steps_.push_back(on_top(s, "at_open", [s] { hands_on_main(s.selection, "ABC", false); }, 30000, true));
    steps_.push_back(on_top(s, "after_keys", [s] { hands_on_main(s.selection, "", true); }, 10000));
    steps_.push_back(on_top(s, "after_press", [this, s] {
      shot(s.tag);
      if (!s.escape) {
        kit::window_test::press_dialog_button(s.selection, s.selection_cancel);
        return;
      }
      // Escape typed with the pointer resting on the selection window's
      // title strip (a pointer-focus manager gives the keys to the window
      // under it), as the setup dialogs take it
      int x = 0, y = 0, w = 0, h = 0;
      if (kit::window_test::window_place(s.selection, x, y, w, h)) kit::window_test::move_pointer(x + w / 2, y + 4);
      kit::window_test::type_keys("\x1b");
    }, 10000));
    // back in the setup dialog (above the main window): keys beside it, then
    // its Cancel
    steps_.push_back({tag + " back in the dialog", [] {},
                      [this, s, tag] {
                        if (dialog_up(s.selection) || !settled(s.dialog)) return false;
                        note(tag + "_dialog_above_after", "1");
                        note(tag + (s.escape ? "_escape_closed" : "_cancel_closed"), "1");
                        if (s.enter) {
                          // the Hodograph chosen after the Skew-T the dialog
                          // opened with: the point shown stays the one drawn
                          if (!kind_clicked_) {
                            note(tag + "_point_opened", point_shown());
                            kind_clicked_ = click_control(s.dialog, 1438);
                            return false;
                          }
                          note(tag + "_point_hodograph", point_shown());
                          // Enter with the pointer on the main window: the
                          // dialog's OK, as where the pointer rests on it
                          from_ = log().size();
                          hands_on_main(s.dialog, "\n", false);
                          return true;
                        }
                        if (!typed_) hands_on_main(s.dialog, "TEMP", false);
                        typed_ = true;
                        if (!click_closing(s.dialog, s.cancel)) return false;
                        typed_ = false;
                        return true;
                      },
                      20000});
    // both closed: the command bar holds what it held before
    steps_.push_back({tag + " closed", [] {},
                      [this, tag, s] {
                        bool above = false;
                        if (dialog_up(s.dialog) || !kit::window_test::holding_window(above).empty()) {
                          if (!s.enter) click_again_if_lost(s);
                          return false;
                        }
                        if (s.enter) {
                          const std::string l = log();
                          if (!zvtest::waits_for_command(l)) return false;
                          const std::size_t at = l.find(" LAT", from_);
                          note(tag + "_enter_ran", at == std::string::npos ? "" : l.substr(l.rfind('\n', at) + 1, l.find('\n', at) - l.rfind('\n', at) - 1));
                        }
                        note(tag + "_bar_before", "[" + bar_before_ + "]");
                        note(tag + "_bar_after", "[" + kit::window_test::text_shown(101, 1001) + "]");
                        return true;
                      },
                      s.enter ? 60000 : 10000});
    // and takes typed keys again
    steps_.push_back({tag + " typing", [] { kit::window_test::type_keys("HGHT 500"); },
                      [this, tag] {
                        if (kit::window_test::text_shown(101, 1001).find("HGHT 500") == std::string::npos) return false;
                        note(tag + "_bar_types", "1");
                        kit::window_test::type_in_dialog(101, 1001, "");
                        return true;
                      },
                      8000});
  }

  // A step not taken in time: the windows that hold the program are
  // cancelled, so that it can be asked to end.
  void unwind() override {
    for (const SetupDialog& s : kSetups) {
      kit::window_test::press_dialog_button(s.selection, s.selection_cancel);
      kit::window_test::press_dialog_button(s.dialog, s.cancel);
    }
  }

  using Clock = std::chrono::steady_clock;
  struct Click {
    int dialog = 0, field = 0, looks = 0, again = 0;
    Clock::time_point at{};
  };
  std::string bar_before_;
  std::array<int, 5> last_place_{};
  Click click_;
  bool typed_ = false;  // the keys of a step typed once, whatever looks it takes
  bool kind_clicked_ = false;
  // The point the point displays' dialog shows: latitude, letter, longitude, letter.
  static std::string point_shown() {
    std::string p;
    for (int field : {1440, 1443, 1441, 1442}) p += kit::window_test::text_shown(133, field) + "|";
    return p;
  }
};

class SelectionFromDialogs : public ::testing::TestWithParam<zvtest::Desktop> {};

TEST_P(SelectionFromDialogs, AboveTheMainWindowAndNoKeysToTheCommandBar) {
  zvtest::ProgramWindow<SelectionDriver> program("selmap_", GetParam(), zvtest::Holds::SampleRun, zv::install_dialogs);
  zvtest::ProgDir& pd = program.pd();
  // the point displays' saved points: the Skew-T (drawn last) at 35N 97W,
  // the hodograph's own place of an older file at 40N 100W
  pd.write_text("GDPNT.INF", " 35.0 97.0 40.0 100.0 45.0 110.0 30.0 90.0\n 1 0\n");
  if (!program.run(180)) return;
  zvtest::Facts& f = program.facts();
  for (const SetupDialog& s : kSetups) {
    SCOPED_TRACE(s.tag);
    const std::string t = s.tag;
    EXPECT_EQ(f[t + "_dialog_above"], "1");
    EXPECT_EQ(f[t + "_above_at_open"], "1");
    EXPECT_EQ(f[t + "_above_after_keys"], "1");
    EXPECT_EQ(f[t + "_above_after_press"], "1");
    EXPECT_EQ(f[t + "_dialog_above_after"], "1");
    EXPECT_EQ(f[t + (s.escape ? "_escape_closed" : "_cancel_closed")], "1");
    EXPECT_EQ(f[t + "_bar_after"], f[t + "_bar_before"]);
    EXPECT_EQ(f[t + "_bar_after"], "[]");
    EXPECT_EQ(f[t + "_bar_types"], "1");
    // the point shown stays the one drawn last (the Skew-T's) when the
    // Hodograph is chosen; Enter on the main window pressed the point
    // dialog's OK: the hodograph ran at that point
    if (s.enter) {
      EXPECT_EQ(f[t + "_point_opened"], f[t + "_point_hodograph"]);
      EXPECT_NE(f[t + "_point_opened"].find("35"), std::string::npos) << f[t + "_point_opened"];
      EXPECT_EQ(zv::trim(f[t + "_enter_ran"]), "HODO LAT35.00N LON97.00W");
    }
  }
  // nothing typed meanwhile was read as a command
  const std::string log = zvtest::read_all(pd.at("ZORVANTIX.LOG"));
  for (const char* typed : {"kden", "KDEN", "ABC"})
    EXPECT_EQ(log.find(typed), std::string::npos) << typed;
  EXPECT_EQ(zvtest::count_of(log, "ZORVANTIX ENDING - GOODBYE"), 1);
}

INSTANTIATE_TEST_SUITE_P(Desktops, SelectionFromDialogs, ::testing::ValuesIn(zvtest::kDesktops), zvtest::desktop_name);

}  // namespace
