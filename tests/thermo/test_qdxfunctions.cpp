// The thermodynamic functions the wind and stream-function grids use,
// against published saturation values and hand-worked virtual temperatures.
#include <gtest/gtest.h>

#include <cmath>

#include "thermo/qdxfunctions.h"

using namespace zv;

TEST(Thermo, TmkcIsKelvinMinus27315) {
  EXPECT_FLOAT_EQ(TMKC(273.15f), 0.0f);
  EXPECT_FLOAT_EQ(TMKC(300.0f), 26.85f);
}

// Celsius to kelvin and Fahrenheit: fixed points of both scales.
TEST(Thermo, TmckAndTmcfFromCelsius) {
  struct Case {
    float c, k, f;
  } cases[] = {{0.0f, 273.15f, 32.0f}, {100.0f, 373.15f, 212.0f}, {-40.0f, 233.15f, -40.0f},
               {22.0f, 295.15f, 71.6f}, {15.0f, 288.15f, 59.0f}};
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(TMCK(c.c), c.k) << c.c;
    EXPECT_FLOAT_EQ(TMCF(c.c), c.f) << c.c;
    EXPECT_NEAR(TMKC(TMCK(c.c)), c.c, 1e-4f);
  }
}

// Saturation vapour pressure over water and ice (hPa), published values of
// the WMO formulations (Sonntag 1990).
TEST(Thermo, VpSonntagOverWaterAndIce) {
  struct Case {
    float t;
    int isw;
    float hpa, tol;
  } cases[] = {
      {0.0f, 1, 6.1166f, 0.0005f},   // 273.16 K, the triple point (611.657 Pa)
      {20.0f, 1, 23.39f, 0.02f},     // Celsius below 120
      {293.16f, 1, 23.39f, 0.02f},   // the same point in kelvin
      {30.0f, 1, 42.46f, 0.04f},
      {-20.0f, -1, 1.032f, 0.002f},  // over ice
      {-20.0f, 1, 1.254f, 0.003f},   // supercooled water
  };
  for (const auto& c : cases) EXPECT_NEAR(VP(c.t, c.isw), c.hpa, c.tol) << c.t << " " << c.isw;
}

TEST(Thermo, AmixrChoosesIceBelowZeroAndTakesKelvin) {
  // 621.97 e / (p - e) with the enhancement factor (1 + 5E-7 p).
  const float e = VP(10.0f, 1) * (1.0f + 5.0E-7f * 1000.0f);
  EXPECT_FLOAT_EQ(AMIXR(10.0f, 1000.0f), 621.97f * e / (1000.0f - e));
  EXPECT_NEAR(AMIXR(10.0f, 1000.0f), 7.74f, 0.01f);
  EXPECT_NEAR(AMIXR(283.16f, 1000.0f), AMIXR(10.0f, 1000.0f), 1.0E-4f);
  // -0.01 C over ice, 0 C over water.
  const float wi = AMIXR(-0.01f, 850.0f), ww = AMIXR(0.0f, 850.0f);
  const float ei = VP(-0.01f, -1) * (1.0f + 5.0E-7f * 850.0f);
  EXPECT_FLOAT_EQ(wi, 621.97f * ei / (850.0f - ei));
  const float ew = VP(0.0f, 1) * (1.0f + 5.0E-7f * 850.0f);
  EXPECT_FLOAT_EQ(ww, 621.97f * ew / (850.0f - ew));
}

TEST(Thermo, TvrkFromDewPoint) {
  EXPECT_NEAR(TVRK(20.0f, 10.0f, 1000.0f), 294.52f, 0.05f);
  // Dry air: no correction.
  EXPECT_NEAR(TVRK(0.0f, -90.0f, 1000.0f), 273.15f, 0.01f);
  // Tv - T grows with the moisture: about 0.61 w T.
  const float w = AMIXR(25.0f, 1000.0f) * 0.001f;
  EXPECT_NEAR(TVRK(30.0f, 25.0f, 1000.0f) - 303.15f, 0.608f * w / (1 + w) * 303.15f, 0.05f);
}

#include "common/lvltim.h"

// Vertical-motion factor over the level list: 900 at the first level, 6100
// at the last, by the square of the log-pressure fraction between them.
TEST(Vv2cms, FactorOverTheLevelList) {
  const zv::LvlTimBlock keep = zv::LVLTIM;
  zv::LVLTIM.NLVL = 3;
  zv::LVLTIM.LVL[0] = "1000";
  zv::LVLTIM.LVL[1] = " 500";
  zv::LVLTIM.LVL[2] = " 250";
  EXPECT_FLOAT_EQ(zv::VV2CMS(1), 900.0f);
  EXPECT_FLOAT_EQ(zv::VV2CMS(2), 900.0f + 5200.0f * 0.25f);  // ln 2 / ln 4 = 1/2
  EXPECT_FLOAT_EQ(zv::VV2CMS(3), 6100.0f);
  // A level that is not a number, an entry outside the list, one level only.
  struct Case {
    int nlvl;
    const char* level2;
    int k;
  };
  for (const Case& c : {Case{3, "H005", 2}, Case{3, " 500", 4}, Case{3, " 500", 0},
                        Case{1, " 500", 1}}) {
    zv::LVLTIM.NLVL = c.nlvl;
    zv::LVLTIM.LVL[1] = c.level2;
    EXPECT_EQ(zv::VV2CMS(c.k), 1000.0f) << c.level2 << " " << c.k;
  }
  zv::LVLTIM = keep;
}
