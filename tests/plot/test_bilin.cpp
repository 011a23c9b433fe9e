// Cubic convolution at grid positions: linear fields, edges, missing values
// and an independent Catmull-Rom bicubic.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "plot/regrid/bilin.h"

using namespace zv;

namespace {

struct Grid {
  int nx, ny;
  std::vector<float> v;
  float& at(int i, int j) { return v[static_cast<std::size_t>(j - 1) * nx + (i - 1)]; }
};

template <class F>
Grid make(int nx, int ny, F f) {
  Grid g{nx, ny, std::vector<float>(static_cast<std::size_t>(nx) * ny)};
  for (int j = 1; j <= ny; ++j)
    for (int i = 1; i <= nx; ++i) g.at(i, j) = static_cast<float>(f(i, j));
  return g;
}

float bilin(const Grid& g, float x, float y) {
  float r = -1;
  BILIN(g.v.data(), g.nx, g.ny, x, y, r);
  return r;
}

double linear(double x, double y) { return 3 * x + 2 * y; }

// Catmull-Rom: the cubic through p1, p2 with tangents (p2 - p0)/2, (p3 - p1)/2
// (Hermite form), applied along x and then along y.
double hermite(double p0, double p1, double p2, double p3, double t) {
  const double m1 = (p2 - p0) / 2, m2 = (p3 - p1) / 2;
  const double t2 = t * t, t3 = t2 * t;
  return (2 * t3 - 3 * t2 + 1) * p1 + (t3 - 2 * t2 + t) * m1 + (-2 * t3 + 3 * t2) * p2 +
         (t3 - t2) * m2;
}

}  // namespace

TEST(Bilin, LinearFieldIsReproduced) {
  Grid g = make(12, 15, linear);
  struct Case {
    float x, y;
    double want;
  };
  const Case cases[] = {
      {4.25f, 7.5f, 27.75},  // inside
      {5, 6, 27},            // a grid point
      {1.5f, 3.25f, linear(1.5, 3.25)},
      {1.5f, 14.5f, linear(1.5, 14.5)},
      {11.75f, 1.5f, linear(11.75, 1.5)},
      {12, 15, linear(12, 15)},  // the last corner
      {1, 1, linear(1, 1)},
      {0.5f, 0.5f, 2.5},  // extrapolated half a grid length
      {12.5f, 15.5f, linear(12.5, 15.5)},
      {0.25f, 8, linear(0.25, 8)},
  };
  for (const Case& c : cases) EXPECT_NEAR(bilin(g, c.x, c.y), c.want, 2e-4) << c.x << "," << c.y;
  EXPECT_EQ(bilin(g, 5, 6), g.at(5, 6));
  for (int j = 1; j <= 15; j += 7)
    for (int i = 1; i <= 12; i += 5) EXPECT_EQ(bilin(g, i, j), g.at(i, j)) << i << "," << j;
}

TEST(Bilin, PositionsOutsideGiveMissing) {
  Grid g = make(12, 15, linear);
  const float bad[][2] = {{13, 5},    {13.5f, 5}, {5, 16},      {5, 40},         {-0.5f, 5},
                          {5, -0.25f}, {-3, -3},  {1e30f, 3},   {NAN, 3},       {3, INFINITY},
                          {-1e9f, 2}};
  for (const auto& p : bad) EXPECT_EQ(bilin(g, p[0], p[1]), BILIN_MISSING) << p[0] << "," << p[1];
}

TEST(Bilin, MissingValues) {
  Grid g = make(10, 10, linear);
  // own column missing in rows j and j + 1
  g.at(4, 7) = BILIN_MISSING;
  g.at(4, 8) = BILIN_MISSING;
  EXPECT_EQ(bilin(g, 4.5f, 7.5f), BILIN_MISSING);
  // only one row missing: extrapolated from the rows beyond
  Grid h = make(10, 10, linear);
  h.at(4, 7) = BILIN_MISSING;
  EXPECT_NEAR(bilin(h, 4.5f, 7.5f), linear(4.5, 7.5), 1e-4);
  // a missing outer neighbour is extrapolated linearly
  Grid k = make(10, 10, linear);
  k.at(3, 5) = BILIN_MISSING;
  EXPECT_NEAR(bilin(k, 4.5f, 5.5f), linear(4.5, 5.5), 1e-4);
  // a NaN in the stencil never comes back
  Grid n = make(10, 10, linear);
  n.at(5, 5) = NAN;
  const float r = bilin(n, 4.5f, 4.5f);
  EXPECT_FALSE(std::isnan(r));
  // degenerate grids
  float out = 0;
  BILIN(nullptr, 10, 10, 2, 2, out);
  EXPECT_EQ(out, BILIN_MISSING);
  BILIN(g.v.data(), 0, 10, 1, 1, out);
  EXPECT_EQ(out, BILIN_MISSING);
}

TEST(Bilin, SmoothFieldIsTheCatmullRomBicubic) {
  auto f = [](double x, double y) { return std::sin(0.7 * x) * std::cos(0.45 * y) + 0.1 * x * y; };
  Grid g = make(16, 14, f);
  const float pts[][2] = {{4.3f, 5.7f}, {8.05f, 2.9f}, {12.6f, 11.2f}, {2.5f, 12.75f}, {7, 7.4f}};
  for (const auto& p : pts) {
    const int i = static_cast<int>(std::floor(p[0])), j = static_cast<int>(std::floor(p[1]));
    const double t = p[0] - i, s = p[1] - j;
    double r[4];
    for (int k = 0; k < 4; ++k) {
      const int row = j - 1 + k;
      r[k] = hermite(g.at(i - 1, row), g.at(i, row), g.at(i + 1, row), g.at(i + 2, row), t);
    }
    const double want = hermite(r[0], r[1], r[2], r[3], s);
    EXPECT_NEAR(bilin(g, p[0], p[1]), want, 1e-5) << p[0] << "," << p[1];
    // and it is not plain bilinear interpolation
    const double lin = (1 - t) * (1 - s) * g.at(i, j) + t * (1 - s) * g.at(i + 1, j) +
                       (1 - t) * s * g.at(i, j + 1) + t * s * g.at(i + 1, j + 1);
    EXPECT_GT(std::fabs(want - lin), 1e-4);
  }
}
