// Earth <-> grid conversions with the unthinned navigation.
#include "plot/map/mapnav.h"

#include <cstdio>

#include "common/gridnav.h"
#include "plot/projections/w3fb.h"

namespace zv::mapnav {

float pole_i() { return GRIDNAV.DPOLEI; }
float pole_j() { return GRIDNAV.DPOLEJ; }
float orient() { return GRIDNAV.DLONVT; }
float lat_up() { return GRIDNAV.IPJTYP == "NPST" && GRIDNAV.DTRULAT < 0.0f ? -1.0f : 1.0f; }

void to_map(float lat, float lon, float& x, float& y) {
  const auto& n = GRIDNAV;
  float l = lon;
  x = y = 0;
  W3FB04(lat, l, n.DMESHL, n.DLONVT, n.ALAT11, n.ALON11, n.DTRULAT, n.IPJTYP.view(), x, y);
}

void to_map(const float* lat, const float* lon, float* x, float* y, int n) {
  const auto& v = GRIDNAV;
  W3FB04N(lat, lon, n, v.DMESHL, v.DLONVT, v.ALAT11, v.ALON11, v.DTRULAT, v.IPJTYP.view(), x, y);
}

void from_map(float x, float y, float& lat, float& lon) {
  const auto& n = GRIDNAV;
  lat = lon = 0;
  W3FB05(x, y, n.DMESHL, n.DLONVT, n.ALAT11, n.ALON11, n.DTRULAT, n.IPJTYP.view(), lat, lon);
}

void to_grid(float lat, float lon, float& x, float& y) {
  to_map(lat, lon, x, y);
  x += pole_i();
  y += pole_j();
}

std::string g(double v) {
  char b[40];
  std::snprintf(b, sizeof b, " %.7g", v);
  return b;
}

}  // namespace zv::mapnav
