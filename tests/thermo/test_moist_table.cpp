// The saturated adiabat of the grid kernels: inside a MoistTableScope TSA
// answers exactly what its twelve halvings answer, over the whole range the
// analyses pass it (Celsius and kelvin adiabats, 10 to 1100 hPa and beyond),
// and the scope is per thread and restored on leaving.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <thread>

#include "thermo/moist_table.h"
#include "thermo/qdxfunctions.h"

using namespace zv;

namespace {

bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(MoistTable, TableAnswersTheHalvingsBitForBit) {
  std::mt19937 rng(11);
  struct Range {
    float os0, os1, p0, p1;
  };
  // Celsius adiabats of the troposphere, warm tropical and very cold ones,
  // kelvin adiabats, the table's pressure edges and pressures outside it.
  const Range ranges[] = {{-40.0f, 120.0f, 100.0f, 1050.0f}, {-100.0f, 219.0f, 5.0f, 1200.0f},
                          {220.0f, 500.0f, 10.0f, 1100.0f},  {0.0f, 60.0f, 9.0f, 12.0f},
                          {0.0f, 60.0f, 1090.0f, 1110.0f}};
  const MoistTableScope scope;
  int differ = 0, n = 0;
  for (const Range& r : ranges) {
    std::uniform_real_distribution<float> os(r.os0, r.os1), p(r.p0, r.p1);
    for (int k = 0; k < 40000; ++k, ++n) {
      const float o = os(rng), pp = p(rng);
      const float want = tsa_halvings(o, pp), got = TSA(o, pp);
      if (!same_bits(want, got) && ++differ <= 5) ADD_FAILURE() << "os " << o << " p " << pp << ": " << got << " for " << want;
    }
  }
  // Whole-hPa pressures along one adiabat, as the LFC search steps them.
  for (float pp = 1000.0f; pp > 100.0f; pp -= 1.0f, ++n)
    if (!same_bits(tsa_halvings(22.5f, pp), TSA(22.5f, pp))) ++differ;
  EXPECT_EQ(differ, 0) << "of " << n;
}

// The table's near value lies within 0.035 K of TSA's answer (also in the
// cold thin air, where the halvings stop at their lowest end), TSA is left
// out only where its answer is below the temperature given, and the
// layer bound is at least the near value at every pressure of the layer,
// where the near value always answers.
TEST(MoistTable, NearValueAndItsLayerBound) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> os(-60.0f, 200.0f), p(11.0f, 1090.0f), u(0.0f, 1.0f);
  const MoistTableScope scope;
  int far = 0, unbounded = 0, bounded = 0;
  for (int k = 0; k < 20000; ++k) {
    const float o = os(rng), a = p(rng), b = p(rng);
    const float lo = std::min(a, b), hi = std::max(a, b);
    const float near = tsa_near(o, lo);
    const float exact = tsa_halvings(o, lo);
    if (!std::isnan(near) && std::fabs(near - exact) > 0.035f) ++far;
    // Leaving TSA out only where its answer is below the temperature given,
    // and giving TSA's own answer everywhere else.
    const float te = exact + (u(rng) - 0.5f);
    bool colder = false;
    const float got = tsa_unless_colder(o, lo, te, colder);
    if (colder ? !(exact < te) : !same_bits(got, exact)) ++far;
    const float top = tsa_near_highest(o, lo, hi, std::log(hi));
    if (std::isnan(top)) continue;
    ++bounded;
    for (int s = 0; s < 8; ++s) {
      const float q = lo + u(rng) * (hi - lo);
      const float v = tsa_near(o, q);
      if (std::isnan(v) || v > top) ++unbounded;
    }
    if (std::isnan(tsa_near(o, hi)) || tsa_near(o, hi) > top || tsa_near(o, lo) > top) ++unbounded;
  }
  EXPECT_EQ(far, 0);
  EXPECT_EQ(unbounded, 0);
  EXPECT_GT(bounded, 15000);
}

TEST(MoistTable, ScopeIsPerThreadAndRestored) {
  EXPECT_FALSE(moist_table_active());
  {
    const MoistTableScope outer;
    EXPECT_TRUE(moist_table_active());
    {
      const MoistTableScope inner;
      EXPECT_TRUE(moist_table_active());
    }
    EXPECT_TRUE(moist_table_active());
    bool other = true;
    std::thread([&] { other = moist_table_active(); }).join();
    EXPECT_FALSE(other);
  }
  EXPECT_FALSE(moist_table_active());
}

}  // namespace
