// Lid over the boundary layer: a constructed elevated-mixed-layer sounding,
// the columns that keep the caller's values, a dry column, a surface
// inversion, the start level of the last mixed-layer search, and random
// perturbations under the sanitizers.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "thermo/lids.h"
#include "thermo/qdxfunctions.h"

using namespace zv;

namespace {

constexpr float kMiss = 9.9e31f;

struct Column {
  std::vector<float> p, t, td, z;
  int n() const { return static_cast<int>(p.size()); }
};

float dry_adiabat(float theta_k, float p) { return theta_k * std::pow(p / 1000.0f, 0.2857143f) - 273.15f; }

// Moist boundary layer to 850 hPa (dew point 1 K below the temperature), a
// thin warm cap 850-845 hPa (potential temperature up by 0.6 K), a dry and
// dry-adiabatic layer from 845 to 550 hPa, stable above (5 K per 50 hPa of
// potential temperature).
Column eml() {
  Column c;
  const float pl[] = {1000, 975, 950, 925, 900, 875, 850, 845, 800, 750, 700, 650, 600, 550,
                      500,  450, 400, 350, 300, 250, 200};
  const float tbl[] = {25, 23, 21, 19, 17, 15, 13, 13.1f};
  const float th845 = THETAK(13.1f, 845.0f);
  for (int i = 0; i < 21; ++i) {
    const float p = pl[i];
    float t;
    float td;
    if (i < 7) {
      t = tbl[i];
      td = t - 1.0f;
    } else if (i == 7) {
      t = tbl[i];
      td = t - 25.0f;
    } else if (p >= 550.0f) {
      t = dry_adiabat(th845, p);
      td = t - 25.0f;
    } else {
      t = dry_adiabat(th845 + 5.0f * (550.0f - p) / 50.0f, p);
      td = t - 25.0f;
    }
    c.p.push_back(p);
    c.t.push_back(t);
    c.td.push_back(td);
    c.z.push_back(static_cast<float>(8000.0 * std::log(1000.0 / p)));
  }
  return c;
}

// A Weisman-Klemp-like column: moist, conditionally unstable, no cap.
Column weisman_klemp() {
  Column c;
  for (float p = 1000.0f; p >= 150.0f; p -= 25.0f) {
    const float z = static_cast<float>(8000.0 * std::log(1000.0 / p));
    const float theta = 300.0f + 43.0f * std::pow(std::min(z, 12000.0f) / 12000.0f, 1.25f);
    const float t = theta * std::pow(p / 1000.0f, 0.2857143f) - 273.15f;
    const float rh = z < 12000.0f ? 1.0f - 0.75f * std::pow(z / 12000.0f, 1.25f) : 0.25f;
    c.p.push_back(p);
    c.t.push_back(t);
    c.td.push_back(t - (1.0f - rh) * 20.0f);
    c.z.push_back(z);
  }
  return c;
}

LidResults run(Column& c, LidResults r = {}) {
  CALCLIDEML(c.p.data(), c.t.data(), c.td.data(), c.z.data(), c.n(), r);
  return r;
}

}  // namespace

TEST(Lid, ElevatedMixedLayerSounding) {
  Column c = eml();
  const LidResults r = run(c);
  // The humidity falls from 94 % to about 20 % between 850 and 845 hPa.
  EXPECT_EQ(r.prhb, 850.0f);
  EXPECT_NEAR(r.zrhb, 8000.0 * std::log(1000.0 / 850.0), 0.5);
  // The cap: warmest at 845 hPa, cooling above; the saturated wet-bulb
  // potential temperature falls above 845 hPa, so the base is 845 hPa.
  EXPECT_EQ(r.pbinv, 845.0f);
  EXPECT_EQ(r.ptinv, 800.0f);
  EXPECT_FLOAT_EQ(r.tbinv, 13.1f);
  EXPECT_FLOAT_EQ(r.dtinv, r.tbinv - r.ttinv);
  EXPECT_FLOAT_EQ(r.thick, r.ztinv - r.zbinv);
  // A mixed layer, moist beneath: flag 0, in result 28 too.
  EXPECT_TRUE(r.eml_flag == 0 || r.eml_flag == 1) << r.eml_flag;
  EXPECT_TRUE(r.last_flag == 0 || r.last_flag == 1) << r.last_flag;
  EXPECT_EQ(r.value(28), static_cast<float>(r.last_flag));
  // Its top within one level of 550 hPa; the thickness from the base.
  EXPECT_GE(r.eml_ptop, 500.0f);
  EXPECT_LE(r.eml_ptop, 600.0f);
  EXPECT_FLOAT_EQ(r.eml_thk, 845.0f - r.eml_ptop);
  // Its mean potential temperature is that of the adiabat.
  EXPECT_NEAR(r.eml_thavg, TMKC(THETAK(13.1f, 845.0f)), 0.5f);
  EXPECT_FLOAT_EQ(r.lsi, r.lt + r.bt);
  EXPECT_GE(r.lt, 0.0f);
  for (int k = 6; k <= 28; ++k) EXPECT_EQ(r.value(k) == kMiss, false) << k;
}

TEST(Lid, ColumnsOutsideThePressureSpanKeepTheCallersValues) {
  struct Case {
    float shift;  // hPa taken from every pressure
    float top;    // pressure of the highest level
    bool lsi;     // the lid strength index is computed
  } cases[] = {{510.0f, 100.0f, false}, {500.0f, 100.0f, true}, {0.0f, 310.0f, false}};
  for (const Case& k : cases) {
    Column c = eml();
    Column d;
    for (int i = 0; i < c.n(); ++i) {
      const float p = c.p[static_cast<size_t>(i)] - k.shift;
      if (p < k.top) break;
      d.p.push_back(p);
      d.t.push_back(c.t[static_cast<size_t>(i)]);
      d.td.push_back(c.td[static_cast<size_t>(i)]);
      d.z.push_back(c.z[static_cast<size_t>(i)]);
    }
    LidResults in;
    in.pbinv = 50.0f;
    in.eml_flag = 7;
    in.lsi = in.lt = in.bt = -5.0f;
    const LidResults r = run(d, in);
    EXPECT_EQ(r.pbinv, 50.0f);
    EXPECT_EQ(r.eml_flag, 7);
    for (int j = 10; j <= 20; ++j) EXPECT_EQ(r.value(j), kMiss) << j;
    if (k.lsi) {
      EXPECT_NE(r.lsi, -5.0f);
    } else {
      EXPECT_EQ(r.lsi, -5.0f);
      EXPECT_EQ(r.lt, -5.0f);
      EXPECT_EQ(r.bt, -5.0f);
    }
    // The preset base lies above every level: no start for the last search.
    EXPECT_EQ(r.eml_ptop, kMiss);
    EXPECT_EQ(r.eml_thk, kMiss);
    EXPECT_EQ(r.eml_thavg, kMiss);
    EXPECT_EQ(r.last_flag, 2);
  }
}

TEST(Lid, ADryColumnHasNoHumidityBreak) {
  Column c = eml();
  for (size_t i = 0; i < c.td.size(); ++i) c.td[i] = c.t[i] - 40.0f;
  const LidResults r = run(c);
  EXPECT_EQ(r.prhb, kMiss);
  EXPECT_EQ(r.zrhb, kMiss);
  // Without a break the lid term looks at 500 hPa alone: LT = BT.
  EXPECT_FLOAT_EQ(r.lt, std::max(0.0f, r.bt));
}

TEST(Lid, ASurfaceInversionBecomesTheDryAdiabat) {
  Column c = eml();
  c.t[0] = 20.0f;  // cooler than 975 hPa
  const float td0 = c.td[0];
  run(c);
  const float expect = (23.0f + 273.15f) * std::pow(1000.0f / 975.0f, 0.2857143f) - 273.15f;
  EXPECT_NEAR(c.t[0], expect, 1e-4f);
  EXPECT_NEAR(c.td[0], td0 + (expect - 20.0f) / 2.0f, 1e-4f);
}

TEST(Lid, AnUnfinishedFirstPassStartsTheLastSearchAt400hPa) {
  // A capped but moist column: the break never comes, so the first pass
  // does not finish and the inversion base is reported as 400 hPa.
  Column c = eml();
  for (size_t i = 0; i < c.td.size(); ++i) c.td[i] = c.t[i] - 1.0f;
  const LidResults r = run(c);
  EXPECT_EQ(r.prhb, kMiss);
  EXPECT_EQ(r.pbinv, 400.0f);
  int flag = -1;
  float ptop, thk, thavg;
  SNDEML(c.p.data(), c.t.data(), c.td.data(), 400.0f, 400.0f, r.rhbinv, c.n(), flag, ptop, thk, thavg);
  EXPECT_EQ(r.last_flag, flag);
  EXPECT_EQ(r.eml_ptop, ptop);
}

TEST(Lid, RandomPerturbationsNeverReadPastTheColumn) {
  std::mt19937 rng(49);
  std::normal_distribution<float> dt(0.0f, 3.0f);
  std::uniform_int_distribution<int> cut(0, 8);
  for (int i = 0; i < 500; ++i) {
    Column base = (i % 2) ? eml() : weisman_klemp();
    // Exactly sized copies, some cut short at the top.
    const int n = base.n() - cut(rng);
    Column c;
    for (int k = 0; k < n; ++k) {
      const size_t s = static_cast<size_t>(k);
      c.p.push_back(base.p[s]);
      c.z.push_back(base.z[s]);
      const float t = base.t[s] + dt(rng);
      c.t.push_back(t);
      c.td.push_back(std::min(t, base.td[s] + dt(rng)));
    }
    const LidResults r = run(c);
    EXPECT_GE(r.last_flag, 0);
    EXPECT_LE(r.last_flag, 2);
    EXPECT_GE(r.eml_flag, 0);
    EXPECT_LE(r.eml_flag, 4);
  }
}
