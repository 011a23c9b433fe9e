// The download menus (category and selection lists from GRIB/USER, the
// downloader started with the chosen selection) and the GRIB conversion
// launcher (the WAFS area list and the converters), driven headless with
// stand-in programs in the program folder.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/runlog.h"
#include "dialogs/download_menus.h"
#include "dialogs/install_dialogs.h"
#include "dialogs/ingest.h"
#include "dialogs/outside_programs.h"
#include "kit/kit.h"
#include "standin_programs.h"
#include "support/progdir.h"
#include "shell/dialog_hooks.h"
#include "support/session.h"

using namespace zv;

namespace {

struct Downloads : ::testing::Test {
  zvtest::ProgDir pd;
  void SetUp() override {
    zvtest::fresh_kit();
    ASSERT_TRUE(runlog_open(pd.at("ZORVANTIX.LOG")));
    // Lines the kit reports go into the same run log, where logged() searches for them.
    kit::set_log_sink([](std::string_view s) { logline(s); });
    kit::RootOptions r;
    r.menu_id = 30001;
    ASSERT_EQ(kit::open_root(r), kit::kRootWindow);
  }
  void TearDown() override {
    // Gives started programs up to 500 rounds of 10 ms, about five seconds, to end and be reaped
    // while the run log is still open. With no children the loop ends at once.
    for (int i = 0; i < 500 && kit::os::running_children() > 0; ++i) {
      kit::os::reap_children();
      kit::os::sleep_ms(10);
    }
    // The sink writes through logline, so it is taken away before the log is closed.
    kit::set_log_sink(nullptr);
    runlog_close();
    kit::reset();
  }
  std::string log() const { return pd.read_text("ZORVANTIX.LOG"); }
  bool logged(const std::string& s) const { return log().find(s) != std::string::npos; }
  void script(const std::string& s) {
    // Events left over from an earlier script would otherwise be answered first and shift all the
    // later ones.
    kit::script::clear();
    ASSERT_TRUE(kit::script::load(s)) << s;
  }
  bool message_shown(const std::string& title, const std::string& text) const {
    // Title and text must stand in the same transcript entry; a title from one box and a text from
    // another do not count.
    for (const std::string& l : kit::transcript())
      if (l.find("MESSAGE BOX [" + title + "]") != std::string::npos && l.find(text) != std::string::npos)
        return true;
    return false;
  }
  // WAFS download lists: category line 3 holds the GFS selections.
  void wafs_lists() {
    pd.write_text("GRIB/USER/WAFSGDL.LST", "UKMET\nECMWF\nGFS MODEL RUNS\n");
    // The first line, with five leading blanks, is a heading, while the second, with two, is still
    // a selection that can be chosen.
    pd.write_text("GRIB/USER/WAFSGDL.003", "     GFS RUNS\n  GFS  1.0 DEG GLOBAL   \nGFS 0.5 DEG NORTH AMERICA\n");
  }
};

TEST_F(Downloads, ListNamesOfEveryMenuItem) {
  const struct {
    int id, line;
    const char *category, *selection;
  } cases[] = {
      {40017, 3, "GRIB/USER/WAFSGDL.LST", "GRIB/USER/WAFSGDL.003"},
      {40022, 1, "GRIB/USER/REGGDL.LST", "GRIB/USER/REGGDL.001"},
      {40021, 45, "GRIB/USER/MOSGDL.LST", "GRIB/USER/MOSGDL.045"},
      {40023, 2, "GRIB/USER/EREGGDL.LST", "GRIB/USER/EREGGDL.002"},
      {40025, 7, "GRIB/USER/EWAFSGDL.LST", "GRIB/USER/EWAFSGDL.007"},
      {40041, 12, "GRIB/USER/OBSDL.LST", "GRIB/USER/OBSDL.012"},
      {40043, 123, "GRIB/USER/BUFROBSDL.LST", "GRIB/USER/BUFROBSDL.123"},
      {40039, 9, "GRIB/USER/FRNTDL.LST", "GRIB/USER/FRNTDL.009"},
      {40099, 1, "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(category_list_name(c.id), c.category) << c.id;
    EXPECT_EQ(selection_list_name(c.id, c.line), c.selection) << c.id;
  }
}

TEST_F(Downloads, SelectionNamesBecomeOneArgumentOrAreRefused) {
  const std::string long_name(60, 'G');
  // Blanks at both ends go, blanks inside stay, and .DAT is added, so "  GFS  1.0 DEG GLOBAL   "
  // becomes the single argument "GFS  1.0 DEG GLOBAL.DAT". An empty argv means refusal: a slash or
  // backslash, a control character, nothing but blanks, or "..".
  const struct {
    std::string line;
    std::vector<std::string> argv;
  } cases[] = {
      {"  GFS  1.0 DEG GLOBAL   ", {"FETCHWX", "GFS  1.0 DEG GLOBAL.DAT"}},
      {"ETA", {"FETCHWX", "ETA.DAT"}},
      {long_name, {"FETCHWX", long_name + ".DAT"}},
      {"../../bin/x", {}},
      {"GFS/NAM", {}},
      {"GFS\\NAM", {}},
      {std::string("GFS\x01NAM"), {}},
      {"   ", {}},
      {"..", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(fetch_arguments(c.line), c.argv) << c.line;
}

TEST_F(Downloads, ChosenSelectionStartsTheDownloaderWithOneArgument) {
  wafs_lists();
  zvtest::write_stand_in(pd, "FETCHWX");
  // a heading of the selections (blank first characters) shows the list again
  script(
      "choose 115 1084 3\nbutton 115 1086\n"
      "choose 116 1085 1\nbutton 116 1088\n"
      "choose 116 1085 2\nbutton 116 1088\n");
  CREATEDLMENU1(40017);
  // No event may be left: had the heading closed the selection list, the second choice and its
  // button would still be queued.
  EXPECT_EQ(kit::script::pending_events(), 0u);
  const zvtest::Record r = zvtest::wait_record(pd, "FETCHWX");
  ASSERT_TRUE(r.arrived);
  EXPECT_EQ(r.cwd, zvtest::real_folder(pd));
  // The doubled blank inside the name arrives intact and the name is not split at its blanks, so
  // it was passed as one argument.
  EXPECT_EQ(r.args, (std::vector<std::string>{"GFS  1.0 DEG GLOBAL.DAT"}));
  EXPECT_TRUE(logged("STARTED 'FETCHWX' 'GFS  1.0 DEG GLOBAL.DAT'"));
  EXPECT_TRUE(logged("PROGRAM FETCHWX (pid "));
  EXPECT_TRUE(logged("ENDED, STATUS 0"));
}

TEST_F(Downloads, ObservationCategoryTwelveOpensItsSelectionList) {
  std::string cats;
  for (int i = 1; i <= 12; ++i) cats += "OBS CATEGORY " + std::to_string(i) + "\n";
  pd.write_text("GRIB/USER/OBSDL.LST", cats);
  // A decoy for counting from zero: if entry 12 were turned into 011, the argument would be "WRONG
  // LIST.DAT".
  pd.write_text("GRIB/USER/OBSDL.011", "WRONG LIST\n");
  pd.write_text("GRIB/USER/OBSDL.012", "METAR 12Z\n");
  zvtest::write_stand_in(pd, "FETCHWX");
  script("choose 122 1113 12\nbutton 122 1114\nchoose 123 1116 1\nbutton 123 1117\n");
  CREATEDLMENU1(40041);
  const zvtest::Record r = zvtest::wait_record(pd, "FETCHWX");
  ASSERT_TRUE(r.arrived);
  EXPECT_EQ(r.args, (std::vector<std::string>{"METAR 12Z.DAT"}));
}

TEST_F(Downloads, AShorterSelectionAfterALongerOneKeepsNothingOfIt) {
  pd.write_text("GRIB/USER/REGGDL.LST", "NCEP\n");
  pd.write_text("GRIB/USER/REGGDL.001", "NAM 12 KM CONUS NEST DOMAIN\nETA\n");
  zvtest::write_stand_in(pd, "FETCHWX");
  script("choose 115 1084 1\nbutton 115 1086\nchoose 116 1085 1\nbutton 116 1088\n");
  CREATEDLMENU1(40022);
  EXPECT_EQ(zvtest::wait_record(pd, "FETCHWX").args,
            (std::vector<std::string>{"NAM 12 KM CONUS NEST DOMAIN.DAT"}));
  // The second pass runs in the same process with a much shorter name. Leftover characters from
  // the first would show up behind "ETA", before or after the .DAT.
  script("choose 115 1084 1\nbutton 115 1086\nchoose 116 1085 2\nbutton 116 1088\n");
  CREATEDLMENU1(40022);
  EXPECT_EQ(zvtest::wait_record(pd, "FETCHWX").args, (std::vector<std::string>{"ETA.DAT"}));
}

TEST_F(Downloads, CancelledOrBlankChoicesStartNothing) {
  wafs_lists();
  zvtest::write_stand_in(pd, "FETCHWX");
  // the blank last entry of the categories shows the list again; then cancel
  script("choose 115 1084 4\nbutton 115 1086\nbutton 115 1087\n");
  // The list file has three categories, so entry 4 is the blank one that follows them.
  CREATEDLMENU1(40017);
  EXPECT_EQ(kit::script::pending_events(), 0u);
  // the selection list cancelled: status 999
  script("button 116 1089\n");
  int status = 0;
  // The second menu is called directly, with the category line and the menu id that CREATEDLMENU1
  // would otherwise supply, to see the status it hands back.
  CREATEDLMENU2(3, 40017, status);
  EXPECT_EQ(status, 999);
  // a missing selection list shows an empty list (its blank entry only)
  script("choose 116 1085 1\nbutton 116 1088\nbutton 116 1089\n");
  // Only WAFSGDL.003 was written, so category 2 asks for a file that is not there. The blank entry
  // is chosen first, which keeps the list up, and then the list is cancelled.
  CREATEDLMENU2(2, 40017, status);
  EXPECT_EQ(status, 999);
  EXPECT_TRUE(logged("CREATEDLMENU2: GRIB/USER/WAFSGDL.002 COULD NOT BE OPENED"));
  // The log is opened anew for each test, so this covers all three attempts above.
  EXPECT_FALSE(logged("STARTED"));
  EXPECT_EQ(kit::os::running_children(), 0);
}

TEST_F(Downloads, MissingCategoryListIsNamedInAMessage) {
  script("");
  CREATEDLMENU1(40043);
  // Message and log must both give the file's name, so that the user and a reader of the log learn
  // which list is missing.
  EXPECT_TRUE(message_shown("File Error", "GRIB/USER/BUFROBSDL.LST"));
  EXPECT_TRUE(logged("CREATEDLMENU1: GRIB/USER/BUFROBSDL.LST COULD NOT BE OPENED"));
  // the list files are only read, never created
  EXPECT_FALSE(std::filesystem::exists(pd.at("GRIB/USER/BUFROBSDL.LST")));
}

TEST_F(Downloads, SelectionWithAFolderSeparatorIsRefused) {
  pd.write_text("GRIB/USER/FRNTDL.LST", "FRONTS\n");
  pd.write_text("GRIB/USER/FRNTDL.001", "../../tmp/FRONTS\n");
  zvtest::write_stand_in(pd, "FETCHWX");
  // The fronts menu has its own pair of dialogs, 138 and 139, where the WAFS and regional menus
  // use 115 and 116.
  script("choose 138 1575 1\nbutton 138 1576\nchoose 139 1578 1\nbutton 139 1579\n");
  CREATEDLMENU1(40039);
  // The refused line is quoted in the message as it stands in the list, and no program is started.
  EXPECT_TRUE(message_shown("Error", "../../tmp/FRONTS"));
  EXPECT_FALSE(logged("STARTED"));
  EXPECT_EQ(kit::os::running_children(), 0);
}

TEST_F(Downloads, MissingDownloaderGivesItsMessageAtOnce) {
  wafs_lists();
  script("choose 115 1084 3\nbutton 115 1086\nchoose 116 1085 3\nbutton 116 1088\n");
  CREATEDLMENU1(40017);
  EXPECT_TRUE(message_shown("Error", "FETCHWX was not found"));
  EXPECT_TRUE(logged("NOT STARTED 'FETCHWX' 'GFS 0.5 DEG NORTH AMERICA.DAT'"));
}

TEST_F(Downloads, TraceLines) {
  g_trace = true;
  wafs_lists();
  script("button 115 1087\n");
  CREATEDLMENU1(40017);
  // The trace switch is global, so it is put back before the checks and does not reach later
  // tests.
  g_trace = false;
  EXPECT_TRUE(logged("CreateDLMenu1 START 40017"));
  EXPECT_TRUE(logged("CreateDLMenu1 END"));
}

// ---------------------------------------------------------------- GRIB converters

std::vector<std::string> wafs_list() {
  kit::dialog_load(107);
  // The options are read straight from the loaded dialog, without showing it or running the
  // converter menu.
  std::vector<std::string> l = kit::get_options(1025);
  kit::dialog_unload(107);
  return l;
}

int line_of(const std::vector<std::string>& l, const std::string& code) {
  // Gives the line counted from 1, as the scripted choose events expect, so callers subtract 1 to
  // index the vector. The " - " in the prefix keeps a code from matching a longer one; a repeated
  // code gives its first line, an unknown one 0.
  for (std::size_t i = 0; i < l.size(); ++i)
    if (l[i].rfind(code + " - ", 0) == 0) return static_cast<int>(i) + 1;
  return 0;
}

TEST_F(Downloads, WafsAreaListHoldsItsSeventyTwoLines) {
  const std::vector<std::string> l = wafs_list();
  ASSERT_EQ(l.size(), 72u);
  int headings = 0, blanks = 0, areas = 0;
  std::vector<std::string> codes;
  for (const std::string& s : l) {
    // Blank lines must be sorted out first, since a line of three or more blanks would also pass
    // the heading test below.
    if (s.empty() || s.find_first_not_of(' ') == std::string::npos) {
      ++blanks;
      continue;
    }
    if (s.rfind("   ", 0) == 0) {
      ++headings;
      continue;
    }
    ++areas;
    codes.push_back(s.substr(0, 3));
    const std::size_t o = s.find("(Octants=");
    ASSERT_NE(o, std::string::npos) << s;
    // "(Octants=" is 9 characters and the closing bracket one more: for "(Octants=IJ)", 12
    // characters from o, the length is 12 - 10 = 2, leaving "IJ".
    const std::string oct = s.substr(o + 9, s.size() - o - 10);
    EXPECT_EQ(s.back(), ')') << s;
    EXPECT_GE(oct.size(), 1u);
    EXPECT_LE(oct.size(), 8u);
    EXPECT_EQ(oct.find_first_not_of("IJKLMNOP"), std::string::npos) << s;
  }
  EXPECT_EQ(headings, 6);
  EXPECT_EQ(blanks, 3);
  // 6 headings, 3 blanks and 63 areas add up to the 72 lines.
  EXPECT_EQ(areas, 63);
  EXPECT_EQ(l.back().find_first_not_of(' '), std::string::npos);
  // These codes stand on two lines each, so a code alone does not identify a line of the list.
  for (const char* twice : {"PL2", "OK4", "MI4"}) EXPECT_EQ(std::count(codes.begin(), codes.end(), twice), 2) << twice;
  EXPECT_EQ(l[line_of(l, "WFG") - 1].substr(0, 33), "WFG - GLOBE Centered on Greenwich");
  EXPECT_EQ(l[line_of(l, "WI2") - 1], "WI2 - AREA between  30W to 150E and  0N to 90N           (Octants=IJ)");
  EXPECT_NE(l[line_of(l, "WSE") - 1].find("(Octants=PMNO)"), std::string::npos);
}

TEST_F(Downloads, WafsArgumentsOfListLines) {
  // Only the code in front of " - " counts: it becomes the extension of OCTETS, and the
  // description and octants may be missing, as in "MI4 - Europe". Headings, empty lines and codes
  // with a slash give no arguments at all.
  EXPECT_EQ(wafs_arguments("WFG - GLOBE Centered on Greenwich   (Octants=OPMNKLIJ)"),
            (std::vector<std::string>{"GRIB2QDX32", "OCTETS.WFG"}));
  EXPECT_EQ(wafs_arguments("MI4 - Europe"), (std::vector<std::string>{"GRIB2QDX32", "OCTETS.MI4"}));
  EXPECT_TRUE(wafs_arguments("          --- Global Coverage ---").empty());
  EXPECT_TRUE(wafs_arguments("").empty());
  EXPECT_TRUE(wafs_arguments("a/b - x").empty());
}

TEST_F(Downloads, WfgLineStartsTheWafsConverterAfterAHeading) {
  const std::vector<std::string> l = wafs_list();
  zvtest::write_stand_in(pd, "GRIB2QDX32");
  script("choose 107 1025 1\nbutton 107 1023\nchoose 107 1025 " + std::to_string(line_of(l, "WFG")) +
         "\nbutton 107 1023\n");
  INGESTGRIB(1);
  EXPECT_EQ(kit::script::pending_events(), 0u);
  const zvtest::Record r = zvtest::wait_record(pd, "GRIB2QDX32");
  ASSERT_TRUE(r.arrived);
  EXPECT_EQ(r.cwd, zvtest::real_folder(pd));
  EXPECT_EQ(r.args, (std::vector<std::string>{"OCTETS.WFG"}));
}

TEST_F(Downloads, BothLinesOfARepeatedCodeGiveTheSameArguments) {
  const std::vector<std::string> l = wafs_list();
  std::vector<int> lines;
  // Collected by hand because line_of() would give only the first of the two lines.
  for (std::size_t i = 0; i < l.size(); ++i)
    if (l[i].rfind("OK4", 0) == 0) lines.push_back(static_cast<int>(i) + 1);
  ASSERT_EQ(lines.size(), 2u);
  zvtest::write_stand_in(pd, "GRIB2QDX32");
  for (int k : lines) {
    script("choose 107 1025 " + std::to_string(k) + "\nbutton 107 1023\n");
    INGESTGRIB(1);
    EXPECT_EQ(zvtest::wait_record(pd, "GRIB2QDX32").args, (std::vector<std::string>{"OCTETS.OK4"}));
  }
}

TEST_F(Downloads, CancelledAreaListStartsNothing) {
  zvtest::write_stand_in(pd, "GRIB2QDX32");
  // A line is chosen before the cancel button, to show that the choice alone starts nothing.
  script("choose 107 1025 2\nbutton 107 1024\n");
  INGESTGRIB(1);
  EXPECT_FALSE(logged("STARTED"));
  EXPECT_EQ(kit::os::running_children(), 0);
}

TEST_F(Downloads, RegularAndMosConvertersTakeNoArguments) {
  g_trace = true;
  for (const char* name : {"NGRB2QDX32", "NMOSGRB2QDX32"}) zvtest::write_stand_in(pd, name);
  // Choices 2 and 3 start their converters without showing a list, so no script is queued; only
  // choice 1 asks for an area.
  INGESTGRIB(2);
  const zvtest::Record r2 = zvtest::wait_record(pd, "NGRB2QDX32");
  INGESTGRIB(3);
  const zvtest::Record r3 = zvtest::wait_record(pd, "NMOSGRB2QDX32");
  // Switched off before the ASSERT lines, which could leave the test early and keep tracing on for
  // the tests after it.
  g_trace = false;
  ASSERT_TRUE(r2.arrived);
  ASSERT_TRUE(r3.arrived);
  EXPECT_TRUE(r2.args.empty());
  EXPECT_TRUE(r3.args.empty());
  EXPECT_TRUE(logged("INGESTGRIB start"));
  EXPECT_TRUE(logged("INGESTGRIB end"));
}

TEST_F(Downloads, MissingConverterGivesItsMessage) {
  INGESTGRIB(3);
  // Programs are also looked for on PATH, so this holds only where no NMOSGRB2QDX32 is installed
  // there.
  EXPECT_TRUE(message_shown("Error", "NMOSGRB2QDX32 was not found"));
}

}  // namespace

namespace {

TEST_F(Downloads, MenuHooksReachTheDialogsOnceInstalled) {
  // Connects the hooks to the dialog routines; reset() further down undoes it, so that other tests
  // are not affected.
  install_dialogs();
  zvtest::write_stand_in(pd, "NGRB2QDX32");
  script("");
  dialog_hooks().CREATEDLMENU1(40021);
  dialog_hooks().INGESTGRIB(2);
  const zvtest::Record r = zvtest::wait_record(pd, "NGRB2QDX32");
  script("");
  dialog_hooks().INGESTOBS();
  dialog_hooks().reset();
  EXPECT_TRUE(r.arrived);
  // No MOSGDL.LST exists in this folder, so this message shows that the hook reached the real
  // download menu.
  EXPECT_TRUE(message_shown("File Error", "GRIB/USER/MOSGDL.LST"));
  EXPECT_FALSE(logged("NOT AVAILABLE"));
}

}  // namespace

namespace {

// A converter found on PATH rather than in the program folder is started
// the same way; its non-zero exit status reaches the run log.  A file of
// the name that cannot be run counts as missing.
TEST_F(Downloads, ProgramOnThePathAndItsExitStatusInTheLog) {
  const std::string bin = pd.at("bin");
  std::filesystem::create_directories(bin);
  // records its working folder and the path it was started by
  pd.write_text("bin/NGRB2QDX32", "#!/bin/sh\n{ pwd -P; echo \"$0\"; } > NGRB2QDX32.args.tmp\n"
                                  "mv NGRB2QDX32.args.tmp NGRB2QDX32.args\nexit 3\n");
  ::chmod(pd.at("bin/NGRB2QDX32").c_str(), 0755);
  // The file has the right name and lies in the program folder, but without execute permission it
  // must not be taken for the converter.
  pd.write_text("NMOSGRB2QDX32", "not a program\n");  // no execute permission
  const char* old = std::getenv("PATH");
  // Copied into a string at once, because setenv may invalidate the pointer that getenv returned.
  const std::string saved = old ? old : "";
  ::setenv("PATH", (bin + ":" + saved).c_str(), 1);
  // Both launches have to happen while PATH begins with the bin folder; the old value is restored
  // before any check can end the test.
  INGESTGRIB(2);
  INGESTGRIB(3);
  ::setenv("PATH", saved.c_str(), 1);
  // The script writes its record under a .tmp name and then renames it, so a waiting reader finds
  // it complete or not at all.
  const zvtest::Record r = zvtest::wait_record(pd, "NGRB2QDX32");
  ASSERT_TRUE(r.arrived);
  EXPECT_EQ(r.cwd, zvtest::real_folder(pd));
  // This script was given no arguments. It records $0 in their place, which shows that the copy in
  // bin was the one started.
  EXPECT_EQ(r.args, (std::vector<std::string>{pd.at("bin/NGRB2QDX32")}));
  EXPECT_TRUE(logged("PROGRAM NGRB2QDX32 (pid "));
  // The script's last command is exit 3, and that number has to come through to the log unchanged.
  EXPECT_TRUE(logged("ENDED, STATUS 3"));
  EXPECT_TRUE(message_shown("Error", "NMOSGRB2QDX32 was not found"));
}

}  // namespace
