// Curve smoothing of the device layer: the parametric (Catmull-Rom) curve
// CV_PRMT and the natural cubic spline DSPLIN (DMATRX set-up, DGAUSS
// solution, DESPLN evaluation) with the chord length as parameter.
#include <algorithm>
#include <cmath>
#include <vector>

#include "common/devsta.h"
#include "common/runlog.h"
#include "plot/plot.h"

namespace zv {

namespace {

// Bounds the spline's output only; CV_PRMT takes its limit from the caller.
constexpr int kMaxSmoothPts = 10000;

struct Pt {
  double x, y;
};

// Needs np within both spans. It returns the points as given, repeats included, for the cases
// where CV_PRMT draws no curve.
void copy_input(int np, std::span<const float> x, std::span<const float> y, int& nout,
                std::vector<float>& xo, std::vector<float>& yo) {
  xo.assign(x.begin(), x.begin() + np);
  yo.assign(y.begin(), y.begin() + np);
  nout = np;
}

// Tridiagonal system: a (sub), b (diagonal), c (super), r (right side).
struct TriSys {
  // The x and y equations share one matrix, so a single elimination serves both right sides.
  std::vector<double> a, b, c, rx, ry;
};

// DMATRX: chord lengths, intermediate point counts and the system for the
// first derivatives.  False when the output would exceed the limit.
bool DMATRX(const std::vector<Pt>& p, double dens, std::vector<double>& t, std::vector<int>& h,
            TriSys& s) {
  // Needs at least two points and no two equal neighbours, since the chord lengths are divisors
  // below; DSPLIN sees to both.
  TraceScope trace("DMATRX");
  const std::size_t n = p.size();
  t.assign(n - 1, 0.0);
  h.assign(n - 1, 0);
  const double step = (dens > 0 ? DEVSTA.CVSPAC / dens : DEVSTA.CVSPAC);
  long total = static_cast<long>(n);
  for (std::size_t i = 0; i + 1 < n; ++i) {
    t[i] = std::hypot(p[i + 1].x - p[i].x, p[i + 1].y - p[i].y);
    // A chord of 10 with step 3 rounds to 3 steps, hence 2 points between its ends. A chord
    // shorter than a step gets none.
    const int steps = step > 0 ? round_half_away(t[i] / step) : 1;
    h[i] = std::max(0, steps - 1);
    total += h[i];
  }
  // total is exactly the number of points DESPLN would write. On failure the system is left
  // unbuilt, so the caller must not go on to DGAUSS.
  if (total > kMaxSmoothPts) return false;
  s.a.assign(n, 0.0);
  s.b.assign(n, 0.0);
  s.c.assign(n, 0.0);
  s.rx.assign(n, 0.0);
  s.ry.assign(n, 0.0);
  // Natural end condition: d0 + d1 / 2 = 1.5 * slope makes the second derivative zero at the first
  // point. The last row below states the same for the far end, scaled by 4.
  s.b[0] = 1.0;
  s.c[0] = 0.5;
  s.rx[0] = 1.5 * (p[1].x - p[0].x) / t[0];
  s.ry[0] = 1.5 * (p[1].y - p[0].y) / t[0];
  // Each inner row makes the second derivative continuous across point i. With both chords 1 it
  // reads d[i-1] + 4 d[i] + d[i+1] = 3 (p[i+1] - p[i-1]).
  for (std::size_t i = 1; i + 1 < n; ++i) {
    const double tl = t[i - 1], tr = t[i];
    s.a[i] = tr;
    s.b[i] = 2.0 * (tl + tr);
    s.c[i] = tl;
    const double f = 3.0 / (tl * tr);
    s.rx[i] = f * ((p[i].x - p[i - 1].x) * tr * tr + (p[i + 1].x - p[i].x) * tl * tl);
    s.ry[i] = f * ((p[i].y - p[i - 1].y) * tr * tr + (p[i + 1].y - p[i].y) * tl * tl);
  }
  s.a[n - 1] = 2.0;
  s.b[n - 1] = 4.0;
  s.rx[n - 1] = 6.0 * (p[n - 1].x - p[n - 2].x) / t[n - 2];
  s.ry[n - 1] = 6.0 * (p[n - 1].y - p[n - 2].y) / t[n - 2];
  return true;
}

// DGAUSS: forward elimination and back substitution, no pivoting.
void DGAUSS(TriSys& s, std::vector<double>& dx, std::vector<double>& dy) {
  // Works in place and destroys b, rx and ry. Doing without pivoting relies on the rows DMATRX
  // builds: each diagonal exceeds the sum of its neighbours, as 2 (tl + tr) does tl + tr, so no
  // pivot reaches zero.
  TraceScope trace("DGAUSS");
  const std::size_t n = s.b.size();
  for (std::size_t i = 1; i < n; ++i) {
    const double m = s.a[i] / s.b[i - 1];
    s.b[i] -= m * s.c[i - 1];
    s.rx[i] -= m * s.rx[i - 1];
    s.ry[i] -= m * s.ry[i - 1];
  }
  dx.assign(n, 0.0);
  dy.assign(n, 0.0);
  dx[n - 1] = s.rx[n - 1] / s.b[n - 1];
  dy[n - 1] = s.ry[n - 1] / s.b[n - 1];
  // The decrement inside the test lets an unsigned index run from n - 2 down to 0 without wrapping
  // in the body.
  for (std::size_t i = n - 1; i-- > 0;) {
    dx[i] = (s.rx[i] - s.c[i] * dx[i + 1]) / s.b[i];
    dy[i] = (s.ry[i] - s.c[i] * dy[i + 1]) / s.b[i];
  }
}

// DESPLN: each interval as a cubic Hermite curve.
void DESPLN(const std::vector<Pt>& p, const std::vector<double>& t, const std::vector<int>& h,
            const std::vector<double>& dx, const std::vector<double>& dy, std::vector<float>& xo,
            std::vector<float>& yo) {
  TraceScope trace("DESPLN");
  const std::size_t n = p.size();
  xo.clear();
  yo.clear();
  // c is 1 / chord and l the distance along it. The cubic has value p0 and slope d0 at l = 0, and
  // p1 and d1 at l = chord, so neighbouring intervals join smoothly.
  auto eval = [](double p0, double p1, double d0, double d1, double c, double l) {
    const double a2 = c * (3.0 * c * (p1 - p0) - 2.0 * d0 - d1);
    const double a3 = c * c * (d0 + d1 - 2.0 * c * (p1 - p0));
    return p0 + d0 * l + a2 * l * l + a3 * l * l * l;
  };
  for (std::size_t j = 0; j + 1 < n; ++j) {
    // Each interval writes its start point unevaluated, so the data points are kept exactly; the
    // end point of the last one is added after the loop.
    xo.push_back(static_cast<float>(p[j].x));
    yo.push_back(static_cast<float>(p[j].y));
    const double c = 1.0 / t[j];
    for (int k = 1; k <= h[j]; ++k) {
      // With h = 2 and a chord of 9 the points fall at 3 and 6.
      const double l = k * t[j] / (h[j] + 1);
      xo.push_back(static_cast<float>(eval(p[j].x, p[j + 1].x, dx[j], dx[j + 1], c, l)));
      yo.push_back(static_cast<float>(eval(p[j].y, p[j + 1].y, dy[j], dy[j + 1], c, l)));
    }
  }
  xo.push_back(static_cast<float>(p[n - 1].x));
  yo.push_back(static_cast<float>(p[n - 1].y));
}

}  // namespace

// Passes through the points from istart to iend (1-based), with tangents taken from the neighbours
// on either side. An invalid bound is replaced by the matching end of the input, and an empty or
// reversed range by the whole input.
void CV_PRMT(int np, std::span<const float> x, std::span<const float> y, float dens,
             int maxpts, float spacing, int istart, int iend, int& nout,
             std::vector<float>& xout, std::vector<float>& yout, int& iret) {
  iret = 0;
  np = std::min({np, static_cast<int>(x.size()), static_cast<int>(y.size())});
  nout = 0;
  xout.clear();
  yout.clear();
  if (np < 1) return;
  if (istart < 1 || istart > np) istart = 1;
  if (iend < 1 || iend > np) iend = np;
  if (iend <= istart) {
    istart = 1;
    iend = np;
  }
  // drop repeated points; the range moves with them
  std::vector<Pt> p;
  int kfirst = 1, klast = 1;
  for (int i = 0; i < np; ++i) {
    const Pt q{x[static_cast<std::size_t>(i)], y[static_cast<std::size_t>(i)]};
    // Only consecutive repeats go, so a closed curve keeps its last point equal to its first. For
    // A, A, B, C an istart of 3 becomes kfirst = 2.
    if (p.empty() || q.x != p.back().x || q.y != p.back().y) p.push_back(q);
    if (i + 1 == istart) kfirst = static_cast<int>(p.size());
    if (i + 1 == iend) klast = static_cast<int>(p.size());
  }
  const int n = static_cast<int>(p.size());
  // The guard points of an open curve need three distinct neighbours in a row. This is no error:
  // iret stays 0 and the whole input is returned, whatever the range.
  if (n <= 2 || dens <= 0 || spacing <= 0) {
    copy_input(np, x, y, nout, xout, yout);
    return;
  }
  const double step = static_cast<double>(spacing) / dens;
  std::vector<int> m(static_cast<std::size_t>(n - 1));
  long total = n;
  for (int j = 0; j < n - 1; ++j) {
    const double chord = std::hypot(p[static_cast<std::size_t>(j + 1)].x - p[static_cast<std::size_t>(j)].x,
                                    p[static_cast<std::size_t>(j + 1)].y - p[static_cast<std::size_t>(j)].y);
    // The added 1 keeps m at least 1, so it can divide k below. A chord of 10 with step 3 gives 4
    // parts.
    m[static_cast<std::size_t>(j)] = static_cast<int>(chord / step) + 1;
    total += m[static_cast<std::size_t>(j)];
  }
  // Counts the full curve even when only a part is asked for, so it is an upper bound on the
  // points written.
  if (total > maxpts) {
    iret = -1;
    copy_input(np, x, y, nout, xout, yout);
    return;
  }
  // guard points: g[0] = P0, g[1..n] = P1..Pn, g[n+1] = P(n+1)
  std::vector<Pt> g(static_cast<std::size_t>(n + 2));
  for (int i = 0; i < n; ++i) g[static_cast<std::size_t>(i + 1)] = p[static_cast<std::size_t>(i)];
  const Pt& P1 = g[1];
  const Pt& Pn = g[static_cast<std::size_t>(n)];
  // On a closed curve the guards are the neighbours across the joint, which makes the tangent
  // there the same from both sides.
  if (P1.x == Pn.x && P1.y == Pn.y) {
    g[0] = g[static_cast<std::size_t>(n - 1)];
    g[static_cast<std::size_t>(n + 1)] = g[2];
  } else {
    // This choice makes the curve's second derivative zero at the open ends. For x = 0, 1, 2 the
    // guard is (0 - 4 + 2) / 2 = -1.
    g[0] = {(5 * g[1].x - 4 * g[2].x + g[3].x) / 2, (5 * g[1].y - 4 * g[2].y + g[3].y) / 2};
    const std::size_t k = static_cast<std::size_t>(n);
    g[k + 1] = {(5 * g[k].x - 4 * g[k - 1].x + g[k - 2].x) / 2,
                (5 * g[k].y - 4 * g[k - 1].y + g[k - 2].y) / 2};
  }
  xout.push_back(static_cast<float>(g[static_cast<std::size_t>(kfirst)].x));
  yout.push_back(static_cast<float>(g[static_cast<std::size_t>(kfirst)].y));
  // Runs from p0 at t = 0 to p1 at t = 1, with slope (p1 - pm) / 2 at the start.
  auto cr = [](double pm, double p0, double p1, double p2, double t) {
    const double a1 = (p1 - pm) / 2;
    const double a2 = (5 * p0 + p2 - 4 * p1 - 2 * pm) / 2;
    const double a3 = ((p2 - pm) + 3 * (p0 - p1)) / 2;
    return p0 + a1 * t - a2 * t * t + a3 * t * t * t;
  };
  for (int j = kfirst; j < klast; ++j) {
    const Pt& pm = g[static_cast<std::size_t>(j - 1)];
    const Pt& p0 = g[static_cast<std::size_t>(j)];
    const Pt& p1 = g[static_cast<std::size_t>(j + 1)];
    const Pt& p2 = g[static_cast<std::size_t>(j + 2)];
    // m counts from 0 and g has a guard in front, so the chord from g[j] to g[j + 1] is m[j - 1].
    const int mj = m[static_cast<std::size_t>(j - 1)];
    for (int k = 1; k < mj; ++k) {
      const double t = static_cast<double>(k) / mj;
      xout.push_back(static_cast<float>(cr(pm.x, p0.x, p1.x, p2.x, t)));
      yout.push_back(static_cast<float>(cr(pm.y, p0.y, p1.y, p2.y, t)));
    }
    xout.push_back(static_cast<float>(p1.x));
    yout.push_back(static_cast<float>(p1.y));
  }
  nout = static_cast<int>(xout.size());
}

// Two distinct points give a straight line, one gives itself, and none gives nout = 0 with iret 0.
// Too long an output sets iret to -29 and leaves the output empty.
void DSPLIN(int iendc, int np, std::span<const float> x, std::span<const float> y, float dens,
            int& nout, std::vector<float>& xout, std::vector<float>& yout, int& iret) {
  (void)iendc;  // open curve only
  iret = 0;
  nout = 0;
  xout.clear();
  yout.clear();
  np = std::min({np, static_cast<int>(x.size()), static_cast<int>(y.size())});
  std::vector<Pt> p;
  for (int i = 0; i < np; ++i) {
    const Pt q{x[static_cast<std::size_t>(i)], y[static_cast<std::size_t>(i)]};
    // Equal neighbours would give a zero chord, by which DMATRX and DESPLN divide.
    if (p.empty() || q.x != p.back().x || q.y != p.back().y) p.push_back(q);
  }
  if (p.empty()) return;
  if (p.size() == 1) {
    xout.push_back(static_cast<float>(p[0].x));
    yout.push_back(static_cast<float>(p[0].y));
    nout = 1;
    return;
  }
  std::vector<double> t, dx, dy;
  std::vector<int> h;
  TriSys s;
  if (!DMATRX(p, dens, t, h, s)) {
    iret = -29;
    return;
  }
  DGAUSS(s, dx, dy);
  DESPLN(p, t, h, dx, dy, xout, yout);
  nout = static_cast<int>(xout.size());
}

// Replaces the points in place, and only on success: with another smoothing type, fewer than three
// points or a failed fit they stay as they were. maxpts applies to CV_PRMT alone.
void smooth_points(std::vector<float>& wx, std::vector<float>& wy, int maxpts) {
  const DevStaBlock& d = DEVSTA;
  const int np = static_cast<int>(wx.size());
  if (np < 3 || (d.ISMTYP != 1 && d.ISMTYP != 2)) return;
  std::vector<float> sx, sy;
  int nout = 0, ier = 0;
  if (d.ISMTYP == 1)
    DSPLIN(d.ISPLEND, np, wx, wy, d.SMDENS, nout, sx, sy, ier);
  else
    CV_PRMT(np, wx, wy, d.SMDENS, maxpts, d.CVSPAC, 0, 0, nout, sx, sy, ier);
  if (nout > 0 && ier == 0) {
    wx.assign(sx.begin(), sx.begin() + nout);
    wy.assign(sy.begin(), sy.begin() + nout);
  }
}

// wx and wy must be equally long, as the loop runs over wx but iy is sized from wy. Points that
// round to the same position are all kept.
void round_points(const std::vector<float>& wx, const std::vector<float>& wy, std::vector<int>& ix,
                  std::vector<int>& iy) {
  ix.resize(wx.size());
  iy.resize(wy.size());
  for (std::size_t i = 0; i < wx.size(); ++i) {
    ix[i] = round_half_away(wx[i]);
    iy[i] = round_half_away(wy[i]);
  }
}

}  // namespace zv
