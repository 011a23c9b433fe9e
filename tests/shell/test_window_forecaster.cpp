// The whole program in a window under a private Xvfb display, with a window
// manager (twm) and without, used as a forecaster new to it would, through
// the server's own pointer and keyboard (XTest):
// - File, Open New Processed Data File: a name typed into the chooser's
//   file-name field stays as typed and Enter opens it; so do a path
//   relative to the folder shown and an absolute path;
// - a file of another grid opened after a picture: the new file's first
//   screen, its name in the status bar; the file opened again is refused
//   with its name, and the next command draws from the open file;
// - File, Delete WAFS GRIB Files asks first (Enter: No) and then deletes;
//   Delete MOS GRIB Files offers a GRIB file that starts with a bulletin
//   header; Delete Observation Files offers the reports lying in the
//   observation folder itself and keeps its texts.
// The program runs in a fresh child process (this test program started
// again, ZV_WINDOW_CHILD naming the program folder).  Screenshots are kept
// in the test's working folder (window_forecaster_*.png).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/coltab.h"
#include "common/panels.h"
#include "kit/kit.h"
#include "kit/menuids.h"
#include "kit/window.h"
#include "shell/startup.h"
#include "support/missing.h"
#include "support/progdir.h"
#include "support/window_program.h"
#include "support/window_steps.h"
#include "support/window_test.h"

namespace fs = std::filesystem;

namespace {

using zvtest::count_of;
using zvtest::Step;

class Driver : public zvtest::WindowDriver {
 public:
  using WindowDriver::WindowDriver;

 private:
  // Pixels of graphics panel 1 on the screen that differ from its
  // background (-1 without a screenshot): a listing of a file holds far
  // fewer than a contoured map.
  static int panel_pixels() {
    kit::Image shot;
    int cx = 0, cy = 0;
    if (!kit::window_test::screenshot(shot, cx, cy)) return -1;
    const kit::WindowInfo pi = kit::window_info(zv::PANELS.IWINPNL[0]);
    int n = 0;
    for (int y = std::max(cy + pi.y, 0); y < cy + pi.y + pi.height && y < shot.height; ++y)
      for (int x = std::max(cx + pi.x, 0); x < cx + pi.x + pi.width && x < shot.width; ++x)
        if (shot.at(x, y) != zv::COLTAB.IBKGCLR) ++n;
    return n;
  }
  // File, Open New Processed Data File; the file-name field clicked, the
  // text typed; once the field shows it, Enter.  <tag>_typed notes what the
  // field held, <tag>_ok_active whether OK could be pressed; done when the
  // status bar names opened_name ("LOG:text": when the run log holds text).
  void open_typed(const std::string& tag, const std::string& typed, const std::string& opened_name) {
    steps_.push_back({tag + " chooser",
                      [this] {
                        clicked_ = false;
                        kit::window_test::pick_menu(kit::kMenuFileOpen);
                      },
                      [this, tag, typed] {
                        int x = 0, y = 0, w = 0, h = 0;
                        std::string text;
                        bool ok = false;
                        if (!kit::window_test::chooser_field(x, y, w, h, text, ok)) return false;
                        if (!clicked_) {
                          // the field clicked and emptied, the text typed
                          kit::window_test::pump(200);
                          kit::window_test::click_at(x + w / 2, y + h / 2);
                          clicked_ = true;
                          return false;
                        }
                        if (!text.empty() && text != typed.substr(0, text.size())) {
                          note(tag + "_typed", text);  // scrambled: noted as it is
                          return true;
                        }
                        if (text.empty()) {
                          kit::window_test::type_keys(typed);
                          return false;
                        }
                        if (text != typed) return false;
                        note(tag + "_typed", text);
                        note(tag + "_ok_active", ok ? "1" : "0");
                        shot(tag + "_chooser");
                        kit::window_test::type_keys("\n");
                        return true;
                      },
                      20000});
    steps_.push_back({tag + " opened", [] {},
                      [this, tag, opened_name] {
                        if (!zvtest::nothing_holds()) return false;
                        // the status bar names the file, or the run log says what came of it
                        if (opened_name.rfind("LOG:", 0) == 0 ? log().find(opened_name.substr(4)) == std::string::npos
                                                              : kit::window_test::status_shown().find(opened_name) ==
                                                                    std::string::npos)
                          return false;
                        kit::window_test::pump(300);
                        note(tag + "_opened", "1");
                        note(tag + "_opened_px", std::to_string(panel_pixels()));
                        shot(tag + "_opened");
                        return true;
                      },
                      60000});
  }

  // A command typed into the command bar; done when the picture is drawn.
  void draw(const std::string& tag, const std::string& line) {
    steps_.push_back({tag,
                      [this, line] {
                        runs_ = count_of(log(), " CTOUR PLOT ");
                        kit::window_test::type_keys(line + "\n");
                      },
                      [this, tag] {
                        if (count_of(log(), " CTOUR PLOT ") <= runs_) return false;
                        kit::window_test::pump(300);
                        note(tag + "_drawn", "1");
                        note(tag + "_px", std::to_string(panel_pixels()));
                        shot(tag);
                        return true;
                      },
                      60000});
  }

  // A delete item answered Yes; done when its count box has been closed.
  void delete_yes(const std::string& tag, int item, const std::string& done_title) {
    steps_.push_back({tag + " yes",
                      [item] {
                        kit::window_test::queue_answer(kit::kAnsYes);
                        kit::window_test::pick_menu(item);
                      },
                      [done_title] {
                        bool above = false;
                        if (kit::window_test::holding_window(above) != done_title) return false;
                        kit::window_test::pump(200);
                        kit::window_test::type_keys("\n");
                        return true;
                      },
                      20000});
    steps_.push_back({tag + " done", [] {},
                      [this, tag] {
                        if (!zvtest::nothing_holds()) return false;
                        note(tag + "_done", "1");
                        return true;
                      },
                      10000});
  }

  void build() override {
    steps_.push_back(zvtest::main_window_up());
    open_typed("name", "26121200.SYN", "26121200.SYN");
    draw("hght", "HGHT 500");
    open_typed("relative", "../MODEL/26121200.CNV", "26121200.CNV");
    // the first file again, by its absolute path: refused, naming it
    open_typed("absolute", folder() + "/MODEL/26121200.SYN", "LOG:FILE ALREADY OPENED");
    draw("after_reopen", "HGHT 500");
    // WAFS: the question first, Enter answers No
    steps_.push_back({"wafs question", [] { kit::window_test::pick_menu(kit::kMenuDeleteWafs); },
                      [this] {
                        bool above = false;
                        if (kit::window_test::holding_window(above) != "Delete WAFS GRIB Files") return false;
                        // a window manager stacks a new box a moment after
                        // it is mapped: waited for, a bounded while
                        if (!above && ++question_polls_ < 50) {
                          kit::window_test::pump(50);
                          return false;
                        }
                        kit::window_test::pump(200);
                        shot("wafs_question");
                        note("wafs_question_above", above ? "1" : "0");
                        type_beside(0, 0, 0, 0, "\n");
                        return true;
                      },
                      15000});
    steps_.push_back({"wafs no", [] {},
                      [this] {
                        if (!zvtest::nothing_holds()) return false;
                        note("wafs_no_kept", fs::exists(folder() + "/GRIB/WAFS/OctantI/fh.0012.octI") ? "1" : "0");
                        return true;
                      },
                      15000});
    delete_yes("wafs", kit::kMenuDeleteWafs, "WAFS GRIB Files Deleted");
    delete_yes("mos", kit::kMenuDeleteMos, "MOS GRIB Files Deleted");
    // the observation question: shot for its lines (a count stays on its folder's line)
    steps_.push_back({"obs question", [] { kit::window_test::pick_menu(kit::kMenuDeleteObs); },
                      [this] {
                        bool above = false;
                        if (kit::window_test::holding_window(above) != "Delete Observation Files") return false;
                        kit::window_test::pump(200);
                        shot("obs_question");
                        type_beside(0, 0, 0, 0, "\n");
                        return true;
                      },
                      15000});
    steps_.push_back({"obs no", [] {},
                      [] {
                        return zvtest::nothing_holds();
                      },
                      15000});
    delete_yes("obs", kit::kMenuDeleteObs, "Observation Files Deleted");
  }

  int runs_ = 0;
  bool clicked_ = false;
  int question_polls_ = 0;
};

class WindowForecaster : public ::testing::TestWithParam<zvtest::Desktop> {};

TEST_P(WindowForecaster, ChooserOpensAndDeleteItemsAsAForecasterMeetsThem) {
  zvtest::ProgramWindow<Driver> program("forecaster_", GetParam(), zvtest::Holds::BothRuns);
  zvtest::ProgDir& pd = program.pd();
  // a WAFS octant file, an NDFD file as the service sends it (a bulletin
  // header before "GRIB", edition 2), a text beside it, METARs in the
  // observation folder itself and its read-me
  const std::string grib2 = std::string("GRIB\0\0\0\x02", 8) + std::string(8, '\0') + "7777";
  pd.write_text("GRIB/WAFS/OctantI/fh.0012.octI", std::string("GRIB\0\0\0\x01", 8) + "7777");
  pd.write_text("GRIB/MOS/ds.maxt.bin", "\x01\r\r\n123\r\r\nLEUA98 KWBN 121200\r\r\n" + grib2);
  pd.write_text("GRIB/MOS/notes.bin", "no message here");
  pd.write_text("OBS/sao.12z", "METAR KDEN 011153Z 20005KT 10SM CLR 30/05 A3012=\n");
  pd.write_text("OBS/readme.txt", "what the folder holds\n");
  if (!program.run(300)) return;
  zvtest::Facts& f = program.facts();
  const std::string log = zvtest::read_all(pd.at("ZORVANTIX.LOG"));
  // 1: each form typed stays as typed, OK can be pressed, Enter opens it
  EXPECT_EQ(f["name_typed"], "26121200.SYN");
  EXPECT_EQ(f["name_ok_active"], "1");
  EXPECT_EQ(f["name_opened"], "1");
  EXPECT_EQ(f["relative_typed"], "../MODEL/26121200.CNV");
  EXPECT_EQ(f["relative_opened"], "1");
  EXPECT_EQ(f["absolute_typed"], pd.path() + "/MODEL/26121200.SYN");
  EXPECT_EQ(f["absolute_opened"], "1");
  EXPECT_NE(log.find("OPEN FILE [Select QDX Data File to Open] -> " + pd.path() + "/MODEL/26121200.SYN"), std::string::npos);
  EXPECT_NE(log.find("-> " + pd.path() + "/MODEL/26121200.CNV"), std::string::npos);
  // 5: the file of another grid opened after a map shows its own first
  // screen (its listing, as the first file's), not the map before it
  const auto px = [&f](const std::string& k) { return f[k].empty() ? -1 : std::stoi(f[k]); };
  EXPECT_GT(px("hght_px"), 0);
  EXPECT_GE(px("relative_opened_px"), 0);
  EXPECT_LT(px("relative_opened_px"), px("hght_px") / 2);
  EXPECT_LT(px("relative_opened_px"), 3 * px("name_opened_px"));
  // the file opened again is refused naming it; the next command draws
  EXPECT_NE(log.find("FILE ALREADY OPENED"), std::string::npos);
  EXPECT_EQ(f["after_reopen_drawn"], "1");
  // 2: WAFS asked, No kept the file, Yes deleted it
  EXPECT_NE(log.find("MESSAGE BOX [Delete WAFS GRIB Files] Delete 1 WAFS GRIB file in"), std::string::npos);
  EXPECT_EQ(f["wafs_question_above"], "1");
  EXPECT_EQ(f["wafs_no_kept"], "1");
  EXPECT_FALSE(fs::exists(pd.at("GRIB/WAFS/OctantI/fh.0012.octI")));
  // 3: the NDFD file with its bulletin header offered and deleted, the text kept
  EXPECT_EQ(log.find("KEPT ds.maxt.bin"), std::string::npos);
  EXPECT_FALSE(fs::exists(pd.at("GRIB/MOS/ds.maxt.bin")));
  EXPECT_TRUE(fs::exists(pd.at("GRIB/MOS/notes.bin")));
  // 4: the METARs of the observation folder offered and deleted, the read-me kept
  EXPECT_EQ(f["obs_done"], "1");
  EXPECT_FALSE(fs::exists(pd.at("OBS/sao.12z")));
  EXPECT_TRUE(fs::exists(pd.at("OBS/readme.txt")));
}

INSTANTIATE_TEST_SUITE_P(Desktops, WindowForecaster, ::testing::ValuesIn(zvtest::kDesktops), zvtest::desktop_name);

}  // namespace
