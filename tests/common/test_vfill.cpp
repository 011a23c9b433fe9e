// Gap filling of level-by-point grids: profiles linear in ln p, levels linear
// in the point index, gaps without an interpolation left missing.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/lvltim.h"
#include "common/vfill.h"

using namespace zv;

namespace {

constexpr float M = 9.9E31f;

// Sets the level list for one test and puts the old one and an empty table
// back afterwards.
class VfillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    keep_ = LVLTIM;
    vfill_forget_table();
  }
  void TearDown() override {
    LVLTIM = keep_;
    vfill_forget_table();
  }
  static void levels(std::initializer_list<const char*> codes) {
    LVLTIM.NLVL = 0;
    for (const char* c : codes) LVLTIM.LVL[LVLTIM.NLVL++] = Name4(c);
  }
  LvlTimBlock keep_;
};

TEST_F(VfillTest, GapBetween850And500LiesOnTheLogPressureLine) {
  levels({" 850", " 700", " 500"});
  std::vector<float> g = {10.0f, M, -20.0f};
  VFILL(g.data(), 1, 3);
  const double want = 10.0 + (-20.0 - 10.0) * std::log(850.0 / 700.0) / std::log(850.0 / 500.0);
  EXPECT_NEAR(g[1], want, 1e-5);
  // Not the line in p.
  EXPECT_GT(std::fabs(g[1] - (10.0 + (-30.0) * 150.0 / 350.0)), 0.5);
}

TEST_F(VfillTest, ProfilesThatCannotBeInterpolatedStayAsTheyAre) {
  levels({"1000", " 850", " 700", " 500"});
  struct Case {
    std::vector<float> in;
  };
  const Case cases[] = {{{M, 4.0f, M, M}}, {{M, M, M, M}}, {{3.0f, M, M, M}}, {{M, M, M, 9.0f}}};
  for (const Case& c : cases) {
    std::vector<float> g = c.in;
    VFILL(g.data(), 1, 4);
    EXPECT_EQ(g, c.in);
  }
}

TEST_F(VfillTest, SinglePointGridUsesOnlyTheProfilePass) {
  levels({"1000", " 900", " 800", " 700", " 600"});
  std::vector<float> g = {M, 1.0f, M, M, 4.0f};
  VFILL(g.data(), 1, 5);
  EXPECT_EQ(g[0], M);  // below the first present level
  const double z1 = std::log(900.0), z4 = std::log(600.0);
  for (int k : {2, 3}) {
    const double zk = std::log(1000.0 - 100.0 * k);
    EXPECT_NEAR(g[static_cast<std::size_t>(k)], 1.0 + 3.0 * (z1 - zk) / (z1 - z4), 1e-5) << k;
  }
}

TEST_F(VfillTest, LevelPassFillsBetweenPresentPointsOnly) {
  levels({" 850", " 700"});
  // 5 points by 2 levels; level 2 is missing in every profile but has
  // values at points 1 and 4 (0-based): filled linearly between them.
  std::vector<float> g = {1, 2, 3, 4, 5, M, 10, M, M, 40};
  VFILL(g.data(), 5, 2);
  EXPECT_EQ(g[5], M);
  EXPECT_FLOAT_EQ(g[6], 10.0f);
  EXPECT_FLOAT_EQ(g[7], 20.0f);
  EXPECT_FLOAT_EQ(g[8], 30.0f);
  EXPECT_FLOAT_EQ(g[9], 40.0f);
  EXPECT_FLOAT_EQ(g[0], 1.0f);
}

TEST_F(VfillTest, NonNumericCodesCountByListPosition) {
  levels({" SFC", "1000", " 850"});
  const std::vector<double> z = vfill_level_coordinates();
  ASSERT_EQ(z.size(), 3u);
  EXPECT_DOUBLE_EQ(z[0], 1.0);
  EXPECT_DOUBLE_EQ(z[1], std::log(1000.0));
  EXPECT_DOUBLE_EQ(z[2], std::log(850.0));
}

TEST_F(VfillTest, WithoutALevelTableAGapStaysMissing) {
  LVLTIM.NLVL = 0;
  std::vector<float> g = {1.0f, M, 3.0f};
  VFILL(g.data(), 1, 3);
  EXPECT_EQ(g[1], M);  // never 0
  // The table of the last list stands while no list is current.
  levels({" 900", " 800", " 700"});
  VFILL(g.data(), 1, 3);
  g[1] = M;
  LVLTIM.NLVL = 0;
  VFILL(g.data(), 1, 3);
  EXPECT_NEAR(g[1], 1.0 + 2.0 * std::log(900.0 / 800.0) / std::log(900.0 / 700.0), 1e-5);
}

}  // namespace
