// The contour tracer's geometry against an independent marching-squares
// reference: the crossing points of every level, each used exactly once,
// lines closed or ending at the border or at missing data, and the saddle
// rule.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <vector>

#include "display/ctour.h"
#include "display/tracer.h"

namespace {

using zv::trace_level;
using zv::TraceResult;

constexpr float MISS = 9.9E31f;

// Reference: every edge whose two ends are valid and lie on either side of L
// (one at or above it, the other below), with the crossing point by linear
// interpolation, keyed by its position.
struct RefPoint {
  double x, y;
};
std::vector<RefPoint> reference_crossings(const std::vector<float>& g, int nx, int ny, double L) {
  std::vector<RefPoint> out;
  auto v = [&](int i, int j) { return static_cast<double>(g[(j - 1) * nx + (i - 1)]); };
  auto ok = [&](int i, int j) { return g[(j - 1) * nx + (i - 1)] < MISS; };
  for (int j = 1; j <= ny; ++j)
    for (int i = 1; i <= nx; ++i) {
      if (!ok(i, j)) continue;
      if (i < nx && ok(i + 1, j)) {
        const double a = v(i, j), b = v(i + 1, j);
        if ((a >= L) != (b >= L)) out.push_back({i + (L - a) / (b - a), double(j)});
      }
      if (j < ny && ok(i, j + 1)) {
        const double a = v(i, j), b = v(i, j + 1);
        if ((a >= L) != (b >= L)) out.push_back({double(i), j + (L - a) / (b - a)});
      }
    }
  return out;
}

bool on_border(float x, float y, int nx, int ny) {
  const bool vert = std::floor(x) == x, horiz = std::floor(y) == y;
  return (vert && (x == 1 || x == nx)) || (horiz && (y == 1 || y == ny));
}

// The point lies on an edge of a cell that has a missing corner.
bool near_missing(const std::vector<float>& g, int nx, int ny, float x, float y) {
  const int i0 = static_cast<int>(std::floor(x)), j0 = static_cast<int>(std::floor(y));
  for (int j = j0 - 1; j <= j0 + 1; ++j)
    for (int i = i0 - 1; i <= i0 + 1; ++i)
      if (i >= 1 && i <= nx && j >= 1 && j <= ny && !(g[(j - 1) * nx + (i - 1)] < MISS)) return true;
  return false;
}

void check_level(const std::vector<float>& g, int nx, int ny, double L, bool missing_allowed) {
  SCOPED_TRACE(L);
  const TraceResult r = trace_level(g.data(), nx, ny, L, 1e-9, MISS, 500);
  std::vector<RefPoint> ref = reference_crossings(g, nx, ny, L);
  if (ref.size() < 3) {
    EXPECT_TRUE(r.skipped);
    return;
  }
  EXPECT_EQ(r.crossed, static_cast<int>(ref.size()));
  std::vector<int> used(ref.size(), 0);
  auto find = [&](float x, float y) {
    for (size_t k = 0; k < ref.size(); ++k)
      if (std::fabs(ref[k].x - x) < 1e-4 && std::fabs(ref[k].y - y) < 1e-4) return static_cast<int>(k);
    return -1;
  };
  for (const zv::TracedLine& ln : r.lines) {
    size_t n = ln.x.size();
    ASSERT_GE(n, 1u);
    if (ln.returned) {
      ASSERT_GE(n, 2u);
      --n;  // the closing point repeats the start
    }
    // A continued piece starts on the last point of the piece before it.
    for (size_t k = ln.continues ? 1 : 0; k < n; ++k) {
      const int idx = find(ln.x[k], ln.y[k]);
      ASSERT_GE(idx, 0) << "point " << ln.x[k] << "," << ln.y[k] << " is no crossing";
      ++used[idx];
    }
  }
  // Whole lines (pieces joined): closed lines come back to their start, open
  // lines end at the border or next to missing data.
  for (const zv::TracedLine& ln : zv::join_pieces(r.lines)) {
    if (ln.returned) {
      EXPECT_FLOAT_EQ(ln.x.front(), ln.x.back());
      EXPECT_FLOAT_EQ(ln.y.front(), ln.y.back());
      continue;
    }
    for (size_t k : {size_t(0), ln.x.size() - 1}) {
      if (ln.closed_start && k == 0 && missing_allowed) continue;
      const bool ok = on_border(ln.x[k], ln.y[k], nx, ny) ||
                      (missing_allowed && near_missing(g, nx, ny, ln.x[k], ln.y[k]));
      EXPECT_TRUE(ok) << "line end " << ln.x[k] << "," << ln.y[k];
    }
    if (!missing_allowed) {
      EXPECT_FALSE(ln.closed_start);
    }
  }
  // Every crossing used exactly once (with fewer than 3 left the tracer
  // stops, so at most 2 may remain unused).
  int unused = 0;
  for (size_t k = 0; k < ref.size(); ++k) {
    EXPECT_LE(used[k], 1) << ref[k].x << "," << ref[k].y;
    if (used[k] == 0) ++unused;
  }
  EXPECT_LE(unused, 2);
}

TEST(ContourTracer, AnalyticFieldMatchesReference) {
  const int nx = 41, ny = 33;
  std::vector<float> g(nx * ny);
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i)
      g[j * nx + i] = static_cast<float>(std::sin(i * 0.21) * std::cos(j * 0.17) * 10 + 0.05 * i);
  for (double L = -9.3; L < 10; L += 1.7) check_level(g, nx, ny, L, false);
}

TEST(ContourTracer, RandomFieldsMatchReference) {
  std::mt19937 rng(1234);
  std::uniform_real_distribution<float> u(0, 1);
  for (int rep = 0; rep < 6; ++rep) {
    const int nx = 12 + rep, ny = 9 + rep;
    std::vector<float> g(nx * ny);
    for (float& v : g) v = u(rng);
    for (double L : {0.21, 0.37, 0.5013, 0.66, 0.83}) check_level(g, nx, ny, L, false);
  }
}

TEST(ContourTracer, LinesEndAtHoleOfMissingData) {
  const int nx = 30, ny = 24;
  std::vector<float> g(nx * ny);
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      const double dx = i - 14.3, dy = j - 11.7;
      g[j * nx + i] = static_cast<float>(std::sqrt(dx * dx + dy * dy));
    }
  // A hole straddling some rings.
  for (int j = 9; j <= 15; ++j)
    for (int i = 18; i <= 24; ++i) g[j * nx + i] = MISS;
  for (double L : {3.5, 5.5, 7.5, 9.5}) check_level(g, nx, ny, L, true);
  // No line crosses the hole: no point inside it.
  const TraceResult r = trace_level(g.data(), nx, ny, 7.5, 1e-9, MISS, 500);
  for (const auto& ln : r.lines)
    for (size_t k = 0; k < ln.x.size(); ++k)
      EXPECT_FALSE(ln.x[k] > 19.01 && ln.x[k] < 24.99 && ln.y[k] > 10.01 && ln.y[k] < 15.99);
}

TEST(ContourTracer, ClosedRingReturnsToStart) {
  const int nx = 15, ny = 15;
  std::vector<float> g(nx * ny);
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) g[j * nx + i] = static_cast<float>(std::hypot(i - 7.2, j - 6.9));
  const TraceResult r = trace_level(g.data(), nx, ny, 3.3, 1e-9, MISS, 500);
  ASSERT_EQ(r.lines.size(), 1u);
  EXPECT_TRUE(r.lines[0].closed_start);
  EXPECT_TRUE(r.lines[0].returned);
  check_level(g, nx, ny, 3.3, false);
}

// A cone 10 x r contoured at whole multiples of 10: the levels equal grid
// values on the axes and at (3,4)-type points.  Each ring is one closed line
// through all its crossings, with no gaps at the ties.
TEST(ContourTracer, RingThroughGridValuesIsOneClosedLine) {
  const int nx = 21, ny = 21;
  std::vector<float> g(nx * ny);
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) g[j * nx + i] = 10.0f * std::round(std::hypot(i - 10.0, j - 10.0) * 1e4f) / 1e4f;
  for (double L : {20.0, 30.0, 50.0, 70.0}) {
    SCOPED_TRACE(L);
    const TraceResult r = trace_level(g.data(), nx, ny, L, 1e-9, MISS, 500);
    const auto lines = zv::join_pieces(r.lines);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].returned);
    // Every point lies on the circle of radius L/10 (linear interpolation
    // cuts chords: within a cell the error stays below a tenth of a step).
    for (size_t k = 0; k < lines[0].x.size(); ++k)
      EXPECT_NEAR(std::hypot(lines[0].x[k] - 11.0, lines[0].y[k] - 11.0), L / 10, 0.1);
  }
}

TEST(ContourTracer, LongLineSplitAt500Points) {
  const int nx = 400, ny = 3;
  std::vector<float> g(nx * ny);
  // A zig-zag level line running the whole width: 0.5 crosses every column.
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) g[j * nx + i] = static_cast<float>(j) + ((i % 2) ? 0.3f : -0.3f);
  const TraceResult r = trace_level(g.data(), nx, ny, 1.0, 1e-9, MISS, 500);
  size_t total = 0, continued = 0;
  for (std::size_t k = 0; k < r.lines.size(); ++k) {
    const auto& ln = r.lines[k];
    EXPECT_LE(ln.x.size(), 500u);
    total += ln.x.size();
    if (ln.continues) {
      ++continued;
      ASSERT_GT(k, 0u);
      // shared end point: the piece starts where the one before ended
      EXPECT_EQ(ln.x.front(), r.lines[k - 1].x.back());
      EXPECT_EQ(ln.y.front(), r.lines[k - 1].y.back());
    }
  }
  EXPECT_GT(r.lines.size(), 1u);
  EXPECT_GT(continued, 0u);
  // every crossing once, plus one shared point per continued piece
  EXPECT_EQ(static_cast<int>(total - continued), r.crossed);
  check_level(g, nx, ny, 1.0, false);
}

// A ring of radius 80 on 200 x 200 has about 640 crossings: more than one
// piece holds.  The pieces must be one walk around the ring: each continues
// the one before from its last point, and the last comes back to the start.
TEST(ContourTracer, RingLongerThanAPieceIsOneWalk) {
  const int nx = 200, ny = 200;
  std::vector<float> g(nx * ny);
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) g[j * nx + i] = static_cast<float>(std::hypot(i - 99.3, j - 100.1));
  const double L = 80.0;
  const TraceResult r = trace_level(g.data(), nx, ny, L, 1e-9, MISS, 500);
  ASSERT_GT(r.crossed, 600);
  ASSERT_EQ(r.lines.size(), 2u);
  EXPECT_FALSE(r.lines[0].continues);
  EXPECT_TRUE(r.lines[0].closed_start);
  EXPECT_EQ(r.lines[0].x.size(), 500u);
  EXPECT_TRUE(r.lines[1].continues);
  EXPECT_TRUE(r.lines[1].returned);
  EXPECT_EQ(r.lines[1].x.front(), r.lines[0].x.back());
  EXPECT_EQ(r.lines[1].y.front(), r.lines[0].y.back());
  EXPECT_EQ(r.lines[1].x.back(), r.lines[0].x.front());
  EXPECT_EQ(r.lines[1].y.back(), r.lines[0].y.front());
  // every point lies on the ring (linear interpolation error only)
  for (const auto& ln : r.lines)
    for (std::size_t k = 0; k < ln.x.size(); ++k)
      EXPECT_NEAR(std::hypot(ln.x[k] - 100.3, ln.y[k] - 101.1), L, 0.02);
  check_level(g, nx, ny, L, false);
}

TEST(ContourTracer, SaddleEnteredMovingWestLeavesNorth) {
  // Rows from the bottom (j = 1) up; the saddle cell has its lower-left
  // corner at (2, 2).
  const int nx = 4, ny = 4;
  const float rows[4][4] = {
      {0, 0, 0, 0},  // j = 1
      {0, 1, 0, 0},  // j = 2
      {0, 0, 1, 1},  // j = 3
      {1, 1, 1, 1},  // j = 4
  };
  std::vector<float> g(nx * ny);
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) g[j * nx + i] = rows[j][i];
  const TraceResult r = trace_level(g.data(), nx, ny, 0.5, 1e-9, MISS, 500);
  ASSERT_FALSE(r.lines.empty());
  const auto& ln = r.lines[0];
  // Starts on the last column between rows 3 and 2, moves west into the
  // saddle through its east edge and leaves through its north edge.
  ASSERT_GE(ln.x.size(), 3u);
  EXPECT_FLOAT_EQ(ln.x[0], 4);
  EXPECT_FLOAT_EQ(ln.x[1], 3);
  EXPECT_FLOAT_EQ(ln.y[2], 3);
  EXPECT_GT(ln.x[2], 2);
  EXPECT_LT(ln.x[2], 3);
}

TEST(ContourTracer, FewerThanThreeCrossingsSkipped) {
  std::vector<float> g{0, 0, 0, 1};  // 2 by 2: two crossed edges
  const TraceResult r = trace_level(g.data(), 2, 2, 0.5, 1e-9, MISS, 500);
  EXPECT_TRUE(r.skipped);
  EXPECT_TRUE(r.lines.empty());
}

}  // namespace
