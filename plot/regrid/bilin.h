#pragma once
// Value of a grid at a fractional position: Catmull-Rom cubic convolution on
// a 4 x 4 stencil (along x in four rows, then along y), with linear
// extrapolation over missing or out-of-grid neighbours where it can.
#include "common/missing.h"

namespace zv {

inline constexpr float BILIN_MISSING = RMISSD;

// grid: nx * ny values, x fastest; x, y: column and row, 1 at the first.
// result: 9.9E31 where the position cannot be interpolated; never NaN.
void BILIN(const float* grid, int nx, int ny, float x, float y, float& result);

}  // namespace zv
