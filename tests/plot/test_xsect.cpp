// Section sampling into the section plane and the left label column and
// bottom label row, on analytic grids and hand-made planes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/cstmap.h"
#include "common/runlog.h"
#include "plot/regrid/bilin.h"
#include "plot/regrid/xsect.h"
#include "support/progdir.h"

using namespace zv;

namespace {

constexpr float MISS = 9.9e31f;

float& at(std::vector<float>& x, int n, int i, int j) {
  return x[static_cast<std::size_t>((j - 1) * n + (i - 1))];
}

// Grid value 100 i + j at grid point (i, j): linear, so any interpolation
// reproduces it.
std::vector<float> ramp(int nx, int ny) {
  std::vector<float> g(static_cast<std::size_t>(nx * ny));
  for (int j = 1; j <= ny; ++j)
    for (int i = 1; i <= nx; ++i) g[static_cast<std::size_t>((j - 1) * nx + i - 1)] = 100.0f * i + j;
  return g;
}

TEST(SectionSampling, PointsAreCentredInTheRow) {
  CSTMAP = CstMapBlock{};
  const auto g = ramp(60, 40);
  struct Case {
    int n, m, first_col, last_col;
  };
  for (const Case c : {Case{51, 50, 2, 51}, Case{30, 26, 4, 29}, Case{10, 12, 2, 10}}) {
    SCOPED_TRACE(c.n);
    std::vector<float> xi, yj;
    for (int k = 1; k <= c.m; ++k) {
      xi.push_back(5.0f + 0.5f * k);
      yj.push_back(10.25f);
    }
    std::vector<float> plane(1000, MISS);
    XSCOUT(g, 60, 40, xi, yj, c.n, c.m, 1, c.m, 3, plane);
    for (int col = 1; col <= c.n; ++col) {
      const float v = at(plane, c.n, col, 4);
      if (col < c.first_col || col > c.last_col) {
        EXPECT_EQ(v, MISS) << col;
      } else {
        const int k = col - c.first_col + 1;
        EXPECT_NEAR(v, 100.0f * xi[k - 1] + 10.25f, 1e-2) << col;
      }
    }
    // Other rows are untouched.
    for (int col = 1; col <= c.n; ++col) EXPECT_EQ(at(plane, c.n, col, 1), MISS);
  }
}

TEST(SectionSampling, CustomMapTakesTheGridPointAndBilinElsewhere) {
  const auto g = ramp(30, 20);
  const std::vector<float> xi = {12.9f}, yj = {7.2f};
  std::vector<float> plane(1000, MISS);
  CSTMAP.LCSTMAP = true;
  XSCOUT(g, 30, 20, xi, yj, 3, 1, 1, 1, 1, plane);
  EXPECT_EQ(at(plane, 3, 3, 2), 100.0f * 12 + 7);
  CSTMAP.LCSTMAP = false;
  XSCOUT(g, 30, 20, xi, yj, 3, 1, 1, 1, 1, plane);
  float want = 0;
  BILIN(g.data(), 30, 20, 12.9f, 7.2f, want);
  EXPECT_EQ(at(plane, 3, 3, 2), want);
  // Off the grid: missing.
  const std::vector<float> far = {-50.0f};
  XSCOUT(g, 30, 20, far, far, 3, 1, 1, 1, 1, plane);
  EXPECT_EQ(at(plane, 3, 3, 2), MISS);
  // Rows past the plane are never written.
  std::vector<float> small(20, MISS);
  XSCOUT(g, 30, 20, xi, yj, 3, 1, 1, 1, 50, small);
  for (float v : small) EXPECT_EQ(v, MISS);
}

TEST(SectionLabels, LeftColumn) {
  zvtest::ProgDir pd;
  runlog_open(pd.at("ZORVANTIX.LOG"));
  const int n = 30, m = 26, nl = 4;  // LPT 3
  std::vector<float> x(1000, MISS);
  at(x, n, 4, 2) = 1.0f;   // first point valid
  at(x, n, 9, 2) = 2.0f;
  at(x, n, 6, 3) = 3.0f;   // first data column missing, the third valid
  at(x, n, 7, 3) = 4.0f;
  at(x, n, 5, 1) = 7.0f;   // row 1 untouched
  XLFTCL(x, n, m, nl);
  EXPECT_EQ(at(x, n, 3, 2), 1.0f);
  EXPECT_EQ(at(x, n, 3, 3), 3.0f);
  EXPECT_EQ(at(x, n, 3, 4), MISS);  // all-missing row unchanged
  EXPECT_EQ(at(x, n, 5, 1), 7.0f);
  for (int j = 2; j <= nl; ++j)
    for (int i = 4; i <= n; ++i) EXPECT_EQ(at(x, n, i, j), MISS) << i << "," << j;
  // N 51, M 50: LPT 1.  NL 1: nothing changes.
  std::vector<float> y(1000, MISS);
  at(y, 51, 2, 2) = 5.0f;
  XLFTCL(y, 51, 50, 2);
  EXPECT_EQ(at(y, 51, 1, 2), 5.0f);
  std::vector<float> z(1000, 1.0f);
  XLFTCL(z, 10, 5, 1);
  for (float v : z) EXPECT_EQ(v, 1.0f);
  runlog_close();
  const std::string log = pd.read_text("ZORVANTIX.LOG");
  EXPECT_NE(log.find("xlftcl: LPT = 3"), std::string::npos);
  EXPECT_NE(log.find("xlftcl: LPT = 1"), std::string::npos);
}

TEST(SectionLabels, BottomRow) {
  const int n = 6, nl = 4;
  std::vector<float> x(1000, MISS);
  at(x, n, 1, 1) = 8.0f;
  at(x, n, 2, 2) = 1.0f;
  at(x, n, 2, 3) = 2.0f;
  at(x, n, 3, 4) = 3.0f;   // lowest valid in the top row
  at(x, n, 4, 1) = 6.0f;   // all-missing column keeps its bottom value
  XBTMRW(x, n, 4, nl);
  EXPECT_EQ(at(x, n, 1, 1), MISS);
  EXPECT_EQ(at(x, n, 2, 1), 1.0f);
  EXPECT_EQ(at(x, n, 3, 1), 3.0f);
  EXPECT_EQ(at(x, n, 4, 1), 6.0f);
  EXPECT_EQ(at(x, n, 5, 1), MISS);
  for (int j = 2; j <= nl; ++j)
    for (int i = 1; i <= n; ++i) EXPECT_EQ(at(x, n, i, j), MISS);
  // NL 1: only the corner is cleared.
  std::vector<float> y(1000, 1.0f);
  XBTMRW(y, 10, 5, 1);
  EXPECT_EQ(y[0], MISS);
  for (std::size_t k = 1; k < y.size(); ++k) EXPECT_EQ(y[k], 1.0f);
}

}  // namespace
