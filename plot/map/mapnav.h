#pragma once
// Earth <-> grid conversions of the map window with the unthinned navigation
// of the map (MapNav: the display copies made when the file was opened).
#include <string>
#include <string_view>

#include "common/gridnavvalue.h"

namespace zv::mapnav {

// Map coordinates (relative to the pole, W3FB04) of a point; the longitude is
// west positive.
void to_map(float lat, float lon, float& x, float& y);
// to_map of n points.
void to_map(const float* lat, const float* lon, float* x, float* y, int n);
void from_map(float x, float y, float& lat, float& lon);
// On a grid whose columns go round the earth, a map column (relative to the
// pole) brought to the turn of columns nearest the window's column (the
// navigation's xnear); unchanged on any other grid.  to_map and to_grid
// answer so.
float near_window(float x);
float near_window(const MapNav& nav, float x);
// Grid coordinates: map coordinates plus the unthinned pole.
void to_grid(float lat, float lon, float& x, float& y);
float pole_i();
float pole_j();
float orient();
// +1 when latitude grows up the map along the orientation meridian, -1 on a
// map about the South Pole, whose orientation meridian runs down from the
// pole, so that the pole and the higher southern latitudes lie up the map.
float lat_up();
// Whether the map is one about the South Pole: a polar stereographic map
// whose true latitude is southern.  Its orientation meridian runs down the
// map from the pole, so the pole and the higher southern latitudes lie up
// the map, local north points away from the pole, and wind directions turn
// the other way from the northern map's.
bool southern_polar(std::string_view projection_code, float true_latitude);
// The same of the map's navigation (its projection and true latitude).
bool southern_polar_map();

// The map window about a centre: it reaches 1.35 half-extents up the map
// and one half-extent down, along the orientation meridian (up is north, or
// the South Pole's way on a south-polar map), and is 1.33 times its height
// wide.  The extent is in degrees of latitude.  Rows are map rows (relative
// to the pole).  A latitude-longitude map has nothing beyond the poles: the
// window's top and bottom stay within them, and on a grid that goes round
// the earth (a global or polar-cap grid) within the grid's own rows; its
// width is that of the window before, so the whole width still fits.
struct MapFrame {
  float lat_top = 0, lat_bottom = 0;      // the latitudes 1.35 half-extents up and one down
  float y_centre = 0, y_top = 0, y_bottom = 0;  // map rows of the centre, the top and the bottom
  float half_height = 0;                  // half the rows between top and bottom (before any pole)
  float half_width = 0;                   // columns each side of the centre: 1.33 half-heights
};
MapFrame map_frame(float lat, float extent);
// The columns of one turn of the earth when the usable window's columns go
// round it (a latitude-longitude grid of a global field), else 0.
float columns_per_turn();
// A column (of the unthinned grid) on a grid whose columns go round the
// earth brought into the grid's own turn (a longitude written from the
// other side of the seam, or as 180 west for 180 east, names the same
// column); unchanged on any other grid.
float column_in_turn(float x);
// The columns of one turn as a whole number of columns, all of them stored (the window
// may then run on past the last column into the first ones), else 0.
int turn_columns();
// Takes the places of the windows that follow near the unthinned column
// `near` on a grid whose columns go round the earth (the navigation's turn
// and xnear, kept in the thinned sub-area); on any other grid, each place
// in the grid's own columns.
void set_window_turn(float near);
// The last column a window half_width columns each side of its centre may
// reach: a turn past the last stored column on a grid whose columns go
// round the earth, when the window is narrower than a turn (a wider one
// shows each column once), else the last stored one.
int last_window_column(float half_width);
int last_window_column();
// The extent that shows the whole usable window about a centre latitude:
// the latitudes its rows span along the orientation meridian, widened by
// the window's width over 1.5666667 times its height where it is wider.
float whole_grid_extent(float lat);

// " v1 v2 ..." in free format for the run log.
std::string g(double v);

}  // namespace zv::mapnav
