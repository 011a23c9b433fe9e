// The end of a program the File menu started: the menu does not wait for
// it, and when the kit reaps it the message line says how it ended with the
// summary of its log; a second start while it runs is refused on the
// message line.  Driven headless with a stand-in program in the program
// folder that runs until the test lets it end.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/runlog.h"
#include "dialogs/download_menus.h"
#include "dialogs/outside_programs.h"
#include "kit/kit.h"
#include "support/progdir.h"
#include "support/session.h"

using namespace zv;

namespace {

struct ProgramEnd : ::testing::Test {
  zvtest::ProgDir pd;
  void SetUp() override {
    zvtest::fresh_kit();
    ASSERT_TRUE(runlog_open(pd.at("ZORVANTIX.LOG")));
    kit::set_log_sink([](std::string_view s) { logline(s); });
    kit::RootOptions r;
    r.menu_id = 30001;
    ASSERT_EQ(kit::open_root(r), kit::kRootWindow);
    kit::os::set_program_folder(pd.path());
  }
  void TearDown() override {
    pd.write_text("go", "");
    wait_children();
    kit::set_log_sink(nullptr);
    runlog_close();
    kit::reset();
  }
  // Reaps until every started program has ended (bounded: 30 s).
  static bool wait_children() {
    for (int i = 0; i < 3000 && kit::os::running_children() > 0; ++i) {
      kit::os::reap_children();
      kit::os::sleep_ms(10);
    }
    return kit::os::running_children() == 0;
  }
  bool logged(const std::string& s) const { return pd.read_text("ZORVANTIX.LOG").find(s) != std::string::npos; }
  // A stand-in that waits for the file "go" (at most 30 s), writes its log
  // and ends with status.
  void stand_in(const std::string& name, const std::string& log, int status) {
    pd.write_text(name, "#!/bin/sh\nn=0\nwhile [ ! -f go ] && [ $n -lt 600 ]; do sleep 0.05; n=$((n+1)); done\n"
                        "printf '" + log + "' > " + name + ".LOG\nexit " + std::to_string(status) + "\n");
    ::chmod(pd.at(name).c_str(), 0755);
  }
};

TEST_F(ProgramEnd, MessageLineSaysHowItEndedAndASecondStartIsRefused) {
  stand_in("NGRB2QDX32", "NGRB2QDX32: cut.grib2: message 1 cut short, skipped\\n"
                         "NGRB2QDX32: 0 fields written, 0 named and skipped, 1 damaged\\nNGRB2QDX32: NOTHING WRITTEN\\n", 1);
  ASSERT_TRUE(start_outside_program({"NGRB2QDX32"}));  // returns at once: the program waits for "go"
  EXPECT_EQ(kit::os::running_children(), 1);
  EXPECT_FALSE(start_outside_program({"NGRB2QDX32"}));
  EXPECT_TRUE(logged("NGRB2QDX32 IS STILL RUNNING (PID ")) << pd.read_text("ZORVANTIX.LOG");
  EXPECT_EQ(kit::os::running_children(), 1);
  pd.write_text("go", "");
  ASSERT_TRUE(wait_children());
  EXPECT_TRUE(logged("NGRB2QDX32 ENDED (STATUS 1): NOTHING WRITTEN - SEE NGRB2QDX32.LOG")) << pd.read_text("ZORVANTIX.LOG");
  EXPECT_TRUE(logged("ENDED, STATUS 1"));
  // ended: it may be started again, and a whole run says what it wrote
  stand_in("NGRB2QDX32", "NGRB2QDX32: 5 fields written, 0 named and skipped, 0 damaged\\nWROTE 08020612.L16\\n"
                         "NGRB2QDX32 END\\n", 0);
  ASSERT_TRUE(start_outside_program({"NGRB2QDX32"}));
  ASSERT_TRUE(wait_children());
  EXPECT_TRUE(logged("NGRB2QDX32 ENDED: 5 FIELDS WRITTEN - SEE NGRB2QDX32.LOG")) << pd.read_text("ZORVANTIX.LOG");
}

// A download item whose list does not ship (WAFS, ensembles, BUFR, fronts):
// the message names the list and says what to write into it.
TEST_F(ProgramEnd, DownloadItemWithoutAListSaysWhatToWrite) {
  kit::script::clear();
  CREATEDLMENU1(40043);
  bool said = false;
  for (const std::string& l : kit::transcript())
    if (l.find("MESSAGE BOX [File Error]") != std::string::npos && l.find("GRIB/USER/BUFROBSDL.LST") != std::string::npos &&
        l.find("GRIB/USER/BUFROBSDL.00N") != std::string::npos && l.find("one category a line") != std::string::npos)
      said = true;
  EXPECT_TRUE(said);
}

TEST(ProgramEndMessage, FitsTheMessageLine) {
  const struct {
    const char* name;
    int status;
    std::string summary, says;
  } rows[] = {
      {"NGRB2QDX32", 0, "0 FIELDS WRITTEN", "NGRB2QDX32 ENDED: 0 FIELDS WRITTEN - SEE NGRB2QDX32.LOG"},
      {"FETCHWX", 1, "1 OF 2 FILE(S) FAILED", "FETCHWX ENDED (STATUS 1): 1 OF 2 FILE(S) FAILED - SEE FETCHWX.LOG"},
      {"OBS2QDX", 3, "", "OBS2QDX ENDED (STATUS 3): ANOTHER OBS2QDX RUN WAS AT WORK IN THE PROGRAM FOLDER - SEE OBS2QDX.LOG"},
      {"NGRB2QDX32", 4, "", "NGRB2QDX32 ENDED (STATUS 4): A FOLDER CANNOT BE WRITTEN - SEE NGRB2QDX32.LOG"},
      {"FETCHWX", 137, "(1 OF 9) F.GRB2", "FETCHWX ENDED (STATUS 137): STOPPED BEFORE ITS END - SEE FETCHWX.LOG"},
      {"FETCHWX", 0, "", "FETCHWX ENDED - SEE FETCHWX.LOG"},
      // a folder in the reason is cut to its last name and the whole reason
      // is said before the log's name
      {"NMOSGRB2QDX32", 2, "GRIB FOLDER /HOME/FORECASTER/ZORVANTIX/GRIB/MOS/ DOES NOT EXIST",
       "NMOSGRB2QDX32 ENDED (STATUS 2): GRIB FOLDER .../MOS DOES NOT EXIST"},
  };
  for (const auto& r : rows) {
    const std::string m = program_end_message(r.name, r.status, r.summary);
    EXPECT_LE(m.size(), 76u) << m;
    // the long one is cut before the log's name, which stays
    if (r.says.size() <= 76) EXPECT_EQ(m, r.says);
    else EXPECT_TRUE(m.ends_with("... - SEE " + std::string(r.name) + ".LOG")) << m;
  }
}

}  // namespace
