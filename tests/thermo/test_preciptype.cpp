// Precipitation type: one constructed wet-bulb profile per branch of the
// decision, with the areas worked by hand as trapezoids and triangles, the
// selection of the source layer, the limits of the near-surface layer, and
// a sounding that ends inside it.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "common/runlog.h"
#include "thermo/preciptype.h"
#include "thermo/qdxfunctions.h"

using namespace zv;

namespace {

struct Snd {
  std::vector<float> p, z, t, td;
  int n() const { return static_cast<int>(p.size()); }
};

// Heights of a scale-height atmosphere: z = 8000 ln(1000 / p).
float zof(float p) { return static_cast<float>(8000.0 * std::log(1000.0 / p)); }

Snd make(std::vector<float> p, std::vector<float> t, std::vector<float> td = {}) {
  Snd s;
  s.p = std::move(p);
  s.t = std::move(t);
  s.td = td.empty() ? s.t : std::move(td);
  for (float v : s.p) s.z.push_back(zof(v));
  return s;
}

// The wet bulb (K) each level brings into the computation.
double twk(const Snd& s, int i) {
  float t = s.t[static_cast<size_t>(i)], td = s.td[static_cast<size_t>(i)];
  return TW(t, td, s.p[static_cast<size_t>(i)]) + 273.15f;
}

int classify(const Snd& s, PrecipAreas* a = nullptr) {
  int type = 0;
  PRECIPTYPE(s.n(), s.p.data(), s.z.data(), s.t.data(), s.td.data(), type, a);
  return type;
}

// Trapezoid of the layer (i, i+1) against ref, both ends on one side.
double trap(const Snd& s, int i, double ref) {
  return ((twk(s, i) + twk(s, i + 1)) / 2 - ref) * (s.z[static_cast<size_t>(i + 1)] - s.z[static_cast<size_t>(i)]);
}
// Crossing height of the layer (i, i+1) at ref.
double zcross(const Snd& s, int i, double ref) {
  const double za = s.z[static_cast<size_t>(i)], zb = s.z[static_cast<size_t>(i + 1)];
  return za + (zb - za) * (ref - twk(s, i)) / (twk(s, i + 1) - twk(s, i));
}

}  // namespace

TEST(PrecipType, SnowWhenTheWetBulbStaysBelowIceNucleation) {
  const Snd s = make({1000, 900, 800, 700, 600, 500}, {-5, -8, -12, -16, -22, -30});
  PrecipAreas a;
  EXPECT_EQ(classify(s, &a), kPrecipSnow);
  EXPECT_EQ(a.a269, 0.0f);
  EXPECT_EQ(a.k, 5);  // all saturated: the coldest (top) layer
  EXPECT_STREQ(precip_type_name(kPrecipSnow), "SNOW");
}

TEST(PrecipType, SleetUnderAWarmNoseOverADeepColdLayer) {
  const Snd s = make({1000, 950, 900, 850, 800, 750, 700, 600, 500}, {-8, -8, -8, -8, 3, 3, -15, -20, -30});
  PrecipAreas a;
  EXPECT_EQ(classify(s, &a), kPrecipSleet);
  // The lowest 150 hPa are cold throughout and end at the 850-hPa level.
  const double a1 = trap(s, 0, 273.15) + trap(s, 1, 273.15) + trap(s, 2, 273.15);
  EXPECT_NEAR(a.a1, a1, 1.0);
  EXPECT_LT(a.a1, -3000.0f);
  EXPECT_EQ(a.a2, 0.0f);
  EXPECT_NEAR(a.a3, a1, 1.0);
  // Warm nose against 269 K: triangle up from 850, trapezoid 800-750,
  // triangle down to 700.
  const double zc1 = zcross(s, 3, 269.0), zc2 = zcross(s, 5, 269.0);
  const double a269 = (twk(s, 4) - 269.0) / 2 * (s.z[4] - zc1) + trap(s, 4, 269.0) +
                      (twk(s, 5) - 269.0) / 2 * (zc2 - s.z[5]);
  EXPECT_NEAR(a.a269, a269, 1.0);
  EXPECT_STREQ(precip_type_name(kPrecipSleet), "SLEET");
}

TEST(PrecipType, FreezingRainOrRainUnderAWarmNose) {
  const std::vector<float> p = {1000, 980, 950, 900, 850, 800, 750, 700, 600, 500};
  // Shallow cold layer at the ground, surface below freezing.
  const Snd fz = make(p, {-3, -1, 5, 6, 4, 0, -5, -10, -20, -30});
  PrecipAreas a;
  EXPECT_EQ(classify(fz, &a), kPrecipFreezingRain);
  const double zc = zcross(fz, 1, 273.15);
  const double a3 = trap(fz, 0, 273.15) + (twk(fz, 1) - 273.15) / 2 * (zc - fz.z[1]);
  EXPECT_NEAR(a.a3, a3, 1.0);
  EXPECT_GT(a.a3, -3000.0f);
  EXPECT_LT(a.ts, 273.0f);
  EXPECT_STREQ(precip_type_name(kPrecipFreezingRain), "FRZNG RAIN");
  // Warm ground.
  const Snd rn = make(p, {10, 8, 5, 6, 4, 0, -5, -10, -20, -30});
  EXPECT_EQ(classify(rn, &a), kPrecipRain);
  EXPECT_EQ(a.a3, 0.0f);
  EXPECT_GT(a.a2, 50.0f);
  EXPECT_STREQ(precip_type_name(kPrecipRain), "RAIN");
  EXPECT_STREQ(precip_type_name(7), "");
}

TEST(PrecipType, WithoutIceAloftTheSurfaceTemperatureDecides) {
  // No layer within 2 K of saturation; the least depressed layer is the
  // lowest and warmer than 269 K.  A surface mean of exactly 273 K is rain.
  const std::vector<float> p = {1000, 950, 850, 700, 500};
  struct Case {
    float ts;
    int type;
  } cases[] = {{-0.15f, kPrecipRain}, {-0.2f, kPrecipFreezingRain}, {5.0f, kPrecipRain}};
  for (const Case& c : cases) {
    const Snd s = make(p, {c.ts, c.ts, -5, -15, -30}, {c.ts - 5, c.ts - 5, -20, -30, -45});
    PrecipAreas a;
    EXPECT_EQ(classify(s, &a), c.type) << c.ts;
    EXPECT_EQ(a.k, 1);
    EXPECT_GT(a.tsat, 269.0f);
  }
  const Snd exact = make(p, {-0.15f, -0.15f, -5, -15, -30}, {-5.15f, -5.15f, -20, -30, -45});
  PrecipAreas a;
  classify(exact, &a);
  EXPECT_EQ(a.ts, 273.0f);
}

TEST(PrecipType, AWarmerNearlySaturatedLayerDoesNotReplaceTheSelection) {
  // Layer 1 cold with a depression of 5 K; two very dry layers; layer 4
  // saturated and warm.
  const Snd s = make({1000, 950, 900, 890, 850}, {-10, -10, 5, 5, 5}, {-15, -15, -30, 5, 5});
  PrecipAreas a;
  classify(s, &a);
  EXPECT_EQ(a.k, 1);
  EXPECT_NEAR(a.tsat, 263.15f, 1e-3f);
}

TEST(PrecipType, WarmGroundLayerCountsWhollyColdGroundLayerOnlyTo150hPa) {
  const std::vector<float> p = {1000, 900, 800, 700, 600, 500};
  // Warm saturated up to 700 hPa, cold above: A2 takes all of it.
  const Snd w = make(p, {6, 6, 6, 6, -10, -20});
  PrecipAreas a;
  classify(w, &a);
  const double a2 =
      trap(w, 0, 273.15) + trap(w, 1, 273.15) + trap(w, 2, 273.15) + (twk(w, 3) - 273.15) / 2 * (zcross(w, 3, 273.15) - w.z[3]);
  EXPECT_NEAR(a.a2, a2, 1.0);
  // Cold up to 700 hPa: A3 stops at 850 hPa, between the 900 and 800 levels.
  const Snd c = make(p, {-6, -6, -6, -6, -10, -20});
  classify(c, &a);
  const double ztop = zof(850.0f);  // heights are linear in ln p
  float tt = -6, tdd = -6;  // temperature and dew point interpolate to -6 there
  const double twtop = TW(tt, tdd, 850.0f) + 273.15f;
  const double a3 = trap(c, 0, 273.15) + ((twk(c, 1) + twtop) / 2 - 273.15) * (ztop - c.z[1]);
  EXPECT_NEAR(a.a3, a3, 1.0);
  EXPECT_NEAR(a.a1, a3, 1.0);
}

TEST(PrecipType, ASurfaceWetBulbAtMeltingStartsBothSums) {
  // The wet bulb is given directly: TW's answers are quantised and never
  // land on exactly 273.15 K.
  const std::vector<float> p = {1000, 900, 800, 700};
  std::vector<float> z;
  for (float v : p) z.push_back(zof(v));
  const std::vector<float> t = {0, 5, -5, -10};
  struct Case {
    std::vector<float> tw;
    bool warm;
  } cases[] = {{{273.15f, 278.15f, 268.15f, 263.15f}, true}, {{273.15f, 268.15f, 263.15f, 258.15f}, false}};
  for (const Case& c : cases) {
    int type = 0;
    PrecipAreas a;
    precip_type_of_wet_bulb(4, p.data(), z.data(), t.data(), t.data(), c.tw.data(), type, &a);
    if (c.warm) {
      // Trapezoid 1000-900 (a triangle from 0 to 5 K) and the warm triangle
      // of 900-800 up to its crossing halfway.
      const double zc = z[1] + (z[2] - z[1]) * 0.5;
      EXPECT_NEAR(a.a2, 2.5 * (z[1] - z[0]) + 2.5 * (zc - z[1]), 1.0);
      EXPECT_EQ(a.a3, 0.0f);  // the cold triangle at the bottom has no height
    } else {
      EXPECT_LT(a.a3, 0.0f);
      EXPECT_EQ(a.a2, 0.0f);  // the warm triangle at the bottom has no height
    }
  }
}

TEST(PrecipType, ASoundingEndingInsideTheNearSurfaceLayer) {
  // Sized exactly, so a read past the last level trips the sanitizers.
  const Snd s = make({1000, 950, 900}, {-2, 1, 3});
  PrecipAreas a;
  const int type = classify(s, &a);
  EXPECT_GE(type, 1);
  EXPECT_LE(type, 4);
  const double zc = zcross(s, 0, 273.15);
  const double net = (twk(s, 0) - 273.15) / 2 * (zc - s.z[0]) + (twk(s, 1) - 273.15) / 2 * (s.z[1] - zc) + trap(s, 1, 273.15);
  EXPECT_NEAR(a.a1, net, 1.0);
}

TEST(PrecipType, TraceLines) {
  const std::string path = testing::TempDir() + "preciptype_trace.log";
  runlog_open(path);
  g_trace = true;
  const Snd s = make({1000, 900, 800}, {5, 0, -5});
  classify(s);
  g_trace = false;
  runlog_close();
  std::ifstream in(path);
  std::string l1, l2;
  std::getline(in, l1);
  std::getline(in, l2);
  EXPECT_EQ(l1, " PRECIPTYPE start ");
  EXPECT_EQ(l2, " PRECIPTYPE end");
}
