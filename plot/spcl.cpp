// Special lines: DSPLN prepares the line in the device layer (smoothing,
// rounding, line and fill attributes), ISPLN clips it and hands each visible
// run to the pattern renderer IPATLN; two kinked types go to IKINK instead.
#include <algorithm>
#include <vector>

#include "common/devsta.h"
#include "plot/clipwalk.h"
#include "plot/plot.h"

namespace zv {

namespace {
constexpr int kMaxSpclPts = 10000;
}

void DSPLN(int np, std::span<const float> x, std::span<const float> y, int& iret) {
  iret = 0;
  DevStaBlock& d = DEVSTA;
  np = std::min({np, kMaxSpclPts, static_cast<int>(x.size()), static_cast<int>(y.size())});
  std::vector<float> wx(x.begin(), x.begin() + std::max(np, 0)),
      wy(y.begin(), y.begin() + std::max(np, 0));
  d.SMDENS = 1.0f;
  if (d.ISLWID < 1 || np < 1) return;
  smooth_points(wx, wy, kMaxSpclPts);
  std::vector<int> ix, iy;
  round_points(wx, wy, ix, iy);
  // remember the line and fill attributes (with the dash state) exactly
  const DevStaBlock saved = d;
  int a, b, c, e, ier = 0;
  DSLINE(1, 0, d.ISLWID, 0, a, b, c, e, ier);
  float fs;
  int ft;
  DSFILL(1.0f, 1, fs, ft, ier);

  const int n = static_cast<int>(ix.size());
  if (d.ISLTYP == 24 || d.ISLTYP == 25) {
    auto& kink = plot_layer_hooks().ikink;
    if (kink)
      kink(n, ix, iy);
    else
      IKINK(n, ix, iy, ier);
  } else {
    ISPLN(n, ix, iy, ier);
  }

  DSLINE(saved.LTYPE, saved.LTHW, saved.LWIDTH, saved.LWHW, a, b, c, e, ier);
  DSFILL(saved.FILSIZ, saved.IFILTY, fs, ft, ier);
  put_back_line_state(saved);
  d.FILSIZ = saved.FILSIZ;
  d.IFILTY = saved.IFILTY;
}

void ISPLN(int np, std::span<const int> ix, std::span<const int> iy, int& iret) {
  iret = 0;
  if (np < 2) return;
  plot::clip_walk(np, ix, iy, [](int n, std::span<const int> x, std::span<const int> y) {
    auto& pat = plot_layer_hooks().ipatln;
    if (pat) {
      pat(n, x, y);
    } else {
      int ier = 0;
      IPATLN(n, x, y, ier);
    }
  });
}

}  // namespace zv
