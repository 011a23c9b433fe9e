// The numbered NCEP grids the observation converter analyses onto are the
// grids NCEP publishes (Office Note 388, table B, and the NCEP grid
// documentation): columns, rows, the first (south-west) point, the last
// (north-east) point and the mesh length at the true latitude.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/cstmap.h"
#include "common/gdsblk.h"
#include "convert/obsgrid.h"

namespace {

struct Published {
  int number;
  int nx, ny;
  double lat1, lon1;  // first point (degrees, east positive)
  double lat2, lon2;  // last point; lat2 > 90 when not checked
  double mesh_km;     // grid length (latitude step times 111.2 km for the latitude-longitude grids)
};

// Office Note 388 table B: grid 2 (2.5 degrees), 3 (1 degree), 4 (0.5
// degree) global latitude-longitude from 0E; grids 211, 212, 215 and 218 the
// Lambert conformal grids from 12.190N 133.459W, oriented along 95W, true
// at 25N, 81.2705, 40.63525, 20.317625 and 12.19058 km, the first three
// ending at 57.290N 49.385W.
constexpr Published kGrids[] = {
    {2, 144, 73, -90.0, 0.0, 90.0, -2.5, 2.5 * 111.2},
    {3, 360, 181, -90.0, 0.0, 90.0, -1.0, 111.2},
    {4, 720, 361, -90.0, 0.0, 90.0, -0.5, 0.5 * 111.2},
    {211, 93, 65, 12.190, -133.459, 57.290, -49.385, 81.2705},
    {212, 185, 129, 12.190, -133.459, 57.290, -49.385, 40.63525},
    {215, 369, 257, 12.190, -133.459, 57.290, -49.385, 20.317625},
    {218, 614, 428, 12.190, -133.459, 99.0, 0.0, 12.19058},
};

TEST(ObservationGrids, NumberedGridsAreThePublishedOnes) {
  for (const Published& p : kGrids) {
    SCOPED_TRACE("grid " + std::to_string(p.number));
    zv::obsgrid::Grid g;
    ASSERT_EQ(zv::obsgrid::nws_grid(p.number, g), "");
    EXPECT_EQ(g.nx, p.nx);
    EXPECT_EQ(g.ny, p.ny);
    ASSERT_EQ(g.lat.size(), static_cast<std::size_t>(p.nx) * static_cast<std::size_t>(p.ny));
    EXPECT_NEAR(g.lat.front(), p.lat1, 0.002);
    EXPECT_NEAR(g.lon.front(), p.lon1, 0.002);
    if (p.lat2 <= 90.0) {
      EXPECT_NEAR(g.lat.back(), p.lat2, 0.02);
      EXPECT_NEAR(g.lon.back(), p.lon2, 0.02);
    }
    EXPECT_NEAR(g.dx_km, p.mesh_km, 0.001);
    EXPECT_EQ(g.what, "NWS grid " + std::to_string(p.number));
  }
}

// Numbers outside the grids it takes are refused by name, and looking a grid
// up leaves the program's grid block as it was.
TEST(ObservationGrids, OtherNumbersAreRefusedAndTheGridBlockIsKept) {
  zv::GDSBLK.IGDS.fill(0);
  zv::GDSBLK.IGDS[0] = 77;
  for (const int n : {0, 1, 5, 206, 221, 999}) {
    zv::obsgrid::Grid g;
    EXPECT_EQ(zv::obsgrid::nws_grid(n, g),
              "NWS grid " + std::to_string(n) + " is not one OBS2QDX knows (2, 3, 4, 211, 212, 215, 218)");
  }
  zv::obsgrid::Grid g;
  ASSERT_EQ(zv::obsgrid::nws_grid(211, g), "");
  EXPECT_EQ(zv::GDSBLK.IGDS[0], 77);
  zv::GDSBLK.IGDS.fill(0);
}

// A custom polar stereographic grid (50 by 40 points 100 km apart, true at
// 60N about 105W, the first point 30N 125W) places its points, and the
// reports, where PROJ places them on the navigation's sphere (cs2cs
// +proj=stere +lat_0=90 +lat_ts=60 +lon_0=-105 +R=6371200): grid position
// (1, 1) on the first point, whatever the program's navigation switches.
TEST(ObservationGrids, ACustomPolarGridIsPlacedFromItsFirstPoint) {
  const bool keep_custom = zv::CSTMAP.LCSTMAP;
  for (const bool custom : {false, true}) {
    zv::CSTMAP.LCSTMAP = custom;
    zv::obsgrid::Grid g;
    g.kgds = {5, 50, 40, 30000, 235000, 8, 255000, 100000, 100000, 0, 64};
    g.nx = 50;
    g.ny = 40;
    ASSERT_EQ(zv::obsgrid::place(g), "");
    EXPECT_NEAR(g.lat.front(), 30.0, 1e-4);
    EXPECT_NEAR(g.lon.front(), -125.0, 1e-4);
    EXPECT_NEAR(g.lat.back(), 56.236493, 1e-4);
    EXPECT_NEAR(g.lon.back(), -59.974110, 1e-4);
    EXPECT_NEAR(g.lat[10 * 50 + 20], 40.656560, 1e-4);  // point (21, 11)
    EXPECT_NEAR(g.lon[10 * 50 + 20], -108.649654, 1e-4);
    const zv::obsgrid::GridMap map(g.kgds);
    double x = 0, y = 0;
    ASSERT_TRUE(map.to_grid(50, -95, x, y));
    EXPECT_NEAR(x, 31.990375, 1e-4);
    EXPECT_NEAR(y, 22.886259, 1e-4);
    EXPECT_FALSE(map.to_grid(70, -60, x, y));  // row 50.68 of 40
    EXPECT_FALSE(map.to_grid(-90, 0, x, y));   // the other pole
  }
  zv::CSTMAP.LCSTMAP = keep_custom;
}

}  // namespace
