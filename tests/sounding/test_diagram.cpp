// Skew-T and Stuve geometry: the frame reset, the pixel mappings, the
// background families and the traces on the recorded drawing, checked
// against the published diagram science (ln p rows, straight parallel
// isotherms, Poisson's dry adiabats, the RK4 pseudo-adiabat, Bolton's
// mixing ratio), and the diagrams as pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/cfgset.h"
#include "common/coltab.h"
#include "common/devsta.h"
#include "common/runlog.h"
#include "common/soundingframe.h"
#include "diagram_picture.h"
#include "kit/kit.h"
#include "sounding/diagram.h"
#include "sounding/frame_pen.h"
#include "support/golden.h"
#include "support/moist_reference.h"
#include "thermo/qdxfunctions.h"

using namespace zv;
using sndtest::FrameOp;

namespace {

constexpr float kMissing = -9999.0f;

using sndtest::of_colour;
using sndtest::packed;

struct Diagram : ::testing::Test {
  // A pane of w x h pixels and the frame of a diagram of the kind; every
  // sounding colour distinct, so the recorded drawing tells the families
  // apart.
  void frame(int kind, int w = 800, int h = 600) {
    sndtest::diagram_pane(w, h);
    sndtest::distinct_sounding_colours();
    RESET_SOUNDING_FRAME(kind);
    SET_SKEWT_AXES();
  }
  sndtest::DiagramGlobals keep;
};

// The geometry of the diagram in double precision, from the frame alone:
// the row of ln p and the column of T at a row.  Independent of the
// single-precision mappings under test.
double ref_row(double p) {
  const auto& f = SoundingFrame;
  const double b = f.IYBOT, u = f.IYTOP, bottom = b + 20.0 * b / f.IXLEFT, top = 0.97993982 * u;
  return bottom + (top - bottom) * (std::log(1050.0) - std::log(p)) / std::log(10.5);
}
double ref_col(double t, double row) {
  const auto& f = SoundingFrame;
  const double b = f.IYBOT, u = f.IYTOP;
  double tr = f.ITREF;
  if (f.IDGKIND == kDiagramSkewT) tr -= f.ITSKEW * (b - row + 0.3 * b) / (0.3 * b + (b - u) + 0.02006018 * u);
  return f.IXLEFT + 0.97993982 * u - (tr - t) / f.ITSPAN * (f.IXRIGHT - f.IXLEFT);
}
// The temperature at a frame pixel and the pressure of a row, by the same
// reference geometry.
double ref_pressure(double row) {
  const auto& f = SoundingFrame;
  const double b = f.IYBOT, u = f.IYTOP, bottom = b + 20.0 * b / f.IXLEFT, top = 0.97993982 * u;
  return std::exp(std::log(1050.0) - (row - bottom) / (top - bottom) * std::log(10.5));
}

// ---------------------------------------------------------------- frame

TEST_F(Diagram, FrameResetAndAxesByAreaSize) {
  struct Case {
    int w, h, kind, l, b, r, t, span, ref;
  } cases[] = {
      {800, 600, kDiagramSkewT, 50, 50, 499, 549, 100, 70},
      {800, 600, kDiagramStuve, 50, 50, 499, 549, 100, 50},
      {1024, 768, kDiagramSkewT, 50, 50, 667, 717, 100, 60},
      {1024, 768, kDiagramStuve, 50, 50, 667, 717, 100, 40},
      {400, 300, kDiagramSkewT, 10, 10, 279, 289, 100, 70},
      {400, 300, kDiagramStuve, 10, 10, 279, 289, 100, 50},
      // the tephigram keeps the margin of 50 at any size
      {400, 300, kDiagramTephigram, 50, 50, 199, 249, 100, 70},
  };
  for (const auto& c : cases) {
    frame(c.kind, c.w, c.h);
    const auto& f = SoundingFrame;
    EXPECT_EQ(f.IXLEFT, c.l) << c.w;
    EXPECT_EQ(f.IYBOT, c.b) << c.w;
    EXPECT_EQ(f.IXRIGHT, c.r) << c.w;
    EXPECT_EQ(f.IYTOP, c.t) << c.w;
    EXPECT_EQ(f.IDGKIND, c.kind);
    EXPECT_EQ(f.ITSPAN, c.span) << c.w;
    EXPECT_EQ(f.ITSKEW, 80);
    EXPECT_EQ(f.ITREF, c.ref) << c.w << " kind " << c.kind;
  }
}

TEST_F(Diagram, SpanNinetyForRightEdgesFrom501To600) {
  struct Case {
    int left, right, kind, span, ref;
  } cases[] = {
      {50, 550, kDiagramSkewT, 90, 70}, {40, 550, kDiagramSkewT, 90, 60}, {50, 501, kDiagramStuve, 90, 50},
      {10, 600, kDiagramStuve, 90, 40}, {50, 601, kDiagramSkewT, 100, 60}, {50, 500, kDiagramSkewT, 100, 70},
  };
  for (const auto& c : cases) {
    SoundingFrame.IXLEFT = c.left;
    SoundingFrame.IXRIGHT = c.right;
    SoundingFrame.IDGKIND = c.kind;
    SET_SKEWT_AXES();
    EXPECT_EQ(SoundingFrame.ITSPAN, c.span) << c.left << " " << c.right;
    EXPECT_EQ(SoundingFrame.ITREF, c.ref) << c.left << " " << c.right;
  }
}

TEST_F(Diagram, PixelMappingsOfTheExampleFrame) {
  SoundingFrame = {50, 50, 499, 549, 100, 80, 70, kDiagramSkewT};
  EXPECT_EQ(PRES_TO_PIX(1050), 70.0f);
  EXPECT_EQ(PRES_TO_PIX(500), 217.0f);
  EXPECT_EQ(PRES_TO_PIX(100), 537.0f);
  EXPECT_EQ(TEMP_TO_PIX(0, 1050), 277.0f);
  EXPECT_EQ(TEMP_TO_PIX(0, 500), 389.0f);
  EXPECT_EQ(TEMP_TO_PIX(-40, 1050), 97.0f);
  SoundingFrame.IDGKIND = kDiagramStuve;
  SoundingFrame.ITREF = 50;
  for (float p : {1050.0f, 850.0f, 500.0f, 100.0f}) EXPECT_EQ(TEMP_TO_PIX(0, p), 363.0f) << p;
  // 1050 hPa is the row B + 20 B / L whatever the frame
  for (auto f : {SoundingFrameBlock{50, 50, 667, 717, 100, 80, 60, 1}, SoundingFrameBlock{10, 10, 279, 289, 100, 80, 70, 1},
                 SoundingFrameBlock{40, 30, 560, 600, 90, 80, 60, 2}}) {
    SoundingFrame = f;
    EXPECT_EQ(PRES_TO_PIX(1050), std::trunc(f.IYBOT + 20.0f * f.IYBOT / f.IXLEFT));
  }
}

// ---------------------------------------------------------------- background

TEST_F(Diagram, BackgroundDisplayList) {
  for (int kind : {kDiagramSkewT, kDiagramStuve}) {
    frame(kind);
    sndtest::start_recording();
    DRAW_SKEWT();
    const auto ops = sndtest::frame_ops();
    const auto& c = CFGSET.ISNDRGB;
    // isobars: ten horizontal lines across the frame, labelled
    auto isobars = of_colour(ops, packed(c[4]), kit::DrawOp::Line);
    ASSERT_EQ(isobars.size(), 10u);
    std::vector<std::string> labels;
    for (const auto& o : of_colour(ops, packed(c[4]), kit::DrawOp::Text)) labels.push_back(o.text);
    EXPECT_EQ(labels, (std::vector<std::string>{"1050", "1000", "850", "700", "600", "500", "400", "300",
                                                "200", "100"}));
    // isotherms: 19 lines, 18 in the temperature colour and 0 C in (0, 100, 100)
    EXPECT_EQ(of_colour(ops, packed(c[5]), kit::DrawOp::Line).size(), 18u);
    EXPECT_EQ(of_colour(ops, kit::rgb(0, 100, 100), kit::DrawOp::Line).size(), 1u);
    std::vector<std::string> tl;
    for (const auto& o : of_colour(ops, packed(c[2]), kit::DrawOp::Text)) tl.push_back(o.text);
    ASSERT_FALSE(tl.empty());
    EXPECT_EQ(tl.front(), "50");
    EXPECT_EQ(tl.back(), kind == kDiagramSkewT ? "-40" : "-60");
    EXPECT_EQ(tl.size(), kind == kDiagramSkewT ? 10u : 12u);
    // 43 dry adiabats of 20 points, 14 saturated adiabats of 86 points in
    // style 2, 8 mixing-ratio segments in style 2
    auto dry = of_colour(ops, packed(c[6]), kit::DrawOp::Line);
    ASSERT_EQ(dry.size(), 43u);
    for (const auto& o : dry) EXPECT_EQ(o.pts.size(), 20u);
    auto sat = of_colour(ops, packed(c[7]), kit::DrawOp::Line);
    ASSERT_EQ(sat.size(), 14u);
    for (const auto& o : sat) {
      EXPECT_EQ(o.pts.size(), 86u);
      EXPECT_EQ(o.style, 2);
    }
    auto mix = of_colour(ops, packed(c[8]), kit::DrawOp::Line);
    ASSERT_EQ(mix.size(), 8u);
    for (const auto& o : mix) {
      EXPECT_EQ(o.pts.size(), 2u);
      EXPECT_EQ(o.style, 2);
    }
    EXPECT_EQ(kit::line_style(), 0);
  }
}

TEST_F(Diagram, SwitchesOffDrawNothingButSetTheAxes) {
  frame(kDiagramSkewT);
  for (int& s : CFGSET.ISNDSW) s = 0;
  CFGSET.ISNDSW[6] = 1;  // a trace switch does not draw background
  SoundingFrame.ITSPAN = SoundingFrame.ITSKEW = SoundingFrame.ITREF = 0;
  kit::set_colour_rgb(12, 34, 56);
  sndtest::start_recording();
  DRAW_SKEWT();
  EXPECT_TRUE(kit::recorded().empty());
  EXPECT_EQ(SoundingFrame.ITSPAN, 100);
  EXPECT_EQ(SoundingFrame.ITSKEW, 80);
  EXPECT_EQ(SoundingFrame.ITREF, 70);
  EXPECT_EQ(kit::current_colour(), kit::rgb(12, 34, 56));
  // a switch of 2 is not on
  CFGSET.ISNDSW[0] = 2;
  DRAW_SKEWT();
  EXPECT_TRUE(kit::recorded().empty());
}

TEST_F(Diagram, SaturatedAdiabatsWithoutMixingLinesKeepStyleTwoToTheEnd) {
  frame(kDiagramSkewT);
  for (int& s : CFGSET.ISNDSW) s = 0;
  CFGSET.ISNDSW[3] = 1;
  g_trace = true;
  sndtest::start_recording();
  DRAW_SKEWT();
  g_trace = false;
  const auto ops = sndtest::frame_ops();
  ASSERT_EQ(ops.size(), 14u);
  for (const auto& o : ops) {
    EXPECT_EQ(o.style, 2);
    EXPECT_NE(o.colour, packed(CFGSET.ISNDRGB[8]));
  }
  EXPECT_EQ(kit::line_style(), 0);
}

TEST_F(Diagram, IsobarsLinearInLnPAndIsothermsStraightAndParallel) {
  for (int kind : {kDiagramSkewT, kDiagramStuve}) {
    frame(kind);
    sndtest::start_recording();
    DRAW_SKEWT();
    const auto ops = sndtest::frame_ops();
    const auto& c = CFGSET.ISNDRGB;
    const float ps[10] = {1050, 1000, 850, 700, 600, 500, 400, 300, 200, 100};
    auto isobars = of_colour(ops, packed(c[4]), kit::DrawOp::Line);
    ASSERT_EQ(isobars.size(), 10u);
    for (std::size_t i = 0; i < 10; ++i) {
      ASSERT_EQ(isobars[i].pts.size(), 2u);
      EXPECT_EQ(isobars[i].pts[0].y, isobars[i].pts[1].y);  // horizontal
      EXPECT_NEAR(isobars[i].pts[0].y, ref_row(ps[i]), 1.0) << ps[i];
    }
    // isotherms (no clip here): the shift over the frame's height is the
    // same for every line within 1 pixel; Stuve: none
    std::vector<FrameOp> iso = of_colour(ops, packed(c[5]), kit::DrawOp::Line);
    for (const auto& o : of_colour(ops, kit::rgb(0, 100, 100), kit::DrawOp::Line)) iso.push_back(o);
    ASSERT_EQ(iso.size(), 19u);
    const double dx0 = iso[0].pts[1].x - iso[0].pts[0].x;
    for (const auto& o : iso) {
      const double dx = o.pts[1].x - o.pts[0].x;
      EXPECT_NEAR(dx, dx0, 1.0);
      if (kind == kDiagramStuve) {
        EXPECT_EQ(dx, 0.0);
      }
    }
    // every isotherm passes the columns where the mapping puts its
    // temperature, at each isobar
    for (const auto& o : iso) {
      const int t = static_cast<int>(std::lround(std::round((ref_col(0, o.pts[0].y) - o.pts[0].x) * -SoundingFrame.ITSPAN /
                                                            (SoundingFrame.IXRIGHT - SoundingFrame.IXLEFT) / 10.0) * 10.0));
      for (float p : ps) {
        const double row = PRES_TO_PIX(p);
        const double x = o.pts[0].x + (o.pts[1].x - o.pts[0].x) * (row - o.pts[0].y) / (o.pts[1].y - o.pts[0].y);
        // inside the frame (the mapping truncates its row and its column,
        // toward zero, which moves negative columns the other way)
        const float mapped = TEMP_TO_PIX(static_cast<float>(t), p);
        if (mapped < SoundingFrame.IXLEFT || mapped > SoundingFrame.IXRIGHT) continue;
        EXPECT_NEAR(x, mapped, 1.5) << t << " C at " << p;
      }
    }
    if (kind == kDiagramSkewT) {
      // the angle between isotherms and isobars at this window size
      const double dy = iso[0].pts[1].y - iso[0].pts[0].y;
      const double deg = std::atan2(dy, dx0) * 180.0 / M_PI;
      EXPECT_GT(deg, 50.0);
      EXPECT_LT(deg, 54.0);
      RecordProperty("isotherm_angle_deg", std::to_string(deg));
    }
  }
}

TEST_F(Diagram, DryAdiabatVerticesFollowPoisson) {
  frame(kDiagramSkewT);
  sndtest::start_recording();
  DRAW_SKEWT();
  auto dry = of_colour(sndtest::frame_ops(), packed(CFGSET.ISNDRGB[6]), kit::DrawOp::Line);
  ASSERT_EQ(dry.size(), 43u);
  for (std::size_t l = 0; l < dry.size(); ++l) {
    const double theta = -70.0 + 10.0 * static_cast<double>(l) + 273.15;
    for (std::size_t k = 0; k < 20; ++k) {
      const double p = 1050.0 - 50.0 * static_cast<double>(k);
      const double t = theta * std::pow(p / 1000.0, 2.0 / 7.0) - 273.15;
      const auto& v = dry[l].pts[k];
      EXPECT_NEAR(v.y, ref_row(p), 1.0);
      EXPECT_NEAR(v.x, ref_col(t, v.y), 1.0) << theta << " " << p;
    }
  }
}

TEST_F(Diagram, SaturatedAdiabatsFollowThePseudoAdiabat) {
  // The drawn vertices are the mapped points of TSA along the adiabat ...
  frame(kDiagramSkewT);
  sndtest::start_recording();
  DRAW_SKEWT();
  auto sat = of_colour(sndtest::frame_ops(), packed(CFGSET.ISNDRGB[7]), kit::DrawOp::Line);
  ASSERT_EQ(sat.size(), 14u);
  double worst = 0;
  for (std::size_t l = 0; l < sat.size(); ++l) {
    const float t0 = 40.0f - 4.0f * static_cast<float>(l);
    const float th = OS(t0 + 273.16f, 1000.0f);
    for (std::size_t k = 0; k < 86; ++k) {
      const float p = 1050.0f - 10.0f * static_cast<float>(k);
      const float t = TSA(th, p);
      const auto& v = sat[l].pts[k];
      EXPECT_EQ(v.x, static_cast<int>(TEMP_TO_PIX(t, p)));
      EXPECT_EQ(v.y, static_cast<int>(PRES_TO_PIX(p)));
      // ... and those temperatures lie on the independent pseudo-adiabat
      // from the same 1000 hPa temperature
      const double d = std::fabs(t - zvtest::pseudo_adiabat(t0, p));
      worst = std::max(worst, d);
      EXPECT_LT(d, 0.5) << t0 << " " << p;
      // the vertex itself, read back through the reference geometry (its
      // row holds a range of pressures: a looser bound)
      EXPECT_NEAR(ref_col(zvtest::pseudo_adiabat(t0, ref_pressure(v.y + 0.5)), v.y), v.x, 3.0);
    }
  }
  RecordProperty("saturated_adiabat_worst_C", std::to_string(worst));
  EXPECT_LT(worst, 0.2);
}

TEST_F(Diagram, MixingRatioLinesFollowBolton) {
  frame(kDiagramSkewT);
  sndtest::start_recording();
  DRAW_SKEWT();
  auto mix = of_colour(sndtest::frame_ops(), packed(CFGSET.ISNDRGB[8]), kit::DrawOp::Line);
  ASSERT_EQ(mix.size(), 8u);
  const float ws[8] = {20, 12, 8, 5, 3, 2, 1, 0.4f};
  for (std::size_t i = 0; i < 8; ++i) {
    int k = 0;
    for (float p : {1050.0f, 700.0f}) {
      const double ref = zvtest::bolton_mixing_temperature(ws[i], p);
      EXPECT_NEAR(TMR(ws[i], p), ref, 0.2) << ws[i] << " " << p;
      EXPECT_NEAR(mix[i].pts[static_cast<std::size_t>(k)].x, ref_col(ref, mix[i].pts[static_cast<std::size_t>(k)].y), 1.5);
      ++k;
    }
  }
}

TEST_F(Diagram, ClipCutsLinesAndLabelsAtTheFrame) {
  frame(kDiagramStuve);
  sndtest::start_recording();
  FRAME_BORDER_AND_CLIP();
  DRAW_SKEWT();
  frame_clip_off();
  const auto& f = SoundingFrame;
  for (const auto& o : sndtest::frame_ops())
    for (const auto& p : o.pts) {
      EXPECT_GE(p.x, f.IXLEFT);
      EXPECT_LE(p.x, f.IXRIGHT);
      EXPECT_GE(p.y, f.IYBOT);
      EXPECT_LE(p.y, f.IYTOP);
    }
}

// ---------------------------------------------------------------- traces

TEST_F(Diagram, TracesBridgeMissingLevels) {
  frame(kDiagramSkewT);
  const std::vector<float> p = {1000, 900, 800, 700, 600};
  const std::vector<float> t = {20, kMissing, 8, 0, -8};
  const std::vector<float> td = {15, 10, kMissing, -5, -20};
  sndtest::start_recording();
  PLOT_SKEWTTEMP(p, t, td, 5);
  const auto ops = sndtest::frame_ops();
  const auto& c = CFGSET.ISNDRGB;
  auto temp = of_colour(ops, packed(c[9]), kit::DrawOp::Line);
  auto virt = of_colour(ops, packed(c[11]), kit::DrawOp::Line);
  auto dew = of_colour(ops, packed(c[10]), kit::DrawOp::Line);
  auto wet = of_colour(ops, packed(c[12]), kit::DrawOp::Line);
  ASSERT_EQ(temp.size(), 1u);
  ASSERT_EQ(dew.size(), 1u);
  ASSERT_EQ(wet.size(), 1u);
  ASSERT_EQ(virt.size(), 1u);
  EXPECT_EQ(temp[0].pts.size(), 4u);
  EXPECT_EQ(dew[0].pts.size(), 4u);
  // the virtual temperature and the wet bulb need both: 1000, 700, 600
  EXPECT_EQ(wet[0].pts.size(), 3u);
  EXPECT_EQ(virt[0].pts.size(), 3u);
  EXPECT_EQ(temp[0].pts[1], (sndtest::FramePoint{static_cast<int>(TEMP_TO_PIX(8, 800)), static_cast<int>(PRES_TO_PIX(800))}));
  EXPECT_EQ(dew[0].style, 0);
  EXPECT_EQ(wet[0].style, 1);
  EXPECT_EQ(virt[0].style, 1);
  // the virtual trace lies right of (warmer than) the temperature
  EXPECT_GT(virt[0].pts[0].x, temp[0].pts[0].x);
  // the wet bulb between dew point and temperature
  EXPECT_GE(wet[0].pts[0].x, dew[0].pts[0].x);
  EXPECT_LE(wet[0].pts[0].x, temp[0].pts[0].x);
  // the wet bulb of very dry air at 100 hPa lies just below the temperature
  float w = 0;
  EXPECT_TRUE(trace_wet_bulb(20, 10, 850, w));
  EXPECT_GT(w, 10.0f);
  EXPECT_LT(w, 20.0f);
  EXPECT_TRUE(trace_wet_bulb(-56, -81.5f, 100, w));
  EXPECT_NEAR(w, -56.0f, 0.5f);
  EXPECT_FALSE(trace_wet_bulb(kMissing, 10, 850, w));
  EXPECT_FALSE(trace_wet_bulb(20, kMissing, 850, w));
  // nothing for no levels
  kit::clear_recording();
  PLOT_SKEWTTEMP(p, t, td, 0);
  EXPECT_TRUE(kit::recorded().empty());
}

TEST_F(Diagram, ParcelFromItsCondensationLevel) {
  frame(kDiagramSkewT);
  float p0 = 850, t0 = 10 + 273.16f, td0 = 10;  // saturated: the LCL is the start
  sndtest::start_recording();
  PLOT_SKEWTPARCEL(p0, t0, td0);
  EXPECT_NEAR(t0, 10.0f, 1e-4f);  // written back in Celsius
  auto parcel = of_colour(sndtest::frame_ops(), packed(CFGSET.ISNDRGB[13]), kit::DrawOp::Line);
  ASSERT_EQ(parcel.size(), 1u);
  const auto& v = parcel[0].pts;
  // start, LCL, 800 to 100 every 50 hPa, 100 once more
  ASSERT_EQ(v.size(), 18u);
  EXPECT_EQ(v[0].y, static_cast<int>(PRES_TO_PIX(850)));
  EXPECT_EQ(v[1].y, static_cast<int>(PRES_TO_PIX(850)));
  for (int k = 1; k <= 15; ++k) {
    const float p = 850.0f - 50.0f * static_cast<float>(k);
    EXPECT_EQ(v[static_cast<std::size_t>(k + 1)].y, static_cast<int>(PRES_TO_PIX(p)));
    EXPECT_EQ(v[static_cast<std::size_t>(k + 1)].x, static_cast<int>(TEMP_TO_PIX(WETLIFT(850, 10, p), p)));
  }
  EXPECT_EQ(v[17], v[16]);
  EXPECT_EQ(parcel[0].style, 1);
  EXPECT_EQ(kit::line_style(), 0);
  // switched off: nothing, style 0
  CFGSET.ISNDSW[9] = 0;
  kit::set_line_style(3);
  kit::clear_recording();
  PLOT_SKEWTPARCEL(p0, t0, td0);
  EXPECT_TRUE(kit::recorded().empty());
  EXPECT_EQ(kit::line_style(), 0);
}

TEST_F(Diagram, WindColumnSizesColoursAndSymbols) {
  frame(kDiagramSkewT);
  struct Case {
    int top;
    float size;
  } sizes[] = {{901, 20}, {900, 15}, {501, 15}, {500, 10}, {289, 10}};
  for (const auto& c : sizes) {
    SoundingFrame.IYTOP = c.top;
    EXPECT_EQ(wind_column_barb_size(), c.size) << c.top;
    EXPECT_EQ(DEVSTA.BRBBAS, c.size);
  }
  frame(kDiagramSkewT);
  const auto& w = CFGSET.IWLYRGB;
  EXPECT_EQ(wind_band_colour(3000.0f), packed(w[0]));
  EXPECT_EQ(wind_band_colour(3000.1f), packed(w[1]));
  EXPECT_EQ(wind_band_colour(kMissing), packed(w[0]));
  EXPECT_EQ(wind_band_colour(9000.0f), packed(w[2]));
  EXPECT_EQ(wind_band_colour(12000.0f), packed(w[3]));
  EXPECT_EQ(wind_band_colour(12000.5f), packed(w[4]));
  // the column: one symbol per complete level at the right edge, slot 8
  // restored
  const std::vector<float> p = {1000, 850, 700, 500}, h = {100, 3000, 3000.1f, 9500};
  const std::vector<float> d = {180, kMissing, 270, 300}, s = {25, 30, 40, 65};
  SYMSET.ISTNCLR[7] = 4242;
  auto column = [&](const char* how) {
    STNCFG.CWNDDSP = how;
    sndtest::start_recording();
    PLOT_SKEWTWIND(p, h, d, s, 4);
    return sndtest::frame_ops();
  };
  const auto barbs = column("BARB");
  EXPECT_EQ(SYMSET.ISTNCLR[7], 4242);
  std::vector<int> colours;
  for (const auto& o : barbs)
    if (colours.empty() || colours.back() != o.colour) colours.push_back(o.colour);
  EXPECT_EQ(colours, (std::vector<int>{packed(w[0]), packed(w[1]), packed(w[3])}));
  const auto& f = SoundingFrame;
  // every staff starts on the right edge at its level's row
  int starts = 0;
  for (float pp : {1000.0f, 700.0f, 500.0f}) {
    for (const auto& o : barbs) {
      if (!o.pts.empty() && std::abs(o.pts[0].x - f.IXRIGHT) <= 1 &&
          std::abs(o.pts[0].y - static_cast<int>(PRES_TO_PIX(pp))) <= 1) {
        ++starts;
        break;
      }
    }
  }
  EXPECT_EQ(starts, 3);
  EXPECT_EQ(column("barb").size(), barbs.size());
  const auto arrows = column("ARRW");
  const auto mixed = column("Barb");
  ASSERT_EQ(mixed.size(), arrows.size());
  for (std::size_t i = 0; i < arrows.size(); ++i) EXPECT_EQ(mixed[i].pts, arrows[i].pts);
  bool differ = arrows.size() != barbs.size();
  for (std::size_t i = 0; !differ && i < arrows.size(); ++i) differ = arrows[i].pts != barbs[i].pts;
  EXPECT_TRUE(differ);
}

TEST_F(Diagram, TraceLinesInTheRunLog) {
  const std::string log = ::testing::TempDir() + "diagram_trace.log";
  ASSERT_TRUE(runlog_open(log));
  frame(kDiagramSkewT);
  g_trace = true;
  DRAW_SKEWT();
  float p0 = 900, t0 = 20, td0 = 10;
  PLOT_SKEWTPARCEL(p0, t0, td0);
  g_trace = false;
  runlog_close();
  const std::string text = sndtest::file_text(log);
  ASSERT_FALSE(text.empty());
  for (const char* l : {" draw_skewt STARTING  499\n", " isobar STARTING \n", " isotherm ENDING \n",
                        " dry_adiabat STARTING \n", " sat_adiabat ENDING \n", " draw mix_ratio STARTING \n",
                        " draw_skewt ENDING \n", " Plot_SkewtParcel STARTING \n", " Plot_SkewtParcel ENDING \n"})
    EXPECT_NE(text.find(l), std::string::npos) << l;
  std::filesystem::remove(log);
}

// ---------------------------------------------------------------- pictures

TEST_F(Diagram, GoldenPictures) {
  const auto snd = sndtest::analytic_sounding();
  struct Case {
    const char* name;
    int kind;
    bool with;
  } cases[] = {{"skewt_empty.png", kDiagramSkewT, false},
               {"stuve_empty.png", kDiagramStuve, false},
               {"skewt_sounding.png", kDiagramSkewT, true},
               {"stuve_sounding.png", kDiagramStuve, true}};
  for (const auto& c : cases) {
    const std::string made = ::testing::TempDir() + std::string("made_") + c.name;
    ASSERT_EQ(sndtest::diagram_png(made, c.kind, c.with ? &snd : nullptr), "");
    EXPECT_EQ(zvtest::match_golden(made, std::string("tests/sounding/golden/") + c.name), "") << c.name;
    std::filesystem::remove(made);
  }
}

TEST_F(Diagram, IsothermAngleByWindowSize) {
  // The isotherms of the skew-T run 50 to 53 degrees from the isobars,
  // by the frame's size: the angle of the drawn 0 C line.
  for (auto [w, h] : {std::pair{800, 600}, std::pair{1024, 768}, std::pair{400, 300}}) {
    frame(kDiagramSkewT, w, h);
    sndtest::start_recording();
    DRAW_SKEWT();
    auto zero = of_colour(sndtest::frame_ops(), kit::rgb(0, 100, 100), kit::DrawOp::Line);
    ASSERT_EQ(zero.size(), 1u);
    const auto& v = zero[0].pts;
    const double deg = std::atan2(v[1].y - v[0].y, v[1].x - v[0].x) * 180.0 / M_PI;
    EXPECT_GT(deg, 50.0) << w;
    EXPECT_LT(deg, 54.0) << w;
    RecordProperty("isotherm_angle_" + std::to_string(w), std::to_string(deg));
  }
}

}  // namespace
