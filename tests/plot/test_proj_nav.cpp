// Grid navigation and map entries: published grids, external references
// (generated once with cs2cs from Debian proj-bin), edge cases.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "common/cstmap.h"
#include "common/gdsblk.h"
#include "common/gridhdr.h"
#include "common/gridnav.h"
#include "common/navflags.h"
#include "plot/projections/gdswiz.h"
#include "plot/projections/geodesy.h"
#include "plot/projections/w3fb.h"
#include "common/runlog.h"
#include "support/progdir.h"
#include "support/missing.h"

using namespace zv;

namespace {

class ProjNav : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  static void reset() {
    GDSBLK = GdsBlock{};
    CSTMAP = CstMapBlock{};
    GRIDHDR = GridHdrBlock{};
    GRIDNAV = GridNavBlock{};
    GRDSUB = GrdSubBlock{};
    IPOLORG = 0;
    CTCALC = false;
    LINTGRB = LIPOLAT = LNAVDBG = false;
    WAFSFLG = 0;
  }
};

Gds gds(std::initializer_list<int> first) {
  Gds k{};
  int i = 0;
  for (int v : first) k[i++] = v;
  return k;
}

// NCEP grid 212: Lambert 185x129, LoV 95W, tangent 25N, Dx 40.63525 km.
Gds grid212() { return gds({3, 185, 129, 12190, -133459, 8, 265000, 40635, 0, 0, 64, 25000, 25000}); }
// Polar stereographic grids 5, 207, 213 (spherical earth, true at 60N).
Gds grid5() { return gds({5, 53, 57, 7647, 226557, 8, 255000, 190500, 190500, 0, 64}); }
Gds grid207() { return gds({5, 49, 35, 42085, 184359, 8, 210000, 95250, 95250, 0, 64}); }
Gds grid213() { return gds({5, 129, 85, 7838, 218972, 8, 255000, 95250, 95250, 0, 64}); }

struct LL {
  float lat, lonw;  // west-positive
  float x, y;
};

// ---------------------------------------------------------------- Lambert
TEST_F(ProjNav, Grid212CornersThroughLambertEntries) {
  const LL c[] = {{12.190f, 133.459f, 1, 1},
                  {54.536f, 152.856f, 1, 129},
                  {57.290f, 49.385f, 185, 129},
                  {14.335f, 65.091f, 185, 1}};
  for (const LL& p : c) {
    float lon = p.lonw, x = 0, y = 0;
    W3FBC4(p.lat, lon, 12.19f, 133.459f, 40.63525f, 95.0f, 25.0f, x, y);
    EXPECT_NEAR(x, p.x, 0.01) << p.lat;
    EXPECT_NEAR(y, p.y, 0.01) << p.lat;
    float la = 0, lo = 0;
    int ierr = 7;
    W3FBC5(p.x, p.y, 12.19f, 133.459f, 40.63525f, 95.0f, 25.0f, la, lo, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_NEAR(la, p.lat, 0.005);
    EXPECT_NEAR(lo, p.lonw, 0.005);
  }
}

TEST_F(ProjNav, Grid212CornersThroughGdswiz) {
  Gds k = grid212();
  float x[4] = {1, 1, 185, 185}, y[4] = {1, 129, 129, 1}, lon[4], lat[4], cr[4], sr[4];
  int nret = -1;
  GDSWIZ(k, 1, 4, NAV_FILL, x, y, lon, lat, nret, 1, cr, sr);
  EXPECT_EQ(nret, 4);
  const float wlat[4] = {12.190f, 54.536f, 57.290f, 14.335f};
  const float wlon[4] = {133.459f, 152.856f, 49.385f, 65.091f};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(lat[i], wlat[i], 0.005);
    EXPECT_NEAR(lon[i], wlon[i], 0.005);  // west-positive, as the Lambert entry gives it
  }
  // Earth to grid takes east-positive longitudes.
  float ex[4], ey[4], elon[4], elat[4];
  for (int i = 0; i < 4; ++i) {
    elon[i] = -wlon[i];
    elat[i] = wlat[i];
  }
  GDSWIZ(k, -1, 4, NAV_FILL, ex, ey, elon, elat, nret, 0, cr, sr);
  EXPECT_EQ(nret, 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(ex[i], x[i], 0.01);
    EXPECT_NEAR(ey[i], y[i], 0.01);
    EXPECT_GE(elon[i], 0.0f);  // stored back west-positive in 0..360
  }
  // Far outside the grid: fill value, not counted.
  float fx = 0, fy = 0, flon = 10, flat = -40;
  GDSWIZ(k, -1, 1, NAV_FILL, &fx, &fy, &flon, &flat, nret, 0, cr, sr);
  EXPECT_EQ(nret, 0);
  EXPECT_EQ(fx, NAV_FILL);
}

// Points inside grid 212 where PROJ places them (cs2cs +proj=lcc
// +lat_1=25 +lat_2=25 +lon_0=-95 +R=6371200, the grid's first point at
// column and row 1, 40635 m apart): earth to grid and back.
TEST_F(ProjNav, Grid212PointsAsProjPlacesThem) {
  const struct {
    float lat, lon;  // degrees north, east
    float i, j;
  } pts[] = {{39.74f, -104.99f, 83.2511f, 63.0976f},
             {25.77f, -80.19f, 141.4291f, 25.5909f},
             {47.61f, -122.33f, 50.4193f, 90.6500f},
             {55.0f, -60.0f, 168.7705f, 116.2313f}};
  for (const auto& p : pts) {
    Gds k = grid212();
    float x = 0, y = 0, lon = p.lon, lat = p.lat, cr = 0, sr = 0;
    int nret = 0;
    GDSWIZ(k, -1, 1, NAV_FILL, &x, &y, &lon, &lat, nret, 0, &cr, &sr);
    ASSERT_EQ(nret, 1) << p.lat;
    EXPECT_NEAR(x, p.i, 2e-3) << p.lat;
    EXPECT_NEAR(y, p.j, 2e-3) << p.lat;
    k = grid212();
    float xi = p.i, yj = p.j, rlon = 0, rlat = 0;
    GDSWIZ(k, 1, 1, NAV_FILL, &xi, &yj, &rlon, &rlat, nret, 0, &cr, &sr);
    ASSERT_EQ(nret, 1) << p.lat;
    EXPECT_NEAR(rlat, p.lat, 1e-4) << p.lat;
    EXPECT_NEAR(-rlon, p.lon, 1e-4) << p.lat;  // west-positive
  }
}

TEST_F(ProjNav, LambertRotationOnOrientationIsIdentity) {
  Gds k = grid212();
  float x = 0, y = 0, lon = -95, lat = 40, c = 0, s = 0;
  int nret = 0;
  GDSWIZ(k, -1, 1, NAV_FILL, &x, &y, &lon, &lat, nret, 1, &c, &s);
  EXPECT_EQ(nret, 1);
  EXPECT_NEAR(c, 1.0, 1e-6);
  EXPECT_NEAR(s, 0.0, 1e-6);
}

TEST_F(ProjNav, LambertWritesBackNegativeLongitude) {
  float lon = -30, x = 0, y = 0, x2 = 0, y2 = 0;
  W3FB04(45, lon, 40.63525f, 95, 12.19f, 133.459f, 25, "NLCC", x, y);
  EXPECT_FLOAT_EQ(lon, 330.0f);
  float lon2 = 330;
  W3FB04(45, lon2, 40.63525f, 95, 12.19f, 133.459f, 25, "NLCC", x2, y2);
  EXPECT_FLOAT_EQ(x, x2);
  EXPECT_FLOAT_EQ(y, y2);
}

TEST_F(ProjNav, LambertSouthernHemisphereMirrorsAndRoundTrips) {
  // Mirror in latitude and in longitude about the orientation.
  float ln = 100, ls = 90, xn, yn, xs, ys;
  W3FBC4(40, ln, 20, 120, 60, 95, 30, xn, yn);
  W3FBC4(-40, ls, -20, 70, 60, 95, -30, xs, ys);
  EXPECT_NEAR(xs, -xn, 1e-3);
  EXPECT_NEAR(ys, -yn, 1e-3);
  float la, lo;
  int ierr;
  W3FBC5(xs, ys, -20, 70, 60, 95, -30, la, lo, ierr);
  EXPECT_NEAR(la, -40, 1e-3);
  EXPECT_NEAR(lo, 90, 1e-3);
}

TEST_F(ProjNav, LambertPolePositionGivesPole) {
  // Find the pole: the point at latitude 90.
  float lon = 95, px, py;
  W3FBC4(90, lon, 12.19f, 133.459f, 40.63525f, 95, 25, px, py);
  float la, lo;
  int ierr;
  W3FBC5(px, py, 12.19f, 133.459f, 40.63525f, 95, 25, la, lo, ierr);
  EXPECT_NEAR(la, 90, 1e-3);
  EXPECT_NEAR(lo, 95, 1e-3);
  W3FBC4(-90, lon, -12.19f, 133.459f, 40.63525f, 95, -25, px, py);
  W3FBC5(px, py, -12.19f, 133.459f, 40.63525f, 95, -25, la, lo, ierr);
  EXPECT_NEAR(la, -90, 1e-3);
}

// ---------------------------------------------------------------- polar stereographic
TEST_F(ProjNav, PolePositionsOfPublishedGridsMatchGetpole) {
  struct G {
    int num;
    Gds k;
  };
  const G grids[] = {{5, grid5()}, {207, grid207()}, {213, grid213()}};
  for (const G& g : grids) {
    float xp = 0, yp = 0, tp_i = -1, tp_j = -1;
    int nret = 5;
    GDSWIZ05QDX(g.k, 0, 0, xp, yp, nret, nullptr, nullptr);
    GETPOLE(g.num, tp_i, tp_j);
    EXPECT_NEAR(xp, tp_i, 0.05) << g.num;
    EXPECT_NEAR(yp, tp_j, 0.05) << g.num;
    EXPECT_EQ(nret, 0);
  }
}

TEST_F(ProjNav, Gdswiz05QdxOtherTypeGivesZeroPole) {
  Gds k = grid212();
  float xp = 3, yp = 3, lon[2] = {1, 1}, lat[2] = {1, 1};
  int nret = 7;
  GDSWIZ05QDX(k, 0, 2, xp, yp, nret, lon, lat);
  EXPECT_EQ(xp, 0);
  EXPECT_EQ(yp, 0);
  EXPECT_EQ(lon[1], 9999);
  EXPECT_EQ(nret, 7);
}

TEST_F(ProjNav, SphericalPsPoleAndFirstPoint) {
  Gds k = grid5();
  float xp, yp;
  int n0;
  GDSWIZ05QDX(k, 0, 0, xp, yp, n0, nullptr, nullptr);
  // LCSTMAP clear: first point comes back relative to the pole.
  float x = 0, y = 0, lon = 226.557f, lat = 7.647f, c, s;
  int nret = 0;
  GDSWIZ05(k, -1, 1, NAV_FILL, &x, &y, &lon, &lat, nret, 0, &c, &s);
  EXPECT_EQ(nret, 1);
  EXPECT_NEAR(x, 1 - xp, 1e-3);
  EXPECT_NEAR(y, 1 - yp, 1e-3);
  CSTMAP.LCSTMAP = true;
  GDSWIZ05(k, -1, 1, NAV_FILL, &x, &y, &lon, &lat, nret, 0, &c, &s);
  EXPECT_NEAR(x, 1, 1e-3);
  EXPECT_NEAR(y, 1, 1e-3);
  // grid to earth at the pole (grid coordinates while LCSTMAP is set)
  x = xp;
  y = yp;
  GDSWIZ05(k, 1, 1, NAV_FILL, &x, &y, &lon, &lat, nret, 0, &c, &s);
  EXPECT_FLOAT_EQ(lat, 90);
  EXPECT_FLOAT_EQ(lon, 0);
  // back and forth at a grid point
  x = 10;
  y = 20;
  GDSWIZ05(k, 1, 1, NAV_FILL, &x, &y, &lon, &lat, nret, 0, &c, &s);
  float x2, y2;
  GDSWIZ05(k, -1, 1, NAV_FILL, &x2, &y2, &lon, &lat, nret, 0, &c, &s);
  EXPECT_NEAR(x2, 10, 1e-3);
  EXPECT_NEAR(y2, 20, 1e-3);
}

TEST_F(ProjNav, SphericalPsPoleOriginAndSouthPole) {
  Gds k = grid5();
  float x = 0, y = 0, lon, lat, c, s;
  int nret;
  GDSWIZ05(k, 1, 1, NAV_FILL, &x, &y, &lon, &lat, nret, 0, &c, &s);  // pole-relative input
  EXPECT_FLOAT_EQ(lat, 90);
  EXPECT_FLOAT_EQ(lon, 0);
  Gds ks = gds({5, 53, 57, -7647, 226557, 8, 255000, 190500, 190500, 128, 64});
  x = 0;
  y = 0;
  GDSWIZ05(ks, 1, 1, NAV_FILL, &x, &y, &lon, &lat, nret, 0, &c, &s);
  EXPECT_FLOAT_EQ(lat, -90);
  EXPECT_FLOAT_EQ(lon, 180);
  // south round trip
  CSTMAP.LCSTMAP = true;
  float xx = 0, yy = 0, lo = 40, la = -50;
  GDSWIZ05(ks, -1, 1, NAV_FILL, &xx, &yy, &lo, &la, nret, 0, &c, &s);
  GDSWIZ05(ks, 1, 1, NAV_FILL, &xx, &yy, &lo, &la, nret, 0, &c, &s);
  EXPECT_NEAR(la, -50, 1e-3);
  EXPECT_NEAR(lo, 40, 1e-3);
}

TEST_F(ProjNav, SphericalPsSectionCalcDoublesInput) {
  Gds k = grid5();
  CSTMAP.LCSTMAP = true;
  CTCALC = true;
  float x = 5, y = 6, lon, lat, c, s;
  int nret;
  GDSWIZ05(k, 1, 1, NAV_FILL, &x, &y, &lon, &lat, nret, 0, &c, &s);
  EXPECT_FLOAT_EQ(x, 10);
  EXPECT_FLOAT_EQ(y, 12);
}

// A WGS 84 polar stereographic description, 25 km mesh, pole near (300, 300).
Gds ellip_north() { return gds({5, 600, 600, 0, 0, 8 + 64, 255000, 25000, 25000, 0, 64}); }
// Orientation 180: a southern description's orientation runs down the grid
// from the pole, PROJ's lon_0 (0 below) up from it.
Gds ellip_south() { return gds({5, 600, 600, 0, 0, 8 + 64, 180000, 25000, 25000, 128, 64}); }
// First point 299 cells west and south of the pole: read it from a copy
// whose first point is the pole and whose axes are reversed.
void place_pole(Gds& k, bool south) {
  Gds tmp = k;
  tmp[3] = south ? -90000 : 90000;
  tmp[4] = k[6];
  tmp[10] = 128;
  float x = 300, y = 300, lon, lat, c, s;
  int nret;
  GDSWIZ05(tmp, 1, 1, NAV_FILL, &x, &y, &lon, &lat, nret, 0, &c, &s);
  k[3] = static_cast<int>(std::lround(lat * 1000));
  k[4] = static_cast<int>(std::lround(lon * 1000));
}
// The pole in grid coordinates of k.
void pole_of(Gds& k, bool south, float& px, float& py) {
  float lon = 0, lat = south ? -90.0f : 90.0f, c, s;
  int nret;
  GDSWIZ05(k, -1, 1, NAV_FILL, &px, &py, &lon, &lat, nret, 0, &c, &s);
}

TEST_F(ProjNav, EllipsoidalPsAgreesWithCs2cs) {
  // cs2cs +proj=longlat +ellps=WGS84 +to +proj=stere +lat_0=90 +lat_ts=60
  //       +lon_0=-105 +ellps=WGS84  (and lat_0=-90 lat_ts=-60 lon_0=0)
  struct R {
    bool south;
    float lon, lat;
    double e, n;
  };
  const R ref[] = {{false, -105, 60, 0.0, -3197104.5869},
                   {false, -80, 45, 2086474.1464, -4474458.2464},
                   {false, -150, 30, -4859159.9343, -4859159.9343},
                   {false, 10, 70, 1907718.2069, 889583.6095},
                   {false, 75, 50, 0.0, 4339885.5658},
                   {true, 30, -70, 1052467.0726, 1822926.4430},
                   {true, -120, -60, -2768773.7908, -1598552.2935},
                   {true, 170, -45, 857304.2532, -4862014.0250}};
  for (const R& r : ref) {
    Gds k = r.south ? ellip_south() : ellip_north();
    place_pole(k, r.south);
    float px, py;
    pole_of(k, r.south, px, py);
    EXPECT_NEAR(px, 300, 0.01);
    EXPECT_NEAR(py, 300, 0.01);
    float lon = r.lon, lat = r.lat, x, y, c, s;
    int nret;
    GDSWIZ05(k, -1, 1, NAV_FILL, &x, &y, &lon, &lat, nret, 0, &c, &s);
    ASSERT_EQ(nret, 1) << r.lat;
    // with the pole at the origin the coordinates are metres / mesh
    IPOLORG = 1;
    float ox, oy;
    lon = r.lon;
    lat = r.lat;
    GDSWIZ05(k, -1, 1, NAV_FILL, &ox, &oy, &lon, &lat, nret, 0, &c, &s);
    IPOLORG = 0;
    ASSERT_EQ(nret, 1);
    EXPECT_NEAR(ox * 25000.0, r.e, 1.0) << r.lat << " " << r.lon;
    EXPECT_NEAR(oy * 25000.0, r.n, 1.0) << r.lat << " " << r.lon;
    EXPECT_NEAR(ox, x - px, 1e-4);
    EXPECT_NEAR(oy, y - py, 1e-4);
    float glon, glat;
    GDSWIZ05(k, 1, 1, NAV_FILL, &x, &y, &glon, &glat, nret, 0, &c, &s);
    EXPECT_NEAR(glat, r.lat, 1e-4);
    EXPECT_NEAR(std::remainder(glon - r.lon, 360.0), 0.0, 1e-4);
  }
}

TEST_F(ProjNav, EllipsoidalPsNearPoleRowGivesOrientationPlus90) {
  Gds k = ellip_north();
  place_pole(k, false);
  float px, py;
  pole_of(k, false, px, py);
  float x = px + 10, y = py + 0.005f, lon, lat, c, s;
  int nret;
  GDSWIZ05(k, 1, 1, NAV_FILL, &x, &y, &lon, &lat, nret, 0, &c, &s);
  EXPECT_FLOAT_EQ(lon, 255 + 90);
  x = px - 10;
  GDSWIZ05(k, 1, 1, NAV_FILL, &x, &y, &lon, &lat, nret, 0, &c, &s);
  EXPECT_FLOAT_EQ(lon, 255 - 90);
}

TEST_F(ProjNav, EllipsoidalPsMapEntryWithPoleOriginKeepsWholeGrid) {
  // W3FBA4 puts the pole at the origin; points left of and below the pole
  // still convert (the bounds test uses the grid's own pole).
  Gds k = ellip_north();
  place_pole(k, false);
  GDSBLK.IGDS = k;
  float x = 0, y = 0;
  W3FBA4(40, 120, 0, 0, 0, x, y);  // 120 W: west of the 105 W orientation
  EXPECT_LT(x, 0);
  EXPECT_LT(y, 0);
  EXPECT_EQ(IPOLORG, 0);
  float la, lo;
  W3FBA5(x, y, 0, 0, 0, la, lo);
  EXPECT_NEAR(la, 40, 1e-4);
  EXPECT_NEAR(lo, 120, 1e-4);
  EXPECT_EQ(IPOLORG, 1);
}

// ---------------------------------------------------------------- Mercator
TEST_F(ProjNav, MercatorAgreesWithCs2cs) {
  // cs2cs +proj=longlat +R=6371200 +to +proj=merc +R=6371200 +lat_ts=20 +lon_0=0
  struct R {
    float lon, lat;
    double e, n;
  };
  const R ref[] = {{-100, 30, -10449233.2183, 3288679.2013},
                   {-60, 55, -6269539.9310, 6910367.2132},
                   {-20, -10, -2089846.6437, -1050269.1137}};
  // first point (-10, 230 E), 1 degree columns, 20 km rows true at 20 N
  Gds k = gds({1, 121, 500, -10000, 230000, 0, 0, 350000, 20000, 0, 64, 0, 20000});
  const double e1 = -13584003.1838, n1 = -1050269.1137;
  const double m_per_deg = 6371200.0 * std::cos(20 * M_PI / 180) * M_PI / 180;
  for (const R& r : ref) {
    float x, y, lon = r.lon, lat = r.lat, c, s;
    int nret;
    GDSWIZ(k, -1, 1, NAV_FILL, &x, &y, &lon, &lat, nret, 0, &c, &s);
    ASSERT_EQ(nret, 1);
    EXPECT_NEAR(e1 + (x - 1) * m_per_deg, r.e, 1.0);
    EXPECT_NEAR(n1 + (y - 1) * 20000.0, r.n, 1.0);
    float lo, la;
    GDSWIZ(k, 1, 1, NAV_FILL, &x, &y, &lo, &la, nret, 0, &c, &s);
    EXPECT_NEAR(la, r.lat, 1e-4);
    EXPECT_NEAR(std::remainder(lo - r.lon, 360.0), 0, 1e-4);
    // the map entry (longitudes west positive) gives the same position,
    // zero-based: plus the pole position 1 it is the grid column and row
    float lonw = -r.lon, mx = 0, my = 0;
    GDSBLK.IGDS = k;
    W3FB04(r.lat, lonw, 0, 0, 0, 0, 0, "MERC", mx, my);
    EXPECT_NEAR(e1 + mx * m_per_deg, r.e, 1.0);
    EXPECT_NEAR(n1 + my * 20000.0, r.n, 1.0);
  }
}

// The map entry over a lattice against PROJ run now (skipped without cs2cs).
TEST_F(ProjNav, MercatorMapEntryAgreesWithCs2csOnALattice) {
  if (std::system("command -v cs2cs >/dev/null 2>&1") != 0) ZV_SKIP_MISSING() << "cs2cs (proj-bin) not installed";
  zvtest::ProgDir pd;
  std::vector<std::pair<float, float>> pts;  // lon east, lat
  std::string in;
  // Within 52 degrees of the equator: further poleward the navigation's
  // single-precision degree factor moves points by a metre or more.
  for (float lat = -8; lat <= 52; lat += 6.5f)
    for (float lon = -128; lon <= -12; lon += 11.5f) {
      pts.emplace_back(lon, lat);
      in += std::to_string(lon) + " " + std::to_string(lat) + "\n";
    }
  pd.write_text("pts.txt", in);
  const std::string cmd = "cs2cs +proj=longlat +R=6371200 +to +proj=merc +R=6371200 +lat_ts=20 +lon_0=0 -f %.4f < " +
                          pd.at("pts.txt");
  FILE* f = popen(cmd.c_str(), "r");
  ASSERT_NE(f, nullptr);
  GDSBLK.IGDS = gds({1, 121, 500, -10000, 230000, 0, 0, 350000, 20000, 0, 64, 0, 20000});
  const double e1 = -13584003.1838, n1 = -1050269.1137;  // first point (-10, 130 W)
  const double dx = 6371200.0 * std::cos(20 * M_PI / 180) * M_PI / 180;
  std::size_t k = 0;
  double e = 0, n = 0, z = 0;
  while (k < pts.size() && std::fscanf(f, "%lf %lf %lf", &e, &n, &z) == 3) {
    float lonw = -pts[k].first, x = 0, y = 0;
    W3FB04(pts[k].second, lonw, 0, 0, 0, 0, 0, "MERC", x, y);
    EXPECT_NEAR(e1 + x * dx, e, 1.0) << pts[k].first << " " << pts[k].second;
    EXPECT_NEAR(n1 + y * 20000.0, n, 1.0) << pts[k].first << " " << pts[k].second;
    ++k;
  }
  pclose(f);
  EXPECT_EQ(k, pts.size());
}

TEST_F(ProjNav, MercatorMapEntryRoundTripsAndIgnoresCustomMap) {
  // W3FB05(W3FB04(p)) = p over a lattice: outlines, stations and fronts land
  // where the fields are.
  GDSBLK.IGDS = gds({1, 121, 500, -10000, 230000, 0, 0, 350000, 20000, 0, 64, 0, 20000});
  CSTMAP.LCSTMAP = true;  // IGDSUS is all zero: would convert nothing
  for (float lat = -8; lat <= 70; lat += 6.5f)
    for (float lonw = 10; lonw <= 128; lonw += 9.25f) {  // west-positive, 130 W .. 10 W
      float lon = lonw, x = 0, y = 0;
      W3FB04(lat, lon, 0, 0, 0, 0, 0, "MERC", x, y);
      float la = 0, lo = 0;
      W3FB05(x, y, 0, 0, 0, 0, 0, "MERC", la, lo);
      EXPECT_NEAR(la, lat, 1e-4) << lat << " " << lonw;
      EXPECT_NEAR(std::remainder(lo - lonw, 360.0), 0, 1e-4) << lat << " " << lonw;
    }
}

// ---------------------------------------------------------------- dispatch
TEST_F(ProjNav, DispatchCodes) {
  GDSBLK.IGDS = grid5();
  float lon = 100;
  float xb = 1, yb = 2, xn = 3, yn = 4;
  W3FB04(50, lon, 0, 0, 0, 0, 0, "    ", xb, yb);
  W3FB04(50, lon, 0, 0, 0, 0, 0, "NPST", xn, yn);
  EXPECT_EQ(xb, xn);
  EXPECT_EQ(yb, yn);
  for (const char* code : {"npst", "XXXX", "LCC "}) {
    float x = 7, y = 8, la = 9, lo = 10;
    W3FB04(50, lon, 0, 0, 0, 0, 0, code, x, y);
    W3FB05(1, 1, 0, 0, 0, 0, 0, code, la, lo);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 8);
    EXPECT_EQ(la, 9);
    EXPECT_EQ(lo, 10);
  }
  // NPST map-to-earth leaves the pole origin set; GDSWIZ clears it.
  float la, lo;
  W3FB05(xb, yb, 0, 0, 0, 0, 0, "NPST", la, lo);
  EXPECT_NEAR(la, 50, 1e-3);
  EXPECT_NEAR(lo, 100, 1e-3);
  EXPECT_EQ(IPOLORG, 1);
  float x = 1, y = 1, elon, elat, c, s;
  int nret;
  GDSWIZ(GDSBLK.IGDS, 1, 1, NAV_FILL, &x, &y, &elon, &elat, nret, 0, &c, &s);
  EXPECT_EQ(IPOLORG, 0);
}

TEST_F(ProjNav, CustomMapSwitchSelectsUserGrid) {
  GDSBLK.IGDS = grid5();
  GDSBLK.IGDSUS = grid213();
  float lon = 100, x1, y1, x2, y2;
  W3FB04(50, lon, 0, 0, 0, 0, 0, "NPST", x1, y1);
  CSTMAP.LCSTMAP = true;
  W3FB04(50, lon, 0, 0, 0, 0, 0, "NPST", x2, y2);
  // grid 213 has half the mesh of grid 5
  EXPECT_NEAR(x2, 2 * x1, 1e-3);
  EXPECT_NEAR(y2, 2 * y1, 1e-3);
}

// ---------------------------------------------------------------- latitude-longitude
Gds ltln5deg() { return gds({0, 72, 37, -90000, 0, 128, -90000, 355000, 5000, 5000}); }

TEST_F(ProjNav, LatLonFxmaxFoldAndElement11) {
  Gds k = ltln5deg();
  k[10] = 64;
  float x = 1, y = 0, lon, lat, c, s;
  int nret;
  GDSWIZ00(k, 1, 1, NAV_FILL, &x, &y, &lon, &lat, nret, 0, &c, &s);
  EXPECT_EQ(k[10], 0);
  EXPECT_FLOAT_EQ(lon, 5);
  EXPECT_FLOAT_EQ(lat, -90);
  float bx, by;
  GDSWIZ00(k, -1, 1, NAV_FILL, &bx, &by, &lon, &lat, nret, 0, &c, &s);
  EXPECT_NEAR(bx, 1, 1e-5);
  // the first longitude: x = 72 exceeds FXMAX/1.5 and folds by the whole
  // turn of 72 columns to 0, the first column; a point between the first
  // two columns stays between them, and one west of the first column lies
  // west of it (below 0), at its distance
  float l0 = 0, la0 = 0;
  GDSWIZ00(k, -1, 1, NAV_FILL, &bx, &by, &l0, &la0, nret, 0, &c, &s);
  EXPECT_NEAR(bx, 0, 1e-4);
  EXPECT_NEAR(by, 18, 1e-4);
  EXPECT_EQ(nret, 1);
  for (const auto& [l, want] : {std::pair{2.5f, 0.5f}, std::pair{4.0f, 0.8f}, std::pair{-2.5f, -0.5f}, std::pair{-5.0f, -1.0f}}) {
    float lw = l, lt = 0;
    GDSWIZ00(k, -1, 1, NAV_FILL, &bx, &by, &lw, &lt, nret, 0, &c, &s);
    EXPECT_NEAR(bx, want, 1e-4) << l;
  }
}

TEST_F(ProjNav, LatLonWafsKindAndEcmModel) {
  Gds k = ltln5deg();
  k[99] = 1;
  k[7] = -35000;  // SWLON 35: longitudes above 30 lose 360
  float x, y, lon = -40, lat = 0, c, s;
  int nret;
  GDSWIZ00(k, -1, 1, NAV_FILL, &x, &y, &lon, &lat, nret, 0, &c, &s);
  EXPECT_FLOAT_EQ(lon, 40 - 360);  // negated, then folded, both written back
  GRIDHDR.IMODEL = "ECMW";
  float lon2 = 10, x2;
  GDSWIZ00(k, -1, 1, NAV_FILL, &x2, &y, &lon2, &lat, nret, 0, &c, &s);
  EXPECT_FLOAT_EQ(lon2, 10);  // kind 0: not negated
  EXPECT_NEAR(x2, 2, 1e-5);
}

TEST_F(ProjNav, LatLonMapEntryWafsLongitudeSign) {
  GDSBLK.IGDS = ltln5deg();
  float la, lo;
  W3FBB5(2, 0, 0, 0, 0, la, lo);
  EXPECT_FLOAT_EQ(lo, -10);
  WAFSFLG = 1;
  W3FBB5(2, 0, 0, 0, 0, la, lo);
  EXPECT_FLOAT_EQ(lo, 10);
}

// ---------------------------------------------------------------- dispatcher
TEST_F(ProjNav, OptionZeroScanOrder) {
  Gds k = gds({0, 3, 2, 0, 0, 128, 0, 10000, 1000, 1000});
  float x[7], y[7], lon[7], lat[7], c[7], s[7];
  int nret = 0;
  GDSWIZ(k, 0, 7, NAV_FILL, x, y, lon, lat, nret, 0, c, s);
  const float ex[] = {1, 2, 3, 1, 2, 3}, ey[] = {1, 1, 1, 2, 2, 2};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(x[i], ex[i]);
    EXPECT_EQ(y[i], ey[i]);
  }
  EXPECT_EQ(x[6], NAV_FILL);
  k[10] = 32;
  GDSWIZ(k, 0, 6, NAV_FILL, x, y, lon, lat, nret, 0, c, s);
  const float fx[] = {1, 1, 2, 2, 3, 3}, fy[] = {1, 2, 1, 2, 1, 2};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(x[i], fx[i]);
    EXPECT_EQ(y[i], fy[i]);
  }
}

TEST_F(ProjNav, UnknownTypeFills) {
  Gds k = gds({201, 3, 2});
  float x[2] = {1, 2}, y[2] = {1, 2}, lon[2] = {5, 5}, lat[2] = {5, 5}, c[2], s[2];
  int nret = 42;
  GDSWIZ(k, 1, 2, -1, x, y, lon, lat, nret, 0, c, s);
  EXPECT_EQ(lon[0], -1);
  EXPECT_EQ(x[0], 1);
  EXPECT_EQ(nret, 42);
  GDSWIZ(k, -1, 2, -1, x, y, lon, lat, nret, 0, c, s);
  EXPECT_EQ(x[1], -1);
  // a type routine given another type: GDSWIZ05 zeroes the count
  Gds k5 = grid212();
  GDSWIZ05(k5, 1, 2, -1, x, y, lon, lat, nret, 0, c, s);
  EXPECT_EQ(nret, 0);
}

// ---------------------------------------------------------------- Gaussian
TEST_F(ProjNav, SplatGaussianMatchesAbramowitzStegun) {
  double s[3], w[3];
  SPLAT(4, 1, s, w);
  EXPECT_DOUBLE_EQ(s[0], 0);
  EXPECT_DOUBLE_EQ(w[0], 2);
  SPLAT(4, 2, s, w);
  EXPECT_NEAR(s[0], 0.577350269189626, 1e-12);
  EXPECT_NEAR(s[1], -0.577350269189626, 1e-12);
  EXPECT_NEAR(w[0], 1.0, 1e-12);
  SPLAT(4, 3, s, w);
  EXPECT_NEAR(s[0], 0.774596669241483, 1e-12);
  EXPECT_NEAR(s[1], 0.0, 1e-15);
  EXPECT_NEAR(w[0], 5.0 / 9, 1e-12);
  EXPECT_NEAR(w[1], 8.0 / 9, 1e-12);
  EXPECT_NEAR(w[2], 5.0 / 9, 1e-12);
}

TEST_F(ProjNav, SplatGaussianT62WeightsSumToTwo) {
  std::vector<double> s(94), w(94);
  SPLAT(4, 94, s.data(), w.data());
  double sum = 0;
  for (double v : w) sum += v;
  EXPECT_NEAR(sum, 2.0, 1e-10);
  EXPECT_NEAR(std::asin(s[0]) * 180 / M_PI, 88.542, 1e-3);  // first T62 latitude
}

TEST_F(ProjNav, SplatEquallySpaced) {
  double s[3], w[3];
  SPLAT(0, 3, s, w);
  EXPECT_NEAR(s[0], 1, 1e-12);
  EXPECT_NEAR(s[1], 0, 1e-12);
  EXPECT_NEAR(w[0], 1.0 / 3, 1e-12);
  EXPECT_NEAR(w[1], 4.0 / 3, 1e-12);
  std::vector<double> s2(10), w2(10);
  SPLAT(256, 10, s2.data(), w2.data());
  double sum = 0;
  for (double v : w2) sum += v;
  EXPECT_NEAR(sum, 2.0, 1e-10);
  EXPECT_NEAR(s2[0], std::cos(M_PI / 20), 1e-12);
}

TEST_F(ProjNav, GaussianGridRoundTripAndTooManyLatitudes) {
  // T62 Gaussian grid 192 x 94, first latitude 88.542 N
  Gds k = gds({4, 192, 94, 88542, 0, 128, -88542, 358125, 0, 47, 0});
  float x = 10, y = 30, lon, lat, c, s;
  int nret;
  GDSWIZ(k, 1, 1, NAV_FILL, &x, &y, &lon, &lat, nret, 0, &c, &s);
  EXPECT_EQ(nret, 1);
  EXPECT_NEAR(lon, 9 * 1.875, 1e-4);
  float x2, y2;
  GDSWIZ(k, -1, 1, NAV_FILL, &x2, &y2, &lon, &lat, nret, 0, &c, &s);
  EXPECT_NEAR(x2, 10, 1e-4);
  EXPECT_NEAR(y2, 30, 1e-4);
  y = 1;
  GDSWIZ(k, 1, 1, NAV_FILL, &x, &y, &lon, &lat, nret, 0, &c, &s);
  EXPECT_NEAR(lat, 88.542, 1e-3);
  k[9] = 1001;
  GDSWIZ(k, 1, 1, NAV_FILL, &x, &y, &lon, &lat, nret, 0, &c, &s);
  EXPECT_EQ(lat, NAV_FILL);
}

TEST_F(ProjNav, MinvSolvesSmallSystem) {
  // [2 1; 1 3] x = [3; 5] -> x = [0.8, 1.4]
  double a[6] = {2, 1, 1, 3, 3, 5};
  int indx[2];
  double d;
  MINV(a, 2, 2, indx, d, 1e-12, 1);
  EXPECT_NEAR(a[4], 0.8, 1e-12);
  EXPECT_NEAR(a[5], 1.4, 1e-12);
}

// ---------------------------------------------------------------- switches and log lines
TEST_F(ProjNav, LambertInterpolationSwitchesFlipLongitudes) {
  Gds k = grid212();
  float x = 1, y = 1, lon, lat, c, s;
  int nret;
  LINTGRB = true;
  GDSWIZ03(k, 1, 1, NAV_FILL, &x, &y, &lon, &lat, nret, 0, &c, &s);
  EXPECT_NEAR(lon, -133.459, 0.005);
  LIPOLAT = true;  // both set: flipped twice
  GDSWIZ03(k, 1, 1, NAV_FILL, &x, &y, &lon, &lat, nret, 0, &c, &s);
  EXPECT_NEAR(lon, 133.459, 0.005);
  // a point outside keeps the fill value unflipped
  x = -5;
  GDSWIZ03(k, 1, 1, NAV_FILL, &x, &y, &lon, &lat, nret, 0, &c, &s);
  EXPECT_EQ(lon, NAV_FILL);
  EXPECT_EQ(nret, 0);
  // earth to grid with LIPOLAT: the longitude is taken west-positive
  LINTGRB = false;
  float ex, ey, elon = 133.459f, elat = 12.19f;
  GDSWIZ03(k, -1, 1, NAV_FILL, &ex, &ey, &elon, &elat, nret, 0, &c, &s);
  EXPECT_NEAR(ex, 1, 0.01);
  EXPECT_NEAR(ey, 1, 0.01);
}

TEST_F(ProjNav, LambertSecantRotationUsesBothLatitudes) {
  Gds k = grid212();
  k[11] = 33000;
  k[12] = 45000;
  const double d2r = M_PI / 180;
  const double an = std::log(std::cos(33 * d2r) / std::cos(45 * d2r)) /
                    std::log(std::tan((90 - 33) / 2.0 * d2r) / std::tan((90 - 45) / 2.0 * d2r));
  float x, y, lon = -85, lat = 40, c, s;
  int nret;
  GDSWIZ03(k, -1, 1, NAV_FILL, &x, &y, &lon, &lat, nret, 1, &c, &s);
  ASSERT_EQ(nret, 1);
  EXPECT_NEAR(c, std::cos(10 * an * d2r), 1e-5);
  EXPECT_NEAR(s, std::sin(10 * an * d2r), 1e-5);
}

TEST_F(ProjNav, PolarStereographicRotation) {
  Gds k = grid5();
  float x, y, lon = -95, lat = 50, c, s;
  int nret;
  GDSWIZ05(k, -1, 1, NAV_FILL, &x, &y, &lon, &lat, nret, 1, &c, &s);
  EXPECT_NEAR(c, std::cos(10 * M_PI / 180), 1e-5);
  EXPECT_NEAR(s, std::sin(10 * M_PI / 180), 1e-5);
  k[5] = 0;  // earth-relative components
  GDSWIZ05(k, -1, 1, NAV_FILL, &x, &y, &lon, &lat, nret, 1, &c, &s);
  EXPECT_EQ(c, 1);
  EXPECT_EQ(s, 0);
}

TEST_F(ProjNav, TraceAndDebugLines) {
  zvtest::ProgDir pd;
  ASSERT_TRUE(runlog_open(pd.at("ZORVANTIX.LOG")));
  g_trace = true;
  LNAVDBG = true;
  Gds k = ltln5deg();
  float x = 1, y = 1, lon = 0, lat = 0, c, s;
  int nret;
  GDSWIZ(k, -1, 1, NAV_FILL, &x, &y, &lon, &lat, nret, 0, &c, &s);
  Gds k3 = grid212();
  GDSWIZ(k3, 1, 1, NAV_FILL, &x, &y, &lon, &lat, nret, 0, &c, &s);
  g_trace = false;
  runlog_close();
  const std::string log = pd.read_text("ZORVANTIX.LOG");
  for (const char* t : {" GDSWIZ start", " GDSWIZ end", " GDSWIZ00 KGDS = ", " GDSWIZ00: FXMAX,FLONADJ = ",
                        " GDSWIZ00: Y/X OUT = ", " GDSWIZ03 start 1", " GDSWIZ03 end 1"}) {
    EXPECT_NE(log.find(t), std::string::npos) << t;
  }
  EXPECT_FALSE(LNAVDBG);  // the Lambert conversion clears the debug switch
}

}  // namespace
