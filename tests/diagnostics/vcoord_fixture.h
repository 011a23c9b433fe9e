#pragma once
// Files for the tests of fields on isentropic, constant-height and sigma
// levels: the analytic atmosphere on a chosen level list, or a small grid of
// hand-made columns; both opened, with the diagnostics installed.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/cfgset.h"
#include "common/gridhdr.h"
#include "common/hooks_data.h"
#include "common/hooks_diag.h"
#include "data/fixture.h"
#include "data/getlvl.h"
#include "data/grdopn.h"
#include "diagnostics/install.h"
#include "tools/qdxatmos.h"

namespace zvtest {

inline int open_data_file(const std::string& name) {
  zv::CFILESTRING = "OPEN " + name;
  int nx = 0, ny = 0, st = 0;
  zv::GRDOPN(true, nx, ny, nullptr, st);
  return st;
}

// An opened file; get() is the field fetch at a level, hour 0.
class OpenFile {
 public:
  QdxFixture fx;
  int nx = 0, ny = 0;
  ~OpenFile() {
    zv::g_data_hooks.reset();
    zv::g_diag_hooks.reset();
    zv::LFEET = false;
  }
  std::size_t np() const { return static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny); }
  // Writes and opens the file and installs the diagnostics.
  void open(const char* name) {
    ASSERT_EQ(fx.write(), "");
    ASSERT_EQ(open_data_file(name), 0) << fx.log();
    zv::g_data_hooks.reset();
    zv::g_diag_hooks.reset();
    zv::diagnostics_install_hooks();
  }
  int get(const char* name, const char* level, std::vector<float>& out) {
    out.assign(np() * 4, -1.0f);
    zv::GRIDHDR.LEVEL = zv::Name4(level);
    zv::GRIDHDR.FHR = 0;
    zv::GRIDHDR.LYROPT = zv::GRIDHDR.TIMOPT = 0;
    zv::Chars<10> n(name);
    int x = nx, y = ny, st = 0;
    zv::GRDGET(n, out.data(), x, y, st);
    return st;
  }
};

// The analytic atmosphere at hour 0 on the given pressure levels.  Its own
// name: diagnostics/atmos_file.h's AtmosFile lives in the same test program,
// and two classes of one name there would share one destructor.
class AtmosLevelsFile : public OpenFile {
 public:
  zv::qdxatmos::Setup setup;
  explicit AtmosLevelsFile(std::vector<int> levels = {},
                           std::vector<std::string> names = {"TEMP", "HGHT", "UGRD", "VGRD", "RELH"}) {
    if (!levels.empty()) setup.levels = std::move(levels);
    setup.names = std::move(names);
    setup.hours = {0};
    fx.fields.clear();
    zv::qdxatmos::make(setup, fx.dir.path(), "26121200.ATM", fx.layout, fx.fields);
    nx = setup.nx;
    ny = setup.ny;
  }
  double x(int i) const { return zv::qdxatmos::fx(setup, i); }
  double y(int j) const { return zv::qdxatmos::fy(setup, j); }
  double value(const char* name, int i, int j, double p) const {
    return zv::qdxatmos::value(name, x(i), y(j), p, 0.0);
  }
  // Potential temperature of the analytic atmosphere.
  double theta(int i, int j, double p) const { return value("TEMP", i, j, p) * std::pow(1000.0 / p, 0.2857143); }
};

// Hand-made columns on a small latitude-longitude grid of three rows: add()
// one plane per field and level from the value of each column (every row
// alike).
class ColumnFile : public OpenFile {
 public:
  explicit ColumnFile(int columns) {
    nx = columns;
    ny = 3;
    fx.fields.clear();
    fx.layout.ixe = nx;
    fx.layout.jye = ny;
    fx.layout.gds = zv::qdxw::gds_latlon(nx, ny, 30000, 250000, 1000, 3);
    fx.layout.yr = 2026;
    fx.layout.mo = 12;
    fx.layout.da = 12;
    fx.layout.hr = 0;
    fx.layout.data_path = fx.dir.path() + "/26121200.COL";
    fx.layout.inv_dir = fx.dir.path() + "/MODEL/2026-12-12-00";
    fx.layout.inv_name = "COL.INV";
    fx.layout.grid_prefix = "COL";
    add("ALAT", " SFC", std::vector<float>(np(), 35.0f));
    add("ALON", " SFC", std::vector<float>(np(), 100.0f));
  }
  void add(const std::string& name, const std::string& level, const std::vector<float>& column) {
    std::vector<float> v(np());
    for (std::size_t k = 0; k < v.size(); ++k) v[k] = column[k % column.size()];
    fx.fields.push_back({name, level, 0, std::move(v)});
  }
};

}  // namespace zvtest
