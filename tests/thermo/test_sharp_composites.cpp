// Downdraft CAPE against the test's own integration, and the composite
// severe-weather parameters by their formulas on constructed soundings.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/missing.h"
#include "common/sharp95.h"
#include "support/sounding_table.h"
#include "support/weisman_klemp.h"
#include "thermo/sharp_access.h"
#include "thermo/sharp_composites.h"
#include "thermo/sharp_dcape.h"
#include "thermo/sharp_functions.h"
#include "thermo/sharp_parcel.h"
#include "thermo/sharp_winds.h"

using namespace zv;

namespace {

struct Rows {
  std::vector<float> p, z, t, td, dir, spd;
};

// Rows every 50 hPa from 1000 to 200 hPa: 7 K per 50 hPa aloft, moist
// below 700 hPa, a dry layer from 700 to 500 hPa; heights hypsometric with
// the plain temperature.
Rows dry_mid_levels() {
  Rows r;
  for (int k = 0; k <= 16; ++k) {
    const float p = 1000.0f - 50.0f * static_cast<float>(k);
    const float t = 30.0f - (k <= 6 ? 4.5f * k : 27.0f + 4.5f * (k - 6));
    const bool dry = p <= 700.0f && p >= 500.0f;
    r.p.push_back(p);
    r.t.push_back(t);
    r.td.push_back(dry ? t - 30.0f : t - 3.0f - 0.5f * k);
    r.dir.push_back(240.0f);
    r.spd.push_back(10.0f + 3.0f * k);
  }
  r.z.push_back(0.0f);
  for (std::size_t i = 1; i < r.p.size(); ++i)
    r.z.push_back(r.z.back() + 287.04f * (0.5f * (r.t[i] + r.t[i - 1]) + 273.15f) / 9.80665f *
                                   std::log(r.p[i - 1] / r.p[i]));
  return r;
}

void fill(const Rows& r) { zvtest::fill_sounding(r.p, r.z, r.t, r.td, r.dir, r.spd); }

// Bolton (1980) equivalent potential temperature (K) and condensation
// temperature.
double es(double tc) { return 6.112 * std::exp(17.67 * tc / (tc + 243.5)); }
double t_lcl(double tk, double tdk) { return 1.0 / (1.0 / (tdk - 56.0) + std::log(tk / tdk) / 800.0) + 56.0; }
double theta_e(double p, double tc, double tdc) {
  const double tk = tc + 273.15, tdk = tdc + 273.15, e = es(tdc), r = 622.0 * e / (p - e);
  const double tl = t_lcl(tk, tdk);
  return tk * std::pow(1000.0 / p, 0.2854 * (1.0 - 0.00028 * r)) * std::exp((3.376 / tl - 0.00254) * r * (1.0 + 0.00081 * r));
}

// The pseudo-adiabat from (p1, tk) to p2 in RK4 steps of about 1 hPa.
double moist(double p1, double tk, double p2) {
  const int n = std::max(1, static_cast<int>(std::fabs(p2 - p1)));
  const double h = (p2 - p1) / n;
  double p = p1;
  for (int i = 0; i < n; ++i) {
    const double k1 = zvtest::pseudo_adiabat_dtdp(p, tk);
    const double k2 = zvtest::pseudo_adiabat_dtdp(p + h / 2, tk + h / 2 * k1);
    const double k3 = zvtest::pseudo_adiabat_dtdp(p + h / 2, tk + h / 2 * k2);
    const double k4 = zvtest::pseudo_adiabat_dtdp(p + h, tk + h * k3);
    tk += h / 6 * (k1 + 2 * k2 + 2 * k3 + k4);
    p += h;
  }
  return tk;
}

class Composites : public ::testing::Test {
 protected:
  void SetUp() override { zvtest::reset_sharp95(); }
  void TearDown() override { zvtest::reset_sharp95(); }
};

// The downdraft's energy by the test's own integration: the source is the
// 100 hPa layer (three rows) of lowest mean theta-e among those starting at
// the rows of the lowest 400 hPa, the parcel leaves its middle at the wet
// bulb (dry to the condensation level, moist back down) and is brought down
// the pseudo-adiabat in 1 hPa steps; the buoyancy from plain temperatures,
// summed with its sign.  src is the source row, tp_end the parcel's
// temperature at the ground (K).
double integrated_downdraft(const Rows& r, std::size_t& src, double& tp_end) {
  double best = 1e9;
  src = 0;
  for (std::size_t i = 0; i + 2 < r.p.size() && r.p[i] >= r.p[0] - 400.0f; ++i) {
    double th[3];
    for (int k = 0; k < 3; ++k) th[k] = theta_e(r.p[i + k], r.t[i + k], r.td[i + k]);
    const double m = 0.25 * (th[0] + 2 * th[1] + th[2]);
    if (m < best) {
      best = m;
      src = i + 1;
    }
  }
  const double ps = r.p[src], tk = r.t[src] + 273.15, tdk = r.td[src] + 273.15;
  const double tl = t_lcl(tk, tdk), pl = ps * std::pow(tl / tk, 1.0 / 0.2857);
  double tp = moist(pl, tl, ps), want = 0.0;
  for (std::size_t i = src; i > 0; --i) {
    // Down one row in 1 hPa steps.
    const double p1 = r.p[i], p2 = r.p[i - 1];
    for (double p = p1; p < p2 - 1e-9; p += 1.0) {
      const double pn = std::min(p + 1.0, static_cast<double>(p2));
      const double tpn = moist(p, tp, pn);
      auto te = [&](double pp) {
        return 273.15 + r.t[i] + (r.t[i - 1] - r.t[i]) * std::log(pp / p1) / std::log(p2 / p1);
      };
      const double tem = te(0.5 * (p + pn)), tpm = 0.5 * (tp + tpn);
      const double dz = 287.04 * tem / 9.80665 * std::log(pn / p);
      want += 9.8 * (tem - tpm) / tem * dz;
      tp = tpn;
    }
  }
  tp_end = tp;
  return want;
}

TEST_F(Composites, DowndraftCapeAgainstOwnIntegration) {
  const Rows r = dry_mid_levels();
  fill(r);
  std::size_t src = 0;
  double tp = 0;
  const double want = integrated_downdraft(r, src, tp);
  float ps_out = 0, tdown = 0;
  const float got = DCAPE(ps_out, tdown);
  EXPECT_EQ(ps_out, r.p[src]);
  EXPECT_GT(want, 300.0);
  EXPECT_NEAR(got, want, 0.10 * want);
  EXPECT_NEAR(tdown, tp - 273.15, 1.5);
  EXPECT_EQ(SHARP95_STRUCT.dcape_entrain, 0.0f);
}

// A downdraft is the energy a parcel colder than its surroundings gains
// sinking: under a cold ground layer (an inversion) the parcel that sinks
// from the layer's middle warms on its moist adiabat and stays warmer than
// the isothermal air about it, so it gains none.  The downdraft CAPE is 0
// there, never a negative energy; the source and the ground temperature are
// still given.
TEST_F(Composites, DowndraftCapeOfAParcelWarmerThanItsSurroundingsIsNone) {
  Rows r = dry_mid_levels();
  for (std::size_t k = 0; k < 3; ++k) {
    r.t[k] = -5.0f;
    r.td[k] = -6.0f;
  }
  r.z.assign(1, 0.0f);
  for (std::size_t i = 1; i < r.p.size(); ++i)
    r.z.push_back(r.z.back() + 287.04f * (0.5f * (r.t[i] + r.t[i - 1]) + 273.15f) / 9.80665f *
                                   std::log(r.p[i - 1] / r.p[i]));
  fill(r);
  std::size_t src = 0;
  double tp = 0;
  const double signed_sum = integrated_downdraft(r, src, tp);
  ASSERT_EQ(src, 1u);
  ASSERT_LT(signed_sum, -0.5);
  ASSERT_GT(tp - 273.15, -5.0);
  float ps_out = 0, tdown = 0;
  EXPECT_EQ(DCAPE(ps_out, tdown), 0.0f);
  EXPECT_EQ(ps_out, 950.0f);
  EXPECT_NEAR(tdown, tp - 273.15, 1.0);
}

TEST_F(Composites, DowndraftCapeWithoutDewPoints) {
  Rows r = dry_mid_levels();
  for (float& d : r.td) d = SND_MISSING;
  fill(r);
  float ps = 0, tdown = 0;
  EXPECT_EQ(DCAPE(ps, tdown), SND_MISSING);
  EXPECT_EQ(ps, SND_MISSING);
  EXPECT_EQ(tdown, SND_MISSING);
  zvtest::reset_sharp95();
  EXPECT_EQ(DCAPE(ps, tdown), SND_MISSING);
}

TEST_F(Composites, MeanThetaE) {
  const Rows r = dry_mid_levels();
  fill(r);
  // Rows on both bounds: the trapezoid of the three rows.
  float th[3];
  for (int k = 0; k < 3; ++k) {
    th[k] = FTHETAE(r.p[k], r.t[k], r.td[k]);
  }
  EXPECT_NEAR(MEAN_THETAE(1000.0f, 900.0f), 0.25f * (th[0] + 2 * th[1] + th[2]), 0.01f);
  zvtest::reset_sharp95();
  EXPECT_EQ(MEAN_THETAE(1000.0f, 900.0f), SND_MISSING);
}

TEST_F(Composites, Terms) {
  struct Case {
    float (*term)(float);
    float in, out;
  } cases[] = {
      {stp_shear_term, 24.9f, 0.0f},  {stp_shear_term, 25.0f, 25.0f / 40.0f}, {stp_shear_term, 59.0f, 59.0f / 40.0f},
      {stp_shear_term, 60.0f, 1.5f},  {stp_lcl_term, 1000.0f, 1.0f},        {stp_lcl_term, 1500.0f, 0.5f},
      {stp_lcl_term, 2000.0f, 0.0f},  {stp_lcl_term, 2500.0f, 0.0f},        {stp_cin_term, -50.0f, 1.0f},
      {stp_cin_term, -125.0f, 0.5f},  {stp_cin_term, -200.0f, 0.0f},        {stp_cin_term, -250.0f, 0.0f},
      {scp_shear_term, 19.0f, 0.0f},  {scp_shear_term, 30.0f, 0.75f},       {scp_shear_term, 41.0f, 1.0f},
      {stp_shear_term, SND_MISSING, 0.0f},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(c.term(c.in), c.out) << c.in;
}

TEST_F(Composites, SupercellCompositeWithoutEffectiveLayer) {
  // A stable column: no effective inflow layer.
  Rows r = dry_mid_levels();
  for (std::size_t i = 0; i < r.t.size(); ++i) {
    r.t[i] = 10.0f + 0.5f * static_cast<float>(i);
    r.td[i] = r.t[i] - 25.0f;
  }
  fill(r);
  float req = 0.0f;
  DEFINE_PARCEL(PARCEL_SURFACE, req);
  float esrh = 123.0f;
  EXPECT_EQ(FSCP(270.0f, 20.0f, esrh), 0.0f);
  EXPECT_EQ(esrh, 0.0f);
  EXPECT_EQ(SIGTORN(270.0f, 20.0f), 0.0f);
  // Without a parcel the energy is missing.
  zvtest::fill_sounding(r.p, r.z, r.t, r.td, r.dir, r.spd);
  SHARP95_STRUCT.lplvals = LiftedParcel{};
  EXPECT_EQ(SIGTORN(270.0f, 20.0f), SND_MISSING);
}

TEST_F(Composites, SigtornTestZeroAboveTheSurface) {
  // A cool surface under a warm moist layer: the most unstable parcel
  // starts well above 500 m.
  Rows r = dry_mid_levels();
  r.t[0] = 14.0f;
  r.td[0] = 12.0f;
  r.t[1] = 17.0f;
  r.td[1] = 13.0f;
  r.t[2] = 25.0f;
  r.td[2] = 23.5f;
  fill(r);
  float req = 400.0f;
  DEFINE_PARCEL(PARCEL_MOST_UNSTABLE, req);
  ASSERT_GT(AGL(I_HGHT(SHARP95_STRUCT.lplvals.pres, COORD_PRES)), 500.0f);
  req = 50.0f;
  DEFINE_PARCEL(PARCEL_MIXED_LAYER, req);
  EXPECT_EQ(SIGTORN_TEST(270.0f, 20.0f), 0.0f);
  // The remembered mixed-layer parcel is defined again with its request.
  EXPECT_EQ(SHARP95_STRUCT.lplvals.flag, PARCEL_MIXED_LAYER);
  EXPECT_EQ(SHARP95_STRUCT.lplvals.request, 50.0f);
}

TEST_F(Composites, FixedAndTcRestoreTheKind) {
  zvtest::WkParams w;
  w.u_top = 30.0;
  w.z_shear = 3000.0;
  zvtest::fill_weisman_klemp(w);
  float req = 50.0f;
  DEFINE_PARCEL(PARCEL_MIXED_LAYER, req);
  const LiftedParcel before = SHARP95_STRUCT.lplvals;
  const float fixed = SIGTORN_FIXED(90.0f, 10.0f);
  EXPECT_GE(fixed, 0.0f);
  EXPECT_EQ(SHARP95_STRUCT.lplvals.flag, before.flag);
  EXPECT_EQ(SHARP95_STRUCT.lplvals.request, before.request);
  EXPECT_EQ(SHARP95_STRUCT.lplvals.temp, before.temp);
  EXPECT_GE(SIGTORN_TC(90.0f, 10.0f), 0.0f);
  EXPECT_EQ(SHARP95_STRUCT.lplvals.temp, before.temp);
}

TEST_F(Composites, CbSigtorAboveFiveIsMissing) {
  // Strong shear in the lowest kilometre over a moist unstable column.
  zvtest::WkParams w;
  w.u_top = 50.0;
  w.z_shear = 1000.0;
  zvtest::fill_weisman_klemp(w);
  float req = 0.0f;
  DEFINE_PARCEL(PARCEL_SURFACE, req);
  const LiftedParcel before = SHARP95_STRUCT.lplvals;
  // The value the formula gives, from the pieces.
  req = 100.0f;
  DEFINE_PARCEL(PARCEL_MIXED_LAYER, req);
  ParcelResults ml;
  const auto& lp = SHARP95_STRUCT.lplvals;
  const float cape = PARCEL(-1, -1, lp.pres, lp.temp, lp.dwpt, ml);
  float ps = 0, td = 0;
  const float dc = DCAPE(ps, td);
  const float lclh = AGL(I_HGHT(ml.lcl_pres, COORD_PRES));
  const float shr = 50.0f;  // m/s over both layers
  const float raw = cape * shr * shr / (dc * lclh);
  ASSERT_GT(raw, 5.0f);
  SHARP95_STRUCT.lplvals = before;
  EXPECT_EQ(CB_SIGTOR(), 9.9e31f);
  EXPECT_EQ(SHARP95_STRUCT.lplvals.flag, before.flag);
  EXPECT_EQ(SHARP95_STRUCT.lplvals.temp, before.temp);
  EXPECT_EQ(SHARP95_STRUCT.parcel_results.dcape, dc);
}

TEST_F(Composites, CbSigtorInRange) {
  zvtest::WkParams w;
  w.u_top = 12.0;
  w.z_shear = 6000.0;
  zvtest::fill_weisman_klemp(w);
  const float v = CB_SIGTOR();
  EXPECT_GT(v, 0.0f);
  EXPECT_LE(v, 5.0f);
}

TEST_F(Composites, EffectiveLayerFamilyOnAShearedSounding) {
  zvtest::WkParams w;
  w.u_top = 25.0;
  w.z_shear = 6000.0;
  zvtest::fill_weisman_klemp(w);
  float u = 0, v = 0, dir = 0, spd = 0;
  BUNKERS_STORM_MOTION(u, v, dir, spd);
  float req = 0.0f;
  DEFINE_PARCEL(PARCEL_SURFACE, req);
  float esrh = 0.0f;
  const float scp = FSCP(dir, spd, esrh);
  // The composite took the most-unstable parcel's energy and left its
  // lift; the caller's surface parcel is defined again.
  const ParcelResults after = SHARP95_STRUCT.parcel_results;
  EXPECT_EQ(SHARP95_STRUCT.lplvals.flag, PARCEL_SURFACE);
  float mreq = 300.0f;
  DEFINE_PARCEL(PARCEL_MOST_UNSTABLE, mreq);
  EXPECT_EQ(after.start_pres, SHARP95_STRUCT.lplvals.pres);
  EXPECT_GT(after.cape, 1000.0f);
  DEFINE_PARCEL(PARCEL_SURFACE, req);
  EXPECT_GT(esrh, 0.0f);
  EXPECT_GT(scp, 0.0f);
  const float stp = SIGTORN(dir, spd);
  const float cin = SHARP95_STRUCT.parcel_results.cin;
  const float stp_cin = SIGTORN_CIN(dir, spd);
  EXPECT_GE(stp, 0.0f);
  EXPECT_NEAR(stp_cin, stp * stp_cin_term(cin), 1e-5f + 1e-5f * stp);
}

TEST_F(Composites, DowndraftFromTheLowestLayer) {
  // The driest air in the lowest 100 hPa: the source is the middle of that
  // layer and the descent covers the 50 hPa down to the surface.
  Rows r = dry_mid_levels();
  for (std::size_t i = 0; i < r.td.size(); ++i) r.td[i] = r.t[i] - (i <= 2 ? 35.0f : 2.0f);
  fill(r);
  float ps = 0, tdown = 0;
  const float dc = DCAPE(ps, tdown);
  EXPECT_EQ(ps, r.p[0] - 50.0f);
  EXPECT_GT(dc, 0.0f);
  EXPECT_LT(tdown, r.t[0]);
  EXPECT_GT(tdown, -40.0f);
}

}  // namespace
