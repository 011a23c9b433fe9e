// Fronts and patterned special lines: pattern fitting, element pieces, slot
// colours, end heads, front codes, kinked arrows, fronts on the map and a
// golden sheet of the shipped front patterns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/frntclr.h"
#include "kit/kit.h"
#include "map_fixture.h"
#include "plot/map/ctrans.h"
#include "plot_rec.h"
#include "support/golden.h"
#include "support/pane.h"
#include "support/progdir.h"
#include "sym_rec.h"

using namespace zv;
using P = std::pair<int, int>;

namespace {

constexpr int kCold = 255 * 65536, kWarm = 255, kOcld = 145 + 44 * 256 + 238 * 65536;

class Fronts : public ::testing::Test {
 protected:
  void SetUp() override {
    pd.copy_default_tree();
    zvtest::fresh_plot_state();  // loads the shipped pattern file
    FRNTCLR = FrntClrBlock{};
    rec.install();
  }
  void TearDown() override {
    plot::reset_surface();
    plot_layer_hooks() = PlotLayerHooks{};
    FRNTCLR = FrntClrBlock{};
  }
  // Puts a pattern in slot s (1-based) for type t.
  static void pattern(int s, int t, std::vector<int> len, std::vector<int> code,
                      std::vector<int> val = {}) {
    SpclPattern& p = DEVSTA.SPCL[static_cast<std::size_t>(s - 1)];
    p = SpclPattern{};
    p.ITYPE = t;
    for (std::size_t j = 0; j < len.size(); ++j) p.LEN[j] = len[j];
    for (std::size_t j = 0; j < code.size(); ++j) p.CODE[j] = code[j];
    for (std::size_t j = 0; j < val.size(); ++j) p.VAL[j] = val[j];
  }
  void run(int type, std::vector<int> x, std::vector<int> y) {
    DEVSTA.ISLTYP = type;
    int ier = -1;
    IPATLN(static_cast<int>(x.size()), x, y, ier);
    EXPECT_EQ(ier, 0);
  }
  // Every drawn point of the recording.
  std::vector<P> all_points() const {
    std::vector<P> v;
    for (const auto& l : rec.lines) v.insert(v.end(), l.pts.begin(), l.pts.end());
    for (const auto& f : rec.fills) v.insert(v.end(), f.pts.begin(), f.pts.end());
    return v;
  }
  zvtest::ProgDir pd;
  zvtest::SymRec rec;
};

TEST_F(Fronts, LinesAndGapsFitTheRun) {
  pattern(40, 9001, {20, 10}, {1, 0});
  run(9001, {0, 200}, {100, 100});
  // 40 + 20 per pattern, three patterns, each element 3.33 longer:
  // line 43.33, gap 23.33, three times
  ASSERT_EQ(rec.lines.size(), 3u);
  const int starts[3] = {0, 67, 133}, ends[3] = {43, 110, 177};
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(rec.lines[static_cast<std::size_t>(i)].pts.size(), 2u) << i;
    EXPECT_EQ(rec.lines[static_cast<std::size_t>(i)].pts.front(), P(starts[i], 100)) << i;
    EXPECT_EQ(rec.lines[static_cast<std::size_t>(i)].pts.back(), P(ends[i], 100)) << i;
  }
  // along a bent run the line follows the vertices
  rec.clear();
  run(9001, {0, 100, 100}, {0, 0, 100});
  ASSERT_EQ(rec.lines.size(), 3u);
  EXPECT_EQ(rec.lines[1].pts, (std::vector<P>{{67, 0}, {100, 0}, {100, 10}}));
}

TEST_F(Fronts, NothingOrAPlainLine) {
  pattern(40, 9001, {20, 10}, {1, 0});
  pattern(41, 9002, {0, 10}, {1, 0});
  struct Case {
    int type;
    std::vector<int> x, y;
    bool drawn, plain;
  } cases[] = {
      {9002, {0, 200}, {0, 0}, false, false},   // first length 0
      {9999, {0, 200}, {0, 0}, false, false},   // no slot for the type
      {9001, {5, 5}, {5, 5}, true, true},       // a run of no length
      {9001, {5}, {5}, false, false},           // one point
      {20, {0, 20}, {0, 0}, true, true},        // unbroken line, shorter than its head
  };
  for (const auto& c : cases) {
    rec.clear();
    plot::surface().colour_rgb(0x123456);
    run(c.type, c.x, c.y);
    EXPECT_EQ(!rec.empty(), c.drawn) << c.type;
    if (c.plain) {
      ASSERT_EQ(rec.lines.size(), 1u) << c.type;
      EXPECT_EQ(rec.lines[0].colour, 0) << c.type;
      EXPECT_TRUE(rec.fills.empty());
    }
  }
}

TEST_F(Fronts, FilledHeadShortensTheRun) {
  pattern(40, 9003, {20, 10}, {1, 0, 8});
  run(9003, {0, 224}, {100, 100});
  // 12 pattern units (24 device units at scale 2) kept for the head: the
  // same pieces as on a run of 200, then a filled head at the end
  ASSERT_GE(rec.lines.size(), 3u);
  EXPECT_EQ(rec.lines[0].pts.back(), P(43, 100));
  EXPECT_EQ(rec.lines[2].pts.back(), P(177, 100));
  ASSERT_EQ(rec.fills.size(), 1u);
  int maxx = 0;
  for (const auto& p : rec.fills[0].pts) maxx = std::max(maxx, p.first);
  // head strokes of 1.5 x 25: the filled head reaches 3/4 of its length
  // (0.866 x 37.5) beyond the end of the run
  EXPECT_NEAR(maxx, 224 + 24, 1);
  for (const auto& p : rec.fills[0].pts) EXPECT_GT(p.first, 170);
}

TEST_F(Fronts, PiecesOnTheirSide) {
  // half-circles of 6 segments: k > 0 on the left of the direction of
  // travel, k < 0 on the right; ticks of height 3 units
  struct Case {
    int code;
    int side;  // +1 above the line (left going east), -1 below
  } cases[] = {{605, 1}, {-605, -1}, {604, 1}, {-606, -1}, {312, 1}, {316, 0}, {310, 0}};
  for (const auto& c : cases) {
    pattern(40, 9004, {10, 10}, {1, c.code});
    rec.clear();
    run(9004, {0, 200}, {100, 100});
    int above = 0, below = 0;
    for (const auto& p : all_points()) {
      if (p.second > 101) ++above;
      if (p.second < 99) ++below;
    }
    if (c.side > 0) {
      EXPECT_GT(above, 0) << c.code;
      EXPECT_EQ(below, 0) << c.code;
    } else if (c.side < 0) {
      EXPECT_GT(below, 0) << c.code;
      EXPECT_EQ(above, 0) << c.code;
    } else {
      EXPECT_GT(above, 0) << c.code;
      EXPECT_GT(below, 0) << c.code;
    }
  }
  // filled half-circles fill and draw their chord
  pattern(40, 9004, {10, 10}, {1, 605});
  rec.clear();
  run(9004, {0, 200}, {100, 100});
  EXPECT_FALSE(rec.fills.empty());
  // a pattern of pieces only is scaled as a whole: 20 circles of 10 fill 200
  pattern(40, 9005, {5}, {803});
  rec.clear();
  run(9005, {0, 200}, {100, 100});
  ASSERT_EQ(rec.fills.size(), 20u);
  for (const auto& f : rec.fills) {
    int mn = 1 << 20, mx = -mn;
    for (const auto& p : f.pts) {
      mn = std::min(mn, p.first);
      mx = std::max(mx, p.first);
    }
    EXPECT_NEAR(mx - mn, 10, 1);
  }
}

TEST_F(Fronts, SlotColours) {
  struct Case {
    int slot;
    std::vector<int> want;
  } cases[] = {{25, {kWarm, kCold}}, {28, {kWarm}}, {31, {kCold}}, {34, {kOcld}}, {36, {0x123456}}};
  for (const auto& c : cases) {
    pattern(c.slot, 9100 + c.slot, {10, 6, 10, 6}, {1, 605, 1, 312}, {1, 1, 0, 0});
    rec.clear();
    plot::surface().colour_rgb(0x123456);
    rec.colours.clear();
    run(9100 + c.slot, {0, 150, 300}, {100, 150, 100});
    std::vector<int> seen;
    for (const auto& l : rec.lines) seen.push_back(l.colour);
    for (const auto& f : rec.fills) seen.push_back(f.colour);
    std::sort(seen.begin(), seen.end());
    seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
    std::vector<int> want = c.want;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(seen, want) << c.slot;
  }
  // under a quarter arc the line runs on: the next line element draws it
  // from where the warm line ended, in its own colour
  pattern(25, 9125, {10, 6, 10, 6}, {1, 613, 1, 0}, {1, 1, 0, 0});
  rec.clear();
  run(9125, {0, 300}, {100, 100});
  bool warm_line_under_arc = false;
  for (std::size_t i = 0; i + 1 < rec.lines.size(); ++i)
    for (std::size_t j = i + 1; j < rec.lines.size(); ++j)
      if (rec.lines[i].colour == kWarm && rec.lines[j].colour == kCold &&
          rec.lines[j].pts.front() == rec.lines[i].pts.back() &&
          rec.lines[j].pts.back().first - rec.lines[j].pts.front().first > 30)
        warm_line_under_arc = true;
  EXPECT_TRUE(warm_line_under_arc);
}

TEST_F(Fronts, FrontCodes) {
  struct Case {
    int code, type, width;
  } cases[] = {{400, 1400, 1}, {470, 1400, 5}, {475, 1405, 5}, {205, 1205, 1}, {809, 1809, 1},
               {6, 1000, 1},   {600, 1600, 1}, {240, 1200, 3}, {708, 1700, 1}, {900, 1900, 1}};
  int type = 0, width = 0;
  plot_layer_hooks().ipatln = [&](int, std::span<const int>, std::span<const int>) {
    type = DEVSTA.ISLTYP;
    width = DEVSTA.LWIDTH;
  };
  float sz;
  int a, b, c, e, ier;
  DSSPLN(7, 3, 0, 1.5f, 2, a, b, c, sz, e, ier);
  for (const auto& k : cases) {
    DEVSTA.IFCODE = k.code;
    type = width = 0;
    std::vector<float> x{100, 200}, y{100, 100};
    DFRNT(2, x, y, ier);
    EXPECT_EQ(ier, 0);
    EXPECT_EQ(type, k.type) << k.code;
    EXPECT_EQ(width, k.width) << k.code;
    EXPECT_EQ(DEVSTA.ISLTYP, 7);
    EXPECT_EQ(DEVSTA.ISLSTR, 3);
    EXPECT_FLOAT_EQ(DEVSTA.SLSIZE, 1.5f);
    EXPECT_EQ(DEVSTA.ISLWID, 2);
  }
}

TEST_F(Fronts, KinkedArrows) {
  auto kink = [&](int type, int x1, int y1, int x2, int y2) {
    DEVSTA.ISLTYP = type;
    rec.clear();
    const std::vector<int> x{x1, (x1 + x2) / 2, x2}, y{y1, y1, y2};
    int ier = -1;
    IKINK(3, x, y, ier);
    EXPECT_EQ(ier, 0);
  };
  kink(24, 100, 100, 120, 100);  // 20 apart: straight
  ASSERT_EQ(rec.lines.size(), 2u);
  EXPECT_EQ(rec.lines[0].pts, (std::vector<P>{{100, 100}, {120, 100}}));
  EXPECT_EQ(rec.lines[1].pts.size(), 3u);  // the open head
  EXPECT_EQ(rec.lines[1].pts[1], P(120, 100));
  kink(24, 100, 100, 200, 100);  // 100 apart: kinked at the middle
  ASSERT_EQ(rec.lines.size(), 2u);
  ASSERT_EQ(rec.lines[0].pts.size(), 4u);
  // K = (150, 100), w = 25 (cos -45, sin -45) = (18, -18)
  EXPECT_EQ(rec.lines[0].pts[1], P(168, 82));
  EXPECT_EQ(rec.lines[0].pts[2], P(132, 118));
  EXPECT_EQ(rec.lines[0].pts[3], P(200, 100));
  kink(25, 100, 100, 200, 100);  // filled head, the shaft pulled back
  ASSERT_EQ(rec.fills.size(), 1u);
  EXPECT_LT(rec.lines[0].pts.back().first, 200);
  kink(24, 100, 100, 100, 100);  // coinciding ends: nothing
  EXPECT_TRUE(rec.empty());
}

// The shipped patterns of the four fronts: warm semicircles, cold
// triangles, stationary alternating on opposite sides, occluded on one side.
TEST_F(Fronts, ShippedFrontPatterns) {
  struct Case {
    int code;
    int slot;
    bool above_warm, above_cold, below_warm, below_cold, above_occl;
  } cases[] = {
      {200, 28, true, false, false, false, false},
      {400, 31, false, true, false, false, false},
      {6, 25, false, true, true, false, false},
      {600, 34, false, false, false, false, true},
  };
  for (const auto& c : cases) {
    int want_type = 0, want_width = 0;
    front_line_type(c.code, want_type, want_width);
    EXPECT_EQ(DEVSTA.SPCL[static_cast<std::size_t>(c.slot - 1)].ITYPE, want_type) << c.code;
    DEVSTA.IFCODE = c.code;
    rec.clear();
    std::vector<float> x{50, 950}, y{500, 500};
    int ier;
    DFRNT(2, x, y, ier);
    bool aw = false, ac = false, bw = false, bc = false, ao = false, bo = false;
    std::size_t nfill = 0;
    for (const auto& f : rec.fills) {
      ++nfill;
      for (const auto& p : f.pts) {
        const bool above = p.second > 503, below = p.second < 497;
        if (f.colour == kWarm) (above ? aw : bw) |= above || below;
        if (f.colour == kCold) (above ? ac : bc) |= above || below;
        if (f.colour == kOcld) (above ? ao : bo) |= above || below;
      }
    }
    EXPECT_GT(nfill, 5u) << c.code;
    EXPECT_EQ(aw, c.above_warm) << c.code;
    EXPECT_EQ(ac, c.above_cold) << c.code;
    EXPECT_EQ(bw, c.below_warm) << c.code;
    EXPECT_EQ(bc, c.below_cold) << c.code;
    EXPECT_EQ(ao, c.above_occl) << c.code;
    EXPECT_FALSE(bo) << c.code;
  }
}

TEST_F(Fronts, FrontOnTheMap) {
  zvtest::sample_grid_211();
  int st = 0;
  SETQCN(40, 100, 20, st);
  ASSERT_LT(MAPWIN.XLLFT, 1.0e29f);
  zvtest::fresh_plot_state(640, 480);
  rec.install();
  std::vector<std::vector<float>> runs;
  std::vector<float> pts;
  plot_layer_hooks().ipatln = [&](int n, std::span<const int> x, std::span<const int> y) {
    for (int i = 0; i < n; ++i) {
      pts.push_back(static_cast<float>(x[static_cast<std::size_t>(i)]));
      pts.push_back(static_cast<float>(y[static_cast<std::size_t>(i)]));
    }
  };
  std::vector<float> table(static_cast<std::size_t>(GLINE_NL) * GLINE_NP * 2, 0.0f);
  const float fr[3][2] = {{35, 105}, {45, 90}, {40, 460}};  // 460 folds to 100 W
  for (int i = 0; i < 3; ++i) {
    table[gline_index(GLINE_NL, i + 1, 1)] = fr[i][0];
    table[gline_index(GLINE_NL, i + 1, 2)] = fr[i][1];
  }
  DEVSTA.IFCODE = 400;
  int ier = -1;
  GFRNT(table, GLINE_NL, 1, ier);  // one point: nothing
  EXPECT_EQ(ier, 0);
  EXPECT_TRUE(pts.empty());
  GFRNT(table, GLINE_NL, 3, ier);  // the last line of the table
  ASSERT_EQ(pts.size(), 6u);
  for (int i = 0; i < 3; ++i) {
    double gx, gy;
    zvtest::lambert_211(fr[i][0], i == 2 ? 100.0 : fr[i][1], gx, gy);
    const double px = (gx - MAPWIN.XLLFT) / (MAPWIN.XURHT - MAPWIN.XLLFT) * SCRPRM.W;
    const double py = (gy - MAPWIN.YLLFT) / (MAPWIN.YURHT - MAPWIN.YLLFT) * SCRPRM.H;
    EXPECT_NEAR(pts[static_cast<std::size_t>(2 * i)], px, 1.0) << i;
    EXPECT_NEAR(pts[static_cast<std::size_t>(2 * i + 1)], py, 1.0) << i;
  }
  EXPECT_EQ(IPLTWIN.IXWST, MAPWIN.IXWST);
  reset_map_window();
}


// Every front type of the shipped table, straight and curved, plus the
// kinked arrows and the head patterns.
TEST(FrontSheet, Golden) {
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  zvtest::white_pane(800, 720, "fronts");
  FRNTCLR = FrntClrBlock{};
  const int codes[] = {6, 5, 8, 200, 205, 208, 400, 405, 408, 600, 605, 608, 700, 800, 809, 900};
  int row = 0;
  for (int code : codes) {
    const float y = 690.0f - 42.0f * static_cast<float>(row);
    plot::surface().colour_rgb(kit::rgb(120, 120, 120));
    int ier = 0;
    ITEXT1(10, static_cast<int>(y) - 4, std::to_string(code), 0, 0, 0.0f, 1.0f, ier);
    plot::surface().colour_rgb(0);
    DEVSTA.IFCODE = code;
    std::vector<float> x{70, 420}, yy{y, y};
    DFRNT(2, x, yy, ier);
    // a curve eastward, then back west (the pips change side with the
    // direction of travel)
    std::vector<float> cx, cy;
    for (int i = 0; i <= 20; ++i) {
      cx.push_back(450.0f + 15.0f * static_cast<float>(i));
      cy.push_back(y + 12.0f * std::sin(static_cast<float>(i) * 0.31f));
    }
    DFRNT(static_cast<int>(cx.size()), cx, cy, ier);
    ++row;
  }
  int a, b, c, e, ier;
  float sz;
  plot::surface().colour_rgb(0);
  for (int t : {24, 20, 22}) {
    DSSPLN(t, 0, 0, 1.0f, 2, a, b, c, sz, e, ier);
    const float x0 = t == 24 ? 100.0f : (t == 20 ? 350.0f : 550.0f);
    std::vector<float> x{x0, x0 + 180}, y{20, 40};
    DSPLN(2, x, y, ier);
  }
  const std::string out = pd.at("front_sheet.png");
  ASSERT_EQ(kit::save_picture(out), 0);
  EXPECT_EQ(zvtest::match_golden(out, "tests/plot/golden/front_sheet.png"), "");
}

}  // namespace
