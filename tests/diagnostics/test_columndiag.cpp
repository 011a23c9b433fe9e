// Column diagnostics: the one-column kernels against hand-made columns and
// published values (Coniglio et al. 2007; Bryan and Fritsch 2000), and the
// keyword routines on files of analytic columns (a constant lapse rate, a
// constant static stability, a known wind profile).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/cfgset.h"
#include "common/datafile.h"
#include "common/runsta.h"
#include "common/gridhdr.h"
#include "common/hooks_data.h"
#include "common/hooks_diag.h"
#include "common/lvltim.h"
#include "common/sectdef.h"
#include "bench/column_planes.h"
#include "data/fixture.h"
#include "data/grdopn.h"
#include "diagnostics/columndiag.h"
#include "diagnostics/fieldfetch.h"
#include "diagnostics/install.h"
#include "diagnostics/levellist.h"
#include "diagnostics/pv.h"
#include "diagnostics/rowblocks.h"
#include "support/grid_missing.h"

using namespace zv;
using zvtest::QdxFixture;

namespace {

using zvtest::MISS;
constexpr double KAPPA = 0.2857143;

// --- Kernels -----------------------------------------------------------------------

TEST(LidColumn, EdgeCases) {
  struct Case {
    const char* what;
    std::vector<float> p, w;
    float w_sfc;
    LidLayer layer;
    float pressure, strength, theta_w, value;
  };
  const float N = COLUMN_NONE;
  const Case cases[] = {
      // w rises only across the second level: that level is the lid; the
      // mean takes its two neighbours.
      {"single rise", {1000, 900, 800, 700}, {10, 12, 11, 10}, 9.0f, LidLayer::Whole, 900, 1.0f, 12, 3},
      // Rising at the ends only: the lowest and the highest level never count.
      {"ends", {1000, 900, 800}, {10, 9, 15}, 9.0f, LidLayer::Whole, 900, -7.0f / 3.0f, 9, 0},
      {"falling", {1000, 900, 800, 700}, {14, 13, 12, 11}, 9.0f, LidLayer::Whole, N, N, N, N},
      // Two rising levels with equal w: the lower one.
      {"equal", {1000, 900, 800, 700, 600, 500}, {10, 15, 14, 15, 16, 13}, 9.0f, LidLayer::Whole, 900, 2.0f, 15, 6},
      // The highest w among the rising levels; five-level mean inside.
      {"highest", {1000, 900, 800, 700, 600, 500}, {10, 11, 12, 14, 16, 17}, 9.0f, LidLayer::Whole, 600, N, 16, 7},
      // The same column searched above 649 hPa only... and below it.
      {"high band", {1000, 900, 800, 700, 600, 500}, {10, 11, 12, 14, 16, 17}, 9.0f, LidLayer::High, 600, N, 16, 7},
      {"low band", {1000, 900, 800, 700, 600, 500}, {10, 11, 12, 14, 16, 17}, 9.0f, LidLayer::Low, 700, N, 14, 5},
      // Without a surface value no lid value.
      {"no surface", {1000, 900, 800, 700}, {10, 12, 11, 10}, MISS, LidLayer::Whole, 900, 1.0f, 12, N},
  };
  for (const Case& c : cases) {
    const LidResult r = lid_column(c.p.data(), c.w.data(), static_cast<int>(c.p.size()), c.w_sfc, c.layer);
    EXPECT_EQ(r.pressure, c.pressure) << c.what;
    EXPECT_EQ(r.theta_w, c.theta_w) << c.what;
    EXPECT_EQ(r.value, c.value) << c.what;
    if (c.strength != N) {
      EXPECT_NEAR(r.strength, c.strength, 1e-5) << c.what;
    }
  }
  // "highest": level 600 (0-based 4 of 6) is the last but one, so the mean
  // is over 700, 600, 500; "equal": 900 is the second, mean of 1000..800.
  const std::vector<float> p{1000, 900, 800, 700, 600, 500}, w{10, 11, 12, 14, 16, 17};
  EXPECT_NEAR(lid_column(p.data(), w.data(), 6, 9, LidLayer::Whole).strength, 16.0f - (14 + 16 + 17) / 3.0f, 1e-5);
  const std::vector<float> w5{10, 11, 12, 15, 13, 18, 20};
  const std::vector<float> p5{1000, 900, 800, 700, 600, 500, 400};
  // Level 700 (0-based 3) rises across (12 -> 13) and is inside: five-level mean.
  const LidResult r5 = lid_column(p5.data(), w5.data(), 7, 9, LidLayer::Low);
  EXPECT_EQ(r5.pressure, 700.0f);
  EXPECT_NEAR(r5.strength, 15.0f - (11 + 12 + 15 + 13 + 18) / 5.0f, 1e-5);
}

TEST(LidColumn, KeywordModes) {
  EXPECT_EQ(lids_mode("LIDS"), 1);
  EXPECT_EQ(lids_mode("LIDSDTHIGH"), 6);
  EXPECT_EQ(lids_mode("SWBPTMAXLO"), 8);
  EXPECT_EQ(lids_mode("LIDVALUEHI  "), 12);
  EXPECT_EQ(lids_mode("LIDX"), 0);
}

TEST(BruntVaisala, PublishedValuesAndDivisions) {
  // theta rising 3 K/km at a mean of 300 K.
  EXPECT_NEAR(bvf_value(1, 1000.0f, 300.0f, 3.0f), 9.806E-5f, 1e-8f);
  EXPECT_NEAR(bvf_value(2, 1000.0f, 300.0f, 3.0f), 0.00990f, 1e-5f);
  EXPECT_NEAR(bvf_value(3, 1000.0f, 300.0f, 3.0f), 634.0f, 0.5f);
  // Falling theta reports the mirror's value.
  EXPECT_EQ(bvf_value(1, 1000.0f, 300.0f, -3.0f), bvf_value(1, 1000.0f, 300.0f, 3.0f));
  EXPECT_EQ(bvf_value(1, 0.0f, 300.0f, 3.0f), MISS);
  EXPECT_EQ(bvf_value(1, 1000.0f, 0.0f, 3.0f), MISS);
  EXPECT_EQ(bvf_value(2, 1000.0f, MISS, 3.0f), MISS);
  EXPECT_EQ(bvf_value(1, 1000.0f, 300.0f, 0.0f), 0.0f);
  EXPECT_EQ(bvf_value(3, 1000.0f, 300.0f, 0.0f), MISS);
}

TEST(BruntVaisala, HeightCodes) {
  const bool feet = LFEET;
  float m = 0.0f;
  LFEET = false;
  ASSERT_TRUE(height_code_metres(Name4("H030"), m));
  EXPECT_EQ(m, 3000.0f);
  LFEET = true;
  ASSERT_TRUE(height_code_metres(Name4("H030"), m));
  EXPECT_NEAR(m, 3000.0f / 3.28f, 1e-3f);
  EXPECT_FALSE(height_code_metres(Name4(" 500"), m));
  EXPECT_FALSE(height_code_metres(Name4("HX30"), m));
  LFEET = feet;
}

TEST(LapseRate, LayerFormula) {
  EXPECT_NEAR(layer_lapse(15.0f, 0.0f, -4.5f, 3000.0f), 6.5f, 1e-5f);
  EXPECT_NEAR(layer_lapse(-4.5f, 3000.0f, 15.0f, 0.0f), 6.5f, 1e-5f);
  EXPECT_EQ(layer_lapse(15.0f, 1000.0f, 10.0f, 1000.0f), MISS);
  EXPECT_EQ(layer_lapse(MISS, 0.0f, 10.0f, 1000.0f), MISS);
}

TEST(Coniglio, Regression) {
  EXPECT_NEAR(coniglio_probability(0, 0, 0, 0), 100.0 / (std::exp(13.0) + 1.0), 1e-9);
  EXPECT_NEAR(coniglio_probability(0, 0, 0, 0), 2.26E-4f, 0.01E-4f);
  // Coniglio et al. (2007): f = 0.178.
  EXPECT_NEAR(coniglio_probability(20, 7, 2000, 15), 45.6f, 0.05f);
  EXPECT_EQ(coniglio_probability(MCS_NONE, 7, 2000, 15), MCS_NONE);
  EXPECT_EQ(coniglio_probability(20, 7, MISS, 15), MCS_NONE);
  // Rises with every predictor.
  EXPECT_GT(coniglio_probability(30, 7, 2000, 15), coniglio_probability(20, 7, 2000, 15));
  EXPECT_GT(coniglio_probability(20, 8, 2000, 15), coniglio_probability(20, 7, 2000, 15));
  EXPECT_GT(coniglio_probability(20, 7, 3000, 15), coniglio_probability(20, 7, 2000, 15));
  EXPECT_GT(coniglio_probability(20, 7, 2000, 20), coniglio_probability(20, 7, 2000, 15));
}

TEST(Coniglio, ShearWindowsAndMissingTop) {
  // Even heights every 1 km up to 8 km: 6 km reached, 10 km not, so the
  // upper end runs from 6 km to the top.
  std::vector<float> h, t, u, v;
  for (int k = 0; k <= 8; ++k) {
    h.push_back(1000.0f * static_cast<float>(k));
    t.push_back(15.0f - 7.0f * static_cast<float>(k));
    u.push_back(k == 7 ? 40.0f : 2.0f * static_cast<float>(k));
    v.push_back(0.0f);
  }
  const int n = static_cast<int>(h.size());
  ConiglioPoint r = coniglio_point(h.data(), n, t.data(), u.data(), v.data(), 2000.0f);
  EXPECT_FLOAT_EQ(r.max_shear, 40.0f);  // 0 km to 7 km
  EXPECT_FLOAT_EQ(r.lapse, 7.0f);
  // 3..8 km: u 6, 8, 10, 12, 40, 16.
  EXPECT_FLOAT_EQ(r.mean_speed, (6.0f + 8 + 10 + 12 + 40 + 16) / 6.0f);
  EXPECT_NEAR(r.probability, coniglio_probability(40.0f, 7.0f, 2000.0f, r.mean_speed), 1e-5f);
  // Not reaching 6 km: no shear, no probability.
  r = coniglio_point(h.data(), 6, t.data(), u.data(), v.data(), 2000.0f);
  EXPECT_EQ(r.max_shear, MCS_NONE);
  EXPECT_EQ(r.probability, MCS_NONE);
  // A column ending below 8 km: no lapse rate.
  std::vector<float> t2 = t;
  t2[8] = MCS_NONE;
  r = coniglio_point(h.data(), n, t2.data(), u.data(), v.data(), 2000.0f);
  EXPECT_EQ(r.lapse, MCS_NONE);
  EXPECT_EQ(r.probability, MCS_NONE);
  EXPECT_EQ(first_reaching(h.data(), n, 10000.0f), n);
}

TEST(MoistAbsolutelyUnstable, LayersOfFourLevels) {
  // Levels every 50 hPa, 500 m apart.
  std::vector<float> p, z;
  for (int k = 0; k < 12; ++k) {
    p.push_back(1000.0f - 50.0f * static_cast<float>(k));
    z.push_back(500.0f * static_cast<float>(k));
  }
  const int n = static_cast<int>(p.size());
  auto theta_e = [&](std::function<float(int)> lapse_at) {
    // theta-e built upwards from the lapse rate (K/km) between levels.
    std::vector<float> the(p.size(), 330.0f);
    for (int k = 1; k < n; ++k) the[static_cast<std::size_t>(k)] = the[static_cast<std::size_t>(k - 1)] - 0.5f * lapse_at(k);
    return the;
  };
  std::vector<float> rh(p.size(), 60.0f);
  float strong = 0, weak = 0;
  // Falling 4 K/km from level 1 to level 6: levels 2..5 each see a fall
  // from the level below to the level above; the base is level 2 (900 hPa).
  // Across level 1 it falls 1.5 K/km, enough for the weak search.
  auto falls = theta_e([](int k) { return k >= 2 && k <= 6 ? 4.0f : -1.0f; });
  maul_column(p.data(), z.data(), falls.data(), rh.data(), n, 1010.0f, strong, weak);
  EXPECT_EQ(strong, 900.0f);
  EXPECT_EQ(weak, 950.0f);
  // A level in the middle that does not fall resets the layer.
  auto broken = theta_e([](int k) { return (k >= 2 && k <= 4) || (k >= 6 && k <= 8) ? 4.0f : -1.0f; });
  maul_column(p.data(), z.data(), broken.data(), rh.data(), n, 1010.0f, strong, weak);
  EXPECT_EQ(strong, COLUMN_NONE);
  // Weak falls count for the weak search only.
  auto gentle = theta_e([](int k) { return k >= 2 && k <= 6 ? 1.0f : -1.0f; });
  maul_column(p.data(), z.data(), gentle.data(), rh.data(), n, 1010.0f, strong, weak);
  EXPECT_EQ(strong, COLUMN_NONE);
  EXPECT_EQ(weak, 900.0f);
  // Too dry: mean humidity below 50 %.
  std::vector<float> dry(p.size(), 40.0f);
  maul_column(p.data(), z.data(), falls.data(), dry.data(), n, 1010.0f, strong, weak);
  EXPECT_EQ(strong, COLUMN_NONE);
  // Levels below the ground are skipped without breaking the layer: with
  // the ground at 920 hPa level 1 (950) is skipped, the layer is the same.
  maul_column(p.data(), z.data(), falls.data(), rh.data(), n, 920.0f, strong, weak);
  EXPECT_EQ(strong, 900.0f);
  // A missing theta-e breaks the layer.
  auto holed = falls;
  holed[3] = MISS;
  maul_column(p.data(), z.data(), holed.data(), rh.data(), n, 1010.0f, strong, weak);
  EXPECT_EQ(strong, COLUMN_NONE);
  // Above 400 hPa the search ends.
  auto high = theta_e([](int k) { return k >= 8 ? 4.0f : -1.0f; });
  std::vector<float> ph = p;
  for (float& x : ph) x -= 200.0f;  // 800 .. 250 hPa
  maul_column(ph.data(), z.data(), high.data(), rh.data(), n, 1010.0f, strong, weak);
  EXPECT_EQ(strong, COLUMN_NONE);
  EXPECT_EQ(weak, COLUMN_NONE);
  // No surface pressure: nothing.
  maul_column(p.data(), z.data(), falls.data(), rh.data(), n, MISS, strong, weak);
  EXPECT_EQ(weak, COLUMN_NONE);
}

// The column loops on several threads give the grids of one thread bit for
// bit: columns varying over a grid of 2,700 points (several blocks each),
// the lids, the unstable layers and the MCS regression.
TEST(ColumnThreads, ThreadsGiveTheGridsOfOneThread) {
  constexpr int NL = 40;
  const zvbench::ColumnPlanes c(60, 45, NL);
  const std::size_t N = c.n;
  auto run = [&](int threads) {
    set_column_thread_count(threads);
    std::vector<float> out(N * 9, -7.0f);
    lids_grid(c.p.data(), c.thw.data(), 25, c.psfc.data(), c.wsfc.data(), N, 1, out.data());
    maul_grid(c.p.data(), c.z.data(), c.the.data(), c.rh.data(), 26, c.psfc.data(), N, 2, out.data() + N);
    float* g = out.data() + 2 * N;
    CONIGLIO(c.zsfc.data(), c.psfc.data(), c.cape.data(), c.tsfc.data(), c.usfc.data(), c.vsfc.data(), c.z.data(),
             c.t.data(), c.u.data(), c.v.data(), N, NL, 25.0f, 250.0f,
             ConiglioGrids{g, g + N, g + 2 * N, g + 3 * N, g + 4 * N, g + 5 * N});
    set_column_thread_count(0);
    return out;
  };
  const std::vector<float> one = run(1), many = run(4);
  EXPECT_EQ(std::memcmp(one.data(), many.data(), one.size() * sizeof(float)), 0);
  // The loops computed every point (none left at the preset).
  EXPECT_EQ(std::count(one.begin(), one.begin() + 8 * N, -7.0f), 0);
}

TEST(SymmetricInstability, LayerChoice) {
  const std::vector<float> p{1000, 900, 800, 700, 600, 500};
  struct Case {
    const char* what;
    std::vector<float> pv, rh;
    float expect;
  };
  const Case cases[] = {
      {"smallest wins", {-1, 0.04f, 0.01f, 0.02f, 0.5f, 0}, {99, 90, 90, 90, 90, 0}, 750},
      {"lowest layer left out", {-1, 0.5f, 0.5f, 0.5f, 0.5f, 0}, {99, 90, 90, 90, 90, 0}, MISS},
      {"0.05 is not below", {0, 0.05f, 0.05f, 0.5f, 0.5f, 0}, {90, 90, 90, 90, 90, 0}, MISS},
      {"humidity just under 85", {0, 0.01f, 0.5f, 0.5f, 0.5f, 0}, {90, 84.99f, 90, 90, 90, 0}, MISS},
      {"equal: the lower", {0, 0.5f, 0.02f, 0.02f, 0.5f, 0}, {90, 90, 90, 90, 90, 0}, 750},
      {"negative qualifies", {0, 0.5f, 0.5f, -0.3f, MISS, 0}, {90, 90, 90, 85, MISS, 0}, 650},
  };
  for (const Case& c : cases)
    EXPECT_EQ(csi_point(p.data(), c.pv.data(), c.rh.data(), static_cast<int>(p.size())), c.expect) << c.what;
}

// --- Keyword routines on files of analytic columns -------------------------------

// Pressure levels every 50 hPa from 1000 to 100 at heights of the standard
// atmosphere, the ground at 0 m and 1013 hPa; temperature from a function
// of height (K), relative humidity rh, wind u = 2 m/s per km, v = 0, CAPE
// 2000 at the ground.
struct Columns {
  QdxFixture fx;
  std::size_t np = 0;
  static double height(double p) { return 44330.77 * (1.0 - std::pow(p / 1013.25, 0.190263)); }
  // depression: temperature minus dew point (K).
  Columns(const std::function<double(double z, double p)>& temp, float rh, double depression = 2.0,
          bool store_heights = true) {
    fx.fields.clear();
    np = static_cast<std::size_t>(fx.nx * fx.ny);
    auto add = [&](const char* n, const std::string& lv, float v) { fx.fields.push_back({n, lv, 0, std::vector<float>(np, v)}); };
    add("ALAT", " SFC", 40.0f);
    add("ALON", " SFC", -100.0f);
    add("PRES", " SFC", 1013.0f);
    add("HGHT", " SFC", 0.0f);
    add("TEMP", " SFC", static_cast<float>(temp(0.0, 1013.0)));
    add("DWPT", " SFC", static_cast<float>(temp(0.0, 1013.0) - depression));
    add("RELH", " SFC", rh);
    add("UGRD", " SFC", 0.0f);
    add("VGRD", " SFC", 0.0f);
    add("CAPE", " SFC", 2000.0f);
    // The geometry the potential vorticity takes: 100 km between points and
    // a Coriolis parameter of 1.0E-4 /s.
    add("DMAP", " SFC", 100000.0f);
    add("FFFF", " SFC", 1.0E-4f);
    for (int p = 1000; p >= 100; p -= 50) {
      const std::string code = rjust(std::to_string(p), 4);
      const double z = height(p);
      if (store_heights) add("HGHT", code, static_cast<float>(z));
      add("TEMP", code, static_cast<float>(temp(z, p)));
      add("DWPT", code, static_cast<float>(temp(z, p) - depression));
      add("RELH", code, rh);
      add("UGRD", code, static_cast<float>(2.0 * z / 1000.0));
      add("VGRD", code, 0.0f);
    }
    EXPECT_EQ(fx.write(), "");
    CFILESTRING = "OPEN MODEL\\23010100.GFS";
    int x = 0, y = 0, st = 0;
    GRDOPN(true, x, y, nullptr, st);
    EXPECT_EQ(st, 0) << fx.log();
    g_data_hooks.reset();
    g_diag_hooks.reset();
    diagnostics_install_hooks();
    GRIDHDR.LEVEL = Name4(" 500");
    GRIDHDR.LAYER[0] = Name4(" 700");
    GRIDHDR.LAYER[1] = Name4(" 500");
    GRIDHDR.FHR = 0;
    GRIDHDR.LYROPT = GRIDHDR.TIMOPT = 0;
  }
  ~Columns() {
    g_data_hooks.reset();
    g_diag_hooks.reset();
  }
  Columns(const Columns&) = delete;
  Columns& operator=(const Columns&) = delete;
  void break_level_list() {
    std::filesystem::remove(fx.dir.at("CURRLEV.DSP"));
    std::filesystem::create_directories(fx.dir.at("CURRLEV.DSP"));
  }
  float fetched(const char* name, const char* level) {
    FetchBuffers b(fx.nx, fx.ny);
    std::vector<float> g(np);
    EXPECT_EQ(grid_fetch(b, name, Name4(level), 0, g.data()), 0) << name << " " << level;
    return g[0];
  }
};

double lapse65(double z, double) { return 288.15 - 0.0065 * z; }

TEST(ColumnRoutines, LapseRateOfAConstantLapseAtmosphere) {
  Columns c(lapse65, 60.0f);
  std::vector<float> g(c.np, 7.0f);
  struct Case {
    const char* laps;
    const char* bounds;
    bool defined;
  } cases[] = {{"LAPSH", "0-3", true},     {"LAPSH", "3-0", true},  {"LAPSP", "850-500", true},
               {"LAPSP", "500-850", true}, {"LAPSX", "0-3", false}, {"LAPSH", "3-3", false},
               {"LAPSH", "0-99", false},   {"LAPSP", "50-850", false}, {"LAPSH", "A-3", false},
               // a bound past the file's levels, or one level twice, is no layer (said, not the nearest level's)
               {"LAPSP", "850-5000", false}, {"LAPSP", "9999-500", false}, {"LAPSP", "850-850", false}};
  for (const Case& k : cases) {
    std::fill(g.begin(), g.end(), 7.0f);
    AUTORUN.REASON.clear();
    EXPECT_EQ(CALCLAPSE(g.data(), c.fx.nx, c.fx.ny, k.laps, k.bounds), 0);
    if (std::string_view(k.laps) == "LAPSP" && !k.defined)
      EXPECT_NE(AUTORUN.REASON.find(std::string("LAPSP ") + k.bounds + ": THE LAYER'S BOUNDS ARE TWO DIFFERENT "
                                    "PRESSURES WITHIN THE FILE'S LEVELS"),
                std::string::npos)
          << AUTORUN.REASON;
    for (std::size_t i = 0; i < c.np; ++i) {
      if (k.defined) ASSERT_NEAR(g[i], 6.5f, 0.1f) << k.laps << " " << k.bounds;
      else ASSERT_EQ(g[i], MISS) << k.laps << " " << k.bounds;
    }
  }
  EXPECT_EQ(GRIDHDR.LEVEL.view(), " 500");
  EXPECT_NE(c.fx.log().find("CALCLAPSE: LEVEL = 1000"), std::string::npos);
  // Through the hook the executor calls.
  std::fill(g.begin(), g.end(), 7.0f);
  EXPECT_EQ(g_diag_hooks.calclapse(std::span<float>(g), 1, c.fx.nx, c.fx.ny, "LAPSH", "0-3"), 0);
  EXPECT_NEAR(g[0], 6.5f, 0.1f);
}

// theta rising 3 K/km from 290 K at the ground.
double stable(double z, double p) { return (290.0 + 0.003 * z) * std::pow(p / 1000.0, KAPPA); }

TEST(ColumnRoutines, BruntVaisalaOfPressureIsentropicAndSectionLayers) {
  Columns c(stable, 60.0f);
  const std::size_t np = c.np;
  std::vector<float> stack(np * 3, 5.0f);
  auto run = [&](int mode) {
    std::fill(stack.begin(), stack.end(), 5.0f);
    EXPECT_EQ(CALCBVF(stack, c.fx.nx, c.fx.ny, mode, 2), 0) << c.fx.log();
    EXPECT_EQ(stack[0], 5.0f);       // the plane below is untouched
    EXPECT_EQ(stack[2 * np], 5.0f);  // so is the one above
    return stack[np];
  };
  // Pressure layer 700-500: heights from the file.
  const double z7 = Columns::height(700), z5 = Columns::height(500);
  const double th7 = c.fetched("THTA", " 700"), th5 = c.fetched("THTA", " 500");
  const double n2 = 9.80616 / (z5 - z7) / ((th7 + th5) * 0.5) * (th5 - th7);
  EXPECT_NEAR(run(1), n2, n2 * 1e-4);
  EXPECT_NEAR(n2, 9.80616 * 0.003 / ((th7 + th5) * 0.5), 1e-7);
  EXPECT_NEAR(run(2), std::sqrt(n2), std::sqrt(n2) * 1e-4);
  EXPECT_NEAR(run(3), 6.2831855 / std::sqrt(n2), 0.5);
  // Isentropic layer 300-310 K: theta-m 305, delta-theta 10, the depth from
  // the pressures of the two surfaces (about 3.33 km for 3 K/km).
  GRIDHDR.LAYER[0] = Name4("I300");
  GRIDHDR.LAYER[1] = Name4("I310");
  EXPECT_NEAR(run(1), 9.80616 / 305.0 * 0.003, 9.80616 / 305.0 * 0.003 * 0.03);
  // Mixed kinds: missing.
  GRIDHDR.LAYER[1] = Name4(" 500");
  EXPECT_EQ(run(1), MISS);
  EXPECT_EQ(GRIDHDR.LAYER[1].view(), " 500");
  // In a cross section the layer is the section level and the next one.
  const SectDefBlock sect = SECTDEF;
  const int nlvl = LVLTIM.NLVL;
  const Name4 l0 = LVLTIM.LVL[0], l1 = LVLTIM.LVL[1], l2 = LVLTIM.LVL[2];
  SECTDEF.ICRSST = 3;
  LVLTIM.NLVL = 3;
  LVLTIM.LVL[0] = Name4(" 850");
  LVLTIM.LVL[1] = Name4(" 700");
  LVLTIM.LVL[2] = Name4(" 500");
  GRIDHDR.LEVEL = Name4(" 700");
  EXPECT_NEAR(run(1), n2, n2 * 1e-3);
  EXPECT_EQ(GRIDHDR.LAYER[0].view(), "I300");
  EXPECT_EQ(GRIDHDR.LEVEL.view(), " 700");
  SECTDEF = sect;
  LVLTIM.NLVL = nlvl;
  LVLTIM.LVL[0] = l0;
  LVLTIM.LVL[1] = l1;
  LVLTIM.LVL[2] = l2;
}

TEST(ColumnRoutines, BruntVaisalaWithoutHeightsIsHypsometric) {
  Columns c(stable, 60.0f, 2.0, false);
  std::vector<float> stack(c.np * 2, 5.0f);
  EXPECT_EQ(CALCBVF(stack, c.fx.nx, c.fx.ny, 1, 1), 0);
  EXPECT_NEAR(stack[0], 9.80616 / 300.0 * 0.003, 9.80616 / 300.0 * 0.003 * 0.02);
}

TEST(ColumnRoutines, McsProbabilityOfAKnownProfile) {
  Columns c(lapse65, 60.0f);
  std::vector<float> prob(c.np, 7.0f), shear(c.np, 7.0f);
  EXPECT_EQ(CALCMCSMATPROB(prob.data(), c.fx.nx, c.fx.ny, "MCSPROB"), 0);
  EXPECT_EQ(CALCMCSMATPROB(shear.data(), c.fx.nx, c.fx.ny, "MAXSHR"), 0);
  // The even heights: the spacing of the middle level (the 9th of 19,
  // 600 hPa) and the one below it.
  const float dz = static_cast<float>(Columns::height(600)) - static_cast<float>(Columns::height(650));
  std::vector<float> h;
  for (int k = 0; k < 19; ++k) h.push_back(static_cast<float>(k) * dz);
  const int k10 = first_reaching(h.data(), 19, 10000.0f);
  const float max_shear = 2.0f * h[static_cast<std::size_t>(std::min(k10, 18))] / 1000.0f;
  double su = 0;
  int count = 0;
  for (float x : h)
    if (x >= 3000.0f && x <= 12000.0f && x <= Columns::height(100)) {
      su += 2.0 * x / 1000.0;
      ++count;
    }
  const float speed = static_cast<float>(su / count);
  for (std::size_t i = 0; i < c.np; ++i) {
    ASSERT_NEAR(shear[i], max_shear, 0.01f);
    ASSERT_NEAR(prob[i], coniglio_probability(max_shear, 6.5f, 2000.0f, speed), 0.05f);
  }
  EXPECT_NE(c.fx.log().find("CALCMCSMATPROB: LEVEL = 1000"), std::string::npos);
}

TEST(ColumnRoutines, LidsAndMaulRunOnTheColumns) {
  // A stable, dry column: theta-w rises everywhere, so every inner level
  // rises and the highest one below 400 hPa (450 hPa) is the lid.
  Columns c(stable, 90.0f, 40.0);
  std::vector<float> g(c.np, 7.0f);
  EXPECT_EQ(CALCLIDS(g.data(), c.fx.nx, c.fx.ny, "LIDS"), 0);
  EXPECT_EQ(g[0], 450.0f);
  EXPECT_EQ(CALCLIDS(g.data(), c.fx.nx, c.fx.ny, "LIDSLOW"), 0);
  EXPECT_EQ(g[0], 650.0f);
  EXPECT_EQ(CALCLIDS(g.data(), c.fx.nx, c.fx.ny, "LIDSHIGH"), 0);
  EXPECT_EQ(g[0], 450.0f);
  EXPECT_EQ(CALCLIDS(g.data(), c.fx.nx, c.fx.ny, "LIDVALUE"), 0);
  EXPECT_GT(g[0], 0.0f);
  EXPECT_LT(g[0], 100.0f);
  // theta-e rises too: no moist absolutely unstable layer.
  EXPECT_EQ(CALCMAUL(g.data(), c.fx.nx, c.fx.ny, "WKMAUL"), 0);
  EXPECT_EQ(g[0], MISS);
  EXPECT_EQ(GRIDHDR.LEVEL.view(), " 500");
  EXPECT_EQ(IPRGMSG, 1);
  // A column whose theta-e falls strongly with height from the ground up
  // (a superadiabatic, saturated layer) has its base at the lowest level
  // above the ground that takes part, 950 hPa.
  Columns u([](double z, double p) { return (300.0 - 0.004 * z) * std::pow(p / 1000.0, KAPPA); }, 90.0f);
  EXPECT_EQ(CALCMAUL(g.data(), u.fx.nx, u.fx.ny, "MAUL"), 0);
  EXPECT_EQ(g[0], 950.0f);
}

// theta rising 6 K/km except for a neutral band from 700 to 650 hPa; with
// air this dry theta-e follows theta, so the layer potential vorticity of
// uniform fields, g 1.0E6 f dtheta / (100 dp), is about 0.2 PVU per kelvin
// over the 50-hPa layers: some 0.7 PVU outside the band and slightly below
// zero inside it (the little moisture there still falls with height).
double banded(double z, double p) {
  const double z7 = 44330.77 * (1.0 - std::pow(700.0 / 1013.25, 0.190263));
  const double z65 = 44330.77 * (1.0 - std::pow(650.0 / 1013.25, 0.190263));
  const double th = 290.0 + 0.006 * std::min(z, z7) + 0.006 * std::max(0.0, z - z65);
  return th * std::pow(p / 1000.0, KAPPA);
}

TEST(ColumnRoutines, SymmetricInstabilityWithThePotentialVorticityOfTheLayers) {
  Columns c(banded, 90.0f, 40.0);
  // The layer potential vorticity as CSI takes it: below 0.05 PVU in the
  // band, above 0.5 PVU in the layer under it.
  std::vector<float> pv(c.np);
  GRIDHDR.LAYER[0] = Name4(" 700");
  GRIDHDR.LAYER[1] = Name4(" 650");
  ASSERT_EQ(CALCPV(std::span<float>(pv), 1, current_grid_nav(), c.fx.nx, c.fx.ny, "PVTE"), 0) << c.fx.log();
  EXPECT_LT(pv[0], 0.05f);
  GRIDHDR.LAYER[0] = Name4(" 750");
  GRIDHDR.LAYER[1] = Name4(" 700");
  ASSERT_EQ(CALCPV(std::span<float>(pv), 1, current_grid_nav(), c.fx.nx, c.fx.ny, "PVTE"), 0);
  EXPECT_GT(pv[0], 0.5f);
  GRIDHDR.LAYER[0] = Name4(" 700");
  GRIDHDR.LAYER[1] = Name4(" 500");
  std::vector<float> g(c.np, 7.0f);
  for (const char* word : {"CSI", "PSI"}) {
    EXPECT_EQ(CALCCSI(g.data(), current_grid_nav(), c.fx.nx, c.fx.ny, word), 0);
    EXPECT_TRUE(std::all_of(g.begin(), g.end(), [](float v) { return v == 675.0f; })) << word << " " << g[0];
  }
  EXPECT_EQ(GRIDHDR.LAYER[0].view(), " 700");
  EXPECT_EQ(GRIDHDR.LAYER[1].view(), " 500");
  EXPECT_NE(c.fx.log().find("CALCCSI: LEVEL =  650"), std::string::npos);
  // The same column too dry for the search (80 %): nothing qualifies.
  Columns d(banded, 80.0f, 40.0);
  EXPECT_EQ(CALCCSI(g.data(), current_grid_nav(), d.fx.nx, d.fx.ny, "CSI"), 0);
  EXPECT_EQ(g[0], MISS);
  // Uniformly stable: no layer below 0.05 PVU.
  Columns e(stable, 90.0f, 40.0);
  EXPECT_EQ(CALCCSI(g.data(), current_grid_nav(), e.fx.nx, e.fx.ny, "CSI"), 0);
  EXPECT_EQ(g[0], MISS);
}

TEST(ColumnRoutines, WithoutALevelListTheMessageAndAMissingPlane) {
  Columns c(lapse65, 60.0f);
  c.break_level_list();
  const std::function<int(float*)> routines[] = {
      [&](float* g) { return CALCLIDS(g, c.fx.nx, c.fx.ny, "LIDS"); },
      [&](float* g) { return CALCLAPSE(g, c.fx.nx, c.fx.ny, "LAPSP", "850-500"); },
      [&](float* g) { return CALCMCSMATPROB(g, c.fx.nx, c.fx.ny, "MCSPROB"); },
      [&](float* g) { return CALCMAUL(g, c.fx.nx, c.fx.ny, "MAUL"); },
      [&](float* g) { return CALCCSI(g, current_grid_nav(), c.fx.nx, c.fx.ny, "CSI"); },
  };
  for (const auto& r : routines) {
    std::vector<float> g(c.np, 7.0f);
    EXPECT_EQ(r(g.data()), 0);
    EXPECT_TRUE(std::all_of(g.begin(), g.end(), [](float v) { return v == MISS; }));
  }
  EXPECT_NE(c.fx.log().find("****ERROR OPENING CURRLEV.DSP"), std::string::npos);
  EXPECT_EQ(GRIDHDR.LEVEL.view(), " 500");
}

}  // namespace
