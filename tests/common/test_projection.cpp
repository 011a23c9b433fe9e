// The map projections against points PROJ gives for the same sphere and
// parameters (cs2cs +proj=lcc / stere / merc / eqc, +R=6371229, the origin
// at the pole for the conic and azimuthal forms), as a table: each point
// forward to the plane, and back.
#include <gtest/gtest.h>

#include <cmath>

#include "common/projection.h"

namespace {

using zv::ProjDesc;
using zv::ProjKind;
using zv::Projection;

struct Point {
  const char* what;
  ProjDesc d;
  double lon, lat;  // degrees east, north
  double x, y;      // metres, by cs2cs
};

ProjDesc lcc(double l1, double l2, double lov) {
  ProjDesc d;
  d.kind = ProjKind::Lambert;
  d.latin1 = l1;
  d.latin2 = l2;
  d.lov = lov;
  return d;
}
ProjDesc stere(double lad, double lov, bool south) {
  ProjDesc d;
  d.kind = ProjKind::Polar;
  d.lad = lad;
  d.lov = lov;
  d.south = south;
  return d;
}
ProjDesc merc(double lad, double lon0) {
  ProjDesc d;
  d.kind = ProjKind::Mercator;
  d.lad = lad;
  d.lon0 = lon0;
  return d;
}
ProjDesc eqc(double lon0) {
  ProjDesc d;
  d.kind = ProjKind::LatLon;
  d.lon0 = lon0;
  return d;
}

// cs2cs -f %.4f +proj=longlat +R=6371229 +to <projection> +R=6371229 +units=m
const Point POINTS[] = {
    // +proj=lcc +lat_1=30 +lat_2=60 +lat_0=90 +lon_0=10
    {"secant Lambert, Paris", lcc(30, 60, 10), 2.35, 48.85, -540556.7605, -5640635.6385},
    {"secant Lambert, south-west", lcc(30, 60, 10), -10, 35, -1769954.1871, -6938070.9252},
    {"secant Lambert, north-east", lcc(30, 60, 10), 40, 70, 1207648.1064, -3070978.2790},
    {"secant Lambert, on LoV", lcc(30, 60, 10), 10, 60, 0.0, -4451875.4782},
    // +proj=lcc +lat_1=25 +lat_2=25 +lat_0=90 +lon_0=-95
    {"tangent Lambert, on LoV", lcc(25, 25, -95), -95, 25, 0.0, -13663144.6827},
    {"tangent Lambert, north-west", lcc(25, 25, -95), -120, 50, -1977446.0234, -10601735.6217},
    {"tangent Lambert, south-east", lcc(25, 25, -95), -70, 20, 2607331.3660, -13978757.1912},
    // +proj=lcc +lat_1=-20 +lat_2=-45 +lat_0=-90 +lon_0=135
    {"southern Lambert", lcc(-20, -45, 135), 150, -30, 1407137.2631, 9856272.4675},
    {"southern Lambert, west", lcc(-20, -45, 135), 120, -50, -1095976.5821, 7676752.0087},
    // +proj=stere +lat_0=90 +lat_ts=70 +lon_0=-45
    {"polar true at 70N, Longyearbyen", stere(70, -45, false), 15.6, 78.2, 1112625.7746, -626932.4041},
    {"polar true at 70N, on LoV", stere(70, -45, false), -45, 60, 0.0, -3311376.6435},
    {"polar true at 70N, across the pole", stere(70, -45, false), 100, 85, 309485.6670, 441991.3385},
    // +proj=stere +lat_0=-90 +lat_ts=-71 +lon_0=0
    {"south polar true at 71S, McMurdo", stere(-71, 0, true), 166.7, -77.8, 304742.3253, -1289150.7560},
    {"south polar true at 71S, on LoV", stere(-71, 0, true), 0, -60, 0.0, 3321322.5136},
    // +proj=merc +lat_ts=20 +lon_0=-120
    {"Mercator true at 20N", merc(20, -120), -100, 10, 2089856.1561, 1050273.8942},
    {"Mercator true at 20N, north", merc(20, -120), -60, 30, 6269568.4682, 3288694.1704},
    {"Mercator across the date line", merc(20, -120), 170, -40, -7314496.5463, -4567537.7041},
    // +proj=eqc +lon_0=-120
    {"latitude-longitude", eqc(-120), -100, 10, 2223978.4690, 1111989.2345},
    {"latitude-longitude across the date line", eqc(-120), 170, -40, -7783924.6414, -4447956.9379},
};

TEST(Projection, PointsAsProjPlacesThemAndBack) {
  for (const Point& p : POINTS) {
    const Projection pr(p.d);
    double x = 0, y = 0;
    pr.forward(p.lat, p.lon, x, y);
    EXPECT_NEAR(x, p.x, 0.01) << p.what;
    EXPECT_NEAR(y, p.y, 0.01) << p.what;
    double lat = 0, lon = 0;
    pr.inverse(p.x, p.y, lat, lon);
    EXPECT_NEAR(lat, p.lat, 1e-7) << p.what;
    const double want_lon = p.lon > 180 ? p.lon - 360 : p.lon;
    EXPECT_NEAR(lon, want_lon, 1e-7) << p.what;
  }
}

// The scale as PROJ's proj -S gives it (k), and 1 on the standard
// latitudes.
TEST(Projection, ScaleAsProjGivesIt) {
  struct S {
    ProjDesc d;
    double lat, k;
  } const cases[] = {
      {lcc(30, 60, 10), 45, 0.965718}, {lcc(30, 60, 10), 20, 1.05804}, {lcc(30, 60, 10), 30, 1.0},
      {lcc(30, 60, 10), 60, 1.0},      {stere(70, -45, false), 45, 1.13625}, {stere(70, -45, false), 70, 1.0},
      {merc(20, -120), 20, 1.0},       {stere(-71, 0, true), -71, 1.0},
  };
  for (const S& c : cases) EXPECT_NEAR(Projection(c.d).scale(c.lat), c.k, 5e-6) << c.lat;
}

// A secant cone is the tangent cone at asin(n), and a polar map true at LaD
// is the one true at 60 with the grid length at 60: the same plane up to a
// constant factor, which length_on() gives.
TEST(Projection, ASecantConeIsATangentConeAtTheNavigationLatitude) {
  const Projection sec(lcc(30, 60, 10));
  const double phit = sec.navigation_latitude();
  EXPECT_NEAR(std::sin(phit * 3.14159265358979323846 / 180), sec.cone(), 1e-12);
  const Projection tan(lcc(phit, phit, 10));
  const double f = sec.length_on(1.0, phit, sec.desc().radius);  // length at phit of a unit length
  for (double lat : {35.0, 48.85, 70.0})
    for (double lon : {-10.0, 2.35, 40.0}) {
      double xs = 0, ys = 0, xt = 0, yt = 0;
      sec.forward(lat, lon, xs, ys);
      tan.forward(lat, lon, xt, yt);
      EXPECT_NEAR(xs * f, xt, 1e-6 * std::fabs(xt) + 1e-6);
      EXPECT_NEAR(ys * f, yt, 1e-6 * std::fabs(yt) + 1e-6);
    }
  const Projection p70(stere(70, -45, false)), p60(stere(60, -45, false));
  EXPECT_DOUBLE_EQ(p70.navigation_latitude(), 60.0);
  const double g = p70.length_on(1.0, 60.0, p70.desc().radius);
  EXPECT_NEAR(g, (1 + std::sin(60 * 3.14159265358979323846 / 180)) / (1 + std::sin(70 * 3.14159265358979323846 / 180)),
              1e-12);
  double x70 = 0, y70 = 0, x60 = 0, y60 = 0;
  p70.forward(78.2, 15.6, x70, y70);
  p60.forward(78.2, 15.6, x60, y60);
  EXPECT_NEAR(x70 * g, x60, 1e-6);
  EXPECT_NEAR(y70 * g, y60, 1e-6);
}

// Snyder's worked examples for the sphere (Map Projections: A Working
// Manual, 1987; R = 1), their figures as PROJ's cs2cs gives them: Lambert
// conformal conic with standard parallels 33 and 45 N, origin 23 N 96 W,
// at 35 N 75 W (n = 0.6304777, rho0 = 1.5071429, x = 0.2966785,
// y = 0.2462112 from the origin); Mercator about 180 W at 35 N 75 W
// (x = 1.8325957, y = 0.6528366).  The cone in radians
// is the same for every unit of angle a navigation turns into radians.
TEST(Projection, SnydersWorkedExamplesForTheSphere) {
  ProjDesc l = lcc(33, 45, -96);
  l.radius = 1.0;
  const Projection pl(l);
  EXPECT_NEAR(pl.cone(), 0.6304777, 5e-8);
  EXPECT_NEAR(Projection::lambert_cone_radians(33 * 3.14159265358979323846 / 180, 45 * 3.14159265358979323846 / 180),
              0.6304777, 5e-8);
  EXPECT_NEAR(Projection::lambert_cone(45, 33), 0.6304777, 5e-8);
  EXPECT_NEAR(Projection::lambert_cone(-33, -45), -0.6304777, 5e-8);
  EXPECT_DOUBLE_EQ(Projection::lambert_cone(25, 25), std::sin(25 * 3.14159265358979323846 / 180));
  double x = 0, y = 0, x0 = 0, y0 = 0;
  pl.forward(35, -75, x, y);
  pl.forward(23, -96, x0, y0);  // the origin: on the central meridian, y = -rho0
  EXPECT_NEAR(-y0, 1.5071429, 5e-8);
  EXPECT_NEAR(x, 0.2966785, 5e-8);
  EXPECT_NEAR(y - y0, 0.2462112, 5e-8);
  double lat = 0, lon = 0;
  pl.inverse(0.2966785, 0.2462112 + y0, lat, lon);
  EXPECT_NEAR(lat, 35, 1e-5);
  EXPECT_NEAR(lon, -75, 1e-5);
  ProjDesc m = merc(0, -180);
  m.radius = 1.0;
  const Projection pm(m);
  pm.forward(35, -75, x, y);
  EXPECT_NEAR(x, 1.8325957, 5e-8);
  EXPECT_NEAR(y, 0.6528366, 5e-8);
  pm.inverse(1.8325957, 0.6528366, lat, lon);
  EXPECT_NEAR(lat, 35, 1e-5);
  EXPECT_NEAR(lon, -75, 1e-5);
}

// The polar stereographic map of an ellipsoid against PROJ (cs2cs -f %.4f
// +proj=longlat +ellps=E +to +proj=stere +lat_0=+-90 +lat_ts=LAD +lon_0=LOV
// +ellps=E), as a table: each point forward and back, and the scale as
// proj -S gives it.  The first row is Snyder's worked example for the
// ellipsoid (pp. 315-316): the International ellipsoid, true at 71 S about
// 100 W, 75 S 150 E at x = -1,540,033.6 m, y = -560,526.4 m, k = 0.9896.
TEST(Projection, EllipsoidalPolarStereographicAsProjPlacesIt) {
  const double fi = 1 / 297.0;  // the International ellipsoid's flattening
  auto ell = [](double lad, double lov, bool south, double a, double e) {
    ProjDesc d = stere(lad, lov, south);
    d.radius = a;
    d.eccentricity = e;
    return d;
  };
  const ProjDesc intl = ell(-71, -100, true, 6378388.0, std::sqrt(2 * fi - fi * fi));
  const ProjDesc wgs60n = ell(60, -105, false, zv::kWgs84A, zv::kWgs84E);
  const ProjDesc wgs90n = ell(90, 0, false, zv::kWgs84A, zv::kWgs84E);
  const ProjDesc wgs60s = ell(-60, 0, true, zv::kWgs84A, zv::kWgs84E);
  struct E {
    const char* what;
    ProjDesc d;
    double lon, lat, x, y, k;  // k 0: not checked
  } const cases[] = {
      {"Snyder's example", intl, 150, -75, -1540033.6105, -560526.3940, 0.989626},
      {"International, on LoV", intl, -100, -60, 0.0, 3333300.0238, 0},
      {"WGS 84 true at 60N, 80N", wgs60n, -100, 80, 91054.1020, -1040753.1482, 0.94021},
      {"WGS 84 true at 60N, 45N", wgs60n, -60, 45, 3490999.2095, -3490999.2095, 0},
      {"WGS 84 true at 60N, across the pole", wgs60n, 30, 70, 1488413.2080, 1488413.2080, 0},
      {"WGS 84 true at 60N, 20N", wgs60n, -150, 20, -5886928.3621, -5886928.3621, 0},
      {"WGS 84 true at the pole", wgs90n, 45, 80, 791725.6500, -791725.6500, 0},
      {"WGS 84 true at the pole, 60N", wgs90n, -170, 60, -594994.9496, 3374384.0405, 0},
      {"WGS 84 true at 60S, 80S", wgs60s, -100, -80, -1028856.8804, -181415.2273, 0},
      {"WGS 84 true at 60S, 45S", wgs60s, 170, -45, 857304.2532, -4862014.0250, 0},
  };
  for (const E& c : cases) {
    const Projection p(c.d);
    double x = 0, y = 0;
    p.forward(c.lat, c.lon, x, y);
    EXPECT_NEAR(x, c.x, 0.01) << c.what;
    EXPECT_NEAR(y, c.y, 0.01) << c.what;
    double lat = 0, lon = 0;
    p.inverse(c.x, c.y, lat, lon);
    EXPECT_NEAR(lat, c.lat, 1e-8) << c.what;
    EXPECT_NEAR(std::remainder(lon - c.lon, 360.0), 0.0, 1e-8) << c.what;
    if (c.k != 0) {
      EXPECT_NEAR(p.scale(c.lat), c.k, 1e-6) << c.what;
    }
  }
  // true at LaD, and at the pole itself for LaD 90 (where cs2cs gives
  // k0 = 1 for the pole)
  EXPECT_NEAR(Projection(wgs60n).scale(60), 1.0, 1e-12);
  EXPECT_NEAR(Projection(wgs60s).scale(-60), 1.0, 1e-12);
  EXPECT_NEAR(Projection(wgs90n).scale(90), 1.0, 1e-12);
}

// A navigation's own degree factors: latitudes and longitudes turn into
// radians by its factor, so a projection made with them places a point
// where the exact one places the point of the same radians, and reads it
// back through the same factors.
TEST(Projection, OwnDegreeFactorsScaleTheAnglesOnly) {
  ProjDesc own = lcc(25, 25, -95);
  own.units = zv::kLambertMapUnits;
  const double r = zv::kLambertMapUnits.rad_per_deg / (3.14159265358979323846 / 180);
  ProjDesc exact = lcc(25 * r, 25 * r, -95 * r);
  const Projection po(own), pe(exact);
  for (double lat : {20.0, 40.0, 60.0})
    for (double lon : {-120.0, -95.0, -70.0}) {
      double xo = 0, yo = 0, xe = 0, ye = 0;
      po.forward(lat, lon, xo, yo);
      pe.forward(lat * r, lon * r, xe, ye);
      EXPECT_NEAR(xo, xe, 1e-6);
      EXPECT_NEAR(yo, ye, 1e-6);
      double la = 0, lo = 0;
      po.inverse(xo, yo, la, lo);
      // back through 57.29583 and a quarter turn of 0.7853975: the answer
      // moves by the factors' disagreement only
      EXPECT_NEAR(la, lat, 2e-4);
      EXPECT_NEAR(lo, lon, 2e-4);
    }
}

// The turn from grid-relative to true direction: none on the central
// longitude, n times the longitude difference on a cone, the difference on
// the polar map, none on the cylinders.
TEST(Projection, NorthOffset) {
  const Projection sec(lcc(30, 60, 10));
  EXPECT_DOUBLE_EQ(sec.north_offset(10), 0.0);
  EXPECT_NEAR(sec.north_offset(20), 10 * sec.cone(), 1e-12);
  EXPECT_NEAR(sec.north_offset(-350), 0.0, 1e-9);
  EXPECT_NEAR(Projection(stere(70, -45, false)).north_offset(45), 90.0, 1e-12);
  EXPECT_NEAR(Projection(stere(-71, 0, true)).north_offset(90), -90.0, 1e-12);
  EXPECT_DOUBLE_EQ(Projection(merc(20, 0)).north_offset(90), 0.0);
  EXPECT_DOUBLE_EQ(Projection(eqc(0)).north_offset(90), 0.0);
}

}  // namespace
