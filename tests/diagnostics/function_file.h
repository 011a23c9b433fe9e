#pragma once
// A small Lambert-grid file whose fields are given by a function of the
// field name, the pressure (0 at the surface) and the grid point: written,
// opened, with the diagnostics installed (taken out again at the end).
// "DMAP" and "FFFF" come from the function too; a field that is NaN at the
// first point of a level is not stored there.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "common/gridhdr.h"
#include "common/hooks_data.h"
#include "common/hooks_diag.h"
#include "data/fixture.h"
#include "diagnostics/install.h"
#include "diagnostics/vcoord_fixture.h"
#include "tools/qdxatmos.h"

namespace zvtest {

// Field value by name, pressure (hPa, 0 at the surface) and grid point
// (0-based).
using FieldFn = std::function<double(const std::string& name, int p, int i, int j)>;

struct FunctionFile {
  QdxFixture fx;
  zv::qdxatmos::Setup setup;
  FunctionFile(int nx, int ny, double dx_m, const std::vector<int>& hours, const std::vector<int>& levels,
               const std::vector<std::string>& names, const FieldFn& fn,
               const std::vector<std::string>& sfc_names = {"PRES"}) {
    setup.proj = zv::qdxatmos::Projection::Lambert;
    setup.nx = nx;
    setup.ny = ny;
    setup.mesh_km = dx_m / 1000.0;
    setup.levels = levels;
    setup.names = {};
    setup.hours = hours;
    fx.fields.clear();
    zv::qdxatmos::make(setup, fx.dir.path(), "26121200.ATM", fx.layout, fx.fields);
    fx.fields.resize(2);  // the latitudes and longitudes
    auto plane = [&](const std::string& n, int p) {
      std::vector<float> v(static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny));
      for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) v[static_cast<std::size_t>(j * nx + i)] = static_cast<float>(fn(n, p, i, j));
      return v;
    };
    fx.fields.push_back({"DMAP", " SFC", 0, plane("DMAP", 0)});
    fx.fields.push_back({"FFFF", " SFC", 0, plane("FFFF", 0)});
    for (int h : setup.hours) {
      for (int p : levels)
        for (const std::string& n : names)
          if (!std::isnan(fn(n, p, 0, 0))) fx.fields.push_back({n, zv::qdxatmos::level_code(p), h, plane(n, p)});
      for (const std::string& n : sfc_names) fx.fields.push_back({n, " SFC", h, plane(n, 0)});
    }
    EXPECT_EQ(fx.write(), "");
    EXPECT_EQ(open_data_file("26121200.ATM"), 0) << fx.log();
    zv::g_data_hooks.reset();
    zv::g_diag_hooks.reset();
    zv::diagnostics_install_hooks();
    zv::GRIDHDR.FHR = 0;
    zv::GRIDHDR.LYROPT = zv::GRIDHDR.TIMOPT = 0;
  }
  ~FunctionFile() {
    zv::g_data_hooks.reset();
    zv::g_diag_hooks.reset();
  }
  FunctionFile(const FunctionFile&) = delete;
  FunctionFile& operator=(const FunctionFile&) = delete;
};

}  // namespace zvtest
