#pragma once
// An analytic global model run: a latitude-longitude grid (1-degree steps by
// default, columns from 0E eastwards, so that 180 and the 0E seam both lie
// on the grid) with eleven pressure levels of temperature, winds, heights
// and pressure, and the geometry grids a converter stores; optionally a
// hole of missing values (9.9E31, what the converter writes for the points
// a GRIB bit map leaves out).  The fields are smooth functions of latitude,
// longitude and pressure, so a value read back can be checked against the
// formula.  Used by the qdxwrite tool and the section tests.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "common/earth.h"
#include "data/qdxwriter.h"

namespace zv::qdxglobal {

inline constexpr double RAD = 3.14159265358979323846 / 180.0;
inline constexpr float HOLE = 9.9E31f;

inline const std::vector<std::string>& levels() {
  static const std::vector<std::string> l{"1000", " 925", " 850", " 700", " 500", " 400",
                                          " 300", " 250", " 200", " 150", " 100"};
  return l;
}

// Temperature (K) at latitude la, longitude lo (degrees east) and pressure p
// (hPa): colder aloft and poleward, a wave of wavenumber 3 around the globe;
// above 100 hPa (a stratosphere) as at 100 hPa.
inline double temperature(double la, double lo, double p) {
  p = std::max(p, 100.0);
  return 288.0 - 40.0 * std::log(1000.0 / p) - 20.0 * std::sin(la * RAD) * std::sin(la * RAD) +
         3.0 * std::sin(3.0 * lo * RAD);
}
// Temperature (K) of a moist run: warmer at the ground and falling faster
// with height (50 K for each e-fold of pressure), so that a parcel lifted
// from the lowest levels is buoyant; above 100 hPa as at 100 hPa.
inline double moist_temperature(double la, double lo, double p) {
  p = std::max(p, 100.0);
  return 300.0 - 50.0 * std::log(1000.0 / p) - 20.0 * std::sin(la * RAD) * std::sin(la * RAD) +
         3.0 * std::sin(3.0 * lo * RAD);
}
// Dew-point depression (K) of a moist run at pressure p (hPa): 1 K at
// 1000 hPa, drier aloft, 20 K at 100 hPa.
inline double dew_depression(double p) { return 1.0 + 19.0 * (1000.0 - std::max(p, 100.0)) / 900.0; }
inline double dew_point(double la, double lo, double p) { return moist_temperature(la, lo, p) - dew_depression(p); }
inline double u_wind(double la, double, double p) { return 10.0 + 30.0 * std::cos(la * RAD) * (1000.0 - p) / 900.0; }
inline double v_wind(double, double lo, double) { return 5.0 * std::cos(lo * RAD); }

struct Grid {
  int nx = 360, ny = 121;
  double lat1 = -60.0, lon1 = 0.0, step = 1.0;  // first row and column, east positive
  std::string ext = "GLB";                       // file name 26121200.<ext>
  // Points (0-based column, row) written as missing in every field above the
  // ground geometry (the hole); none when empty.
  std::function<bool(int, int)> hole;
  // Forecast hours written, the same fields at each.
  std::vector<int> hours{0};
  // Also the pressure at the ground (PRES SFC, surface_pressure), the one
  // field that changes with the hour.
  bool surface = false;
  // The pressure levels (hPa, from the bottom); the eleven of levels() when
  // empty.
  std::vector<int> pressures;
  // A moist run: its own temperature (moist_temperature) and a dew point
  // (DWPT, dew_point) on every level, columns the stability words analyse.
  bool moist = false;
};

// The temperature (K) of the run: moist_temperature on a moist run.
inline double run_temperature(const Grid& g, double la, double lo, double p) {
  return g.moist ? moist_temperature(la, lo, p) : temperature(la, lo, p);
}

// The level codes of a run: its own pressures or the eleven.
inline std::vector<std::string> level_codes(const Grid& g) {
  if (g.pressures.empty()) return levels();
  std::vector<std::string> l;
  for (const int p : g.pressures) {
    char b[8];
    std::snprintf(b, sizeof b, "%4d", p);
    l.emplace_back(b);
  }
  return l;
}

// The preset level list of sections (USER/INITGRID.SPC of a program folder)
// on the levels given from 100 hPa down (a list holds 19: of more, those
// every 50 hPa), with the default settings' preset hours 0 to 24 every 6
// when `hours` is set, else hour 0 (on the eleven levels: LEVEL_LIST or
// LEVEL_AND_HOUR_LIST).
inline std::string level_list_text(const std::vector<std::string>& lv, bool hours) {
  std::string t = " 500 850 500   0   0  12   0   0\n";
  std::vector<std::string> kept;
  for (const std::string& c : lv)
    if (std::stoi(c) >= 100) kept.push_back(c);
  if (kept.size() > 19) {
    std::vector<std::string> every50;
    for (const std::string& c : kept)
      if (std::stoi(c) % 50 == 0 && every50.size() < 19) every50.push_back(c);
    kept = every50;
  }
  char n[8];
  std::snprintf(n, sizeof n, "%2zu", kept.size());
  t += n;
  for (const std::string& c : kept) t += c;
  t += "\n";
  t += hours ? " 5   0   6  12  18  24" : " 1   0   0   0   0   0";
  t += "   0   0   0   0   0   0   0   0   0   0   0   0   0   0 1\n";
  return t;
}

// Pressure at the ground (hPa) at latitude la, longitude lo (degrees east)
// and forecast hour h: a wave drifting east, falling a tenth of a hectopascal
// an hour.
inline double surface_pressure(double la, double lo, int h) {
  return 1005.0 + 8.0 * std::cos(la * RAD) * std::sin(2.0 * lo * RAD) - 0.1 * h;
}

inline double lat_of(const Grid& g, int j) { return g.lat1 + j * g.step; }
// Longitude of column i in -180 .. 180 (east positive), as a converter stores it.
inline double lon_of(const Grid& g, int i) {
  double lo = std::fmod(g.lon1 + i * g.step, 360.0);
  if (lo > 180.0) lo -= 360.0;
  if (lo <= -180.0) lo += 360.0;
  return lo;
}

// The layout and fields of the run in the processed-data folder model_dir
// (model_dir/26121200.<ext>, its inventory and grid files in
// model_dir/MODEL/2026-12-12-00).
inline void make(const std::string& model_dir, const Grid& g, zv::qdxw::FileLayout& layout,
                 std::vector<zv::qdxw::Field>& fields) {
  layout.model = "GLBA";
  layout.version = 3;
  layout.ixe = g.nx;
  layout.jye = g.ny;
  const int milli = static_cast<int>(std::lround(g.step * 1000.0));
  layout.gds = zv::qdxw::gds_latlon(g.nx, g.ny, static_cast<int>(std::lround(g.lat1 * 1000.0)),
                                    static_cast<int>(std::lround(g.lon1 * 1000.0)), milli, 3);
  layout.data_path = model_dir + "/26121200." + g.ext;
  layout.inv_dir = model_dir + "/MODEL/2026-12-12-00";
  layout.inv_name = g.ext + ".INV";
  layout.grid_prefix = g.ext;
  fields.clear();
  auto add = [&](const char* name, const std::string& level, bool holed,
                 const std::function<double(double, double)>& f) {
    for (const int hour : g.hours) {
      zv::qdxw::Field fd{name, level, hour, {}};
      for (int j = 0; j < g.ny; ++j)
        for (int i = 0; i < g.nx; ++i) {
          const bool out = holed && g.hole && g.hole(i, j);
          fd.values.push_back(out ? HOLE : static_cast<float>(f(lat_of(g, j), lon_of(g, i))));
        }
      fields.push_back(std::move(fd));
    }
  };
  add("ALAT", " SFC", false, [](double la, double) { return la; });
  add("ALON", " SFC", false, [](double, double lo) { return lo; });
  // the distance along a row (kept above a hundredth of the equator's next
  // to a pole) and the Coriolis parameter, with the earth's constants the
  // converters use
  add("DMAP", " SFC", false,
      [&](double la, double) { return g.step * kMetresPerDegree * std::max(std::cos(la * RAD), 0.01); });
  add("FFFF", " SFC", false, [](double la, double) { return coriolis_parameter(la); });
  if (g.surface)
    for (const int hour : g.hours) {
      zv::qdxw::Field fd{"PRES", " SFC", hour, {}};
      for (int j = 0; j < g.ny; ++j)
        for (int i = 0; i < g.nx; ++i)
          fd.values.push_back(static_cast<float>(surface_pressure(lat_of(g, j), lon_of(g, i), hour)));
      fields.push_back(std::move(fd));
    }
  for (const std::string& lv : level_codes(g)) {
    const double p = std::stod(lv);
    add("TEMP", lv, true, [p, &g](double la, double lo) { return run_temperature(g, la, lo, p); });
    if (g.moist) add("DWPT", lv, true, [p](double la, double lo) { return dew_point(la, lo, p); });
    add("UGRD", lv, true, [p](double la, double lo) { return u_wind(la, lo, p); });
    add("VGRD", lv, true, [p](double la, double lo) { return v_wind(la, lo, p); });
    add("PRES", lv, false, [p](double, double) { return p; });
    add("HGHT", lv, true, [p](double, double) { return 44330.8 * (1.0 - std::pow(p / 1013.25, 0.190263)); });
  }
}

// The preset level list of sections on the run: its eleven levels
// (USER/INITGRID.SPC of a program folder).
inline const char* const LEVEL_LIST =
    " 500 850 500   0   0  12   0   0\n"
    "111000 925 850 700 500 400 300 250 200 150 100\n"
    " 1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0 1\n";
// The same levels with the default settings' preset hours, 0 to 24 every 6.
inline const char* const LEVEL_AND_HOUR_LIST =
    " 500 850 500   0   0  12   0   0\n"
    "111000 925 850 700 500 400 300 250 200 150 100\n"
    " 5   0   6  12  18  24   0   0   0   0   0   0   0   0   0   0   0   0   0   0 1\n";

}  // namespace zv::qdxglobal
