#include "common/projection.h"

#include <cmath>

#include "common/longitude.h"

namespace zv {

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kRad = kPi / 180.0;

// tan(pi/4 + phi/2), phi in radians: the conformal latitude's term.
double tq(double phi) { return std::tan(kPi / 4 + phi / 2); }
}  // namespace

double Projection::lambert_cone_radians(double a, double b) {
  if (std::fabs(a - b) < 1e-11) return std::sin(a);
  return std::log(std::cos(a) / std::cos(b)) / std::log(tq(b) / tq(a));
}

double Projection::lambert_cone(double p1, double p2) {
  if (std::fabs(p1 - p2) < 1e-9) return std::sin(p1 * kRad);
  return lambert_cone_radians(p1 * kRad, p2 * kRad);
}

Projection::Projection(const ProjDesc& d) : d_(d) {
  switch (d_.kind) {
    case ProjKind::Lambert: {
      n_ = lambert_cone(d_.latin1, d_.latin2);
      const double p1 = d_.latin1 * kRad;
      f_ = std::cos(p1) * std::pow(tq(p1), n_) / n_;
      h_ = n_ < 0 ? -1.0 : 1.0;
      break;
    }
    case ProjKind::Polar:
      h_ = d_.south ? -1.0 : 1.0;
      k_ = d_.radius * (1.0 + std::sin(std::fabs(d_.lad) * kRad));
      break;
    case ProjKind::Mercator:
      k_ = d_.radius * std::cos(d_.lad * kRad);
      break;
    case ProjKind::LatLon:
      k_ = d_.radius;
      break;
  }
}

void Projection::forward(double lat, double lon, double& x, double& y) const {
  const double phi = lat * kRad;
  switch (d_.kind) {
    case ProjKind::Lambert: {
      const double th = n_ * lon_wrap180_open_west(lon - d_.lov) * kRad;
      const double rho = d_.radius * f_ / std::pow(tq(phi), n_);
      x = rho * std::sin(th);
      y = -rho * std::cos(th);
      return;
    }
    case ProjKind::Polar: {
      const double dl = lon_wrap180_open_west(lon - d_.lov) * kRad;
      const double rho = k_ * std::tan(kPi / 4 - h_ * phi / 2);
      x = rho * std::sin(dl);
      y = -h_ * rho * std::cos(dl);
      return;
    }
    case ProjKind::Mercator:
      x = k_ * lon_wrap180_open_west(lon - d_.lon0) * kRad;
      y = k_ * std::log(tq(phi));
      return;
    case ProjKind::LatLon:
      x = k_ * lon_wrap180_open_west(lon - d_.lon0) * kRad;
      y = k_ * phi;
      return;
  }
}

void Projection::inverse(double x, double y, double& lat, double& lon) const {
  switch (d_.kind) {
    case ProjKind::Lambert: {
      const double rho = h_ * std::sqrt(x * x + y * y);
      const double th = std::atan2(h_ * x, -h_ * y);
      lat = rho == 0 ? h_ * 90.0 : (2 * std::atan(std::pow(d_.radius * f_ / rho, 1.0 / n_)) - kPi / 2) / kRad;
      lon = d_.lov + th / n_ / kRad;
      break;
    }
    case ProjKind::Polar: {
      const double rho = std::sqrt(x * x + y * y);
      lat = h_ * (kPi / 2 - 2 * std::atan(rho / k_)) / kRad;
      lon = d_.lov + std::atan2(x, -h_ * y) / kRad;
      break;
    }
    case ProjKind::Mercator:
      lon = d_.lon0 + x / k_ / kRad;
      lat = (2 * std::atan(std::exp(y / k_)) - kPi / 2) / kRad;
      break;
    case ProjKind::LatLon:
      lon = d_.lon0 + x / k_ / kRad;
      lat = y / k_ / kRad;
      break;
  }
  lon = lon_wrap180_open_west(lon);
}

double Projection::scale(double lat) const {
  const double phi = lat * kRad;
  switch (d_.kind) {
    case ProjKind::Lambert: {
      const double p1 = d_.latin1 * kRad;
      return std::cos(p1) / std::cos(phi) * std::pow(tq(p1) / tq(phi), n_);
    }
    case ProjKind::Polar:
      return (1.0 + std::sin(std::fabs(d_.lad) * kRad)) / (1.0 + h_ * std::sin(phi));
    case ProjKind::Mercator:
      return std::cos(d_.lad * kRad) / std::cos(phi);
    case ProjKind::LatLon:
      break;
  }
  return 1.0 / std::cos(phi);  // along the parallel
}

double Projection::north_offset(double lon) const {
  switch (d_.kind) {
    case ProjKind::Lambert: return n_ * lon_wrap180_open_west(lon - d_.lov);
    case ProjKind::Polar: return h_ * lon_wrap180_open_west(lon - d_.lov);
    default: return 0.0;
  }
}

double Projection::navigation_latitude() const {
  switch (d_.kind) {
    case ProjKind::Lambert: return std::asin(n_) / kRad;
    case ProjKind::Polar: return h_ * 60.0;
    case ProjKind::Mercator: return d_.lad;
    case ProjKind::LatLon: break;
  }
  return 0.0;
}

}  // namespace zv
