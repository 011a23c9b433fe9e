// Interpolation requests, the grid distance of user grids and pressure
// levels from hybrid levels.
#include <gtest/gtest.h>

#include <cmath>

#include "common/missing.h"
#include "data/intgrib.h"
#include "fixture.h"

using namespace zv;

TEST(Intgrib, EqualDescriptionsCopyAndEmptyGridsFail) {
  Gds g{};
  g[0] = 0;
  g[1] = 3;
  g[2] = 2;
  g[8] = 1000;
  const bool li[6] = {true, false, true, true, true, true};
  const float gi[6] = {1, 2, 3, 4, 5, 6}, vi[6] = {6, 5, 4, 3, 2, 1};
  bool lo[6] = {};
  float go[6] = {}, vo[6] = {};
  int ibo = 0, st = 7;
  const int opts[20] = {};
  INTGRIB(1, 0, opts, g, 6, 1, li, gi, vi, g, 6, ibo, lo, go, vo, st);
  EXPECT_EQ(st, -1);
  EXPECT_EQ(ibo, 1);
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(lo[k], li[k]);
    EXPECT_EQ(go[k], gi[k]);
    EXPECT_EQ(vo[k], vi[k]);
  }
  Gds empty = g;
  empty[1] = 0;
  INTGRIB(0, 0, opts, g, 6, 1, li, gi, nullptr, empty, 0, ibo, lo, go, nullptr, st);
  EXPECT_EQ(st, 101);
  // A point count that disagrees: nothing computed, status untouched.
  Gds other = g;
  other[8] = 500;
  st = 55;
  INTGRIB(0, 0, opts, g, 5, 1, li, gi, nullptr, other, 6, ibo, lo, go, nullptr, st);
  EXPECT_EQ(st, 55);
}

TEST(Intgrib, GridDistanceOfUserGrids) {
  struct C {
    const char* what;
    Gds g;
    float lat, want, tol;
  };
  auto gds = [](int kind, int e8, int e9, int e13) {
    Gds g{};
    g[0] = kind;
    g[1] = 1;
    g[2] = 1;
    g[7] = e8;
    g[8] = e9;
    g[12] = e13;
    return g;
  };
  const C cases[] = {
      {"lat-lon 1 degree at 60N", gds(0, 0, 1000, 0), 60.0f, 55555.6f, 1.0f},
      {"polar stereographic at 60N", gds(5, 190500, 0, 0), 60.0f, 190500.0f, 0.5f},
      {"south polar stereographic at 60S", gds(5, 190500, 0, 0), -60.0f, 190500.0f, 0.5f},
      {"polar stereographic at 30N (Snyder)", gds(5, 100000, 0, 0), 30.0f,
       static_cast<float>(100000.0 * 1.5 / 1.8660254), 0.5f},
      {"Mercator, grid 1 at 22.5N", gds(1, 0, 22500, 513669), 22.5f, 513669.0f, 1.0f},
      {"Mercator, grid 1 at the equator", gds(1, 0, 22500, 513669), 0.0f,
       static_cast<float>(513669.0 / std::cos(22.5 * 0.017453292)), 2.0f},
  };
  for (const C& c : cases) {
    float lat = c.lat, lon = 0.0f, d = 0.0f;
    ASSERT_TRUE(dmap_from_latlon(c.g, &lat, &lon, &d)) << c.what;
    EXPECT_NEAR(d, c.want, c.tol) << c.what;
  }
  // Lambert: one-sided at the first and last column, half the neighbour
  // distance elsewhere (a row along the equator, 1 degree apart).
  Gds l = gds(3, 0, 0, 0);
  l[1] = 4;
  const float lat[4] = {0, 0, 0, 0}, lon[4] = {0, 1, 2, 3};
  float d[4] = {};
  ASSERT_TRUE(dmap_from_latlon(l, lat, lon, d));
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(d[k], 111111.1f, 0.5f) << k;
  Gds bad = gds(2, 0, 0, 0);
  float lt = 0, ln = 0, dd = -1;
  EXPECT_FALSE(dmap_from_latlon(bad, &lt, &ln, &dd));
  EXPECT_EQ(dd, -1.0f);
}

// A Lambert conformal user grid (tangent at 25N, 40635 m, on a sphere of
// radius 6371.2 km) in four rows from 10N to 50N: the point positions and
// the map scale factors k at them are PROJ's (invproj and proj -S with
// +proj=lcc +lat_1=25 +lat_2=25 +lat_0=25 +lon_0=-95 +R=6371200, columns
// 40635 m apart from x = -2000 km, rows at y = -1500, 0, 1500, 3000 km).
// The grid distance is the mesh over k; the neighbour distances count a
// degree as 111111.11 m (a sphere 0.08% smaller), so they agree to 0.2%.
TEST(Intgrib, LambertGridDistanceAgreesWithProj) {
  const float lon[12] = {-112.77940089f, -112.42217214f, -112.06469995f, -114.70526238f,
                         -114.31034841f, -113.91510423f, -117.09488247f, -116.65364200f,
                         -116.21193836f, -120.13649925f, -119.63706992f, -119.13696352f};
  const float lat[12] = {10.48293783f, 10.52879548f, 10.57373584f, 23.69070636f,
                         23.74309389f, 23.79442857f, 36.93106889f, 36.98845472f,
                         37.04467965f, 49.47757143f, 49.53778052f, 49.59676173f};
  const double k[12] = {1.03174, 1.03154, 1.03134, 1.00026, 1.00024, 1.00022,
                        1.02287, 1.0231,  1.02333, 1.10758, 1.10818, 1.10878};
  Gds g{};
  g[0] = 3;
  g[1] = 3;
  g[2] = 4;
  g[7] = 40635;
  float d[12] = {};
  ASSERT_TRUE(dmap_from_latlon(g, lat, lon, d));
  for (int p = 0; p < 12; ++p) {
    const double want = 40635.0 / k[p];
    EXPECT_NEAR(d[p] / want, 1.0, 0.002) << "point " << p << ": " << d[p] << " against " << want;
  }
}

TEST(Hybrid, LevelListAndInterpolation) {
  const std::vector<Name4> codes = {Name4("Y12 "), Name4(" 500"), Name4("Y3  "), Name4("Y7  "), Name4("Y0  ")};
  const std::vector<Name4> h = hybrid_level_list(codes);
  ASSERT_EQ(h.size(), 3u);
  EXPECT_EQ(h[0].str(), "Y3  ");
  EXPECT_EQ(h[1].str(), "Y7  ");
  EXPECT_EQ(h[2].str(), "Y12 ");
  const float p[3] = {510, 490, 300}, v[3] = {10, 20, 50};
  EXPECT_FLOAT_EQ(hybrid_interp(p, v, 3, 500), 15.0f);
  EXPECT_FLOAT_EQ(hybrid_interp(p, v, 3, 400), 20.0f + 30.0f * 90.0f / 190.0f);
  EXPECT_EQ(hybrid_interp(p, v, 3, 520), RMISSD);  // below the first level
  EXPECT_EQ(hybrid_interp(p, v, 3, 200), RMISSD);  // no level above
  EXPECT_EQ(hybrid_interp(p, v, 1, 505), RMISSD);  // fewer than 2 levels
  const float m[3] = {RMISSD, RMISSD, 3};
  EXPECT_EQ(hybrid_interp(p, m, 3, 500), RMISSD);
}

TEST(Hybrid, NonPressureLevelsUntouchedAndMissingListFails) {
  zvtest::QdxFixture fx;
  float out[4] = {1, 2, 3, 4};
  for (const char* lv : {"S995", "Y3  ", "B030"}) {
    Name4 level(lv);
    int st = 42;
    HYBRIDB2PRES(Chars<8>("TEMP"), out, 2, 2, level, 0, st);
    EXPECT_EQ(st, 42) << lv;
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(level.str(), lv);
  }
  Name4 level(" 500");
  int st = 0;
  HYBRIDB2PRES(Chars<8>("TEMP"), out, 2, 2, level, 0, st);  // no CURRLEV.DSP
  EXPECT_EQ(st, 301);
  EXPECT_EQ(level.str(), " 500");
}
