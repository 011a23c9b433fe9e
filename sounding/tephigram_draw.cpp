// The tephigram's background and the sounding drawn on it.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "common/cfgset.h"
#include "common/coltab.h"
#include "common/missing.h"
#include "common/runlog.h"
#include "common/screen_text.h"
#include "common/scrprm.h"
#include "common/soundingframe.h"
#include "kit/kit.h"
#include "plot/penguard.h"
#include "sounding/diagram.h"
#include "sounding/frame_pen.h"
#include "sounding/tephigram.h"
#include "thermo/qdxfunctions.h"
#include "thermo/soundingroutines.h"

namespace zv {

namespace {

constexpr float kMissing = SND_MISSING;
constexpr int kSamples = 24;  // points of a curved background line


// A polyline of chart points (cm), drawn in frame pixels.
struct ChartLine {
  std::vector<int> x, y;
  void add_cm(float cx, float cy) {
    int ix = 0, iy = 0;
    XYCM2PIX(cx, cy, ix, iy);
    x.push_back(ix);
    y.push_back(iy);
  }
  // Temperature in kelvin at p (hPa).
  void add(float tk, float p) { add_cm(XTEPH(tk, p), YTEPH(tk, p)); }
  void draw() const {
    if (!x.empty()) frame_polyline(x, y);
  }
};

// Moves the end a of a straight chart line right onto the left edge when it
// lies left of it, then the end b left onto the right edge, along the line.
void clip_to_edges(float& xa, float& ya, float& xb, float& yb) {
  const TephExtBlock& e = TEPHEXT;
  if (xa < e.CMXL) {
    ya = AINTRP(e.CMXL, xa, ya, xb, yb);
    xa = e.CMXL;
  }
  if (xb > e.CMXR) {
    yb = AINTRP(e.CMXR, xa, ya, xb, yb);
    xb = e.CMXR;
  }
}

// The boxes (frame pixels, y up) of the isobar labels of the chart being
// drawn: an isotherm label that would print over one is left out.
struct LabelBox {
  int x1, y1, x2, y2;
  bool overlaps(const LabelBox& o) const { return x1 < o.x2 && o.x1 < x2 && y1 < o.y2 && o.y1 < y2; }
};
std::vector<LabelBox>& isobar_label_boxes() {
  static std::vector<LabelBox> boxes;
  return boxes;
}

// A label whose left end is at pixel column x and whose text stands clear
// above (up > 0) or below (up < 0) the pixel row y: its middle half a text
// cell and a pixel away from the row.
LabelBox label_clear_of(int x, int y, int up, const std::string& s) {
  const int h = std::max(kit::text_cell_height(), 1), w = kit::text_width_pixels(s);
  const int mid = y + up * (h / 2 + 2);
  kit::set_text_align(0);
  frame_text(x, mid, s);
  return {x, mid - h / 2, x + w, mid + h / 2};
}

// The pressure of sample j of a curved line: 200 to 1000 hPa in 23 steps.
float sample_pressure(int j) { return 200.0f + static_cast<float>(j) * 800.0f / 23.0f; }

// The x of column k of the 24 across the chart.
float column_x(int k) {
  const TephExtBlock& e = TEPHEXT;
  return e.CMXL + static_cast<float>(k) * (e.CMXR - e.CMXL) / 23.0f;
}

// The isobars, each labelled at its left end just above itself (the line
// rises to the right: the label clears its highest point under the text).
void tephi_isobars() {
  isobar_label_boxes().clear();
  for (int ip = 200; ip <= 1000; ip += 100) {
    const float p = static_cast<float>(ip);
    ChartLine line;
    for (int k = 0; k < kSamples; ++k) {
      const float x = column_x(k);
      line.add_cm(x, YTEPH(FINDT(x, p), p));
    }
    diagram_colour(5);
    line.draw();
    const std::string text = std::to_string(ip);
    const int right = line.x.front() + kit::text_width_pixels(text);
    int top = line.y.front();
    for (std::size_t k = 0; k < line.x.size(); ++k) {
      top = std::max(top, line.y[k]);
      if (line.x[k] >= right) break;  // the first point past the text's end bounds the line under it
    }
    isobar_label_boxes().push_back(label_clear_of(line.x.front(), top, 1, text));
  }
}

void tephi_isotherms() {
  const TephCofBlock& c = TEPHCOF;
  const TephExtBlock& e = TEPHEXT;
  const float t1 = TINV(e.CMXL, e.CMYT), t2 = TINV(e.CMXR, e.CMYB);
  const int first = 10 * static_cast<int>(1.0f + (t1 - 273.16f) / 10.0f);
  const int last = 10 * static_cast<int>((t2 - 273.16f) / 10.0f);
  const int count = (last - first + 10) / 10;
  for (int i = 0; i < count; ++i) {
    const int it = first + 10 * i;
    const float t = static_cast<float>(it);
    auto x_at = [&](float y) { return c.XCT * t + c.XCS * ((y - c.YC0 - c.YCT * t) / c.YCS) + c.XC0; };
    float xb = x_at(e.CMYB), yb = e.CMYB;
    float xt = x_at(e.CMYT), yt = e.CMYT;
    clip_to_edges(xb, yb, xt, yt);
    ChartLine line;
    line.add_cm(xb, yb);
    line.add_cm(xt, yt);
    diagram_colour(6);
    line.draw();
    // The label under the line's lower end, to its right (the line runs up
    // to the right from there); where that would print over an isobar's
    // label (at the chart's left edge), under that label's isobar instead.
    char buf[16];
    std::snprintf(buf, sizeof buf, "%3d", it);
    int ix = 0, iy = 0;
    XYCM2PIX(xb, yb, ix, iy);
    const int h = std::max(kit::text_cell_height(), 1), w = kit::text_width_pixels(buf);
    for (int guard = 0; guard < 4; ++guard) {
      const LabelBox want{ix, iy - h - 4, ix + w, iy};
      const auto& taken = isobar_label_boxes();
      const auto hit = std::find_if(taken.begin(), taken.end(), [&](const LabelBox& b) { return b.overlaps(want); });
      if (hit == taken.end()) break;
      iy = hit->y1 - 4;  // the isobar runs just under its label
    }
    label_clear_of(ix, iy, -1, buf);
  }
}

void tephi_dry_adiabats() {
  const TephCofBlock& c = TEPHCOF;
  const TephExtBlock& e = TEPHEXT;
  const float th1 = OINV(e.CMXL, e.CMYB), th2 = OINV(e.CMXR, e.CMYT);
  const int first = 10 * static_cast<int>(1.0f + th1 / 10.0f);
  const int last = 10 * static_cast<int>(th2 / 10.0f);
  const int count = (last - first + 10) / 10;
  for (int i = 0; i < count; ++i) {
    const float th = static_cast<float>(first + 10 * i);
    // The end points on the top and bottom rows: the temperature of the
    // adiabat there, its pressure by Poisson, and the chart x of both.
    auto end = [&](float y, float& x) {
      const float t = (y - c.YC0 - c.YCS * std::log(th)) / c.YCT + 273.16f;
      const float p = 1000.0f * std::pow(t / th, 3.4965034f);
      x = XTEPH(t, p);
    };
    float xt = 0, xb = 0;
    float yt = e.CMYT, yb = e.CMYB;
    end(yt, xt);
    end(yb, xb);
    clip_to_edges(xt, yt, xb, yb);
    // The lowest adiabat of the range lies at the chart's lower-left corner
    // and is left out.
    if (i == 0) continue;
    ChartLine line;
    line.add_cm(xt, yt);
    line.add_cm(xb, yb);
    diagram_colour(7);
    line.draw();
  }
}

// Cuts the chart polyline to the chart's width and draws what is left.
void draw_trimmed(std::array<float, kSamples + 2>& x, std::array<float, kSamples + 2>& y) {
  int nout = 0;
  TRIM(x, y, kSamples, nout, TEPHEXT.CMXL, TEPHEXT.CMXR);
  if (nout <= 0) return;
  ChartLine line;
  for (std::size_t i = 0; i < static_cast<std::size_t>(nout); ++i) line.add_cm(x[i], y[i]);
  line.draw();
}

void tephi_mixing_ratios() {
  const TephExtBlock& e = TEPHEXT;
  int kmax = kTephiRatios;
  for (int k = kTephiRatios; k >= 1; --k)
    if (XTEPH(TMR(kTephiRatio[k - 1], 1000.0f) + 273.16f, 1000.0f) < e.CMXR) {
      kmax = k;
      break;
    }
  for (int k = 1; k <= kmax; ++k) {
    if (!kTephiRatioDrawn[k - 1]) continue;
    const float w = kTephiRatio[k - 1];
    std::array<float, kSamples + 2> x{}, y{};
    for (int j = 0; j < kSamples; ++j) {
      // first point at 1000 hPa, last at 200 hPa
      const float p = sample_pressure(kSamples - 1 - j);
      const float t = TMR(w, p) + 273.16f;
      x[static_cast<std::size_t>(j)] = XTEPH(t, p);
      y[static_cast<std::size_t>(j)] = YTEPH(t, p);
    }
    diagram_colour(9);
    kit::set_line_style(2);
    draw_trimmed(x, y);
  }
}

void tephi_saturated_adiabats() {
  const TephExtBlock& e = TEPHEXT;
  const float t1 = FINDT(e.CMXL, 1000.0f), t2 = FINDT(e.CMXR, 1000.0f);
  const int first = std::max(5 * static_cast<int>(1.0f + (t1 - 273.16f) / 5.0f), -5);
  const int last = static_cast<int>(5.0f + 5.0f * static_cast<float>(static_cast<int>((t2 - 273.16f) / 5.0f)));
  const int count = (last - first + 5) / 5;
  for (int i = 0; i < count; ++i) {
    const float thw = static_cast<float>(first + 5 * i);
    // OS answers in Celsius; TSA reads 220 and more as kelvin, so the
    // saturated potential temperature goes to it in kelvin: from a wet-bulb
    // potential temperature of about 41 C up its Celsius value passes 220
    // and would be misread.
    const float ths = OS(thw + 273.16f, 1000.0f) + 273.16f;
    std::array<float, kSamples + 2> x{}, y{};
    for (int j = 0; j < kSamples; ++j) {
      const float p = sample_pressure(j);
      const float t = TSA(ths, p) + 273.16f;
      x[static_cast<std::size_t>(j)] = XTEPH(t, p);
      y[static_cast<std::size_t>(j)] = YTEPH(t, p);
    }
    diagram_colour(8);
    draw_trimmed(x, y);
  }
}

}  // namespace

void DRAW_TEPHI() {
  if (g_trace) logline("DRAW_TEPHI STARTING ");
  const PenGuard pen(PenGuard::Colour);  // the chart's line colours are its own
  // The labels take the window's text cell, as the skew-T's do: 0.013333 by
  // 0.04 of the area made characters of about 18 by 29 pixels in a
  // full-screen window, and the isobar and isotherm labels ran into each
  // other ("700" over "-50").
  use_screen_text_cell();
  TEPH_EXTENT();
  if (diagram_switch(1)) tephi_isobars();
  if (diagram_switch(2)) tephi_isotherms();
  if (diagram_switch(3)) tephi_dry_adiabats();
  // The saturated adiabats set no line style: after the mixing-ratio lines
  // they keep their style 2.
  if (diagram_switch(5)) tephi_mixing_ratios();
  if (diagram_switch(4)) tephi_saturated_adiabats();
  kit::set_line_style(0);
  if (g_trace) logline("DRAW_TEPHI ENDING ");
}

void PLOT_TEPHITEMP(std::span<const float> p, std::span<const float> t, std::span<const float> td,
                    int n) {
  if (g_trace) logline("Plot_TephiTemp STARTING ");
  TEPHRNG.MODE = 0;
  n = diagram_level_count(n, {p.size(), t.size(), td.size()});
  // The kept levels: a temperature below 100 C; a dew point of 100 C or
  // more counts as missing.  Temperatures in kelvin.
  struct Level {
    float p, tk, tdk;
    bool dew;
    float tc, tdc;
  };
  std::vector<Level> lv;
  for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
    if (t[i] == kMissing || t[i] >= 100.0f) continue;
    const bool dew = td[i] != kMissing && td[i] < 100.0f;
    lv.push_back({p[i], t[i] + 273.16f, dew ? td[i] + 273.16f : kMissing, dew, t[i], td[i]});
  }
  if (!lv.empty()) {
    if (diagram_switch(6)) {
      diagram_colour(10);
      kit::set_line_style(0);
      ChartLine line;
      for (const Level& l : lv) line.add(l.tk, l.p);
      line.draw();
    }
    if (diagram_switch(8)) {
      diagram_colour(12);
      kit::set_line_style(1);
      ChartLine line;
      for (const Level& l : lv)
        if (l.dew) line.add(TVRK(l.tc, l.tdc, l.p), l.p);
      line.draw();
    }
    if (diagram_switch(7)) {
      diagram_colour(11);
      kit::set_line_style(0);
      ChartLine line;
      for (const Level& l : lv)
        if (l.dew) line.add(l.tdk, l.p);
      line.draw();
    }
    if (diagram_switch(9)) {
      // A level whose wet bulb cannot be found (very dry air far aloft) is
      // bridged.
      diagram_colour(13);
      kit::set_line_style(1);
      ChartLine line;
      for (const Level& l : lv) {
        float w = 0;
        if (l.dew && trace_wet_bulb(l.tc, l.tdc, l.p, w)) line.add(TMCK(w), l.p);
      }
      line.draw();
    }
  }
  if (g_trace) logline("PLOT_TEPHI ENDING ");
}

void PLOT_TEPHIPARCEL(float& p0, float& t0, float& td0) {
  if (g_trace) logline("Plot_TephiParcel STARTING ");
  if (diagram_switch(10)) {
    diagram_colour(14);
    kit::set_line_style(1);
    if (t0 > 120.0f) t0 -= 273.16f;
    ChartLine line;
    line.add(TVRK(t0, td0, p0), p0);
    float plcl = 0, tlcl = 0, dz = 0;
    DRYLIFT(p0, t0, td0, 0.0f, plcl, tlcl, dz);
    line.add(tlcl + 273.16f, plcl);
    const int steps = static_cast<int>((100.0f - plcl) / -50.0f);
    for (int k = 1; k <= steps; ++k) {
      const float p = plcl - 50.0f * static_cast<float>(k);
      line.add(WETLIFT(plcl, tlcl, p) + 273.16f, p);
    }
    line.add(WETLIFT(plcl, tlcl, 200.0f) + 273.16f, 200.0f);
    line.draw();
  }
  kit::set_line_style(0);
  if (g_trace) logline("Plot_TephiParcel ENDING ");
}

void PLOT_TEPHIWIND(std::span<const float> p, std::span<const float> hght,
                    std::span<const float> drct, std::span<const float> sped, int n) {
  if (g_trace) logline("PLOT_TephiWind STARTING ");
  wind_column_barb_size();
  const float xr = XTEPH(TEPHRNG.T2, 1000.0f);
  const int keep = SYMSET.ISTNCLR[7];
  n = diagram_level_count(n, {p.size(), hght.size(), drct.size(), sped.size()});
  for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
    SYMSET.ISTNCLR[7] = wind_band_colour(hght[i]);
    if (p[i] == kMissing || drct[i] == kMissing || sped[i] == kMissing) continue;
    const float y = YTEPH(FINDT(xr, p[i]), p[i]);
    int ix = 0, iy = 0;
    XYCM2PIX(xr, y, ix, iy);
    wind_symbol(static_cast<float>(SoundingFrame.IXRIGHT), static_cast<float>(iy), sped[i], drct[i]);
  }
  SYMSET.ISTNCLR[7] = keep;
  if (g_trace) logline("PLOT_TephiWind ENDING ");
}

}  // namespace zv
