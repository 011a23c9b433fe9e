/*
 * Runs macros and single command lines through the interpreter and checks which commands come out,
 * when it stops for the user, and how a macro ends. A test writes a .CMD file into the fixture's
 * folder, queues the events that answer any wait, calls run, then reads the recorded groups, the
 * traced text lines and the macro flag. Mode switches, repeat times and section type are globals
 * shared with the interpreter, so they must be set before run.
 */
#include "shell2_fixture.h"

#include <algorithm>

#include "common/runsta.h"
#include "common/sectdef.h"
#include "support/interp_trace.h"

using namespace zv;
using shell2test::InterpFixture;

namespace {

// Compares whole strings, so this text must change together with the interpreter's prompt: a
// mismatch counts 0, the very number several tests expect.
int pauses() {
  const auto& t = interp_trace().textline;
  return static_cast<int>(std::count(
      t.begin(), t.end(), "PRESS [Enter] OR CLICK [GO] TO CONTINUE -OR- CLICK [STOP] TO STOP SEQUENCE"));
}

TEST_F(InterpFixture, MissingMacro) {
  int st = run("XY.");
  EXPECT_EQ(st, 10);
  // back() on an empty vector is undefined, so the test must stop here if nothing was written.
  ASSERT_FALSE(interp_trace().textline.empty());
  EXPECT_EQ(interp_trace().textline.back(), "ERROR - UNABLE TO FIND MACROS/XY.CMD");
  // "X" itself is a quit word: "X." runs no macro and says why
  EXPECT_EQ(run("X."), 10);
  ASSERT_FALSE(interp_trace().textline.empty());
  EXPECT_EQ(interp_trace().textline.back(), "ERROR - X IS A QUIT WORD, NO MACRO NAME: X. NOT RUN");
  EXPECT_EQ(macro_state().flag, 0);
  EXPECT_TRUE(groups.empty());
}

TEST_F(InterpFixture, CommentsThenClr) {
  dir.write_text("MACROS/M1.CMD", "# first comment\n   # indented comment\nCLR1 TEMP\n# c3\n\nHGHT 500\n");
  // One go is enough: with comments and the blank line skipped, two commands remain and only one
  // gap lies between them.
  events = {go()};
  run("M1.");
  EXPECT_TRUE(LCLRMAC);
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0], "CLR1 TEMP");
  EXPECT_EQ(groups[1], "HGHT 500");
  EXPECT_EQ(pauses(), 1);  // after CLR1 (a line follows), none after the last
  EXPECT_EQ(macro_state().flag, 0);
  EXPECT_EQ(interp_state().LASTMAC.trimmed(), "M1");
}

// Some editors save a macro with a UTF-8 byte-order mark: its first line
// still runs as written.
TEST_F(InterpFixture, ByteOrderMarkDoesNotEatTheFirstLine) {
  // The literal is split after \xBF because a hex escape takes in every hex digit that follows,
  // and the E of EMAC is one.
  dir.write_text("MACROS/BOM.CMD", "\xEF\xBB\xBF" "EMAC\r\nTEMP 850\r\nHGHT 500\r\n");
  run("BOM.");
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0], "TEMP 850");
  EXPECT_EQ(groups[1], "HGHT 500");
  EXPECT_EQ(pauses(), 0);  // EMAC was read as EMAC
  dir.write_text("MACROS/BOM2.CMD", "\xEF\xBB\xBF" "CLR1 TEMP\n");
  run("BOM2.");
  EXPECT_TRUE(LCLRMAC);  // the first-line pass sees CLR1
}

TEST_F(InterpFixture, ColonAddsOverlay) {
  dir.write_text("MACROS/OV.CMD", "LOOP\nTEMP\nHGHT 500\nENDL\n");
  // The colon puts & on each command, the first included, so TEMP too is drawn over what is
  // already there.
  run("OV:");
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0], "TEMP&");
  EXPECT_EQ(groups[1], "HGHT 500&");
}

// A section set-up refused in automatic mode ends the macro it is in; the
// next line, and any macro it calls, runs all its lines.
TEST_F(InterpFixture, RefusedSetUpEndsOnlyItsOwnMacro) {
  // Had the stale flag still counted, the macro would have ended early and groups would hold fewer
  // than two entries.
  zv::AUTORUN.LJOBSTOP = true;  // left by a refused set-up of the line before
  dir.write_text("MACROS/OV.CMD", "LOOP\nTEMP\nHGHT 500\nENDL\n");
  run("OV:");
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[1], "HGHT 500&");
}

TEST_F(InterpFixture, DotDoesNotOverlay) {
  dir.write_text("MACROS/OV.CMD", "EMAC\nTEMP\n");
  run("OV.");
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0], "TEMP");
}

TEST_F(InterpFixture, LoopEndlPauses) {
  dir.write_text("MACROS/LP.CMD", "LOOP\nTEMP\nHGHT\nENDL\nRELH\n");
  run("LP.");
  EXPECT_EQ(groups.size(), 3u);
  EXPECT_EQ(pauses(), 1);  // only the bare ENDL pauses
}

TEST_F(InterpFixture, EndlInAutomaticModeDoesNotPause) {
  LAUTOMODE = true;
  dir.write_text("MACROS/LP.CMD", "LOOP\nTEMP\nHGHT\nENDL\nRELH\n");
  run("LP.");
  EXPECT_EQ(groups.size(), 3u);
  EXPECT_EQ(pauses(), 0);
}

TEST_F(InterpFixture, AutomaticModeNeverWaits) {
  LAUTOMODE = true;
  events = {stop()};  // would end the macro if anybody waited for it
  dir.write_text("MACROS/AU.CMD", "TEMP\nHGHT\nRELH\n");
  run("AU.");
  EXPECT_EQ(groups.size(), 3u);
  EXPECT_EQ(pauses(), 0);  // nothing waits, so no prompt is drawn
  // The queued stop is still unread, which shows that no wait took place, not merely that no
  // prompt was drawn.
  EXPECT_EQ(next_event, 0u);
}

TEST_F(InterpFixture, EmacSwitchesPausesOff) {
  dir.write_text("MACROS/EM.CMD", "EMAC\nTEMP\nHGHT\nRELH\n");
  run("EM.");
  EXPECT_EQ(groups.size(), 3u);
  EXPECT_EQ(pauses(), 0);
}

TEST_F(InterpFixture, StopButtonEndsMacro) {
  dir.write_text("MACROS/SB.CMD", "TEMP\nHGHT\nRELH\n");
  // The event of kind 6 must not count as a go: if it did, HGHT would run before the stop and
  // groups would hold two entries.
  events = {{6, 0, 0, ""}, stop()};
  run("SB.");
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0], "TEMP");
  EXPECT_EQ(macro_state().flag, 0);
}

TEST_F(InterpFixture, OpenEndsMacro) {
  int opened = 0;
  // Counts calls instead of opening a grid, so opened staying 0 shows that OPEN inside a macro
  // ends it without reaching the service.
  interp_services().GRDOPN = [&](bool, GridStack&, int&, int&, int& st) {
    ++opened;
    st = 0;
  };
  dir.write_text("MACROS/OP.CMD", "EMAC\nTEMP\nOPEN\nHGHT\n");
  run("OP.");
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(macro_state().flag, 0);
}

TEST_F(InterpFixture, QuitInMacroEndsIt) {
  dir.write_text("MACROS/QU.CMD", "EMAC\nTEMP\nQUIT\nHGHT\n");
  run("QU.");
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(macro_state().flag, 0);
}

TEST_F(InterpFixture, StopCommEndsMacro) {
  dir.write_text("MACROS/SC.CMD", "EMAC\nTEMP\nSTOP COMM\nHGHT\n");
  run("SC.");
  EXPECT_EQ(groups.size(), 1u);
}

TEST_F(InterpFixture, NameCmdForm) {
  dir.write_text("MACROS/NM.CMD", "TEMP\n");
  run("NM CMD");
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0], "TEMP");
}

TEST_F(InterpFixture, DotLineRunsBangMacro) {
  dir.write_text("MACROS/!!!!.CMD", "RELH\n");
  run(".");
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0], "RELH");
}

TEST_F(InterpFixture, LastMacroWithHourShift) {
  dir.write_text("MACROS/HS.CMD", "TEMP\n");
  run("HS.");
  std::vector<char> steps;
  interp_services().SETFHR = [&](char d) { steps.push_back(d); };
  run("<");
  run(">");
  run("^");
  // One run by name plus three repeats make four; < steps back, > steps forward, and ^ repeats
  // with no step.
  EXPECT_EQ(groups.size(), 4u);
  EXPECT_EQ(steps, (std::vector<char>{'-', '+'}));
  SECTDEF.ITIMST = 2;  // time section: the hour never moves
  run("<");
  // Put back at once, since SECTDEF outlives this test.
  SECTDEF.ITIMST = 1;
  EXPECT_EQ(steps.size(), 2u);
  EXPECT_EQ(groups.size(), 5u);
}

TEST_F(InterpFixture, RepeatTimes) {
  REPTIM[0] = 0;
  run("BEGT 6");
  EXPECT_EQ(REPTIM[0], 6);
  // An answer that is no number leaves the 6 in place.
  events = {{3, 101, 1, "Q"}};
  run("BEGT");
  EXPECT_EQ(REPTIM[0], 6);
  // Appended behind the Q already consumed, so ENDT reads 12 as the next event.
  events.push_back({3, 101, 1, "12"});
  run("ENDT");
  EXPECT_EQ(REPTIM[1], 12);
  EXPECT_TRUE(groups.empty());
  // Restores the shared repeat times for later tests.
  REPTIM[0] = 0;
  REPTIM[1] = 48;
  REPTIM[2] = 12;
}

TEST_F(InterpFixture, MacroLineMaskSplit) {
  dir.write_text("MACROS/MK.CMD", "TEMP 850 POSMASK RELH GT 70\n");
  run("MK.");
  // The line is cut at POSMASK: the mask goes out on its own and the command before it loses its
  // trailing blank.
  ASSERT_EQ(masks.size(), 1u);
  EXPECT_EQ(masks[0], "POSMASK RELH GT 70");
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0], "TEMP 850");
}

TEST_F(InterpFixture, MacroFlagPassedToDoit) {
  dir.write_text("MACROS/MF.CMD", "TEMP\n");
  run("MF.");
  ASSERT_EQ(doit_status_in.size(), 1u);
  EXPECT_EQ(doit_status_in[0], 1);
}

TEST_F(InterpFixture, EmptyMacroEnds) {
  dir.write_text("MACROS/EMPTY.CMD", "# only a comment\n");
  int st = run("EMPTY.");
  // A macro that is found but holds no command returns 0, unlike a missing one, which returns 10.
  EXPECT_EQ(st, 0);
  EXPECT_TRUE(groups.empty());
  EXPECT_EQ(macro_state().flag, 0);
}

TEST_F(InterpFixture, MacroNameCannotLeaveFolder) {
  int st = run("..\\X.");
  EXPECT_EQ(st, 10);
}

TEST_F(InterpFixture, PromptsDoNotWaitInAutomaticMode) {
  LAUTOMODE = true;
  // Were this answer read, REPTIM[1] would turn from 48 to 24.
  events = {{3, 101, 1, "24"}};
  REPTIM[1] = 48;
  run("ENDT");
  EXPECT_EQ(REPTIM[1], 48);
  EXPECT_EQ(next_event, 0u);
}

}  // namespace
