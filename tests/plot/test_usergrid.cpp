// User-grid corners and increments for the three user-map projections.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/cstmap.h"
#include "common/navflags.h"
#include "common/runlog.h"
#include "plot/projections/geodesy.h"
#include "plot/projections/usergrid.h"
#include "support/progdir.h"

using namespace zv;

namespace {
class UserGrid : public ::testing::Test {
 protected:
  void SetUp() override { ICSTLON = 0; }
  void TearDown() override {
    ICSTLON = 0;
    g_trace = false;
  }
};

TEST_F(UserGrid, LatitudeLongitude) {
  struct Case {
    float lat, lon, ext;
    float lon_back;
    int n, w, s, e, inc, cst;
  };
  const Case cases[] = {
      {40, -100, 20, 260, 70000, 245000, 25000, 290000, 600, 246000},
      {80, 10, 20, 10, 90000, -5000, 65000, 40000, 600, -4000},   // capped north
      {-80, 10, 20, 10, -50000, -5000, -90000, 40000, 600, -4000}, // capped south
      {0, 0, 10, 0, 15000, -7500, -7500, 15000, 300, -6500},
  };
  for (const Case& c : cases) {
    float lon = c.lon;
    int n = 0, w = 0, s = 0, e = 0, d1 = 0, d2 = 0;
    USERGRIDLTLNCALC(c.lat, lon, c.ext, n, w, s, e, d1, d2);
    EXPECT_FLOAT_EQ(lon, c.lon_back);
    EXPECT_EQ(n, c.n) << c.lat;
    EXPECT_EQ(w, c.w) << c.lat;
    EXPECT_EQ(s, c.s) << c.lat;
    EXPECT_EQ(e, c.e) << c.lat;
    EXPECT_EQ(d1, c.inc);
    EXPECT_EQ(d2, c.inc);
    EXPECT_EQ(ICSTLON, c.cst);
  }
}

TEST_F(UserGrid, PolarStereographicNorthAndSouth) {
  float lon = -100;
  int nx = 0, ny = 0, lat1 = 0, lon1 = 0, dx = 0, iproj = -1;
  USERGRIDNPSTCALC(45, lon, 20, nx, ny, lat1, lon1, dx, iproj);
  EXPECT_EQ(nx, 50);
  EXPECT_EQ(ny, 50);
  EXPECT_EQ(iproj, 0);
  EXPECT_NEAR(lat1, 32930, 15);
  EXPECT_NEAR(lon1, 243537, 15);
  EXPECT_NEAR(dx, 73851, 40);
  float c1a, c1o, c2a, c2o, span, dxkm;
  GRIDCORNERS(45, -100, 20, c1a, c1o, c2a, c2o, span);
  EXPECT_NEAR(span, 32.93, 0.02);
  GRIDINCREMENTPS(45, -100, 20, 60, span, dxkm);
  // by hand: edge latitude 25, chord of 32.93 degrees at radius 6425 km,
  // /49 * 2.866 / 2.423 * 1.2 = 105.52 km, and the factor 0.7 of that row
  EXPECT_NEAR(dxkm, 105.52 * 0.7, 0.1);

  lon = 100;
  USERGRIDNPSTCALC(-45, lon, 20, nx, ny, lat1, lon1, dx, iproj);
  EXPECT_EQ(iproj, 128);
  EXPECT_NEAR(lat1, -34260, 15);
  EXPECT_NEAR(lon1, 850, 15);
  // the same span and edge latitude as in the north, with the factor 1.35
  EXPECT_NEAR(dx, 105520 * 1.35, 150);
}

TEST_F(UserGrid, PolarStereographicFactorsFollowTheTable) {
  // The same latitude, extent and span in both hemispheres differ only in
  // the factor (|T| = 60 in both), so the ratio of the increments is the
  // ratio of the two factors.
  struct Case {
    float a, f, north, south;
  };
  const Case cases[] = {
      {35, 15, 0.7f, 1.56f},  {35, 60, 1.0f, 1.08f},  {45, 20, 0.7f, 1.35f},
      {45, 35, 0.7f, 1.08f},  {55, 45, 0.8f, 0.81f},  {65, 15, 0.56f, 1.04f},
      {65, 45, 0.64f, 0.8f},  {75, 25, 0.56f, 0.81f}, {75, 65, 0.72f, 0.81f},
      {85, 20, 0.56f, 0.9f},  {40, 15, 1.0f, 1.17f},  {35, 19, 1.0f, 1.2f},
  };
  for (const Case& c : cases) {
    float dn = 0, ds = 0;
    GRIDINCREMENTPS(c.a, 0, c.f, 60, 30, dn);
    GRIDINCREMENTPS(-c.a, 0, c.f, -60, 30, ds);
    EXPECT_NEAR(ds / dn, c.south / c.north, 1e-4) << c.a << " " << c.f;
  }
}

TEST_F(UserGrid, PolarStereographicLongitudesAndPoles) {
  float lon = 200;
  int nx, ny, lat1, lon1, dx, iproj;
  USERGRIDNPSTCALC(0, lon, 20, nx, ny, lat1, lon1, dx, iproj);
  EXPECT_FLOAT_EQ(lon, -160);
  EXPECT_EQ(iproj, 128);  // latitude 0: south, true latitude -60
  lon = 560;
  USERGRIDNPSTCALC(50, lon, 20, nx, ny, lat1, lon1, dx, iproj);
  EXPECT_FLOAT_EQ(lon, -160);
  // centred on a pole: taken just off it, so the grid has a size
  for (float pole : {90.0f, -90.0f}) {
    lon = -100;
    USERGRIDNPSTCALC(pole, lon, 20, nx, ny, lat1, lon1, dx, iproj);
    EXPECT_EQ(iproj, pole > 0 ? 0 : 128);
    EXPECT_GT(dx, 10000) << pole;
    EXPECT_LT(dx, 1000000) << pole;
    float l2 = -100;
    int n2, m2, la2, lo2, dx2, ip2;
    USERGRIDNPSTCALC(pole > 0 ? 89.99f : -89.99f, l2, 20, n2, m2, la2, lo2, dx2, ip2);
    EXPECT_EQ(lat1, la2);
    EXPECT_EQ(dx, dx2);
  }
  // the corners of a pole-centred map as the routine itself places them
  float c1a, c1o, c2a, c2o, span = 5;
  GRIDCORNERS(90, 10, 20, c1a, c1o, c2a, c2o, span);
  EXPECT_EQ(span, 0.0f);
  EXPECT_FLOAT_EQ(c1o, 370 + 45);
  EXPECT_FLOAT_EQ(c2o, 135 - 370);
}

TEST_F(UserGrid, LambertConformal) {
  float lon = -100, t = 30;
  int lat1, lon1, dx, iproj;
  USERGRIDNLCCCALC(40, lon, 20, t, lat1, lon1, dx, iproj);
  EXPECT_FLOAT_EQ(lon, 260);
  EXPECT_EQ(iproj, 0);
  EXPECT_FLOAT_EQ(t, 30);
  // independent: 20 degrees of arc south, then 20 west
  float p1a, p1o, p2a, p2o;
  GCIRCLE(40, 260, 180, 20 * 111198.4f, p1a, p1o);
  GCIRCLE(p1a, p1o, 270, 20 * 111198.4f, p2a, p2o);
  EXPECT_NEAR(lat1 / 1000.0, p2a, 0.002);
  EXPECT_NEAR(lon1 / 1000.0, p2o, 0.002);
  EXPECT_NEAR(p2a, 18.8, 0.5);
  // increment: a fiftieth of the distance measure (1.5 times the arc)
  // between the points 20 degrees of arc west and east of the tangent
  // latitude on the centre meridian, which lie on one great circle
  EXPECT_NEAR(dx, 2 * 20 * 111198.4 * 1.5 / 50, 2);
  struct Case {
    float lat, t, back;
    int iproj;
  };
  const Case cases[] = {{40, -30, 30, 0}, {-40, 30, -30, 128}, {0, 30, 30, 128}, {0, -30, -30, 128}};
  for (const Case& c : cases) {
    float l = 10, tt = c.t;
    USERGRIDNLCCCALC(c.lat, l, 10, tt, lat1, lon1, dx, iproj);
    EXPECT_FLOAT_EQ(tt, c.back) << c.lat;
    EXPECT_EQ(iproj, c.iproj) << c.lat;
  }
  lon = -10;
  t = 30;
  USERGRIDNLCCCALC(40, lon, 20, t, lat1, lon1, dx, iproj);
  EXPECT_FLOAT_EQ(lon, 350);
  EXPECT_GE(lon1, 0);
}

TEST_F(UserGrid, BoundaryOverThePole) {
  struct Case {
    float lat, lon, ext, reach, tol;
  };
  const Case cases[] = {{80, 0, 15, 180, 0.01f}, {50, 0, 15, 0, 0.01f}, {-80, 30, 15, 180, 0.01f},
                        {-50, 30, 15, 0, 0.01f}, {75, 0, 14.9f, 0, 0.01f}};
  for (const Case& c : cases) {
    float r = -1;
    CHECKNLCCNSBNDRY(c.lat, c.lon, c.ext, r);
    EXPECT_NEAR(r, c.reach, c.tol) << c.lat;
  }
}

TEST_F(UserGrid, TraceLines) {
  zvtest::ProgDir pd;
  ASSERT_TRUE(runlog_open(pd.at("ZORVANTIX.LOG")));
  g_trace = true;
  float lon = -100, t = 30, r = 0;
  int a, b, c, d, e, f, g, h;
  USERGRIDLTLNCALC(40, lon, 20, a, b, c, d, e, f);
  USERGRIDNPSTCALC(40, lon, 20, a, b, c, d, e, f);
  USERGRIDNLCCCALC(40, lon, 20, t, a, b, g, h);
  CHECKNLCCNSBNDRY(40, lon, 20, r);
  g_trace = false;
  runlog_close();
  const std::string log = pd.read_text("ZORVANTIX.LOG");
  for (const char* s : {" USERGRIDLTLNCALC start -  40 -100 20", " USERGRIDLTLNCALC end",
                        " USERGRIDNPSTCALC start ", " USERGRIDNPSTCALC end", " GRIDCORNERS start ",
                        " GRIDCORNERS end ", " GRIDINCREMENTPS start ", " GRIDINCREMENTPS END ",
                        " USERGRIDNLCCCALC start - ", " USERGRIDNLCCCALC end",
                        " CHECKNLCCNSBNDRY start - ", " CHECKNLCCNSBNDRY end "})
    EXPECT_NE(log.find(s), std::string::npos) << s;
}

}  // namespace
