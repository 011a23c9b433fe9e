#pragma once
// Columns for the benchmarks of the column diagnostics: synthetic column
// stores of 40 levels (Weisman-Klemp soundings between cool dry air and the
// warm sector under the veering hodograph of the convective sample run),
// and a program folder in the temporary folder with a written and opened
// file of such columns.
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "common/datafile.h"
#include "common/paths.h"
#include "common/runlog.h"
#include "data/dircache.h"
#include "data/grdopn.h"
#include "data/qdxwriter.h"
#include "diagnostics/gridcape.h"
#include "diagnostics/install.h"
#include "tools/qdxconvect.h"

namespace zvbench {

using zv::ColumnStore;

inline constexpr int LEVELS = 40;

// Pressure of level k: 1000 hPa down to 25 hPa every 25 hPa.
inline float level_pressure(int k) { return 1000.0f - 25.0f * static_cast<float>(k); }

// The profiles of 21 warm-sector weights between cool dry air and the
// Weisman-Klemp sounding.
inline const std::vector<zv::qdxconvect::Profile>& profiles() {
  static const std::vector<zv::qdxconvect::Profile> p = [] {
    std::vector<zv::qdxconvect::Profile> v;
    for (int c = 0; c < zv::qdxconvect::CLASSES; ++c)
      v.push_back(zv::qdxconvect::profile(static_cast<double>(c) / (zv::qdxconvect::CLASSES - 1)));
    return v;
  }();
  return p;
}

// nx by ny columns: a warm sector covering most of the grid, every column's
// temperature perturbed by up to 0.5 K and its moisture by up to 1 K.
inline ColumnStore columns(int nx, int ny) {
  ColumnStore s;
  s.nx = nx;
  s.ny = ny;
  s.nlev = LEVELS;
  const std::size_t n = s.points();
  s.values.assign(n * LEVELS * ColumnStore::NSLOT, 0.0f);
  s.zsfc.assign(n, 0.0f);
  s.origin.assign(LEVELS, 1.0f);
  for (int k = 0; k < LEVELS; ++k) {
    char b[8];
    std::snprintf(b, sizeof b, "%4d", static_cast<int>(level_pressure(k)));
    s.codes.emplace_back(b);
  }
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> dt(-0.5f, 0.5f), dd(-1.0f, 0.0f);
  const auto& prof = profiles();
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      const std::size_t q = static_cast<std::size_t>(j) * static_cast<std::size_t>(nx) + static_cast<std::size_t>(i);
      const double x = static_cast<double>(i) / nx, y = static_cast<double>(j) / ny;
      const double w = 0.6 + 0.4 * std::sin(3.14159 * x) * std::sin(3.14159 * y);
      const auto& pr = prof[static_cast<std::size_t>(std::lround(w * (zv::qdxconvect::CLASSES - 1)))];
      const float pt = dt(rng), pd = dd(rng);
      for (int k = 0; k < LEVELS; ++k) {
        double z = 0, t = 0, td = 0;
        pr.at_pressure(level_pressure(k), z, t, td);
        double u = 0, v = 0;
        zv::qdxconvect::wind(z, w, u, v);
        s.plane(k, ColumnStore::P)[q] = level_pressure(k);
        s.plane(k, ColumnStore::Z)[q] = static_cast<float>(z);
        s.plane(k, ColumnStore::T)[q] = static_cast<float>(t - 273.15) + pt;
        s.plane(k, ColumnStore::TD)[q] = static_cast<float>(std::min(td - 273.15 + pd, t - 273.15 + pt));
        s.plane(k, ColumnStore::U)[q] = static_cast<float>(u);
        s.plane(k, ColumnStore::V)[q] = static_cast<float>(v);
      }
    }
  return s;
}

// A program folder in the temporary folder with a latitude-longitude file
// of nx by ny points and 40 pressure levels (TEMP, DWPT, HGHT, UGRD, VGRD),
// opened; removed at the end.  The winds are the warm sector's veering
// hodograph, the same at every point.
struct Folder {
  std::filesystem::path dir;
  Folder(int nx, int ny) {
    dir = std::filesystem::temp_directory_path() / ("zv-gridcape-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "MODEL");
    std::filesystem::create_directories(dir / "GRIB");
    {
      std::FILE* g = std::fopen((dir / "GRIB/GRID.DAT").string().c_str(), "w");
      if (g != nullptr) {
        std::fputs("211 A\n", g);
        std::fclose(g);
      }
    }
    zv::qdxw::FileLayout l;
    l.model = "BNCA";
    l.ixe = nx;
    l.jye = ny;
    l.gds = zv::qdxw::gds_latlon(nx, ny, 20000, 240000, 250, 3);
    l.data_path = (dir / "MODEL/26121200.BNC").string();
    l.inv_dir = (dir / "MODEL/MODEL/2026-12-12-00").string();
    l.inv_name = "BNC.INV";
    l.grid_prefix = "BNC";
    std::vector<zv::qdxw::Field> f;
    const std::size_t n = static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
    f.push_back({"ALAT", " SFC", 0, std::vector<float>(n, 40.0f)});
    f.push_back({"ALON", " SFC", 0, std::vector<float>(n, -100.0f)});
    f.push_back({"HGHT", " SFC", 0, std::vector<float>(n, 0.0f)});
    const auto& pr = profiles().back();
    for (int k = 0; k < LEVELS; ++k) {
      double z = 0, t = 0, td = 0;
      pr.at_pressure(level_pressure(k), z, t, td);
      char b[8];
      std::snprintf(b, sizeof b, "%4d", static_cast<int>(level_pressure(k)));
      f.push_back({"HGHT", b, 0, std::vector<float>(n, static_cast<float>(z))});
      f.push_back({"TEMP", b, 0, std::vector<float>(n, static_cast<float>(t))});
      f.push_back({"DWPT", b, 0, std::vector<float>(n, static_cast<float>(td))});
      double u = 0, v = 0;
      zv::qdxconvect::wind(z, 1.0, u, v);
      f.push_back({"UGRD", b, 0, std::vector<float>(n, static_cast<float>(u))});
      f.push_back({"VGRD", b, 0, std::vector<float>(n, static_cast<float>(v))});
    }
    why = zv::qdxw::write(l, f);
    zv::set_program_folder(dir.string());
    zv::runlog_open((dir / "ZORVANTIX.LOG").string());
    zv::data_reset_run();
    zv::DATDIR = "MODEL\\";
    zv::CFILESTRING = "OPEN 26121200.BNC";
    int x = 0, y = 0, st = 0;
    zv::GRDOPN(true, x, y, nullptr, st);
    ok = why.empty() && st == 0;
    if (why.empty() && st != 0) why = "status " + std::to_string(st);
    zv::diagnostics_install_hooks();
  }
  bool ok = false;
  std::string why;
  ~Folder() {
    zv::runlog_close();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

inline long peak_rss_mb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss / 1024;
}

}  // namespace zvbench
