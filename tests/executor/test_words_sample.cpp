// Constant operands, stepping words and the level and time operators on the
// sample model run, checked against the fields fetched directly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/cmdstate.h"
#include "common/conint.h"
#include "common/datafile.h"
#include "common/gridhdr.h"
#include "common/hooks_exec.h"
#include "common/lvltim.h"
#include "common/mapwin.h"
#include "data/fixture.h"
#include "data/getlvl.h"
#include "data/grdopn.h"
#include "data/levels.h"
#include "executor/doit.h"
#include "executor/flgset.h"
#include "sample_run.h"
#include "tools/qdxsample.h"
#include "support/exec_recorder.h"

using namespace zv;
using zvtest::QdxFixture;

namespace {

// Each test puts a command group through run() and reads the outcome from global state: the grid
// in g_exec_display_log through shown(), the contour bounds in lo_hi, and the level, layer and
// hour in GRIDHDR. The expected values come from fetch(), which calls GRDGET directly, so the
// evaluator is compared with plain arithmetic on the same fields. SetUp puts back level 850 and
// hour 0, because the groups change them.
struct SampleWords : ::testing::Test {
  QdxFixture fx;
  int nx = 0, ny = 0;
  GridStack st{std::size_t{93 * 65 * 12}};
  std::vector<float> lo_hi;  // CONINT at the contour display
  void SetUp() override {
    ASSERT_EQ(zvtest::open_sample_run(fx, nx, ny), "");
    g_exec_hooks.reset();
    g_exec_display_log.clear();
    // The hook in place after the reset is copied first; calling g_exec_hooks.doqcon from inside
    // the new lambda would call the lambda itself. CONINT has to be read during the display, since
    // the group's bounds are gone once run() returns.
    auto record = g_exec_hooks.doqcon;
    g_exec_hooks.doqcon = [this, record](std::span<float> g, int x, int y,
                                         std::span<const std::int32_t> m, std::string_view o,
                                         std::string_view e, char k, const SectionAxis& a) {
      lo_hi = {CONINT.VMN, CONINT.VMX};
      return record(g, x, y, m, o, e, k, a);
    };
    FLGST = FlgState{};
    GRIDHDR.LEVEL = " 850";
    GRIDHDR.FHR = 0;
  }
  int run(const std::vector<std::string>& words) { return zvtest::run_words(st, nx, ny, words); }
  // GRDGET is given no level or hour, so both are set in GRIDHDR for the call and put back
  // afterwards, even when the fetch fails. Without that, a reference fetch would move the level or
  // hour the next group starts from. The buffer has room for three planes and is cut to one.
  std::vector<float> fetch(const char* name, const char* level, int hour) {
    const Name4 keep_level = GRIDHDR.LEVEL;
    const std::int16_t keep_hour = GRIDHDR.FHR;
    GRIDHDR.LEVEL = level;
    GRIDHDR.FHR = static_cast<std::int16_t>(hour);
    std::vector<float> g(static_cast<std::size_t>(3 * nx * ny));
    Chars<10> nm(name);
    int x = nx, y = ny, s = 0;
    GRDGET(nm, g.data(), x, y, s);
    EXPECT_EQ(s, 0) << name;
    g.resize(static_cast<std::size_t>(nx * ny));
    GRIDHDR.LEVEL = keep_level;
    GRIDHDR.FHR = keep_hour;
    return g;
  }
  // Answers the first contour grid in the log, so a test that displays twice must clear the log in
  // between. The reference points into the log entry and is good only until the log is cleared.
  // With no display the test is marked failed but goes on with an empty grid.
  const std::vector<float>& shown() {
    static const std::vector<float> none;
    for (const auto& r : g_exec_display_log)
      if (r.what == "DOQCON") return r.grid;
    ADD_FAILURE() << "no contour display";
    return none;
  }
};

TEST_F(SampleWords, AddedConstantIsExact) {
  const auto temp = fetch("TEMP", " 850", 0);
  ASSERT_EQ(run({"SADC", "5", "TEMP"}), 0);
  const auto& g = shown();
  ASSERT_EQ(g.size(), temp.size());
  for (std::size_t k = 0; k < g.size(); ++k) ASSERT_EQ(g[k], temp[k] + 5.0f) << k;
  // Celsius, as the field fetch delivers temperatures.
  EXPECT_LT(*std::max_element(temp.begin(), temp.end()), 60.0f);
}

TEST_F(SampleWords, BoundsHoldForTheGroupOnly) {
  ASSERT_EQ(run({"GTLT", "0", "100", "TEMP"}), 0);
  EXPECT_EQ(lo_hi, (std::vector<float>{0.0f, 100.0f}));
  EXPECT_EQ(CONINT.VMN, -9.0E31f);
  EXPECT_EQ(CONINT.VMX, 9.0E31f);
  // GTLT passes 0 and 100 on unchanged, but GRTN 5 gives a lower bound of 5.00001, so a value of
  // exactly 5 falls below it.
  ASSERT_EQ(run({"GRTN", "5", "TEMP"}), 0);
  EXPECT_EQ(lo_hi[0], 5.00001f);
}

TEST_F(SampleWords, ArithmeticRefusals) {
  struct Case {
    std::vector<std::string> words;
    std::string message;
  };
  const Case cases[] = {
      {{"VSBC", "3", "TEMP"}, ""},
      {{"SDVC", "0", "TEMP"}, "S/VDVC - DIVISION BY ZERO"},
      {{"SADC", "X", "TEMP"}, "SADC - CONSTANT X IS NOT A NUMBER"},
  };
  for (const Case& c : cases) {
    // Without this the message or display of an earlier case would be counted for the next one.
    // VSBC is refused with the same status 11 but leaves no text.
    g_exec_display_log.clear();
    EXPECT_EQ(run(c.words), 11) << c.words[0];
    std::string msg;
    for (const auto& r : g_exec_display_log)
      if (r.what == "WTQDXMSG") msg = r.text;
    EXPECT_EQ(msg, c.message) << c.words[0];
    for (const auto& r : g_exec_display_log) EXPECT_NE(r.what, "DOQCON");
  }
}

TEST_F(SampleWords, PromptedDivisor) {
  g_exec_hooks.getcommand = [](std::string& text, int& s) {
    text = "-2";
    s = 0;
  };
  const auto temp = fetch("TEMP", " 850", 0);
  ASSERT_EQ(run({"SDVC", "TEMP"}), 0);
  const auto& g = shown();
  for (std::size_t k = 0; k < g.size(); ++k) ASSERT_EQ(g[k], temp[k] / -2.0f) << k;
}

TEST_F(SampleWords, DistanceZeroAtThePoint) {
  const auto lat = fetch("ALAT", " SFC", 0);
  const auto lon = fetch("ALON", " SFC", 0);
  ASSERT_EQ(run({"DIST", "40.75", "-105.25"}), 0);
  const auto& g = shown();
  ASSERT_EQ(g.size(), lat.size());
  // Independent flat-earth distance of every point (111111.11 m a degree).
  std::size_t nearest = 0;
  double best = 1e30;
  for (std::size_t k = 0; k < g.size(); ++k) {
    // The cosine is taken at the mean of the two latitudes: their sum times pi/360 is half the sum
    // in radians. A point one degree due north has dx = 0, dy = 1 and d = 111111.11 m.
    const double dx = (lon[k] + 105.25) * std::cos((40.75 + lat[k]) * M_PI / 360.0);
    const double dy = lat[k] - 40.75;
    const double d = std::sqrt(dx * dx + dy * dy) * 111111.11;
    // The 1 m term keeps the tolerance from vanishing near the point; at 1000 km the allowance is
    // 101 m.
    ASSERT_NEAR(g[k], d, 1e-4 * d + 1.0) << k;
    if (d < best) best = d, nearest = k;
  }
  // The smallest distance lies at the grid point nearest 40.75N 105.25W,
  // within half a diagonal of the 81 km mesh.
  EXPECT_EQ(std::min_element(g.begin(), g.end()) - g.begin(), static_cast<std::ptrdiff_t>(nearest));
  EXPECT_LT(best, 0.75 * 81270.5);
}

TEST_F(SampleWords, TimeDifference) {
  GRIDHDR.FHRS[0] = 6;
  GRIDHDR.FHRS[1] = 12;
  const auto t1 = fetch("TEMP", " 850", 6);
  const auto t2 = fetch("TEMP", " 850", 12);
  ASSERT_EQ(run({"TMDF", "TEMP"}), 0);
  // The group is rewritten with the second hour first, so the result is hour 12 minus hour 6.
  EXPECT_EQ(CMDSAV.trimmed(), "TMDF TEMP FHR2 TEMP FHR1");
  const auto& g = shown();
  for (std::size_t k = 0; k < g.size(); ++k) ASSERT_EQ(g[k], t2[k] - t1[k]) << k;
}

TEST_F(SampleWords, LayerDifference) {
  GRIDHDR.LAYER[0] = " 850";
  GRIDHDR.LAYER[1] = " 500";
  const auto t1 = fetch("TEMP", " 850", 0);
  const auto t2 = fetch("TEMP", " 500", 0);
  ASSERT_EQ(run({"LYDF", "TEMP"}), 0);
  const auto& g = shown();
  for (std::size_t k = 0; k < g.size(); ++k) ASSERT_EQ(g[k], t2[k] - t1[k]) << k;
}

TEST_F(SampleWords, SteppingWordsAsItemOne) {
  // The level list as the stepping routine orders it.
  Name4 want2(" 850"), want1(" 850");
  int res = 0;
  SETLVL('+', 2, want2, res);
  SETLVL('+', 1, want1, res);
  // Guards the checks below: if SETLVL had not moved, an LV+2 that did nothing would pass.
  ASSERT_NE(want2.view(), " 850");
  ASSERT_EQ(run({"LV+2"}), 0);
  EXPECT_EQ(GRIDHDR.LEVEL.view(), want2.view());
  EXPECT_EQ(LVLTIM.LVLCUR.view(), want2.view());
  EXPECT_TRUE(g_exec_display_log.empty());

  GRIDHDR.LEVEL = " 850";
  // The layer straddles the current level: from 850 its first bound is one '-' step away and its
  // second one '+' step. LY-1 below gives the same pair.
  ASSERT_EQ(run({"LY+1"}), 0);
  Name4 below(" 850");
  SETLVL('-', 1, below, res);
  EXPECT_EQ(GRIDHDR.LAYER[0].view(), below.view());
  EXPECT_EQ(GRIDHDR.LAYER[1].view(), want1.view());
  // Inside a group the layer words give the same layer.
  GRIDHDR.LAYER[0] = GRIDHDR.LAYER[1] = "    ";
  ASSERT_EQ(run({"TEMP", "LY-1"}), 0);
  EXPECT_EQ(GRIDHDR.LAYER[0].view(), below.view());
  EXPECT_EQ(GRIDHDR.LAYER[1].view(), want1.view());

  ASSERT_EQ(run({"FH+1"}), 0);
  // One step is the sample's next forecast hour, from 0 to 6, not one hour.
  EXPECT_EQ(GRIDHDR.FHR, 6);
  EXPECT_EQ(IFHRCUR, 6);
}

TEST_F(SampleWords, LevelAtGroupStart) {
  const auto t850 = fetch("TEMP", " 850", 0);
  // Words after a field act before it is fetched, the last one first: LV+1 leaves 850, LVL0
  // returns to the level the group started at, and TEMP is then read there.
  ASSERT_EQ(run({"TEMP", "LVL0", "LV+1"}), 0);
  EXPECT_EQ(GRIDHDR.LEVEL.view(), " 850");
  EXPECT_EQ(shown(), t850);
}

TEST_F(SampleWords, HourIsTheForecastHour) {
  GRIDHDR.FHR = 12;
  ASSERT_EQ(run({"SMLC", "1", "HOUR"}), 0);
  const auto& g = shown();
  for (std::size_t k = 1; k < g.size(); ++k) ASSERT_EQ(g[k], 12.0f) << k;
}

}  // namespace
