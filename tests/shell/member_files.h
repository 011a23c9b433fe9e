#pragma once
// Ensemble member files for the interpreter tests: small QDX runs written by
// the fixture writer on one latitude-longitude grid, opened one after the
// other, and a fixture whose interpreter opens the members through the real
// file open and whose contour display records what it is given.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/cmdstate.h"
#include "common/datafile.h"
#include "common/gridhdr.h"
#include "common/hooks_data.h"
#include "common/hooks_exec.h"
#include "common/runlog.h"
#include "data/fixture.h"
#include "data/grdopn.h"
#include "data/qdxwriter.h"
#include "executor/flgset.h"
#include "plot/map/mapwin.h"
#include "shell2_fixture.h"
#include "support/exec_recorder.h"

namespace shell2test {

class MemberFilesFixture : public InterpFixture {
 protected:
  int gnx = 0, gny = 0;  // the members' grid
  std::vector<std::vector<float>> shown;            // each contour display's grid
  std::vector<std::vector<std::int32_t>> shown_mask;  // and the mask it was given (a grid's worth)

  MemberFilesFixture(int nx, int ny) : gnx(nx), gny(ny) {}

  void SetUp() override {
    InterpFixture::SetUp();
    dir.copy_default_tree();
    zvtest::QdxFixture::reset_state();
    // Neither the map window nor the data hooks of an earlier run: their
    // map window would crop (thin) the members' grids.
    zv::reset_map_window();
    zv::g_data_hooks.reset();
    zv::runlog_open(dir.at("ZORVANTIX.LOG"));
    zv::LFILOPN = true;
    zv::g_exec_hooks.reset();
    zv::g_exec_display_log.clear();
    zv::g_exec_hooks.doqcon = [this](std::span<float> g, int, int, std::span<const std::int32_t> m,
                                     std::string_view, std::string_view, char, const zv::SectionAxis&) {
      shown.emplace_back(g.begin(), g.end());
      const std::size_t n = std::min(m.size(), g.size());
      shown_mask.emplace_back(m.begin(), m.begin() + static_cast<std::ptrdiff_t>(n));
      zv::MSKSTAT.I1 = zv::MSKSTAT.I2 = 0;  // the display applies the mask
      return zv::DisplayOutcome{};
    };
    zv::FLGST = zv::FlgState{};
    zv::FLGST.LFIRST = false;
    zv::ENSSTA = zv::EnsStaBlock{};
    zv::interp_services().GRDOPN = [](bool newopen, zv::GridStack& st, int& nx, int& ny, int& status) {
      zv::GRDOPN(newopen, nx, ny, nullptr, status);
      if (status == 0) st.fit(static_cast<std::size_t>(nx), static_cast<std::size_t>(ny));
    };
  }
  void TearDown() override {
    zv::g_exec_hooks.reset();
    zv::g_data_hooks.reset();
    zv::ENSSTA = zv::EnsStaBlock{};
    zv::MSKSTAT.I1 = zv::MSKSTAT.I2 = 0;
    zvtest::QdxFixture::reset_state();
    zv::runlog_close();
    InterpFixture::TearDown();
  }
  // Writes member file m (1-based; each its own run hour and inventory
  // folder) with the fields given and the latitude and longitude grids, and
  // opens it as the current file.
  void member_file(int m, std::vector<zv::qdxw::Field> fields) {
    zv::qdxw::FileLayout layout;
    layout.model = "SYNA";
    layout.ixs = 1;
    layout.ixe = gnx;
    layout.jys = 1;
    layout.jye = gny;
    layout.yr = 2023;
    layout.mo = 1;
    layout.da = 1;
    layout.hr = m;
    layout.gds = zv::qdxw::gds_latlon(gnx, gny, 30000, 250000, 1000, 3);
    const std::string name = "2301010" + std::to_string(m) + ".GFS";
    layout.data_path = dir.at("MODEL/" + name);
    layout.inv_dir = dir.at("MODEL/2023-01-01-0" + std::to_string(m));
    layout.inv_name = "GFS.INV";
    layout.grid_prefix = "GFS";
    zv::qdxw::Field lat{"ALAT", " SFC", 0, {}}, lon{"ALON", " SFC", 0, {}};
    for (int k = 0; k < gnx * gny; ++k) {
      lat.values.push_back(30.0f + static_cast<float>(k / gnx));
      lon.values.push_back(250.0f + static_cast<float>(k % gnx));
    }
    fields.insert(fields.begin(), {lat, lon});
    ASSERT_EQ(zv::qdxw::write(layout, fields), "");
    zv::CFILESTRING = "OPEN MODEL\\" + name;
    int nx = 0, ny = 0, status = 0;
    zv::GRDOPN(true, nx, ny, nullptr, status);
    // -1: opened, and the map window is set up again for its grid.
    ASSERT_TRUE(status == 0 || status == -1) << name << " " << status;
  }
  // Runs one line at 850 hPa, hour 0; answers the interpreter's status.
  int run_line(const std::string& line) {
    zv::GRIDHDR.LEVEL = " 850";
    zv::GRIDHDR.FHR = 0;
    std::string l = line;
    int nx = zv::GRIDHDR.NX, ny = zv::GRIDHDR.NY, st = 0;
    stack().fit(static_cast<std::size_t>(gnx), static_cast<std::size_t>(gny));
    zv::KELDMARA32(stack(), nx, ny, l, st);
    return st;
  }
};

}  // namespace shell2test
