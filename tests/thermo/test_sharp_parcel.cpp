// Parcel definition and lifting of the sounding-analysis module: the
// Weisman-Klemp surface parcel against an independent pseudo-adiabatic
// analysis, mixed-layer and most-unstable parcels, a parcel that is never
// buoyant, a high condensation level, the layer means and the undefined
// parcel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <fstream>
#include <string>
#include <vector>

#include "common/cmdstate.h"
#include "common/runlog.h"
#include "common/sharp95.h"
#include "support/sounding_table.h"
#include "support/weisman_klemp.h"
#include "thermo/convect.h"
#include "thermo/moist_table.h"
#include "thermo/sharp_access.h"
#include "thermo/sharp_functions.h"
#include "thermo/sharp_parcel.h"

using namespace zv;

namespace {

constexpr float M = SND_MISSING;

ParcelResults& results() { return SHARP95_STRUCT.parcel_results; }

float lift_defined() {
  const auto& lp = SHARP95_STRUCT.lplvals;
  return PARCEL(-1, -1, lp.pres, lp.temp, lp.dwpt, results());
}

TEST(SharpParcel, WeismanKlempSurfaceParcel) {
  zvtest::reset_sharp95();
  zvtest::fill_weisman_klemp();
  const zvtest::WkParcel ref = zvtest::wk_reference_parcel();
  float req = 0;
  DEFINE_PARCEL(PARCEL_SURFACE, req);
  EXPECT_EQ(SHARP95_STRUCT.lplvals.pres, 1000.0f);
  EXPECT_EQ(SHARP95_STRUCT.lplvals.desc.trimmed(), "SFC PARCEL");
  const float cape = lift_defined();
  const ParcelResults& r = results();
  std::printf("reference: lcl %.1f lfc %.1f el %.1f cape %.0f cin %.1f c3 %.0f c6 %.0f\n", ref.p_lcl, ref.p_lfc,
              ref.p_el, ref.cape, ref.cin, ref.cape_3km, ref.cape_6km);
  std::printf("module:    lcl %.1f lfc %.1f el %.1f cape %.0f cin %.1f c3 %.0f c6 %.0f\n", r.lcl_pres, r.lfc_pres,
              r.el_pres, r.cape, r.cin, r.cape_3km, r.cape_6km);
  EXPECT_EQ(cape, r.cape);
  EXPECT_NEAR(r.lcl_pres, 892, 3);
  EXPECT_NEAR(ref.p_lcl, 892, 3);
  EXPECT_NEAR(r.cape, ref.cape, 0.1 * ref.cape);
  EXPECT_NEAR(ref.cape, 1850, 150);
  EXPECT_NEAR(r.cin, ref.cin, 15);
  EXPECT_NEAR(ref.cin, -48, 15);
  EXPECT_NEAR(r.lfc_pres, ref.p_lfc, 15);
  EXPECT_NEAR(r.el_pres, ref.p_el, 15);
  EXPECT_NEAR(ref.p_lfc, 830, 15);
  EXPECT_NEAR(ref.p_el, 220, 15);
  EXPECT_LE(0.0f, r.cape_3km);
  EXPECT_LE(r.cape_3km, r.cape_6km);
  EXPECT_LE(r.cape_6km, r.cape);
  EXPECT_EQ(r.start_pres, 1000.0f);
  EXPECT_EQ(r.layer_top, SHARP95_STRUCT.sounding_table[SHARP95_STRUCT.sounding_level_count - 1][1]);
  // The sounding's freezing level lies between the surface and the
  // equilibrium level, and its height matches its pressure.
  ASSERT_TRUE(QC(r.p_0c));
  EXPECT_LT(r.p_0c, 1000);
  EXPECT_GT(r.p_0c, r.p_m10c);
  EXPECT_NEAR(I_TEMP(r.p_0c, COORD_PRES), 0.0f, 0.05f);
  EXPECT_NEAR(r.h_0c, I_HGHT(r.p_0c, COORD_PRES), 1e-3);
  EXPECT_EQ(SHARP95_STRUCT.parcel_start[0], 950.0f);
}

TEST(SharpParcel, MixedLayerParcelStartsAtTheSurface) {
  zvtest::reset_sharp95();
  zvtest::fill_weisman_klemp();
  float req = 100;
  DEFINE_PARCEL(PARCEL_MIXED_LAYER, req);
  const auto& lp = SHARP95_STRUCT.lplvals;
  EXPECT_EQ(lp.flag, 2);
  EXPECT_EQ(lp.request, 100.0f);
  EXPECT_EQ(lp.pres, 1000.0f);
  // The mean potential temperature of the lowest 100 hPa lies between the
  // surface value (300 K) and the value at 900 hPa; its temperature at the
  // surface pressure is that potential temperature.
  float th = 0, bot = -1, top = -1;
  MEAN_THETA(th, bot, top);
  EXPECT_EQ(bot, 1000.0f);
  EXPECT_EQ(top, 900.0f);
  // The mixed layer every road takes: the pressure-weighted mean (trapezoids
  // in pressure, the top interpolated in ln p) of the potential temperature
  // and the mixing ratio of the table rows, at the surface pressure.
  {
    const auto& tb = SHARP95_STRUCT.sounding_table;
    auto theta = [](double p, double t) { return (t + 273.15) * std::pow(1000.0 / p, 0.2857143); };
    auto mixr = [](double p, double td) {
      const double e = 6.112 * std::exp(17.67 * td / (td + 243.5));
      return 0.622 * e / (p - e);
    };
    double sth = 0, sw = 0;
    for (int r = 0; tb[r][1] > 900.0f; ++r) {
      double p2 = tb[r + 1][1], t2 = tb[r + 1][3], d2 = tb[r + 1][4];
      if (p2 < 900.0) {
        const double f = std::log(tb[r][1] / 900.0) / std::log(tb[r][1] / p2);
        t2 = tb[r][3] + f * (t2 - tb[r][3]);
        d2 = tb[r][4] + f * (d2 - tb[r][4]);
        p2 = 900.0;
      }
      const double dp = tb[r][1] - p2;
      sth += 0.5 * (theta(tb[r][1], tb[r][3]) + theta(p2, t2)) * dp;
      sw += 0.5 * (mixr(tb[r][1], tb[r][4]) + mixr(p2, d2)) * dp;
    }
    EXPECT_NEAR(lp.temp, sth / 100.0 - 273.15, 0.02);
    EXPECT_NEAR(mixr(1000.0, lp.dwpt), sw / 100.0, 0.02 * sw / 100.0);
  }
  EXPECT_GT(lp.temp, 300.0f - 273.15f);
  EXPECT_LT(lp.temp, FTHETA(900, I_TEMP(900, COORD_PRES), 1000));
  EXPECT_LT(lp.dwpt, lp.temp);
  // A zero-depth layer is the surface itself.
  req = 0;
  DEFINE_PARCEL(PARCEL_MIXED_LAYER, req);
  EXPECT_NEAR(lp.temp, SHARP95_STRUCT.sounding_table[0][3], 0.02f);
  EXPECT_NEAR(lp.dwpt, SHARP95_STRUCT.sounding_table[0][4], 0.2f);
}

// The module's most-unstable and mixed-layer parcels (those its
// composites lift) are the parcels the analysis of every road starts from
// with the parcel options 0 and 2.
TEST(SharpParcel, LayerParcelsAreTheAnalysisParcels) {
  const int option = OPTION;
  for (const bool inversion : {false, true}) {
    zvtest::reset_sharp95();
    auto c = zvtest::weisman_klemp();
    if (inversion) {
      const float cool[3] = {10, 6, 2};
      for (int k = 0; k < 3; ++k) {
        c.temp[k] -= cool[k];
        c.dwpt[k] -= cool[k] + 2;
      }
    }
    zvtest::fill_sounding(c);
    const int n = static_cast<int>(c.pres.size());
    for (const std::int16_t kind : {PARCEL_MOST_UNSTABLE, PARCEL_MIXED_LAYER}) {
      OPTION = kind == PARCEL_MOST_UNSTABLE ? 0 : 2;
      float pp = 0, tp = 0, tdp = 0, owp = 0;
      LIFTST(c.pres.data(), c.temp.data(), c.dwpt.data(), n, 1, pp, tp, tdp, owp);
      float req = kind == PARCEL_MOST_UNSTABLE ? 300.0f : 100.0f;
      DEFINE_PARCEL(kind, req);
      const auto& lp = SHARP95_STRUCT.lplvals;
      EXPECT_EQ(lp.pres, pp) << kind << " " << inversion;
      EXPECT_EQ(lp.temp, tp) << kind << " " << inversion;
      EXPECT_EQ(lp.dwpt, tdp) << kind << " " << inversion;
    }
    // Above the inversion the most unstable level is not the ground.
    if (inversion) {
      float req = 300.0f;
      DEFINE_PARCEL(PARCEL_MOST_UNSTABLE, req);
      EXPECT_LT(SHARP95_STRUCT.lplvals.pres, c.pres[0]);
    }
  }
  OPTION = option;
}

TEST(SharpParcel, MostUnstableParcelLiesAboveASurfaceInversion) {
  zvtest::reset_sharp95();
  auto c = zvtest::weisman_klemp();
  // A cold, drier layer in the lowest 500 m.
  const float cool[3] = {10, 6, 2};
  for (int k = 0; k < 3; ++k) {
    c.temp[k] -= cool[k];
    c.dwpt[k] -= cool[k] + 2;
  }
  zvtest::fill_sounding(c);
  float req = 300;
  DEFINE_PARCEL(PARCEL_MOST_UNSTABLE, req);
  const auto& lp = SHARP95_STRUCT.lplvals;
  EXPECT_EQ(lp.flag, 0);
  EXPECT_LT(lp.pres, c.pres[2]);
  EXPECT_GE(lp.pres, 700.0f);
  EXPECT_GT(WETBULB(lp.pres, lp.temp, lp.dwpt), WETBULB(c.pres[0], c.temp[0], c.dwpt[0]));
  EXPECT_EQ(lp.temp, I_TEMP(lp.pres, COORD_PRES));
  // The surface parcel of that sounding has less CAPE than the elevated one.
  const float mu = lift_defined();
  req = 0;
  DEFINE_PARCEL(PARCEL_SURFACE, req);
  EXPECT_LT(lift_defined(), mu);
  float res = 0, bot = -1, top = 12345;
  UNSTBL_LVL(res, bot, top);
  EXPECT_EQ(bot, 1000.0f);
  EXPECT_EQ(top, 700.0f);
}

TEST(SharpParcel, NeverBuoyantParcelHasNoEnergy) {
  zvtest::reset_sharp95();
  // An isothermal, dry column.
  zvtest::fill_sounding({1000, 900, 800, 700, 600, 500, 400, 300}, {0, 850, 1800, 2850, 4050, 5500, 7300, 9600},
                        {10, 10, 10, 10, 10, 10, 10, 10}, {-20, -20, -20, -20, -20, -20, -20, -20});
  float req = 0;
  DEFINE_PARCEL(PARCEL_SURFACE, req);
  EXPECT_EQ(lift_defined(), 0.0f);
  EXPECT_EQ(results().cape, 0.0f);
  EXPECT_EQ(results().cin, 0.0f);
  EXPECT_EQ(results().lfc_pres, M);
  // No level of the sounding is at 0 C or colder.
  EXPECT_EQ(results().p_0c, M);
  EXPECT_EQ(results().h_0c, M);
}

TEST(SharpParcel, HighCondensationLevelHasNoCapeBelow3km) {
  zvtest::reset_sharp95();
  zvtest::fill_weisman_klemp();
  const float t0 = SHARP95_STRUCT.sounding_table[0][3];
  PARCEL(-1, -1, 1000, t0 + 6, t0 - 26, results());
  EXPECT_GT(AGL(results().lcl_hght), 3000);
  EXPECT_EQ(results().cape_3km, 0.0f);
  EXPECT_GT(results().cape_6km, results().cape_3km - 1);
}

TEST(SharpParcel, DefinitionsByKind) {
  zvtest::reset_sharp95();
  zvtest::fill_weisman_klemp();
  const auto& lp = SHARP95_STRUCT.lplvals;
  float req = 0;
  DEFINE_PARCEL(PARCEL_SURFACE, req);
  req = 123;
  DEFINE_PARCEL(PARCEL_950, req);
  EXPECT_EQ(req, 950.0f);
  EXPECT_EQ(lp.pres, 950.0f);
  EXPECT_EQ(lp.temp, I_TEMP(950, COORD_PRES));
  EXPECT_EQ(lp.desc.trimmed(), "SFC PARCEL");  // only the surface kind writes it
  req = 42;
  DEFINE_PARCEL(9, req);
  EXPECT_EQ(lp.flag, 9);
  EXPECT_EQ(lp.request, 42.0f);
  EXPECT_EQ(lp.pres, M);
  // An undefined parcel lifts to nothing.
  EXPECT_EQ(lift_defined(), M);
  EXPECT_EQ(results().lcl_pres, M);
  EXPECT_EQ(results().cin, M);
  // An empty table leaves the parcel undefined and the kind unstored.
  zvtest::reset_sharp95();
  req = 0;
  DEFINE_PARCEL(PARCEL_SURFACE, req);
  EXPECT_EQ(lp.flag, -9999);
  EXPECT_EQ(lp.pres, M);
  EXPECT_EQ(PARCEL(-1, -1, 1000, 20, 10, results()), M);
}

TEST(SharpParcel, LayerMeansWithoutInnerLevels) {
  zvtest::reset_sharp95();
  zvtest::fill_sounding({1000, 900}, {0, 900}, {20, 10}, {10, 0});
  float th = 0, bot = -1, top = 950;
  MEAN_THETA(th, bot, top);
  const float t950 = I_TEMP(950, COORD_PRES);
  EXPECT_NEAR(th, (FTHETA(1000, 20, 1000) + FTHETA(950, t950, 1000)) / 2, 1e-4);
  float w = 0;
  bot = -1;
  top = 950;
  MEAN_MIXRATIO(w, bot, top);
  EXPECT_NEAR(w, MIXRATIO(975, (10 + I_DWPT(950, COORD_PRES)) / 2), 1e-4);
  // A top beyond the sounding cannot be interpolated.
  bot = -1;
  top = 800;
  EXPECT_EQ(MEAN_THETA(th, bot, top), M);
  bot = -1;
  top = 800;
  EXPECT_EQ(UNSTBL_LVL(th, bot, top), M);
}

// A search's energy answer on a grid column (untraced, on an indexed table,
// with the moist-adiabat table: the road that bounds a lift's inhibition and
// lifts again in full only where the bound cannot answer) is the answer of
// the parcel's full traced lift, at bounds right at that lift's own CAPE
// and CIN.  The soundings have drier air below 850 hPa (deeper dry ascents)
// and a warm layer between 900 and 750 hPa (more inhibition).
TEST(SharpParcel, SearchAnswersAreTheFullLiftsAtItsOwnEnergies) {
  const float below = -std::numeric_limits<float>::infinity(), above = std::numeric_limits<float>::infinity();
  int checked = 0;
  for (float dry : {0.0f, 4.0f, 8.0f})
    for (float warm : {0.0f, 3.0f, 6.0f}) {
      zvtest::reset_sharp95();
      auto c = zvtest::weisman_klemp();
      for (std::size_t k = 0; k < c.pres.size(); ++k) {
        if (c.pres[k] < 900.0f && c.pres[k] > 750.0f) c.temp[k] += warm;
        if (c.pres[k] > 850.0f) c.dwpt[k] -= dry;
      }
      zvtest::fill_sounding(c);
      MoistTableScope table;
      for (std::size_t k = 0; k < c.pres.size() && c.pres[k] >= 600.0f; ++k) {
        const float p0 = c.pres[k], t0 = c.temp[k], td0 = c.dwpt[k];
        ParcelResults full;
        const bool keep = g_trace;
        g_trace = true;
        PARCEL(-1.0f, -1.0f, p0, t0, td0, full);
        g_trace = keep;
        if (!QC(full.cape) || !(full.cape > 1.0f)) continue;
        for (float cape_min : {1.0f, full.cape})
          for (float cin_min : {full.cin - 30.0f, full.cin - 1.0f, std::nextafter(full.cin, below), full.cin,
                                std::nextafter(full.cin, above), full.cin + 1.0f}) {
            index_sounding_rows();
            SoundingIndexScope index;
            const EnergyAnswer a = parcel_energy_reaches(p0, t0, td0, cape_min, cin_min);
            const std::string at = "row " + std::to_string(k) + " dry " + std::to_string(dry) + " warm " +
                                   std::to_string(warm) + " cape_min " + std::to_string(cape_min);
            EXPECT_EQ(a.at_least, full.cape >= cape_min && full.cin >= cin_min) << at;
            EXPECT_EQ(a.above, full.cape > cape_min && full.cin > cin_min) << at;
            EXPECT_EQ(a.mixed, full.cape >= cape_min && full.cin > cin_min) << at;
            ++checked;
          }
      }
    }
  EXPECT_GT(checked, 100);
}

TEST(SharpParcel, TraceLines) {
  zvtest::reset_sharp95();
  zvtest::fill_weisman_klemp();
  const std::string path = testing::TempDir() + "sharp_parcel_trace.log";
  runlog_open(path);
  g_trace = true;
  float req = 0;
  DEFINE_PARCEL(PARCEL_SURFACE, req);
  lift_defined();
  g_trace = false;
  runlog_close();
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  auto has = [&](const std::string& start) {
    for (const auto& l : lines)
      if (l.rfind(" " + start, 0) == 0) return true;
    return false;
  };
  EXPECT_TRUE(has("define_parcel: lplvals%pres = "));
  EXPECT_TRUE(has("define_parcel: lplvals%flag = "));
  EXPECT_TRUE(has("NC-define_parcel end"));
  EXPECT_TRUE(has("NC-parcel start "));
  EXPECT_TRUE(has(std::string(54, '$')));
  EXPECT_TRUE(has("NC-parcel end "));
}

}  // namespace
