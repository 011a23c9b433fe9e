// The hodograph: span and rings, the mapping against the hodograph
// convention (each point the tip of the vector toward which the wind
// blows), height bands, the position-weighted means and the storm motions
// on analytic hodographs, the recorded drawing and a golden picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/cfgset.h"
#include "common/hooks_plot.h"
#include "common/runlog.h"
#include "diagram_picture.h"
#include "kit/kit.h"
#include "sounding/frame_pen.h"
#include "sounding/hodograph.h"
#include "support/golden.h"

using namespace zv;

namespace {

constexpr float kMissing = -9999.0f;

void set_rgb(int (&c)[3], int r, int g, int b) {
  c[0] = r;
  c[1] = g;
  c[2] = b;
}

struct Hodograph : ::testing::Test {
  void SetUp() override {
    keep_cfg = CFGSET;
    keep_frame = HodographFrame;
    keep_strm = HODSTRM;
    keep_trace = g_trace;
  }
  void TearDown() override {
    kit::record_drawing(false);
    kit::clear_recording();
    frame_clip_off();
    CFGSET = keep_cfg;
    HodographFrame = keep_frame;
    HODSTRM = keep_strm;
    HODTXT = HodTxtBlock{};
    g_trace = keep_trace;
  }
  // A pane of w x h pixels with the hodograph colours of the shipped
  // settings and the HODO command's frame made the graphics area.
  void pane(int w = 800, int h = 600) {
    sndtest::diagram_pane(w, h);
    const int hod[5][3] = {{255, 255, 255}, {0, 0, 0}, {0, 0, 128}, {150, 150, 150}, {200, 0, 0}};
    for (int k = 0; k < 5; ++k) set_rgb(CFGSET.IHODRGB[k], hod[k][0], hod[k][1], hod[k][2]);
    HODO_FRAME();
    HodographFrame.ISPAN = 100;
    HodographFrame.ISTEP = 5;
    kit::set_text_align(0);
  }
  int band_colour(int band) const {
    const int* c = CFGSET.IWLYRGB[band - 1];
    return kit::rgb(c[0], c[1], c[2]);
  }
  CfgSetBlock keep_cfg;
  HodographFrameBlock keep_frame;
  HodStrmBlock keep_strm;
  bool keep_trace = false;
};

// An analytic hodograph: a wind turning from 160 to 280 degrees while it
// grows from 10 to 70 knots, every 1000 m from 500 m to 14500 m.
struct Profile {
  std::vector<float> h, dir, spd;
};
Profile analytic_profile() {
  Profile p;
  for (int k = 0; k < 15; ++k) {
    const float f = static_cast<float>(k) / 14.0f;
    p.h.push_back(500.0f + 1000.0f * static_cast<float>(k));
    p.dir.push_back(160.0f + 120.0f * f);
    p.spd.push_back(10.0f + 60.0f * f);
  }
  return p;
}

TEST(HodographScale, SpanAndStep) {
  struct Case {
    float scale;
    int span, step, rings;
  } cases[] = {{50.0f, 100, 5, 20}, {50.5f, 101, 10, 10}, {30.0f, 60, 5, 12}, {64.0f, 128, 10, 12}, {0.0f, 0, 5, 0}};
  for (const auto& c : cases) {
    int span = 0, step = 0;
    hodo_span_step(c.scale, span, step);
    EXPECT_EQ(span, c.span) << c.scale;
    EXPECT_EQ(step, c.step) << c.scale;
    EXPECT_EQ(span / step, c.rings) << c.scale;
  }
  const std::vector<float> speeds = {12.0f, 64.0f, -9999.0f, 30.0f};
  EXPECT_FLOAT_EQ(hodo_scale_speed(1, 40, speeds), 64.0f);
  EXPECT_FLOAT_EQ(hodo_scale_speed(0, 40, speeds), 40.0f);
  EXPECT_FLOAT_EQ(hodo_scale_speed(1, 40, {}), 0.0f);
}

TEST(HodographScale, BandsMarginsAndBox) {
  struct Band {
    float h;
    int band;
    const char* label;
  } bands[] = {{0.0f, 1, "SFC"},      {3000.0f, 1, "SFC"},   {3000.5f, 2, "3KM"}, {6000.0f, 2, "3KM"},
               {9000.0f, 3, "6KM"},   {12000.0f, 4, "9KM"},  {12001.0f, 5, "12KM"}, {kMissing, 1, "SFC"}};
  for (const auto& b : bands) {
    EXPECT_EQ(hodo_band(b.h), b.band) << b.h;
    EXPECT_STREQ(hodo_band_label(hodo_band(b.h)), b.label) << b.h;
  }
  EXPECT_EQ(hodo_margin(530), 10);
  EXPECT_EQ(hodo_margin(531), 50);
  struct Box {
    int top, off;
  } boxes[] = {{901, 70}, {900, 45}, {501, 45}, {500, 20}, {100, 20}};
  for (const auto& b : boxes) EXPECT_EQ(hodo_box_offset(b.top), b.off) << b.top;
}

// The published convention: a west wind lies right of the centre, a south
// wind above it, each by speed x scale pixels.
TEST_F(Hodograph, MappingIsTheTipOfTheWindVector) {
  HodographFrame.IXLEFT = 0;
  HodographFrame.IYBOT = 0;
  HodographFrame.IXRIGHT = 400;
  HodographFrame.IYTOP = 440;
  HodographFrame.ISPAN = 100;  // 4 pixels per knot
  struct Case {
    float dir, spd;
    int ix, iy;
  } cases[] = {{270, 20, 280, 220}, {180, 20, 200, 300}, {90, 20, 120, 220}, {0, 20, 200, 140},
               {0, 0, 200, 220},    {225, 10, 228, 248}};
  for (const auto& c : cases) {
    int ix = 0, iy = 0;
    HODO_TO_PIX(c.dir, c.spd, ix, iy);
    EXPECT_EQ(ix, c.ix) << c.dir << " " << c.spd;
    EXPECT_EQ(iy, c.iy) << c.dir << " " << c.spd;
  }
}

// The mapping's trace lines carry their values in free format: integers
// as they are, reals with up to seven significant digits.
TEST_F(Hodograph, MappingTraceLinesInFreeFormat) {
  HodographFrame.IXLEFT = 0;
  HodographFrame.IYBOT = 0;
  HodographFrame.IXRIGHT = 400;
  HodographFrame.IYTOP = 440;
  HodographFrame.ISPAN = 100;
  const std::string path = ::testing::TempDir() + "hodo_to_pix_trace.log";
  ASSERT_TRUE(runlog_open(path));
  g_trace = true;
  int ix = 0, iy = 0;
  HODO_TO_PIX(270.0f, 20.0f, ix, iy);
  g_trace = false;
  runlog_close();
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string text = ss.str();
  std::filesystem::remove(path);
  EXPECT_NE(text.find("hodo_to_pix STARTING  270 20\n"), std::string::npos) << text;
  EXPECT_NE(text.find("hodo_to_pix: scle =  4\n"), std::string::npos) << text;
  EXPECT_NE(text.find("hodo_to_pix ENDING  280 220\n"), std::string::npos) << text;
  // u = 20 and u x scale = 80, to float precision.
  for (const auto& [label, want] : {std::pair{"hodo_to_pix: UWIND =  ", 20.0}, std::pair{"hodo_to_pix: FTEMP =  ", 80.0},
                                    std::pair{"hodo_to_pix: VWIND =  ", 0.0}}) {
    const std::size_t at = text.find(label);
    ASSERT_NE(at, std::string::npos) << label;
    const std::string value = text.substr(at + std::string(label).size(), text.find('\n', at) - at - std::string(label).size());
    EXPECT_EQ(value.find(' '), std::string::npos) << value;
    EXPECT_LE(value.size(), 14u) << value;
    EXPECT_NEAR(std::stod(value), want, 1e-4) << value;
  }
}

TEST(HodographMeans, PositionWeightedAndZeroToSixKilometresOverHeight) {
  // Winds from the west (u toward the east) of 10, 20, 30 knots at 500,
  // 1500 and 2500 m (the ground at 500 m): the mean over the 2000 m above
  // the ground of a wind linear in height is 20 knots.
  const std::vector<float> h = {500, 1500, 2500}, d = {270, 270, 270};
  HodoMeans m = hodo_means(h, d, std::vector<float>{10, 20, 30});
  EXPECT_NEAR(m.spd, 140.0f / 6.0f, 1e-3);
  EXPECT_NEAR(m.dir, 270.0f, 1e-3);
  EXPECT_NEAR(m.spd6, 20.0f, 1e-3);
  EXPECT_NEAR(m.dir6, 270.0f, 1e-3);
  // A speed beyond 250 knots takes no part, nor its weight.
  m = hodo_means(h, d, std::vector<float>{10, 300, 30});
  EXPECT_NEAR(m.spd, 25.0f, 1e-3);
  EXPECT_NEAR(m.spd6, 20.0f, 1e-3);
  // The layer ends 6000 m above the ground, the wind interpolated there
  // (10 + 6000 / 6500 x 10 knots); the levels above take no part.
  m = hodo_means(std::vector<float>{500, 7000, 2000}, d, std::vector<float>{10, 20, 30});
  EXPECT_NEAR(m.spd6, 0.5f * (10.0f + 10.0f + 6000.0f / 6500.0f * 10.0f), 1e-3);
  EXPECT_NEAR(m.spd, 140.0f / 6.0f, 1e-3);
  // Raised 1000 m: the same layer above the ground, the same mean.
  m = hodo_means(std::vector<float>{1500, 8000, 3000}, d, std::vector<float>{10, 20, 30});
  EXPECT_NEAR(m.spd6, 0.5f * (10.0f + 10.0f + 6000.0f / 6500.0f * 10.0f), 1e-3);
  // No usable wind, or no layer above the ground: missing, never NaN.
  m = hodo_means(std::vector<float>{7000, 500}, std::vector<float>{270, 270}, std::vector<float>{10, 10});
  EXPECT_EQ(m.dir6, kMissing);
  EXPECT_EQ(m.spd6, kMissing);
  EXPECT_NEAR(m.spd, 10.0f, 1e-4);
  m = hodo_means({}, {}, {});
  EXPECT_EQ(m.dir, kMissing);
  EXPECT_EQ(m.spd, kMissing);
}

TEST_F(Hodograph, StormMotionsOnAnAnalyticProfile) {
  pane();
  const Profile p = analytic_profile();
  const int n = static_cast<int>(p.h.size());
  DRAW_HODO(p.h, p.dir, p.spd, n, kMissing, kMissing, kMissing, kMissing, kMissing, kMissing, 70.0f);
  // The mean of all levels by the position weighting, and the 0-6 km mean
  // above the ground (the first level) over height, the wind linear in
  // height between the levels, on 1 m steps, in double precision.
  double au = 0, av = 0, aw = 0;
  std::vector<double> us, vs;
  for (int i = 0; i < n; ++i) {
    const double r = p.dir[i] * M_PI / 180.0, w = i + 1;
    const double u = -p.spd[i] * std::sin(r), v = -p.spd[i] * std::cos(r);
    au += w * u;
    av += w * v;
    aw += w;
    us.push_back(u);
    vs.push_back(v);
  }
  double su = 0, sv = 0, sw = 0;
  for (double z = 0.5; z < 6000.0; z += 1.0) {
    const double hz = p.h[0] + z;
    int k = 1;
    while (k + 1 < n && p.h[k] < hz) ++k;
    const double f = (hz - p.h[k - 1]) / (p.h[k] - p.h[k - 1]);
    su += us[k - 1] + f * (us[k] - us[k - 1]);
    sv += vs[k - 1] + f * (vs[k] - vs[k - 1]);
    sw += 1.0;
  }
  const double spd6 = std::hypot(su / sw, sv / sw);
  const double dir6 = std::atan2(su / sw, sv / sw) * 180.0 / M_PI + 180.0;
  EXPECT_NEAR(HODSTRM.MEANSPD, std::hypot(au / aw, av / aw), 1e-3);
  EXPECT_NEAR(HODSTRM.MEANDIR, std::atan2(au / aw, av / aw) * 180.0 / M_PI + 180.0, 1e-2);
  EXPECT_NEAR(HODSTRM.SPD3075, 0.75 * spd6, 1e-3);
  EXPECT_NEAR(HODSTRM.DIR3075, dir6 + 30.0, 1e-2);
  EXPECT_NEAR(HODSTRM.SPD1585, 0.85 * spd6, 1e-3);
  EXPECT_NEAR(HODSTRM.DIR1585, dir6 + 15.0, 1e-2);
  EXPECT_EQ(HodographFrame.ISPAN, 140);
  EXPECT_EQ(HodographFrame.ISTEP, 10);
}

// The marks: the mean wind, 30/75 and 15/85 motions and the three given
// pairs each where the mapping puts them; a missing pair is not marked.
TEST_F(Hodograph, MarksAtTheirPixels) {
  pane();
  const Profile p = analytic_profile();
  sndtest::start_recording();
  DRAW_HODO(p.h, p.dir, p.spd, static_cast<int>(p.h.size()), 240, 25, 200, 15, kMissing, kMissing, 70.0f);
  const auto ops = sndtest::frame_ops();
  std::vector<sndtest::FrameOp> marks;
  for (const auto& o : ops)
    if (o.kind == kit::DrawOp::Marker) marks.push_back(o);
  ASSERT_EQ(marks.size(), 5u);
  struct Want {
    float dir, spd;
    int type;
  } want[] = {{HODSTRM.MEANDIR, HODSTRM.MEANSPD, kMarkMeanWind},
              {HODSTRM.DIR3075 > 360 ? HODSTRM.DIR3075 - 360 : HODSTRM.DIR3075, HODSTRM.SPD3075, kMark3075},
              {HODSTRM.DIR1585 > 360 ? HODSTRM.DIR1585 - 360 : HODSTRM.DIR1585, HODSTRM.SPD1585, kMark1585},
              {240, 25, kMarkRightMover},
              {200, 15, kMarkLeftMover}};
  for (int k = 0; k < 5; ++k) {
    int ix = 0, iy = 0;
    HODO_TO_PIX(want[k].dir, want[k].spd, ix, iy);
    EXPECT_EQ(marks[k].text, std::to_string(want[k].type)) << k;
    ASSERT_FALSE(marks[k].pts.empty());
    EXPECT_NEAR(marks[k].pts[0].x, ix, 1) << k;
    EXPECT_NEAR(marks[k].pts[0].y, iy, 1) << k;
  }
}

TEST_F(Hodograph, NoWindGivesMissingMeansAndNoMarks) {
  pane();
  const std::vector<float> h = {500, 1500}, d = {kMissing, 270}, s = {10, kHodoMissingSpeed};
  sndtest::start_recording();
  DRAW_HODO(h, d, s, 2, kMissing, kMissing, kMissing, kMissing, kMissing, kMissing, 30.0f);
  for (const auto& o : sndtest::frame_ops()) EXPECT_NE(o.kind, kit::DrawOp::Marker);
  for (float v : {HODSTRM.MEANDIR, HODSTRM.MEANSPD, HODSTRM.DIR3075, HODSTRM.SPD3075, HODSTRM.DIR1585,
                  HODSTRM.SPD1585})
    EXPECT_EQ(v, kMissing);
}

// Scale 30: rings every 5 knots to 60, each labelled on the four axes.
TEST_F(Hodograph, RingLabels) {
  pane();
  sndtest::start_recording();
  DRAW_HODO({}, {}, {}, 0, kMissing, kMissing, kMissing, kMissing, kMissing, kMissing, 30.0f);
  std::vector<std::string> labels;
  for (const auto& o : sndtest::frame_ops())
    if (o.kind == kit::DrawOp::Text) labels.push_back(o.text);
  ASSERT_EQ(labels.size(), 48u);
  EXPECT_EQ(labels.front(), "  5");
  EXPECT_EQ(labels.back(), " 60");
  EXPECT_EQ(std::count(labels.begin(), labels.end(), " 35"), 4);
}

// Four levels: 1000 m and 4000 m with wind, 5000 m without, 7000 m: the
// segments take the band colour of their upper end and the labels "SFC",
// "3KM" and "6KM" are drawn in the colours of their bands.
TEST_F(Hodograph, TraceBandsAndLabels) {
  pane();
  const std::vector<float> h = {1000, 4000, 5000, 7000}, d = {180, 220, 240, 260}, s = {10, 20, kMissing, 40};
  sndtest::start_recording();
  TRACE_HODO(h, d, s, 4);
  const auto ops = sndtest::frame_ops();
  std::vector<sndtest::FrameOp> segments;
  int label_ops[6] = {};
  for (const auto& o : ops) {
    if (o.kind != kit::DrawOp::Line) continue;
    if (o.width == 3) {
      segments.push_back(o);
    } else {
      for (int b = 1; b <= 5; ++b)
        if (o.colour == band_colour(b)) ++label_ops[b];
    }
  }
  ASSERT_EQ(segments.size(), 2u);
  int x1, y1, x2, y2, x4, y4;
  HODO_TO_PIX(180, 10, x1, y1);
  HODO_TO_PIX(220, 20, x2, y2);
  HODO_TO_PIX(260, 40, x4, y4);
  EXPECT_EQ(segments[0].colour, band_colour(2));
  EXPECT_EQ(segments[1].colour, band_colour(3));
  EXPECT_EQ(segments[0].pts.front(), (sndtest::FramePoint{x1, y1}));
  EXPECT_EQ(segments[0].pts.back(), (sndtest::FramePoint{x2, y2}));
  EXPECT_EQ(segments[1].pts.back(), (sndtest::FramePoint{x4, y4}));
  EXPECT_GT(label_ops[1], 0);  // "SFC"
  EXPECT_GT(label_ops[2], 0);  // "3KM"
  EXPECT_GT(label_ops[3], 0);  // "6KM"
  EXPECT_EQ(label_ops[4], 0);
  EXPECT_EQ(HODTXT.IHODFLG, 0);
}

// A band whose first level has no wind is labelled at its next drawn level.
TEST_F(Hodograph, BandLabelAtTheNextDrawnLevel) {
  pane();
  const std::vector<float> h = {500, 1500, 2500}, d = {180, 200, 220}, s = {kMissing, 20, 30};
  sndtest::start_recording();
  TRACE_HODO(h, d, s, 3);
  int sfc = 0, segs = 0;
  for (const auto& o : sndtest::frame_ops()) {
    if (o.kind != kit::DrawOp::Line) continue;
    if (o.width == 3)
      ++segs;
    else if (o.colour == band_colour(1))
      ++sfc;
  }
  EXPECT_EQ(segs, 1);
  EXPECT_GT(sfc, 0);
}

// The trace flag is off while the hodograph draws and the same afterwards;
// the colour and line width are given back.
TEST_F(Hodograph, TraceFlagAndPenGivenBack) {
  pane();
  const Profile p = analytic_profile();
  for (bool flag : {true, false}) {
    g_trace = flag;
    kit::set_colour(kit::rgb(1, 2, 3));
    kit::set_line_width(1);
    DRAW_HODO(p.h, p.dir, p.spd, static_cast<int>(p.h.size()), 240, 25, 200, 15, 300, 20, 70.0f);
    EXPECT_EQ(g_trace, flag);
    EXPECT_EQ(kit::line_width(), 1);
    EXPECT_EQ(HODTXT.IHODFLG, 0);
  }
}

// In palette mode (a listed map drawn in a named colour leaves the kit
// there) the trace still draws in its band colours, and the line drawn
// after it is in the colour that was in force before it: a dark red whose
// packed number (100) is also a palette index.
TEST_F(Hodograph, PaletteModeTraceKeepsTheColours) {
  pane();
  struct RgbAgain {
    ~RgbAgain() { kit::set_colour_model(24); }
  } const rgb_again;
  set_rgb(CFGSET.IWLYRGB[0], 200, 0, 0);
  set_rgb(CFGSET.IWLYRGB[1], 0, 0, 120);
  const int before = kit::rgb(100, 0, 0);
  kit::set_colour_model(8);
  ASSERT_NE(kit::palette(100), before);
  ASSERT_NE(kit::palette(200), band_colour(1));
  kit::set_colour_rgb(100, 0, 0);
  kit::set_line_width(2);
  const std::vector<float> h = {500, 1500, 2500, 4000}, d = {180, 200, 220, 240}, s = {10, 20, 30, 40};
  sndtest::start_recording();
  TRACE_HODO(h, d, s, 4);
  EXPECT_EQ(kit::current_colour(), before);
  EXPECT_EQ(kit::line_width(), 2);
  frame_segment(10, 10, 60, 60);
  const auto ops = sndtest::frame_ops();
  std::vector<int> trace;
  for (const auto& o : ops)
    if (o.kind == kit::DrawOp::Line && o.width == 3) trace.push_back(o.colour);
  ASSERT_EQ(trace.size(), 3u);
  EXPECT_EQ(trace[0], band_colour(1));
  EXPECT_EQ(trace[1], band_colour(1));
  EXPECT_EQ(trace[2], band_colour(2));
  ASSERT_FALSE(ops.empty());
  EXPECT_EQ(ops.back().kind, kit::DrawOp::Line);
  EXPECT_EQ(ops.back().colour, before);
  EXPECT_EQ(ops.back().width, 2);
}

// In palette mode the frame, the axes and the rings are drawn in their own
// colours too (by their parts: a packed number would be read as an index or
// refused).
TEST_F(Hodograph, PaletteModeFrameAndRingsInTheirColours) {
  struct RgbAgain {
    ~RgbAgain() { kit::set_colour_model(24); }
  } const rgb_again;
  sndtest::diagram_pane(800, 600);
  const int hod[5][3] = {{255, 255, 255}, {0, 0, 0}, {0, 0, 128}, {150, 150, 150}, {200, 0, 0}};
  for (int k = 0; k < 5; ++k) set_rgb(CFGSET.IHODRGB[k], hod[k][0], hod[k][1], hod[k][2]);
  kit::set_colour_model(8);
  kit::set_colour_rgb(10, 200, 10);
  sndtest::start_recording();
  HODO_FRAME();
  HodographFrame.ISPAN = 100;
  HodographFrame.ISTEP = 5;
  DRAW_HODO({}, {}, {}, 0, kMissing, kMissing, kMissing, kMissing, kMissing, kMissing, 30.0f);
  int frame = 0, rings = 0, other = 0;
  for (const auto& o : sndtest::frame_ops()) {
    if (o.kind != kit::DrawOp::Line) continue;
    if (o.colour == kit::rgb(0, 0, 0)) ++frame;
    else if (o.colour == kit::rgb(150, 150, 150)) ++rings;
    else ++other;
  }
  EXPECT_GT(rings, 2);  // the two axes and the rings
  EXPECT_GT(frame, 0);
  EXPECT_EQ(other, 0);
}

TEST_F(Hodograph, FrameOfTheCommand) {
  struct Case {
    int w, h, left, right_minus_left, top;
  } cases[] = {{800, 600, 50, 450, 550}, {800, 530, 10, 510, 520}};
  for (const auto& c : cases) {
    pane(c.w, c.h);
    // The frame's own area: 0 .. width, 0 .. height.
    EXPECT_EQ(HodographFrame.IXLEFT, 0) << c.h;
    EXPECT_EQ(HodographFrame.IYBOT, 0) << c.h;
    const int m = hodo_margin(c.h);
    // Above the frame at least the two text rows at the panel's top (the
    // prompt and the message line, 30 pixels): in a low panel the margin
    // alone would leave the frame under their letters.
    const int above = std::max(m, 30);
    EXPECT_NEAR(HodographFrame.IXRIGHT, (c.h - above - m) - m, 1) << c.h;
    EXPECT_NEAR(HodographFrame.IYTOP, c.h - above - m, 1) << c.h;
    EXPECT_NEAR(kit::area_width(), (c.h - above - m) - m, 1) << c.h;
  }
}

TEST_F(Hodograph, GoldenPicture) {
  pane();
  const Profile p = analytic_profile();
  DRAW_HODO(p.h, p.dir, p.spd, static_cast<int>(p.h.size()), 245, 28, 205, 18, 290, 35, 70.0f);
  kit::set_area(0, 0, 1, 1);
  const std::string made = ::testing::TempDir() + "made_hodograph.png";
  ASSERT_EQ(kit::save_picture(made), 0);
  EXPECT_EQ(zvtest::match_golden(made, "tests/sounding/golden/hodograph.png"), "");
  std::filesystem::remove(made);
}

// Rings smaller than the winds (a fixed scale of 30 knots for winds to 70):
// the trace is cut at the frame, and every height-band label, "12KM"
// included, stands whole inside it; at a scale the winds fit, the same.
TEST_F(Hodograph, TraceAndBandLabelsStayInsideTheFrame) {
  for (float scale : {30.0f, 70.0f}) {
    SCOPED_TRACE("scale " + std::to_string(static_cast<int>(scale)) + " kt");
    pane();
    const Profile p = analytic_profile();
    sndtest::start_recording();
    DRAW_HODO(p.h, p.dir, p.spd, static_cast<int>(p.h.size()), kMissing, kMissing, kMissing, kMissing, kMissing,
              kMissing, scale);
    const HodographFrameBlock& f = HodographFrame;
    const int x1 = std::min(f.IXLEFT, f.IXRIGHT), x2 = std::max(f.IXLEFT, f.IXRIGHT);
    const int y1 = std::min(f.IYBOT, f.IYTOP), y2 = std::max(f.IYBOT, f.IYTOP);
    int trace_points = 0, label_points = 0, outside = 0;
    bool bands_seen[5] = {};
    for (const auto& o : sndtest::frame_ops()) {
      if (o.kind != kit::DrawOp::Line) continue;
      int band = 0;
      for (int b = 1; b <= 5; ++b)
        if (o.colour == band_colour(b)) band = b;
      if (band == 0) continue;
      (o.width == 3 ? trace_points : label_points) += static_cast<int>(o.pts.size());
      if (o.width != 3) bands_seen[band - 1] = true;
      for (const auto& q : o.pts)
        if (q.x < x1 || q.x > x2 || q.y < y1 || q.y > y2) ++outside;
    }
    EXPECT_GT(trace_points, 10);
    EXPECT_GT(label_points, 20);
    for (int b = 0; b < 5; ++b) EXPECT_TRUE(bands_seen[b]) << "band " << b + 1 << " labelled";
    EXPECT_EQ(outside, 0) << "frame " << x1 << ".." << x2 << " x " << y1 << ".." << y2;
  }
}

}  // namespace
