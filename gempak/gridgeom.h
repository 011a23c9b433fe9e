#pragma once
// Geometry in grid coordinates (column and row numbers counted from 1):
// where a straight line crosses a polyline, the crossing nearest to a point
// in a given direction, and bilinear interpolation of a grid.
#include <span>

namespace zv {

// Value left in an output of LNSGI1 for which no crossing was found.
inline constexpr float kNoCrossing = 9.9e31f;

// All crossings of the infinite line through (xl[0], yl[0]) and (xl[1],
// yl[1]) with the polyline of np points, in polyline order.  Status 0
// crossings found, 2 none, 3 more than maxint (the first maxint are kept).
void LNSGIN(std::span<const float, 2> xl, std::span<const float, 2> yl, std::span<const float> xp,
            std::span<const float> yp, int np, int maxint, int& nint, std::span<float> xint,
            std::span<float> yint, int& iret);

// The crossing of the polyline nearest to the start point in the direction
// of the end point.  Status as LNSGIN, or 100 when no crossing lies in the
// search direction; an output not found holds kNoCrossing.
void LNSGI1(float xs, float ys, float xe, float ye, int np, std::span<const float> xp,
            std::span<const float> yp, float& xc, float& yc, int& iret);

// Bilinear values of the kx by ky grid (x fastest) at npts points.  A point
// outside 1..kx, 1..ky or next to a missing value (-9999.0, or 1.0E25 and
// above) gives -9999.0.  The first argument is not read.
void GR_INTP(int unused, std::span<const float> x, std::span<const float> y, int npts, int kx,
             int ky, std::span<const float> grid, std::span<float> value, int& iret);

}  // namespace zv
