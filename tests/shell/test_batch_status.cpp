// The exit status of a batch job: the program run as a user runs it, with
// the sample run and a command line, ends 0 only when every command did its
// work; otherwise 3, with one line on standard error naming the first
// failure.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "support/child.h"
#include "support/progdir.h"
#include "support/sample.h"

namespace fs = std::filesystem;

namespace {

struct BatchResult {
  int status = -1;
  std::string err;  // standard error
  std::string why;  // why the run could not be judged
};

// Runs the built program headless in the folder with the arguments,
// standard error into a file.
BatchResult run_batch(const zvtest::ProgDir& pd, const std::vector<std::string>& args) {
  BatchResult r;
  r.status = zvtest::run_program_headless(pd.path(), args, 300, r.why, pd.at("stderr.txt"));
  r.err = pd.read_text("stderr.txt");
  return r;
}

struct Case {
  const char* what;
  const char* macro;       // MACROS/JOB.CMD ("" for none)
  const char* line;        // the command line of the run
  bool drop_pictures;      // the picture folder PRTFIL removed
  int status;              // expected exit status
  const char* names;       // a text the stderr line must hold
  const char* made;        // a picture the run writes ("" for none)
  const char* not_made;    // a picture the run must not write ("" for none)
  const char* log;         // a line of the run log ("" for none)
};

}  // namespace

TEST(BatchStatus, EndsThreeOnTheFirstFailureAndZeroOnlyWhenAllWorked) {
  zvtest::ProgDir pd;
  ASSERT_EQ(zvtest::write_sample_folder(pd, false), "");
  const Case cases[] = {
      {"a field that works, saved", "EMAC\nHGHT 500\nSAVS GOOD\n", "JOB.", false, 0, "", "GOOD", "", ""},
      {"a field that does not exist", "", "NONSENSE 500", false, 3, "NONSENSE", "", "", ""},
      {"every line of the macro fails", "EMAC\nNOSUCH1 500\nNOSUCH2 500\n", "JOB.", false, 3, "NOSUCH1", "", "",
       ""},
      {"no picture folder", "EMAC\nHGHT 500\nSAVS NOFOLDER\n", "JOB.", true, 3, "NOFOLDER", "", "", ""},
      {"a picture name refused", "EMAC\nHGHT 500\nSAVS X..Y\n", "JOB.", false, 3, "X..Y", "", "", ""},
      // Never the previous picture under the new name.
      {"a picture after a failed display", "EMAC\nHGHT 500\nSAVS FIRST\nNOSUCH 500\nSAVS SECOND\n", "JOB.",
       false, 3, "NOSUCH", "FIRST", "SECOND", "SAVS: NO PICTURE SECOND - THE DISPLAY BEFORE IT FAILED"},
      // The "&" ending the group is no part of the name.
      {"a picture saved by a group between two displays", "", "HGHT 500 & SAVS MIDDLE & TEMP 850", false, 0, "",
       "MIDDLE", "MIDDLE    &", ""},
      // Both group marks in one word: three groups, each found.
      {"groups joined by & and / without blanks", "", "THTA 500&TEMP/HGHT 500", false, 0, "", "", "", ""},
      {"DELETE refused (the file is open)", "", "DELETE", false, 3, "DELETE", "", "", "FILE ALREADY OPENED"},
      {"a macro named with a folder", "", "/some/where/job.", false, 3, "/some/where/job.", "", "",
       "MACRO NAME REFUSED (A MACRO IS NAMED WITHOUT A FOLDER): /some/where/job."},
      {"a macro that is not there", "", "NOSUCHMACRO.", false, 3, "NOSUCHMACRO", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.macro[0]) pd.write_text("MACROS/JOB.CMD", c.macro);
    const std::string pictures = pd.at("PRTFIL");
    std::error_code ec;
    if (c.drop_pictures) fs::remove_all(pictures, ec);
    else fs::create_directories(pictures, ec);
    const BatchResult r = run_batch(pd, {"26121200.SYN", c.line});
    ASSERT_GE(r.status, 0) << r.why;
    EXPECT_EQ(r.status, c.status) << r.err << pd.read_text("ZORVANTIX.LOG");
    const std::vector<std::string> lines = zvtest::program_lines(r.err);
    if (c.status == 0) {
      EXPECT_TRUE(lines.empty()) << r.err;
    } else {
      ASSERT_EQ(lines.size(), 1u) << r.err;
      EXPECT_NE(lines[0].find(c.names), std::string::npos) << lines[0];
    }
    if (c.made[0]) {
      EXPECT_TRUE(fs::exists(pd.at(std::string("PRTFIL/") + c.made + ".PNG")));
    }
    if (c.not_made[0]) {
      EXPECT_FALSE(fs::exists(pd.at(std::string("PRTFIL/") + c.not_made + ".PNG")));
    }
    if (c.log[0]) {
      EXPECT_NE(pd.read_text("ZORVANTIX.LOG").find(c.log), std::string::npos);
    }
  }
  // The data file named to DELETE is still there.
  EXPECT_TRUE(fs::exists(pd.at("MODEL/26121200.SYN")));
}

// The shipped time-section set-up draws a section of the sample run: its
// preset hours are hours of the run (no hour is named as missing); of its
// preset levels 925, 400 and 150 hPa, which the sample run does not hold,
// are left out and named.
TEST(BatchStatus, TimeSectionOfTheShippedSetUpHasData) {
  zvtest::ProgDir pd;
  ASSERT_EQ(zvtest::write_sample_folder(pd, false), "");
  pd.write_text("MACROS/JOB.CMD", "EMAC\nTSCT 40 100\nTEMP DUMP\nSAVS TSECT\n");
  BatchResult r = run_batch(pd, {"26121200.SYN", "JOB."});
  ASSERT_GE(r.status, 0) << r.why;
  EXPECT_EQ(r.status, 0) << r.err;
  std::string log = pd.read_text("ZORVANTIX.LOG");
  EXPECT_NE(log.find("NTIM,TINC,TIM = 5 1 0 6 12 18 24"), std::string::npos) << log;
  EXPECT_EQ(log.find("TIME SECTION: HOUR"), std::string::npos) << log;
  EXPECT_NE(log.find("SECTION: LEVELS 925 400 150 ARE NOT IN THE FILE - LEFT OUT OF THE SECTION"), std::string::npos)
      << log;
  EXPECT_TRUE(fs::exists(pd.at("PRTFIL/TSECT.PNG")));
  // The dumped section holds temperatures (Celsius) at every hour column.
  const std::string dump = pd.read_text("GRIDS.OUT");
  int valid = 0;
  for (std::size_t p = dump.find("\n", dump.find("NX,NY")); p != std::string::npos && p + 12 < dump.size();) {
    const double v = std::strtod(dump.c_str() + p + 1, nullptr);
    if (v > -90 && v < 50) ++valid;
    p = dump.find_first_of(" \n", p + 2);
  }
  EXPECT_GT(valid, 20);
  // A set-up whose hours the run lacks says which.
  pd.write_text("USER/INITGRID.SPC",
                " 500 850 500   0   0  12   0   0\n"
                "111000 925 850 700 500 400 300 250 200 150 100\n"
                " 9   0   6  12  18  24  30  36  42  48   0   0   0   0   0   0   0   0   0   0 6\n");
  r = run_batch(pd, {"26121200.SYN", "JOB."});
  ASSERT_GE(r.status, 0) << r.why;
  log = pd.read_text("ZORVANTIX.LOG");
  EXPECT_NE(log.find("TIME SECTION: HOUR 36 IS NOT IN THE FILE"), std::string::npos) << log;
  // With one of its hours in the file the section is refused, naming the
  // file's own hours.
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_NE(r.err.find("ONE HOUR IS NOT A TIME SECTION: HOUR 36 IS NOT IN THE FILE (HOURS IN THE FILE: 0 6 12 18 24)"),
            std::string::npos)
      << r.err;
}

// A batch job draws no command prompt: a picture saved right after the
// file was opened shows the open's message, and nothing in the prompt's
// band at the top.
TEST(BatchStatus, NoPromptInTheJobsPictures) {
  zvtest::ProgDir pd;
  ASSERT_EQ(zvtest::write_sample_folder(pd, false), "");
  pd.write_text("MACROS/JOB.CMD", "EMAC\nSAVS FIRSTPIC\n");
  const BatchResult r = run_batch(pd, {"26121200.SYN", "JOB."});
  ASSERT_GE(r.status, 0) << r.why;
  EXPECT_EQ(r.status, 0) << r.err;
  kit::Image im;
  ASSERT_EQ(kit::read_image(pd.at("PRTFIL/FIRSTPIC.PNG"), im), 0);
  ASSERT_GT(im.height, 100);
  const int bg = im.at(im.width - 1, im.height / 2);
  int inked_top = 0, inked_below = 0;
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < im.width; ++x)
      if (im.at(x, y) != bg) ++(y < 26 ? inked_top : inked_below);
  EXPECT_EQ(inked_top, 0);
  EXPECT_GT(inked_below, 0);  // the open's message is there
}
