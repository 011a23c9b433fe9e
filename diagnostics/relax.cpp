// Elliptic solves (conjugate gradients with a modified incomplete Cholesky
// preconditioner, double precision) and the staggered-grid kernels.
#include "diagnostics/relax.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "common/missing.h"
#include "common/runlog.h"

namespace zv {

namespace {

constexpr float MISS = RMISSD;
constexpr double TOLERANCE = 1.0E-6;  // largest residual over largest rhs term
constexpr double HELD_VALUE = 105.0;

void trace(const char* text) {
  if (g_trace) logline(text);
}

std::size_t sz(int n) { return n > 0 ? static_cast<std::size_t>(n) : 0; }

// Element (i, j), 1-based, of an array with w columns.
std::size_t at_of(std::size_t w, int i, int j) { return sz(j - 1) * w + sz(i - 1); }

// The spacing at u-point (i, j), between data points (i+1, j) and
// (i+1, j+1), and at v-point (i, j), between (i, j+1) and (i+1, j+1): the
// means of their two points' h (a grid of w columns).
double u_mean(const double* h, std::size_t w, int i, int j) {
  return 0.5 * (h[at_of(w, i + 1, j)] + h[at_of(w, i + 1, j + 1)]);
}
double v_mean(const double* h, std::size_t w, int i, int j) {
  return 0.5 * (h[at_of(w, i, j + 1)] + h[at_of(w, i + 1, j + 1)]);
}

// The spacing at cell (i, j): the mean of its four corner points' h (a grid
// of w columns).  The geometry's cell spacings and the cell areas a stencil
// works out both come from here.
double cell_mean(const double* h, std::size_t w, int i, int j) {
  return 0.25 * (h[at_of(w, i, j)] + h[at_of(w, i + 1, j)] + h[at_of(w, i, j + 1)] + h[at_of(w, i + 1, j + 1)]);
}

// The assembled system A x = b over the interior unknowns.  Arrays span the
// whole grid; everything outside the unknowns is zero.  They live in the
// solve's work arrays.
struct System {
  int nx = 0, ny = 0;
  std::vector<unsigned char>& unknown;
  std::vector<double>& diag;
  std::vector<double>& offE;
  std::vector<double>& offN;
  std::vector<double>& b;

  double apply(const std::vector<double>& p, std::size_t k) const {
    const std::size_t nxs = sz(nx);
    return diag[k] * p[k] + offE[k] * p[k + 1] + offE[k - 1] * p[k - 1] + offN[k] * p[k + nxs] +
           offN[k - nxs] * p[k - nxs];
  }
};

// Modified incomplete Cholesky factor of the five-point matrix (one value
// per point, the inverse square root of the pivot) into prec.
void mic0(const System& a, std::vector<double>& prec) {
  constexpr double tau = 0.99, sigma = 0.25;
  const std::size_t nxs = sz(a.nx);
  prec.assign(a.diag.size(), 0.0);
  for (int j = 2; j < a.ny; ++j)
    for (int i = 2; i < a.nx; ++i) {
      const std::size_t k = static_cast<std::size_t>(j - 1) * nxs + static_cast<std::size_t>(i - 1);
      if (!a.unknown[k]) continue;
      double e = a.diag[k];
      const double w = a.offE[k - 1] * prec[k - 1];
      const double s = a.offN[k - nxs] * prec[k - nxs];
      e -= w * w + s * s;
      e -= tau * (a.offE[k - 1] * a.offN[k - 1] * prec[k - 1] * prec[k - 1] +
                  a.offN[k - nxs] * a.offE[k - nxs] * prec[k - nxs] * prec[k - nxs]);
      if (e < sigma * a.diag[k]) e = a.diag[k];
      prec[k] = 1.0 / std::sqrt(e);
    }
}

// The preconditioner as the loops use it: the pivots and the off-diagonal
// entries already scaled by them (zero off the unknowns), in single
// precision (it only steers the iteration; the residual is in double).
// The pivots are worked out in q, which the iteration writes before it
// reads it.
void factor(const System& a, SolveWork& wk) {
  mic0(a, wk.q);
  const std::vector<double>& p = wk.q;
  wk.prec.assign(p.size(), 0.0f);
  wk.le.assign(p.size(), 0.0f);
  wk.ln.assign(p.size(), 0.0f);
  for (std::size_t k = 0; k < p.size(); ++k) {
    wk.prec[k] = static_cast<float>(p[k]);
    wk.le[k] = static_cast<float>(a.offE[k] * p[k]);
    wk.ln[k] = static_cast<float>(a.offN[k] * p[k]);
  }
}

}  // namespace

Stencil::Stencil(int nx_, int ny_)
    : nx(nx_), ny(ny_), cx(sz(nx_) * sz(ny_), 1.0), cy(sz(nx_) * sz(ny_), 1.0), area(sz(nx_) * sz(ny_), 1.0) {}

void Stencil::reset(int nx_, int ny_) {
  nx = nx_;
  ny = ny_;
  for (auto* v : {&cx, &cy, &area}) v->assign(sz(nx_) * sz(ny_), 1.0);
  hx = hy = nullptr;
  cells = false;
}

// The couplings of a staggered grid: of the data points, the x face
// (i, j)-(i+1, j) at v-point (i, j-1) and the y face (i, j)-(i, j+1) at
// u-point (i-1, j); of the cells, the x face at u-point (i, j) and the y
// face at v-point (i, j).
double Stencil::coupling_x(std::size_t k, int i, int j) const {
  if (!hx) return cx[k];
  if (cells) {
    const std::size_t w = sz(nx + 1);
    return u_mean(hy, w, i, j) / u_mean(hx, w, i, j);
  }
  const std::size_t w = sz(nx);
  return v_mean(hy, w, i, j - 1) / v_mean(hx, w, i, j - 1);
}

double Stencil::coupling_y(std::size_t k, int i, int j) const {
  if (!hx) return cy[k];
  if (cells) {
    const std::size_t w = sz(nx + 1);
    return v_mean(hx, w, i, j) / v_mean(hy, w, i, j);
  }
  const std::size_t w = sz(nx);
  return u_mean(hx, w, i - 1, j) / u_mean(hy, w, i - 1, j);
}

double Stencil::area_at(std::size_t k, int i, int j) const {
  if (!hx) return area[k];
  if (cells) {
    const std::size_t w = sz(nx + 1);
    return cell_mean(hx, w, i, j) * cell_mean(hy, w, i, j);
  }
  return hx[k] * hy[k];
}

SolveReport solve_elliptic(const Stencil& s, std::vector<double>& x, const std::vector<double>& f,
                           const std::vector<double>* neumann, std::ptrdiff_t held, int cap, const char* who,
                           const SolveProgress& progress, SolveWork* work) {
  SolveReport rep;
  const int nx = s.nx, ny = s.ny;
  if (nx < 3 || ny < 3) return rep;
  SolveWork own;
  SolveWork& wk = work ? *work : own;
  const std::size_t nxs = sz(nx), n = sz(nx) * sz(ny);
  auto frame = [&](int i, int j) { return i == 1 || j == 1 || i == nx || j == ny; };
  auto index = [&](int i, int j) { return static_cast<std::size_t>(j - 1) * nxs + static_cast<std::size_t>(i - 1); };

  System a{nx, ny, wk.unknown, wk.diag, wk.offE, wk.offN, wk.b};
  a.unknown.assign(n, 0);
  a.diag.assign(n, 0.0);
  a.offE.assign(n, 0.0);
  a.offN.assign(n, 0.0);
  a.b.assign(n, 0.0);
  for (int j = 2; j < ny; ++j)
    for (int i = 2; i < nx; ++i) a.unknown[index(i, j)] = 1;
  if (held >= 0 && static_cast<std::size_t>(held) < n) a.unknown[static_cast<std::size_t>(held)] = 0;

  // A point's west and south couplings are its west and south neighbours'
  // east and north ones: each face's coupling is worked out once, carried
  // along the row (west) and kept from the row below (south).
  std::vector<double> south(nxs, 0.0);
  for (int i = 2; i < nx; ++i) south[sz(i - 1)] = s.coupling_y(index(i, 1), i, 1);
  for (int j = 2; j < ny; ++j) {
    double west = s.coupling_x(index(1, j), 1, j);
    for (int i = 2; i < nx; ++i) {
      const std::size_t k = index(i, j);
      const double east = s.coupling_x(k, i, j), north = s.coupling_y(k, i, j);
      const double c[4] = {east, west, north, south[sz(i - 1)]};
      west = east;
      south[sz(i - 1)] = north;
      if (!a.unknown[k]) continue;
      const std::size_t nb[4] = {k + 1, k - 1, k + nxs, k - nxs};
      const bool on_frame[4] = {frame(i + 1, j), frame(i - 1, j), frame(i, j + 1), frame(i, j - 1)};
      double rhs = -s.area_at(k, i, j) * f[k];
      double d = 0.0;
      for (int q = 0; q < 4; ++q) {
        if (on_frame[q] && neumann) {
          rhs += c[q] * (*neumann)[nb[q]];  // X(frame) - X(p) = g
          continue;
        }
        d += c[q];
        if (!a.unknown[nb[q]]) rhs += c[q] * x[nb[q]];
      }
      a.diag[k] = d;
      a.b[k] = rhs;
      if (i + 1 < nx && a.unknown[k + 1]) a.offE[k] = -c[0];
      if (j + 1 < ny && a.unknown[k + nxs]) a.offN[k] = -c[2];
    }
  }

  double bmax = 0.0;
  for (std::size_t k = 0; k < n; ++k)
    if (a.unknown[k]) bmax = std::max(bmax, std::fabs(a.b[k]));
  rep.rhs = bmax;
  const double limit = TOLERANCE * bmax;

  std::vector<double>& r = wk.r;
  std::vector<double>& z = wk.z;
  std::vector<double>& p = wk.p;
  std::vector<double>& q = wk.q;
  r.assign(n, 0.0);
  z.assign(n, 0.0);
  p.assign(n, 0.0);
  q.assign(n, 0.0);
  // Residual r = b - A x over the unknowns; its largest magnitude.
  auto residual = [&] {
    double m = 0.0;
    for (int j = 2; j < ny; ++j)
      for (int i = 2; i < nx; ++i) {
        const std::size_t k = index(i, j);
        if (!a.unknown[k]) continue;
        r[k] = a.b[k] - a.apply(x, k);
        m = std::max(m, std::fabs(r[k]));
      }
    return m;
  };
  // Unknowns off the solve are zero in the work vectors; x holds them for
  // the matrix product, so the product uses x only at unknowns.  While it
  // runs x holds the unknowns only, its other values kept aside.
  std::vector<std::pair<std::size_t, double>>& known = wk.known;
  known.clear();
  for (std::size_t k = 0; k < n; ++k)
    if (!a.unknown[k]) {
      known.emplace_back(k, x[k]);
      x[k] = 0.0;
    }

  auto finish = [&] {
    for (const auto& [k, value] : known) x[k] = value;
    if (neumann) {
      for (int j = 2; j < ny; ++j) {
        x[index(1, j)] = x[index(2, j)] + (*neumann)[index(1, j)];
        x[index(nx, j)] = x[index(nx - 1, j)] + (*neumann)[index(nx, j)];
      }
      for (int i = 2; i < nx; ++i) {
        x[index(i, 1)] = x[index(i, 2)] + (*neumann)[index(i, 1)];
        x[index(i, ny)] = x[index(i, ny - 1)] + (*neumann)[index(i, ny)];
      }
    }
  };

  if (bmax == 0.0) {
    // A x = 0 has the solution 0 (the matrix is definite).
    std::fill(x.begin(), x.end(), 0.0);
    rep.sweeps = 1;
    rep.converged = true;
    finish();
    return rep;
  }

  factor(a, wk);
  double rmax = residual();
  const double r0 = std::max(rmax, limit);
  rep.sweeps = 1;
  auto report_progress = [&](double rm) {
    if (!progress) return;
    const double span = std::log(r0 / limit);
    const double done = rm > 0 ? std::log(r0 / rm) : span;
    progress(span > 0 ? std::clamp(done / span, 0.0, 1.0) : 1.0);
  };
  // Every loop runs over rows 2..ny-1 as one stretch: all coefficients off
  // the unknowns are zero, so the frame columns stay zero.
  const std::size_t lo = nxs, hi = n - nxs;
  const float* pr = wk.prec.data();
  const float* le = wk.le.data();
  const float* ln = wk.ln.data();
  const double* dg = a.diag.data();
  const double* oe = a.offE.data();
  const double* on = a.offN.data();
  double* X = x.data();
  double* R = r.data();
  double* Z = z.data();
  double* P = p.data();
  double* Q = q.data();
  // z = (L L^T)^-1 r: the forward half w, then the backward half z with the
  // product r . z.  w lives in z's array (less memory to stream): the old z
  // is no longer read once a forward half begins, and the backward half
  // reads w(k) just before it writes z(k) and reads z only where it has
  // already written it (or on the frame rows, which stay zero).  Both halves
  // are recurrences along the rows; four rows go together on a wavefront
  // (row b a column behind row b-1), which gives the same values with four
  // independent chains.
  double* W = Z;
  const std::size_t rows = hi > lo ? (hi - lo) / nxs : 0;
  auto fw = [&](std::size_t k) { W[k] = (R[k] - le[k - 1] * W[k - 1] - ln[k - nxs] * W[k - nxs]) * pr[k]; };
  auto bw = [&](std::size_t k) {
    Z[k] = (W[k] - le[k] * Z[k + 1] - ln[k] * Z[k + nxs]) * pr[k];
    return R[k] * Z[k];
  };
  auto forward = [&] {
    std::size_t r0 = 0;
    for (; r0 + 4 <= rows; r0 += 4) {
      const std::size_t b0 = lo + r0 * nxs, b1 = b0 + nxs, b2 = b1 + nxs, b3 = b2 + nxs;
      for (std::size_t t = 0; t < 3; ++t) {
        fw(b0 + t);
        if (t >= 1) fw(b1 + t - 1);
        if (t >= 2) fw(b2 + t - 2);
      }
      for (std::size_t t = 3; t < nxs; ++t) {
        fw(b0 + t);
        fw(b1 + t - 1);
        fw(b2 + t - 2);
        fw(b3 + t - 3);
      }
      for (std::size_t t = nxs; t < nxs + 3; ++t) {
        if (t - 1 < nxs) fw(b1 + t - 1);
        if (t - 2 < nxs) fw(b2 + t - 2);
        fw(b3 + t - 3);
      }
    }
    for (std::size_t k = lo + r0 * nxs; k < hi; ++k) fw(k);
  };
  auto backward = [&] {
    double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
    std::size_t r0 = 0;  // rows taken from the top
    for (; r0 + 4 <= rows; r0 += 4) {
      // Last index of the top row of the block and of the three below it.
      const std::size_t e0 = hi - 1 - r0 * nxs, e1 = e0 - nxs, e2 = e1 - nxs, e3 = e2 - nxs;
      for (std::size_t t = 0; t < 3; ++t) {
        s0 += bw(e0 - t);
        if (t >= 1) s1 += bw(e1 - (t - 1));
        if (t >= 2) s2 += bw(e2 - (t - 2));
      }
      for (std::size_t t = 3; t < nxs; ++t) {
        s0 += bw(e0 - t);
        s1 += bw(e1 - (t - 1));
        s2 += bw(e2 - (t - 2));
        s3 += bw(e3 - (t - 3));
      }
      for (std::size_t t = nxs; t < nxs + 3; ++t) {
        if (t - 1 < nxs) s1 += bw(e1 - (t - 1));
        if (t - 2 < nxs) s2 += bw(e2 - (t - 2));
        s3 += bw(e3 - (t - 3));
      }
    }
    const std::size_t left = hi - r0 * nxs;  // one past the last row left
    for (std::size_t k = left; k-- > lo;) s0 += bw(k);
    return (s0 + s1) + (s2 + s3);
  };
  double rz = 0.0, beta = 0.0;
  auto restart = [&] {
    forward();
    rz = backward();
    beta = 0.0;  // the next direction is z itself
  };
  if (rmax > limit) restart();
  while (rmax > limit && rep.sweeps < cap) {
    // p = z + beta p; q = A p and p . q; x += alpha p, r -= alpha q and the
    // largest |r|.  The sums and the maximum run on four partial results so
    // the loops are not held up by one chain of additions.
    // The new direction runs a row ahead of the product (which reads its
    // neighbours), so both go in one pass; the product's sums keep their
    // order.
    std::size_t u = lo;
    auto direction_to = [&](std::size_t e) {
      e = std::min(e, hi);
      for (; u < e; ++u) P[u] = Z[u] + beta * P[u];
    };
    auto aq = [&](std::size_t k) {
      Q[k] = dg[k] * P[k] + oe[k] * P[k + 1] + oe[k - 1] * P[k - 1] + on[k] * P[k + nxs] + on[k - nxs] * P[k - nxs];
      return P[k] * Q[k];
    };
    double q0 = 0.0, q1 = 0.0, q2 = 0.0, q3 = 0.0;
    std::size_t k = lo;
    constexpr std::size_t CHUNK = 64;  // points of the product per step of the direction
    while (k + CHUNK <= hi) {
      direction_to(k + nxs + CHUNK);
      for (const std::size_t e = k + CHUNK; k < e; k += 4) {
        q0 += aq(k);
        q1 += aq(k + 1);
        q2 += aq(k + 2);
        q3 += aq(k + 3);
      }
    }
    direction_to(hi);
    for (; k + 4 <= hi; k += 4) {
      q0 += aq(k);
      q1 += aq(k + 1);
      q2 += aq(k + 2);
      q3 += aq(k + 3);
    }
    for (; k < hi; ++k) q0 += aq(k);
    const double pq = (q0 + q1) + (q2 + q3);
    if (!(pq > 0.0)) break;  // nothing left to gain (exhausted precision)
    const double alpha = rz / pq;
    auto upd = [&](std::size_t j) {
      X[j] += alpha * P[j];
      R[j] -= alpha * Q[j];
      return std::fabs(R[j]);
    };
    double m0 = 0.0, m1 = 0.0, m2 = 0.0, m3 = 0.0;
    k = lo;
    for (; k + 4 <= hi; k += 4) {
      m0 = std::max(m0, upd(k));
      m1 = std::max(m1, upd(k + 1));
      m2 = std::max(m2, upd(k + 2));
      m3 = std::max(m3, upd(k + 3));
    }
    for (; k < hi; ++k) m0 = std::max(m0, upd(k));
    const double m = std::max(std::max(m0, m1), std::max(m2, m3));
    ++rep.sweeps;
    rmax = m;
    if (rmax <= limit) {
      // The recurrence says done: confirm on the true residual.
      rmax = residual();
      if (rmax <= limit) break;
      restart();
      continue;
    }
    forward();
    const double rz1 = backward();
    beta = rz1 / rz;
    rz = rz1;
    if (rep.sweeps % 16 == 0) report_progress(rmax);
  }
  rmax = residual();
  rep.residual = rmax;
  rep.converged = rmax <= limit;
  if (who) log_capped_solve(who, rep);
  report_progress(rmax);
  finish();
  return rep;
}

void log_capped_solve(const char* who, const SolveReport& rep) {
  if (rep.converged || rep.sweeps == 0) return;
  logline(std::string(who) + ": SOLVE STOPPED AFTER " + std::to_string(rep.sweeps) + " SWEEPS, RESIDUAL " +
          std::to_string(rep.residual) + " OF " + std::to_string(rep.rhs));
}

namespace {

// A conformal problem: couplings 1, area (DX / B)^2.
Stencil conformal(float DX, const float* B, int nx, int ny) {
  Stencil s(nx, ny);
  const double dx = DX;
  for (std::size_t k = 0; k < s.area.size(); ++k) {
    const double m = B[k];
    s.area[k] = dx * dx / (m * m);
  }
  return s;
}

}  // namespace

SolveReport RELAX(float* X, const float* F, float DX, int N1, int M1, const float* B, int MAXIT) {
  trace("relax START ");
  SolveReport rep;
  if (N1 >= 3 && M1 >= 3) {
    const std::size_t n = sz(N1) * sz(M1);
    std::vector<double> x(X, X + n), f(F, F + n);
    rep = solve_elliptic(conformal(DX, B, N1, M1), x, f, nullptr, -1, MAXIT, "RELAX");
    for (std::size_t k = 0; k < n; ++k) X[k] = static_cast<float>(x[k]);
  }
  const std::size_t n = sz(N1) * sz(M1);
  for (std::size_t k = 0; k < n; ++k)
    if (X[k] == 0.0f) X[k] = MISS;
  trace("relax END ");
  return rep;
}

SolveReport RELAX1(float* X, const float* F, float DX, float DY, int N1, int M1, int IFLAG,
                   const float* BY, const float* B, int MAXIT) {
  if (g_trace)
    logline("Relax1 START  " + std::to_string(N1) + " " + std::to_string(M1) + " " + std::to_string(MAXIT));
  SolveReport rep;
  if (N1 >= 3 && M1 >= 3) {
    const std::size_t nxs = sz(N1), n = sz(N1) * sz(M1);
    auto at = [&](int i, int j) { return static_cast<std::size_t>(j - 1) * nxs + static_cast<std::size_t>(i - 1); };
    std::vector<double> x(X, X + n), f(n, 0.0);
    for (int j = 2; j < M1; ++j)
      for (int i = 2; i < N1; ++i) f[at(i, j)] = F[static_cast<std::size_t>(j - 2) * sz(N1 - 2) + sz(i - 2)];
    const Stencil s = conformal(DX, B, N1, M1);
    if (IFLAG == 1) {
      std::vector<double> g(n, 0.0);
      for (int j = 2; j < M1; ++j) {
        g[at(1, j)] = static_cast<double>(DX) * BY[at(1, j)];
        g[at(N1, j)] = static_cast<double>(DX) * BY[at(N1, j)];
      }
      for (int i = 2; i < N1; ++i) {
        g[at(i, 1)] = static_cast<double>(DY) * BY[at(i, 1)];
        g[at(i, M1)] = static_cast<double>(DY) * BY[at(i, M1)];
      }
      const std::size_t held = at(N1 / 2, M1 / 2);
      x[held] = HELD_VALUE;
      rep = solve_elliptic(s, x, f, &g, static_cast<std::ptrdiff_t>(held), MAXIT, "RELAX1");
    } else {
      rep = solve_elliptic(s, x, f, nullptr, -1, MAXIT, "RELAX1");
    }
    for (std::size_t k = 0; k < n; ++k) X[k] = static_cast<float>(x[k]);
    if (IFLAG == 1) {
      // The frame as the stored values give it, to the last bit.
      for (int j = 2; j < M1; ++j) {
        X[at(1, j)] = X[at(2, j)] + DX * BY[at(1, j)];
        X[at(N1, j)] = X[at(N1 - 1, j)] + DX * BY[at(N1, j)];
      }
      for (int i = 2; i < N1; ++i) {
        X[at(i, 1)] = X[at(i, 2)] + DY * BY[at(i, 1)];
        X[at(i, M1)] = X[at(i, M1 - 1)] + DY * BY[at(i, M1)];
      }
    }
  }
  trace("Relax1 END ");
  return rep;
}

SolveReport RELAX2(float* X, const float* F, float DX, int N1, int M1, int IFLAG, const float* B, int MAXIT) {
  trace("Relax2 START  0");
  SolveReport rep;
  const int cx = N1 - 1, cy = M1 - 1;
  if (cx >= 3 && cy >= 3) {
    const std::size_t nxs = sz(cx), n = sz(cx) * sz(cy);
    auto at = [&](int i, int j) { return static_cast<std::size_t>(j - 1) * nxs + static_cast<std::size_t>(i - 1); };
    std::vector<double> x(X, X + n), f(n, 0.0);
    for (int j = 2; j < cy; ++j)
      for (int i = 2; i < cx; ++i) f[at(i, j)] = F[static_cast<std::size_t>(j - 2) * sz(N1 - 3) + sz(i - 2)];
    std::ptrdiff_t held = -1;
    if (IFLAG == 1 && N1 / 2 >= 2 && N1 / 2 < cx && M1 / 2 >= 2 && M1 / 2 < cy) {
      held = static_cast<std::ptrdiff_t>(at(N1 / 2, M1 / 2));
      x[static_cast<std::size_t>(held)] = HELD_VALUE;
    }
    rep = solve_elliptic(conformal(DX, B, cx, cy), x, f, nullptr, held, MAXIT, "RELAX2");
    for (std::size_t k = 0; k < n; ++k) X[k] = static_cast<float>(x[k]);
  }
  trace("Relax2 END ");
  return rep;
}

StaggeredGeometry staggered_geometry(const double* hx, const double* hy, int nx, int ny) {
  StaggeredGeometry g;
  staggered_geometry(hx, hy, nx, ny, g);
  return g;
}

void staggered_geometry(const double* hx, const double* hy, int nx, int ny, StaggeredGeometry& g) {
  staggered_faces(hx, hy, nx, ny, g);
  const std::size_t n = sz(nx) * sz(ny);
  g.hxP.assign(hx, hx + n);
  g.hyP.assign(hy, hy + n);
  g.hxC.assign(sz(nx - 1) * sz(ny - 1), 0.0);
  g.hyC.assign(g.hxC.size(), 0.0);
  for (int j = 1; j <= ny - 1; ++j)
    for (int i = 1; i <= nx - 1; ++i) {
      const std::size_t k = static_cast<std::size_t>(j - 1) * sz(nx - 1) + sz(i - 1);
      g.hxC[k] = cell_mean(hx, sz(nx), i, j);
      g.hyC[k] = cell_mean(hy, sz(nx), i, j);
    }
}

void staggered_faces(const double* hx, const double* hy, int nx, int ny, StaggeredGeometry& g) {
  g.nx = nx;
  g.ny = ny;
  g.hxU.assign(sz(nx - 2) * sz(ny - 1), 0.0);
  g.hyU.assign(g.hxU.size(), 0.0);
  for (int j = 1; j <= ny - 1; ++j)
    for (int i = 1; i <= nx - 2; ++i) {
      const std::size_t k = static_cast<std::size_t>(j - 1) * sz(nx - 2) + sz(i - 1);
      g.hxU[k] = u_mean(hx, sz(nx), i, j);
      g.hyU[k] = u_mean(hy, sz(nx), i, j);
    }
  g.hxV.assign(sz(nx - 1) * sz(ny - 2), 0.0);
  g.hyV.assign(g.hxV.size(), 0.0);
  for (int j = 1; j <= ny - 2; ++j)
    for (int i = 1; i <= nx - 1; ++i) {
      const std::size_t k = static_cast<std::size_t>(j - 1) * sz(nx - 1) + sz(i - 1);
      g.hxV[k] = v_mean(hx, sz(nx), i, j);
      g.hyV[k] = v_mean(hy, sz(nx), i, j);
    }
}

void DIVERG(const double* U, const double* V, double* D, const StaggeredGeometry& g) {
  trace("diverg START ");
  const int nx = g.nx, ny = g.ny;
  const std::size_t nu = sz(nx - 2), nv = sz(nx - 1), nc = sz(nx - 1), nd = sz(nx - 3);
  for (int j = 1; j <= ny - 3; ++j)
    for (int i = 1; i <= nx - 3; ++i) {
      // Cell (i+1, j+1): east face u-point (i+1, j+1), west (i, j+1); north
      // face v-point (i+1, j+1), south (i+1, j).
      const std::size_t ue = sz(j) * nu + sz(i), uw = ue - 1;
      const std::size_t vn = sz(j) * nv + sz(i), vs = vn - nv;
      const std::size_t c = sz(j) * nc + sz(i);
      const double flux = g.hyU[ue] * U[ue] - g.hyU[uw] * U[uw] + g.hxV[vn] * V[vn] - g.hxV[vs] * V[vs];
      D[sz(j - 1) * nd + sz(i - 1)] = flux / (g.hxC[c] * g.hyC[c]);
    }
  trace("diverg END ");
}

void VORTI(const double* U, const double* V, double* Z, const StaggeredGeometry& g) {
  trace("vorti START ");
  const int nx = g.nx, ny = g.ny;
  const std::size_t nu = sz(nx - 2), nv = sz(nx - 1), nz = sz(nx - 2), np = sz(nx);
  for (int j = 1; j <= ny - 2; ++j)
    for (int i = 1; i <= nx - 2; ++i) {
      // Data point (i+1, j+1): v-points (i+1, j) east and (i, j) west;
      // u-points (i, j+1) north and (i, j) south.
      const std::size_t ve = sz(j - 1) * nv + sz(i), vw = ve - 1;
      const std::size_t us = sz(j - 1) * nu + sz(i - 1), un = us + nu;
      const std::size_t p = sz(j) * np + sz(i);
      const double circ = g.hyV[ve] * V[ve] - g.hyV[vw] * V[vw] - (g.hxU[un] * U[un] - g.hxU[us] * U[us]);
      Z[sz(j - 1) * nz + sz(i - 1)] = circ / (g.hxP[p] * g.hyP[p]);
    }
  trace("vorti END ");
}

void WWINT(const double* U, const double* V, float* UG, float* VG, int NX, int NY) {
  const std::size_t nu = sz(NX - 2), nv = sz(NX - 1), np = sz(NX);
  for (int j = 1; j <= NY - 2; ++j)
    for (int i = 1; i <= NX - 2; ++i) {
      const std::size_t p = sz(j) * np + sz(i);
      const std::size_t us = sz(j - 1) * nu + sz(i - 1);
      const std::size_t vw = sz(j - 1) * nv + sz(i - 1);
      UG[p] = static_cast<float>(0.5 * (U[us + nu] + U[us]));
      VG[p] = static_cast<float>(0.5 * (V[vw + 1] + V[vw]));
    }
}

void SPCVAL(float* G, int NX, int NY) {
  if (NX < 1 || NY < 1) return;
  const std::size_t np = sz(NX);
  for (int i = 0; i < NX; ++i) {
    G[sz(i)] = MISS;
    G[sz(NY - 1) * np + sz(i)] = MISS;
  }
  for (int j = 0; j < NY; ++j) {
    G[sz(j) * np] = MISS;
    G[sz(j) * np + np - 1] = MISS;
  }
}

}  // namespace zv
