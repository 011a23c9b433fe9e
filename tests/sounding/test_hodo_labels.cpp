// The height-band labels of the hodograph trace ("SFC", "3KM", ...) are
// legible in every window: each is a boxed text whose characters stand one
// beside the next (a character cell of 7 by 9 pixels), whatever part of the
// window the hodograph's graphics area takes; boxes of neighbouring bands
// do not cover each other.  Read from the recorded drawing, in pixels of
// the hodograph's area.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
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

INSTANTIATE_TEST_SUITE_P(Windows, HodographBandLabels,
                         ::testing::Values(Case{"Wide", 1366, 716}, Case{"Shipped", 800, 600},
                                           Case{"Small", 520, 420},
                                           // the three upper bands beyond the rings: their
                                           // labels stand at the frame's edge, apart
                                           Case{"RingsSmallerThanTheWinds", 1366, 716, 16}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
