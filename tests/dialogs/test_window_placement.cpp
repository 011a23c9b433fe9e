// Where the program's own windows open and who has the keys, in the window
// under a private Xvfb display, with a window manager (twm) and without:
// - the Sounding dialog opened from the menu with the server's pointer
//   resting on the main window beside it: Enter, typed at once, is the
//   dialog's (its OK runs, as a person who opened it expects);
// - the Map Data Point Select window (the dialog's Map Select) opens over
//   the main window, not at a corner of the screen;
// - the Animation Control, shown when an animation plays, lies over or
//   right of the main window, never below it or away at a corner of the
//   screen;
// - the Time Section dialog's refusal of a level kind "Z" stands whole on
//   the screen beside its field.
// Screenshots are kept in the test's working folder
// (window_placement_*.png).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "common/panels.h"
#include "dialogs/install_dialogs.h"
#include "kit/kit.h"
#include "kit/menuids.h"
#include "kit/window.h"
#include "support/window_program.h"
#include "support/window_steps.h"
#include "support/window_test.h"

namespace placement {

constexpr int kSounding = 133, kSoundingMap = 1450, kSoundingCancel = 1452;
constexpr int kPointSelect = 136, kPointSelectCancel = 1559;
constexpr int kTime = 113, kTimeLevelKind = 1071, kTimeOk = 1079, kTimeCancel = 1080;

class Driver : public zvtest::WindowDriver {
 public:
  using WindowDriver::WindowDriver;

 private:
  static std::string place_of(int dialog) {
    int x = 0, y = 0, w = 0, h = 0;
    if (!kit::window_test::window_place(dialog, x, y, w, h)) return "";
    return std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " + std::to_string(h);
  }
  // The pointer on the main window near its lower left corner (below where
  // the dialogs open).
  static void pointer_on_main() {
    int x = 0, y = 0, w = 0, h = 0;
    if (kit::window_test::window_place(0, x, y, w, h)) kit::window_test::move_pointer(x + 30, y + h - 40);
  }
  void sounding_up(const std::string& tag) {
    wait_idle(tag);
    steps_.push_back({tag + " up",
                      [] {
                        pointer_on_main();
                        kit::window_test::pick_menu(kit::kMenuPointDisplays);
                      },
                      [] { return dialog_up(kSounding) && kit::window_test::window_viewable(kSounding); }, 20000});
  }

  void build() override {
    window_up_and_recording();
    open_model("syn", "26121200.SYN");
    type_line("base", "HGHT 500", Until::Picture);
    // 1. Enter in the Sounding dialog just opened, the pointer beside it
    sounding_up("enter");
    steps_.push_back({"enter typed",
                      [this] {
                        kit::window_test::pump(300);
                        // (moved only when the dialog opened under it: a window
                        // manager whose keys follow the pointer gives them to the
                        // window the pointer enters)
                        int x = 0, y = 0, w = 0, h = 0, px = 0, py = 0;
                        if (kit::window_test::pointer_in(kSounding) &&
                            kit::window_test::window_place(kSounding, x, y, w, h) &&
                            main_point_outside(x, y, w, h, px, py))
                          kit::window_test::move_pointer(px, py);
                        note("enter_pointer_outside", kit::window_test::pointer_in(kSounding) ? "0" : "1");
                        kit::window_test::pump(200);
                        note("enter_dialog_has_keys", kit::window_test::dialog_has_focus(kSounding) ? "1" : "0");
                        shot("sounding_opened");
                        from_ = log().size();
                        kit::window_test::type_keys("\n");
                      },
                      [this] {
                        // the dialog answers its Enter: it goes (its OK ran) or
                        // says what it refuses beside a field
                        ++looks_;
                        const bool gone = !dialog_up(kSounding);
                        const bool said = !kit::window_test::tooltip_visible().empty();
                        if (!gone && !said && looks_ < 40) return false;
                        note("enter_taken", gone || said ? "1" : "0");
                        note("enter_ran_ok", log().find("SOUNDING", from_) != std::string::npos ? "1" : "0");
                        shot("sounding_enter");
                        return true;
                      },
                      20000});
    steps_.push_back({"enter closed", [] {},
                      [] {
                        if (dialog_up(kSounding)) kit::window_test::press_dialog_button(kSounding, kSoundingCancel);
                        return zvtest::nothing_holds();
                      },
                      60000});
    // 2. the Map Data Point Select window
    sounding_up("map");
    steps_.push_back({"map select", [] {}, [] { return click_control(kSounding, kSoundingMap); }, 20000});
    steps_.push_back({"point select up", [] {},
                      [this] {
                        if (!dialog_up(kPointSelect) || !kit::window_test::window_viewable(kPointSelect)) return false;
                        kit::window_test::pump(500);
                        note("point_place", place_of(kPointSelect));
                        note("main_place", place_of(0));
                        shot("point_select");
                        return kit::window_test::press_dialog_button(kPointSelect, kPointSelectCancel);
                      },
                      30000});
    steps_.push_back({"map closed", [] {},
                      [] {
                        if (dialog_up(kPointSelect)) return false;
                        if (dialog_up(kSounding)) kit::window_test::press_dialog_button(kSounding, kSoundingCancel);
                        return zvtest::nothing_holds();
                      },
                      30000});
    // 3. the Time Section dialog refusing a level kind "Z": the reason
    // stands whole on the screen
    wait_idle("tkind");
    steps_.push_back({"time section up", [] { kit::window_test::pick_menu(kit::kMenuTime); },
                      [] {
                        if (!dialog_up(kTime) || !kit::window_test::window_viewable(kTime)) return false;
                        kit::window_test::pump(300);
                        kit::window_test::type_in_dialog(kTime, kTimeLevelKind, "Z");
                        return true;
                      },
                      20000});
    steps_.push_back({"time section ok", [] {}, [] { return click_control(kTime, kTimeOk); }, 10000});
    steps_.push_back({"time section refused", [] {},
                      [this] {
                        const std::string tip = kit::window_test::tooltip_visible();
                        int x = 0, y = 0, w = 0, h = 0;
                        if (tip.empty() || !kit::window_test::refusal_tip_place(x, y, w, h)) return false;
                        kit::window_test::pump(300);
                        note("tkind_tip", tip);
                        note("tkind_tip_place", std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) +
                                                    " " + std::to_string(h));
                        note("tkind_dialog_place", place_of(kTime));
                        note("tkind_screen", std::to_string(kit::screen_width()) + " " +
                                                 std::to_string(kit::screen_height()));
                        // the tip's right end: its own colour (not the dialog's grey)
                        kit::Image screen;
                        if (kit::window_test::screen_screenshot(screen) && x + w - 3 < screen.width && y + h / 2 < screen.height) {
                          const int c = screen.at(x + w - 3, y + h / 2);
                          note("tkind_tip_end_seen",
                               kit::red_of(c) > 230 && kit::green_of(c) > 230 && kit::blue_of(c) < 215 ? "1" : "0");
                        }
                        shot("time_section_refused");
                        return kit::window_test::press_dialog_button(kTime, kTimeCancel);
                      },
                      10000});
    steps_.push_back({"time section closed", [] {}, [] { return zvtest::nothing_holds(); }, 20000});
    // 4. the Animation Control
    wait_idle("anim");
    steps_.push_back({"animation plays", [] { kit::window_test::type_keys("HGHT 500 ANIM\n"); },
                      [this] {
                        if (!kit::window_test::child_mapped(zv::PANELS.IWINANM) ||
                            kit::window_test::button_greyed(kit::kBtnAnimStop))
                          return false;
                        kit::window_test::pump(300);
                        int x = 0, y = 0, w = 0, h = 0;
                        if (!kit::window_test::toolbar_button_place(kit::kBtnAnimStop, x, y, w, h)) return false;
                        note("anim_stop_place", std::to_string(x) + " " + std::to_string(y));
                        note("anim_main_place", place_of(0));
                        shot("animation");
                        kit::window_test::click_button(kit::kBtnAnimStop);
                        return true;
                      },
                      120000});
    steps_.push_back({"animation stopped", [] {},
                      [] { return kit::window_test::button_greyed(kit::kBtnAnimStop); }, 30000});
  }

  int looks_ = 0;
};

class WindowPlacement : public ::testing::TestWithParam<zvtest::Desktop> {};

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};
Rect rect(const std::string& s) {
  Rect r;
  std::sscanf(s.c_str(), "%d %d %d %d", &r.x, &r.y, &r.w, &r.h);
  return r;
}

}  // namespace placement

using placement::WindowPlacement;

TEST_P(WindowPlacement, WindowsOpenOverTheMainWindowAndANewDialogHasTheKeys) {
  zvtest::ProgramWindow<placement::Driver> program("placement_", GetParam(), zvtest::Holds::SampleRun,
                                                   zv::install_dialogs);
  if (!program.run(400)) return;
  zvtest::Facts& f = program.facts();
  (void)program.kept_log();
  // 1. Enter typed in the dialog just opened, the pointer on the main window
  EXPECT_EQ(f["enter_pointer_outside"], "1");
  EXPECT_EQ(f["enter_dialog_has_keys"], "1");
  EXPECT_EQ(f["enter_taken"], "1");
  // 2. the selection window lies over the main window: its top left corner
  // inside the main window's frame
  const placement::Rect main = placement::rect(f["main_place"]), point = placement::rect(f["point_place"]);
  ASSERT_GT(main.w, 0) << f["main_place"];
  ASSERT_GT(point.w, 0) << f["point_place"];
  EXPECT_GE(point.x, main.x) << f["point_place"] << " / " << f["main_place"];
  EXPECT_LT(point.x, main.x + main.w) << f["point_place"] << " / " << f["main_place"];
  EXPECT_GE(point.y, main.y - 40) << f["point_place"] << " / " << f["main_place"];
  EXPECT_LT(point.y, main.y + main.h) << f["point_place"] << " / " << f["main_place"];
  // 3. the refusal of the level kind: whole, its end on the screen
  EXPECT_NE(f["tkind_tip"].find("LEVEL KIND \"Z\" IS NOT A LEVEL KIND (U A I H X)"), std::string::npos) << f["tkind_tip"];
  EXPECT_EQ(f["tkind_tip_end_seen"], "1") << f["tkind_tip_place"] << " / " << f["tkind_dialog_place"];
  // 4. the Animation Control's buttons lie over the main window, or right
  // of it (within 40 pixels of its frame), never below it, apart from it
  const placement::Rect am = placement::rect(f["anim_main_place"]);
  int sx = -1, sy = -1;
  std::sscanf(f["anim_stop_place"].c_str(), "%d %d", &sx, &sy);
  ASSERT_GT(am.w, 0);
  EXPECT_GE(sx, am.x) << f["anim_stop_place"] << " / " << f["anim_main_place"];
  EXPECT_LE(sx, am.x + am.w + 40) << f["anim_stop_place"] << " / " << f["anim_main_place"];
  EXPECT_GE(sy, am.y - 40) << f["anim_stop_place"] << " / " << f["anim_main_place"];
  EXPECT_LT(sy, am.y + am.h) << f["anim_stop_place"] << " / " << f["anim_main_place"];
}

INSTANTIATE_TEST_SUITE_P(Desktops, WindowPlacement, ::testing::ValuesIn(zvtest::kDesktops), zvtest::desktop_name);
