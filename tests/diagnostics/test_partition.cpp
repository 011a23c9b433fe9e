// Elliptic solves, staggered kernels, the wind partition and the potential
// of omega: discrete eigenfunctions with exact solutions, analytic rotational
// and divergent winds whose stream function and velocity potential are known
// in closed form, and the keywords on the analytic atmosphere.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "common/gridhdr.h"
#include "common/hooks_data.h"
#include "common/hooks_diag.h"
#include "data/fixture.h"
#include "data/grdopn.h"
#include "diagnostics/install.h"
#include "diagnostics/partition.h"
#include "diagnostics/relax.h"
#include "tools/qdxatmos.h"
#include "support/grid_missing.h"

using namespace zv;
using zvtest::QdxFixture;

namespace {

using zvtest::MISS;
constexpr double PI = 3.14159265358979323846;

// Maps 1-based (i, j) to the offset in an array where i runs fastest: at(30, 1, 5) is 4 * 30 + 0 =
// 120. The first argument must be the row length of the array being read, which for cell and
// forcing arrays is shorter than the data grid's.
std::size_t at(int nx, int i, int j) {
  return static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(nx) + static_cast<std::size_t>(i - 1);
}

// --- Solvers -------------------------------------------------------------------

// sin(pi (i-1)/(n-1)) sin(pi (j-1)/(m-1)) on an n by m grid: zero on the
// frame; the five-point Laplacian of it is lambda times it.
struct Eigen {
  int n, m;
  // The argument of each sine runs from 0 to pi, so inside the frame the value is strictly
  // positive. A solver that marks zeros as missing therefore cannot touch an interior point of the
  // exact solution.
  double phi(int i, int j) const { return std::sin(PI * (i - 1) / (n - 1)) * std::sin(PI * (j - 1) / (m - 1)); }
  // The plain sum of second differences, without spacing or map factor: each axis gives 2
  // cos(step) - 2. For 30 by 30 the step is pi/29, each axis gives about -0.01172 and the sum is
  // about -0.0234. The tests scale it by mapf * mapf / dx^2 to get a forcing.
  double lambda() const { return 2.0 * std::cos(PI / (n - 1)) - 2.0 + 2.0 * std::cos(PI / (m - 1)) - 2.0; }
};

TEST(Relax, EigenfunctionSolvedToOnePartInTenThousand) {
  struct Case {
    int n, m;
  };
  for (const Case c : {Case{30, 30}, Case{361, 181}}) {
    SCOPED_TRACE(std::to_string(c.n) + "x" + std::to_string(c.m));
    // A map factor other than 1 shows whether it enters the equation squared: 1.25 gives 1.5625.
    const float dx = 50000.0f, mapf = 1.25f;
    const double amp = 1.0e7;
    // RELAX: forcing at every point.
    {
      const Eigen e{c.n, c.m};
      const std::size_t np = static_cast<std::size_t>(c.n) * c.m;
      std::vector<float> x(np, 0.0f), f(np, 0.0f), b(np, mapf);
      // With x = amp * phi, mapf^2 / dx^2 times the five-point Laplacian equals this forcing
      // exactly, so the error measured below is that of the iteration and of single precision, not
      // of the discretisation.
      for (int j = 1; j <= c.m; ++j)
        for (int i = 1; i <= c.n; ++i)
          f[at(c.n, i, j)] = static_cast<float>(amp * e.lambda() * e.phi(i, j) * mapf * mapf / (double(dx) * dx));
      const SolveReport r = RELAX(x.data(), f.data(), dx, c.n, c.m, b.data(), SOLVE_SWEEP_CAP);
      EXPECT_TRUE(r.converged);
      // Only interior points are compared, because RELAX replaces the zeros of the frame by MISS.
      double err = 0;
      for (int j = 2; j < c.m; ++j)
        for (int i = 2; i < c.n; ++i) err = std::max(err, std::fabs(x[at(c.n, i, j)] - amp * e.phi(i, j)));
      EXPECT_LT(err, 1e-4 * amp);
      EXPECT_EQ(x[at(c.n, 1, 5)], MISS);  // the zero frame is marked
    }
    // RELAX1 (forcing one smaller each side) and RELAX2 (on the cells).
    for (int kind : {1, 2}) {
      SCOPED_TRACE(kind);
      // RELAX2 solves on the cells, one fewer each way, yet is still called with the size of the
      // data grid: for 30 by 30 the unknowns are 29 by 29. The eigenfunction is built on the size
      // actually solved so that it vanishes on that frame.
      const int n = kind == 1 ? c.n : c.n - 1, m = kind == 1 ? c.m : c.m - 1;
      const Eigen e{n, m};
      const std::size_t np = static_cast<std::size_t>(n) * m;
      // Forcing exists only for interior unknowns, so its row length is n - 2 and solution point
      // (2, 2) reads forcing (1, 1).
      std::vector<float> x(np, 0.0f), f(static_cast<std::size_t>(n - 2) * (m - 2)), b(np, mapf);
      for (int j = 2; j < m; ++j)
        for (int i = 2; i < n; ++i)
          f[at(n - 2, i - 1, j - 1)] = static_cast<float>(amp * e.lambda() * e.phi(i, j) * mapf * mapf / (double(dx) * dx));
      const SolveReport r = kind == 1 ? RELAX1(x.data(), f.data(), dx, dx, c.n, c.m, 0, nullptr, b.data(), SOLVE_SWEEP_CAP)
                                      : RELAX2(x.data(), f.data(), dx, c.n, c.m, 0, b.data(), SOLVE_SWEEP_CAP);
      EXPECT_TRUE(r.converged);
      // The residual is judged against the size of the right-hand side, since the forcing is tiny
      // in absolute terms while the solution is of order 1e7.
      EXPECT_LT(r.residual, 1e-6 * r.rhs);
      double err = 0;
      // Unlike the RELAX check, this one includes the frame: both solvers must leave its zeros as
      // zeros.
      for (int j = 1; j <= m; ++j)
        for (int i = 1; i <= n; ++i) err = std::max(err, std::fabs(x[at(n, i, j)] - amp * e.phi(i, j)));
      EXPECT_LT(err, 1e-4 * amp);
    }
  }
}

TEST(Relax, ZeroProblemEndsAfterOneSweepAndRelaxMarksZeros) {
  const int n = 12, m = 9;
  std::vector<float> x(n * m, 0.0f), f((n - 2) * (m - 2), 0.0f), b(n * m, 1.0f);
  const SolveReport r = RELAX1(x.data(), f.data(), 1000.0f, 1000.0f, n, m, 0, nullptr, b.data(), 400);
  // The zero start already solves the zero forcing, so one sweep is enough to find that out.
  EXPECT_EQ(r.sweeps, 1);
  for (float v : x) EXPECT_EQ(v, 0.0f);
  // x is still all zero after RELAX1 and serves as the starting guess here. RELAX marks every
  // exact zero it ends with as missing, interior points included, which is why this loop expects
  // MISS where the previous one expected 0.
  std::vector<float> ff(n * m, 0.0f);
  RELAX(x.data(), ff.data(), 1000.0f, n, m, b.data(), 400);
  for (float v : x) EXPECT_EQ(v, MISS);
  // The sweep cap stops a solve and says so.
  std::vector<float> y(n * m, 0.0f), g(n * m, 1.0f);
  // Two sweeps are far too few for a unit forcing at a spacing of 1000, so the report has to carry
  // the cap as its count and a false convergence flag.
  const SolveReport capped = RELAX(y.data(), g.data(), 1000.0f, n, m, b.data(), 2);
  EXPECT_EQ(capped.sweeps, 2);
  EXPECT_FALSE(capped.converged);
}

TEST(Relax, NeumannFrameFollowsItsDataAndHoldsTheCentre) {
  const int n = 21, m = 15;
  // Unequal spacings make a mix-up of the two axes visible in the frame checks.
  const float dx = 20000.0f, dy = 25000.0f;
  // by covers the whole grid, but the checks below read it only on the frame, where it is the
  // derivative pointing outwards.
  std::vector<float> x(n * m, 0.0f), f((n - 2) * (m - 2), 0.0f), b(n * m, 1.0f), by(n * m, 0.0f);
  for (int j = 1; j <= m; ++j)
    for (int i = 1; i <= n; ++i) by[at(n, i, j)] = static_cast<float>(1e-3 * std::sin(0.3 * i + 0.7 * j));
  for (int j = 2; j < m; ++j)
    for (int i = 2; i < n; ++i) f[at(n - 2, i - 1, j - 1)] = static_cast<float>(1e-9 * std::cos(0.2 * i * j));
  x[at(n, 1, 1)] = 7.0f;  // a corner: never written
  // The flag 1 makes the frame follow by instead of staying fixed. Such a problem determines its
  // solution only up to a constant, so one point has to be held.
  const SolveReport r = RELAX1(x.data(), f.data(), dx, dy, n, m, 1, by.data(), b.data(), 400);
  EXPECT_TRUE(r.converged);
  // The held point is (n / 2, m / 2), here (10, 7) by integer division. The comparison is exact,
  // so no sweep may shift it even by rounding.
  EXPECT_EQ(x[at(n, n / 2, m / 2)], 105.0f);
  EXPECT_EQ(x[at(n, 1, 1)], 7.0f);
  // Each side point equals its inner neighbour plus spacing times outward derivative, with the
  // same sign on opposite sides. Exact equality requires the frame to be set from the final inner
  // values. The ranges skip the corners, which belong to no side.
  for (int j = 2; j < m; ++j) {
    EXPECT_EQ(x[at(n, 1, j)], x[at(n, 2, j)] + dx * by[at(n, 1, j)]);
    EXPECT_EQ(x[at(n, n, j)], x[at(n, n - 1, j)] + dx * by[at(n, n, j)]);
  }
  for (int i = 2; i < n; ++i) {
    EXPECT_EQ(x[at(n, i, 1)], x[at(n, i, 2)] + dy * by[at(n, i, 1)]);
    EXPECT_EQ(x[at(n, i, m)], x[at(n, i, m - 1)] + dy * by[at(n, i, m)]);
  }
}

TEST(Relax, CellSolverLeavesItsFrame) {
  const int n = 16, m = 12, cn = n - 1, cm = m - 1;
  // The forcing covers the interior cells only: 16 by 12 data points make 15 by 11 cells, of which
  // 13 by 9 are interior, hence n - 3 and m - 3.
  std::vector<float> x(cn * cm, 0.0f), f((n - 3) * (m - 3), 1e-8f), b(cn * cm, 1.0f);
  for (int j = 1; j <= cm; ++j)
    for (int i = 1; i <= cn; ++i)
      if (i == 1 || j == 1 || i == cn || j == cm) x[at(cn, i, j)] = static_cast<float>(3 * i - 2 * j);
  const std::vector<float> before = x;
  RELAX2(x.data(), f.data(), 10000.0f, n, m, 0, b.data(), 400);
  for (int j = 1; j <= cm; ++j)
    for (int i = 1; i <= cn; ++i)
      if (i == 1 || j == 1 || i == cn || j == cm) {
        EXPECT_EQ(x[at(cn, i, j)], before[at(cn, i, j)]);
      }
}

// hy U constant along x and hx V constant along y: no divergence.
TEST(StaggeredKernels, FluxFreeWindHasNoDivergence) {
  const int nx = 9, ny = 7;
  std::vector<double> hx(nx * ny), hy(nx * ny);
  for (int j = 1; j <= ny; ++j)
    for (int i = 1; i <= nx; ++i) {
      // hx varies only with j and hy only with i, so neither changes along the direction that the
      // other component's flux is differenced in.
      hx[at(nx, i, j)] = 40000.0 * (1.0 + 0.05 * j);
      hy[at(nx, i, j)] = 40000.0 * (1.0 + 0.03 * i);
    }
  const StaggeredGeometry g = staggered_geometry(hx.data(), hy.data(), nx, ny);
  // The result starts at 1.0, so an element that DIVERG does not write fails the check. It holds
  // (nx - 3) * (ny - 3) values, here 6 by 4.
  std::vector<double> u(g.hyU.size()), v(g.hxV.size()), d((nx - 3) * (ny - 3), 1.0);
  // Dividing by the spacing across the flow makes the flux 1.0e6 through each x face, and likewise
  // -2.0e6 through each y face, whatever the spacing there. Inflow and outflow then cancel in each
  // cell.
  for (std::size_t k = 0; k < u.size(); ++k) u[k] = 1.0e6 / g.hyU[k];
  for (std::size_t k = 0; k < v.size(); ++k) v[k] = -2.0e6 / g.hxV[k];
  DIVERG(u.data(), v.data(), d.data(), g);
  // The tolerance only allows for rounding: one unit in the last place of a flux of 1e6 is about
  // 1.2e-10, which over a cell area near 1.6e9 is about 7e-20.
  for (double x : d) EXPECT_NEAR(x, 0.0, 1e-18);
}

// A problem worked out from the spacings as the solve goes holds, at every
// coupling and area an interior equation reads, the value of the problem's
// arrays, to the bit, on spacings that vary along both axes.
TEST(StaggeredKernels, ProblemFromSpacingsMatchesItsArraysBitForBit) {
  const int nx = 23, ny = 17;
  std::vector<double> hx(nx * ny), hy(nx * ny);
  for (int j = 1; j <= ny; ++j)
    for (int i = 1; i <= nx; ++i) {
      // The latitude runs from -70 degrees at j = 1 to 90 at j = 17, where the cosine in double
      // precision is about 6e-17. The bit comparison thus also meets a spacing that almost
      // vanishes.
      hx[at(nx, i, j)] = 111195.0 * std::cos((-80.0 + 10.0 * j) * PI / 180.0) * (1.0 + 0.013 * i);
      hy[at(nx, i, j)] = 111195.0 / 3.0 + 17.1 * i * j;
    }
  const StaggeredGeometry g = staggered_geometry(hx.data(), hy.data(), nx, ny);
  for (const bool cells : {false, true}) {
    SCOPED_TRACE(cells ? "cells" : "data points");
    const Stencil arrays = cells ? cell_stencil(g) : point_stencil(g);
    // This stencil is given the spacings in place of coupling and area arrays. It only borrows the
    // pointers, so hx and hy must outlive it.
    Stencil read(0, 0);
    read.nx = arrays.nx;
    read.ny = arrays.ny;
    read.hx = hx.data();
    read.hy = hy.data();
    read.cells = cells;
    // Comparing bytes is stricter than ==, which would accept 0.0 for -0.0.
    auto same = [](double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0; };
    int checked = 0;
    for (int j = 2; j < arrays.ny; ++j)
      for (int i = 2; i < arrays.nx; ++i) {
        // w is the row length, so k - 1 and k - w are the neighbours at i - 1 and j - 1. An
        // equation reads the coupling stored at its own point and the one stored at the lower
        // neighbour on each axis, four in all, besides its area.
        const std::size_t k = arrays.at(i, j), w = static_cast<std::size_t>(arrays.nx);
        EXPECT_TRUE(same(read.area_at(k, i, j), arrays.area[k])) << i << " " << j;
        EXPECT_TRUE(same(read.coupling_x(k, i, j), arrays.cx[k])) << i << " " << j;
        EXPECT_TRUE(same(read.coupling_x(k - 1, i - 1, j), arrays.cx[k - 1])) << i << " " << j;
        EXPECT_TRUE(same(read.coupling_y(k, i, j), arrays.cy[k])) << i << " " << j;
        EXPECT_TRUE(same(read.coupling_y(k - w, i, j - 1), arrays.cy[k - w])) << i << " " << j;
        ++checked;
      }
    // Guards against loops that silently skip equations.
    EXPECT_EQ(checked, (arrays.nx - 2) * (arrays.ny - 2));
  }
}

// --- Partition of analytic winds ---------------------------------------------------

// psi = A sin sin vanishing on the data frame, chi = B sin sin vanishing on
// the cell frame, and a uniform wind, on a grid of constant spacing h.
struct Analytic {
  int nx = 61, ny = 41;
  double h = 50000.0, A = 2.0e7, B = 1.0e7, U0 = 7.0, V0 = -3.0;
  double sx() const { return PI / (nx - 1); }
  double sy() const { return PI / (ny - 1); }
  // The cell centres run from 1.5 to nx - 0.5, a distance of nx - 2, so the half wave of chi is
  // one step shorter than that of psi: pi/59 against pi/60 here.
  double cx() const { return PI / (nx - 2); }
  double cy() const { return PI / (ny - 2); }
  // Positions in grid units (i, j 1-based, fractional allowed).
  double psi(double i, double j) const { return A * std::sin(sx() * (i - 1)) * std::sin(sy() * (j - 1)); }
  double chi(double i, double j) const { return B * std::sin(cx() * (i - 1.5)) * std::sin(cy() * (j - 1.5)); }
  // The rotational wind is u = -dpsi/dy and v = dpsi/dx, the divergent wind the plain gradient of
  // chi. Derivatives are taken in grid units and divided by h; the peak of u_rot is 2.0e7 *
  // (pi/40) / 5.0e4, about 31.4.
  double u_rot(double i, double j) const { return -A * std::sin(sx() * (i - 1)) * sy() * std::cos(sy() * (j - 1)) / h; }
  double v_rot(double i, double j) const { return A * sx() * std::cos(sx() * (i - 1)) * std::sin(sy() * (j - 1)) / h; }
  double u_div(double i, double j) const { return B * cx() * std::cos(cx() * (i - 1.5)) * std::sin(cy() * (j - 1.5)) / h; }
  double v_div(double i, double j) const { return B * std::sin(cx() * (i - 1.5)) * cy() * std::cos(cy() * (j - 1.5)) / h; }
  std::vector<float> u, v;
  std::vector<double> hx, hy;
  // The three flags choose which parts are added together, so a test can feed one part alone and
  // expect the others to vanish.
  Analytic(bool rot, bool div, bool uniform) {
    const std::size_t n = static_cast<std::size_t>(nx) * ny;
    u.assign(n, 0.0f);
    v.assign(n, 0.0f);
    hx.assign(n, h);
    hy.assign(n, h);
    for (int j = 1; j <= ny; ++j)
      for (int i = 1; i <= nx; ++i) {
        double a = uniform ? U0 : 0.0, b = uniform ? V0 : 0.0;
        if (rot) a += u_rot(i, j), b += v_rot(i, j);
        if (div) a += u_div(i, j), b += v_div(i, j);
        u[at(nx, i, j)] = static_cast<float>(a);
        v[at(nx, i, j)] = static_cast<float>(b);
      }
  }
  // Extracts one code from a finished partition without solving again. partition_result takes two
  // output planes for every code; the second is handed back only on request.
  std::vector<float> result(const WindParts& w, int code, std::vector<float>* second = nullptr) const {
    std::vector<float> r1(u.size()), r2(u.size());
    partition_result(w, u.data(), v.data(), code, r1.data(), r2.data());
    if (second) *second = r2;
    return r1;
  }
};

TEST(WindPartition, AnalyticStreamFunctionVelocityPotentialAndWinds) {
  const Analytic a(true, true, true);
  WindParts w;
  ASSERT_EQ(partition_wind(a.u.data(), a.v.data(), a.hx.data(), a.hy.data(), a.nx, a.ny, w), 0);
  for (const SolveReport& r : w.solves) EXPECT_TRUE(r.converged);
  const std::vector<float> sf = a.result(w, 2), vp = a.result(w, 1);
  const std::vector<float> undi = a.result(w, 5), vndi = a.result(w, 6), uirr = a.result(w, 7), virr = a.result(w, 8);
  // Errors are measured against the largest component over the grid, because the local wind passes
  // through zero and would make a relative tolerance meaningless there.
  double rot_max = 0, div_max = 0;
  for (int j = 1; j <= a.ny; ++j)
    for (int i = 1; i <= a.nx; ++i) {
      rot_max = std::max({rot_max, std::fabs(a.u_rot(i, j)), std::fabs(a.v_rot(i, j))});
      div_max = std::max({div_max, std::fabs(a.u_div(i, j)), std::fabs(a.v_div(i, j))});
    }
  for (int j = 2; j < a.ny; ++j)
    for (int i = 2; i < a.nx; ++i) {
      const std::size_t k = at(a.nx, i, j);
      // The stream function is the mean of the four points to the lower left.
      ASSERT_NEAR(sf[k], a.psi(i - 0.5, j - 0.5), 0.01 * a.A) << i << "," << j;
      ASSERT_NEAR(vp[k], a.chi(i, j), 0.01 * a.B) << i << "," << j;
      ASSERT_NEAR(undi[k], a.u_rot(i, j), 0.01 * rot_max) << i << "," << j;
      ASSERT_NEAR(vndi[k], a.v_rot(i, j), 0.01 * rot_max) << i << "," << j;
      ASSERT_NEAR(uirr[k], a.u_div(i, j), 0.01 * div_max) << i << "," << j;
      ASSERT_NEAR(virr[k], a.v_div(i, j), 0.01 * div_max) << i << "," << j;
    }
  // The harmonic remainder is the uniform wind, from either potential.
  const std::vector<float> uhar = a.result(w, 9), vhvp = a.result(w, 12);
  // One row and column further in than the loop above. The fabs around the tolerance matters for
  // V0 = -3, where a plain product would be negative and could not be met.
  for (int j = 3; j < a.ny - 1; ++j)
    for (int i = 3; i < a.nx - 1; ++i) {
      EXPECT_NEAR(uhar[at(a.nx, i, j)], a.U0, 0.02 * std::fabs(a.U0));
      EXPECT_NEAR(vhvp[at(a.nx, i, j)], a.V0, 0.02 * std::fabs(a.V0));
    }
}

// The two threads give what one thread gives, bit for bit, and so do work
// arrays that a partition of another grid left behind, and arrays made at
// once for a larger grid.
TEST(WindPartition, ThreadsAndReusedWorkChangeNoBit) {
  const Analytic a(true, true, true);
  auto same = [](const WindParts& x, const WindParts& y) {
    auto bits = [](const auto& p, const auto& q) {
      // The sizes are compared first, so memcmp cannot read beyond the shorter array.
      return p.size() == q.size() && std::memcmp(p.data(), q.data(), p.size() * sizeof(p[0])) == 0;
    };
    bool ok = bits(x.psi, y.psi) && bits(x.chi, y.chi) && bits(x.psih, y.psih) && bits(x.chih, y.chih) &&
              bits(x.nd_u, y.nd_u) && bits(x.nd_v, y.nd_v) && bits(x.ir_u, y.ir_u) && bits(x.ir_v, y.ir_v) &&
              bits(x.hs_u, y.hs_u) && bits(x.hs_v, y.hs_v) && bits(x.hp_u, y.hp_u) && bits(x.hp_v, y.hp_v);
    // Equal sweep counts show that the four solves also took the same course, not just that they
    // ended alike.
    for (int k = 0; k < 4; ++k) ok = ok && x.solves[k].sweeps == y.solves[k].sweeps;
    return ok;
  };
  WindParts one, two, again;
  partition_use_threads(false);
  ASSERT_EQ(partition_wind(a.u.data(), a.v.data(), a.hx.data(), a.hy.data(), a.nx, a.ny, one), 0);
  partition_use_threads(true);
  ASSERT_EQ(partition_wind(a.u.data(), a.v.data(), a.hx.data(), a.hy.data(), a.nx, a.ny, two), 0);
  EXPECT_TRUE(same(one, two));
  // A larger grid of other winds in between fills the kept arrays (on two
  // threads first: its arrays are made at once, the set-up's and the later
  // steps' beside the first pair of solves).
  const int bx = 211, by = 163;
  // 211 * 163 is 34393 points against the 2501 of the analytic grid.
  const std::size_t bn = static_cast<std::size_t>(bx) * by;
  std::vector<float> bu(bn), bv(bn);
  // The winds follow the running index rather than the position, so they are rough and leave
  // values unlike the analytic ones in whatever is kept.
  for (std::size_t k = 0; k < bn; ++k) {
    bu[k] = static_cast<float>(std::sin(0.37 * static_cast<double>(k)) * 20.0);
    bv[k] = static_cast<float>(std::cos(0.11 * static_cast<double>(k)) * 15.0);
  }
  std::vector<double> bh(bn, a.h);
  WindParts other, other_one;
  ASSERT_EQ(partition_wind(bu.data(), bv.data(), bh.data(), bh.data(), bx, by, other), 0);
  // The large grid is repeated on one thread when the arrays already have its size, then threads
  // are switched back on, so the last partition runs with the setting of the second.
  partition_use_threads(false);
  ASSERT_EQ(partition_wind(bu.data(), bv.data(), bh.data(), bh.data(), bx, by, other_one), 0);
  partition_use_threads(true);
  EXPECT_TRUE(same(other, other_one));
  // The smaller grid now follows the larger one: a leftover value or a size taken from the kept
  // arrays would break the equality with the first result.
  ASSERT_EQ(partition_wind(a.u.data(), a.v.data(), a.hx.data(), a.hy.data(), a.nx, a.ny, again), 0);
  EXPECT_TRUE(same(one, again));
}

TEST(WindPartition, CombinationsFramesAndKinds) {
  const Analytic a(true, true, true);
  WindParts w;
  ASSERT_EQ(partition_wind(a.u.data(), a.v.data(), a.hx.data(), a.hy.data(), a.nx, a.ny, w), 0);
  const std::vector<float> undi = a.result(w, 5), uirr = a.result(w, 7), udiff = a.result(w, 17);
  const std::vector<float> usumsf = a.result(w, 15), udiffsf = a.result(w, 21);
  for (int j = 2; j < a.ny; ++j)
    for (int i = 2; i < a.nx; ++i) {
      const std::size_t k = at(a.nx, i, j);
      // Exact equality holds only if the code subtracts in single precision in this same order.
      EXPECT_EQ(udiff[k], a.u[k] - undi[k] - uirr[k]);
      // The two combinations differ by the full wind. The tolerance is absolute near calm and
      // relative in strong wind: for u = 30 it is 3.1e-4.
      EXPECT_NEAR(usumsf[k] - udiffsf[k], a.u[k], 1e-5 * (1 + std::fabs(a.u[k])));
    }
  // Every code: the frame is missing; a scalar code leaves the second plane
  // missing, a vector code fills its inside.
  for (int code = 1; code <= 36; ++code) {
    SCOPED_TRACE(code);
    std::vector<float> r2;
    const std::vector<float> r1 = a.result(w, code, &r2);
    for (int i = 1; i <= a.nx; ++i) {
      EXPECT_EQ(r1[at(a.nx, i, 1)], MISS);
      EXPECT_EQ(r1[at(a.nx, i, a.ny)], MISS);
    }
    for (int j = 1; j <= a.ny; ++j) {
      EXPECT_EQ(r1[at(a.nx, 1, j)], MISS);
      EXPECT_EQ(r1[at(a.nx, a.nx, j)], MISS);
    }
    // Values below 1.0e25 count as present. The comparison also fails for a NaN, so it covers more
    // than a test against MISS would.
    EXPECT_LT(r1[at(a.nx, 10, 10)], 1.0e25f);
    if (code < 27) {
      EXPECT_TRUE(std::all_of(r2.begin(), r2.end(), [](float x) { return x == MISS; }));
    } else {
      EXPECT_LT(r2[at(a.nx, 10, 10)], 1.0e25f);
    }
  }
  // The vector words are the pairs of their scalar words.
  std::vector<float> wu, wv;
  // Whole planes are compared, so the missing frames have to agree as well.
  wu = a.result(w, 36, &wv);
  EXPECT_EQ(wu, a.result(w, 25));
  EXPECT_EQ(wv, a.result(w, 26));
}

TEST(WindPartition, UniformWindHasNoRotationalOrDivergentPart) {
  const Analytic a(false, false, true);
  WindParts w;
  ASSERT_EQ(partition_wind(a.u.data(), a.v.data(), a.hx.data(), a.hy.data(), a.nx, a.ny, w), 0);
  // The potentials, like the wind parts, must come out as numbers near zero. A plane marked
  // missing, as RELAX does with a zero solution, would fail here.
  for (int code : {1, 2, 5, 6, 7, 8}) {
    const std::vector<float> r = a.result(w, code);
    for (int j = 2; j < a.ny; ++j)
      for (int i = 2; i < a.nx; ++i) EXPECT_NEAR(r[at(a.nx, i, j)], 0.0f, 1e-4f) << code;
  }
  // With nothing in the two parts, the whole wind has to stay in the remainder.
  const std::vector<float> udiff = a.result(w, 17);
  for (int j = 2; j < a.ny; ++j)
    for (int i = 2; i < a.nx; ++i) EXPECT_NEAR(udiff[at(a.nx, i, j)], a.U0, 1e-4);
}

// On a latitude-longitude grid the zonal spacing shrinks with the cosine of
// latitude while the row spacing stays: a stream function vanishing on the
// frame, with its wind from the spherical derivatives, comes back.
TEST(WindPartition, LatitudeLongitudeGrid) {
  const int nx = 61, ny = 41;
  // One degree between rows, from 20 degrees at j = 1 to 60 at j = 41. The row spacing is about
  // 111195 throughout, while the zonal spacing falls from about 104490 to 55600.
  const double R = 6371000.0, d = 1.0 * PI / 180.0, lat0 = 20.0 * PI / 180.0, A = 3.0e7;
  auto lat = [&](double j) { return lat0 + (j - 1) * d; };
  auto psi = [&](double i, double j) { return A * std::sin(PI * (i - 1) / (nx - 1)) * std::sin(PI * (j - 1) / (ny - 1)); };
  const std::size_t n = static_cast<std::size_t>(nx) * ny;
  std::vector<double> hx(n), hy(n, R * d);
  std::vector<float> u(n), v(n);
  double umax = 0;
  for (int j = 1; j <= ny; ++j)
    for (int i = 1; i <= nx; ++i) {
      const std::size_t k = at(nx, i, j);
      const double c = std::cos(lat(j));
      hx[k] = R * c * d;
      // u = -dpsi/dy, v = dpsi/dx with dy = R dphi, dx = R cos(phi) dlambda.
      const double dpsi_dj = A * std::sin(PI * (i - 1) / (nx - 1)) * (PI / (ny - 1)) * std::cos(PI * (j - 1) / (ny - 1));
      const double dpsi_di = A * (PI / (nx - 1)) * std::cos(PI * (i - 1) / (nx - 1)) * std::sin(PI * (j - 1) / (ny - 1));
      u[k] = static_cast<float>(-dpsi_dj / (R * d));
      v[k] = static_cast<float>(dpsi_di / (R * c * d));
      umax = std::max({umax, std::fabs(double(u[k])), std::fabs(double(v[k]))});
    }
  WindParts w;
  ASSERT_EQ(partition_wind(u.data(), v.data(), hx.data(), hy.data(), nx, ny, w), 0);
  for (const SolveReport& r : w.solves) EXPECT_TRUE(r.converged);
  // r2 only receives the second plane that each call needs and is not examined.
  std::vector<float> sf(n), vp(n), undi(n), vndi(n), r2(n);
  partition_result(w, u.data(), v.data(), 2, sf.data(), r2.data());
  partition_result(w, u.data(), v.data(), 1, vp.data(), r2.data());
  partition_result(w, u.data(), v.data(), 5, undi.data(), r2.data());
  partition_result(w, u.data(), v.data(), 6, vndi.data(), r2.data());
  for (int j = 2; j < ny; ++j)
    for (int i = 2; i < nx; ++i) {
      const std::size_t k = at(nx, i, j);
      ASSERT_NEAR(sf[k], psi(i - 0.5, j - 0.5), 0.01 * A) << i << "," << j;
      // The wind comes from a stream function alone, so no velocity potential is expected; A sets
      // the scale, since the expected value of zero offers none.
      ASSERT_NEAR(vp[k], 0.0, 0.01 * A) << i << "," << j;
      // For the same reason the nondivergent part is compared with the input wind itself.
      ASSERT_NEAR(undi[k], u[k], 0.02 * umax) << i << "," << j;
      ASSERT_NEAR(vndi[k], v[k], 0.02 * umax) << i << "," << j;
    }
}

// --- Potential of omega ------------------------------------------------------------

TEST(OmegaPotential, LaplacianOfThePotentialIsMinusOmega) {
  const int nx = 41, ny = 31;
  const double h = 40000.0;
  std::vector<double> hx(nx * ny, h), hy(nx * ny, h);
  std::vector<float> w(nx * ny);
  for (int j = 1; j <= ny; ++j)
    for (int i = 1; i <= nx; ++i)
      w[at(nx, i, j)] = static_cast<float>(-0.5 * std::sin(2 * PI * (i - 1) / (nx - 1)) * std::cos(PI * (j - 1) / (ny - 1)));
  OmegaPotential o;
  ASSERT_EQ(omega_potential(w.data(), hx.data(), hy.data(), nx, ny, o), 0);
  EXPECT_TRUE(o.solve.converged);
  // PXX + PYY = -Laplacian(X) = omega (times the scale 1e-6); the centred
  // differences of centred differences span four points.
  double wmax = 0;
  for (float x : w) wmax = std::max(wmax, std::fabs(double(x)));
  // A second difference built from two centred ones reaches two points to each side, so at i = 5
  // it uses 3 to 7 and stays clear of the frame.
  for (int j = 5; j <= ny - 4; ++j)
    for (int i = 5; i <= nx - 4; ++i) {
      const std::size_t k = at(nx, i, j);
      EXPECT_NEAR((o.pxx[k] + o.pyy[k]) * 1e6, w[k], 0.03 * wmax) << i << "," << j;
    }
  // Frames: X missing on its zero frame; derivatives missing on the two
  // outer rows and columns and finite inside them.
  std::vector<float> r1(nx * ny), r2(nx * ny);
  for (int code = 1; code <= 10; ++code) {
    SCOPED_TRACE(code);
    const bool vec = omega_result(o, nx, ny, code, r1.data(), r2.data());
    // The return value says whether the code fills both planes; the caller relies on it to know if
    // r2 may be read.
    EXPECT_EQ(vec, code == 2 || code == 5 || code == 6);
    for (int j = 1; j <= ny; ++j)
      for (int i = 1; i <= nx; ++i) {
        // The potential loses one row and column on each side, each derivative two, since it needs
        // neighbours that are themselves present.
        const bool inside = code == 1 ? (i > 1 && j > 1 && i < nx && j < ny) : (i > 2 && j > 2 && i < nx - 1 && j < ny - 1);
        const float x = r1[at(nx, i, j)];
        if (inside) {
          // isfinite is needed besides the limit because negative infinity would pass the first
          // comparison.
          EXPECT_TRUE(x < 1.0e25f && std::isfinite(x)) << i << "," << j;
        } else {
          EXPECT_EQ(x, MISS) << i << "," << j;
        }
        if (vec && inside) {
          EXPECT_LT(r2[at(nx, i, j)], 1.0e25f);
        }
      }
  }
  // Zero omega: the potential is missing everywhere.
  std::fill(w.begin(), w.end(), 0.0f);
  // o still holds the previous solution, so this also shows that a second call replaces it fully.
  ASSERT_EQ(omega_potential(w.data(), hx.data(), hy.data(), nx, ny, o), 0);
  for (float x : o.x) EXPECT_EQ(x, MISS);
}

// --- The keywords on the analytic atmosphere --------------------------------------

int open_name(const std::string& name) {
  // GRDOPN gets its command through this global string and reports through st, where 0 means
  // opened.
  CFILESTRING = "OPEN " + name;
  int nx = 0, ny = 0, st = 0;
  GRDOPN(true, nx, ny, nullptr, st);
  return st;
}

// The Lambert analytic atmosphere with constant grid distances.
struct Atmos {
  QdxFixture fx;
  qdxatmos::Setup setup;
  // The order matters: the fields must be complete before the file is written, the file written
  // before it is opened, and the hooks cleared before they are installed. Without with_dmap the
  // file has no grid distances.
  explicit Atmos(bool with_dmap = true) {
    setup.proj = qdxatmos::Projection::Lambert;
    setup.hours = {0};
    fx.fields.clear();
    qdxatmos::make(setup, fx.dir.path(), "26121200.ATM", fx.layout, fx.fields);
    if (with_dmap)
      fx.fields.push_back({"DMAP", " SFC", 0,
                           std::vector<float>(np(), static_cast<float>(setup.mesh_km * 1000.0))});
    // EXPECT is used because the ASSERT macros return from the function, which a constructor does
    // not allow. A failure here therefore does not stop the test body.
    EXPECT_EQ(fx.write(), "");
    EXPECT_EQ(open_name("26121200.ATM"), 0) << fx.log();
    g_data_hooks.reset();
    g_diag_hooks.reset();
    diagnostics_install_hooks();
    GRIDHDR.LEVEL = Name4(" 500");
    GRIDHDR.FHR = 0;
    GRIDHDR.LYROPT = GRIDHDR.TIMOPT = 0;
  }
  // The hooks are global, so they are cleared again to keep them from reaching the next test in
  // the process.
  ~Atmos() {
    g_data_hooks.reset();
    g_diag_hooks.reset();
  }
  std::size_t np() const { return static_cast<std::size_t>(setup.nx) * static_cast<std::size_t>(setup.ny); }
};

TEST(PartitionKeywords, DepthsAndFramesOnTheAnalyticAtmosphere) {
  Atmos a;
  const int nx = a.setup.nx, ny = a.setup.ny;
  const std::size_t n = a.np();
  std::vector<float> stack(12 * n, 0.0f);
  for (std::size_t k = 0; k < n; ++k) {
    stack[k] = static_cast<float>(10.0 + 0.01 * k);          // u in plane 1
    stack[n + k] = static_cast<float>(3.0 - 0.02 * (k % 7));  // v in plane 2
  }
  struct Case {
    int kind, depth_after;
  };
  // A scalar kind replaces the two winds by one grid, so the depth falls from 2 to 1; a vector
  // kind from 27 on puts two back and the depth stays 2.
  for (const Case c : {Case{2, 1}, Case{28, 2}}) {
    SCOPED_TRACE(c.kind);
    std::vector<float> s = stack;
    DiagCall d;
    d.nav = current_grid_nav();
    d.stack = {s.data(), s.size()};
    d.nx = nx;
    d.ny = ny;
    d.plane[0] = s.data();
    d.plane[1] = s.data() + n;
    d.depth = 2;
    d.kind = c.kind;
    g_diag_hooks.CALCSTRMFUNC_VELPOT(d);
    ASSERT_FALSE(d.unavailable) << a.fx.log();
    EXPECT_EQ(d.depth, c.depth_after);
    EXPECT_EQ(s[0], MISS);
    EXPECT_LT(s[at(nx, 5, 5)], 1.0e25f);
    // The second plane must be missing for kind 2 and filled for kind 28, both expressed by one
    // comparison.
    EXPECT_EQ(s[n + at(nx, 5, 5)] == MISS, c.kind < 27);
  }
  // Too few grids: refused, nothing touched.
  {
    std::vector<float> s = stack;
    DiagCall d;
    d.nav = current_grid_nav();
    d.nx = nx;
    d.ny = ny;
    d.plane[0] = s.data();
    d.plane[1] = s.data() + n;
    // Only the depth is at fault here: both planes are present and the kind is one that worked
    // above.
    d.depth = 1;
    d.kind = 2;
    g_diag_hooks.CALCSTRMFUNC_VELPOT(d);
    EXPECT_TRUE(d.unavailable);
    EXPECT_EQ(s, stack);
  }
}

TEST(PartitionKeywords, OmegaPotentialFetchesOmegaOrFails) {
  Atmos a;
  const int nx = a.setup.nx, ny = a.setup.ny;
  const std::size_t n = a.np();
  for (int kind : {1, 5}) {
    SCOPED_TRACE(kind);
    std::vector<float> s(8 * n, 0.0f);
    DiagCall d;
    d.nav = current_grid_nav();
    d.nx = nx;
    d.ny = ny;
    // The result planes are the third and fourth of the stack, and a depth of 3 already counts the
    // first of them. A vector kind adds the other, giving 4.
    d.plane[0] = s.data() + 2 * n;
    d.plane[1] = s.data() + 3 * n;
    d.depth = 3;
    d.kind = kind;
    g_diag_hooks.CALCSTRMFUNCVECTOR(d);
    ASSERT_FALSE(d.unavailable) << a.fx.log();
    EXPECT_EQ(d.depth, kind == 5 ? 4 : 3);
    // The stack holds only zeros, and a zero omega would give a missing potential, so a present
    // value shows that omega was fetched from the file.
    EXPECT_LT(s[2 * n + at(nx, 10, 10)], 1.0e25f);
  }
  // A level without omega: the word fails with the message.
  GRIDHDR.LEVEL = Name4(" SFC");
  std::vector<float> s(8 * n, 0.0f);
  DiagCall d;
  d.nav = current_grid_nav();
  d.nx = nx;
  d.ny = ny;
  d.plane[0] = s.data();
  d.plane[1] = s.data() + n;
  d.depth = 1;
  d.kind = 1;
  g_diag_hooks.CALCSTRMFUNCVECTOR(d);
  EXPECT_TRUE(d.unavailable);
  EXPECT_NE(a.fx.log().find("UNABLE TO CALCULATE OMEGA/VVEL ON REQUESTED LEVEL"), std::string::npos);
}

TEST(PartitionKeywords, NoGridDistancesFailsTheWord) {
  Atmos a(false);
  const std::size_t n = a.np();
  std::vector<float> s(4 * n, 1.0f);
  const std::vector<float> before = s;
  DiagCall d;
  d.nav = current_grid_nav();
  d.nx = a.setup.nx;
  d.ny = a.setup.ny;
  d.plane[0] = s.data();
  d.plane[1] = s.data() + n;
  // Two grids are enough for this kind, so the refusal comes from the absent DMAP, and the winds
  // must survive it unchanged.
  d.depth = 2;
  d.kind = 1;
  g_diag_hooks.CALCSTRMFUNC_VELPOT(d);
  EXPECT_TRUE(d.unavailable);
  EXPECT_EQ(s, before);
}

}  // namespace
