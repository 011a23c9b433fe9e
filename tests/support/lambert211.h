#pragma once
// Grid 211 (Lambert conformal, tangent at 25N, orientation 95W, earth
// radius 6371.2 km) worked out independently of the program: earth
// positions (latitude, longitude east positive) to the projection plane (m)
// and back, for tests that place a section's path themselves.
#include <cmath>

namespace zvtest {

struct Lambert211 {
  static constexpr double PI = 3.14159265358979323846;
  static constexpr double RAD = PI / 180.0;
  double n = std::sin(25.0 * RAD);
  double f = std::cos(25.0 * RAD) * std::pow(std::tan(PI / 4 + 25.0 * RAD / 2), n) / n;
  double re = 6371200.0;
  void to_plane(double lat, double lon, double& x, double& y) const {
    const double rho = re * f / std::pow(std::tan(PI / 4 + lat * RAD / 2), n);
    const double th = n * (lon + 95.0) * RAD;
    x = rho * std::sin(th);
    y = -rho * std::cos(th);
  }
  void to_earth(double x, double y, double& lat, double& lon) const {
    const double r = std::hypot(x, y);
    lon = -95.0 + std::atan2(x, -y) / n / RAD;
    lat = (2.0 * std::atan(std::pow(re * f / r, 1.0 / n)) - PI / 2) / RAD;
  }
};

}  // namespace zvtest
