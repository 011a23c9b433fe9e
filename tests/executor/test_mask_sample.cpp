// Masked lines on the sample model run: the 850 hPa temperature shown only
// where the air at 500 hPa is -20 C or colder, or only where it is not,
// recomputed from the sample writer's formulas.  The humidity masks need the
// moisture derivation of the diagnostics layer: tests/shell/test_mask_diagnostics.cpp.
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
#include "support/exec_recorder.h"

using namespace zv;
using zvtest::QdxFixture;

namespace {

constexpr float MISS = 9.9E31f;

// Temperature (Celsius) of the sample run at pressure p, hour 0, as the
// sample writer computes it.
std::vector<double> sample_temperature(double p) {
  qdxsample::Sample s;
  qdxsample::lambert_211(s.lat, s.lon);
  std::vector<double> out(s.lat.size());
  for (std::size_t k = 0; k < out.size(); ++k) out[k] = qdxsample::temperature(p, s.lat[k], s.lon[k], 0) - 273.15;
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

// Cold air at 500 hPa (-20 C or colder), and its complement.
TEST_F(MaskSample, MasksOfTheColdAreaAloftAndItsComplement) {
  const std::vector<double> t500 = sample_temperature(500);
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
