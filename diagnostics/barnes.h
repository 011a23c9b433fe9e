#pragma once
// Barnes objective analysis of scattered values onto the current grid.
//
// Each observation at grid position (row y, column x) contributes to the
// grid points of a square window of half-width RSQ = sqrt(20 KMAP) around
// it with the Gaussian weight exp(-r^2 / (4 gamma KMAP)), r in grid
// lengths, KMAP = 15000 km^2 / DXKM^2, gamma = 0.35.  A point reached by at
// least one observation becomes the weighted mean of their values; every
// other point is filled afterwards, in row order, from the analysed points
// within a search radius that doubles until one is found (weights
// exp(-d^2 / 4)).  -9999.0 marks a skipped observation and a point left
// without a value.
//
// The analysis runs two passes (gamma 1.0, then 0.35) of which the second
// replaces every value of the first, so the result is one Gaussian mean with
// gamma 0.35 (not Barnes' correction pass); only that pass is computed, and
// both are logged.
#include <cstddef>
#include <span>

#include "common/missing.h"

namespace zv {

inline constexpr float BARNES_MISSING = SND_MISSING;

struct BarnesPoint {
  float row = 0;  // grid row coordinate (1 = bottom row), fractional
  float col = 0;  // grid column coordinate (1 = left column), fractional
};

// Parameters of the analysis for a grid spacing of dx km.  On a
// latitude-longitude grid (latlon_column_mdeg, the column increment in
// thousandths of a degree, above 0) the increment decides: 111.31667 km per
// degree, in whole km.
struct BarnesParams {
  float dxkm = 0;    // spacing used (km)
  float kmap = 0;    // 15000 / dxkm^2 (grid lengths squared)
  float rsq = 0;     // window half-width sqrt(20 kmap) (grid lengths)
  float radinf = 0;  // dxkm * rsq (km)
};
BarnesParams barnes_params(float dx, int latlon_column_mdeg = 0);

// Metres per grid length: one constant for the whole grid, or the local
// spacings in x and in y at every point (nx by ny, rows of nx), read at the
// grid point nearest to a sample.  On a latitude-longitude grid a column is
// cos(latitude) times the mesh long, so a constant is right only on grids
// of uniform spacing.
struct GridLengths {
  GridLengths(double metres) : uniform(metres) {}  // NOLINT: a constant converts
  GridLengths(std::span<const double> x, std::span<const double> y, int nx, int ny)
      : hx(x), hy(y), nx_(nx), ny_(ny) {}
  // Metres per grid length in x and in y at column col, row row (from 1).
  void at(double col, double row, double& mx, double& my) const;
  // True when the spacings vary from point to point.
  bool varies() const;
  double uniform = 0;
  std::span<const double> hx, hy;

 private:
  int nx_ = 0, ny_ = 0;
};

// BARNES(observation positions, values, NX, NY, output grid, spacing in km):
// g (nx by ny, x fastest) receives the analysis.  Status 0; 1 when the
// inputs do not fit (fewer values than positions, a grid smaller than
// nx * ny) or no usable spacing is known (g is then -9999.0 where it fits).
// With `local` spacings (metres per grid length at every point) the
// distances of the weights are measured in kilometres with the spacings
// midway between observation and grid point, and each observation's window
// reaches the same distance in every direction; the constant spacing then
// only enters the logged parameters.  fill false leaves the points no
// observation reaches at -9999.0 (for a caller that fills them its own
// way; the search of the fill grows with the square of the grid where
// few observations reach it).  latlon_column_mdeg as for barnes_params.
int BARNES(std::span<const BarnesPoint> pos, std::span<const float> values, int nx, int ny,
           std::span<float> g, float dx, const GridLengths* local = nullptr, bool fill = true,
           int latlon_column_mdeg = 0);

}  // namespace zv
