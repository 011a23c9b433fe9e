// The tephigram drawn: the background families on the recorded drawing,
// checked against the published chart (straight isotherms perpendicular to
// straight dry adiabats, curved isobars, Bolton's saturation mixing ratio,
// the RK4 pseudo-adiabat), the traces and the wind column, and the chart as
// pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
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
#include "sounding/tephigram.h"
#include "support/golden.h"
#include "support/moist_reference.h"
#include "thermo/qdxfunctions.h"
#include "thermo/soundingroutines.h"

using namespace zv;
using sndtest::FrameOp;
using sndtest::FramePoint;

namespace {

constexpr float kMissing = -9999.0f;

using sndtest::of_colour;
using sndtest::packed;

struct TephiDraw : ::testing::Test {
  // A pane of w x h pixels and the tephigram's frame with the TEPH
  // command's chart edges; no clip, so every line is recorded whole.
  void frame(int w = 800, int h = 600) {
    sndtest::diagram_pane(w, h);
    sndtest::distinct_sounding_colours();
    RESET_SOUNDING_FRAME(kDiagramTephigram);
    TEPHRNG = TephRngBlock{};
    TEPHRNG.MODE = 1;
  }
  sndtest::DiagramGlobals keep;
};

FramePoint pix(float cx, float cy) {
  int ix = 0, iy = 0;
  XYCM2PIX(cx, cy, ix, iy);
  return {ix, iy};
}
FramePoint pix_of(float tk, float p) { return pix(XTEPH(tk, p), YTEPH(tk, p)); }

// The published tephigram in chart centimetres, in double precision and
// independent of the code under test: x and y linear in T and ln theta with
// the chart's coefficients; theta by Poisson with kappa 0.286.
struct Chart {
  static constexpr double xct = 0.2450394, xcs = 50.17733, xc0 = -281.4691;
  static constexpr double yct = -0.218579, ycs = 57.40971, yc0 = -322.0388;
  static double lnth(double tk, double p) { return std::log(tk) + 0.286 * std::log(1000.0 / p); }
  static double x(double tk, double p) { return xct * (tk - 273.16) + 1.0 + xc0 + xcs * lnth(tk, p); }
  static double y(double tk, double p) { return yct * (tk - 273.16) + 1.35365 + yc0 + ycs * lnth(tk, p); }
};

// ---------------------------------------------------------------- pictures

TEST_F(TephiDraw, GoldenPictures) {
  const auto snd = sndtest::analytic_sounding();
  struct Case {
    const char* name;
    bool with;
  } cases[] = {{"tephigram_empty.png", false}, {"tephigram_sounding.png", true}};
  for (const auto& c : cases) {
    const std::string made = ::testing::TempDir() + std::string("made_") + c.name;
    ASSERT_EQ(sndtest::diagram_png(made, kDiagramTephigram, c.with ? &snd : nullptr), "");
    EXPECT_EQ(zvtest::match_golden(made, std::string("tests/sounding/golden/") + c.name), "") << c.name;
    std::filesystem::remove(made);
  }
}

// Chart centimetres of a frame pixel (its centre): XYCM2PIX turned round.
std::pair<double, double> cm_of(const FramePoint& v) {
  const auto& e = TEPHEXT;
  const auto& f = SoundingFrame;
  const double sx = f.IXRIGHT / 37.0, sy = f.IYTOP / 32.5;  // the 800 x 600 pane
  const double u = 100.0 + e.PXH - (v.x + 0.5), w = 145.0 + e.PXW - (v.y + 0.5);
  return {e.CMXR - (u - 50.0) / sx, e.CMYT - (w - 50.0) / sy};
}
// Reference temperature and potential temperature (K) of a chart point, in
// the reference chart without the x and y offsets.
double ref_t(double x, double y) {
  using C = Chart;
  return ((x - C::xc0) * C::ycs - (y - C::yc0) * C::xcs) / (C::xct * C::ycs - C::yct * C::xcs) + 273.16;
}
double ref_lnth(double x, double y) {
  using C = Chart;
  return ((y - C::yc0) * C::xct - (x - C::xc0) * C::yct) / (C::ycs * C::xct - C::xcs * C::yct);
}
double angle_deg(double ux, double uy, double vx, double vy) {
  return std::acos((ux * vx + uy * vy) / std::hypot(ux, uy) / std::hypot(vx, vy)) * 180.0 / M_PI;
}

// ---------------------------------------------------------------- background

TEST_F(TephiDraw, BackgroundFamiliesAndLabels) {
  frame();
  sndtest::start_recording();
  kit::set_colour_rgb(12, 34, 56);
  DRAW_TEPHI();
  EXPECT_EQ(kit::current_colour(), kit::rgb(12, 34, 56));
  EXPECT_EQ(kit::line_style(), 0);
  const auto ops = sndtest::frame_ops();
  const auto& c = CFGSET.ISNDRGB;
  // isobars 200 to 1000 hPa, 24 points each, labelled at their left end
  const auto isobars = of_colour(ops, packed(c[4]), kit::DrawOp::Line);
  ASSERT_EQ(isobars.size(), 9u);
  std::vector<std::string> labels;
  for (const auto& o : of_colour(ops, packed(c[4]), kit::DrawOp::Text)) labels.push_back(o.text);
  EXPECT_EQ(labels, (std::vector<std::string>{"200", "300", "400", "500", "600", "700", "800", "900", "1000"}));
  for (std::size_t i = 0; i < isobars.size(); ++i) {
    ASSERT_EQ(isobars[i].pts.size(), 24u);
    EXPECT_EQ(isobars[i].pts[0].x, pix(TEPHEXT.CMXL, 0).x);
  }
  // isotherms: the range starts at the first multiple of 10 C above the
  // upper-left corner's temperature, the quotient truncated toward zero
  // (-95.2 C: 1 - 9.52 gives -80, not -90); labels of three characters
  const float corner = TINV(TEPHEXT.CMXL, TEPHEXT.CMYT) - 273.16f;
  EXPECT_NEAR(corner, -95.17f, 0.05f);
  const auto isotherms = of_colour(ops, packed(c[5]), kit::DrawOp::Line);
  std::vector<std::string> tl;
  for (const auto& o : of_colour(ops, packed(c[5]), kit::DrawOp::Text)) tl.push_back(o.text);
  ASSERT_EQ(isotherms.size(), tl.size());
  ASSERT_EQ(tl.size(), 13u);
  EXPECT_EQ(tl.front(), "-80");
  EXPECT_EQ(tl[8], "  0");
  EXPECT_EQ(tl[9], " 10");
  EXPECT_EQ(tl.back(), " 40");
  for (const auto& s : tl) EXPECT_EQ(s.size(), 3u);
  // only the isobars and isotherms carry labels
  int texts = 0;
  for (const auto& o : ops) texts += o.kind == kit::DrawOp::Text;
  EXPECT_EQ(static_cast<std::size_t>(texts), labels.size() + tl.size());
  // dry adiabats: two-point lines, the lowest of the range left out
  const float th1 = OINV(TEPHEXT.CMXL, TEPHEXT.CMYB), th2 = OINV(TEPHEXT.CMXR, TEPHEXT.CMYT);
  const int dcount = (10 * static_cast<int>(th2 / 10) - 10 * static_cast<int>(1 + th1 / 10) + 10) / 10;
  const auto dry = of_colour(ops, packed(c[6]), kit::DrawOp::Line);
  EXPECT_EQ(static_cast<int>(dry.size()), dcount - 1);
  for (const auto& o : dry) EXPECT_EQ(o.pts.size(), 2u);
  // saturated adiabats from -5 C every 5 C (to 50 C, of which 40 C and up
  // lie right of the chart from 200 hPa down and are cut away whole), style
  // 2 after the mixing-ratio lines
  EXPECT_EQ(of_colour(ops, packed(c[7]), kit::DrawOp::Line).size(), 9u);
  for (const auto& o : of_colour(ops, packed(c[7]), kit::DrawOp::Line)) EXPECT_EQ(o.style, 2);
  for (const auto& o : of_colour(ops, packed(c[8]), kit::DrawOp::Line)) EXPECT_EQ(o.style, 2);
}

TEST_F(TephiDraw, SwitchesOffSetOnlyTheChart) {
  frame();
  for (int& s : CFGSET.ISNDSW) s = 0;
  CFGSET.ISNDSW[6] = 1;  // a trace switch draws no background
  TEPHEXT = TephExtBlock{};
  TEPHCOF.XCT = 0;
  sndtest::start_recording();
  DRAW_TEPHI();
  EXPECT_TRUE(kit::recorded().empty());
  EXPECT_EQ(TEPHCOF.XCT, TephCofBlock{}.XCT);
  EXPECT_NEAR(TEPHEXT.CMXL, -16.718f, 0.001f);
  EXPECT_NEAR(TEPHEXT.CMYT, 28.357f, 0.001f);
  EXPECT_EQ(TEPHEXT.PXW, static_cast<float>(SoundingFrame.IXRIGHT - SoundingFrame.IXLEFT));
  // the saturated adiabats alone keep the style in force at entry
  CFGSET.ISNDSW[3] = 1;
  kit::set_line_style(0);
  kit::clear_recording();
  DRAW_TEPHI();
  const auto ops = sndtest::frame_ops();
  ASSERT_EQ(ops.size(), 9u);
  for (const auto& o : ops) EXPECT_EQ(o.style, 0);
}

TEST_F(TephiDraw, IsothermsPerpendicularToDryAdiabatsAndIsobarsCurved) {
  frame();
  sndtest::start_recording();
  DRAW_TEPHI();
  const auto ops = sndtest::frame_ops();
  const auto& c = CFGSET.ISNDRGB;
  const auto isotherms = of_colour(ops, packed(c[5]), kit::DrawOp::Line);
  const auto labels = of_colour(ops, packed(c[5]), kit::DrawOp::Text);
  const auto dry = of_colour(ops, packed(c[6]), kit::DrawOp::Line);
  ASSERT_FALSE(dry.empty());
  // each isotherm's ends lie at its labelled temperature of the reference
  // chart (pixel rounding: half a kelvin)
  for (std::size_t i = 0; i < isotherms.size(); ++i) {
    const double t = std::stod(labels[i].text) + 273.16;
    for (const auto& v : isotherms[i].pts) {
      const auto [x, y] = cm_of(v);
      EXPECT_NEAR(ref_t(x, y), t, 0.5) << labels[i].text;
    }
  }
  // each dry adiabat keeps its potential temperature from end to end, and
  // neighbours are 10 K apart
  double prev = 0;
  for (std::size_t i = 0; i < dry.size(); ++i) {
    const auto a = cm_of(dry[i].pts[0]), b = cm_of(dry[i].pts[1]);
    const double tha = std::exp(ref_lnth(a.first, a.second)), thb = std::exp(ref_lnth(b.first, b.second));
    EXPECT_NEAR(tha, thb, 0.6) << i;
    if (i > 0) {
      EXPECT_NEAR(tha - prev, 10.0, 1.0);
    }
    prev = tha;
  }
  // in chart centimetres every isotherm meets every dry adiabat at 90 +- 1
  // degrees: long lines, so the pixel rounding moves the angle little
  for (const auto& it : isotherms) {
    const auto a = cm_of(it.pts[0]), b = cm_of(it.pts[1]);
    if (std::hypot(b.first - a.first, b.second - a.second) < 10) continue;
    for (const auto& d : dry) {
      const auto p = cm_of(d.pts[0]), q = cm_of(d.pts[1]);
      if (std::hypot(q.first - p.first, q.second - p.second) < 10) continue;
      EXPECT_NEAR(angle_deg(b.first - a.first, b.second - a.second, q.first - p.first, q.second - p.second), 90.0,
                  1.0);
    }
  }
  // the isobars: on the reference isobar (chart x less the 1 cm offset
  // that FINDT lacks) and curved, the middle well off the chord
  const auto isobars = of_colour(ops, packed(c[4]), kit::DrawOp::Line);
  for (std::size_t i = 0; i < isobars.size(); ++i) {
    const double p = 200.0 + 100.0 * static_cast<double>(i);
    for (const auto& v : isobars[i].pts) {
      const auto [x, y] = cm_of(v);
      double lo = 150, hi = 400;
      for (int k = 0; k < 60; ++k) {
        const double mid = 0.5 * (lo + hi);
        (Chart::x(mid, p) - 1.0 < x ? lo : hi) = mid;
      }
      EXPECT_NEAR(Chart::y(lo, p), y, 0.12) << p;
    }
    const auto& v = isobars[i].pts;
    const FramePoint a = v.front(), b = v.back(), m = v[11];
    const double off = std::fabs((b.x - a.x) * (m.y - a.y) - (b.y - a.y) * (m.x - a.x)) / std::hypot(b.x - a.x, b.y - a.y);
    EXPECT_GT(off, 4.0) << p;
  }
}

TEST_F(TephiDraw, MixingRatioLinesFollowBolton) {
  struct Case {
    float t2;  // right edge at 1000 hPa (K)
  } cases[] = {{318.16f}, {303.16f}};
  for (const auto& cs : cases) {
    frame();
    TEPHRNG.T2 = cs.t2;
    sndtest::start_recording();
    DRAW_TEPHI();
    const auto mix = of_colour(sndtest::frame_ops(), packed(CFGSET.ISNDRGB[8]), kit::DrawOp::Line);
    // the drawn entries: draw flag 1 and up to the last ratio whose
    // 1000 hPa point lies left of the right edge (by Bolton)
    std::vector<float> expect;
    int kmax = 0;
    for (int k = 0; k < kTephiRatios; ++k)
      if (zvtest::bolton_mixing_temperature(kTephiRatio[k], 1000) + 273.16 < cs.t2 - 0.3) kmax = k;
    for (int k = 0; k <= kmax; ++k)
      if (kTephiRatioDrawn[k]) expect.push_back(kTephiRatio[k]);
    for (float w : {0.8f, 5.0f, 7.0f, 9.0f, 12.0f, 16.0f, 20.0f})
      EXPECT_EQ(std::count(expect.begin(), expect.end(), w), 0);
    ASSERT_EQ(mix.size(), expect.size()) << cs.t2;
    for (std::size_t i = 0; i < mix.size(); ++i) {
      const float w = expect[i];
      // every vertex not made by the cut at the chart's edges is a sample
      // at its Bolton saturation temperature (0.2 C, plus the pixel)
      std::vector<FramePoint> samples;
      for (int j = 0; j < 24; ++j) {
        const float p = 1000.0f - static_cast<float>(j) * 800.0f / 23.0f;
        EXPECT_NEAR(TMR(w, p), zvtest::bolton_mixing_temperature(w, p), 0.2) << w << " " << p;
        samples.push_back(pix_of(static_cast<float>(zvtest::bolton_mixing_temperature(w, p)) + 273.16f, p));
      }
      const auto& v = mix[i].pts;
      ASSERT_GE(v.size(), 2u);
      int found = 0;
      for (std::size_t k = 1; k + 1 < v.size(); ++k)
        for (const auto& s : samples)
          if (std::abs(s.x - v[k].x) <= 1 && std::abs(s.y - v[k].y) <= 1) {
            ++found;
            break;
          }
      EXPECT_EQ(found, static_cast<int>(v.size()) - 2) << w;
    }
  }
}

TEST_F(TephiDraw, SaturatedAdiabatsFollowThePseudoAdiabat) {
  frame();
  sndtest::start_recording();
  DRAW_TEPHI();
  const auto sat = of_colour(sndtest::frame_ops(), packed(CFGSET.ISNDRGB[7]), kit::DrawOp::Line);
  ASSERT_EQ(sat.size(), 9u);
  // the whole range, -5 to 50 C (45 and 50 included), against the
  // independent pseudo-adiabat; the drawn lines are the first nine
  double worst = 0;
  for (std::size_t l = 0; l < 12; ++l) {
    const float thw = -5.0f + 5.0f * static_cast<float>(l);
    const float ths = OS(thw + 273.16f, 1000.0f) + 273.16f;
    std::vector<FramePoint> samples;
    for (int j = 0; j < 24; ++j) {
      const float p = 200.0f + static_cast<float>(j) * 800.0f / 23.0f;
      const float t = TSA(ths, p);
      const double d = std::fabs(t - zvtest::pseudo_adiabat(thw, p));
      worst = std::max(worst, d);
      EXPECT_LT(d, 0.5) << thw << " " << p;
      samples.push_back(pix_of(t + 273.16f, p));
    }
    if (l >= sat.size()) {
      // right of the chart already at 200 hPa
      EXPECT_GT(XTEPH(TSA(ths, 200.0f) + 273.16f, 200.0f), TEPHEXT.CMXR) << thw;
      continue;
    }
    const auto& v = sat[l].pts;
    ASSERT_GE(v.size(), 2u);
    for (std::size_t k = 1; k + 1 < v.size(); ++k)
      EXPECT_NE(std::find(samples.begin(), samples.end(), v[k]), samples.end()) << thw;
  }
  RecordProperty("saturated_adiabat_worst_C", std::to_string(worst));
  EXPECT_LT(worst, 0.2);
  // handed over in Celsius, a saturated potential temperature of 220 or
  // more would be read as kelvin: theta-w 45 C would leave 1000 hPa far
  // from 45 C
  EXPECT_GT(OS(45.0f + 273.16f, 1000.0f), 220.0f);
  EXPECT_GT(std::fabs(TSA(OS(45.0f + 273.16f, 1000.0f), 1000.0f) - 45.0f), 10.0f);
  EXPECT_NEAR(TSA(OS(45.0f + 273.16f, 1000.0f) + 273.16f, 1000.0f), 45.0f, 0.2f);
}

// ---------------------------------------------------------------- traces

TEST_F(TephiDraw, TemperatureTracesDropHotLevelsAndKeepDewlessOnes) {
  frame();
  const std::vector<float> p = {1000, 900, 800, 700, 600};
  const std::vector<float> t = {20, 100, 8, 0, -8};
  const std::vector<float> td = {15, 10, kMissing, 100, -20};
  TEPHRNG.MODE = 1;
  sndtest::start_recording();
  PLOT_TEPHITEMP(p, t, td, 5);
  EXPECT_EQ(TEPHRNG.MODE, 0);
  const auto ops = sndtest::frame_ops();
  const auto& c = CFGSET.ISNDRGB;
  auto temp = of_colour(ops, packed(c[9]), kit::DrawOp::Line);
  auto virt = of_colour(ops, packed(c[11]), kit::DrawOp::Line);
  auto dew = of_colour(ops, packed(c[10]), kit::DrawOp::Line);
  auto wet = of_colour(ops, packed(c[12]), kit::DrawOp::Line);
  ASSERT_EQ(temp.size(), 1u);
  ASSERT_EQ(virt.size(), 1u);
  ASSERT_EQ(dew.size(), 1u);
  ASSERT_EQ(wet.size(), 1u);
  // 900 hPa (100 C) dropped from all; 800 (no dew point) and 700 (dew point
  // of 100 C) only in the temperature trace
  EXPECT_EQ(temp[0].pts, (std::vector<FramePoint>{pix_of(293.16f, 1000), pix_of(281.16f, 800), pix_of(273.16f, 700),
                                                  pix_of(265.16f, 600)}));
  EXPECT_EQ(dew[0].pts, (std::vector<FramePoint>{pix_of(288.16f, 1000), pix_of(253.16f, 600)}));
  ASSERT_EQ(virt[0].pts.size(), 2u);
  EXPECT_EQ(virt[0].pts[0], pix_of(TVRK(20, 15, 1000), 1000));
  EXPECT_GT(virt[0].pts[0].x, temp[0].pts[0].x);
  ASSERT_EQ(wet[0].pts.size(), 2u);
  float a = 20, b = 15;
  EXPECT_EQ(wet[0].pts[0], pix_of(TMCK(TW(a, b, 1000)), 1000));
  EXPECT_EQ(temp[0].style, 0);
  EXPECT_EQ(virt[0].style, 1);
  EXPECT_EQ(dew[0].style, 0);
  EXPECT_EQ(wet[0].style, 1);
  // no kept level: nothing
  kit::clear_recording();
  const std::vector<float> hot = {100, kMissing};
  PLOT_TEPHITEMP(std::vector<float>{1000, 900}, hot, hot, 2);
  EXPECT_TRUE(kit::recorded().empty());
}

TEST_F(TephiDraw, ParcelFromTheVirtualTemperatureToTwoHundred) {
  frame();
  float p0 = 1000, t0 = 25 + 273.16f, td0 = 20;
  sndtest::start_recording();
  PLOT_TEPHIPARCEL(p0, t0, td0);
  EXPECT_NEAR(t0, 25.0f, 1e-4f);  // written back in Celsius
  EXPECT_EQ(kit::line_style(), 0);
  auto parcel = of_colour(sndtest::frame_ops(), packed(CFGSET.ISNDRGB[13]), kit::DrawOp::Line);
  ASSERT_EQ(parcel.size(), 1u);
  EXPECT_EQ(parcel[0].style, 1);
  const auto& v = parcel[0].pts;
  float plcl = 0, tlcl = 0, dz = 0;
  DRYLIFT(1000, 25, 20, 0, plcl, tlcl, dz);
  const int n = static_cast<int>((100.0f - plcl) / -50.0f);
  ASSERT_EQ(v.size(), static_cast<std::size_t>(n + 3));
  // the virtual temperature of the start, warmer than the air
  EXPECT_EQ(v[0], pix_of(TVRK(25, 20, 1000), 1000));
  EXPECT_GT(v[0].x, pix_of(298.16f, 1000).x);
  EXPECT_EQ(v[1], pix_of(tlcl + 273.16f, plcl));
  for (int k = 1; k <= n; ++k) {
    const float p = plcl - 50.0f * static_cast<float>(k);
    EXPECT_EQ(v[static_cast<std::size_t>(k + 1)], pix_of(WETLIFT(plcl, tlcl, p) + 273.16f, p));
  }
  const float ptop = plcl - 50.0f * static_cast<float>(n);
  EXPECT_GE(ptop, 100.0f);
  EXPECT_LT(ptop, 150.0f);
  EXPECT_EQ(v.back(), pix_of(WETLIFT(plcl, tlcl, 200) + 273.16f, 200));
  // an LCL at 850 hPa: 800, 750, ... 100 and the final 200
  float p1 = 850, t1 = 10, td1 = 10;
  kit::clear_recording();
  PLOT_TEPHIPARCEL(p1, t1, td1);
  parcel = of_colour(sndtest::frame_ops(), packed(CFGSET.ISNDRGB[13]), kit::DrawOp::Line);
  ASSERT_EQ(parcel.size(), 1u);
  EXPECT_EQ(parcel[0].pts.size(), 2u + 15u + 1u);
  // switched off: nothing, style 0
  CFGSET.ISNDSW[9] = 0;
  kit::set_line_style(3);
  kit::clear_recording();
  PLOT_TEPHIPARCEL(p1, t1, td1);
  EXPECT_TRUE(kit::recorded().empty());
  EXPECT_EQ(kit::line_style(), 0);
}

TEST_F(TephiDraw, WindRowsFollowTheRightEdgeIsobars) {
  frame();
  DRAW_TEPHI();
  const std::vector<float> p = {1000, 850, 700, 500, 300}, h = {100, 1500, 3000.1f, 5500, 9500};
  const std::vector<float> d = {180, 200, kMissing, 250, 270}, s = {25, 30, 40, 50, 65};
  SYMSET.ISTNCLR[7] = 4242;
  STNCFG.CWNDDSP = "BARB";
  sndtest::start_recording();
  PLOT_TEPHIWIND(p, h, d, s, 5);
  const auto ops = sndtest::frame_ops();
  EXPECT_EQ(SYMSET.ISTNCLR[7], 4242);
  const auto& f = SoundingFrame;
  // each staff starts on the frame's right edge at the row of the
  // reference isobar's crossing with the chart's right edge
  const double xr = Chart::x(318.16, 1000);
  for (float pp : {1000.0f, 850.0f, 500.0f, 300.0f}) {
    double lo = 150, hi = 400;
    for (int k = 0; k < 60; ++k) {
      const double mid = 0.5 * (lo + hi);
      (Chart::x(mid, pp) - 1.0 < xr ? lo : hi) = mid;
    }
    const int row = pix(static_cast<float>(xr), static_cast<float>(Chart::y(lo, pp))).y;
    bool found = false;
    for (const auto& o : ops)
      found = found || (!o.pts.empty() && std::abs(o.pts[0].x - f.IXRIGHT) <= 1 && std::abs(o.pts[0].y - row) <= 1);
    EXPECT_TRUE(found) << pp;
    // not the skew-T's row
    if (pp < 1000.0f) {
      EXPECT_GT(std::abs(row - static_cast<int>(PRES_TO_PIX(pp))), 3) << pp;
    }
  }
  std::vector<int> colours;
  for (const auto& o : ops)
    if (colours.empty() || colours.back() != o.colour) colours.push_back(o.colour);
  const auto& w = CFGSET.IWLYRGB;
  EXPECT_EQ(colours, (std::vector<int>{packed(w[0]), packed(w[1]), packed(w[3])}));
}

TEST_F(TephiDraw, TraceLinesInTheRunLog) {
  const std::string log = ::testing::TempDir() + "tephigram_trace.log";
  ASSERT_TRUE(runlog_open(log));
  frame();
  g_trace = true;
  DRAW_TEPHI();
  const std::vector<float> p = {1000, 900}, t = {20, 10}, td = {10, 0}, h = {100, 1000}, d = {180, 190},
                           s = {10, 20};
  PLOT_TEPHITEMP(p, t, td, 2);
  float p0 = 1000, t0 = 20, td0 = 10;
  PLOT_TEPHIPARCEL(p0, t0, td0);
  PLOT_TEPHIWIND(p, h, d, s, 2);
  g_trace = false;
  runlog_close();
  const std::string text = sndtest::file_text(log);
  ASSERT_FALSE(text.empty());
  for (const char* l : {" DRAW_TEPHI STARTING \n", " DRAW_TEPHI ENDING \n", " Plot_TephiTemp STARTING \n",
                        " PLOT_TEPHI ENDING \n", " Plot_TephiParcel STARTING \n", " Plot_TephiParcel ENDING \n",
                        " PLOT_TephiWind STARTING \n", " PLOT_TephiWind ENDING \n"})
    EXPECT_NE(text.find(l), std::string::npos) << l;
  std::filesystem::remove(log);
}

}  // namespace
