#pragma once
// SECTPOS: the earth positions of the cross section's points as the last
// set-up placed them (latitude, longitude west positive, one pair a point,
// off the grid too), with the ends (SECTDEF XLAT1, XLON1, XLAT2, XLON2) it
// was set up between: the axis labels and the section's position and level
// fields use them only while those are still the section's ends.
#include <span>
#include <vector>

#include "common/sectdef.h"

namespace zv {

struct SectionPositions {
  float ends[4] = {0, 0, 0, 0};
  std::vector<float> lat, lon;
  // 1 for a point off the file's grid: the section has no data there (the
  // interpolation would carry the edge's slope on past it).
  std::vector<unsigned char> off;
};

inline SectionPositions SECTPOS;

// The positions of the present section's points, empty when the section now
// defined is not the one they were placed for.
inline bool current_cross_positions(std::span<const float>& lat, std::span<const float>& lon) {
  const SectionPositions& p = SECTPOS;
  const bool same = p.ends[0] == SECTDEF.XLAT1 && p.ends[1] == SECTDEF.XLON1 && p.ends[2] == SECTDEF.XLAT2 &&
                    p.ends[3] == SECTDEF.XLON2 && !p.lat.empty() && p.lat.size() == p.lon.size();
  lat = same ? std::span<const float>(p.lat) : std::span<const float>();
  lon = same ? std::span<const float>(p.lon) : std::span<const float>();
  return same;
}

}  // namespace zv
