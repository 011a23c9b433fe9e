#include "common/projection.h"

#include <cmath>

#include "common/longitude.h"

namespace zv {

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kRad = kPi / 180.0;

// tan(pi/4 + phi/2), phi in radians: the conformal latitude's term.
double tq_exact(double phi) { return std::tan(kPi / 4 + phi / 2); }

// Snyder's m (14-15) of a latitude in radians on an ellipsoid.
double ell_m(double phi, double e) {
  const double es = e * std::sin(phi);
  return std::cos(phi) / std::sqrt(1 - es * es);
}
}  // namespace

double Projection::ell_t(double phi) const {
  const double es = e_ * std::sin(phi);
  return std::tan(qf_ - phi / 2) / std::pow((1 - es) / (1 + es), e_ / 2);
}

double Projection::ell_phi(double t) const {
  // (7-9): phi = pi/2 - 2 atan(t ((1 - e sin phi) / (1 + e sin phi))^(e/2)),
  // from phi = pi/2 - 2 atan t; it settles to 1e-12 radians in a few turns.
  double phi = 2 * (q_ - std::atan(t));
  for (int it = 0; it < 15; ++it) {
    const double es = e_ * std::sin(phi);
    const double next = 2 * (q_ - std::atan(t * std::pow((1 - es) / (1 + es), e_ / 2)));
    const bool done = std::fabs(next - phi) < 1e-12;
    phi = next;
    if (done) break;
  }
  return phi;
}

double Projection::lambert_cone_radians(double a, double b) {
  if (std::fabs(a - b) < 1e-11) return std::sin(a);
  return std::log(std::cos(a) / std::cos(b)) / std::log(tq_exact(b) / tq_exact(a));
}

double Projection::lambert_cone(double p1, double p2) {
  if (std::fabs(p1 - p2) < 1e-9) return std::sin(p1 * kRad);
  return lambert_cone_radians(p1 * kRad, p2 * kRad);
}

Projection::Projection(const ProjDesc& d) : d_(d) {
  rad_ = d_.units.rad_per_deg > 0 ? d_.units.rad_per_deg : kRad;
  deg_ = d_.units.deg_per_rad > 0 ? d_.units.deg_per_rad : 0.0;
  qf_ = d_.units.quarter_pi > 0 ? d_.units.quarter_pi : kPi / 4;
  q_ = d_.units.inverse_quarter_pi > 0 ? d_.units.inverse_quarter_pi : qf_;
  switch (d_.kind) {
    case ProjKind::Lambert: {
      n_ = std::fabs(d_.latin1 - d_.latin2) < 1e-9 ? std::sin(d_.latin1 * rad_)
                                                    : lambert_cone_radians(d_.latin1 * rad_, d_.latin2 * rad_);
      // (15-1), (15-2) in the t form: rho = R F t^|n| about the cone's own
      // pole, F = cos(phi1) / (|n| t1^|n|), cos(phi1) as sin(2 q - |phi1|).
      h_ = n_ < 0 ? -1.0 : 1.0;
      const double p1 = d_.latin1 * rad_;
      f_ = std::sin(2 * qf_ - h_ * p1) / (h_ * n_ * std::pow(cone_t(p1), h_ * n_));
      break;
    }
    case ProjKind::Polar:
      h_ = d_.south ? -1.0 : 1.0;
      e_ = d_.eccentricity;
      if (e_ > 0) {
        // rho = k t: (21-34) a mc / tc, or at a true latitude of 90 (21-33)
        // 2 a / sqrt((1 + e)^(1 + e) (1 - e)^(1 - e)).
        const double pc = std::fabs(d_.lad) * rad_;
        if (std::fabs(d_.lad) >= 90.0)
          k_ = 2 * d_.radius / std::sqrt(std::pow(1 + e_, 1 + e_) * std::pow(1 - e_, 1 - e_));
        else
          k_ = d_.radius * ell_m(pc, e_) / ell_t(pc);
      } else {
        k_ = d_.radius * (1.0 + std::sin(std::fabs(d_.lad) * rad_));
      }
      break;
    case ProjKind::Mercator:
      k_ = d_.radius * std::cos(d_.lad * rad_);
      break;
    case ProjKind::LatLon:
      k_ = d_.radius;
      break;
  }
}

void Projection::forward(double lat, double lon, double& x, double& y) const {
  const double phi = lat * rad_;
  switch (d_.kind) {
    case ProjKind::Lambert: {
      const double th = n_ * lon_wrap180_open_west(lon - d_.lov) * rad_;
      const double rho = h_ * d_.radius * f_ * std::pow(cone_t(phi), h_ * n_);
      x = rho * std::sin(th);
      y = -rho * std::cos(th);
      return;
    }
    case ProjKind::Polar: {
      // the sine and cosine need no turn brought within +-180 (units whose
      // turn is not exactly 360 degrees answer as for the angle given)
      const double dl = (lon - d_.lov) * rad_;
      const double rho = e_ > 0 ? k_ * ell_t(h_ * phi) : k_ * std::tan(qf_ - h_ * phi / 2);
      x = rho * std::sin(dl);
      y = -h_ * rho * std::cos(dl);
      return;
    }
    case ProjKind::Mercator:
      x = k_ * lon_wrap180_open_west(lon - d_.lon0) * rad_;
      y = k_ * std::log(tq(phi));
      return;
    case ProjKind::LatLon:
      x = k_ * lon_wrap180_open_west(lon - d_.lon0) * rad_;
      y = k_ * phi;
      return;
  }
}

void Projection::inverse(double x, double y, double& lat, double& lon) const {
  switch (d_.kind) {
    case ProjKind::Lambert: {
      // (14-11) with (15-9): the latitude's distance from the cone's own
      // pole from rho, measured from the quarter turn the units count from.
      const double rho = std::sqrt(x * x + y * y);
      const double th = rho == 0 ? 0.0 : std::atan2(h_ * x, -h_ * y);  // the pole: on LoV
      lat = rho == 0 ? h_ * 90.0
                     : h_ * to_deg(2 * (q_ - std::atan(std::pow(rho / (d_.radius * f_), 1 / (h_ * n_)))));
      lon = d_.lov + to_deg(th / n_);
      break;
    }
    case ProjKind::Polar: {
      const double rho = std::sqrt(x * x + y * y);
      const double phi = e_ > 0 ? ell_phi(rho / k_) : 2 * (q_ - std::atan(rho / k_));
      lat = h_ * to_deg(phi);
      lon = d_.lov + to_deg(std::atan2(x, -h_ * y));
      break;
    }
    case ProjKind::Mercator:
      lon = d_.lon0 + to_deg(x / k_);
      lat = to_deg(2 * std::atan(std::exp(y / k_)) - 2 * q_);
      break;
    case ProjKind::LatLon:
      lon = d_.lon0 + to_deg(x / k_);
      lat = to_deg(y / k_);
      break;
  }
  lon = lon_wrap180_open_west(lon);
}

double Projection::scale(double lat) const {
  const double phi = lat * rad_;
  switch (d_.kind) {
    case ProjKind::Lambert: {
      return h_ * n_ * f_ * std::pow(cone_t(phi), h_ * n_) / std::cos(phi);
    }
    case ProjKind::Polar:
      if (e_ > 0) {  // (21-32): k = rho / (a m)
        if (std::fabs(lat) >= 90.0) return k_ / (2 * d_.radius) * std::sqrt(std::pow(1 + e_, 1 + e_) * std::pow(1 - e_, 1 - e_));
        return k_ * ell_t(h_ * phi) / (d_.radius * ell_m(phi, e_));
      }
      return (1.0 + std::sin(std::fabs(d_.lad) * rad_)) / (1.0 + h_ * std::sin(phi));
    case ProjKind::Mercator:
      return std::cos(d_.lad * rad_) / std::cos(phi);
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
    case ProjKind::Lambert: return to_deg(std::asin(n_));
    case ProjKind::Polar: return h_ * 60.0;
    case ProjKind::Mercator: return d_.lad;
    case ProjKind::LatLon: break;
  }
  return 0.0;
}

}  // namespace zv
