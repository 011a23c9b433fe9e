// Masked lines on the sample model run: the 850 hPa temperature shown only
// where the relative humidity at 850 hPa is at least 70 %, or only where the
// air at 500 hPa is -20 C or colder, both recomputed from the sample writer's formulas.
// The humidity comes through the moisture derivation; while that is not
// built the humidity cases are skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/cmdstate.h"
#include "common/gridhdr.h"
#include "common/hooks_exec.h"
#include "data/fixture.h"
#include "executor/doit.h"
#include "executor/flgset.h"
#include "executor/makemask.h"
#include "group.h"
#include "sample_run.h"
#include "tools/qdxsample.h"

using namespace zv;
using zvtest::QdxFixture;

namespace {

constexpr float MISS = 9.9E31f;

// Relative humidity (%) of the sample run at 850 hPa and its temperature
// (Celsius) at pressure p, hour 0, as the sample writer computes them.
std::vector<double> sample_field(bool humidity, double p) {
  qdxsample::Sample s;
  qdxsample::lambert_211(s.lat, s.lon);
  std::vector<double> out(s.lat.size());
  for (std::size_t k = 0; k < out.size(); ++k) {
    if (humidity) {
      const double ph = qdxsample::phase(s.lat[k], s.lon[k], 0);
      const double warm = qdxsample::envelope(s.lat[k]) * std::cos(ph - 0.6);
      out[k] = std::clamp(45.0 + 45.0 * warm + 5.0, 5.0, 100.0);
    } else {
      out[k] = qdxsample::temperature(p, s.lat[k], s.lon[k], 0) - 273.15;
    }
  }
  return out;
}

struct MaskSample : ::testing::Test {
  QdxFixture fx;
  int nx = 0, ny = 0;
  GridStack st{std::size_t{93 * 65 * 12}};
  std::vector<std::int32_t> mask;
  std::vector<float> drawn;
  void SetUp() override {
    ASSERT_EQ(zvtest::open_sample_run(fx, nx, ny), "");
    g_exec_hooks.reset();
    g_exec_display_log.clear();
    reset_group_state();
    FLGST = FlgState{};
    // The contour display's use of the mask: FALSE points are not drawn.
    g_exec_hooks.doqcon = [this](std::span<float> g, int, int, std::span<const std::int32_t> m,
                                 std::string_view, std::string_view, char) {
      drawn.assign(g.begin(), g.end());
      if (MSKSTAT.I1 != 0 || MSKSTAT.I2 != 0) {
        for (std::size_t k = 0; k < drawn.size(); ++k)
          if ((m[k] & 1) == 0) drawn[k] = MISS;
        MSKSTAT.I1 = MSKSTAT.I2 = 0;
      }
    };
  }
  void TearDown() override {
    g_exec_hooks.reset();
    reset_group_state();
  }
  // The line "TEMP 850 <mask text>": the mask text first, then the display.
  void line(const std::string& mask_text) {
    std::string t = mask_text;
    t.resize(555, ' ');
    mask.assign(static_cast<std::size_t>(4 * nx * ny), 0);
    int x = nx, y = ny, status = 0;
    MASKDOIT(t, mask, x, y, status);
    ASSERT_EQ(status, 0);
    Group g({"TEMP", "850"});
    status = 0;
    DOIT(g.items, g.delims, 50, g.items, g.delims, st, nx, ny, {}, mask, status);
    ASSERT_EQ(status, 0);
  }
};

TEST_F(MaskSample, PositiveMaskShowsTheMoistAreaOnly) {
  GRIDHDR.LEVEL = " 850";
  if (zvtest::fetch_field("RELH    ", nx, ny).empty()) GTEST_SKIP() << "no humidity derivation";
  line("POSMASK (RELH 850 GTNE 70)");
  const std::vector<double> rh = sample_field(true, 850);
  GRIDHDR.LEVEL = " 850";
  const std::vector<float> temp = zvtest::fetch_field("TEMP    ", nx, ny);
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

TEST_F(MaskSample, NegativeMaskShowsTheDryArea) {
  GRIDHDR.LEVEL = " 850";
  if (zvtest::fetch_field("RELH    ", nx, ny).empty()) GTEST_SKIP() << "no humidity derivation";
  line("NEGMASK (RELH 850 GTNE 70)");
  const std::vector<double> rh = sample_field(true, 850);
  GRIDHDR.LEVEL = " 850";
  const std::vector<float> temp = zvtest::fetch_field("TEMP    ", nx, ny);
  ASSERT_EQ(drawn.size(), rh.size());
  for (std::size_t k = 0; k < rh.size(); ++k) {
    if (std::fabs(rh[k] - 70.0) < 0.01) continue;
    EXPECT_EQ(drawn[k], rh[k] >= 70.0 ? MISS : temp[k]) << k;
  }
}

// Cold air at 500 hPa (-20 C or colder), and its complement.
TEST_F(MaskSample, MasksOfTheColdAreaAloftAndItsComplement) {
  const std::vector<double> t500 = sample_field(false, 500);
  GRIDHDR.LEVEL = " 850";
  const std::vector<float> temp = zvtest::fetch_field("TEMP    ", nx, ny);
  for (const bool positive : {true, false}) {
    SCOPED_TRACE(positive ? "POSMASK" : "NEGMASK");
    line(std::string(positive ? "POSMASK" : "NEGMASK") + " (TEMP 500 LTNE -20)");
    ASSERT_EQ(drawn.size(), t500.size());
    int inside = 0;
    for (std::size_t k = 0; k < t500.size(); ++k) {
      if (std::fabs(t500[k] + 20.0) < 0.01) continue;  // stored values round at the edge
      const bool cold = t500[k] <= -20.0;
      inside += cold;
      EXPECT_EQ(drawn[k], cold == positive ? temp[k] : MISS) << k;
    }
    EXPECT_GT(inside, 200);
    EXPECT_LT(inside, static_cast<int>(t500.size()) - 200);
  }
}

}  // namespace
