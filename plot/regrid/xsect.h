#pragma once
// Section sampling and the axis-label rows of a section picture.
//
// A section plane holds N columns by NL rows (column index fastest, 1-based
// element (i, j) at (j - 1) * N + i).  Row 1 is the bottom label row; rows 2
// to NL the levels (or times).  The M section points occupy the columns
// IOFF + 2 .. IOFF + M + 1 with IOFF = max(trunc((N - M) / 2), 0); the other
// columns are margin.  Missing values are written as 9.9E31; a value above
// 1.0E25 counts as missing when read.  Elements past the plane's end are
// never touched.
#include <span>

namespace zv {

// Samples grid g (nx by ny) at the points k1..k2 (1-based) whose column and
// row positions are xi(k), yj(k), into row l + 1 of the plane out.  With the
// custom map switched on the value of grid point (trunc x, trunc y) is
// taken, else the interpolated value (BILIN).
void XSCOUT(std::span<const float> g, int nx, int ny, std::span<const float> xi,
            std::span<const float> yj, int n, int m, int k1, int k2, int l,
            std::span<float> out);

// XSCOUT for a grid of longitudes (degrees): each value is interpolated
// from its neighbours taken into the turn of the nearest grid point, and
// the values along the section follow on from each other, the first in
// -180 .. 180.  Interpolated as plain numbers, the neighbours on either
// side of the date line (179 and -179) gave values such as -205 and 105.
void sample_longitudes(std::span<const float> g, int nx, int ny, std::span<const float> xi,
                       std::span<const float> yj, int n, int m, int k1, int k2, int l,
                       std::span<float> out);

// Keeps, for each level row, only its leftmost valid value, moved into the
// margin column just left of the section points.
void XLFTCL(std::span<float> x, int n, int m, int nl);

// Keeps, for each column, only its lowest valid value, moved into row 1.
void XBTMRW(std::span<float> x, int n, int m, int nl);

}  // namespace zv
