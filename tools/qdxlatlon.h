#pragma once
// A latitude-longitude QDX version 3 file of any size with analytic fields:
// ALAT and ALON at the surface, HGHT and TEMP at 500 hPa, hour 0.  Used by
// the qdxwrite tool ("latlon"), the tests of large grids and the benchmarks.
//
// The grid: nx x ny points step degrees apart, rows from lat1 northwards,
// columns from lon1 eastwards (east positive).  A grid that spans the globe
// starts at 90S 0E; any other at 10N 130W (North America).
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "common/longitude.h"
#include "data/qdxwriter.h"

namespace zv::qdxlatlon {

struct Grid {
  int nx = 91, ny = 51;
  double step = 1.0;   // degrees
  double lat1 = 10.0;  // first row
  double lon1 = -130.0;  // first column, east positive
};

inline Grid grid(int nx, int ny, double step) {
  Grid g;
  g.nx = nx;
  g.ny = ny;
  g.step = step;
  if ((nx - 1) * step >= 359.0) {
    g.lat1 = -90.0;
    g.lon1 = 0.0;
  }
  return g;
}

inline double lat_of(const Grid& g, int j) { return g.lat1 + j * g.step; }
// Longitude of column i in -180..180.
inline double lon_of(const Grid& g, int i) {
  return zv::lon_wrap180_open_west(g.lon1 + i * g.step);
}

// 500 hPa height (m): high in the tropics, low at the poles, a wave of
// wavenumber 5 in the mid-latitudes.
inline float height500(double lat, double lon) {
  constexpr double rad = 3.14159265358979323846 / 180.0;
  const double mid = std::exp(-std::pow((std::fabs(lat) - 45.0) / 15.0, 2));
  return static_cast<float>(5520.0 + 300.0 * std::cos(2.0 * lat * rad) + 120.0 * mid * std::cos(5.0 * lon * rad));
}

// 500 hPa temperature (K).
inline float temp500(double lat, double lon) {
  constexpr double rad = 3.14159265358979323846 / 180.0;
  return static_cast<float>(255.0 + 12.0 * std::cos(2.0 * lat * rad) + 3.0 * std::sin(3.0 * lon * rad));
}

// The data file's name part after the "." (also the inventory and
// grid-record names): "L" and the number of columns.
inline std::string extension(const Grid& g) { return "L" + std::to_string(g.nx); }
// The data file's name as given to OPEN (in the processed-data folder).
inline std::string file_name(const Grid& g) { return "26121200." + extension(g); }

// Value of a field at column i, row j.
inline float value(const std::string& name, const Grid& g, int i, int j) {
  const double la = lat_of(g, j), lo = lon_of(g, i);
  if (name == "ALAT") return static_cast<float>(la);
  if (name == "ALON") return static_cast<float>(lo);
  if (name == "HGHT") return height500(la, lo);
  return temp500(la, lo);
}

// Layout and fields of the file in the processed-data folder datdir (the
// inventory and grid files go to datdir/MODEL/2026-12-12-00).
inline void make(const Grid& g, const std::string& datdir, zv::qdxw::FileLayout& layout,
                 std::vector<zv::qdxw::Field>& fields) {
  const std::size_t np = static_cast<std::size_t>(g.nx) * static_cast<std::size_t>(g.ny);
  struct Def {
    const char* name;
    const char* level;
  };
  for (const Def d : {Def{"ALAT", " SFC"}, Def{"ALON", " SFC"}, Def{"HGHT", " 500"}, Def{"TEMP", " 500"}}) {
    zv::qdxw::Field f{d.name, d.level, 0, {}};
    f.values.resize(np);
    for (int j = 0; j < g.ny; ++j)
      for (int i = 0; i < g.nx; ++i)
        f.values[static_cast<std::size_t>(j) * g.nx + i] = value(d.name, g, i, j);
    fields.push_back(std::move(f));
  }
  layout.model = "LLGA";
  layout.version = 3;
  layout.ixs = 1;
  layout.ixe = g.nx;
  layout.jys = 1;
  layout.jye = g.ny;
  layout.yr = 2026;
  layout.mo = 12;
  layout.da = 12;
  layout.hr = 0;
  const int milli = static_cast<int>(std::lround(g.step * 1000.0));
  layout.gds = zv::qdxw::gds_latlon(g.nx, g.ny, static_cast<int>(std::lround(g.lat1 * 1000.0)),
                                    static_cast<int>(std::lround(g.lon1 * 1000.0)), milli, 3);
  layout.data_path = datdir + "/" + file_name(g);
  layout.inv_dir = datdir + "/MODEL/2026-12-12-00";
  layout.inv_name = extension(g) + ".INV";
  layout.grid_prefix = extension(g);
}

}  // namespace zv::qdxlatlon
