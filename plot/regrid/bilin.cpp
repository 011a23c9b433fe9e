// Cubic convolution at a grid position with linear extrapolation at edges.
#include "plot/regrid/bilin.h"

#include <cmath>
#include <cstddef>

namespace zv {

namespace {

constexpr double kMiss = BILIN_MISSING;
constexpr double kBig = 1.0e20;   // treated as missing when extrapolating
constexpr double kHuge = 1.0e29;  // own-column values beyond this are missing

// Twice the Catmull-Rom cubic through p0..p3 at fraction t between p1 and p2.
inline double cubic2(double p0, double p1, double p2, double p3, double t) {
  return 2 * p1 + (p2 - p0) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t * t +
         (-p0 + 3 * p1 - 3 * p2 + p3) * t * t * t;
}

}  // namespace

void BILIN(const float* grid, int nx, int ny, float x, float y, float& result) {
  result = BILIN_MISSING;
  if (!grid || nx < 1 || ny < 1) return;
  // A position more than a grid length outside cannot be reached; this also
  // keeps NaN and huge positions away from the integer conversions.
  if (!(x > -2.0f && x < nx + 3.0f && y > -2.0f && y < ny + 3.0f)) return;
  // Nudge positions on the outer edge into the grid (lost in single
  // precision for positions at or beyond one grid length outside).
  if (x < 1) x += 1.0e-7f;
  if (x > nx) x -= 1.0e-7f;
  if (y < 1) y += 1.0e-7f;
  if (y > ny) y -= 1.0e-7f;
  // Cell and fractions: floor, so that a position left of or below the first
  // point is not mirrored onto the grid.
  const float fx = std::floor(x), fy = std::floor(y);
  const int i = static_cast<int>(fx), j = static_cast<int>(fy);
  const double t = static_cast<double>(x) - fx, s = static_cast<double>(y) - fy;

  auto at = [&](int c, int r) -> double {
    if (c < 1 || c > nx) return kMiss;
    return grid[static_cast<std::size_t>(r - 1) * static_cast<std::size_t>(nx) +
                static_cast<std::size_t>(c - 1)];
  };
  auto row = [&](int r) -> double {
    if (r < 1 || r > ny) return kMiss;
    if (i >= 1 && i <= nx && at(i, r) == kMiss) return kMiss;
    double f1 = at(i, r), f2 = at(i + 1, r), f3 = at(i - 1, r), f4 = at(i + 2, r);
    if (f3 > kBig) f3 = kMiss;
    if (f4 > kBig) f4 = kMiss;
    if (f1 > kHuge && f2 > kHuge) return kMiss;
    if (f1 >= kBig) {
      if (f2 > kBig || f4 > kBig) return kMiss;
      f1 = 2 * f2 - f4;
    }
    if (f2 >= kBig) {
      if (f3 > kBig || f1 > kBig) return kMiss;
      f2 = 2 * f1 - f3;
    }
    if (f3 > kBig) f3 = 2 * f1 - f2;
    if (f4 > kBig) f4 = 2 * f2 - f1;
    return cubic2(f3, f1, f2, f4, t);
  };
  double r1 = row(j - 1), r2 = row(j), r3 = row(j + 1), r4 = row(j + 2);
  if (r2 > kBig && r3 > kBig) return;
  if (r2 >= kBig) {
    if (r4 > 1.0e30) return;
    r2 = 2 * r3 - r4;
  }
  if (r3 >= kBig) {
    if (r1 > kBig) return;
    r3 = 2 * r2 - r1;
  }
  if (r1 > kBig) r1 = 2 * r2 - r3;
  if (r4 > kBig) r4 = 2 * r3 - r2;
  const float v = static_cast<float>(0.25 * cubic2(r1, r2, r3, r4, s));
  if (std::isfinite(v)) result = v;
}

}  // namespace zv
