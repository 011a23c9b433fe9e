#pragma once
// Q- and F-vectors: how the horizontal wind changes the potential-temperature
// gradient, -(dT/dx du/dx + dT/dy dv/dx, dT/dx du/dy + dT/dy dv/dy), with the
// geostrophic wind (Q, Hoskins, Draghici and Davies 1978, here without the
// factor R/p) or the actual wind (F), whole or split into the parts along
// and across the isentropes.
#include <cstdint>

#include "common/gridnavvalue.h"

namespace zv {

// Splits the vector (qx, qy) into its part along the isentropes (qsx, qsy)
// and across them (qnx, qny); the isentropes run perpendicular to the
// gradient (tx, ty) * s.  A zero vector is replaced by (1.0E-13, 1.0E-13)
// in the caller's variables; a zero gradient is taken as (1.0E-7, 1.0E-7).
// The two parts add back to the vector to rounding.
void QPART(float tx, float ty, float& qx, float& qy, float& qsx, float& qsy, float& qnx, float& qny, float s);

// The vector words by mode: 1 "FVCT", 2 "QVCT", 3/4 "FVCTS"/"QVCTS" (along),
// 5/6 "FVCTN"/"QVCTN" (across), 7..18 one component of these ("FVCTU",
// "FVCTV", "QVCTU", "QVCTV", "FVCTSU", ..., "QVCTNV"), 19 "PVCT" (the Q-vector
// of the thermal wind of the layer: the geostrophic wind of the height (or
// "PSYM") difference across the two levels of LAYER).
// result: the new top plane, with room for the plane after it; depth (which
// already counts result) rises by 1 for the vector modes 1-6 and 19.
// Status 0; 1 when no wind was found (actual-wind modes; at " SFC" the winds
// of "  2M", " 10M" and "B015" are tried, and LEVEL is " SFC" again after);
// the fetch's status when the potential temperature, height or geometry
// cannot be fetched (result planes 9.9E31 then); 2 for a mode out of range.
// nav is the open grid's navigation.
int QFVECTOR(float* result, const GridNav& nav, int nx, int ny, int mode, int& depth);

// The geostrophic wind (u, v) of the height z (WGEOSX of the grid kernels on
// a private stack, over the grid distances dmap of the grid of navigation
// nav); 9.9E31 where the Coriolis parameter f is 0 or missing.
void geostrophic_wind(const float* z, const float* dmap, const GridNav& nav, const float* f, int nx, int ny,
                      float* u, float* v);

}  // namespace zv
