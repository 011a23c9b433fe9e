// Parcel analysis of one sounding column: the Weisman-Klemp sounding against
// its independent reference, the parcel options, the convective
// condensation level against the test's own bisection, the wet-bulb-zero
// level, the edge columns, and the lean run against the full stage list.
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
#include "support/weisman_klemp.h"
#include "thermo/convect.h"
#include "thermo/qdxfunctions.h"
#include "thermo/sharp_parcel.h"

using namespace zv;
using R = ConvectResults;

namespace {

constexpr float kMiss = 9.9e31f;

struct Col {
  std::vector<float> p, z, t, td;
  int n() const { return static_cast<int>(p.size()); }
};

Col from(const zvtest::SoundingColumns& c) { return Col{c.pres, c.hght, c.temp, c.dwpt}; }

// Heights of a column by the hypsometric equation (plain temperatures).
Col build(std::vector<float> p, std::vector<float> t, std::vector<float> td) {
  Col c{p, {}, t, td};
  c.z.push_back(0.0f);
  for (std::size_t i = 1; i < p.size(); ++i)
    c.z.push_back(c.z.back() + 287.04f * (0.5f * (t[i] + t[i - 1]) + 273.15f) / 9.80665f * std::log(p[i - 1] / p[i]));
  return c;
}

// Sets the parcel option and switches for one test and puts them back.
class Convect : public ::testing::Test {
 protected:
  void SetUp() override {
    keep_option_ = OPTION;
    keep_vtmp_ = VTMP;
    OPTION = 1;
    VTMP = false;
    zvtest::reset_sharp95();
  }
  void TearDown() override {
    OPTION = keep_option_;
    VTMP = keep_vtmp_;
    zvtest::reset_sharp95();
  }
  R run(const Col& c, int code, ConvectRun mode = ConvectRun::lean, int idx = 1) {
    zvtest::fill_sounding(c.p, c.z, c.t, c.td);
    R r;
    CALCCONVECT(static_cast<std::int16_t>(code), 1, c.p.data(), c.t.data(), c.td.data(), c.z.data(), c.n(), idx, r,
                mode);
    return r;
  }

 private:
  int keep_option_ = 1;
  bool keep_vtmp_ = false;
};

// Warm moist surface under a cold column: a parcel buoyant from its LCL.
Col unstable_at_lcl() {
  return build({1000, 950, 900, 850, 800, 700, 600, 500, 400, 300, 250, 200, 150},
               {30, 18, 8, 3, -2, -10, -18, -27, -38, -50, -56, -60, -62},
               {22, 10, 0, -6, -12, -22, -30, -40, -50, -60, -65, -70, -75});
}

// A stable column: no parcel becomes warmer than its surroundings.
Col stable() {
  return build({1000, 900, 800, 700, 600, 500, 400, 300, 200}, {10, 12, 10, 6, 0, -8, -18, -30, -45},
               {5, -5, -10, -20, -30, -40, -50, -60, -70});
}

// A cool nocturnal inversion under a warm moist unstable layer.
Col nocturnal() {
  return build({1000, 975, 950, 925, 900, 850, 800, 700, 600, 500, 400, 300, 250, 200, 150, 125, 100},
               {16, 19, 23, 24, 22.5f, 19, 15, 7, -2, -12, -23, -38, -47, -56, -62, -58, -52},
               {13, 15, 20, 21.5f, 20, 16, 10, 0, -12, -25, -35, -48, -55, -62, -70, -75, -80});
}

TEST_F(Convect, WeismanKlempSurfaceParcel) {
  const Col c = from(zvtest::weisman_klemp());
  const auto ref = zvtest::wk_reference_parcel({}, false);
  const R r8 = run(c, 8);
  EXPECT_NEAR(r8[R::PLCL], 892.0f, 3.0f);
  EXPECT_NEAR(r8[R::PLCL], ref.p_lcl, 3.0);
  const R r1 = run(c, 1);
  EXPECT_NEAR(r1[R::CAPE], 1750.0f, 250.0f);
  EXPECT_NEAR(r1[R::CAPE], ref.cape, 0.10 * ref.cape);
  const R rm = run(c, -1);
  EXPECT_NEAR(rm[R::CIN], -48.0f, 15.0f);
  EXPECT_NEAR(run(c, 20)[R::PLFC], 830.0f, 15.0f);
  EXPECT_NEAR(run(c, 26)[R::PEQL], 220.0f, 15.0f);
  EXPECT_EQ(r1.ierr, 0);

  // 0 to -30 C: the sounding's own crossings, log-linear between rows.
  for (int k = 0; k < 4; ++k) {
    const float target = -10.0f * static_cast<float>(k);
    float want = kMiss;
    for (int i = 0; i + 1 < c.n(); ++i)
      if (c.t[i] >= target && c.t[i + 1] < target) {
        const float f = (target - c.t[i]) / (c.t[i + 1] - c.t[i]);
        want = std::exp(std::log(c.p[i]) + f * (std::log(c.p[i + 1]) - std::log(c.p[i])));
        break;
      }
    EXPECT_NEAR(run(c, 35 + k)[R::P0C + k], want, 1.0f) << target;
  }
}

TEST_F(Convect, CodeFiveStopsAfterTheParcel) {
  const Col c = from(zvtest::weisman_klemp());
  const R r = run(c, 5);
  EXPECT_FLOAT_EQ(r[R::PLPL], c.p[0]);
  EXPECT_FLOAT_EQ(r[R::TLPL], c.t[0]);
  EXPECT_GE(r[R::HLPL], 0.0f);
  for (int pos = R::PLCL; pos <= R::LAST; ++pos) EXPECT_EQ(r[pos], kMiss) << pos;
}

TEST_F(Convect, SaturatedSurfaceParcelCondensesWhereItStarts) {
  Col c = unstable_at_lcl();
  c.td[0] = c.t[0];
  const R r = run(c, 10);
  EXPECT_NEAR(r[R::TLCL], r[R::TLPL], 0.01f);
  EXPECT_NEAR(r[R::PLCL], r[R::PLPL], 0.5f);
}

TEST_F(Convect, NoFreeConvection) {
  for (int code : {1, -1, 20, 26, 31, 33}) {
    const R r = run(stable(), code);
    EXPECT_EQ(r[R::PLFC], kMiss) << code;
    EXPECT_EQ(r[R::CAPE], -1.0f) << code;
    EXPECT_EQ(r[R::CIN], 1.0f) << code;
    EXPECT_EQ(r.ierr, 1) << code;
  }
  EXPECT_EQ(SHARP95_STRUCT.convect_pair[0], -1.0f);
}

TEST_F(Convect, ConvectiveTemperature) {
  // An LFC at the LCL: no search.
  const R at = run(unstable_at_lcl(), 31);
  ASSERT_NE(at[R::PLFC], kMiss);
  EXPECT_EQ(std::trunc(at[R::PLFC]), std::trunc(at[R::PLCL]));
  EXPECT_EQ(at[R::TCNV], kMiss);
  // The capped Weisman-Klemp parcel: the warmed surface reaches free
  // convection at its LCL, a few degrees above the surface temperature; the
  // caller's column is untouched.
  const Col c = from(zvtest::weisman_klemp());
  const Col before = c;
  const R r = run(c, 31);
  EXPECT_GT(r[R::TCNV], c.t[0]);
  EXPECT_LE(r[R::TCNV], c.t[0] + 30.0f);
  EXPECT_EQ(c.t, before.t);
}

TEST_F(Convect, AreasReportMinusOneForTinyAreas) {
  // A parcel half a degree colder than the sounding has no positive area,
  // one half a degree warmer no negative area.
  std::vector<float> p{900, 850, 800, 700, 600, 500}, z{1000, 1500, 2000, 3000, 4200, 5600}, warm, cold;
  const float os = OS(15.0f, 900.0f);
  for (float pp : p) {
    warm.push_back(TSA(os, pp) + 0.5f);
    cold.push_back(TSA(os, pp) - 0.5f);
  }
  EXPECT_EQ(POSAREA(900.0f, 1000.0f, warm[0], os, p.data(), z.data(), warm.data(), 6), -1.0f);
  EXPECT_EQ(NEGAREA(900.0f, O(15.0f, 900.0f), os, p.data(), z.data(), cold.data(), 6), -1.0f);
  // Real areas pass through.
  EXPECT_GT(POSAREA(900.0f, 1000.0f, cold[0], os, p.data(), z.data(), cold.data(), 6), 1.0f);
  EXPECT_LT(NEGAREA(900.0f, O(15.0f, 900.0f), os, p.data(), z.data(), warm.data(), 6), -1.0f);
}

TEST_F(Convect, WetBulbZero) {
  // Saturated, so the wet bulb is the temperature: 10 C falling 6.5 K/km.
  std::vector<float> z, p, t;
  for (int k = 0; k <= 10; ++k) {
    const float zz = 500.0f * static_cast<float>(k);
    z.push_back(zz);
    p.push_back(1000.0f * std::exp(-zz / 8000.0f));
    t.push_back(10.0f - 0.0065f * zz);
  }
  float pw = 0, hw = 0, tw = 0;
  WBZERO(0.0f, p.data(), z.data(), t.data(), t.data(), 11, pw, hw, tw);
  EXPECT_NEAR(hw, 10.0f / 0.0065f, 20.0f);
  EXPECT_NEAR(tw, 0.0f, 0.2f);
  EXPECT_NEAR(pw, 1000.0f * std::exp(-hw / 8000.0f), 2.0f);
  // A surface wet bulb at or below 0 C: the surface values.
  for (float& v : t) v -= 15.0f;
  WBZERO(123.0f, p.data(), z.data(), t.data(), t.data(), 11, pw, hw, tw);
  EXPECT_EQ(pw, p[0]);
  EXPECT_EQ(hw, 123.0f);
  EXPECT_EQ(tw, t[0]);
}

TEST_F(Convect, ConvectiveCondensationLevel) {
  // The test's own line: the saturation mixing ratio (Bolton) of the surface
  // dew point, bisected against the sounding in ln p.
  const Col c = from(zvtest::weisman_klemp());
  auto ws = [](double tc, double p) {
    const double e = 6.112 * std::exp(17.67 * tc / (tc + 243.5));
    return 622.0 * e / (p - e);
  };
  const double w = ws(c.td[0], c.p[0]);
  auto excess = [&](double p) {  // line minus sounding
    int i = 0;
    while (i + 2 < c.n() && c.p[i + 1] > p) ++i;
    const double f = std::log(p / c.p[i]) / std::log(c.p[i + 1] / c.p[i]);
    const double te = c.t[i] + f * (c.t[i + 1] - c.t[i]);
    double lo = -80, hi = 40;
    for (int k = 0; k < 60; ++k) ((ws(0.5 * (lo + hi), p) < w) ? lo : hi) = 0.5 * (lo + hi);
    return 0.5 * (lo + hi) - te;
  };
  double lo = 300, hi = c.p[0];
  for (int k = 0; k < 60; ++k) ((excess(0.5 * (lo + hi)) > 0) ? lo : hi) = 0.5 * (lo + hi);
  const R r = run(c, 15);
  EXPECT_NEAR(r[R::PCCL], 0.5 * (lo + hi), 5.0);
  // No crossing below 300 hPa: a warm isothermal column with a dry surface.
  std::vector<float> p{1000, 900, 800, 700, 600, 500, 400}, z{0, 900, 1900, 3000, 4200, 5600, 7200},
      t(7, 20.0f), td(7, -40.0f);
  float pc = 0, tc = 0, hc = 0;
  CCLPAR(1000.0f, p.data(), z.data(), t.data(), td.data(), 7, pc, tc, hc);
  EXPECT_EQ(pc, -9.9e31f);
  EXPECT_EQ(tc, -9.9e31f);
  EXPECT_EQ(hc, -9.9e31f);
}

TEST_F(Convect, MostUnstableParcelAboveANocturnalInversion) {
  OPTION = 0;
  const Col c = nocturnal();
  const R r = run(c, 33);
  ASSERT_LT(r[R::PLPL], 990.0f);
  EXPECT_GT(r[R::PLPL], 880.0f);
  // The module lifted exactly that parcel, comparing plain temperatures as
  // the virtual-temperature switch is off.
  ParcelResults mine;
  zvtest::fill_sounding(c.p, c.z, c.t, c.td);
  {
    const ParcelBuoyancyScope plain(ParcelBuoyancy::Plain);
    PARCEL(-1, -1, r[R::PLPL], r[R::TLPL], r[R::DLPL], mine);
  }
  // The equilibrium level: the analysis narrows it on the parcel's own
  // pseudo-adiabat, the module along its layers; the same level within 1 hPa.
  EXPECT_NEAR(run(c, 26)[R::PEQL], mine.el_pres, 1.0f);
  EXPECT_EQ(r[R::CAPE3], mine.cape_3km);
  EXPECT_EQ(SHARP95_STRUCT.lplvals.flag, PARCEL_MOST_UNSTABLE);
  OPTION = 1;
  EXPECT_NE(run(c, 33)[R::CAPE3], r[R::CAPE3]);
}

TEST_F(Convect, MixedLayerAndUserLevelParcelsAreDefined) {
  const Col c = from(zvtest::weisman_klemp());
  for (int option : {2, 3}) {
    OPTION = option;
    const R r = run(c, 34, ConvectRun::lean, 3);
    EXPECT_LT(r[R::PEQL], 400.0f) << option;
    EXPECT_GT(r[R::PEQL], 100.0f) << option;
    EXPECT_GT(r[R::CAPE6], 0.0f) << option;
    EXPECT_LT(r[R::CAPE6], 9.9e30f) << option;
    EXPECT_GE(SHARP95_STRUCT.lplvals.flag, 0) << option;
  }
  OPTION = 3;
  EXPECT_EQ(run(c, 2, ConvectRun::lean, 3)[R::PLPL], c.p[2]);
}

TEST_F(Convect, LeanRunSelectsTheSameValues) {
  std::vector<Col> cols{from(zvtest::weisman_klemp()), unstable_at_lcl(), stable(), nocturnal()};
  for (int option = 0; option <= 3; ++option) {
    OPTION = option;
    for (const Col& c : cols)
      for (int code = -1; code <= 77; ++code) {
        if (code == 0 || (code > 42 && code < 76)) continue;
        const R a = run(c, code, ConvectRun::lean, 2);
        const R b = run(c, code, ConvectRun::every_stage, 2);
        // The output each code selects, by its position.
        const int pos = convect_position(code);
        ASSERT_GT(pos, 0) << code;
        EXPECT_EQ(a[pos], b[pos]) << "option " << option << " code " << code;
        EXPECT_EQ(a.ierr, b.ierr);
      }
  }
}

TEST_F(Convect, FullAnalysisLeavesDowndraftCapeDefined) {
  for (const Col& c : {from(zvtest::weisman_klemp()), stable()}) {
    zvtest::fill_sounding(c.p, c.z, c.t, c.td);
    R r;
    CALCCONVECT_ALL(1, c.p.data(), c.t.data(), c.td.data(), c.z.data(), c.n(), 1, r);
    EXPECT_GE(r[R::DCAPE], 0.0f);
    EXPECT_LT(r[R::DCAPE], 5000.0f);
    EXPECT_NE(r[R::PLCL], kMiss);
  }
}

TEST_F(Convect, VirtualTemperatureSwitchTakesParcelAndEnvironmentAlike) {
  // Both virtual temperatures: the energy and the level of free convection
  // of the virtual-temperature reference, the energy above the plain one.
  const Col c = from(zvtest::weisman_klemp());
  const auto plain = zvtest::wk_reference_parcel({}, false), virt = zvtest::wk_reference_parcel({}, true);
  VTMP = true;
  const float cape = run(c, 1)[R::CAPE];
  EXPECT_NEAR(cape, virt.cape, 0.05 * virt.cape);
  EXPECT_GT(cape, plain.cape);
  EXPECT_NEAR(run(c, 20)[R::PLFC], virt.p_lfc, 8.0);
  // The point displays' full run gives the same energy.
  zvtest::fill_sounding(c.p, c.z, c.t, c.td);
  R full;
  CALCCONVECT_ALL(1, c.p.data(), c.t.data(), c.td.data(), c.z.data(), c.n(), 1, full);
  EXPECT_EQ(full[R::CAPE], cape);
}

TEST_F(Convect, SaturatedSurfaceIsTheConvectiveCondensationLevel) {
  Col c = unstable_at_lcl();
  c.td[0] = c.t[0];
  float pc = 0, tc = 0, hc = 0;
  CCLPAR(c.p[0], c.p.data(), c.z.data(), c.t.data(), c.td.data(), c.n(), pc, tc, hc);
  EXPECT_EQ(pc, c.p[0]);
  EXPECT_EQ(tc, c.t[0]);
  EXPECT_EQ(hc, 0.0f);
}

TEST_F(Convect, FullAnalysisKeepsTheChosenParcel) {
  OPTION = 0;
  const Col c = nocturnal();
  zvtest::fill_sounding(c.p, c.z, c.t, c.td);
  R r;
  CALCCONVECT_ALL(1, c.p.data(), c.t.data(), c.td.data(), c.z.data(), c.n(), 1, r);
  const ParcelResults& pr = SHARP95_STRUCT.parcel_results;
  EXPECT_EQ(pr.start_pres, r[R::PLPL]);
  EXPECT_NEAR(pr.el_pres, r[R::PEQL], 1.0f);
  EXPECT_EQ(pr.dcape, r[R::DCAPE]);
  EXPECT_EQ(SHARP95_STRUCT.convect_pair[0], r[R::CAPE]);
  // Every position of a column with free convection is filled, but the
  // convective temperature (the parcel is free at its LCL) and the maximum
  // parcel level (the energy outlasts the sounding's top).
  for (int pos = R::FIRST; pos <= R::LAST; ++pos) {
    if (pos == R::TCNV || pos == R::MPL) continue;
    EXPECT_LT(std::fabs(r[pos]), 1.0e30f) << pos;
  }
}

TEST_F(Convect, TraceLines) {
  const Col c = from(zvtest::weisman_klemp());
  zvtest::fill_sounding(c.p, c.z, c.t, c.td);
  const std::string path = testing::TempDir() + "convect_trace.log";
  runlog_open(path);
  g_trace = true;
  R r;
  CALCCONVECT_ALL(1, c.p.data(), c.t.data(), c.td.data(), c.z.data(), c.n(), 1, r);
  float pw = 0, hw = 0, tw = 0;
  WBZERO(0.0f, c.p.data(), c.z.data(), c.t.data(), c.td.data(), c.n(), pw, hw, tw);
  g_trace = false;
  runlog_close();
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  auto has = [&](const std::string& text) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(" " + text, 0) == 0; });
  };
  for (const char* text : {"CALCCONVECT start ", "CALCCONVECT end", "LIFTST start ", "LIFTST end", "FREECL start ",
                           "FREECL end", "CCLPAR start", "CCLPAR end", "ENERGY start ", "ENERGY end", "POSAREA start",
                           "POSAREA end", "NEGAREA start", "NEGAREA end", "WBZERO start", "WBZERO end",
                           "NC-CB_sigtor start********************************", "NC-CB_sigtor end ",
                           "NC-dcape start", "NC-dcape end ", "NC-mean_thetae START ", "NC-mean_thetae end "})
    EXPECT_TRUE(has(text)) << text;
}

}  // namespace
