// Layer mean winds and fronts aloft over the levels of an analytic-atmosphere
// file: the level list is the file's, the fields its formulas or closed-form
// fields of the test served through the replacement fetch.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "common/gridhdr.h"
#include "diagnostics/frontsaloft.h"
#include "diagnostics/meanwind.h"
#include "atmos_grid.h"
#include "tools/qdxatmos.h"
#include "support/grid_missing.h"

using namespace zv;
using zvtest::AtmosGrid;

namespace {

using zvtest::MISS;

struct MeanWind : AtmosGrid {
  std::vector<float> out;
  int run(const std::string& word, const std::string& layer, int* depth_out = nullptr) {
    out.assign(2 * n(), -1.0f);
    int depth = 3;
    const int st = CALCMNWND({out.data(), out.size()}, depth, nx, ny, word, layer);
    if (depth_out) *depth_out = depth;
    return st;
  }
};

// "MWNDPU 850-300" on the file's own winds: the mean of the 850, 700, 500 and
// 300 hPa winds of the formula.
TEST_F(MeanWind, PressureLayerOfTheFileWinds) {
  open_atmosphere({1000, 850, 700, 500, 300, 200}, {0, 6}, false);
  GRIDHDR.LEVEL = " 500";
  GRIDHDR.FHR = 6;
  int depth = 0;
  ASSERT_EQ(run("MWNDPU", "850-300", &depth), 0) << fx.log();
  EXPECT_EQ(depth, 3);
  EXPECT_EQ(out[n()], -1.0f);
  const qdxatmos::Setup& s = atmosphere;
  for (int j = 0; j < ny; j += 4)
    for (int i = 0; i < nx; i += 5) {
      double want = 0;
      for (int p : {850, 700, 500, 300}) want += qdxatmos::value("UGRD", qdxatmos::fx(s, i), qdxatmos::fy(s, j), p, 6);
      ASSERT_NEAR(out[static_cast<std::size_t>(j * nx + i)], want / 4, 1e-4) << i << "," << j;
    }
  EXPECT_EQ(GRIDHDR.LEVEL.str(), " 500");
  EXPECT_EQ(GRIDHDR.FHR, 6);
  EXPECT_NE(fx.log().find("CALCMNWND: LEVEL = 1000"), std::string::npos);
  // The vector form: v in the next plane, the depth one more.
  ASSERT_EQ(run("MWNDP", "850-300", &depth), 0);
  EXPECT_EQ(depth, 4);
  double vwant = 0;
  for (int p : {850, 700, 500, 300}) vwant += qdxatmos::value("VGRD", 0, 0, p, 6);
  EXPECT_NEAR(out[n()], vwant / 4, 1e-4);
  ASSERT_EQ(run("MWNDPV", "850-300", &depth), 0);
  EXPECT_NEAR(out[0], vwant / 4, 1e-4);
  // Reversed numbers select no level: 0 everywhere; so does another kind.
  for (const char* w : {"MWNDPU", "MWNDXU"}) {
    ASSERT_EQ(run(w, std::string(w)[4] == 'P' ? "300-850" : "850-300"), 0) << w;
    for (std::size_t k = 0; k < n(); ++k) ASSERT_EQ(out[k], 0.0f) << w;
  }
  // Layer texts that are not two whole numbers fail with a message.
  for (const char* layer : {"850", "-300", "850-", "A-300", "        "}) {
    screen.clear();
    EXPECT_NE(run("MWNDPU", layer), 0) << layer;
    EXPECT_EQ(out[0], MISS);
    ASSERT_EQ(screen.size(), 1u) << layer;
    EXPECT_NE(screen[0].second.find("IS NOT BOTTOM-TOP"), std::string::npos);
  }
}

// Height layer: a wind linear in height above ground, levels 1000 m apart
// (so the step DZ is 1000 m and divides 6 km): the 0-6 km mean is the wind
// at 3 km.
TEST_F(MeanWind, HeightLayerOfAWindLinearInHeight) {
  open_atmosphere({1000, 900, 800, 700, 600, 500, 400, 300, 250, 200}, {0}, true);
  const std::vector<int> p = {1000, 900, 800, 700, 600, 500, 400, 300, 250, 200};
  // Level k (0-based) at 1000 k + 400 m above a ground at 300 + x/1000 m.
  auto zsfc = [](float x) { return 300.0f + x / 1000.0f; };
  auto level_height = [p, zsfc](const std::string& l, float x) {
    if (l == " SFC") return zsfc(x);
    for (std::size_t k = 0; k < p.size(); ++k)
      if (std::stoi(l) == p[k]) return zsfc(x) + 400.0f + 1000.0f * static_cast<float>(k);
    return NAN;
  };
  fields["HGHT"] = [=](float x, float, const std::string& l, int) { return level_height(l, x); };
  fields["PRES"] = [](float, float, const std::string& l, int) { return l == " SFC" ? 1013.0f : NAN; };
  // u = 5 + 3 m/s per km above ground, v = -2 + 1 m/s per km.
  fields["UGRD"] = [=](float x, float, const std::string& l, int) { return 5.0f + 3.0e-3f * (level_height(l, x) - zsfc(x)); };
  fields["VGRD"] = [=](float x, float, const std::string& l, int) { return -2.0f + 1.0e-3f * (level_height(l, x) - zsfc(x)); };
  int depth = 0;
  ASSERT_EQ(run("MWNDH", "0-6", &depth), 0) << fx.log();
  EXPECT_EQ(depth, 4);
  for (std::size_t k = 0; k < n(); ++k) {
    ASSERT_NEAR(out[k], 14.0f, 0.14f) << k;
    ASSERT_NEAR(out[n() + k], 1.0f, 0.01f) << k;
  }
  // 1-4 km: targets 1, 2, 3 and 4 km, mean at 2.5 km.
  ASSERT_EQ(run("MWNDHU", "1-4"), 0);
  EXPECT_NEAR(out[0], 12.5f, 0.125f);
  // A layer above every target gives 0.
  ASSERT_EQ(run("MWNDHU", "20-30"), 0);
  EXPECT_EQ(out[0], 0.0f);
  // Without a surface wind the word fails.
  fields["UGRD"] = [=](float x, float, const std::string& l, int) {
    return l == " SFC" ? NAN : 5.0f + 3.0e-3f * (level_height(l, x) - zsfc(x));
  };
  EXPECT_NE(run("MWNDH", "0-6"), 0);
  EXPECT_EQ(out[0], MISS);
  EXPECT_EQ(out[2 * n() - 1], MISS);
}

TEST_F(MeanWind, TooFewLevelsOrAMissingFetch) {
  open_atmosphere({500}, {0}, true);
  set("UGRD", [](float, float) { return 10.0f; });
  set("VGRD", [](float, float) { return 0.0f; });
  set("HGHT", [](float, float) { return 5500.0f; });
  // One level: a pressure layer is fine, a height layer fails.
  ASSERT_EQ(run("MWNDPU", "850-300"), 0);
  EXPECT_EQ(out[0], 10.0f);
  EXPECT_NE(run("MWNDHU", "0-6"), 0);
  fields.erase("VGRD");
  EXPECT_NE(run("MWNDP", "850-300"), 0);
  EXPECT_EQ(out[0], MISS);
}

// --- Fronts aloft -------------------------------------------------------------

struct FrontsAloft : AtmosGrid {
  std::vector<float> out;
  int run(const char* word) {
    out.assign(n(), -1.0f);
    return CALCCOLDFNTSALOFT(out.data(), current_grid_nav(), nx, ny, word);
  }
};

TEST_F(FrontsAloft, StrongestAdvectionAcrossAStrongGradient) {
  open_atmosphere({1000, 850, 700, 500, 300, 70}, {0}, true);
  // Temperature falling eastwards, gradient g (K/m) at each level; a wind
  // from the west of w m/s: warm advection w g, P = w g g 1.0E9.
  struct Level {
    float g, w;
  };
  std::map<std::string, Level> lv = {{"1000", {1e-5f, 5.0f}},  {" 850", {1e-5f, 10.0f}}, {" 700", {1e-5f, 0.0f}},
                                     {" 500", {1e-5f, -12.0f}}, {" 300", {1e-5f, 0.0f}},  {"  70", {1e-5f, 50.0f}}};
  fields["TEMP"] = [&](float x, float, const std::string& l, int) { return -lv[l].g * x; };
  fields["UGRD"] = [&](float, float, const std::string& l, int) { return lv[l].w; };
  set("VGRD", [](float, float) { return 0.0f; });
  // Warm advection at 850: P = 10 * 1e-5 * 1e-5 * 1e9 = 1, the largest
  // positive P, picked by CFA; 1000 gives 0.5; 70 hPa is above 100 hPa and
  // takes no part.
  ASSERT_EQ(run("CFA"), 0);
  for (std::size_t k = 0; k < n(); ++k) ASSERT_EQ(out[k], 850.0f) << k;
  // Cold advection of P = -1.2 at 500 hPa: the most negative P, picked by WFA.
  ASSERT_EQ(run("WFA"), 0);
  for (std::size_t k = 0; k < n(); ++k) ASSERT_EQ(out[k], 500.0f) << k;
  // Half the gradient: P = 0.25 at 850 hPa, nothing reaches the threshold.
  for (auto& [code, l] : lv) l.g = 0.5e-5f;
  ASSERT_EQ(run("CFA"), 0);
  for (std::size_t k = 0; k < n(); ++k) ASSERT_EQ(out[k], MISS) << k;
  // No gradient at any level: 9.9E31 for both.
  for (auto& [code, l] : lv) l.g = 0.0f;
  ASSERT_EQ(run("CFA"), 0);
  EXPECT_EQ(out[0], MISS);
  ASSERT_EQ(run("WFA"), 0);
  EXPECT_EQ(out[0], MISS);
  EXPECT_EQ(GRIDHDR.LEVEL.str(), " 500");
  // A failed fetch: non-zero, 9.9E31.
  for (auto& [code, l] : lv) l.g = 1e-5f;
  fields.erase("UGRD");
  EXPECT_NE(run("CFA"), 0);
  EXPECT_EQ(out[0], MISS);
}

TEST_F(FrontsAloft, OneLevelGivesMissing) {
  open_atmosphere({850, 50}, {0}, true);
  fields["TEMP"] = [](float x, float, const std::string&, int) { return -1e-4f * x; };
  set("UGRD", [](float, float) { return 20.0f; });
  set("VGRD", [](float, float) { return 0.0f; });
  ASSERT_EQ(run("CFA"), 0);
  for (std::size_t k = 0; k < n(); ++k) ASSERT_EQ(out[k], MISS);
}

}  // namespace
