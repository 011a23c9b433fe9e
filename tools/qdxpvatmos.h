#pragma once
// A stratified atmosphere at rest for the tests of potential vorticity: the
// grid, surface fields and geometry of tools/qdxatmos.h, with potential
// temperature a function of pressure alone whose stability -dtheta/dp rises
// smoothly from a tropospheric to a stratospheric value around P0,
//   S(p) = S1 + (S2 - S1) (1 + tanh((P0 - p) / W)) / 2        (K/hPa),
// no wind and exactly hydrostatic heights.  Its Ertel potential vorticity
// in isobaric form is -g f dtheta/dp = g f S(p) / 100 (SI units with p in
// hPa), so the pressure where it reaches a given value follows in closed
// form at every latitude.
#include <cmath>
#include <string>
#include <vector>

#include "common/earth.h"
#include "tools/qdxatmos.h"

namespace zv::qdxpvatmos {

inline constexpr double S1 = 0.04, S2 = 0.6, P0 = 160.0, W = 40.0;  // K/hPa, hPa
inline constexpr double THETA_1000 = 300.0;                         // K
inline constexpr double G = 9.80665, RD = 287.05, CP = 1004.6;

inline double stability(double p) { return S1 + (S2 - S1) * 0.5 * (1.0 + std::tanh((P0 - p) / W)); }

inline double log_cosh(double x) {
  const double a = std::fabs(x);
  return a + std::log1p(std::exp(-2.0 * a)) - std::log(2.0);
}

// Potential temperature (K) at p (hPa): 300 K at 1000 hPa plus the integral
// of S(p') from p to 1000 hPa.
inline double theta(double p) {
  const double g = (1000.0 - p) + W * (log_cosh((P0 - p) / W) - log_cosh((P0 - 1000.0) / W));
  return THETA_1000 + S1 * (1000.0 - p) + (S2 - S1) * 0.5 * g;
}
inline double temperature(double p) { return theta(p) * std::pow(p / 1000.0, RD / CP); }

// Height (m) at p: 0 m at 1050 hPa, integrated hypsometrically in fine steps.
inline double height(double p) {
  const int n = 4000;
  const double a = std::log(1050.0), b = std::log(p);
  double z = 0.0;
  for (int k = 0; k < n; ++k) {
    const double l0 = a + (b - a) * k / n, l1 = a + (b - a) * (k + 1) / n;
    const double tm = 0.5 * (temperature(std::exp(l0)) + temperature(std::exp(l1)));
    z -= RD / G * tm * (l1 - l0);
  }
  return z;
}

inline double coriolis(double lat_deg) { return 2.0 * kEarthRotation * std::sin(lat_deg * qdxatmos::PI / 180.0); }

// Potential vorticity (PV units) at p and latitude.
inline double pv(double p, double lat_deg) { return G * coriolis(lat_deg) * stability(p) / 100.0 * 1.0E6; }

// The pressure (hPa) where the potential vorticity is target PV units.
inline double surface_pressure_of(double target, double lat_deg) {
  const double s = target * 1.0E-6 * 100.0 / (G * coriolis(lat_deg));
  return P0 - W * std::atanh(2.0 * (s - S1) / (S2 - S1) - 1.0);
}

// The file: qdxatmos's grid, latitudes, longitudes and surface fields, the
// Coriolis parameter "FFFF" and grid distance "DMAP", and at every
// level of s.levels (hour 0) TEMP, HGHT, UGRD = VGRD = 0; with_vgrd false
// leaves VGRD out.
inline void make(qdxatmos::Setup s, const std::string& datdir, const std::string& name,
                 zv::qdxw::FileLayout& layout, std::vector<zv::qdxw::Field>& fields, bool with_vgrd = true) {
  s.names.clear();
  s.hours = {0};
  qdxatmos::make(s, datdir, name, layout, fields);
  const std::size_t np = static_cast<std::size_t>(s.nx) * static_cast<std::size_t>(s.ny);
  // Map geometry: the Coriolis parameter and the distance to the next column.
  std::vector<float> ffff(np), dmap(np);
  for (int j = 0; j < s.ny; ++j)
    for (int i = 0; i < s.nx; ++i) {
      double lat = 0, lon = 0;
      qdxatmos::latlon(s, i, j, lat, lon);
      const std::size_t n = static_cast<std::size_t>(j) * static_cast<std::size_t>(s.nx) + static_cast<std::size_t>(i);
      ffff[n] = static_cast<float>(coriolis(lat));
      dmap[n] = static_cast<float>(6371200.0 * std::cos(lat * qdxatmos::PI / 180.0) * qdxatmos::PI / 180.0);
    }
  fields.push_back({"FFFF", " SFC", 0, ffff});
  fields.push_back({"DMAP", " SFC", 0, dmap});
  for (int p : s.levels) {
    const std::string code = qdxatmos::level_code(p);
    fields.push_back({"TEMP", code, 0, std::vector<float>(np, static_cast<float>(temperature(p)))});
    fields.push_back({"HGHT", code, 0, std::vector<float>(np, static_cast<float>(height(p)))});
    fields.push_back({"UGRD", code, 0, std::vector<float>(np, 0.0f)});
    if (with_vgrd) fields.push_back({"VGRD", code, 0, std::vector<float>(np, 0.0f)});
  }
}

// Pressure levels 1000 hPa up to 100 hPa every 25 hPa.
inline std::vector<int> fine_levels() {
  std::vector<int> v;
  for (int p = 1000; p >= 100; p -= 25) v.push_back(p);
  return v;
}

}  // namespace zv::qdxpvatmos
