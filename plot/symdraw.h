#pragma once
// Helpers shared by the symbol drawers of the driver layer (barbs, arrows,
// stroke-table symbols, sky cover and pressure tendency).
#include <cmath>

#include "common/devsta.h"
#include "plot/plot.h"
#include "plot/plotdev.h"

namespace zv::plot {

// A real device position rounded to whole device units; false when it is not
// a number or lies so far off that it has no integer position (such a point
// is not drawn).
inline bool device_pos(float v, int& out) {
  if (!(std::fabs(v) < 1.0e9f)) return false;
  out = round_half_away(v);
  return true;
}

// The symbol's reference point: the station moved by half-cell offsets of
// the stroke fonts, scaled by device scale times text box scale.
inline void symbol_origin(int ix, int iy, int ixoff, int iyoff, int& x0, int& y0) {
  const DevStaBlock& d = DEVSTA;
  const float s = d.DEVSCL * d.TXBOXS;
  x0 = ix + round_half_away(static_cast<float>(half_cell_shift(ixoff, 7, 4)) * s) * d.ISX;
  y0 = iy + round_half_away(static_cast<float>(half_cell_shift(iyoff, 9, 5)) * s) * d.ISY;
}

inline void select_colour(int packed) { surface().colour_rgb(packed); }

// A polyline of a few device points through ILINE.
template <std::size_t N>
void polyline(const int (&x)[N], const int (&y)[N]) {
  int ier = 0;
  ILINE(static_cast<int>(N), x, y, ier);
}

}  // namespace zv::plot
