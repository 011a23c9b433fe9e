// The front end of the point commands: operands, station look-ups,
// messages with their pause and run-log line, and the run-log trail.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/cmdstate.h"
#include "common/lvltim.h"
#include "sounding/point.h"
#include "sounding/variant.h"
#include "sndfixture.h"

using namespace zv;
using sndtest::shown;
using sndtest::slots;
using sndtest::SoundingFile;

namespace {

// One row of the table. A locmode of 0 means the operands were refused and lat and lon are not
// compared. A station that is not found still keeps its mode, 3 for STID99999, and its row then
// expects the position to read 0, 0.
struct OperandCase {
  const char* line;
  bool goes_on;
  int locmode;
  // West is positive: LON105.00W is expected as 105 and LON149.25E as -149.25, while south is
  // negative as usual.
  float lat, lon;    // checked when locmode is 1, 2 or 3
  const char* message;  // expected message ("" none, nullptr not checked here)
  // Looked at only when message holds text; a row with "" or nullptr never reaches that check.
  bool pause;
};

class Operands : public ::testing::TestWithParam<OperandCase> {};

// Runs one row through the front end, then checks four results that have to agree: the return
// value and stored point, the message handed back, what was shown to the user, and the run log.
TEST_P(Operands, ParseAndMessages) {
  const OperandCase& c = GetParam();
  SoundingFile f;
  ASSERT_EQ(f.open(), 0) << f.log();
  std::string msg;
  // A marker no row expects to see changed: if it is still -5 after a refusal, the operand path
  // has not written a status.
  int status = -5;
  PointSource src = PointSource::None;
  // The Skew variant is passed for each row, even the one whose line begins with STUV, so here the
  // rules come from the argument and not from the command word.
  const bool go = point_front_end(point_variant(PointCommand::Skew), slots(c.line), msg, status, src);
  EXPECT_EQ(go, c.goes_on) << c.line << " / " << msg;
  EXPECT_EQ(SoundingPoint.LOCMODE, c.locmode) << c.line;
  if (c.locmode != 0) {
    EXPECT_NEAR(SoundingPoint.PTLAT, c.lat, 1e-4) << c.line;
    EXPECT_NEAR(SoundingPoint.PTLON, c.lon, 1e-4) << c.line;
  }
  const std::vector<std::string> s = shown();
  // Rows with nullptr stop here: for them only the return value, the mode and the position are
  // fixed.
  if (c.message == nullptr) return;
  if (*c.message) {
    // The message comes back padded to POINT_MESSAGE_LEN, so the text is compared without its
    // padding and the full length is checked separately. The shown copy, s[0], is expected without
    // padding.
    EXPECT_EQ(std::string(rtrim(msg)), c.message) << c.line;
    EXPECT_EQ(msg.size(), POINT_MESSAGE_LEN);
    ASSERT_GE(s.size(), 1u) << c.line;
    EXPECT_EQ(s[0], c.message);
    if (c.pause) {
      // Exactly two entries: the message first, then the wait. An ASSERT is needed because s[1] is
      // read next.
      ASSERT_EQ(s.size(), 2u);
      EXPECT_EQ(s[1], "TWAIT -1");
      EXPECT_EQ(status, -5) << "an operand message leaves the status alone";
    }
    EXPECT_NE(f.log().find(std::string(c.message) + "\n"), std::string::npos) << c.line;
  } else {
    EXPECT_TRUE(s.empty()) << c.line << " / " << (s.empty() ? "" : s[0]);
  }
}

// Word order matters in these rows: a parcel word after the position is accepted, while MUSI or
// MLSI ahead of it is refused with a message naming what is missing. STIDDEN, STIDKDEN and
// STID72469 must all reach the same position, the first two in mode 2 and the number in mode 3.
INSTANTIATE_TEST_SUITE_P(
    Table, Operands,
    ::testing::Values(
        OperandCase{"SKEW LAT40.00N LON105.00W", true, 1, 40.0f, 105.0f, "", false},
        // East and south: off this grid, but read first.
        OperandCase{"SKEW LAT35.50S LON149.25E", false, 1, -35.5f, -149.25f, nullptr, false},
        // The number written is read, whatever its digits before the point,
        // also in an item of its own after the word.
        OperandCase{"SKEW LAT 40.00N LON105.00W", true, 1, 40.0f, 105.0f, "", false},
        OperandCase{"SKEW LAT40N LON105W", true, 1, 40.0f, 105.0f, "", false},
        OperandCase{"SKEW LAT40.5N LON95.25W", true, 1, 40.5f, 95.25f, "", false},
        OperandCase{"SKEW LAT6.21S LON106.85E", false, 1, -6.21f, -106.85f, nullptr, false},
        OperandCase{"SKEW LAT06.21S LON106.85E", false, 1, -6.21f, -106.85f, nullptr, false},
        // What cannot be read is refused by name, never put at the equator.
        OperandCase{"SKEW LATN LON105.00W", false, 0, 0, 0,
                    "LATITUDE NOT READ FROM \"LATN\" - WRITE IT AS LAT40.00N", true},
        OperandCase{"SKEW LAT40.00Q LON105.00W", false, 0, 0, 0,
                    "LATITUDE NOT READ FROM \"LAT40.00Q\" - WRITE IT AS LAT40.00N", true},
        OperandCase{"SKEW LAT40.00N LONW", false, 0, 0, 0,
                    "LONGITUDE NOT READ FROM \"LONW\" - WRITE IT AS LON105.00W", true},
        OperandCase{"SKEW LAT95.00N LON105.00W", false, 0, 0, 0, "LATITUDE 95.00 IS BEYOND 90 DEGREES", true},
        // One longitude rule: the number up to its first letter.
        OperandCase{"SKEW LAT40.00N LON105.00W SBSI", true, 1, 40.0f, 105.0f, "", false},
        OperandCase{"STUV LAT40.00N LON95.50W MLSI", true, 1, 40.0f, 95.5f, "", false},
        OperandCase{"SKEW STIDDEN", true, 2, 39.87f, 104.67f, "", false},
        OperandCase{"SKEW STIDKDEN MLSI", true, 2, 39.87f, 104.67f, "", false},
        OperandCase{"SKEW STID72469", true, 3, 39.87f, 104.67f, "", false},
        OperandCase{"SKEW STID99999", false, 3, 0, 0, "UNABLE TO LOCATE STATION ID 99999", true},
        OperandCase{"SKEW STIDKXYZ", false, 2, 0, 0, nullptr, false},
        OperandCase{"SKEW MUSI LAT40.00N LON105.00W", false, 0, 0, 0, "MISSING PROPER STATION COMMAND", true},
        OperandCase{"SKEW", false, 0, 0, 0, "SKEW - NO LOCATION INFORMATION ENTERED", true},
        OperandCase{"SKEW MLSI LAT40.00N", false, 0, 0, 0, "MISSING PROPER LONGITUDE", true},
        OperandCase{"SKEW MLSI LON105.00W", false, 0, 0, 0, "MISSING PROPER LATITUDE", true},
        OperandCase{"SKEW LAT40.00N", false, 0, 0, 0, "MISSING PROPER LONGITUDE", true},
        OperandCase{"SKEW MLSI X10 STIDKDEN", false, 0, 0, 0, "MISSING PROPER Y GRID POINT", true},
        OperandCase{"SKEW MLSI Y10 STIDKDEN", false, 0, 0, 0, "MISSING PROPER X GRID POINT", true},
        OperandCase{"SKEW Y10", false, 0, 0, 0, "MISSING PROPER STATION COMMAND", true},
        // Grid point 6, 11 of the display grid: 40N 105W.
        OperandCase{"SKEW X6Y11", true, 1, 40.0f, 105.0f, "", false},
        OperandCase{"SKEW X6 Y11", true, 1, 40.0f, 105.0f, "", false}));

TEST(PointFrontEnd, ParcelWordsAndUserLevel) {
  struct Case {
    const char* line;
    int option;
    // nullptr means the line gives no user level, and CGL must then come through the call
    // untouched.
    const char* cgl;
  };
  // The level is right-justified in four characters, so 700 becomes " 700" and 1000 fills the
  // field. OPTION is not reset between cases: the last line has no parcel word and follows one
  // that set 2, so its 0 shows that the default is written and not inherited.
  for (const Case& c : {Case{"SKEW LAT40.00N LON105.00W USSI 700", 3, " 700"},
                        Case{"SKEW LAT40.00N LON105.00W USSI 1000", 3, "1000"},
                        Case{"SKEW LAT40.00N LON105.00W MUSI", 0, nullptr},
                        Case{"SKEW LAT40.00N LON105.00W SBSI", 1, nullptr},
                        Case{"SKEW LAT40.00N LON105.00W MLSI", 2, nullptr},
                        Case{"SKEW LAT40.00N LON105.00W", 0, nullptr}}) {
    SoundingFile f;
    ASSERT_EQ(f.open(), 0);
    SoundingPoint.CGL = "KEEP";
    std::string msg;
    int st = 0;
    PointSource src;
    ASSERT_TRUE(point_front_end(point_variant(PointCommand::Skew), slots(c.line), msg, st, src)) << c.line;
    EXPECT_EQ(OPTION, c.option) << c.line;
    EXPECT_EQ(SoundingPoint.CGL.str(), c.cgl ? c.cgl : "KEEP") << c.line;
    if (c.cgl) {
      EXPECT_NE(f.log().find(std::string("SKEWT: CGL = ") + c.cgl), std::string::npos);
    }
  }
}

TEST(PointFrontEnd, SevenTrailLinesAlwaysWritten) {
  SoundingFile f;
  ASSERT_EQ(f.open(), 0);
  std::string msg;
  int st = 0;
  PointSource src;
  // The result is deliberately not checked: a line with MUSI ahead of the position is refused in
  // the Operands table, and the trail has to be in the log all the same.
  point_front_end(point_variant(PointCommand::Stuv), slots("STUV MUSI LAT40.00N LON105.00W"), msg, st, src);
  const std::string log = f.log();
  // The prefix is SKEWT for the Stuve command too. The operands stand 11 apart, at 12, 23 and 34,
  // and the ten characters of LON105.00W starting at 34 end at 43, which is ILEN.
  const char* want[] = {"SKEWT: ILEN =  43",
                        "SKEWT: INDXLAT/LON =  23 34",
                        "SKEWT: INDXW/E =  39 0",
                        "SKEWT: INDXNS/STD  =  0 0",
                        "SKEWT: INDXX/Y =  0 0",
                        "SKEWT: LAT/STD/XX =  F F F",
                        "SKEWT: MU/SB/ML/US =  12 0 0 0"};
  std::size_t at = 0;
  for (const char* w : want) {
    // Each search starts where the previous line was found, so the seven lines must appear in this
    // order; other log text may stand between them.
    const std::size_t p = log.find(std::string(w) + "\n", at);
    ASSERT_NE(p, std::string::npos) << w << "\n" << log;
    at = p;
  }
}

TEST(PointFrontEnd, StationLookUpFillsTheStationFields) {
  SoundingFile f;
  ASSERT_EQ(f.open(), 0);
  std::string msg;
  int st = 0;
  PointSource src;
  ASSERT_TRUE(point_front_end(point_variant(PointCommand::Skew), slots("SKEW STID72469"), msg, st, src));
  EXPECT_EQ(src, PointSource::Model);
  EXPECT_EQ(SoundingPoint.STNID4.str(), "KDEN");
  // Five digits were typed, but both number fields hold the table's six-character form.
  EXPECT_EQ(SoundingPoint.LKPNUM.str(), "724690");
  EXPECT_EQ(SoundingPoint.STNNUM.str(), "724690");
  EXPECT_EQ(SoundingPoint.STNNAM.str().substr(0, 6), "Denver");
  // 39.87N 104.67W on the grid from 30N 110W: column 6.33, row 10.87.
  EXPECT_EQ(SoundingPoint.CXPT.str(), "    6");
  // The row is cut, not rounded: 39.87 - 30 + 1 = 10.87 gives 10, where rounding would give 11.
  EXPECT_EQ(SoundingPoint.CYPT.str(), "   10");
  EXPECT_EQ(LVLTIM.LVLCUR.str(), GRIDHDR.LEVEL.str());

  // A position with no station: the look-up's "not found" fields.
  ASSERT_TRUE(point_front_end(point_variant(PointCommand::Skew), slots("SKEW LAT40.00N LON105.00W"), msg, st, src));
  // The previous call left KDEN in these fields, so this also shows that a failed look-up
  // overwrites old station data. The blanks belong to the fixed widths of 4 and 6.
  EXPECT_EQ(SoundingPoint.LKPID.str(), "N/A ");
  EXPECT_EQ(SoundingPoint.LKPNUM.str(), "N/A   ");
  EXPECT_EQ(SoundingPoint.STNNAM.trimmed(), "STATION NOT FOUND");

  // A grid point makes no look-up: the fields stay.
  SoundingPoint.STNNAM = "LEFT BEFORE";
  ASSERT_TRUE(point_front_end(point_variant(PointCommand::Skew), slots("SKEW X6Y11"), msg, st, src));
  EXPECT_EQ(SoundingPoint.STNNAM.trimmed(), "LEFT BEFORE");
  EXPECT_TRUE(SoundingPoint.LGRDPT);
}

TEST(PointFrontEnd, UnreadableStationTableEndsTheCommand) {
  SoundingFile f;
  ASSERT_EQ(f.open(), 0);
  // Removed after open(), so that it is the station look-up that meets the missing table and not
  // the opening of the data.
  std::remove(resolve("DATA/STNID.DAT").c_str());
  SoundingPoint.PTLAT = 40.0f;
  SoundingPoint.PTLON = 105.0f;
  std::string msg;
  int st = 0;
  PointSource src;
  EXPECT_FALSE(point_front_end(point_variant(PointCommand::Skew), slots("SKEW STIDKDEN"), msg, st, src));
  EXPECT_EQ(st, POINT_NO_STATION);
  EXPECT_EQ(std::string(rtrim(msg)), "---- STATION NOT FOUND - TRY AGAIN  ----");
  // The log keeps the leading blank and the two trailing ones, unlike the trimmed message above.
  EXPECT_NE(f.log().find(" ---- STATION NOT FOUND - TRY AGAIN  ----  \n"), std::string::npos);
}

TEST(PointFrontEnd, OffGridLineAndRunLog) {
  SoundingFile f;
  ASSERT_EQ(f.open(), 0);
  std::string msg;
  int st = 0;
  PointSource src;
  EXPECT_FALSE(point_front_end(point_variant(PointCommand::Skew), slots("SKEW LAT60.00N LON105.00W"), msg, st, src));
  EXPECT_EQ(st, POINT_OFF_GRID);
  EXPECT_EQ(std::string(rtrim(msg)), "---- GRID POINT NOT FOUND - GRID LOCATION OFF GRID ----");
  // The log wording differs from the message returned for the same refusal, so each is checked on
  // its own.
  EXPECT_NE(f.log().find(" ---- RAOB ST NOT FOUND - TRY AGAIN  ----  \n"), std::string::npos);
}

TEST(PointFrontEnd, SourceByDisplayAndFileKind) {
  SoundingFile f;
  ASSERT_EQ(f.open(), 0);
  std::string msg;
  int st = 0;
  // Starts as Model so that the None expected for display kind 'X' has to be written by the call.
  PointSource src = PointSource::Model;
  CDSPKND = 'X';
  EXPECT_TRUE(point_front_end(point_variant(PointCommand::Skew), slots("SKEW LAT40.00N LON105.00W"), msg, st, src));
  EXPECT_EQ(src, PointSource::None);
  CDSPKND = 'M';
  // With OBSFLG at 2 a station takes the observed sounding, but a grid point still takes the
  // model.
  OBSFLG = 2;
  EXPECT_TRUE(point_front_end(point_variant(PointCommand::Skew), slots("SKEW STIDKDEN"), msg, st, src));
  EXPECT_EQ(src, PointSource::Observed);
  EXPECT_TRUE(point_front_end(point_variant(PointCommand::Skew), slots("SKEW X6Y11"), msg, st, src));
  EXPECT_EQ(src, PointSource::Model);
  // OBSFLG is shared by all tests in the program; left at 2 it would turn later station commands
  // to observed data.
  OBSFLG = 0;
}

TEST(PointFrontEnd, OnlyTheFirstCommandGroupIsRead) {
  SoundingFile f;
  ASSERT_EQ(f.open(), 0);
  std::string msg;
  int st = 0;
  PointSource src;
  const std::string line = slots("SKEW LAT40.00N LON105.00W & STIDKDEN");
  ASSERT_TRUE(point_front_end(point_variant(PointCommand::Skew), line, msg, st, src));
  EXPECT_EQ(SoundingPoint.LOCMODE, 1);
  // Had the station after the & been read, the mode would be 2 and the latitude 39.87, far outside
  // this tolerance.
  EXPECT_NEAR(SoundingPoint.PTLAT, 40.0f, 1e-5);
}

TEST(PointVariants, SkewAndStuvShareTheirRules) {
  const PointVariant& s = point_variant(PointCommand::Skew);
  const PointVariant& t = point_variant(PointCommand::Stuv);
  EXPECT_EQ(s.routine, t.routine);
  EXPECT_EQ(s.no_location, t.no_location);
  EXPECT_EQ(s.max_levels, 200);
  // Compares addresses: a look-up by name must return the very object that point_variant gives,
  // and an unknown name gives nullptr, which a caller has to test for.
  EXPECT_EQ(point_variant_of("STUV"), &t);
  EXPECT_EQ(point_variant_of("XXXX"), nullptr);
}

}  // namespace
