// Potential temperatures, adiabats, condensation levels and equivalent
// potential temperatures against Bolton (1980), Stull (2011) and a
// pseudo-adiabat integrated by fourth-order Runge-Kutta steps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "support/moist_reference.h"
#include "thermo/moist_table.h"
#include "thermo/qdxfunctions.h"
#include "thermo/soundingroutines.h"

using namespace zv;

namespace {

using zvtest::bolton_es;
using zvtest::pseudo_adiabat;
using zvtest::pseudo_dtdp;

// Bolton's eq. 15 (condensation temperature, K) and eq. 43 (theta-e, K).
double bolton_tl(double tk, double tdk) { return 1.0 / (1.0 / (tdk - 56.0) + std::log(tk / tdk) / 800.0) + 56.0; }
double bolton_thetae(double p, double tc, double tdc) {
  const double tk = tc + 273.15, tdk = tdc + 273.15, e = bolton_es(tdk) / 100.0;
  const double r = 622.0 * e / (p - e);
  return tk * std::pow(1000.0 / p, 0.2854 * (1 - 0.28e-3 * r)) *
         std::exp((3.376 / bolton_tl(tk, tdk) - 0.00254) * r * (1 + 0.81e-3 * r));
}

}  // namespace

TEST(ThermoAdiabats, BoltonCondensationAndThetaE) {
  EXPECT_NEAR(bolton_tl(303.15, 293.15) - 273.15, 17.66, 0.01);
  EXPECT_NEAR(TLCL(30.0f, 20.0f), 17.66f, 0.02f);
  EXPECT_NEAR(bolton_thetae(1000, 30, 20), 347.5, 0.1);
  EXPECT_NEAR(THTAE(1000.0f, 30.0f, 20.0f), 74.5f, 0.05f);
  EXPECT_NEAR(EPT(30.0f, 20.0f, 1000.0f), 74.6f, 0.05f);
  for (float v : {THTAE(1000.0f, 30.0f, 20.0f) + 273.15f, EPT(30.0f, 20.0f, 1000.0f) + 273.16f,
                  SA_THTE(1000.0f, 30.0f, 20.0f)})
    EXPECT_NEAR(v, 347.5f, 0.4f);
  // EPT takes kelvin from 120 up.
  EXPECT_NEAR(EPT(303.16f, 293.16f, 1000.0f), EPT(30.0f, 20.0f, 1000.0f), 1e-3f);
  EXPECT_NEAR(TCON(30.0f, 20.0f), TLCL(30.0f, 20.0f), 1e-4f);
  EXPECT_NEAR(TCON(303.15f, 293.15f), TLCL(30.0f, 20.0f), 1e-3f);
  EXPECT_NEAR(SA_TLCL(30.0f, 20.0f), TLCL(30.0f, 20.0f) + 273.16f, 1e-3f);
  EXPECT_EQ(SA_TLCL(9.9E31f, 20.0f), 9.9E31f);
  EXPECT_EQ(SA_THTE(9.9E31f, 30.0f, 20.0f), 9.9E31f);
  EXPECT_EQ(SA_THTE(0.0f, 30.0f, 20.0f), 9.9E31f);
  // The condensation pressure of Poisson's equation.
  const float tl = TLCL(30.0f, 20.0f) + 273.15f;
  EXPECT_NEAR(PRLCL(30.0f, 1000.0f, tl), 1000.0f * std::pow(tl / 303.15f, 3.5f), 0.05f);
  EXPECT_EQ(LCLTEMP(20.9f, 15.0f), 13);
  EXPECT_EQ(LCLTEMP(-20.9f, -25.0f), -25);  // -25.75 towards zero
}

TEST(ThermoAdiabats, DryAdiabatsAndWriteBack) {
  // Poisson's equation with the library's exponents.
  EXPECT_NEAR(O(20.0f, 850.0f), 293.16f * std::pow(1000.0f / 850.0f, 0.286f) - 273.16f, 1e-3f);
  EXPECT_FLOAT_EQ(O(20.0f, 850.0f), O(293.16f, 850.0f));
  float o = 20.0f;  // Celsius: becomes kelvin in the caller's variable
  const float t = TDA(o, 850.0f);
  EXPECT_NEAR(o, 293.16f, 1e-4f);
  EXPECT_NEAR(t, 293.16f * std::pow(0.85f, 0.286f) - 273.16f, 1e-3f);
  float ok = 293.16f;
  EXPECT_FLOAT_EQ(TDA(ok, 850.0f), t);
  EXPECT_NEAR(THTA(20.0f, 850.0f), 293.15f * std::pow(1000.0f / 850.0f, 0.2857143f), 1e-3f);
  // THETAK keeps the factor of a repeated pressure; a new one replaces it.
  for (float p : {850.0f, 850.0f, 700.0f, 850.0f})
    EXPECT_NEAR(THETAK(10.0f, p), 283.16f * std::pow(1000.0f / p, 0.2857143f), 1e-3f) << p;
  EXPECT_EQ(TEMPK(300.0f, 0.0f), 0.0f);
  EXPECT_NEAR(TEMPK(THETAK(10.0f, 700.0f), 700.0f), 283.16f, 1e-3f);
  // TH2PRS inverts the dry adiabat.
  for (float p : {950.0f, 700.0f, 300.0f}) EXPECT_NEAR(TH2PRS(THETAK(5.0f, p), 5.0f), p, p * 1e-4f) << p;
  // Moist exponent: drier air, larger theta.
  EXPECT_GT(POTTEMP(293.15f, -60.0f, 850.0f, 1), POTTEMP(293.15f, 15.0f, 850.0f, 1));
  EXPECT_NEAR(POTTEMP(293.15f, -80.0f, 850.0f, -1), 293.15f * std::pow(1000.0f / 850.0f, 0.2854f), 0.01f);
  EXPECT_NEAR(THETAFNC(850.0f, 20.0f, 1000.0f), 293.15f * std::pow(1000.0f / 850.0f, 0.2857143f) - 273.15f, 1e-3f);
  EXPECT_NEAR(THETAFNC(850.0f, 293.15f, 850.0f), 20.0f, 1e-3f);
  EXPECT_GT(PCON(850.0f, 20.0f), 990.0f);
  // The convective temperature: the mixing-ratio line at pc, down the dry
  // adiabat to ps.
  const float tc = TMR(10.0f, 800.0f);
  EXPECT_NEAR(CT(10.0f, 800.0f, 1000.0f), (tc + 273.16f) * std::pow(1000.0f / 800.0f, 0.286f) - 273.16f, 0.01f);
}

// Aloft the potential temperature in Celsius passes the size limits by which
// TDA and TSA tell Celsius from kelvin (146 C at -56 C, 100 hPa).  The wet
// bulb must still lie between the dew point and the temperature, and agree
// with the isobaric wet bulb cp (T - Tw) = L (ws(Tw) - w) from Bolton's vapour
// pressure, which Normand's construction follows within a few tenths.
TEST(ThermoAdiabats, WetBulbAloft) {
  struct Case { float t, td, p; };
  const Case cases[] = {{-56.0f, -81.5f, 100.0f}, {-56.0f, -70.0f, 100.0f}, {-70.0f, -95.0f, 50.0f},
                        {-60.0f, -90.0f, 100.0f}, {-40.0f, -60.0f, 200.0f}, {-45.0f, -50.0f, 150.0f},
                        {20.0f, 10.0f, 1000.0f}, {-20.0f, -30.0f, 500.0f}};
  auto ws = [](double tc, double p) {
    const double e = 6.112 * std::exp(17.67 * tc / (tc + 243.5));
    return 0.622 * e / (p - e);
  };
  for (const Case& c : cases) {
    float t = c.t, td = c.td;
    const float tw = TW(t, td, c.p);
    EXPECT_GE(tw, c.td - 0.05f) << c.t << " " << c.td << " " << c.p;
    EXPECT_LE(tw, c.t + 0.05f) << c.t << " " << c.td << " " << c.p;
    // isobaric wet bulb by bisection
    const double w = ws(c.td, c.p);
    double lo = c.td, hi = c.t;
    for (int k = 0; k < 60; ++k) {
      const double m = 0.5 * (lo + hi);
      (1004.0 * (c.t - m) - 2.501e6 * (ws(m, c.p) - w) > 0.0 ? lo : hi) = m;
    }
    EXPECT_NEAR(tw, 0.5 * (lo + hi), 0.4) << c.t << " " << c.td << " " << c.p;
  }
  // The convective temperature from a mixing-ratio line high up, and a moist
  // lift starting aloft, stay on the right side of absolute zero.
  EXPECT_NEAR(CT(0.01f, 100.0f, 150.0f), (TMR(0.01f, 100.0f) + 273.16f) * std::pow(1.5f, 0.286f) - 273.16f, 0.05f);
  EXPECT_NEAR(WETLIFT(50.0f, -60.0f, 40.0f), (213.16f) * std::pow(0.8f, 0.286f) - 273.16f, 0.5f);
}

// TSA inverts OS wherever the saturated potential temperature is below
// 220 (every real state); 215 is read as Celsius.
TEST(ThermoAdiabats, TsaInvertsOs) {
  for (float t = -40.0f; t <= 40.0f; t += 2.0f) {
    for (float p = 1000.0f; p >= 200.0f; p -= 50.0f) {
      const float os = OS(t, p);
      if (os < 220.0f) {
        EXPECT_NEAR(TSA(os, p), t, 0.03f) << t << " " << p;
      }
    }
  }
  EXPECT_FLOAT_EQ(TSA(215.0f, 500.0f), TSA(215.0f + 273.16f, 500.0f));
  EXPECT_NEAR(TSA1(OS1(283.16f, 700.0f), 700.0f), 283.16f, 0.05f);
  EXPECT_NEAR(OS1(283.16f, 700.0f), OS(10.0f, 700.0f) + 273.16f, 0.5f);
  EXPECT_NEAR(TMR1(10.0f, 800.0f) - 273.15f, TMR(10.0f, 800.0f), 1e-4f);
  EXPECT_EQ(TMR2(), 0.0f);
}

// Along the saturated adiabat through T0 at 1000 hPa the library's adiabats
// stay within 0.4 K of the integrated pseudo-adiabat (a check found 0.2 K).
TEST(ThermoAdiabats, SaturatedAdiabatsAgainstRungeKutta) {
  for (float t0 = 10.0f; t0 <= 30.0f; t0 += 5.0f) {
    const float os = OS(t0, 1000.0f);
    for (float p = 850.0f; p >= 199.0f; p -= 50.0f) {
      const double ref = pseudo_adiabat(t0, p);
      EXPECT_NEAR(TSA(os, p), ref, 0.4) << t0 << " " << p;
      EXPECT_NEAR(WETLIFT(1000.0f, t0, p), ref, 0.4) << t0 << " " << p;
      const float r = static_cast<float>(ref);
      EXPECT_NEAR(OW(r, r, p), t0, 0.4) << t0 << " " << p;
      // The Wobus moist adiabat is an older fit: within 1.2 K.
      EXPECT_NEAR(SATLFT(p, t0), ref, 1.2) << t0 << " " << p;
    }
  }
  EXPECT_EQ(SATLFT(1000.0f, 20.0f), 20.0f);
}

// The pseudo-adiabat of the Runge-Kutta / Adams steps against the one
// integrated here (their saturation pressure and heat capacity differ a
// little: within 1 K).
TEST(ThermoAdiabats, PseudoliftFollowsThePseudoAdiabat) {
  std::vector<float> t(161);
  for (float t0 : {10.0f, 20.0f, 30.0f}) {
    t[0] = t0 + 273.15f;
    PSEUDOLIFT(160, 1000.0f, 200.0f, t.data());
    for (int k = 30; k <= 160; k += 10) {
      const float p = 1000.0f - 5.0f * static_cast<float>(k);
      EXPECT_NEAR(t[static_cast<std::size_t>(k)] - 273.15f, pseudo_adiabat(t0, p), 1.0) << t0 << " " << p;
    }
  }
  t[0] = 290.0f;
  PSEUDOLIFT(4, 700.0f, 700.0f, t.data());
  EXPECT_EQ(t[4], 290.0f);
  // dT/dp: dry-adiabatic R T / (cp p) for very cold air.
  EXPECT_NEAR(PMALRRHS(50000.0f, 190.0f), 287.0586f * 190.0f / (1005.7f * 50000.0f), 1e-6f);
  EXPECT_NEAR(PMALRRHS(90000.0f, 290.0f), pseudo_dtdp(90000.0, 290.0), 2e-5);
}

// Wet bulb at 20 C, 50 % (dew point 9.27 C), 1000 hPa: 13.7 C (Stull 2011).
TEST(ThermoAdiabats, WetBulbAndWriteBack) {
  float t = 20.0f, td = 9.27f;
  EXPECT_NEAR(TW(t, td, 1000.0f), 13.7f, 0.3f);
  float tk = 293.16f, tdk = 282.43f;
  EXPECT_NEAR(TW(tk, tdk, 1000.0f), 13.7f, 0.3f);
  EXPECT_NEAR(tk, 20.0f, 1e-4f);
  EXPECT_NEAR(tdk, 9.27f, 1e-4f);
  // OW leaves the caller's values alone and brings the wet bulb to 1000 hPa.
  EXPECT_NEAR(OW(293.16f, 282.43f, 1000.0f), 13.7f, 0.3f);
  EXPECT_NEAR(OW(10.0f, 0.0f, 850.0f), WETLIFT(850.0f, [] {
                float a = 10.0f, b = 0.0f;
                return TW(a, b, 850.0f);
              }(), 1000.0f), 0.05f);
  // The Wobus wet-bulb potential temperature follows OW within 0.4 K.
  for (float tc : {10.0f, 20.0f, 30.0f})
    for (float d : {0.0f, 5.0f, 10.0f, 20.0f})
      for (float p : {1000.0f, 850.0f, 700.0f})
        EXPECT_NEAR(THW(tc + 273.16f, p, tc - d + 273.16f), OW(tc, tc - d, p), 0.4f) << tc << " " << d << " " << p;
  EXPECT_NEAR(THW(20.0f, 850.0f, 10.0f), THW(293.16f, 850.0f, 283.16f), 1e-4f);
  // The Wobus function joins its two branches at 20 C.
  EXPECT_NEAR(WOBUS(19.999f), WOBUS(20.001f), 0.01f);
  float w = 293.15f;
  EXPECT_FLOAT_EQ(WOBF(w), WOBUS(20.0f));
  EXPECT_NEAR(w, 20.0f, 1e-4f);
  // TMR inverts the mixing ratio of W within 0.1 K.
  for (float tc : {-20.0f, 0.0f, 20.0f}) {
    float a = tc;
    EXPECT_NEAR(TMR(W(a, 850.0f), 850.0f), tc, 0.1f) << tc;
  }
}

// TW and OW keep each pressure's powers and the iteration's last dry-adiabat
// temperature: their answers are those of the iteration written out with
// O, TDA, TMR, OS and TSA, bit for bit, for fresh and for repeated
// pressures, Celsius and kelvin inputs, and with or without the grid
// kernels' moist-adiabat table.
// The wet-bulb potential temperature of the cold, dry air of the upper
// troposphere and lower stratosphere, where temperatures and dewpoints fall
// below 200 K, is that of the air lifted to saturation and brought down the
// pseudo-adiabat, given in kelvin as the grids give it; given in Celsius it
// is the same.
TEST(ThermoAdiabats, WetBulbPotentialTemperatureOfColdDryAirAloft) {
  struct Case {
    double p, tc, tdc;
  };
  const Case cases[] = {{100, -60, -80},  {100, -75, -95}, {100, -55, -70}, {100, -80, -105}, {150, -65, -85},
                        {200, -55, -75},  {250, -50, -72}, {50, -65, -90},  {70, -70, -100},  {300, -40, -60},
                        {500, -15, -30},  {850, 10, 5}};
  for (const Case& c : cases) {
    const double want = zvtest::wet_bulb_potential(c.tc, c.tdc, c.p);
    const float tk = static_cast<float>(c.tc + 273.15), tdk = static_cast<float>(c.tdc + 273.15);
    const float got = thw_kelvin(tk, static_cast<float>(c.p), tdk);
    EXPECT_NEAR(got, want, 0.6) << c.p << " hPa " << c.tc << " " << c.tdc;
    if (c.tc > -73.0 && c.tdc > -73.0) {
      EXPECT_NEAR(THW(static_cast<float>(c.tc), static_cast<float>(c.p), static_cast<float>(c.tdc)), got, 0.05f);
    }
  }
}

TEST(ThermoAdiabats, WetBulbEqualsItsIterationWrittenOut) {
  auto tw_written_out = [](float t, float td, float p) {
    if (t > 200.0f) t -= 273.16f;
    if (td > 200.0f) td -= 273.16f;
    float tdc = td;
    const float aw = W(tdc, p);
    float ao = O(t, p) + 273.16f;
    float pi = p;
    for (int k = 0; k < 10; ++k) {
      const float x = 0.02f * (TMR(aw, pi) - TDA(ao, pi));
      if (std::fabs(x) < 0.01f) break;
      pi *= std::pow(2.0f, x);
    }
    const float ti = TDA(ao, pi);
    const float os = OS(ti, pi);
    return TSA(os >= 220.0f ? os + 273.16f : os, p);
  };
  auto ow_written_out = [&](float t, float td, float p) {
    const float tw = tw_written_out(t, td, p);
    const float os = OS(tw, p);
    return TSA(os >= 220.0f ? os + 273.16f : os, 1000.0f);
  };
  auto same = [](float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  int cases = 0, differ = 0;
  auto check = [&] {
    std::uint32_t seed = 12345u;
    auto next = [&seed] {
      seed = seed * 1664525u + 1013904223u;
      return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    for (int k = 0; k < 4000; ++k) {
      // Pressures of a level grid (repeated) and arbitrary ones.
      const float p = k % 2 == 0 ? 1000.0f - 25.0f * static_cast<float>(k % 24) : 300.0f + 800.0f * next();
      const float t = -60.0f + 95.0f * next();
      const float td = t - 40.0f * next() * next();
      const bool kelvin = k % 7 == 0;
      const float ti = kelvin ? t + 273.16f : t, tdi = kelvin ? td + 273.16f : td;
      float a = ti, b = tdi;
      const float tw = TW(a, b, p);
      ++cases;
      if (!same(tw, tw_written_out(ti, tdi, p)) || !same(OW(ti, tdi, p), ow_written_out(ti, tdi, p))) ++differ;
    }
  };
  check();
  {
    const MoistTableScope table;
    check();
  }
  EXPECT_EQ(cases, 8000);
  EXPECT_EQ(differ, 0);
}

TEST(ThermoAdiabats, SaturatedParcelIterations) {
  // TMST, THWC and SA_TMST invert their potential temperatures.
  for (float tc : {-30.0f, 0.0f, 25.0f})
    for (float p : {900.0f, 500.0f}) {
      EXPECT_NEAR(TMST(OS(tc, p) + 273.15f, p, 0.0f) - 273.15f, tc, 0.02f) << tc << " " << p;
      EXPECT_NEAR(SA_TMST(SA_THTE(p, tc, tc), p, 0.0f) - 273.15f, tc, 0.02f) << tc << " " << p;
      EXPECT_NEAR(TMLAPS(EPT(tc, tc, p), p), tc, 0.1f) << tc << " " << p;
    }
  EXPECT_NEAR(THWC(700.0f, 10.0f) - 273.15f, WETLIFT(700.0f, 10.0f, 1000.0f), 0.1f);
  // The first guess from theta-e alone.
  EXPECT_FLOAT_EQ(TMST(250.0f, 500.0f, 0.0f), TMST(250.0f, 500.0f, 250.0f * std::pow(0.5f, 0.2f)));
  // SA_TMST's domain.
  EXPECT_EQ(SA_TMST(9.9E31f, 500.0f, 0.0f), 0.0f);
  EXPECT_EQ(SA_TMST(300.0f, 0.0f, 0.0f), 0.0f);
  EXPECT_EQ(SA_TMST(300.0f, 500.0f, -1.0f), 0.0f);
  // THOTHE: the potential temperature whose theta exp(2.5 w / T) is theta-e.
  for (float tc : {-10.0f, 10.0f, 20.0f}) {
    const float p = 700.0f, d = std::pow(1000.0f / p, 0.2857143f), tk = tc + 273.16f;
    const float th = tk * d, thte = th * std::exp(2.5f * AMIXR(tk, p) / tk);
    EXPECT_NEAR(THOTHE(p, thte, 0.0f, 0.01f), th, 0.05f) << tc;
    EXPECT_NEAR(THOTHE(p, thte, th + 3.0f, 0.01f), th, 0.05f) << tc;
    EXPECT_LE(THOTHE(p, thte, 0.0f, 0.01f), thte);
  }
}

// The convective condensation level: where the mixing-ratio line of the
// layer's mean mixing ratio meets the sounding, found here by a fine scan
// with Bolton's saturation pressure.
TEST(ThermoAdiabats, ConvectiveCondensationLevel) {
  const float p[] = {1000.0f, 950.0f, 900.0f, 850.0f, 800.0f, 700.0f, 600.0f, 500.0f, 400.0f, 300.0f, 250.0f};
  float t[11], td[11];
  for (int i = 0; i < 11; ++i) {
    t[i] = 30.0f - 45.0f * std::log(1000.0f / p[i]);  // about 6.5 K/km
    td[i] = 16.0f - 30.0f * std::log(1000.0f / p[i]);
  }
  float w = 0.0f;
  const float ccl = PRESCCL(950.0f, p, t, td, w, 11);
  // Mean mixing ratio by ln p weight between the surface and 950 hPa.
  float a = td[0], b = td[1];
  EXPECT_NEAR(w, 0.5f * (W(a, 1000.0f) + W(b, 950.0f)), 0.01f);
  double best = 0, bestd = 1e9;
  for (double pp = 999.0; pp > 300.0; pp -= 0.05) {
    const double e = pp * w / (622.0 + w);
    const double c = std::log(e / 6.112), tmr = 243.5 * c / (17.67 - c);
    const double te = 30.0 - 45.0 * std::log(1000.0 / pp);
    if (std::fabs(tmr - te) < bestd) {
      bestd = std::fabs(tmr - te);
      best = pp;
    }
  }
  EXPECT_NEAR(ccl, best, 4.0);
  // Saturated surface at the surface pressure: the surface pressure.
  float ts[11], tds[11];
  std::copy(t, t + 11, ts);
  std::copy(td, td + 11, tds);
  tds[0] = ts[0] - 0.01f;
  EXPECT_EQ(PRESCCL(1000.0f, p, ts, tds, w, 11), 1000.0f);
  // Outside the sounding: none.
  EXPECT_EQ(PRESCCL(1050.0f, p, t, td, w, 11), 0.0f);
  EXPECT_EQ(PRESCCL(100.0f, p, t, td, w, 11), 0.0f);
}

// The maximum parcel level: the height where the parcel's energy is spent.
TEST(ThermoAdiabats, MaximumParcelLevel) {
  std::vector<float> p, z, t;
  for (int k = 0; k <= 30; ++k) {  // every 500 m to 15 km, isothermal above 5 km
    const float zz = 500.0f * static_cast<float>(k);
    z.push_back(zz);
    p.push_back(ZTOPSA(zz));
    t.push_back(zz < 5000.0f ? 25.0f - 0.0065f * zz : 25.0f - 32.5f);
  }
  const int n = static_cast<int>(p.size());
  // A parcel colder than its surroundings with no energy stops at once.
  const float ths_cold = OS(-10.0f, p[0]);
  EXPECT_EQ(EMPL(p.data(), z.data(), t.data(), n, ths_cold, p[0], t[0], z[0], 0.0f), z[0]);
  // A warm saturated parcel rises past its equilibrium level until the
  // negative area has taken its energy.
  const float ths = OS(27.0f, p[0]);
  const float zmpl = EMPL(p.data(), z.data(), t.data(), n, ths, p[0], 27.0f, z[0], 0.0f);
  ASSERT_NE(zmpl, 9.9E31f);
  // The equilibrium level: the first level where the parcel is colder.
  float zel = 0.0f;
  for (int k = 0; k < n; ++k)
    if (TSA(ths, p[static_cast<std::size_t>(k)]) < t[static_cast<std::size_t>(k)] && k > 0) {
      zel = z[static_cast<std::size_t>(k)];
      break;
    }
  EXPECT_GT(zmpl, zel);
  EXPECT_LT(zmpl, 15000.0f);
  // With a large start energy the parcel leaves the sounding.
  EXPECT_EQ(EMPL(p.data(), z.data(), t.data(), n, ths, p[0], t[0], z[0], 1.0E6f), 9.9E31f);
  EXPECT_EQ(EMPL(p.data(), z.data(), t.data(), n, 9.9E31f, p[0], t[0], z[0], 0.0f), 9.9E31f);
}
