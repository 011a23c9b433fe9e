// Column interpolation, margin fill and boundary-neighbour kernels.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

#include "diagnostics/bcgrid.h"
#include "diagnostics/columns.h"
#include "support/grid_missing.h"

using namespace zv;

namespace {

using zvtest::MISS;

// One row of the VINTRP table. out_in is what the output word holds before the call, because the
// result depends on it: a word near zero counts as unset and is computed, while a word such as 7
// or -2 is kept.
struct VintrpCase {
  const char* what;
  float y1, y2, x1, x2, xt, out_in;
  float want;
};

TEST(ColumnKernels, VintrpCases) {
  // The expected values follow y1 + (xt - x1) / (x2 - x1) * (y2 - y1), with no clamping to the
  // layer. With x1 = 4 and x2 = 2, xt = 1 gives 10 + 1.5 * 10 = 25 and xt = 5 gives 10 - 0.5 * 10
  // = 5.
  const VintrpCase cases[] = {
      {"between the levels", 10, 20, 4, 2, 3, 0, 15},
      {"at level 1", 10, 20, 4, 2, 4, 0, 10},
      {"extrapolated beyond level 2", 10, 20, 4, 2, 1, 0, 25},
      {"extrapolated below level 1", 10, 20, 4, 2, 5, 0, 5},
      {"tiny output counts as unset", 10, 20, 4, 2, 3, 1.0E-21f, 15},
      {"first call wins", 10, 20, 4, 2, 3, 7, 7},
      {"negative entry is set too", 10, 20, 4, 2, 3, -2, -2},
      {"x1 not above 0 leaves it unset", 10, 20, 0, 2, 3, 0, 0},
      {"x1 negative leaves it unset", 10, 20, -1, 2, 3, 0, 0},
      {"missing y1", 1.0E25f, 20, 4, 2, 3, 0, MISS},
      {"missing y2", 10, 9.9E31f, 4, 2, 3, 0, MISS},
      {"missing target", 10, 20, 4, 2, 1.0E30f, 0, MISS},
      {"equal levels", 10, 20, 4, 4, 3, 0, MISS},
  };
  for (const auto& c : cases) {
    float out = c.out_in;
    VINTRP(&c.y1, &c.y2, &c.x1, &c.x2, &c.xt, &out, 1);
    EXPECT_FLOAT_EQ(out, c.want) << c.what;
  }
}

TEST(ColumnKernels, VintrpWholePlaneAndNothingForNBelowOne) {
  std::vector<float> y1 = {0, 0, 0}, y2 = {10, 20, 30}, x1 = {1, 1, 1}, x2 = {2, 2, 2},
                     xt = {1.5f, 1.5f, 3.0f}, out(3, 0.0f);
  // The calls with counts 0 and -4 must come before the real one: they can only show that nothing
  // is written while the output still holds its unset zeros.
  VINTRP(y1.data(), y2.data(), x1.data(), x2.data(), xt.data(), out.data(), 0);
  EXPECT_EQ(out, std::vector<float>(3, 0.0f));
  VINTRP(y1.data(), y2.data(), x1.data(), x2.data(), xt.data(), out.data(), -4);
  EXPECT_EQ(out, std::vector<float>(3, 0.0f));
  // The third point lies beyond level 2: 0 + (3 - 1) / (2 - 1) * 30 = 60.
  VINTRP(y1.data(), y2.data(), x1.data(), x2.data(), xt.data(), out.data(), 3);
  EXPECT_FLOAT_EQ(out[0], 5.0f);
  EXPECT_FLOAT_EQ(out[1], 10.0f);
  EXPECT_FLOAT_EQ(out[2], 60.0f);
  // A second pair leaves every decided point alone.
  std::vector<float> y3 = {99, 99, 99};
  // With y3 as both ends, an unset point would become 99, so 60 shows that the earlier result was
  // kept.
  VINTRP(y3.data(), y3.data(), x1.data(), x2.data(), xt.data(), out.data(), 3);
  EXPECT_FLOAT_EQ(out[2], 60.0f);
}

// The Montgomery height estimates by hand: C ((p + pt) / 2)^kappa (tht - th).
float montgomery(float z, float p, float pt, float th, float tht) {
  // The sign of tht - th sets the direction: th1 = 300 is below tht = 302 and raises the estimate,
  // th2 = 305 lowers it. For z = 3000 and p = pt = 800 the result is about 3000 + 96.1 * 2 = 3192.
  return z + 14.235005f * std::pow((p + pt) / 2.0f, 0.2857143f) * (tht - th);
}

TEST(ColumnKernels, VintsyCases) {
  const float z1 = 3000, z2 = 3100, p1 = 800, p2 = 700, th1 = 300, th2 = 305, tht = 302;
  struct Case {
    const char* what;
    float pt, out_in, want;
  };
  const float m1_800 = montgomery(z1, p1, 800, th1, tht);
  const float m2_700 = montgomery(z2, p2, 700, th2, tht);
  const float m1_750 = montgomery(z1, p1, 750, th1, tht), m2_750 = montgomery(z2, p2, 750, th2, tht);
  const float m1_775 = montgomery(z1, p1, 775, th1, tht), m2_775 = montgomery(z2, p2, 775, th2, tht);
  // Between the levels each estimate is weighted by the pressure distance to the other level. At
  // pt = 775, 25 from p1 and 75 from p2, level 1 gets 75 and level 2 gets 25. Outside the layer
  // only the nearer level's estimate counts.
  const Case cases[] = {
      {"at level 1", 800, 0, m1_800},
      {"below level 1", 850, 0, montgomery(z1, p1, 850, th1, tht)},
      {"at level 2", 700, 0, m2_700},
      {"above level 2", 650, 0, montgomery(z2, p2, 650, th2, tht)},
      {"halfway", 750, 0, (m2_750 * 50 + m1_750 * 50) / 100},
      {"nearer level 1", 775, 0, (m2_775 * 25 + m1_775 * 75) / 100},
      {"surface pressure not above 0.001", 0.001f, 0, 0},
      {"first call wins", 750, 12, 12},
      {"missing surface pressure", 1.0E30f, 0, MISS},
  };
  for (const auto& c : cases) {
    float out = c.out_in;
    VINTSY(&z1, &z2, &p1, &p2, &c.pt, &th1, &th2, tht, &out, 1);
    // The tolerance scales with the expected value; the added 1e-6 keeps it above zero for the row
    // that expects 0.
    EXPECT_NEAR(out, c.want, std::fabs(c.want) * 1e-6f + 1e-6f) << c.what;
  }
  // Levels handed upside down: between them the same weighted mean, outside
  // the nearer level's estimate.
  float out = 0;
  const float pt = 775;
  // Heights, pressures and thetas are all swapped together, so each level keeps its own values and
  // only the order changes.
  VINTSY(&z2, &z1, &p2, &p1, &pt, &th2, &th1, tht, &out, 1);
  EXPECT_NEAR(out, (m2_775 * 25 + m1_775 * 75) / 100, 1e-3f);
  out = 0;
  const float low = 850;
  VINTSY(&z2, &z1, &p2, &p1, &low, &th2, &th1, tht, &out, 1);
  EXPECT_NEAR(out, montgomery(z1, p1, 850, th1, tht), 1e-3f);
  // N < 1 changes nothing.
  out = 0;
  VINTSY(&z1, &z2, &p1, &p2, &pt, &th1, &th2, tht, &out, 0);
  EXPECT_EQ(out, 0.0f);
}

TEST(ColumnKernels, CopyWords) {
  std::vector<float> src(12);
  std::iota(src.begin(), src.end(), 1.0f);
  // A missing value in the source has to be copied like any other word.
  src[3] = 9.9E31f;
  std::vector<float> dst(12, -1.0f);
  // The number of words copied is the product of the two counts, so a zero or negative count
  // copies nothing, while 5 and 2 copy ten and leave the last two of twelve.
  COPY(src.data(), dst.data(), 0, 5);
  COPY(src.data(), dst.data(), 5, -1);
  EXPECT_EQ(dst, std::vector<float>(12, -1.0f));
  COPY(src.data(), dst.data(), 5, 2);
  for (int k = 0; k < 10; ++k) EXPECT_EQ(dst[k], src[k]) << k;
  EXPECT_EQ(dst[10], -1.0f);
  EXPECT_EQ(dst[11], -1.0f);
}

// Grid of 5 x 4, value 10 i + j (1-based), two planes (the second + 100).
std::vector<float> numbered(int nx, int ny, int nz) {
  // i runs fastest, then j, then k. The digits name the point a value came from, as long as j
  // stays below 10: 123 is (2, 3) in the second plane.
  std::vector<float> a;
  for (int k = 0; k < nz; ++k)
    for (int j = 1; j <= ny; ++j)
      for (int i = 1; i <= nx; ++i) a.push_back(static_cast<float>(100 * k + 10 * i + j));
  return a;
}

TEST(ColumnKernels, FillitRingAndCorners) {
  const int nx = 5, ny = 4;
  auto a = numbered(nx, ny, 2);
  // The last four arguments are the window, i 2..4 and j 2..3, which leaves a ring one point wide
  // to fill in each plane.
  FILLIT(a.data(), nx, ny, 2, nx, ny, 2, 4, 2, 3);
  auto at = [&](int i, int j, int k) { return a[(k * ny + (j - 1)) * nx + (i - 1)]; };
  for (int k = 0; k < 2; ++k) {
    const float b = 100.0f * k;
    // interior untouched
    for (int j = 2; j <= 3; ++j)
      for (int i = 2; i <= 4; ++i) EXPECT_EQ(at(i, j, k), b + 10 * i + j);
    // sides from the window's edge columns and rows
    EXPECT_EQ(at(1, 2, k), b + 22);
    EXPECT_EQ(at(5, 3, k), b + 43);
    EXPECT_EQ(at(3, 1, k), b + 32);
    EXPECT_EQ(at(3, 4, k), b + 33);
    // corners from the window's corners
    EXPECT_EQ(at(1, 1, k), b + 22);
    // A corner takes the diagonally adjacent window corner: (5, 1) gets the 42 of (4, 2).
    EXPECT_EQ(at(5, 1, k), b + 42);
    EXPECT_EQ(at(1, 4, k), b + 23);
    EXPECT_EQ(at(5, 4, k), b + 43);
  }
}

TEST(ColumnKernels, FillitLeavesGridsAloneWhenNothingToFill) {
  const int nx = 5, ny = 4;
  const auto orig = numbered(nx, ny, 1);
  struct Case {
    const char* what;
    int nz, i1, i2, j1, j2;
  };
  // A window that is empty (i1 = 4 above i2 = 2) or reaches past the grid (i2 = 7 with nx = 5)
  // must leave the array unchanged, not be clipped and filled.
  const Case cases[] = {
      {"window is the whole grid", 1, 1, 5, 1, 4},
      {"no planes", 0, 2, 4, 2, 3},
      {"negative planes", -1, 2, 4, 2, 3},
      {"empty window", 1, 4, 2, 2, 3},
      {"window beyond the grid", 1, 2, 7, 2, 3},
  };
  for (const auto& c : cases) {
    auto a = orig;
    FILLIT(a.data(), nx, ny, c.nz, nx, ny, c.i1, c.i2, c.j1, c.j2);
    EXPECT_EQ(a, orig) << c.what;
  }
  // Missing values are copied as they are.
  auto a = orig;
  // Point (2, 2) is the window corner that feeds (1, 1), so its missing value must turn up in
  // a[0].
  a[1 * nx + 1] = 9.9E31f;  // (2, 2)
  FILLIT(a.data(), nx, ny, 1, nx, ny, 2, 4, 2, 3);
  EXPECT_EQ(a[0], 9.9E31f);
}

TEST(BoundaryNeighbours, Cases) {
  struct Case {
    int i, ilo, ihi, ip, im;
    float w;
  };
  // ip and im are i + 1 and i - 1 held within ilo..ihi, and w is 1 / (ip - im): 0.5 inside, 1 at
  // an end. A range of one point gives w = 0 rather than a division by zero.
  const Case cases[] = {
      {1, 1, 10, 2, 1, 1.0f}, {5, 1, 10, 6, 4, 0.5f}, {10, 1, 10, 10, 9, 1.0f},
      {1, 1, 2, 2, 1, 1.0f},  {2, 1, 2, 2, 1, 1.0f},  {1, 1, 1, 1, 1, 0.0f},
      {7, 7, 7, 7, 7, 0.0f},
  };
  for (const auto& c : cases) {
    // No case expects -9, so an output that BCGRID failed to set would show up.
    int ip = -9, im = -9;
    float w = -9;
    BCGRID(c.i, c.ilo, c.ihi, ip, im, w);
    EXPECT_EQ(ip, c.ip) << c.i << " in " << c.ilo << ".." << c.ihi;
    EXPECT_EQ(im, c.im) << c.i << " in " << c.ilo << ".." << c.ihi;
    EXPECT_EQ(w, c.w) << c.i << " in " << c.ilo << ".." << c.ihi;
  }
}

}  // namespace
