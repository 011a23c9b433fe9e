/*
 * Finds where a straight line cuts a polyline, picks the cut nearest to a start point, and
 * interpolates grid values at fractional positions. LNSGIN tests the segments one after another
 * and stores crossings in polyline order; LNSGI1 hands it scratch arrays, then searches the result
 * along the direction of travel. GR_INTP stands apart and shares only the 1-based coordinates.
 * Nothing is kept between calls, and point counts are cut to the size of the spans before any
 * indexing.
 */
#include "gempak/gridgeom.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/missing.h"

namespace zv {

namespace {

// To the nearest hundredth, halves away from zero.
float hundredth(float v) { return std::round(v * 100.0f) / 100.0f; }

// The bounds may come in either order and count as inside, so a polyline vertex lying on the line
// is a hit for both segments that share it.
bool between(float v, float a, float b) { return std::min(a, b) <= v && v <= std::max(a, b); }

constexpr float kMissing = SND_MISSING;

bool missing(float v) { return std::fabs(v - kMissing) < 0.1f || v >= 1.0e25f; }

}  // namespace

void LNSGIN(std::span<const float, 2> xl, std::span<const float, 2> yl, std::span<const float> xp,
            std::span<const float> yp, int np, int maxint, int& nint, std::span<float> xint,
            std::span<float> yint, int& iret) {
  nint = 0;
  iret = 2;
  np = std::min({np, static_cast<int>(xp.size()), static_cast<int>(yp.size())});
  maxint = std::clamp(maxint, 0, static_cast<int>(std::min(xint.size(), yint.size())));
  const bool vertical = xl[0] == xl[1];
  const float m = vertical ? 0.0f : (yl[1] - yl[0]) / (xl[1] - xl[0]);
  const float b = yl[0] - m * xl[0];
  // On a vertical line y is interpolated at the rounded x, so that the reported pair belongs
  // together; 12.346 is reported as 12.35.
  const float x0 = xl[0], xr = hundredth(x0);
  for (int k = 0; k + 1 < np; ++k) {
    const float xa = xp[static_cast<std::size_t>(k)], ya = yp[static_cast<std::size_t>(k)];
    const float xb = xp[static_cast<std::size_t>(k + 1)], yb = yp[static_cast<std::size_t>(k + 1)];
    bool hit = false;
    float cx = 0, cy = 0;
    if (!vertical) {
      // These are the intercepts of lines with slope m through the two endpoints. The endpoints
      // lie on different sides when b falls between them. For y = x and the segment (0,2) to (2,0)
      // they are 2 and -2 around b = 0, and the crossing comes out at (1,1).
      const float ca = ya - m * xa, cb = yb - m * xb;
      if (ca == b && cb == b) {
        hit = true;
        cx = (xa + xb) / 2;
        cy = (ya + yb) / 2;
      } else if (between(b, ca, cb)) {
        hit = true;
        if (xb == xa) {
          cx = xa;
        } else {
          const float s = (yb - ya) / (xb - xa);
          // a segment parallel to the line only touches it when it lies on it
          cx = s == m ? (xa + xb) / 2 : ((ya - s * xa) - b) / (m - s);
        }
        cy = m * cx + b;
      }
    } else {
      // This case has to come first: it takes the segments with xa equal to xb, which would divide
      // by zero in the branch below.
      if (xa == x0 && xb == x0) {
        hit = true;
        cx = x0;
        cy = (ya + yb) / 2;
      } else if (between(x0, xa, xb)) {
        hit = true;
        cx = xr;
        cy = hundredth(ya + (xr - xa) * (yb - ya) / (xb - xa));
      }
    }
    if (!hit) continue;
    // Tested only when a further crossing turns up, so exactly maxint crossings, with maxint above
    // 0, still end with status 0.
    if (nint >= maxint) {
      iret = maxint == 0 ? 2 : 3;
      return;
    }
    xint[static_cast<std::size_t>(nint)] = cx;
    yint[static_cast<std::size_t>(nint)] = cy;
    ++nint;
  }
  iret = nint > 0 ? 0 : 2;
}

void LNSGI1(float xs, float ys, float xe, float ye, int np, std::span<const float> xp,
            std::span<const float> yp, float& xc, float& yc, int& iret) {
  xc = kNoCrossing;
  yc = kNoCrossing;
  iret = 0;
  np = std::max(0, std::min({np, static_cast<int>(xp.size()), static_cast<int>(yp.size())}));
  // every segment crosses the line at most once, so np crossings always fit
  std::vector<float> cxs(static_cast<std::size_t>(np) + 1), cys(static_cast<std::size_t>(np) + 1);
  const float xl[2] = {xs, xe}, yl[2] = {ys, ye};
  int nint = 0;
  LNSGIN(std::span<const float, 2>(xl), std::span<const float, 2>(yl), xp, yp, np, np, nint, cxs,
         cys, iret);
  if (nint == 0) return;
  // The far bound starts beyond any grid so that no crossing is lost; the
  // near bound 0 lies outside the grid as well.
  if (xs != xe) {
    const bool down = xs > xe;
    float best = down ? 0.0f : kNoCrossing;
    // The strict comparisons leave out a crossing at the start point itself. With xs = 5, xe = 1
    // and crossings at x = 2, 4 and 7, best goes from 0 to 2 to 4, and 7 is refused because it
    // lies behind the start.
    for (int k = 0; k < nint; ++k) {
      const float x = cxs[static_cast<std::size_t>(k)];
      if (down ? (x > best && x < xs) : (x < best && x > xs)) {
        best = x;
        xc = x;
        yc = cys[static_cast<std::size_t>(k)];
      }
    }
    if (down && yc == kNoCrossing) xc = best;
  } else if (ys != ye) {
    const bool down = ys > ye;
    float best = down ? 0.0f : kNoCrossing;
    for (int k = 0; k < nint; ++k) {
      const float y = cys[static_cast<std::size_t>(k)];
      if (down ? (y > best && y < ys) : (y < best && y > ys)) {
        best = y;
        xc = cxs[static_cast<std::size_t>(k)];
        yc = y;
      }
    }
    if (down && xc == kNoCrossing) yc = best;
  }
  // One output at kNoCrossing is enough, because a failed search to the left or downward puts 0 in
  // the other. Identical start and end points run neither search and also get 100 if LNSGIN found
  // a crossing.
  if (xc == kNoCrossing || yc == kNoCrossing) iret = 100;
}

void GR_INTP(int /*unused*/, std::span<const float> x, std::span<const float> y, int npts, int kx,
             int ky, std::span<const float> grid, std::span<float> value, int& iret) {
  iret = 0;
  npts = std::max(0, std::min({npts, static_cast<int>(x.size()), static_cast<int>(y.size()),
                               static_cast<int>(value.size())}));
  const bool usable = kx >= 2 && ky >= 2 &&
                      grid.size() >= static_cast<std::size_t>(kx) * static_cast<std::size_t>(ky);
  auto g = [&](int i, int j) {
    return grid[static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(kx) +
                static_cast<std::size_t>(i - 1)];
  };
  for (int p = 0; p < npts; ++p) {
    const float xp = x[static_cast<std::size_t>(p)], yp = y[static_cast<std::size_t>(p)];
    float& out = value[static_cast<std::size_t>(p)];
    out = kMissing;
    // also refuses NaN coordinates
    if (!usable || !(xp >= 1.0f && xp <= static_cast<float>(kx)) ||
        !(yp >= 1.0f && yp <= static_cast<float>(ky)))
      continue;
    int i = static_cast<int>(xp), j = static_cast<int>(yp);
    // A point on the last column uses the cell to its left: with kx = 10 and xp = 10, i becomes 9
    // and fx becomes 1, so g(i + 1, j) stays inside the grid.
    if (i >= kx) i = kx - 1;
    if (j >= ky) j = ky - 1;
    const float fx = xp - static_cast<float>(i), fy = yp - static_cast<float>(j);
    const float a = g(i, j), b = g(i + 1, j), c = g(i, j + 1), d = g(i + 1, j + 1);
    if (missing(a) || missing(b) || missing(c) || missing(d)) continue;
    // With corners 10, 20, 30, 40, fx = 0.25 and fy = 0.5, the two rows give 12.5 and 32.5, and
    // the result is 22.5.
    out = (1 - fy) * ((1 - fx) * a + fx * b) + fy * ((1 - fx) * c + fx * d);
  }
}

}  // namespace zv
