// Routines on a whole sounding or one parcel, and the wind conversions.
#include "thermo/soundingroutines.h"

#include <cmath>

namespace zv {

void DDFF(float u, float v, float& dir, float& spd) {
  dir = std::atan2(u, v) * 57.295776f + 180.0f;
  spd = std::sqrt(u * u + v * v);
}

}  // namespace zv
