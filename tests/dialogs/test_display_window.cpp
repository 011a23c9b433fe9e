// The Display menu's setup dialogs and the lookup list as the window
// backend shows them under a private Xvfb display; the person's OK (or
// Cancel) is given while the dialog waits.  What is compared does not
// depend on the machine's fonts: the texts and list entries the controls
// hold, where the controls lie, the macro written.  The screenshots are
// written to the build tree beside the test program
// (display_dialog_<id>.png) for a person to look at.  Skipped without the
// window backend or Xvfb.
#include <gtest/gtest.h>

#include <chrono>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "common/text.h"

#include "common/gdsblk.h"
#include "common/gridnav.h"
#include "common/lvltim.h"
#include "common/mapctr.h"
#include "common/sectdef.h"
#include "dialogs/display_dialogs.h"
#include "dialogs/looktable.h"
#include "kit/kit.h"
#include "kit/window.h"
#include "support/progdir.h"
#include "support/missing.h"
#include "support/window_steps.h"
#include "support/window_test.h"

using namespace zv;

namespace {

std::string build_folder() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(".") : exe.parent_path().string();
}

int count_not(const kit::Image& img, int background) {
  int n = 0;
  for (int c : img.px) n += c != background;
  return n;
}

class DisplayWindow : public zvtest::MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    pd.copy_default_tree();
    MAPCTR = {40.5f, 95.25f, 20};
    SECTDEF = {};
    LVLTIM.IULVL = LVLTIM.IUTIM = 0;
    GRIDNAV = {};
    GDSBLK = {};
  }
  void TearDown() override {
    MAPCTR = {};
    MainWindowTest::TearDown();
  }
  // Shows a setup dialog; while it waits, takes its picture, lets look at
  // its controls and presses the button.
  kit::Image shown(int dialog, int button, void (*routine)(std::string&, int&), int& status,
                   const std::function<void()>& look = {}) {
    kit::Image shot;
    bool took = false;
    kit::window_test::when_drawn(dialog, [&] {
      took = kit::window_test::dialog_screenshot(dialog, shot);
      if (look) look();
      kit::window_test::press_dialog_button(dialog, button);
    });
    std::string cmd;
    status = -1;
    routine(cmd, status);
    EXPECT_TRUE(took) << dialog;
    if (took) keep(dialog, shot);
    return shot;
  }
  // Writes the picture beside the test program for a person to look at.
  static void keep(int dialog, const kit::Image& shot) {
    const std::string name = "display_dialog_" + std::to_string(dialog) + ".png";
    ASSERT_EQ(kit::write_image(build_folder() + "/" + name, shot), 0);
  }
  // The text a control shows, without the blanks of its number form.
  static std::string shown_text(int dialog, int field) {
    return std::string(trim(kit::window_test::text_shown(dialog, field)));
  }
  // A control lies where the dialog's resource puts it.
  static void placed(int dialog, int field, int x, int y, int w, int h) {
    int X = -1, Y = -1, W = -1, H = -1;
    ASSERT_TRUE(kit::window_test::control_box(dialog, field, X, Y, W, H)) << dialog << " " << field;
    EXPECT_EQ((std::vector<int>{X, Y, W, H}), (std::vector<int>{x, y, w, h})) << dialog << " " << field;
  }
  zvtest::ProgDir pd;
};

TEST_F(DisplayWindow, EachSetupDialogIsShownAndAnswers) {
  struct Case {
    int dialog, ok;
    void (*routine)(std::string&, int&);
  } cases[] = {{109, 1039, MENUDISPLAYPLANENTRY},
               {112, 1065, MENUDISPLAYCROSSENTRY},
               {113, 1079, MENUDISPLAYTIMEENTRY},
               {133, 1451, MENUDISPLAYSNDHDOBUFTRJENTRY}};
  for (const Case& c : cases) {
    int st = -1;
    std::function<void()> look;
    if (c.dialog == 109)  // the plan area opens at the map centre
      look = [] {
        EXPECT_EQ(shown_text(109, 1031), "40.50");
        EXPECT_EQ(shown_text(109, 1032), "N");
        EXPECT_EQ(shown_text(109, 1033), "95.25");
        EXPECT_EQ(shown_text(109, 1034), "W");
        placed(109, 1032, 386, 12, 24, 22);
        placed(109, 1031, 290, 12, 90 - 16, 22);  // the spin arrows take the right 16 pixels
      };
    if (c.dialog == 112)  // no section yet and no map: blank places, not the preset marker
      look = [] {
        for (int f : {1048, 1052, 1049, 1053}) EXPECT_EQ(shown_text(112, f), "0.00") << f;
        for (int f : {1050, 1054, 1051, 1055}) EXPECT_EQ(shown_text(112, f), "") << f;
        placed(112, 1054, 440, 12, 24, 22);
      };
    const kit::Image shot = shown(c.dialog, c.ok, c.routine, st, look);
    EXPECT_EQ(st, 0) << c.dialog;
    ASSERT_GT(shot.width, 300) << c.dialog;
    EXPECT_GT(count_not(shot, shot.at(shot.width / 2, 2)), 1000) << c.dialog;
  }
  EXPECT_EQ(pd.read_text("MACROS/0000.CMD").substr(0, 5), "LOOP\n");
}

TEST_F(DisplayWindow, LookupListShowsTheShippedAreas) {
  // the names of the shipped list: its lines up to the end marker
  std::vector<std::string> names;
  std::ifstream in(pd.at("DATA/AREA.DSP"));
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    if (l.rfind("***DELETED***", 0) == 0) break;
    names.emplace_back(rtrim(l.substr(0, std::min<std::size_t>(16, l.size()))));
  }
  ASSERT_GT(names.size(), 10u);
  kit::Image shot;
  bool took = false;
  std::vector<std::string> entries;
  kit::window_test::when_drawn(108, [&] {
    took = kit::window_test::dialog_screenshot(108, shot);
    entries = kit::window_test::list_shown(108, 1014);
    placed(108, 1014, 8, 26, 424, 284);
    kit::window_test::press_dialog_button(108, 1030);
  });
  std::vector<std::string> slots(5);
  int choice = 0;
  MENUDISPLAYLOOKTABLE(1, 5, slots, choice);
  EXPECT_EQ(choice, -999);
  ASSERT_TRUE(took);
  keep(108, shot);
  EXPECT_EQ(shot.width, 440);
  EXPECT_EQ(shot.height, 360);
  // one entry per name, then the empty entry of the end marker
  ASSERT_EQ(entries.size(), names.size() + 1);
  for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(rtrim(entries[i]), names[i]) << i;
  EXPECT_EQ(trim(entries.back()), "");
  EXPECT_EQ(names.front(), "FULL GRID");
  EXPECT_EQ(names[1], "CONUS");
}

// A number typed with the keyboard past the field's range is refused, and
// the field says why at once (its tip beside it): "999" typed as the plan
// centre's latitude stays in the field as typed, with the reason, left as
// it is when the field is left; OK then takes nothing: the field named, the
// dialog kept up.
TEST_F(DisplayWindow, NumberFieldSaysWhyAKeyIsRefused) {
  std::string tip, shown_after, shown_ok, tip_after_ok = "(not read)", tip_again, tip_third, shown_left, tip_ok,
                                          shown_at_ok;
  bool up_after_ok = false;
  bool gone_on_leaving = false, gone_in_time = false, placed = false;
  int field_left = 0, field_bottom = 0, tip_x = -1, tip_y = -1, tip_w = 0, tip_h = 0, click_y = 0;
  // waits (bounded) until the window shows what is asked
  auto within = [](int ms, const std::function<bool()>& ready) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
      if (ready()) return true;
      kit::window_test::pump(50);
    }
    return ready();
  };
  auto tip_up = [] { return !kit::window_test::tooltip_visible().empty(); };
  auto tip_gone = [] { return kit::window_test::tooltip_visible().empty(); };
  std::function<void()> look = [&] {
    int x = 0, y = 0, w = 0, h = 0, fx = 0, fy = 0, fw = 0, fh = 0;
    ASSERT_TRUE(kit::window_test::window_place(109, x, y, w, h));
    ASSERT_TRUE(kit::window_test::control_box(109, 1031, fx, fy, fw, fh));
    kit::window_test::type_in_dialog(109, 1031, "");
    // clicked at the field's right end, where a tip by the pointer would
    // stand to the right of the field's start
    click_y = y + fy + fh / 2;
    if (!kit::window_test::click_at(x + fx + fw - 4, click_y)) ZV_SKIP_MISSING() << "no XTest";
    kit::window_test::type_keys("999");
    within(5000, tip_up);
    shown_after = shown_text(109, 1031);
    tip = kit::window_test::tooltip_visible();
    field_left = x + fx;
    field_bottom = y + fy + fh;
    placed = kit::window_test::refusal_tip_place(tip_x, tip_y, tip_w, tip_h);
    kit::Image shot;
    if (kit::window_test::screen_screenshot(shot)) kit::write_image(build_folder() + "/display_window_refusal_tip.png", shot);
    if (kit::window_test::dialog_screenshot(109, shot)) keep(1090, shot);
    // a number in range is taken again and the reason goes
    kit::window_test::type_in_dialog(109, 1031, "");
    kit::window_test::type_keys("45");
    within(5000, [] { return shown_text(109, 1031) == "45"; });
    shown_ok = shown_text(109, 1031);
    within(2000, tip_gone);
    tip_after_ok = kit::window_test::tooltip_visible();
    // the tip goes when the field is left (Tab), and by itself after a few
    // seconds while the field keeps the keys; it does not linger
    kit::window_test::type_in_dialog(109, 1031, "");
    kit::window_test::click_at(x + fx + fw / 2, y + fy + fh / 2);
    kit::window_test::type_keys("999");
    within(5000, tip_up);
    tip_again = kit::window_test::tooltip_visible();
    kit::window_test::type_keys("\t");
    gone_on_leaving = within(2000, tip_gone);
    shown_left = shown_text(109, 1031);
    kit::window_test::type_in_dialog(109, 1031, "");
    kit::window_test::click_at(x + fx + fw / 2, y + fy + fh / 2);
    kit::window_test::type_keys("999");
    within(5000, tip_up);
    tip_third = kit::window_test::tooltip_visible();
    gone_in_time = within(15000, tip_gone);
    // OK with the text standing: refused by the field's name
    kit::window_test::press_dialog_button(109, 1039);
    within(5000, tip_up);
    tip_ok = kit::window_test::tooltip_visible();
    shown_at_ok = shown_text(109, 1031);
    up_after_ok = kit::window_test::window_viewable(109);
  };
  int st = -1;
  shown(109, 1040, MENUDISPLAYPLANENTRY, st, look);
  EXPECT_EQ(shown_after, "999");
  EXPECT_EQ(tip, "999 refused: the field takes numbers from 0 to 90");
  // the tip stands just below the field, its left edge under the field's,
  // not by the pointer at the field's right end
  ASSERT_TRUE(placed);
  EXPECT_GE(tip_y, field_bottom);
  EXPECT_LE(tip_y, field_bottom + 6);
  EXPECT_NEAR(tip_x, field_left, 2);
  EXPECT_GT(tip_y, click_y + 4);
  EXPECT_GT(tip_w, 100);
  EXPECT_GT(tip_h, 8);
  EXPECT_EQ(shown_ok, "45");
  EXPECT_EQ(tip_after_ok, "");
  EXPECT_EQ(tip_again, "999 refused: the field takes numbers from 0 to 90");
  EXPECT_TRUE(gone_on_leaving);
  EXPECT_EQ(shown_left, "999");
  EXPECT_EQ(tip_third, "999 refused: the field takes numbers from 0 to 90");
  EXPECT_TRUE(gone_in_time);
  EXPECT_EQ(tip_ok, "Center Latitude 999 refused: the field takes numbers from 0 to 90");
  EXPECT_EQ(shown_at_ok, "999");
  EXPECT_TRUE(up_after_ok);
  // the dialog ran nothing: it was cancelled afterwards
  EXPECT_NE(st, 0);
}

}  // namespace
