#include "shell2_fixture.h"

#include <cmath>

#include "common/cfgset.h"
#include "common/cstmap.h"
#include "common/gdsblk.h"
#include "common/gridnav.h"
#include "plot/projections/usergrid.h"
#include "shell/cstmgrid.h"
#include "support/interp_trace.h"

using namespace zv;
using shell2test::InterpFixture;

namespace {

std::string grid_file(const Gds& g, int lat, int lon, int ext) {
  std::string s;
  char b[16];
  for (int v : g) {
    std::snprintf(b, sizeof b, "%10d\n", v);
    s += b;
  }
  for (int v : {lat, lon, ext}) {
    std::snprintf(b, sizeof b, "%10d\n", v);
    s += b;
  }
  return s;
}

TEST_F(InterpFixture, CstmgridFileSouthPole) {
  Gds g{};
  g[0] = 5;
  g[1] = 60;
  g[2] = 50;
  g[3] = -50000;
  g[4] = 250000;
  g[6] = 250000;
  g[7] = 60000;
  g[8] = 60000;
  g[9] = 128;
  g[11] = -60000;
  dir.write_text("USER/SOUTH.GRD", grid_file(g, -70000, -110000, 30000));
  int setqcn = 0;
  interp_services().SETQCN = [&](float, float, float, int&) { ++setqcn; };
  run("CSTMGRID SOUTH.GRD");
  EXPECT_TRUE(CSTMAP.LCSTMAP);
  EXPECT_EQ(CSTMAP.IGRIDSEL, 5);
  EXPECT_EQ(CSTMAP.NXCST, 60);  // the planes take the size of the description
  EXPECT_EQ(CSTMAP.NYCST, 50);
  EXPECT_FLOAT_EQ(GRIDNAV.TRULAT, -60.0f);
  EXPECT_FLOAT_EQ(GRIDNAV.GLONVT, 110.0f);  // 250000 is 110 W, west positive
  EXPECT_EQ(GRIDNAV.IMAX, 60);
  EXPECT_EQ(GRIDNAV.IPJTYP.view(), "NPST");
  EXPECT_FLOAT_EQ(CSTMAP.FLATCNT, -70.0f);
  EXPECT_EQ(setqcn, 1);
  EXPECT_TRUE(groups.empty());
}

TEST_F(InterpFixture, CstmgridMissingFile) {
  CSTMAP.LCSTMAP = false;
  run("CSTMGRID MISSING.GRD");
  EXPECT_FALSE(CSTMAP.LCSTMAP);
  ASSERT_FALSE(interp_trace().textline.empty());
  EXPECT_EQ(interp_trace().textline.back(), "ERROR - UNABLE TO FIND MISSING.GRD");
  run("CSTMGRID ../../etc/X.GRD");
  EXPECT_EQ(interp_trace().textline.back(), "ERROR - UNABLE TO FIND ../../ETC/X.GRD");
}

TEST_F(InterpFixture, CstmgridCentreNpstSouth) {
  run("CSTMGRID -70.0 -110.0 30.0 NPST");
  EXPECT_EQ(CSTMAP.IGRIDSEL, 5);
  // the description holds what the user-grid routine answers
  float lon = -110;
  int nx = 0, ny = 0, lat1 = 0, lon1 = 0, dx = 0, iproj = 0;
  USERGRIDNPSTCALC(-70, lon, 30, nx, ny, lat1, lon1, dx, iproj);
  const Gds& us = GDSBLK.IGDSUS;
  EXPECT_EQ(us[0], 5);
  EXPECT_EQ(us[1], 50);
  EXPECT_EQ(us[2], 50);
  EXPECT_EQ(us[3], lat1);
  EXPECT_EQ(us[4], lon1);
  EXPECT_EQ(us[5], 8);
  // orientation: a southern description's orientation meridian runs down
  // the grid from the pole (NCEP's grid 28), so the centre meridian, which
  // runs up the map from the South Pole, is named half a turn round
  EXPECT_EQ(us[6], 70000);
  EXPECT_EQ(us[7], dx);
  EXPECT_EQ(us[8], dx);
  EXPECT_EQ(us[9], 128);
  EXPECT_EQ(us[10], 64);
  EXPECT_EQ(GDSBLK.IGDS, us);
  EXPECT_FLOAT_EQ(GRIDNAV.TRULAT, -60.0f);
  EXPECT_FLOAT_EQ(GRIDNAV.GLONVT, -70.0f);
  EXPECT_EQ(CMAPTYPE.view(), "NPST");
  // 20 degrees from the pole with an extent of 30: the pole is on the map
  EXPECT_GT(GRIDNAV.GPOLEI, 1.0f);
  EXPECT_LT(GRIDNAV.GPOLEI, 50.0f);
  EXPECT_GT(GRIDNAV.GPOLEJ, 1.0f);
  EXPECT_LT(GRIDNAV.GPOLEJ, 50.0f);
}

TEST_F(InterpFixture, CstmgridCentreNorthAndLambert) {
  run("CSTMGRID 40.0 -100.0 25.0 NPST");
  EXPECT_FLOAT_EQ(GRIDNAV.TRULAT, 60.0f);
  EXPECT_FLOAT_EQ(GRIDNAV.GLONVT, 100.0f);
  EXPECT_GT(GRIDNAV.GPOLEJ, 50.0f);  // the pole lies north of the grid
  run("CSTMGRID 40.0 -100.0 25.0 35.0 NLCC");
  EXPECT_EQ(CSTMAP.IGRIDSEL, 3);
  EXPECT_EQ(GDSBLK.IGDS[0], 3);
  EXPECT_FLOAT_EQ(CSTMAP.FLATTANCONE, 35.0f);
  EXPECT_FLOAT_EQ(GRIDNAV.TRULAT, 35.0f);
  EXPECT_LT(GRIDNAV.ALAT11, 40.0f);
  EXPECT_GT(GRIDNAV.ALON11, 100.0f);  // the first point is west of the centre
  EXPECT_EQ(GDSBLK.IGDS[5], 8);
  EXPECT_EQ(GDSBLK.IGDS[6], 260000);  // the centre longitude, brought into 0..360
  EXPECT_EQ(GDSBLK.IGDS[10], 64);
  EXPECT_EQ(GDSBLK.IGDS[11], 35000);
  EXPECT_EQ(GDSBLK.IGDS[12], 35000);
  run("CSTMGRID 40.0 -100.0 25.0 LTLN");
  EXPECT_EQ(GDSBLK.IGDS[0], 0);
  EXPECT_EQ(GRIDNAV.IPJTYP.view(), "LTLN");
  // 1.5 times the extent north and east of the centre, half that south and
  // west, a fiftieth of it between points
  const int want[11] = {0, 50, 50, 77500, 241250, 128, 21250, 297500, 750, 750, 0};
  for (int k = 0; k < 11; ++k) EXPECT_EQ(GDSBLK.IGDS[k], want[k]) << k;
  EXPECT_EQ(ICSTLON, 242250);
}

TEST_F(InterpFixture, CstmgridLambertTangentZeroAndPoleCentre) {
  run("CSTMGRID 40.0 -100.0 25.0 0.0 NLCC");
  EXPECT_FLOAT_EQ(CSTMAP.FLATTANCONE, 40.0f);  // a flat cone cannot be navigated
  EXPECT_EQ(GDSBLK.IGDS[11], 40000);
  run("CSTMGRID -40.0 -100.0 25.0 30.0 NLCC");
  EXPECT_FLOAT_EQ(CSTMAP.FLATTANCONE, -30.0f);  // the tangent takes the centre's side
  EXPECT_EQ(GDSBLK.IGDS[9], 128);
  EXPECT_EQ(GDSBLK.IGDS[11], -30000);
  run("CSTMGRID 90.0 -100.0 20.0 NPST");
  EXPECT_EQ(GDSBLK.IGDS[0], 5);
  EXPECT_GT(GDSBLK.IGDS[7], 10000);  // a real mesh
  EXPECT_GT(GRIDNAV.GPOLEI, 1.0f);
  EXPECT_LT(GRIDNAV.GPOLEI, 50.0f);
}

TEST_F(InterpFixture, CstmgridRestore) {
  GDSBLK.IGDSSV = {};
  GDSBLK.IGDSSV[0] = 3;
  GDSBLK.IGDSSV[1] = 93;
  GDSBLK.IGDSSV[2] = 65;
  CSTMAP.LCSTMAP = true;
  run("CSTMGRID 9999");
  EXPECT_FALSE(CSTMAP.LCSTMAP);
  EXPECT_EQ(GRIDNAV.IMAX, 93);
  EXPECT_EQ(GRIDNAV.JMAX, 65);
  int setqcn = 0;
  interp_services().SETQCN = [&](float, float, float, int&) { ++setqcn; };
  run("CSTMGRID");
  EXPECT_EQ(setqcn, 1);
}

TEST_F(InterpFixture, CstmgridMacroFirstLine) {
  dir.write_text("MACROS/CG.CMD", "# custom\nCSTMGRID 40.0 -100.0 25.0 LTLN\nTEMP\n");
  run("CG.");
  EXPECT_EQ(CSTMAP.NXCST, 50);  // the size of the description
  EXPECT_TRUE(CSTMAP.LCSTMAP);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0], "TEMP");
  dir.write_text("MACROS/CM.CMD", "CSTMGRID NOPE.GRD\nTEMP\n");
  groups.clear();
  run("CM.");
  EXPECT_TRUE(groups.empty());
  EXPECT_EQ(macro_state().flag, 0);
}

TEST_F(InterpFixture, BaseMap) {
  dir.write_text("MAPFIL/EUROPE.MAP", "x");
  run("BSMP EUROPE");
  EXPECT_EQ(MAPDEF.CMAPFIL.trimmed(), "MAPFIL\\EUROPE.MAP");
  EXPECT_EQ(MAPDEF.CMAPNAM.trimmed(), "EUROPE");
  events = {{3, 101, 1, ""}};
  run("BSMP");  // blank answer: unchanged
  EXPECT_EQ(MAPDEF.CMAPNAM.trimmed(), "EUROPE");
  MAPDEF.CMAPFIL = "MAPFIL\\WORLD.MAP";
  MAPDEF.CMAPNAM = "WORLD";
}

TEST_F(InterpFixture, BaseMapNameStaysInMapFolder) {
  MAPDEF.CMAPFIL = "MAPFIL\\WORLD.MAP";  // the map in force, whatever ran before
  MAPDEF.CMAPNAM = "WORLD";
  dir.write_text("MAPFIL/X.MAP", "x");
  dir.write_text("X.MAP", "x");
  run("BSMP ..\\X");
  EXPECT_EQ(MAPDEF.CMAPNAM.trimmed(), "WORLD");
  bool reported = false;
  for (const auto& t : interp_trace().textline) reported = reported || t == "ERROR OPENMAPFIL\\..\\X.MAP";
  EXPECT_TRUE(reported);
}

}  // namespace
