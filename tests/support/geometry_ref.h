#pragma once
// References for the geometry tests: GEMPAK navigation blocks and the
// bearing of a grid line from the points it joins.
#include <array>
#include <cmath>
#include <bit>
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace zvtest {

// A GEMPAK navigation block: word 1 the navigation kind, word 2 the
// projection name as four characters, words 3 and 4 unused, then the words
// from 5 on (columns, rows, corners, projection angles).
inline std::array<float, 256> navb(std::string_view proj, std::initializer_list<float> from5) {
  std::array<float, 256> b{};
  b[0] = 2.0f;
  std::uint32_t w = 0;
  for (std::size_t i = 0; i < 4; ++i)
    w |= static_cast<std::uint32_t>(static_cast<unsigned char>(i < proj.size() ? proj[i] : ' ')) << (8 * i);
  b[1] = std::bit_cast<float>(w);
  b[2] = b[3] = 1.0f;
  std::size_t i = 4;
  for (float v : from5) b[i++] = v;
  return b;
}

// Bearing (degrees clockwise from north) at the middle of the great circle
// from point 1 to point 2 on a sphere: the mean of the initial bearing and
// the final one.
inline double mid_bearing(double lat1, double lon1, double lat2, double lon2) {
  const double r = 3.14159265358979323846 / 180.0;
  auto initial = [r](double la1, double lo1, double la2, double lo2) {
    const double p1 = la1 * r, p2 = la2 * r, dl = (lo2 - lo1) * r;
    return std::atan2(std::sin(dl) * std::cos(p2), std::cos(p1) * std::sin(p2) - std::sin(p1) * std::cos(p2) * std::cos(dl)) / r;
  };
  const double a = initial(lat1, lon1, lat2, lon2);
  const double b = initial(lat2, lon2, lat1, lon1) + 180.0;
  return a + std::remainder(b - a, 360.0) / 2;
}

}  // namespace zvtest
