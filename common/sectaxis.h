#pragma once
// What the section array handed to a display holds, for the labels along
// the bottom of a section picture.  `lon_row` is set when the array is a
// grid of longitudes (west positive, continuous along the section): its
// labels are written as the map writes longitudes ("170E", "180", "170W"),
// not as the numbers beyond 180 that keep the row continuous.  `lat_row` is
// set when it is a grid of latitudes: its labels carry the hemisphere letter
// as the map's ("40N", "60S").  `lines` is set when the array is drawn as
// the section's position or hour lines (the latitudes, longitudes or hours
// contoured): they stand at the places the labels under the frame name.
// The executor hands it to the one display it is of; every other display
// (plan views, section fields) gets the empty value.

namespace zv {

struct SectionAxis {
  bool lon_row = false;
  bool lat_row = false;
  bool lines = false;
};

}  // namespace zv
