#include "shell2_fixture.h"

#include <cmath>

#include "common/cfgset.h"
#include "common/cstmap.h"
#include "common/gdsblk.h"
#include "common/gridnav.h"
#include "shell/cstmgrid.h"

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

}  // namespace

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
  EXPECT_EQ(CSTMAP.NXCST, 50);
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
  EXPECT_EQ(GDSBLK.IGDSUS[9], 128);
  EXPECT_EQ(GDSBLK.IGDS[6], 250000);
  EXPECT_FLOAT_EQ(GRIDNAV.TRULAT, -60.0f);
  EXPECT_FLOAT_EQ(GRIDNAV.GLONVT, 110.0f);
  EXPECT_EQ(CMAPTYPE.view(), "NPST");
  // the centre sits half-way across the grid: pole column at the middle
  EXPECT_NEAR(GRIDNAV.GPOLEI, 25.5f, 0.01f);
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
  run("CSTMGRID 40.0 -100.0 25.0 LTLN");
  EXPECT_EQ(GDSBLK.IGDS[0], 0);
  EXPECT_EQ(GRIDNAV.IPJTYP.view(), "LTLN");
  EXPECT_NEAR(GDSBLK.IGDS[3], 27500, 1);
  EXPECT_NEAR(GDSBLK.IGDS[6], 52500, 1);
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
  EXPECT_EQ(CSTMAP.NXCST, 100);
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
