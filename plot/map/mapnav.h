#pragma once
// Earth <-> grid conversions of the map window with the unthinned navigation
// of GRIDNAV (the display copies D* set when the file was opened).
#include <string>

namespace zv::mapnav {

// Map coordinates (relative to the pole, W3FB04) of a point; the longitude is
// west positive.
void to_map(float lat, float lon, float& x, float& y);
// to_map of n points.
void to_map(const float* lat, const float* lon, float* x, float* y, int n);
void from_map(float x, float y, float& lat, float& lon);
// Grid coordinates: map coordinates plus the unthinned pole.
void to_grid(float lat, float lon, float& x, float& y);
float pole_i();
float pole_j();
float orient();
// +1 when latitude grows up the map along the orientation meridian, -1 on a
// map about the South Pole, whose orientation meridian runs down from the
// pole, so that the pole and the higher southern latitudes lie up the map.
float lat_up();
// " v1 v2 ..." in free format for the run log.
std::string g(double v);

}  // namespace zv::mapnav
