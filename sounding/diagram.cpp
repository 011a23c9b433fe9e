// The diagram frame, the skew-T and Stuve pixel mappings and background.
#include "sounding/diagram.h"

#include <cmath>
#include <string>
#include <vector>

#include "common/cfgset.h"
#include "common/runlog.h"
#include "common/soundingframe.h"
#include "kit/kit.h"
#include "plot/penguard.h"
#include "sounding/frame_pen.h"
#include "thermo/qdxfunctions.h"

namespace zv {

namespace {

int packed(const int rgb[3]) { return kit::rgb(rgb[0], rgb[1], rgb[2]); }

void colour(int packed_rgb) {
  kit::set_colour_rgb(kit::red_of(packed_rgb), kit::green_of(packed_rgb), kit::blue_of(packed_rgb));
}

// ISNDRGB column k (1-based) as the current colour.
void sounding_colour(int k) { colour(packed(CFGSET.ISNDRGB[k - 1])); }

// A family or trace is drawn only when its switch is exactly 1.
bool switched_on(int k) { return CFGSET.ISNDSW[k - 1] == 1; }

// Frame pixel of (t, p): both mappings truncated once more, as every
// caller does (the values are already whole).
int col_of(float t, float p) { return static_cast<int>(TEMP_TO_PIX(t, p)); }
int row_of(float p) { return static_cast<int>(PRES_TO_PIX(p)); }

// The row fraction of the full ln p range at 100 hPa: the top pressure of
// the mappings sits this fraction of IYTOP above the bottom reference.
constexpr float kTopFraction = 0.020060180f;

// Columns per row of an isotherm in TEMP_TO_PIX (0 but for the skew-T).
double isotherm_slope() {
  const SoundingFrameBlock& f = SoundingFrame;
  if (f.IDGKIND != kDiagramSkewT || f.ITSPAN == 0) return 0.0;
  const double b = f.IYBOT, u = f.IYTOP;
  const double den = (0.3 * b + (b - u)) + kTopFraction * u;
  if (den == 0) return 0.0;
  return -static_cast<double>(f.ITSKEW) * std::trunc(static_cast<double>(f.IXRIGHT - f.IXLEFT)) /
         (den * f.ITSPAN);
}

}  // namespace

void RESET_SOUNDING_FRAME(int kind) {
  SoundingFrameBlock& f = SoundingFrame;
  f.IDGKIND = kind;
  double px = 0, py = 0;
  kit::units_to_pixels(0, 0, px, py);
  f.IXLEFT = static_cast<int>(std::floor(px));
  f.IYBOT = static_cast<int>(std::floor(py));
  kit::units_to_pixels(1, 1, px, py);
  // The upper-right corner of the area (x = 1, y = 1) is its last column
  // and row, as the kit draws it.
  f.IXRIGHT = std::min(static_cast<int>(std::floor(px)), kit::area_width() - 1);
  f.IYTOP = std::min(static_cast<int>(std::floor(py)), kit::area_height() - 1);
  const int m = (kind == kDiagramTephigram || f.IYTOP > 530) ? 50 : 10;
  f.IXLEFT += m;
  f.IYBOT += m;
  f.IYTOP -= m;
  f.IXRIGHT = f.IYTOP - f.IYBOT;
}

void FRAME_BORDER_AND_CLIP() {
  const SoundingFrameBlock& f = SoundingFrame;
  frame_clip_off();
  const int x[5] = {f.IXLEFT, f.IXRIGHT, f.IXRIGHT, f.IXLEFT, f.IXLEFT};
  const int y[5] = {f.IYBOT, f.IYBOT, f.IYTOP, f.IYTOP, f.IYBOT};
  frame_polyline(x, y);
  frame_clip_on(f.IXLEFT, f.IYBOT, f.IXRIGHT, f.IYTOP);
}

void SET_SKEWT_AXES() {
  SoundingFrameBlock& f = SoundingFrame;
  const int d = f.IDGKIND == kDiagramStuve ? 40 : 60;
  f.ITSKEW = 80;
  if (f.IXRIGHT > 600) {
    f.ITSPAN = 100;
    f.ITREF = d;
  } else if (f.IXRIGHT > 500) {
    f.ITSPAN = 90;
    f.ITREF = f.IXLEFT == 50 ? d + 10 : d;
  } else {
    f.ITSPAN = 100;
    f.ITREF = d + 10;
  }
}

float PRES_TO_PIX(float p) {
  const SoundingFrameBlock& f = SoundingFrame;
  const float l = static_cast<float>(f.IXLEFT);
  const float b = static_cast<float>(f.IYBOT);
  const float u = static_cast<float>(f.IYTOP);
  const float bb = b * (20.0f / l);
  const float y = (b + bb) - ((b - u) + bb + kTopFraction * u) * (6.9565454f - std::log(p)) / 2.351375f;
  return std::trunc(y);
}

namespace {

// The column of t at p before its truncation.
float temp_column(float t, float p) {
  const SoundingFrameBlock& f = SoundingFrame;
  const float yp = PRES_TO_PIX(p);
  const float l = static_cast<float>(f.IXLEFT);
  const float b = static_cast<float>(f.IYBOT);
  const float u = static_cast<float>(f.IYTOP);
  float tr = static_cast<float>(f.ITREF);
  if (f.IDGKIND == kDiagramSkewT) {
    const float num = static_cast<float>(f.IYBOT - static_cast<int>(yp)) + 0.3f * b;
    const float den = (0.3f * b + (b - u)) + kTopFraction * u;
    tr = static_cast<float>(f.ITREF) - static_cast<float>(f.ITSKEW) * num / den;
  }
  const float width = std::trunc(static_cast<float>(f.IXRIGHT) - l);
  return (l + u - kTopFraction * u) - ((tr - t) / static_cast<float>(f.ITSPAN)) * width;
}

}  // namespace

float TEMP_TO_PIX(float t, float p) { return std::trunc(temp_column(t, p)); }

void DRAW_SKEWT() {
  if (g_trace) logline("draw_skewt STARTING  " + std::to_string(SoundingFrame.IXRIGHT));
  const PenGuard pen(PenGuard::Colour);  // the chart's line colours are its own
  SET_SKEWT_AXES();
  if (switched_on(1)) {
    sounding_colour(5);
    ISOBAR();
  }
  if (switched_on(2)) {
    sounding_colour(6);
    ISOTHERM();
  }
  if (switched_on(3)) {
    sounding_colour(7);
    DRY_ADIABAT();
  }
  if (switched_on(4)) {
    sounding_colour(8);
    kit::set_line_style(2);
    SAT_ADIABAT();
  }
  if (switched_on(5)) {
    sounding_colour(9);
    kit::set_line_style(2);
    DRAW_MIX_RATIO();
  }
  kit::set_line_style(0);
  if (g_trace) logline("draw_skewt ENDING ");
}

void ISOBAR() {
  if (g_trace) logline("isobar STARTING ");
  static constexpr float kIsobars[10] = {1050, 1000, 850, 700, 600, 500, 400, 300, 200, 100};
  const SoundingFrameBlock& f = SoundingFrame;
  for (float p : kIsobars) {
    const int y = row_of(p);
    frame_segment(f.IXRIGHT, y, f.IXLEFT, y);
    kit::set_text_align(0);
    frame_text(f.IXLEFT, y, std::to_string(static_cast<int>(p)));
  }
  if (g_trace) logline("isobar ENDING ");
}

void ISOTHERM() {
  if (g_trace) logline("isotherm STARTING ");
  const SoundingFrameBlock& f = SoundingFrame;
  const int lowest_label = f.IDGKIND == kDiagramStuve ? -69 : -49;
  for (int t = 50; t >= -130; t -= 10) {
    if (t == 0)
      colour(kit::rgb(0, 100, 100));
    else
      sounding_colour(6);
    const float tf = static_cast<float>(t);
    const int x1 = col_of(tf, 1050.0f), y1 = row_of(1050.0f);
    // The upper end lies on the top row where the isotherm of the mapping
    // meets it: TEMP_TO_PIX moves a temperature by the same number of
    // columns for every row (isotherm_slope), so every isotherm is parallel
    // and passes where the mapping puts its temperature.  (The column of t
    // at 80 hPa, a pressure above the top row, would tilt the line less than
    // the mapping does and leave it 23 pixels, 5 C, off the mapped 100 hPa
    // point of a 799 x 599 area.)
    // (Left of column 0 the truncation toward zero of TEMP_TO_PIX moves a
    // point right; the line starts at the column below the exact value.)
    const int xl = static_cast<int>(std::floor(temp_column(tf, 1050.0f)));
    const int x2 = xl + static_cast<int>(std::lround(isotherm_slope() * (f.IYTOP - y1)));
    frame_segment(xl, y1, x2, f.IYTOP);
    if (t >= lowest_label) {
      sounding_colour(3);
      kit::set_text_align(0);
      frame_text(x1, y1, std::to_string(t));
    }
  }
  if (g_trace) logline("isotherm ENDING ");
}

void DRY_ADIABAT() {
  if (g_trace) logline("dry_adiabat STARTING ");
  std::vector<int> xs, ys;
  for (int th = -70; th <= 350; th += 10) {
    xs.clear();
    ys.clear();
    for (int k = 0; k < 20; ++k) {
      const float p = 1050.0f - 50.0f * static_cast<float>(k);
      const float t =
          (static_cast<float>(th) + 273.15f) / std::pow(1000.0f / p, 0.28571427f) - 273.15f;
      xs.push_back(col_of(t, p));
      ys.push_back(row_of(p));
    }
    frame_polyline(xs, ys);
  }
  if (g_trace) logline("dry_adiabat ENDING ");
}

void SAT_ADIABAT() {
  if (g_trace) logline("sat_adiabat STARTING ");
  std::vector<int> xs, ys;
  for (int t0 = 40; t0 >= -12; t0 -= 4) {
    const float thetas = OS(static_cast<float>(t0) + 273.16f, 1000.0f);
    xs.clear();
    ys.clear();
    for (int k = 0; k < 86; ++k) {
      const float p = 1050.0f - 10.0f * static_cast<float>(k);
      xs.push_back(col_of(TSA(thetas, p), p));
      ys.push_back(row_of(p));
    }
    frame_polyline(xs, ys);
  }
  if (g_trace) logline("sat_adiabat ENDING ");
}

void DRAW_MIX_RATIO() {
  if (g_trace) logline("draw mix_ratio STARTING ");
  static constexpr float kRatios[8] = {20, 12, 8, 5, 3, 2, 1, 0.4f};
  for (float w : kRatios)
    frame_segment(col_of(TMR(w, 1050.0f), 1050.0f), row_of(1050.0f), col_of(TMR(w, 700.0f), 700.0f),
                  row_of(700.0f));
  if (g_trace) logline("draw mix_ratio ENDING ");
}

}  // namespace zv
