#pragma once
// Turbulence indices from the horizontal wind at the current pressure level
// and the wind and height of the next pressure level above it:
//   "TURBH" (selector 1): (|divergence| + total deformation) x 1.0E5,
//   "TURBV" (selector 2): vertical wind shear (1/s) x 100,
//   "TURBT" (selector 3): the sum of the two.
// These are indices, not the product of deformation and shear of Ellrod and
// Knapp (1992): the horizontal terms are forward differences over twice the
// grid-spacing grid halved, i.e. a quarter of the derivative, and the total
// adds the two terms.
// Grids are nx by ny, column index fastest; 9.9E31 marks a missing result
// (a missing input, 1.0E25 or more, a zero spacing, equal heights).  The last
// column and the last row, which forward differences cannot reach, take
// the value of their inward neighbour.
#include <cstdint>

namespace zv {

// The horizontal index into out, with d2x and d2y twice the grid distances.
void turbulence_horizontal(const float* u, const float* v, const float* d2x, const float* d2y, int nx, int ny,
                           float* out);
// The vertical index into out: u, v and z at the level, ua, va and za at the
// level above.
void turbulence_vertical(const float* u, const float* v, const float* z, const float* ua, const float* va,
                         const float* za, int nx, int ny, float* out);

// The keyword routine: u and v at the current level (read before result is
// written; result may be the plane of u).  Selectors 2 and 3 take the next
// level above from the ordered pressure levels of the level list.  Status 0;
// 1 when the level list cannot be read, 2 with fewer than 5 pressure levels
// or when the current level is not one of them or is the top one, else the
// status of a failed fetch; nothing is written on failure.  A grid `height`
// handed (the height of the current level; it may be the plane of the
// result) is taken in place of the file's height there.
int CALCTURB(const float* u, const float* v, float* result, int nx, int ny, int selector,
             const float* height = nullptr);

}  // namespace zv
