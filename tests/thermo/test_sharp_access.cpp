// The sounding table access of the sounding-analysis module and its own
// thermodynamic functions: validity bounds, column and level lookups,
// interpolation in ln p and in height, winds by components, the surface
// level and height conversions, the empty table; the functions against
// published values and inverse pairs.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/runlog.h"
#include "common/sharp95.h"
#include "support/sounding_table.h"
#include "thermo/sharp_access.h"
#include "thermo/sharp_functions.h"

using namespace zv;

namespace {

// Serves both as a gap in the input rows and as the expected answer; it is a fixed marker, so the
// tests compare it exactly.
constexpr float M = SND_MISSING;

// Six levels; the 900 hPa temperature is missing, the winds turn through
// north between the two lowest levels.
void fill_small() {
  // The lookups read one global table, so it is reset first to keep an earlier test's state out of
  // the answers.
  zvtest::reset_sharp95();
  // Columns run pressure, height, temperature, dew point, wind direction, wind speed. The lowest
  // row stands at 100 m, not 0, so that heights above ground and above sea level differ.
  zvtest::fill_sounding({1000, 900, 850, 700, 500, 300}, {100, 1000, 1500, 3000, 5600, 9200},
                        {25, M, 15, 5, -10, -40}, {20, 15, 10, -5, -20, -50}, {350, 10, 90, 270, 270, 270},
                        {10, 10, 10, 20, 30, 40});
}

// One lookup with its expected answer. The expected values are worked out when the array is
// initialised, before a test has filled the table, so they must not depend on it.
struct Case {
  const char* what;
  // A lambda without captures converts to this plain pointer; the lookup runs only when the test
  // calls it, after the table is filled.
  float (*f)();
  float want;
  // Zero asks for exact equality, as for missing markers, indices and values taken straight from a
  // row.
  float tol;
};

// Outside the data the temperature is expected as 0, while wind and pressure are expected as
// missing. At 900 hPa the temperature comes from the rows around the gap: 25 - 10 ln(1000/900) /
// ln(1000/850) = 18.52. For the same reason the level search from 900 hPa gives row 2 upward and
// row 0 downward. 1250 m is half way between 900 and 850 hPa in height, so the pressure is their
// geometric mean, 874.6. In INTERP_GEN the first value belongs to the first bound: 10 at 100 and 0
// at 0 give 2.5 at 25.
const Case kCases[] = {
    {"QC -998 valid", [] { return float(QC(-998.0f)); }, 1, 0},
    {"QC 200000 valid", [] { return float(QC(200000.0f)); }, 1, 0},
    {"QC -998.1 missing", [] { return float(QC(-998.1f)); }, 0, 0},
    {"QC -9999 missing", [] { return float(QC(-9999.0f)); }, 0, 0},
    {"QC 200001 missing", [] { return float(QC(200001.0f)); }, 0, 0},
    {"GETPARMINDEX OMEG", [] { return float(GETPARMINDEX("OMEG")); }, -1, 0},
    {"GETPARMINDEX padded", [] { return float(GETPARMINDEX("DWPT    ")); }, 3, 0},
    {"GETPARMINDEX SPED", [] { return float(GETPARMINDEX("SPED")); }, 5, 0},
    {"I_OMEG", [] { return I_OMEG(850, COORD_PRES); }, M, 0},
    {"I_TEMP below the data", [] { return I_TEMP(1050, COORD_PRES); }, 0, 0},
    {"I_TEMP above the data", [] { return I_TEMP(200, COORD_PRES); }, 0, 0},
    {"I_WSPD below the data", [] { return I_WSPD(1050, COORD_PRES); }, M, 0},
    {"I_WDIR above the data", [] { return I_WDIR(200, COORD_PRES); }, M, 0},
    {"I_TEMP on a level", [] { return I_TEMP(850, COORD_PRES); }, 15, 0},
    {"I_TEMP skips a missing level",
     [] { return I_TEMP(900, COORD_PRES); },
     float(25 - 10 * std::log(1000.0 / 900) / std::log(1000.0 / 850)), 1e-4f},
    {"I_DWPT at that level", [] { return I_DWPT(900, COORD_PRES); }, 15, 0},
    {"I_TEMP by height", [] { return I_TEMP(2250, COORD_HGHT); }, 10, 1e-5f},
    {"I_HGHT on a level", [] { return I_HGHT(700, COORD_PRES); }, 3000, 0},
    {"I_VAR PRES code 950", [] { return I_VAR("PRES", 777, COORD_PRES); }, 777, 0},
    {"I_VAR HGHT code 1", [] { return I_VAR("HGHT", 1234, COORD_HGHT); }, 1234, 0},
    {"I_VAR unknown code", [] { return I_VAR("TEMP", 850, 7); }, M, 0},
    {"I_PRES on a level", [] { return I_PRES(1500); }, 850, 0},
    {"I_PRES log-linear", [] { return I_PRES(1250); }, float(900 * std::sqrt(850.0 / 900)), 1e-3f},
    {"I_PRES by I_VAR", [] { return I_VAR("PRES", 1500, COORD_HGHT); }, 850, 0},
    {"I_PRES above the data", [] { return I_PRES(9300); }, M, 0},
    {"I_WNDU of 90 deg 10 kt", [] { return I_WNDU(850, COORD_HGHT); }, 10, 1e-5f},
    {"I_WNDV of 90 deg 10 kt", [] { return I_WNDV(850, COORD_PRES); }, 0, 1e-5f},
    {"I_WNDU of 270 deg 20 kt", [] { return I_WNDU(700, COORD_PRES); }, -20, 1e-5f},
    {"I_WSPD between levels", [] { return I_WSPD(600, COORD_PRES); }, 25, 0.6f},
    {"I_VTMP", [] { return I_VTMP(1000, COORD_PRES); }, VIRTEMP(1000, 25, 20), 0},
    {"I_VTMP warmer than T", [] { return float(I_VTMP(1000, COORD_PRES) > 27.5f); }, 1, 0},
    {"SFC", [] { return float(SFC()); }, 0, 0},
    {"GETLEVELINDEX up", [] { return float(GETLEVELINDEX(2, 900, 1, COORD_PRES)); }, 2, 0},
    {"GETLEVELINDEX down", [] { return float(GETLEVELINDEX(2, 900, -1, COORD_PRES)); }, 0, 0},
    {"GETLEVELINDEX by height", [] { return float(GETLEVELINDEX(3, 1200, 1, COORD_HGHT)); }, 2, 0},
    {"GETLEVELINDEX none", [] { return float(GETLEVELINDEX(2, 250, 1, COORD_PRES)); }, -1, 0},
    {"GETLEVELINDEX unknown code", [] { return float(GETLEVELINDEX(2, 900, 1, 3)); }, -1, 0},
    {"INTERP_GEN unknown code", [] { return INTERP_GEN(1, 2, 3, 4, 5, 2); }, M, 0},
    {"INTERP_GEN missing value", [] { return INTERP_GEN(M, 2, 900, 850, 1000, COORD_PRES); }, M, 0},
    {"INTERP_GEN height", [] { return INTERP_GEN(10, 0, 25, 100, 0, COORD_HGHT); }, 2.5f, 1e-6f},
    {"AGL 0", [] { return AGL(0); }, 0, 0},
    {"AGL missing", [] { return AGL(M); }, 0, 0},
    {"AGL", [] { return AGL(1100); }, 1000, 0},
    {"MSL missing", [] { return MSL(M); }, M, 0},
    {"MSL", [] { return MSL(1000); }, 1100, 0},
};

TEST(SharpAccess, EdgeCasesOfTheTable) {
  fill_small();
  for (const Case& c : kCases) {
    // Names the case in a failure message, since all cases share the same two assertions.
    SCOPED_TRACE(c.what);
    const float got = c.f();
    if (c.tol == 0)
      EXPECT_EQ(got, c.want);
    else
      EXPECT_NEAR(got, c.want, c.tol);
  }
}

// 550 m is the middle of the 100 m and 1000 m rows. Averaging the angles themselves would give 180
// degrees, the opposite direction.
TEST(SharpAccess, DirectionsAcrossNorthAverageByComponents) {
  fill_small();
  // Half way between 350 and 10 degrees of equal speed.
  const float d = I_WDIR(550, COORD_HGHT);
  // Rounding may leave the result on either side of north, so values just below 360 and just above
  // 0 both pass.
  EXPECT_TRUE(d > 359.0f || d < 1.0f) << d;
  // The east-west parts cancel and the north-south parts remain, so the speed is 10 cos 10 = 9.85,
  // a little under the 10 of both rows.
  EXPECT_NEAR(I_WSPD(550, COORD_HGHT), 10 * std::cos(10 * 3.14159265 / 180), 1e-3);
}

// The 1010 hPa row has no temperature, so the ground is row 1 at 100 m; both height conversions
// must use that row and not the -50 m of row 0.
TEST(SharpAccess, SurfaceIsTheLowestValidTemperature) {
  zvtest::reset_sharp95();
  zvtest::fill_sounding({1010, 1000, 850}, {-50, 100, 1500}, {M, 25, 15}, {M, 20, 10});
  EXPECT_EQ(SFC(), 1);
  EXPECT_EQ(AGL(1100), 1000);
  EXPECT_EQ(MSL(0), 100);
}

TEST(SharpAccess, EmptyTable) {
  zvtest::reset_sharp95();
  // Index 0 is also the answer for a valid first row, so this result alone does not tell a caller
  // that the table is empty.
  EXPECT_EQ(SFC(), 0);
  EXPECT_EQ(I_TEMP(850, COORD_PRES), M);
  EXPECT_EQ(I_HGHT(850, COORD_PRES), M);
  EXPECT_EQ(I_WSPD(850, COORD_PRES), M);
  EXPECT_EQ(I_PRES(1000), M);
  EXPECT_EQ(I_VTMP(850, COORD_PRES), M);
  EXPECT_EQ(GETLEVELINDEX(2, 850, 1, COORD_PRES), -1);
  EXPECT_EQ(MSL(100), M);
  float p = 0;
  EXPECT_EQ(TEMP_LVL(0, p), M);
}

TEST(SharpFunctions, PublishedValues) {
  EXPECT_NEAR(VAPPRES(0), 6.1080f, 5e-4f);
  EXPECT_EQ(VAPPRES(M), M);
  EXPECT_NEAR(MIXRATIO(1000, 20), 14.96f, 0.01f);
  EXPECT_NEAR(FTHETA(850, 10, 1000), 23.46f, 0.01f);
  // With equal start and end pressures the temperature must come back unchanged.
  EXPECT_FLOAT_EQ(FTHETA(700, -3, 700), -3);
  float pl = 0, tl = 0;
  // Bolton (1980) eq. 22 with Poisson's equation: 280.93 K, 861.6 hPa.
  FDRYLIFT(1000, 20, 10, pl, tl);
  EXPECT_NEAR(pl, 861.6f, 0.5f);
  EXPECT_NEAR(tl, 7.78f, 0.06f);
  // 65 K from saturation: where the dry adiabat meets the mixing-ratio line
  // (Bolton's eq. 22 gives 335.0 hPa, -37.0 C).
  FDRYLIFT(880, 38, -27, pl, tl);
  EXPECT_NEAR(pl, 335.0f, 1.0f);
  EXPECT_NEAR(tl, -37.0f, 0.3f);
  FDRYLIFT(1000, M, 10, pl, tl);
  // Both outputs still hold the previous lift's numbers, so this also shows that a missing
  // temperature overwrites them.
  EXPECT_EQ(pl, M);
  EXPECT_EQ(tl, M);
  EXPECT_NEAR(KT_TO_MPS(10), 5.1479f, 1e-5f);
  EXPECT_EQ(KT_TO_MPS(M), M);
  EXPECT_FLOAT_EQ(SPEED(3, -4), 5);
  EXPECT_EQ(SPEED(M, 1), M);
  // A missing dew point falls back to the plain temperature, whereas a missing pressure makes the
  // result missing.
  EXPECT_EQ(VIRTEMP(1000, 20, M), 20);
  EXPECT_EQ(VIRTEMP(M, 20, 10), M);
  // Saturated air: the wet bulb is the temperature.
  EXPECT_NEAR(WETBULB(1000, 20, 20), 20, 0.05f);
  // Unsaturated air: the wet bulb must lie strictly between dew point and temperature.
  EXPECT_LT(WETBULB(1000, 20, 10), 20);
  EXPECT_GT(WETBULB(1000, 20, 10), 10);
  // Bolton's equivalent potential temperature of (1000, 20, 10): 315.3 K.
  EXPECT_NEAR(FTHETAE(1000, 20, 10), 315.3f - 273.15f, 1.5f);
}

TEST(SharpFunctions, MixingRatioLineInvertsTheMixingRatio) {
  for (float p = 1000; p >= 300; p -= 100)
    for (float td = -40; td <= 30; td += 5) {
      // Goes from dew point to mixing ratio and back at the same pressure. The argument order
      // differs: pressure comes first in MIXRATIO and last in TEMP_AT_MIXRAT.
      EXPECT_NEAR(TEMP_AT_MIXRAT(MIXRATIO(p, td), p), td, 0.2f) << p << " " << td;
    }
}

TEST(SharpFunctions, PressureOfATemperature) {
  fill_small();
  float p = 0;
  EXPECT_EQ(TEMP_LVL(30, p), M);   // warmer than the lowest level
  EXPECT_EQ(TEMP_LVL(-60, p), M);  // colder than every level
  // The pressure is both returned and written to the reference argument, so each route is checked.
  EXPECT_EQ(TEMP_LVL(5, p), 700);
  EXPECT_EQ(p, 700);
  // 0 C between 700 (5 C) and 500 (-10 C), log-linear.
  EXPECT_NEAR(TEMP_LVL(0, p), 700 * std::exp(std::log(500.0 / 700) / 3), 1e-2);
  // 0 C is 5 of the 15 degrees down from the 700 hPa row, a third of the way in ln p, which gives
  // about 625.7 hPa.
  EXPECT_NEAR(p, 700 * std::exp(std::log(500.0 / 700) / 3), 1e-2);
}

TEST(SharpAccess, DetailedLinesOnlyWithTheDebugSwitch) {
  fill_small();
  const std::string path = testing::TempDir() + "sharp_access_trace.log";
  // Runs the same three calls with tracing on both times, so LNSDBG is the only difference between
  // the two logs.
  auto lines_of = [&](bool dbg) {
    runlog_open(path);
    g_trace = true;
    LNSDBG = dbg;
    I_HGHT(850, COORD_PRES);
    I_WNDU(850, COORD_PRES);
    AGL(1000);
    // Both switches are global and are turned off again here, before later tests run.
    LNSDBG = false;
    g_trace = false;
    // The log is closed before it is read back, so that buffered lines are in the file.
    runlog_close();
    std::ifstream in(path);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return all;
  };
  EXPECT_EQ(lines_of(false), "");
  const std::string all = lines_of(true);
  EXPECT_NE(all.find(" NC-i_hght start "), std::string::npos);
  EXPECT_NE(all.find(" NC-i_hght end "), std::string::npos);
  EXPECT_NE(all.find(" NC-i_wndu start "), std::string::npos);
  EXPECT_NE(all.find(" NC-agl end "), std::string::npos);
}


// The index the grid kernels set gives the scan's rows: on the small table
// (a missing temperature: the scan for TEMP) and on ordered tables with and
// without missing winds, for coordinates on, between and outside the rows.
TEST(SharpAccess, IndexedLevelSearchAnswersTheScan) {
  // Lives to the end of the test and so spans the index building and dropping done inside check.
  const SoundingIndexScope scope;
  // Compares both searches on whatever table is loaded at the time of the call; the label tells
  // the tables apart in a failure.
  auto check = [](const char* what) {
    const int n = SHARP95_STRUCT.sounding_level_count;
    std::vector<float> ps, zs;
    for (int r = 0; r < n; ++r) {
      // Columns 1 and 2 of a table row hold pressure and height.
      ps.push_back(SHARP95_STRUCT.sounding_table[r][1]);
      zs.push_back(SHARP95_STRUCT.sounding_table[r][2]);
    }
    std::vector<std::pair<float, std::int16_t>> coords;
    // Just below, on and just above each row's pressure, where a wrong boundary comparison would
    // pick the neighbouring row.
    for (float p : ps)
      for (float d : {-0.5f, 0.0f, 0.5f}) coords.push_back({p + d, COORD_PRES});
    for (float z : zs)
      for (float d : {-1.0f, 0.0f, 1.0f}) coords.push_back({z + d, COORD_HGHT});
    // Two pressures beyond either end of the tables, and NaN, for which ordered comparisons are
    // false; the index must give what the scan gives there too.
    for (float c : {2000.0f, 0.5f, NAN}) coords.push_back({c, COORD_PRES});
    for (float c : {-500.0f, 90000.0f, NAN}) coords.push_back({c, COORD_HGHT});
    for (std::int16_t parm = 0; parm < 6; ++parm)
      for (const auto& [c, code] : coords)
        for (std::int16_t dir : {1, -1}) {
          // The index has to be dropped before the first search, or that search could use the
          // index from the previous pass and the comparison would prove nothing.
          drop_sounding_index();
          const std::int16_t scan = GETLEVELINDEX(parm, c, dir, code);
          index_sounding_rows();
          EXPECT_EQ(GETLEVELINDEX(parm, c, dir, code), scan)
              << what << " parm " << parm << " coord " << c << " code " << code << " direction " << dir;
        }
  };
  fill_small();
  check("small table");
  zvtest::reset_sharp95();
  zvtest::fill_sounding({1000, 925, 850, 700, 500, 300, 200}, {100, 800, 1500, 3000, 5600, 9200, 11800},
                        {25, 20, 15, 5, -10, -40, -55}, {20, 15, 10, -5, -20, -50, -70},
                        {180, 200, 220, 240, 260, 270, 270}, {10, 15, 20, 25, 30, 40, 50});
  check("ordered table");
  zvtest::fill_sounding({1000, 925, 850, 700, 500, 300, 200}, {100, 800, 1500, 3000, 5600, 9200, 11800},
                        {25, 20, 15, 5, -10, -40, -55}, {20, 15, 10, -5, -20, -50, -70},
                        {180, M, 220, 240, 260, 270, 270}, {10, M, 20, 25, 30, 40, 50});
  // Only the 925 hPa wind differs from the ordered table, so temperature and wind columns now have
  // different valid rows.
  check("missing wind");
}

}  // namespace
