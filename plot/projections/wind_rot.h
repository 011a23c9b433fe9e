#pragma once
// Wind direction from components and map-relative direction of a report.
#include <cstdint>

#include "common/missing.h"

namespace zv {

inline constexpr float DRCT_MISSING = RMISS30;

// Direction grid (meteorological, degrees) from u and v plus an angle grid,
// over the window i1..i2, j1..j2 (1-based, inclusive); nc is the leading
// dimension.
void GDRCTN(const float* u, const float* v, const float* ang, float* dir, int nc, int nr,
            std::int16_t i1, std::int16_t i2, std::int16_t j1, std::int16_t j2);

// The turn (degrees, clockwise) from true north to the display map's up at
// a west-positive longitude: the longitude east of the orientation on a
// polar stereographic map about the North Pole, 180 degrees less it about
// the South Pole (whose orientation meridian runs down the map from the
// pole), the cone constant times it on a Lambert conformal map, 0 on
// latitude-longitude and Mercator maps.  A direction from true north less
// the turn is the direction on the map; components along the map's axes
// turned by it are components east and north.
float map_north_offset(float lonw);

// One reported wind: direction and speed are normalised in place; drot is
// the direction relative to the map, uu/vv the components (not read by the
// symbol routines).  Longitude west-positive.
void XDDROTUV(float alat, float alon, float& dir, float& spd, float& drot, float& uu, float& vv);

}  // namespace zv
