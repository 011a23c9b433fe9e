// Round shapes of the driver layer: elliptic arcs (IARC), circles (ICIRC)
// and shaded circle sectors (IQUAD), in integer device units.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "common/devsta.h"
#include "plot/plot.h"

namespace zv {

void IARC(int icx, int icy, float rx, float ry, int nseg, float a0, float a1, float endp[4],
          bool fill, bool close, int& iret) {
  iret = 0;
  const double pi = std::numbers::pi;
  const int n = std::clamp(nseg + 1, 2, 9999);
  double sweep = (static_cast<double>(a1) - a0) * pi / 180.0;
  if (std::fabs(sweep) > 2 * pi) sweep = 2 * pi;
  const double step = sweep / (n - 1);
  const double start = static_cast<double>(a0) * pi / 180.0;
  const double ax = std::fabs(rx), ay = std::fabs(ry);
  std::vector<int> x, y;
  x.reserve(static_cast<std::size_t>(n + 1));
  y.reserve(static_cast<std::size_t>(n + 1));
  for (int i = 0; i < n; ++i) {
    const double a = start + i * step;
    x.push_back(round_half_away(std::cos(a) * ax * DEVSTA.ISX) + icx);
    y.push_back(round_half_away(std::sin(a) * ay * DEVSTA.ISY) + icy);
  }
  if (endp) {
    endp[0] = static_cast<float>(x.front());
    endp[1] = static_cast<float>(y.front());
    endp[2] = static_cast<float>(x.back());
    endp[3] = static_cast<float>(y.back());
  }
  if (close) {
    x.push_back(x.front());
    y.push_back(y.front());
  }
  int ier = 0;
  if (fill)
    IFILL(static_cast<int>(x.size()), x, y, ier);
  else
    ILINE(static_cast<int>(x.size()), x, y, ier);
}

void ICIRC(int icx, int icy, float r, int nseg, int& iret) {
  iret = 0;
  float endp[4];
  IARC(icx, icy, r, r, std::max(nseg, 8), 0.0f, 360.0f, endp, false, false, iret);
}

void IQUAD(int icx, int icy, int ir, int ia0, int ia1, int istart, int minht, int& iret) {
  iret = 0;
  // The sector is shaded row by row from the centre column (istart units
  // beside it) out to the arc, for every row of device pixels the arc
  // passes: the arc is walked finely enough (a quarter pixel of arc at a
  // step) that no row is skipped.  Each row is filled as a band one device
  // pixel high, not stroked: the bands of neighbouring rows meet whatever
  // the scale from device pixels to the picture's pixels, where one-pixel
  // strokes leave stripes of background across the disc.  Device units are
  // square pixels, so the arc has the circle's own shape (as ICIRC draws
  // it), not the window's width-to-height ratio.
  const double pi = std::numbers::pi;
  const int nstep = static_cast<int>(ir * 2 * pi * (ia1 - ia0) / 360.0);
  if (nstep <= 0) return;  // a single point draws no stroke
  const double a0 = ia0 * pi / 180.0, sweep = (ia1 - ia0) * pi / 180.0;
  const int n = std::max(4 * nstep, 1);
  const DevStaBlock& d = DEVSTA;
  // The stroke of one row on one side, drawn when the walk leaves the row.
  bool open = false;
  int row_y = 0, row_x = 0;
  auto flush = [&] {
    if (!open) return;
    open = false;
    if (std::abs(row_y) < minht || istart >= std::abs(row_x)) return;
    const int xs = row_x < 0 ? icx - istart * d.ISX : icx + istart * d.ISX;
    const int xe = icx + row_x * d.ISX;
    const int row = icy + row_y * d.ISY;
    const int x0 = std::min(xs, xe), x1 = std::max(xs, xe) + 1;
    const int bx[4] = {x0, x1, x1, x0};
    const int by[4] = {row, row, row + 1, row + 1};
    int ier = 0;
    IFILL(4, bx, by, ier);
  };
  for (int k = 0; k <= n; ++k) {
    const double a = a0 + sweep * k / n;
    const int ax = round_half_away(ir * std::cos(a));
    const int ay = round_half_away(ir * std::sin(a));
    const bool same = open && ay == row_y && (ax < 0) == (row_x < 0);
    if (!same) {
      flush();
      open = true;
      row_y = ay;
      row_x = ax;
    } else if (std::abs(ax) > std::abs(row_x)) {
      row_x = ax;
    }
  }
  flush();
}

}  // namespace zv
