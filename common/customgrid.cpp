// The custom grid file's description in the form the program navigates.
#include "common/customgrid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/gdsblk.h"
#include "common/gridprojection.h"
#include "common/longitude.h"

namespace zv {

std::string custom_grid_navigable(Gds& k, const std::string& name) {
  const int scan = k[10];
  if (scan < 0 || scan > 255 || (scan & 31) != 0)
    return "the custom grid description " + name + " gives the scanning mode " + std::to_string(scan) +
           " (0, 32, 64, 96, 128, 160, 192 or 224 are taken)";
  const bool from_east = (scan & 128) != 0, from_south = (scan & 64) != 0;
  const int nx = k[1], ny = k[2];
  // A first point beyond a pole would be folded back over it by the map.
  if (k[3] < -90000 || k[3] > 90000) {
    char b[240];
    std::snprintf(b, sizeof b, "the custom grid description %s gives the first point's latitude %.3f (line 4), beyond a pole",
                  name.c_str(), k[3] / 1000.0);
    return b;
  }
  if (k[0] == 0) {
    // the custom grid file gives the longitude step in element 9 and the
    // latitude step in element 10
    const long long dlon = std::llabs(static_cast<long long>(k[8])), dlat = std::llabs(static_cast<long long>(k[9]));
    if (dlat <= 0 || dlon <= 0)
      return "the custom grid description " + name + " gives no step (lines 9 and 10 must be steps above 0)";
    const long long la1 = k[3], lo1 = k[4];
    const long long south = from_south ? la1 : la1 - (ny - 1) * dlat;
    const long long north = south + (ny - 1) * dlat;
    if ((nx - 1) * dlon > 360000 + dlon)
      return "the custom grid description " + name + " spans more than 360 degrees of longitude";
    long long west = from_east ? lo1 - (nx - 1) * dlon : lo1;
    // Longitudes given in any turn of the earth (0 to 360, or past it) are
    // brought to the west edge's place from -180 to 180; the east edge
    // follows it, past 180 where the grid holds the date line.
    west = ((west + 180000) % 360000 + 360000) % 360000 - 180000;
    const long long east = west + (nx - 1) * dlon;
    // The last point (elements 7 and 8) must be the corner the first point,
    // the scanning mode and the steps lead to.
    const long long la2 = from_south ? north : south, lo2 = from_east ? west : east;
    const auto lon_off = [](long long a, long long b) {
      const long long d = ((a - b) % 360000 + 360000) % 360000;
      return std::min(d, 360000 - d);
    };
    if (std::llabs(k[6] - la2) > dlat / 2 || lon_off(k[7], lo2) > dlon / 2) {
      char b[320];
      std::snprintf(b, sizeof b,
                    "the custom grid description %s: its last point %.3f %.3f is not where its first point "
                    "%.3f %.3f, scanning mode %d and steps lead (%.3f %.3f)",
                    name.c_str(), k[6] / 1000.0, k[7] / 1000.0, la1 / 1000.0, lo1 / 1000.0, scan, la2 / 1000.0,
                    lo2 / 1000.0);
      return b;
    }
    if (south < -90000 || north > 90000) {
      char b[240];
      std::snprintf(b, sizeof b,
                    "the custom grid description %s reaches beyond a pole (latitudes %.3f to %.3f from lines 3, 4 "
                    "and 10)",
                    name.c_str(), south / 1000.0, north / 1000.0);
      return b;
    }
    k[3] = static_cast<int>(north);
    k[4] = static_cast<int>(west);
    k[6] = static_cast<int>(south);
    k[7] = static_cast<int>(east);
    k[8] = static_cast<int>(dlat);
    k[9] = static_cast<int>(dlon);
    k[10] = 0;
    return {};
  }
  if (k[9] != 0 && k[9] != 128)
    return "the custom grid description " + name + " gives the pole flag (line 10) " + std::to_string(k[9]) +
           " (0 north or 128 south are taken)";
  // The maps navigate a Lambert grid on the cone tangent at one latitude:
  // a secant cone would be placed as a tangent one, away from its data.
  if (k[0] == 3 && k[12] != k[11]) {
    char b[320];
    std::snprintf(b, sizeof b,
                  "the custom grid description %s gives two cone latitudes, %.3f (line 12) and %.3f (line 13): "
                  "only a cone tangent at one latitude is taken (lines 12 and 13 the same)",
                  name.c_str(), k[11] / 1000.0, k[12] / 1000.0);
    return b;
  }
  // The maps navigate projected grids about the north pole, as the GRIB
  // converters' grids: a southern one would be drawn away from its data.
  if ((k[0] == 5 && south_pole_grid(k)) || (k[0] == 3 && k[11] < 0))
    return "the custom grid description " + name + " is a southern " +
           (k[0] == 5 ? std::string("polar stereographic") : std::string("Lambert conformal")) +
           " grid, which the maps cannot draw (they navigate projected grids about the north pole)";
  // Projected: the south-west point from the first one, on the map of the
  // description.
  Gds first = k;
  first[10] = 64;
  if (first[8] == 0) first[8] = first[7];
  if (first[7] <= 0 || first[8] <= 0)
    return "the custom grid description " + name + " gives a mesh length of " + std::to_string(std::min(first[7], first[8])) +
           " m (lines 8 and 9 must be above 0)";
  if (first[7] > 20000000 || first[8] > 20000000)
    return "the custom grid description " + name + " gives a mesh length of " +
           std::to_string(std::max(first[7], first[8])) + " m, longer than half the earth";
  const GridMap map(first);
  if (!map.usable()) return "the grid's navigation fails at some of its points";
  double la = 0, lo = 0;
  map.to_earth(from_east ? 2 - nx : 1, from_south ? 1 : 2 - ny, la, lo);
  if (!std::isfinite(la) || !std::isfinite(lo)) return "the grid's navigation fails at some of its points";
  lo = fmod360(lo + 720.0);
  k[3] = static_cast<int>(std::lround(la * 1000.0));
  k[4] = static_cast<int>(std::lround(lo * 1000.0)) % 360000;
  // the orientation in any turn of the earth, brought to -180 to 180
  k[6] = static_cast<int>(((static_cast<long long>(k[6]) + 180000) % 360000 + 360000) % 360000 - 180000);
  k[8] = first[8];
  k[10] = 64;
  return {};
}

Gds custom_grid_file_form(const Gds& k) {
  Gds f = k;
  if (f[0] == 0) {
    // From the north-west corner, the corners where the south edge, the
    // west edge and the steps put them (the navigation reads no others),
    // the longitude step before the latitude step.
    const long long north = k[6] + static_cast<long long>(k[2] - 1) * k[8];
    const long long east = k[4] + static_cast<long long>(k[1] - 1) * k[9];
    auto held = [](long long v) { return static_cast<int>(std::clamp<long long>(v, -2147483647LL, 2147483647LL)); };
    f[3] = held(north);
    f[7] = held(east);
    f[8] = k[9];
    f[9] = k[8];
    f[10] = 0;
  }
  return f;
}

}  // namespace zv
