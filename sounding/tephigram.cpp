// The tephigram transform, its inverses, the chart's extent and the two
// polyline helpers.
#include "sounding/tephigram.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/soundingframe.h"

namespace zv {

// Converts between temperature with pressure, tephigram chart coordinates and frame pixels, and
// cuts polylines to a range. Both chart axes are linear in temperature and in the logarithm of
// potential temperature, with coefficients from TEPHCOF. TEPH_EXTENT resets those coefficients and
// derives the chart's limits from XTEPH, YTEPH and FINDT, so it must run before XYCM2PIX, which
// reads the limits from TEPHEXT. The forward transforms take the logarithm of t as passed, so t
// must be positive.
float XTEPH(float t, float p) {
  const TephCofBlock& c = TEPHCOF;
  const float tc = t > 120.0f ? t - 273.16f : t;
  const float s = std::log(t * std::pow(1000.0f / p, 0.286f));
  return c.XCT * tc + 1.0f + c.XC0 + c.XCS * s;
}

float YTEPH(float t, float p) {
  const TephCofBlock& c = TEPHCOF;
  const float tc = t > 120.0f ? t - 273.16f : t;
  // The power term turns temperature into potential temperature; at 1000 hPa it is 1 and s is
  // simply the logarithm of t.
  const float s = std::log(t * std::pow(1000.0f / p, 0.286f));
  return c.YCT * tc + 1.35365f + c.YC0 + c.YCS * s;
}

float FINDT(float x, float p) {
  const TephCofBlock& c = TEPHCOF;
  const float r = c.XCS / c.XCT;
  const float k = (0.286f * c.XCS * std::log(1000.0f / p) + c.XC0 - x) / c.XCT;
  float t = 2.0f, tn = t;
  for (int step = 0; step < 15; ++step) {
    // A Newton step on k + t + r ln(t + 273.16) = 0 with t in Celsius; the divisor is the
    // derivative. It starts from 2 degrees and stops once a step is 0.001 or less. After 15 steps
    // the latest estimate is returned as it is.
    tn = t - (k + t + r * std::log(t + 273.16f)) / (r / (t + 273.16f) + 1.0f);
    if (std::fabs(tn - t) <= 0.001f) break;
    t = tn;
  }
  return tn + 273.16f;
}

float TINV(float x, float y) {
  const TephCofBlock& c = TEPHCOF;
  // Eliminates the logarithm from the two linear axis equations, leaving the temperature. The
  // coefficients must not make the divisor zero.
  return ((x - c.XC0) * c.YCS - (y - c.YC0) * c.XCS) / (c.XCT * c.YCS - c.YCT * c.XCS) + 273.16f;
}

float OINV(float x, float y) {
  const TephCofBlock& c = TEPHCOF;
  // The same elimination solved for the other unknown, which is a logarithm, hence the
  // exponential.
  return std::exp(((y - c.YC0) * c.XCT - (x - c.XC0) * c.YCT) / (c.YCS * c.XCT - c.XCS * c.YCT));
}

void XYCM2PIX(float x, float y, int& ix, int& iy) {
  const SoundingFrameBlock& f = SoundingFrame;
  const TephExtBlock& e = TEPHEXT;
  const float sx = static_cast<float>(f.IXRIGHT) / 37.0f;
  float d = 32.5f;
  // The divisor is matched to exact frame heights; a height one pixel off a listed value takes
  // 32.5.
  switch (f.IYTOP - f.IYBOT) {
    case 947: d = 30.5f; break;
    case 771: d = 30.9f; break;
    case 421: d = 32.8f; break;
    case 347: d = 33.7f; break;
    case 333: d = 33.8f; break;
    case 205: d = 37.0f; break;
    case 121: d = 42.0f; break;
    default: break;
  }
  const float sy = static_cast<float>(f.IYTOP) / d;
  // Distances are measured back from the right and top limits. At x = CMXR u is 50 and ix is 50 +
  // PXH; at y = CMYT v is 50 and iy is 95 + PXW.
  const int u = static_cast<int>(sx * (e.CMXR - x) + 50.0f);
  const int v = static_cast<int>(sy * (e.CMYT - y) + 50.0f);
  // The column takes the frame's height and the row its width.
  ix = static_cast<int>(static_cast<float>(100 - u) + e.PXH);
  iy = static_cast<int>(static_cast<float>(145 - v) + e.PXW);
}

// x1 and x2 must differ. An x0 outside them extrapolates along the same line.
float AINTRP(float x0, float x1, float y1, float x2, float y2) {
  return y1 + (y2 - y1) * (x0 - x1) / (x2 - x1);
}

// Works in place and expects x to rise. For x = 0, 10, 20, 30, 40 with limits 5 and 25, i1 is 1
// and i2 is 3, so points 2 and 3 stay and interpolated ends are added: 5, 10, 20, 25.
void TRIM(std::span<float> x, std::span<float> y, int n, int& nout, float xlo, float xhi) {
  nout = 0;
  n = std::min({n, static_cast<int>(x.size()), static_cast<int>(y.size())});
  if (n < 1) return;
  auto X = [&](int i) { return x[static_cast<std::size_t>(i - 1)]; };
  auto Y = [&](int i) { return y[static_cast<std::size_t>(i - 1)]; };
  int i1 = 0;
  for (int i = 1; i <= n; ++i)
    if (X(i) < xlo) i1 = i;
  int i2 = n + 1;
  for (int i = 1; i <= n; ++i)
    if (X(i) > xhi) {
      i2 = i - 1;
      break;
    }
  if (i1 >= n - 1 || i2 < 2) return;
  const int m = i2 == n + 1 ? n - i1 : i2 - i1;
  if (m <= 0) return;
  if (m == n) {
    nout = n;
    return;
  }
  // Collected separately because the end points are interpolated from input values that writing in
  // place could already have replaced.
  std::vector<float> ox, oy;
  if (i1 > 0 && X(i1 + 1) != xlo) {
    ox.push_back(xlo);
    oy.push_back(AINTRP(xlo, X(i1), Y(i1), X(i1 + 1), Y(i1 + 1)));
  }
  for (int i = i1 + 1; i <= i1 + m; ++i) {
    ox.push_back(X(i));
    oy.push_back(Y(i));
  }
  if (i2 <= n && X(i2) != xhi) {
    ox.push_back(xhi);
    oy.push_back(AINTRP(xhi, X(i2), Y(i2), X(i2 + 1), Y(i2 + 1)));
  }
  // The result can hold one point more than the input (both ends added to
  // a line cut on both sides); what does not fit the arrays is dropped.
  const std::size_t keep = std::min(ox.size(), std::min(x.size(), y.size()));
  std::copy_n(ox.begin(), keep, x.begin());
  std::copy_n(oy.begin(), keep, y.begin());
  nout = static_cast<int>(keep);
}

void TEPH_EXTENT() {
  TEPHCOF = TephCofBlock{};
  TephExtBlock& e = TEPHEXT;
  // In any other mode the left and right limits already in TEPHEXT are kept.
  if (TEPHRNG.MODE == 1) {
    e.CMXL = XTEPH(TEPHRNG.T1, 1000.0f);
    e.CMXR = XTEPH(TEPHRNG.T2, 1000.0f);
  }
  // The starting values are placed beyond the expected range so that the samples replace them. The
  // loop takes 24 points, both edges included, along 200 hPa for the top and 1000 hPa for the
  // bottom.
  float ytop = -100.0f, ybot = 100.0f;
  for (int k = 0; k <= 23; ++k) {
    const float x = e.CMXL + static_cast<float>(k) * (e.CMXR - e.CMXL) / 23.0f;
    ytop = std::max(ytop, YTEPH(FINDT(x, 200.0f), 200.0f));
    ybot = std::min(ybot, YTEPH(FINDT(x, 1000.0f), 1000.0f));
  }
  e.CMYB = ybot - 0.1f;
  e.CMYT = ytop + 0.5f;
  e.PXW = static_cast<float>(SoundingFrame.IXRIGHT - SoundingFrame.IXLEFT);
  e.PXH = static_cast<float>(SoundingFrame.IYTOP - SoundingFrame.IYBOT);
}

}  // namespace zv
