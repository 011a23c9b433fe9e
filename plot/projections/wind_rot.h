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

// One reported wind: direction and speed are normalised in place; drot is
// the direction relative to the map, uu/vv the components (not read by the
// symbol routines).  Longitude west-positive.
void XDDROTUV(float alat, float alon, float& dir, float& spd, float& drot, float& uu, float& vv);

}  // namespace zv
