#pragma once
// Front-locating fields from moist potential temperatures at the current
// level and hour: the front zone ("FNZN"), the front speed vector ("FNSP"),
// the frontal wave ("FNTW") and the geostrophic frontal advection
// ("FNADVTA", "FNADVTW").
//
// Each keyword routine fetches its own fields (the wet-bulb potential
// temperature "THTW", or "THTS", through THETAE; the winds, "HGHT" and the
// geometry grids "DMAP" and "FFFF" of the open file) into its own buffers and
// writes only its result plane(s).  A fetch that fails ends the routine with
// its status and no plane written.  Derivatives are DDX and DDY of the grid
// operator library over the whole grid (one-sided at the edges).
// Grids are nx by ny, column index fastest; 9.9E31 marks a missing result:
// where the field or the heights are missing (1.0E25 or more) near the
// point, where the front-zone quotients have a zero divisor, or where the
// Coriolis parameter is 0.
#include <cstddef>

#include "common/gridnavvalue.h"

namespace zv {

// The kernels, on given fields.  w: the moist potential temperature; dmap:
// the grid distances (m); nav: the grid's navigation.
// Front zone: the second derivative of the gradient magnitude G = |grad w|
// across the locally averaged front orientation, times -0.5E9.
void front_zone(const float* w, const float* dmap, const GridNav& nav, int nx, int ny, float* out);
// Front speed: (Gx Ux + Gy Vx, Gx Uy + Gy Vy) into out1 and out2.
void front_speed(const float* w, const float* u, const float* v, const float* dmap, const GridNav& nav, int nx, int ny,
                 float* out1, float* out2);
// Frontal wave: the Jacobian Gx Ay - Gy Ax of G and the geostrophic
// advection term A = ug dw/dx + vg dw/dy, the geostrophic wind from the
// heights z and the Coriolis parameter f.
void front_wave(const float* w, const float* z, const float* f, const float* dmap, const GridNav& nav, int nx, int ny,
                float* out);
// Frontal advection: -(ug dT/dx + vg dT/dy).
void front_advection(const float* t, const float* z, const float* f, const float* dmap, const GridNav& nav, int nx,
                     int ny, float* out);

// The keyword routines: fetch at the current selection and write the result
// into out (FRNTSPEED: out and the next plane, out + nx*ny).  Status 0, else
// the status of the failed fetch or computation (nothing written).  nav is
// the open grid's navigation.  FRNTADVCT mode 1 advects "THTS", mode 2 "THTW".
int FRNTZONE(float* out, const GridNav& nav, int nx, int ny);
int FRNTSPEED(float* out, const GridNav& nav, int nx, int ny);
int FRNTWAVE(float* out, const GridNav& nav, int nx, int ny);
int FRNTADVCT(float* out, const GridNav& nav, int nx, int ny, int mode);

}  // namespace zv
