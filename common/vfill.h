#pragma once
// VFILL: closes the gaps of missing values in a grid whose second index is
// the level (a section grid, a single-column profile).  First each vertical
// profile is filled by interpolation linear in the logarithm of the level's
// pressure, then each level is filled along the points, linear in the point
// index.  Used by the contour driver for section grids and by the Bufkit
// writer for its profiles.
#include <cstddef>
#include <vector>

namespace zv {

// g: n points by l levels, the point index fastest (g[k * n + i] is point i
// of level k).  A value below 1.0E29 is present, anything else missing.
// Row k is level k of the level list LVL of LVLTIM: its coordinate is
// ln(pressure) for a code written in digits, its list position (1-based)
// otherwise.  The coordinate table is rebuilt from the list on every call
// while NLVL > 0 and kept for the run otherwise; a row the table does not
// reach (or before any table exists) is never filled from its profile.
// A gap is only overwritten by an interpolated value, never by 0.
void VFILL(float* g, int n, int l);

// The same two passes with the coordinates given: z[k] for row k (z.size()
// rows have one; rows beyond it are left to the level pass).
void vfill_with_coordinates(float* g, int n, int l, const std::vector<double>& z);

// The coordinate of each row of the current level list, as VFILL builds it.
std::vector<double> vfill_level_coordinates();

// Forgets the table VFILL keeps between calls (for a fresh run).
void vfill_forget_table();

}  // namespace zv
