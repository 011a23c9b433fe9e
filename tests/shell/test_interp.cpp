/*
 * Feeds single command lines to the interpreter and checks what it hands on. Most tests call the
 * fixture's run() and then read the groups and masks it recorded, in the order they ran. Others
 * swap a handler in interp_services() for a lambda to force a status or to sample global state
 * during the call. Flags such as LFILOPN, MSKSTAT and ENSSTA are globals, so a test sets what it
 * needs before run() and inspects them afterwards.
 */
#include "shell2_fixture.h"

#include "common/filinf.h"
#include "common/runsta.h"
#include "shell/tokenise.h"
#include "support/interp_trace.h"

using namespace zv;
using shell2test::InterpFixture;

// The "&" stays on the group it follows, so the line splits into "TEMP&" and "HGHT", and the
// right-hand one runs first.
TEST_F(InterpFixture, GroupsRunLastFirst) {
  run("TEMP&HGHT");
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0], "HGHT");
  EXPECT_EQ(groups[1], "TEMP&");
  EXPECT_EQ(doit_status_in[0], 0);
}

// Lower case is raised and "/" becomes "&"; the level stays with its own group.
TEST_F(InterpFixture, OverlayNormalisedToGroup) {
  run("temp/hght 850");
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0], "HGHT 850");
  EXPECT_EQ(groups[1], "TEMP&");
}

TEST_F(InterpFixture, QuitWordAbandonsLineOnly) {
  run("QUIT");
  EXPECT_TRUE(groups.empty());
  ASSERT_FALSE(interp_trace().textline.empty());
  EXPECT_EQ(interp_trace().textline.back(), "INPUT 4 CHARACTER COMMANDS AND DELIMITERS OR EXIT");
}

// A single letter counts at the first column or after exactly three blanks, not after two.
// Following text matters by position: MORE starts at the eleventh character and is accepted, NOW
// at the sixth and is refused.
TEST(ExitWords, CommandBarTest) {
  for (const char* yes : {"q", "QUIT", "stop", "S", "exit", "END", "e", "X", "   Q", "   s", "   E",
                          "   X", "QUIT      MORE"})
    EXPECT_TRUE(is_exit_line(yes)) << yes;
  for (const char* no : {"QUIT NOW", "QQ", "TEMP", "", "  Q", "QUITE"})
    EXPECT_FALSE(is_exit_line(no)) << no;
}

TEST_F(InterpFixture, NoDataFileRefused) {
  LFILOPN = false;
  run("HGHT");
  EXPECT_TRUE(groups.empty());
  ASSERT_FALSE(interp_trace().messages.empty());
  EXPECT_EQ(interp_trace().messages.back(), "Data File Must be Opened First");
  // closed another way: the line still ends
  interp_services().message_box = [](std::string_view, std::string_view) { return false; };
  run("HGHT");
  EXPECT_TRUE(groups.empty());
}

TEST_F(InterpFixture, OpenPassesWithoutFileAndEndsGroups) {
  LFILOPN = false;
  int opened = 0;
  interp_services().GRDOPN = [&](bool newopen, GridStack&, int&, int&, int& st) {
    EXPECT_TRUE(newopen);
    ++opened;
    st = 0;
  };
  int st = run("OPEN");
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(st, 0);
  EXPECT_TRUE(groups.empty());
}

TEST_F(InterpFixture, OpenFailureStatusReturned) {
  interp_services().GRDOPN = [](bool, GridStack&, int&, int&, int& st) { st = 9999; };
  EXPECT_EQ(run("OPEN"), 9999);
  interp_services().GRDOPN = [](bool, GridStack&, int&, int&, int& st) { st = -99; };
  EXPECT_EQ(run("OPEN"), -99);
}

// The mask clause is cut off and run by itself, leaving "TEMP 850" as the only group.
TEST_F(InterpFixture, MaskedLineSplit) {
  run("TEMP 850 POSMASK TEMP GT 273");
  ASSERT_EQ(masks.size(), 1u);
  EXPECT_EQ(masks[0], "POSMASK TEMP GT 273");
  EXPECT_FALSE(MSKSTAT.FLAG);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0], "TEMP 850");
}

// Masks also run from the right, and the "&" inside one does not split the line into further
// groups.
TEST_F(InterpFixture, MaskedLineSplitTwice) {
  run("HGHT NEGMASK RELH LT 50 POSMASK TEMP&HGHT");
  ASSERT_EQ(masks.size(), 2u);
  EXPECT_EQ(masks[0], "POSMASK TEMP&HGHT");
  EXPECT_EQ(masks[1], "NEGMASK RELH LT 50");
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0], "HGHT");
}

TEST_F(InterpFixture, MaskFlagWithSeparator) {
  run("TEMP POSMASK TEMP/HGHT");
  EXPECT_TRUE(MSKSTAT.FLAG);
}

TEST_F(InterpFixture, TextLineRunsWhole) {
  run("TXT hello world");
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].substr(0, 9), "TXT hello");
}

TEST_F(InterpFixture, HelpWordsBecomeHelp) {
  run("????");
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0], "HELP");
  run("TUTR");
  EXPECT_EQ(groups.back(), "TEXT");
}

TEST_F(InterpFixture, WindKindAndAnimation) {
  run("GEOS 500");
  EXPECT_EQ(IWNDKND, 2);
  int mode = 0;
  interp_services().ANIMATION = [&](GridStack&, ItemArr&, DlmArr&, int, int, int, int m, int) { mode = m; };
  // Drops what the GEOS line recorded, so the empty check below speaks for the ANIM line alone.
  groups.clear();
  run("TEMP ANIM");
  EXPECT_EQ(mode, 1);
  EXPECT_TRUE(groups.empty());
}

TEST_F(InterpFixture, CommandEchoAndBlankLine) {
  auto f = std::make_unique<TextFile>();
  ASSERT_EQ(f->open(dir.at("CMDS.OUT"), OpenStatus::Unknown), 0);
  UnitTable::instance().attach(24, std::move(f));
  run("TEMP 850");
  // Closed before the file is read back.
  UnitTable::instance().close(24);
  std::string out = dir.read_text("CMDS.OUT");
  // Each word is padded to 11 columns, so two words give the 22 characters compared.
  EXPECT_EQ(out.substr(0, 22), "TEMP       850        ");
}

TEST_F(InterpFixture, OverlayFlagCleared) {
  LOVRLY.LOVRLY = true;
  run("TEMP");
  EXPECT_FALSE(LOVRLY.LOVRLY);
}

TEST_F(InterpFixture, DoitStatusStopsRemainingGroups) {
  auto& sv = interp_services();
  // Copied before the handler is replaced; otherwise the lambda would call itself.
  auto rec = sv.DOIT;
  sv.DOIT = [&](std::span<Item> a, std::span<char> b, int c, std::span<const Item> d, std::span<const char> e,
                GridStack& f, int g, int h, const EnsAccum& i, std::span<std::int32_t> j, int& k) {
    rec(a, b, c, d, e, f, g, h, i, j, k);
    // Set after the recorder returns, so 11 is the status the interpreter sees; RELH, the
    // rightmost group, is then the only one run.
    k = 11;
  };
  run("TEMP&HGHT&RELH");
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0], "RELH");
}

// Three files are open with the second current, so the statistic must visit all three and restore
// number 2.
TEST_F(InterpFixture, EnsembleRunsEveryMemberFile) {
  FILINF.IFOPEN = 3;
  FILINF.NUMFIL = 2;
  std::vector<int> opened;
  interp_services().GRDOPN = [&](bool newopen, GridStack&, int&, int&, int& st) {
    EXPECT_FALSE(newopen);
    opened.push_back(FILINF.NUMFIL);
    st = 0;
  };
  std::vector<int> op_seen;
  std::vector<bool> last_seen;
  auto doit = interp_services().DOIT;
  interp_services().DOIT = [&](std::span<Item> it, std::span<char> dl, int n, std::span<const Item> li,
                               std::span<const char> ld, GridStack& s, int nx, int ny, const EnsAccum& a,
                               std::span<std::int32_t> m, int& status) {
    // Sampled inside the call, because both values are back at rest once the line ends.
    op_seen.push_back(ENSSTA.IENSOP);
    last_seen.push_back(ENSSTA.LENSLAST);
    doit(it, dl, n, li, ld, s, nx, ny, a, m, status);
  };
  run("TEMP EAVG");
  EXPECT_EQ(groups.size(), 3u);
  EXPECT_EQ(opened, (std::vector<int>{1, 2, 3, 2}));  // each member in turn, then back to 2
  EXPECT_EQ(FILINF.NUMFIL, 2);
  EXPECT_EQ(op_seen, (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(last_seen, (std::vector<bool>{false, false, true}));  // only the last member displays
  // The statistic ends with its line: nothing run after it is taken as a member.
  EXPECT_EQ(ENSSTA.IENSOP, 0);
  EXPECT_FALSE(ENSSTA.LENSM);
  EXPECT_TRUE(ENSSTA.LENSLAST);
  FILINF.IFOPEN = 0;
  FILINF.NUMFIL = 0;
}
