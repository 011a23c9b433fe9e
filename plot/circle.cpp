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
  const double pi = std::numbers::pi;
  auto exact = [&](int deg, double& c, double& s) {
    const int m = ((deg % 360) + 360) % 360;
    if (m == 0) {
      c = 1;
      s = 0;
    } else if (m == 90) {
      c = 0;
      s = 1;
    } else if (m == 180) {
      c = -1;
      s = 0;
    } else if (m == 270) {
      c = 0;
      s = -1;
    } else {
      c = std::cos(deg * pi / 180.0);
      s = std::sin(deg * pi / 180.0);
    }
  };
  double c0, s0;
  exact(ia0, c0, s0);
  double vx = ir * c0, vy = ir * s0;
  const int nstep = static_cast<int>(ir * 2 * pi * (ia1 - ia0) / 360.0);
  const int npts = nstep > 0 ? nstep + 1 : 1;
  double cs = 1, sn = 0;
  if (nstep > 0) {
    const double da = (ia1 - ia0) * pi / 180.0 / nstep;
    cs = std::cos(da);
    sn = std::sin(da);
  }
  const DevStaBlock& d = DEVSTA;
  for (int k = 0; k < npts; ++k) {
    if (k > 0) {
      const double nx = vx * cs - vy * sn;
      const double ny = vx * sn + vy * cs;
      vx = nx;
      vy = ny;
    }
    if (nstep <= 0) break;  // a single point draws no stroke
    const int ax = round_half_away(vx * d.ASPECT);
    const int ay = round_half_away(vy);
    const int xs = ax < 0 ? icx - istart * d.ISX : icx + istart * d.ISX;
    const int row = icy + ay * d.ISY;
    if (std::abs(ay) >= minht && istart < std::abs(ax)) {
      const int sx[2] = {xs, icx + ax * d.ISX};
      const int sy[2] = {row, row};
      int ier = 0;
      ILINE(2, sx, sy, ier);
    }
  }
}

}  // namespace zv
