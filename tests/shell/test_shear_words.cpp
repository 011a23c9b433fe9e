// The wind-profile words through the executor on the convective sample run:
// the "##KM" layer of one group, the current layer of the next, the
// pressure layer topped at 500 hPa, and the warm-sector helicity against the
// sum formed from the generator's own hodograph.  Every check names its
// layer.
#include <gtest/gtest.h>

#include <algorithm>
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

}  // namespace

// Items run from the right, so a "##KM" flag written after the word is set
// before the word computes: "SHER 03KM" is the helicity of 0-3 km.  At the
// centre of the warm sector (ground at sea level, the whole hodograph) it
// equals the sum formed from the generator's hodograph: the lowest level
// (calm) and the winds at 500, 1000, ... m up to the highest level inside
// 3000 m, taken relative to the storm motion "RMSU"/"RMSV" the same layer
// gives.
TEST_F(ShearWords, WarmSectorHelicityAgainstTheGeneratorHodograph) {
  GRIDHDR.LAYER[0] = Name4("1000");
  GRIDHDR.LAYER[1] = Name4(" 500");
  const int i = 42, j = 14;
  const std::size_t q = static_cast<std::size_t>(j * nx + i);
  const double w = qdxconvect::warm_weight(i, j), zs = qdxconvect::terrain(i, j);
  ASSERT_GT(w, 0.99);
  ASSERT_LT(zs, 1.0);
  const float sher = shown({"SHER", "03KM"})[q];  // layer 0-3000 m
  const float cx = shown({"RMSU", "03KM"})[q], cy = shown({"RMSV", "03KM"})[q];
  const auto rmss = shown({"RMSS", "03KM"}, true);
  EXPECT_NEAR(rmss[q], cx, 1e-3f);
  // The highest level of the layer: table heights above it are not
  // bracketed by the column and their segments add nothing.
  float zmax = 0.0f;
  for (int p : qdxconvect::levels()) {
    std::vector<float> g(np() * 2);
    Chars<8> n("HGHT");
    Name4 lv(qdxconvect::level_code(p));
    int s = 0;
    GETLVL(n, g.data(), nx, ny, lv, 0, s);
    ASSERT_EQ(s, 0) << p;
    if (g[q] <= 3000.0f) zmax = std::max(zmax, g[q]);
  }
  ASSERT_GT(zmax, 2000.0f);
  double sum = 0.0, pu = 0.0, pv = 0.0;
  qdxconvect::wind(0.0, w, pu, pv);
  for (int k = 1; 500.0f * static_cast<float>(k) <= zmax; ++k) {
    double u = 0, v = 0;
    qdxconvect::wind(500.0 * k - zs, w, u, v);
    sum += (u - cx) * (pv - cy) - (pu - cx) * (v - cy);
    pu = u;
    pv = v;
  }
  ASSERT_GT(sum, 10.0);
  EXPECT_NEAR(sher, sum, 0.02 * sum) << "layer 0-3000 m";
  // The left mover of the same layer turns the other way.
  EXPECT_LT(shown({"SHEL", "03KM"})[q], sher) << "layer 0-3000 m";
}

// The layer a "##KM" flag sets holds for its group only: the next group's
// "SHER" works on the current layer again (0-6000 m here), and a pressure
// layer topped at 500 hPa has a helicity depth of 0 km.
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
  // Layer 1000-500 hPa: helicity over 0 km, 0 wherever there is a value.
  GRIDHDR.LAYER[0] = Name4("1000");
  GRIDHDR.LAYER[1] = Name4(" 500");
  const auto flat = shown({"SHER"});
  present = 0;
  for (float v : flat) {
    if (v == MISS) continue;
    ++present;
    ASSERT_EQ(v, 0.0f) << "layer 1000-500 hPa";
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
