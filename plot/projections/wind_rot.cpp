// Wind direction grids and the rotation of reported winds onto the map.
#include "plot/projections/wind_rot.h"

#include <cmath>
#include <cstddef>

#include "common/gridnavvalue.h"
#include "common/longitude.h"
#include "common/projection.h"
#include "common/runlog.h"
#include "plot/map/mapnav.h"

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
      } else {
        // A wind along one of the grid's axes has the exact axis direction;
        // like every other it is then turned by the point's angle, so a
        // grid-relative westerly on a Lambert grid is not read as 270.
        if (u0) d = vv >= 0 ? 180.0f : 360.0f;
        else if (v0) d = uu >= 0 ? 270.0f : 90.0f;
        else d = std::atan2(-uu, -vv) * kDirectionDegPerRad;
        d += ang[k];
        if (d < 0) d = static_cast<float>(fmod360(d)) + 360.0f;
        else if (d > 360) d = static_cast<float>(fmod360(d));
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

float map_north_offset(float lonw) {
  const MapNav n = map_nav();
  const double orient_east = -static_cast<double>(n.dlonvt);
  ProjDesc d;
  if (n.ipjtyp == "NPST") {
    d.kind = ProjKind::Polar;
    d.south = mapnav::southern_polar_map();
    // the map's orientation runs down from the South Pole, the projection's up
    d.lov = d.south ? orient_east + 180.0 : orient_east;
  } else if (n.ipjtyp == "NLCC") {
    d.kind = ProjKind::Lambert;
    d.latin1 = d.latin2 = n.dtrulat;
    d.south = n.dtrulat < 0.0f;
    d.lov = orient_east;
  } else {
    return 0.0f;
  }
  return static_cast<float>(Projection(d).north_offset(-static_cast<double>(lonw)));
}

void XDDROTUV(float /*alat*/, float alon, float& dir, float& spd, float& drot, float& uu,
              float& vv) {
  if (g_trace) logline("XDDROTUV start ");
  dir = to_0_360(dir);
  if (spd < 0) spd = 0;
  const Name4 code = map_nav().ipjtyp;
  if (code.view() == "NPST") {
    // local north on the map, clockwise from the map's up
    const float r = dir - map_north_offset(alon);
    drot = r;
    uu = spd * std::sin(r * kRadPerDegF);
    vv = spd * std::cos(r * kRadPerDegF);
  } else if (code.view() == "NLCC" || code.view() == "MERC" || code.view() == "LTLN") {
    drot = dir;
    uu = -spd * std::sin(dir * kRadPerDegF);
    vv = -spd * std::cos(dir * kRadPerDegF);
  } else {
    logline("projection is not supported");
  }
  if (g_trace) logline("XDDROTUV end ");
}

}  // namespace zv
