// Indices of one sounding: the classic indices against their textbook
// definitions worked by hand, Showalter and lifted indices against the
// test's own condensation level and pseudo-adiabat, SWEAT by hand, layer
// winds and shears on linear wind profiles, storm motions and helicity on a
// straight hodograph by analytic geometry, the composites from their
// formulas, and the effective inflow layer of the Weisman-Klemp sounding.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "common/cmdstate.h"
#include "common/runlog.h"
#include "common/sharp95.h"
#include "support/sounding_table.h"
#include "support/storm_reference.h"
#include "support/weisman_klemp.h"
#include "thermo/convect.h"
#include "thermo/qdxfunctions.h"
#include "thermo/soundingparms.h"
#include "thermo/soundingroutines.h"

using namespace zv;
using S = SoundingParms;
using C = ConvectResults;

namespace {

constexpr float kMiss = -9999.0f;

struct Snd {
  std::vector<float> p, z, t, td, dir, spd;
  int n() const { return static_cast<int>(p.size()); }
};

// Heights by the hypsometric equation; calm winds unless given.
Snd build(std::vector<float> p, std::vector<float> t, std::vector<float> td, std::vector<float> dir = {},
          std::vector<float> spd = {}) {
  Snd s{p, {}, t, td, dir, spd};
  s.z.push_back(0.0f);
  for (std::size_t i = 1; i < p.size(); ++i)
    s.z.push_back(s.z.back() + 287.04f * (0.5f * (t[i] + t[i - 1]) + 273.15f) / 9.80665f * std::log(p[i - 1] / p[i]));
  if (s.dir.empty()) s.dir.assign(p.size(), 0.0f);
  if (s.spd.empty()) s.spd.assign(p.size(), 0.0f);
  return s;
}

Snd from(const zvtest::SoundingColumns& c) { return Snd{c.pres, c.hght, c.temp, c.dwpt, c.drct, c.sped}; }

// Quarter circle of radius 10 m/s turning from calm to 10 m/s from the
// south-west over the lowest 3 km, then straight towards the east to 30 m/s
// at 9 km (the hodograph of the convective sample run).
zvtest::Vec2 quarter_circle_wind(double h) {
  const double a = M_PI / 2 * std::clamp(h, 0.0, 3000.0) / 3000.0;
  zvtest::Vec2 w{10.0 - 10.0 * std::cos(a), 10.0 * std::sin(a)};
  if (h > 3000.0) w.u += 20.0 * (std::min(h, 9000.0) - 3000.0) / 6000.0;
  return w;
}

// Parcel values of a surface parcel without an analysis behind them.
S surface_parcel(const Snd& s) {
  S r;
  r[C::PLPL] = s.p[0];
  r[C::TLPL] = s.t[0];
  r[C::DLPL] = s.td[0];
  return r;
}

class Parms : public ::testing::Test {
 protected:
  void SetUp() override {
    keep_option_ = OPTION;
    keep_vtmp_ = VTMP;
    keep_lftdxp_ = LFTDXP;
    OPTION = 1;
    VTMP = false;
    LFTDXP.blank();
    zvtest::reset_sharp95();
  }
  void TearDown() override {
    OPTION = keep_option_;
    VTMP = keep_vtmp_;
    LFTDXP = keep_lftdxp_;
    zvtest::reset_sharp95();
  }
  static void run(const Snd& s, S& r, int code = SOUNDINGPARMS_FULL) {
    SOUNDINGPARMS(static_cast<std::int16_t>(code), s.p.data(), s.t.data(), s.td.data(), s.dir.data(), s.spd.data(),
                  s.z.data(), s.n(), r);
  }
  // The parcel analysis first, as the point displays run it.
  static S analysed(const Snd& s, int code = SOUNDINGPARMS_FULL) {
    zvtest::fill_sounding(zvtest::SoundingColumns{s.p, s.z, s.t, s.td, s.dir, s.spd});
    C c;
    CALCCONVECT_ALL(1, s.p.data(), s.t.data(), s.td.data(), s.z.data(), s.n(), 1, c);
    S r(c);
    run(s, r, code);
    return r;
  }

 private:
  int keep_option_ = 0;
  bool keep_vtmp_ = false;
  Chars<3> keep_lftdxp_;
};

// A sounding with every value on a mandatory level, so that the indices are
// exact sums of table values.
Snd mandatory(float p1 = 1000.0f) {
  std::vector<float> p{p1, 850, 700, 500, 400, 300, 200};
  std::vector<float> t{28, 20, 8, -10, -20, -35, -55};
  std::vector<float> td{22, 15, 2, -20, -32, -45, -70};
  if (p1 != 1000.0f) {
    p = {p1, 800, 700, 500, 400, 300, 200};
    t = {22, 17, 8, -10, -20, -35, -55};
    td = {16, 12, 2, -20, -32, -45, -70};
  }
  return build(p, t, td);
}

// Saturated-adiabat reference: Bolton's condensation temperature, then a
// fourth-order integration of the pseudo-adiabat in pressure.
double bolton_tl(double tk, double tdk) { return 1.0 / (1.0 / (tdk - 56.0) + std::log(tk / tdk) / 800.0) + 56.0; }
double lifted_to(double p0, double t0, double td0, double ptop) {
  const double tk = t0 + 273.15, tdk = td0 + 273.15;
  const double tl = bolton_tl(tk, tdk);
  const double pl = p0 * std::pow(tl / tk, 1.0 / 0.2854);
  double p = pl, tt = tl;
  const int steps = 400;
  const double h = (ptop - pl) / steps;
  for (int i = 0; i < steps; ++i) {
    const double k1 = zvtest::pseudo_adiabat_dtdp(p, tt);
    const double k2 = zvtest::pseudo_adiabat_dtdp(p + h / 2, tt + h / 2 * k1);
    const double k3 = zvtest::pseudo_adiabat_dtdp(p + h / 2, tt + h / 2 * k2);
    const double k4 = zvtest::pseudo_adiabat_dtdp(p + h, tt + h * k3);
    tt += h / 6 * (k1 + 2 * k2 + 2 * k3 + k4);
    p += h;
  }
  return tt - 273.15;
}

TEST_F(Parms, ClassicIndicesAreTheirDefinitions) {
  const Snd s = mandatory();
  S r = surface_parcel(s);
  run(s, r);
  // T850 20, Td850 15, T700 8, Td700 2, T500 -10.
  EXPECT_FLOAT_EQ(r[S::VERTTOT], 30.0f);
  EXPECT_FLOAT_EQ(r[S::CROSSTOT], 25.0f);
  EXPECT_FLOAT_EQ(r[S::TOTALS], 55.0f);
  EXPECT_FLOAT_EQ(r[S::KINDEX], 39.0f);  // the textbook K example: 30 + 15 - 6
}

TEST_F(Parms, LowerLevelFollowsTheSurface) {
  // Surface at 880 hPa: 800 hPa is the lower level (T 17, Td 12).
  const Snd s = mandatory(880.0f);
  S r = surface_parcel(s);
  run(s, r);
  EXPECT_FLOAT_EQ(r[S::VERTTOT], 27.0f);
  EXPECT_FLOAT_EQ(r[S::CROSSTOT], 22.0f);
  EXPECT_FLOAT_EQ(r[S::TOTALS], 49.0f);
  EXPECT_FLOAT_EQ(r[S::KINDEX], 27.0f + 12.0f - 6.0f);
  const float show = r[S::SHOW];
  EXPECT_NEAR(show, -10.0 - lifted_to(800, 17, 12, 500), 0.5);

  // Surface at 790 hPa: no classic index.
  Snd high = build({790, 700, 600, 500, 400, 300, 200}, {15, 8, 0, -10, -20, -35, -55}, {10, 2, -8, -20, -32, -45, -70},
                   {}, {});
  high.dir.assign(7, 240.0f);
  high.spd.assign(7, 40.0f);
  S h = surface_parcel(high);
  run(high, h);
  for (int pos : {S::SHOW, S::TOTALS, S::CROSSTOT, S::VERTTOT, S::SWEAT, S::KINDEX}) EXPECT_EQ(h[pos], kMiss) << pos;
}

TEST_F(Parms, SoundingEndingBelow500) {
  Snd s = build({1000, 900, 850, 750, 700, 600}, {25, 20, 17, 10, 7, 0}, {20, 15, 12, 5, 0, -10});
  s.dir.assign(6, 230.0f);
  s.spd.assign(6, 30.0f);
  S r = surface_parcel(s);
  run(s, r);
  for (int pos : {S::SHOW, S::TOTALS, S::CROSSTOT, S::VERTTOT, S::SWEAT, S::KINDEX, S::LIFT})
    EXPECT_EQ(r[pos], kMiss) << pos;
}

TEST_F(Parms, ShowalterAndLiftedIndexAgainstThePseudoAdiabat) {
  const Snd s = mandatory();
  S r = surface_parcel(s);
  run(s, r);
  EXPECT_NEAR(r[S::SHOW], -10.0 - lifted_to(850, 20, 15, 500), 0.5);
  EXPECT_NEAR(r[S::LIFT], -10.0 - lifted_to(1000, 28, 22, 500), 0.5);

  // "LFTDX700": to 700 hPa; a level between two rows is interpolated in ln p.
  LFTDXP = "700";
  run(s, r);
  EXPECT_NEAR(r[S::LIFT], 8.0 - lifted_to(1000, 28, 22, 700), 0.5);
  LFTDXP = "600";
  run(s, r);
  const double t600 = 8.0 + (-10.0 - 8.0) * std::log(700.0 / 600.0) / std::log(700.0 / 500.0);
  EXPECT_NEAR(r[S::LIFT], t600 - lifted_to(1000, 28, 22, 600), 0.5);
  // A level the sounding does not reach.
  LFTDXP = "150";
  run(s, r);
  EXPECT_EQ(r[S::LIFT], kMiss);
}

TEST(SoundingSweat, HandValues) {
  // Shear term 125 (sin(40 x 0.017) + 0.2) = 103.6; 50 + 60 + 120 + 144.
  EXPECT_NEAR(sweat_formula(12, 55, 220, 30, 260, 50), 477.6, 0.05);
  // 500 hPa direction outside 210..310: no shear term.
  EXPECT_NEAR(sweat_formula(12, 55, 220, 30, 320, 50), 374.0, 1e-3);
  // TT 48: no totals term; a negative dew point adds nothing.
  EXPECT_NEAR(sweat_formula(-3, 48, 100, 30, 260, 50), 110.0, 1e-3);
  // A speed below 15 knots: no shear term.
  EXPECT_NEAR(sweat_formula(12, 55, 220, 10, 260, 50), 374.0 - 60.0 + 20.0, 1e-3);
}

TEST_F(Parms, SweatOfASounding) {
  // 850 hPa: 220 at 30 kt, Td 12; 500 hPa: 260 at 50 kt; TT = 2 x 17 + 12 - ... = 55.
  Snd s = build({1000, 850, 700, 500, 300, 200}, {26, 21, 8, -11, -35, -55}, {20, 12, 0, -25, -45, -70});
  s.dir = {200, 220, 240, 260, 270, 270};
  s.spd = {20, 30, 40, 50, 60, 60};
  S r = surface_parcel(s);
  run(s, r);
  ASSERT_FLOAT_EQ(r[S::TOTALS], 55.0f);
  EXPECT_NEAR(r[S::SWEAT], 477.6, 0.2);
}

TEST_F(Parms, LinearWindProfiles) {
  // u = 2 + 0.003 z, v = -1 + 0.001 z (m/s) every 500 m to 14 km.
  Snd s;
  for (int i = 0; i <= 28; ++i) {
    const float z = 500.0f * static_cast<float>(i);
    s.z.push_back(z + 200.0f);
    s.p.push_back(1000.0f * std::exp(-z / 8000.0f));
    s.t.push_back(20.0f - 0.0065f * z);
    s.td.push_back(10.0f - 0.0065f * z);
    const float u = 2.0f + 0.003f * z, v = -1.0f + 0.001f * z;
    float d = 0, f = 0;
    DDFF(u, v, d, f);
    s.dir.push_back(d);
    s.spd.push_back(f / 0.5144f);
  }
  S r = surface_parcel(s);
  run(s, r);
  auto expect_vec = [](float dir, float spd, double du, double dv) {
    float d = 0, f = 0;
    DDFF(static_cast<float>(du), static_cast<float>(dv), d, f);
    EXPECT_NEAR(spd, f, 1e-3 * f + 1e-3);
    EXPECT_NEAR(dir, d, 0.05);
  };
  expect_vec(r[S::SHR03DIR], r[S::SHR03SPD], 9.0, 3.0);
  expect_vec(r[S::SHR36DIR], r[S::SHR36SPD], 9.0, 3.0);
  expect_vec(r[S::SHR612DIR], r[S::SHR612SPD], 18.0, 6.0);
  // Top (14 km) minus bottom.
  expect_vec(r[S::BULKDIR], r[S::BULKSPD], 42.0, 14.0);
  EXPECT_NEAR(r[S::BULKSHR], std::hypot(42.0, 14.0), 1e-3);
  // The layer 11.5-12 km.
  EXPECT_NEAR(r[S::SHR12KM], std::hypot(1.5, 0.5), 1e-3);
  // The 3-10 km mean of a linear profile is the wind at 6.5 km.
  WindTable w;
  build_wind_table(s.p.data(), s.dir.data(), s.spd.data(), s.z.data(), s.n(), w);
  float d = 0, f = 0;
  SOUNDINGAVWIND(200.0f, 10.0f, 3.0f, w, d, f);
  expect_vec(d, f, 2.0 + 0.003 * 6500, -1.0 + 0.001 * 6500);
  // Shear of a linear profile: |dV/dz| everywhere.
  float shr = 0;
  SOUNDINGSHEAR(200.0f, 4.0f, 0.0f, w, shr);
  EXPECT_NEAR(shr, std::hypot(0.003, 0.001), 1e-6);
  // A layer leaving the table.
  SOUNDINGTHWIND(200.0f, 20.0f, 6.0f, w, d, f);
  EXPECT_EQ(f, 99999.0f);
}

TEST_F(Parms, CorfidiVector) {
  Snd s = build({1000, 850, 700, 500, 300, 200}, {26, 21, 8, -11, -35, -55}, {20, 12, 0, -25, -45, -70});
  s.dir = {180, 200, 250, 270, 280, 290};
  s.spd = {10, 25, 30, 45, 70, 60};
  S r = surface_parcel(s);
  run(s, r);
  double mu = 0, mv = 0, u8 = 0, v8 = 0;
  for (int i : {1, 2, 3, 4}) {
    const double sp = s.spd[static_cast<std::size_t>(i)] * 0.5144, a = s.dir[static_cast<std::size_t>(i)] * 0.0174533;
    mu += -sp * std::sin(a) / 4;
    mv += -sp * std::cos(a) / 4;
    if (i == 1) {
      u8 = -sp * std::sin(a);
      v8 = -sp * std::cos(a);
    }
  }
  float d = 0, f = 0;
  DDFF(static_cast<float>(mu - u8), static_cast<float>(mv - v8), d, f);
  EXPECT_NEAR(r[S::CORFSPD], f, 1e-3);
  EXPECT_NEAR(r[S::CORFDIR], d, 0.01);
  // Without a 300 hPa wind there is no vector.
  s.spd[4] = -19423.06f;
  run(s, r);
  EXPECT_EQ(r[S::CORFSPD], kMiss);
  EXPECT_EQ(r[S::CORFDIR], kMiss);
}

TEST_F(Parms, StraightHodographMotionsAndHelicity) {
  // Westerly wind rising 40 m/s from the ground to 8 km, constant above.
  zvtest::WkParams wk;
  wk.u_top = 40.0;
  wk.z_shear = 8000.0;
  const Snd s = from(zvtest::weisman_klemp(wk));
  const S r = analysed(s);
  auto components = [](float dir, float spd, double& u, double& v) {
    u = -spd * std::sin(dir * 0.0174533);
    v = -spd * std::cos(dir * 0.0174533);
  };
  double u = 0, v = 0;
  components(r[S::RMDIR], r[S::RMSPD], u, v);
  EXPECT_NEAR(v, -7.5, 0.075);  // right of the line (the shear points east)
  EXPECT_GT(u, 0.0);
  EXPECT_LT(u, 40.0);
  components(r[S::LMDIR], r[S::LMSPD], u, v);
  EXPECT_NEAR(v, 7.5, 0.075);
  EXPECT_GT(u, 0.0);
  EXPECT_LT(u, 40.0);
  // Helicity of a straight hodograph: 7.5 m/s across it times the wind
  // change of the layer, 15 m/s over 0-3 km and 5 m/s over 0-1 km.
  EXPECT_NEAR(r[S::SRH_RM], 112.5, 1.0);
  EXPECT_NEAR(r[S::SRH_LM], -112.5, 1.0);
  EXPECT_NEAR(r[S::HOL_RM], 37.5, 0.4);
  EXPECT_NEAR(r[S::HOL_LM], -37.5, 0.4);
}

// The lowest level's height taken down from the level above by the
// hypsometric equation: 1000 to 1007 hPa at 30 C is 29.27 * Tv * ln(1.007).
TEST(SoundingSurfaceHeight, HypsometricFromTheLevelAbove) {
  const float p[] = {1007, 1000, 925}, t[] = {30, 30, 24}, td[] = {kMiss, kMiss, 5}, z[] = {kMiss, 129, 814};
  const float want = 129.0f - 29.27f * 303.15f * std::log(1007.0f / 1000.0f);
  EXPECT_NEAR(surface_height(p, t, td, z, 3), want, 0.05f);
  const float z_given[] = {61, 129, 814};
  EXPECT_EQ(surface_height(p, t, td, z_given, 3), 61.0f);
  // The next level without a height: the one above it serves.
  const float z_gap[] = {kMiss, kMiss, 814};
  EXPECT_NEAR(surface_height(p, t, td, z_gap, 3), 814.0f - 29.27f * 0.5f * (303.15f + TVRK(24, 5, 925)) *
                                                             std::log(1007.0f / 925.0f),
              0.05f);
  const float none[] = {kMiss, kMiss, kMiss};
  EXPECT_EQ(surface_height(p, t, td, none, 3), kMiss);
}

// Real soundings with winds always get storm motions and helicity: a
// lowest level without a height (an observed surface line), a surface
// without a wind whose first wind lies 800 m up, and a wind without shear
// (both storms move with the mean wind, helicity 0).
TEST_F(Parms, MotionsWithoutSurfaceHeightOrSurfaceWind) {
  zvtest::WkParams wk;
  wk.u_top = 40.0;
  wk.z_shear = 8000.0;
  const Snd base = from(zvtest::weisman_klemp(wk));
  // The driver's own motions (code 110): the module reads the surface
  // height from its table, which the caller fills.
  S want;
  run(base, want, 110);
  ASSERT_NE(want[S::SRH_RM], kMiss);

  Snd no_height = base;
  no_height.z[0] = kMiss;
  S a;
  run(no_height, a, 110);
  EXPECT_NEAR(a[S::RMSPD], want[S::RMSPD], 0.5f);
  EXPECT_NEAR(a[S::SRH_RM], want[S::SRH_RM], 0.05f * want[S::SRH_RM]);
  EXPECT_NEAR(a[S::HFRZ], want[S::HFRZ], 50.0f);

  Snd no_wind = base;
  for (int i = 0; i < no_wind.n() && no_wind.z[static_cast<std::size_t>(i)] - base.z[0] < 800.0f; ++i) {
    no_wind.dir[static_cast<std::size_t>(i)] = kMiss;
    no_wind.spd[static_cast<std::size_t>(i)] = -19423.06f;
  }
  ASSERT_EQ(no_wind.dir[0], kMiss);
  S r;
  run(no_wind, r, 110);  // the driver's own motions
  EXPECT_NE(r[S::RMSPD], 0.0f);
  EXPECT_NE(r[S::SRH_RM], kMiss);
  EXPECT_GT(r[S::SRH_RM], 50.0f);

  Snd calm = base;
  std::fill(calm.dir.begin(), calm.dir.end(), 250.0f);
  std::fill(calm.spd.begin(), calm.spd.end(), 20.0f);
  S u;
  run(calm, u, 110);
  EXPECT_NEAR(u[S::RMDIR], 250.0f, 0.01f);
  EXPECT_NEAR(u[S::RMSPD], 20.0f * 0.5144f, 0.01f);
  EXPECT_NEAR(u[S::LMSPD], 20.0f * 0.5144f, 0.01f);
  EXPECT_NEAR(u[S::SRH_RM], 0.0f, 1e-3f);
}

// The Weisman-Klemp sounding under a quarter-circle hodograph (radius
// 10 m/s over the lowest 3 km, then straight towards the east), every
// 100 m, with its winds in knots.
Snd quarter_circle(const zvtest::WkParams& wk) {
  Snd s = from(zvtest::weisman_klemp(wk));
  for (std::size_t i = 0; i < s.p.size(); ++i) {
    const zvtest::Vec2 w = quarter_circle_wind(s.z[i] - s.z[0]);
    s.spd[i] = static_cast<float>(w.speed() / 0.5144);
    s.dir[i] = static_cast<float>(std::fmod(std::atan2(-w.u, -w.v) * 180.0 / M_PI + 360.0, 360.0));
  }
  return s;
}

// The storm motion (dir, speed m/s) as components.
zvtest::Vec2 components(float dir, float spd) {
  return {-spd * std::sin(dir * M_PI / 180.0), -spd * std::cos(dir * M_PI / 180.0)};
}

// Height (m) of the pressure p (hPa) on the analytic profile.
double wk_height_of(const zvtest::WkParams& wk, double p) {
  double lo = 0, hi = 6000;
  for (int k = 0; k < 40; ++k) {
    const double mid = 0.5 * (lo + hi);
    (zvtest::wk_state(wk, mid).p > p ? lo : hi) = mid;
  }
  return 0.5 * (lo + hi);
}

// The box values of the full analysis against the published definitions
// worked on the analytic profile: Bunkers motion, 0-3 and 0-1 km helicity,
// bulk Richardson number, EHI, SCP and fixed-layer STP with their caps.
// The grid codes give the same values, and STP is the module's fixed-layer
// parameter.
TEST_F(Parms, WindParametersAgainstThePublishedDefinitions) {
  zvtest::WkParams wk;
  wk.dz = 100.0;
  const Snd s = quarter_circle(wk);
  const S r = analysed(s);
  const zvtest::WindProfile wind = quarter_circle_wind;
  std::vector<double> rho;
  for (double h = 0; h <= 6010; h += 10) {
    const zvtest::WkState st = zvtest::wk_state(wk, h);
    rho.push_back(st.p / (st.t * (1 + 0.61 * st.w)));
  }
  const zvtest::DensityProfile density = [&](double h) {
    return rho[std::min(rho.size() - 1, static_cast<std::size_t>(h / 10.0))];
  };

  const zvtest::Vec2 rm = zvtest::bunkers_motion(wind, true), lm = zvtest::bunkers_motion(wind, false);
  const zvtest::Vec2 grm = components(r[S::RMDIR], r[S::RMSPD]), glm = components(r[S::LMDIR], r[S::LMSPD]);
  EXPECT_LT(std::hypot(grm.u - rm.u, grm.v - rm.v), 0.05 * rm.speed()) << grm.u << " " << grm.v;
  EXPECT_LT(std::hypot(glm.u - lm.u, glm.v - lm.v), 0.05 * lm.speed()) << glm.u << " " << glm.v;
  const double h3 = zvtest::helicity(wind, 3000, rm), h1 = zvtest::helicity(wind, 1000, rm);
  const double l3 = zvtest::helicity(wind, 3000, lm), l1 = zvtest::helicity(wind, 1000, lm);
  ASSERT_GT(h3, 100.0);
  EXPECT_NEAR(r[S::SRH_RM], h3, 0.05 * std::fabs(h3));
  EXPECT_NEAR(r[S::HOL_RM], h1, 0.05 * std::fabs(h1));
  EXPECT_NEAR(r[S::SRH_LM], l3, 0.05 * std::fabs(l3));
  EXPECT_NEAR(r[S::HOL_LM], l1, 0.05 * std::fabs(l1));

  // BRN and EHI take the CAPE of the parcel analysis, which is within 5 %
  // of the reference parcel's; the supercell composite the most-unstable
  // parcel, the significant-tornado parameter the surface parcel; all by
  // plain temperatures while the virtual-temperature switch is off.
  const zvtest::WkParcel plain = zvtest::wk_reference_parcel(wk, false), sb = plain;
  const zvtest::WkParcel mu = zvtest::wk_reference_parcel(wk, false, zvtest::wk_most_unstable_height(wk));
  const double cape = r[C::CAPE];
  EXPECT_NEAR(cape, plain.cape, 0.05 * plain.cape);
  const double shear = zvtest::brn_shear(wind, density);
  const double brn = zvtest::brn(cape, shear), ehi = zvtest::ehi(cape, h3);
  const double shear6 = std::hypot(wind(6000).u - wind(0).u, wind(6000).v - wind(0).v);
  const double stp = zvtest::stp_fixed(sb.cape, wk_height_of(wk, sb.p_lcl), h1, shear6);
  const double scp = zvtest::scp(mu.cape, h3, shear);
  ASSERT_GT(stp, 0.5);
  ASSERT_GT(mu.cape, sb.cape);
  EXPECT_NEAR(r[S::BRN], brn, 0.05 * brn);
  EXPECT_NEAR(r[S::EHI], ehi, 0.05 * ehi);
  EXPECT_NEAR(r[S::STP], stp, 0.05 * stp);
  EXPECT_NEAR(r[S::SCP], scp, 0.05 * scp);

  // The grid codes: the same values one at a time.
  for (const int code : {107, 109, 110}) {
    const S g = analysed(s, code);
    const int pos = soundingparms_position(code);
    EXPECT_NEAR(g[pos], r[pos], 1e-4f * std::fabs(r[pos])) << code;
  }
  // The module's fixed-layer parameter: the same ingredients with its
  // shear term in knots (25 and 60 knots, shear / 40 knots).
  const S fixed = analysed(s, 115);
  EXPECT_NEAR(fixed[S::STP3], r[S::STP], 0.05f * r[S::STP]);

  // With the switch on, every composite by virtual temperatures.
  VTMP = true;
  const S v = analysed(s);
  const zvtest::WkParcel vsb = zvtest::wk_reference_parcel(wk, true);
  const zvtest::WkParcel vmu = zvtest::wk_reference_parcel(wk, true, zvtest::wk_most_unstable_height(wk));
  const double vstp = zvtest::stp_fixed(vsb.cape, wk_height_of(wk, vsb.p_lcl), h1, shear6);
  const double vscp = zvtest::scp(vmu.cape, h3, shear);
  ASSERT_GT(vstp, stp * 1.02);
  EXPECT_NEAR(v[C::CAPE], vsb.cape, 0.05 * vsb.cape);
  EXPECT_NEAR(v[S::EHI], zvtest::ehi(v[C::CAPE], h3), 0.05 * vstp);
  EXPECT_NEAR(v[S::STP], vstp, 0.05 * vstp);
  EXPECT_NEAR(v[S::SCP], vscp, 0.05 * vscp);
  EXPECT_NEAR(analysed(s, 115)[S::STP3], v[S::STP], 0.05f * v[S::STP]);
  VTMP = false;
}

// The shear cap of the fixed-layer STP: the winds doubled give 45 m/s of
// 0-6 km shear, above 30 m/s, and the term 1.5.
TEST_F(Parms, FixedLayerStpShearCap) {
  zvtest::WkParams wk;
  wk.dz = 100.0;
  Snd s = quarter_circle(wk);
  for (float& v : s.spd) v *= 2.0f;
  const S r = analysed(s);
  const zvtest::WindProfile wind = [](double h) {
    const zvtest::Vec2 w = quarter_circle_wind(h);
    return zvtest::Vec2{2 * w.u, 2 * w.v};
  };
  const double shear6 = std::hypot(wind(6000).u - wind(0).u, wind(6000).v - wind(0).v);
  ASSERT_GT(shear6, 30.0);
  const double h1 = zvtest::helicity(wind, 1000, zvtest::bunkers_motion(wind, true));
  const zvtest::WkParcel sb = zvtest::wk_reference_parcel(wk, false);
  const double stp = zvtest::stp_fixed(sb.cape, wk_height_of(wk, sb.p_lcl), h1, shear6);
  EXPECT_NEAR(r[S::STP], stp, 0.05 * stp);
}

TEST_F(Parms, NoPositiveAreaGivesZeroBuoyancyTerms) {
  const Snd s = build({1000, 900, 850, 700, 500, 400, 300, 200}, {10, 8, 8, 2, -8, -18, -30, -50},
                      {-10, -15, -20, -25, -40, -50, -60, -75});
  const S r = analysed(s);
  ASSERT_LT(r[C::CAPE], 1.0f);
  EXPECT_EQ(r[S::DENBUOY], 0.0f);
  EXPECT_EQ(r[S::VGP], 0.0f);
}

TEST_F(Parms, EffectiveInflowLayerOfWeismanKlemp) {
  zvtest::WkParams wk;
  wk.u_top = 20.0;
  const Snd s = from(zvtest::weisman_klemp(wk));
  const S bot_h = analysed(s, 119);
  EXPECT_NEAR(bot_h[S::EIL_HBOT], 0.0f, 1e-3f);
  EXPECT_EQ(bot_h[S::EIL_HTOP], kMiss);  // only the requested output
  const S bot_p = analysed(s, 122);
  EXPECT_NEAR(bot_p[S::EIL_PBOT], s.p[0], 1e-3f);
  const S top_h = analysed(s, 120);
  EXPECT_GT(top_h[S::EIL_HTOP], 0.0f);
  const S thk = analysed(s, 121);
  EXPECT_NEAR(thk[S::EIL_HTHK], top_h[S::EIL_HTOP], 1e-2f);
  const S pb2 = analysed(s, 126);
  EXPECT_NEAR(pb2[S::EIL_PBOT2], s.p[0], 1e-3f);
  for (int code = 119; code <= 126; ++code) EXPECT_EQ(soundingparms_position(code), 94 + code - 119);
}

TEST_F(Parms, FullAnalysisLeavesCompositesDefined) {
  zvtest::WkParams wk;
  wk.u_top = 25.0;
  const S r = analysed(from(zvtest::weisman_klemp(wk)));
  for (int pos : {S::BRN, S::EHI, S::VGP, S::SCP, S::STP}) EXPECT_NE(r[pos], kMiss) << pos;
  EXPECT_NE(r[S::PWAT], kMiss);
  EXPECT_NE(r[S::VVMAX], kMiss);
  EXPECT_NE(r[S::HAIL], kMiss);
  EXPECT_NE(r[S::CONVT], kMiss);
}

// The maximum updraft is the parcel-theory bound sqrt(2 CAPE) of the
// analysed parcel, the hail size the diameter of a stone that updraft holds
// (W^2 1.655445 / 70560 x 200); without positive area both are 0, and so
// are the composites.
TEST_F(Parms, UpdraftFromCapeAndNoCompositesWithoutIt) {
  zvtest::WkParams wk;
  wk.u_top = 25.0;
  const S r = analysed(from(zvtest::weisman_klemp(wk)));
  const double cape = r[C::CAPE];
  ASSERT_GT(cape, 1000.0);
  EXPECT_NEAR(r[S::VVMAX], std::sqrt(2.0 * cape), 1e-3 * std::sqrt(2.0 * cape));
  EXPECT_NEAR(r[S::HAIL], 2.0 * cape * 1.655445 / 70560.0 * 200.0, 1e-3 * r[S::HAIL]);
  zvtest::WkParams dry = wk;
  dry.qv_max = 2.0;
  const S n = analysed(from(zvtest::weisman_klemp(dry)));
  ASSERT_EQ(n[C::CAPE], -1.0f);
  EXPECT_EQ(n[S::VVMAX], 0.0f);
  EXPECT_EQ(n[S::HAIL], 0.0f);
  for (int pos : {S::BRN, S::EHI, S::SCP, S::STP}) EXPECT_EQ(n[pos], 0.0f) << pos;  // none below 0 either
}

TEST_F(Parms, TooFewLevelsAndMissingMeanWind) {
  const std::string path = testing::TempDir() + "soundingparms.log";
  runlog_open(path);
  Snd s = build({1000, 850, 700, 500}, {20, 12, 2, -15}, {15, 5, -5, -25});
  S r = surface_parcel(s);
  run(s, r);
  runlog_close();
  for (int pos = S::FIRST_RESULT; pos <= S::LAST; ++pos) EXPECT_EQ(r[pos], kMiss) << pos;
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, " Not enough pressure levels for analysis.");

  // No valid wind at all: 999 / 99.
  Snd calm = mandatory();
  calm.dir.assign(calm.p.size(), -9999.0f);
  S c = surface_parcel(calm);
  run(calm, c);
  EXPECT_EQ(c[S::MEANDIR], 999.0f);
  EXPECT_EQ(c[S::MEANSPD], 99.0f);
}

TEST_F(Parms, FreezingLevelAndMoistLayers) {
  // Linear temperature 15 C at the ground, 0 C at 2 km.
  Snd s;
  for (int i = 0; i < 10; ++i) {
    const float z = 100.0f + 1000.0f * static_cast<float>(i);
    s.z.push_back(z);
    s.p.push_back(1000.0f - 80.0f * static_cast<float>(i));
    s.t.push_back(15.0f - 7.5f * static_cast<float>(i));
    // Saturated in the second and third levels only.
    s.td.push_back(i == 1 || i == 2 ? s.t.back() : s.t.back() - 10.0f);
  }
  s.dir.assign(10, 0.0f);
  s.spd.assign(10, 0.0f);
  S r = surface_parcel(s);
  run(s, r);
  EXPECT_NEAR(r[S::HFRZ], 2000.0f, 1e-2f);
  EXPECT_NEAR(r[S::PFRZ], 840.0f, 1e-2f);
  // D = -8 (T - Td) - T: level 1 (7.5 C, saturated) -7.5 < 0; level 2 (0 C,
  // saturated) 0; level 3 -80 + 7.5: so the sign changes at 2 km and back
  // between 2 and 3 km where D falls from 0 to -14.9 (the floor).
  EXPECT_NEAR(r.dvalue[0], 2000.0f, 1e-2f);
  EXPECT_NEAR(r[S::DVALUE], 2000.0f, 1e-2f);
  EXPECT_EQ(r.dvalue[2], kMiss);
  // A sounding below freezing at the ground.
  for (auto& x : s.t) x -= 30.0f;
  for (auto& x : s.td) x -= 30.0f;
  run(s, r);
  EXPECT_EQ(r[S::HFRZ], 0.0f);
  EXPECT_EQ(r[S::PFRZ], 1000.0f);
}

TEST_F(Parms, TraceLines) {
  const std::string path = testing::TempDir() + "soundingparms_trace.log";
  runlog_open(path);
  g_trace = true;
  const Snd s = mandatory();
  S r = surface_parcel(s);
  run(s, r, 100);
  g_trace = false;
  runlog_close();
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), " SOUNDINGPARMS start  7 100");
  EXPECT_EQ(lines.back(), " SOUNDINGPARMS ends ");
  auto has = [&](const std::string& t) { return std::find(lines.begin(), lines.end(), t) != lines.end(); };
  EXPECT_TRUE(has(" SOUNDINGHLCYBRS start  0"));
  EXPECT_TRUE(has(" SOUNDINGHLCYBRS end"));
  EXPECT_TRUE(has(" SOUNDINGTHWIND start "));
  EXPECT_TRUE(has(" SOUNDINGSHEAR end "));
  EXPECT_TRUE(has(" SOUNDINGFRZLEV start "));
  EXPECT_TRUE(has(" SOUNDINGK end"));
}

}  // namespace
