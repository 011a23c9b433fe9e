// Streamlines on analytic fields: uniform flow, solid-body rotation, a sink,
// calm points; the arrowhead rules; the point list against a plain scan.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "common/cfgset.h"
#include "common/cmdstate.h"
#include "common/gridhdr.h"
#include "common/mapwin.h"
#include "common/runlog.h"
#include "display/contour_device.h"
#include "display/doqcon.h"
#include "display/strmln.h"
#include "display/vector.h"
#include "support/progdir.h"

namespace {

using namespace zv;

struct StrmlnFixture : ::testing::Test {
  zvtest::ProgDir pd;
  int plots = 0;
  void SetUp() override {
    runlog_open(pd.at("ZORVANTIX.LOG"));
    // No window or overlay of a file another test opened: the vector
    // display places its window by them.
    GRIDHDR = GridHdrBlock{};
    MSKSTAT = {};
    LOVRLYW[0] = LOVRLYW[1] = 0;
    ICTRMODE = 0;
    reset_contour_device();
    contour_device().plot = [this](float, float, int) { ++plots; };
    strmln_reset_own();
    strmln_record(true);
    settings(2.0f, 3.0f, 0.5f, 1.0f, 0.5f, 0.5f);
  }
  void TearDown() override {
    strmln_record(false);
    reset_contour_device();
    CFGSET.STRMSET[0] = CFGSET.STRMSET[1] = CFGSET.STRMSET[2] = 0;
    CFGSET.STRMSET[3] = CFGSET.STRMSET[4] = CFGSET.STRMSET[5] = 0;
  }
  static void settings(float thin, float athin, float cstop, float dispc, float displ, float arowl) {
    float* s = CFGSET.STRMSET;
    s[0] = thin;
    s[1] = athin;
    s[2] = cstop;
    s[3] = dispc;
    s[4] = displ;
    s[5] = arowl;
  }
  // Field from f(x, y) -> (u, v) at 1-based grid points.
  static void field(int nx, int ny, const std::function<std::pair<float, float>(float, float)>& f,
                    std::vector<float>& u, std::vector<float>& v) {
    u.assign(static_cast<std::size_t>(nx * ny), 0);
    v.assign(static_cast<std::size_t>(nx * ny), 0);
    for (int j = 1; j <= ny; ++j)
      for (int i = 1; i <= nx; ++i) {
        const auto [a, b] = f(static_cast<float>(i), static_cast<float>(j));
        u[static_cast<std::size_t>((j - 1) * nx + i - 1)] = a;
        v[static_cast<std::size_t>((j - 1) * nx + i - 1)] = b;
      }
  }
  // One whole streamline per seed: the backward points reversed, then the
  // forward points.
  static std::vector<std::vector<StrmlnPoint>> whole_lines() {
    const StrmlnReport& r = strmln_report();
    std::vector<std::vector<StrmlnPoint>> out;
    for (std::size_t k = 0; k + 1 < r.lines.size(); k += 2) {
      std::vector<StrmlnPoint> l(r.lines[k + 1].rbegin(), r.lines[k + 1].rend());
      l.insert(l.end(), r.lines[k].begin() + 1, r.lines[k].end());
      out.push_back(l);
    }
    return out;
  }
};

// Zonal flow: horizontal lines from edge to edge, at least THIN apart.
TEST_F(StrmlnFixture, UniformZonalFlowGivesStraightParallelLinesThinApart) {
  const int nx = 30, ny = 25;
  std::vector<float> u, v;
  field(nx, ny, [](float, float) { return std::pair{7.0f, 0.0f}; }, u, v);
  STRMLN(u.data(), v.data(), nx, ny);
  const auto lines = whole_lines();
  ASSERT_GE(lines.size(), 5u);
  std::vector<float> rows;
  for (const auto& l : lines) {
    ASSERT_GE(l.size(), 2u);
    for (const StrmlnPoint& p : l) EXPECT_FLOAT_EQ(p.y, l.front().y);  // straight, horizontal
    EXPECT_LT(l.front().x, 2.0f);                                     // edge to edge
    EXPECT_GT(l.back().x, static_cast<float>(nx - 1));
    rows.push_back(l.front().y);
  }
  std::sort(rows.begin(), rows.end());
  for (std::size_t k = 1; k < rows.size(); ++k) EXPECT_GE(rows[k] - rows[k - 1], 2.0f);
  // The field now holds the vectors rescaled to the step length.
  EXPECT_FLOAT_EQ(u[100], 0.5f);
  EXPECT_FLOAT_EQ(v[100], 0.0f);
}

// An oblique uniform flow: every line straight along the flow, and no two
// lines cross (parallel and apart).
TEST_F(StrmlnFixture, UniformObliqueFlowLinesAreStraightAndNeverCross) {
  const int nx = 40, ny = 30;
  std::vector<float> u, v;
  field(nx, ny, [](float, float) { return std::pair{3.0f, 1.0f}; }, u, v);
  STRMLN(u.data(), v.data(), nx, ny);
  const auto lines = whole_lines();
  ASSERT_GE(lines.size(), 5u);
  // Offset of each line across the flow: n . p with n normal to (3, 1).
  const float nxn = -1.0f / std::sqrt(10.0f), nyn = 3.0f / std::sqrt(10.0f);
  std::vector<float> offsets;
  for (const auto& l : lines) {
    const float c = nxn * l.front().x + nyn * l.front().y;
    for (const StrmlnPoint& p : l) EXPECT_NEAR(nxn * p.x + nyn * p.y, c, 1e-3f);
    offsets.push_back(c);
  }
  std::sort(offsets.begin(), offsets.end());
  for (std::size_t k = 1; k < offsets.size(); ++k) EXPECT_GT(offsets[k] - offsets[k - 1], 0.3f);
}

// Solid-body rotation: lines that close on themselves stop near their own
// older points; with no stopping distances the step limit ends them.
TEST_F(StrmlnFixture, RotationClosesLoopsAndTheStepLimitEndsThemWithoutStops) {
  const int nx = 41, ny = 41;
  auto rot = [](float x, float y) { return std::pair{-(y - 21.3f), x - 21.3f}; };
  std::vector<float> u, v;
  field(nx, ny, rot, u, v);
  STRMLN(u.data(), v.data(), nx, ny);
  const StrmlnReport& r = strmln_report();
  int near = 0;
  for (const StrmlnDirection& d : r.directions) {
    EXPECT_NE(d.stop, StrmlnStop::StepLimit);
    if (d.stop == StrmlnStop::NearLine) ++near;
  }
  EXPECT_GT(near, 0);

  settings(2.0f, 3.0f, 0.0f, 0.0f, 0.5f, 0.5f);
  strmln_reset_own();
  field(nx, ny, rot, u, v);
  STRMLN(u.data(), v.data(), nx, ny);
  int limited = 0;
  for (const StrmlnDirection& d : strmln_report().directions) {
    EXPECT_LE(d.steps, STRMLN_MAX_STEPS);
    EXPECT_TRUE(d.stop == StrmlnStop::StepLimit || d.stop == StrmlnStop::Edge);
    if (d.stop == StrmlnStop::StepLimit) {
      EXPECT_TRUE(d.steps == 500 || d.steps == STRMLN_MAX_STEPS) << d.steps;
      ++limited;
    }
  }
  EXPECT_GT(limited, 0);
}

// A sink: with no stop near other lines, the forward lines end at the sink
// because they no longer move.
TEST_F(StrmlnFixture, SinkStopsLinesByTheMinimumDisplacement) {
  const int nx = 31, ny = 31;
  settings(3.0f, 3.0f, 0.0f, 1.0f, 0.5f, 0.5f);
  std::vector<float> u, v;
  field(nx, ny, [](float x, float y) { return std::pair{-(x - 15.7f), -(y - 16.2f)}; }, u, v);
  STRMLN(u.data(), v.data(), nx, ny);
  int slow = 0;
  for (const StrmlnDirection& d : strmln_report().directions) {
    if (d.sign > 0) {
      EXPECT_EQ(d.stop, StrmlnStop::Slow);
      EXPECT_LT(std::hypot(d.end_x - 15.7f, d.end_y - 16.2f), 1.0f);
      ++slow;
    }
  }
  EXPECT_GT(slow, 0);
}

// A calm point becomes (1.0E-36, 0) and lines pass it.
TEST_F(StrmlnFixture, CalmPointIsTinyAndDoesNotStopLines) {
  const int nx = 12, ny = 9;
  std::vector<float> u, v;
  field(nx, ny, [](float, float) { return std::pair{2.0f, 0.0f}; }, u, v);
  const std::size_t calm = 4 * nx + 5;  // (6, 5)
  u[calm] = v[calm] = 0;
  STRMLN(u.data(), v.data(), nx, ny);
  EXPECT_EQ(u[calm], 1.0E-36f);
  EXPECT_EQ(v[calm], 0.0f);
  for (const StrmlnDirection& d : strmln_report().directions) EXPECT_EQ(d.stop, StrmlnStop::Edge);
}

// Missing values stop lines at the boxes that touch them.
TEST_F(StrmlnFixture, MissingCornersStopLines) {
  const int nx = 20, ny = 10;
  std::vector<float> u, v;
  field(nx, ny, [](float, float) { return std::pair{1.0f, 0.0f}; }, u, v);
  for (int j = 0; j < ny; ++j) u[static_cast<std::size_t>(j * nx + 12)] = v[static_cast<std::size_t>(j * nx + 12)] = 9.9E31f;
  STRMLN(u.data(), v.data(), nx, ny);
  int missing = 0;
  for (const StrmlnDirection& d : strmln_report().directions) {
    if (d.stop == StrmlnStop::MissingCorner) ++missing;
    // No line crosses the missing column (x = 13).
    EXPECT_FALSE(d.seed_i < 12 && d.end_x >= 13.0f);
  }
  EXPECT_GT(missing, 0);
}

// Heads: at the start and end of forward directions, never at the stop of a
// backward one, and never inside an already marked square except at a
// forward end and where a line leaves the grid.
TEST_F(StrmlnFixture, ArrowheadRules) {
  const int nx = 41, ny = 41;
  std::vector<float> u, v;
  field(nx, ny, [](float x, float y) { return std::pair{-(y - 21.3f) + 3.0f, x - 21.3f}; }, u, v);
  STRMLN(u.data(), v.data(), nx, ny);
  const StrmlnReport& r = strmln_report();
  int forward = 0, ends = 0;
  for (const StrmlnDirection& d : r.directions) forward += d.sign > 0;
  for (const StrmlnHead& h : r.heads) {
    if (h.kind == StrmlnHeadKind::Start || h.kind == StrmlnHeadKind::BoxEntry) {
      EXPECT_FALSE(h.box_was_marked);
    }
    if (h.kind == StrmlnHeadKind::ForwardEnd) ++ends;
  }
  EXPECT_EQ(ends, forward);
  for (const StrmlnDirection& d : r.directions) {
    if (d.sign > 0 || d.stop == StrmlnStop::Edge) continue;
    for (const StrmlnHead& h : r.heads)
      EXPECT_FALSE(h.x == d.end_x && h.y == d.end_y) << d.seed_i << "," << d.seed_j;
  }
  EXPECT_GT(plots, 0);
}

// The list's bucket index answers as the plain scan does, across the wrap
// of the circular list and with own ranges on either side of it.
TEST(StreamPointList, IndexAgreesWithThePlainScan) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> pos(0.0f, 60.0f);
  for (const float cell : {1.0f, 2.5f}) {
    StreamPointList l;
    l.reset(60, 40, cell);
    for (int n = 0; n < 7000; ++n) {
      l.push(pos(rng), pos(rng) * 40.0f / 60.0f);
      if (n % 97 == 0) {
        for (int q = 0; q < 40; ++q) {
          const float px = pos(rng), py = pos(rng) * 40.0f / 60.0f;
          const float d = q % 3 == 0 ? 0.5f : q % 3 == 1 ? 2.0f : 6.0f;
          const int own = q % 4 == 0 ? 0 : std::max(1, (l.newest() + STRMLN_LIST - q) % STRMLN_LIST);
          EXPECT_EQ(l.near(px, py, d, own), l.near_scan(px, py, d, own)) << n << " " << q;
        }
      }
    }
    EXPECT_EQ(l.count(), STRMLN_LIST);
  }
}

// The vector display hands the window to the streamlines with style 2 and
// computes no statistics.
TEST_F(StrmlnFixture, VectorStyleTwoDrawsStreamlines) {
  DSPSET = DspSetBlock{};
  DSPSET.IFRAME = 1;
  DSPSET.IXWST = 1;
  DSPSET.IXEST = 10;
  DSPSET.IYSTH = 1;
  DSPSET.IYNTH = 8;
  DSPSET.IVSTYL = 2;
  DSPSET.CINTRQ = 0;
  std::vector<float> u, v;
  field(10, 8, [](float, float) { return std::pair{1.0f, 1.0f}; }, u, v);
  VECTOR(u.data(), v.data(), {}, 10, 8, 'M');
  EXPECT_FALSE(strmln_report().directions.empty());
  EXPECT_EQ(DSPSET.CINTRQ, 0.0f);
  DSPSET = DspSetBlock{};
}

}  // namespace
