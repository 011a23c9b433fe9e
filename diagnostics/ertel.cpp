#include "diagnostics/ertel.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/gridhdr.h"
#include "common/progress.h"
#include "common/runlog.h"
#include "diagnostics/diaggrid.h"
#include "diagnostics/fieldfetch.h"
#include "diagnostics/levellist.h"
#include "diagnostics/missing_rules.h"
#include "diagnostics/partition.h"

namespace zv {

namespace {

// The Exner function of a pressure in hPa, 1004.5 (p / 100000)^0.2857143,
// and its inverse.  With p in hPa this is the Exner function of the
// pressure in Pa times 100^-kappa; q below is then 100 times the potential
// vorticity in K m2 kg-1 s-1, and 1.0E4 turns it into PV units.
constexpr double CP = 1004.5, KAPPA = 0.2857143, P0_KAPPA = 26.826962, INV_KAPPA = 3.4999998;
constexpr double G_KAPPA = 2.8028574;  // 9.81 * kappa
constexpr double GRAV = 9.81;
constexpr double F0 = 1.0E-4;     // turns the geopotential at the first corner into a stream function
constexpr double FLOOR = 1.0E-8;  // least absolute vorticity and q
constexpr double THETA_STEP = 0.01;
constexpr double PV_UNITS = 1.0E4;

double exner(double p) { return CP * std::pow(p / 100000.0, KAPPA); }
double exner_pressure(double pi) { return std::pow(pi * P0_KAPPA / CP, INV_KAPPA); }

std::size_t sz(int v) { return static_cast<std::size_t>(v); }

// The grid helper of one column: point indices and centred differences.
struct Grid {
  int nx, ny;
  const std::vector<double>& hx;
  const std::vector<double>& hy;
  std::size_t at(int i, int j) const { return sz(j - 1) * sz(nx) + sz(i - 1); }
  // d/dx and d/dy of a at interior point k.
  double dx(const float* a, std::size_t k) const { return (static_cast<double>(a[k + 1]) - a[k - 1]) / (2.0 * hx[k]); }
  double dy(const float* a, std::size_t k) const {
    return (static_cast<double>(a[k + sz(nx)]) - a[k - sz(nx)]) / (2.0 * hy[k]);
  }
  double dxd(const std::vector<double>& a, std::size_t k) const { return (a[k + 1] - a[k - 1]) / (2.0 * hx[k]); }
  double dyd(const std::vector<double>& a, std::size_t k) const {
    return (a[k + sz(nx)] - a[k - sz(nx)]) / (2.0 * hy[k]);
  }
};

// The non-divergent wind of one half level: the stream function solves
// Laplacian(psi) = zeta (the vorticity of the half level's wind, bounded
// below by 1.0E-8 - f) with its frame from the wind across the frame,
// integrated once around it from `start` at the first corner and the
// mismatch of the circuit spread evenly over its steps; u = -dpsi/dy,
// v = dpsi/dx at the interior points.  False when a frame wind is missing.
bool nondivergent_wind(const Grid& g, const float* uh, const float* vh, const float* f, double start,
                       const SolveProgress& progress, std::vector<float>& up, std::vector<float>& vp) {
  const int nx = g.nx, ny = g.ny;
  const std::size_t n = sz(nx) * sz(ny);
  // The circuit: along the first row, up the last column, back along the
  // last row and down the first column.
  std::vector<std::size_t> ring;
  ring.reserve(2 * sz(nx + ny));
  for (int i = 1; i <= nx; ++i) ring.push_back(g.at(i, 1));
  for (int j = 2; j <= ny; ++j) ring.push_back(g.at(nx, j));
  for (int i = nx - 1; i >= 1; --i) ring.push_back(g.at(i, ny));
  for (int j = ny - 1; j >= 1; --j) ring.push_back(g.at(1, j));
  const std::size_t steps = ring.size() - 1;  // 2 (nx + ny) - 4
  std::vector<double> inc(steps);
  for (std::size_t s = 0; s < steps; ++s) {
    const std::size_t a = ring[s], b = ring[s + 1];
    if (any_missing({uh[a], uh[b], vh[a], vh[b]})) return false;
    if (b == a + 1 || a == b + 1) {  // along a row: dpsi = v dx
      const double dx = 0.5 * (g.hx[a] + g.hx[b]) * (b > a ? 1.0 : -1.0);
      inc[s] = 0.5 * (static_cast<double>(vh[a]) + vh[b]) * dx;
    } else {  // along a column: dpsi = -u dy
      const double dy = 0.5 * (g.hy[a] + g.hy[b]) * (b > a ? 1.0 : -1.0);
      inc[s] = -0.5 * (static_cast<double>(uh[a]) + uh[b]) * dy;
    }
  }
  double mismatch = 0.0;
  for (double d : inc) mismatch += d;
  std::vector<double> psi(n, start), src(n, 0.0);
  double value = start;
  for (std::size_t s = 0; s < steps; ++s) {
    psi[ring[s]] = value;
    value += inc[s] - mismatch / static_cast<double>(steps);
  }
  for (int j = 2; j <= ny - 1; ++j)
    for (int i = 2; i <= nx - 1; ++i) {
      const std::size_t k = g.at(i, j);
      if (any_missing({uh[k - 1], uh[k + 1], uh[k - sz(nx)], uh[k + sz(nx)], vh[k - 1], vh[k + 1], vh[k - sz(nx)],
                       vh[k + sz(nx)], f[k]}))
        continue;
      src[k] = std::max(g.dx(vh, k) - g.dy(uh, k), FLOOR - f[k]);
    }
  solve_elliptic(point_stencil(staggered_geometry(g.hx.data(), g.hy.data(), nx, ny)), psi, src, nullptr, -1,
                 SOLVE_SWEEP_CAP, "CALCERPV", progress);
  up.assign(n, DIAG_MISSING);
  vp.assign(n, DIAG_MISSING);
  for (int j = 2; j <= ny - 1; ++j)
    for (int i = 2; i <= nx - 1; ++i) {
      const std::size_t k = g.at(i, j);
      up[k] = static_cast<float>(-g.dyd(psi, k));
      vp[k] = static_cast<float>(g.dxd(psi, k));
    }
  return true;
}

}  // namespace

int ertel_pv(const ErtelColumn& c, int level, float* out, const SolveProgress& progress) {
  const int nx = c.nx, ny = c.ny;
  const int N = static_cast<int>(c.p.size());
  if (nx < 4 || ny < 4) return 3;
  const std::size_t n = sz(nx) * sz(ny);
  const std::size_t all = n * sz(std::max(N, 0));
  if (c.u.size() != all || c.v.size() != all || c.z.size() != all || c.th.size() != all || c.f.size() != n ||
      c.hx.size() != n || c.hy.size() != n)
    return 3;
  if (N <= 4 || level < 0 || level >= N) return 2;
  std::fill(out, out + n, DIAG_MISSING);
  // Levels 1..N and half levels 0..N, as arrays indexed from 0 and 0.
  auto plane = [&](const std::vector<float>& a, int k) { return a.data() + sz(k - 1) * n; };
  std::vector<double> pi(sz(N) + 1), pih(sz(N) + 1), ph(sz(N) + 1);
  for (int k = 1; k <= N; ++k) pi[sz(k)] = exner(c.p[sz(k - 1)]);
  for (int k = 1; k <= N - 1; ++k) pih[sz(k)] = 0.5 * (pi[sz(k)] + pi[sz(k + 1)]);
  pih[0] = 2.0 * pi[1] - pih[1];
  pih[sz(N)] = 2.0 * pi[sz(N)] - pih[sz(N - 1)];
  for (int k = 0; k <= N; ++k) ph[sz(k)] = exner_pressure(pih[sz(k)]);

  // Potential temperature rising by at least 0.01 K per level upwards.
  std::vector<float> th = c.th;
  for (int k = 2; k <= N; ++k) {
    const float* below = plane(th, k - 1);
    float* t = th.data() + sz(k - 1) * n;
    for (std::size_t p = 0; p < n; ++p)
      if (!is_missing(t[p]) && !is_missing(below[p]))
        t[p] = static_cast<float>(std::max(static_cast<double>(t[p]), below[p] + THETA_STEP));
  }
  // A point whose column holds a missing value, and the points whose
  // differences reach one.
  std::vector<float> gaps(n, 0.0f);
  for (std::size_t p = 0; p < n; ++p) {
    bool miss = is_missing(c.f[p]);
    for (int k = 1; k <= N && !miss; ++k)
      miss = any_missing({plane(c.u, k)[p], plane(c.v, k)[p], plane(th, k)[p]});
    if (miss) gaps[p] = DIAG_MISSING;
  }
  const std::vector<bool> bad = missing_near({gaps.data()}, nx, ny, 1);

  // The half levels whose q reaches the output: those around the level in
  // pi (the two nearest ones at the bottom and the top level).
  const int K = level + 1;
  const int lo = std::clamp(K - 1, 1, N - 2), hi = lo + 1;

  // The wind of half levels 1..N-1 (the mean of the levels around them).
  std::vector<float> uh(n * (sz(N) + 1), DIAG_MISSING), vh(uh.size(), DIAG_MISSING);
  auto half = [&](std::vector<float>& a, int k) { return a.data() + sz(k) * n; };
  for (int k = std::max(lo - 1, 1); k <= std::min(hi + 1, N - 1); ++k)
    for (std::size_t p = 0; p < n; ++p) {
      const float a = plane(c.u, k)[p], b = plane(c.u, k + 1)[p];
      const float va = plane(c.v, k)[p], vb = plane(c.v, k + 1)[p];
      half(uh, k)[p] = any_missing({a, b}) ? DIAG_MISSING : 0.5f * (a + b);
      half(vh, k)[p] = any_missing({va, vb}) ? DIAG_MISSING : 0.5f * (va + vb);
    }

  const Grid g{nx, ny, c.hx, c.hy};
  // The geopotential of the half levels at the first corner (hydrostatic
  // in pi: dphi/dpi = -theta), the stream function's value there.
  auto corner_geopotential = [&](int k) {
    const float z1 = plane(c.z, 1)[0];
    double m = (is_missing(z1) ? 0.0 : GRAV * z1) + 0.5 * (pih[1] - pih[0]) * plane(th, 1)[0];
    for (int m_k = 1; m_k <= k; ++m_k) m -= (pih[sz(m_k)] - pih[sz(m_k - 1)]) * plane(th, m_k)[0];
    return m;
  };
  // The outer wind of the lowest and highest half levels: non-divergent,
  // or the half level's own wind when its frame has a gap.
  std::vector<float> u_low, v_low, u_top, v_top;
  const int solves = (lo == 1 ? 1 : 0) + (hi == N - 1 ? 1 : 0);
  int solved = 0;
  auto outer = [&](int k, std::vector<float>& u, std::vector<float>& v) {
    const SolveProgress part = [&](double x) {
      if (progress) progress((solved + x) / solves);
    };
    if (!nondivergent_wind(g, half(uh, k), half(vh, k), c.f.data(), corner_geopotential(k) / F0, part, u, v)) {
      logline("CALCERPV: WIND MISSING ON THE FRAME OF HALF LEVEL " + std::to_string(k) +
              ", ITS OWN WIND TAKEN");
      u.assign(half(uh, k), half(uh, k) + n);
      v.assign(half(vh, k), half(vh, k) + n);
    }
    ++solved;
  };
  if (lo == 1) outer(1, u_low, v_low);
  if (hi == N - 1) outer(N - 1, u_top, v_top);

  // q on half levels lo and hi.
  std::vector<float> q(2 * n, DIAG_MISSING);
  for (int k = lo; k <= hi; ++k) {
    float* qk = q.data() + sz(k - lo) * n;
    const float* t1 = plane(th, k);
    const float* t2 = plane(th, k + 1);
    std::vector<float> thh(n);
    for (std::size_t p = 0; p < n; ++p) thh[p] = 0.5f * (t1[p] + t2[p]);
    // The wind below and above the half level and their pi.
    const float* ub = k == 1 ? u_low.data() : half(uh, k - 1);
    const float* vb = k == 1 ? v_low.data() : half(vh, k - 1);
    const float* ua = k == N - 1 ? u_top.data() : half(uh, k + 1);
    const float* va = k == N - 1 ? v_top.data() : half(vh, k + 1);
    const double pib = k == 1 ? pih[1] : pih[sz(k - 1)];
    const double pia = k == N - 1 ? pih[sz(N - 1)] : pih[sz(k + 1)];
    const double dpi_wind = pia - pib;
    const double dpi = pi[sz(k + 1)] - pi[sz(k)];
    const double scale = -G_KAPPA * pih[sz(k)] / ph[sz(k)];
    const float* u = half(uh, k);
    const float* v = half(vh, k);
    for (int j = 2; j <= ny - 1; ++j)
      for (int i = 2; i <= nx - 1; ++i) {
        const std::size_t p = g.at(i, j);
        if (bad[p] || any_missing({ub[p], vb[p], ua[p], va[p]})) continue;
        const double za = std::max(c.f[p] + g.dx(v, p) - g.dy(u, p), FLOOR);
        const double dth_dpi = (static_cast<double>(t2[p]) - t1[p]) / dpi;
        const double du_dpi = (static_cast<double>(ua[p]) - ub[p]) / dpi_wind;
        const double dv_dpi = (static_cast<double>(va[p]) - vb[p]) / dpi_wind;
        const double qv = scale * (za * dth_dpi + du_dpi * g.dy(thh.data(), p) - dv_dpi * g.dx(thh.data(), p));
        qk[p] = static_cast<float>(std::max(qv, FLOOR));
      }
    extrapolate_edges(qk, nx, ny);
    for (std::size_t p = 0; p < n; ++p)
      if (!is_missing(qk[p])) qk[p] = static_cast<float>(std::max(static_cast<double>(qk[p]), FLOOR));
  }
  // Linear in pi from half levels lo and hi to the level.
  const double w = (pi[sz(K)] - pih[sz(lo)]) / (pih[sz(hi)] - pih[sz(lo)]);
  for (std::size_t p = 0; p < n; ++p) {
    const float a = q[p], b = q[n + p];
    if (any_missing({a, b})) continue;
    const double r = std::max(a + w * (static_cast<double>(b) - a), FLOOR);
    out[p] = static_cast<float>(r * PV_UNITS);
  }
  return 0;
}

void CALCERPV(std::span<float> grids, const GridNav& nav, int nx, int ny, int npl, int& iret) {
  if (g_trace) logline("CALCERPV START");
  struct End {
    ~End() {
      if (g_trace) logline("CALCERPV END");
    }
  } end_line;
  iret = 0;
  const std::size_t n = cells(nx, ny);
  if (n == 0 || npl < 1 || grids.size() / n < sz(npl)) {
    logline("CALCERPV: NO PLANE " + std::to_string(npl) + " FOR THE RESULT");
    iret = 3;
    return;
  }
  float* out = grids.data() + sz(npl - 1) * n;
  auto fail = [&](int st, const std::string& why) {
    std::fill(out, out + n, DIAG_MISSING);
    if (!why.empty()) logline("CALCERPV: " + why + ", ERPV NOT COMPUTED");
    iret = st;
  };
  ErtelColumn c;
  c.nx = nx;
  c.ny = ny;
  c.f.assign(n, 0.0f);
  std::vector<float> dmap(n);
  if (geometry_field("DMAP", dmap.data(), nav, nx, ny) != 0) return fail(3, "NO DMAP GRID");
  if (geometry_field("FFFF", c.f.data(), nav, nx, ny) != 0) return fail(3, "NO FFFF GRID");
  if (spacings_from_distances(dmap.data(), nav, nx, ny, c.hx, c.hy, "CALCERPV") != 0) return fail(3, "");
  LevelList list;
  if (read_level_list(LevelOrder::NonBoundary, list, false) != 0) return fail(1, "");
  const std::vector<Name4> codes = pressure_codes(list, 1);
  const int N = static_cast<int>(codes.size());
  logline("CALCERPV: LEVEL COUNT = " + std::to_string(N));
  if (N <= 4) return fail(2, "");
  for (const Name4& code : codes) logline("CALCERPV: LEVEL = " + code.str());
  SelectionGuard keep;
  const Name4 level = GRIDHDR.LEVEL;
  const std::int16_t hour = GRIDHDR.FHR;
  const int want = level_code_number(level);
  int K = -1;
  for (int k = 0; k < N; ++k)
    if (want > 0 && level_code_number(codes[sz(k)]) == want) K = k;
  if (K < 0) return fail(2, "LEVEL " + level.str() + " IS NOT ONE OF THE PRESSURE LEVELS");
  c.p.resize(sz(N));
  for (auto* a : {&c.u, &c.v, &c.z, &c.th}) a->assign(n * sz(N), 0.0f);
  ProgressRun run("POTENTIAL VORTICITY", N + 2);
  FetchBuffers b(nx, ny);
  for (int k = 0; k < N; ++k) {
    c.p[sz(k)] = level_code_number(codes[sz(k)]);
    struct Want {
      const char* name;
      std::vector<float>* into;
    };
    for (const Want& w : {Want{"UGRD", &c.u}, Want{"VGRD", &c.v}, Want{"HGHT", &c.z}, Want{"THTA", &c.th}}) {
      if (fetch_at(b, w.name, codes[sz(k)], hour, w.into->data() + sz(k) * n) != 0)
        return fail(3, "NO " + std::string(w.name) + " AT " + codes[sz(k)].str());
    }
    run.step(k + 1);
  }
  const int st = ertel_pv(c, K, out, [&](double x) { run.step(N + static_cast<int>(2.0 * x)); });
  if (st != 0) return fail(st, "COLUMN NOT USABLE");
  run.step(N + 2);
}

}  // namespace zv
