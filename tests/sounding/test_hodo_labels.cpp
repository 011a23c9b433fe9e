// The height-band labels of the hodograph trace ("SFC", "3KM", ...) are
// legible in every window: each is a boxed text whose characters stand one
// beside the next (a character cell of 7 by 9 pixels), whatever part of the
// window the hodograph's graphics area takes; boxes of neighbouring bands
// do not cover each other, and each stands beside the point it names.
// Read from the recorded drawing, in pixels of the hodograph's area.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "common/cfgset.h"
#include "common/hooks_plot.h"
#include "common/scrprm.h"
#include "diagram_picture.h"
#include "kit/kit.h"
#include "sounding/frame_pen.h"
#include "sounding/hodograph.h"

using namespace zv;

namespace {

struct Box {
  int x1 = INT_MAX, y1 = INT_MAX, x2 = INT_MIN, y2 = INT_MIN;
  bool empty() const { return x2 < x1; }
  int width() const { return x2 - x1 + 1; }
  int height() const { return y2 - y1 + 1; }
  bool overlaps(const Box& o) const { return x1 <= o.x2 && o.x1 <= x2 && y1 <= o.y2 && o.y1 <= y2; }
};

struct Case {
  const char* name;
  int w, h;  // the window (the hodograph's area is its square frame)
  int span = 100;  // the rings' span in knots, across the frame
};

class HodographBandLabels : public ::testing::TestWithParam<Case> {
 protected:
  void TearDown() override {
    kit::record_drawing(false);
    kit::clear_recording();
    frame_clip_off();
    CFGSET = keep_cfg_;
    HodographFrame = keep_frame_;
    HODTXT = HodTxtBlock{};
  }
  CfgSetBlock keep_cfg_ = CFGSET;
  HodographFrameBlock keep_frame_ = HodographFrame;
};

class HodographBandLabelPlaces : public ::testing::Test {
 protected:
  void TearDown() override {
    kit::record_drawing(false);
    kit::clear_recording();
    frame_clip_off();
    CFGSET = keep_cfg_;
    HodographFrame = keep_frame_;
    HODTXT = HodTxtBlock{};
  }
  CfgSetBlock keep_cfg_ = CFGSET;
  HodographFrameBlock keep_frame_ = HodographFrame;
};

TEST_P(HodographBandLabels, CharactersSideBySideAndBoxesApart) {
  const Case& c = GetParam();
  sndtest::diagram_pane(c.w, c.h);
  const int hod[5][3] = {{255, 255, 255}, {0, 0, 0}, {0, 0, 128}, {150, 150, 150}, {200, 0, 0}};
  for (int k = 0; k < 5; ++k)
    for (int j = 0; j < 3; ++j) CFGSET.IHODRGB[k][j] = hod[k][j];
  // Five distinct band colours.
  const int bands[5][3] = {{255, 0, 0}, {0, 160, 0}, {200, 160, 0}, {0, 0, 255}, {128, 0, 128}};
  for (int k = 0; k < 5; ++k)
    for (int j = 0; j < 3; ++j) CFGSET.IWLYRGB[k][j] = bands[k][j];
  const ScrPrmBlock scr = SCRPRM;
  HODO_FRAME();
  HodographFrame.ISPAN = c.span;
  HodographFrame.ISTEP = 5;
  // A wind veering and growing with height through all five bands.
  const std::vector<float> h = {500, 2000, 4000, 5500, 7000, 8500, 10000, 11500, 13000},
                           d = {170, 185, 200, 215, 230, 245, 255, 265, 275},
                           s = {10, 16, 22, 28, 34, 40, 46, 52, 58};
  sndtest::start_recording();
  TRACE_HODO(h, d, s, static_cast<int>(h.size()));
  const auto ops = sndtest::frame_ops();
  EXPECT_EQ(SCRPRM.W, scr.W) << "the window's pixel size is given back";
  EXPECT_EQ(SCRPRM.H, scr.H);
  std::vector<Box> boxes(5);
  for (const auto& o : ops) {
    if (o.kind != kit::DrawOp::Line || o.width == 3) continue;  // the trace is drawn 3 wide
    for (int b = 0; b < 5; ++b) {
      if (o.colour != kit::rgb(bands[b][0], bands[b][1], bands[b][2])) continue;
      for (const auto& p : o.pts) {
        boxes[b].x1 = std::min(boxes[b].x1, p.x);
        boxes[b].x2 = std::max(boxes[b].x2, p.x);
        boxes[b].y1 = std::min(boxes[b].y1, p.y);
        boxes[b].y2 = std::max(boxes[b].y2, p.y);
      }
    }
  }
  const int chars[5] = {3, 3, 3, 3, 4};  // "SFC", "3KM", "6KM", "9KM", "12KM"
  for (int b = 0; b < 5; ++b) {
    SCOPED_TRACE("band " + std::to_string(b + 1));
    ASSERT_FALSE(boxes[b].empty());
    // The box holds its characters at 7 pixels each (and a quarter cell
    // each side); the characters at 9 pixels high (and a quarter each way).
    EXPECT_GE(boxes[b].width(), 7 * chars[b]);
    EXPECT_LE(boxes[b].width(), 7 * chars[b] + 8);
    EXPECT_GE(boxes[b].height(), 11);
    EXPECT_LE(boxes[b].height(), 16);
    for (int o = 0; o < b; ++o) EXPECT_FALSE(boxes[b].overlaps(boxes[o])) << "over band " << o + 1;
  }
}

// Each band label stands beside the point of the trace it names: its box
// within a few pixels of the point, not over it, clear of the other boxes
// and inside the frame.  The points are worked out here from the mapping of
// a wind to the frame (the zero-wind point in the frame's middle, half the
// frame's width for the strongest wind, as the command scales it; a wind
// drawn at the tip of its vector), on three soundings: the convective run's
// veering jet profile at Oklahoma City, light and backing winds, and a
// straight westerly profile.
struct BandLabelProfile {
  const char* name;
  std::vector<float> h, dir, spd;
};

TEST_F(HodographBandLabelPlaces, BoxesStandBesideTheirPoints) {
  const BandLabelProfile soundings[] = {
      {"VeeringJet",
       {360, 800, 1300, 2000, 2600, 3200, 4000, 5000, 6000, 6500, 7500, 8500, 9300, 10500, 11500, 12300, 13500},
       {165, 175, 185, 200, 215, 225, 235, 245, 250, 252, 255, 258, 260, 262, 265, 266, 268},
       {18, 36, 40, 34, 29, 27, 28, 33, 40, 43, 47, 50, 52, 54, 56, 57, 58}},
      {"LightBacking",
       {200, 900, 1800, 2800, 3400, 4500, 5500, 6400, 7800, 8800, 9600, 11000, 12600},
       {200, 190, 170, 150, 140, 130, 120, 110, 100, 95, 90, 85, 80},
       {5, 9, 12, 14, 15, 16, 17, 18, 19, 20, 21, 22, 24}},
      {"StraightWesterly",
       {100, 1000, 2000, 3100, 4000, 5000, 6200, 7000, 8000, 9400, 10500, 11500, 12400, 13400},
       {250, 250, 250, 250, 250, 250, 250, 250, 250, 250, 250, 250, 250, 250},
       {8, 14, 20, 26, 31, 36, 41, 45, 50, 55, 60, 64, 67, 70}},
  };
  const int hod[5][3] = {{255, 255, 255}, {0, 0, 0}, {0, 0, 128}, {150, 150, 150}, {200, 0, 0}};
  const int bands[5][3] = {{255, 0, 0}, {0, 160, 0}, {200, 160, 0}, {0, 0, 255}, {128, 0, 128}};
  for (const BandLabelProfile& snd : soundings) {
    SCOPED_TRACE(snd.name);
    sndtest::diagram_pane(1366, 716);
    for (int k = 0; k < 5; ++k)
      for (int j = 0; j < 3; ++j) {
        CFGSET.IHODRGB[k][j] = hod[k][j];
        CFGSET.IWLYRGB[k][j] = bands[k][j];
      }
    HODO_FRAME();
    const float strongest = *std::max_element(snd.spd.begin(), snd.spd.end());
    sndtest::start_recording();
    const float none = -9999.0f;
    DRAW_HODO(snd.h, snd.dir, snd.spd, static_cast<int>(snd.h.size()), none, none, none, none, none, none,
              strongest);
    const auto ops = sndtest::frame_ops();
    const HodographFrameBlock& f = HodographFrame;
    // The wind's point: the frame's middle, the scale of the span (twice
    // the strongest wind, whole knots) across the frame's width.
    const double width = f.IXRIGHT - f.IXLEFT, scale = width / static_cast<int>(2.0f * strongest);
    const double xc = f.IXLEFT + 0.5 * width, yc = f.IYBOT + 0.5 * (f.IYTOP - f.IYBOT);
    const double rad = 3.14159265358979 / 180.0;
    std::vector<Box> boxes(5);
    for (const auto& o : ops) {
      if (o.kind != kit::DrawOp::Line || o.width == 3) continue;
      for (int b = 0; b < 5; ++b) {
        if (o.colour != kit::rgb(bands[b][0], bands[b][1], bands[b][2])) continue;
        for (const auto& p : o.pts) {
          boxes[b].x1 = std::min(boxes[b].x1, p.x);
          boxes[b].x2 = std::max(boxes[b].x2, p.x);
          boxes[b].y1 = std::min(boxes[b].y1, p.y);
          boxes[b].y2 = std::max(boxes[b].y2, p.y);
        }
      }
    }
    bool seen[5] = {};
    for (std::size_t i = 0; i < snd.h.size(); ++i) {
      const float z = snd.h[i];
      const int b = z <= 3000 ? 0 : z <= 6000 ? 1 : z <= 9000 ? 2 : z <= 12000 ? 3 : 4;
      if (seen[b]) continue;
      seen[b] = true;
      SCOPED_TRACE("band " + std::to_string(b + 1));
      const double px = xc - snd.spd[i] * std::sin(snd.dir[i] * rad) * scale;
      const double py = yc - snd.spd[i] * std::cos(snd.dir[i] * rad) * scale;
      const Box& box = boxes[static_cast<std::size_t>(b)];
      ASSERT_FALSE(box.empty());
      const double dx = std::max({box.x1 - px, 0.0, px - box.x2}), dy = std::max({box.y1 - py, 0.0, py - box.y2});
      const double gap = std::max(dx, dy);
      EXPECT_LE(gap, 5.0) << "point " << px << " " << py << ", box " << box.x1 << ".." << box.x2 << " x "
                          << box.y1 << ".." << box.y2;
      EXPECT_GE(gap, 1.0) << "the box does not cover its point";
      EXPECT_GE(box.x1, std::min(f.IXLEFT, f.IXRIGHT));
      EXPECT_LE(box.x2, std::max(f.IXLEFT, f.IXRIGHT));
      EXPECT_GE(box.y1, std::min(f.IYBOT, f.IYTOP));
      EXPECT_LE(box.y2, std::max(f.IYBOT, f.IYTOP));
      for (int o = 0; o < b; ++o) EXPECT_FALSE(box.overlaps(boxes[static_cast<std::size_t>(o)])) << "over band " << o + 1;
    }
    for (bool b : seen) EXPECT_TRUE(b);
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, HodographBandLabels,
                         ::testing::Values(Case{"Wide", 1366, 716}, Case{"Shipped", 800, 600},
                                           Case{"Small", 520, 420},
                                           // the three upper bands beyond the rings: their
                                           // labels stand at the frame's edge, apart
                                           Case{"RingsSmallerThanTheWinds", 1366, 716, 16}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
