// The analysis of observation reports onto a grid, for the data file of an
// observation file (OBS2QDX, and obsencode beside the files it encodes).
#include "convert/obsanalysis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "common/longitude.h"
#include "diagnostics/barnes.h"
#include "plot/projections/geomgrid.h"

namespace zv::obsgrid {

namespace {

// Where the lines of what was analysed go (set for one analysis).
const std::function<void(const std::string&)>* g_say = nullptr;

void say(const std::string& s) {
  if (g_say != nullptr && *g_say) (*g_say)(s);
}

struct Analysis {
  const Grid& g;
  std::vector<qdxw12::Field>& fields;
  const GridMap map{g.kgds};

  // Grid positions of the reports (row, column from 1); false where a
  // report lies outside the grid.
  bool position(float lat, float lon, BarnesPoint& p) const {
    if (g.latlon) {
      double dlo = lon - g.west;
      dlo = fmod360(dlo + 720.0);
      p.col = static_cast<float>(dlo / g.dlon + 1.0);
      p.row = static_cast<float>((lat - g.south) / g.dlat + 1.0);
    } else {
      double x = 0, y = 0;
      if (!map.to_grid(lat, lon, x, y)) return false;
      // A projection about one pole sends places near the other one to
      // points of the plane it cannot bring back: only a place the grid
      // position turns back into is kept.
      double la2 = 0, lo2 = 0;
      map.to_earth(x, y, la2, lo2);
      const double dlo = std::fabs(std::remainder(lo2 - lon, 360.0));
      if (std::fabs(la2 - lat) > 0.05 || dlo * std::cos(lat * 0.0174533) > 0.05) return false;
      p.col = static_cast<float>(x);
      p.row = static_cast<float>(y);
    }
    // a report a few meshes outside still shapes the edge
    return p.col > -3 && p.row > -3 && p.col < g.nx + 4 && p.row < g.ny + 4;
  }

  // Analyses the values (missing -9999 left out) and adds the field; false
  // when too few reports have it.
  bool add(const std::string& name, const std::string& level, const std::vector<float>& lat,
           const std::vector<float>& lon, const std::vector<float>& v, float scale, float offset) {
    std::vector<BarnesPoint> pos;
    std::vector<float> val, plat, plon;
    for (std::size_t k = 0; k < v.size(); ++k) {
      if (v[k] <= -9998.0f || !std::isfinite(v[k])) continue;
      BarnesPoint p;
      if (!position(lat[k], lon[k], p)) continue;
      pos.push_back(p);
      val.push_back(v[k] * scale + offset);
      plat.push_back(lat[k]);
      plon.push_back(lon[k]);
    }
    const std::string what = name + " at" + (level == " SFC" ? std::string(" the surface") : " " + level);
    if (pos.size() < 3) {
      say(what + ": " + std::to_string(pos.size()) + " report(s) on the grid, left out (3 needed)");
      return false;
    }
    std::vector<float> out(static_cast<std::size_t>(g.nx) * static_cast<std::size_t>(g.ny), BARNES_MISSING);
    std::vector<double> hx, hy;
    GridLengths lengths(g.dx_km * 1000.0);
    if (g.latlon) {
      hx.resize(out.size());
      hy.assign(out.size(), g.dlat * 111200.0);
      for (std::size_t k = 0; k < out.size(); ++k)
        hx[k] = std::max(1000.0, g.dlon * 111200.0 * std::cos(g.lat[k] * 0.017453292519943295));
      lengths = GridLengths(hx, hy, g.nx, g.ny);
    }
    if (BARNES(pos, val, g.nx, g.ny, out, static_cast<float>(g.dx_km), g.latlon ? &lengths : nullptr, false) != 0) {
      say(what + ": the analysis failed, left out");
      return false;
    }
    fill_far(out, plat, plon, val);
    if (std::any_of(out.begin(), out.end(), [](float x) { return x == BARNES_MISSING; })) {
      say(what + ": the analysis left points without a value, left out");
      return false;
    }
    fields.push_back({name, level, 0, std::move(out)});
    say(what + ": " + std::to_string(pos.size()) + " reports");
    return true;
  }

  // The points no report reaches (beyond the analysis window of every
  // one): the same Gaussian weights of the reports by their distance on the
  // sphere, each taken relative to the nearest report's so that far from
  // all of them the nearest ones decide rather than an underflow.  The
  // work grows with the points to fill times the reports.
  void fill_far(std::vector<float>& out, const std::vector<float>& plat, const std::vector<float>& plon,
                const std::vector<float>& val) const {
    constexpr double kRad = 0.017453292519943295, kEarthKm = 6371.2;
    // exp(-d^2 / (4 gamma K)), gamma 0.35 and K 15000 km^2 as the analysis
    constexpr double kScaleKm2 = 4.0 * 0.35 * 15000.0;
    const std::size_t n = plat.size();
    std::vector<double> px(n), py(n), pz(n);
    for (std::size_t s = 0; s < n; ++s) {
      const double la = plat[s] * kRad, lo = plon[s] * kRad;
      px[s] = std::cos(la) * std::cos(lo);
      py[s] = std::cos(la) * std::sin(lo);
      pz[s] = std::sin(la);
    }
    std::vector<double> d2(n);
    for (std::size_t k = 0; k < out.size(); ++k) {
      if (out[k] != BARNES_MISSING) continue;
      const double la = g.lat[k] * kRad, lo = g.lon[k] * kRad;
      const double x = std::cos(la) * std::cos(lo), y = std::cos(la) * std::sin(lo), z = std::sin(la);
      double nearest = 1e300;
      for (std::size_t s = 0; s < n; ++s) {
        // the chord turned into the arc between the two places, in km
        const double c = std::sqrt((x - px[s]) * (x - px[s]) + (y - py[s]) * (y - py[s]) + (z - pz[s]) * (z - pz[s]));
        const double arc = 2.0 * std::asin(std::min(1.0, 0.5 * c)) * kEarthKm;
        d2[s] = arc * arc;
        nearest = std::min(nearest, d2[s]);
      }
      double sw = 0, swv = 0;
      for (std::size_t s = 0; s < n; ++s) {
        const double e = (d2[s] - nearest) / kScaleKm2;
        if (e > 50.0) continue;  // a weight below 1e-21 of the nearest report's
        const double w = std::exp(-e);
        sw += w;
        swv += w * val[s];
      }
      out[k] = static_cast<float>(swv / sw);
    }
  }

  // Wind from direction and speed, turned onto the grid's axes.
  void add_wind(const std::string& level, const std::vector<float>& lat, const std::vector<float>& lon,
                const std::vector<float>& dir, const std::vector<float>& spd) {
    std::vector<float> u(dir.size(), -9999.0f), v(dir.size(), -9999.0f);
    for (std::size_t k = 0; k < dir.size(); ++k) {
      if (dir[k] < 0 || dir[k] > 360 || spd[k] < 0 || spd[k] > 150) continue;
      const double a = dir[k] * 0.017453292519943295;
      const double ue = -spd[k] * std::sin(a), ve = -spd[k] * std::cos(a);
      // grid north lies the rotation angle east of true north
      const double r = grid_rotation(g.kgds.data(), lon[k]) * 0.017453292519943295;
      u[k] = static_cast<float>(std::cos(r) * ue - std::sin(r) * ve);
      v[k] = static_cast<float>(std::sin(r) * ue + std::cos(r) * ve);
    }
    const std::size_t before = fields.size();
    if (add("UGRD", level, lat, lon, u, 1, 0) && !add("VGRD", level, lat, lon, v, 1, 0)) fields.resize(before);
  }
};

// A value of a station's report, or missing (-9999) when it lies out of
// the range it can have: such a value is named in the log with the
// station (an absent one is not).
float sane(float v, float lo, float hi, const std::string& id, const std::string& what) {
  if (v <= -9998.0f && v >= -9999.5f) return -9999.0f;
  if (v >= lo && v <= hi) return v;
  char b[160];
  std::snprintf(b, sizeof b, " %g out of range (%g to %g), left out", static_cast<double>(v), static_cast<double>(lo),
                static_cast<double>(hi));
  say(id + ": " + what + b);
  return -9999.0f;
}

// A counted line and its names, to the analysis' lines.
void say_names(const std::string& head, const std::vector<std::string>& names) {
  if (g_say != nullptr) obsgrid::say_names(head, names, *g_say);
}

// Surface temperature, dew point, sea-level pressure and wind.
void analyse_surface(Analysis& an, const std::vector<SurfaceOb>& sfc) {
  if (sfc.empty()) return;
  std::vector<float> la, lo, t, td, p, d, s;
  // A wind with a speed and no direction (a variable wind, VRB) has no
  // components: it is left out of UGRD and VGRD rather than taken for a
  // wind from the north.
  std::vector<std::string> variable;
  for (const auto& x : sfc)
    if (x.dir <= -9998.0f && x.dir >= -9999.5f && x.spd > 0 && x.spd <= 150) variable.push_back(x.id);
  say_names("surface wind of " + std::to_string(variable.size()) +
                " station(s) with a speed but no direction (variable, VRB): left out of UGRD and VGRD",
            variable);
  for (const auto& x : sfc) {
    la.push_back(x.lat);
    lo.push_back(x.lon);
    t.push_back(sane(x.t, -90, 60, x.id, "surface temperature (C)"));
    td.push_back(sane(x.td, -100, 40, x.id, "surface dew point (C)"));
    p.push_back(sane(x.slp, 850, 1090, x.id, "sea-level pressure (hPa)"));
    d.push_back(sane(x.dir, 0, 360, x.id, "surface wind direction (degrees)"));
    s.push_back(sane(x.spd, 0, 150, x.id, "surface wind speed (m/s)"));
  }
  an.add("TEMP", " SFC", la, lo, t, 1, 273.15f);
  an.add("DWPT", " SFC", la, lo, td, 1, 273.15f);
  an.add("PMSL", " MSL", la, lo, p, 100, 0);
  an.add_wind(" SFC", la, lo, d, s);
}

// Height, temperature, dew point and wind at each mandatory level.
void analyse_upper(Analysis& an, const std::vector<UpperOb>& upper) {
  static const int mandatory[] = {1000, 925, 850, 700, 500, 400, 300, 250, 200, 150, 100};
  if (upper.empty()) return;
  for (const int pl : mandatory) {
    std::vector<float> la, lo, z, t, td, d, s;
    for (const auto& x : upper)
      for (const auto& l : x.levels)
        if (std::fabs(l.p - static_cast<float>(pl)) < 0.5f) {
          la.push_back(x.lat);
          lo.push_back(x.lon);
          const std::string at = " at " + std::to_string(pl) + " hPa";
          z.push_back(sane(l.z, -1000, 40000, x.id, "height (m)" + at));
          t.push_back(sane(l.t, -120, 60, x.id, "temperature (C)" + at));
          td.push_back(sane(l.td, -140, 40, x.id, "dew point (C)" + at));
          d.push_back(sane(l.dir, 0, 360, x.id, "wind direction (degrees)" + at));
          s.push_back(sane(l.spd, 0, 150, x.id, "wind speed (m/s)" + at));
        }
    char lv[8];
    std::snprintf(lv, sizeof lv, "%4d", pl);
    an.add("HGHT", lv, la, lo, z, 1, 0);
    an.add("TEMP", lv, la, lo, t, 1, 273.15f);
    an.add("DWPT", lv, la, lo, td, 1, 273.15f);
    an.add_wind(lv, la, lo, d, s);
  }
}

// The grids of the data file: the grid's latitudes, longitudes and the turn
// of its axes, then the analysis of each quantity with enough reports.
std::vector<qdxw12::Field> analyse_reports(const Grid& grid, const std::vector<SurfaceOb>& sfc,
                                           const std::vector<UpperOb>& upper) {
  std::vector<qdxw12::Field> fields;
  fields.push_back({"ALAT", " SFC", 0, grid.lat});
  fields.push_back({"ALON", " SFC", 0, coded_longitudes(grid)});
  // The turn the direction words add to a direction along the grid's axes
  // (the analysed winds are turned onto them).
  std::vector<float> edir(grid.lon.size());
  for (std::size_t k = 0; k < edir.size(); ++k) edir[k] = grid_rotation(grid.kgds.data(), grid.lon[k]);
  fields.push_back({"EDIR", " SFC", 0, std::move(edir)});
  Analysis an{grid, fields};
  analyse_surface(an, sfc);
  analyse_upper(an, upper);
  return fields;
}

}  // namespace

// A counted line, then the names it counts, twenty to a line (nothing when
// there are none).
void say_names(const std::string& head, const std::vector<std::string>& names,
               const std::function<void(const std::string&)>& said) {
  if (names.empty()) return;
  said(head + ":");
  std::string line;
  for (std::size_t k = 0; k < names.size(); ++k) {
    line += (line.empty() ? "" : " ") + names[k];
    if ((k + 1) % 20 == 0 || k + 1 == names.size()) {
      said("  " + line);
      line.clear();
    }
  }
}

std::vector<qdxw12::Field> analyse(const Grid& grid, const std::vector<SurfaceOb>& sfc,
                                   const std::vector<UpperOb>& upper,
                                   const std::function<void(const std::string&)>& said) {
  g_say = &said;
  std::vector<qdxw12::Field> fields = analyse_reports(grid, sfc, upper);
  g_say = nullptr;
  return fields;
}

std::string write_analysed_data_file(const std::string& path, const obsenc::Encoded& e, int yr, int mo, int da,
                                     int hr, const std::function<void(const std::string&)>& said) {
  Grid grid;
  grid.kgds = obsenc::obs_grid_gds();
  grid.nx = obsenc::OBS_GRID_NX;
  grid.ny = obsenc::OBS_GRID_NY;
  grid.what = "observation grid";
  grid.latlon = true;
  grid.south = obsenc::OBS_GRID_SOUTH;
  grid.west = obsenc::OBS_GRID_WEST;
  grid.dlat = grid.dlon = 1.0;
  if (const std::string why = place(grid); !why.empty()) return why;
  std::vector<SurfaceOb> sfc;
  std::vector<UpperOb> upper;
  read_observation_file(obsenc::file_text(e), sfc, upper);
  return obsenc::write_data_file(path, e.obsflg(), yr, mo, da, hr, analyse(grid, sfc, upper, said));
}

}  // namespace zv::obsgrid
