// The wind-profile words through the executor on the convective sample run:
// the "##KM" layer of one group, the current layer of the next, the
// pressure layer topped at 500 hPa, and the warm-sector helicity against the
// sum formed from the generator's own hodograph.  Every check names its
// layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "common/dspopts.h"
#include "common/gridhdr.h"
#include "common/hooks_data.h"
#include "common/hooks_diag.h"
#include "common/hooks_exec.h"
#include "data/fixture.h"
#include "data/getlvl.h"
#include "data/grdopn.h"
#include "diagnostics/install.h"
#include "diagnostics/shear.h"
#include "executor/group.h"
#include "support/exec_recorder.h"
#include "support/storm_reference.h"
#include "tools/qdxconvect.h"

using namespace zv;

namespace {

constexpr float MISS = 9.9E31f;

class ShearWords : public ::testing::Test {
 protected:
  zvtest::QdxFixture fx;
  int nx = qdxconvect::NX, ny = qdxconvect::NY;
  GridStack st{static_cast<std::size_t>(qdxconvect::NX * qdxconvect::NY * 12)};
  ShrLyrBlock saved_ = SHRLYR;

  void SetUp() override {
    fx.fields.clear();
    qdxconvect::make(fx.dir.path(), fx.layout, fx.fields);
    ASSERT_EQ(fx.write(), "");
    DATDIR = "MODEL";
    CFILESTRING = "OPEN 26121200.CNV";
    int x = 0, y = 0, s = 0;
    GRDOPN(true, x, y, nullptr, s);
    ASSERT_EQ(s, 0) << fx.log();
    g_exec_hooks.reset();
    g_data_hooks.reset();
    g_diag_hooks.reset();
    diagnostics_install_hooks();
    reset_group_state();
    SHRLYR = ShrLyrBlock{};
  }
  void TearDown() override {
    g_exec_hooks.reset();
    g_data_hooks.reset();
    g_diag_hooks.reset();
    SHRLYR = saved_;
  }
  std::size_t np() const { return static_cast<std::size_t>(nx * ny); }
  // The grid a group hands to the display (the first grid of a vector).
  std::vector<float> shown(std::vector<std::string> words, bool vector = false) {
    g_exec_display_log.clear();
    Group g(std::move(words));
    EXPECT_EQ(run_group(g, st, nx, ny), 0) << fx.log();
    if (g_exec_display_log.empty()) {
      ADD_FAILURE() << "nothing displayed";
      return std::vector<float>(np(), MISS);
    }
    EXPECT_EQ(g_exec_display_log[0].what, vector ? "VECTOR" : "DOQCON");
    return g_exec_display_log[0].grid;
  }
};

// Items run from the right, so a "##KM" flag written after the word is set
// before the word computes: "SHER 03KM" is the helicity of 0-3 km above the
// ground.  At the centre of the warm sector it is the discrete helicity on
// 10 m steps (Davies-Jones et al. 1990) of the generator's hodograph as the
// column holds it (the 10 m wind at the ground, the levels' winds at their
// heights, linear between), relative to the right mover of Bunkers et al.
// (2000) of the same profile, which "RMSU"/"RMSV" give whatever the layer.
TEST_F(ShearWords, WarmSectorHelicityAgainstTheGeneratorHodograph) {
  GRIDHDR.LAYER[0] = Name4("1000");
  GRIDHDR.LAYER[1] = Name4(" 500");
  const int i = qdxconvect::WARM_I, j = qdxconvect::WARM_J;
  const std::size_t q = static_cast<std::size_t>(j * nx + i);
  const double w = qdxconvect::warm_weight(i, j), zs = qdxconvect::terrain(i, j);
  ASSERT_GT(w, 0.99);
  const float sher = shown({"SHER", "03KM"})[q];  // layer 0-3000 m
  const float cx = shown({"RMSU", "03KM"})[q], cy = shown({"RMSV", "03KM"})[q];
  const auto rmss = shown({"RMSS"}, true);
  EXPECT_NEAR(rmss[q], cx, 1e-3f);
  std::vector<std::array<double, 3>> rows;
  double u = 0, v = 0;
  qdxconvect::wind(10.0, w, u, v);
  rows.push_back({0.0, u, v});
  std::vector<double> heights;
  for (int p : qdxconvect::levels()) {
    std::vector<float> g(np() * 2);
    Chars<8> n("HGHT");
    Name4 lv(qdxconvect::level_code(p));
    int s = 0;
    GETLVL(n, g.data(), nx, ny, lv, 0, s);
    ASSERT_EQ(s, 0) << p;
    if (g[q] > zs) heights.push_back(g[q] - zs);
  }
  std::sort(heights.begin(), heights.end());
  for (double h : heights) {
    qdxconvect::wind(h, w, u, v);
    rows.push_back({h, u, v});
  }
  const zvtest::WindProfile profile = [&rows](double h) {
    for (std::size_t k = 1; k < rows.size(); ++k)
      if (h <= rows[k][0]) {
        const double f = (h - rows[k - 1][0]) / (rows[k][0] - rows[k - 1][0]);
        return zvtest::Vec2{rows[k - 1][1] + f * (rows[k][1] - rows[k - 1][1]),
                            rows[k - 1][2] + f * (rows[k][2] - rows[k - 1][2])};
      }
    return zvtest::Vec2{rows.back()[1], rows.back()[2]};
  };
  const zvtest::Vec2 rm = zvtest::bunkers_motion(profile, true);
  EXPECT_NEAR(cx, rm.u, 0.05);
  EXPECT_NEAR(cy, rm.v, 0.05);
  const double want = zvtest::helicity(profile, 3000.0, rm);
  ASSERT_GT(want, 10.0);
  EXPECT_NEAR(sher, want, 0.02 * want) << "layer 0-3000 m";
  // The left mover of the same layer turns the other way.
  EXPECT_LT(shown({"SHEL", "03KM"})[q], sher) << "layer 0-3000 m";
}

// The layer a "##KM" flag sets holds for its group only: the next group's
// "SHER" works on the current layer again (0-6000 m here, then 1000-500
// hPa).
TEST_F(ShearWords, FlagLayerHoldsForOneGroup) {
  GRIDHDR.LAYER[0] = Name4("H000");
  GRIDHDR.LAYER[1] = Name4("H060");
  const auto three = shown({"SHER", "03KM"});  // layer 0-3000 m
  EXPECT_EQ(SHRLYR.MODE, 1);
  const auto six = shown({"SHER"});  // layer H000-H060: 0-6000 m
  EXPECT_EQ(SHRLYR.MODE, 0);
  std::vector<float> direct(np(), -1.0f);
  Chars<10> name("SHER");
  ASSERT_EQ(GETSHEAR(name, direct.data(), 1, Name4("H000"), Name4("H060"), nx, ny), 0);
  int differ = 0, present = 0;
  for (std::size_t k = 0; k < np(); ++k) {
    ASSERT_EQ(six[k], direct[k]) << "layer 0-6000 m at " << k;
    if (six[k] == MISS) continue;
    ++present;
    differ += std::fabs(six[k] - three[k]) > 1.0f;
  }
  EXPECT_GT(present, static_cast<int>(np()) / 2);
  EXPECT_GT(differ, present / 2);
  // Layer 1000-500 hPa: the helicity of the levels from 1000 to 500 hPa
  // above the ground, as the request gives it.
  GRIDHDR.LAYER[0] = Name4("1000");
  GRIDHDR.LAYER[1] = Name4(" 500");
  const auto layer = shown({"SHER"});
  ASSERT_EQ(GETSHEAR(name, direct.data(), 1, Name4("1000"), Name4(" 500"), nx, ny), 0);
  present = 0;
  for (std::size_t k = 0; k < np(); ++k) {
    ASSERT_EQ(layer[k], direct[k]) << "layer 1000-500 hPa at " << k;
    present += layer[k] != MISS;
  }
  EXPECT_GT(present, static_cast<int>(np()) / 2);
}

// The refused storm motions and the isentropic refusal reach the display as
// missing planes, never as a stale grid.
TEST_F(ShearWords, RefusalsShowMissingPlanes) {
  GRIDHDR.LAYER[0] = Name4("I300");
  GRIDHDR.LAYER[1] = Name4("I320");
  int boxes = 0;
  g_data_hooks.msgbox = [&](std::string_view, std::string_view, int, int) { return ++boxes, 0; };
  const auto sher = shown({"SHER"});  // layer I300-I320
  EXPECT_EQ(boxes, 1);
  for (float v : sher) ASSERT_EQ(v, MISS) << "layer I300-I320";
  const auto ushr = shown({"USHR"});  // layer I300-I320
  int present = 0;
  for (float v : ushr) present += v != MISS;
  EXPECT_GT(present, 0) << "layer I300-I320";
  EXPECT_EQ(boxes, 1);
}

// On the ridge of the sample run the lowest pressure levels lie under the
// ground (the file holds winds there).  The column of a layer above the
// ground runs from the ground's level up through the levels above it; the
// levels under the ground stay out of the pressure-weighted mean and of the
// cumulative shear of "03KM", which follow from the file's own values at
// the ground (its pressure, the 10 m wind) and at the levels above it.
TEST_F(ShearWords, LevelsUnderTheRidgeStayOutOfTheLayerAboveTheGround) {
  int im = 0, jm = 0;
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i)
      if (qdxconvect::terrain(i, j) > qdxconvect::terrain(im, jm)) {
        im = i;
        jm = j;
      }
  const std::size_t q = static_cast<std::size_t>(jm * nx + im);
  auto at = [&](const char* name, const std::string& level) {
    std::vector<float> g(np() * 2);
    Chars<8> n(name);
    Name4 lv(level);
    int s = 0;
    GETLVL(n, g.data(), nx, ny, lv, 0, s);
    EXPECT_EQ(s, 0) << name << " at " << level;
    return static_cast<double>(g[q]);
  };
  const double zs = at("HGHT", " SFC");
  struct Row {
    double p, h, u, v;
  };
  std::vector<Row> rows{{at("PRES", " SFC"), 0.0, at("UGRD", " 10M"), at("VGRD", " 10M")}};
  int under = 0;
  for (int p : qdxconvect::levels()) {
    const std::string code = qdxconvect::level_code(p);
    const double h = at("HGHT", code) - zs;
    if (h < 0.0) {
      ++under;
      continue;
    }
    if (h <= 3000.0) rows.push_back({at("PRES", code), h, at("UGRD", code), at("VGRD", code)});
  }
  ASSERT_GE(under, 2) << "levels under the ridge";
  std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.h < b.h; });
  double su = 0, sv = 0, sp = 0, cumulative = 0;
  for (std::size_t k = 1; k < rows.size(); ++k) {
    const double dp = rows[k - 1].p - rows[k].p;
    su += 0.5 * (rows[k - 1].u + rows[k].u) * dp;
    sv += 0.5 * (rows[k - 1].v + rows[k].v) * dp;
    sp += dp;
    cumulative += std::hypot(rows[k].u - rows[k - 1].u, rows[k].v - rows[k - 1].v);
  }
  const auto mean = shown({"WAVG", "03KM"}, true);  // layer 0-3000 m above the ground
  EXPECT_NEAR(mean[q], su / sp, 1e-3) << "layer 0-3000 m";
  EXPECT_NEAR(shown({"VAVG", "03KM"})[q], sv / sp, 1e-3) << "layer 0-3000 m";
  EXPECT_NEAR(shown({"TCSH", "03KM"})[q], cumulative, 1e-3) << "layer 0-3000 m";
}

}  // namespace
