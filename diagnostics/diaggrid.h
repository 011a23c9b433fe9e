#pragma once
// Small grid helpers of the diagnostics: point counts, the points whose
// differences reach a missing input, the linear extrapolation of a grid's
// edges from its interior, the map-geometry grids and the grid spacings.  Grids are nx*ny, column index fastest.
#include <cstddef>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "common/gridnavvalue.h"

namespace zv {

// nx*ny, or 0 when either is below 1.
inline std::size_t cells(int nx, int ny) {
  return nx > 0 && ny > 0 ? static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny) : 0;
}

// True at every point within `rings` grid steps (along rows and columns, and
// diagonally) of a point where one of the grids holds a missing value
// (1.0E25 or more): the points a difference stencil of that reach would
// build from it.
std::vector<bool> missing_near(std::initializer_list<const float*> grids, int nx, int ny, int rings);

// Fills the edges of r from its interior by linear extrapolation: rows 1
// and ny from the two rows inside them (columns 2..nx-1), columns 1 and nx
// likewise (rows 2..ny-1), each corner along the diagonal.  A missing value
// among the two points used gives 9.9E31.  Nothing for a grid smaller than
// 3 by 3.
void extrapolate_edges(float* r, int nx, int ny);

// A map-geometry grid ("DMAP", "FFFF", ...) of the current nx by ny grid
// into out (nx*ny values): through the executor's replacement fetch when one
// is installed, else the geometry fetch of the open file (which fills the
// file's grid, nav.nx by nav.ny, and may work in two planes after it, so it
// goes through a buffer of that size).  Status 0 or the fetch's status.
int geometry_field(std::string_view name, float* out, const GridNav& nav, int nx, int ny);

// Spacings (m) at the points of an nx by ny grid from its grid distances
// dmap: hx = dmap, hy the constant row spacing of a latitude-longitude grid
// (nav.row_dy), else dmap times nav.row_ratio.  Status 0; 1 when a distance is not usable (negative, 1.0E8 or
// more, or inside the frame below 1 m: a frame point may sit on a pole); a
// line to the run log names `who`.
int spacings_from_distances(const float* dmap, const GridNav& nav, int nx, int ny, std::vector<double>& hx,
                            std::vector<double>& hy, const char* who);

}  // namespace zv
