#pragma once
// The contour tracer's geometry: the lines of one level through a grid,
// before smoothing, in 1-based grid coordinates (X = column, Y = row).
//
// Edges are flagged per grid point: bit 1 the edge to the east neighbour,
// bit 2 the edge to the point one row lower.  An edge is crossed when both
// ends are valid and min(v) <= L <= max(v).  Lines are started from the
// border (top row, last column, bottom row, first column), then from the
// edge of missing data, then as closed lines from interior points, and
// walked cell by cell with a fixed order of edges per direction of travel
// (which also decides saddle cells).
#include <cstdint>
#include <vector>

namespace zv {

struct TracedLine {
  std::vector<float> x, y;  // 1-based grid coordinates
  bool closed_start = false;  // started as a closed line
  bool returned = false;      // came back to its start (last point repeats the first)
  // The piece goes on from the end of the line before it: that line reached
  // the point limit, and this one starts at its last point (shared end
  // point), walking on in the same direction.
  bool continues = false;
};

struct TraceResult {
  std::vector<TracedLine> lines;
  int crossed = 0;    // crossed edges when the level was flagged
  bool skipped = false;  // fewer than 3 crossed edges
};

// Trace level L over GRID (NX by NY, column fastest; values >= missing are
// missing).  eps: flat-edge tolerance (value differences at most eps give
// f = 1).  maxpts: most points of one piece; a longer line is handed out as
// consecutive pieces, each one starting at the last point of the one before
// (marked `continues`), so joining them gives the whole line.
TraceResult trace_level(const float* grid, int nx, int ny, double level, double eps,
                        float missing = 9.9E31f, int maxpts = 500);

}  // namespace zv
