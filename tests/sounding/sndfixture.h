#pragma once
// A data file for the point-command tests: every field is linear in the
// grid column i and row j (0-based) at every level, so the value at any
// fractional point is known exactly (and BILIN reproduces it exactly).
//   PRES p;  HGHT z0(p) + 2 i + 3 j;  TEMP t0(p) + 0.1 i - 0.2 j (Celsius);
//   DWPT TEMP - 5 - 0.05 i (both stored in kelvin, +273.15);  UGRD 10 + 0.5 i + 0.25 j;  VGRD -5 + 0.3 i - 0.1 j;
//   HGHT at " SFC" 1500 + i.
// The grid: latitude-longitude 1 degree from 30N 110W (20 x 16), polar
// stereographic (orientation 105W) or Lambert conformal (NCEP grid 211).
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "common/cdspknd.h"
#include "common/cmdstate.h"
#include "common/dspsta.h"
#include "common/hooks_exec.h"
#include "common/lvltim.h"
#include "common/mapwin.h"
#include "common/paths.h"
#include "common/prclset.h"
#include "common/scrprm.h"
#include "data/derive_standin.h"
#include "data/fixture.h"
#include "data/grdopn.h"
#include "data/qdxwriter.h"
#include "sounding/point.h"
#include "tools/qdxatmos.h"
#include "support/exec_recorder.h"

namespace sndtest {

enum class Grid { LatLon, Polar, Lambert };

struct Options {
  Grid grid = Grid::LatLon;
  std::vector<int> levels = {1000, 925, 850, 700, 500, 400, 300, 250};
  bool kelvin = false;      // TEMP stored in kelvin
  int tall_level = 0;       // this level's HGHT is 25000 m everywhere
  int strong_level = 0;     // this level's UGRD is 120 m/s everywhere
  bool surface_height = true;
};

inline double z0(double p) { return 44330.77 * (1.0 - std::pow(p / 1013.25, 0.190263)); }
inline double t0(double p) { return 15.0 - 6.5 * z0(p) / 1000.0; }

// The value of a field at column i, row j (0-based, fractional allowed).
// TEMP and DWPT are in Celsius here; the file stores them in kelvin, as the
// fetch expects (it hands back Celsius).  With Options::kelvin the fetch
// hands back kelvin.
inline double value(const std::string& n, double i, double j, int p, const Options& o = {}) {
  if (n == "PRES") return p;
  if (n == "HGHT") return p == o.tall_level ? 25000.0 : z0(p) + 2.0 * i + 3.0 * j;
  const double t = t0(p) + 0.1 * i - 0.2 * j;
  if (n == "TEMP") return o.kelvin ? t + 273.15 : t;
  if (n == "DWPT") return t - 5.0 - 0.05 * i;
  if (n == "UGRD") return p == o.strong_level ? 120.0 : 10.0 + 0.5 * i + 0.25 * j;
  if (n == "VGRD") return -5.0 + 0.3 * i - 0.1 * j;
  return 0.0;
}

// Slot form of a typed line: every blank-separated word in 10 characters and
// a blank delimiter.
inline std::string slots(const std::string& typed) {
  std::string out, w;
  auto flush = [&] {
    if (w.empty()) return;
    out += zv::ljust(w, 10) + " ";
    w.clear();
  };
  for (char c : typed) {
    if (c == ' ') flush();
    else w += c;
  }
  flush();
  return zv::pad(out, zv::LEN_CMDLINE);
}

// Latitude and longitude (east positive) of grid point i, j (0-based).
inline void latlon(Grid g, int i, int j, double& lat, double& lon) {
  if (g == Grid::LatLon) {
    lat = 30.0 + j;
    lon = -110.0 + i;
  } else if (g == Grid::Lambert) {
    zv::qdxatmos::Setup s;
    s.proj = zv::qdxatmos::Projection::Lambert;
    s.nx = 93;
    s.ny = 65;
    zv::qdxatmos::latlon(s, i, j, lat, lon);
  } else {
    // Spherical polar stereographic, true at 60N, orientation 105W, 60 km.
    constexpr double rad = 3.14159265358979323846 / 180.0, re = 6371.2;
    auto r = [&](double la) { return re * (1.0 + std::sin(60.0 * rad)) * std::tan((90.0 - la) * rad / 2.0); };
    const double r1 = r(30.0), a1 = (-120.0 + 105.0) * rad;
    const double x = r1 * std::sin(a1) + 60.0 * i, y = -r1 * std::cos(a1) + 60.0 * j;
    lon = -105.0 + std::atan2(x, -y) / rad;
    lat = 90.0 - 2.0 * std::atan(std::hypot(x, y) / (re * (1.0 + std::sin(60.0 * rad)))) / rad;
  }
}

struct SoundingFile {
  zvtest::QdxFixture fx;
  Options opt;
  int nx = 20, ny = 16;

  decltype(zv::g_data_hooks.derive_routines) routines_before = zv::g_data_hooks.derive_routines;
  // The window's text metrics the command tests set; the diagrams' labels
  // take their size from them.
  zv::ScrPrmBlock scr_before = zv::SCRPRM;

  explicit SoundingFile(const Options& o = {}) : opt(o) {
    reset();
    // The moisture family as start-up installs it: the stored dew point.
    zv::install_derive("MIXR", zv::derive_standin);
    fx.fields.clear();
    if (o.grid == Grid::Lambert) nx = 93, ny = 65;
    if (o.grid == Grid::Polar) nx = 60, ny = 60;
    fx.nx = nx;
    fx.ny = ny;
    auto plane = [&](const std::function<double(int, int)>& f) {
      std::vector<float> v(static_cast<std::size_t>(nx * ny));
      for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) v[static_cast<std::size_t>(j * nx + i)] = static_cast<float>(f(i, j));
      return v;
    };
    std::vector<float> la(static_cast<std::size_t>(nx * ny)), lo(la.size());
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) {
        double a = 0, b = 0;
        latlon(o.grid, i, j, a, b);
        la[static_cast<std::size_t>(j * nx + i)] = static_cast<float>(a);
        lo[static_cast<std::size_t>(j * nx + i)] = static_cast<float>(b);
      }
    fx.fields.push_back({"ALAT", " SFC", 0, la});
    fx.fields.push_back({"ALON", " SFC", 0, lo});
    for (int p : o.levels) {
      char code[8];
      std::snprintf(code, sizeof code, "%4d", p);
      for (const char* n : {"PRES", "HGHT", "TEMP", "DWPT", "UGRD", "VGRD"})
        fx.fields.push_back({n, code, 0, plane([&](int i, int j) {
                               const double x = value(n, i, j, p, o);
                               return std::string(n) == "TEMP" || std::string(n) == "DWPT" ? x + 273.15 : x;
                             })});
    }
    if (o.surface_height) fx.fields.push_back({"HGHT", " SFC", 0, plane([](int i, int) { return 1500.0 + i; })});
    auto& l = fx.layout;
    l.model = "SNDA";
    l.version = 3;
    l.ixs = 1;
    l.ixe = nx;
    l.jys = 1;
    l.jye = ny;
    if (o.grid == Grid::LatLon) {
      l.gds = zv::qdxw::gds_latlon(nx, ny, 30000, 250000, 1000, 3);
    } else if (o.grid == Grid::Lambert) {
      l.gds = zv::qdxw::gds_211(3);
    } else {
      std::array<int, 100> g{};
      g[0] = 5;
      g[1] = nx;
      g[2] = ny;
      g[3] = 30000;   // first point 30N 120W
      g[4] = 240000;
      g[5] = 8;
      g[6] = 255000;  // orientation 105W
      g[7] = 60000;
      g[8] = 60000;
      g[9] = 0;
      g[10] = 64;
      g[98] = 3;
      g[99] = 3;
      l.gds = g;
    }
    l.data_path = fx.dir.path() + "/26121200.SND";
    l.inv_dir = fx.dir.path() + "/MODEL/2026-12-12-00";
    l.inv_name = "SND.INV";
    l.grid_prefix = "SND";
    l.yr = 2026;
    l.mo = 12;
    l.da = 12;
    l.hr = 0;
  }
  ~SoundingFile() {
    reset();
    zv::g_data_hooks.derive_routines = routines_before;
    zv::SCRPRM = scr_before;
  }

  static void reset() {
    zv::SoundingPoint = {};
    zv::OPTION = 1;
    zv::CDSPKND = 'M';
    zv::DSPSTA = {};
    zv::LVLTIM = {};
    zv::DSPSET = {};
    zv::SUBWIN = {};
    zv::SFCHFLG = zv::ESTFLG = 0;
    zv::g_exec_hooks.reset();
    zv::g_exec_display_log.clear();
  }

  // Writes and opens the file; status of the open.
  int open() {
    const std::string err = fx.write();
    if (!err.empty()) return -1000;
    zv::CFILESTRING = "OPEN 26121200.SND";
    int x = 0, y = 0, st = 0;
    zv::GRDOPN(true, x, y, nullptr, st);
    return st;
  }

  // Replaces the current level list with these codes.
  void level_list(const std::vector<std::string>& codes) const {
    std::ofstream f(zv::resolve("CURRLEV.DSP"), std::ios::binary | std::ios::trunc);
    for (const std::string& c : codes) f.write(zv::pad(c, 4).data(), 4);
  }

  std::string log() const { return fx.log(); }
};

// The recorded text-line and pause calls, in order.
inline std::vector<std::string> shown() {
  std::vector<std::string> out;
  for (const auto& r : zv::g_exec_display_log) {
    if (r.what == "WTQDXLN") out.push_back(r.text);
    if (r.what == "TWAIT") out.push_back("TWAIT " + r.text);
  }
  return out;
}

}  // namespace sndtest
