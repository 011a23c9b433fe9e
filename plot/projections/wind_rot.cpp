// Wind direction grids and the rotation of reported winds onto the map.
#include "plot/projections/wind_rot.h"

#include <cmath>
#include <cstddef>

#include "common/gridnav.h"
#include "common/runlog.h"

namespace zv {

void GDRCTN(const float* u, const float* v, const float* ang, float* dir, int nc, int /*nr*/,
            std::int16_t i1, std::int16_t i2, std::int16_t j1, std::int16_t j2) {
  for (int j = j1; j <= j2; ++j) {
    const std::size_t row = static_cast<std::size_t>(j - 1) * nc;
    for (int i = i1; i <= i2; ++i) {
      const std::size_t k = row + (i - 1);
      const float uu = u[k], vv = v[k];
      const bool u0 = std::fabs(uu) <= 1.0e-20f, v0 = std::fabs(vv) <= 1.0e-20f;
      float d;
      if (std::fabs(uu) > 1.0e20f) {
        d = DRCT_MISSING;
      } else if (u0 && v0) {
        d = 0;
      } else if (u0) {
        d = vv >= 0 ? 180.0f : 360.0f;
      } else if (v0) {
        d = uu >= 0 ? 270.0f : 90.0f;
      } else {
        d = std::atan2(-uu, -vv) * 57.295f + ang[k];
        if (d < 0) d = std::fmod(d, 360.0f) + 360.0f;
        else if (d > 360) d = std::fmod(d, 360.0f);
      }
      dir[k] = d;
    }
  }
}

namespace {
float to_0_360(float a) {
  if (a < 0) a += 360;
  else if (a > 360) a -= 360;
  return a;
}
}  // namespace

void XDDROTUV(float /*alat*/, float alon, float& dir, float& spd, float& drot, float& uu,
              float& vv) {
  if (g_trace) logline("XDDROTUV start ");
  dir = to_0_360(dir);
  const float l = to_0_360(-alon);
  const float o = to_0_360(-GRIDNAV.GLONVT0);
  if (spd < 0) spd = 0;
  constexpr float d2r = 0.017453293f;
  const auto& code = GRIDNAV.IPJTYP;
  if (code.view() == "NPST") {
    // Local north on the map, clockwise from the map's up: about the North
    // Pole it points up the orientation meridian and turns left as the
    // longitude goes east of it (o - l); about the South Pole the
    // orientation meridian runs down from the pole, so north points down
    // there and turns right going east (180 + l - o).
    const float r = GRIDNAV.TRULAT < 0.0f ? dir + 180.0f + (l - o) : o + (dir - l);
    drot = r;
    uu = spd * std::sin(r * d2r);
    vv = spd * std::cos(r * d2r);
  } else if (code.view() == "NLCC" || code.view() == "MERC" || code.view() == "LTLN") {
    drot = dir;
    uu = -spd * std::sin(dir * d2r);
    vv = -spd * std::cos(dir * d2r);
  } else {
    logline("projection is not supported");
  }
  if (g_trace) logline("XDDROTUV end ");
}

}  // namespace zv
