#pragma once
// Map-geometry grids computed from the current grid description (GEMPAK
// grid files, which store none): latitude "ALAT", longitude "ALON",
// Coriolis parameter "FFFF", grid distance "DMAP", north-direction offset
// "EDIR", masks "MSG0" and "MSG1", column and row numbers "GRDX" and "GRDY".
#include <string_view>

namespace zv {

// name: the four-letter name followed by four blanks.  The grid is computed
// over the navigation window IDX1..IDX2 by IDY1..IDY2 of GRIDNAV, then the
// thinned sub-area of GRDSUB is copied into result, rows nx apart (result
// holds nx by ny values).  npts: points of the full grid.  status 0; 1 for
// a name that is not a geometry name (result untouched); 2 for "DMAP" on a
// projection without a grid distance (result untouched).
void MKLTLNGMPK(std::string_view name, float* result, int nx, int ny, int npts, int& status);

// Angle (degrees) that turns a grid-relative wind direction true at a point
// of the description: the cone constant times the longitude from the
// central meridian (Lambert), the longitude difference (polar
// stereographic), 0 on latitude-longitude and Mercator grids.
float grid_rotation(const int* kgds, float lon_east);

}  // namespace zv
