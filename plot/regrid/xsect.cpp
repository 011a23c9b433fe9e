// Section sampling (XSCOUT) and the label column and row (XLFTCL, XBTMRW).
#include "plot/regrid/xsect.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "common/cstmap.h"
#include "common/missing.h"
#include "common/runlog.h"
#include "plot/regrid/bilin.h"

namespace zv {

namespace {

constexpr float MISSING = RMISSD;
constexpr float MISSING_ABOVE = 1.0e25f;

// Index of element (i, j) of an n-column plane, or -1 outside the span.
long long at(std::span<const float> x, int n, int i, int j) {
  // There is no test of i against n: a larger i would land in the next row, so callers keep i
  // within the row themselves.
  if (i < 1 || j < 1 || n < 1) return -1;
  const long long k = static_cast<long long>(j - 1) * n + (i - 1);
  return k < static_cast<long long>(x.size()) ? k : -1;
}

int trunc_pos(float v) {
  // The negated comparison also catches NaN. The 0 it gives lies outside the 1-based grid, so
  // XSCOUT leaves such a point missing.
  if (!(v > -1.0e9f && v < 1.0e9f)) return 0;
  return static_cast<int>(std::trunc(v));
}

// True when a corner of the grid cell around (x, y) that weighs in the
// value is missing: the interpolation would reach over it from the other
// side and give a value where the data have none (a bit-mapped hole).  A
// corner the position lies exactly on the far side of has no weight.
bool cell_has_missing(std::span<const float> g, int nx, int ny, float x, float y) {
  // Rejects NaN and far-off positions before the casts to int below, and leaves BILIN's answer for
  // them as it is.
  if (!(x > -2.0f && x < static_cast<float>(nx) + 3.0f && y > -2.0f && y < static_cast<float>(ny) + 3.0f))
    return false;
  const float fx = std::floor(x), fy = std::floor(y);
  const int i = static_cast<int>(fx), j = static_cast<int>(fy);
  const bool on_col = x == fx, on_row = y == fy;
  // A position exactly on a grid line looks at one column or row only: x = 4, y = 2.5 tests (4, 2)
  // and (4, 3), not column 5.
  for (int dj = 0; dj <= (on_row ? 0 : 1); ++dj)
    for (int di = 0; di <= (on_col ? 0 : 1); ++di) {
      // Just outside the grid the edge points stand in: x = 0.4 gives columns 0 and 1, both
      // clamped to 1.
      const int c = std::clamp(i + di, 1, nx), r = std::clamp(j + dj, 1, ny);
      if (g[static_cast<std::size_t>(r - 1) * static_cast<std::size_t>(nx) + static_cast<std::size_t>(c - 1)] >
          MISSING_ABOVE)
        return true;
    }
  return false;
}

}  // namespace

// Point k goes to column k + ioff + 1: with n = 10 and m = 6, ioff is 2 and the points fill
// columns 4 to 9. A grid span shorter than nx * ny is not read, and the points are then written as
// missing.
void XSCOUT(std::span<const float> g, int nx, int ny, std::span<const float> xi,
            std::span<const float> yj, int n, int m, int k1, int k2, int l,
            std::span<float> out) {
  if (g_trace) logline("xscout start");
  const int ioff = std::max((n - m) / 2, 0);
  const bool grid_ok = nx > 0 && ny > 0 &&
                       static_cast<long long>(nx) * ny <= static_cast<long long>(g.size());
  for (int k = std::max(k1, 1); k <= k2; ++k) {
    const auto kk = static_cast<std::size_t>(k - 1);
    if (kk >= xi.size() || kk >= yj.size()) break;
    const int c = k + ioff + 1;
    if (c > n) continue;
    const long long o = at(out, n, c, l + 1);
    if (o < 0) continue;
    float v = MISSING;
    if (grid_ok) {
      if (CSTMAP.LCSTMAP) {
        const int i = trunc_pos(xi[kk]), j = trunc_pos(yj[kk]);
        if (i >= 1 && i <= nx && j >= 1 && j <= ny)
          v = g[static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(nx) +
                static_cast<std::size_t>(i - 1)];
      } else {
        BILIN(g.data(), nx, ny, xi[kk], yj[kk], v);
        // Must follow BILIN, since it overrides the value BILIN has put in v.
        if (cell_has_missing(g, nx, ny, xi[kk], yj[kk])) v = MISSING;
      }
    }
    out[static_cast<std::size_t>(o)] = v;
  }
  if (g_trace) logline("xscout end");
}

void sample_longitudes(std::span<const float> g, int nx, int ny, std::span<const float> xi,
                       std::span<const float> yj, int n, int m, int k1, int k2, int l,
                       std::span<float> out) {
  // The custom map takes single grid values, so there is nothing to bring into one turn; an
  // unusable grid is left to XSCOUT, which writes missing values.
  if (CSTMAP.LCSTMAP || nx < 1 || ny < 1 || static_cast<long long>(nx) * ny > static_cast<long long>(g.size())) {
    XSCOUT(g, nx, ny, xi, yj, n, m, k1, k2, l, out);
    return;
  }
  const int ioff = std::max((n - m) / 2, 0);
  auto value = [&](int i, int j) {
    return g[static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(nx) + static_cast<std::size_t>(i - 1)];
  };
  bool have_last = false;
  double last = 0.0;
  for (int k = std::max(k1, 1); k <= k2; ++k) {
    const auto kk = static_cast<std::size_t>(k - 1);
    if (kk >= xi.size() || kk >= yj.size()) break;
    const int c = k + ioff + 1;
    if (c > n) continue;
    const long long o = at(out, n, c, l + 1);
    if (o < 0) continue;
    float v = MISSING;
    const float x = xi[kk], y = yj[kk];
    if (x > -2.0f && x < static_cast<float>(nx) + 3.0f && y > -2.0f && y < static_cast<float>(ny) + 3.0f) {
      // The stencil the interpolation reads (columns and rows i - 1 .. i + 2
      // of the point's cell), cut at the grid's edges as the interpolation
      // cuts it, with every longitude brought within half a turn of the
      // nearest grid point's.
      const int i = static_cast<int>(std::floor(x)), j = static_cast<int>(std::floor(y));
      // In a 10-column grid x = 5.3 reads columns 4 to 7, while x = 1.2 reads only 1 to 3. The
      // window is at most 4 by 4, which is why local holds 16 values.
      const int i0 = std::clamp(i - 1, 1, nx), i1 = std::clamp(i + 2, 1, nx);
      const int j0 = std::clamp(j - 1, 1, ny), j1 = std::clamp(j + 2, 1, ny);
      const int ir = std::clamp(static_cast<int>(std::lround(x)), 1, nx);
      const int jr = std::clamp(static_cast<int>(std::lround(y)), 1, ny);
      const float ref = value(ir, jr);
      const int wx = i1 - i0 + 1, wy = j1 - j0 + 1;
      float local[16];
      for (int jj = 0; jj < wy; ++jj)
        for (int ii = 0; ii < wx; ++ii) {
          float w = value(i0 + ii, j0 + jj);
          // With ref = 179 a neighbour of -179 differs by 358, which rounds to one turn and makes
          // it 181. Missing values stay out of this arithmetic.
          if (w <= MISSING_ABOVE && ref <= MISSING_ABOVE)
            w = static_cast<float>(w + 360.0 * std::round((static_cast<double>(ref) - w) / 360.0));
          local[jj * wx + ii] = w;
        }
      // The position is shifted to the window's own 1-based columns and rows: x = 5.3 with i0 = 4
      // becomes 2.3.
      BILIN(local, wx, wy, x - static_cast<float>(i0 - 1), y - static_cast<float>(j0 - 1), v);
    }
    if (v <= MISSING_ABOVE) {
      // On from the point before; the first in -180 .. 180.
      const double base = have_last ? last : 0.0;
      // After 179.5 a value of -179.5 becomes 180.5, so the section has no jump. A missing point
      // leaves last alone, and the next valid one follows on from the last valid value.
      const double w = v + 360.0 * std::round((base - v) / 360.0);
      v = static_cast<float>(w);
      last = w;
      have_last = true;
    }
    out[static_cast<std::size_t>(o)] = v;
  }
}

// The target column lpt is ioff + 1 of XSCOUT, so n and m must be those used for sampling. Row 1
// is not touched, and a row with no valid section value keeps what its margin column held.
void XLFTCL(std::span<float> x, int n, int m, int nl) {
  if (g_trace) logline("xlftcl start ");
  int lpt = (n - m) / 2 + 1;
  logline("xlftcl: LPT = " + std::to_string(lpt));
  lpt = std::max(lpt, 1);
  for (int j = 2; j <= nl; ++j) {
    if (n < lpt + 1) break;
    for (int c = lpt + 1; c <= n; ++c) {
      const long long k = at(x, n, c, j);
      if (k < 0) break;
      if (x[static_cast<std::size_t>(k)] > MISSING_ABOVE) continue;
      const long long t = at(x, n, lpt, j);
      x[static_cast<std::size_t>(t)] = x[static_cast<std::size_t>(k)];
      // Blanking starts at the value just moved, because the section columns before it were found
      // missing.
      for (int r = c; r <= n; ++r) {
        const long long q = at(x, n, r, j);
        if (q >= 0) x[static_cast<std::size_t>(q)] = MISSING;
      }
      break;
    }
  }
  if (g_trace) logline("xlftcl end ");
}

// Row 1 keeps its old entry in a column that has no valid level. Rows 2 to nl end up wholly
// missing, so running this on a plane after XLFTCL wipes the labels XLFTCL placed.
void XBTMRW(std::span<float> x, int n, int /*m*/, int nl) {
  if (g_trace) logline("xbtmrw start  " + std::to_string(n) + " " + std::to_string(nl));
  if (!x.empty() && n >= 1) x[0] = MISSING;
  if (nl >= 2) {
    for (int i = 2; i <= n; ++i) {
      const long long b = at(x, n, i, 1);
      if (b < 0) break;
      for (int j = 2; j <= nl; ++j) {
        const long long k = at(x, n, i, j);
        if (k < 0) break;
        if (x[static_cast<std::size_t>(k)] <= MISSING_ABOVE) {
          x[static_cast<std::size_t>(b)] = x[static_cast<std::size_t>(k)];
          break;
        }
      }
    }
    // A separate pass after the search, as the values must still be in place while row 1 is
    // filled.
    for (int j = 2; j <= nl; ++j)
      for (int i = 1; i <= n; ++i) {
        const long long k = at(x, n, i, j);
        if (k >= 0) x[static_cast<std::size_t>(k)] = MISSING;
      }
  }
  if (g_trace) logline("xbtmrw end");
}

}  // namespace zv
