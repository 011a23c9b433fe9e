// Wind-profile grids on hand-built columns with analytic winds and known
// heights: layer means, shears, storm motions, helicity, storm-relative
// wind, the fixed shear-vector layers, layer codes and the bulk Richardson
// number.  Every check names its layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "common/cfgset.h"
#include "common/dspopts.h"
#include "common/hooks_data.h"
#include "bench/convective_columns.h"
#include "diagnostics/gridcape.h"
#include "diagnostics/rowblocks.h"
#include "diagnostics/shear.h"
#include "support/storm_reference.h"
#include "vcoord_fixture.h"
#include "support/grid_missing.h"

using namespace zv;

namespace {

using zvtest::MISS;
using Wind = std::function<void(double z, double& u, double& v)>;

double pres(double z) { return 1000.0 * std::exp(-z / 8000.0); }

// One column (1 by 1 grid) with levels every 250 m from zbot to 17000 m.
ColumnStore column(const Wind& w, double zbot = 0.0, float zsfc = 0.0f) {
  ColumnStore s;
  s.nx = s.ny = 1;
  std::vector<double> zs;
  for (double z = zbot; z <= 17000.0; z += 250.0) zs.push_back(z);
  s.nlev = static_cast<int>(zs.size());
  s.values.assign(static_cast<std::size_t>(s.nlev) * ColumnStore::NSLOT, 0.0f);
  s.zsfc.assign(1, zsfc);
  for (int l = 0; l < s.nlev; ++l) {
    double u = 0, v = 0;
    w(zs[static_cast<std::size_t>(l)], u, v);
    s.plane(l, ColumnStore::P)[0] = static_cast<float>(pres(zs[static_cast<std::size_t>(l)]));
    s.plane(l, ColumnStore::Z)[0] = static_cast<float>(zs[static_cast<std::size_t>(l)]);
    s.plane(l, ColumnStore::U)[0] = static_cast<float>(u);
    s.plane(l, ColumnStore::V)[0] = static_cast<float>(v);
  }
  return s;
}

// SHRLYR and the feet setting of a test, put back afterwards.
class ShearState {
 public:
  ShearState() : saved_(SHRLYR), feet_(LFEET) { SHRLYR = ShrLyrBlock{}; LFEET = false; }
  ~ShearState() { SHRLYR = saved_; LFEET = feet_; }
  static void height(int bot, int top) { SHRLYR.MODE = 1; SHRLYR.IBOT = bot; SHRLYR.ITOP = top; }

 private:
  ShrLyrBlock saved_;
  bool feet_;
};

std::vector<float> run(const char* name, const ColumnStore& s, const Name4& bot = Name4("1000"),
                       const Name4& top = Name4(" 500")) {
  std::vector<float> out(2, -1.0f);
  const ShearLayer L = shear_layer(name, bot, top);
  EXPECT_EQ(shear_from_store(name, L, s, out.data()), 0) << name;
  return out;
}

const Wind linear = [](double z, double& u, double& v) { u = 2.0 + 0.004 * z; v = -1.0 + 0.002 * z; };

// Pressure-weighted mean of the analytic wind at the 250 m levels bot..top.
void weighted(const Wind& w, double bot, double top, double& um, double& vm) {
  double su = 0, sv = 0, sp = 0;
  for (double z = bot + 250.0; z <= top + 1e-6; z += 250.0) {
    double u0, v0, u1, v1;
    w(z - 250.0, u0, v0);
    w(z, u1, v1);
    const double dp = pres(z - 250.0) - pres(z);
    su += 0.5 * (u0 + u1) * dp;
    sv += 0.5 * (v0 + v1) * dp;
    sp += dp;
  }
  um = su / sp;
  vm = sv / sp;
}

}  // namespace

TEST(ShearNames, PlanesOfEachName) {
  for (const char* n : {"UAVG", "BLKS", "TCSH", "RMSP", "SHER", "SHOL", "SHRVCT03V", "SHRVCT612U", "BRSH"})
    EXPECT_EQ(shear_planes(n), 1) << n;
  for (const char* n : {"WAVG", "TSHR", "RMSS", "LMSS", "SRWR", "SRWL", "SHRVCT03", "SHRVCT36", "SHRVCT612"})
    EXPECT_EQ(shear_planes(n), 2) << n;
  for (const char* n : {"SMV3075", "SMV1585U", "SHRVCT09", "CAPE"}) EXPECT_EQ(shear_planes(n), 0) << n;
}

TEST(ShearLinear, MeansShearsAndCumulativeShearOverZeroToSixKm) {
  ShearState st;
  const ColumnStore s = column(linear);
  ShearState::height(0, 6000);  // layer 0-6000 m
  double um, vm;
  weighted(linear, 0.0, 6000.0, um, vm);
  const auto w = run("WAVG", s);
  EXPECT_NEAR(w[0], um, 1e-4);
  EXPECT_NEAR(w[1], vm, 1e-4);
  EXPECT_NEAR(run("UAVG", s)[0], um, 1e-4);
  EXPECT_NEAR(run("VAVG", s)[0], vm, 1e-4);
  const auto t = run("TSHR", s);
  EXPECT_NEAR(t[0], 24.0, 1e-4);
  EXPECT_NEAR(t[1], 12.0, 1e-4);
  EXPECT_NEAR(run("BLKS", s)[0], std::hypot(24.0, 12.0), 1e-4);
  EXPECT_NEAR(run("TCSH", s)[0], std::hypot(24.0, 12.0), 1e-3);
}

TEST(ShearLinear, BulkShearWithoutALayerIsZeroToSixKm) {
  ShearState st;
  const ColumnStore s = column(linear);
  // Mode 0 with a pressure layer as the current layer: BLKS still 0-6000 m.
  EXPECT_NEAR(run("BLKS", s, Name4(" 850"), Name4(" 700"))[0], std::hypot(24.0, 12.0), 1e-4);
}

TEST(ShearStorm, MotionsAreTheMeanPlusMinusSevenAndAHalfAcrossTheShear) {
  ShearState st;
  const ColumnStore s = column(linear);
  // Bunkers et al. (2000) on the linear profile: the 0-6 km mean is the
  // wind at 3000 m, the 0-500 m and 5500-6000 m means the winds at 250 m
  // and 5750 m.
  const double mu = 2.0 + 0.004 * 3000, mv = -1.0 + 0.002 * 3000;
  const double su = 0.004 * 5500, sv = 0.002 * 5500, m = std::hypot(su, sv);
  const auto r = run("RMSS", s);
  const auto l = run("LMSS", s);
  EXPECT_NEAR(r[0], mu + 7.5 * sv / m, 1e-4);
  EXPECT_NEAR(r[1], mv - 7.5 * su / m, 1e-4);
  EXPECT_NEAR(l[0], mu - 7.5 * sv / m, 1e-4);
  EXPECT_NEAR(l[1], mv + 7.5 * su / m, 1e-4);
  EXPECT_NEAR(run("RMSU", s)[0], r[0], 1e-6);
  EXPECT_NEAR(run("LMSV", s)[0], l[1], 1e-6);
  EXPECT_NEAR(run("RMSP", s)[0], std::hypot(r[0], r[1]) / 0.5148, 1e-3);
  // Direction the motion comes from (no grid rotation).
  const double dir = std::fmod(std::atan2(-r[0], -r[1]) * 180.0 / M_PI + 360.0, 360.0);
  EXPECT_NEAR(run("RMDR", s)[0], dir, 0.01);
  // Storm-relative mean wind over 0-6000 m: the layer mean minus the motion.
  const auto sr = run("SRWR", s);
  EXPECT_NEAR(sr[0], mu - r[0], 1e-4);
  EXPECT_NEAR(sr[1], mv - r[1], 1e-4);
  const auto sl = run("SRWL", s);
  EXPECT_NEAR(std::hypot(sl[0], sl[1]), 7.5, 1e-4);
  // The motion is that of the column whatever the layer of the line.
  ShearState::height(0, 1000);  // "01KM"
  const auto r1 = run("RMSS", s);
  EXPECT_NEAR(r1[0], r[0], 1e-5);
  EXPECT_NEAR(r1[1], r[1], 1e-5);
}

TEST(ShearStorm, TenMetresPerSecondIsNineteenPointFourKnots) {
  ShearState st;
  // Constant 10 m/s west wind below a turning top: check the knots factor
  // on the speed of the right-moving motion against its components.
  const ColumnStore s = column(linear);
  const auto r = run("RMSS", s);
  EXPECT_NEAR(10.0 / 0.5148, 19.425, 0.001);
  EXPECT_NEAR(run("RMSP", s)[0] * 0.5148, std::hypot(r[0], r[1]), 1e-4);
}

TEST(ShearHelicity, StraightHodographOverZeroToThreeKm) {
  ShearState st;
  const Wind straight = [](double z, double& u, double& v) { u = 0.005 * z; v = 0.0025 * z; };
  const ColumnStore s = column(straight);
  ShearState::height(0, 3000);  // "03KM": layer 0-3000 m
  const double dv = std::hypot(15.0, 7.5);
  EXPECT_NEAR(run("SHER", s)[0], 7.5 * dv, 1e-2);
  EXPECT_NEAR(run("SHEL", s)[0], -7.5 * dv, 1e-2);
}

// The profile as the column holds it: linear in height between its levels
// every 250 m from the ground.
zvtest::WindProfile as_written(const Wind& w) {
  return [w](double h) {
    const double z0 = 250.0 * std::floor(h / 250.0), f = (h - z0) / 250.0;
    double u0, v0, u1, v1;
    w(z0, u0, v0);
    w(z0 + 250.0, u1, v1);
    return zvtest::Vec2{u0 + f * (u1 - u0), v0 + f * (v1 - v0)};
  };
}

TEST(ShearHelicity, VeeringHodographAsPublished) {
  ShearState st;
  const Wind veer = [](double z, double& u, double& v) {
    const double a = std::min(z, 6000.0) / 3000.0 * M_PI / 2.0;
    u = 5.0 - 10.0 * std::cos(a);
    v = 10.0 * std::sin(a);
  };
  const ColumnStore s = column(veer);
  const zvtest::WindProfile ref = as_written(veer);
  for (const int top : {1000, 3000}) {
    ShearState::height(0, top);  // "01KM", "03KM": layer 0-top m above the ground
    for (const bool right : {true, false}) {
      const zvtest::Vec2 c = zvtest::bunkers_motion(ref, right);
      const double cx = run(right ? "RMSU" : "LMSU", s)[0], cy = run(right ? "RMSV" : "LMSV", s)[0];
      EXPECT_NEAR(cx, c.u, 0.02);
      EXPECT_NEAR(cy, c.v, 0.02);
      const double want = zvtest::helicity(ref, top, c);
      const float got = run(right ? "SHER" : "SHEL", s)[0];
      EXPECT_NEAR(got, want, 0.005 * std::fabs(want) + 0.05) << (right ? "SHER" : "SHEL") << " 0-" << top;
    }
  }
}

TEST(ShearHelicity, PressureLayerOverItsLevels) {
  ShearState st;
  const ColumnStore s = column(linear);
  // Layer 1000-500 hPa: the levels from the ground to 5500 m; a straight
  // hodograph gives 7.5 m/s times the wind difference.
  EXPECT_NEAR(run("SHER", s, Name4("1000"), Name4(" 500"))[0], 7.5 * std::hypot(0.004 * 5500, 0.002 * 5500),
              1e-2);
}

TEST(ShearLayers, PressureBottomNotALevelSelectsNothing) {
  ShearState st;
  const ColumnStore s = column(linear);
  EXPECT_EQ(run("USHR", s, Name4(" 990"), Name4(" 500"))[0], MISS);  // layer 990-500 hPa
  // " SFC" bottom: the first level of the column.
  const float sfc = run("USHR", s, Name4(" SFC"), Name4(" 500"))[0];
  EXPECT_NE(sfc, MISS);
  EXPECT_NEAR(sfc, run("USHR", s, Name4("1000"), Name4(" 500"))[0], 1e-6);
}

TEST(ShearLayers, FixedShearVectorLayers) {
  ShearState st;
  const ColumnStore s = column(linear);
  const auto a = run("SHRVCT612", s);  // layer 6000-12000 m
  EXPECT_EQ(SHRLYR.MODE, 3);
  EXPECT_EQ(SHRLYR.IBOT, 6000);
  EXPECT_EQ(SHRLYR.ITOP, 12000);
  EXPECT_NEAR(a[0], 24.0, 1e-4);
  EXPECT_NEAR(a[1], 12.0, 1e-4);
  std::vector<float> one(2, -1.0f);
  const ShearLayer L = shear_layer("SHRVCT03V", Name4("1000"), Name4(" 500"));  // layer 0-3000 m
  ASSERT_EQ(shear_from_store("SHRVCT03V", L, s, one.data()), 0);
  EXPECT_NEAR(one[0], 6.0, 1e-4);
  EXPECT_EQ(one[1], -1.0f);  // one plane only
  const auto b = run("SHRVCT36", s);  // layer 3000-6000 m
  EXPECT_NEAR(b[0], 12.0, 1e-4);
}

TEST(ShearLayers, HeightCodesInTheDisplayUnit) {
  ShearState st;
  ShearLayer L = shear_layer("USHR", Name4("H000"), Name4("H030"));
  EXPECT_EQ(L.kind, ShearLayer::Height);
  EXPECT_FLOAT_EQ(L.top, 3000.0f);  // H030: 3000 m
  LFEET = true;
  L = shear_layer("USHR", Name4("H000"), Name4("H030"));
  EXPECT_NEAR(L.top, 3000.0 / 3.28, 1e-3);  // H030: 3000 ft
  L = shear_layer("USHR", Name4("I300"), Name4("I320"));
  EXPECT_EQ(L.kind, ShearLayer::Isentropic);
}

TEST(ShearTerrain, HighGroundMeasuresAboveTheGround) {
  ShearState st;
  // The same winds above the ground at sea level and on ground at 1250 m.
  const Wind raised = [](double z, double& u, double& v) { linear(z - 1250.0, u, v); };
  const ColumnStore low = column(linear), high = column(raised, 1250.0, 1250.0f);
  for (const char* name : {"RMSS", "LMSS", "SRWR"}) {
    const auto a = run(name, low), b = run(name, high);
    EXPECT_NEAR(a[0], b[0], 1e-4) << name;
    EXPECT_NEAR(a[1], b[1], 1e-4) << name;
  }
  for (const int top : {1000, 3000}) {
    ShearState::height(0, top);  // layer 0-top m above the ground
    EXPECT_NEAR(run("SHER", low)[0], run("SHER", high)[0], 1e-2) << "0-" << top;
    EXPECT_NEAR(run("BLKS", low)[0], run("BLKS", high)[0], 1e-4) << "0-" << top;
  }
  // Height codes are heights above sea level: H000-H030 is the lowest
  // 1750 m above the raised ground.
  SHRLYR.MODE = 0;
  ShearState::height(0, 1750);
  const float agl = run("SHER", high)[0];
  SHRLYR.MODE = 0;
  EXPECT_NEAR(run("SHER", high, Name4("H000"), Name4("H030"))[0], agl, 1e-2);
}

TEST(ShearBrn, RatioRules) {
  struct Case { float cape, shear, want; };
  for (const Case& c : {Case{2000, 40, 50}, Case{2000, 5, 200.1f}, Case{-20, 10, 0}, Case{0, 0, 0},
                        Case{100, 0, 200.1f}, Case{MISS, 10, MISS}, Case{100, MISS, MISS}})
    EXPECT_FLOAT_EQ(brn_ratio(c.cape, c.shear), c.want) << c.cape << " / " << c.shear;
}

TEST(ShearBrn, ShearTermOfALinearProfile) {
  ShearState st;
  const ColumnStore s = column(linear);
  for (int top : {6000, 9000}) {
    ShearState::height(0, top);  // layer 0-top m
    std::vector<float> out(1, -1.0f);
    CALCBRSH(out.data(), s, top == 6000 ? 1 : 2);
    double lu, lv, mu, mv;
    weighted(linear, 0.0, 500.0, lu, lv);
    weighted(linear, 0.0, top, mu, mv);
    const double want = 0.5 * ((mu - lu) * (mu - lu) + (mv - lv) * (mv - lv));
    EXPECT_NEAR(out[0], want, 1e-3 * want) << "layer 0-" << top << " m";
  }
}

TEST(ShearLayers, CumulativeShearOfAPressureLayerRunsToItsTop) {
  ShearState st;
  const ColumnStore s = column(linear);
  // Layer 1000-500 hPa: the top is a pressure, not a height above the
  // ground, so the sum runs over the whole selected column.
  const double top = -8000.0 * std::log(0.5);
  double zlast = 0.0;
  for (double z = 0.0; z <= top; z += 250.0) zlast = z;
  EXPECT_NEAR(run("TCSH", s)[0], std::hypot(0.004 * zlast, 0.002 * zlast), 1e-3);
}

TEST(ShearIsentropic, SurfacesFromTheRoundedBottomInFiveKelvinSteps) {
  struct Case { float bot, top; int first, count; };
  for (const Case& c : {Case{296, 330, 300, 7}, Case{305, 320, 300, 5}, Case{306, 320, 310, 3},
                        Case{330, 300, 300, 7}, Case{300, 300, 300, 1}}) {
    ShearLayer L;
    L.kind = ShearLayer::Isentropic;
    L.bot = c.bot;
    L.top = c.top;
    const auto v = isentropic_surfaces(L);
    ASSERT_EQ(static_cast<int>(v.size()), c.count) << "layer " << c.bot << "-" << c.top << " K";
    EXPECT_EQ(v.front(), c.first) << "layer " << c.bot << "-" << c.top << " K";
    for (std::size_t k = 1; k < v.size(); ++k) EXPECT_EQ(v[k] - v[k - 1], 5);
  }
}

namespace {

// The pressure of the theta surface of the analytic atmosphere at (i, j).
double theta_pressure(const zvtest::AtmosLevelsFile& a, int i, int j, double theta) {
  double lo = 150.0, hi = 1050.0;
  for (int it = 0; it < 60; ++it) {
    const double mid = 0.5 * (lo + hi);
    (a.theta(i, j, mid) > theta ? lo : hi) = mid;
  }
  return 0.5 * (lo + hi);
}


// The wind-profile grids on several threads are the grids of one thread,
// bit for bit (perturbed Weisman-Klemp columns under a veering hodograph).
TEST(ShearThreads, SeveralThreadsGiveTheGridOfOneThread) {
  ShearState st;
  ShearState::height(0, 6000);
  const ColumnStore s = zvbench::columns(13, 11);
  auto grids = [&](int threads, const char* name) {
    set_column_thread_count(threads);
    std::vector<float> out(s.points() * 2, -1.0f);
    const ShearLayer L = shear_layer(name, Name4("0000"), Name4("6000"));
    EXPECT_EQ(shear_from_store(name, L, s, out.data()), 0) << name;
    return out;
  };
  for (const char* name : {"UAVG", "BLKS", "TCSH", "RMSU", "SHER", "SRWR"}) {
    const std::vector<float> one = grids(1, name), many = grids(4, name);
    EXPECT_EQ(std::memcmp(one.data(), many.data(), one.size() * sizeof(float)), 0) << name;
  }
  std::vector<float> one(s.points()), many(s.points());
  set_column_thread_count(1);
  CALCBRSH(one.data(), s, 1);
  set_column_thread_count(4);
  CALCBRSH(many.data(), s, 1);
  EXPECT_EQ(std::memcmp(one.data(), many.data(), one.size() * sizeof(float)), 0);
  set_column_thread_count(0);
}

}  // namespace

// Layer I300-I330 of the analytic atmosphere (fine pressure levels): the
// columns are built on the seven surfaces 300, 305, ..., 330 K and the
// results written to plane 2 of the grid handed.
TEST(ShearIsentropic, MeansAndShearsOnTheSurfacesOfTheLayer) {
  ShearState st;
  std::vector<int> levels;
  for (int p = 1000; p >= 150; p -= 50) levels.push_back(p);
  zvtest::AtmosLevelsFile a(levels);
  a.open("26121200.ATM");
  const std::size_t np = a.np();
  auto get = [&](const char* n, int planes) {
    std::vector<float> g(np * static_cast<std::size_t>(planes + 2), -1.0f);
    Chars<10> name(n);
    EXPECT_EQ(GETSHEAR(name, g.data(), 2, Name4("I300"), Name4("I330"), a.nx, a.ny), 0) << n << a.fx.log();
    EXPECT_EQ(trim(name.view()), n);
    EXPECT_TRUE(std::all_of(g.begin(), g.begin() + static_cast<std::ptrdiff_t>(np), [](float x) { return x == -1.0f; }))
        << n << ": plane 1 untouched";
    EXPECT_EQ(g[np * static_cast<std::size_t>(planes + 1)], -1.0f) << n << ": nothing above its planes";
    return std::vector<float>(g.begin() + static_cast<std::ptrdiff_t>(np), g.begin() + static_cast<std::ptrdiff_t>(np * (planes + 1)));
  };
  const auto ushr = get("USHR", 1), vshr = get("VSHR", 1), wavg = get("WAVG", 2), tcsh = get("TCSH", 1);
  int checked = 0;
  for (int j = 0; j < a.ny; j += 4)
    for (int i = 0; i < a.nx; i += 3) {
      std::vector<double> p, u;
      for (int th = 300; th <= 330; th += 5) {
        p.push_back(theta_pressure(a, i, j, th));
        u.push_back(a.value("UGRD", i, j, p.back()));
      }
      if (p.front() > 950.0) continue;  // the layer reaches the ground here
      ++checked;
      const std::size_t k = static_cast<std::size_t>(j * a.nx + i);
      double su = 0, sp = 0;
      for (std::size_t l = 1; l < p.size(); ++l) {
        su += 0.5 * (u[l - 1] + u[l]) * (p[l - 1] - p[l]);
        sp += p[l - 1] - p[l];
      }
      const double v = a.value("VGRD", i, j, 500.0);
      EXPECT_NEAR(ushr[k], u.back() - u.front(), 0.05) << "layer I300-I330 at " << i << "," << j;
      EXPECT_NEAR(vshr[k], 0.0, 0.01) << "layer I300-I330 at " << i << "," << j;
      EXPECT_NEAR(wavg[k], su / sp, 0.05) << "layer I300-I330 at " << i << "," << j;
      EXPECT_NEAR(wavg[np + k], v, 0.01) << "layer I300-I330 at " << i << "," << j;
      EXPECT_NEAR(tcsh[k], std::fabs(u.back() - u.front()), 0.05) << "layer I300-I330 at " << i << "," << j;
    }
  EXPECT_GT(checked, 10);
}

TEST(ShearIsentropic, HelicityIsRefusedWithOneBox) {
  ShearState st;
  zvtest::AtmosLevelsFile a;
  a.open("26121200.ATM");
  std::vector<std::string> boxes;
  g_data_hooks.msgbox = [&](std::string_view title, std::string_view text, int, int) {
    boxes.push_back(std::string(title) + "|" + std::string(text));
    return 0;
  };
  std::vector<float> g(a.np() * 2, -1.0f);
  Chars<10> name("SHER");
  EXPECT_EQ(GETSHEAR(name, g.data(), 1, Name4("I300"), Name4("I330"), a.nx, a.ny), 1);  // layer I300-I330
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Error|UNABLE TO CALCULATE SHEAR PARAMETER ON ISENTROPIC LEVELS");
  for (std::size_t k = 0; k < a.np(); ++k) ASSERT_EQ(g[k], MISS);
  EXPECT_EQ(g[a.np()], -1.0f);
  // No plane to write: nothing done.
  EXPECT_EQ(GETSHEAR(name, g.data(), 0, Name4("I300"), Name4("I330"), a.nx, a.ny), 1);
  EXPECT_EQ(boxes.size(), 1u);
}

// The columns as the wind-profile request collects them: the ground's level
// first, then every pressure level, those under the ground too (a model
// extrapolates its fields there).  A level under the ground lies below the
// ground's level in the column and takes no part in a layer above it.
TEST(ShearTerrain, LevelsUnderTheGroundAfterTheGroundsLevelStayOut) {
  ShearState st;
  constexpr double zg = 300.0;  // the ground, between the 250 m and 500 m levels
  ColumnStore s = column(linear);
  const int above = s.nlev;
  // A column one level deeper: the ground's level first, the others after it.
  ColumnStore g;
  g.nx = g.ny = 1;
  g.nlev = above + 1;
  g.values.assign(static_cast<std::size_t>(g.nlev) * ColumnStore::NSLOT, 0.0f);
  g.zsfc.assign(1, static_cast<float>(zg));
  double ug = 0, vg = 0;
  linear(zg, ug, vg);
  g.plane(0, ColumnStore::P)[0] = static_cast<float>(pres(zg));
  g.plane(0, ColumnStore::Z)[0] = static_cast<float>(zg);
  g.plane(0, ColumnStore::U)[0] = static_cast<float>(ug);
  g.plane(0, ColumnStore::V)[0] = static_cast<float>(vg);
  for (int l = 0; l < above; ++l)
    for (ColumnStore::Slot slot : {ColumnStore::P, ColumnStore::Z, ColumnStore::U, ColumnStore::V})
      g.plane(l + 1, slot)[0] = s.plane(l, slot)[0];
  // The winds under the ground are no continuation of those above it.
  for (int l = 1; l <= 2; ++l) {
    g.plane(l, ColumnStore::U)[0] = -20.0f;
    g.plane(l, ColumnStore::V)[0] = 15.0f;
  }
  // Layer 0-6000 m above the ground: levels from the ground (300 m) up to
  // 6250 m; along a straight hodograph the cumulative shear is the bulk
  // shear between them.
  ShearState::height(0, 6000);
  double ut = 0, vt = 0;
  linear(6250.0, ut, vt);
  EXPECT_NEAR(run("TCSH", g)[0], std::hypot(ut - ug, vt - vg), 1e-3);
  // The bulk shear takes the wind interpolated at the layer's top, 6000 m
  // above the ground.
  double u6 = 0, v6 = 0;
  linear(zg + 6000.0, u6, v6);
  EXPECT_NEAR(run("BLKS", g)[0], std::hypot(u6 - ug, v6 - vg), 1e-3);
  // The pressure-weighted mean over the same levels.
  double su = 0, sv = 0, sp = 0, z0 = zg;
  for (double z = 500.0; z <= 6250.0 + 1e-6; z += 250.0) {
    double u0, v0, u1, v1;
    linear(z0, u0, v0);
    linear(z, u1, v1);
    const double dp = pres(z0) - pres(z);
    su += 0.5 * (u0 + u1) * dp;
    sv += 0.5 * (v0 + v1) * dp;
    sp += dp;
    z0 = z;
  }
  const auto w = run("WAVG", g);
  EXPECT_NEAR(w[0], su / sp, 1e-3);
  EXPECT_NEAR(w[1], sv / sp, 1e-3);
  // A pressure layer from the first level (the ground's) to 500 hPa: up to
  // the 5500 m level.
  SHRLYR.MODE = 0;
  linear(5500.0, ut, vt);
  EXPECT_NEAR(run("TCSH", g, Name4(" SFC"), Name4(" 500"))[0], std::hypot(ut - ug, vt - vg), 1e-3);
}
