// The vector display: statistics, barb and arrow shapes, the five passes
// with the wind filter and the speed bounds, masks, hemispheres, windows and
// the class colours of the speed background.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

#include "common/cfgfil.h"
#include "common/cmdstate.h"
#include "common/cntset.h"
#include "common/coltab.h"
#include "common/conint.h"
#include "common/gridhdr.h"
#include "common/hooks_plot.h"
#include "common/mapwin.h"
#include "common/runlog.h"
#include "common/sectdef.h"
#include "display/contour_device.h"
#include "display/doqcon.h"
#include "display/vector.h"
#include "support/progdir.h"

namespace {

using namespace zv;

struct Pt {
  float x, y;
};
using Line = std::vector<Pt>;

// Marks a v value as southern hemisphere, as the executor does.
float south(float v) { return std::bit_cast<float>(std::bit_cast<std::uint32_t>(v) | 1u); }

struct VectorFixture : ::testing::Test {
  zvtest::ProgDir pd;
  std::vector<Line> lines;
  // Colour selections: the index of the line being drawn when it came.
  std::vector<std::pair<std::size_t, int>> colours;
  bool in_colour_bar = false;
  void SetUp() override {
    runlog_open(pd.at("ZORVANTIX.LOG"));
    COLTAB = ColTabBlock{};
    CONINT = ConIntBlock{};
    CNTSET = CntSetBlock{};
    MSKSTAT = MskStatBlock{};
    SECTDEF = SectDefBlock{};
    GRIDHDR = GridHdrBlock{};
    CFGFIL = CfgFilBlock{};
    WNDFLT[0] = 0;
    WNDFLT[1] = 360;
    WNDFLT[2] = 0;
    WNDFLT[3] = 99999;
    ICTRMODE = 0;
    LCLRMAC = false;
    LOVRLYW[0] = LOVRLYW[1] = 0;
    DSPSET = DspSetBlock{};
    DSPSET.IFRAME = 1;  // an overlay: no new picture
    DSPSET.NDSPCNT = 1;
    reset_contour_device();
    ContourDevice& d = contour_device();
    d.ctrans = [](float*, float*, int&, int, int) {};  // grid offsets as they are
    // The colour bar (redrawn over a speed background) is bracketed by two
    // pen-20 calls; its strokes are not symbols.
    d.pendraw = [this](float, float y, int pen) {
      if (pen == 20) in_colour_bar = y == 0;
    };
    d.plot = [this](float x, float y, int pen) {
      if (in_colour_bar) return;
      if (pen == 3) lines.emplace_back();
      if (!lines.empty()) lines.back().push_back({x, y});
    };
    d.set_packed_colour = [this](int c) { colours.emplace_back(lines.size(), c); };
  }
  void TearDown() override {
    reset_contour_device();
    DSPSET = DspSetBlock{};
    CONINT = ConIntBlock{};
    ICTRMODE = 0;
    CFGFIL = CfgFilBlock{};
    WNDFLT[2] = 0;
    WNDFLT[3] = 99999;
    WNDFLT[0] = 0;
    WNDFLT[1] = 360;
  }
  // Plan-view window = the whole nx by ny grid.
  void window(int nx, int ny) {
    DSPSET.IXWST = 1;
    DSPSET.IXEST = static_cast<std::int16_t>(nx);
    DSPSET.IYSTH = 1;
    DSPSET.IYNTH = static_cast<std::int16_t>(ny);
  }
  // How often each grid offset (arrow centre) was drawn.
  std::map<std::pair<int, int>, int> arrow_counts() const {
    std::map<std::pair<int, int>, int> m;
    for (const Line& l : lines) {
      EXPECT_EQ(l.size(), 3u);
      const int i = static_cast<int>(std::lround(0.5f * (l[0].x + l[1].x)));
      const int j = static_cast<int>(std::lround(0.5f * (l[0].y + l[1].y)));
      ++m[{i, j}];
    }
    return m;
  }
};

// Four vectors (3, 4), (-3, 4), (0, 0) and a missing one.
TEST_F(VectorFixture, StatisticsOfFourVectors) {
  window(2, 2);
  std::vector<float> u = {3, -3, 0, 9.9E31f}, v = {4, 4, 0, 9.9E31f};
  EXPECT_EQ(VECTOR(u.data(), v.data(), {}, 2, 2, 'M'), 0);
  EXPECT_FLOAT_EQ(CNTSET.AX, 5.0f);
  EXPECT_FLOAT_EQ(CNTSET.AM, 0.0f);
  // Three vectors: their sums (0, 8) make a mean vector of length 8/3; the
  // squared speeds 25, 25 and 0 a root-mean-square speed of sqrt(50/3).
  EXPECT_FLOAT_EQ(CNTSET.AMEN, 8.0f / 3.0f);
  EXPECT_FLOAT_EQ(CNTSET.SDEV, std::sqrt(50.0f / 3.0f));
  EXPECT_FLOAT_EQ(DSPSET.CINTRQ, 5.0f);  // the maximum speed
}

TEST_F(VectorFixture, NoValidPointDrawsNothingAndKeepsTheStartValues) {
  window(2, 1);
  std::vector<float> u = {9.9E31f, 1.0E30f}, v = {0, 0};
  VECTOR(u.data(), v.data(), {}, 2, 1, 'M');
  EXPECT_TRUE(lines.empty());
  EXPECT_FLOAT_EQ(CNTSET.AX, 1.0E-15f);
  EXPECT_FLOAT_EQ(CNTSET.AM, 1.0E15f);
  EXPECT_EQ(CNTSET.AMEN, 0.0f);
}

// Barbs of a northerly wind (blowing towards -y): the shaft points north.
TEST(VectorShapes, BarbsOfSpeeds2And7And65) {
  struct Case {
    float speed;
    std::vector<Pt> north;
  } cases[] = {
      {2, {{0, 0}, {0, 0.6f}, {0, 0.5f}}},  // bare shaft
      {7, {{0, 0}, {0, 0.6f}, {0, 0.5f}, {0.1f, 0.55f}, {0, 0.5f}, {0, 0.45f}}},  // half barb a step in
      {65,
       {{0, 0}, {0, 0.7f}, {0.2f, 0.7f}, {0, 0.6f},                // shaft, pennant
        {0, 0.5f},                                                 // gap
        {0.2f, 0.6f}, {0, 0.5f}, {0, 0.4f},                        // barb
        {0.1f, 0.45f}, {0, 0.4f}, {0, 0.35f}}},                    // half barb
  };
  for (const Case& c : cases) {
    for (const bool s : {false, true}) {
      float x[100], y[100];
      const int n = barb_polyline(0, 0, 0, -c.speed, s, x, y, 100);
      ASSERT_EQ(n, static_cast<int>(c.north.size())) << c.speed;
      for (int k = 0; k < n; ++k) {
        const float want_x = s ? -c.north[static_cast<std::size_t>(k)].x : c.north[static_cast<std::size_t>(k)].x;
        EXPECT_NEAR(x[k], want_x, 1e-5f) << c.speed << " point " << k << " south " << s;
        EXPECT_NEAR(y[k], c.north[static_cast<std::size_t>(k)].y, 1e-5f) << c.speed << " point " << k;
      }
    }
  }
}

TEST(VectorShapes, ArrowCentredSpanningSpeedOverMaximum) {
  struct Case {
    float u, v, m;
    bool s;
  } cases[] = {{10, 0, 10, false}, {10, 0, 10, true}, {0, 5, 10, false}, {-3, 4, 20, true}};
  for (const Case& c : cases) {
    float x[3], y[3];
    ASSERT_EQ(arrow_polyline(5, 7, c.u, c.v, c.m, c.s, x, y), 3);
    const float ax = c.u / (2 * c.m), ay = c.v / (2 * c.m);
    EXPECT_NEAR(0.5f * (x[0] + x[1]), 5.0f, 1e-6f);  // centred
    EXPECT_NEAR(0.5f * (y[0] + y[1]), 7.0f, 1e-6f);
    EXPECT_NEAR(std::hypot(x[1] - x[0], y[1] - y[0]), std::hypot(c.u, c.v) / c.m, 1e-5f);
    const float h = (1.0f - (c.u * c.u + c.v * c.v) / (3 * c.m * c.m)) / 3.0f;
    const float side = c.s ? -1.0f : 1.0f;
    EXPECT_NEAR(x[2], x[1] - 2 * h * ax + side * h * ay, 1e-5f);
    EXPECT_NEAR(y[2], y[1] - 2 * h * ay - side * h * ax, 1e-5f);
  }
  // The fastest arrow spans one grid interval with a head stroke of 2/9.
  float x[3], y[3];
  arrow_polyline(0, 0, 8, 0, 8, false, x, y);
  EXPECT_FLOAT_EQ(x[1] - x[0], 1.0f);
  EXPECT_NEAR(x[1] - x[2], 2.0f * (2.0f / 9.0f) * 0.5f, 1e-6f);
  EXPECT_NEAR(y[2], -(2.0f / 9.0f) * 0.5f, 1e-6f);
}

// Style BARB draws barbs only while 3 < maximum < 342.49.
TEST_F(VectorFixture, BarbStyleFallsBackToArrowsOutsideItsSpeedRange) {
  struct Case {
    float speed;
    bool barbs;
  } cases[] = {{3.0f, false}, {2.0f, false}, {3.5f, true}, {20.0f, true}, {342.0f, true}, {342.49f, false}, {400, false}};
  for (const Case& c : cases) {
    lines.clear();
    window(2, 1);
    DSPSET.IVSTYL = 1;
    std::vector<float> u = {0, 0}, v = {-c.speed, -c.speed};
    VECTOR(u.data(), v.data(), {}, 2, 1, 'M');
    ASSERT_FALSE(lines.empty()) << c.speed;
    // An arrow is three points centred on its point; a barb starts at it.
    const Line& l = lines.front();
    const bool is_arrow = l.size() == 3 && std::fabs(l[0].y + l[1].y) < 1e-4f;
    EXPECT_EQ(!is_arrow, c.barbs) << c.speed;
  }
}

// Pass p draws the points of speed at least (1 - p/5) M; the fastest in all
// five passes.  The filter and the bounds reject points for good.
TEST_F(VectorFixture, PassesFilterAndBounds) {
  const int nx = 10;
  window(nx, 1);
  auto run = [&](float vmn, float smin, float dmin, float dmax) {
    lines.clear();
    CONINT.VMN = vmn;
    WNDFLT[2] = smin;
    WNDFLT[0] = dmin;
    WNDFLT[1] = dmax;
    std::vector<float> u(nx), v(nx, 0.0f);
    for (int i = 0; i < nx; ++i) u[static_cast<std::size_t>(i)] = (i % 2 ? -1.0f : 1.0f) * static_cast<float>(i + 1);
    VECTOR(u.data(), v.data(), {}, nx, 1, 'M');
    return arrow_counts();
  };
  // No filter: speed i+1 of maximum 10 is drawn in passes p >= 5 (1 - s/10).
  auto all = run(-9.0E31f, 0, 0, 360);
  for (int i = 0; i < nx; ++i) {
    const float s = static_cast<float>(i + 1);
    int want = 0;
    for (int p = 1; p <= 5; ++p)
      if ((1.0f - p / 5.0f) * 10.0f <= s) ++want;
    EXPECT_EQ(all[std::make_pair(i, 0)], want) << i;
  }
  EXPECT_EQ(all[std::make_pair(9, 0)], 5);  // drawn in pass 1, so in all five
  // VMN -5 acts as 5 (squares); the speed filter 5 likewise.
  for (const auto& m : {run(-5, 0, 0, 360), run(5, 0, 0, 360), run(-9.0E31f, 5, 0, 360)}) {
    for (int i = 0; i < nx; ++i) {
      if (i + 1 < 5) EXPECT_EQ(m.count(std::make_pair(i, 0)), 0u) << i;
      else EXPECT_EQ(m.at(std::make_pair(i, 0)), all[std::make_pair(i, 0)]) << i;
    }
  }
  // Direction filter: westerlies (u > 0, 270 degrees) only.
  auto west = run(-9.0E31f, 0, 260, 280);
  for (int i = 0; i < nx; ++i) EXPECT_EQ(west.count(std::make_pair(i, 0)), i % 2 ? 0u : 1u) << i;
}

TEST_F(VectorFixture, MaskedPointsAreNotDrawnAndTheMaskIsConsumed) {
  window(4, 1);
  std::vector<float> u = {1, 2, 3, 4}, v = {0, 0, 0, 0};
  const std::vector<std::int32_t> mask = {1, 0, 1, 0};
  MSKSTAT.I1 = 1;
  VECTOR(u.data(), v.data(), mask, 4, 1, 'M');
  const auto m = arrow_counts();
  EXPECT_EQ(m.count(std::make_pair(1, 0)), 0u);
  EXPECT_EQ(m.count(std::make_pair(3, 0)), 0u);
  EXPECT_GT(m.count(std::make_pair(0, 0)), 0u);
  EXPECT_GT(m.count(std::make_pair(2, 0)), 0u);
  EXPECT_EQ(MSKSTAT.I1, 0);
  EXPECT_EQ(MSKSTAT.I2, 0);
}

// The hemisphere mark of v mirrors the barbs drawn.
TEST_F(VectorFixture, SouthernMarkMirrorsBarbs) {
  window(2, 1);
  DSPSET.IVSTYL = 1;
  std::vector<float> u = {0, 0}, v = {-20.0f, south(-20.0f)};
  VECTOR(u.data(), v.data(), {}, 2, 1, 'M');
  ASSERT_EQ(lines.size(), 10u);  // both points in all five passes
  for (const Line& l : lines) {
    ASSERT_GE(l.size(), 3u);
    const float side = l[2].x - l[0].x;  // first barb tip relative to the root
    if (l[0].x < 0.5f) EXPECT_GT(side, 0.0f);
    else EXPECT_LT(side, 0.0f);
  }
}

// A time section takes its point's latitude; a plan view keeps the marks
// of v even while a time section is set up.
TEST_F(VectorFixture, TimeSectionHemisphereFromItsPoint) {
  struct Case {
    char kind;
    float tlat;
    bool mark, south;
  } cases[] = {{'T', -30, false, true}, {'T', 30, true, false}, {'M', -30, false, false}, {'M', 30, true, true}};
  for (const Case& c : cases) {
    lines.clear();
    SECTDEF.ITIMST = 2;
    SECTDEF.TLAT = c.tlat;
    window(1, 1);
    DSPSET.IVSTYL = 1;
    std::vector<float> u = {0}, v = {c.mark ? south(-20.0f) : -20.0f};
    VECTOR(u.data(), v.data(), {}, 1, 1, c.kind);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front()[2].x < 0, c.south) << c.kind << " " << c.tlat;
  }
  SECTDEF = SectDefBlock{};
}

// A window inside the grid: only its points, as offsets from its corner.
TEST_F(VectorFixture, WindowInsideTheGrid) {
  const int nx = 6, ny = 5;
  DSPSET.IXWST = 3;
  DSPSET.IXEST = 4;
  DSPSET.IYSTH = 2;
  DSPSET.IYNTH = 4;
  std::vector<float> u(nx * ny, 1.0f), v(nx * ny, 0.0f);
  VECTOR(u.data(), v.data(), {}, nx, ny, 'M');
  const auto m = arrow_counts();
  EXPECT_EQ(m.size(), 6u);
  for (const auto& [ij, n] : m) {
    EXPECT_GE(ij.first, 0);
    EXPECT_LE(ij.first, 1);
    EXPECT_GE(ij.second, 0);
    EXPECT_LE(ij.second, 2);
  }
}

// Coloured arrows: each arrow in its class colour.  Over a gradient (mode
// 5) the one of exactly the maximum speed keeps the colour in force; over a
// colour fill (mode 4) the classes are the fill's bands, the last of them
// open above, so the fastest arrow takes the colour of the band it lies in,
// as the fill beneath it does.
TEST_F(VectorFixture, ClassColoursAndTheMaximumKeepsTheColourInForce) {
  for (const int mode : {4, 5}) {
    lines.clear();
    colours.clear();
    ICTRMODE = mode;
    CFGFIL.CCFGNAM = Chars<80>("NULL");
    const int nx = 8;
    window(nx, 1);
    std::vector<float> u(nx), v(nx, 0.0f);
    for (int i = 0; i < nx; ++i) u[static_cast<std::size_t>(i)] = static_cast<float>(i + 1) * 1.5f;
    VECTOR(u.data(), v.data(), {}, nx, 1, 'M');
    ASSERT_FALSE(lines.empty());
    for (std::size_t l = 0; l < lines.size(); ++l) {
      ASSERT_EQ(lines[l].size(), 3u) << "mode " << mode << " line " << l;
      const int i = static_cast<int>(std::lround(0.5f * (lines[l][0].x + lines[l][1].x)));
      int calls = 0;
      for (const auto& [at, c] : colours)
        if (at == l + 1) ++calls;
      if (i == nx - 1 && mode == 5) EXPECT_EQ(calls, 0) << "mode " << mode;
      else EXPECT_EQ(calls, 2) << "mode " << mode << " point " << i;  // before each segment
    }
    EXPECT_TRUE(CFGFIL.LCOLSCL);
  }
}

}  // namespace
