#pragma once
// The map-geometry grids a converter stores once per run, at " SFC" and
// hour 0, for the sample runs written by the tools: the distance in metres
// to the neighbouring point ("DMAP"), the Coriolis parameter ("FFFF") and
// the angle that turns grid-relative winds true ("EDIR").  The derivative
// words (vorticity, divergence, advection, geostrophic wind) read them.
#include <cmath>
#include <cstddef>
#include <vector>

#include "common/earth.h"
#include "data/qdxwriter.h"

namespace zv::qdxgeometry {

inline constexpr double RAD = 3.14159265358979323846 / 180.0;

// Adds "DMAP", "FFFF" and "EDIR" for points at lat (degrees): distance(k)
// the grid distance of point k, turn(k) its wind turn in degrees.
template <class Distance, class Turn>
void add(std::vector<zv::qdxw::Field>& fields, const std::vector<double>& lat, Distance distance, Turn turn) {
  const std::size_t np = lat.size();
  std::vector<float> dmap(np), ffff(np), edir(np);
  for (std::size_t k = 0; k < np; ++k) {
    dmap[k] = static_cast<float>(distance(k));
    ffff[k] = static_cast<float>(coriolis_parameter(lat[k]));
    edir[k] = static_cast<float>(turn(k));
  }
  fields.push_back({"DMAP", " SFC", 0, std::move(dmap)});
  fields.push_back({"FFFF", " SFC", 0, std::move(ffff)});
  fields.push_back({"EDIR", " SFC", 0, std::move(edir)});
}

// The same for a latitude-longitude grid of step degrees: the distance
// along a row is step degrees of the latitude circle; winds are already
// east and north components.
inline void add_latlon(std::vector<zv::qdxw::Field>& fields, const std::vector<double>& lat, double step) {
  add(fields, lat, [&](std::size_t k) { return latlon_row_distance(step, lat[k]); },
      [](std::size_t) { return 0.0; });
}

}  // namespace zv::qdxgeometry
