/*
 * Splits the vorticity of a gridded wind into shear and curvature parts and derives axis and angle
 * fields from them. vorticity_parts copies its inputs into double grids, forms the parts inside
 * the frame and extrapolates outward; codes 1 to 4 stop there, while codes 5 to 7 go on through
 * two rounds of differences. CALCVTCYTROUGH fetches the geometry it needs first and passes the
 * status back. TROFRIDGEVECTOR stands apart: it works straight from heights and has its own fill
 * value.
 */
#include "diagnostics/vortaxes.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "common/runlog.h"
#include "data/mpfltn.h"
#include "diagnostics/missing_rules.h"
#include "plot/projections/geodesy.h"

namespace zv {

namespace {

// Lies above the 1.0E25 limit of bad(), so a cell still holding it reads as missing. The negated
// comparison there makes NaN missing too.
constexpr double MISS = 9.9E31;

// Work grids hold doubles; a value of 1.0E25 or more in magnitude is missing.
bool bad(double x) { return !(std::fabs(x) < 1.0E25); }

// Cells start as MISS, so a loop that skips a point with continue leaves a missing value behind.
struct Grid {
  int nx, ny;
  std::vector<double> v;
  Grid(int nx_, int ny_, double init = MISS)
      : nx(nx_), ny(ny_), v(static_cast<std::size_t>(nx_) * static_cast<std::size_t>(ny_), init) {}
  // 1-based indices, as the formulas are written.
  double& operator()(int i, int j) {
    // With nx = 5, point (2, 3) is element 2 * 5 + 1 = 11. Indices must stay within 1..nx and
    // 1..ny.
    return v[static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(nx) + static_cast<std::size_t>(i - 1)];
  }
};

// One step outward from a, the nearer value, and b, the one behind it: a = 3 and b = 1 give 5.
double lin(double a, double b) { return bad(a) || bad(b) ? MISS : 2.0 * a - b; }

// The outer frame by linear extrapolation of the two rows or columns inside
// it; each corner is its row neighbour plus its column neighbour minus its
// diagonal neighbour.  Needs nx, ny >= 3.
void frame(Grid& g) {
  const int nx = g.nx, ny = g.ny;
  for (int i = 2; i <= nx - 1; ++i) {
    g(i, 1) = lin(g(i, 2), g(i, 3));
    g(i, ny) = lin(g(i, ny - 1), g(i, ny - 2));
  }
  for (int j = 2; j <= ny - 1; ++j) {
    g(1, j) = lin(g(2, j), g(3, j));
    g(nx, j) = lin(g(nx - 1, j), g(nx - 2, j));
  }
  // The corners must follow both edge loops, because r and c are edge values filled there. On the
  // plane i + 10j the first corner is 12 + 21 - 22 = 11, which is exact.
  auto corner = [&](int i, int j, int di, int dj) {
    const double r = g(i + di, j), c = g(i, j + dj), d = g(i + di, j + dj);
    g(i, j) = bad(r) || bad(c) || bad(d) ? MISS : r + c - d;
  };
  corner(1, 1, 1, 1);
  corner(nx, 1, -1, 1);
  corner(1, ny, 1, -1);
  corner(nx, ny, -1, -1);
}

void store(Grid& g, float* out) {
  for (std::size_t k = 0; k < g.v.size(); ++k) out[k] = bad(g.v[k]) ? DIAG_MISSING : static_cast<float>(g.v[k]);
}

}  // namespace

void vorticity_parts(const float* uin, const float* vin, float* uout, float* vout, int nx, int ny, int code,
                     const float* dx2in, const float* dy2in, const float* fin) {
  if (nx < 1 || ny < 1) return;
  const std::size_t n = static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
  const bool uses_f = code == VORT_SHEAR_ABS || code == VORT_CURVATURE_ABS;
  // Central differences and the extrapolation both need three points each way. vout is filled just
  // for the two codes that write it, so other callers find it untouched.
  if (nx < 3 || ny < 3 || code < 1 || code > 7 || (uses_f && fin == nullptr)) {
    std::fill(uout, uout + n, DIAG_MISSING);
    if (code == VORT_TROUGH_AXIS || code == VORT_JET_AXIS) std::fill(vout, vout + n, DIAG_MISSING);
    return;
  }
  // Copies first: the outputs may be the input planes.
  Grid u(nx, ny), v(nx, ny), dx2(nx, ny), dy2(nx, ny), f(nx, ny, 0.0);
  for (std::size_t k = 0; k < n; ++k) {
    // A component above 1.0E20 in magnitude is missing.
    u.v[k] = std::fabs(uin[k]) > 1.0E20f ? MISS : uin[k];
    // A NaN passes this comparison unchanged, but bad() catches it later.
    v.v[k] = std::fabs(vin[k]) > 1.0E20f ? MISS : vin[k];
    dx2.v[k] = dx2in[k];
    dy2.v[k] = dy2in[k];
    if (uses_f) f.v[k] = fin[k];
  }
  auto over = [](double a, double d) { return d == 0.0 ? MISS : a / d; };

  // Relative vorticity Z and shear vorticity ZS inside the frame.  The shear
  // part is -dV/dn, V the component of the wind along the direction d of
  // the wind at the centre and n the normal to the left of it:
  // ZS = cos d dV/dx - sin d dV/dy.
  Grid z(nx, ny), zs(nx, ny);
  for (int j = 2; j <= ny - 1; ++j)
    for (int i = 2; i <= nx - 1; ++i) {
      // Order of the stencil: centre, west, east, south, north. The indices of s below depend on
      // it.
      const int pi[5] = {i, i - 1, i + 1, i, i};
      const int pj[5] = {j, j, j, j - 1, j + 1};
      bool missing = false;
      for (int p = 0; p < 5; ++p) missing = missing || bad(u(pi[p], pj[p])) || bad(v(pi[p], pj[p]));
      if (missing) continue;  // Z and ZS stay missing
      if (dx2(i, j) == 0.0 || dy2(i, j) == 0.0) continue;
      // dx2 and dy2 already span two grid lengths, so no factor of 2 appears: v of 12 and 8 across
      // 200000 m gives 2.0E-5 from the first term.
      z(i, j) = (v(i + 1, j) - v(i - 1, j)) / dx2(i, j) - (u(i, j + 1) - u(i, j - 1)) / dy2(i, j);
      float d = 0;
      CALC_REFDIR(static_cast<float>(u(i, j)), static_cast<float>(v(i, j)), d);
      float s[5] = {};
      // All five winds are projected on the one direction d of the centre wind, so the differences
      // of s measure speed along a fixed axis and not the turning of the wind.
      for (int p = 0; p < 5; ++p)
        PT_DIR(static_cast<float>(u(pi[p], pj[p])), static_cast<float>(v(pi[p], pj[p])), d, s[p]);
      const double c = std::cos(static_cast<double>(d)), sn = std::sin(static_cast<double>(d));
      zs(i, j) = c * (static_cast<double>(s[2]) - s[1]) / dx2(i, j) - sn * (static_cast<double>(s[4]) - s[3]) / dy2(i, j);
    }
  // The edges are needed before ZC is formed, since the advection loop reads ZC at columns 1 and
  // nx and at rows 1 and ny.
  frame(z);
  frame(zs);
  Grid zc(nx, ny);
  for (std::size_t k = 0; k < n; ++k) zc.v[k] = bad(z.v[k]) || bad(zs.v[k]) ? MISS : z.v[k] - zs.v[k];

  auto plus_f = [&](const Grid& g, std::size_t k) { return bad(g.v[k]) ? MISS : g.v[k] + f.v[k]; };
  // Relies on the numbering of the codes: 1 and 2 are shear, 3 and 4 curvature.
  if (code <= VORT_CURVATURE_ABS) {
    Grid out(nx, ny);
    const Grid& part = code <= VORT_SHEAR_ABS ? zs : zc;
    for (std::size_t k = 0; k < n; ++k) out.v[k] = uses_f ? plus_f(part, k) : part.v[k];
    // Overwrites the edge sums, so absolute vorticity on the frame comes from the inner absolute
    // values and not from f at the edge itself.
    frame(out);
    store(out, uout);
    return;
  }

  // Advection A of the curvature vorticity, then B from A (the v term
  // weighted by 100); vorticities scaled to 1.0E-5/s.
  Grid a(nx, ny), b(nx, ny);
  for (int j = 2; j <= ny - 1; ++j)
    for (int i = 2; i <= nx - 1; ++i) {
      const double e = zc(i + 1, j), w = zc(i - 1, j), nn = zc(i, j + 1), s = zc(i, j - 1);
      if (bad(u(i, j)) || bad(v(i, j)) || bad(e) || bad(w) || bad(nn) || bad(s)) continue;
      a(i, j) = -u(i, j) * over(e - w, dx2(i, j)) - v(i, j) * over(nn - s, dy2(i, j));
      // over() returns MISS for a spacing of 0, but a wind component of 0 would multiply that to 0
      // and make it look valid, so the point is reset here.
      if (dx2(i, j) == 0.0 || dy2(i, j) == 0.0) a(i, j) = MISS;
    }
  frame(a);
  // Scaling comes after ZC and A are formed, so both keep unscaled vorticity. From here on 2.0E-5
  // in zs reads as 2, which is what the jet output and the angle gradients use.
  for (std::size_t k = 0; k < n; ++k) {
    if (!bad(z.v[k])) z.v[k] *= 100000.0;
    if (!bad(zs.v[k])) zs.v[k] *= 100000.0;
  }
  for (int j = 2; j <= ny - 1; ++j)
    for (int i = 2; i <= nx - 1; ++i) {
      const double e = a(i + 1, j), w = a(i - 1, j), nn = a(i, j + 1), s = a(i, j - 1);
      if (bad(u(i, j)) || bad(v(i, j)) || bad(e) || bad(w) || bad(nn) || bad(s)) continue;
      if (dx2(i, j) == 0.0 || dy2(i, j) == 0.0) continue;
      b(i, j) = u(i, j) * (e - w) / dx2(i, j) + 100.0 * v(i, j) * (nn - s) / dy2(i, j);
    }
  frame(b);

  if (code == VORT_TROUGH_AXIS) {
    // Trough test on the unscaled curvature vorticity: a value survives
    // only where ZC >= 0.25, u is exactly 0 and B >= 0.
    Grid out(nx, ny);
    // Runs over the frame as well, since zc, a and b were extended to it; out therefore needs no
    // frame call.
    for (std::size_t k = 0; k < n; ++k) {
      if (bad(zc.v[k]) || bad(a.v[k]) || bad(b.v[k]) || bad(u.v[k])) continue;
      if (zc.v[k] < 0.25 || u.v[k] > 0.0 || b.v[k] < 0.0) continue;
      if (u.v[k] < 0.0) continue;
      out.v[k] = a.v[k];
    }
    store(out, uout);
    store(out, vout);
    return;
  }

  // Jet axes (code 6) and the angle between the wind and the shear-vorticity
  // isolines (code 7).
  Grid j1(nx, ny), j2(nx, ny), angle(nx, ny);
  for (int j = 2; j <= ny - 1; ++j)
    for (int i = 2; i <= nx - 1; ++i) {
      const double e = zs(i + 1, j), w = zs(i - 1, j), nn = zs(i, j + 1), s = zs(i, j - 1);
      const double uu = u(i, j), vv = v(i, j);
      if (bad(uu) || bad(vv) || bad(e) || bad(w) || bad(nn) || bad(s) || bad(zs(i, j))) continue;
      if (dx2(i, j) == 0.0 || dy2(i, j) == 0.0) continue;
      const double gx = (e - w) / dx2(i, j), gy = (nn - s) / dy2(i, j);
      const double sp = std::sqrt(uu * uu + vv * vv);
      // Speed times the gradient of ZS toward the left of the wind; 0 or more means ZS does not
      // fall in that direction.
      const double nrm = uu * gy - vv * gx;
      // Wind with a westward component goes to j1, eastward to j2, and u of exactly 0 to neither.
      // For u = -15, v = 0 the speed passes and gy must be 0 or less.
      if (nrm >= 0.0 && sp >= 12.0 && uu < 0.0) j1(i, j) = zs(i, j);
      if (nrm >= 0.0 && sp >= 12.0 && uu > 0.0) j2(i, j) = zs(i, j);
      if (sp > 0.0) {
        // The floor avoids dividing by 0 where ZS is flat; the cosine is then 0 and the angle 90
        // degrees.
        const double g = std::max(std::sqrt(gx * gx + gy * gy), 1.0E-10);
        // Dot product of the unit wind with (gy, -gx) / g, the gradient turned a quarter right to
        // run along the isoline. Wind (10, 0) with gradient (0, 1) gives 1, hence 0 degrees. The
        // clamp keeps rounding from pushing acos outside its domain, which would give NaN.
        const double c = std::clamp((gy / g) * (uu / sp) + (vv / sp) * (-gx / g), -1.0, 1.0);
        angle(i, j) = std::acos(c) * 57.295776;
      }
    }
  if (code == VORT_JET_AXIS) {
    frame(j1);
    frame(j2);
    store(j1, uout);
    store(j2, vout);
    return;
  }
  frame(angle);
  store(angle, uout);
}

int CALCVTCYTROUGH(const float* u, const float* v, float* uout, float* vout, int nx, int ny, std::int16_t iflag) {
  if (g_trace) logline("CalcVtcyTrough START " + std::to_string(iflag));
  auto done = [](int st) {
    if (g_trace) logline("CalcVtcyTrough END");
    return st;
  };
  if (nx < 1 || ny < 1) return done(1);
  const std::size_t n = static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
  std::vector<float> dmap(n), dx2(n), dy2(n), f;
  // Without geometry the result is missing, never the wind left in place.
  auto failed = [&](const char* what, int st) {
    logline(std::string("CalcVtcyTrough: NO ") + what + " GRID");
    std::fill(uout, uout + n, DIAG_MISSING);
    return done(st);
  };
  int st = 0;
  MPFLTN(dmap.data(), "DMAP", st);
  if (st != 0) return failed("DMAP", st);
  CALGRIDINT(dmap.data(), dx2.data(), dy2.data(), nx, ny);
  // Fetched for the two absolute codes alone, so the others do not depend on the file holding this
  // grid. An f left empty is passed on as null.
  if (iflag == VORT_SHEAR_ABS || iflag == VORT_CURVATURE_ABS) {
    f.resize(n);
    MPFLTN(f.data(), "FFFF", st);
    if (st != 0) return failed("FFFF", st);
  }
  vorticity_parts(u, v, uout, vout, nx, ny, iflag, dx2.data(), dy2.data(), f.empty() ? nullptr : f.data());
  return done(0);
}

void TROFRIDGEVECTOR(float* uo, float* vo, const float* dx2, const float* dy2, int nx, int ny, const float* h) {
  if (g_trace) logline("TROFRIDGEVECTOR start");
  if (nx < 1 || ny < 1) return;
  const std::size_t n = static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
  constexpr float FRAME = 1.0E37f;
  // The outputs are filled before h is read, so h must not share storage with uo or vo.
  std::fill(uo, uo + n, FRAME);
  std::fill(vo, vo + n, FRAME);
  auto at = [&](int i, int j) {
    return static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(nx) + static_cast<std::size_t>(i - 1);
  };
  for (int j = 2; j <= ny - 1; ++j)
    for (int i = 2; i <= nx - 1; ++i) {
      const float raw[9] = {h[at(i, j)],         h[at(i - 1, j)],     h[at(i + 1, j)],
                            h[at(i, j - 1)],     h[at(i, j + 1)],     h[at(i - 1, j - 1)],
                            h[at(i + 1, j - 1)], h[at(i - 1, j + 1)], h[at(i + 1, j + 1)]};
      bool missing = false;
      for (float x : raw) missing = missing || is_missing(x);
      const double spacing = static_cast<double>(dx2[at(i, j)]) * dy2[at(i, j)];
      if (missing || spacing == 0.0) continue;
      const double C = raw[0], W = raw[1], E = raw[2], S = raw[3], N = raw[4];
      const double SW = raw[5], SE = raw[6], NW = raw[7], NE = raw[8];
      // In P, Q, R and T the weights sum to 0, so a uniform height gives 0. For h = x * x around
      // the centre, s8 = 6, P = 0, Q = 6 and R = T = 2.
      const double s8 = W + E + S + N + SW + SE + NW + NE;
      const double P = s8 - 2 * C - 3 * (W + E), Q = s8 - 2 * C - 3 * (S + N);
      const double L = (W + E + S + N - 4 * C) + (s8 - 2 * C);
      const double R = L - 3 * (SW + NE), T = L - 3 * (NW + SE);
      const double a2 = P * P - Q * Q, b2 = 0.707 * (R * R - T * T);
      double sense = 1;
      // The larger of the two differences decides the sign. A flat field has both at 0, keeps
      // sense 1 and ends as the vector (0, 0).
      if (std::fabs(a2) <= std::fabs(b2)) {
        if ((b2 > 0 && R > 0) || (b2 < 0 && T > 0)) sense = -1;
      } else if ((a2 > 0 && P > 0) || (a2 < 0 && Q > 0)) {
        sense = -1;
      }
      const double f = 1.0 / spacing;
      const double a = std::copysign(std::sqrt(std::fabs(a2)), a2) * f;
      const double b = std::copysign(std::sqrt(std::fabs(b2)), b2) * f;
      const double r = std::sqrt(a * a + b * b);
      // Half-angle formula: c is r times the cosine of half the angle of (a, b). The max guards
      // the root against a tiny negative sum when a is close to -r.
      const double c = std::sqrt(std::max(0.0, (r * r + a * r) / 2));
      uo[at(i, j)] = static_cast<float>(sense * c * 1.0E10);
      // When c is 0 the half angle is 90 degrees and the general form would divide by 0, so the
      // whole length goes into V. The field h = x * x above has a = -6f, b = 0 and sense -1,
      // giving U = 0 and V = -6f * 1.0E10, along its valley.
      vo[at(i, j)] = static_cast<float>(c == 0 ? sense * r * 1.0E10 : sense * r * b / (2 * c) * 1.0E10);
    }
  if (g_trace) logline("TROFRIDGEVECTOR end");
}

}  // namespace zv
