#pragma once
// Steps of a latitude-longitude grid description.
//
// A description converted from a GEMPAK file keeps its steps in the GEMPAK
// order, longitude step in element 9 and latitude step in element 10, both
// truncated to thousandths of a degree; elements 23 and 24 hold the
// latitude and longitude steps in units of 1.0E-7 degree, so that points
// far from the first corner land where the file's corners put them.
// Descriptions of processed data files hold the latitude step in element 9
// and the longitude step in element 10; the GRIB converter writes the steps
// the message gives (millionths of a degree) into 23 and 24 as well, older
// files and the observation grids leave them at 0.
#include <cmath>
#include <cstddef>

#include "common/gdsblk.h"

namespace zv {

inline constexpr std::size_t kGdsFullLatStep = 22;
inline constexpr std::size_t kGdsFullLonStep = 23;
inline constexpr double kGdsFullStepScale = 1.0e7;

// Rows of a GEMPAK grid lie DY / DX column spacings apart (the corners fix
// the two spacings independently): elements 13 and 12 in metres on a
// Mercator grid, 9 and 8 on a Lambert or polar stereographic grid; 1 on
// every other grid, whose rows lie one column spacing apart where they have
// no constant row spacing.
inline double row_column_ratio(const Gds& k, bool gempak) {
  if (!gempak) return 1.0;
  if (k[0] == 1 && k[11] > 0 && k[12] > 0) return static_cast<double>(k[12]) / k[11];
  if ((k[0] == 3 || k[0] == 5) && k[7] > 0 && k[8] > 0) return static_cast<double>(k[8]) / k[7];
  return 1.0;
}

// A step in degrees in the units of elements 23 and 24; 0 (no full step)
// when it is not above 0 or does not fit.
inline int full_step(double degrees) {
  const double v = std::round(degrees * kGdsFullStepScale);
  return std::isfinite(v) && v > 0 && v < 2147483647.0 ? static_cast<int>(v) : 0;
}

// Latitude and longitude steps (degrees) of a latitude-longitude description.
inline void latlon_steps(const Gds& k, double& dlat, double& dlon) {
  if (k[kGdsFullLatStep] > 0 && k[kGdsFullLonStep] > 0) {
    dlat = k[kGdsFullLatStep] / kGdsFullStepScale;
    dlon = k[kGdsFullLonStep] / kGdsFullStepScale;
  } else {
    dlat = k[8] / 1000.0;
    dlon = k[9] / 1000.0;
  }
}

}  // namespace zv
