// Frontogenesis of potential temperature (kinematic, scalar and rotational)
// and the vertical-motion forcing of the wind on the stack.
#include "diagnostics/frontogenesis.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "common/gridhdr.h"
#include "common/gridnavvalue.h"
#include "common/runlog.h"
#include "common/text.h"
#include "data/mpfltn.h"
#include "diagnostics/diaggrid.h"
#include "diagnostics/fieldfetch.h"
#include "diagnostics/levellist.h"
#include "diagnostics/missing_rules.h"
#include "diagnostics/omega.h"
#include "kernels/gridops.h"
#include "kernels/kinematics.h"

namespace zv {

namespace {

// Entry and exit lines under the trace flag.
class Trace {
 public:
  explicit Trace(const char* start, const char* end) : end_(end) {
    if (g_trace) logline(start);
  }
  ~Trace() {
    if (g_trace) logline(end_);
  }
  Trace(const Trace&) = delete;
  Trace& operator=(const Trace&) = delete;

 private:
  // Only the pointer is kept, so the text must outlive the object; the callers pass string
  // literals.
  const char* end_;
};

// The pressure levels of CURRLEV.DSP, highest pressure first, and the index
// (0-based) of the current level among them.
struct Column {
  std::vector<Name4> codes;
  std::vector<float> pres;
  // Stays -1 until the current level is found; read_column refuses a column in which it is still
  // negative.
  int k = -1;
};

// Reads and orders the level list; 0, 1 (list file) or 2 (fewer than 5
// levels, or the current level not among them).
int read_column(Column& col, bool log_count, bool log_levels) {
  LevelList list;
  if (read_level_list(LevelOrder::NonBoundary, list, false, false) != 0) return 1;
  const std::vector<Name4> codes = pressure_codes(list, 1);
  if (log_count) logline(" GETPARCEL: LEVEL COUNT = " + std::to_string(codes.size()));
  // The count is tested before the current level is looked up, so a shorter list fails even though
  // the vertical difference needs at most three levels.
  if (codes.size() < 5) return 2;
  const Name4 current = GRIDHDR.LEVEL;
  for (std::size_t m = 0; m < codes.size(); ++m) {
    if (log_levels) logline(" GETPARCEL: LEVEL = " + codes[m].str());
    // The match is on the level code itself, not on its pressure value. k indexes codes and pres
    // alike, because both grow by one entry per pass.
    if (codes[m] == current) col.k = static_cast<int>(m);
    col.codes.push_back(codes[m]);
    col.pres.push_back(static_cast<float>(level_code_number(codes[m])));
  }
  if (col.k < 0) {
    logline(" CURRENT LEVEL " + current.str() + " IS NOT AN ORDERED PRESSURE LEVEL");
    return 2;
  }
  return 0;
}

// The grid distances; 0 or the fetch's status.
int fetch_dmap(std::vector<float>& dmap, const GridNav& nav, int nx, int ny) {
  // The geometry fetch fills the working grid of the open file.
  const std::size_t nfile = cells(nav.nx, nav.ny);
  // MPFLTN gets no array size, so the array must hold the larger of the caller's grid and the open
  // file's grid.
  dmap.assign(std::max(cells(nx, ny), nfile), 0.0f);
  int st = 0;
  MPFLTN(dmap.data(), "DMAP", st);
  return st;
}

// Limits grid bounds to the 16-bit range before they are passed on: 40000 becomes 32767, where a
// bare cast would wrap to -25536.
std::int16_t b16(int v) { return static_cast<std::int16_t>(std::clamp(v, -32768, 32767)); }

void ddx(const float* a, float* b, const float* dmap, int nx, int ny) {
  DDX(a, b, dmap, nx, ny, 1, b16(nx), 1, b16(ny));
}
void ddy(const float* a, float* b, const float* dmap, const GridNav& nav, int nx, int ny) {
  DDY(a, b, dmap, nav, nx, ny, 1, b16(nx), 1, b16(ny));
}

// The two families of level-based frontogenesis.
enum class Family { Scalar, Rotational };

// Fetches theta on two or three levels and omega on the current one, then makes one pass of
// centred differences over the interior points. The answer is built in a plane of its own and
// copied out at the end, so result may share memory with u, v or scalar and stays unchanged on
// failure.
int level_frontogenesis(Family fam, const float* u, const float* v, float* result, const GridNav& nav, int nx,
                        int ny, int term, const float* scalar) {
  if (nx < 3 || ny < 3 || term < 1 || term > 4) return 1;
  SelectionGuard keep;
  const std::size_t n = cells(nx, ny);
  std::vector<float> dmap;
  int st = fetch_dmap(dmap, nav, nx, ny);
  if (st != 0) return st;
  Column col;
  st = read_column(col, fam == Family::Scalar, true);
  if (st != 0) return st;
  const int nl = static_cast<int>(col.codes.size());
  const int k = col.k;
  // Potential temperature on the levels of the vertical difference.
  const int lo = k == 0 ? 0 : (k == nl - 1 ? nl - 2 : k - 1);
  const int hi = k == 0 ? 1 : (k == nl - 1 ? nl - 1 : k + 1);
  constexpr int kLevelPlanes = 50;
  // The limit is on the highest index read, not on the length of the column: with 60 levels, k =
  // 48 still passes (hi = 49) and k = 49 returns 2.
  if (hi >= kLevelPlanes) return 2;
  const std::int16_t hour = GRIDHDR.FHR;
  FetchBuffers b(nx, ny);
  // Only planes lo to hi are stored, and th(m) subtracts lo to find them. With 8 levels and k = 4
  // these are levels 3, 4 and 5; with k = 0 they are levels 0 and 1.
  std::vector<float> theta(n * static_cast<std::size_t>(hi - lo + 1));
  auto th = [&](int m) { return theta.data() + static_cast<std::size_t>(m - lo) * n; };
  for (int m = lo; m <= hi; ++m) {
    // A failed theta fetch is reported as 2 whatever its own status, while the omega fetch below
    // passes its status on.
    if (grid_fetch(b, "THTA", col.codes[static_cast<std::size_t>(m)], hour, th(m)) != 0) {
      logline(" NO POTENTIAL TEMPERATURE AT " + col.codes[static_cast<std::size_t>(m)].str());
      return 2;
    }
  }
  // Omega of the level (the file's in Pa/s, else the kinematic grid), in
  // hPa/s to match d(theta)/dp in K/hPa.
  const Name4 level = col.codes[static_cast<std::size_t>(k)];
  GRIDHDR.LEVEL = level;
  std::vector<float> omega(n);
  st = grid_fetch(b, "OMEG", level, hour, omega.data());
  if (st != 0) return st;
  for (float& w : omega)
    if (!is_missing(w)) w *= 0.01f;
  // d(theta)/dp: one-sided at the ends of the column, else the weighted
  // centred difference of unequal intervals.
  std::vector<float> thp(n);
  {
    auto p = [&](int m) { return col.pres[static_cast<std::size_t>(m)]; };
    for (std::size_t q = 0; q < n; ++q) {
      if (k == 0 || k == nl - 1) {
        const float a = th(lo)[q], c = th(hi)[q];
        thp[q] = any_missing({a, c}) ? DIAG_MISSING : (a - c) / (p(lo) - p(hi));
      } else {
        const float a = th(k - 1)[q], c = th(k)[q], e = th(k + 1)[q];
        // The slope of the shorter interval gets the greater weight. For 850, 700 and 500 hPa with
        // theta 300, 306 and 318 K, h1 = 150 and h2 = 200, giving (-6 * 200 / 150 - 12 * 150 /
        // 200) / 350 = -17 / 350, about -0.049 K/hPa. Equal neighbouring pressures would divide by
        // zero.
        const float h1 = p(k - 1) - p(k), h2 = p(k) - p(k + 1);
        thp[q] = any_missing({a, c, e}) ? DIAG_MISSING
                                        : ((a - c) * h2 / h1 + (c - e) * h1 / h2) / (p(k - 1) - p(k + 1));
      }
    }
  }
  // The horizontal gradient is of the grid handed, else of theta.
  const float* tk = scalar != nullptr ? scalar : th(k);
  // The loops below leave the outer rows and columns at 0; extrapolate_edges fills them
  // afterwards. The grid needs at least 3 by 3 points to have an interior.
  std::vector<float> r(n, 0.0f);
  auto at = [nx](int i, int j) { return static_cast<std::size_t>(j) * static_cast<std::size_t>(nx) + static_cast<std::size_t>(i); };
  for (int j = 1; j < ny - 1; ++j) {
    for (int i = 1; i < nx - 1; ++i) {
      const std::size_t c = at(i, j), e = at(i + 1, j), wq = at(i - 1, j), nq = at(i, j + 1), s = at(i, j - 1);
      const float d = dmap[c];
      // Only the four neighbours of tk, u and v are tested, because the centre values do not enter
      // the differences. The negated comparison also rejects a NaN distance.
      if (any_missing({tk[e], tk[wq], tk[nq], tk[s], u[e], u[wq], u[nq], u[s], v[e], v[wq], v[nq], v[s], d}) ||
          !(d > 0.0f)) {
        r[c] = DIAG_MISSING;
        continue;
      }
      // Derivatives from differences across two grid lengths.
      const double tx = (tk[e] - tk[wq]) / (2.0 * d), ty = (tk[nq] - tk[s]) / (2.0 * d);
      const double ux = (u[e] - u[wq]) / (2.0 * d), uy = (u[nq] - u[s]) / (2.0 * d);
      const double vx = (v[e] - v[wq]) / (2.0 * d), vy = (v[nq] - v[s]) / (2.0 * d);
      const double g = std::sqrt(tx * tx + ty * ty);
      const double d1 = ux - vy, d2 = vx + uy;
      double def = 0, tilt = 0, third = 0;
      // Missing omega or theta slope spoils only the tilting part. The zeros put in for wx and wy
      // let terms 2 and 4 still be computed, while terms 1 and 3 become missing.
      const bool tilt_missing = any_missing({omega[e], omega[wq], omega[nq], omega[s], thp[c]});
      const double wx = tilt_missing ? 0.0 : (omega[e] - omega[wq]) / (2.0 * d);
      const double wy = tilt_missing ? 0.0 : (omega[nq] - omega[s]) / (2.0 * d);
      if (fam == Family::Scalar) {
        // Rate at which the size of the gradient changes. With tx = 1e-5, ty = 0, ux = -2e-5 and
        // vy = 2e-5, d1 is -4e-5 and def is 2e-10, while third is 0 as the divergence vanishes:
        // flow converging along the gradient strengthens it.
        def = g > 0 ? -((tx * tx - ty * ty) * d1 + 2.0 * tx * ty * d2) / (2.0 * g) : 0.0;
        tilt = g > 0 ? -(tx * wx + ty * wy) * thp[c] / g : 0.0;
        third = -0.5 * g * (ux + vy);
      } else {
        // Rate at which the gradient turns, positive counterclockwise, in the same units as the
        // scalar family. Pure rotation with vx = 1e-5 and uy = -1e-5 has no deformation, so def is
        // 0 and third is g * 1e-5.
        def = g > 0 ? (2.0 * tx * ty * d1 - (tx * tx - ty * ty) * d2) / (2.0 * g) : 0.0;
        tilt = g > 0 ? (ty * wx - tx * wy) * thp[c] / g : 0.0;
        third = 0.5 * g * (vx - uy);
      }
      const bool g_zero = !(g > 0);
      double val = 0;
      bool miss = false;
      switch (term) {
        case 1:
          // The factor 1.0E9 applies to the total alone; terms 2 to 4 are returned unscaled.
          val = 1.0E9 * (def + tilt + third);
          miss = g_zero || tilt_missing;
          break;
        case 2:
          val = def;
          miss = g_zero;
          break;
        case 3:
          val = tilt;
          miss = g_zero || tilt_missing;
          break;
        // This term is proportional to g, so a point without gradient gives 0 here, where the
        // other terms give missing.
        default:
          val = third;
          break;
      }
      r[c] = miss ? DIAG_MISSING : static_cast<float>(val);
    }
  }
  extrapolate_edges(r.data(), nx, ny);
  std::copy(r.begin(), r.end(), result);
  return 0;
}

}  // namespace

// Builds all six derivatives first, then combines them point by point as g * (e * cos(2 beta) -
// div). The inputs are no longer read once out is being written.
void frontogenesis_bracket(const float* u, const float* v, const float* theta, const float* dmap,
                           const GridNav& nav, int nx, int ny, float* out) {
  const std::size_t n = cells(nx, ny);
  if (n == 0) return;
  std::vector<float> tx(n), ty(n), ux(n), uy(n), vx(n), vy(n);
  ddx(theta, tx.data(), dmap, nx, ny);
  ddy(theta, ty.data(), dmap, nav, nx, ny);
  ddx(u, ux.data(), dmap, nx, ny);
  ddy(u, uy.data(), dmap, nav, nx, ny);
  ddx(v, vx.data(), dmap, nx, ny);
  ddy(v, vy.data(), dmap, nav, nx, ny);
  // A derivative draws on neighbouring points, so the missing test is made on the input fields
  // around each point rather than on the derivatives.
  const std::vector<bool> bad = missing_near({theta, u, v}, nx, ny, 1);
  for (std::size_t q = 0; q < n; ++q) {
    if (bad[q]) {
      out[q] = DIAG_MISSING;
      continue;
    }
    const double gx = tx[q], gy = ty[q];
    const double g = std::sqrt(gx * gx + gy * gy);
    if (!(g > 0)) {
      out[q] = 0.0f;  // no gradient: no frontogenesis, whatever the wind
      continue;
    }
    const double d1 = static_cast<double>(ux[q]) - vy[q];  // stretching deformation
    const double d2 = static_cast<double>(vx[q]) + uy[q];  // shearing deformation
    const double div = static_cast<double>(ux[q]) + vy[q];
    const double e = std::sqrt(d1 * d1 + d2 * d2);
    // The axis of dilatation lies at half the angle atan2(D2, D1) from the
    // x axis; b is the angle between it and the isentropes, whose normal is
    // the gradient.
    const double half = 0.5 * std::atan2(d2, d1);
    // Rounding can push the quotient slightly past 1, and asin would then return NaN.
    const double s = std::clamp((gx * std::cos(half) + gy * std::sin(half)) / g, -1.0, 1.0);
    const double beta = std::asin(s);
    // With gx = 1e-5, gy = 0, ux = -2e-5 and vy = 2e-5, half is 90 degrees, beta is 0 and the
    // value is 1e-5 * 4e-5 = 4e-10.
    out[q] = static_cast<float>(g * (e * std::cos(2.0 * beta) - div));
  }
}

// Works at the current level alone, without the level list or omega, so it has no minimum number
// of levels. The result is written only after both fetches have succeeded.
int CALCFRTG(const float* u, const float* v, float* result, const GridNav& nav, int nx, int ny, const float* scalar) {
  Trace trace("CALCFRTG START", "CALCFRTG END");
  if (nx < 3 || ny < 3) return 1;
  const std::size_t n = cells(nx, ny);
  std::vector<float> theta(n);
  int st = 0;
  if (scalar != nullptr) {
    std::copy(scalar, scalar + n, theta.begin());  // may be the plane of the result
  } else {
    FetchBuffers b(nx, ny);
    st = grid_fetch(b, "THTA", GRIDHDR.LEVEL, GRIDHDR.FHR, theta.data());
    if (st != 0) {
      logline(" CALCFRTG: NO POTENTIAL TEMPERATURE AT " + GRIDHDR.LEVEL.str());
      return st;
    }
  }
  std::vector<float> dmap;
  st = fetch_dmap(dmap, nav, nx, ny);
  if (st != 0) {
    logline(" CALCFRTG: NO GRID DISTANCES (DMAP)");
    return st;
  }
  std::vector<float> r(n);
  frontogenesis_bracket(u, v, theta.data(), dmap.data(), nav, nx, ny, r.data());
  // Missing points are skipped so that their marker keeps its value.
  for (float& x : r)
    if (!is_missing(x)) x *= 1.08E10f;
  std::copy(r.begin(), r.end(), result);
  return 0;
}

// The term is 1 for the total, 2 for deformation, 3 for tilting and 4 for divergence; other values
// return 1.
int CALCESCALARFRNTG(const float* u, const float* v, float* result, const GridNav& nav, int nx, int ny, int term,
                     const float* scalar) {
  Trace trace("CALCESCALARFRNTG START", "CALCESCALARFRNTG END");
  return level_frontogenesis(Family::Scalar, u, v, result, nav, nx, ny, term, scalar);
}

// Takes the same term numbers, except that term 4 is the part due to vorticity.
int CALCROTFRNTG(const float* u, const float* v, float* result, const GridNav& nav, int nx, int ny, int term,
                 const float* scalar) {
  Trace trace("CALCROTFRNTG START", "CALCROTFRNTG END");
  return level_frontogenesis(Family::Rotational, u, v, result, nav, nx, ny, term, scalar);
}

// Scales ux + vy by a factor that depends on the current level's pressure. The column is read only
// for that pressure, yet its rules on count and current level still apply.
int CALCVFORCE(const float* u, const float* v, float* result, const GridNav& nav, int nx, int ny) {
  Trace trace("CALC(VFORCE) START", "CALC(VFORCE) END");
  if (nx < 3 || ny < 3) return 1;
  SelectionGuard keep;
  const std::size_t n = cells(nx, ny);
  std::vector<float> dmap;
  if (fetch_dmap(dmap, nav, nx, ny) != 0) {
    logline(" CALC(VFORCE): NO GRID DISTANCES (DMAP)");
    return 1;
  }
  Column col;
  const int st = read_column(col, false, false);
  if (st != 0) return st;
  std::vector<float> ux(n), vy(n), div(n);
  ddx(u, ux.data(), dmap.data(), nx, ny);
  ddy(v, vy.data(), dmap.data(), nav, nx, ny);
  GSUMDF(ux.data(), vy.data(), div.data(), 1, nx, ny, 1, b16(nx), 1, b16(ny));
  const double p = col.pres[static_cast<std::size_t>(col.k)];
  const double f = 2.0 * 287.04 / (1012.5 * 100.0 * std::exp(p / -72.0));
  // Computed before the loop writes result, so result may be the plane of u or v. As f is
  // positive, the factor -1.0E6 gives result the opposite sign to div.
  const std::vector<bool> bad = missing_near({u, v}, nx, ny, 1);
  for (std::size_t q = 0; q < n; ++q)
    result[q] = bad[q] || is_missing(div[q]) ? DIAG_MISSING : static_cast<float>(div[q] * f * -1.0E6);
  return 0;
}

}  // namespace zv
