#pragma once
// Longitudes brought into one turn of the earth in a bounded number of steps.
// A loop that adds or subtracts 360 until the value is in range never ends
// for a value so large that subtracting 360 no longer changes it (a station
// table line holding 1E20); std::fmod is exact and takes one step at any size.
// A value that is not finite stays not finite (NaN).
#include <cmath>
#include <cstdio>
#include <string>

namespace zv {

// std::fmod(d, 360.0), the same bits for every d, in a few operations for
// the values of magnitude below 2^52 that the map conversions give it (each
// point of a map outline or of a grid's geometry is converted with it):
// the remainder |d| - 360 k is exact there, as fmod's is, the quotient's
// rounding is undone by one step, and the sign is d's, as fmod's.
inline double fmod360(double d) {
  const double a = std::fabs(d);
  if (a > 0.0 && a < 4503599627370496.0) {
    double r = a - 360.0 * std::floor(a / 360.0);
    if (r < 0.0) r += 360.0;
    else if (r >= 360.0) r -= 360.0;
    return d < 0.0 ? -r : r;
  }
  return std::fmod(d, 360.0);
}

// d in -180..180 (both ends kept as they are: 180 stays 180, -180 stays -180).
inline double lon_wrap180(double d) {
  d = fmod360(d);
  if (d > 180.0) d -= 360.0;
  else if (d < -180.0) d += 360.0;
  return d;
}

// d in -180 exclusive .. 180 inclusive.
inline double lon_wrap180_open_west(double d) {
  d = fmod360(d);
  if (d > 180.0) d -= 360.0;
  else if (d <= -180.0) d += 360.0;
  return d;
}

// d in 0 inclusive .. 360 exclusive (degrees east of Greenwich).
inline double lon_wrap360(double d) {
  d = fmod360(d);
  if (d < 0.0) d += 360.0;
  if (d >= 360.0) d -= 360.0;  // a tiny negative value plus 360 rounds to 360
  return d;
}

// An eastward extent in 0 exclusive .. 360 inclusive: the distance from a
// first to a last longitude of a row going east, a whole turn when the two
// meet (a global row written as 0 to 0, or -180 to 180).
inline double lon_extent(double d) {
  d = fmod360(d);
  if (d <= 0.0) d += 360.0;
  return d;
}

// What a refusal of a point off the grid adds when the longitude asked was
// written negative: longitudes are degrees west, positive, in the command
// language, so -100 is 100 degrees east.  Empty for a longitude of 0 or more.
inline std::string west_positive_hint(double lon) {
  if (!(lon < 0.0)) return {};
  char b[160];
  std::snprintf(b, sizeof b, " (LONGITUDES ARE WRITTEN WEST POSITIVE: %g IS %gE; WRITE %g FOR %gW)", lon, -lon, -lon,
                -lon);
  return b;
}

}  // namespace zv
