#pragma once
// Elliptic solves and the staggered-grid kernels of the wind partition.
//
// The solver takes a five-point problem on a rectangle of nx by ny points
// (column index fastest; point (i, j), 1-based, is element (j-1)*nx + i-1):
//
//   sum over the four neighbours n of p:  c(p, n) * (X(n) - X(p)) = area(p) * F(p)
//
// at every interior point (i = 2..nx-1, j = 2..ny-1).  On a grid with
// physical spacings hx, hy this is the Laplacian in flux form: c is hy/hx on
// an x face and hx/hy on a y face, area is hx*hy.  On a conformal grid with
// one nominal spacing DX and map factor m (hx = hy = DX/m) every c is 1 and
// area is (DX/m)^2, the familiar (sum of neighbours - 4 X) m^2 / DX^2 = F.
//
// The solve works in double precision (preconditioned conjugate gradients,
// modified incomplete Cholesky) and stops when the largest residual of the
// discrete equation is at most 1e-6 of the largest right-hand-side term, or
// at the sweep cap (a safety limit realistic grids never reach; reaching it
// goes to the run log).  One sweep is one residual evaluation.
//
// The staggered analysis grid on the data grid of NX by NY points (x = i,
// y = j for data point (i, j)):
//   u-points  i = 1..NX-2, j = 1..NY-1 at (i+1, j+1/2)   x components
//   v-points  i = 1..NX-1, j = 1..NY-2 at (i+1/2, j+1)   y components
//   cells     i = 1..NX-1, j = 1..NY-1 at (i+1/2, j+1/2) velocity potential
// Components are physical (m/s); the metric of each family is carried by
// StaggeredGeometry.
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace zv {

// Couplings and areas of a five-point problem.  cx(i, j) couples (i, j) and
// (i+1, j); cy(i, j) couples (i, j) and (i, j+1).  Default: a square grid of
// unit spacing (couplings 1, areas 1).
struct Stencil {
  int nx = 0, ny = 0;
  std::vector<double> cx, cy, area;
  // With hx and hy set, the problem of a staggered grid worked out from its
  // data-point spacings hx, hy as the solve reads it, cx, cy and area then
  // empty (no arrays of the grid's size): the data points' problem (cells
  // false; the data grid nx by ny) or the cells' (the data grid nx+1 by
  // ny+1); couplings and areas as StaggeredGeometry and the problem's
  // arrays give them, to the bit.  hx and hy outlive the solves.
  const double* hx = nullptr;
  const double* hy = nullptr;
  bool cells = false;
  Stencil(int nx_, int ny_);
  // Back to the default of an nx_ by ny_ grid, in the arrays it has.
  void reset(int nx_, int ny_);
  // cx, cy and area at element k, point (i, j).
  double coupling_x(std::size_t k, int i, int j) const;
  double coupling_y(std::size_t k, int i, int j) const;
  double area_at(std::size_t k, int i, int j) const;
  std::size_t at(int i, int j) const {
    return static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(nx) + static_cast<std::size_t>(i - 1);
  }
};

struct SolveReport {
  int sweeps = 0;          // residual evaluations made
  bool converged = false;  // the residual test was met
  double residual = 0;     // largest residual at the end
  double rhs = 0;          // largest right-hand-side term
};

// Progress of one solve, 0..1.
using SolveProgress = std::function<void(double fraction)>;

// Work arrays of a solve (the assembled system, its preconditioner and the
// iteration vectors).  A caller that solves again and again keeps one and
// hands it to every solve: the arrays are then sized once and reused
// instead of being allocated (and their pages faulted in) per solve.  One
// per thread; the results do not depend on what it held before.
struct SolveWork {
  std::vector<unsigned char> unknown;
  std::vector<double> diag, offE, offN, b, r, z, p, q;
  std::vector<float> prec, le, ln;
  // The values of x at the points off the solve (the frame, a held point)
  // while x holds the unknowns only.
  std::vector<std::pair<std::size_t, double>> known;
};

// Default sweep cap of the callers.
inline constexpr int SOLVE_SWEEP_CAP = 5000;

// Solves the problem of s for x (nx*ny values: the interior first guess and
// the frame).  f: the forcing at every point (nx*ny; only interior points are
// read).  The frame values of x are fixed, except with `neumann` (nx*ny
// values, read on the frame without the corners): there the frame point
// next to interior point p follows X(frame) = X(p) + g(frame), and the frame
// is set so after the solve.  held: index of an interior point whose value
// in x is kept (-1: none; with a Neumann frame one point must be held).
// `who` names the caller in the run-log line of a capped solve (nullptr: no
// line; the caller writes it with log_capped_solve).  work: reused work
// arrays (nullptr: the solve's own, released on return).
SolveReport solve_elliptic(const Stencil& s, std::vector<double>& x, const std::vector<double>& f,
                           const std::vector<double>* neumann, std::ptrdiff_t held, int cap,
                           const char* who, const SolveProgress& progress = {}, SolveWork* work = nullptr);
// The run-log line of a solve that stopped at its cap (none when converged).
void log_capped_solve(const char* who, const SolveReport& rep);

// The conformal-grid solvers: one nominal spacing DX and a map-factor grid
// B.  Arrays are float, as the callers keep them; the solve itself is in
// double.  No sweep is made when there is no interior row.
//
// RELAX: X (N1 by M1), forcing F(i, j) at point (i, j), fixed frame; after
// the solve every value exactly 0.0 becomes 9.9E31 (the zero frame too).
SolveReport RELAX(float* X, const float* F, float DX, int N1, int M1, const float* B, int MAXIT);
// RELAX1: X (N1 by M1), forcing F (N1-2 by M1-2; F(i-1, j-1) at point
// (i, j)).  IFLAG 1: the frame follows the Neumann data BY (N1 by M1):
// X(1, j) = X(2, j) + DX BY(1, j), X(N1, j) = X(N1-1, j) + DX BY(N1, j),
// X(i, 1) = X(i, 2) + DY BY(i, 1), X(i, M1) = X(i, M1-1) + DY BY(i, M1)
// (corners untouched), with X(N1/2, M1/2) held at 105.0; otherwise the
// frame is fixed.
SolveReport RELAX1(float* X, const float* F, float DX, float DY, int N1, int M1, int IFLAG,
                   const float* BY, const float* B, int MAXIT);
// RELAX2: on the cells, X (N1-1 by M1-1), forcing F (N1-3 by M1-3; F(i-1,
// j-1) at cell (i, j)), fixed frame; IFLAG 1 holds cell (N1/2, M1/2) at
// 105.0.
SolveReport RELAX2(float* X, const float* F, float DX, int N1, int M1, int IFLAG, const float* B,
                   int MAXIT);

// Physical spacings (m) of the staggered families, made from the spacings
// hx, hy at the data points by averaging the neighbouring points.
struct StaggeredGeometry {
  int nx = 0, ny = 0;
  std::vector<double> hxP, hyP;  // data points, NX by NY
  std::vector<double> hxU, hyU;  // u-points, NX-2 by NY-1
  std::vector<double> hxV, hyV;  // v-points, NX-1 by NY-2
  std::vector<double> hxC, hyC;  // cells, NX-1 by NY-1
};
StaggeredGeometry staggered_geometry(const double* hx, const double* hy, int nx, int ny);
// The same into g, in the arrays it has.
void staggered_geometry(const double* hx, const double* hy, int nx, int ny, StaggeredGeometry& g);
// Only the u- and v-point spacings (and nx, ny) into g.
void staggered_faces(const double* hx, const double* hy, int nx, int ny, StaggeredGeometry& g);

// Divergence at the interior cells: D (NX-3 by NY-3), D(i, j) at cell
// (i+1, j+1), in flux form.
void DIVERG(const double* U, const double* V, double* D, const StaggeredGeometry& g);
// Vorticity at the interior data points: Z (NX-2 by NY-2), Z(i, j) at data
// point (i+1, j+1), as circulation over area.
void VORTI(const double* U, const double* V, double* Z, const StaggeredGeometry& g);
// u-point and v-point values to the interior data points of UG and VG (NX by
// NY); their frame is left alone.
void WWINT(const double* U, const double* V, float* UG, float* VG, int NX, int NY);
// The outer frame of G (NX by NY) set to 9.9E31.
void SPCVAL(float* G, int NX, int NY);

}  // namespace zv
