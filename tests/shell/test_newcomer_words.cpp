// Lines a newcomer writes, as a batch job runs them on the sample runs: each
// works as written, or is refused with its reason on standard error (a tab
// between words is a blank; an hour the file lacks is named with the file's
// hours; with two files open the refusal names the file looked in; a macro
// whose name begins with SAVS runs; a macro line calling a macro, and a
// macro name longer than an item, are refused by name; an alias standing
// for a macro call runs the macro).  Words written with more characters
// than they take, aliases written with a tab or standing for a macro call
// on a macro's line, custom grids without a projection or an extent, and
// the words that need the map geometry on a run without it: each is taken
// as written or refused with status 3 and one line naming the reason and
// the form that works, typed on one line and on a line of a macro.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "kit/kit.h"
#include "support/batch_folder.h"
#include "support/griddump.h"

namespace {

// A line run typed on one line and as line 2 of a macro (after EMAC): both
// end with the status; the reason is said once, on one line, naming the
// macro's line for the macro.
void expect_both_forms(zvtest::BatchFolder& f, const std::vector<std::string>& files, const std::string& line,
                       int status, const std::string& said) {
  SCOPED_TRACE(line);
  std::vector<std::string> typed = files;
  typed.push_back(line);
  EXPECT_EQ(f.run_args(typed), status) << f.err;
  if (!said.empty()) {
    EXPECT_NE(f.err.find(said), std::string::npos) << f.err;
    EXPECT_EQ(f.err.find('\n'), f.err.size() - 1) << "one line: " << f.err;
  }
  f.pd.write_text("MACROS/WRITTEN.CMD", "EMAC\n" + line + "\n");
  std::vector<std::string> macro = files;
  macro.push_back("WRITTEN.");
  EXPECT_EQ(f.run_args(macro), status) << f.err;
  if (!said.empty()) {
    EXPECT_NE(f.err.find(said), std::string::npos) << f.err;
    EXPECT_NE(f.err.find("(line 2 of MACROS/WRITTEN.CMD)"), std::string::npos) << f.err;
  }
}

// Whether PRTFIL/<name>.PNG was written.
bool has_picture(const zvtest::BatchFolder& f, const std::string& name) {
  kit::Image im;
  return kit::read_image(f.pd.at("PRTFIL/" + name + ".PNG"), im) == 0;
}

const std::vector<std::string> SAMPLE = {"26121200.SYN"};
const std::vector<std::string> CONVECTIVE = {"26121200.CNV"};
const std::vector<std::string> BOTH = {"26121200.SYN", "26121200.CNV"};
// The convective run without its map geometry, as an older converter left it.
const std::vector<std::string> PLAIN = {zvtest::PLAIN_CONVECTIVE};

}  // namespace

TEST(NewcomerWords, ATabIsABlank) {
  zvtest::BatchFolder f;
  ASSERT_EQ(f.run("SPACE", "HGHT 500\nSAVS SPACE\n"), 0) << f.err;
  ASSERT_EQ(f.run("TAB", "HGHT\t500\nSAVS TAB\n"), 0) << f.err;
  const kit::Image a = f.picture("SPACE"), b = f.picture("TAB");
  ASSERT_FALSE(a.px.empty());
  EXPECT_EQ(a.px, b.px) << "a tab in a macro line reads as a blank";
  EXPECT_EQ(f.run_args({"26121200.SYN", "HGHT\t500"}), 0) << f.err;
}

TEST(NewcomerWords, RefusalsSayWhatIsMissingAndWhere) {
  zvtest::BatchFolder f;
  struct NewcomerCase {
    std::vector<std::string> args;
    const char* said;
  } const cases[] = {
      // An hour the file lacks: the file's hours.
      {{"26121200.SYN", "HGHT 500/SFHR 48"},
       "HOUR 48 IS NOT IN THE FILE (HOURS IN THE FILE: 0 6 12 18 24)"},
      // One file: "THE FILE"; two: the file looked in.
      {{"26121200.SYN", "NOSUCH 500"}, "FIELD NOSUCH IS NOT IN THE FILE\n"},
      {{"26121200.SYN", "26121200.CNV", "NOSUCH 500"}, "FIELD NOSUCH IS NOT IN THE FILE 26121200.CNV"},
      // A macro name longer than an item would run another macro.
      {{"26121200.SYN", "LONGMACRONAME."}, "a macro name has at most 10 characters"},
  };
  for (const NewcomerCase& c : cases) {
    SCOPED_TRACE(c.args.back());
    EXPECT_EQ(f.run_args(c.args), 3) << f.err;
    EXPECT_NE(f.err.find(c.said), std::string::npos) << f.err;
  }
}

TEST(NewcomerWords, MacroNamesAndAliasesOfMacros) {
  zvtest::BatchFolder f;
  // A macro whose name begins with SAVS runs (it was read as SAVS).
  EXPECT_EQ(f.run("SAVSMAPS", "HGHT 500\nSAVS BYSAVS\n"), 0) << f.err;
  f.picture("BYSAVS");
  // An alias standing for a macro call runs the macro.
  f.pd.write_text("MACROS/MYJET.CMD", "EMAC\nMAGN WIND 250\nSAVS MYJET\n");
  f.pd.write_text("USER/ALIAS.USR", "JET = MYJET.\n");
  EXPECT_EQ(f.run_args({"26121200.SYN", "JET"}), 0) << f.err;
  f.picture("MYJET");
  // A macro line calling a macro is refused with the way that works; an
  // alias written with a full stop is its items.
  EXPECT_EQ(f.run("CALLS", "DEMO.\n"), 3);
  EXPECT_NE(f.err.find("macro call DEMO. (line 2 of MACROS/CALLS.CMD) refused: a macro cannot call a macro; run "
                       "DEMO. on a line of its own"),
            std::string::npos)
      << f.err;
  EXPECT_EQ(f.run("ALIASED", "UA500.\nSAVS UA\n"), 0) << f.err;
  f.picture("UA");
}

// A stepping word takes one digit; more digits (read before as the first
// one) are refused by name, and so are levels, hours, file words and kept
// grid counts written longer than their words take.
TEST(NewcomerWords, NumbersWrittenLongerThanTheWordTakesAreRefusedByName) {
  zvtest::BatchFolder f;
  struct Case {
    const std::vector<std::string>* files;
    const char* line;
    const char* said;
  } const cases[] = {
      {&SAMPLE, "FH+200", "WORD FH+200 IS NO STEP: A STEP IS ONE DIGIT, FH+1 TO FH+9 HOURS OF THE FILE'S LIST"},
      {&SAMPLE, "FH-12", "WORD FH-12 IS NO STEP: A STEP IS ONE DIGIT, FH-1 TO FH-9"},
      {&SAMPLE, "HGHT 500 FH+20", "WORD FH+20 IS NO STEP"},
      {&SAMPLE, "LV+12", "WORD LV+12 IS NO STEP: A STEP IS ONE DIGIT, LV+1 TO LV+9 LEVELS OF THE FILE'S LIST"},
      {&SAMPLE, "LS+3A", "WORD LS+3A IS NO STEP"},
      {&SAMPLE, "LY+10", "WORD LY+10 IS NO STEP: A STEP IS ONE DIGIT, LY+1 TO LY+9"},
      {&BOTH, "FIL12", "A FILE WORD IS FOUR CHARACTERS: FIL2, FILA, FI12, FI+1, FI-1"},
      {&BOTH, "FI+10", "A FILE WORD IS FOUR CHARACTERS"},
      {&SAMPLE, "HGHT 50000", "WORD 50000 IS NO LEVEL: A LEVEL IS AT MOST FOUR CHARACTERS"},
      {&SAMPLE, "TEMP 10000M", "WORD 10000M IS NO LEVEL"},
      {&SAMPLE, "HGHT 500 F0060", "WORD F0060 IS NO HOUR: AN HOUR IS F AND AT MOST THREE DIGITS"},
      {&SAMPLE, "SFHR 00600", "WORD 00600 IS NO HOUR: SFHR TAKES AN HOUR OF AT MOST FOUR CHARACTERS"},
      {&SAMPLE, "HGHT 500 LST12", "WORD LST12 IS NO COUNT OF KEPT GRIDS: WRITE LST1 TO LST9"},
  };
  for (const Case& c : cases) expect_both_forms(f, *c.files, c.line, 3, c.said);
  // The forms that work.
  for (const char* line : {"FH+2", "FH-1", "LV+1", "LY+1", "HGHT 500 F06", "SFHR 6"})
    expect_both_forms(f, SAMPLE, line, 0, "");
  expect_both_forms(f, BOTH, "FIL1", 0, "");
}

// The hour a step reaches, read back from the dumps: FH+1 from hour 0 is
// the file's next hour (6), as SFHR 6 gives it; a refused step leaves the
// hour where it was.
TEST(NewcomerWords, AStepMovesOneEntryADigitAndARefusedStepNone) {
  zvtest::BatchFolder f;
  f.pd.write_text("MACROS/STEPS.CMD",
                  "EMAC\nFH+100\nDUMP TEMP 850\nSFHR 0\nDUMP TEMP 850\nFH+1\nDUMP TEMP 850\nSFHR 6\nDUMP TEMP 850\n");
  EXPECT_EQ(f.run_args({"26121200.SYN", "STEPS."}), 3) << f.err;
  EXPECT_NE(f.err.find("command \"FH+100\" (line 2 of MACROS/STEPS.CMD) failed: WORD FH+100 IS NO STEP"),
            std::string::npos)
      << f.err;
  const auto d = zvtest::read_grid_dump(f.pd.read_text("GRIDS.OUT"));
  ASSERT_EQ(d.size(), 4u);
  EXPECT_EQ(d[0].v, d[1].v) << "the refused step left hour 0";
  EXPECT_EQ(d[2].v, d[3].v) << "FH+1 from hour 0 is hour 6";
  EXPECT_NE(d[1].v, d[2].v);
}

// An alias written with a tab before its "=" is defined; an alias standing
// for a macro call runs the macro typed, and on a macro's line is refused
// as the macro call written there is.
TEST(NewcomerWords, AliasesWithATabAndAliasedMacroCallsInAMacro) {
  zvtest::BatchFolder f;
  f.pd.write_text("USER/ALIAS.USR", "JETLEVEL\t= HGHT 300\nJET = MYJET.\n");
  f.pd.write_text("MACROS/ALIASED.CMD", "EMAC\nDUMP HGHT 300\nDUMP JETLEVEL\n");
  EXPECT_EQ(f.run_args({"26121200.SYN", "ALIASED."}), 0) << f.err;
  const auto d = zvtest::read_grid_dump(f.pd.read_text("GRIDS.OUT"));
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0].v, d[1].v) << "the alias defined with a tab stands for its items";
  EXPECT_EQ(f.run_args({"26121200.SYN", "JETLEVEL"}), 0) << f.err;

  f.pd.write_text("MACROS/MYJET.CMD", "EMAC\nMAGN WIND 250\nSAVS MYJET\n");
  f.pd.write_text("MACROS/CALLJET.CMD", "EMAC\nJET\nHGHT 500\nSAVS AFTER\n");
  EXPECT_EQ(f.run_args({"26121200.SYN", "CALLJET."}), 3) << f.err;
  EXPECT_NE(f.err.find("macro call MYJET. through the alias JET (line 2 of MACROS/CALLJET.CMD) refused: a macro "
                       "cannot call a macro; run JET on a line of its own"),
            std::string::npos)
      << f.err;
  EXPECT_FALSE(has_picture(f, "MYJET")) << "the macro was not run from the macro";
  EXPECT_TRUE(has_picture(f, "AFTER")) << "the lines after the refused one run";
  EXPECT_EQ(f.run_args({"26121200.SYN", "JET"}), 0) << f.err;
  EXPECT_TRUE(has_picture(f, "MYJET")) << "typed, the alias runs the macro";
}

// A custom grid's centre form names one of its three projections, numbers
// for its centre and extent, and an extent above 0; a Lambert map over the
// pole and words the short form does not take are refused too.
TEST(NewcomerWords, CustomGridOperandsOutOfTheirBoundsAreRefusedByName) {
  zvtest::BatchFolder f;
  struct Case {
    const char* line;
    const char* said;
  } const cases[] = {
      {"CSTMGRID 40 -100 20 XXXX", "CUSTOM GRID WITHOUT ITS PROJECTION WORD LTLN, NLCC OR NPST: WRITE CSTMGRID 40 -100 20 LTLN"},
      {"CSTMGRID 40 -100 20 XLTLN", "CUSTOM GRID PROJECTION WORD XLTLN: WRITE CSTMGRID 40 -100 20 LTLN"},
      {"CSTMGRID 40 -100 0 LTLN", "CUSTOM GRID EXTENT MUST BE ABOVE 0 DEGREES"},
      {"CSTMGRID 40 -100 -5 NPST", "CUSTOM GRID EXTENT MUST BE ABOVE 0 DEGREES"},
      {"CSTMGRID 40 WEST 20 LTLN", "CUSTOM GRID CENTRE AND EXTENT MUST BE NUMBERS"},
      {"CSTMGRID 80 -100 20 30 NLCC", "CUSTOM LAMBERT GRID WOULD PASS OVER THE POLE"},
      {"CSTMGRID 40 20", "CUSTOM GRID WORDS NOT READ: WRITE CSTMGRID 9999"},
      // A latitude-longitude grid spans 1.5 times the extent in latitude
      // and in longitude: past 120 degrees its rows run beyond the South Pole.
      {"CSTMGRID 40 -100 1e3 LTLN", "CUSTOM GRID EXTENT 1E3 TAKES THE LTLN GRID OFF THE GLOBE: WRITE AN EXTENT FROM 0.1 TO 120 DEGREES"},
      {"CSTMGRID 40 -100 180 LTLN", "CUSTOM GRID EXTENT 180 TAKES THE LTLN GRID OFF THE GLOBE"},
      {"CSTMGRID 40 -100 120.5 LTLN", "CUSTOM GRID EXTENT 120.5 TAKES THE LTLN GRID OFF THE GLOBE"},
      // A fiftieth of a thousandth of a degree is no step in the grid's
      // thousandths.
      {"CSTMGRID 40 -100 0.001 LTLN", "CUSTOM GRID EXTENT 0.001 TOO SMALL FOR A 50 BY 50 GRID: WRITE AN EXTENT OF AT LEAST 0.1 DEGREES"},
      {"CSTMGRID 45 -100 0.05 NPST", "CUSTOM GRID EXTENT 0.05 TOO SMALL FOR A 50 BY 50 GRID"},
      {"CSTMGRID 40 -100 0.01 30 NLCC", "CUSTOM GRID EXTENT 0.01 TOO SMALL FOR A 50 BY 50 GRID"},
  };
  // The line as a macro's first line, with a dump and a picture after it;
  // the job's status, the dumped grids.
  const auto grid_macro = [&f](const std::string& line) {
    f.pd.write_text("MACROS/GRID.CMD", line + "\nDUMP TEMP 850\nSAVS GRID\n");
    std::remove(f.pd.at("GRIDS.OUT").c_str());
    std::remove(f.pd.at("PRTFIL/GRID.PNG").c_str());
    const int st = f.run_args({"26121200.SYN", "GRID."});
    return std::make_pair(st, zvtest::read_grid_dump(f.pd.read_text("GRIDS.OUT")));
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(f.run_args({"26121200.SYN", c.line}), 3) << f.err;
    EXPECT_NE(f.err.find(c.said), std::string::npos) << f.err;
    EXPECT_EQ(f.err.find('\n'), f.err.size() - 1) << "one line: " << f.err;
    // As a macro's first line the macro ends there: nothing is dumped or
    // drawn on a grid the line did not set.
    const auto [st, d] = grid_macro(c.line);
    EXPECT_EQ(st, 3) << f.err;
    EXPECT_NE(f.err.find(c.said), std::string::npos) << f.err;
    EXPECT_TRUE(d.empty());
    EXPECT_FALSE(has_picture(f, "GRID"));
  }
  // The forms that work: a 50 by 50 grid.
  for (const char* line : {"CSTMGRID 40 -100 20 LTLN", "CSTMGRID 45 -100 20 NPST", "CSTMGRID 40 -100 20 30 NLCC",
                           "CSTMGRID 40 -100 120 LTLN", "CSTMGRID 40 -100 0.1 LTLN"}) {
    SCOPED_TRACE(line);
    const auto [st, d] = grid_macro(line);
    EXPECT_EQ(st, 0) << f.err;
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].nx, 50);
    EXPECT_EQ(d[0].ny, 50);
  }
}

// Every word that needs the map geometry says so in one wording, naming
// itself, on the convective run without its geometry grids, typed and in a
// macro.
TEST(NewcomerWords, WordsNeedingTheMapGeometrySayItInOneWording) {
  zvtest::BatchFolder f;
  ASSERT_EQ(zvtest::write_plain_convective_run(f.pd), "");
  struct Case {
    const char* line;
    const char* word;
    const char* grid = "DMAP";
  } const cases[] = {
      {"CFA", "CFA"},
      {"WFA 700", "WFA"},
      {"DVRG WIND 500", "DVRG"},
      {"JCBN WIND 500", "JCBN"},
      {"SHRRVRT WIND 500", "SHRRVRT"},
      {"TROFAXIS WIND 500", "TROFAXIS"},
      {"TURBH WIND 300", "TURBH"},
      {"RFGN WIND 850 TEMP 850", "RFGN"},
      {"QVCTSU", "QVCTSU"},
      // fields derived with the map geometry, and a word whose missing
      // result is found at the display
      {"PVU 300", "PVU"},
      {"SPENT", "SPENT"},
      {"CSI", "CSI", "FFFF"},
      // the geometry grids themselves
      {"DUMP DMAP", "DMAP"},
      {"DUMP GRDX", "GRDX", "GRDX"},
  };
  for (const Case& c : cases)
    expect_both_forms(f, PLAIN, c.line, 3,
                        std::string("NO ") + c.grid + " GRID (MAP GEOMETRY) IN THE DATA FILE FOR " + c.word);
  // Slantwise CAPE is found missing at the display: on a run without the
  // geometry and without a buoyant parcel anywhere.
  ASSERT_EQ(zvtest::write_plain_convective_run(f.pd, true), "");
  expect_both_forms(f, {zvtest::STABLE_CONVECTIVE}, "SCAPEP", 3,
                    "NO FFFF GRID (MAP GEOMETRY) IN THE DATA FILE FOR SCAPEP");
}

// A level the file lacks is said as a level, with the file's levels: a
// number the level-word test leaves to the fetch (125: three digits
// beginning with 1 must be one of the file's levels), and every field the
// program computes from stored ones (moisture, potential temperatures,
// vertical motion, potential vorticity), typed and in a macro.
TEST(NewcomerWords, ALevelTheFileLacksIsSaidAsALevel) {
  zvtest::BatchFolder f;
  const std::string sample_levels = "(LEVELS IN THE FILE: 100 200 250 300 500 700 850 MSL SFC 1000)";
  const std::string convective_levels =
      "(LEVELS IN THE FILE: 2M 100 10M 150 200 250 300 350 400 450 500 550 600 650 700 750 800 850 900 950 MSL SFC "
      "1000)";
  for (const char* line : {"DUMP THTA 125", "DUMP TEMP 125", "TEMP 125"})
    expect_both_forms(f, SAMPLE, line, 3, "NOT FOUND - TRY AGAIN: LEVEL 125 IS NOT IN THE FILE " + sample_levels);
  for (const char* word : {"WBPT", "RELH", "MIXR", "THTE", "EPOT", "DWPT", "SPFH", "THTV", "THTA", "VAPR", "SVPR",
                           "DPDP", "DEPR", "TMPK", "DENS", "WBTC", "CNPR", "OMEG", "PVU"}) {
    SCOPED_TRACE(word);
    expect_both_forms(f, CONVECTIVE, std::string("DUMP ") + word + " 50", 3,
                      "NOT FOUND - TRY AGAIN: LEVEL 50 IS NOT IN THE FILE " + convective_levels);
  }
  // The virtual temperature is the stored temperature's: its levels.
  expect_both_forms(f, CONVECTIVE, "DUMP VTMK 50", 3,
                    "NOT FOUND - TRY AGAIN: LEVEL 50 IS NOT IN THE FILE (LEVELS OF TEMP IN THE FILE AT HOUR 0: 2M "
                    "100 150 ");
  // At a level the file holds the same words are computed.
  f.dump_per_run = true;
  for (const char* word : {"WBPT", "RELH", "THTE", "DWPT", "OMEG"}) {
    SCOPED_TRACE(word);
    EXPECT_EQ(f.run_args({"26121200.CNV", std::string("DUMP ") + word + " 500"}), 0) << f.err;
    EXPECT_EQ(zvtest::read_grid_dump(f.dump()).size(), 1u);
  }
}

// SFHR and FHOR take whole hours: a number that is no whole hour is refused
// as an hour, not looked for as a field.
TEST(NewcomerWords, AnHourThatIsNoWholeNumberIsRefusedAsAnHour) {
  zvtest::BatchFolder f;
  struct Case {
    const char* line;
    const char* said;
  } const cases[] = {
      {"SFHR 6.", "HOUR 6. IS NO WHOLE HOUR: SFHR TAKES AN HOUR IN WHOLE HOURS (SFHR 6, SFHR 120)"},
      {"HGHT 500/SFHR 6.0", "HOUR 6.0 IS NO WHOLE HOUR: SFHR TAKES AN HOUR IN WHOLE HOURS"},
      {"HGHT 500/FHOR 1.5", "HOUR 1.5 IS NO WHOLE HOUR: FHOR TAKES AN HOUR IN WHOLE HOURS (FHOR 6, FHOR 120)"},
      {"SFHR 12AB", "HOUR 12AB IS NO WHOLE HOUR"},
  };
  for (const Case& c : cases) expect_both_forms(f, SAMPLE, c.line, 3, c.said);
  expect_both_forms(f, SAMPLE, "HGHT 500/SFHR 6", 0, "");
}

// A step word without a step (FH+, FH+0, LV-0) is refused by name; a step
// past either end of the hour list stops at the end hour and says so, with
// the hours, and the picture is of that hour.
TEST(NewcomerWords, StepsOfNothingAreRefusedAndStepsPastTheEndSaySo) {
  zvtest::BatchFolder f;
  struct Case {
    const char* line;
    const char* said;
  } const cases[] = {
      {"FH+0", "WORD FH+0 IS NO STEP: A STEP IS ONE DIGIT, FH+1 TO FH+9 HOURS OF THE FILE'S LIST"},
      {"FH+", "WORD FH+ IS NO STEP: A STEP IS ONE DIGIT, FH+1 TO FH+9"},
      {"FH-", "WORD FH- IS NO STEP: A STEP IS ONE DIGIT, FH-1 TO FH-9"},
      {"HGHT 500/FH-0", "WORD FH-0 IS NO STEP"},
      {"LV-0", "WORD LV-0 IS NO STEP: A STEP IS ONE DIGIT, LV-1 TO LV-9 LEVELS OF THE FILE'S LIST"},
      {"LV+", "WORD LV+ IS NO STEP"},
      {"LS+0", "WORD LS+0 IS NO STEP"},
      {"LY+0", "WORD LY+0 IS NO STEP: A STEP IS ONE DIGIT, LY+1 TO LY+9"},
  };
  for (const Case& c : cases) expect_both_forms(f, SAMPLE, c.line, 3, c.said);

  struct Past {
    const char* line;
    const char* said;
  } const past[] = {
      {"FH+5", "STEP FH+5 GOES PAST THE LAST HOUR: STOPPED AT HOUR 24 (HOURS IN THE LIST: 0 6 12 18 24)\n"},
      {"HGHT 500/FH+9", "STEP FH+9 GOES PAST THE LAST HOUR: STOPPED AT HOUR 24 (HOURS IN THE LIST: 0 6 12 18 24)\n"},
      {"FH-1", "STEP FH-1 GOES PAST THE FIRST HOUR: STOPPED AT HOUR 0 (HOURS IN THE LIST: 0 6 12 18 24)\n"},
  };
  for (const Past& p : past) {
    SCOPED_TRACE(p.line);
    EXPECT_EQ(f.run_args({"26121200.SYN", p.line}), 0) << f.err;
    EXPECT_EQ(f.err, std::string("zorvantix: ") + p.said);
  }
  // A run of hour 0 only: FH+1 stays there, saying so.
  ASSERT_EQ(zvtest::write_plain_convective_run(f.pd), "");
  EXPECT_EQ(f.run_args({zvtest::PLAIN_CONVECTIVE, "FH+1"}), 0) << f.err;
  EXPECT_NE(f.err.find("STEP FH+1 GOES PAST THE LAST HOUR: STOPPED AT HOUR 0 (HOURS IN THE LIST: 0)"),
            std::string::npos)
      << f.err;
  // A step that stays in the list says nothing.
  EXPECT_EQ(f.run_args({"26121200.SYN", "FH+4"}), 0) << f.err;
  EXPECT_EQ(f.err, "");

  // Read back: FH+5 from hour 0 and FH+2 from hour 18 both give hour 24,
  // FH-3 from hour 6 hour 0.
  f.pd.write_text("MACROS/PAST.CMD", "EMAC\nFH+5\nDUMP TEMP 850\nSFHR 18\nFH+2\nDUMP TEMP 850\nSFHR 24\nDUMP TEMP "
                                     "850\nSFHR 6\nFH-3\nDUMP TEMP 850\nSFHR 0\nDUMP TEMP 850\n");
  std::remove(f.pd.at("GRIDS.OUT").c_str());
  EXPECT_EQ(f.run_args({"26121200.SYN", "PAST."}), 0) << f.err;
  const auto d = zvtest::read_grid_dump(f.pd.read_text("GRIDS.OUT"));
  ASSERT_EQ(d.size(), 5u);
  EXPECT_EQ(d[0].v, d[2].v) << "FH+5 from hour 0 stopped at hour 24";
  EXPECT_EQ(d[1].v, d[2].v) << "FH+2 from hour 18 stopped at hour 24";
  EXPECT_EQ(d[3].v, d[4].v) << "FH-3 from hour 6 stopped at hour 0";
  EXPECT_NE(d[2].v, d[4].v);
}

// A step written in a section's line steps the hour once: every level of
// the cross section is of the stepped hour (the items of a section's line
// run once per level), the same values as the section drawn at that hour,
// and the next step goes on from there.
TEST(NewcomerWords, AStepInASectionLineStepsTheWholeSectionOnce) {
  zvtest::BatchFolder f;
  f.pd.write_text("MACROS/XSTEP.CMD", "EMAC\nXSCT 30 100 50 100\nDUMP TEMP FH+1\nDUMP TEMP FH+2\nSFHR 6\n"
                                      "DUMP TEMP\nSFHR 18\nDUMP TEMP\nSFHR 0\nDUMP TEMP\n");
  std::remove(f.pd.at("GRIDS.OUT").c_str());
  EXPECT_EQ(f.run_args({"26121200.SYN", "XSTEP."}), 0) << f.err;
  EXPECT_EQ(f.err, "") << "no step goes past the last hour";
  const auto d = zvtest::read_grid_dump(f.pd.read_text("GRIDS.OUT"));
  ASSERT_EQ(d.size(), 5u);
  EXPECT_EQ(d[0].v, d[2].v) << "FH+1 from hour 0: the section of hour 6";
  EXPECT_EQ(d[1].v, d[3].v) << "FH+2 from hour 6: the section of hour 18";
  EXPECT_NE(d[2].v, d[3].v);
  EXPECT_NE(d[2].v, d[4].v);
}

// A step written in a time section's line leaves its columns at their own
// hours (each column stepped to the next hour of the file shifted the
// section under its hour labels); plan view then comes back at the
// stepped hour.  Typed on one line and in a macro after a cross section.
TEST(NewcomerWords, AStepInATimeSectionLineKeepsEachColumnAtItsHour) {
  zvtest::BatchFolder f;
  f.pd.write_text("MACROS/TSTEP.CMD", "EMAC\nXSCT 30 100 50 100\nTEMP\nTSCT 40 100\nDUMP TEMP\nDUMP TEMP FH+1\n"
                                      "DUMP FH+1 WIND\nDUMP WIND\nPLAN\nDUMP TEMP 500\nSFHR 6\nDUMP TEMP 500\n");
  std::remove(f.pd.at("GRIDS.OUT").c_str());
  EXPECT_EQ(f.run_args({"26121200.SYN", "TSTEP."}), 0) << f.err;
  EXPECT_EQ(f.err, "") << "no step goes past the last hour";
  const auto d = zvtest::read_grid_dump(f.pd.read_text("GRIDS.OUT"));
  // TEMP, TEMP FH+1, the two components of FH+1 WIND and of WIND, two maps
  ASSERT_EQ(d.size(), 8u);
  EXPECT_EQ(d[0].v, d[1].v) << "TEMP FH+1 in a time section: the same columns as TEMP";
  EXPECT_EQ(d[2].v, d[4].v) << "FH+1 WIND in a time section: the same columns as WIND";
  EXPECT_EQ(d[3].v, d[5].v) << "FH+1 WIND in a time section: the same columns as WIND";
  // The time section's columns differ from hour to hour: a shift would show.
  int differ = 0;
  for (int r = 1; r < d[0].ny; ++r)
    for (int i = 1; i + 1 < d[0].nx; ++i) {
      const double a = d[0].v[static_cast<std::size_t>(r * d[0].nx + i)],
                   b = d[0].v[static_cast<std::size_t>(r * d[0].nx + i + 1)];
      if (a < 1e25 && b < 1e25 && a != b) ++differ;
    }
  EXPECT_GT(differ, 0);
  EXPECT_EQ(d[6].v, d[7].v) << "PLAN after FH+1 in the time section: hour 6, one step on from its first hour";
}

// An alias standing for a macro call, written in a line with other words or
// groups, is refused by name (a macro call stands alone on its line) typed
// and in a macro, where the lines after it run; alone it runs the macro.
TEST(NewcomerWords, AnAliasedMacroCallAmongOtherWordsIsRefusedByName) {
  zvtest::BatchFolder f;
  f.pd.write_text("MACROS/MYJ.CMD", "EMAC\nMAGN WIND 250\nSAVS MYJ\n");
  f.pd.write_text("USER/ALIAS.USR", "JJ = MYJ.\n");
  const std::string said =
      "macro call MYJ. through the alias JJ refused: a macro call stands alone on its line; run JJ on a line of its "
      "own, and the other commands on lines after it";
  for (const char* line : {"JJ/TEMP 850", "JJ&TEMP 850", "HGHT 500 JJ", "JJ TEMP 850", "TEMP 850/HGHT 500 JJ"}) {
    SCOPED_TRACE(line);
    std::remove(f.pd.at("PRTFIL/MYJ.PNG").c_str());
    EXPECT_EQ(f.run_args({"26121200.SYN", line}), 3) << f.err;
    EXPECT_NE(f.err.find(said), std::string::npos) << f.err;
    EXPECT_EQ(f.err.find('\n'), f.err.size() - 1) << "one line: " << f.err;
    EXPECT_FALSE(has_picture(f, "MYJ")) << "the macro was not run";
    f.pd.write_text("MACROS/CALLS.CMD", std::string("EMAC\n") + line + "\nHGHT 500\nSAVS AFTER\n");
    std::remove(f.pd.at("PRTFIL/AFTER.PNG").c_str());
    EXPECT_EQ(f.run_args({"26121200.SYN", "CALLS."}), 3) << f.err;
    EXPECT_NE(f.err.find("macro call MYJ. through the alias JJ (line 2 of MACROS/CALLS.CMD) refused: a macro call "
                         "stands alone on its line"),
              std::string::npos)
        << f.err;
    EXPECT_FALSE(has_picture(f, "MYJ"));
    EXPECT_TRUE(has_picture(f, "AFTER")) << "the lines after the refused one run";
  }
  EXPECT_EQ(f.run_args({"26121200.SYN", "JJ"}), 0) << f.err;
  EXPECT_TRUE(has_picture(f, "MYJ")) << "alone, the alias runs the macro";
}

// An alias named like the macro it calls (SELFA = SELFA.) stands alone on
// its line and runs the macro (the guide: an alias of a macro call runs
// that macro when it stands alone on a line), and another alias of the same
// macro does too: the macro call an alias leaves is no alias's name.
TEST(NewcomerWords, AnAliasNamedLikeItsMacroRunsIt) {
  zvtest::BatchFolder f;
  f.pd.write_text("MACROS/SELFA.CMD", "EMAC\nHGHT 500\nSAVS SELFA\n");
  f.pd.write_text("USER/ALIAS.USR", "SELFA = SELFA.\nOTHA = SELFA.\n");
  for (const char* line : {"SELFA", "OTHA"}) {
    SCOPED_TRACE(line);
    std::remove(f.pd.at("PRTFIL/SELFA.PNG").c_str());
    EXPECT_EQ(f.run_args({"26121200.SYN", line}), 0) << f.err;
    EXPECT_EQ(f.err, "");
    EXPECT_TRUE(has_picture(f, "SELFA")) << "the macro ran";
  }
}
