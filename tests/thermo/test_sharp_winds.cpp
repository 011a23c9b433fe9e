// The wind part of the sounding-analysis module: helicity on analytic
// hodographs, mean winds and shear, the effective inflow layer and the
// supercell motions on straight hodographs, the parcel each routine leaves
// defined, and the helicity message.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/runlog.h"
#include "common/sharp95.h"
#include "support/sounding_table.h"
#include "support/weisman_klemp.h"
#include "thermo/qdxfunctions.h"
#include "thermo/sharp_access.h"
#include "thermo/sharp_parcel.h"
#include "thermo/sharp_winds.h"

using namespace zv;

namespace {

constexpr float M = SND_MISSING;
constexpr double kKt = 0.51479;  // m/s per knot, as the module converts
constexpr double kRad = 3.14159265358979 / 180.0;

// Rows every 250 m with a standard lapse rate; winds given in the module's
// components (knots) per row.
void fill_winds(const std::vector<double>& u, const std::vector<double>& v) {
  zvtest::SoundingColumns c;
  for (std::size_t k = 0; k < u.size(); ++k) {
    const double z = 250.0 * static_cast<double>(k);
    c.pres.push_back(static_cast<float>(1000.0 * std::exp(-z / 8000.0)));
    c.hght.push_back(static_cast<float>(z));
    c.temp.push_back(static_cast<float>(20.0 - 0.0065 * z));
    c.dwpt.push_back(static_cast<float>(10.0 - 0.0065 * z));
    c.drct.push_back(ANGLE(static_cast<float>(u[k]), static_cast<float>(v[k])));
    c.sped.push_back(static_cast<float>(std::hypot(u[k], v[k])));
  }
  zvtest::reset_sharp95();
  zvtest::fill_sounding(c);
}

// A storm motion as direction and knots, and its components.
struct Storm {
  float dir, spd;
  double cu() const { return spd * std::sin(dir * kRad); }
  double cv() const { return spd * std::cos(dir * kRad); }
};

TEST(SharpWinds, HelicityOfACircularArc) {
  const Storm storm{240.0f, 20.0f};
  const int n = 8;
  const double r_ms = 10.0, turn = 120.0 * kRad, a0 = 30.0 * kRad;
  for (int sense : {1, -1}) {
    std::vector<double> u, v;
    for (int k = 0; k <= n; ++k) {
      const double a = a0 + sense * turn * k / n;
      u.push_back(storm.cu() + r_ms / kKt * std::sin(a));
      v.push_back(storm.cv() + r_ms / kKt * std::cos(a));
    }
    fill_winds(u, v);
    float bot = 0, top = 250.0f * n, pos = 0, neg = 0;
    const float h = HELICITY(bot, top, storm.dir, storm.spd, pos, neg);
    const double want = sense * n * r_ms * r_ms * std::sin(turn / n);
    EXPECT_NEAR(h, want, 0.005 * std::fabs(want)) << "sense " << sense;
    EXPECT_FLOAT_EQ(h, pos + neg);
    EXPECT_EQ(sense > 0 ? neg : pos, 0.0f);
  }
}

TEST(SharpWinds, HelicityWithoutTurning) {
  const Storm storm{200.0f, 15.0f};
  // A straight hodograph through the storm motion.
  std::vector<double> u, v;
  for (int k = 0; k <= 12; ++k) {
    u.push_back(storm.cu() + (k - 4) * 3.0);
    v.push_back(storm.cv() - (k - 4) * 1.5);
  }
  fill_winds(u, v);
  float bot = 0, top = 3000, pos = 0, neg = 0;
  EXPECT_NEAR(HELICITY(bot, top, storm.dir, storm.spd, pos, neg), 0.0f, 0.01f);
  // Equal bounds.
  bot = top = 1000;
  EXPECT_EQ(HELICITY(bot, top, storm.dir, storm.spd, pos, neg), 0.0f);
  // A storm moving with the wind everywhere.
  fill_winds(std::vector<double>(13, storm.cu()), std::vector<double>(13, storm.cv()));
  bot = 0;
  top = 3000;
  EXPECT_NEAR(HELICITY(bot, top, storm.dir, storm.spd, pos, neg), 0.0f, 1e-3f);
  // A missing storm motion.
  EXPECT_EQ(HELICITY(bot, top, M, storm.spd, pos, neg), M);
  EXPECT_EQ(pos, M);
}

TEST(SharpWinds, HelicityMessageWithoutEffectiveSurface) {
  // A dry isothermal column: no level has buoyant energy.
  zvtest::reset_sharp95();
  zvtest::fill_sounding({1000, 900, 800, 700, 600, 500}, {0, 850, 1800, 2850, 4050, 5500}, {10, 10, 10, 10, 10, 10},
                        {-20, -20, -20, -20, -20, -20}, {270, 270, 270, 270, 270, 270}, {10, 20, 30, 40, 50, 60});
  float req = 0;
  DEFINE_PARCEL(PARCEL_SURFACE, req);
  const std::string path = testing::TempDir() + "sharp_helicity.log";
  runlog_open(path);
  float bot = -1, top = -1, pos = 0, neg = 0;
  EXPECT_EQ(HELICITY(bot, top, 270, 20, pos, neg), M);
  runlog_close();
  std::ifstream in(path);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(all.find("helicity: effective surface not found in sounding."), std::string::npos);
  EXPECT_EQ(ESFC(50), M);
}

TEST(SharpWinds, MeanWindsAndShear) {
  // u grows by 2 knots per row, v stays 5.
  std::vector<double> u, v;
  for (int k = 0; k <= 24; ++k) {
    u.push_back(2.0 * k);
    v.push_back(5.0);
  }
  fill_winds(u, v);
  float bot = 1000, top = 1000 * std::exp(-4000.0f / 8000.0f), mu, mv, md, ms;
  // No parcel defined yet.
  MEAN_WIND_NPW(bot, top, mu, mv, md, ms);
  EXPECT_EQ(mu, M);
  float req = 0;
  DEFINE_PARCEL(PARCEL_SURFACE, req);
  MEAN_WIND_NPW(bot, top, mu, mv, md, ms);
  // Linear in ln p, hence in height: 21 samples evenly in pressure.
  double want = 0;
  for (int k = 0; k <= 20; ++k) {
    const double p = bot - (bot - top) * k / 20.0;
    want += 2.0 * (-8000.0 * std::log(p / 1000.0)) / 250.0;
  }
  EXPECT_NEAR(mu, want / 21, 1e-3);
  EXPECT_NEAR(mv, 5, 1e-4);
  EXPECT_FLOAT_EQ(md, ANGLE(mu, mv));
  float wu, wv, wd, ws;
  MEAN_WIND(bot, top, wu, wv, wd, ws);
  EXPECT_LT(wu, mu);  // weighted towards the higher pressures, the slower winds
  // A layer thinner than 20 hPa: its two ends.
  float b2 = 1000, t2 = 990;
  MEAN_WIND_NPW(b2, t2, mu, mv, md, ms);
  EXPECT_NEAR(mu, (I_WNDU(1000, COORD_PRES) + I_WNDU(990, COORD_PRES)) / 2, 1e-5);
  MEAN_WIND(b2, t2, wu, wv, wd, ws);
  EXPECT_NEAR(wu, (I_WNDU(1000, COORD_PRES) * 1000 + I_WNDU(990, COORD_PRES) * 990) / 1990, 1e-5);
  // Shear: 4000 m is 16 rows, 32 knots.
  float du, dv, sd, sm;
  WIND_SHEAR(bot, top, du, dv, sd, sm);
  EXPECT_NEAR(du, 32, 1e-3);
  EXPECT_NEAR(dv, 0, 1e-4);
  EXPECT_NEAR(sm, 32, 1e-3);
  EXPECT_NEAR(sd, 90, 1e-3);
}

// The test's own mean over height (Bunkers et al. 2000: not weighted by
// mass) of a straight westerly hodograph (u_top m/s at 6 km) from pb to pt:
// the heights of the two pressures log-linear between the rows, the wind
// linear in height, averaged over 1 m steps.
double own_mean_knots(const zvtest::SoundingColumns& c, double u_top, double pb, double pt) {
  auto height = [&](double p) {
    std::size_t i = 0;
    while (i + 2 < c.pres.size() && c.pres[i + 1] > p) ++i;
    const double f = std::log(p / c.pres[i]) / std::log(c.pres[i + 1] / static_cast<double>(c.pres[i]));
    return c.hght[i] + f * (c.hght[i + 1] - c.hght[i]);
  };
  const double zb = height(pb), zt = height(pt);
  double sum = 0;
  int n = 0;
  for (double z = zb; z <= zt; z += 1.0, ++n) sum += u_top * std::min(z / 6000.0, 1.0) / kKt;
  return sum / n;
}

TEST(SharpWinds, SupercellMotionsOnAStraightHodograph) {
  zvtest::WkParams wk;
  wk.u_top = 20.0;
  const auto c = zvtest::weisman_klemp(wk);
  zvtest::reset_sharp95();
  zvtest::fill_sounding(c);
  float req = 100;
  DEFINE_PARCEL(PARCEL_MIXED_LAYER, req);
  const auto before = SHARP95_STRUCT.lplvals;
  float ru, rv, rd, rs, lu, lv, ld, ls;
  BUNKERS_STORM_MOTION(ru, rv, rd, rs);
  BUNKERS_LEFT_MOTION(lu, lv, ld, ls);
  // Module components point to where the wind comes from: the westerly
  // mean is negative u; 7.5 m/s to the right of an eastward shear is south.
  const double mean = -own_mean_knots(c, wk.u_top, 1000.0, I_PRES(6000));
  EXPECT_NEAR(ru, mean, 0.1);
  EXPECT_NEAR(lu, mean, 0.1);
  EXPECT_NEAR(rv, 14.569048, 1e-3);
  EXPECT_NEAR(lv, -14.569048, 1e-3);
  EXPECT_FLOAT_EQ(rs, std::hypot(ru, rv));
  EXPECT_FLOAT_EQ(rd, ANGLE(ru, rv));
  // Helicity with the default layer: the effective surface is the ground,
  // the layer its lowest 3 km; the bounds are written back.
  float hb = -1, ht = -1, hp = 0, hn = 0;
  const float h = HELICITY(hb, ht, rd, rs, hp, hn);
  EXPECT_EQ(hb, 0.0f);
  EXPECT_EQ(ht, 3000.0f);
  float b3 = 0, t3 = 3000;
  EXPECT_FLOAT_EQ(h, HELICITY(b3, t3, rd, rs, hp, hn));
  // The mixed-layer parcel is defined again as it was.
  const auto& after = SHARP95_STRUCT.lplvals;
  EXPECT_EQ(after.flag, 2);
  EXPECT_EQ(after.request, 100.0f);
  EXPECT_EQ(after.pres, before.pres);
  EXPECT_EQ(after.temp, before.temp);
  EXPECT_EQ(after.dwpt, before.dwpt);
}

// An elevated effective inflow layer leaves the motion of Bunkers et al.
// (2000) over 0-6 km above the ground: every road reports that one motion.
TEST(SharpWinds, ElevatedInflowLayerKeepsTheZeroToSixKmMotion) {
  zvtest::WkParams wk;
  wk.u_top = 20.0;
  auto c = zvtest::weisman_klemp(wk);
  // A cold, dry layer below 1 km.
  for (int k = 0; k <= 4; ++k) {
    c.temp[k] -= 14.0f - 2.5f * k;
    c.dwpt[k] -= 22.0f - 2.5f * k;
  }
  zvtest::reset_sharp95();
  zvtest::fill_sounding(c);
  float pb, pt, hb, ht, dp, dh;
  EFFECTIVE_INFLOW_LAYER(100, -250, pb, pt, hb, ht, dp, dh);
  ASSERT_TRUE(QC(pb));
  EXPECT_GE(hb, 750.0f);
  float ru, rv, rd, rs;
  BUNKERS_STORM_MOTION(ru, rv, rd, rs);
  // The 0-6 km mean of the straight hodograph is half of u_top.
  EXPECT_NEAR(ru, -0.5 * wk.u_top / kKt, 0.1);
  EXPECT_NEAR(rv, 14.569048, 1e-3);
}

TEST(SharpWinds, EffectiveInflowLayerOfWeismanKlemp) {
  zvtest::reset_sharp95();
  zvtest::fill_weisman_klemp();
  float req = 100;
  DEFINE_PARCEL(PARCEL_MIXED_LAYER, req);
  const auto before = SHARP95_STRUCT.lplvals;
  float pb, pt, hb, ht, dp, dh;
  EFFECTIVE_INFLOW_LAYER(100, -250, pb, pt, hb, ht, dp, dh);
  EXPECT_EQ(pb, 1000.0f);
  EXPECT_EQ(hb, 0.0f);
  ASSERT_TRUE(QC(pt));
  EXPECT_LT(pt, pb);
  EXPECT_FLOAT_EQ(dp, pb - pt);
  EXPECT_FLOAT_EQ(dh, ht - hb);
  EXPECT_NEAR(ht, AGL(I_HGHT(pt, COORD_PRES)), 1e-3);
  // The row above the top no longer qualifies, the top itself does.
  ParcelResults own;
  int r = 0;
  while (SHARP95_STRUCT.sounding_table[r][1] != pt) ++r;
  const auto& t = SHARP95_STRUCT.sounding_table;
  PARCEL(-1, -1, t[r][1], t[r][3], t[r][4], own);
  EXPECT_GT(own.cape, 100);
  EXPECT_GT(own.cin, -250);
  PARCEL(-1, -1, t[r + 1][1], t[r + 1][3], t[r + 1][4], own);
  EXPECT_TRUE(own.cape <= 100 || own.cin <= -250);
  const auto& after = SHARP95_STRUCT.lplvals;
  EXPECT_EQ(after.flag, 2);
  EXPECT_EQ(after.request, 100.0f);
  EXPECT_EQ(after.pres, before.pres);
  EXPECT_EQ(after.temp, before.temp);
  EXPECT_EQ(after.dwpt, before.dwpt);
}

TEST(SharpWinds, NoEffectiveInflowWithoutBuoyancy) {
  zvtest::reset_sharp95();
  zvtest::fill_sounding({1000, 900, 800, 700, 600, 500}, {0, 850, 1800, 2850, 4050, 5500}, {10, 10, 10, 10, 10, 10},
                        {-20, -20, -20, -20, -20, -20});
  float pb, pt, hb, ht, dp, dh;
  EFFECTIVE_INFLOW_LAYER(100, -250, pb, pt, hb, ht, dp, dh);
  EXPECT_EQ(pb, M);
  EXPECT_EQ(pt, M);
  EXPECT_EQ(hb, 0.0f);
  EXPECT_EQ(ht, 0.0f);
  EXPECT_EQ(dp, 0.0f);
  EXPECT_EQ(dh, 0.0f);
}

}  // namespace
