// The whole program in a window under a private Xvfb display, with a window
// manager (twm) and without, driven through the server's own pointer and
// keyboard (XTest) as a forecaster would:
// - a file of another grid opened: the message line says "NAME OPENED";
// - FIL1 typed: the file's listing opens beside the command bar; with it
//   up, Display > Plan View > OK, then lines typed with the pointer over
//   the listing run, one after the other, each exactly as typed (the run
//   log's command line), and the listing stays above the main window; its
//   OK closes it and the next line runs;
// - the toolbar's listing, the pointer resting on it: a click into the
//   command bar and "HGHT 500" typed at once runs exactly "HGHT 500"; the
//   pointer back on the listing, the next line typed at once runs whole
//   (a window manager whose focus follows the pointer hands the keys on
//   while the first keys arrive: none is lost);
// - Delete Observation Files takes the reports the shipped download
//   selections save into the observation folder (metar_*.txt, temp_*.txt);
// - a download started from the menu is said on the message line, a second
//   one refused there, and at QUIT the one still running is named (the
//   downloader a stand-in in the program folder that runs until the test
//   ends it);
// - the downloader itself with no server to reach: the message line says
//   each attempt that failed (and when it tries again), each file given up
//   and its end with the reason, as its own log says them.  Screenshots are kept in the test's working folder
// (window_command_bar_*.png).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "common/panels.h"
#include "dialogs/install_dialogs.h"
#include "kit/kit.h"
#include "kit/menuids.h"
#include "kit/window.h"
#include "support/child.h"
#include "support/missing.h"
#include "support/progdir.h"
#include "support/window_lines.h"
#include "support/window_program.h"
#include "support/window_steps.h"
#include "support/window_test.h"

namespace fs = std::filesystem;

namespace {

using zvtest::count_of;
using zvtest::drawn_count;
using zvtest::drawn_whole;
using zvtest::nothing_holds;

class Driver : public zvtest::WindowDriver {
 public:
  using WindowDriver::WindowDriver;

 protected:
  // A line typed with the server's keyboard where the pointer rests, as a
  // person does: once the program waits for the next command and holds
  // nothing; done when its picture is drawn.
  void draw(const std::string& tag, const std::string& line, std::function<void()> before = {}) {
    type_line(
        tag, line, Until::Picture,
        [this, line, before] {
          if (before) before();
          titles_ = drawn_count("--" + line);
        },
        [this, tag, line](const std::string&) {
          note(tag + "_drawn", "1");
          // the picture's title names the field and level typed
          note(tag + "_titled", drawn_count("--" + line) > titles_ ? "1" : "0");
          shot(tag);
        });
  }
  void open(const std::string& tag, const std::string& name) {
    open_model(tag, name, [this, tag, name] {
      note(tag + "_opened", "1");
      note(tag + "_said", drawn_whole(name + " OPENED") ? "1" : "0");
      shot(tag);
    });
  }
  static bool centre_of(int dialog, int& x, int& y) {
    int wx = 0, wy = 0, ww = 0, wh = 0;
    if (!kit::window_test::window_place(dialog, wx, wy, ww, wh)) return false;
    x = wx + ww / 2;
    y = wy + wh / 3;
    return true;
  }
  // The step's picks in a download list: the entry chosen, then OK.
  static bool pick_entry(int dialog, int list, int entry, int ok) {
    if (!dialog_up(dialog) || !kit::window_test::window_viewable(dialog)) return false;
    kit::window_test::choose_in_dialog(dialog, list, entry);
    kit::window_test::pump(100);
    return kit::window_test::press_dialog_button(dialog, ok);
  }
  void download(const std::string& tag) {
    steps_.push_back({tag + " category", [] { kit::window_test::pick_menu(kit::kMenuDownloadRegular); },
                      [] { return pick_entry(115, 1084, 1, 1086); }, 20000});
    steps_.push_back({tag + " selection", [] {}, [] { return pick_entry(116, 1085, 1, 1088); }, 20000});
  }


 private:
  void build() override {
    auto& s = steps_;
    window_up_and_recording();
    open("syn", "26121200.SYN");
    open("cnv", "26121200.CNV");
    // 1. FIL1: the first file again, its listing beside the command bar
    s.push_back({"fil1", [] { kit::window_test::type_keys("FIL1\n"); },
                 [this] {
                   if (!dialog_up(102) || !kit::window_test::window_viewable(102)) return false;
                   kit::window_test::pump(300);
                   note("fil1_listing", "1");
                   shot("fil1_listing");
                   return true;
                 },
                 60000});
    s.push_back({"plan view", [] { kit::window_test::pick_menu(kit::kMenuPlan); },
                 [] {
                   if (!dialog_up(109) || !kit::window_test::window_viewable(109)) return false;
                   kit::window_test::pump(200);
                   return kit::window_test::press_dialog_button(109, 1039);
                 },
                 20000});
    s.push_back({"plan view drawn", [] {},
                 [this] {
                   if (dialog_up(109) || !nothing_holds()) return false;
                   kit::window_test::pump(1000);
                   note("after_plan_listing_up", dialog_up(102) ? "1" : "0");
                   note("after_plan_listing_above", kit::window_test::dialog_above_main(102) ? "1" : "0");
                   // The pointer rests on the listing, as a person's may
                   // (without a window manager the keys go to the window
                   // under the pointer; twm gives the keys to the window
                   // the pointer enters).
                   int x = 0, y = 0;
                   if (centre_of(102, x, y)) kit::window_test::move_pointer(x, y);
                   kit::window_test::pump(200);
                   shot("after_plan");
                   return true;
                 },
                 60000});
    draw("first_line", "HGHT 500");
    draw("second_line", "TEMP 850");
    s.push_back({"listing kept", [] {},
                 [this] {
                   note("lines_listing_up", dialog_up(102) ? "1" : "0");
                   note("lines_listing_above", kit::window_test::dialog_above_main(102) ? "1" : "0");
                   return kit::window_test::press_dialog_button(102, 1003);
                 },
                 10000});
    s.push_back({"listing closed", [] {}, [] { return !dialog_up(102); }, 10000});
    draw("after_close", "HGHT 250");
    // 2. the toolbar's listing up with the pointer resting on it; a click
    // into the command bar and a line typed at once; then the pointer back
    // on the listing and the next line typed at once
    s.push_back({"ls", [] { kit::window_test::click_button(kit::kBtnList); },
                 [this] {
                   if (!dialog_up(102) || !kit::window_test::window_viewable(102)) return false;
                   int x = 0, y = 0;
                   if (centre_of(102, x, y)) kit::window_test::move_pointer(x, y);
                   kit::window_test::pump(300);
                   shot("ls_listing");
                   return true;
                 },
                 30000});
    draw("ls_line", "HGHT 500", [] { click_command_bar(); });
    draw("ls_over", "TEMP 850", [] {
      int x = 0, y = 0;
      if (centre_of(102, x, y)) kit::window_test::move_pointer(x, y);
    });
    s.push_back({"ls close", [] { kit::window_test::type_keys("\x1b"); },
                 [this] {
                   if (dialog_up(102)) return false;
                   note("ls_closed", "1");
                   return true;
                 },
                 10000});
    // 5. the downloaded reports deleted
    s.push_back({"obs delete",
                 [] {
                   kit::window_test::queue_answer(kit::kAnsYes);
                   kit::window_test::pick_menu(kit::kMenuDeleteObs);
                 },
                 [this] {
                   bool above = false;
                   if (kit::window_test::holding_window(above) != "Observation Files Deleted") return false;
                   kit::window_test::pump(200);
                   shot("obs_deleted");
                   kit::window_test::type_keys("\n");
                   return true;
                 },
                 20000});
    s.push_back({"obs done", [] {}, [] { return nothing_holds(); }, 10000});
    // 4. a download: said when it starts, refused again while it runs
    download("download");
    s.push_back({"download started", [] {},
                 [this] {
                   if (count_of(log(), "STARTED 'FETCHWX'") == 0) return false;
                   kit::window_test::pump(300);
                   note("download_started_shown", drawn_whole("FETCHWX STARTED: GFS 1.0 DEG GLOBAL.DAT") ? "1" : "0");
                   shot("download_started");
                   return true;
                 },
                 20000});
    download("again");
    s.push_back({"again refused", [] {},
                 [this] {
                   if (count_of(log(), "FETCHWX IS STILL RUNNING (PID ") == 0) return false;
                   kit::window_test::pump(300);
                   note("again_shown", drawn_whole("FETCHWX IS STILL RUNNING (PID ") ? "1" : "0");
                   note("again_started", std::to_string(count_of(log(), "STARTED 'FETCHWX'")));
                   shot("download_again");
                   // the box at QUIT naming the download still running
                   kit::window_test::queue_answer(kit::kAnsOk);
                   return true;
                 },
                 20000});
  }

  int titles_ = 0;
};

// The downloader itself, started from the menu with no network to reach:
// each message-line text drawn that names it is noted (said_1, said_2,
// ...) once it has ended.
class DownloadDriver : public Driver {
 public:
  using Driver::Driver;

 private:
  void build() override {
    window_up_and_recording();
    download("download");
    steps_.push_back({"download ended", [] {},
                      [this] {
                        if (count_of(log(), "FETCHWX ENDED") == 0) return false;
                        kit::window_test::pump(300);
                        int n = 0;
                        for (const auto& op : kit::recorded())
                          if (op.kind == kit::DrawOp::Text && op.window == zv::PANELS.IWINCUR &&
                              op.text.find("FETCHWX ") != std::string::npos)
                            note("said_" + std::to_string(++n), op.text);
                        shot("download_ended");
                        return true;
                      },
                      90000});
  }
};

class WindowCommandBar : public ::testing::TestWithParam<zvtest::Desktop> {};

TEST_P(WindowCommandBar, LinesRunWithAListingUpAndDownloadsAndReportsAreSaid) {
  zvtest::ProgramWindow<Driver> program("command_bar_", GetParam(), zvtest::Holds::BothRuns, zv::install_dialogs);
  zvtest::ProgDir& pd = program.pd();
  // the names the shipped selections METAR LAST HOUR and UPPER AIR LATEST give
  pd.write_text("OBS/metar_20190701_1200.txt", "METAR KDEN 011153Z 20005KT 10SM CLR 30/05 A3012=\n");
  pd.write_text("OBS/temp_20261215_1200.txt", "TTAA 65121 72469 99838 ...\n");
  pd.write_text("OBS/readme.txt", "what the folder holds\n");
  // the downloader: runs until "go" (60 s at most)
  pd.write_text("FETCHWX", "#!/bin/sh\nn=0\nwhile [ ! -f go ] && [ $n -lt 1200 ]; do sleep 0.05; n=$((n+1)); done\n"
                           "printf 'FETCHWX: 0 of 1 files arrived\\n' > FETCHWX.LOG\nexit 1\n");
  ASSERT_EQ(::chmod(pd.at("FETCHWX").c_str(), 0755), 0);
  const bool ran = program.run(300);
  pd.write_text("go", "");
  if (!ran) return;
  zvtest::Facts& f = program.facts();
  const std::string& log = program.log();
  // 7. the file of another grid is said to be open, by its whole name
  EXPECT_EQ(f["cnv_said"], "1");
  // 1. with FIL1's listing up, after Plan View, both typed lines ran; the
  // listing stayed above the main window; after it the next line ran
  EXPECT_EQ(f["fil1_listing"], "1");
  EXPECT_EQ(f["first_line_drawn"], "1");
  EXPECT_EQ(f["first_line_ran"], "HGHT 500");
  EXPECT_EQ(f["first_line_titled"], "1");
  EXPECT_EQ(f["second_line_ran"], "TEMP 850");
  EXPECT_EQ(f["after_close_ran"], "HGHT 250");
  EXPECT_EQ(f["second_line_drawn"], "1");
  EXPECT_EQ(f["lines_listing_up"], "1");
  EXPECT_EQ(f["lines_listing_above"], "1");
  EXPECT_EQ(f["after_close_drawn"], "1");
  // 2. the line typed into the command bar with the toolbar's listing up ran
  EXPECT_EQ(f["ls_line_drawn"], "1");
  EXPECT_EQ(f["ls_line_ran"], "HGHT 500");
  EXPECT_EQ(f["ls_line_titled"], "1");
  EXPECT_EQ(f["ls_over_titled"], "1");
  EXPECT_EQ(f["ls_over_ran"], "TEMP 850");
  EXPECT_EQ(f["ls_closed"], "1");
  // 5. the downloaded reports went, named; the read-me stayed
  EXPECT_FALSE(fs::exists(pd.at("OBS/metar_20190701_1200.txt")));
  EXPECT_FALSE(fs::exists(pd.at("OBS/temp_20261215_1200.txt")));
  EXPECT_TRUE(fs::exists(pd.at("OBS/readme.txt")));
  EXPECT_NE(log.find("Deleted: metar_20190701_1200.txt, temp_20261215_1200.txt"), std::string::npos);
  // 4. the download said when it started and when refused; one run; named at QUIT
  EXPECT_EQ(f["download_started_shown"], "1");
  EXPECT_EQ(f["again_shown"], "1");
  EXPECT_EQ(f["again_started"], "1");
  EXPECT_NE(log.find("FETCHWX IS STILL RUNNING (PID "), std::string::npos);
  EXPECT_NE(log.find("IT GOES ON AFTER ZORVANTIX ENDS - SEE FETCHWX.LOG"), std::string::npos);
}

// What the message line is to show for a downloader's log line: cut to its
// 76 characters.
std::string message_line(const std::string& text) { return text.size() <= 76 ? text : text.substr(0, 73) + "..."; }

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

TEST_P(WindowCommandBar, DownloadRetriesAndEndAreSaid) {
  zvtest::ProgramWindow<DownloadDriver> program("download_", GetParam(), zvtest::Holds::Nothing, zv::install_dialogs);
  zvtest::ProgDir& pd = program.pd();
  // the downloader built beside the test programs
  const fs::path fetch = fs::path(zvtest::built_program()).parent_path() / "tools" / "FETCHWX";
  if (!fs::exists(fetch)) ZV_SKIP_MISSING() << "FETCHWX not built: " << fetch;
  fs::create_symlink(fetch, pd.at("FETCHWX"));
  // The shipped selection with two forecast hours, a second between
  // attempts, and its server under a name that never resolves (the
  // reserved top-level name .invalid), so that the run fails as with no
  // network on any machine, within seconds.
  pd.write_text("GRIB/USER/GFS 1.0 DEG GLOBAL.DAT",
                "FOLDER GRIB\nRUN 6 5\nHOURS 0 6 6\nRETRIES 3\nWAIT 1\n"
                "GET https://nomads.invalid/pub/data/nccf/com/gfs/prod/gfs.{YYYY}{MM}{DD}/{HH}/atmos/"
                "gfs.t{HH}z.pgrb2.1p00.f{FFF} gfs.t{HH}z.pgrb2.1p00.f{FFF}\n");
  if (!program.run(300)) return;
  zvtest::Facts& f = program.facts();
  // What the downloader said, read from its own log: each failed attempt
  // (it tries again), each file given up, its end.
  std::vector<std::string> want;
  std::string files = "?", reason;
  {
    std::istringstream in(pd.read_text("FETCHWX.LOG"));
    std::string line, at;
    while (std::getline(in, line)) {
      int k = 0, n = 0, a = 0, r = 0;
      char name[256] = "";
      if (std::sscanf(line.c_str(), "FETCHWX: (%d of %d) %255s", &k, &n, name) == 3) {
        at = "FILE " + std::to_string(k) + " OF " + std::to_string(n);
        files = std::to_string(n);
        continue;
      }
      const std::size_t att = line.find(": attempt ");
      if (att != std::string::npos && std::sscanf(line.c_str() + att, ": attempt %d of %d failed:", &a, &r) == 2) {
        const std::size_t why = line.find(" failed: ", att) + 9, again = line.rfind("; again in ");
        want.push_back(message_line("FETCHWX " + at + ": TRY " + std::to_string(a + 1) + " OF " + std::to_string(r) +
                                    " IN " + upper(line.substr(again + 11)) + " - " + upper(line.substr(why, again - why))));
        continue;
      }
      if (const std::size_t g = line.find(": FAILED: "); g != std::string::npos) {
        reason = upper(line.substr(g + 10));
        want.push_back(message_line("FETCHWX " + at + " FAILED: " + reason));
      }
    }
  }
  // two files, each tried three times (two retries said), each given up
  ASSERT_EQ(want.size(), 6u) << pd.read_text("FETCHWX.LOG");
  EXPECT_EQ(files, "2");
  EXPECT_FALSE(reason.empty());
  const std::string end = "FETCHWX ENDED (STATUS 1): 2 OF 2 FILE(S) FAILED: " + reason;
  want.push_back(message_line(end));
  // the message line said each, in this order
  std::vector<std::string> said;
  for (int k = 1; f.count("said_" + std::to_string(k)); ++k) said.push_back(f["said_" + std::to_string(k)]);
  std::size_t at = 0;
  for (const std::string& w : want) {
    while (at < said.size() && said[at].find(w) == std::string::npos) ++at;
    EXPECT_LT(at, said.size()) << "not said (in order): " << w;
  }
  // the run log keeps the whole end line
  const std::string& log = program.log();
  EXPECT_NE(log.find(end + " - SEE FETCHWX.LOG"), std::string::npos) << log;
  EXPECT_NE(log.find("PROGRAM FETCHWX (pid "), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Desktops, WindowCommandBar, ::testing::ValuesIn(zvtest::kDesktops), zvtest::desktop_name);

}  // namespace
