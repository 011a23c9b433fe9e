// The forecast-hour and vertical-level dialogs as the window backend shows
// them under a private Xvfb display, with their reference lists filled from
// the list files; the person's OK is given while the dialog waits.  The
// screenshots stay in the build tree (dialogs_window_105.png,
// dialogs_window_106.png) for a person to look at.  Skipped without the
// window backend or Xvfb.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/gridhdr.h"
#include "common/runlog.h"
#include "dialogs/products_menu.h"
#include "dialogs/menu_dialogs.h"
#include "kit/kit.h"
#include "kit/window.h"
#include "support/progdir.h"
#include "support/xserver.h"

using namespace zv;

namespace {

class DialogsWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = new zvtest::XServer;
    skip_ = server_->start();
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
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
    GRIDHDR = {};
  }
  void TearDown() override {
    GRIDHDR = {};
    kit::unregister_window_backend();
    kit::start(kit::BackendKind::Headless);
    kit::reset();
  }
  void list_file(const char* name, const std::vector<std::string>& recs) const {
    std::vector<unsigned char> b;
    for (const std::string& r : recs)
      for (char c : pad(r, 4)) b.push_back(static_cast<unsigned char>(c));
    pd.write_bytes(name, b);
  }
  // Shows a dialog through its routine; while it waits, takes its picture
  // and presses OK.
  kit::Image shown(int dialog, int ok, void (*routine)(int&)) {
    kit::Image shot;
    bool took = false;
    kit::window_test::after(600, [&] {
      took = kit::window_test::dialog_screenshot(dialog, shot);
      kit::window_test::press_dialog_button(dialog, ok);
    });
    int st = 0;
    routine(st);
    EXPECT_TRUE(took) << dialog;
    return shot;
  }
  zvtest::ProgDir pd;
  static inline zvtest::XServer* server_ = nullptr;
  static inline std::string skip_;
};

int count_not(const kit::Image& img, int background) {
  int n = 0;
  for (int c : img.px) n += c != background;
  return n;
}

TEST_F(DialogsWindow, ForecastHourDialogShowsItsHoursAndTakesOk) {
  list_file("CURRTIM.DSP", {"   0", "   6", "  12", "  18", "  24", "  36", "  48"});
  GRIDHDR.FHR = 24;
  const kit::Image shot = shown(105, 1016, MENUSPECSFORECASTENTRY);
  ASSERT_GT(shot.width, 300);
  kit::write_image("dialogs_window_105.png", shot);
  EXPECT_GT(count_not(shot, shot.at(shot.width / 2, 2)), 1000);
  EXPECT_EQ(GRIDHDR.FHR, 24);
}

TEST_F(DialogsWindow, VerticalLevelDialogShowsItsLevelsAndTakesOk) {
  list_file("CURRLEV.DSP", {"1000", " 925", " 850", " 700", " 500", " 300", " 250", " SFC"});
  GRIDHDR.LEVEL = "500";
  const kit::Image shot = shown(106, 1027, MENUSPECSVERTICALENTRY);
  ASSERT_GT(shot.width, 300);
  kit::write_image("dialogs_window_106.png", shot);
  EXPECT_GT(count_not(shot, shot.at(shot.width / 2, 2)), 1000);
  EXPECT_EQ(GRIDHDR.LEVEL.str(), " 500");
}

}  // namespace

namespace {

// The Products menu of the shipped list, opened: its two items are in the
// picture below the menu bar.
TEST_F(DialogsWindow, ProductsMenuOpensWithTheShippedItems) {
  pd.copy_default_tree();
  CREATEPRODMENU(50000);
  ASSERT_EQ(kit::menu_children(50000).size(), 2u);
  kit::window_test::pump(200);
  kit::Image closed, open;
  int cx = 0, cy = 0;
  ASSERT_TRUE(kit::window_test::screenshot(closed, cx, cy));
  ASSERT_TRUE(kit::window_test::menu_screenshot("&Products", open));
  kit::write_image("dialogs_window_products.png", open);
  ASSERT_EQ(open.width, closed.width);
  int changed = 0;
  for (std::size_t i = 0; i < open.px.size() && i < closed.px.size(); ++i) changed += open.px[i] != closed.px[i];
  EXPECT_GT(changed, 2000);
}

}  // namespace
