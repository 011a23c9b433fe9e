#pragma once
// The analytic atmosphere (tools/qdxatmos.h) written as a file and opened,
// with the geometry grids "DMAP" and "FFFF" the keyword diagnostics take from
// the file, and the diagnostics installed in the hook tables (taken out again
// at the end).  Hour 0 unless the caller lists hours; `more` may add fields
// of its own before the file is written.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "common/gridhdr.h"
#include "common/hooks_data.h"
#include "common/hooks_diag.h"
#include "data/fixture.h"
#include "data/grdopn.h"
#include "diagnostics/install.h"
#include "tools/qdxatmos.h"

namespace zvtest {

struct AtmosFile {
  QdxFixture fx;
  zv::qdxatmos::Setup setup;
  // names: the fields stored on the pressure levels; levels: those levels
  // (empty: the writer's ten).
  explicit AtmosFile(std::vector<std::string> names, std::vector<int> levels = {}, std::vector<int> hours = {0},
                     const std::function<void(const zv::qdxatmos::Setup&, std::vector<zv::qdxw::Field>&)>& more = {}) {
    setup.names = std::move(names);
    if (!levels.empty()) setup.levels = std::move(levels);
    setup.hours = std::move(hours);
    fx.fields.clear();
    zv::qdxatmos::make(setup, fx.dir.path(), "26121200.ATM", fx.layout, fx.fields);
    if (more) more(setup, fx.fields);
    // The distance between neighbouring points of the 1-degree grid along
    // the rows and the Coriolis parameter of each row.
    std::vector<float> dmap(np()), f(np());
    for (int j = 0; j < setup.ny; ++j)
      for (int i = 0; i < setup.nx; ++i) {
        const double lat = (20.0 + j) * 3.14159265358979 / 180.0;
        dmap[static_cast<std::size_t>(j * setup.nx + i)] = static_cast<float>(111195.0 * std::cos(lat));
        f[static_cast<std::size_t>(j * setup.nx + i)] = static_cast<float>(2.0 * 7.292E-5 * std::sin(lat));
      }
    fx.fields.push_back({"DMAP", " SFC", 0, dmap});
    fx.fields.push_back({"FFFF", " SFC", 0, f});
    EXPECT_EQ(fx.write(), "");
    zv::CFILESTRING = "OPEN 26121200.ATM";
    int nx = 0, ny = 0, st = 0;
    zv::GRDOPN(true, nx, ny, nullptr, st);
    EXPECT_EQ(st, 0) << fx.log();
    zv::g_data_hooks.reset();
    zv::g_diag_hooks.reset();
    zv::diagnostics_install_hooks();
    zv::GRIDHDR.FHR = 0;
    zv::GRIDHDR.LYROPT = zv::GRIDHDR.TIMOPT = 0;
  }
  ~AtmosFile() {
    zv::g_data_hooks.reset();
    zv::g_diag_hooks.reset();
  }
  AtmosFile(const AtmosFile&) = delete;
  AtmosFile& operator=(const AtmosFile&) = delete;
  std::size_t np() const { return static_cast<std::size_t>(setup.nx * setup.ny); }
  // The formula value of a field at grid point (i, j), 0-based, pressure p.
  double value(const char* name, int i, int j, double p) const {
    return zv::qdxatmos::value(name, zv::qdxatmos::fx(setup, i), zv::qdxatmos::fy(setup, j), p, 0.0);
  }
};

}  // namespace zvtest
