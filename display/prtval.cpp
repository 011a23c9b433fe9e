#include "display/prtval.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numeric>
#include <span>
#include <string>
#include <vector>

#include "common/cdspknd.h"
#include "common/cntset.h"
#include "common/coltab.h"
#include "common/conint.h"
#include "common/dspsta.h"
#include "common/longitude.h"
#include "common/runlog.h"
#include "common/scrprm.h"
#include "common/sectaxis.h"
#include "common/sectlines.h"
#include "common/sectdef.h"
#include "common/text.h"
#include "common/words.h"
#include "data/stogrid.h"
#include "display/contour_device.h"
#include "display/ctourlvl.h"
#include "display/sectsetup.h"
#include "display/stationplot.h"
#include "display/symbolclip.h"
#include "kit/kit.h"
#include "plot/map/mapdraw.h"
#include "plot/penguard.h"
#include "plot/plot.h"

namespace zv {

namespace {

// Stroke codes: c = 10 x + y on the character's grid; negative moves the
// pen, positive (and 0) draws.  Digits on a 4 by 8 grid, letters on 8 by 8.
constexpr std::array<int, 2> kMinus{-4, 44};
constexpr std::array<int, 4> kPlus{-4, 44, -22, 26};
constexpr std::array<int, 5> kD0{-8, 48, 40, 0, 8};
constexpr std::array<int, 2> kD1{-20, 28};
constexpr std::array<int, 6> kD2{-8, 48, 44, 4, 0, 40};
constexpr std::array<int, 7> kD3{-8, 48, 44, 4, 44, 40, 0};
constexpr std::array<int, 5> kD4{-8, 4, 44, 48, 40};
constexpr std::array<int, 6> kD5{-48, 8, 4, 44, 40, 0};
constexpr std::array<int, 5> kD6{-8, 0, 40, 44, 4};
constexpr std::array<int, 3> kD7{-8, 48, 40};
constexpr std::array<int, 8> kD8{-8, 48, 44, 4, 44, 40, 0, 8};
constexpr std::array<int, 5> kD9{-40, 48, 8, 4, 44};
constexpr std::array<int, 3> kL{-8, 0, 80};
constexpr std::array<int, 6> kH{-88, 80, 84, 4, 8, 0};
constexpr std::array<int, 4> kX{-88, 0, -8, 80};
constexpr std::array<int, 4> kN{-88, 80, 8, 0};
// The hemisphere letters of longitude and latitude labels, in a digit's
// cell (the S rounded, unlike the 5).
constexpr std::array<int, 6> kE{-48, 8, 0, 40, -4, 34};
constexpr std::array<int, 5> kW{-8, 0, 24, 40, 48};
constexpr std::array<int, 4> kNorth{-48, 40, 8, 0};
constexpr std::array<int, 12> kSouth{-47, 38, 18, 7, 5, 14, 34, 43, 41, 30, 10, 1};
// The decimal point of a position given to tenths (38.5N), a small square
// on the base line.
constexpr std::array<int, 5> kPoint{-10, 11, 21, 20, 10};

std::span<const int> digit_strokes(char c) {
  switch (c) {
    case '-': return kMinus;
    case '+': return kPlus;
    case '0': return kD0;
    case '1': return kD1;
    case '2': return kD2;
    case '3': return kD3;
    case '4': return kD4;
    case '5': return kD5;
    case '6': return kD6;
    case '7': return kD7;
    case '8': return kD8;
    case '9': return kD9;
    case 'E': return kE;
    case 'W': return kW;
    case 'N': return kNorth;
    case 'S': return kSouth;
    case '.': return kPoint;
    default: return {};
  }
}

std::span<const int> letter_strokes(char c) {
  switch (c) {
    case 'L': return kL;
    case 'H': return kH;
    case 'X': return kX;
    case 'N': return kN;
    default: return {};
  }
}

int window_width() {
  ContourDevice& dev = contour_device();
  if (SCRPRM.W > 0) return SCRPRM.W;
  return dev.window_height ? dev.window_height() : 0;
}
int window_height() {
  ContourDevice& dev = contour_device();
  const int h = dev.window_height ? dev.window_height() : 0;
  return h > 0 ? h : SCRPRM.H;
}

// One stroke point in pixels; on section displays the copy in plot units
// for the section cache instead.  Both reach the same picture: drawn through
// both, every stroke lay twice a pixel apart (the whole-pixel point and the
// exact one) and the labels of a section looked bold.
void stroke_point(float px, float py, int pen) {
  ContourDevice& dev = contour_device();
  if (DSPSTA.IDSPTYP > 3) dev.plotmp(px * SCRPRM.PXW, py * SCRPRM.PXH, pen);
  else dev.pendraw(px, py, pen);
}

// Draws the characters of text from (ox, oy) pixels, advancing by step;
// unit: pixels per grid unit across and up.
void stroke_text(std::string_view text, float ox, float oy, float step, float ux, float uy,
                 bool letters) {
  ContourDevice& dev = contour_device();
  dev.pendraw(0, 0, 19);
  for (char c : text) {
    const std::span<const int> s = letters ? letter_strokes(c) : digit_strokes(c);
    for (int code : s) {
      const int a = code < 0 ? -code : code;
      stroke_point(ox + static_cast<float>(a / 10) * ux, oy + static_cast<float>(a % 10) * uy,
                   code < 0 ? 3 : 2);
    }
    ox += step;
  }
  dev.pendraw(0, 1, 19);
}

// The colour rule of the stroked labels: a patterned or high colour is
// re-selected solid for the strokes and put back afterwards.
class SolidLabelColour {
 public:
  SolidLabelColour() {
    if (COLTAB.ICLRSEL > 16 || COLTAB.ILINPAT != 0) {
      active_ = true;
      pat_ = COLTAB.ILINPAT;
      COLTAB.ILINPAT = -1;
      contour_device().setcolr(COLTAB.ICLRSEL);
    }
  }
  ~SolidLabelColour() {
    if (!active_) return;
    COLTAB.ILINPAT = pat_;
    contour_device().setcolr(COLTAB.ICLRSEL);
  }
  SolidLabelColour(const SolidLabelColour&) = delete;
  SolidLabelColour& operator=(const SolidLabelColour&) = delete;

 private:
  bool active_ = false;
  int pat_ = 0;
};

// Stroked numbers and letters are drawn with a pen one pixel wide, whatever
// width the lines before them took (LNW4): strokes of a wider pen run the
// parts of a digit or letter a few pixels apart into one blot.  The width is
// put back after them.
class ThinStrokes {
 public:
  ThinStrokes() {
    if (wide_) kit::set_line_width(1);
  }

 private:
  bool wide_ = kit::started() && kit::line_width() != 1;
  PenGuard pen_{wide_ ? PenGuard::Width : 0u};
};

// Where a high or low letter of size `size` goes for the point (x, y) (plot
// units): its lower left corner, centred above the point, or else below,
// right or left of it, the first place whose box keeps clear of the labels
// the picture holds (contour labels, the map's degree labels); above the
// point when none is.  The box taken is claimed, so that later labels keep
// clear of it.
struct LetterPlace {
  float x, y;
};
LetterPlace place_letter(float x, float y, float size) {
  const int w = std::max(window_width(), 1), h = std::max(window_height(), 1);
  const StrokeGeometry g = stroke_geometry(size, w, h);
  const float lw = 4.0f * static_cast<float>(g.cw) / static_cast<float>(w);
  const float lh = 4.0f * static_cast<float>(g.ch) / static_cast<float>(h);
  const float gap_x = 0.5f * lw, gap_y = 0.3f * lh;
  const LetterPlace tries[] = {{x - lw / 2, y + gap_y},
                               {x - lw / 2, y - gap_y - lh},
                               {x + gap_x, y - lh / 2},
                               {x - gap_x - lw, y - lh / 2}};
  for (const LetterPlace& t : tries) {
    if (t.x < 0 || t.y < 0 || t.x + lw > 1 || t.y + lh > 1) continue;
    if (on_map_label(t.x, t.y, t.x + lw, t.y + lh)) continue;
    if (claim_label_box(t.x, t.y, t.x + lw, t.y + lh)) return t;
  }
  reserve_label_box(tries[0].x, tries[0].y, tries[0].x + lw, tries[0].y + lh);
  return tries[0];
}

// Missing for the value display: what the statistics leave out.
bool value_missing(float z) {
  return !(z < 9.8E25f) || std::fabs(z) > 1.0E24f || z == -9999.0f;
}

struct Marks {
  char max = ' ', min = ' ';
  bool any = false;
};

Marks marks_of(std::string_view m) {
  Marks k;
  auto starts = [&](WordStart p) { return p.begins(m); };
  if (m == Word("MXMN")) k = {'X', 'N', true};
  else if (starts("MAX")) k = {'X', ' ', true};
  else if (starts("MIN")) k = {' ', 'N', true};
  else if (m == Word("HILO")) k = {'H', 'L', true};
  else if (starts("HII")) k = {'H', ' ', true};
  else if (starts("LOW")) k = {' ', 'L', true};
  return k;
}

// Whether a grid has values in its bottom row and nowhere else: the labels
// along the bottom of a section ("XLBB" leaves the lowest valid value of
// every column there and clears the rest).
bool bottom_row_only(const float* grid, int nx, int ny) {
  if (ny < 2) return false;
  bool any = false;
  for (int i = 0; i < nx; ++i) any = any || !value_missing(grid[i]);
  if (!any) return false;
  for (std::size_t k = static_cast<std::size_t>(nx); k < static_cast<std::size_t>(nx) * ny; ++k)
    if (!value_missing(grid[k])) return false;
  return true;
}

}  // namespace

StrokeGeometry stroke_geometry(float size, int w, int h) {
  const float s = std::max(size, 0.002f);
  StrokeGeometry g;
  g.advance = static_cast<int>(std::lround(s * static_cast<float>(w)));
  g.cw = static_cast<int>(std::lround(0.6f * s * static_cast<float>(w)));
  g.ch = static_cast<int>(std::lround(1.1f * s * static_cast<float>(h)));
  if (g.advance > 10) {
    // Large windows: the glyph keeps the 6 by 5 shape of a 10-pixel advance
    // and grows with the advance, so digits stay together ("5280", not
    // "5 2 8 0" with small glyphs far apart).
    g.cw = static_cast<int>(std::lround(0.6 * g.advance));
    g.ch = static_cast<int>(std::lround(0.5 * g.advance));
  }
  return g;
}

namespace {

// The text PLOTDG draws for a value: the nearest whole number with its sign;
// empty when it does not fit the nine character places.
std::string digit_text(float value, int signmode) {
  const double a = std::fabs(static_cast<double>(value)) + 0.5;
  if (!(a < 1.0E9)) return {};
  const long long n = static_cast<long long>(a);
  std::string text = std::to_string(n);
  if (n != 0) {
    if (value < 0) text.insert(0, "-");
    else if (signmode == 1) text.insert(0, "+");
  }
  return text;
}

// Degrees as a position label to `places` decimals (0 to 2), trailing
// zeros left out (38.5, 44.25, 96).
std::string degrees_text(double a, int places) {
  const long scale = places >= 2 ? 100 : places == 1 ? 10 : 1;
  const long t = std::lround(a * static_cast<double>(scale));
  std::string text = std::to_string(t / scale);
  long frac = t % scale;
  if (frac == 0) return text;
  std::string digits = std::to_string(frac);
  while (static_cast<long>(digits.size()) < places) digits.insert(0, "0");
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  return text + "." + digits;
}

// A longitude (west positive, any turn) as the map labels it: whole
// degrees (or decimals, see degrees_text) in -180 .. 180 with the
// hemisphere letter, "180" and "0" bare.
std::string longitude_text(float value, int places) {
  double v = fmod360(static_cast<double>(value));
  if (v > 180.0) v -= 360.0;
  if (v <= -180.0) v += 360.0;
  const std::string n = degrees_text(std::fabs(v), places);
  if (n == "0" || n == "180") return n;
  return n + (v > 0 ? "W" : "E");
}

// A latitude as the map labels it: whole degrees (or decimals) with the
// hemisphere letter, "0" bare.
std::string latitude_text(float value, int places) {
  const std::string n = degrees_text(std::fabs(static_cast<double>(value)), places);
  if (n == "0") return n;
  return n + (value > 0 ? "N" : "S");
}

// Width in pixels of a stroked number of n characters.
int digits_width(std::size_t n, const StrokeGeometry& g) {
  return n == 0 ? 0 : static_cast<int>(n - 1) * g.advance + g.cw;
}

}  // namespace

void PLOTDG(float x, float y, float value, float size, int signmode) {
  const std::string text = digit_text(value, signmode);
  if (text.empty()) return;  // nine character places: a number that does not fit draws nothing
  const int w = window_width(), h = window_height();
  const StrokeGeometry g = stroke_geometry(size, w, h);
  stroke_text(text, x * static_cast<float>(w), y * static_cast<float>(h),
              static_cast<float>(g.advance), static_cast<float>(g.cw) / 4.0f,
              static_cast<float>(g.ch) / 4.0f, false);
}

namespace {

// A stroked label text (digits, signs and the hemisphere letters) at a plot
// position, as PLTDIG draws a number.
void plot_label_text(float x, float y, const std::string& text, float size) {
  const SolidLabelColour colour;
  const ThinStrokes thin;
  const int w = window_width(), h = window_height();
  const StrokeGeometry g = stroke_geometry(size, w, h);
  stroke_text(text, x * static_cast<float>(w), y * static_cast<float>(h), static_cast<float>(g.advance),
              static_cast<float>(g.cw) / 4.0f, static_cast<float>(g.ch) / 4.0f, false);
}

}  // namespace

void PLTDIG(float x, float y, float value, float size, float) {
  const SolidLabelColour colour;
  const ThinStrokes thin;
  PLOTDG(x, y, value, size, COLTAB.ISGNSW);
}

void PLOTXN(float x, float y, float size, char letter, int) {
  const ExactTrace trace("plotxn start", "plotxn end");
  const int w = window_width(), h = window_height();
  const StrokeGeometry g = stroke_geometry(size, w, h);
  const char text[2] = {letter, '\0'};
  stroke_text(text, x * static_cast<float>(w), y * static_cast<float>(h),
              static_cast<float>(g.advance), static_cast<float>(g.cw) / 2.0f,
              static_cast<float>(g.ch) / 2.0f, true);
}

void PLTMXN(float x, float y, float size, char letter, int) {
  const ExactTrace trace("pltmxn start", "pltmxn end");
  const SolidLabelColour colour;
  const ThinStrokes thin;
  PLOTXN(x, y, size, letter, 1);
}

namespace {

// The places of a section's position (or hour) lines and of the labels
// under them.  The lines stand where the section's main coordinate (the
// latitude along a section running more north-south than east-west, else
// the longitude; the hour in a time section) takes the whole multiples of
// one step, found along the columns as the contouring finds them (linearly
// between neighbouring columns); the labels stand on those lines and at the
// two ends of the axis.  The step is the smallest one whose labels keep
// apart: whole degrees (1, 2, 5, 10, ... degrees), or whole multiples of
// the spacing of the section's hours, so that an hour line stands on a
// column of data.
struct AxisPlan {
  double step = 0;             // 0: no lines between the ends
  std::vector<double> marks;   // fractional columns: the ends and the lines labelled
  std::vector<double> lines;   // fractional columns of every line
  bool hours = false;          // a time section's hours: the lines stand on columns
};

// Pixel geometry of the labels: the text size PRTVAL uses for the bottom
// row, within a fifth of a column.
StrokeGeometry axis_label_geometry(float size, float dx, int w, int h) {
  return stroke_geometry(std::max(std::min(size, 0.2f * dx), 0.004f), w, h);
}

// The main coordinate of each column: the section points' latitudes or
// longitudes (continuous across the date line) on a cross section whose
// positions are known, else the lowest value of the column (the hours of a
// time section, each column one hour).
std::vector<double> axis_coordinate(const float* grid, int nx, int ny, bool& hours) {
  const double none = std::numeric_limits<double>::quiet_NaN();
  std::vector<double> v(static_cast<std::size_t>(std::max(nx, 0)), none);
  std::span<const float> plat, plon;
  hours = false;
  if (section_kind() == 'X' && current_cross_positions(plat, plon)) {
    const float la1 = SECTDEF.XLAT1, lo1 = SECTDEF.XLON1, la2 = SECTDEF.XLAT2, lo2 = SECTDEF.XLON2;
    const bool north_south = std::fabs(la1 - la2) >= std::cos((la1 + la2) / 114.5916f) * std::fabs(lo1 - lo2);
    const int npts = static_cast<int>(plat.size());
    const int first = std::max((nx - npts) / 2, 0) + 1;
    double prev = none;
    for (int k = 0; k < npts && first + k < nx; ++k) {
      double c = north_south ? plat[static_cast<std::size_t>(k)] : plon[static_cast<std::size_t>(k)];
      if (!north_south && !std::isnan(prev)) c += 360.0 * std::nearbyint((prev - c) / 360.0);
      v[static_cast<std::size_t>(first + k)] = prev = c;
    }
    // Only the columns the array has values in.
    for (int i = 0; i < nx; ++i) {
      bool any = false;
      for (int j = 0; j < ny && !any; ++j) any = !value_missing(grid[static_cast<std::size_t>(j) * nx + i]);
      if (!any) v[static_cast<std::size_t>(i)] = none;
    }
    return v;
  }
  hours = section_kind() == 'T';
  for (int i = 0; i < nx; ++i)
    for (int j = 0; j < ny; ++j) {
      const float z = grid[static_cast<std::size_t>(j) * nx + i];
      if (value_missing(z)) continue;
      v[static_cast<std::size_t>(i)] = z;
      break;
    }
  return v;
}

// The fractional column at which the coordinate v takes the value t
// between columns a and b; a negative number when it does not.
double column_of(const std::vector<double>& v, int a, int b, double t) {
  for (int i = a; i < b; ++i) {
    const double p = v[static_cast<std::size_t>(i)], q = v[static_cast<std::size_t>(i + 1)];
    if (std::isnan(p) || std::isnan(q) || p == q) continue;
    if ((p - t) * (q - t) <= 0) return i + (t - p) / (q - p);
  }
  return -1;
}

AxisPlan axis_plan(const float* grid, int nx, int ny, float size) {
  AxisPlan plan;
  ContourDevice& dev = contour_device();
  const int w = window_width(), h = window_height();
  if (w < 1 || h < 1 || nx < 2) return plan;
  float gx[2] = {0, 1}, gy[2] = {0, 0};
  int n2 = 2;
  dev.ctrans(gx, gy, n2, nx, ny);
  if (n2 < 2) return plan;
  const float dx = std::fabs(gx[1] - gx[0]);
  const double px_per_col = static_cast<double>(dx) * w;
  const StrokeGeometry g = axis_label_geometry(size, dx, w, h);
  const int th = 2 * g.ch;
  const int gap = std::max(4, th / 2);
  bool hours = false;
  const std::vector<double> v = axis_coordinate(grid, nx, ny, hours);
  plan.hours = hours;
  // The widest label: a position of four characters ("100W"), an hour of
  // as many digits as the largest.
  std::size_t chars = 4;
  if (hours) {
    double big = 0;
    for (double z : v)
      if (!std::isnan(z)) big = std::max(big, std::fabs(z));
    chars = std::max<std::size_t>(2, std::to_string(std::lround(big)).size() + (big < 0 ? 1 : 0));
  }
  const double need = digits_width(chars, g) + std::max(g.advance, 2 * gap);
  int a = -1, b = -1;
  for (int i = 0; i < nx; ++i)
    if (!std::isnan(v[static_cast<std::size_t>(i)])) {
      if (a < 0) a = i;
      b = i;
    }
  if (a < 0) return plan;
  plan.marks.push_back(a);
  if (b == a) return plan;
  const double lo = std::min(v[static_cast<std::size_t>(a)], v[static_cast<std::size_t>(b)]);
  const double hi = std::max(v[static_cast<std::size_t>(a)], v[static_cast<std::size_t>(b)]);
  std::vector<double> steps;
  double anchor = 0;  // hour lines stand at anchor + whole steps
  if (hours) {
    // Whole multiples of the hours' spacing (the greatest common divisor of
    // the differences between neighbouring hours).
    long spacing = 0;
    for (int i = a; i < b; ++i) {
      const double p = v[static_cast<std::size_t>(i)], q = v[static_cast<std::size_t>(i + 1)];
      if (std::isnan(p) || std::isnan(q)) continue;
      spacing = std::gcd(spacing, std::labs(std::lround(q) - std::lround(p)));
    }
    if (spacing < 1) spacing = 1;
    // Hours that are not whole multiples of their spacing (a list 12, 36,
    // 60 ...) are counted from the first of them.
    anchor = static_cast<double>(((std::lround(v[static_cast<std::size_t>(a)]) % spacing) + spacing) % spacing);
    // Every column its own line and label where the labels fit between
    // neighbouring columns (a typed list of a few hours): a column is an
    // hour the forecaster asked for.  The labels are then of the size they
    // have on a picture of few columns, not shrunk to the columns' width.
    const StrokeGeometry full = stroke_geometry(0.01f, w, h);
    const double need_each = digits_width(chars, full) + std::max({full.advance, 2 * gap, g.advance});
    bool each = true;
    const double need_apart = std::max(need, need_each);
    int prev = a;
    for (int i = a + 1; i <= b && each; ++i) {
      if (std::isnan(v[static_cast<std::size_t>(i)])) continue;
      each = (i - prev) * px_per_col >= need_apart;
      prev = i;
    }
    if (each) {
      plan.step = static_cast<double>(spacing);
      for (int i = a + 1; i < b; ++i)
        if (!std::isnan(v[static_cast<std::size_t>(i)])) {
          plan.lines.push_back(i);
          plan.marks.push_back(i);
        }
      plan.marks.push_back(b);
      return plan;
    }
    // The steps a forecaster reads hours by (6, 12, 24 hours ...) that are
    // whole multiples of the spacing; other multiples only when those are
    // too few (a run 3-hourly then 6-hourly is labelled every 12 or 24
    // hours, not every 9).
    for (int h : {1, 2, 3, 6, 12, 24, 48, 96, 192, 384})
      if (h % spacing == 0) steps.push_back(static_cast<double>(h));
    if (steps.size() < 3) {
      steps.clear();
      for (int k : {1, 2, 3, 4, 6, 8, 12, 16, 24, 48, 96}) steps.push_back(static_cast<double>(spacing * k));
    }
  } else {
    steps = {1, 2, 5, 10, 15, 30, 45, 90};
  }
  // Lines strictly between the ends (an end is the frame's side).  An hour
  // line stands on a column: at an hour the section holds, never between
  // two columns (on a run 3-hourly to 24 then 6-hourly, a 3-hour step
  // gives 21 and 24, then 30 and 36, not 27 and 33).
  auto lines_of = [&](double s) {
    std::vector<double> cols;
    const double eps = 0.01;
    for (double m = std::ceil((lo - anchor + eps) / s); anchor + m * s < hi - eps; m += 1) {
      if (hours) {
        for (int i = a + 1; i < b; ++i)
          if (const double z = v[static_cast<std::size_t>(i)]; !std::isnan(z) && std::fabs(z - anchor - m * s) < eps) {
            cols.push_back(i);
            break;
          }
        continue;
      }
      const double c = column_of(v, a, b, m * s);
      if (c >= 0) cols.push_back(c);
    }
    std::sort(cols.begin(), cols.end());
    return cols;
  };
  // Half as much again as a label's room between lines, and at least the
  // room of a contour label of three characters ("-25", at the size the
  // contour lines are labelled with, with the gap cut round it): the
  // contour labels of the field drawn over them find a place between two
  // lines, clear of both.
  const StrokeGeometry contour = stroke_geometry(0.01f, w, h);
  const double room = std::max(1.5 * need, digits_width(3, contour) + 0.005 * w + 2.0);
  for (double s : steps) {
    std::vector<double> cols = lines_of(s);
    bool apart = true;
    for (std::size_t k = 1; k < cols.size() && apart; ++k)
      apart = (cols[k] - cols[k - 1]) * px_per_col >= room;
    plan.step = s;
    plan.lines = cols;
    if (apart) break;
  }
  // The ends are always labelled; a line closer to one than the labels
  // allow keeps no label of its own.
  for (double c : plan.lines)
    if ((c - a) * px_per_col >= need && (b - c) * px_per_col >= need) plan.marks.push_back(c);
  plan.marks.push_back(b);
  return plan;
}

// The value of the bottom row at a fractional column (linear between
// neighbouring columns, the nearest one where the other has none).
double value_at(const float* row, int nx, double c) {
  const int i = std::clamp(static_cast<int>(std::floor(c)), 0, nx - 1);
  const int j = std::min(i + 1, nx - 1);
  const double f = c - i;
  const float p = row[i], q = row[j];
  if (value_missing(q) || f <= 0) return p;
  if (value_missing(p) || f >= 1) return q;
  return p + f * (static_cast<double>(q) - p);
}

// The labels along the bottom of a section: latitudes, longitudes or hours
// on the section's position (or hour) lines and at the two ends.  Each
// value word gets a text row of its own under the frame, in the order of
// its offset (the word with the highest offset, "DATO", nearest the frame;
// "DATT" the row below it), so that two label rows of one picture never
// print over each other whatever the row spacing of the section.  Both
// rows stand at the same places, those of the main coordinate's lines.
template <class Shown>
void section_axis_labels(const float* grid, int nx, int ny, float size, float dx, float xoff, float yoff,
                         const SectionAxis& axis, const Shown& shown) {
  ContourDevice& dev = contour_device();
  const int w = window_width(), h = window_height();
  if (w < 1 || h < 1) return;
  const StrokeGeometry g = stroke_geometry(size, w, h);
  const int th = 2 * g.ch;  // digits are two half heights tall
  const int gap = std::max(4, th / 2);
  float fx[2] = {0.0f, 0.0f}, fy[2] = {0.0f, 1.0f};
  int n2 = 2;
  dev.ctrans(fx, fy, n2, nx, ny);
  if (n2 < 2) return;
  const float frame = fy[1] * static_cast<float>(h);  // the lowest level, in pixels from the bottom
  const int rank = std::max(0, static_cast<int>(std::lround((0.4f - yoff) / 0.2f)));
  // (a pixel more under the frame's line than between the rows: a symbol
  // rooted on the lowest level and pointing down keeps four pixels above
  // the label's box, which reaches two pixels above its text, however the
  // line falls on the pixel rows)
  const float bottom = frame - static_cast<float>(gap + 1 + rank * (th + gap) + th);
  // The first row of labels under this frame starts the set the section's
  // wind symbols keep clear of.
  if (rank == 0) section_labels_start(fy[1]);
  // A row of longitudes reads as the map's labels; any other as numbers.
  // A position row names its places to the tenth of a degree: the row of
  // the coordinate the lines follow stands on whole degrees, the other
  // where they fall, and the ends where the section ends (a section along
  // 38.5N reads 38.5N, not 39N at one end and 38N at the other).
  auto text_of = [&axis](float v) {
    if (axis.lon_row) return longitude_text(v, 1);
    if (axis.lat_row) return latitude_text(v, 1);
    return digit_text(v, COLTAB.ISGNSW);
  };
  struct Label {
    float x;  // centre, pixels
    std::string text;
  };
  std::vector<Label> chosen;
  for (double c : axis_plan(grid, nx, ny, size).marks) {
    const double z = value_at(grid, nx, c);
    if (value_missing(static_cast<float>(z)) || z < CONINT.VMN || z > CONINT.VMX) continue;
    float px[1] = {static_cast<float>(c)}, py[1] = {0.0f};
    int n1 = 1;
    dev.ctrans(px, py, n1, nx, ny);
    if (n1 < 1) continue;
    const std::string text = text_of(static_cast<float>(shown(static_cast<float>(z))));
    if (text.empty()) continue;
    chosen.push_back({(px[0] + xoff * dx) * static_cast<float>(w), text});
  }
  // A position row says each position once: a label that repeats the text
  // of the one before it is left out (the places stay those of the other
  // row); the far end keeps its label and the repeat before it gives way.
  if (axis.lon_row || axis.lat_row) {
    std::vector<Label> kept;
    for (std::size_t k = 0; k < chosen.size(); ++k) {
      if (!kept.empty() && kept.back().text == chosen[k].text) {
        if (k + 1 != chosen.size() || kept.size() == 1) continue;
        kept.pop_back();
      }
      kept.push_back(chosen[k]);
    }
    chosen = kept;
  }
  // A cross section's ends fall anywhere, its lines on whole degrees: a
  // line's label keeps three characters' room from an end's label (and
  // from the label before it) or gives way, so that an end's label never
  // runs into the next one ("25N26N"); the ends keep theirs.  (A time
  // section's ends are columns, spaced as the others.)
  if (chosen.size() > 2 && (axis.lon_row || axis.lat_row)) {
    std::sort(chosen.begin(), chosen.end(), [](const Label& p, const Label& q) { return p.x < q.x; });
    const float room = static_cast<float>(std::max(3 * g.advance, 2 * gap));
    auto half = [&](const Label& l) { return 0.5f * static_cast<float>(digits_width(l.text.size(), g)); };
    const Label& last = chosen.back();
    std::vector<Label> kept{chosen.front()};
    for (std::size_t k = 1; k + 1 < chosen.size(); ++k) {
      const Label& l = chosen[k];
      if (l.x - half(l) - (kept.back().x + half(kept.back())) < room) continue;
      if (last.x - half(last) - (l.x + half(l)) < room) continue;
      kept.push_back(l);
    }
    kept.push_back(last);
    chosen = kept;
  }
  // The labels drawn, listed in the run log: text, left edge and width
  // (pixels).
  std::string drawn;
  for (const Label& l : chosen) {
    const int width = digits_width(l.text.size(), g);
    const float left = l.x - 0.5f * static_cast<float>(width);
    plot_label_text(left / static_cast<float>(w), bottom / static_cast<float>(h), l.text, size);
    // (with two pixels round it: the strokes and the symbols' lines are
    // rounded to whole pixels)
    section_labels_add(PlotRect{(left - 2.0f) / static_cast<float>(w), (bottom - 2.0f) / static_cast<float>(h),
                                (left + static_cast<float>(width) + 2.0f) / static_cast<float>(w),
                                (bottom + static_cast<float>(th) + 2.0f) / static_cast<float>(h)});
    drawn += ' ' + l.text + '@' + std::to_string(std::lround(left)) + '+' + std::to_string(width);
  }
  logline("SECTION AXIS LABELS:" + drawn);
}

// The extent of a number PLTDIG drew at (x, y) in plot units, given to
// the section's symbol area with two pixels round it.  Answers the number
// as the run log lists it: its text, left edge and width, and its top and
// bottom rows counted from the picture's top (pixels): "1000@3+22:626-632".
std::string side_label(float x, float y, double value, float size) {
  const std::string text = digit_text(static_cast<float>(value), COLTAB.ISGNSW);
  const int w = window_width(), h = window_height();
  if (text.empty() || w < 1 || h < 1) return {};
  const StrokeGeometry g = stroke_geometry(size, w, h);
  const float left = x * static_cast<float>(w), bottom = y * static_cast<float>(h);
  const int width = digits_width(text.size(), g);
  section_side_labels_add(PlotRect{(left - 2.0f) / static_cast<float>(w), (bottom - 2.0f) / static_cast<float>(h),
                                   (left + static_cast<float>(width) + 2.0f) / static_cast<float>(w),
                                   (bottom + static_cast<float>(2 * g.ch) + 2.0f) / static_cast<float>(h)},
                          w, h);
  return text + '@' + std::to_string(std::lround(left)) + '+' + std::to_string(width) + ':' +
         std::to_string(std::lround(static_cast<float>(h) - bottom - static_cast<float>(2 * g.ch))) + '-' +
         std::to_string(std::lround(static_cast<float>(h) - bottom));
}

// A grid whose values all stand in one column, one a row: the level
// numbers XLBL leaves at a section's left edge.
bool one_column_only(const float* grid, int nx, int ny) {
  int column = -1;
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      if (value_missing(grid[static_cast<std::size_t>(j) * nx + i])) continue;
      if (column >= 0 && column != i) return false;
      column = i;
    }
  return column >= 0;
}

}  // namespace

float section_line_step(const float* grid, int nx, int ny, std::vector<double>* hour_columns, bool* on_columns) {
  const AxisPlan plan = axis_plan(grid, nx, ny, 0.01f);
  if (on_columns != nullptr) *on_columns = plan.hours;
  if (hour_columns != nullptr) *hour_columns = plan.hours ? plan.lines : std::vector<double>{};
  // Where the lines stand, for the contour labels drawn over the frame.
  SECTLINES.LINEX.clear();
  SECTLINES.LINEKIND = section_kind();
  ContourDevice& dev = contour_device();
  std::string where;
  for (double c : plan.lines) {
    float px[1] = {static_cast<float>(c)}, py[1] = {0.0f};
    int n1 = 1;
    dev.ctrans(px, py, n1, nx, ny);
    if (n1 < 1) continue;
    SECTLINES.LINEX.push_back(px[0]);
    where += ' ' + std::to_string(std::lround(px[0] * static_cast<float>(window_width())));
  }
  logline("SECTION AXIS LINES EVERY " + logreal(plan.step) + " AT" + where);
  // The frame's sides too: a contour label keeps inside the frame, never
  // astride its first or last column (its minus sign out in the level
  // numbers' margin, its last digit out in the colour key's).
  if (!plan.marks.empty()) {
    for (double c : {plan.marks.front(), plan.marks.back()}) {
      float px[1] = {static_cast<float>(c)}, py[1] = {0.0f};
      int n1 = 1;
      dev.ctrans(px, py, n1, nx, ny);
      if (n1 == 1) SECTLINES.LINEX.push_back(px[0]);
    }
  }
  return static_cast<float>(plan.step);
}

void PRTVAL(const float* grid, int nx, int ny, float, float size, float xoff, float yoff,
            std::string_view dspword, std::string_view mrkword, const SectionAxis& axis) {
  if (g_trace) logline("prtval start***** " + std::to_string(ny) + " " + logreal(yoff));
  ContourDevice& dev = contour_device();
  auto finish = [] {
    CNTSET.LBLOPT = 0;
    if (g_trace) logline("prtval end******");
  };
  if (grid == nullptr || nx < 1 || ny < 1) {
    finish();
    return;
  }
  // The label option's scaling: its hundreds the power of ten the values
  // are multiplied by, its tens the power of ten they are taken modulo.
  const int lblopt = CNTSET.LBLOPT;
  double F = 1, SCL = 0;
  if (lblopt != 0) {
    const int e = lblopt / 100;
    F = std::abs(e) > 20 ? 1.0 : std::pow(10.0, e);
    const int r = (std::abs(lblopt) / 10) % 10;
    SCL = (r >= 1 && r <= 9) ? std::pow(10.0, r) : 0.0;
  }
  // The text size (the caller's, or 0.01 for a negative one) within a
  // fifth of a grid length, and the scale of the boxes.
  float D = size < 0 ? 0.01f : size;
  const float B = std::fabs(size) / 0.01f;
  float gx[3] = {0, 1, 0}, gy[3] = {0, 0, 1};
  int n3 = 3;
  dev.ctrans(gx, gy, n3, nx, ny);
  const float DX = n3 >= 2 ? std::fabs(gx[1] - gx[0]) : 0.0f;
  const float DY = n3 >= 3 ? std::fabs(gy[2] - gy[0]) : 0.0f;
  D = std::max(std::min(D, 0.2f * DX), 0.004f);
  const float L = D / 2;
  const float box = D + B * D;
  // The high and low letters mark a few points only: they keep a size that
  // reads (three quarters of the text size asked, about one and a half
  // times the height of the contour labels' digits) however close the grid
  // points lie.
  const float letter_size = std::max(0.75f * (size < 0 ? 0.01f : size), 0.004f);
  // The grid's statistics for the titles, and the power of ten the values
  // are divided by so that the largest shows four digits.
  const GridStats st = GDSTAT(grid, nx, ny, 9.8E25f);
  if (st.status == 999) {
    finish();
    return;
  }
  CNTSET.AM = st.vmin;
  CNTSET.AX = st.vmax;
  CNTSET.AMEN = st.mean;
  CNTSET.SDEV = st.sdev;
  double DIV = 1;
  {
    const double big = std::max(std::fabs(static_cast<double>(st.vmax)), std::fabs(static_cast<double>(st.vmin)));
    if (big > 0) {
      int E = static_cast<int>(std::log10(big)) - 3;
      if (big < 1) E -= 1;
      if (E != 0) DIV = std::pow(10.0, E);
    }
  }
  const std::string dw(rtrim(dspword));
  const std::string mw(rtrim(mrkword));
  const bool dat = dw.substr(0, 3) == WordStart("DAT");
  const bool boxes = dw.substr(0, 3) == WordStart("BOX");
  const Marks mk = marks_of(mw);
  auto at = [&](int i, int j) { return grid[static_cast<std::size_t>(j) * nx + i]; };

  auto shown = [&](float z) {
    if (lblopt == 0) return z / DIV;
    double V = F * z;
    if (SCL > 0.001) V = std::copysign(std::fmod(std::fabs(V), SCL), V);
    return V;
  };
  if (dat && !mk.any && (CDSPKND == 'X' || CDSPKND == 'T') && bottom_row_only(grid, nx, ny)) {
    section_axis_labels(grid, nx, ny, D, DX, xoff, yoff, axis, shown);
    finish();
    return;
  }

  // The marks drawn, listed in the run log after the display: letter,
  // column and row (1-based) of each; and the level numbers at a section's
  // left edge, each with where it stands (the section tests read whether
  // the page holds them whole).
  std::string marks, levels;
  const bool level_numbers = (CDSPKND == 'X' || CDSPKND == 'T') && dat && !mk.any && one_column_only(grid, nx, ny);
  // Every point within the value bounds, last row first.
  for (int j = ny - 1; j >= 0; --j) {
    for (int i = 0; i < nx; ++i) {
      const float z = at(i, j);
      if (value_missing(z) || z < CONINT.VMN || z > CONINT.VMX) continue;
      float px[1] = {static_cast<float>(i)}, py[1] = {static_cast<float>(j)};
      int n1 = 1;
      dev.ctrans(px, py, n1, nx, ny);
      if (n1 < 1) continue;
      // A box display draws a box at the point itself.
      if (boxes) {
        PLTBOX(px[0], py[0], box);
        continue;
      }
      // A high or low letter where a mark is asked for, else the value.
      char letter = ' ';
      bool value = false;
      if (mk.any) {
        // A point on the outermost row or column is never marked: the field
        // goes on beyond the grid, so an extremum there is no closed centre
        // (on a regional grid most border points would otherwise be marked
        // as the side of a high or low the grid cuts through).
        bool usable = i > 0 && j > 0 && i < nx - 1 && j < ny - 1;
        bool is_max = true, is_min = true;
        for (int jj = std::max(j - 1, 0); jj <= std::min(j + 1, ny - 1) && usable; ++jj)
          for (int ii = std::max(i - 1, 0); ii <= std::min(i + 1, nx - 1); ++ii) {
            if (ii == i && jj == j) continue;
            const float v = at(ii, jj);
            if (value_missing(v)) {
              usable = false;
              break;
            }
            if (v > z) is_max = false;
            if (v < z) is_min = false;
          }
        bool flat = (i > 0 && at(i - 1, j) == z) || (j + 1 < ny && at(i, j + 1) == z);
        if (usable && (is_max || is_min)) {
          // One mark per flat top: only its first point (highest row,
          // first column) is marked; the others are plain points.
          letter = flat ? ' ' : (is_min ? mk.min : mk.max);
          if (letter == ' ') value = dat;
        } else {
          value = dat;
        }
      } else {
        value = dat;
      }
      if (letter == ' ' && !value) continue;
      // The value as shown (scaled or divided).
      const double V = shown(z);
      // Where it is written, and its half width: a minus sign and each
      // digit after the first widen it.
      const float x = px[0] + xoff * DX, y = py[0] + yoff * DY;
      float W = V < 0 ? L : 0.0f;
      const double av = std::fabs(V);
      if (av > 9) W += D;
      for (double t : {99.0, 999.0, 9999.0, 99999.0})
        if (av > t) W += L;
      // The letter above the point, or the value centred on it.
      if (letter != ' ') {
        const LetterPlace lp = place_letter(x, y, letter_size);
        PLTMXN(lp.x, lp.y, letter_size, letter, 1);
        marks += ' ' + std::string(1, letter) + '(' + std::to_string(i + 1) + ',' + std::to_string(j + 1) + ')';
      } else {
        PLTDIG(x - W, y - L, static_cast<float>(V), D, 0);
        // In a section, where the number stands (the symbols beside the
        // frame keep clear of the level numbers).
        if (CDSPKND == 'X' || CDSPKND == 'T') {
          const std::string listed = side_label(x - W, y - L, V, D);
          if (level_numbers && !listed.empty()) levels += ' ' + listed;
        }
      }
    }
  }
  if (mk.any) logline("PRTVAL MARKS:" + (marks.empty() ? std::string(" NONE") : marks));
  if (level_numbers) logline("SECTION LEVEL LABELS:" + levels);
  finish();
}

}  // namespace zv
