#pragma once
// Finite differences on grids and what is built from them: x and y
// derivatives, gradient, advection, divergence, vorticity and deformation,
// the Jacobian of two grids and the rotation of a wind onto a line.
// Grids are nx*ny values, column index fastest (point (i, j), 1-based, is
// value (j-1)*nx + i-1); windows I1..I2, J1..J2 are inclusive 1-based bounds
// and are limited to the grid.  DMAP is the grid of distances in metres
// between neighbouring points, the x spacing everywhere.  nav is the grid's
// navigation: the y spacing is its constant row spacing when it has one
// (latitude-longitude grids), else DMAP times its rows' ratio.  The kernels keep no state and read no global
// block; the stack routines touch only the planes named.
#include <cstdint>
#include <string_view>

#include "common/gridnavvalue.h"
#include "common/gridstack.h"

namespace zv {

// B = dA/dx inside the window: centred differences, one-sided at the first
// and last window column.  A missing neighbour (> 1E29), a spacing below 1 m
// or a divisor of at most 1E-10 gives 0, not a missing value.  A difference
// of exactly 0 takes the value already in B to its left (columns after the
// first).  B must not be A.
void DDX(const float* a, float* b, const float* dmap, int nx, int ny, std::int16_t i1,
         std::int16_t i2, std::int16_t j1, std::int16_t j2);
// B = dA/dy inside the window, one-sided at the first and last window row,
// with the conventions of DDX.
void DDY(const float* a, float* b, const float* dmap, const GridNav& nav, int nx, int ny, std::int16_t i1,
         std::int16_t i2, std::int16_t j1, std::int16_t j2);

// Replaces the scalar in the top plane (plane `depth`, given by address) by
// its gradient vector (dA/dx, dA/dy); the two planes above it are written and
// the depth rises by 1.  Status 0, or 11 with an empty stack.
void GRAD(float* top, int nx, int ny, std::int16_t& depth, const float* dmap, const GridNav& nav, std::int16_t i1,
          std::int16_t i2, std::int16_t j1, std::int16_t j2, int& status);

// OUT = U dS/dx + V dS/dy over the window; the pairs of neighbours are
// one-sided at the grid's edges.  9.9E31 where a neighbour of S equals 9.9E31
// or a spacing is below 1 m.  Row 1 of the window is then set to row 2.
void VDDELS(const float* s, const float* u, const float* v, float* out, const float* dmap, const GridNav& nav, int nx,
            int ny, std::int16_t i1, std::int16_t i2, std::int16_t j1, std::int16_t j2);

// Replaces (u, v, S) on top of the stack by the advection of S,
// -(u dS/dx + v dS/dy), named "ADVT"; the depth falls by 2.  Status 11 with
// fewer than 3 grids (stack unchanged).
void ADVECT(GridStack& stack, int nx, int ny, const float* dmap, const GridNav& nav, std::int16_t& depth,
            std::int16_t i1, std::int16_t i2, std::int16_t j1, std::int16_t j2, int& status);

// OUT = kinematic field of (U, V) by the code "DVRG" (divergence), "CNVG"
// (convergence), "STDF" (stretching deformation), "RVRT" (relative vorticity)
// or "SHDF" (shearing deformation); another code leaves OUT alone.  With a
// non-zero map flag U is first multiplied (flag > 0) or divided (flag < 0) by
// F.  Missing convergence is 9.9E31.
void KNMTC(const float* f, float* u, const float* v, float* out, const float* dmap, const GridNav& nav, int nx, int ny,
           std::int16_t i1, std::int16_t i2, std::int16_t j1, std::int16_t j2,
           std::int16_t mapflag, std::string_view code);
// The spacing of a grid varies over it (the columns of a latitude-longitude
// grid shrink with cos(latitude), a conformal grid's spacing goes with the
// map factor), so differences along the grid lines miss how the lines turn.
// KNMTC adds the terms of the derivatives in orthogonal coordinates of
// spacings hx (DMAP) and hy (nav's row spacing, else DMAP times the rows' ratio of
// a GEMPAK Mercator grid, see common/gdssteps.h), with ax = d(ln hy)/dx and
// ay = d(ln hx)/dy: vorticity + v ax - u ay, divergence (and convergence
// before its sign) + u ax + v ay, stretching deformation - u ax + v ay,
// shearing deformation - u ay - v ax.  On a latitude-longitude or Mercator
// grid these are the spherical terms (vorticity + u tan(lat) / a, ...); on
// a grid of constant spacing they vanish.
//
// grid_metric: ax and ay at point (i, j) (from 1) of the spacing grids hx
// and hy (hy nullptr: the constant hy_const), whose values are per metres;
// centred differences inside the grid, one-sided on its edges; yratio
// scales the hy grid (rows of a GEMPAK Mercator grid).  False where a
// spacing needed is below 1 m or missing.
bool grid_metric(const float* hx, const float* hy, float hy_const, double per, int nx, int ny, int i, int j,
                 double& ax, double& ay, double yratio = 1.0);

// Replaces the vector on top of the stack by its kinematic field; the depth
// falls by 1.  Status 0; 11 with fewer than 2 grids or a code KNMTC does not
// know (stack unchanged).  The window bounds are ignored (whole grid).
void KNMTCS(GridStack& stack, int nx, int ny, const float* dmap, const GridNav& nav, std::int16_t& depth, int i1,
            int i2, int j1, int j2, std::string_view code, int& status);

// J = dA/dx dB/dy - dA/dy dB/dx over the whole grid (the kernel of CALCJCBN).
void jacobian(const float* a, const float* b, float* out, const float* dmap, const GridNav& nav, int nx, int ny);
// Replaces the two grids on top of the stack by their Jacobian, with the grid
// distances of the open file ("DMAP", fetched into room for nav's grid); the
// depth falls by 1.  The caller checks that two grids are there (with fewer
// nothing happens).
void CALCJCBN(GridStack& stack, const GridNav& nav, int nx, int ny, std::int16_t& depth);

// Rotates the vector (U, V) of the whole grid onto the direction from
// (x1, y1) to (x2, y2): U' along the line, V' to the left of it.  Nothing
// changes when the two points coincide; a point where U or V is missing
// (> 1E29) gets 9.9E31 in both.
void ROTATE(float* u, float* v, int nx, int ny, float x1, float y1, float x2, float y2);

}  // namespace zv
