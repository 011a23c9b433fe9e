// Grid statistics, the grid dump GRIDS.OUT and stored grids with values that
// are not numbers.
#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "common/endian.h"
#include "common/filinf.h"
#include "common/gridhdr.h"
#include "data/dircache.h"
#include "data/stogrid.h"
#include "support/progdir.h"

using namespace zv;

namespace {

constexpr float M = 9.9E31f;
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> r;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) r.push_back(l);
  return r;
}

// One table for the cases the statistics must agree on wherever they are
// taken (field fetch, stack operators, contouring): point (1,1) like every
// other, -9999, magnitudes above 1E24, the missing value itself, values that
// are not numbers, constant and nearly constant fields.  Means and standard
// deviations are the population ones, worked by hand.
TEST(Gdstat, CasesTable) {
  struct Case {
    const char* what;
    std::vector<float> g;
    int nx, ny;
    float missing;
    int status, nmiss;
    float vmin, vmax, mean, sdev;  // sdev < 0: not checked
  };
  const Case cases[] = {
      // 100, 1, 2, 3: mean 26.5, squared deviations 7205 over 4
      {"point (1,1) counts like the others", {100, 1, 2, 3}, 4, 1, M, 0, 0, 1, 100, 26.5f, 42.44115f},
      {"-9999 is missing", {1, -9999, 3}, 3, 1, M, 0, 1, 1, 3, 2, 1},
      {"above 1E24 either sign", {1, 2E24f, -3E24f, 3}, 4, 1, M, 0, 2, 1, 3, 2, 1},
      {"1E24 itself counts", {1.0E24f, -1.0E24f}, 2, 1, M, 0, 0, -1.0E24f, 1.0E24f, 0, -1},
      {"the missing value and its negative", {4, M, -M, 6}, 4, 1, M, 0, 2, 4, 6, 5, 1},
      {"another missing value", {4, 9.8E25f, 6}, 3, 1, 9.8E25f, 0, 1, 4, 6, 5, 1},
      {"NaN and infinities", {2, kNaN, kInf, -kInf, 4}, 5, 1, M, 0, 3, 2, 4, 3, 1},
      {"exactly constant", {5, 5, 5}, 3, 1, M, 0, 0, 5, 5, 5, 1.0E-15f},
      {"constant zero", {0, 0, 0}, 3, 1, M, 0, 0, 0, 0, 0, 1.0E-15f},
      {"nearly constant", {5.0f, 5.00001f}, 2, 1, M, 998, 0, 5.0f, 5.00001f, 5.000005f, 0},
      {"one valid value", {5, -9999}, 2, 1, M, 999, 1, 5, 5, 0, 0},
      {"all missing", {M, M, M, M, M, M}, 3, 2, M, 999, 6, 1.0E30f, -1.0E30f, 0, 0},
      {"no rows", {1, 2}, 2, 0, M, 999, 0, 1.0E30f, -1.0E30f, 0, 0},
      // 9, 1, 2, 3, 4, 5: mean 4, squared deviations 40 over 6
      {"rows then columns", {9, 1, 2, 3, 4, 5}, 3, 2, M, 0, 0, 1, 9, 4, 2.581989f},
  };
  for (const Case& c : cases) {
    const GridStats s = GDSTAT(c.g.data(), c.nx, c.ny, c.missing);
    EXPECT_EQ(s.status, c.status) << c.what;
    EXPECT_EQ(s.nmiss, c.nmiss) << c.what;
    EXPECT_EQ(s.vmin, c.vmin) << c.what;
    EXPECT_EQ(s.vmax, c.vmax) << c.what;
    EXPECT_FLOAT_EQ(s.mean, c.mean) << c.what;
    if (c.sdev >= 0) {
      EXPECT_FLOAT_EQ(s.sdev, c.sdev) << c.what;
    }
  }
}

struct DumpFixture : ::testing::Test {
  zvtest::ProgDir pd;
  void SetUp() override {
    data_reset_run();
    GRIDHDR = {};
    FILINF = {};
    GRIDHDR.IMODEL = "SYNA";
    GRIDHDR.LEVEL = " 500";
    GRIDHDR.LAYER[0] = " 850";
    GRIDHDR.LAYER[1] = " 700";
    GRIDHDR.FHR = 12;
    GRIDHDR.FHRS[0] = 6;
    GRIDHDR.FHRS[1] = 18;
    FILINF.CURFIL = "MODEL\\26121200.SYN";
    FILINF.IRUNYR = 2026;
    FILINF.IRUNMO = 12;
    FILINF.IRUNDY = 12;
    FILINF.IRUNHR = 0;
  }
  void TearDown() override {
    data_reset_run();
    GRIDHDR = {};
    FILINF = {};
  }
  void dump(const std::vector<float>& g, int nx, int ny) {
    const std::vector<Item> items = {Item("DUMP"), Item("TEMP"), Item("500")};
    FILDMP(g.data(), nx, ny, items, "   ", 3, 1);
  }
};

TEST_F(DumpFixture, BlockLayout) {
  std::vector<float> g = {1, 2, 3, 4, 5, 6, 7, -0.5f, 273.16f};
  FILINF.NUMFIL = 1;
  dump(g, 3, 3);
  const auto l = lines_of(pd.read_text("GRIDS.OUT"));
  ASSERT_EQ(l.size(), 6u);
  EXPECT_EQ(l[0], " SYNA:LVL= 500:LYR= 850/ 700:FHR= 12 :FHRS=  6/ 18::FIL1=MODEL\\26121200.SYN    ");
  EXPECT_EQ(l[1], " 2026/12/12/ 0--DUMP TEMP 500  ");
  // TIMOPT 0: the line ends after the first hour.
  EXPECT_EQ(l[2], " NX,NY,PARAM,LV1,LV2,HR1,HR2=    3    3  TEMP  500        12");
  EXPECT_EQ(l[3], "     1.00000     2.00000     3.00000     4.00000     5.00000     6.00000     7.00000");
  EXPECT_EQ(l[4], "    -0.50000   273.16000");
  EXPECT_EQ(l[5], " ----END GRID----");
}

TEST_F(DumpFixture, HoursLayersFileLetterAndAppend) {
  pd.write_text("GRIDS.OUT", "left from an earlier run\n");
  GRIDHDR.TIMOPT = 4;
  GRIDHDR.LYROPT = 4;
  FILINF.NUMFIL = 11;
  dump({1, 2}, 2, 1);
  GRIDHDR.TIMOPT = 1;
  GRIDHDR.LYROPT = 2;
  dump({3, 4}, 2, 1);
  const auto l = lines_of(pd.read_text("GRIDS.OUT"));
  ASSERT_EQ(l.size(), 10u);  // the old content is gone, both blocks kept
  EXPECT_NE(l[0].find("::FILB="), std::string::npos);
  EXPECT_EQ(l[2], " NX,NY,PARAM,LV1,LV2,HR1,HR2=    2    1  TEMP  850  700    6   18");
  EXPECT_EQ(l[7], " NX,NY,PARAM,LV1,LV2,HR1,HR2=    2    1  TEMP  700         6");
  EXPECT_EQ(l[9], " ----END GRID----");
}

// The heading of a grid computed by a word longer than four characters
// keeps its first four, so the levels and hours stay in their columns
// (2I5, 1X, 3(1X, A4), 2I5 after the "=").
TEST_F(DumpFixture, LongNamesKeepTheLevelsAndHoursInTheirColumns) {
  GRIDHDR.TIMOPT = 4;
  GRIDHDR.LYROPT = 4;
  const std::vector<Item> items = {Item("SHRVCT03U"), Item("DUMP")};
  for (const char* name : {"SHRVCT03U", "PWATER", "LAPSP", "MWNDHU", "FNADVTA", "INVLSI", "TEMP", "UV"}) {
    const std::vector<float> g = {1, 2};
    FILDMP(g.data(), 2, 1, items, "  ", 2, std::string_view(name));
  }
  const auto l = lines_of(pd.read_text("GRIDS.OUT"));
  ASSERT_EQ(l.size(), 8u * 5u);
  const char* want[] = {"SHRV", "PWAT", "LAPS", "MWND", "FNAD", "INVL", "TEMP", "UV  "};
  for (std::size_t b = 0; b < 8; ++b) {
    EXPECT_EQ(l[b * 5 + 2],
              std::string(" NX,NY,PARAM,LV1,LV2,HR1,HR2=    2    1  ") + want[b] + "  850  700    6   18");
  }
}

// Values that are not numbers never come back from a stored grid.
TEST(StoredGrids, NonFiniteValuesReadBackAsMissing) {
  zvtest::ProgDir d;
  std::vector<unsigned char> rec(4 + 16 + 4);
  le::put_i32(rec.data(), 16);
  const float vals[] = {1.0f, kNaN, kInf, -kInf};
  for (int i = 0; i < 4; ++i) le::put_f32(rec.data() + 4 + 4 * i, vals[i]);
  le::put_i32(rec.data() + 20, 16);
  d.write_bytes("STOS03", rec);
  std::vector<float> stack(8, 0.0f);
  ASSERT_EQ(READSTORAGEFILE(stack.data(), 2, 2, 1, 1, 3), 0);
  // Column order on file: (1,1) (1,2) (2,1) (2,2).
  EXPECT_EQ(stack[4], 1.0f);
  EXPECT_EQ(stack[6], M);
  EXPECT_EQ(stack[5], M);
  EXPECT_EQ(stack[7], M);
}

}  // namespace
