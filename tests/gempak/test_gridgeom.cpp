/*
 * Checks geometry in grid coordinates: where a line meets a polyline, which crossing lies nearest
 * in a search direction, and what value lies between grid points. The crossing tests use small
 * shapes whose answers can be worked out by hand. The interpolation test fills row-major grids
 * from a formula in column and row, so the expected value at a point follows from the same
 * formula. Grid positions count from 1, and a point outside the grid is expected to give -9999.
 */
#include <gtest/gtest.h>

#include <vector>

#include "gempak/gridgeom.h"

using namespace zv;

namespace {
struct Crossings {
  int n = 0, iret = 0;
  std::vector<float> x, y;
};
// The length of px is passed as the number of points, so py must be as long. The result arrays
// have room for 8 crossings, which is the upper limit for max.
Crossings lnsgin(float x1, float y1, float x2, float y2, const std::vector<float>& px,
                 const std::vector<float>& py, int max) {
  Crossings c;
  c.x.assign(8, 0.0f);
  c.y.assign(8, 0.0f);
  const float xl[2] = {x1, x2}, yl[2] = {y1, y2};
  LNSGIN(std::span<const float, 2>(xl), std::span<const float, 2>(yl), px, py,
         static_cast<int>(px.size()), max, c.n, c.x, c.y, c.iret);
  return c;
}
}  // namespace

TEST(GridGeom, LineCrossesPolyline) {
  auto c = lnsgin(0, 0, 10, 10, {0, 10}, {5, 5}, 2);
  EXPECT_EQ(c.iret, 0);
  ASSERT_EQ(c.n, 1);
  EXPECT_FLOAT_EQ(c.x[0], 5.0f);
  EXPECT_FLOAT_EQ(c.y[0], 5.0f);
  // vertical line: both values to the nearest hundredth
  c = lnsgin(2.004f, 0, 2.004f, 10, {1, 3}, {1, 2}, 2);
  ASSERT_EQ(c.n, 1);
  // The segment from (1,1) to (3,2) is at y = 1.502 where x = 2.004; rounding gives 2.00 and 1.50.
  EXPECT_FLOAT_EQ(c.x[0], 2.0f);
  EXPECT_FLOAT_EQ(c.y[0], 1.5f);
  // a segment lying on the line gives its midpoint
  c = lnsgin(0, 1, 10, 1, {2, 4}, {1, 1}, 2);
  ASSERT_EQ(c.n, 1);
  EXPECT_FLOAT_EQ(c.x[0], 3.0f);
  EXPECT_FLOAT_EQ(c.y[0], 1.0f);
  // three crossings with room for two: the first two and status 3
  c = lnsgin(0, 5, 10, 5, {1, 2, 3, 4}, {1, 9, 1, 9}, 2);
  // The zigzag passes y = 5 halfway along each segment, at x = 1.5, 2.5 and 3.5; the last one is
  // dropped.
  EXPECT_EQ(c.iret, 3);
  ASSERT_EQ(c.n, 2);
  EXPECT_FLOAT_EQ(c.x[0], 1.5f);
  EXPECT_FLOAT_EQ(c.x[1], 2.5f);
  // Status 2 with no crossings: here the polyline stays below the line, next a single point makes
  // no segment, and last there is room for none although the line is crossed at x = 1.5.
  c = lnsgin(0, 5, 10, 5, {1, 2}, {1, 2}, 2);
  EXPECT_EQ(c.iret, 2);
  EXPECT_EQ(c.n, 0);
  c = lnsgin(0, 5, 10, 5, {1}, {1}, 2);
  EXPECT_EQ(c.iret, 2);
  c = lnsgin(0, 5, 10, 5, {1, 2}, {1, 9}, 0);
  EXPECT_EQ(c.iret, 2);
}

TEST(GridGeom, NearestCrossingInTheSearchDirection) {
  // The search starts at (xs, ys) and heads for (xe, ye). Crossings behind the start don't count:
  // in the last case, from 10 towards 40, the one at 5 is passed over and 20 wins over 35. When
  // they all lie behind, as in the third case, yc holds kNoCrossing but xc is 0, so yc is the one
  // to test.
  struct Case {
    float xs, ys, xe, ye;
    std::vector<float> px, py;
    float xc, yc;
    int iret;
  } cases[] = {
      {5, 5, 0, 5, {2, 2, 8, 8}, {1, 9, 9, 1}, 2, 5, 0},
      {5, 5, 10, 5, {2, 2, 8, 8}, {1, 9, 9, 1}, 8, 5, 0},
      {5, 5, 0, 5, {8, 8}, {1, 9}, 0, kNoCrossing, 100},
      {5, 5, 5, 0, {1, 9, 9, 1}, {2, 2, 8, 8}, 5, 2, 0},
      {5, 5, 5, 10, {1, 9, 9, 1}, {2, 2, 8, 8}, 5, 8, 0},
      {5, 5, 5, 5, {1, 9}, {1, 9}, kNoCrossing, kNoCrossing, 100},
      {5, 5, 0, 5, {1, 2}, {1, 2}, kNoCrossing, kNoCrossing, 2},
      // beyond column 1000 on a 1440-column grid
      {1100, 300, 1440, 300, {1200, 1200}, {200, 400}, 1200, 300, 0},
      {1300, 300, 1, 300, {1200, 1200}, {200, 400}, 1200, 300, 0},
      // four crossings of the ray's line; the nearest in the search direction
      // comes third in polyline order
      {10, 5, 40, 5, {35, 35, 5, 5, 20, 20, 50, 50}, {1, 9, 9, 1, 1, 9, 9, 1}, 20, 5, 0},
  };
  for (const auto& c : cases) {
    float xc = 0, yc = 0;
    // A start value that no case expects, so a status left unset can't pass for success.
    int ier = -1;
    LNSGI1(c.xs, c.ys, c.xe, c.ye, static_cast<int>(c.px.size()), c.px, c.py, xc, yc, ier);
    EXPECT_EQ(ier, c.iret) << c.xs << "," << c.ys << " -> " << c.xe << "," << c.ye;
    EXPECT_FLOAT_EQ(xc, c.xc) << c.xs << "," << c.ys << " -> " << c.xe << "," << c.ye;
    EXPECT_FLOAT_EQ(yc, c.yc) << c.xs << "," << c.ys << " -> " << c.xe << "," << c.ye;
  }
}

TEST(GridGeom, BilinearInterpolation) {
  const int kx = 6, ky = 5;
  std::vector<float> cols(kx * ky), plane(kx * ky);
  for (int j = 1; j <= ky; ++j)
    for (int i = 1; i <= kx; ++i) {
      // Each point holds its own column number, so the interpolated value should equal x.
      cols[static_cast<std::size_t>((j - 1) * kx + i - 1)] = static_cast<float>(i);
      plane[static_cast<std::size_t>((j - 1) * kx + i - 1)] = 3.0f + 2.0f * i - 0.5f * j + 0.25f * i * j;
    }
  // The edges belong to the grid: (6, 5) gives 6, while 6.5 or 0.99 is outside and gives -9999,
  // still with status 0.
  struct Case {
    float x, y, want;
  } on_cols[] = {{2.5f, 3.0f, 2.5f}, {6, 5, 6}, {1, 1, 1}, {6.5f, 1, -9999.0f}, {2, 5.5f, -9999.0f},
                 {0.5f, 2, -9999.0f}, {2, 0.99f, -9999.0f}};
  for (const auto& c : on_cols) {
    float v = 0;
    int ier = -1;
    GR_INTP(1, std::span<const float>(&c.x, 1), std::span<const float>(&c.y, 1), 1, kx, ky, cols,
            std::span<float>(&v, 1), ier);
    EXPECT_EQ(ier, 0);
    EXPECT_FLOAT_EQ(v, c.want) << c.x << "," << c.y;
  }
  // a bilinear field is reproduced exactly, edges included
  std::vector<float> xs, ys;
  for (float x = 1; x <= kx; x += 0.37f)
    for (float y = 1; y <= ky; y += 0.41f) {
      xs.push_back(x);
      ys.push_back(y);
    }
  // The steps miss the far edges (x ends near 5.81 and y near 4.69), so the last corner is added
  // by hand.
  xs.push_back(kx);
  ys.push_back(ky);
  std::vector<float> v(xs.size());
  int ier = 0;
  GR_INTP(1, xs, ys, static_cast<int>(xs.size()), kx, ky, plane, v, ier);
  for (std::size_t k = 0; k < xs.size(); ++k)
    EXPECT_NEAR(v[k], 3.0f + 2.0f * xs[k] - 0.5f * ys[k] + 0.25f * xs[k] * ys[k], 1e-4f);
  // next to a missing corner: GEMPAK's -9999.0 and the fetched grids' 9.9E31
  for (float miss : {-9999.0f, 9.9e31f, 1.0e25f}) {
    std::vector<float> g = cols;
    g[static_cast<std::size_t>(2 * kx + 3)] = miss;  // column 4, row 3
    // The first point lies in a cell that has the missing value as a corner, the second right on
    // it. The third is in the cell of columns 1 and 2, untouched, and gives 1.5.
    const float px[3] = {3.5f, 4.0f, 1.5f}, py[3] = {2.5f, 3.0f, 1.5f};
    float out[3] = {};
    GR_INTP(1, px, py, 3, kx, ky, g, out, ier);
    // The result is -9999 whichever marker the grid held.
    EXPECT_EQ(out[0], -9999.0f) << miss;
    EXPECT_EQ(out[1], -9999.0f) << miss;
    EXPECT_FLOAT_EQ(out[2], 1.5f) << miss;
  }
}
