// The Display menu's setup dialogs and the lookup list as the window
// backend shows them under a private Xvfb display; the person's OK (or
// Cancel) is given while the dialog waits.  The screenshots are written to
// the build tree beside the test program (display_dialog_<id>.png) and
// compared with the kept ones in tests/dialogs/golden.  Skipped without the
// window backend or Xvfb.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/gdsblk.h"
#include "common/gridnav.h"
#include "common/lvltim.h"
#include "common/mapctr.h"
#include "common/sectdef.h"
#include "dialogs/display_dialogs.h"
#include "dialogs/looktable.h"
#include "kit/kit.h"
#include "kit/window.h"
#include "support/golden.h"
#include "support/progdir.h"
#include "support/xserver.h"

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

class DisplayWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { skip_ = zvtest::shared_xserver(); }
  void SetUp() override {
    if (!skip_.empty()) GTEST_SKIP() << skip_;
    kit::reset();
    kit::register_window_backend();
    if (kit::start(kit::BackendKind::Window) != kit::BackendKind::Window)
      GTEST_SKIP() << "the window backend did not open the display";
    kit::RootOptions r;
    r.title = "ZORVANTIX";
    r.menu_id = 30001;
    r.width = 900;
    r.height = 600;
    ASSERT_EQ(kit::open_root(r), kit::ROOT_WINDOW);
    kit::window_test::pump(100);
    pd.copy_default_tree();
    MAPCTR = {40.5f, 95.25f, 20};
    SECTDEF = {};
    LVLTIM.IULVL = LVLTIM.IUTIM = 0;
    GRIDNAV = {};
    GDSBLK = {};
  }
  void TearDown() override {
    MAPCTR = {};
    kit::unregister_window_backend();
    kit::start(kit::BackendKind::Headless);
    kit::reset();
  }
  // Shows a setup dialog; while it waits, takes its picture and presses the
  // button.
  kit::Image shown(int dialog, int button, void (*routine)(std::string&, int&), int& status) {
    kit::Image shot;
    bool took = false;
    kit::window_test::after(600, [&] {
      took = kit::window_test::dialog_screenshot(dialog, shot);
      kit::window_test::press_dialog_button(dialog, button);
    });
    std::string cmd;
    status = -1;
    routine(cmd, status);
    EXPECT_TRUE(took) << dialog;
    if (took) keep(dialog, shot);
    return shot;
  }
  // Writes the picture and compares it with the kept one.
  static void keep(int dialog, const kit::Image& shot) {
    const std::string name = "display_dialog_" + std::to_string(dialog) + ".png";
    const std::string made = build_folder() + "/" + name;
    ASSERT_EQ(kit::write_image(made, shot), 0);
    EXPECT_EQ(zvtest::match_golden(made, "tests/dialogs/golden/" + name, 48, 1.0 / 100.0), "");
  }
  zvtest::ProgDir pd;
  static inline std::string skip_;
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
    const kit::Image shot = shown(c.dialog, c.ok, c.routine, st);
    EXPECT_EQ(st, 0) << c.dialog;
    ASSERT_GT(shot.width, 300) << c.dialog;
    EXPECT_GT(count_not(shot, shot.at(shot.width / 2, 2)), 1000) << c.dialog;
  }
  EXPECT_EQ(pd.read_text("MACROS/0000.CMD").substr(0, 5), "LOOP\n");
}

TEST_F(DisplayWindow, LookupListShowsTheShippedAreas) {
  kit::Image shot;
  bool took = false;
  kit::window_test::after(600, [&] {
    took = kit::window_test::dialog_screenshot(108, shot);
    kit::window_test::press_dialog_button(108, 1030);
  });
  std::vector<std::string> slots(5);
  int choice = 0;
  MENUDISPLAYLOOKTABLE(1, 5, slots, choice);
  EXPECT_EQ(choice, -999);
  ASSERT_TRUE(took);
  keep(108, shot);
  EXPECT_GT(count_not(shot, shot.at(shot.width / 2, 2)), 1000);
}

}  // namespace
