// The forecast-hour, vertical-level and file-change dialogs, driven
// headless: what the person types or chooses, what lands in GRIDHDR, which
// file the change asks REOPEN for, and when no dialog is shown at all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/datafile.h"
#include "common/filinf.h"
#include "common/gridhdr.h"
#include "common/gridstack.h"
#include "common/runlog.h"
#include "data/dircache.h"
#include "dialogs/menu_dialogs.h"
#include "display/status.h"
#include "kit/kit.h"
#include "support/progdir.h"
#include "support/session.h"

using namespace zv;

namespace {

// Each test first loads a script with the person's answers, then calls the dialog routine, which
// reads them from the kit in place of a real window. The outcome is read back from the shared
// GRIDHDR, FILINF and CSPECLN, from the run log and from the number of script events left over.
// SetUp stores a known hour, level and layer, so a test that expects no change can name the exact
// old values. TearDown puts the shared state back, because those globals outlive the fixture and
// would otherwise leak into the next test.
struct MenuDialogs : ::testing::Test {
  zvtest::ProgDir pd;
  void SetUp() override {
    zvtest::fresh_kit();
    IFILSLT = 0;
    ASSERT_TRUE(runlog_open(pd.at("ZORVANTIX.LOG")));
    GRIDHDR.FHR = 12;
    GRIDHDR.FHRS[0] = 0;
    GRIDHDR.FHRS[1] = 12;
    GRIDHDR.LEVEL = " 850";
    GRIDHDR.LAYER[0] = "1000";
    GRIDHDR.LAYER[1] = " 500";
  }
  void TearDown() override {
    // The log is closed while pd still exists; the fixture's members are destroyed only after
    // TearDown.
    runlog_close();
    IFILSLT = 0;
    GRIDHDR = {};
    FILINF = {};
    data_reset_run();
    kit::reset();
  }
  // A list file of 4-character records.
  void list_file(const char* name, const std::vector<std::string>& recs) const {
    // Records are laid end to end with no line ends, so "1000" and " 850" make eight bytes. An
    // empty recs gives a file of no bytes, which the missing-or-empty test uses.
    std::vector<unsigned char> b;
    for (const std::string& r : recs)
      for (char c : pad(r, 4)) b.push_back(static_cast<unsigned char>(c));
    pd.write_bytes(name, b);
  }
  std::string log() const { return pd.read_text("ZORVANTIX.LOG"); }
  int log_count(std::string_view needle) const {
    const std::string l = log();
    int n = 0;
    // Counts occurrences, not lines. The search resumes one character after the last hit, so
    // overlapping hits count too.
    for (std::size_t p = l.find(needle); p != std::string::npos; p = l.find(needle, p + 1)) ++n;
    return n;
  }
};

TEST_F(MenuDialogs, TypedLevelsAreUpperCasedAndRightJustified) {
  const struct {
    const char* typed;
    const char* stored;
  } cases[] = {{"i310", "I310"}, {"500", " 500"}, {"sfc", " SFC"}, {" 85", "  85"}, {"", "    "}};
  // A blank that was typed counts as part of the text: " 85" is three characters and gets one more
  // blank in front, giving "  85".
  for (const auto& c : cases) EXPECT_EQ(level_text(c.typed), c.stored) << c.typed;

  list_file("CURRLEV.DSP", {"1000", " 850", " 500"});
  ASSERT_TRUE(kit::script::load("type 106 1018 i310\ntype 106 1019 500\ntype 106 1021 p+05\nbutton 106 1027\n"));
  int st = -1;
  MENUSPECSVERTICALENTRY(st);
  EXPECT_EQ(GRIDHDR.LEVEL.str(), "I310");
  EXPECT_EQ(GRIDHDR.LAYER[0].str(), " 500");
  EXPECT_EQ(GRIDHDR.LAYER[1].str(), "P+05");
  // Nothing left over means the dialog took all four scripted events, the button included.
  EXPECT_EQ(kit::script::pending_events(), 0u);
  // the status line was written again and shows the new level
  EXPECT_NE(std::string(CSPECLN.view()).find("I310"), std::string::npos) << CSPECLN.view();
  // One line is logged for each of the three records in the list. The record " 850" keeps its
  // leading blank, hence two blanks after the equals sign in the next check.
  EXPECT_EQ(log_count("MSVE: TIME 1 = "), 3);
  EXPECT_NE(log().find("MSVE: TIME 1 =  850"), std::string::npos);
}

TEST_F(MenuDialogs, CancelledLevelDialogChangesNothing) {
  list_file("CURRLEV.DSP", {" 850"});
  // The level is valid and the script differs from a stored one only in its button, 1028 instead
  // of 1027, so the old level must come from the cancel.
  ASSERT_TRUE(kit::script::load("type 106 1018 i310\nbutton 106 1028\n"));
  int st = 0;
  MENUSPECSVERTICALENTRY(st);
  EXPECT_EQ(GRIDHDR.LEVEL.str(), " 850");
  EXPECT_EQ(GRIDHDR.LAYER[0].str(), "1000");
}

TEST_F(MenuDialogs, LevelListHoldsAtMostAThousandEntries) {
  std::vector<std::string> recs;
  // The values run from 1000 to 2199, so each fills its four-character record exactly. Record 1000
  // holds 1999, and 2000 is the first one past the limit.
  for (int i = 0; i < 1200; ++i) recs.push_back(std::to_string(1000 + i));
  list_file("CURRLEV.DSP", recs);
  std::vector<std::string> shown;
  ASSERT_TRUE(reference_list("CURRLEV.DSP", 1000, shown));
  // An ASSERT, because front() and back() below are undefined on an empty vector.
  ASSERT_EQ(shown.size(), 1000u);
  EXPECT_EQ(shown.front(), "1000");
  EXPECT_EQ(shown.back(), "1999");
  int st = 0;
  MENUSPECSVERTICALENTRY(st);  // cancelled: no script
  // The dialog itself keeps the same limit as the direct call above. The entries are logged even
  // though the dialog ends in a cancel.
  EXPECT_EQ(log_count("MSVE: TIME 1 = "), 1000);
  EXPECT_EQ(log().find("MSVE: TIME 1 = 2000"), std::string::npos);
}

TEST_F(MenuDialogs, HoursTypedAreStoredEvenWhenTheFileLacksThem) {
  list_file("CURRTIM.DSP", {"   0", "  12", "  24"});
  // 36 is not among the listed hours 0, 12 and 24, while the two layer hours are. All three must
  // be stored alike.
  ASSERT_TRUE(kit::script::load("type 105 1008 36\ntype 105 1010 12\ntype 105 1012 24\nbutton 105 1016\n"));
  int st = -1;
  MENUSPECSFORECASTENTRY(st);
  EXPECT_EQ(GRIDHDR.FHR, 36);
  EXPECT_EQ(GRIDHDR.FHRS[0], 12);
  EXPECT_EQ(GRIDHDR.FHRS[1], 24);
  EXPECT_EQ(kit::script::pending_events(), 0u);
  EXPECT_NE(std::string(CSPECLN.view()).find("  36"), std::string::npos) << CSPECLN.view();
}

TEST_F(MenuDialogs, CancelledOrUnreadableHourKeepsTheOldValues) {
  list_file("CURRTIM.DSP", {"   0", "  12"});
  // The first script types a good hour but ends with button 1015. The second presses 1016, the
  // button that stores, after text that is not a number. Both must leave 12 in place, so the loop
  // needs no reset between rounds.
  const char* scripts[] = {"type 105 1008 36\nbutton 105 1015\n", "type 105 1008 abc\nbutton 105 1016\n"};
  for (const char* s : scripts) {
    ASSERT_TRUE(kit::script::load(s));
    int st = 0;
    MENUSPECSFORECASTENTRY(st);
    EXPECT_EQ(GRIDHDR.FHR, 12) << s;
    EXPECT_EQ(GRIDHDR.FHRS[1], 12) << s;
  }
}

// A missing or empty list file: no dialog (the scripted answer is left
// unread), the values stay, one run-log line names the file.
TEST_F(MenuDialogs, MissingOrEmptyListFileShowsNoDialog) {
  // The round without files has to come first, since the empty files written in the second round
  // stay in the folder.
  for (bool present : {false, true}) {
    if (present) {
      list_file("CURRTIM.DSP", {});
      list_file("CURRLEV.DSP", {});
    }
    // Each round leaves its two events unread on purpose. They are dropped here so that the count
    // of 2 below belongs to this script alone.
    kit::script::clear();
    ASSERT_TRUE(kit::script::load("type 105 1008 48\nbutton 105 1016\n"));
    int st = 0;
    MENUSPECSFORECASTENTRY(st);
    EXPECT_EQ(GRIDHDR.FHR, 12);
    EXPECT_EQ(kit::script::pending_events(), 2u);
    EXPECT_FALSE(kit::dialog_loaded(105));
    kit::script::clear();
    ASSERT_TRUE(kit::script::load("type 106 1018 700\nbutton 106 1027\n"));
    MENUSPECSVERTICALENTRY(st);
    EXPECT_EQ(GRIDHDR.LEVEL.str(), " 850");
    EXPECT_EQ(kit::script::pending_events(), 2u);
  }
  // One line from the missing-file round and one from the empty-file round.
  EXPECT_EQ(log_count("CURRTIM.DSP"), 2);
  EXPECT_EQ(log_count("CURRLEV.DSP"), 2);
  EXPECT_FALSE(kit::os::file_exists(pd.at("CURRTIM.DSP")) && kit::os::file_size(pd.at("CURRTIM.DSP")) > 0);
}

TEST_F(MenuDialogs, FileItemsHaveTwoDigits) {
  EXPECT_EQ(file_item(7), "FI07");
  EXPECT_EQ(file_item(12), "FI12");
  EXPECT_EQ(file_item(1), "FI01");
  EXPECT_EQ(file_item(99), "FI99");
}

// Twelve slots in the directory cache, the first one current: choosing an
// entry hands REOPEN the slot's item and logs which form it took.
TEST_F(MenuDialogs, ChosenSlotGoesToReopenWithItsItem) {
  ASSERT_TRUE(dircache_open());
  for (int s = 1; s <= 12; ++s) {
    RctySlot sl;
    sl.name = "MODEL/RUN" + std::to_string(s) + ".SYN";
    ASSERT_TRUE(cache_write_slot(s, sl));
  }
  // These are set by hand to agree with the twelve slots just written. With slot 1 current, both 7
  // and 12 are real changes of file.
  IFILSLT = 12;
  FILINF.NFILOPN = 12;
  FILINF.NUMFIL = 1;
  GridStack stack(1000);
  const struct {
    int choose;
    const char* item;
    const char* line;
  } cases[] = {{7, "FI07", "CHANGEFORECASTFILE: REOPEN-1"}, {12, "FI12", "CHANGEFORECASTFILE: REOPEN-2"}};
  // The log keeps growing over both rounds, but each case looks for its own item and its own
  // REOPEN line, so the second cannot pass on what the first wrote.
  for (const auto& c : cases) {
    ASSERT_TRUE(kit::script::load("choose 104 1004 " + std::to_string(c.choose) + "\nbutton 104 1006\n"));
    int nx = 0, ny = 0;
    CHANGEFORECASTFILE(stack, nx, ny);
    EXPECT_EQ(kit::script::pending_events(), 0u);
    EXPECT_NE(log().find(c.line), std::string::npos) << c.item;
    EXPECT_NE(log().find(std::string("reopen: CKNUMFL = ") + c.item), std::string::npos) << log();
    // the files do not exist: the open fails and the current file stays
    EXPECT_EQ(FILINF.NUMFIL, 1);
  }
}

TEST_F(MenuDialogs, CurrentFileOrCancelIsANoOp) {
  ASSERT_TRUE(dircache_open());
  for (int s = 1; s <= 3; ++s) {
    RctySlot sl;
    sl.name = "MODEL/RUN" + std::to_string(s) + ".SYN";
    ASSERT_TRUE(cache_write_slot(s, sl));
  }
  IFILSLT = 3;
  FILINF.NFILOPN = 3;
  FILINF.NUMFIL = 2;
  GridStack stack(1000);
  const char* scripts[] = {"button 104 1006\n",                       // the current file, as shown
                           "choose 104 1004 2\nbutton 104 1006\n",    // the current file chosen again
                           "choose 104 1004 3\nbutton 104 1005\n"};   // another file, cancelled
  for (const char* s : scripts) {
    // A marker: a rewrite of the status line would replace it, so finding it afterwards shows that
    // the line was left alone.
    CSPECLN = "UNCHANGED";
    ASSERT_TRUE(kit::script::load(s));
    int nx = 0, ny = 0;
    CHANGEFORECASTFILE(stack, nx, ny);
    // The answers were read, so the dialog did come up. This sets a no-op apart from the cases
    // where no dialog is shown and the events stay pending.
    EXPECT_EQ(kit::script::pending_events(), 0u) << s;
    EXPECT_EQ(FILINF.NUMFIL, 2) << s;
    EXPECT_EQ(CSPECLN.trimmed(), "UNCHANGED") << s;
  }
  // Checked once after the loop, because the log holds the lines of all three scripts.
  EXPECT_EQ(log().find("CHANGEFORECASTFILE: REOPEN"), std::string::npos);
  EXPECT_EQ(log().find("reopen:"), std::string::npos);
}

TEST_F(MenuDialogs, UnreadableDirectoryCacheShowsNoDialog) {
  IFILSLT = 2;  // claims two slots, but the cache files are not open
  ASSERT_TRUE(kit::script::load("choose 104 1004 2\nbutton 104 1006\n"));
  GridStack stack(1000);
  int nx = 0, ny = 0;
  CHANGEFORECASTFILE(stack, nx, ny);
  // Both events are still waiting, so no dialog took them.
  EXPECT_EQ(kit::script::pending_events(), 2u);
  EXPECT_NE(log().find("GRIDRCTY.DAT COULD NOT BE READ"), std::string::npos);
}

}  // namespace
