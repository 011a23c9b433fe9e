// Map window set-up on the sample grid (NCEP grid 211, Lambert conformal
// 93 x 65), sub-area and thinning, INITMAP.CRD, the zoom macro, saved map
// windows.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "common/cmdstate.h"
#include "common/cstmap.h"
#include "common/cfgset.h"
#include "common/endian.h"
#include "common/gridhdr.h"
#include "common/gridnav.h"
#include "common/hooks_map.h"
#include "common/mapctr.h"
#include "common/mapwin.h"
#include "common/navflags.h"
#include "common/scrprm.h"
#include "common/sectdef.h"
#include "map_fixture.h"
#include "plot/map/mapcache.h"
#include "plot/map/mapnav.h"
#include "plot/map/mapsave.h"
#include "plot/map/mapwin.h"
#include "plot/projections/geodesy.h"
#include "support/progdir.h"

using namespace zv;

namespace {

// The map code works on global blocks, so the fixture loads the sample grid before each test and
// puts back the hooks and the map cache after it. The pd member outlives TearDown, since members
// are destroyed with the fixture object.
class MapWindow : public ::testing::Test {
 protected:
  void SetUp() override { zvtest::sample_grid_211(); }
  void TearDown() override {
    // A hook left in the global would answer the prompts of the next test run in the same process.
    g_map_hooks.reset();
    reset_map_cache();
  }
  zvtest::ProgDir pd;
};

TEST_F(MapWindow, SampleGridNavigation) {
  float x, y;
  // Longitudes count positive to the west, and grid positions start at 1, so the south-west corner
  // of the grid is (1, 1) and not (0, 0).
  mapnav::to_grid(12.19f, 133.459f, x, y);
  EXPECT_NEAR(x, 1, 0.01);
  EXPECT_NEAR(y, 1, 0.01);
  double ex, ey;
  zvtest::lambert_211(40, 100, ex, ey);
  mapnav::to_grid(40, 100, x, y);
  EXPECT_NEAR(x, ex, 0.05);
  EXPECT_NEAR(y, ey, 0.05);
}

TEST_F(MapWindow, CentreAndExtentGiveTheWindow) {
  int st = 0;
  SETQCN(40, 100, 20, st);
  // 13.5 degrees north and 10 south of the centre along 95 W, 1.33 times the
  // row span wide
  double xi, yj, x0, y0, xn, yn, xs, ys;
  zvtest::lambert_211(40, 100, xi, yj);
  zvtest::lambert_211(40, 95, x0, y0);
  zvtest::lambert_211(53.5, 95, xn, yn);
  zvtest::lambert_211(30, 95, xs, ys);
  // The row offsets are taken along 95 W, the meridian that runs straight up this grid, and then
  // applied to the centre's own row. Half the width is half the row span times 1.33.
  const double hw = (yn - ys) * 0.5 * 1.33;
  EXPECT_FLOAT_EQ(MAPCTR.FLAT, 40);
  EXPECT_FLOAT_EQ(MAPCTR.FLON, 100);
  EXPECT_FLOAT_EQ(MAPCTR.BLOWUP, 20);
  EXPECT_NEAR(MAPWIN.XLLFT, xi - hw, 0.05);
  EXPECT_NEAR(MAPWIN.XURHT, xi + hw, 0.05);
  EXPECT_NEAR(MAPWIN.YLLFT, yj + ys - y0, 0.05);
  EXPECT_NEAR(MAPWIN.YURHT, yj + yn - y0, 0.05);
  EXPECT_EQ(MAPWIN.IXWST, static_cast<int>(MAPWIN.XLLFT));
  // The whole-number bounds must enclose the window: the low side truncates and the high side
  // rounds up. A right edge of 62.2 gives 63, while exactly 62 stays 62.
  EXPECT_EQ(MAPWIN.IXEST, static_cast<int>(MAPWIN.XURHT + 0.99999));
  EXPECT_EQ(MAPWIN.IYSTH, static_cast<int>(MAPWIN.YLLFT));
  EXPECT_EQ(MAPWIN.IYNTH, static_cast<int>(MAPWIN.YURHT + 0.99999));
  EXPECT_EQ(accepted_centre()[0], 40);
  // INITMAP.CRD is rewritten with the centre
  std::vector<float> v;
  char flag = ' ';
  IN2RL(pd.read_text("INITMAP.CRD"), 3, v, flag);
  ASSERT_EQ(flag, '0');
  EXPECT_FLOAT_EQ(v[0], 40);
  EXPECT_FLOAT_EQ(v[1], 100);
  EXPECT_FLOAT_EQ(v[2], 20);
}

TEST_F(MapWindow, KeepCodeRestoresTheWindowWithoutRewritingInitmap) {
  int st = 0;
  SETQCN(40, 100, 20, st);
  // This is a copy of the block, so the later SETQCN calls cannot change the values compared at
  // the end.
  const MapWinBlock first = MAPWIN;
  std::filesystem::remove(pd.at("INITMAP.CRD"));
  SETQCN(30, 90, 10, st);
  EXPECT_FLOAT_EQ(MAPCTR.FLAT, 30);
  // The second row shows that the code is matched after rounding: 990.4 and 989.6 both count as
  // 990.
  const float keeps[2][3] = {{990, 990, 990}, {990.4f, 989.6f, 990}};
  for (const auto& a : keeps) {
    // Removed before each call, because a file left by an earlier SETQCN would hide whether the
    // keep code had written one.
    std::filesystem::remove(pd.at("INITMAP.CRD"));
    SETQCN(a[0], a[1], a[2], st);
    EXPECT_FLOAT_EQ(MAPCTR.FLAT, 30);
    EXPECT_FLOAT_EQ(MAPCTR.BLOWUP, 10);
    EXPECT_FALSE(std::filesystem::exists(pd.at("INITMAP.CRD")));
  }
  SETQCN(40, 100, 20, st);
  SETQCN(990, 990, 990, st);
  EXPECT_FLOAT_EQ(MAPWIN.XLLFT, first.XLLFT);
  EXPECT_FLOAT_EQ(MAPWIN.YURHT, first.YURHT);
  EXPECT_EQ(MAPWIN.IXEST, first.IXEST);
}

TEST_F(MapWindow, InitmapFileCentresTheWindow) {
  int st = 0;
  pd.write_text("INITMAP.CRD", "40, 100, 20\n");
  // A latitude of 999 takes all three values from INITMAP.CRD. The zeros passed for longitude and
  // extent are not used, as the 100 and 20 below show.
  SETQCN(999, 0, 0, st);
  EXPECT_FLOAT_EQ(MAPCTR.FLAT, 40);
  EXPECT_FLOAT_EQ(MAPCTR.FLON, 100);
  EXPECT_FLOAT_EQ(MAPCTR.BLOWUP, 20);
  // off the grid: the whole grid around the grid centre
  pd.write_text("INITMAP.CRD", "-40 100 20\n");
  SETQCN(999, 0, 0, st);
  // MAPCTR holds the extent worked out for the whole grid, while the accepted centre keeps the 0
  // that asks for it.
  EXPECT_GT(MAPCTR.BLOWUP, 40);
  EXPECT_EQ(accepted_centre()[2], 0);
  // missing file: zero extent, whole grid
  std::filesystem::remove(pd.at("INITMAP.CRD"));
  SETQCN(999, 0, 0, st);
  EXPECT_GT(MAPCTR.BLOWUP, 40);
}

TEST_F(MapWindow, PromptWithoutAnAnswerLeavesTheWindow) {
  int st = 0;
  SETQCN(40, 100, 20, st);
  int asked = 0;
  g_map_hooks.getcommand = [&](std::string& t, int& s) {
    ++asked;
    t.clear();
    s = 0;
  };
  // Latitude 95 is out of range and brings up the prompt. An empty answer ends the request after
  // one question, and the earlier centre stays.
  SETQCN(95, 100, 20, st);
  EXPECT_EQ(asked, 1);
  EXPECT_FLOAT_EQ(MAPCTR.FLAT, 40);
  g_map_hooks.getcommand = [&](std::string& t, int& s) {
    t = "35 90 15";
    s = 0;
  };
  // The answer replaces all three values, so the extent becomes 15 and not the 20 passed in.
  SETQCN(95, 100, 20, st);
  EXPECT_FLOAT_EQ(MAPCTR.FLAT, 35);
  EXPECT_FLOAT_EQ(MAPCTR.BLOWUP, 15);
}

TEST_F(MapWindow, BudgetAndThinning) {
  EXPECT_EQ(point_budget(640, 480, false), 5000);
  // A quarter of the 640 x 480 = 307200 pixels is 76800, which the full-grid flag allows in place
  // of 5000.
  EXPECT_EQ(point_budget(640, 480, true), 76800);
  SCRPRM.W = 640;
  SCRPRM.H = 480;
  int st = 0;
  // the whole grid: 93 x 65 = 6045 points are above 5000, factor 2 gives
  // 47 x 33
  SETQCN(0, 0, 0, st);
  EXPECT_EQ(GRDSUB.ISBSKP, 2);
  EXPECT_EQ(GRDSUB.IXSQ, 1);
  EXPECT_EQ(GRDSUB.IXEQ, 93);
  EXPECT_EQ(GRDSUB.JYSQ, 1);
  EXPECT_EQ(GRDSUB.JYEQ, 65);
  EXPECT_EQ(GRIDHDR.NX, 47);
  EXPECT_EQ(GRIDHDR.NY, 33);
  EXPECT_EQ(GRIDNAV.IMAX, 47);
  // The mesh length must grow with the factor, or the thinned grid would cover half the distance:
  // 46 steps of double length span the same 92 intervals.
  EXPECT_FLOAT_EQ(GRIDNAV.GMESHL, 81.2705f * 2);
  // full grid lifts the budget
  LFULG = true;
  SETQCN(0, 0, 0, st);
  EXPECT_EQ(GRDSUB.ISBSKP, 1);
  EXPECT_EQ(GRIDHDR.NX, 93);
  // Cleared here because TearDown does not do it, and the next window has to fit the ordinary
  // budget.
  LFULG = false;
  // a 20-degree window fits at full resolution
  SETQCN(40, 100, 20, st);
  EXPECT_EQ(GRDSUB.ISBSKP, 1);
  EXPECT_EQ(GRIDHDR.IXS, MAPWIN.IXWST);
  // a requested factor of 200 starts at 64; the factor applies once
  DSPSETM.ITHIN = 200;
  // SUBSET works on the window left by the last SETQCN, so the thinning can be tried again without
  // setting the centre.
  SUBSET();
  EXPECT_EQ(GRDSUB.ISBSKP, 64);
  EXPECT_EQ(DSPSETM.ITHIN, 0);
  // a factor below 1 is automatic
  DSPSETM.ITHIN = -3;
  SUBSET();
  EXPECT_EQ(GRDSUB.ISBSKP, 1);
  // a 16-point budget thins by 8 or more
  SCRPRM.W = 8;
  SCRPRM.H = 8;
  SUBSET();
  const int f = GRDSUB.ISBSKP;
  // Both ends are inclusive, hence the added 1: columns 1 to 93 at factor 8 give 92 / 8 + 1 = 12
  // points.
  const int fx = (GRDSUB.IXEQ - GRDSUB.IXSQ) / f + 1, fy = (GRDSUB.JYEQ - GRDSUB.JYSQ) / f + 1;
  EXPECT_LE(fx * fy, 16);
  // The first column must lie on the thinning steps counted from column 1, such as 1, 9, 17 for a
  // factor of 8.
  EXPECT_EQ((GRDSUB.IXSQ - 1) % f, 0);
}

TEST_F(MapWindow, TimeAndCrossSectionWindows) {
  SCRPRM.W = 640;
  SCRPRM.H = 480;
  int st = 0;
  SETQCN(40, 100, 20, st);
  SECTDEF.ITIMST = 2;
  SECTDEF.TLAT = 40;
  SECTDEF.TLON = 100;
  SUBSET();
  EXPECT_EQ(GRIDHDR.NX, 8);
  EXPECT_EQ(GRIDHDR.NY, 8);
  EXPECT_GT(SUBWIN.XLLFT, 1e30f);
  SECTDEF.ITIMST = 1;
  SECTDEF.ICRSST = 11;  // larger thinned dimension at most 30
  SECTDEF.XLAT1 = 30;
  SECTDEF.XLON1 = 120;
  SECTDEF.XLAT2 = 45;
  SECTDEF.XLON2 = 75;
  SUBSET();
  EXPECT_LE(std::max(GRIDHDR.NX, GRIDHDR.NY), 30);
  // Factor 2 brings a span of up to 60 points within the limit, as 59 / 2 + 1 = 30 in whole
  // numbers.
  EXPECT_EQ(GRDSUB.ISBSKP, 2);
}

TEST_F(MapWindow, ZoomMacro) {
  MAPCTR = {40, 100, 20};
  std::string cmd;
  ADJMAP(cmd, 2);
  EXPECT_EQ(cmd.size(), 555u);
  EXPECT_EQ(cmd.substr(0, 6), "0000. ");
  EXPECT_EQ(pd.read_text("MACROS/0000.CMD"),
            "LOOP\r\nAREA  40.00  100.00  10.00\r\nEMAP\r\nENDL\r\n");
  struct C {
    float lat, lon, ext;
    int button;
    const char* line;
  };
  // Button 1 widens the extent and 2 narrows it, 3 and 4 move the centre west and east, 5 and 6
  // north and south, and 9 changes nothing. The step depends on the extent: button 2 takes 5 from
  // 12 but 1.5 from 4. Latitude stops at 90.
  const C cases[] = {
      {40, 100, 12, 2, "AREA  40.00  100.00   7.00"},
      {40, 100, 4, 2, "AREA  40.00  100.00   2.50"},
      {40, 100, 1, 2, "AREA  40.00  100.00   0.50"},  // never zero or negative
      {88, 100, 30, 5, "AREA  90.00  100.00  30.00"},
      {40, 100, 60, 1, "AREA  40.00  100.00  85.00"},
      {40, 100, 45, 3, "AREA  40.00  120.00  45.00"},
      {40, 100, 35, 4, "AREA  40.00   85.00  35.00"},
      {40, 100, 7, 6, "AREA  37.50  100.00   7.00"},
      {40, 100, 7, 9, "AREA  40.00  100.00   7.00"},
  };
  for (const C& c : cases) {
    // ADJMAP starts from MAPCTR, so setting it before each call keeps the cases independent.
    MAPCTR = {c.lat, c.lon, c.ext};
    ADJMAP(cmd, c.button);
    EXPECT_EQ(pd.read_text("MACROS/0000.CMD"),
              std::string("LOOP\r\n") + c.line + "\r\nEMAP\r\nENDL\r\n")
        << c.button << " " << c.ext;
  }
}

TEST_F(MapWindow, SavedMapWindows) {
  pd.write_text("QCONTEMP.OUT", "outline");
  pd.write_text("QCONLTLN.OUT", "graticule");
  MAPCTR = {40, 190, 20};
  MAPDEF.CMAPNAM = "WORLD";
  LSDMAP(0);  // new index: slot 2
  EXPECT_EQ(pd.read_text("MAPFIL/QCONTEMP.001"), "outline");
  EXPECT_EQ(pd.read_text("MAPFIL/QCONLTLN.001"), "graticule");
  auto idx = pd.read_bytes("MAPFIL/MAP.IDX");
  // Records are 36 bytes and slot n starts at (n - 1) * 36, so slot 2 is at 36 and slot 3 at 72.
  // The size must hold before the reads below, which go through raw pointers.
  ASSERT_EQ(idx.size(), 72u);
  EXPECT_FLOAT_EQ(le::get_f32(idx.data() + 36), 40);
  // 190 west is stored as 190 - 360 = -170.
  EXPECT_FLOAT_EQ(le::get_f32(idx.data() + 40), -170);  // folded
  EXPECT_EQ(std::string(reinterpret_cast<char*>(idx.data()) + 36 + 12, 4), "NLCC");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(idx.data()) + 36 + 20, 8), "WORLD   ");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(idx.data()) + 36 + 28, 3), "001");
  // the same window again writes nothing
  LSDMAP(0);
  EXPECT_EQ(pd.read_bytes("MAPFIL/MAP.IDX").size(), 72u);
  MAPCTR = {30, 90, 10};
  LSDMAP(0);  // slot 3, code 002
  EXPECT_EQ(pd.read_text("MAPFIL/QCONTEMP.002"), "outline");
  // Starts at -1 so that the 0 checked below can come only from DELMAP.
  int st = -1;
  DELMAP(3, st);
  EXPECT_EQ(st, 0);
  EXPECT_FALSE(std::filesystem::exists(pd.at("MAPFIL/QCONTEMP.002")));
  EXPECT_TRUE(std::filesystem::exists(pd.at("MAPFIL/QCONTEMP.001")));
  idx = pd.read_bytes("MAPFIL/MAP.IDX");
  // Deleting keeps the record in the index and marks it free with 9999.99 as its latitude, so the
  // slots after it would not move.
  EXPECT_FLOAT_EQ(le::get_f32(idx.data() + 72), 9999.99f);
  MAPCTR = {20, 80, 10};
  LSDMAP(0);  // the freed slot 3 again
  EXPECT_EQ(pd.read_text("MAPFIL/QCONTEMP.002"), "outline");
  idx = pd.read_bytes("MAPFIL/MAP.IDX");
  EXPECT_FLOAT_EQ(le::get_f32(idx.data() + 72), 20);
  EXPECT_EQ(slot_code(1), "000");
  // The file code is the slot number less one, in three digits.
  EXPECT_EQ(slot_code(12), "011");
}

TEST_F(MapWindow, NoGridYetDoesNotFail) {
  // start-up sets up the map before any file is open
  GRIDNAV = GridNavBlock{};
  // Only the projection type is set; the rest of the block keeps its defaults. The calls below
  // then go through an explicit centre, the INITMAP.CRD code and the keep code.
  GRIDNAV.IPJTYP = "NPST";
  int st = 0;
  SETQCN(40, 100, 20, st);
  SETQCN(999, 999, 999, st);
  SETQCN(990, 990, 990, st);
  SUBSET();
  // The factor is used as a divisor for the grid size, so it must be at least 1 even without a
  // grid.
  EXPECT_GE(GRDSUB.ISBSKP, 1);
}

}  // namespace
