#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <cmath>
#include <numbers>
#include <map>
#include <set>

#include "common/runlog.h"
#include "kit/kit.h"
#include "plot_rec.h"
#include "support/fresh.h"
#include "support/progdir.h"

using namespace zv;
using zvtest::Pix;

namespace {

class Shapes : public ::testing::Test {
 protected:
  void SetUp() override {
    zvtest::fresh_plot_state();
    rec.install();
    DEVSTA.ICLPR = 100;
    DEVSTA.ICLPT = 100;
  }
  void TearDown() override {
    plot::reset_surface();
    g_plot_hooks = PlotHooks{};
    plot_layer_hooks() = PlotLayerHooks{};
  }
  void fill(std::vector<int> x, std::vector<int> y) {
    int ier = -1;
    IFILL(static_cast<int>(x.size()), x, y, ier);
    EXPECT_EQ(ier, 0);
  }
  zvtest::PlotRec rec;
};

TEST_F(Shapes, FillTable) {
  struct Case {
    const char* what;
    std::vector<int> x, y;
    std::vector<Pix> want;  // empty: nothing filled
  } cases[] = {
      {"triangle inside", {10, 50, 30}, {10, 10, 40}, {{10, 10}, {50, 10}, {30, 40}}},
      {"square over the left edge",
       {-20, 40, 40, -20},
       {20, 20, 60, 60},
       {{0, 20}, {40, 20}, {40, 60}, {0, 60}}},
      {"surrounds the window", {-10, 110, 110, -10}, {-10, -10, 110, 110}, {}},
      {"two points", {10, 20}, {10, 20}, {}},
      {"entirely left", {-50, -20, -30}, {10, 10, 40}, {}},
      {"corner cut",
       {50, 150, 150, 50},
       {50, 50, 150, 150},
       {{50, 50}, {100, 50}, {100, 100}, {50, 100}}},
  };
  for (const auto& c : cases) {
    rec.clear();
    fill(c.x, c.y);
    if (c.want.empty()) {
      EXPECT_TRUE(rec.fills.empty()) << c.what;
      continue;
    }
    ASSERT_EQ(rec.fills.size(), 1u) << c.what;
    // compare as a set of distinct corners (the walk may repeat a point)
    std::vector<Pix> got = rec.fills[0];
    got.erase(std::unique(got.begin(), got.end()), got.end());
    std::set<Pix> gs(got.begin(), got.end()), ws(c.want.begin(), c.want.end());
    EXPECT_EQ(gs, ws) << c.what;
    EXPECT_EQ(rec.fill_styles.back(), 4);
  }
}

TEST_F(Shapes, FillSegmentThroughWindowFromOutside) {
  // a thin triangle whose points all lie outside but whose edge crosses
  fill({-50, 150, 150}, {50, 50, 60});
  ASSERT_EQ(rec.fills.size(), 1u);
  for (const auto& p : rec.fills[0]) {
    EXPECT_GE(p.first, 0);
    EXPECT_LE(p.first, 100);
  }
}

TEST_F(Shapes, ArcCircleQuadGeometry) {
  DEVSTA.ICLPR = 1000;
  DEVSTA.ICLPT = 1000;
  float endp[4];
  int ier = -1;
  IARC(500, 500, 100, 50, 0, 0, 90, endp, false, false, ier);  // one segment
  ASSERT_EQ(rec.lines.size(), 1u);
  EXPECT_EQ(rec.lines[0].front(), (Pix{600, 500}));
  EXPECT_EQ(rec.lines[0].back(), (Pix{500, 550}));
  EXPECT_EQ((std::vector<float>(endp, endp + 4)), (std::vector<float>{600, 500, 500, 550}));
  rec.clear();
  IARC(500, 500, 100, 100, 4, 0, 720, endp, false, false, ier);  // one full turn
  EXPECT_EQ(endp[0], endp[2]);
  EXPECT_EQ(endp[1], endp[3]);
  rec.clear();
  IARC(500, 500, -100, 100, 3, 90, 180, endp, false, true, ier);  // closed, |radius|
  EXPECT_EQ(rec.lines[0].front(), rec.lines[0].back());
  EXPECT_EQ((Pix{static_cast<int>(endp[2]), static_cast<int>(endp[3])}), (Pix{400, 500}));
  rec.clear();
  IARC(500, 500, 100, 100, 16, 0, 360, endp, true, false, ier);
  ASSERT_EQ(rec.fills.size(), 1u);
  EXPECT_GE(rec.fills[0].size(), 16u);
  rec.clear();
  ICIRC(500, 500, 50, 4, ier);  // at least 8 segments: 9 points
  ASSERT_EQ(rec.lines.size(), 1u);
  // IDRAW keeps all 9 (the last equals the first)
  EXPECT_EQ(rec.lines[0].size(), 10u);  // the move plus 9 draws
  EXPECT_EQ(rec.lines[0][1], rec.lines[0].back());
  for (std::size_t i = 1; i < rec.lines[0].size(); ++i) {
    const double r = std::hypot(rec.lines[0][i].first - 500, rec.lines[0][i].second - 500);
    EXPECT_NEAR(r, 50.0, 0.75);
  }
}

TEST_F(Shapes, QuadShadesTheQuarter) {
  DEVSTA.ICLPR = 1000;
  DEVSTA.ICLPT = 1000;
  int ier = -1;
  // The quarter is shaded by bands one device pixel high from the centre
  // column out to the arc: a band for every row from the centre to the top
  // (no row left out), each within the radius, their area that of a
  // quarter of a disc of radius 10 with its centre row and column (pi r^2 /
  // 4 + 2 r, about 98.5 pixels, give or take the rounding of the rim).
  IQUAD(500, 500, 10, 0, 90, 0, 0, ier);
  EXPECT_EQ(ier, 0);
  EXPECT_TRUE(rec.lines.empty());
  ASSERT_FALSE(rec.fills.empty());
  std::set<int> rows;
  std::map<int, int> width;
  for (const auto& f : rec.fills) {
    ASSERT_EQ(f.size(), 4u);
    int x0 = 1 << 20, x1 = -1, y0 = 1 << 20, y1 = -1;
    for (const auto& [x, y] : f) {
      x0 = std::min(x0, x);
      x1 = std::max(x1, x);
      y0 = std::min(y0, y);
      y1 = std::max(y1, y);
    }
    EXPECT_EQ(x0, 500);  // from the centre column
    EXPECT_LE(x1, 511);
    EXPECT_EQ(y1 - y0, 1);  // one row
    rows.insert(y0);
    width[y0] = std::max(width[y0], x1 - x0);
  }
  for (int r = 500; r <= 509; ++r) EXPECT_TRUE(rows.count(r)) << r;
  int area = 0;
  for (const auto& [r, w] : width) area += w;
  EXPECT_NEAR(area, 98.5, 6.0);
  rec.clear();
  IQUAD(500, 500, 10, 0, 90, 0, 2, ier);
  for (const auto& f : rec.fills)
    for (const auto& p : f) EXPECT_GE(p.second, 502);
  rec.clear();
  IQUAD(500, 500, 10, 90, 180, 0, 0, ier);  // second quadrant: to the left
  ASSERT_FALSE(rec.fills.empty());
  for (const auto& f : rec.fills)
    for (const auto& p : f) EXPECT_LE(p.first, 501);
  rec.clear();
  IQUAD(500, 500, 0, 0, 90, 0, 0, ier);  // zero steps: nothing
  EXPECT_TRUE(rec.lines.empty());
  EXPECT_TRUE(rec.fills.empty());
}

TEST(SpclFile, DinitReadsShippedTableAndEdgeCases) {
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  DINIT();
  EXPECT_EQ(DEVSTA.SPCL[0].ITYPE, 1);
  EXPECT_EQ(DEVSTA.SPCL[24].ITYPE, 1000);  // slot 25 stationary
  EXPECT_EQ(DEVSTA.SPCL[27].ITYPE, 1200);  // slot 28 warm
  EXPECT_EQ(DEVSTA.SPCL[30].ITYPE, 1400);  // slot 31 cold
  EXPECT_EQ(DEVSTA.SPCL[33].ITYPE, 1600);  // slot 34 occluded
  EXPECT_EQ(DEVSTA.SPCL[24].VAL[0], 1);
  EXPECT_EQ(DEVSTA.IDSHTB[6][7], 3);

  pd.write_text("DATA/spclpatntbl.dat",
                "comment line\nTYPE 7 short lists\n4 2\n1\n\nTYPE   9\n1 2 3\n");
  DINIT();
  EXPECT_EQ(DEVSTA.SPCL[0].ITYPE, 7);
  EXPECT_EQ(DEVSTA.SPCL[0].LEN[0], 4);
  EXPECT_EQ(DEVSTA.SPCL[0].LEN[1], 2);
  EXPECT_EQ(DEVSTA.SPCL[0].LEN[2], 0);
  EXPECT_EQ(DEVSTA.SPCL[0].CODE[0], 1);
  EXPECT_EQ(DEVSTA.SPCL[0].CODE[19], 0);
  EXPECT_EQ(DEVSTA.SPCL[1].ITYPE, 9);
  EXPECT_EQ(DEVSTA.SPCL[1].LEN[2], 3);
  EXPECT_EQ(DEVSTA.SPCL[2].ITYPE, 0);

  std::string many;
  for (int i = 1; i <= 60; ++i) many += "TYPE " + std::to_string(i) + "\n1\n1\n0\n";
  pd.write_text("DATA/spclpatntbl.dat", many);
  DINIT();
  EXPECT_EQ(DEVSTA.SPCL[49].ITYPE, 50);  // the table holds 50, the rest are not stored

  std::filesystem::remove(pd.at("DATA/spclpatntbl.dat"));
  ASSERT_TRUE(runlog_open(pd.at("ZORVANTIX.LOG")));
  DINIT();
  runlog_close();
  EXPECT_EQ(DEVSTA.SPCL[0].ITYPE, 0);
  EXPECT_NE(pd.read_text("ZORVANTIX.LOG").find("DINIT - UNABLE TO OPEN spclpatntbl.dat"),
            std::string::npos);
}

TEST_F(Shapes, SpecialLinesDispatchAndRestore) {
  DEVSTA.ICLPR = 1000;
  DEVSTA.ICLPT = 1000;
  int pat = 0, kink = 0, patpts = 0;
  plot_layer_hooks().ipatln = [&](int n, std::span<const int>, std::span<const int>) {
    ++pat;
    patpts += n;
  };
  plot_layer_hooks().ikink = [&](int, std::span<const int>, std::span<const int>) { ++kink; };
  int t, h, w, wh, ier;
  DSLINE(3, 1, 2, 1, t, h, w, wh, ier);
  float fs;
  int ft;
  DSFILL(2.5f, 3, fs, ft, ier);
  const DevStaBlock before = DEVSTA;
  std::vector<float> x{100, 200, 300}, y{100, 150, 100};

  DSPLN(3, x, y, ier);  // width 0 after HINIT: nothing
  EXPECT_EQ(pat + kink, 0);
  EXPECT_FLOAT_EQ(DEVSTA.SMDENS, 1.0f);

  float sz;
  int a, b, c, e;
  DSSPLN(26, 0, 0, 1.0f, 2, a, b, c, sz, e, ier);
  DSPLN(3, x, y, ier);
  EXPECT_EQ(pat, 1);
  EXPECT_EQ(patpts, 3);
  DSSPLN(25, 0, 0, 1.0f, 2, a, b, c, sz, e, ier);
  DSPLN(3, x, y, ier);
  EXPECT_EQ(kink, 1);
  EXPECT_EQ(pat, 1);
  EXPECT_EQ(DEVSTA.LTYPE, before.LTYPE);
  EXPECT_EQ(DEVSTA.LWIDTH, before.LWIDTH);
  EXPECT_EQ(DEVSTA.LWHW, before.LWHW);
  EXPECT_EQ(DEVSTA.DSEG, before.DSEG);
  EXPECT_FLOAT_EQ(DEVSTA.FILSIZ, 2.5f);
  EXPECT_EQ(DEVSTA.IFILTY, 3);
  EXPECT_FLOAT_EQ(DEVSTA.SMDENS, 1.0f);

  // entirely outside: reaches neither
  DSSPLN(26, 0, 0, 1.0f, 2, a, b, c, sz, e, ier);
  std::vector<float> ox{-100, -50}, oy{-100, -50};
  DSPLN(2, ox, oy, ier);
  EXPECT_EQ(pat, 1);
  // fewer than 2 points: ISPLN draws nothing
  std::vector<int> one{5};
  ISPLN(1, one, one, ier);
  EXPECT_EQ(pat, 1);
}

// The label boxes of a picture: a box overlapping one already claimed is
// refused (and not recorded), one beside it is taken; a new picture (PLOTS,
// or the window cleared by any road) holds none of the old boxes.
TEST(LabelBoxes, OverlapRefusedUntilTheNextPicture) {
  // The root window this opens and drops leaves kit state behind that later
  // map-window set-ups of the same process read: it runs in a copy of its own.
  if (zvtest::ran_in_fresh_process(60)) return;
  kit::reset();
  kit::set_headless_screen(200, 150);
  kit::RootOptions r;
  r.title = "labels";
  const int w = kit::open_root(r);
  ASSERT_GE(w, 0);
  kit::select_window(w);
  clear_label_boxes();
  EXPECT_TRUE(claim_label_box(0.10f, 0.10f, 0.20f, 0.15f));
  EXPECT_FALSE(claim_label_box(0.15f, 0.12f, 0.25f, 0.17f));  // overlaps
  EXPECT_TRUE(claim_label_box(0.20f, 0.10f, 0.30f, 0.15f));   // touches only
  EXPECT_TRUE(claim_label_box(0.10f, 0.30f, 0.20f, 0.35f));   // above
  EXPECT_FALSE(claim_label_box(0.16f, 0.31f, 0.18f, 0.33f));  // inside the last
  kit::clear_window(0xFFFFFF);  // a new picture
  EXPECT_TRUE(claim_label_box(0.15f, 0.12f, 0.25f, 0.17f));
  clear_label_boxes();
  EXPECT_TRUE(claim_label_box(0.15f, 0.12f, 0.25f, 0.17f));
  EXPECT_FALSE(claim_label_box(0.15f, 0.12f, 0.25f, 0.17f));
  clear_label_boxes();
  kit::reset();
}

}  // namespace
