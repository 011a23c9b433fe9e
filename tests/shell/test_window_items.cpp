// The whole program in a window under a private Xvfb display, with a window
// manager (twm) and without, driven through the server's own pointer and
// keyboard (XTest) where a person's hands would be:
// - File, Delete Regular GRIB Files asks, removes only the downloaded GRIB
//   files, keeps GRIB\GRID.DAT, and the sample run still opens and draws;
// - closing the Animation Control window (the window manager's close
//   message) hides it and the program goes on;
// - typed keys reach the command bar after a file is opened, after the
//   About box, after a click on GO, STOP and the history arrows, and after
//   the Animation Control window was closed;
// - the one-button box of the delete item takes Enter;
// - the selection windows' read-out, the number fields' refusals and the
//   large-window text are in test_display_window / test_selmap_xwindow.
// The program runs in a fresh child process (this test program started
// again, ZV_WINDOW_CHILD naming the program folder).  Screenshots are kept
// in the test's working folder (window_items_*.png).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/coltab.h"
#include "common/mapctr.h"
#include "common/panels.h"
#include "common/paths.h"
#include "kit/kit.h"
#include "kit/menuids.h"
#include "kit/window.h"
#include "shell/startup.h"
#include "support/child.h"
#include "support/missing.h"
#include "support/progdir.h"
#include "support/window_program.h"
#include "support/window_steps.h"
#include "support/window_test.h"

namespace fs = std::filesystem;

namespace {

using zvtest::count_of;
using zvtest::read_all;
using zvtest::Step;

// The process's resident memory in MB (VmRSS of /proc/self/status).
long resident_mb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6) / 1024;
  return -1;
}

class Driver : public zvtest::WindowDriver {
 public:
  using WindowDriver::WindowDriver;

 private:
  // Typed keys reach the command bar: a word typed with the server's
  // keyboard shows in the field; the field is emptied again with the
  // toolkit.
  void type_probe(const std::string& word) { kit::window_test::type_keys(word); }
  bool probe_seen(const std::string& key, const std::string& word) {
    const std::string shown = kit::window_test::text_shown(101, 1001);
    if (shown.find(word) == std::string::npos) return false;
    note(key, "1");
    kit::window_test::type_in_dialog(101, 1001, "");
    return true;
  }
  // The user types word after what went before; key is noted once it shows
  // in the command bar.
  // A button that fills the bar (a history arrow) has its text cleared
  // first (clear).
  Step typing_after(const std::string& what, const std::string& key, const std::string& word, bool clear = false) {
    return {"typing after " + what,
            [this, word, clear] {
              if (clear) kit::window_test::type_in_dialog(101, 1001, "");
              type_probe(word);
            },
            [this, key, word] { return probe_seen(key, word); }, 8000};
  }
  // Waits until the main window is width pixels wide; its place then.
  static bool main_width_is(int width, int& mx, int& my) {
    int mw = 0, mh = 0;
    return kit::window_test::window_place(0, mx, my, mw, mh) && mw == width;
  }

  void build() override {
    auto& s = steps_;
    s.push_back(zvtest::main_window_up());
    // 1. the GRIB delete item asks first; Enter answers its default, No
    s.push_back({"grib delete question", [] { kit::window_test::pick_menu(40032); },
                 [this] {
                   if (!asked_) {
                     if (kit::window_test::modal_title() != "Delete Regular GRIB Files") return false;
                     kit::window_test::pump(300);
                     shot("item1_question");
                     asked_ = true;
                     kit::window_test::type_keys("\n");
                     return false;
                   }
                   if (!kit::window_test::modal_title().empty()) return false;
                   note("item1_enter_kept", fs::exists(folder() + "/GRIB/gfs.t00z.pgrb2.0p25.f012") ? "1" : "0");
                   return true;
                 },
                 20000});
    // then Yes to its question; the count box takes Enter
    s.push_back({"grib delete",
                 [] {
                   kit::window_test::queue_answer(kit::kAnsYes);
                   kit::window_test::pick_menu(40032);
                 },
                 [this] {
                   // the one-button box is up: Enter closes it
                   if (!entered_ && kit::window_test::modal_title() == "NWS GRIB Files Deleted") {
                     kit::window_test::pump(300);
                     shot("item1_box");
                     entered_ = true;
                     kit::window_test::type_keys("\n");
                   }
                   const bool gone = !fs::exists(folder() + "/GRIB/gfs.t00z.pgrb2.0p25.f012");
                   if (!gone || count_of(log(), "MESSAGE BOX [NWS GRIB Files Deleted]") == 0) return false;
                   note("item1_removed", "1");
                   note("item1_grid_kept", fs::exists(folder() + "/GRIB/GRID.DAT") ? "1" : "0");
                   note("item1_other_kept", fs::exists(folder() + "/GRIB/notes.grb") ? "1" : "0");
                   return true;
                 },
                 20000});
    // the sample run opened with the toolbar's Open button, then typing
    s.push_back({"open",
                 [this] {
                   kit::window_test::queue_file(folder() + "/MODEL/26121200.SYN");
                   kit::window_test::click_button(40101);
                 },
                 [] { return kit::window_test::status_shown().find("26121200.SYN") != std::string::npos; }, 60000});
    s.push_back(typing_after("open", "item3_after_open", "HGHT 500"));
    s.push_back({"draw",
                 [this] {
                   runs_ = count_of(log(), " CTOUR PLOT 1");
                   kit::window_test::type_keys("HGHT 500\n");
                 },
                 [this] {
                   if (count_of(log(), " CTOUR PLOT 1") <= runs_) return false;
                   note("item1_sample_draws", "1");
                   shot("item1_drawn");
                   return true;
                 },
                 60000});
    add_zoom_pan_steps();
    add_delete_steps();
    // 2. the Animation Control window closed as the window manager does
    s.push_back({"close animation", [] { kit::window_test::close_child(zv::PANELS.IWINANM); },
                 [this] {
                   if (kit::window_test::child_mapped(zv::PANELS.IWINANM)) return false;
                   note("item2_hidden", "1");
                   shot("item2_after_close");
                   return true;
                 },
                 5000});
    s.push_back(typing_after("close", "item3_after_anim_close", "HGHT 700"));
    // 3. the About box, closed with its OK button (a real click)
    s.push_back({"about", [] { kit::window_test::pick_menu(40030); },
                 [this] {
                   int x = 0, y = 0, w = 0, h = 0, bx = 0, by = 0, bw = 0, bh = 0;
                   const bool up = kit::window_test::window_place(120, x, y, w, h);
                   if (!clicked_) {
                     if (!up || kit::window_test::modal_title().empty()) return false;
                     if (!kit::window_test::control_box(120, 1, bx, by, bw, bh)) return false;
                     shot("item3_about");
                     kit::window_test::click_at(x + bx + bw / 2, y + by + bh / 2);
                     clicked_ = true;
                     return false;
                   }
                   return !up;  // closed: the user types next
                 },
                 10000});
    s.push_back(typing_after("about", "item3_after_dialog", "TEMP 850"));
    // 5. Escape closes the Macro Help dialog with the pointer over the map
    s.push_back({"macro help dialog", [] { kit::window_test::pick_menu(40026); },
                 [this] {
                   int x = 0, y = 0, w = 0, h = 0;
                   if (!kit::window_test::window_place(119, x, y, w, h)) return false;
                   kit::window_test::pump(300);
                   shot("item5_macro_help");
                   int mx = 0, my = 0, mw = 0, mh = 0;
                   kit::window_test::window_place(0, mx, my, mw, mh);
                   // the pointer rests on the map, away from the dialog
                   int px = mx + 40, py = my + mh - 80;
                   if (px >= x && px < x + w && py >= y && py < y + h) px = mx + mw - 40;
                   kit::window_test::move_pointer(px, py);
                   kit::window_test::type_keys("\x1b");
                   return true;
                 },
                 15000});
    s.push_back({"escape closes", [] {},
                 [this] {
                   if (dialog_up(119)) return false;
                   note("item5_escape_closed", "1");
                   return true;
                 },
                 5000});
    s.push_back(typing_after("escape", "item3_after_escape", "HGHT 300"));
    // 6. a resize: the picture shown again, the status bar says how to redraw
    s.push_back({"resize", [] { kit::window_test::resize_main(1000, 700); },
                 [this] {
                   const std::string st = kit::window_test::status_shown();
                   if (st.find("PRESS GO TO REDRAW") == std::string::npos) return false;
                   note("item6_resize_note", "1");
                   // the pointer back over the smaller window, as a person's
                   // hand would be (a pointer-focus manager gives the keys to
                   // the window under it)
                   int mx = 0, my = 0, mw = 0, mh = 0;
                   if (kit::window_test::window_place(0, mx, my, mw, mh))
                     kit::window_test::move_pointer(mx + mw / 2, my + mh / 2);
                   kit::window_test::pump(300);
                   shot("item6_resized");
                   return true;
                 },
                 10000});
    s.push_back(typing_after("resize", "item3_after_resize", "HGHT 200"));
    // 7. a narrow window keeps GO, STOP and the history arrows in view
    s.push_back({"narrow", [] { kit::window_test::resize_main(726, 560); },
                 [this] {
                   const int mw = 726;
                   int mx = 0, my = 0;
                   if (!main_width_is(mw, mx, my)) return false;
                   kit::window_test::pump(300);
                   int inside = 0;
                   for (int b : {1, 2, 1102, 1636}) {
                     int x = 0, y = 0, w = 0, h = 0;
                     if (kit::window_test::control_box(101, b, x, y, w, h) && x >= 0 && x + w <= mw) ++inside;
                   }
                   note("item7_bar_buttons_in_view", std::to_string(inside));
                   shot("item7_narrow");
                   kit::window_test::resize_main(1000, 700);
                   kit::window_test::move_pointer(mx + 300, my + 300);
                   return true;
                 },
                 10000});
    // 7. the file-contents listing takes no typing; Escape closes it
    s.push_back({"listing", [] { kit::window_test::click_button(40103); },
                 [this] {
                   int x = 0, y = 0, w = 0, h = 0;
                   if (!kit::window_test::window_place(102, x, y, w, h)) return false;
                   if (!kit::window_test::window_viewable(102)) return false;
                   if (!listing_clicked_) {
                     listing_ = kit::window_test::text_shown(102, 1122);
                     kit::window_test::click_at(x + w / 2, y + h / 3);  // into the listing
                     listing_clicked_ = true;
                     return false;
                   }
                   // typed at once after the click, the pointer still on
                   // the listing: every key reaches the command bar (the
                   // window manager handing the keys on meanwhile loses none)
                   if (!keys_typed_) {
                     kit::window_test::type_keys("QQQQ");
                     keys_typed_ = true;
                     return false;
                   }
                   // the keys are shown once the window system has passed
                   // them on (a bounded while: the field is read as it is
                   // then)
                   if (kit::window_test::text_shown(101, 1001).size() < 4 && ++focus_polls_ < 50) return false;
                   note("item7_listing_kept", kit::window_test::text_shown(102, 1122) == listing_ ? "1" : "0");
                   // the keys went to the command bar; emptied again for the next step
                   note("item7_keys_in_bar", kit::window_test::text_shown(101, 1001));
                   kit::window_test::type_in_dialog(101, 1001, "");
                   note("item7_listing_lines", std::to_string(std::count(listing_.begin(), listing_.end(), '\n')));
                   shot("item7_listing");
                   kit::window_test::type_keys("\x1b");
                   return true;
                 },
                 20000});
    s.push_back({"listing closed", [] {},
                 [] { return !dialog_up(102); },
                 5000});
    s.push_back(typing_after("listing", "item3_after_listing", "HGHT 250"));
    // 5. a very large window shrinks back: the memory it needed goes again
    s.push_back({"large window",
                 [this] {
                   rss_start_ = resident_mb();
                   kit::window_test::resize_main(6000, 5000);
                 },
                 [this] {
                   int mx = 0, my = 0;
                   if (!main_width_is(6000, mx, my)) return false;
                   kit::window_test::pump(300);
                   note("item5_rss_large_mb", std::to_string(resident_mb()));
                   kit::window_test::resize_main(1000, 700);
                   return true;
                 },
                 30000});
    s.push_back({"shrunk back", [] {},
                 [this] {
                   int mx = 0, my = 0;
                   if (!main_width_is(1000, mx, my)) return false;
                   kit::window_test::pump(300);
                   note("item5_rss_start_mb", std::to_string(rss_start_));
                   note("item5_rss_after_mb", std::to_string(resident_mb()));
                   kit::window_test::move_pointer(mx + 300, my + 300);
                   return true;
                 },
                 30000});
    // the command bar's buttons clicked with the pointer
    for (int b : {2, 1102, 1636, 1}) {
      const std::string k = "item3_after_button_" + std::to_string(b);
      s.push_back({"click " + std::to_string(b),
                   [b] {
                     int x = 0, y = 0;
                     if (control_centre(101, b, x, y)) kit::window_test::click_at(x, y);
                   },
                   [] { return true; }, 5000});
      s.push_back(typing_after(std::to_string(b), k, "RELH 700", true));
    }
  }

  // 6. the zoom and pan buttons of the toolbar clicked with the pointer:
  // each writes the zoom macro from the map centre and extent before the
  // click, runs it, and the map and the field are drawn again there.
  void add_zoom_pan_steps() {
    for (int k = 0; k < 6; ++k) {
      const int id = kit::kBtnZoomOut + k;
      const std::string tag = "item6_" + std::to_string(k + 1);
      steps_.push_back({"zoom/pan " + std::to_string(k + 1),
                        [this, id, tag] {
                          before_ = {zv::MAPCTR.FLAT, zv::MAPCTR.FLON, zv::MAPCTR.BLOWUP};
                          runs_ = count_of(log(), "BUTTON - MAP ");
                          int x = 0, y = 0, w = 0, h = 0;
                          if (kit::window_test::toolbar_button_place(id, x, y, w, h))
                            kit::window_test::click_at(x + w / 2, y + h / 2);
                          else
                            note(tag + "_no_button", "1");
                        },
                        [this, tag] {
                          // the button was taken and its macro has moved the map centre
                          if (count_of(log(), "BUTTON - MAP ") <= runs_ || !kit::window_test::holding_window(held_).empty())
                            return false;
                          if (zv::MAPCTR.FLAT == before_[0] && zv::MAPCTR.FLON == before_[1] &&
                              zv::MAPCTR.BLOWUP == before_[2])
                            return false;
                          kit::window_test::pump(300);
                          char b[96];
                          std::snprintf(b, sizeof b, "%.2f %.2f %.2f", before_[0], before_[1], before_[2]);
                          note(tag + "_before", b);
                          std::snprintf(b, sizeof b, "%.2f %.2f %.2f", zv::MAPCTR.FLAT, zv::MAPCTR.FLON, zv::MAPCTR.BLOWUP);
                          note(tag + "_after", b);
                          std::string macro = read_all(folder() + "/MACROS/0000.CMD");
                          for (char& c : macro)
                            if (c == '\r') c = ' ';
                            else if (c == '\n') c = '|';
                          note(tag + "_macro", macro);
                          shot(tag);
                          return true;
                        },
                        60000});
    }
    // the field typed next is drawn on the moved map
    steps_.push_back({"field after zoom",
                      [this] {
                        runs_ = count_of(log(), "CTOUR PLOT");
                        before_ = {zv::MAPCTR.FLAT, zv::MAPCTR.FLON, zv::MAPCTR.BLOWUP};
                        kit::window_test::type_keys("HGHT 500\n");
                      },
                      [this] {
                        if (count_of(log(), "CTOUR PLOT") <= runs_) return false;
                        kit::window_test::pump(300);
                        note("item6_field_kept_area", zv::MAPCTR.FLAT == before_[0] && zv::MAPCTR.FLON == before_[1] &&
                                                              zv::MAPCTR.BLOWUP == before_[2]
                                                          ? "1"
                                                          : "0");
                        shot("item6_field");
                        return true;
                      },
                      60000});
  }

  // 3. File, Delete Observation Files: Enter (typed on the main window) on
  // the question answers its default, No; then Yes: only the observation
  // files go, the count box says how many.  The fronts item after Yes.
  void add_delete_steps() {
    steps_.push_back({"obs delete question", [] { kit::window_test::pick_menu(kit::kMenuDeleteObs); },
                      [this] {
                        // until it lies above the main window (a window
                        // manager frames and stacks a new box some time
                        // after it is shown); not so within the step's time
                        // fails the test
                        bool above = false;
                        if (kit::window_test::holding_window(above) != "Delete Observation Files" || !above) return false;
                        kit::window_test::pump(200);
                        note("item3_question_above", "1");
                        shot("item3_question");
                        type_beside(0, 0, 0, 0, "xyz\n");
                        return true;
                      },
                      15000});
    steps_.push_back({"obs delete no", [] {},
                      [this] {
                        if (!kit::window_test::holding_window(held_).empty()) return false;
                        note("item3_no_kept", obs_planted(true) ? "1" : "0");
                        note("item2_bar_after_question", "[" + kit::window_test::text_shown(101, 1001) + "]");
                        return true;
                      },
                      15000});
    steps_.push_back({"obs delete yes",
                      [] {
                        kit::window_test::queue_answer(kit::kAnsYes);
                        kit::window_test::pick_menu(kit::kMenuDeleteObs);
                      },
                      [this] {
                        if (kit::window_test::holding_window(held_) != "Observation Files Deleted") return false;
                        kit::window_test::pump(200);
                        shot("item3_count");
                        kit::window_test::type_keys("\n");
                        return true;
                      },
                      15000});
    steps_.push_back({"obs deleted", [] {},
                      [this] {
                        if (!kit::window_test::holding_window(held_).empty()) return false;
                        note("item3_yes_removed", obs_planted(false) ? "1" : "0");
                        note("item3_fronts_kept", fs::exists(folder() + "/OBS/SURFACE/Front/fronts.12z") ? "1" : "0");
                        note("item3_other_kept", fs::exists(folder() + "/OBS/SURFACE/METAR/old/sao.06z") &&
                                                         fs::exists(folder() + "/OBS/readme.txt")
                                                     ? "1"
                                                     : "0");
                        return true;
                      },
                      15000});
    steps_.push_back({"fronts delete yes",
                      [] {
                        kit::window_test::queue_answer(kit::kAnsYes);
                        kit::window_test::queue_answer(kit::kAnsOk);
                        kit::window_test::pick_menu(kit::kMenuDeleteFronts);
                      },
                      [this] {
                        if (count_of(log(), "MESSAGE BOX [Frontal Position Files Deleted]") == 0) return false;
                        note("item3_fronts_removed", fs::exists(folder() + "/OBS/SURFACE/Front/fronts.12z") ? "0" : "1");
                        return true;
                      },
                      15000});
  }
  // The observation files planted by the test: all there (true) or all gone.
  bool obs_planted(bool all_there) const {
    for (const char* f : {"/OBS/SURFACE/Buoy/b1.txt", "/OBS/SURFACE/METAR/sao.12z", "/OBS/UpperAir/raob.00z"})
      if (fs::exists(folder() + f) != all_there) return false;
    return true;
  }

  int runs_ = 0;
  long rss_start_ = 0;
  std::array<float, 3> before_{};
  bool held_ = false;
  bool entered_ = false, clicked_ = false, asked_ = false, listing_clicked_ = false, keys_typed_ = false;
  int focus_polls_ = 0;
  std::string listing_;
};

class WindowItems : public ::testing::TestWithParam<zvtest::Desktop> {};

TEST_P(WindowItems, DeleteCloseAndTypingAsAUser) {
  zvtest::ProgramWindow<Driver> program("items_", GetParam(), zvtest::Holds::SampleRun);
  zvtest::ProgDir& pd = program.pd();
  pd.write_text("GRIB/gfs.t00z.pgrb2.0p25.f012", "GRIB....");
  pd.write_text("GRIB/notes.grb", "not GRIB");
  for (const char* f : {"OBS/SURFACE/Buoy/b1.txt", "OBS/SURFACE/METAR/sao.12z", "OBS/UpperAir/raob.00z",
                        "OBS/SURFACE/Front/fronts.12z", "OBS/SURFACE/METAR/old/sao.06z", "OBS/readme.txt"})
    pd.write_text(f, "data");
  if (!program.run(240)) return;
  zvtest::Facts& f = program.facts();
  // 1: the downloaded file went, the table and the non-GRIB file stayed, the
  // sample run opened and drew afterwards
  EXPECT_EQ(f["item1_enter_kept"], "1");  // Enter on the question: No, nothing deleted
  EXPECT_EQ(f["item1_removed"], "1");
  EXPECT_EQ(f["item1_grid_kept"], "1");
  EXPECT_EQ(f["item1_other_kept"], "1");
  EXPECT_EQ(f["item1_sample_draws"], "1");
  EXPECT_TRUE(fs::exists(pd.at("GRIB/GRID.DAT")));
  const std::string log = read_all(pd.at("ZORVANTIX.LOG"));
  EXPECT_NE(log.find("MESSAGE BOX [Delete Regular GRIB Files] Delete 1 downloaded NWS GRIB file in"), std::string::npos);
  // 2: the Animation Control window hidden, the program went on
  EXPECT_EQ(f["item2_hidden"], "1");
  EXPECT_EQ(count_of(log, "ZORVANTIX ENDING - GOODBYE"), 1);
  // 3: typed keys reached the command bar after each of them
  EXPECT_EQ(f["item3_after_open"], "1");
  EXPECT_EQ(f["item3_after_anim_close"], "1");
  EXPECT_EQ(f["item3_after_dialog"], "1");
  for (int b : {2, 1102, 1636, 1}) EXPECT_EQ(f["item3_after_button_" + std::to_string(b)], "1") << b;
  // 5: Escape closed the dialog with the pointer elsewhere; the one-button
  // box took Enter (item 1's count box, above)
  EXPECT_EQ(f["item5_escape_closed"], "1");
  EXPECT_EQ(f["item3_after_escape"], "1");
  // 6: after the resize the status bar said how to redraw
  EXPECT_EQ(f["item6_resize_note"], "1");
  EXPECT_EQ(f["item3_after_resize"], "1");
  // 7: at 726 pixels the four buttons of the command bar are in view
  EXPECT_EQ(f["item7_bar_buttons_in_view"], "4");
  // 7: the listing kept its text under typed keys, Escape closed it
  EXPECT_EQ(f["item7_listing_kept"], "1");
  // keys typed with the listing up reach the command bar
  EXPECT_EQ(f["item7_keys_in_bar"], "QQQQ");
  EXPECT_GT(std::stoi(f["item7_listing_lines"].empty() ? "0" : f["item7_listing_lines"]), 5);
  EXPECT_EQ(f["item3_after_listing"], "1");
  // the delete question above the main window, No by Enter kept the files,
  // Yes removed only the observation files
  EXPECT_NE(log.find("MESSAGE BOX [Delete Observation Files] Delete 3 observation files in"), std::string::npos);
  EXPECT_EQ(f["item3_question_above"], "1");
  EXPECT_EQ(f["item3_no_kept"], "1");
  EXPECT_EQ(f["item2_bar_after_question"], "[]");
  EXPECT_EQ(f["item3_yes_removed"], "1");
  EXPECT_EQ(f["item3_fronts_kept"], "1");
  EXPECT_EQ(f["item3_other_kept"], "1");
  EXPECT_EQ(f["item3_fronts_removed"], "1");
  EXPECT_EQ(f["item6_field_kept_area"], "1");
  // 5: what a 6000 x 5000 window needed goes again when it shrinks back
  std::printf("resident memory: %s MB at the start, %s MB at 6000 x 5000, %s MB shrunk back\n",
              f["item5_rss_start_mb"].c_str(), f["item5_rss_large_mb"].c_str(), f["item5_rss_after_mb"].c_str());
  ASSERT_FALSE(f["item5_rss_after_mb"].empty());
  EXPECT_LT(std::stol(f["item5_rss_after_mb"]) - std::stol(f["item5_rss_start_mb"]), 60);
  // the zoom and pan buttons: the macro holds the centre and extent moved
  // by the step the extent calls for, and the map centre follows
  for (int k = 1; k <= 6; ++k) {
    SCOPED_TRACE("zoom/pan button " + std::to_string(k));
    const std::string tag = "item6_" + std::to_string(k);
    float lat = 0, lon = 0, ext = 0, alat = 0, alon = 0, aext = 0, mlat = 0, mlon = 0, mext = 0;
    ASSERT_EQ(std::sscanf(f[tag + "_before"].c_str(), "%f %f %f", &lat, &lon, &ext), 3);
    ASSERT_EQ(std::sscanf(f[tag + "_after"].c_str(), "%f %f %f", &alat, &alon, &aext), 3);
    const std::string macro = f[tag + "_macro"];
    ASSERT_EQ(macro.rfind("LOOP |AREA ", 0), 0u) << macro;
    ASSERT_EQ(std::sscanf(macro.c_str() + 11, "%f %f %f", &mlat, &mlon, &mext), 3) << macro;
    EXPECT_NE(macro.find("|EMAP |ENDL |"), std::string::npos) << macro;
    const float step = ext >= 50 ? 25 : ext >= 40 ? 20 : ext >= 30 ? 15 : ext >= 20 ? 10 : ext >= 10 ? 5 : ext >= 5 ? 2.5f : 1.5f;
    float elat = lat, elon = lon, eext = ext;
    if (k == 1) eext += step;
    if (k == 2) eext -= step;
    if (k == 3) elon += step;
    if (k == 4) elon -= step;
    if (k == 5) elat = std::min(90.0f, lat + step);
    if (k == 6) elat = std::max(-90.0f, lat - step);
    EXPECT_NEAR(mlat, elat, 0.006f);
    EXPECT_NEAR(mlon, elon, 0.006f);
    EXPECT_NEAR(mext, eext, 0.006f);
    EXPECT_NEAR(alat, elat, 0.011f);
    EXPECT_NEAR(alon, elon, 0.011f);
    EXPECT_NEAR(aext, eext, 0.011f);
  }
}

INSTANTIATE_TEST_SUITE_P(Desktops, WindowItems, ::testing::ValuesIn(zvtest::kDesktops), zvtest::desktop_name);

}  // namespace
