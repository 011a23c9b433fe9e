#pragma once
// CTOUR: contour lines of one grid with the program's own tracer.
#include <vector>

#include "display/tracer.h"

namespace zv {

// GRID is NX by NY, column index fastest; values at or above 9.9E31 are
// missing.  ci: requested interval (0 automatic), rewritten where the
// interval rules say so.
void CTOUR(float* grid, int nx, int ny, float& ci);
// The number of levels the last CTOUR drew a line of.
int ctour_levels_drawn();
// Straight lines up a section at the given columns (0-based, of a grid NX
// by NY), each from the lowest to the highest row the grid has a value in
// at that column, in the line pattern and colour a contour would have: a
// time section's hour lines, which stand on the columns and nowhere between
// them.  Counts as one level drawn per line.
void CTOUR_COLUMNS(const float* grid, int nx, int ny, const std::vector<double>& columns);

// The tracer's pieces joined into whole lines: a piece that continues the
// one before it is appended without its first (shared) point.
std::vector<TracedLine> join_pieces(const std::vector<TracedLine>& pieces);

// Smoothing of one traced line in plot units: every segment cut into
// max(m, nint((|dx|+|dy|)/0.1)) steps, then a running mean over
// w = 2*nsmth+1 step points (open lines keep both end points; closed lines
// wrap around).  Exposed for tests.
void smooth_line(const float* x, const float* y, int n, bool closed, int nsmth, int m,
                 std::vector<float>& sx, std::vector<float>& sy);

}  // namespace zv
