// Pressure levels of a file on model hybrid levels: the field reader
// interpolates them in pressure from the "Y" levels of the level list.
#include <gtest/gtest.h>

#include <cmath>

#include "common/missing.h"
#include "data/getit.h"
#include "data/grdopn.h"
#include "fixture.h"

using namespace zv;
using zvtest::QdxFixture;

namespace {

// Hybrid level k at point q: a terrain-following pressure (hPa) falling
// 9 % of the surface pressure per level; temperature and height linear in
// pressure so that the interpolation in pressure is exact.
double surface_p(int q) { return 1000.0 + 20.0 * std::sin(0.3 * q); }
double level_p(int k, int q) { return surface_p(q) * (1.0 - 0.09 * (k - 1)); }
double temp_of(double p) { return 200.0 + 0.1 * p; }
double hght_of(double p) { return 16000.0 - 15.0 * p; }

struct HybridRun {
  QdxFixture fx;
  HybridRun(bool with_y5 = true) {
    const int np = fx.nx * fx.ny;
    fx.add("ALAT", " SFC", 0);
    fx.add("ALON", " SFC", 0);
    for (int k = 1; k <= 8; ++k) {
      if (k == 5 && !with_y5) continue;
      const std::string lv = qdxw::hybrid_level(k);
      std::vector<float> p(np), t(np), z(np);
      for (int q = 0; q < np; ++q) {
        const double pk = level_p(k, q);
        p[q] = static_cast<float>(pk * 100.0);
        t[q] = static_cast<float>(temp_of(pk));
        z[q] = static_cast<float>(hght_of(pk));
      }
      fx.fields.push_back({"PRES", lv, 0, p});
      fx.fields.push_back({"TEMP", lv, 0, t});
      fx.fields.push_back({"HGHT", lv, 0, z});
    }
    EXPECT_EQ(fx.write(), "");
    CFILESTRING = "OPEN MODEL\\23010100.GFS";
    int nx = 0, ny = 0, st = 0;
    GRDOPN(true, nx, ny, nullptr, st);
    EXPECT_EQ(st, 0);
  }
  int get(const char* name, const char* level, std::vector<float>& out) {
    out.assign(static_cast<std::size_t>(fx.nx * fx.ny), -1.0f);
    int st = -5;
    GETIT(Chars<8>(name), out.data(), Name4(level), 0, st);
    return st;
  }
};

}  // namespace

TEST(HybridFile, PressureLevelsFromHybridLevels) {
  HybridRun r;
  std::vector<float> g;
  ASSERT_EQ(r.get("TEMP", " 700", g), 0);
  EXPECT_TRUE(LLVLFL);
  for (std::size_t q = 0; q < g.size(); ++q) EXPECT_NEAR(g[q], temp_of(700.0), 0.01) << q;
  ASSERT_EQ(r.get("HGHT", " 500", g), 0);
  for (std::size_t q = 0; q < g.size(); ++q) EXPECT_NEAR(g[q], hght_of(500.0), 0.5) << q;
  // A hybrid level itself is read as stored.
  ASSERT_EQ(r.get("TEMP", "Y  2", g), 0);
  EXPECT_NEAR(g[3], temp_of(level_p(2, 3)), 0.01);
  const std::string log = r.fx.log();
  EXPECT_NE(log.find("HYBRID-B"), std::string::npos);
}

TEST(HybridFile, TargetsOutsideTheLevelsAreMissingAndCounted) {
  HybridRun r;
  std::vector<float> g;
  // 1010 hPa lies below the first level wherever the surface pressure is
  // lower; 200 hPa lies above the last level (about 370 hPa) everywhere.
  const int st = r.get("TEMP", "1010", g);
  int below = 0;
  for (int q = 0; q < r.fx.nx * r.fx.ny; ++q) {
    if (surface_p(q) < 1010.0) {
      ++below;
      EXPECT_EQ(g[static_cast<std::size_t>(q)], RMISSD) << q;
    } else {
      EXPECT_NEAR(g[static_cast<std::size_t>(q)], temp_of(1010.0), 0.01) << q;
    }
  }
  EXPECT_GT(below, 0);
  EXPECT_EQ(st, below);
  EXPECT_EQ(r.get("TEMP", " 200", g), r.fx.nx * r.fx.ny);
  EXPECT_EQ(g[0], RMISSD);
}

TEST(HybridFile, LevelsWhoseReadsFailAreLeftOut) {
  // Y5 missing from the file (and so from the level list): the neighbours
  // Y4 and Y6 bracket 600 hPa and the result stays exact.
  HybridRun r(false);
  std::vector<float> g;
  ASSERT_EQ(r.get("TEMP", " 600", g), 0);
  for (std::size_t q = 0; q < g.size(); ++q) EXPECT_NEAR(g[q], temp_of(600.0), 0.01) << q;
  // A parameter the file does not hold at any level.
  EXPECT_NE(r.get("RELH", " 600", g), 0);
}
