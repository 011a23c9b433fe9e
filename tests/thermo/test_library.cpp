// The thermodynamic function library: conversions, saturation pressure,
// moisture, wind and standard atmosphere against published values and
// formulas written out here, and the Celsius/kelvin rules with write-back.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/soundingframe.h"
#include "thermo/qdxfunctions.h"

using namespace zv;

namespace {

// Stull (2011) wet-bulb temperature (Celsius) from T (Celsius) and RH (%).
double stull_tw(double t, double rh) {
  return t * std::atan(0.151977 * std::sqrt(rh + 8.313659)) + std::atan(t + rh) - std::atan(rh - 1.676331) +
         0.00391838 * std::pow(rh, 1.5) * std::atan(0.023101 * rh) - 4.686035;
}

// Murphy and Koop (2005) saturation pressure over ice, hPa.
double murphy_koop_ice(double tk) {
  return std::exp(9.550426 - 5723.265 / tk + 3.53068 * std::log(tk) - 0.00728332 * tk) / 100.0;
}

}  // namespace

TEST(ThermoConvert, FahrenheitAndKelvin) {
  struct Case {
    float f, c;
  } cases[] = {{32.0f, 0.0f}, {212.0f, 100.0f}, {-40.0f, -40.0f}, {98.6f, 37.0f}};
  for (const auto& c : cases) {
    EXPECT_NEAR(TMFC(c.f), c.c, 1e-3f) << c.f;
    EXPECT_NEAR(TMFK(c.f), c.c + 273.15f, 1e-3f) << c.f;
    EXPECT_NEAR(TMKF(c.c + 273.15f), c.f, 1e-3f) << c.f;
  }
}

// es at 20 degrees Celsius: 23.39 hPa (WMO) within 0.2 % for every
// formulation, each through its own temperature rule.
TEST(ThermoSaturation, TwentyDegreesWithinWmo) {
  float t = 20.0f;
  EXPECT_NEAR(VAPRP(t), 23.39f, 23.39f * 0.002f);
  EXPECT_NEAR(VAPRP(t), 23.37f, 0.01f);  // Bolton eq. 10
  EXPECT_NEAR(ESAT(20.0f), 23.372f, 0.005f);
  EXPECT_NEAR(ESAT(293.16f), 23.372f, 0.005f);
  EXPECT_NEAR(VP(20.0f, 1), 23.407f, 0.005f);
  EXPECT_NEAR(ESW(20.0f), 23.39f, 23.39f * 0.002f);
  EXPECT_NEAR(ESW(293.16f), ESW(20.0f), 1e-3f);
  for (float es : {ESAT(20.0f), VP(20.0f, 1), ESW(20.0f), ESUBS(20.0f), ESAT1(293.16f), SA_VAPR(20.0f)})
    EXPECT_NEAR(es, 23.39f, 23.39f * 0.002f);
  // Tetens at 0 C is its constant.
  EXPECT_FLOAT_EQ(ESUBS(0.0f), 6.1078f);
  EXPECT_FLOAT_EQ(ESUBS(273.16f), 6.1078f);
  EXPECT_FLOAT_EQ(ESAT1(273.16f), 6.1078f);
  // Missing and out-of-range inputs of the SA_ family.
  EXPECT_EQ(SA_VAPR(9.9E31f), 9.9E31f);
  EXPECT_EQ(SA_VAPR(-241.0f), 9.9E31f);
}

TEST(ThermoSaturation, VaprpWritesBackCelsius) {
  float t = 300.0f;
  const float e = VAPRP(t);
  EXPECT_NEAR(t, 26.85f, 1e-4f);
  EXPECT_FLOAT_EQ(e, 6.112f * std::exp(17.67f * t / (t + 243.5f)));
  float c = 100.0f;  // 100 is still Celsius
  VAPRP(c);
  EXPECT_EQ(c, 100.0f);
}

// The saturation table: Goff-Gratch over ice and water, blended between
// 253.16 and 273.16 K; published rows within 5E-4 relative.
TEST(ThermoSaturation, RhCcmTableRows) {
  struct Row {
    int i;
    float e;
  } rows[] = {{0, 0.01403f},  {80, 1032.0f},      {85, 1716.9f},     {100, 6107.8f},
              {120, 23373.0f}, {200, 1013250.0f}, {202, 1087740.0f}, {203, 1087740.0f}};
  for (const auto& r : rows) EXPECT_NEAR(rh_ccm_table(r.i), r.e, r.e * 5e-4f) << r.i;
  EXPECT_EQ(rh_ccm_table(203), rh_ccm_table(202));
  // Saturated air is at 100 %: q from the table's own e at 293.16 K.
  const float p = 100000.0f, es = 2337.3f;
  const float q = 0.622f * es / (p - 0.378f * es);
  EXPECT_NEAR(RH_CCM(293.16f, q, p), 100.0f, 0.1f);
  // Between rows, linear in the table; above the table, its last entry.
  EXPECT_NEAR(RH_CCM(400.0f, 0.01f, p), RH_CCM(375.16f, 0.01f, p), 1e-4f);
  const float e375 = 108774.0f;
  EXPECT_NEAR(RH_CCM(400.0f, 0.01f, p), 100.0f * 0.01f * (p - 0.378f * e375) / (0.622f * e375), 0.01f);
  EXPECT_NEAR(RH_CCM(100.0f, 1e-9f, p), RH_CCM(173.16f, 1e-9f, p), 1e-3f);
}

TEST(ThermoMixingRatio, WritesBackAndAgrees) {
  // W takes kelvin above 200 and leaves Celsius.
  float t = 293.16f;
  const float w = W(t, 1000.0f);
  EXPECT_NEAR(t, 20.0f, 1e-4f);
  EXPECT_NEAR(w, 622.0f * 23.37f / (1000.0f - 23.37f), 0.02f);
  float tc = 150.0f;  // Celsius under the 200 rule
  W(tc, 1000.0f);
  EXPECT_EQ(tc, 150.0f);
  EXPECT_EQ(W1(999.0f, 850.0f), 0.0f);
  EXPECT_NEAR(W1(293.16f, 1000.0f), w, 0.05f);
  // Every formulation near 14.9 g/kg at 20 C, 1000 hPa.
  for (float v : {AMIXR(20.0f, 1000.0f), APXMIXR(1000.0f, 20.0f), APXMIXR(1000.0f, 293.16f), WMR(1000.0f, 20.0f),
                  SA_MIXR(20.0f, 1000.0f), DMIXR(20.0f, 1000.0f, 1)})
    EXPECT_NEAR(v, 14.9f, 0.2f);
  float td = 293.16f;
  EXPECT_NEAR(DPMIXR(td, 1000.0f), 0.0149f, 0.0002f);
  EXPECT_NEAR(td, 20.0f, 1e-4f);
  EXPECT_EQ(SA_MIXR(9.9E31f, 1000.0f), 9.9E31f);
  EXPECT_EQ(SA_MIXR(20.0f, 9.9E31f), 9.9E31f);
  EXPECT_EQ(SA_MIXR(20.0f, 40.0f), 9.9E31f);  // e above half the pressure
}

// A constant 10 g/kg from 1000 to 500 hPa: (q / (1 + q)) dp / g = 5.05 cm.
TEST(ThermoMixingRatio, PrecipitableWaterOfConstantMixingRatio) {
  std::vector<float> p, td;
  for (float pp = 1000.0f; pp >= 499.0f; pp -= 50.0f) {
    float lo = -60.0f, hi = 40.0f;
    for (int k = 0; k < 60; ++k) {
      const float mid = 0.5f * (lo + hi);
      (APXMIXR(pp, mid) < 10.0f ? lo : hi) = mid;
    }
    p.push_back(pp);
    td.push_back(0.5f * (lo + hi));
  }
  const float ref = 0.01f / 1.01f / 9.80616f * 50000.0f / 10.0f;  // kg/m2 to cm
  EXPECT_NEAR(PRECPW(td.data(), p.data(), static_cast<int>(p.size())), 5.05f, 5.05f * 0.01f);
  EXPECT_NEAR(PRECPW(td.data(), p.data(), static_cast<int>(p.size())), ref, 1e-3f);
  // A missing dew point drops its level; the next layer starts at it.
  td[3] = -9999.0f;
  EXPECT_NEAR(PRECPW(td.data(), p.data(), static_cast<int>(p.size())), ref * 9.0f / 10.0f, 1e-3f);
}

TEST(ThermoHumidity, DewPointAndRelativeHumidity) {
  float t = 20.0f;
  EXPECT_NEAR(DWPT(t, 50.0f) - 273.16f, 9.27f, 0.1f);
  float tk = 293.16f;
  EXPECT_NEAR(DWPT(tk, 50.0f), DWPT(t, 50.0f), 1e-3f);
  EXPECT_NEAR(tk, 20.0f, 1e-4f);
  EXPECT_NEAR(DWPTD(20.0f, 50.0f), 20.0f - 9.27f, 0.1f);
  EXPECT_NEAR(DWPTD(20.0f, 100.0f), 0.0f, 1e-6f);
  // HUM converts both arguments and is capped at 100.
  float a = 293.16f, b = 282.43f;
  EXPECT_NEAR(HUM(a, b), 50.0f, 0.5f);
  EXPECT_NEAR(a, 20.0f, 1e-4f);
  EXPECT_NEAR(b, 9.27f, 1e-4f);
  float c = 10.0f, d = 12.0f;
  EXPECT_EQ(HUM(c, d), 100.0f);
  // DEWPNT inverts the mixing ratio of the Tetens vapour pressure.
  for (float tdc : {-20.0f, 0.0f, 15.0f, 25.0f}) {
    const float e = ESUBS(tdc);
    const float wkg = 0.62197f * e / (850.0f - e);
    EXPECT_NEAR(DEWPNT(wkg, 850.0f), tdc, 0.01f) << tdc;
  }
}

// Dew and frost points of specific humidity.
TEST(ThermoHumidity, FrostPointBelowZero) {
  const double p = 900.0, ei = murphy_koop_ice(263.15);
  const float q = static_cast<float>(0.622 * ei / (p - 0.378 * ei));
  const float r = F_TDEW(900.0f, 5.0f, q);
  EXPECT_EQ(r, F_TDEWI(90000.0f, q));
  EXPECT_NEAR(r, 263.15f, 0.1f);
  EXPECT_LT(F_TDEWL(90000.0f, q), r);  // the dew point over water is lower
  // Above 0 C with a dew point above freezing: over water.
  const double ew = 23.39;
  const float q2 = static_cast<float>(0.622 * ew / (1000.0 - 0.378 * ew));
  EXPECT_NEAR(F_TDEW(1000.0f, 25.0f, q2), 293.15f, 0.1f);
  // Below 0 C always the frost point.
  EXPECT_EQ(F_TDEW(1000.0f, -1.0f, q2), F_TDEWI(100000.0f, q2));
}

// Wet bulb at 20 C, 50 %, 1000 hPa: 13.7 C (Stull 2011).
TEST(ThermoHumidity, WetBulbAgainstStull) {
  EXPECT_NEAR(stull_tw(20.0, 50.0), 13.7, 0.05);
  EXPECT_NEAR(MYTW(293.15f, 282.42f, 1000.0f) - 273.15f, 13.7f, 0.3f);
  for (double rh : {30.0, 70.0, 90.0}) {
    float t = 25.0f;
    const float td = DWPT(t, static_cast<float>(rh));
    EXPECT_NEAR(MYTW(298.16f, td, 1000.0f) - 273.16f, stull_tw(25.0, rh), 0.35) << rh;
  }
  // Saturated or dew point above the temperature: the mean; Celsius input back.
  EXPECT_EQ(MYTW(290.0f, 290.0f, 1000.0f), 290.0f);
  EXPECT_EQ(MYTW(290.0f, 292.0f, 1000.0f), 291.0f);
  EXPECT_EQ(MYTW(20.0f, 10.0f, 1000.0f), 20.0f);
  EXPECT_GT(ADIABATIC_TE(300.0f), 300.0f);
}

TEST(ThermoVirtual, TvCelsiusOrKelvin) {
  EXPECT_FLOAT_EQ(TV(0.0f, -10.0f, 1000.0f), TV(273.16f, -10.0f, 1000.0f));
  EXPECT_FLOAT_EQ(TV(20.0f, 10.0f, 1000.0f), TV(20.0f, 283.16f, 1000.0f));
  // Tv - T = about 0.608 q T.
  const float w = APXMIXR(1000.0f, 10.0f) * 0.001f;
  EXPECT_NEAR(TV(20.0f, 10.0f, 1000.0f) - 20.0f, 0.6078f * w / (1 + w) * 293.16f, 0.02f);
}

TEST(ThermoWind, ComponentsAndAngle) {
  float dir = 450.0f;
  EXPECT_NEAR(UCOMP(dir, 10.0f), 10.0f, 1e-5f);
  EXPECT_EQ(dir, 90.0f);
  float d2 = 450.0f;
  EXPECT_NEAR(VCOMP(d2, 10.0f), 0.0f, 1e-5f);
  EXPECT_EQ(d2, 90.0f);
  float d3 = 180.0f;
  EXPECT_NEAR(VCOMP(d3, 5.0f), -5.0f, 1e-5f);
  struct Case {
    float u, v, a;
  } cases[] = {{0, 0, 0}, {0, 5, 360}, {5, 0, 90}, {-5, 0, 270}, {0, -5, 180}, {1, 1, 45}, {-1, -1, 225}};
  for (const auto& c : cases) EXPECT_NEAR(ANGLE(c.u, c.v), c.a, 1e-4f) << c.u << "," << c.v;
  // ANGLE inverts the components.
  for (float a : {10.0f, 100.0f, 200.0f, 300.0f}) {
    float d = a;
    EXPECT_NEAR(ANGLE(UCOMP(d, 7.0f), VCOMP(d, 7.0f)), a, 1e-3f);
  }
  EXPECT_FLOAT_EQ(BULKSHEAR(1.0f, 4.0f, 2.0f, 6.0f), 5.0f);
}

// US Standard Atmosphere 1976 pressures within 0.3 %.
TEST(ThermoStandardAtmosphere, PressuresAndHeights) {
  struct Case {
    float z, p;
  } cases[] = {{1457.0f, 849.9f}, {5574.0f, 499.8f}, {11784.0f, 199.8f}};
  for (const auto& c : cases) EXPECT_NEAR(ZTOPSA(c.z), c.p, c.p * 0.003f) << c.z;
  EXPECT_FLOAT_EQ(ZTOPSA(0.0f), 1013.2f);
  EXPECT_FLOAT_EQ(ZTOPSA(11000.0f), 226.0971f);
  EXPECT_EQ(ZTOPSA(99999.0f), -9999.0f);
  for (float z = 0.0f; z <= 16000.0f; z += 250.0f) EXPECT_NEAR(PSATOZ(ZTOPSA(z)), z, 1.0f) << z;
  EXPECT_EQ(PSATOZ(-9999.0f), -9999.0f);
  EXPECT_EQ(PSATOZ(0.0f), -9999.0f);
}

TEST(ThermoUtilities, InterpolationAndSearch) {
  EXPECT_FLOAT_EQ(INTERP(10.0f, 20.0f, 0.0f, 2.5f, 10.0f), 12.5f);
  EXPECT_FLOAT_EQ(INTERP1(10.0f, 20.0f, 0.0f, 2.5f, 10.0f), 12.5f);
  const float p[] = {1000.0f, 850.0f, 700.0f, 500.0f};
  const float v[] = {10.0f, 20.0f, 30.0f, 40.0f};
  // In ln p between 1000 and 850.
  const float mid = std::sqrt(1000.0f * 850.0f);
  EXPECT_NEAR(HCOUNT(p, v, 4, mid), 15.0f, 1e-3f);
  EXPECT_FLOAT_EQ(HCOUNT(p, v, 4, 1000.0f), 10.0f);
  for (float px : {1001.0f, 500.0f, 0.0f, -5.0f}) EXPECT_FLOAT_EQ(HCOUNT(p, v, 4, px), -999.9f) << px;
  EXPECT_EQ(PFIND(1010.0f, p, 4), 1);
  EXPECT_EQ(PFIND(900.0f, p, 4), 1);
  EXPECT_EQ(PFIND(800.0f, p, 4), 2);
  EXPECT_EQ(PFIND(400.0f, p, 4), 4);  // nothing below 400 brackets it
  EXPECT_EQ(PFIND(600.0f, p, 4), 3);
  EXPECT_EQ(PFIND(500.0f, p, 4), 4);
  EXPECT_FLOAT_EQ(POW(2.0f, 10.0f), 1024.0f);
}

TEST(ThermoUtilities, PackedDegreesAndFrameRow) {
  double x = 45.5125;  // 45 deg 30 min 45 s
  const double packed = FDEG2DDD(x);
  EXPECT_NEAR(packed, 45030045.0, 1e-6);
  EXPECT_NEAR(x, 45.0, 1e-6);
  EXPECT_NEAR(FDDD2DEG(45030045.0), 45.5125f, 1e-5f);
  EXPECT_NEAR(FDDD2DEG(-45030045.0), -45.5125f, 1e-5f);
  const auto keep = SoundingFrame;
  SoundingFrame.IYBOT = 600;
  EXPECT_EQ(VERT_COORDS(1000.0f), 740.0f);  // 600 + 150 - 9.375, whole part
  SoundingFrame = keep;
}
