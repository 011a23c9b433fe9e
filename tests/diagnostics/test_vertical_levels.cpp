// Fields on isentropic, constant-height and sigma levels: the analytic
// atmosphere against independently computed values, hand-made columns for
// the exact cases (strict brackets, feet and metres, each point in its own
// pair, surface pressure in Pa), and the failures with their messages.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "common/cfgset.h"
#include "common/datafile.h"
#include "common/gridhdr.h"
#include "common/hooks_data.h"
#include "diagnostics/constlevels.h"
#include "diagnostics/isentropic.h"
#include "diagnostics/potential.h"
#include "vcoord_fixture.h"
#include "support/grid_missing.h"

using namespace zv;
using zvtest::AtmosLevelsFile;
using zvtest::ColumnFile;

namespace {

using zvtest::MISS;
constexpr double KAPPA = 0.2857143;

struct Pt {
  int i, j;
};
const Pt kPoints[] = {{0, 0}, {5, 3}, {17, 10}, {30, 20}, {11, 19}, {24, 7}};

bool has(const std::string& log, const std::string& text) { return log.find(text) != std::string::npos; }

// The isentropic search of one column as the program does it, in double:
// from the second level up, the first layer whose upper potential
// temperature reaches theta (the first layer also extrapolates downwards),
// linear in theta of p^kappa.  Returns the pressure and the pair.
struct Bracket {
  double p;
  int lo, hi;
};
Bracket isentropic_pressure(const AtmosLevelsFile& a, int i, int j, double theta) {
  const auto& lv = a.setup.levels;
  for (std::size_t k = 2; k < lv.size(); ++k) {
    const double tl = a.theta(i, j, lv[k - 1]), tu = a.theta(i, j, lv[k]);
    const bool first = k == 2, last = k + 1 == lv.size();
    if (!last && theta > tu) continue;
    if (!last && !first && tl >= theta) continue;
    const double pl = std::pow(lv[k - 1], KAPPA), pu = std::pow(lv[k], KAPPA);
    double pi = pl + (theta - tl) / (tu - tl) * (pu - pl);
    pi = std::clamp(pi, 3.0, 8.0);
    double p = std::pow(pi, 3.5);
    if (tl > theta) p = std::min(p, lv[k - 1] + 10.0 * (tl - theta));
    return {p, static_cast<int>(k - 1), static_cast<int>(k)};  // before the clip to the lowest level
  }
  return {0, 0, 0};
}

// --- Isentropic levels --------------------------------------------------------

TEST(IsentropicLevels, PressureTemperatureWindAndMontgomeryOn300K) {
  AtmosLevelsFile a;
  a.open("26121200.ATM");
  std::vector<float> pres, temp, ugrd, psym, hght;
  ASSERT_EQ(a.get("PRES", "I300", pres), 0) << a.fx.log();
  ASSERT_EQ(a.get("TEMP", "I300", temp), 0);
  ASSERT_EQ(a.get("UGRD", "I300", ugrd), 0);
  ASSERT_EQ(a.get("PSYM", "I300", psym), 0);
  ASSERT_EQ(a.get("HGHT", "I300", hght), 0);
  const auto& lv = a.setup.levels;
  for (const Pt& q : kPoints) {
    const std::size_t k = static_cast<std::size_t>(q.j * a.nx + q.i);
    const Bracket b = isentropic_pressure(a, q.i, q.j, 300.0);
    ASSERT_GT(b.hi, 0);
    EXPECT_NEAR(pres[k], b.p, 0.02) << q.i << "," << q.j;
    const double p = pres[k];
    // The fetch delivers temperatures in Celsius.
    EXPECT_NEAR(temp[k], 300.0 * std::pow(p / 1000.0, KAPPA) - 273.15, 1e-3);
    // Wind linear in p^kappa between the bracketing levels.
    const double pl = std::pow(lv[static_cast<std::size_t>(b.lo)], KAPPA);
    const double pu = std::pow(lv[static_cast<std::size_t>(b.hi)], KAPPA);
    const double ul = a.value("UGRD", q.i, q.j, lv[static_cast<std::size_t>(b.lo)]);
    const double uu = a.value("UGRD", q.i, q.j, lv[static_cast<std::size_t>(b.hi)]);
    EXPECT_NEAR(ugrd[k], ul + (uu - ul) * (pl - std::pow(p, KAPPA)) / (pl - pu), 1e-3);
    // Montgomery stream function (cp T + g z) / (10 g), decametres, and the
    // height of the surface, at the exact surface of the formulas.
    double lo = 200, hi = 1000;
    for (int it = 0; it < 60; ++it) {
      const double mid = 0.5 * (lo + hi);
      (a.theta(q.i, q.j, mid) > 300.0 ? lo : hi) = mid;
    }
    const double pe = 0.5 * (lo + hi);
    const double z = a.value("HGHT", q.i, q.j, pe);
    const double t = 300.0 * std::pow(pe / 1000.0, KAPPA);
    EXPECT_NEAR(psym[k], (1004.0 * t + 9.80016 * z) / (10.0 * 9.80016), 1.0);
    EXPECT_NEAR(hght[k], z, 30.0);
  }
}

TEST(IsentropicLevels, SurfacePressureOnAFineListMatchesTheClosedForm) {
  std::vector<int> levels;
  for (int p = 1000; p >= 200; p -= 50) levels.push_back(p);
  AtmosLevelsFile a(levels);
  a.open("26121200.ATM");
  std::vector<float> pres;
  ASSERT_EQ(a.get("PRES", "I300", pres), 0) << a.fx.log();
  for (const Pt& q : kPoints) {
    double lo = 200, hi = 1000;
    for (int it = 0; it < 60; ++it) {
      const double mid = 0.5 * (lo + hi);
      (a.theta(q.i, q.j, mid) > 300.0 ? lo : hi) = mid;
    }
    EXPECT_NEAR(pres[static_cast<std::size_t>(q.j * a.nx + q.i)], 0.5 * (lo + hi), 0.5) << q.i << "," << q.j;
  }
}

TEST(IsentropicLevels, SearchStartsAt925AndStopsWhenEveryPointIsFound) {
  AtmosLevelsFile a({1000, 925, 850, 700, 500, 400, 300, 250, 200});
  a.open("26121200.ATM");
  std::vector<float> g(a.np() * 3, -1.0f);
  ASSERT_EQ(MAKTHT("PRES", g.data(), 1, "300", 0, a.nx, a.ny), 0);
  const std::string log = a.fx.log();
  EXPECT_TRUE(has(log, " INTERPOLATING TO THETA=300.0 -  925 DATA READ AT   0 HOURS -    0% COMPLETED")) << log;
  EXPECT_TRUE(has(log, "% COMPLETED")) << log;
  EXPECT_TRUE(has(log, " 100% COMPLETED")) << log;
  EXPECT_FALSE(has(log, " 200 DATA READ AT")) << log;  // the search ended below the top
  EXPECT_NE(g[0], -1.0f);
  EXPECT_EQ(g[a.np()], -1.0f);  // only the result plane is written
}

TEST(IsentropicLevels, SurfaceBelowTheLowestLevelHasNoValueAndAboveItIsExtrapolated) {
  AtmosLevelsFile a;
  a.open("26121200.ATM");
  std::vector<float> pres;
  ASSERT_EQ(a.get("PRES", "I285", pres), 0) << a.fx.log();
  int clipped = 0, extrapolated = 0;
  for (int j = 0; j < a.ny; ++j)
    for (int i = 0; i < a.nx; ++i) {
      const Bracket b = isentropic_pressure(a, i, j, 285.0);
      const float got = pres[static_cast<std::size_t>(j * a.nx + i)];
      const double bottom_theta = a.theta(i, j, 1000);
      if (std::fabs(b.p - 1000.0) < 0.05 || std::fabs(bottom_theta - 285.0) < 0.01) continue;  // too near to tell
      if (b.p > 1000.0 || bottom_theta > 285.0) {
        // Colder than the lowest level, or clipped to a 1000-hPa bottom:
        // below ground, whatever the layer above would extrapolate to.
        EXPECT_EQ(got, MISS) << i << "," << j;
        ++clipped;
      } else {
        EXPECT_NEAR(got, b.p, 0.02) << i << "," << j;
        if (a.theta(i, j, 925) > 285.0) ++extrapolated;
      }
    }
  EXPECT_GT(clipped, 0);
  EXPECT_GT(extrapolated, 0);
}

TEST(IsentropicLevels, EdgeCasesOfTheBuilder) {
  AtmosLevelsFile a;
  a.open("26121200.ATM");
  const std::size_t np = a.np();
  // Potential temperature outside 220..500: nothing for "PRES", heights
  // still delivered.
  for (const char* th : {"219", "501"}) {
    std::vector<float> g(np * 3, -1.0f);
    EXPECT_EQ(MAKTHT("PRES", g.data(), 1, th, 0, a.nx, a.ny), 1) << th;
    EXPECT_EQ(g[0], -1.0f);
    EXPECT_EQ(MAKTHT("HGHT", g.data(), 1, th, 0, a.nx, a.ny), 0) << th;
    EXPECT_NE(g[0], -1.0f);
  }
  EXPECT_TRUE(has(a.fx.log(), " NO ISENTROPIC DATA CALCULATED "));
  // "TEMP" with n = 2: temperature in plane 1, pressure in plane 2; with
  // n = 1 the temperature in plane 1.
  std::vector<float> two(np * 4, -1.0f), one(np * 3, -1.0f), p(np * 3, -1.0f);
  ASSERT_EQ(MAKTHT("TEMP", two.data(), 2, "300", 0, a.nx, a.ny), 0);
  ASSERT_EQ(MAKTHT("TEMP", one.data(), 1, "300", 0, a.nx, a.ny), 0);
  ASSERT_EQ(MAKTHT("PRES", p.data(), 1, "300", 0, a.nx, a.ny), 0);
  for (std::size_t k : {std::size_t{0}, np / 2, np - 1}) {
    EXPECT_NEAR(two[k], 300.0 * std::pow(p[k] / 1000.0, KAPPA), 1e-3);
    EXPECT_EQ(two[np + k], p[k]);
    EXPECT_EQ(one[k], two[k]);
    EXPECT_EQ(one[np + k], -1.0f);
  }
  // A bad code is refused; the selection is as it was.
  GRIDHDR.LEVEL = Name4(" 500");
  GRIDHDR.FHR = 6;
  std::vector<float> g(np * 3, -1.0f);
  EXPECT_EQ(MAKTHT("PRES", g.data(), 1, "3X0", 0, a.nx, a.ny), 1);
  EXPECT_EQ(MAKTHT("VVEL", g.data(), 1, "300", 0, a.nx, a.ny), 1);
  EXPECT_EQ(GRIDHDR.LEVEL.view(), " 500");
  EXPECT_EQ(GRIDHDR.FHR, 6);
  ASSERT_EQ(MAKTHT("MIXR", g.data(), 1, "300", 0, a.nx, a.ny), 0);
  EXPECT_GT(g[0], 0.0f);
  EXPECT_LT(g[0], 0.03f);
  EXPECT_EQ(GRIDHDR.LEVEL.view(), " 500");
  EXPECT_EQ(GRIDHDR.FHR, 6);
  // Moisture on the surface through the fetch's own combination.
  std::vector<float> rh;
  ASSERT_EQ(a.get("RELH", "I300", rh), 0);
  for (std::size_t k : {std::size_t{0}, np - 1}) {
    EXPECT_GT(rh[k], 0.0f);
    EXPECT_LE(rh[k], 100.0f);
  }
}

// THTAHGHT on its own: the height of the 300 K surface over " SFC" and the
// pressure levels is linear in theta between the bracketing levels' heights
// (recomputed here from the formulas) and near the exact surface; a surface
// warmer than every level is missing; the level and hour are given back.
TEST(IsentropicLevels, HeightOfAThetaSurfaceBetweenItsLevels) {
  AtmosLevelsFile a;
  a.open("26121200.ATM");
  std::vector<Name4> levels{Name4(" SFC")};
  for (int p : a.setup.levels) levels.emplace_back(qdxatmos::level_code(p));
  GRIDHDR.LEVEL = " 700";
  GRIDHDR.FHR = 0;
  std::vector<float> z(a.np(), -1.0f), hot(a.np(), -1.0f);
  int nout = 0;
  THTAHGHT(z.data(), levels, 300, a.nx, a.ny, nout);
  EXPECT_EQ(nout, a.nx * a.ny);
  THTAHGHT(hot.data(), levels, 400, a.nx, a.ny, nout);
  EXPECT_EQ(GRIDHDR.LEVEL, Name4(" 700"));
  EXPECT_EQ(GRIDHDR.FHR, 0);
  const auto& lv = a.setup.levels;
  for (const Pt& q : kPoints) {
    const std::size_t k = static_cast<std::size_t>(q.j * a.nx + q.i);
    // The pressure-level pair whose thetas bracket 300 K (the surface is
    // colder than 300 K everywhere on this atmosphere).
    std::size_t hi = 1;
    while (hi + 1 < lv.size() && a.theta(q.i, q.j, lv[hi]) <= 300.0) ++hi;
    const double t0 = a.theta(q.i, q.j, lv[hi - 1]), t1 = a.theta(q.i, q.j, lv[hi]);
    ASSERT_LE(t0, 300.0);
    ASSERT_GT(t1, 300.0);
    const double z0 = a.value("HGHT", q.i, q.j, lv[hi - 1]), z1 = a.value("HGHT", q.i, q.j, lv[hi]);
    EXPECT_NEAR(z[k], z0 + (z1 - z0) * (300.0 - t0) / (t1 - t0), 0.5) << q.i << "," << q.j;
    // The exact surface of the formulas, by bisection in pressure.
    double plo = 200, phi = 1000;
    for (int it = 0; it < 60; ++it) {
      const double mid = 0.5 * (plo + phi);
      (a.theta(q.i, q.j, mid) > 300.0 ? plo : phi) = mid;
    }
    EXPECT_NEAR(z[k], a.value("HGHT", q.i, q.j, 0.5 * (plo + phi)), 30.0);
    EXPECT_EQ(hot[k], MISS) << q.i << "," << q.j;
  }
}

TEST(IsentropicLevels, TwoLevelsAreNotEnough) {
  AtmosLevelsFile a({1000, 500});
  a.open("26121200.ATM");
  std::vector<float> g(a.np() * 3, -1.0f);
  GRIDHDR.LEVEL = Name4(" 850");
  EXPECT_EQ(MAKTHT("PRES", g.data(), 1, "300", 0, a.nx, a.ny), 2);
  EXPECT_EQ(g[0], -1.0f);
  EXPECT_EQ(GRIDHDR.LEVEL.view(), " 850");
  EXPECT_TRUE(has(a.fx.log(), " NOT ENOUGH DATA AVAILABLE FOR CONVERSION"));
  std::vector<float> out;
  EXPECT_NE(a.get("PRES", "I300", out), 0);
}

TEST(IsentropicLevels, MontgomeryStreamFunctionNeedsHeights) {
  AtmosLevelsFile a({}, {"TEMP", "UGRD", "VGRD", "RELH"});
  a.open("26121200.ATM");
  std::vector<float> g(a.np() * 3, -1.0f);
  EXPECT_EQ(MAKTHT("PSYM", g.data(), 1, "300", 0, a.nx, a.ny), 1);
  EXPECT_EQ(g[0], -1.0f);  // never a field of zeros
  // Every other field still comes, request after request.
  EXPECT_EQ(MAKTHT("PRES", g.data(), 1, "300", 0, a.nx, a.ny), 0);
  EXPECT_GT(g[0], 200.0f);
  EXPECT_EQ(MAKTHT("PSYM", g.data(), 1, "300", 0, a.nx, a.ny), 1);
}

TEST(IsentropicLevels, GatheringSwitchIsSetOnlyWhileTheBuilderGathers) {
  AtmosLevelsFile a;
  a.open("26121200.ATM");
  int seen = -1;
  g_data_hooks.wtqdxln = [&](int, std::string_view text) {
    if (has(std::string(text), "PROCESSING ISENTROPIC DATA")) seen = IMKTHT;
  };
  std::vector<float> g(a.np() * 3, -1.0f);
  ASSERT_EQ(MAKTHT("PRES", g.data(), 1, "300", 0, a.nx, a.ny), 0);
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(IMKTHT, 0);
  // While it is set, THETAE computes nothing and says so.
  GRIDHDR.LEVEL = Name4(" 850");
  GRIDHDR.FHR = 0;
  std::vector<float> stack(a.np() * 4, -1.0f);
  IMKTHT = 1;
  EXPECT_NE(THETAE(std::span<float>(stack), a.nx, a.ny, 1, 1), 0);
  IMKTHT = 0;
  EXPECT_EQ(stack[0], -1.0f);
  EXPECT_EQ(THETAE(std::span<float>(stack), a.nx, a.ny, 1, 1), 0);
  EXPECT_GT(stack[0], 250.0f);
}

// --- Constant-height levels ---------------------------------------------------

// Two columns over levels 1000, 850, 700, 500: heights 100, 1500, 3000,
// 5500 m and 100, 400, 800, 1200 m; the ground at 0 and 50 m; "XLIN" =
// 2 z + 1 and "XCRV" = z^2 / 1000 at every level.
struct HeightColumns : ColumnFile {
  HeightColumns() : ColumnFile(2) {
    const char* lv[] = {"1000", " 850", " 700", " 500"};
    const float z0[] = {100, 1500, 3000, 5500}, z1[] = {100, 400, 800, 1200};
    for (int k = 0; k < 4; ++k) {
      add("HGHT", lv[k], {z0[k], z1[k]});
      add("XLIN", lv[k], {2 * z0[k] + 1, 2 * z1[k] + 1});
      add("XCRV", lv[k], {z0[k] * z0[k] / 1000, z1[k] * z1[k] / 1000});
    }
    add("HGHT", " SFC", {0.0f, 50.0f});
    open("26121200.COL");
  }
};

TEST(ConstantHeightLevels, ColumnsInterpolateInTheirOwnPair) {
  HeightColumns c;
  std::vector<float> g;
  struct Case {
    const char* name;
    const char* level;
    bool feet;
    float want0, want1;
  };
  const float ft = 1000.0f / 3.28f;  // 1000 ft in metres
  const Case cases[] = {
      {"XLIN", "H010", false, 2001.0f, 2001.0f},  // 1000 m
      {"XLIN", "H010", true, 2 * ft + 1, 2 * ft + 1},  // 1000 ft
      // Curved in z: each point between its own bracketing levels (the
      // second column between 800 and 1200 m, not from the lowest pair).
      {"XCRV", "H010", false, 10.0f + 900.0f * (2250.0f - 10.0f) / 1400.0f, 640.0f + 200.0f * 800.0f / 400.0f},
      {"PRES", "H010", false, 1000.0f - 900.0f / 1400.0f * 150.0f, 600.0f},
      // Exactly on the 700-hPa height (strict brackets) / above the top.
      {"XLIN", "H030", false, MISS, MISS},
      // Below the ground of the second column and below the lowest level.
      {"XLIN", "H000", false, MISS, MISS},
      {"XLIN", "H990", false, MISS, MISS},
  };
  for (const Case& k : cases) {
    LFEET = k.feet;
    ASSERT_EQ(c.get(k.name, k.level, g), 0) << k.name << " " << k.level << c.fx.log();
    LFEET = false;
    if (k.want0 == MISS) EXPECT_EQ(g[0], MISS) << k.name << " " << k.level;
    else EXPECT_NEAR(g[0], k.want0, 1e-2) << k.name << " " << k.level << " feet " << k.feet;
    if (k.want1 == MISS) EXPECT_EQ(g[1], MISS) << k.name << " " << k.level;
    else EXPECT_NEAR(g[1], k.want1, 1e-2) << k.name << " " << k.level << " feet " << k.feet;
  }
}

TEST(ConstantHeightLevels, HumidityOfTheAnalyticAtmosphere) {
  AtmosLevelsFile a;
  a.open("26121200.ATM");
  std::vector<float> g;
  ASSERT_EQ(a.get("RELH", "H030", g), 0) << a.fx.log();
  const auto& lv = a.setup.levels;
  for (const Pt& q : kPoints) {
    double want = MISS;
    for (std::size_t k = 1; k < lv.size(); ++k) {
      const double zl = a.value("HGHT", q.i, q.j, lv[k - 1]), zu = a.value("HGHT", q.i, q.j, lv[k]);
      if (zl < 3000.0 && 3000.0 < zu) {
        const double rl = a.value("RELH", q.i, q.j, lv[k - 1]), ru = a.value("RELH", q.i, q.j, lv[k]);
        want = rl + (3000.0 - zl) * (ru - rl) / (zu - zl);
        break;
      }
    }
    EXPECT_NEAR(g[static_cast<std::size_t>(q.j * a.nx + q.i)], want, 1e-3) << q.i << "," << q.j;
  }
}

TEST(ConstantHeightLevels, MissingLevelListIsStatusOneWithItsMessage) {
  HeightColumns c;
  std::filesystem::remove(c.fx.dir.at("CURRLEV.DSP"));
  GRIDHDR.LEVEL = Name4(" 700");
  GRIDHDR.FHR = 12;
  std::vector<float> g(6, -1.0f);
  EXPECT_EQ(GETCONSTHGHT("XLIN", g.data(), 2, 3, Name4("H010"), 0), 1);
  EXPECT_EQ(GETCONSTSIGMA("XLIN", g.data(), 2, 3, Name4("S500"), 0), 1);
  EXPECT_EQ(g[0], -1.0f);
  EXPECT_TRUE(has(c.fx.log(), " ****ERROR OPENING CURRLEV.DSP"));
  EXPECT_EQ(GRIDHDR.LEVEL.view(), " 700");
  EXPECT_EQ(GRIDHDR.FHR, 12);
}

// --- Sigma levels ---------------------------------------------------------------

// Three columns over 1000, 850, 700, 600, 500 and 200 hPa with surface
// pressures 1000, 900 and 1013 hPa (or the same in Pa); "XSIG" = 5 + sigma
// / 100 at every level and 15 at the surface, so it is linear in sigma.
struct SigmaColumns : ColumnFile {
  explicit SigmaColumns(bool pascal, bool with_surface_pressure = true) : ColumnFile(3) {
    const int lv[] = {1000, 850, 700, 600, 500, 200};
    const float ps[] = {1000.0f, 900.0f, 1013.0f};
    for (int p : lv) {
      std::vector<float> v(3), u(3);
      for (int i = 0; i < 3; ++i) {
        v[static_cast<std::size_t>(i)] = static_cast<float>(5.0 + (p - 200.0) / (ps[i] - 200.0) * 10.0);
        u[static_cast<std::size_t>(i)] = static_cast<float>(p) / 10.0f;
      }
      add("XSIG", qdxatmos::level_code(p), v);
      add("UGRD", qdxatmos::level_code(p), u);
    }
    add("XSIG", " SFC", {15.0f, 15.0f, 15.0f});
    if (with_surface_pressure) {
      const float f = pascal ? 100.0f : 1.0f;
      add("PRES", " SFC", {ps[0] * f, ps[1] * f, ps[2] * f});
    } else {
      add("HGHT", " SFC", {0.0f, 0.0f, 0.0f});
    }
    open("26121200.COL");
  }
};

TEST(SigmaLevels, FieldsLinearInSigmaAreReproduced) {
  for (bool pascal : {false, true}) {
    SigmaColumns c(pascal);
    std::vector<float> g;
    ASSERT_EQ(c.get("XSIG", "S995", g), 0) << c.fx.log();
    // The third column lies between the surface and the lowest level.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(g[static_cast<std::size_t>(i)], 14.95f, 1e-4) << i << " Pa " << pascal;
    ASSERT_EQ(c.get("XSIG", "S500", g), 0);
    EXPECT_EQ(g[0], MISS);  // sigma 500 is exactly the 600-hPa level there
    EXPECT_NEAR(g[1], 10.0f, 1e-4);
    EXPECT_NEAR(g[2], 10.0f, 1e-4);
    std::vector<float> p(9, -1.0f);
    ASSERT_EQ(GETCONSTSIGMA("PRES", p.data(), 3, 3, Name4("S250"), 0), 0);
    EXPECT_NEAR(p[1], 200.0f + 0.25f * 700.0f, 1e-3);
    EXPECT_NEAR(p[2], 200.0f + 0.25f * 813.0f, 1e-3);
    // Between the surface and the lowest level the surface pressure is the
    // lower value.
    ASSERT_EQ(GETCONSTSIGMA("PRES", p.data(), 3, 3, Name4("S995"), 0), 0);
    EXPECT_NEAR(p[2], 200.0f + 0.995f * 813.0f, 1e-2);
    // A wind without a surface value: those points are missing, the rest
    // interpolated.
    ASSERT_EQ(c.get("UGRD", "S995", g), 0);
    EXPECT_NEAR(g[0], 100.0f - (1000.0f - 995.0f) / (1000.0f - 812.5f) * 15.0f, 1e-3);
    EXPECT_EQ(g[2], MISS);
  }
  EXPECT_EQ(LFEET, false);
}

TEST(SigmaLevels, NoSurfacePressureIsStatusOne) {
  SigmaColumns c(false, false);
  std::vector<float> g(9, -1.0f);
  EXPECT_EQ(GETCONSTSIGMA("XSIG", g.data(), 3, 3, Name4("S500"), 0), 1);
  EXPECT_EQ(g[0], -1.0f);
  EXPECT_TRUE(has(c.fx.log(), "NO SURFACE PRESSURE FOUND...UNABLE TO CALCULATE SIGMA LEVEL"));
  EXPECT_TRUE(has(c.fx.log(), "LEVELS =  SFC"));
}

}  // namespace
