// The observation conversion dialog, the WAFS area list and the GRIB
// download lists as the window backend shows them under a private Xvfb
// display; each is captured while it waits and then cancelled.  The
// pictures are written beside the test program (download_window_<id>.png)
// and compared with the kept ones in tests/dialogs/golden.  Skipped without
// the window backend or Xvfb.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/cfgset.h"
#include "common/datafile.h"
#include "common/runlog.h"
#include "dialogs/download_menus.h"
#include "dialogs/ingest.h"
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

class DownloadWindow : public ::testing::Test {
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
  }
  void TearDown() override {
    g_obs_clock = nullptr;
    kit::unregister_window_backend();
    kit::start(kit::BackendKind::Headless);
    kit::reset();
  }
  // Writes the picture beside the test program and compares it with the
  // kept one.
  static void keep(const kit::Image& shot, const std::string& name) {
    const std::string made = build_folder() + "/" + name;
    ASSERT_EQ(kit::write_image(made, shot), 0);
    EXPECT_EQ(zvtest::match_golden(made, "tests/dialogs/golden/" + name, 48, 1.0 / 100.0), "");
  }
  zvtest::ProgDir pd;
  static inline std::string skip_;
};

TEST_F(DownloadWindow, ObservationConversionDialog) {
  g_obs_clock = [] {
    kit::os::DateTime t;
    t.year = 2026;
    t.month = 6;
    t.day = 5;
    t.hour = 14;
    return t;
  };
  const int grid_before = IOBSGRD;
  IOBSGRD = 3;
  OBSFLG = 0;
  kit::Image shot;
  bool took = false;
  kit::window_test::after(800, [&] {
    took = kit::window_test::dialog_screenshot(121, shot);
    kit::window_test::press_dialog_button(121, 1112);
  });
  INGESTOBS();
  IOBSGRD = grid_before;
  ASSERT_TRUE(took);
  EXPECT_GT(shot.width, 500);
  keep(shot, "download_window_121.png");
}

TEST_F(DownloadWindow, WafsAreaList) {
  kit::Image shot;
  bool took = false;
  kit::window_test::after(800, [&] {
    took = kit::window_test::dialog_screenshot(107, shot);
    kit::window_test::press_dialog_button(107, 1024);
  });
  INGESTGRIB(1);
  ASSERT_TRUE(took);
  EXPECT_GT(shot.width, 500);
  keep(shot, "download_window_107.png");
}

TEST_F(DownloadWindow, GribDownloadCategoryAndSelectionLists) {
  pd.write_text("GRIB/USER/WAFSGDL.LST", "UKMET WAFS\nECMWF WAFS\nGFS MODEL RUNS\n");
  pd.write_text("GRIB/USER/WAFSGDL.003",
                "     --- GFS runs ---\nGFS  1.0 DEG GLOBAL\nGFS 0.5 DEG NORTH AMERICA\nGFS 0.25 DEG EUROPE\n");
  kit::Image cat, sel;
  bool took_cat = false, took_sel = false;
  kit::window_test::after(800, [&] {
    took_cat = kit::window_test::dialog_screenshot(115, cat);
    kit::window_test::choose_in_dialog(115, 1084, 3);
    kit::window_test::press_dialog_button(115, 1086);
    kit::window_test::after(800, [&] {
      kit::window_test::choose_in_dialog(116, 1085, 2);
      took_sel = kit::window_test::dialog_screenshot(116, sel);
      kit::window_test::press_dialog_button(116, 1089);
    });
  });
  CREATEDLMENU1(40017);
  ASSERT_TRUE(took_cat);
  ASSERT_TRUE(took_sel);
  keep(cat, "download_window_115.png");
  keep(sel, "download_window_116.png");
}

}  // namespace
