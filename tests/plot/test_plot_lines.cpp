#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "common/endian.h"
#include "map_fixture.h"
#include "plot/map/mapwin.h"
#include "plot_rec.h"
#include "support/progdir.h"

using namespace zv;
using zvtest::Pix;

namespace {

class Lines : public ::testing::Test {
 protected:
  void SetUp() override {
    zvtest::fresh_plot_state();
    rec.install();
  }
  void TearDown() override {
    plot::reset_surface();
    g_plot_hooks = PlotHooks{};
    plot_layer_hooks() = PlotLayerHooks{};
    reset_map_window();
  }
  void iline(std::vector<int> x, std::vector<int> y) {
    int ier = -1;
    ILINE(static_cast<int>(x.size()), x, y, ier);
    EXPECT_EQ(ier, 0);
  }
  void window(int l, int b, int r, int t, int sx = 1, int sy = 1) {
    DEVSTA.ICLPL = l;
    DEVSTA.ICLPB = b;
    DEVSTA.ICLPR = r;
    DEVSTA.ICLPT = t;
    DEVSTA.ISX = sx;
    DEVSTA.ISY = sy;
  }
  zvtest::PlotRec rec;
};

TEST_F(Lines, IclipTable) {
  window(0, 0, 100, 100);
  struct Case {
    int x1, y1, x2, y2;
    bool vis;
    int o1x, o1y, o2x, o2y;
  } cases[] = {
      {10, 10, 90, 90, true, 10, 10, 90, 90},      // inside
      {-10, 5, 10, 5, true, 0, 5, 10, 5},          // enters from the left
      {50, 50, 150, 50, true, 50, 50, 100, 50},    // leaves on the right
      {-50, 50, 150, 50, true, 0, 50, 100, 50},    // through, both outside
      {-50, -10, -10, 50, false, -50, -10, -10, 50},  // both left
      {-10, 95, 20, 125, false, -10, 95, 20, 125},    // passes beside the corner
      {50, -20, 50, 120, true, 50, 0, 50, 100},       // vertical through
      {-10, -10, 110, 110, true, 0, 0, 100, 100},     // diagonal through corners
      {0, 0, 0, 0, true, 0, 0, 0, 0},                 // a point on the edge
      {-10, 0, 10, 5, true, 0, 3, 10, 5},             // 2.5 rounds to 3
  };
  for (const auto& c : cases) {
    int a, b, d, e;
    bool vis = !c.vis;
    ICLIP(c.x1, c.y1, c.x2, c.y2, a, b, d, e, vis);
    EXPECT_EQ(vis, c.vis) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    EXPECT_EQ((std::vector<int>{a, b, d, e}), (std::vector<int>{c.o1x, c.o1y, c.o2x, c.o2y}))
        << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
  }
}

TEST_F(Lines, IclipWithNegativeAxisSigns) {
  // a device whose x axis runs the other way: window from 0 to -100
  window(0, 0, -100, 100, -1, 1);
  int a, b, d, e;
  bool vis = false;
  ICLIP(10, 50, -50, 50, a, b, d, e, vis);
  EXPECT_TRUE(vis);
  EXPECT_EQ((std::vector<int>{a, b, d, e}), (std::vector<int>{0, 50, -50, 50}));
  ICLIP(-50, 50, -150, 50, a, b, d, e, vis);
  EXPECT_TRUE(vis);
  EXPECT_EQ(d, -100);
  ICLIP(10, 50, 20, 50, a, b, d, e, vis);
  EXPECT_FALSE(vis);
  window(0, 0, 100, -100, 1, -1);
  ICLIP(50, 10, 50, -150, a, b, d, e, vis);
  EXPECT_TRUE(vis);
  EXPECT_EQ((std::vector<int>{a, b, d, e}), (std::vector<int>{50, 0, 50, -100}));
}

TEST_F(Lines, IlineClipWalk) {
  window(0, 0, 100, 100);
  iline({-10, 10}, {5, 5});
  ASSERT_EQ(rec.lines.size(), 1u);
  EXPECT_EQ(rec.lines[0], (std::vector<Pix>{{0, 5}, {0, 5}, {10, 5}}));
  rec.clear();
  // in, out, in again: two runs
  iline({10, 150, 90}, {50, 50, 60});
  ASSERT_EQ(rec.lines.size(), 2u);
  EXPECT_EQ(rec.lines[0].back(), (Pix{100, 50}));
  EXPECT_EQ(rec.lines[1][0], (Pix{100, 58}));
  EXPECT_EQ(rec.lines[1].back(), (Pix{90, 60}));
  rec.clear();
  // both ends outside: through the window and beside it
  iline({-50, 150}, {50, 50});
  ASSERT_EQ(rec.lines.size(), 1u);
  EXPECT_EQ(rec.lines[0].front(), (Pix{0, 50}));
  EXPECT_EQ(rec.lines[0].back(), (Pix{100, 50}));
  rec.clear();
  iline({-50, 50}, {150, 250});
  EXPECT_TRUE(rec.lines.empty());
  // a single inside point draws a dot
  iline({20}, {30});
  ASSERT_EQ(rec.lines.size(), 1u);
  EXPECT_EQ(rec.lines[0], (std::vector<Pix>{{20, 30}, {20, 30}}));
}

TEST_F(Lines, DlineRoundsHalvesAwayFromZero) {
  window(-100, -100, 100, 100);
  std::vector<float> x{2.5f, -2.5f}, y{-2.5f, 2.49f};
  int ier;
  DLINE(2, x, y, ier);
  ASSERT_EQ(rec.lines.size(), 1u);
  EXPECT_EQ(rec.lines[0].back(), (Pix{-3, 2}));
  EXPECT_EQ(rec.lines[0].front(), (Pix{3, -3}));
  EXPECT_EQ(DEVSTA.LWIDTH, 3);
}

TEST_F(Lines, SoftwareDashesAndRestartPerRun) {
  window(0, 0, 1000, 1000);
  int t, h, w, wh, ier;
  DSLINE(2, 1, 1, 1, t, h, w, wh, ier);  // dash 2, gap 1; unit 4 -> 8 and 4 pixels
  iline({0, 40}, {10, 10});
  ASSERT_EQ(rec.lines.size(), 4u);
  const std::vector<std::pair<int, int>> want{{0, 8}, {12, 20}, {24, 32}, {36, 40}};
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(rec.lines[i].front().first, want[i].first) << i;
    EXPECT_EQ(rec.lines[i].back().first, want[i].second) << i;
  }
  // across a corner: the pattern continues along the polyline
  rec.clear();
  iline({0, 6, 6}, {0, 0, 6});
  ASSERT_GE(rec.lines.size(), 1u);
  EXPECT_EQ(rec.lines[0].back(), (Pix{6, 2}));
  // each clipped run starts the pattern afresh with a full dash
  rec.clear();
  window(0, 0, 100, 100);
  iline({90, 150, 90}, {10, 10, 20});
  ASSERT_GE(rec.lines.size(), 2u);
  EXPECT_EQ(rec.lines[0].front(), (Pix{90, 10}));
  EXPECT_EQ(rec.lines[0].back(), (Pix{98, 10}));
}

TEST_F(Lines, DotPatternDrawsDotsAtHalfSpaces) {
  window(0, 0, 1000, 1000);
  int t, h, w, wh, ier;
  DSLINE(20, 1, 1, 0, t, h, w, wh, ier);  // pattern 0: -3, -3 (scale 1): dot every 12 px
  DEVSTA.LWHW = 2;                         // no widening for this check
  iline({0, 40}, {0, 0});
  std::vector<int> dots;
  for (const auto& l : rec.lines)
    if (std::all_of(l.begin(), l.end(), [&](const Pix& p) { return p == l[0]; }))
      dots.push_back(l[0].first);
  EXPECT_EQ(dots, (std::vector<int>{6, 18, 30}));
}

TEST_F(Lines, ThreePixelSoftwareLineIsThreePixelsAcross) {
  DEVSTA.LWIDTH = 3;
  DEVSTA.LWHW = 1;
  std::vector<int> x{100, 200}, y{50, 50};
  IDRAW(2, x, y);
  std::set<int> rows;
  for (const auto& l : rec.lines)
    if (l.size() >= 2 && l.front() != l.back()) rows.insert(l.front().second);
  EXPECT_EQ(rows, (std::set<int>{49, 50, 51}));
  // steep line: copies shifted in x
  rec.clear();
  std::vector<int> vx{50, 50}, vy{100, 200};
  IDRAW(2, vx, vy);
  std::set<int> cols;
  for (const auto& l : rec.lines)
    if (l.size() >= 2 && l.front() != l.back()) cols.insert(l.front().first);
  EXPECT_EQ(cols, (std::set<int>{49, 50, 51}));
}

TEST_F(Lines, IdrawDropsRedundantPoints) {
  std::vector<int> x{0, 5, 10, 10, 10, 10}, y{0, 0, 0, 0, 5, 10};
  IDRAW(6, x, y);
  ASSERT_EQ(rec.lines.size(), 1u);
  EXPECT_EQ(rec.lines[0], (std::vector<Pix>{{0, 0}, {0, 0}, {10, 0}, {10, 10}}));
  rec.clear();
  std::vector<int> d{7, 7}, e{8, 8};
  IDRAW(2, d, e);  // a dot of two equal points
  EXPECT_EQ(rec.lines[0], (std::vector<Pix>{{7, 8}, {7, 8}, {7, 8}}));
}

TEST_F(Lines, HlinePageRecords) {
  PGSTA.IPGSTA = 1;
  PENSTAT.IPENST[0] = 6;
  std::vector<float> x{0.1f, 0.2f}, y{0.3f, 0.4f};
  HLINE(1, x, y, 0);
  HLINE(2, x, y, 1);
  ASSERT_EQ(rec.pages.size(), 3u);
  EXPECT_EQ(le::get_i16(rec.pages[0].data() + 8), 6);
  EXPECT_EQ(le::get_i16(rec.pages[0].data() + 10), 3);
  EXPECT_EQ(le::get_i32(rec.pages[0].data() + 12), 0);
  EXPECT_EQ(le::get_i16(rec.pages[2].data() + 10), 2);
  EXPECT_FLOAT_EQ(le::get_f32(rec.pages[2].data() + 4), 0.4f);
  PGSTA.IPGSTA = 0;
}

TEST_F(Lines, GlineDrawsThroughTheMapWindow) {
  zvtest::ProgDir pd;
  zvtest::sample_grid_211();
  int st = 0;
  SETQCN(40, 100, 20, st);
  ASSERT_LT(MAPWIN.XLLFT, 1.0e29f);
  IPLTWIN = {MAPWIN.IYSTH, MAPWIN.IYNTH, MAPWIN.IXWST, MAPWIN.IXEST};  // as the map drawing sets it
  zvtest::fresh_plot_state();
  rec.clear();  // the map background drawn by the window set-up
  std::vector<float> table(GLINE_NL * GLINE_NP * 2, 0.0f);
  const float pts[3][2] = {{35, 105}, {45, 90}, {40, 460}};  // 460 folds to 100
  for (int i = 0; i < 3; ++i) {
    table[gline_index(3, i + 1, 1)] = pts[i][0];
    table[gline_index(3, i + 1, 2)] = pts[i][1];
  }
  int ier = -1;
  GLINE(table, 3, 1, ier);  // one point draws nothing
  EXPECT_EQ(ier, 0);
  EXPECT_TRUE(rec.lines.empty());
  GLINE(table, 3, 3, ier);
  EXPECT_EQ(ier, 0);
  EXPECT_FLOAT_EQ(table[gline_index(3, 3, 2)], 100.0f);
  ASSERT_EQ(rec.lines.size(), 1u);
  std::vector<Pix> drawn = rec.lines[0];  // the move repeats the first point
  drawn.erase(std::unique(drawn.begin(), drawn.end()), drawn.end());
  ASSERT_EQ(drawn.size(), 3u);
  // Independent Lambert conformal positions on the map window.
  for (int i = 0; i < 3; ++i) {
    double gx, gy;
    zvtest::lambert_211(pts[i][0], i == 2 ? 100.0 : pts[i][1], gx, gy);
    const double px = (gx - MAPWIN.XLLFT) / (MAPWIN.XURHT - MAPWIN.XLLFT) * SCRPRM.W;
    const double py = (gy - MAPWIN.YLLFT) / (MAPWIN.YURHT - MAPWIN.YLLFT) * SCRPRM.H;
    EXPECT_NEAR(drawn[i].first, px, 1.5) << "point " << i;
    EXPECT_NEAR(drawn[i].second, py, 1.5) << "point " << i;
  }
  // The map centre lies in the middle of the window's width.
  EXPECT_NEAR(drawn[2].first, SCRPRM.W / 2, 1.5);
}

TEST_F(Lines, CvPrmtCollinearPoints) {
  std::vector<float> x{0, 60, 120}, y{0, 0, 0}, xo, yo;
  int n = 0, ier = -5;
  CV_PRMT(3, x, y, 1.0f, 10000, 30.0f, 0, 0, n, xo, yo, ier);
  EXPECT_EQ(ier, 0);
  ASSERT_EQ(n, 7);
  for (int i = 0; i < 7; ++i) {
    EXPECT_NEAR(yo[static_cast<std::size_t>(i)], 0, 1e-4);
    EXPECT_NEAR(xo[static_cast<std::size_t>(i)], 20.0f * i, 1e-3);
  }
  EXPECT_EQ(xo[3], 60.0f);
  EXPECT_EQ(xo[6], 120.0f);
}

TEST_F(Lines, CvPrmtEdgeCases) {
  std::vector<float> xo, yo;
  int n = 0, ier = 0;
  // two points pass unchanged
  std::vector<float> x2{0, 100}, y2{0, 50};
  CV_PRMT(2, x2, y2, 1.0f, 10000, 30.0f, 0, 0, n, xo, yo, ier);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(xo, x2);
  // repeated points make no zero-length intervals
  std::vector<float> x3{0, 0, 60, 60, 120}, y3{0, 0, 0, 0, 0};
  CV_PRMT(5, x3, y3, 1.0f, 10000, 30.0f, 0, 0, n, xo, yo, ier);
  EXPECT_EQ(n, 7);
  for (std::size_t i = 1; i < xo.size(); ++i) EXPECT_GT(xo[i], xo[i - 1]);
  // too many output points: -1 and the input
  CV_PRMT(3, std::vector<float>{0, 60, 120}, std::vector<float>{0, 0, 0}, 1.0f, 5, 30.0f, 0, 0,
          n, xo, yo, ier);
  EXPECT_EQ(ier, -1);
  EXPECT_EQ(n, 3);
  // closed curve: the tangent at the joint is continuous
  std::vector<float> xc{0, 100, 100, 0, 0}, yc{0, 0, 100, 100, 0};
  CV_PRMT(5, xc, yc, 1.0f, 10000, 30.0f, 0, 0, n, xo, yo, ier);
  ASSERT_EQ(ier, 0);
  ASSERT_GT(n, 5);
  // the joint is rounded like any other vertex: the curve leaves the first
  // point and reaches the last one symmetrically about the diagonal
  const std::size_t m = static_cast<std::size_t>(n);
  EXPECT_NEAR(xo[1], yo[m - 2], 1e-3);
  EXPECT_NEAR(yo[1], xo[m - 2], 1e-3);
  EXPECT_LT(yo[1], 0.0f);
  // a sub-range
  std::vector<float> x4{0, 60, 120, 180}, y4{0, 0, 0, 0};
  CV_PRMT(4, x4, y4, 1.0f, 10000, 30.0f, 2, 3, n, xo, yo, ier);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(xo.front(), 60.0f);
  EXPECT_EQ(xo.back(), 120.0f);
}

TEST_F(Lines, DsplinThroughPointsAndLimit) {
  std::vector<float> x{0, 60, 60, 120, 180}, y{0, 30, 30, 0, 30}, xo, yo;
  int n = 0, ier = -5;
  DSPLIN(0, 5, x, y, 1.0f, n, xo, yo, ier);
  EXPECT_EQ(ier, 0);
  EXPECT_GT(n, 4);
  EXPECT_EQ(xo.front(), 0.0f);
  EXPECT_EQ(xo.back(), 180.0f);
  for (float want : {60.0f, 120.0f}) EXPECT_NE(std::find(xo.begin(), xo.end(), want), xo.end());
  // collinear points stay on the line
  std::vector<float> lx{0, 50, 100}, ly{0, 0, 0};
  DSPLIN(0, 3, lx, ly, 1.0f, n, xo, yo, ier);
  for (float v : yo) EXPECT_NEAR(v, 0.0f, 1e-4);
  // too many points: -29, no output
  DSPLIN(0, 3, std::vector<float>{0, 200000, 400000}, std::vector<float>{0, 0, 0}, 1.0f, n, xo,
         yo, ier);
  EXPECT_EQ(ier, -29);
  EXPECT_EQ(n, 0);
}

TEST_F(Lines, DlineSmoothsWhenAsked) {
  DEVSTA.ISMTYP = 2;
  DEVSTA.SMDENS = 1.0f;
  std::vector<float> x{100, 160, 220}, y{100, 100, 100};
  int ier;
  DLINE(3, x, y, ier);
  ASSERT_EQ(rec.lines.size(), 1u);
  EXPECT_EQ(rec.lines[0], (std::vector<Pix>{{100, 100}, {100, 100}, {220, 100}}));
  // density 0: no smoothing even with a type
  DEVSTA.SMDENS = 0;
  rec.clear();
  DLINE(3, x, y, ier);
  EXPECT_EQ(rec.lines[0].size(), 3u);
}

}  // namespace
