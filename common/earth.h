#pragma once
// The Earth's constants the converters, the map, the diagnostics and the
// tools share, and the map-geometry values made from them: one value and
// one formula each.
#include <cmath>

namespace zv {

// The Earth's rotation (1/s): one turn a sidereal day (86164.1 s), the
// value of the meteorological tables (7.292E-5).
inline constexpr double kEarthRotation = 7.292e-5;

// Metres of one degree of latitude (and of longitude on the equator), as
// the grid distances of the converters and of the map count them; the
// kilometres of a degree for the grid meshes held in kilometres.
inline constexpr double kMetresPerDegree = 111111.11;
inline constexpr double kKilometresPerDegree = kMetresPerDegree / 1000.0;

// The Coriolis parameter (1/s) at latitude lat_deg: 2 Omega sin(latitude).
inline double coriolis_parameter(double lat_deg) {
  return 2 * kEarthRotation * std::sin(lat_deg * (3.14159265358979323846 / 180.0));
}

// The distance in metres between neighbouring points of a row of a
// latitude-longitude grid step_deg degrees apart, at latitude lat_deg.
inline double latlon_row_distance(double step_deg, double lat_deg) {
  return step_deg * kMetresPerDegree * std::cos(lat_deg * (3.14159265358979323846 / 180.0));
}

// The distance in metres between two nearby points of the sphere, in
// degrees dlat_deg and dlon_deg apart about latitude lat_deg, measured on
// the plane that touches the sphere there (the longitude difference
// shortened by the cosine of the latitude): the distance between
// neighbouring points of a grid known only by their positions.
inline double nearby_distance(double dlat_deg, double dlon_deg, double lat_deg) {
  const double dl = dlon_deg * std::cos(lat_deg * (3.14159265358979323846 / 180.0));
  return kMetresPerDegree * std::sqrt(dl * dl + dlat_deg * dlat_deg);
}

}  // namespace zv
