#pragma once
// Column kernels of the vertical-coordinate builders: interpolation between
// two levels (VINTRP), the Montgomery height of an isentropic surface
// (VINTSY), word copies (COPY) and the margin fill of a grid (FILLIT).
//
// VINTRP and VINTSY handle a whole plane of points per call: level 1 and
// level 2 are two planes of n values.  An output entry is written only while
// it is unset (magnitude at most 1.0E-20), so a caller zeroes the output and
// calls once per pair of levels: the first pair that reaches a point decides
// it.  A point whose inputs hold a missing value (1.0E25 or more), or whose
// two levels coincide, is decided as 9.9E31.
#include <cstddef>

namespace zv {

// out(i) = y1 + (y2 - y1) (x1 - xt) / (x1 - x2) where out(i) is unset and
// x1(i) > 0; no bracket test (a target outside x1..x2 extrapolates).
void VINTRP(const float* y1, const float* y2, const float* x1, const float* x2, const float* xt,
            float* out, int n);

// Montgomery height (m) of the surface of potential temperature tht at the
// pressure pt(i) from the two levels that bracket it: z1, z2 the Montgomery
// heights, p1, p2 the pressures (hPa; level 1 the lower, p1 > p2), th1, th2
// the potential temperatures of the levels.  Written where out(i) is unset
// and pt(i) > 0.001.  Outside the two levels the nearer level's estimate,
// between them the mean of both weighted by the other level's distance.
void VINTSY(const float* z1, const float* z2, const float* p1, const float* p2, const float* pt,
            const float* th1, const float* th2, float tht, float* out, int n);

// dst(1 .. n1*n2) = src(1 .. n1*n2), word by word; nothing when n1 < 1 or
// n2 < 1.
void COPY(const float* src, float* dst, int n1, int n2);

// Fills the margin of each of the nz planes of a (nx by ny per plane) from
// the window i1..i2 by j1..j2 inside 1..ie by 1..je: columns left and right
// of the window take the window's first and last column (rows of the window
// only), then rows below and above take the window's first and last row, so
// corner blocks take the window's corners.  An empty or misplaced window
// (i1 > i2, a bound outside 1..ie) and nz <= 0 change nothing.
void FILLIT(float* a, int nx, int ny, int nz, int ie, int je, int i1, int i2, int j1, int j2);

}  // namespace zv
