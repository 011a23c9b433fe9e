// Routines on a whole sounding or one lifted parcel: condensation levels
// against Bolton, hydrostatic heights of an isothermal column, the inversion
// of virtual temperature, mixed-layer and most-unstable parcels, profile
// refinement and interpolation, the column parcel analysis against a CAPE
// integrated here, and the trace lines.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/runlog.h"
#include "thermo/qdxfunctions.h"
#include "thermo/soundingroutines.h"

using namespace zv;

namespace {

double bolton_es(double tk) {  // hPa
  const double t = tk - 273.15;
  return 6.112 * std::exp(17.67 * t / (t + 243.5));
}
double bolton_tl(double tk, double tdk) { return 1.0 / (1.0 / (tdk - 56.0) + std::log(tk / tdk) / 800.0) + 56.0; }

// Pseudo-adiabatic dT/dp (p in hPa) with L(T), Bolton's es.
double pseudo_dtdp(double p, double tk) {
  const double l = 2.501e6 - 2370.0 * (tk - 273.15);
  const double e = bolton_es(tk), rs = 0.622 * e / (p - e);
  return (287.04 * tk + l * rs) / (p * (1004.0 + l * l * rs * 0.622 / (287.04 * tk * tk)));
}

// Runs f with the trace flag on and the run log in a file of its own;
// answers the lines written.
template <class F>
std::vector<std::string> traced(F f) {
  const std::string path = testing::TempDir() + "thermo_trace.log";
  runlog_open(path);
  g_trace = true;
  f();
  g_trace = false;
  runlog_close();
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// A sounding every 25 hPa from 1000 to 100 hPa: 6.5 K/km below 200 hPa
// (in ln p with a scale height of 7.3 km), isothermal above; dew point
// depression growing with height.
struct Sounding {
  std::vector<float> p, t, td;
  explicit Sounding(float tsfc = 30.0f, float tdsfc = 22.0f) {
    for (float pp = 1000.0f; pp >= 99.0f; pp -= 25.0f) {
      const float zz = 7300.0f * std::log(1000.0f / pp);
      const float tt = tsfc - 0.0065f * std::min(zz, 11750.0f);
      p.push_back(pp);
      t.push_back(tt);
      td.push_back(std::min(tt, tdsfc - 0.0065f * zz - 0.002f * zz));
    }
  }
  int n() const { return static_cast<int>(p.size()); }
};

}  // namespace

TEST(ParcelRoutines, DrylIftAgainstBolton) {
  float plcl = 0, tlcl = 0, dz = 0;
  DRYLIFT(850.0f, 12.0f, 12.0f, 0.0f, plcl, tlcl, dz);
  EXPECT_FLOAT_EQ(plcl, 850.0f);
  EXPECT_FLOAT_EQ(tlcl, 12.0f);
  EXPECT_FLOAT_EQ(dz, 0.0f);
  DRYLIFT(1000.0f, 30.0f, 20.0f, 0.0f, plcl, tlcl, dz);
  const double tl = bolton_tl(303.15, 293.15);
  EXPECT_NEAR(tlcl, tl - 273.15, 0.1);
  EXPECT_NEAR(plcl, 1000.0 * std::pow(tl / 303.15, 1.0 / 0.2857), 4.0);
  EXPECT_NEAR(dz, (30.0f - tlcl) * 1005.7f / 9.80665f, 1e-3f);
  // LCLTP: the secant step lands on the same level; kelvin input alike.
  float tl2 = 0, pl2 = 0;
  LCLTP(30.0f, 20.0f, 1000.0f, tl2, pl2);
  EXPECT_NEAR(tl2, tl - 273.15, 0.1);
  EXPECT_NEAR(pl2, plcl, 4.0f);
  float tl3 = 0, pl3 = 0;
  LCLTP(303.16f, 293.16f, 1000.0f, tl3, pl3);
  EXPECT_NEAR(tl3, tl2, 1e-3f);
  EXPECT_NEAR(pl3, pl2, 0.01f);
  // Dew points below 0 C: the step stays on the condensation level (Bolton).
  {
    struct Case {
      float t, td, p;
    };
    for (const Case c : {Case{-5.0f, -13.0f, 700.0f}, Case{-18.0f, -30.0f, 500.0f}, Case{5.0f, -15.0f, 850.0f},
                         Case{-40.0f, -55.0f, 300.0f}}) {
      float tl4 = 0, pl5 = 0;
      LCLTP(c.t, c.td, c.p, tl4, pl5);
      const double tk = c.t + 273.15, want = bolton_tl(tk, c.td + 273.15);
      EXPECT_NEAR(tl4, want - 273.15, 0.3) << c.t << " " << c.td;
      EXPECT_NEAR(pl5, c.p * std::pow(want / tk, 1.0 / 0.2857), 3.0) << c.t << " " << c.td;
    }
  }
  // Saturated: T and (up to the constants' rounding) P.
  LCLTP(10.0f, 10.0f, 900.0f, tl2, pl2);
  EXPECT_EQ(tl2, 10.0f);
  EXPECT_NEAR(pl2, 900.0f, 0.01f);
  LCLTP(10.0f, 9.96f, 900.0f, tl2, pl2);
  EXPECT_FLOAT_EQ(tl2, 9.98f);
  // The wet-bulb potential temperature at 1000 hPa is the wet bulb (Stull
  // 2011: 13.7 C at 20 C and 50 %).
  float twb = 0, pl4 = 0;
  SNDTWB(1000.0f, 20.0f, 9.27f, 0.0f, twb, pl4);
  EXPECT_NEAR(twb, 13.7f, 0.3f);
}

TEST(ParcelRoutines, CondensationLevelInTheSounding) {
  const Sounding s;
  int isw = 0;
  float plcl = 0, dz = 0, tlcl = 0, tde = 0, we = 0;
  TPZLCL(s.p.data(), s.t.data(), s.td.data(), s.n(), 30.0f, 22.0f, 1000.0f, isw, plcl, dz, tlcl, tde, we);
  // Bolton's (1980) condensation temperature (eq. 15) and Poisson's pressure.
  const double tk = 303.15, tdk = 295.15;
  const double tl = 1.0 / (1.0 / (tdk - 56.0) + std::log(tk / tdk) / 800.0) + 56.0;
  EXPECT_NEAR(plcl, 1000.0 * std::pow(tl / tk, 1.0 / 0.2857), 1.5);
  EXPECT_NEAR(tlcl, tl - 273.15, 0.3);
  // A cold parcel far from saturation too.
  float plc = 0, dzc = 0, tlc = 0;
  TPZLCL(s.p.data(), s.t.data(), s.td.data(), s.n(), -6.0f, -18.0f, 1000.0f, isw, plc, dzc, tlc, tde, we);
  const double tkc = 267.15, tdkc = 255.15;
  const double tlb = 1.0 / (1.0 / (tdkc - 56.0) + std::log(tkc / tdkc) / 800.0) + 56.0;
  EXPECT_NEAR(plc, 1000.0 * std::pow(tlb / tkc, 1.0 / 0.2857), 2.0);
  TPZLCL(s.p.data(), s.t.data(), s.td.data(), s.n(), 30.0f, 22.0f, 1000.0f, isw, plcl, dz, tlcl, tde, we);
  // The sounding's dew point in ln p between its bracketing levels.
  int k = 0;
  while (s.p[static_cast<std::size_t>(k + 1)] >= plcl) ++k;
  const auto K = static_cast<std::size_t>(k);
  const float ref = s.td[K] + std::log(plcl / s.p[K]) / std::log(s.p[K + 1] / s.p[K]) * (s.td[K + 1] - s.td[K]);
  EXPECT_NEAR(tde, ref, 1e-3f);
  EXPECT_EQ(isw, tde < 0 ? -1 : 1);
  EXPECT_NEAR(we, AMIXR(tde, plcl), 1e-4f);
}

// A dry isothermal 250 K column: 29.27 * 250 * ln 2 = 5072.1 m.
TEST(ParcelRoutines, HydrostaticHeights) {
  const float p[] = {1000.0f, 850.0f, 700.0f, 500.0f, 300.0f};
  float z[] = {0.0f, 0.0f, 9.9E31f, 0.0f, 0.0f};
  const float t[] = {-23.15f, -23.15f, -23.15f, -23.15f, -23.15f};
  const float td[] = {-150.0f, -150.0f, -150.0f, -150.0f, -150.0f};
  HTCALC(p, z, t, td, 5);
  EXPECT_EQ(z[2], 9.9E31f);  // left alone, the next layer taken across it
  EXPECT_NEAR(z[1], 29.27f * 250.0f * std::log(1000.0f / 850.0f), 0.1f);
  EXPECT_NEAR(z[3], 5072.1f, 0.5f);
  EXPECT_NEAR(z[4], 5072.1f + 29.27f * 250.0f * std::log(500.0f / 300.0f), 0.5f);
}

TEST(ParcelRoutines, VirtualTemperatureInverted) {
  for (float tv : {250.0f, 280.0f, 300.0f})
    for (float q : {0.0005f, 0.002f, 0.004f, 0.012f, 0.02f}) {
      if (RH_CCM(tv, q, 90000.0f) > 100.0f) continue;  // beyond saturation
      float t = 0, qo = 0, rh = 0;
      TV2TQ(tv, q, 900.0f, t, qo, rh);
      EXPECT_NEAR(t * (1.0f + 0.6078f * qo), tv, 0.01f) << tv << " " << q;
      if (q <= 0.004f) {
        EXPECT_NEAR(t, tv / (1.0f + 0.6078f * q), 0.05f) << tv << " " << q;
      }
      EXPECT_NEAR(rh, RH_CCM(tv, q, 90000.0f), 1e-4f);
    }
  // MIXRATIO_TEMP inverts the mixing ratio of its saturation pressure.
  for (float tk : {250.0f, 273.15f, 300.0f}) {
    const float e = std::exp(26.66082f - 0.009137902f * tk - 6106.396f / tk);
    EXPECT_NEAR(MIXRATIO_TEMP(850.0f, 0.622f * e / (850.0f - e)), tk, 0.01f) << tk;
  }
  float y = 0;
  LINTERP(1.0f, 10.0f, 3.0f, 30.0f, 2.5f, y);
  EXPECT_FLOAT_EQ(y, 25.0f);
}

// The mixed-layer parcel: theta rising slowly through the lowest 150 hPa
// (kelvin in the arrays, turned into Celsius), then stable.
TEST(ParcelRoutines, MixedLayerParcel) {
  const float p[] = {1000.0f, 975.0f, 950.0f, 925.0f, 900.0f, 875.0f, 850.0f, 800.0f, 700.0f};
  auto theta = [](float pp) { return pp >= 850.0f ? 27.0f + 0.02f * (1000.0f - pp) : 30.0f + 0.1f * (850.0f - pp); };
  float t[9], td[9];
  for (int i = 0; i < 9; ++i) {
    t[i] = (theta(p[i]) + 273.16f) * std::pow(p[i] / 1000.0f, 0.286f);  // kelvin
    td[i] = t[i] - 8.0f;
  }
  float pm = 0, tm = 0, tdm = 0, thm = 0;
  MEAN(p, t, td, 9, pm, tm, tdm, thm);
  EXPECT_LT(t[0], 120.0f);  // converted in place
  EXPECT_LT(td[0], 120.0f);
  // The mean of theta at the levels 1000..875 and at 900 hPa (six values).
  const float mean = (theta(1000) + theta(975) + theta(950) + theta(925) + theta(900) + theta(875) + theta(900)) / 7.0f;
  const float expect_p = 1000.0f - (mean - 27.0f) / 0.02f;  // where theta reaches it
  (void)mean;
  EXPECT_NEAR(thm, O(tm, pm), 1e-4f);
  EXPECT_LE(pm, 1000.0f);
  EXPECT_GE(thm, 27.0f);
  EXPECT_NEAR(pm, expect_p, 1.5f);
  float a = tm, b = tdm;
  EXPECT_GT(HUM(a, b), 40.0f);
  EXPECT_LT(tdm, tm);
}

TEST(ParcelRoutines, MostUnstableParcel) {
  const float p[] = {1000.0f, 950.0f, 900.0f, 850.0f, 700.0f, 500.0f};
  const float t[] = {20.0f, 24.0f, 16.0f, 12.0f, 2.0f, -15.0f};
  const float td[] = {5.0f, 22.0f, 0.0f, -5.0f, -20.0f, -40.0f};
  float pm = 0, tm = 0, tdm = 0, ow = 0;
  PMAX(p, t, td, 6, pm, tm, tdm, ow);
  EXPECT_NEAR(pm, 950.0f, 1.0f);
  EXPECT_NEAR(ow, OW(24.0f, 22.0f, 950.0f), 0.05f);
  // Layers holding a -9999 are skipped; none left: -100.
  const float t2[] = {20.0f, -9999.0f, 16.0f, -9999.0f, 2.0f, -15.0f};
  PMAX(p, t2, td, 6, pm, tm, tdm, ow);
  EXPECT_EQ(ow, -100.0f);
  EXPECT_EQ(pm, -9999.0f);
}

TEST(ParcelRoutines, ProfileRefinement) {
  float z[kIntposMax] = {0.0f, 100.0f, 1000.0f};
  float p[kIntposMax] = {1000.0f, 990.0f, 900.0f};
  float t[kIntposMax] = {20.0f, 19.0f, 13.0f};
  int n = 3, iret = -1;
  INTPOS(2000.0f, z, p, t, n, iret);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(iret, 0);
  INTPOS(100.0f, z, p, t, n, iret);
  EXPECT_EQ(iret, 0);
  EXPECT_EQ(n, 18);  // 900 m in 112.5 m pieces... halved until at most 100: 16 gaps of 56.25 m
  for (int i = 1; i < n; ++i) {
    EXPECT_LE(z[i] - z[i - 1], 100.0f);
    if (z[i] > 100.0f) {
      EXPECT_NEAR(t[i], 19.0f - 6.0f * (z[i] - 100.0f) / 900.0f, 1e-4f);
    }
  }
  // The 500-level limit.
  float z2[kIntposMax] = {0.0f, 10000.0f}, p2[kIntposMax] = {1000.0f, 250.0f}, t2[kIntposMax] = {20.0f, -40.0f};
  n = 2;
  INTPOS(1.0f, z2, p2, t2, n, iret);
  EXPECT_EQ(iret, 99);
  EXPECT_EQ(n, kIntposMax + 1);
}

TEST(ParcelRoutines, HeightInterpolationAboveGround) {
  const float miss = -9999.0f;
  const float z[] = {50.0f, 600.0f, 1500.0f, 3000.0f};  // the first below ground
  const float a[] = {1.0f, 2.0f, 3.0f, 4.0f};
  const float b[] = {1000.0f, 900.0f, 800.0f, 700.0f};
  const float zout[] = {0.0f, 500.0f, 1000.0f, 2000.0f, 5000.0f};
  float ao[5], bo[5];
  float zsfc = 100.0f;
  ZINTERP1(miss, 4, zsfc, 990.0f, 0.5f, a, b, z, 5, zout, ao, bo);
  EXPECT_EQ(ao[0], 0.5f);  // below the lowest level above ground
  EXPECT_EQ(bo[0], 990.0f);
  EXPECT_EQ(ao[1], 2.0f);  // 600 m: exactly a level
  EXPECT_EQ(bo[1], 900.0f);
  // 1000 m between 500 and 1400 m above ground; b linear in ln b.
  EXPECT_NEAR(ao[2], 2.0f + 500.0f / 900.0f, 1e-5f);
  EXPECT_NEAR(bo[2], 900.0f * std::pow(800.0f / 900.0f, 500.0f / 900.0f), 0.01f);
  EXPECT_NEAR(ao[3], 3.0f + 600.0f / 1500.0f, 1e-5f);
  EXPECT_EQ(ao[4], miss);  // above the top
  EXPECT_EQ(bo[4], miss);
  // A negative surface height is taken as 0 in the caller's variable; few
  // targets filled give a warning line.
  float zneg = -5.0f;
  const float one[] = {700.0f};
  const auto lines = traced([&] { ZINTERP1(miss, 4, zneg, 990.0f, 0.5f, a, b, z, 1, one, ao, bo); });
  EXPECT_EQ(zneg, 0.0f);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), " WARNING: NUMBER OF INTERPOLATED LEVELS < 3");
}

TEST(ParcelRoutines, PressureInterpolationAndLevels) {
  const float p[] = {1000.0f, 850.0f, 700.0f};
  const float v[] = {10.0f, 20.0f, 30.0f};
  float out = 0;
  PVALUE(1000.05f, p, 3, v, out);
  EXPECT_EQ(out, 9.9E31f);  // outside
  PVALUE(999.95f, p, 3, v, out);
  EXPECT_EQ(out, 10.0f);
  PVALUE(std::sqrt(850.0f * 700.0f), p, 3, v, out);
  EXPECT_NEAR(out, 25.0f, 1e-3f);
  PVALUE(650.0f, p, 3, v, out);
  EXPECT_EQ(out, 9.9E31f);
  // Two columns, linear in pressure.
  const float pin[] = {1000.0f, 850.0f, 700.0f, 1000.0f, 800.0f, 600.0f};
  const float vin[] = {0.0f, 15.0f, 30.0f, 1.0f, 2.0f, 3.0f};
  const float pout[] = {925.0f, 700.0f};
  float vout[4];
  LININT(2, 3, pin, vin, 2, pout, vout);
  EXPECT_NEAR(vout[0], 7.5f, 1e-4f);
  EXPECT_NEAR(vout[1], 30.0f, 1e-4f);
  EXPECT_NEAR(vout[2], 1.375f, 1e-4f);
  EXPECT_NEAR(vout[3], 2.5f, 1e-4f);
}

// The column parcel analysis against a CAPE integrated here: the parcel's
// dry adiabat to Bolton's condensation level, the pseudo-adiabat above it,
// virtual temperatures of parcel and environment, Rd (Tvp - Tve) d ln p.
TEST(ParcelRoutines, ColumnParcelAnalysis) {
  const Sounding s;
  float cape, cin, pel, plcl, plfc, tpx, c20, c40, zx;
  float themax = 0.0f;
  THERMODYNAMICS(s.t.data(), s.td.data(), s.p.data(), s.n(), 30.0f, 22.0f, 1000.0f, cape, cin, pel, plcl, plfc, tpx,
                 c20, themax, c40, zx);
  // Reference.
  const double tk0 = 303.15, tdk0 = 295.15;
  const double e0 = bolton_es(tdk0), r0 = 0.622 * e0 / (1000.0 - e0);
  const double tl = bolton_tl(tk0, tdk0), pl = 1000.0 * std::pow(tl / tk0, 1.0 / 0.2857);
  auto env_tv = [&](double pp) {
    std::size_t i = 0;
    while (i + 2 < s.p.size() && s.p[i + 1] > pp) ++i;
    const double f = (pp - s.p[i]) / (s.p[i + 1] - s.p[i]);
    const double t = s.t[i] + f * (s.t[i + 1] - s.t[i]) + 273.15;
    const double td = s.td[i] + f * (s.td[i + 1] - s.td[i]) + 273.15;
    const double e = bolton_es(td), r = 0.622 * e / (pp - e);
    return t * (1 + 0.608 * r);
  };
  double ref = 0.0, tk = tl, pp = pl;
  bool pos = false;
  double pel_ref = 0.0, tpx_ref = -9999.0;
  const double h = -0.5;
  while (pp + h > 100.0) {
    const double k1 = pseudo_dtdp(pp, tk), k2 = pseudo_dtdp(pp + h / 2, tk + h / 2 * k1),
                 k3 = pseudo_dtdp(pp + h / 2, tk + h / 2 * k2), k4 = pseudo_dtdp(pp + h, tk + h * k3);
    const double t2 = tk + h / 6 * (k1 + 2 * k2 + 2 * k3 + k4);
    const double pm = pp + h / 2, tm = 0.5 * (tk + t2);
    const double es = bolton_es(tm), rs = 0.622 * es / (pm - es);
    const double b = 287.04 * (tm * (1 + 0.608 * rs) - env_tv(pm)) * std::log(pp / (pp + h));
    if (b > 0) {
      ref += b;
      pos = true;
      pel_ref = pp + h;
    }
    tk = t2;
    pp += h;
    if (std::fabs(pp - pel) < 0.25) tpx_ref = tk - 273.15;
  }
  (void)r0;
  ASSERT_TRUE(pos);
  EXPECT_NEAR(plcl, pl, 5.0);
  // Euler steps of 10 hPa with the lapse rate of each step's bottom leave
  // the parcel a few tenths of a kelvin warmer aloft.
  EXPECT_NEAR(cape, ref, 0.2 * ref);
  EXPECT_NEAR(tpx, tpx_ref, 0.5);
  EXPECT_NEAR(pel, pel_ref, 25.0);
  EXPECT_LE(cin, 0.0f);
  EXPECT_LE(plfc, plcl);
  EXPECT_GT(themax, 300.0f);
  EXPECT_GT(zx, 0.0f);
  EXPECT_GT(c20, 0.0f);
  // A colder parcel than the best so far: only its condensation pressure.
  const float best = themax;
  THERMODYNAMICS(s.t.data(), s.td.data(), s.p.data(), s.n(), 10.0f, 0.0f, 1000.0f, cape, cin, pel, plcl, plfc, tpx,
                 c20, themax, c40, zx);
  EXPECT_EQ(themax, best);
  EXPECT_EQ(cape, -9999.0f);
  EXPECT_LT(plcl, 1000.0f);
  // A bad level.
  std::vector<float> bad = s.td;
  bad[5] = -9999.0f;
  themax = 0.0f;
  THERMODYNAMICS(s.t.data(), bad.data(), s.p.data(), s.n(), 30.0f, 22.0f, 1000.0f, cape, cin, pel, plcl, plfc, tpx,
                 c20, themax, c40, zx);
  EXPECT_EQ(cape, -9999.0f);
  EXPECT_EQ(cin, -9999.0f);
}

TEST(ParcelRoutines, FreeConvectionEquilibriumAndParcelProfile) {
  const Sounding s;
  std::vector<float> z(s.p.size());
  for (std::size_t i = 0; i < z.size(); ++i) z[i] = 7300.0f * std::log(1000.0f / s.p[i]);
  // The equilibrium level of the saturated parcel from the condensation level.
  float pl = 0, tl = 0, dz = 0;
  DRYLIFT(1000.0f, 30.0f, 22.0f, 0.0f, pl, tl, dz);
  const float os = OS(tl, pl);
  std::vector<float> tp(s.p.size());
  for (std::size_t i = 0; i < tp.size(); ++i) tp[i] = TSA(os, s.p[i]);
  float pel = 0, zel = 0, tel = 0;
  EQLEV(s.p.data(), z.data(), s.t.data(), tp.data(), pl, os, s.n(), pel, zel, tel);
  EXPECT_LT(pel, 400.0f);
  EXPECT_GT(pel, 100.0f);
  EXPECT_NEAR(TSA(os, pel), tel, 0.15f);
  // No crossing (a parcel colder everywhere): the top level.
  std::vector<float> cold(s.t.size());
  for (std::size_t i = 0; i < cold.size(); ++i) cold[i] = s.t[i] - 50.0f;
  EQLEV(s.p.data(), z.data(), s.t.data(), cold.data(), pl, os, s.n(), pel, zel, tel);
  EXPECT_EQ(pel, s.p.back());
  EXPECT_EQ(zel, z.back());
  // The level of free convection lies at or above the condensation level.
  float plfc = 0, zlfc = 0, wlfc = 0;
  CALCLFC(s.p.data(), z.data(), s.t.data(), s.td.data(), s.n(), 30.0f, 22.0f, 1000.0f, plfc, zlfc, wlfc);
  ASSERT_NE(plfc, -9999.0f);
  EXPECT_LE(plfc, pl);
  EXPECT_GT(plfc, 500.0f);
  EXPECT_GT(wlfc, 0.0f);
  // The parcel profile: the start, the condensation level and the levels
  // above; dry adiabat below, saturated above.
  float po[80], tpo[80], tdo[80], tvp[80], tve[80];
  const int m = PARCEL1(s.p.data(), s.t.data(), s.td.data(), s.n(), 30.0f, 22.0f, 1000.0f, po, tpo, tdo, tvp, tve, 80);
  EXPECT_EQ(m, s.n() - 1 + 1 + 1);  // 975.. levels, the start and the condensation level
  EXPECT_EQ(po[0], 1000.0f);
  EXPECT_NEAR(tpo[0], 30.0f, 0.02f);
  for (int k = 1; k < m; ++k) {
    EXPECT_LT(po[k], po[k - 1]);
    if (po[k] < pl) {
      EXPECT_NEAR(tpo[k], TSA(os, po[k]), 0.2f) << po[k];
    }
    EXPECT_GE(tvp[k], tpo[k]);
  }
}

TEST(ParcelRoutines, TraceLines) {
  const auto a = traced([] {
    float pl, tl, dz;
    DRYLIFT(1000.0f, 20.0f, 10.0f, 0.0f, pl, tl, dz);
  });
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(a[0], " drylift STARTING ");
  EXPECT_EQ(a[1], " drylift ENDING ");
  const auto b = traced([] {
    const float p[] = {1000.0f, 900.0f};
    float z[] = {0.0f, 0.0f};
    const float t[] = {10.0f, 5.0f}, td[] = {0.0f, 0.0f};
    HTCALC(p, z, t, td, 2);
  });
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(b[0], " HTCALC start");
  EXPECT_EQ(b[1], " HTCALC end");
  const auto c = traced([] {
    float z[kIntposMax] = {0.0f, 300.0f}, p[kIntposMax] = {1000.0f, 970.0f}, t[kIntposMax] = {0.0f, 0.0f};
    int n = 2, iret = 0;
    INTPOS(100.0f, z, p, t, n, iret);
  });
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[0].rfind(" INTPOS start 2", 0), 0u);
  EXPECT_EQ(c[1].rfind(" INTPOS end 5", 0), 0u);
  const auto d = traced([] {
    float t[3] = {290.0f, 0.0f, 0.0f};
    PSEUDOLIFT(2, 900.0f, 800.0f, t);
  });
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0], " PSUDOLIFT start");
  // Without the flag nothing is written.
  const std::string path = testing::TempDir() + "thermo_quiet.log";
  runlog_open(path);
  float pl, tl, dz;
  DRYLIFT(1000.0f, 20.0f, 10.0f, 0.0f, pl, tl, dz);
  runlog_close();
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  EXPECT_TRUE(ss.str().empty());
}
