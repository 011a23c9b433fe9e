// The numbered NCEP grids, each checked against the corners, pole positions
// or Gaussian latitudes of its published definition, worked out here with
// the projection formulas (Earth radius 6371.2 km, polar grids true at 60 N).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/gdsblk.h"
#include "data/w3fi71.h"

using namespace zv;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRad = kPi / 180.0;
constexpr double kRe = 6371.2;  // km

double wrap360(double lon) {
  lon = std::fmod(lon, 360.0);
  return lon < 0 ? lon + 360.0 : lon;
}
// Longitude difference brought into -180..180.
double dlon(double a, double b) {
  double d = wrap360(a - b);
  return d > 180 ? d - 360 : d;
}

Gds grid(int n) {
  Gds g{};
  int ierr = -1;
  W3FI71(n, g, ierr);
  EXPECT_EQ(ierr, 0) << n;
  return g;
}

// Largest root of the Legendre polynomial of degree n, as a latitude.
double first_gaussian_latitude(int n) {
  double x = std::cos(kPi * 0.75 / (n + 0.5));
  for (int it = 0; it < 50; ++it) {
    double p0 = 1.0, p1 = x;
    for (int k = 2; k <= n; ++k) {
      const double p2 = ((2.0 * k - 1.0) * x * p1 - (k - 1.0) * p0) / k;
      p0 = p1;
      p1 = p2;
    }
    x -= p1 / (n * (x * p1 - p0) / (x * x - 1.0));
  }
  return std::asin(x) / kRad;
}

}  // namespace

// Latitude-longitude grids: the last point follows from the first and the
// increments (scan mode 64 runs north, 0 south).
TEST(W3fi71, LatLonCorners) {
  for (int n : {2, 3, 4, 21, 22, 23, 24, 25, 26, 29, 30, 33, 34, 45, 61, 62, 63, 64, 85, 86, 228, 229, 230, 231, 232,
                235}) {
    const Gds g = grid(n);
    ASSERT_EQ(g[0], 0) << n;
    const double sgn = g[10] == 64 ? 1.0 : -1.0;
    EXPECT_NEAR(g[3] * 0.001 + sgn * (g[2] - 1) * g[9] * 0.001, g[6] * 0.001, 1e-6) << n;
    EXPECT_NEAR(dlon(g[4] * 0.001 + (g[1] - 1) * g[8] * 0.001, g[7] * 0.001), 0.0, 1e-6) << n;
    EXPECT_LE(std::fabs(g[3] * 0.001), 90.0) << n;
  }
  // The quadrants of grids 61 to 64 and the half-step offset of grid 235.
  const struct {
    int n;
    double la1, lo1, la2, lo2;
  } pub[] = {{61, 0, 0, 90, 180}, {62, 0, 180, 90, 360}, {63, -90, 0, 0, 180}, {64, -90, 180, 0, 360},
             {231, 0, 0, 90, 359.5}, {232, 0, 0, 90, 359}, {235, 89.75, 0.25, -89.75, 359.75}};
  for (const auto& p : pub) {
    const Gds g = grid(p.n);
    EXPECT_NEAR(g[3] * 0.001, p.la1, 1e-6) << p.n;
    EXPECT_NEAR(dlon(g[4] * 0.001, p.lo1), 0.0, 1e-6) << p.n;
    EXPECT_NEAR(g[6] * 0.001, p.la2, 1e-6) << p.n;
    EXPECT_NEAR(dlon(g[7] * 0.001, p.lo2), 0.0, 1e-6) << p.n;
  }
}

// Gaussian grids: the first row is the first Gaussian latitude of the
// grid's number of rows, the rows are symmetric and the columns global.
TEST(W3fi71, GaussianRows) {
  for (int n : {126, 170}) {
    const Gds g = grid(n);
    ASSERT_EQ(g[0], 4) << n;
    EXPECT_EQ(g[2], 2 * g[9]) << n;
    EXPECT_NEAR(g[3] * 0.001, first_gaussian_latitude(g[2]), 0.0006) << n;
    EXPECT_EQ(g[6], -g[3]) << n;
    EXPECT_NEAR(g[1] * g[8] * 0.001, 360.0, 0.2) << n;
    EXPECT_NEAR(dlon(g[4] * 0.001 + (g[1] - 1) * 360.0 / g[1], g[7] * 0.001), 0.0, 0.0006) << n;
  }
}

// Mercator grids 1 and 8: the grid lengths at the true latitude carry the
// first point to the published last one.
TEST(W3fi71, MercatorCorners) {
  const struct {
    int n;
    double la2, lo2;  // published last point
  } pub[] = {{1, 48.09, 360.0}, {8, 61.05, 360.0}};
  for (const auto& p : pub) {
    const Gds g = grid(p.n);
    ASSERT_EQ(g[0], 1) << p.n;
    const double k = kRe * std::cos(g[8] * 0.001 * kRad);  // km per radian of longitude
    const double y1 = k * std::log(std::tan(kPi / 4 + g[3] * 0.001 * kRad / 2));
    const double y2 = y1 + (g[2] - 1) * g[12] * 0.001;
    const double la2 = (2 * std::atan(std::exp(y2 / k)) - kPi / 2) / kRad;
    const double lo2 = g[4] * 0.001 + (g[1] - 1) * g[11] * 0.001 / k / kRad;
    EXPECT_NEAR(la2, p.la2, 0.02) << p.n;
    EXPECT_NEAR(la2, g[6] * 0.001, 0.02) << p.n;
    EXPECT_NEAR(dlon(lo2, p.lo2), 0.0, 0.02) << p.n;
    EXPECT_NEAR(dlon(lo2, g[7] * 0.001), 0.0, 0.02) << p.n;
  }
}

// Polar stereographic grids: the first point and the mesh length put the
// pole where the published definition has it.
TEST(W3fi71, PolarPolePositions) {
  const struct {
    int n;
    double pi, pj;
  } pub[] = {{5, 27, 49},       {6, 27, 49},       {100, 40.5, 88.5}, {101, 58.5, 92.5}, {103, 25.5, 84.5},
             {104, 75.5, 109.5}, {105, 40.5, 88.5}, {106, 80, 176},     {107, 46, 167},     {213, 65, 89}};
  for (const auto& p : pub) {
    const Gds g = grid(p.n);
    ASSERT_EQ(g[0], 5) << p.n;
    const double lat = g[3] * 0.001 * kRad, lon = g[4] * 0.001, lov = g[6] * 0.001;
    const double r = kRe * (1 + std::sin(60 * kRad)) * std::cos(lat) / (1 + std::sin(lat));
    const double d = dlon(lon, lov) * kRad, dx = g[7] * 0.001;
    EXPECT_NEAR(1 - r * std::sin(d) / dx, p.pi, 0.01) << p.n;
    EXPECT_NEAR(1 + r * std::cos(d) / dx, p.pj, 0.01) << p.n;
    float x = 0, y = 0;
    w3fi71_pole(p.n, x, y);
    EXPECT_NEAR(x, p.pi, 0.01) << p.n;
    EXPECT_NEAR(y, p.pj, 0.01) << p.n;
  }
}

// Lambert conformal grids 211 and 221 reach their published far corners.
TEST(W3fi71, LambertFarCorners) {
  const struct {
    int n;
    double la2, lo2;
  } pub[] = {{211, 57.290, -49.385}, {212, 57.290, -49.385}, {221, 46.352, -2.566}};
  for (const auto& p : pub) {
    const Gds g = grid(p.n);
    ASSERT_EQ(g[0], 3) << p.n;
    const double phi1 = g[11] * 0.001 * kRad;  // tangent cone
    const double nn = std::sin(phi1);
    const double f = std::cos(phi1) * std::pow(std::tan(kPi / 4 + phi1 / 2), nn) / nn;
    auto rho = [&](double lat) { return kRe * f / std::pow(std::tan(kPi / 4 + lat * kRad / 2), nn); };
    const double lov = g[6] * 0.001, dx = g[7] * 0.001;
    const double r1 = rho(g[3] * 0.001), t1 = nn * dlon(g[4] * 0.001, lov) * kRad;
    const double x = r1 * std::sin(t1) + (g[1] - 1) * dx, y = -r1 * std::cos(t1) + (g[2] - 1) * dx;
    const double r2 = std::hypot(x, y);
    const double la2 = (2 * std::atan(std::pow(kRe * f / r2, 1 / nn)) - kPi / 2) / kRad;
    const double lo2 = lov + std::atan2(x, -y) / nn / kRad;
    EXPECT_NEAR(la2, p.la2, 0.01) << p.n;
    EXPECT_NEAR(dlon(lo2, p.lo2), 0.0, 0.01) << p.n;
  }
}

// A number the table does not hold gives all zeros and the error flag.
TEST(W3fi71, UnknownNumbersGiveZerosAndFlag) {
  for (int n : {0, 7, 9, 20, 31, 35, 36, 46, 99, 102, 254, 255}) {
    Gds g{};
    g.fill(5);
    int ierr = 0;
    W3FI71(n, g, ierr);
    EXPECT_EQ(ierr, 1) << n;
    for (int v : g) EXPECT_EQ(v, 0) << n;
    for (int v : GDSBLK.IGDS) EXPECT_EQ(v, 0) << n;
  }
}
