// The observation conversion dialog, the WAFS area list and the GRIB
// download lists as the window backend shows them under a private Xvfb
// display; each is captured while it waits and then cancelled.  What is
// compared does not depend on the machine's fonts: the entries the lists
// hold, the texts of the fields and where the controls lie.  The pictures
// are written beside the test program (download_window_<id>.png) for a
// person to look at.  Skipped without the window backend or Xvfb.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/cfgset.h"
#include "common/datafile.h"
#include "common/runlog.h"
#include "dialogs/download_menus.h"
#include "dialogs/ingest.h"
#include "kit/kit.h"
#include "kit/window.h"
#include "support/progdir.h"
#include "support/window_steps.h"
#include "support/window_test.h"

using namespace zv;

namespace {

std::string build_folder() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(".") : exe.parent_path().string();
}

class DownloadWindow : public zvtest::MainWindowTest {
 protected:
  void TearDown() override {
    g_obs_clock = nullptr;
    MainWindowTest::TearDown();
  }
  // Writes the picture beside the test program for a person to look at.
  static void keep(const kit::Image& shot, const std::string& name) {
    ASSERT_EQ(kit::write_image(build_folder() + "/" + name, shot), 0);
  }
  // A control lies where the dialog's resource puts it.
  static void placed(int dialog, int field, int x, int y, int w, int h) {
    int X = -1, Y = -1, W = -1, H = -1;
    ASSERT_TRUE(kit::window_test::control_box(dialog, field, X, Y, W, H)) << dialog << " " << field;
    EXPECT_EQ((std::vector<int>{X, Y, W, H}), (std::vector<int>{x, y, w, h})) << dialog << " " << field;
  }
  zvtest::ProgDir pd;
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
  kit::window_test::when_drawn(121, [&] {
    took = kit::window_test::dialog_screenshot(121, shot);
    placed(121, 12101, 8, 6, 544, 122);
    kit::window_test::press_dialog_button(121, 1112);
  });
  INGESTOBS();
  IOBSGRD = grid_before;
  ASSERT_TRUE(took);
  EXPECT_EQ(shot.width, 560);
  EXPECT_EQ(shot.height, 500);
  keep(shot, "download_window_121.png");
}

TEST_F(DownloadWindow, WafsAreaList) {
  kit::Image shot;
  bool took = false;
  std::vector<std::string> areas;
  kit::window_test::when_drawn(107, [&] {
    took = kit::window_test::dialog_screenshot(107, shot);
    areas = kit::window_test::list_shown(107, 1025);
    placed(107, 1025, 8, 8, 584, 330);
    kit::window_test::press_dialog_button(107, 1024);
  });
  INGESTGRIB(1);
  ASSERT_TRUE(took);
  EXPECT_EQ(shot.width, 600);
  EXPECT_EQ(shot.height, 390);
  keep(shot, "download_window_107.png");
  // the areas in their order, group headings and blank rows included
  ASSERT_EQ(areas.size(), 72u);
  EXPECT_EQ(areas[0], "          --- Global Coverage ---");
  EXPECT_EQ(areas[1], "WFG - GLOBE Centered on Greenwich                        (Octants=OPMNKLIJ)");
  EXPECT_EQ(areas[8], "WNW - NORTHERN HEMISPHERE Centered on Western Hemisphere (Octants=JKLI)");
  EXPECT_EQ(areas[15], "PL2 - The Caribbean and the Americas                     (Octants=PL)");
  EXPECT_EQ(areas[35], "   ");
  EXPECT_EQ(areas[71], "   ");
}

TEST_F(DownloadWindow, GribDownloadCategoryAndSelectionLists) {
  pd.write_text("GRIB/USER/WAFSGDL.LST", "UKMET WAFS\nECMWF WAFS\nGFS MODEL RUNS\n");
  pd.write_text("GRIB/USER/WAFSGDL.003",
                "     --- GFS runs ---\nGFS  1.0 DEG GLOBAL\nGFS 0.5 DEG NORTH AMERICA\nGFS 0.25 DEG EUROPE\n");
  kit::Image cat, sel;
  bool took_cat = false, took_sel = false;
  std::vector<std::string> cats, runs;
  kit::window_test::when_drawn(115, [&] {
    took_cat = kit::window_test::dialog_screenshot(115, cat);
    cats = kit::window_test::list_shown(115, 1084);
    placed(115, 1084, 8, 8, 584, 306);
    kit::window_test::choose_in_dialog(115, 1084, 3);
    kit::window_test::press_dialog_button(115, 1086);
    kit::window_test::when_drawn(116, [&] {
      kit::window_test::choose_in_dialog(116, 1085, 2);
      took_sel = kit::window_test::dialog_screenshot(116, sel);
      runs = kit::window_test::list_shown(116, 1085);
      placed(116, 1085, 8, 8, 584, 306);
      kit::window_test::press_dialog_button(116, 1089);
    });
  });
  CREATEDLMENU1(40017);
  ASSERT_TRUE(took_cat);
  ASSERT_TRUE(took_sel);
  keep(cat, "download_window_115.png");
  keep(sel, "download_window_116.png");
  EXPECT_EQ(cat.width, 600);
  EXPECT_EQ(sel.width, 600);
  // the lists hold the user's files line by line
  ASSERT_GE(cats.size(), 3u);
  EXPECT_EQ(cats[0].substr(0, 10), "UKMET WAFS");
  EXPECT_EQ(cats[1].substr(0, 10), "ECMWF WAFS");
  EXPECT_EQ(cats[2].substr(0, 14), "GFS MODEL RUNS");
  ASSERT_GE(runs.size(), 4u);
  EXPECT_EQ(runs[0].substr(0, 21), "     --- GFS runs ---");
  EXPECT_EQ(runs[1].substr(0, 19), "GFS  1.0 DEG GLOBAL");
  EXPECT_EQ(runs[2].substr(0, 25), "GFS 0.5 DEG NORTH AMERICA");
  EXPECT_EQ(runs[3].substr(0, 19), "GFS 0.25 DEG EUROPE");
}

}  // namespace
