#pragma once
// SECTAXIS: what the section array being displayed holds, for the labels
// along the bottom of a section picture.  `LONROW` is set while the array is
// a grid of longitudes (west positive, continuous along the section): its
// labels are written as the map writes longitudes ("170E", "180", "170W"),
// not as the numbers beyond 180 that keep the row continuous.  `LATROW` is
// set while it is a grid of latitudes: its labels carry the hemisphere
// letter as the map's ("40N", "60S").  `LINES` is set while the array is
// drawn as the section's position or hour lines (the latitudes, longitudes
// or hours contoured): they stand at the places the labels under the frame
// name.

namespace zv {

struct SectAxisBlock {
  bool LONROW = false;
  bool LATROW = false;
  bool LINES = false;
};

inline SectAxisBlock SECTAXIS;

}  // namespace zv
