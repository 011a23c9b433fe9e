#pragma once
// An analytic atmosphere as a QDX version 3 file, for the tests of the grid
// diagnostics: every field is a closed formula of the grid position, the
// pressure and the forecast hour, so a test computes the value it expects at
// any point, level and hour.
//
// Grids: a latitude-longitude grid (1 degree, rows from 20N northwards,
// columns from 120W eastwards) or a Lambert conformal grid (the projection
// and spacing of NCEP grid 211, nx by ny points from its first point; a
// finer mesh, such as the 12.191 km of NCEP grid 218, on request).
// Levels: 1000, 925, 850, 700, 600, 500, 400, 300, 250 and 200 hPa and the
// surface; hours 0, 6 and 12 unless the caller chooses others.
//
// The formulas (x = i / (nx - 1), y = j / (ny - 1), i and j 0-based; p in
// hPa; h the hour):
//   anomaly  A(x, y, h)    = 8 cos(2 pi x) sin(pi y) + 0.25 h        (K)
//   TEMP     T(p)          = 288.15 (p / 1013.25)^0.190263 + A       (K)
//   HGHT     z(p)          = 44330.77 (1 - (p / 1013.25)^0.190263)
//                            + 29.2716 A ln(1013.25 / p)            (m)
//            (the standard atmosphere and the hypsometric equation with
//             R / g = 29.2716 m/K: z and T are exactly hydrostatic)
//   UGRD     u             = 10 + 20 (1 - p / 1000) + 5 sin(pi y)    (m/s)
//   VGRD     v             = 6 cos(2 pi x) + 0.1 h                   (m/s)
//   RELH     r             = 85 - 50 (1000 - p) / 800                (%)
//   OMEG     w             = -0.5 sin(pi p / 1000) sin(2 pi x)       (Pa/s)
//   ALAT, ALON: the latitude and longitude of the point (hour 0)
//   surface: PRES 1000 + 5 sin(2 pi x) hPa, HGHT 100 y m, TEMP and the
//            others at the surface pressure.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "data/qdxwriter.h"

namespace zv::qdxatmos {

enum class Projection { LatLon, Lambert };

struct Setup {
  Projection proj = Projection::LatLon;
  int nx = 31, ny = 21;
  double mesh_km = 81.271;  // Lambert grid spacing
  std::vector<int> levels = {1000, 925, 850, 700, 600, 500, 400, 300, 250, 200};
  std::vector<int> hours = {0, 6, 12};
  std::vector<std::string> names = {"TEMP", "HGHT", "UGRD", "VGRD", "RELH", "OMEG"};
};

inline constexpr double PI = 3.14159265358979323846;

inline double anomaly(double x, double y, double h) {
  return 8.0 * std::cos(2.0 * PI * x) * std::sin(PI * y) + 0.25 * h;
}
inline double surface_pressure(double x, double) { return 1000.0 + 5.0 * std::sin(2.0 * PI * x); }
inline double surface_height(double, double y) { return 100.0 * y; }

// Value of a field at the grid fraction (x, y), pressure p (hPa), hour h.
inline double value(const std::string& name, double x, double y, double p, double h) {
  const double a = anomaly(x, y, h);
  const double s = std::pow(p / 1013.25, 0.190263);
  if (name == "TEMP") return 288.15 * s + a;
  if (name == "HGHT") return 44330.77 * (1.0 - s) + 29.2716 * a * std::log(1013.25 / p);
  if (name == "UGRD") return 10.0 + 20.0 * (1.0 - p / 1000.0) + 5.0 * std::sin(PI * y);
  if (name == "VGRD") return 6.0 * std::cos(2.0 * PI * x) + 0.1 * h;
  if (name == "RELH") return 85.0 - 50.0 * (1000.0 - p) / 800.0;
  if (name == "OMEG") return -0.5 * std::sin(PI * p / 1000.0) * std::sin(2.0 * PI * x);
  if (name == "PRES") return p;
  return 0.0;
}

// Latitude and longitude (degrees, east positive) of grid point (i, j),
// 0-based: the 1-degree grid directly, the Lambert grid by the spherical
// tangent-cone formulas (true latitude 25N, orientation 95W, first point
// 12.19N 133.459W, mesh_km apart, Earth radius 6371.2 km).
inline void latlon(const Setup& s, int i, int j, double& lat, double& lon) {
  if (s.proj == Projection::LatLon) {
    lat = 20.0 + j;
    lon = -120.0 + i;
    return;
  }
  constexpr double rad = PI / 180.0, re = 6371.2;
  const double dx = s.mesh_km;
  const double n = std::sin(25.0 * rad);
  const double f = std::cos(25.0 * rad) * std::pow(std::tan(PI / 4 + 12.5 * rad), n) / n;
  auto rho = [&](double la) { return re * f / std::pow(std::tan(PI / 4 + la * rad / 2), n); };
  const double r1 = rho(12.19), t1 = n * (226.541 - 265.0) * rad;
  const double x = r1 * std::sin(t1) + i * dx, y = -r1 * std::cos(t1) + j * dx;
  const double r = std::sqrt(x * x + y * y);
  lon = -95.0 + std::atan2(x, -y) / n / rad;
  lat = (2.0 * std::atan(std::pow(re * f / r, 1.0 / n)) - PI / 2) / rad;
}

inline double fx(const Setup& s, int i) { return s.nx > 1 ? static_cast<double>(i) / (s.nx - 1) : 0.0; }
inline double fy(const Setup& s, int j) { return s.ny > 1 ? static_cast<double>(j) / (s.ny - 1) : 0.0; }

// The level code of a pressure: " 500", "1000".
inline std::string level_code(int p) {
  char b[8];
  std::snprintf(b, sizeof b, "%4d", p);
  return b;
}

// Fills layout and fields; the data file is <datdir>/<name>, the inventory
// and grid files go to <datdir>/MODEL/2026-12-12-00.
inline void make(const Setup& s, const std::string& datdir, const std::string& name,
                 zv::qdxw::FileLayout& layout, std::vector<zv::qdxw::Field>& fields) {
  const std::size_t np = static_cast<std::size_t>(s.nx) * static_cast<std::size_t>(s.ny);
  auto plane = [&](auto f) {
    std::vector<float> v(np);
    for (int j = 0; j < s.ny; ++j)
      for (int i = 0; i < s.nx; ++i)
        v[static_cast<std::size_t>(j) * s.nx + i] = static_cast<float>(f(fx(s, i), fy(s, j)));
    return v;
  };
  std::vector<float> la(np), lo(np);
  for (int j = 0; j < s.ny; ++j)
    for (int i = 0; i < s.nx; ++i) {
      double a = 0, b = 0;
      latlon(s, i, j, a, b);
      la[static_cast<std::size_t>(j) * s.nx + i] = static_cast<float>(a);
      lo[static_cast<std::size_t>(j) * s.nx + i] = static_cast<float>(b);
    }
  fields.push_back({"ALAT", " SFC", 0, la});
  fields.push_back({"ALON", " SFC", 0, lo});
  for (int h : s.hours) {
    for (int p : s.levels)
      for (const std::string& n : s.names)
        fields.push_back({n, level_code(p), h, plane([&](double x, double y) { return value(n, x, y, p, h); })});
    fields.push_back({"PRES", " SFC", h, plane([](double x, double y) { return surface_pressure(x, y); })});
    fields.push_back({"HGHT", " SFC", h, plane([](double x, double y) { return surface_height(x, y); })});
    fields.push_back({"TEMP", " SFC", h, plane([&](double x, double y) {
                        return value("TEMP", x, y, surface_pressure(x, y), h);
                      })});
  }
  layout.model = "ATMA";  // grid letter A: a grid the grid table lists
  layout.version = 3;
  layout.ixs = 1;
  layout.ixe = s.nx;
  layout.jys = 1;
  layout.jye = s.ny;
  layout.yr = 2026;
  layout.mo = 12;
  layout.da = 12;
  layout.hr = 0;
  if (s.proj == Projection::LatLon) {
    layout.gds = zv::qdxw::gds_latlon(s.nx, s.ny, 20000, -120000, 1000, 3);
  } else {
    layout.gds = zv::qdxw::gds_211(3);
    layout.gds[1] = s.nx;
    layout.gds[2] = s.ny;
    layout.gds[7] = layout.gds[8] = static_cast<int>(std::lround(s.mesh_km * 1000.0));
  }
  layout.data_path = datdir + "/" + name;
  layout.inv_dir = datdir + "/MODEL/2026-12-12-00";
  const std::string ext = name.substr(name.find('.') + 1);
  layout.inv_name = ext + ".INV";
  layout.grid_prefix = ext;
}

}  // namespace zv::qdxatmos
