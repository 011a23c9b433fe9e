#pragma once
// Small grid helpers of the diagnostics: point counts, the points whose
// differences reach a missing input, and the linear extrapolation of a
// grid's edges from its interior.  Grids are nx*ny, column index fastest.
#include <cstddef>
#include <initializer_list>
#include <vector>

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

}  // namespace zv
