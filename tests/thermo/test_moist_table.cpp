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
#include <vector>

#include "thermo/moist_table.h"
#include "thermo/moist_table_build.h"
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

// The table the program ships (thermo/moist_roots.cpp, written by
// tools/moisttable) is the one worked out from the equation, to the bit:
// every root of every adiabat and pressure row and every row's pole.  (A
// change of the table's ranges or of the equation needs the shipped file
// written again.)
TEST(MoistTable, TheShippedTableIsTheOneWorkedOut) {
  const ShippedRoots sh = shipped_moist_roots();
  std::vector<float> roots, poles;
  int na = 0, nl = 0;
  build_moist_roots(roots, poles, na, nl);
  ASSERT_EQ(sh.na, na) << "the shipped table is out of date: run tools/moisttable thermo/moist_roots.cpp";
  ASSERT_EQ(sh.nl, nl);
  ASSERT_EQ(roots.size(), static_cast<std::size_t>(na) * static_cast<std::size_t>(nl));
  int differ = 0, finite = 0;
  for (std::size_t k = 0; k < roots.size(); ++k) {
    float s = 0;
    std::memcpy(&s, &sh.roots[k], sizeof s);
    if (std::isfinite(roots[k])) ++finite;
    if (!same_bits(s, roots[k]) && !(std::isnan(s) && std::isnan(roots[k])) && ++differ <= 5)
      ADD_FAILURE() << "adiabat " << k / static_cast<std::size_t>(nl) << " row " << k % static_cast<std::size_t>(nl)
                    << ": shipped " << s << ", worked out " << roots[k];
  }
  for (std::size_t j = 0; j < poles.size(); ++j) {
    float s = 0;
    std::memcpy(&s, &sh.poles[j], sizeof s);
    if (!same_bits(s, poles[j]) && ++differ <= 10) ADD_FAILURE() << "pole of row " << j;
  }
  EXPECT_EQ(differ, 0);
  // most of the table has roots (the cold thin air and the hot moist
  // corners have none)
  EXPECT_GT(finite, na * nl / 2);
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
