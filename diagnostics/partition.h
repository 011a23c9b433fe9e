#pragma once
// Partition of the horizontal wind into a non-divergent part (stream
// function), an irrotational part (velocity potential) and a harmonic
// remainder, and the potential of the vertical motion with its derivatives.
// Both work on the staggered grid of relax.h with the physical spacings of
// the current grid: hx from the grid distances "DMAP", hy from the constant
// row spacing of a latitude-longitude grid, else "DMAP" too.  Stream
// function and velocity potential are in m^2/s, winds in m/s.
#include <vector>

#include "common/hooks_diag.h"
#include "diagnostics/relax.h"

namespace zv {

// Spacings (m) of the current NX by NY grid at its points, nav the open
// grid's navigation.  Status 0; 1 when the grid distances cannot be fetched
// or are not usable (a line to the run log names `who`).
int grid_spacings(const GridNav& nav, int nx, int ny, std::vector<double>& hx, std::vector<double>& hy,
                  const char* who);

// The four-point problem of a data-point grid (faces at the u- and v-points)
// and of the cell grid (faces at the u- and v-points too), from g.
Stencil point_stencil(const StaggeredGeometry& g);
Stencil cell_stencil(const StaggeredGeometry& g);

// Everything the partition computes.  psi, psih: data points (NX by NY);
// chi, chih: cells (NX-1 by NY-1); the wind pairs at the data points (frame
// not defined): nd from psi, ir from chi, hs from psih, hp from chih.
struct WindParts {
  int nx = 0, ny = 0;
  std::vector<double> psi, chi, psih, chih;
  std::vector<float> nd_u, nd_v, ir_u, ir_v, hs_u, hs_v, hp_u, hp_v;
  double boundary_mean = 0;  // mean tangential harmonic wind taken out (m/s)
  SolveReport solves[4];     // psi, chi, chih, psih
};

// Partitions the wind (u, v) of an NX by NY grid (NX, NY at least 4).
// Status 0; 1 when the grid is too small.  progress: 0..1 over the four
// solves.
int partition_wind(const float* u, const float* v, const double* hx, const double* hy, int nx, int ny,
                   WindParts& out, int cap = SOLVE_SWEEP_CAP, const SolveProgress& progress = {});

// The partition runs its two independent pairs of solves on two threads
// (on by default); off, one after the other on the calling thread.  Each
// solve runs whole on one thread: the results are the same either way, bit
// for bit.
void partition_use_threads(bool on);

// The result of keyword code 1..36 ("VELPOT" .. "WINDROT") into r1 (and r2
// for a vector code), each with a 9.9E31 frame; u, v: the input wind.
// Returns true for a vector code.
bool partition_result(const WindParts& w, const float* u, const float* v, int code, float* r1, float* r2);

// The stream-function keywords: the wind in plane[0] (u) and plane[1] (v),
// depth and kind in the call.  A scalar code leaves its grid in plane[0],
// 9.9E31 in plane[1] and the depth one lower; a vector code leaves u and v
// and the depth.  A call that cannot compute (too few grids, no grid
// distances) leaves the planes alone and fails the word.
void CALCSTRMFUNC_VELPOT(DiagCall& c);

// The potential of omega: X solves Laplacian(X) = -omega with X = 0 on the
// frame and is scaled by 1.0E-6; PX, PY = -grad X; PXX = d(PX)/dx, PXY =
// d(PX)/dy, PYX, PYY the same on PY, in flux form.  x: 9.9E31 where the
// solution is exactly 0 (the frame too); PX, PY on 2..NX-1 by 2..NY-1; the
// second derivatives on 3..NX-2 by 3..NY-2; 9.9E31 elsewhere.
struct OmegaPotential {
  std::vector<float> x, px, py, pxx, pxy, pyx, pyy;
  SolveReport solve;
};
int omega_potential(const float* omega, const double* hx, const double* hy, int nx, int ny, OmegaPotential& out,
                    int cap = SOLVE_SWEEP_CAP, const SolveProgress& progress = {});
// The result of keyword code 1..10 ("VCHI" .. "PSIYDY") into r1 (and r2 for
// a vector code); true for a vector code.  PX and PY results cover
// 3..NX-2 by 3..NY-2 like the second derivatives.
bool omega_result(const OmegaPotential& o, int nx, int ny, int code, float* r1, float* r2);

// The omega-potential keywords: plane[0] is the new top (depth in the call),
// plane[1] the one above; a vector code raises the depth by one more.  When
// omega cannot be had the word fails with "UNABLE TO CALCULATE OMEGA/VVEL ON
// REQUESTED LEVEL".
void CALCSTRMFUNCVECTOR(DiagCall& c);

}  // namespace zv
