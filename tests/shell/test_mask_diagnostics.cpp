// Masked lines whose terms need the grid diagnostics, on the sample model
// run with the diagnostics installed as the program installs them: the
// 850 hPa temperature shown only where the relative humidity at 850 hPa (the
// moisture derivation) is at least 70 %, or only where it is not, both
// recomputed from the sample writer's formula; and a term built on the
// Q-vector of the layer's thermal wind ("PVCT").
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/cmdstate.h"
#include "common/gridhdr.h"
#include "common/hooks_data.h"
#include "common/hooks_diag.h"
#include "common/hooks_exec.h"
#include "data/fixture.h"
#include "diagnostics/install.h"
#include "diagnostics/qvector.h"
#include "executor/doit.h"
#include "executor/flgset.h"
#include "executor/group.h"
#include "executor/makemask.h"
#include "executor/sample_run.h"
#include "support/exec_recorder.h"
#include "support/hook_tables.h"
#include "tools/qdxsample.h"

using namespace zv;
using zvtest::QdxFixture;

namespace {

constexpr float MISS = 9.9E31f;

// Relative humidity (%) of the sample run at 850 hPa, hour 0, as the sample
// writer computes it.
std::vector<double> sample_humidity() {
  qdxsample::Sample s;
  qdxsample::lambert_211(s.lat, s.lon);
  std::vector<double> out(s.lat.size());
  for (std::size_t k = 0; k < out.size(); ++k) {
    const double ph = qdxsample::phase(s.lat[k], s.lon[k], 0);
    const double warm = qdxsample::envelope(s.lat[k]) * std::cos(ph - 0.6);
    out[k] = std::clamp(45.0 + 45.0 * warm + 5.0, 5.0, 100.0);
  }
  return out;
}

struct MaskDiagnostics : ::testing::Test {
  zvtest::HookTablesGuard hooks;  // given back after the test
  QdxFixture fx;
  int nx = 0, ny = 0;
  GridStack st{std::size_t{93 * 65 * 12}};
  std::vector<std::int32_t> mask;
  std::vector<float> drawn;
  void SetUp() override {
    // The hook tables as a new process has them: with the shell's map
    // window installed, the open would fit the run to the window and thin
    // it to every second point.
    zvtest::HookTablesGuard::reset_all();
    ASSERT_EQ(zvtest::open_sample_run(fx, nx, ny), "");
    diagnostics_install_hooks();
    g_exec_display_log.clear();
    reset_group_state();
    FLGST = FlgState{};
    // The contour display's use of the mask: FALSE points are not drawn.
    g_exec_hooks.doqcon = [this](std::span<float> g, int, int, std::span<const std::int32_t> m,
                                 std::string_view, std::string_view, char, const SectionAxis&) {
      drawn.assign(g.begin(), g.end());
      if (MSKSTAT.I1 != 0 || MSKSTAT.I2 != 0) {
        for (std::size_t k = 0; k < drawn.size(); ++k)
          if ((m[k] & 1) == 0) drawn[k] = MISS;
        MSKSTAT.I1 = MSKSTAT.I2 = 0;
      }
      return DisplayOutcome{};
    };
  }
  void TearDown() override { reset_group_state(); }
  // The line "TEMP 850 <mask text>": the mask text first, then the display.
  void line(const std::string& mask_text) {
    std::string t = mask_text;
    t.resize(555, ' ');
    mask.assign(static_cast<std::size_t>(4 * nx * ny), 0);
    int x = nx, y = ny, status = 0;
    MASKDOIT(t, mask, x, y, status);
    ASSERT_EQ(status, 0) << fx.log();
    Group g({"TEMP", "850"});
    status = 0;
    DOIT(g.items, g.delims, 50, g.items, g.delims, st, nx, ny, {}, mask, status);
    ASSERT_EQ(status, 0);
  }
  std::vector<float> temp850() {
    GRIDHDR.LEVEL = " 850";
    return zvtest::fetch_field("TEMP    ", nx, ny);
  }
};

TEST_F(MaskDiagnostics, PositiveMaskShowsTheMoistAreaOnly) {
  GRIDHDR.LEVEL = " 850";
  ASSERT_FALSE(zvtest::fetch_field("RELH    ", nx, ny).empty()) << fx.log();
  line("POSMASK (RELH 850 GTNE 70)");
  const std::vector<double> rh = sample_humidity();
  const std::vector<float> temp = temp850();
  ASSERT_EQ(drawn.size(), rh.size());
  int inside = 0, checked = 0;
  for (std::size_t k = 0; k < rh.size(); ++k) {
    if (std::fabs(rh[k] - 70.0) < 0.01) continue;  // stored values round at the edge
    ++checked;
    if (rh[k] >= 70.0) {
      ++inside;
      EXPECT_EQ(drawn[k], temp[k]) << k;
    } else {
      EXPECT_EQ(drawn[k], MISS) << k;
    }
  }
  EXPECT_GT(inside, 200);
  EXPECT_LT(inside, checked - 200);
}

TEST_F(MaskDiagnostics, NegativeMaskShowsTheDryArea) {
  line("NEGMASK (RELH 850 GTNE 70)");
  const std::vector<double> rh = sample_humidity();
  const std::vector<float> temp = temp850();
  ASSERT_EQ(drawn.size(), rh.size());
  for (std::size_t k = 0; k < rh.size(); ++k) {
    if (std::fabs(rh[k] - 70.0) < 0.01) continue;
    EXPECT_EQ(drawn[k], rh[k] >= 70.0 ? MISS : temp[k]) << k;
  }
}

// "PVCT" in a mask term: the Q-vector of the 850-500 hPa thermal wind at
// 700 hPa; its north-south component taken with "VCMP" makes the mask.
TEST_F(MaskDiagnostics, LayerQVectorTerm) {
  GRIDHDR.LAYER[0] = " 850";
  GRIDHDR.LAYER[1] = " 500";
  GRIDHDR.LEVEL = " 700";
  const std::size_t n = static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
  std::vector<float> q(2 * n);
  int depth = 1;
  ASSERT_EQ(QFVECTOR(q.data(), current_grid_nav(), nx, ny, 19, depth), 0) << fx.log();
  ASSERT_EQ(depth, 2);
  const std::vector<float> temp = temp850();
  GRIDHDR.LEVEL = " 700";
  line("POSMASK (VCMP PVCT LTNE 0)");
  EXPECT_EQ(fx.log().find("QFVECTOR NOT AVAILABLE"), std::string::npos);
  EXPECT_EQ(GRIDHDR.LYROPT, 0);
  ASSERT_EQ(drawn.size(), n);
  int inside = 0;
  for (std::size_t k = 0; k < n; ++k) {
    const bool in = q[n + k] <= 0.0f;
    inside += in;
    ASSERT_EQ(drawn[k], in ? temp[k] : MISS) << k;
  }
  EXPECT_GT(inside, 200);
  EXPECT_LT(inside, static_cast<int>(n) - 200);
  // The vector itself as a term changes nothing in the mask.
  const std::vector<float> first = drawn;
  GRIDHDR.LEVEL = " 700";
  line("POSMASK (VCMP PVCT LTNE 0) AND (PVCT)");
  EXPECT_EQ(drawn, first);
}

}  // namespace

namespace {

// The mean wind through the executor: "MWNDP 850-300" pushes a vector and
// draws it; "MWNDPU 850-300" one grid, the mean of the four levels' u.
TEST_F(MaskDiagnostics, LayerMeanWindWords) {
  GRIDHDR.LEVEL = " 500";
  const std::size_t n = static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
  std::vector<float> want(n, 0.0f);
  for (const char* l : {" 850", " 700", " 500", " 300"}) {
    GRIDHDR.LEVEL = l;
    const std::vector<float> u = zvtest::fetch_field("UGRD    ", nx, ny);
    ASSERT_EQ(u.size(), n) << l;
    for (std::size_t k = 0; k < n; ++k) want[k] += 0.25f * u[k];
  }
  GRIDHDR.LEVEL = " 500";
  ASSERT_EQ(zvtest::run_words(st, nx, ny, {"MWNDPU", "850-300"}), 0) << fx.log();
  ASSERT_EQ(drawn.size(), n);
  for (std::size_t k = 0; k < n; ++k) ASSERT_NEAR(drawn[k], want[k], 1e-4f * (1.0f + std::fabs(want[k]))) << k;
  EXPECT_EQ(GRIDHDR.LEVEL.str(), " 500");
  g_exec_display_log.clear();
  ASSERT_EQ(zvtest::run_words(st, nx, ny, {"MWNDP", "850-300"}), 0) << fx.log();
  bool vector = false;
  for (const auto& r : g_exec_display_log) vector = vector || r.what == "VECTOR";
  EXPECT_TRUE(vector);
}

}  // namespace
