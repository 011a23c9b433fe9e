// Contour intervals, levels and statistics.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "common/cdspknd.h"
#include "common/cfgfil.h"
#include "common/cfgset.h"
#include "common/cntset.h"
#include "common/coltab.h"
#include "common/conint.h"
#include "common/lfallbk.h"
#include "common/lsectmod.h"
#include "common/pltarea.h"
#include "common/runlog.h"
#include "display/contour_device.h"
#include "display/ctour.h"
#include "display/ctourlvl.h"
#include "display/tracer.h"
#include "plot/plot.h"
#include "support/progdir.h"

namespace {

using namespace zv;

struct LogFixture : ::testing::Test {
  zvtest::ProgDir pd;
  void SetUp() override {
    runlog_open(pd.at("ZORVANTIX.LOG"));
    CNTSET = CntSetBlock{};
    CONINT = ConIntBlock{};
    LSECTMOD = LSectModBlock{};
    CDSPKND = 'M';
    reset_contour_device();
    clear_label_boxes();  // every test a picture of its own
  }
  void TearDown() override {
    runlog_close();
    reset_contour_device();
    clear_label_boxes();
  }
  std::string log() { return pd.read_text("ZORVANTIX.LOG"); }
};

// A ramp from lo to hi along x.
std::vector<float> ramp(int nx, int ny, float lo, float hi) {
  std::vector<float> g(static_cast<size_t>(nx) * ny);
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) g[j * nx + i] = lo + (hi - lo) * i / (nx - 1);
  return g;
}

TEST(ContourInterval, AutomaticDigits) {
  struct Case {
    double e, want;
  } cases[] = {{3.4, 4}, {7.0, 5}, {0.23, 0.2}, {1.3, 1}, {2.6, 2}, {13, 10}, {39, 40}, {650, 500}};
  for (const Case& c : cases) {
    const Decade d = interval_decade(c.e, true, false);
    EXPECT_NEAR(d.interval(), c.want, 1e-9) << c.e;
  }
}

TEST(ContourInterval, RequestKeepsDigits) {
  const Decade d = interval_decade(2.5, false, true);
  EXPECT_EQ(d.D, 25);
  EXPECT_NEAR(d.P, 0.1, 1e-12);
  EXPECT_NEAR(interval_decade(0.25, false, true).interval(), 0.25, 1e-9);
  EXPECT_NEAR(interval_decade(7, false, true).interval(), 7, 1e-9);
}

TEST(ContourInterval, ByRange) {
  EXPECT_EQ(interval_by_range(12000), 1000);
  EXPECT_EQ(interval_by_range(7000), 500);
  EXPECT_EQ(interval_by_range(16000), 1500);
  EXPECT_EQ(interval_by_range(50000), 2000);
  EXPECT_EQ(interval_by_range(5000), 0);
  EXPECT_EQ(interval_by_range(100), 0);
}

// Contouring takes its statistics from GDSTAT: point (1,1), -9999, values
// above 1E24 in magnitude and values that are not numbers are left out.
// The decimal scale of the level codes, one routine for the tracer and the
// toolkit levels, which differ in one condition: the tracer scales only for
// ranges below 1, the toolkit levels for every range.  Expected scales by
// hand from the rule: tenfold while the first level (start + step) lies
// strictly between 0 and 1 and the step is below 1, the level times the new
// scale each time; with the fallback field 10 for a step below 1.
TEST(ContourInterval, DecimalScaleOfTracerAndToolkitLevels) {
  struct Case {
    double inc, start, range;
    int fallback;
    double tracer, toolkit;
  };
  const Case cases[] = {
      {0.5, 0.0, 4.0, 0, 1, 10},       // range 1..10, step below 1: only the toolkit scales
      {0.05, 0.0, 0.4, 0, 100, 100},   // range below 1: 0.05 -> 0.5 (x10) -> 50 (x100)
      {0.002, 0.0, 0.03, 0, 100, 100},      // 0.002 -> 0.02 (x10) -> 2 (x100)
      {0.0002, 0.0, 0.003, 0, 1000, 1000},  // 0.0002 -> 0.002 -> 0.2 -> 200 (x1000)
      {5.0, 0.0, 40.0, 0, 1, 1},       // step of 1 or more: no scale
      {0.5, 1.0, 4.0, 0, 1, 1},        // first level 1.5: not below 1
      {0.5, -1.0, 4.0, 0, 1, 1},       // first level -0.5: not above 0
      {0.5, 0.0, 4.0, 1, 10, 10},      // fallback field, step below 1
      {2.0, 0.0, 40.0, 1, 1, 1},       // fallback field, step of 1 or more
  };
  const int keep = LFALLBK;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "inc " << c.inc << " start " << c.start << " range " << c.range
                                    << " fallback " << c.fallback);
    LFALLBK = c.fallback;
    zv::LevelStep ls;
    ls.inc = c.inc;
    ls.start = c.start;
    EXPECT_EQ(zv::decimal_scale(ls, c.range, false), c.tracer);
    EXPECT_EQ(zv::decimal_scale(ls, c.range, true), c.toolkit);
  }
  LFALLBK = keep;
}

TEST_F(LogFixture, ContourStatisticsComeFromGdstat) {
  std::vector<float> g(30);
  for (int k = 0; k < 30; ++k) g[k] = static_cast<float>(k);
  g[0] = 1000.0f;  // point (1,1), counted like the others
  g[7] = -9999.0f;
  g[8] = 2.0E25f;
  g[9] = std::numeric_limits<float>::quiet_NaN();
  g[10] = -std::numeric_limits<float>::infinity();
  const GridStats want = GDSTAT(g.data(), 6, 5, 9.9E31f);
  ASSERT_EQ(want.status, 0);
  EXPECT_EQ(want.vmin, 1.0f);
  EXPECT_EQ(want.vmax, 1000.0f);
  std::vector<int> cod(MAXCLEV);
  std::vector<float> val(MAXCLEV), lab(MAXCLEV);
  float am = 0, ax = 0, ci = 0;
  int nclev = 0, nx = 6, ny = 5;
  CTOURCALC(g.data(), nx, ny, cod.data(), val.data(), lab.data(), am, ax, nclev, ci);
  EXPECT_EQ(am, want.vmin);
  EXPECT_EQ(ax, want.vmax);
  EXPECT_EQ(CNTSET.AMEN, want.mean);
  EXPECT_EQ(CNTSET.SDEV, want.sdev);
  CNTSET = CntSetBlock{};
  ci = 0;
  CTOUR(g.data(), 6, 5, ci);
  EXPECT_EQ(CNTSET.AM, want.vmin);
  EXPECT_EQ(CNTSET.AX, want.vmax);
  // A field of one value gives no levels.
  std::vector<float> c(30, 5.0f);
  nclev = 0;
  ci = 0;
  CTOURCALC(c.data(), nx, ny, cod.data(), val.data(), lab.data(), am, ax, nclev, ci);
  EXPECT_EQ(nclev, 0);
}

// Levels drawn by CTOUR, recovered from the PLOT calls through the level of
// each line: record the first point of each pen-down run, then sample.
struct Recorder {
  int moves = 0, draws = 0;
  std::vector<std::string> rows;
};

TEST_F(LogFixture, CtourConstantFieldLogsAndDrawsNothing) {
  Recorder rec;
  contour_device().plot = [&](float, float, int pen) { (pen == 3 ? rec.moves : rec.draws)++; };
  std::vector<float> g(100, 0.0f);
  float ci = 0;
  CTOUR(g.data(), 10, 10, ci);
  EXPECT_NE(log().find("A CONSTANT CONTOUR VALUE - SKIP CONTOURING"), std::string::npos);
  EXPECT_EQ(rec.draws, 0);
  // Nearly equal values are refused by the statistics.
  std::vector<float> c(100, 5.0f);
  c[50] = 5.0001f;
  CTOUR(c.data(), 10, 10, ci);
  EXPECT_NE(log().find("***** GDSTAT IER = 998 UNABLE TO PLOT CONTOUR..."), std::string::npos);
  EXPECT_EQ(rec.draws, 0);
  // A non-zero constant is a constant field too.
  const std::size_t seen = log().size();
  std::vector<float> k(100, 5.0f);
  CTOUR(k.data(), 10, 10, ci);
  EXPECT_NE(log().find("A CONSTANT CONTOUR VALUE - SKIP CONTOURING", seen), std::string::npos);
  EXPECT_EQ(rec.draws, 0);
}

TEST_F(LogFixture, CtourAlwaysLogsHeaderAndResetsOptions) {
  std::vector<float> g = ramp(20, 10, 0, 100);
  CNTSET.LBLOPT = 12;
  CNTSET.CNUM = 10;
  float ci = 0;
  CTOUR(g.data(), 20, 10, ci);
  EXPECT_NE(log().find(" CTOUR-NC,NR,CI,SZ,VMN,VMX=>20 10"), std::string::npos);
  EXPECT_EQ(CNTSET.LBLOPT, 0);
  EXPECT_EQ(CNTSET.CNUM, 50);  // clamped and stored back
}

// A ring of about 640 crossings (radius 80 on 200 x 200) is longer than one
// traced piece of 500 points: it must still be drawn as one closed line whose
// drawn length is the traced length.
TEST_F(LogFixture, CtourDrawsALongRingAsOneClosedLine) {
  const int nx = 200, ny = 200;
  std::vector<float> g(static_cast<std::size_t>(nx) * ny);
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) g[j * nx + i] = static_cast<float>(std::hypot(i - 99.3, j - 100.1));
  const double R = 80;
  CNTSET.CINT = 1.0E30f;  // no labels: nothing interrupts the line
  LSECTMOD.LSECTON = true;  // the one level R
  LSECTMOD.ISECLVL = static_cast<float>(R);
  contour_device().ctrans = [](float*, float*, int&, int, int) {};  // plot units = grid offsets
  std::vector<std::vector<std::pair<float, float>>> runs;
  contour_device().plot = [&](float x, float y, int pen) {
    if (pen == 3 || runs.empty()) runs.emplace_back();
    runs.back().push_back({x, y});
  };
  float ci = 0;
  CTOUR(g.data(), nx, ny, ci);
  ASSERT_EQ(runs.size(), 1u) << "the ring is drawn in pieces";
  const auto& run = runs[0];
  EXPECT_NEAR(run.front().first, run.back().first, 1e-4);
  EXPECT_NEAR(run.front().second, run.back().second, 1e-4);
  double drawn = 0;
  for (std::size_t k = 1; k < run.size(); ++k)
    drawn += std::hypot(run[k].first - run[k - 1].first, run[k].second - run[k - 1].second);
  const TraceResult tr = trace_level(g.data(), nx, ny, R, 1e-6, 9.9E31f, 500);
  ASSERT_GT(tr.crossed, 600);
  double traced = 0;
  for (const TracedLine& l : tr.lines)
    for (std::size_t k = 1; k < l.x.size(); ++k) traced += std::hypot(l.x[k] - l.x[k - 1], l.y[k] - l.y[k - 1]);
  // smoothing cuts the corners a little; nothing is lost or drawn twice
  EXPECT_NEAR(drawn, traced, 0.005 * traced);
  EXPECT_NEAR(drawn, 2 * 3.14159265 * R, 0.01 * 2 * 3.14159265 * R);
  EXPECT_FALSE(LSECTMOD.LSECTON);
}

// Collects the x positions where lines of a ramp along x are drawn: each
// contour of a ramp is a vertical line, so its x gives its level.
std::vector<float> drawn_levels(std::vector<float>& g, int nx, int ny, float lo, float hi, float& ci) {
  std::vector<float> xs;
  bool in_line = false;
  contour_device().ctrans = [](float* x, float* y, int& n, int, int) {
    (void)x;
    (void)y;
    (void)n;
  };
  contour_device().plot = [&](float x, float, int pen) {
    if (pen == 3) {
      in_line = true;
      xs.push_back(x);
    }
  };
  CTOUR(g.data(), nx, ny, ci);
  // grid x (0-based) to value
  std::vector<float> lv;
  for (float x : xs) lv.push_back(lo + (hi - lo) * x / (nx - 1));
  std::sort(lv.begin(), lv.end());
  lv.erase(std::unique(lv.begin(), lv.end(), [](float a, float b) { return std::fabs(a - b) < 1e-2f * std::max(1.0f, std::fabs(a)); }), lv.end());
  return lv;
}

TEST_F(LogFixture, CtourRange12000DrawsEvery1000) {
  std::vector<float> g = ramp(61, 5, 0, 12000);
  float ci = 0;
  std::vector<float> lv = drawn_levels(g, 61, 5, 0, 12000, ci);
  EXPECT_EQ(ci, 1000);
  EXPECT_EQ(CNTSET.CINT, 1000);
  ASSERT_EQ(lv.size(), 11u);
  for (size_t k = 0; k < lv.size(); ++k) EXPECT_NEAR(lv[k], 1000.0 * (k + 1), 30) << k;
}

TEST_F(LogFixture, CtourMoreLevelsThanCnumResetsButDraws) {
  // Range 100, request 1: 100 levels > CNUM 50, still at most 300.
  std::vector<float> g = ramp(101, 5, 0.5f, 100.5f);
  float ci = 1;
  std::vector<float> lv = drawn_levels(g, 101, 5, 0.5f, 100.5f, ci);
  EXPECT_EQ(ci, 0);                  // the next plot is automatic
  EXPECT_FLOAT_EQ(CNTSET.CINT, 1);   // drawn as requested
  // Every multiple of the requested interval between minimum and maximum.
  ASSERT_EQ(lv.size(), 100u);
  EXPECT_NEAR(lv.front(), 1, 0.05);
  for (size_t k = 1; k < lv.size(); ++k) EXPECT_NEAR(lv[k] - lv[k - 1], 1.0, 0.05);
}

TEST_F(LogFixture, CtourRequestAdjustedDownByTens) {
  std::vector<float> g = ramp(50, 5, 0, 1000);
  float ci = 2;  // 500 levels: x10 -> 20 (50 levels)
  CTOUR(g.data(), 50, 5, ci);
  EXPECT_FLOAT_EQ(ci, 20);
  EXPECT_NE(log().find("REQUESTED CONTOUR INTERVAL ADJUSTED DOWN = "), std::string::npos);
  float big = 0.5f;  // 2000 levels: refused
  CTOUR(g.data(), 50, 5, big);
  EXPECT_NE(log().find("***** CONTOUR LOOP TOO LARGE TO PLOT "), std::string::npos);
}

TEST_F(LogFixture, CtourVmnDrawsOnlyAboveBound) {
  std::vector<float> g = ramp(41, 5, -20, 20);
  CONINT.VMN = 0;
  float ci = 5;
  std::vector<float> lv = drawn_levels(g, 41, 5, -20, 20, ci);
  ASSERT_FALSE(lv.empty());
  EXPECT_GE(lv.front(), -0.5f);
}

TEST_F(LogFixture, CtourSectionModeDrawsOneLevel) {
  std::vector<float> g = ramp(41, 5, 0, 40);
  LSECTMOD.LSECTON = true;
  LSECTMOD.ISECLVL = 17;
  float ci = 0;
  std::vector<float> lv = drawn_levels(g, 41, 5, 0, 40, ci);
  ASSERT_EQ(lv.size(), 1u);
  EXPECT_NEAR(lv[0], 17, 0.3);
  EXPECT_FALSE(LSECTMOD.LSECTON);
}

TEST_F(LogFixture, CtourcalcIntervalsAndLevels) {
  std::vector<int> cod(MAXCLEV);
  std::vector<float> val(MAXCLEV), lab(MAXCLEV);
  float am = 0, ax = 0, ci = 2.5f;
  int nclev = 0;
  std::vector<float> g = ramp(20, 5, 0.1f, 9.6f);  // range 9.5 (< 10)
  int nx = 20, ny = 5;
  CTOURCALC(g.data(), nx, ny, cod.data(), val.data(), lab.data(), am, ax, nclev, ci);
  ASSERT_GE(nclev, 3);
  for (int k = 1; k < nclev; ++k) EXPECT_NEAR(val[k] - val[k - 1], 2.5, 1e-3);
  EXPECT_NE(log().find(" CTOUR-NC,NR,CI,SZ,VMN,VMX=>"), std::string::npos);
  EXPECT_NE(log().find(" CTOUR PLOT "), std::string::npos);

  // Range >= 10: 2.5 steps by 2.5 (not by its nearest whole number).
  std::vector<float> h = ramp(20, 5, 0.1f, 20.1f);
  ci = 2.5f;
  nclev = 0;
  CTOURCALC(h.data(), nx, ny, cod.data(), val.data(), lab.data(), am, ax, nclev, ci);
  ASSERT_GE(nclev, 3);
  EXPECT_NEAR(val[1] - val[0], 2.5, 1e-3);

  // CI 0 on a range of 50000 gives 2000 written back.
  std::vector<float> w = ramp(20, 5, 0, 50000);
  ci = 0;
  nclev = 0;
  CTOURCALC(w.data(), nx, ny, cod.data(), val.data(), lab.data(), am, ax, nclev, ci);
  EXPECT_EQ(ci, 2000);
  EXPECT_EQ(CNTSET.CINT, 2000);
  ASSERT_GE(nclev, 20);
  EXPECT_NEAR(val[1] - val[0], 2000, 1);

  // VMN 0, VMX 100: only levels in 0..100.
  std::vector<float> v = ramp(20, 5, -300, 300);
  CONINT.VMN = 0;
  CONINT.VMX = 100;
  ci = 0;
  nclev = 0;
  CTOURCALC(v.data(), nx, ny, cod.data(), val.data(), lab.data(), am, ax, nclev, ci);
  ASSERT_GT(nclev, 0);
  for (int k = 0; k < nclev; ++k) {
    EXPECT_GE(val[k], 0);
    EXPECT_LE(val[k], 100);
  }

  // Constant field: no levels.
  std::vector<float> c(100, 7.0f);
  nclev = 0;
  CTOURCALC(c.data(), nx, ny, cod.data(), val.data(), lab.data(), am, ax, nclev, ci);
  EXPECT_EQ(nclev, 0);
}

TEST_F(LogFixture, CtourcalcPlotAreaNeverLeftOfArea) {
  contour_device().ctrans = [](float* x, float* y, int& n, int nx, int ny) {
    for (int k = 0; k < n; ++k) {
      x[k] = -0.1f + 1.2f * x[k] / nx;
      y[k] = 0.1f + 0.8f * y[k] / ny;
    }
  };
  std::vector<int> cod(MAXCLEV);
  std::vector<float> val(MAXCLEV), lab(MAXCLEV);
  float am, ax, ci = 0;
  int nclev = 0, nx = 20, ny = 5;
  std::vector<float> g = ramp(20, 5, 0, 100);
  CTOURCALC(g.data(), nx, ny, cod.data(), val.data(), lab.data(), am, ax, nclev, ci);
  EXPECT_EQ(PLTAREA.X1, 0.0f);
  EXPECT_NEAR(PLTAREA.Y1, 0.1f, 1e-6);
  EXPECT_NEAR(PLTAREA.X2, 1.1f - 0.01f, 1e-5);
  EXPECT_NEAR(PLTAREA.Y2, 0.9f - 0.02f, 1e-5);
}

TEST(ContourFilter, ClampKeepsMissing) {
  std::vector<float> g{-5, 0, 5, 9.9E31f};
  CTFLTMINMAX(g.data(), 2, 2, -1, 1, 9.9E31f);
  EXPECT_EQ(g, (std::vector<float>{-1, 0, 1, 9.9E31f}));
  std::vector<float> h{-5, 5};
  CTFLTMINMAX(h.data(), 2, 1, 3, 1, 9.9E31f);  // vlo above vhi: all vhi
  EXPECT_EQ(h, (std::vector<float>{1, 1}));
}

}  // namespace

namespace {

TEST_F(LogFixture, CtourDashedLinesAndIntegerLabels) {
  std::vector<float> g = ramp(60, 30, 0, 100);
  int dlines = 0, draws = 0;
  std::vector<float> labels;
  contour_device().dline = [&](int n, const float*, const float*) { dlines += n >= 2; };
  contour_device().plot = [&](float, float, int pen) { draws += pen == 2; };
  contour_device().pltdig = [&](float, float, float v, float) { labels.push_back(v); };
  zv::COLTAB.ILINPAT = 2;
  float ci = 20;
  CTOUR(g.data(), 60, 30, ci);
  zv::COLTAB.ILINPAT = 0;
  EXPECT_GT(dlines, 4);
  EXPECT_EQ(draws, 0);
  ASSERT_FALSE(labels.empty());
  for (float v : labels) EXPECT_EQ(std::fmod(v, 20.0f), 0.0f) << v;
  // Trace lines with their exact texts.
  zv::g_trace = true;
  CTOUR(g.data(), 60, 30, ci);
  zv::g_trace = false;
  EXPECT_NE(log().find(" CTOUR start \n"), std::string::npos);
  EXPECT_NE(log().find(" CTOUR end\n"), std::string::npos);
}

// Real-number labels are written in the automatic format of the string
// utilities: two decimals for ordinary values ("5640.00").
TEST_F(LogFixture, CtourRealLabelsUseTheAutomaticFormat) {
  const CfgFilBlock saved_fil = CFGFIL;
  const int saved_flag = CFGSET.IZORVCONTFLAG;
  CFGSET.IZORVCONTFLAG = 0;
  CFGFIL.LCNTFLT = true;
  struct Case {
    float lo, hi, cint;
    std::size_t size;
  } cases[] = {{5600, 5700, 20, 7}};
  for (const auto& c : cases) {
    std::vector<std::string> texts;
    contour_device().dtext = [&](float, float, std::string_view t) { texts.emplace_back(t); };
    std::vector<float> g = ramp(40, 30, c.lo, c.hi);
    CNTSET.CINT = c.cint;
    float ci = 0;
    CTOUR(g.data(), 40, 30, ci);
    ASSERT_FALSE(texts.empty()) << c.lo;
    for (const auto& t : texts) {
      EXPECT_EQ(t.size(), c.size) << t;
      EXPECT_EQ(t.substr(t.size() - 3), ".00") << t;
    }
  }
  CFGFIL = saved_fil;
  CFGSET.IZORVCONTFLAG = saved_flag;
}

// Pen runs (a pen-3 move starts a run) of the lines CTOUR draws, in plot
// units; with the default device plot units are grid offsets scaled by CTRANS.
struct Runs {
  std::vector<std::vector<std::pair<float, float>>> runs;
  void install() {
    contour_device().plot = [this](float x, float y, int pen) {
      if (pen == 3 || runs.empty()) runs.emplace_back();
      runs.back().push_back({x, y});
    };
  }
};

// A cone 10 x r contoured every 10 (levels equal to grid values on the axes
// and at the (3,4) points): every ring is drawn as one closed run.
TEST_F(LogFixture, CtourRingsThroughGridValuesAreWhole) {
  const int nx = 41, ny = 41;
  std::vector<float> g(static_cast<std::size_t>(nx) * ny);
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i)
      g[j * nx + i] = static_cast<float>(std::round(10 * std::hypot(i - 20.0, j - 20.0) * 1000) / 1000);
  CNTSET.CINT = 1.0E30f;  // no labels
  contour_device().ctrans = [](float*, float*, int&, int, int) {};
  Runs r;
  r.install();
  float ci = 10;
  CTOUR(g.data(), nx, ny, ci);
  // Rings of radius 1..19 lie inside the grid; 20 and above reach the border.
  int closed = 0;
  for (const auto& run : r.runs) {
    ASSERT_GE(run.size(), 2u);
    const double r0 = std::hypot(run.front().first - 20, run.front().second - 20);
    if (r0 > 19.5) continue;
    EXPECT_NEAR(run.front().first, run.back().first, 1e-4) << "ring " << r0 << " is open";
    EXPECT_NEAR(run.front().second, run.back().second, 1e-4) << "ring " << r0 << " is open";
    ++closed;
  }
  EXPECT_EQ(closed, 19);
}

// Labels sit centred on their lines, and each line is blank for the length
// of its label only: on a horizontal line the gap is the label's width, on
// a vertical one its height (plus a quarter character on each side).
TEST_F(LogFixture, CtourLabelGapIsTheLabelCentredOnTheLine) {
  struct Case {
    bool along_x;  // values rise along x: vertical lines
  } cases[] = {{false}, {true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.along_x ? "vertical lines" : "horizontal lines");
    const int nx = 200, ny = 200;
    std::vector<float> g(static_cast<std::size_t>(nx) * ny);
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) g[j * nx + i] = 2.0f * static_cast<float>(c.along_x ? i : j);
    CNTSET = CntSetBlock{};
    Runs r;
    r.install();
    struct Label {
      float x, y, v;
    };
    std::vector<Label> labels;
    contour_device().pltdig = [&](float x, float y, float v, float) { labels.push_back({x, y, v}); };
    float ci = 40;
    CTOUR(g.data(), nx, ny, ci);
    ASSERT_FALSE(labels.empty());
    // The default device: 1000 pixels per plot unit; stroked digits of size
    // 0.01 advance 10 pixels, are 6 wide and 22 high.
    for (const Label& l : labels) {
      const int nch = l.v >= 100 ? 3 : (l.v >= 10 ? 2 : 1);
      const float tw = ((nch - 1) * 10 + 6) / 1000.0f, th = 22 / 1000.0f, pad = 0.0025f;
      const float cx = l.x + tw / 2, cy = l.y + th / 2;
      // The line of this label (the default CTRANS puts grid offsets 0..n-1
      // onto 0.05..0.95).
      const float line = 0.05f + 0.9f * (l.v / 2) / (nx - 1);
      EXPECT_NEAR(c.along_x ? cx : cy, line, 0.002f) << "label " << l.v << " is off its line";
      // The gap: the run ending next to the label and the one starting next to it.
      const float want = c.along_x ? th + 2 * pad : tw + 2 * pad;
      bool found = false;
      for (std::size_t k = 0; k + 1 < r.runs.size(); ++k) {
        const auto a = r.runs[k].back(), b = r.runs[k + 1].front();
        const float gap = std::hypot(b.first - a.first, b.second - a.second);
        const float mx = 0.5f * (a.first + b.first), my = 0.5f * (a.second + b.second);
        if (std::fabs(mx - cx) < 0.01f && std::fabs(my - cy) < 0.01f) {
          found = true;
          EXPECT_NEAR(gap, want, 0.0005f) << "label " << l.v;
        }
      }
      EXPECT_TRUE(found) << "no gap at label " << l.v;
    }
  }
}

// Tight rings (one grid length, about 9 pixels, apart: closer than a label
// is long) labelled near the same bearing: the labels that are drawn keep
// at least one character's width (the 10-pixel advance of the stroked
// digits) clear of each other across or up, so that "8", "9", "10" never
// read as "8910"; each still sits on its own ring.
TEST_F(LogFixture, CtourLabelsOfNeighbouringLinesKeepACharacterApart) {
  struct Case {
    float cx, cy;  // the centre of the rings (grid offsets)
  } cases[] = {{50, 50}, {30, 60}, {71.5f, 40.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.cx) + "," + std::to_string(c.cy));
    clear_label_boxes();
    CNTSET = CntSetBlock{};
    const int nx = 100, ny = 100;
    std::vector<float> g(static_cast<std::size_t>(nx) * ny);
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) g[j * nx + i] = std::hypot(i - c.cx, 0.8f * (j - c.cy));
    struct Label {
      float x1, y1, x2, y2, v;
    };
    std::vector<Label> labels;
    // The default device: 1000 pixels per plot unit; stroked digits of size
    // 0.01 advance 10 pixels, are 6 wide and 22 high.
    contour_device().pltdig = [&](float x, float y, float v, float) {
      const int nch = v >= 100 ? 3 : (v >= 10 ? 2 : 1);
      labels.push_back({x, y, x + ((nch - 1) * 10 + 6) / 1000.0f, y + 22 / 1000.0f, v});
    };
    float ci = 1;
    CTOUR(g.data(), nx, ny, ci);
    ASSERT_GE(labels.size(), 8u);
    const float apart = 10 / 1000.0f - 1.0E-5f;
    for (std::size_t a = 0; a < labels.size(); ++a) {
      const Label& l = labels[a];
      // On its ring: the centre of the label at the ring's distance (the
      // default CTRANS puts grid offsets 0..n-1 onto 0.05..0.95).
      const float gx = (0.5f * (l.x1 + l.x2) - 0.05f) / 0.9f * (nx - 1);
      const float gy = (0.5f * (l.y1 + l.y2) - 0.05f) / 0.9f * (ny - 1);
      EXPECT_NEAR(std::hypot(gx - c.cx, 0.8f * (gy - c.cy)), l.v, 0.6f) << "label " << l.v;
      for (std::size_t b = a + 1; b < labels.size(); ++b) {
        const Label& m = labels[b];
        const float across = std::max(m.x1 - l.x2, l.x1 - m.x2), up = std::max(m.y1 - l.y2, l.y1 - m.y2);
        EXPECT_TRUE(across >= apart || up >= apart)
            << "labels " << l.v << " and " << m.v << " are " << across * 1000 << " pixels apart across, " << up * 1000
            << " up";
      }
    }
  }
}

// A field of a small range labels its lines with their level values, not
// with the scaled level codes ("38.63", not "38630").
TEST_F(LogFixture, CtourSmallRangeLabelsStateTheLevel) {
  struct Case {
    float lo, hi;
  } cases[] = {{38.57f, 38.63f}, {0.0f, 0.4f}, {1.0f, 4.0f}, {0.002f, 0.009f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lo);
    CNTSET = CntSetBlock{};
    clear_label_boxes();  // each case a picture of its own
    std::vector<std::string> texts;
    std::vector<float> ints;
    contour_device().dtext = [&](float, float, std::string_view t) { texts.emplace_back(t); };
    contour_device().pltdig = [&](float, float, float v, float) { ints.push_back(v); };
    std::vector<float> g = ramp(50, 30, c.lo, c.hi);
    float ci = 0;
    CTOUR(g.data(), 50, 30, ci);
    EXPECT_TRUE(ints.empty());
    ASSERT_FALSE(texts.empty());
    for (const std::string& t : texts) {
      EXPECT_NE(t, "0");  // a small level is not rounded away
      const double v = std::stod(t);
      EXPECT_GE(v, c.lo) << t;
      EXPECT_LE(v, c.hi) << t;
    }
  }
}

// Ramps of large magnitude and ramps that start below zero: every level is a
// whole multiple of the interval, whether listed for the toolkit modes or
// drawn by the tracer, and the labels of the negative levels state them.
struct RampCase {
  float lo, hi;
  double interval, first;
  int count;
};
const RampCase kRampCases[] = {
    {-4.28E7f, 1.04E7f, 5.0E6, -4.0E7, 11},  // automatic 5E6: -4E7 .. 1E7
    {-15000.0f, 5000.0f, 2000, -14000, 10},  // by range 2000: -14000 .. 4000
    {-2.6E5f, 1.3E5f, 50000, -250000, 8},    // automatic 5E4: -250000 .. 100000
};

TEST_F(LogFixture, CtourcalcLevelsOfLargeAndNegativeRampsAreMultiples) {
  for (const RampCase& c : kRampCases) {
    SCOPED_TRACE(testing::Message() << "ramp " << c.lo << " .. " << c.hi);
    std::vector<int> cod(MAXCLEV);
    std::vector<float> val(MAXCLEV), lab(MAXCLEV);
    float am = 0, ax = 0, ci = 0;
    int nclev = 0, nx = 107, ny = 5;
    std::vector<float> g = ramp(nx, ny, c.lo, c.hi);
    CTOURCALC(g.data(), nx, ny, cod.data(), val.data(), lab.data(), am, ax, nclev, ci);
    EXPECT_EQ(CNTSET.CINT, static_cast<float>(c.interval));
    ASSERT_EQ(nclev, c.count);
    for (int k = 0; k < nclev; ++k) {
      const double want = c.first + k * c.interval;
      EXPECT_EQ(val[k], static_cast<float>(want)) << k;
      if (want <= 0) {
        EXPECT_EQ(lab[k], static_cast<float>(want)) << k;
      }
    }
  }
}

// An interval that is not whole (a tenth of the range) steps by its nearest
// whole number; the first level is FIRST to within the rounding, below zero
// as above it.
TEST(ContourInterval, FirstLevelOfAFractionalIntervalIsFirst) {
  const double interval = 1500.37, range = 15003.7;
  for (const double first : {-3000.74, -1500.37, 1000.0, 3000.74}) {
    SCOPED_TRACE(testing::Message() << "first " << first);
    const LevelStep ls = level_step(interval, first, range);
    EXPECT_EQ(ls.inc, 1500);
    EXPECT_NEAR(ls.start + ls.inc, first, 1.0);
  }
}

TEST_F(LogFixture, CtourDrawsLargeAndNegativeRampsAtMultiples) {
  for (const RampCase& c : kRampCases) {
    SCOPED_TRACE(testing::Message() << "ramp " << c.lo << " .. " << c.hi);
    const int nx = 107;
    std::vector<float> g = ramp(nx, 5, c.lo, c.hi);
    float ci = 0;
    std::vector<float> lv = drawn_levels(g, nx, 5, c.lo, c.hi, ci);
    ASSERT_EQ(lv.size(), static_cast<std::size_t>(c.count));
    // a level off by a thousandth of the interval is a wrong level
    for (std::size_t k = 0; k < lv.size(); ++k)
      EXPECT_NEAR(lv[k], c.first + k * c.interval, 2.0E-4 * c.interval) << k;
  }
}

}  // namespace

namespace {

// The levels the tracer draws on a ramp along x: every contour of such a
// ramp is a vertical line, the lines of one level share their x.
std::vector<double> ramp_levels_drawn(float lo, float hi, float& ci) {
  const int nx = 201, ny = 5;
  std::vector<float> g = ramp(nx, ny, lo, hi);
  std::vector<float> xs;
  contour_device().ctrans = [](float*, float*, int&, int, int) {};
  contour_device().plot = [&](float x, float, int pen) {
    if (pen == 3) xs.push_back(x);
  };
  CTOUR(g.data(), nx, ny, ci);
  std::sort(xs.begin(), xs.end());
  std::vector<double> lv;
  float prev = -1e9f;
  for (float x : xs) {
    if (x - prev > 0.5f) lv.push_back(lo + (static_cast<double>(hi) - lo) * x / (nx - 1));
    prev = x;
  }
  return lv;
}

// Every level between the minimum and the maximum at the interval is drawn,
// for fields of any size, below zero as above it: levels less than one unit
// apart each keep their own line (omega at 0.1 Pa/s, tendencies of 1E-5).
TEST_F(LogFixture, CtourDrawsEveryLevelBetweenMinimumAndMaximum) {
  struct Case {
    float lo, hi, ci;  // ci 0: automatic
    double interval;   // the interval of the levels (by hand: 0.13 of the range, digit 1, 2, 4 or 5)
  } cases[] = {
      {0.0f, 1.0E-6f, 0, 1.0E-7},           {-3.3E-6f, -2.0E-7f, 0, 4.0E-7},
      {-2.3E-4f, 1.9E-4f, 0, 5.0E-5},       {0.011f, 0.058f, 0, 0.005},
      {-0.53f, 0.53f, 0.1f, 0.1},           {0.1f, 4.7f, 0, 0.5},
      {2.05f, 3.95f, 0.1f, 0.1},            {-3.7f, -1.3f, 0, 0.4},
      {-4.35f, -0.15f, 0.25f, 0.25},        {7.3f, 14.1f, 0, 0.5},
      {10.2f, 19.7f, 0.5f, 0.5},            {271.0f, 321.0f, 2.5f, 2.5},
      {5000.0f, 5800.0f, 0, 100},           {-15000.0f, 5000.0f, 0, 2000},
      {0.0f, 1.0E7f, 0, 1.0E6},             {-1.0E7f, -1.5E6f, 0, 1.0E6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "ramp " << c.lo << " .. " << c.hi << " ci " << c.ci);
    CNTSET = CntSetBlock{};
    clear_label_boxes();
    std::vector<double> want;
    for (long long k = static_cast<long long>(std::floor(c.lo / c.interval)) - 1;; ++k) {
      const double v = k * c.interval;
      if (v >= c.hi) break;
      if (v > c.lo) want.push_back(v);
    }
    float ci = c.ci;
    const std::vector<double> got = ramp_levels_drawn(c.lo, c.hi, ci);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], want[k], 0.02 * c.interval) << k;
  }
}

}  // namespace

namespace {

// A grid laid on the picture from (x0, y0) to (x1, y1) (plot units): its
// lines may run past the picture's edges.
void lay_grid(float x0, float y0, float x1, float y1) {
  const auto lay = [=](float* x, float* y, int& n, int nx, int ny) {
    for (int i = 0; i < n; ++i) {
      x[i] = x0 + (x1 - x0) * x[i] / static_cast<float>(nx - 1);
      y[i] = y0 + (y1 - y0) * y[i] / static_cast<float>(ny - 1);
    }
  };
  contour_device().ctrans = lay;
  contour_device().ctrans1 = lay;
}

}  // namespace

// Lines that run past an edge of the picture, their labels' places beyond
// it: each label that is drawn lies whole on the picture (inside its edges
// and above the colour bar along its bottom), moved along its line to where
// it does, or is left out where the line offers no such place (a line along
// the bottom edge, under the bar).  Labels stay on their lines.
TEST_F(LogFixture, CtourLabelsLieWholeOnThePicture) {
  struct Case {
    const char* what;
    bool rise_along_x;         // values rise along x: vertical lines
    float x0, y0, x1, y1;      // where the grid lies
    int labelled;              // levels 10 to 50 that keep a label
  } cases[] = {
      {"lines running out past the left edge", false, -2.5f, 0.05f, 1.0f, 0.95f, 5},
      {"lines running out past the right edge", false, 0.0f, 0.05f, 3.5f, 0.95f, 5},
      {"lines running out past the top", true, 0.05f, 0.0f, 0.95f, 3.5f, 5},
      {"lines running out past the bottom", true, 0.05f, -2.5f, 0.95f, 1.0f, 5},
      // Level 10 on the bar (y 0.0034), level 20 a text height above it.
      {"lines along the bottom edge", false, 0.05f, -0.2f, 0.95f, 1.0f, 4},
  };
  const int nx = 60, ny = 60;
  // The default device: 1000 pixels per plot unit, a window 600 pixels
  // high (a colour bar of 4 rows); stroked digits of size 0.01 advance 10
  // pixels, are 6 wide and 22 high.
  const float bar = 4.0f / 600.0f, eps = 1.0e-5f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset_contour_device();
    clear_label_boxes();
    CNTSET = CntSetBlock{};
    lay_grid(c.x0, c.y0, c.x1, c.y1);
    std::vector<float> g(static_cast<std::size_t>(nx) * ny);
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) g[j * nx + i] = static_cast<float>(c.rise_along_x ? i : j);
    struct Label {
      float x1, y1, x2, y2, v;
    };
    std::vector<Label> labels;
    contour_device().pltdig = [&](float x, float y, float v, float) {
      labels.push_back({x, y, x + 16 / 1000.0f, y + 22 / 1000.0f, v});
    };
    float ci = 10;
    CTOUR(g.data(), nx, ny, ci);
    std::vector<float> levels;
    for (const Label& l : labels) {
      EXPECT_GE(l.x1, -eps) << "label " << l.v;
      EXPECT_LE(l.x2, 1 + eps) << "label " << l.v;
      EXPECT_GE(l.y1, bar - eps) << "label " << l.v;
      EXPECT_LE(l.y2, 1 + eps) << "label " << l.v;
      // On its line: the label's centre where the level lies across the lines.
      const float across = c.rise_along_x ? 0.5f * (l.x1 + l.x2) : 0.5f * (l.y1 + l.y2);
      const float lo = c.rise_along_x ? c.x0 : c.y0, hi = c.rise_along_x ? c.x1 : c.y1;
      EXPECT_NEAR(across, lo + (hi - lo) * l.v / (nx - 1), 0.003f) << "label " << l.v << " is off its line";
      if (std::find(levels.begin(), levels.end(), l.v) == levels.end()) levels.push_back(l.v);
    }
    std::sort(levels.begin(), levels.end());
    EXPECT_EQ(static_cast<int>(std::count_if(levels.begin(), levels.end(), [](float v) { return v >= 10 && v <= 50; })),
              c.labelled);
  }
}
