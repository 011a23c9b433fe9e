#pragma once
// The flat grid of closed-form fields over an open analytic-atmosphere file:
// the file gives the hour and level lists (CURRLEV.DSP, the hour list), the
// test's formulas the fields (or, unserved, the file's own fields).
#include <string>
#include <utility>
#include <vector>

#include "common/datafile.h"
#include "common/hooks_exec.h"
#include "data/grdopn.h"
#include "flat_grid.h"
#include "tools/qdxatmos.h"
#include "support/fetch_stubs.h"

namespace zvtest {

struct AtmosGrid : FlatGrid {
  zv::qdxatmos::Setup atmosphere;
  // Writes and opens the file with these levels and hours; serve: the
  // fields come from the test's formulas, else from the file.
  void open_atmosphere(std::vector<int> levels, std::vector<int> hours, bool serve) {
    atmosphere = zv::qdxatmos::Setup{};
    atmosphere.nx = nx;
    atmosphere.ny = ny;
    atmosphere.levels = std::move(levels);
    atmosphere.hours = std::move(hours);
    atmosphere.names = {"TEMP", "HGHT", "UGRD", "VGRD"};
    fx.fields.clear();
    zv::qdxatmos::make(atmosphere, fx.dir.path(), "26121200.ATM", fx.layout, fx.fields);
    ASSERT_EQ(fx.write(), "");
    zv::CFILESTRING = "OPEN 26121200.ATM";
    int x = 0, y = 0, st = 0;
    zv::GRDOPN(true, x, y, nullptr, st);
    ASSERT_EQ(st, 0) << fx.log();
    if (serve) {
      install();
    } else {
      zv::g_test_fields.grdget = nullptr;
    }
  }
};

}  // namespace zvtest
