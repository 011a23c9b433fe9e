// The Display menu's setup dialogs driven headless: the macro each writes
// for what the person types, picks or cancels, the saved point file of the
// point dialog and the lookup lists of named locations.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "common/ffmt.h"
#include "common/gdsblk.h"
#include "common/gridnav.h"
#include "common/lvltim.h"
#include "common/mapwin.h"
#include "common/mapctr.h"
#include "common/runlog.h"
#include "common/sectdef.h"
#include "common/text.h"
#include "dialogs/display_dialogs.h"
#include "dialogs/looktable.h"
#include "kit/kit.h"
#include "plot/map/mapnav.h"
#include "plot/projections/geodesy.h"
#include "plot/projections/w3fb.h"
#include "support/diskfull.h"
#include "support/progdir.h"
#include "support/session.h"

using namespace zv;
namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

// Runs scripted dialogs against a program folder of the test's own, pd, and compares the macro
// file they leave there with the expected lines. SetUp gives a fresh kit, zeroed LVLTIM kinds and
// an open log; run() loads a script, calls the dialog and checks the command against the status;
// macro() then reads the result back. Because pd lasts for the whole test, files saved by one run
// are there for the next, and several tests rely on that. The fixture does not reset MAPCTR, so a
// test whose numbers depend on the map centre must set it before the dialog opens.
struct DisplayDialogs : ::testing::Test {
  zvtest::ProgDir pd;
  void SetUp() override {
    zvtest::fresh_kit();
    LVLTIM.IULVL = 0;
    LVLTIM.IUTIM = 0;
    // A fatal failure here makes gtest skip the test body, so no dialog runs without its log. Two
    // tests read this file back to check the reported errors.
    ASSERT_TRUE(runlog_open(pd.at("ZORVANTIX.LOG")));
  }
  void TearDown() override {
    // The log lies in pd's folder, and pd is destroyed after TearDown, so the file is closed while
    // the folder is still in use.
    runlog_close();
    LVLTIM.IULVL = LVLTIM.IUTIM = 0;
    // The grid position test fills GDSBLK.IGDS; clearing it here keeps that grid from reaching the
    // next test.
    GDSBLK = {};
    kit::reset();
  }
  // Runs a dialog on a script; the status, and the command checked.
  int run(void (*dialog)(std::string&, int&), const std::string& script) {
    // Events left over from an earlier script must not reach this dialog.
    kit::script::clear();
    EXPECT_TRUE(kit::script::load(script)) << script;
    // Both start values are sentinels. "previous" shows whether the dialog touched the caller's
    // command, and -1 is neither 0 nor 999, so a dialog that leaves the status unset fails the
    // caller's comparison.
    std::string cmd = "previous";
    int st = -1;
    dialog(cmd, st);
    if (st == 0) {
      // On success the command is blank-padded to 555 characters and names the macro just written;
      // on another status it must still be the caller's.
      EXPECT_EQ(cmd.size(), 555u);
      EXPECT_EQ(std::string(rtrim(cmd)), "0000.");
    } else {
      EXPECT_EQ(cmd, "previous");
    }
    return st;
  }
  // Returns the macro's lines without their newlines, or an empty list if no macro was written.
  // Text after the last newline is dropped, so a macro whose ENDL lacks its newline compares
  // unequal: "LOOP\nENDL" gives just {"LOOP"}.
  Lines macro() const {
    Lines l;
    if (!fs::exists(pd.at("MACROS/0000.CMD"))) return l;
    const std::string t = pd.read_text("MACROS/0000.CMD");
    std::size_t a = 0;
    for (std::size_t b = t.find('\n'); b != std::string::npos; a = b + 1, b = t.find('\n', a)) l.push_back(t.substr(a, b - a));
    return l;
  }
  // Looks for s as a part of a transcript entry, so a message can be matched without its full
  // wording.
  bool transcript_has(const std::string& s) const {
    for (const std::string& t : kit::transcript())
      if (t.find(s) != std::string::npos) return true;
    return false;
  }
};

// ---------------------------------------------------------------- building blocks

TEST(DisplayDialogLines, SignedDegreesFollowTheLettersAndTwoDecimals) {
  // Kind 5 is a latitude and kind 6 a longitude. North and west are positive, south and east
  // negative, in either letter case. A blank or a letter of the wrong kind gives 0 whatever the
  // magnitude, as with 10.0 and 'E' for a latitude.
  struct Case {
    double mag;
    char letter;
    int kind;
    float want;
  } cases[] = {{40.5, 'N', 5, 40.5f},   {33.9, 'S', 5, -33.9f},  {95.25, 'W', 6, 95.25f}, {151.2, 'e', 6, -151.2f},
               {40.5, ' ', 5, 0.0f},    {40.5, 'Q', 5, 0.0f},    {10.0, 'E', 5, 0.0f},    {12.345, 'n', 5, 12.35f},
               {180.0, 'E', 6, -180.0f}, {0.0, 'S', 5, 0.0f}};
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(signed_degrees(c.mag, c.letter, c.kind), c.want) << c.mag << " " << c.letter;
}

// The latitude takes 7 columns, the longitude 8 and the last number 7, two decimals each. The
// widest case, -151.20, fills 7 of its 8 columns, so a blank still separates it from the number
// before.
TEST(DisplayDialogLines, FixedNumberFields) {
  EXPECT_EQ(plan_lines(0, 0, 0), (Lines{"LOOP", "AREA   0.00    0.00   0.00", "EMAP", "ENDL"}));
  EXPECT_EQ(plan_lines(40.5f, 95.25f, 20), (Lines{"LOOP", "AREA  40.50   95.25  20.00", "EMAP", "ENDL"}));
  EXPECT_EQ(plan_lines(-33.9f, -151.2f, 20), (Lines{"LOOP", "AREA -33.90 -151.20  20.00", "EMAP", "ENDL"}));
}

// The level kind picks the keyword or adds a line before it: 1 is plain XSCT, 2 puts ALVL first, 3
// and 4 change the word to XSCI and XSCH, and 10 puts XLVL with the given name first. The name is
// passed empty for the other kinds.
TEST(DisplayDialogLines, CrossSectionLinesByLevelKind) {
  const std::string pts = "  40.00   95.00  35.00   80.00";
  EXPECT_EQ(cross_lines(1, "", 40, 95, 35, 80), (Lines{"LOOP", "XSCT" + pts, "EMAP", "ENDL"}));
  EXPECT_EQ(cross_lines(2, "", 40, 95, 35, 80), (Lines{"LOOP", "ALVL", "XSCT" + pts, "EMAP", "ENDL"}));
  EXPECT_EQ(cross_lines(3, "", 40, 95, 35, 80), (Lines{"LOOP", "XSCI" + pts, "EMAP", "ENDL"}));
  EXPECT_EQ(cross_lines(4, "", 40, 95, 35, 80), (Lines{"LOOP", "XSCH" + pts, "EMAP", "ENDL"}));
  EXPECT_EQ(cross_lines(10, "ABCD", 40, 95, 35, 80), (Lines{"LOOP", "XLVL ABCD", "XSCT" + pts, "EMAP", "ENDL"}));
}

// tk is the time kind and lk the level kind. Where two extra lines appear their order is fixed:
// THRS comes before a level line, ATIM comes after XLVL but before ALVL. The longitude -10 is 10
// degrees east, since west is positive.
TEST(DisplayDialogLines, TimeSectionLinesByTimeAndLevelKind) {
  const std::string pt = "  50.00  -10.00";
  struct Case {
    int tk, lk;
    Lines between;
  } cases[] = {
      {1, 1, {"TSCT" + pt}},
      {1, 2, {"ALVL", "TSCT" + pt}},
      {1, 3, {"TSCI" + pt}},
      {1, 10, {"XLVL WXYZ", "TSCT" + pt}},
      {2, 4, {"ATIM", "TSCH" + pt}},
      {2, 2, {"ATIM", "ALVL", "TSCT" + pt}},
      {2, 10, {"XLVL WXYZ", "ATIM", "TSCT" + pt}},
      {10, 1, {"THRS ABCD", "TSCT" + pt}},
      {10, 2, {"THRS ABCD", "ALVL", "TSCT" + pt}},
      {10, 4, {"THRS ABCD", "TSCH" + pt}},
      {10, 10, {"THRS ABCD", "XLVL WXYZ", "TSCT" + pt}},
  };
  for (const Case& c : cases) {
    // The table holds just the lines that vary; LOOP before them and EMAP and ENDL after them are
    // common to the cases.
    Lines want{"LOOP"};
    want.insert(want.end(), c.between.begin(), c.between.end());
    want.push_back("EMAP");
    want.push_back("ENDL");
    EXPECT_EQ(time_lines(c.tk, c.lk, "ABCD", "WXYZ", 50, -10), want) << c.tk << " " << c.lk;
  }
}

// Point displays carry the position as magnitude plus hemisphere letter, not as a signed number,
// and have no EMAP line. A default PointChoice is type 1, north and west, without animation or
// ensemble.
TEST(DisplayDialogLines, PointLines) {
  PointChoice c;
  c.lat_mag = 35.25f;
  c.lon_mag = 97.5f;
  EXPECT_EQ(point_lines(c), (Lines{"LOOP", "SKEW LAT35.25N LON97.50W", "ENDL"}));
  c.type = 4;
  c.animate = true;
  EXPECT_EQ(point_lines(c), (Lines{"ANMA", "LOOP", "HODO LAT35.25N LON97.50W", "ENDL"}));
  c.type = 5;  // Bufkit never animates
  c.ensemble = true;
  EXPECT_EQ(point_lines(c), (Lines{"LOOP", "BUFK LAT35.25N LON97.50W ENSMBL", "ENDL"}));
  // Starting over from a default choice drops animate and ensemble set above, so the trajectory
  // lines show the effect of direction alone.
  c = {};
  c.type = 6;
  c.lat_mag = 10;
  c.lat_letter = 'S';
  c.lon_mag = 20;
  c.lon_letter = 'E';
  // Direction 1 adds BKW and direction 0 adds FWD, for the trajectory; TEPH and STUV below are
  // written with neither word.
  c.direction = 1;
  EXPECT_EQ(point_lines(c), (Lines{"LOOP", "TRAJ LAT10.00S LON20.00E BKW", "ENDL"}));
  c.direction = 0;
  c.type = 3;
  EXPECT_EQ(point_lines(c)[1], "TEPH LAT10.00S LON20.00E");
  c.type = 2;
  EXPECT_EQ(point_lines(c)[1], "STUV LAT10.00S LON20.00E");
}

// A point chosen by its station (the Station ID button) is named by the
// station, so the display finds the station by its identifier (not by its
// position rounded to a tenth of a degree, which matches no station);
// an identifier the point words would read otherwise keeps the position.
TEST(DisplayDialogLines, PointLinesOfAStation) {
  PointChoice c;
  c.lat_mag = 35.4f;
  c.lon_mag = 97.6f;
  c.station = "KOKC";
  EXPECT_EQ(point_lines(c), (Lines{"LOOP", "SKEW STIDKOKC", "ENDL"}));
  c.type = 3;
  EXPECT_EQ(point_lines(c)[1], "TEPH STIDKOKC");
  c.type = 6;
  // The direction word follows the station just as it follows a position.
  EXPECT_EQ(point_lines(c)[1], "TRAJ STIDKOKC FWD");
  c.type = 1;
  // Three letters, an embedded blank, an empty identifier and five digits each fall back to the
  // position, while the four-letter KOKC above is used as it stands.
  for (const char* other : {"DEN", "K OK", "", "72469"}) {
    c.station = other;
    EXPECT_EQ(point_lines(c)[1], "SKEW LAT35.40N LON97.60W") << other;
  }
}

TEST(DisplayDialogLines, KindLetters) {
  // Goes from letter to kind and back, so the two functions must stay inverse to each other when a
  // kind is added.
  for (char c : std::string("UAIHX")) EXPECT_EQ(level_letter(level_kind_of(c)), c);
  for (char c : std::string("UAX")) EXPECT_EQ(time_letter(time_kind_of(c)), c);
  EXPECT_EQ(level_kind_of('x'), 10);
  EXPECT_EQ(level_kind_of('Q'), 0);
  EXPECT_EQ(time_kind_of('I'), 0);
  // A number that belongs to no level kind gives a blank rather than some valid letter.
  EXPECT_EQ(level_letter(7), ' ');
}

// ---------------------------------------------------------------- plan view

TEST_F(DisplayDialogs, PlanFullGridThenOk) {
  // A nonzero centre makes the zeros below meaningful: they can come only from the full grid
  // button, 1036, pressed before OK, 1039.
  MAPCTR = {40, 100, 20};
  EXPECT_EQ(run(MENUDISPLAYPLANENTRY, "button 109 1036\nbutton 109 1039\n"), 0);
  EXPECT_EQ(macro(), (Lines{"LOOP", "AREA   0.00    0.00   0.00", "EMAP", "ENDL"}));
}

// A blank or unknown letter zeroes its own coordinate and leaves the other one alone. This differs
// from the time section dialog, where blank letters are read as north and west. The five fields
// are filled in each script, so nothing carried over from an earlier run shows in the result.
TEST_F(DisplayDialogs, PlanTypedPointsAndLetters) {
  struct Case {
    const char *lat, *ns, *lon, *ew;
    std::string want;
  } cases[] = {{"40.5", "N", "95.25", "W", "AREA  40.50   95.25  20.00"},
               {"33.9", "S", "151.2", "E", "AREA -33.90 -151.20  20.00"},
               {"33.9", "s", "151.2", "e", "AREA -33.90 -151.20  20.00"},
               {"33.9", " ", "151.2", "E", "AREA   0.00 -151.20  20.00"},
               {"33.9", "N", "151.2", "Q", "AREA  33.90    0.00  20.00"}};
  for (const Case& c : cases) {
    const std::string s = std::string("type 109 1031 ") + c.lat + "\nfield 109 1032 " + c.ns + "\ntype 109 1033 " + c.lon +
                          "\nfield 109 1034 " + c.ew + "\ntype 109 1035 20\nbutton 109 1039\n";
    EXPECT_EQ(run(MENUDISPLAYPLANENTRY, s), 0);
    EXPECT_EQ(macro(), (Lines{"LOOP", c.want, "EMAP", "ENDL"})) << c.want;
  }
}

TEST_F(DisplayDialogs, PlanCancelWritesNothingAndKeepsASouthernCentre) {
  // Negative values stand for south and east. The dialog shows magnitudes with letters, so Cancel
  // must not leave the unsigned 33.9 and 151.2 in the shared centre.
  MAPCTR = {-33.9f, -151.2f, 15};
  kit::script::clear();
  ASSERT_TRUE(kit::script::load("button 109 1040\n"));
  std::string cmd = "previous";
  // Starting from 0, the success value, shows that the dialog itself sets 999 on Cancel.
  int st = 0;
  MENUDISPLAYPLANENTRY(cmd, st);
  EXPECT_EQ(st, 999);
  EXPECT_FALSE(fs::exists(pd.at("MACROS/0000.CMD")));
  EXPECT_FLOAT_EQ(MAPCTR.FLAT, -33.9f);
  EXPECT_FLOAT_EQ(MAPCTR.FLON, -151.2f);
  // opened from the southern centre: OK writes it back unchanged
  EXPECT_EQ(run(MENUDISPLAYPLANENTRY, "button 109 1039\n"), 0);
  EXPECT_EQ(macro(), (Lines{"LOOP", "AREA -33.90 -151.20  15.00", "EMAP", "ENDL"}));
}

TEST_F(DisplayDialogs, PlanStationSetsTenDegreesAndLookupTakesTheEntry) {
  // Brings in the station and place lists that the Station ID and lookup buttons read.
  pd.copy_default_tree();
  MAPCTR = {40, 100, 30};
  EXPECT_EQ(run(MENUDISPLAYPLANENTRY, "button 109 1038\nfield 110 1041 KDEN\nbutton 110 1042\nbutton 109 1039\n"), 0);
  // KDEN gives the position, and the last number becomes 10 although the dialog opened with 30.
  EXPECT_EQ(macro(), (Lines{"LOOP", "AREA  39.90  104.70  10.00", "EMAP", "ENDL"}));
  // the shipped list's second entry
  EXPECT_EQ(run(MENUDISPLAYPLANENTRY, "button 109 1037\nchoose 108 1014 2\nbutton 108 1029\nbutton 109 1039\n"), 0);
  EXPECT_EQ(macro(), (Lines{"LOOP", "AREA  39.00   98.00  30.00", "EMAP", "ENDL"}));
  // a cancelled lookup keeps the values the dialog held
  EXPECT_EQ(run(MENUDISPLAYPLANENTRY, "button 109 1037\nbutton 108 1030\nbutton 109 1039\n"), 0);
  // The two runs before this one ended in OK with other places, yet the dialog opens at 40, 100,
  // 30 again: OK writes the macro but leaves MAPCTR as it was.
  EXPECT_EQ(macro(), (Lines{"LOOP", "AREA  40.00  100.00  30.00", "EMAP", "ENDL"}));
}

TEST_F(DisplayDialogs, UnwritableMacroFolderIsReportedWithStatus999) {
  // A plain file in the folder's place makes the write fail without depending on file permissions,
  // which a privileged user could bypass.
  fs::remove_all(pd.at("MACROS"));
  pd.write_text("MACROS", "a file where the folder should be\n");
  // run() also checks here that the caller's command is left unchanged, so a failed write does not
  // hand on a macro to execute.
  EXPECT_EQ(run(MENUDISPLAYPLANENTRY, "button 109 1039\n"), 999);
  EXPECT_TRUE(transcript_has("Unable to write the macro file"));
  EXPECT_NE(pd.read_text("ZORVANTIX.LOG").find("UNABLE TO WRITE THE MACRO FILE"), std::string::npos);
}

TEST_F(DisplayDialogs, AFailedWriteKeepsThePreviousMacroWhole) {
  // A full disk makes the write fail.
  pd.write_text("MACROS/0000.CMD", "OLD\n");
  {
    // The inner scope limits the simulated full disk to this one dialog run, so the checks below
    // work on a normal disk.
    zvtest::DiskFull full;
    EXPECT_EQ(run(MENUDISPLAYPLANENTRY, "button 109 1039\n"), 999);
  }
  // Opening the old file for writing would already have emptied it. The new text must therefore be
  // written completely elsewhere before it takes the old file's place.
  EXPECT_EQ(pd.read_text("MACROS/0000.CMD"), "OLD\n");
  // nothing half-written is left beside it
  for (const auto& e : fs::directory_iterator(pd.at("MACROS")))
    EXPECT_EQ(e.path().filename().string(), "0000.CMD");
}

// ---------------------------------------------------------------- cross section

const char* kCrossTyped =
    "type 112 1048 40\nfield 112 1050 N\ntype 112 1052 95\nfield 112 1054 W\n"
    "type 112 1049 35\nfield 112 1051 N\ntype 112 1053 80\nfield 112 1055 W\n";

// Field 1060 takes the level letter and 1062 the name used with X. OK also stores the kind in
// LVLTIM.IULVL, so U leaves 1 and X leaves 10 there, the same numbers cross_lines takes.
TEST_F(DisplayDialogs, CrossSectionTypedEndsAndKinds) {
  const std::string pts = "  40.00   95.00  35.00   80.00";
  EXPECT_EQ(run(MENUDISPLAYCROSSENTRY, std::string(kCrossTyped) + "field 112 1060 U\nbutton 112 1065\n"), 0);
  EXPECT_EQ(macro(), (Lines{"LOOP", "XSCT" + pts, "EMAP", "ENDL"}));
  EXPECT_EQ(LVLTIM.IULVL, 1);
  EXPECT_EQ(run(MENUDISPLAYCROSSENTRY,
                std::string(kCrossTyped) + "field 112 1060 X\nfield 112 1062 ABCD\nbutton 112 1065\n"),
            0);
  EXPECT_EQ(macro(), (Lines{"LOOP", "XLVL ABCD", "XSCT" + pts, "EMAP", "ENDL"}));
  EXPECT_EQ(LVLTIM.IULVL, 10);
}

TEST_F(DisplayDialogs, CrossSectionUnknownKindKeepsTheKindAndIulvl) {
  // The file holds the two ends, then the level kind 3 and the name ABCD. IULVL is given 7, which
  // differs from the file's kind, so a refused letter that still stored a kind would show.
  pd.write_text("XSCT.INF", "  40.0  95.0  35.0  80.0\n3 25 'ABCD'\n'DEN ' 'CHI '\n");
  LVLTIM.IULVL = 7;
  // a letter that is no level kind is refused by name and the dialog stays
  // open: nothing runs (the script then ends it) and the kind is kept
  EXPECT_EQ(run(MENUDISPLAYCROSSENTRY, "field 112 1060 Q\nbutton 112 1065\n"), 999);
  EXPECT_FALSE(fs::exists(pd.at("MACROS/0000.CMD")));
  EXPECT_EQ(LVLTIM.IULVL, 7);
  // opened with the file's kind and name shown
  EXPECT_EQ(run(MENUDISPLAYCROSSENTRY, "field 112 1060 x\nbutton 112 1065\n"), 0);
  // The name was not typed in this script; it comes from the file. Lower-case x is accepted as X.
  EXPECT_EQ(macro()[1], "XLVL ABCD");
}

TEST_F(DisplayDialogs, CrossSectionSouthernStartSurvivesCancelAndCancelledLookupRestores) {
  pd.copy_default_tree();
  // Written after the tree is copied, so this text is what the dialog finds.
  pd.write_text("XSCT.INF", " -33.9 -151.2  35.0  80.0\n1 25 '    '\n");
  EXPECT_EQ(run(MENUDISPLAYCROSSENTRY, "button 112 1066\n"), 999);
  EXPECT_FALSE(fs::exists(pd.at("MACROS/0000.CMD")));
  // Opening has filled SECTDEF from the file with signs intact; the shown magnitudes must not
  // replace them on Cancel.
  EXPECT_FLOAT_EQ(SECTDEF.XLAT1, -33.9f);
  EXPECT_FLOAT_EQ(SECTDEF.XLON1, -151.2f);
  // moved fields, then a cancelled lookup: the values the dialog opened with
  EXPECT_EQ(run(MENUDISPLAYCROSSENTRY, std::string(kCrossTyped) + "button 112 1063\nbutton 108 1030\nbutton 112 1065\n"), 0);
  // The typed 40N 95W is gone as well: cancelling the lookup puts back the values from the
  // opening, not those on the screen when the button was pressed.
  EXPECT_EQ(macro()[1], "XSCT -33.90 -151.20  35.00   80.00");
  // a chosen path: the shipped list's first entry
  EXPECT_EQ(run(MENUDISPLAYCROSSENTRY, "button 112 1063\nchoose 108 1014 1\nbutton 108 1029\nbutton 112 1065\n"), 0);
  // One list entry supplies both ends of the path, with four numbers and their letters.
  EXPECT_EQ(macro()[1], "XSCT  39.74  104.99  41.88   87.63");
}

// ---------------------------------------------------------------- time section

const char* kTimePoint = "type 113 1067 50\nfield 113 1068 N\ntype 113 1069 10\nfield 113 1070 E\n";

// Field 1071 is the level letter with its name in 1072, and 1074 the time letter with its name in
// 1076. OK stores both kinds in LVLTIM: H gives 4 and A gives 2.
TEST_F(DisplayDialogs, TimeSectionKindsListsAndLetters) {
  EXPECT_EQ(run(MENUDISPLAYTIMEENTRY, std::string(kTimePoint) + "field 113 1071 H\nfield 113 1074 A\nbutton 113 1079\n"), 0);
  EXPECT_EQ(macro(), (Lines{"LOOP", "ATIM", "TSCH  50.00  -10.00", "EMAP", "ENDL"}));
  EXPECT_EQ(LVLTIM.IULVL, 4);
  EXPECT_EQ(LVLTIM.IUTIM, 2);
  EXPECT_EQ(run(MENUDISPLAYTIMEENTRY, std::string(kTimePoint) +
                                          "field 113 1071 x\nfield 113 1072 wxyz\nfield 113 1074 X\nfield 113 1076 abcd\nbutton 113 1079\n"),
            0);
  // Names typed in lower case are written in capitals. The time name goes to THRS and the level
  // name to XLVL, so abcd and wxyz must not change places.
  EXPECT_EQ(macro(), (Lines{"LOOP", "THRS ABCD", "XLVL WXYZ", "TSCT  50.00  -10.00", "EMAP", "ENDL"}));
  // blank letters read as north and west; an unknown latitude letter gives 0
  EXPECT_EQ(run(MENUDISPLAYTIMEENTRY, "type 113 1067 50\nfield 113 1068  \ntype 113 1069 10\nfield 113 1070  \n"
                                      "field 113 1071 U\nfield 113 1074 U\nbutton 113 1079\n"),
            0);
  EXPECT_EQ(macro()[1], "TSCT  50.00   10.00");
  EXPECT_EQ(run(MENUDISPLAYTIMEENTRY, "type 113 1067 50\nfield 113 1068 Q\ntype 113 1069 10\nfield 113 1070 W\n"
                                      "field 113 1071 U\nfield 113 1074 U\nbutton 113 1079\n"),
            0);
  EXPECT_EQ(macro()[1], "TSCT   0.00   10.00");
}

TEST_F(DisplayDialogs, TimeSectionOpensFromTsctInfOrAtZero) {
  // no file: the point shows 0 with blank letters (written as north and west)
  EXPECT_EQ(run(MENUDISPLAYTIMEENTRY, "button 113 1079\n"), 0);
  EXPECT_EQ(macro(), (Lines{"LOOP", "TSCT   0.00    0.00", "EMAP", "ENDL"}));
  // After the point the file holds the level kind 2, the time kind 10, a number, the level name
  // and the time name.
  pd.write_text("TSCT.INF", " -12.5 -130.25\n 2 10 25 'WXYZ' 'ABCD'\n'SYD '\n");
  // A value that neither the file nor the opening uses, so the 1 checked below must have been set
  // by the dialog.
  LVLTIM.IULVL = 5;
  EXPECT_EQ(run(MENUDISPLAYTIMEENTRY, "button 113 1080\n"), 999);
  EXPECT_EQ(LVLTIM.IULVL, 1);   // the opening's 1 stays on Cancel
  EXPECT_EQ(LVLTIM.IUTIM, 10);  // the file's time kind
  EXPECT_EQ(run(MENUDISPLAYTIMEENTRY, "button 113 1079\n"), 0);
  // Level kind 2 gives ALVL, so the file's level name WXYZ is not written, while time kind 10 does
  // use ABCD.
  EXPECT_EQ(macro(), (Lines{"LOOP", "THRS ABCD", "ALVL", "TSCT -12.50 -130.25", "EMAP", "ENDL"}));
}

// Without a saved section the dialogs offer places of the map in view: a
// west-east path across the middle of the map window (cross section) and
// the window's centre (time section), with their hemisphere letters.  The
// expected places come from the grid's own projection formulas at the
// window's grid positions.
TEST_F(DisplayDialogs, UnsetSectionsStartFromTheMapInView) {
  // An ASSERT inside a helper returns from the helper only; this wrapper stops the test as well,
  // so that the projection values below are not read from a grid that failed to open.
  ASSERT_NO_FATAL_FAILURE(zvtest::sample_folder(pd));
  ASSERT_NO_FATAL_FAILURE(zvtest::open_sample_run());
  const auto& n = GRIDNAV;
  auto place = [&](float gx, float gy) {
    float lat = 0, lonw = 0;
    // W3FB05 takes the position as an offset from the pole, hence the subtraction of DPOLEI and
    // DPOLEJ.
    W3FB05(gx - n.DPOLEI, gy - n.DPOLEJ, n.DMESHL, n.DLONVT, n.ALAT11, n.ALON11, n.DTRULAT, n.IPJTYP.view(), lat,
           lonw);
    // Longitudes are west-positive; those above 180 become negative east ones, so 200 west turns
    // into -160, that is 160 east.
    if (lonw > 180) lonw -= 360;
    return std::array<float, 2>{lat, lonw};
  };
  auto numbers = [](const std::string& line) {
    std::vector<float> v;
    // Skips the four-letter keyword and reads numbers until none is left: "TSCT  50.00  -10.00"
    // gives 50 and -10.
    std::istringstream in(line.substr(4));
    for (float x = 0; in >> x;) v.push_back(x);
    return v;
  };
  struct Case {
    float x1, y1, x2, y2;  // display window in grid units (x1 > 1e30: none)
  };
  const Case cases[] = {{9.9e31f, 0, 0, 0}, {20, 15, 60, 45}};
  for (const Case& c : cases) {
    SUBWIN = {};
    MAPWIN = {};
    // Without a display window the whole display grid is the map in view; the second case replaces
    // these limits with its own.
    float x1 = n.IDX1, y1 = n.IDY1, x2 = n.IDX2, y2 = n.IDY2;
    if (c.x1 < 1e30f) {
      SUBWIN.XLLFT = x1 = c.x1;
      SUBWIN.YLLFT = y1 = c.y1;
      SUBWIN.XURHT = x2 = c.x2;
      SUBWIN.YURHT = y2 = c.y2;
    }
    // For the window 20 to 60 by 15 to 45 the middle row is 30, the path runs from x = 24 to x =
    // 56, a tenth of the width in from either side, and the centre is at x = 40.
    const float ym = 0.5f * (y1 + y2);
    const auto w = place(x1 + 0.1f * (x2 - x1), ym), e = place(x1 + 0.9f * (x2 - x1), ym);
    const auto m = place(0.5f * (x1 + x2), ym);
    std::string letters;
    // The hook runs while a dialog waits for its next event, which is when its fields can be read.
    // Letters are cleared on each call, so the string holds the last reading: start latitude,
    // start longitude, then the same for the end.
    g_display_dialog_waiting = [&](int dlg) {
      letters.clear();
      for (int f : dlg == 112 ? std::vector<int>{1050, 1054, 1051, 1055} : std::vector<int>{1068, 1070})
        letters += kit::get_string(f);
    };
    // The script presses OK without typing, so the macro holds exactly what the dialog offered.
    ASSERT_EQ(run(MENUDISPLAYCROSSENTRY, "button 112 1065\n"), 0);
    EXPECT_EQ(letters, "NWNW");
    const auto xs = numbers(macro().at(1));
    ASSERT_EQ(xs.size(), 4u) << macro().at(1);
    // The macro has two decimals, so up to 0.005 of the difference is rounding; the rest is room
    // for float arithmetic.
    EXPECT_NEAR(xs[0], w[0], 0.011) << c.x1;
    EXPECT_NEAR(xs[1], w[1], 0.011) << c.x1;
    EXPECT_NEAR(xs[2], e[0], 0.011) << c.x1;
    EXPECT_NEAR(xs[3], e[1], 0.011) << c.x1;
    // West is positive, so the eastern end has the smaller longitude.
    EXPECT_LT(xs[3], xs[1]);  // from west to east
    ASSERT_EQ(run(MENUDISPLAYTIMEENTRY, "button 113 1079\n"), 0);
    EXPECT_EQ(letters, "NW");
    const auto ts = numbers(macro().at(1));
    ASSERT_EQ(ts.size(), 2u) << macro().at(1);
    EXPECT_NEAR(ts[0], m[0], 0.011) << c.x1;
    EXPECT_NEAR(ts[1], m[1], 0.011) << c.x1;
  }
  // The hook is global and refers to locals of this test, so it is removed before another dialog
  // can call it.
  g_display_dialog_waiting = nullptr;
  SUBWIN = {};
  MAPWIN = {};
}

// ---------------------------------------------------------------- point displays

TEST_F(DisplayDialogs, PointDialogWritesEachDisplay) {
  MAPCTR = {35, 97, 20};
  const std::string pt = "type 133 1440 35.25\nfield 133 1443 N\ntype 133 1441 97.5\nfield 133 1442 W\n";
  EXPECT_EQ(run(MENUDISPLAYSNDHDOBUFTRJENTRY, "choose 133 1434 1\n" + pt + "button 133 1451\n"), 0);
  EXPECT_EQ(macro(), (Lines{"LOOP", "SKEW LAT35.25N LON97.50W", "ENDL"}));
  // 1438 picks the hodograph and 1633 checks animation, which puts ANMA ahead of LOOP.
  EXPECT_EQ(run(MENUDISPLAYSNDHDOBUFTRJENTRY, "choose 133 1438 1\nchoose 133 1633 1\n" + pt + "button 133 1451\n"), 0);
  EXPECT_EQ(macro(), (Lines{"ANMA", "LOOP", "HODO LAT35.25N LON97.50W", "ENDL"}));
  // checked and cleared again: no animation
  EXPECT_EQ(run(MENUDISPLAYSNDHDOBUFTRJENTRY, "choose 133 1633 1\nchoose 133 1633 0\nbutton 133 1451\n"), 0);
  EXPECT_EQ(macro(), (Lines{"LOOP", "HODO LAT35.25N LON97.50W", "ENDL"}));
  EXPECT_EQ(run(MENUDISPLAYSNDHDOBUFTRJENTRY, "choose 133 1436 1\ntype 133 1440 10\nfield 133 1443 S\n"
                                              "type 133 1441 20\nfield 133 1442 E\nchoose 133 1447 1\nbutton 133 1451\n"),
            0);
  EXPECT_EQ(macro(), (Lines{"LOOP", "TRAJ LAT10.00S LON20.00E BKW", "ENDL"}));
  // (every display takes the point drawn last)
  EXPECT_EQ(run(MENUDISPLAYSNDHDOBUFTRJENTRY, "choose 133 1439 1\nchoose 133 1586 1\nbutton 133 1451\n"), 0);
  EXPECT_EQ(macro()[1], "BUFK LAT10.00S LON20.00E ENSMBL");
  // The display and point are remembered between runs, but the ensemble choice is not.
  EXPECT_EQ(run(MENUDISPLAYSNDHDOBUFTRJENTRY, "button 133 1451\n"), 0);  // "without" again at opening
  EXPECT_EQ(macro()[1], "BUFK LAT10.00S LON20.00E");
}

// A point chosen by the Station ID button is named by its station while
// the fields hold the station's position; a position typed over it after
// the choice is the point.
TEST_F(DisplayDialogs, PointDialogNamesTheStationChosen) {
  // The Station ID button needs the station list from the default tree.
  pd.copy_default_tree();
  MAPCTR = {35, 97, 20};
  const std::string station = "button 133 1449\nfield 110 1041 KOKC\nbutton 110 1042\n";
  EXPECT_EQ(run(MENUDISPLAYSNDHDOBUFTRJENTRY, "choose 133 1434 1\n" + station + "button 133 1451\n"), 0);
  EXPECT_EQ(macro(), (Lines{"LOOP", "SKEW STIDKOKC", "ENDL"}));
  EXPECT_EQ(run(MENUDISPLAYSNDHDOBUFTRJENTRY, "choose 133 1434 1\n" + station + "type 133 1440 36.25\nbutton 133 1451\n"),
            0);
  // The macro's length is checked before its second line is read; an empty list would otherwise be
  // indexed out of bounds.
  ASSERT_EQ(macro().size(), 3u);
  // Typing over the latitude alone is enough to drop the station. The first 14 characters end
  // after the latitude letter, so the station's longitude is left out of the comparison.
  EXPECT_EQ(macro()[1].substr(0, 14), "SKEW LAT36.25N");
}

// One point for every kind of display, kept in GDPNT.INF: the point drawn
// last, whichever display comes next (a hodograph after a Skew-T is drawn
// at the Skew-T's point); a file of an older run with a point per group
// opens at the point of the display drawn last.
TEST_F(DisplayDialogs, PointDialogKeepsThePointDrawnLastForEveryDisplay) {
  MAPCTR = {35, 97, 20};
  const std::string south_east = "type 133 1440 10\ntype 133 1443 S\ntype 133 1441 20\ntype 133 1442 E\n";
  EXPECT_EQ(run(MENUDISPLAYSNDHDOBUFTRJENTRY, "choose 133 1438 1\n" + south_east + "button 133 1451\n"), 0);
  PointMemory m;
  ASSERT_TRUE(read_point_memory(m));
  // The file keeps four points, one per group of displays, and OK fills them alike with signed
  // values: 10S 20E is stored as -10 and -20.
  for (std::size_t g = 0; g < 4; ++g) {
    EXPECT_FLOAT_EQ(m.lat[g], -10.0f) << g;
    EXPECT_FLOAT_EQ(m.lon[g], -20.0f) << g;
  }
  EXPECT_EQ(m.type, 4);
  EXPECT_EQ(run(MENUDISPLAYSNDHDOBUFTRJENTRY, "choose 133 1435 1\nbutton 133 1451\n"), 0);
  EXPECT_EQ(macro()[1], "STUV LAT10.00S LON20.00E");
  EXPECT_EQ(run(MENUDISPLAYSNDHDOBUFTRJENTRY, "choose 133 1438 1\nbutton 133 1451\n"), 0);
  EXPECT_EQ(macro()[1], "HODO LAT10.00S LON20.00E");
  // an older file: the Skew-T drawn last at 35N 97W, the hodograph's place
  // elsewhere; the hodograph chosen now takes the Skew-T's point
  pd.write_text("GDPNT.INF", " 35.0 97.0 40.0 100.0 45.0 110.0 30.0 90.0\n 1 0\n");
  // The older file's last display is type 1, so its first pair, 35 and 97, is the point to use
  // although a hodograph is chosen.
  EXPECT_EQ(run(MENUDISPLAYSNDHDOBUFTRJENTRY, "choose 133 1438 1\nbutton 133 1451\n"), 0);
  EXPECT_EQ(macro()[1], "HODO LAT35.00N LON97.00W");
  // Cancel leaves the file alone
  const std::string before = pd.read_text("GDPNT.INF");
  // The script types a full point before pressing Cancel, so an early save of the fields would
  // change the file.
  EXPECT_EQ(run(MENUDISPLAYSNDHDOBUFTRJENTRY, "choose 133 1434 1\n" + south_east + "button 133 1452\n"), 999);
  EXPECT_EQ(pd.read_text("GDPNT.INF"), before);
}

TEST_F(DisplayDialogs, PointDialogGridPositionFollowsThePoint) {
  // A polar stereographic display grid (pole at column 33, row 45).
  GDSBLK.IGDS = {};
  const int gds[] = {5, 147, 110, -268, -139475, 8, -105000, 90755, 90755, 0, 0, 64};
  for (int k = 0; k < 12; ++k) GDSBLK.IGDS[static_cast<std::size_t>(k)] = gds[k];
  GRIDNAV.IPJTYP = "NPST";
  GRIDNAV.DMESHL = 190.5f;
  GRIDNAV.DLONVT = 105;
  GRIDNAV.DTRULAT = 60;
  // The same pole position, 33 and 45, is written out in the from_map call below; change both
  // together.
  GRIDNAV.DPOLEI = 33;
  GRIDNAV.DPOLEJ = 45;
  MAPCTR = {40, 100, 20};
  float x = 0, y = 0;
  mapnav::to_grid(40, 100, x, y);
  // The values are cast to int below, which is undefined in C++ for a float that is not finite or
  // does not fit.
  ASSERT_TRUE(std::isfinite(x) && std::isfinite(y) && std::fabs(x) < 1000 && std::fabs(y) < 1000);
  std::vector<std::pair<int, int>> seen;
  // Records the shown grid position at each wait, so its changes can be followed event by event.
  g_display_dialog_waiting = [&](int dlg) {
    int gx = 0, gy = 0;
    if (dlg == 133 && kit::get_integer(1444, gx) && kit::get_integer(1445, gy)) seen.emplace_back(gx, gy);
  };
  EXPECT_EQ(run(MENUDISPLAYSNDHDOBUFTRJENTRY, "choose 133 1436 1\ntype 133 1444 20\ntype 133 1445 30\nbutton 133 1451\n"), 0);
  g_display_dialog_waiting = nullptr;
  // The first reading is taken at opening and the second after the script's first event, the
  // choice of Trajectory.
  ASSERT_GE(seen.size(), 2u);
  // The cast drops the fraction, so the dialog must show the whole part and not the nearest
  // integer: 27.8 would show as 27.
  EXPECT_EQ(seen[1], std::make_pair(static_cast<int>(x), static_cast<int>(y)));  // Trajectory chosen
  // a typed grid position gives the point of that position
  float lat = 0, lon = 0;
  // Column 20 and row 30 are 13 columns and 15 rows below the pole's, so the offsets are -13 and
  // -15.
  mapnav::from_map(20.0f - 33.0f, 30.0f - 45.0f, lat, lon);
  PointChoice c;
  c.type = 6;
  c.lat_mag = std::fabs(lat);
  c.lat_letter = lat < 0 ? 'S' : 'N';
  float l = 0;
  // The longitude is brought into range before its sign picks the letter; negative means east.
  LONGLIM(lon, l);
  c.lon_mag = std::fabs(l);
  c.lon_letter = l < 0 ? 'E' : 'W';
  // The expected line is built by point_lines itself, so rounding and the direction word are the
  // same on both sides.
  EXPECT_EQ(macro()[1], point_lines(c)[1]);
}

// ---------------------------------------------------------------- lookup lists

TEST(LookupLists, FieldsInFixedColumns) {
  // The name fills the first 16 columns. After it come a 6-column latitude, its letter, a 7-column
  // longitude, its letter and, for kind 1, the size.
  const std::string line = "KANSAS CITY AREA 40.00N 100.00W 20";
  const auto f = lookup_fields(1, line);
  ASSERT_EQ(f.size(), 5u);
  const char* want[] = {" 40.00", "N", " 100.00", "W", " 20"};
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(f[static_cast<std::size_t>(k)].size(), 72u);
    EXPECT_EQ(std::string(rtrim(f[static_cast<std::size_t>(k)])), std::string(rtrim(want[k])));
    // Leading blanks are part of the field, so a reader of the numbers has to trim them; the
    // padding to 72 is on the right.
    EXPECT_EQ(f[static_cast<std::size_t>(k)].substr(0, std::string(want[k]).size()), want[k]);
  }
  // A path line has two places, so eight fields: 4 is the second latitude and 7 the last letter.
  const auto c = lookup_fields(2, "DENVER-CHICAGO   39.74N 104.99W 41.88N  87.63W");
  ASSERT_EQ(c.size(), 8u);
  EXPECT_EQ(c[4].substr(0, 6), " 41.88");
  EXPECT_EQ(c[7].substr(0, 1), "W");
  // A line that ends inside the name still gives the full number of fields for its kind, filled
  // with blanks, so callers can index them without checking the line's length.
  const auto shortline = lookup_fields(3, "SHORT");
  ASSERT_EQ(shortline.size(), 4u);
  for (const auto& s : shortline) EXPECT_EQ(s, std::string(72, ' '));
  // The text names the list with a backslash path and pads the error code to four digits.
  EXPECT_EQ(lookup_error_text(1, 29), "DATA\\AREA.DSP DSPLOOK 0029");
  EXPECT_EQ(lookup_error_text(3, 2), "DATA\\TIME.DSP DSPLOOK 0002");
}

TEST(LookupLists, ListTextsArePaddedAndEndWithTheEmptyEntry) {
  // Covers a name followed by data, one longer than 16 characters and one of a single letter. Each
  // is cut or padded to 16, which keeps the coordinates out of the list box.
  const std::vector<std::string> lines = {"AB               1.00N", "A LONGER NAME IS CUT", "C"};
  EXPECT_EQ(lookup_list_texts(lines), (std::vector<std::string>{"AB              ", "A LONGER NAME IS", "C               ",
                                                                 "                "}));
  EXPECT_EQ(lookup_list_texts({}), (std::vector<std::string>{""}));
}

TEST_F(DisplayDialogs, LookupChoicesMarkerAndMissingFile) {
  pd.write_text("DATA/AREA.DSP",
                "FIRST            40.00N 100.00W 20\nSECOND           10.50S  20.25E  5\n***DELETED***   \nAFTER            "
                " 1.00N   1.00W  1\n");
  std::vector<std::string> slots(5);
  int choice = 0;
  kit::script::clear();
  ASSERT_TRUE(kit::script::load("choose 108 1014 2\nbutton 108 1029\n"));
  MENUDISPLAYLOOKTABLE(1, 5, slots, choice);
  // Choices count from 1. Slot 0 is the latitude number and slot 3 the longitude letter of the
  // entry picked.
  EXPECT_EQ(choice, 2);
  EXPECT_EQ(slots[0].substr(0, 6), " 10.50");
  EXPECT_EQ(slots[3].substr(0, 1), "E");
  // the empty entry after the last name: entries + 1, blank fields
  kit::script::clear();
  ASSERT_TRUE(kit::script::load("choose 108 1014 3\nbutton 108 1029\n"));
  MENUDISPLAYLOOKTABLE(1, 5, slots, choice);
  // The ***DELETED*** line ends the list, so AFTER is not offered: two names remain and the empty
  // entry is number 3. Its blanks also replace the fields left from the choice before.
  EXPECT_EQ(choice, 3);
  for (const auto& s : slots) EXPECT_EQ(s, std::string(72, ' '));
  // cancelled
  kit::script::clear();
  ASSERT_TRUE(kit::script::load("button 108 1030\n"));
  MENUDISPLAYLOOKTABLE(1, 5, slots, choice);
  EXPECT_EQ(choice, -999);
  // a missing list: reported, -999, no file made
  kit::script::clear();
  MENUDISPLAYLOOKTABLE(2, 8, slots, choice);
  EXPECT_EQ(choice, -999);
  EXPECT_FALSE(fs::exists(pd.at("DATA/CROS.DSP")));
  // The failure to open the list is logged under error code 2, in the form lookup_error_text
  // gives.
  EXPECT_NE(pd.read_text("ZORVANTIX.LOG").find("DATA\\CROS.DSP DSPLOOK 0002"), std::string::npos);
}

TEST_F(DisplayDialogs, LookupWithoutEndLineReadsToTheEnd) {
  // There is neither a ***DELETED*** line nor a newline after the last entry; that entry must
  // still be read and offered.
  pd.write_text("DATA/TIME.DSP", "ONE               1.00N   2.00W\nTWO               3.00S   4.00E");
  std::vector<std::string> lines;
  int code = 0;
  ASSERT_TRUE(read_lookup_lines(pd.at("DATA/TIME.DSP"), lines, code));
  EXPECT_EQ(lines.size(), 2u);
  std::vector<std::string> slots(4);
  int choice = 0;
  kit::script::clear();
  ASSERT_TRUE(kit::script::load("choose 108 1014 2\nbutton 108 1029\n"));
  MENUDISPLAYLOOKTABLE(3, 4, slots, choice);
  EXPECT_EQ(choice, 2);
  EXPECT_EQ(slots[0].substr(0, 6), "  3.00");
}

TEST(LookupLists, ShippedListsAreWellFormed) {
  for (int kind = 1; kind <= 3; ++kind) {
    std::string rel = lookup_file(kind);
    // The program's file names use backslashes, which are not separators on every platform the
    // tests may run on.
    for (char& c : rel)
      if (c == '\\') c = '/';
    std::vector<std::string> lines;
    int code = 0;
    ASSERT_TRUE(read_lookup_lines(zvtest::source_dir() + "/program/" + rel, lines, code)) << rel;
    // An empty or badly cut list would otherwise pass, because the loop below would have little or
    // nothing to check.
    EXPECT_GE(lines.size(), 10u) << rel;
    for (const std::string& l : lines) {
      const auto f = lookup_fields(kind, l);
      // Steps through pairs of number and letter. The size of a kind 1 entry is field 4 of 5 and
      // has no letter, so the bound ends the loop before it.
      for (std::size_t k = 0; k + 1 < f.size(); k += 2) {
        if (kind == 1 && k == 4) break;
        double v = 0;
        EXPECT_TRUE(ffmt::read_real(trim(f[k]), v)) << l;
        const char letter = f[k + 1][0];
        // Pairs alternate between latitude and longitude: k = 0 and 4 are latitudes, k = 2 and 6
        // longitudes.
        const bool lat = (k / 2) % 2 == 0;
        EXPECT_TRUE(lat ? (letter == 'N' || letter == 'S') : (letter == 'W' || letter == 'E')) << l;
        EXPECT_LE(v, lat ? 90.0 : 180.0) << l;
      }
    }
  }
}

}  // namespace
