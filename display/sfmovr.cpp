// Box overlap test of the station displays.
#include "display/sfmovr.h"

#include <algorithm>
#include <cmath>

namespace zv {

namespace {

// Edge of a box as a whole pixel (toward zero, as an integer conversion does).
long edge(double v) {
  if (!std::isfinite(v)) return v < 0 ? -2000000000L : 2000000000L;
  v = std::clamp(v, -2.0e9, 2.0e9);
  return static_cast<long>(v);
}

bool inside(long v, long lo, long hi) { return v >= lo && v <= hi; }

}  // namespace

void SFMOVR(float x, float y, std::span<const float> xs, std::span<const float> ys, int count,
            const std::array<float, 4>& ext, int& overlap) {
  overlap = 0;
  const double left = ext[0], right = ext[1], up = ext[2], down = ext[3];
  const long x1 = edge(x - left), x2 = edge(x + right);
  const long y1 = edge(y - down), y2 = edge(y + up);
  const std::size_t n =
      std::min({static_cast<std::size_t>(std::max(count, 0)), xs.size(), ys.size()});
  for (std::size_t k = 0; k < n; ++k) {
    const long a1 = edge(xs[k] - left), a2 = edge(xs[k] + right);
    const long b1 = edge(ys[k] - down), b2 = edge(ys[k] + up);
    const bool xin = inside(a1, x1, x2) || inside(a2, x1, x2);
    const bool yin = inside(b1, y1, y2) || inside(b2, y1, y2);
    if (xin && yin) {
      overlap = 1;
      return;
    }
  }
}

}  // namespace zv
