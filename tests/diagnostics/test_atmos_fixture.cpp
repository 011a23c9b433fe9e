// The analytic-atmosphere fixture: its Lambert positions against the
// published corners of NCEP grid 211, and its fields read back through the
// fetch at every level and hour, on both grids.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/gridhdr.h"
#include "common/gridnav.h"
#include "data/fixture.h"
#include "data/getlvl.h"
#include "data/grdopn.h"
#include "tools/qdxatmos.h"

using namespace zv;
using zvtest::QdxFixture;

namespace {

// Grid indices passed to latlon are 0-based, so the far corner of the 93 by 65 grid is (92, 64).
// That corner gets a tolerance ten times looser than the first.
TEST(AtmosFixture, LambertCornersOfGrid211) {
  qdxatmos::Setup s;
  s.proj = qdxatmos::Projection::Lambert;
  s.nx = 93;
  s.ny = 65;
  double lat = 0, lon = 0;
  qdxatmos::latlon(s, 0, 0, lat, lon);
  EXPECT_NEAR(lat, 12.190, 1e-3);
  EXPECT_NEAR(lon, -133.459, 1e-3);
  qdxatmos::latlon(s, 92, 64, lat, lon);
  EXPECT_NEAR(lat, 57.290, 0.01);
  EXPECT_NEAR(lon, -49.385, 0.01);
}

TEST(AtmosFixture, HydrostaticHeights) {
  // z(p1) - z(p2) = R/g * mean T * ln(p1/p2) for the exact layer mean of T
  // in ln p; checked numerically on a fine ln p grid.
  const double x = 0.3, y = 0.6, h = 6;
  const double p1 = 850, p2 = 500;
  double integral = 0;
  const int n = 20000;
  // Midpoint rule in ln p: lp runs down from ln 850 to ln 500, while the weight ln(p1) - ln(p2) is
  // kept positive so that the integral matches an upward height difference.
  for (int k = 0; k < n; ++k) {
    const double lp = std::log(p1) + (std::log(p2) - std::log(p1)) * (k + 0.5) / n;
    integral += qdxatmos::value("TEMP", x, y, std::exp(lp), h) * (std::log(p1) - std::log(p2)) / n;
  }
  const double dz = qdxatmos::value("HGHT", x, y, p2, h) - qdxatmos::value("HGHT", x, y, p1, h);
  // 29.2716 is R/g in metres per kelvin. A layer mean of 250 K would give 29.2716 * 250 *
  // ln(850/500), about 3883 m, so half a metre is a tight bound.
  EXPECT_NEAR(dz, 29.2716 * integral, 0.5);
}

// GRDOPN is not handed the name; it is set in CFILESTRING beforehand. Returns the open status, 0
// on success.
int open_name(const std::string& name) {
  CFILESTRING = "OPEN " + name;
  int nx = 0, ny = 0, st = 0;
  GRDOPN(true, nx, ny, nullptr, st);
  return st;
}

class AtmosFile : public ::testing::TestWithParam<qdxatmos::Projection> {};

TEST_P(AtmosFile, FieldsReadBackAtEveryLevelAndHour) {
  QdxFixture fx;
  qdxatmos::Setup s;
  s.proj = GetParam();
  s.nx = 25;
  s.ny = 18;
  fx.fields.clear();
  qdxatmos::make(s, fx.dir.path(), "26121200.ATM", fx.layout, fx.fields);
  ASSERT_EQ(fx.write(), "");
  ASSERT_EQ(open_name("26121200.ATM"), 0) << fx.log();
  EXPECT_EQ(GRIDHDR.NX, s.nx);
  EXPECT_EQ(GRIDNAV.IPJTYP.str(), s.proj == qdxatmos::Projection::LatLon ? "LTLN" : "NLCC");
  std::vector<float> g(static_cast<std::size_t>(s.nx * s.ny * 3));
  for (int h : s.hours)
    for (int p : {1000, 700, 250}) {
      for (const char* n : {"TEMP", "HGHT", "VGRD"}) {
        Chars<8> name(n);
        Name4 lv(qdxatmos::level_code(p).c_str());
        int nx = s.nx, ny = s.ny, st = 0;
        GETLVL(name, g.data(), nx, ny, lv, static_cast<std::int16_t>(h), st);
        ASSERT_EQ(st, 0) << n << p << " " << h;
        // First point, an interior point and last point. With nx = 25 the middle k is 186, which
        // splits back into i = 11, j = 7.
        for (int k : {0, 7 * s.nx + 11, s.nx * s.ny - 1}) {
          const int i = k % s.nx, j = k / s.nx;
          const double want = qdxatmos::value(n, qdxatmos::fx(s, i), qdxatmos::fy(s, j), p, h);
          // The relative part covers float rounding of large heights; the absolute part keeps the
          // bound above zero where the expected value is near zero.
          EXPECT_NEAR(g[k], want, std::fabs(want) * 1e-6 + 1e-5) << n << " " << p << " " << h;
        }
      }
    }
}

INSTANTIATE_TEST_SUITE_P(Grids, AtmosFile,
                         ::testing::Values(qdxatmos::Projection::LatLon, qdxatmos::Projection::Lambert));

}  // namespace
