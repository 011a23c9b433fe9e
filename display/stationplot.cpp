/*
 * Turns one station report into a plotted station model in pixel coordinates. STATIONPLOT checks
 * and projects the position, converts the report to display units, and hands the values to SFMPLT,
 * which draws the item list built by station_model_items. With thinning on, SFMPLT also runs once
 * beforehand under an extent probe, and the measured box is tested against the caller's list of
 * boxes, which must therefore live across the stations of one picture. PLTBOX and SFMCOF stand
 * outside this path: a marker drawn stroke by stroke, and box extents taken from tables.
 */
#include "display/stationplot.h"

#include <algorithm>
#include <cmath>

#include "common/cfgset.h"
#include "common/devsta.h"
#include "common/mapctr.h"
#include "common/runlog.h"
#include "common/scrprm.h"
#include "common/text.h"
#include "common/words.h"
#include "display/contour_device.h"
#include "display/sfmovr.h"
#include "plot/map/ctrans.h"
#include "plot/plot.h"
#include "plot/plotdev.h"
#include "thermo/qdxfunctions.h"

namespace zv {

namespace {

// Box strokes: sign = pen (move/draw), tens - 2 and units - 2 = steps
// across and up in half widths and half heights.
constexpr std::array<int, 12> kBoxStrokes{-13, 11, 31, 33, 13, 31, -11, 33, -23, 21, -32, 12};

// Reaches of the model's box (character cells) per position entry.
constexpr std::array<float, 12> kLeft{0.5f, 1, 1, 0, 0, 1, 0, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
constexpr std::array<float, 12> kRight{0.5f, 0, 0, 1, 1, 0, 1, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
constexpr std::array<float, 12> kUp{0.5f, 1.5f, 0.5f, 1.5f, 0.5f, 0, 0, 2.5f, 0, 1.5f, 0, 0.5f};
constexpr std::array<float, 12> kDown{0.5f, 0, 0.5f, 0, 0.5f, 1.5f, 1.5f, 0, 2.5f, 0, 1.5f, 0.5f};

// Anything within 0.1 of -9999 counts as missing, so a value that has picked up a small float
// error still matches.
bool missing(float v) { return std::fabs(v + 9999.0f) <= 0.1f; }

// A setting word without its blanks, in capitals.
std::string word(std::string_view s) { return upper(trim(s)); }

// Halves away from zero.
long long nearest(double v) { return static_cast<long long>(v >= 0 ? v + 0.5 : v - 0.5); }

}  // namespace

// The strokes trace the rectangle, both diagonals, then the vertical and horizontal centre lines.
// Code 31, for example, gives i = 1 and j = -1, a draw to the lower right corner; -23 lifts the
// pen to the top centre.
void PLTBOX(float x, float y, float size) {
  const TraceScope trace("pltbox");
  const float hx = 0.333f * size;
  const float hy = std::max(0.5f * size, 0.001f);
  // In this size range every stroke becomes a pen-up move, so the position travels the path but no
  // line is drawn.
  const bool move_only = size >= 10000.0f && size <= 100000.0f;
  ContourDevice& dev = contour_device();
  for (int code : kBoxStrokes) {
    const int a = code < 0 ? -code : code;
    const int i = a / 10 - 2, j = a % 10 - 2;
    const int pen = (code < 0 || move_only) ? 3 : 2;
    dev.plot(x + static_cast<float>(i) * hx, y + static_cast<float>(j) * hy, pen);
  }
}

// A named routine of the program; only tests/display/test_stationplot.cpp calls it.
void SFMCOF(int count, bool widen, float s, std::array<float, 4>& ext, int& status) {
  status = 0;
  // The reach tables have 12 entries, so the count is held to 0..12; a count of 0 leaves all four
  // reaches at zero.
  const int n = std::clamp(count, 0, 12);
  float l = 0, r = 0, u = 0, d = 0;
  for (int k = 0; k < n; ++k) {
    // Each side keeps its largest reach over the first n entries. With n = 2 that gives left 1,
    // right 0.5, up 1.5 and down 0.5.
    l = std::max(l, kLeft[k]);
    r = std::max(r, kRight[k]);
    u = std::max(u, kUp[k]);
    d = std::max(d, kDown[k]);
  }
  // Character cell in device units (pixels): the text size query's cell
  // of 7 by 9 device units per text size.
  const float cw = 7.0f * DEVSTA.TXSIZE * DEVSTA.DEVSCL, ch = 9.0f * DEVSTA.TXSIZE * DEVSTA.DEVSCL;
  // The order left, right, up, down is the one SFMOVR expects for its extents.
  ext = {l * 2.7f * cw * s, r * 2.7f * cw * s, u * ch * s, d * ch * s};
  // The margin is half a character cell on each side and is not scaled by s.
  if (widen) {
    ext[0] += 0.5f * cw;
    ext[1] += 0.5f * cw;
    ext[2] += 0.5f * ch;
    ext[3] += 0.5f * ch;
  }
}

std::array<float, 15> station_display_values(std::span<const float> report) {
  std::array<float, 15> v;
  // A report shorter than 15 values leaves its tail missing, and values past the fifteenth are
  // ignored.
  v.fill(-9999.0f);
  std::copy_n(report.begin(), std::min<std::size_t>(report.size(), 15), v.begin());
  // Wind speed: exact factors, then the nearest whole unit.
  if (!missing(v[9])) {
    const std::string unit = word(STNCFG.CWSPDUNIT.view());
    double f = 1;
    if (unit == "KTS") f = 1.943844;
    else if (unit == "KLM") f = 3.6;
    else if (unit == "MPH") f = 2.236936;
    // A filed speed of 10 becomes 19 for KTS, 36 for KLM and 22 for MPH. With any other unit word
    // the factor stays 1, but the speed is still rounded.
    v[9] = static_cast<float>(nearest(v[9] * f));
  }
  const std::string t = word(STNCFG.CTMPUNIT.view());
  // Indices 3 and 4 are positions 4 and 5 of the model. They stay unrounded here, because
  // station_model_items rounds them when it makes the text.
  for (int p : {3, 4}) {
    if (missing(v[static_cast<std::size_t>(p)])) continue;
    if (t == "F") v[static_cast<std::size_t>(p)] = TMCF(v[static_cast<std::size_t>(p)]);
    else if (t == "K") v[static_cast<std::size_t>(p)] = TMCK(v[static_cast<std::size_t>(p)]);
  }
  return v;
}

// Flips the sign to east positive, then shifts by one turn at most towards the centre. Filed -170
// with centre -170 gives 170, which is 340 away, so the result is -190, only 20 from the centre.
float station_longitude(float filed_lonw, float centre_lone) {
  float l = -filed_lonw;
  if (l - centre_lone > 180.0f) l -= 360.0f;
  if (l - centre_lone < -180.0f) l += 360.0f;
  return l;
}

std::vector<ModelItem> station_model_items(std::span<const float> values, bool skip) {
  std::vector<ModelItem> out;
  // Positions count from 1 as in the switch below; one past the end of the values reads as
  // missing, so a short span is accepted.
  auto val = [&](int p) { return p <= static_cast<int>(values.size()) ? values[static_cast<std::size_t>(p - 1)] : -9999.0f; };
  for (int p = 1; p <= 15; ++p) {
    float z = val(p);
    switch (p) {
      case 4:
      case 5:
      case 8: {
        // With skip set, only the wind at position 9 can still produce an item.
        if (missing(z) || skip) break;
        std::string text = std::to_string(nearest(z));
        if (text.size() > 12) text.resize(12);
        const int n = static_cast<int>(text.size());
        if (p == 8) out.push_back({ModelItem::Text, p, text, 0, 0, 3, 3});
        else out.push_back({ModelItem::Text, p, text, 0, 0, -1 - 2 * n, p == 4 ? 3 : -3});
        break;
      }
      case 9: {
        // Direction and speed are needed together; if either is missing, no wind item is made. A
        // setting word other than the two tested below also gives none.
        if (missing(z) || missing(val(10))) break;
        const std::string how = word(STNCFG.CWNDDSP.view());
        const float dir = std::trunc(z), spd = std::trunc(val(10));
        if (how == Word("BARB")) out.push_back({ModelItem::Barb, p, {}, spd, dir, 0, 0});
        else if (how == Word("AROW")) out.push_back({ModelItem::Arrow, p, {}, spd, dir, 0, 0});
        break;
      }
      case 12:
        if (!missing(z) && !skip) out.push_back({ModelItem::Tendency, p, {}, z, 0, 8, 1});
        break;
      case 13:
        // Unlike the other items, a missing sky value is replaced by 10, so the symbol is still
        // issued unless skip is set.
        if (missing(z)) z = 10;
        if (!skip) out.push_back({ModelItem::Sky, p, {}, z, 0, 0, 0});
        break;
      case 14:
        if (!missing(z) && !skip) out.push_back({ModelItem::PastWeather, p, {}, z, 0, 6, -3});
        break;
      case 15:
        if (!missing(z) && !skip) out.push_back({ModelItem::Weather, p, {}, z, 0, -6, 0});
        break;
      default: break;
    }
  }
  return out;
}

void SFMPLT(int, float x, float y, std::span<const float> values, bool skip, int& status) {
  if (g_trace) logline("SFMPLT start ");
  status = 0;
  const float lat = values.size() > 0 ? values[0] : 0.0f;
  const float lon = values.size() > 1 ? values[1] : 0.0f;
  for (const ModelItem& m : station_model_items(values, skip)) {
    int ier = 0;
    // The plot routines take arrays of stations, so one-element spans are laid over the local
    // values; they are valid only within this pass of the loop.
    const std::span<const float> xs(&x, 1), ys(&y, 1), c(&m.code, 1);
    const std::span<const int> ox(&m.ixoff, 1), oy(&m.iyoff, 1);
    switch (m.kind) {
      case ModelItem::Text: {
        // Text items come only from positions 4, 5 and 8, so the colour number equals the
        // position.
        const int colour = m.position == 4 ? 4 : (m.position == 5 ? 5 : 8);
        GTEXT(colour, x, y, 0, 0, m.text, 0, m.ixoff, m.iyoff, ier);
        break;
      }
      case ModelItem::Barb:
      case ModelItem::Arrow: {
        const float la = lat, lo = lon, s = m.code, d = m.direction;
        if (m.kind == ModelItem::Barb) GBARB(1, xs, ys, {&la, 1}, {&lo, 1}, {&s, 1}, {&d, 1}, ier);
        else GARRW(1, xs, ys, {&la, 1}, {&lo, 1}, {&s, 1}, {&d, 1}, ier);
        break;
      }
      case ModelItem::Tendency: GPTND(1, c, xs, ys, ox, oy, ier); break;
      case ModelItem::Sky: GSKY(1, c, xs, ys, ox, oy, ier); break;
      case ModelItem::PastWeather: GPWTH(1, c, xs, ys, ox, oy, ier); break;
      case ModelItem::Weather: GWTHR(1, c, xs, ys, ox, oy, ier); break;
    }
  }
  if (g_trace) logline("SFMPLT end ");
}

ModelBox model_box(float x, float y, std::span<const float> values, bool skip) {
  ModelBox b{x, y, x, y};
  // The probe must exist before SFMPLT runs, since its extents are read straight afterwards. They
  // are fractions of the picture, hence the scaling by width and height.
  const plot::ExtentProbe probe;
  int st = 0;
  SFMPLT(15, x, y, values, skip, st);
  // Happens, for example, with skip set and no wind: the box is then just the station's point.
  if (probe.empty()) return b;
  const float w = static_cast<float>(SCRPRM.W), h = static_cast<float>(SCRPRM.H);
  // Half a pixel more on every side: the lines' own width.
  b.x0 = std::min(x, probe.x0() * w) - 0.5f;
  b.x1 = std::max(x, probe.x1() * w) + 0.5f;
  b.y0 = std::min(y, probe.y0() * h) - 0.5f;
  b.y1 = std::max(y, probe.y1() * h) + 0.5f;
  return b;
}

bool boxes_overlap(const ModelBox& a, const ModelBox& b, float gap) {
  // The comparisons are strict, so boxes exactly gap apart do not overlap. With a.x1 = 50 and gap
  // = 4, b.x0 = 54 is clear and 53.5 is not.
  return a.x0 < b.x1 + gap && b.x0 < a.x1 + gap && a.y0 < b.y1 + gap && b.y0 < a.y1 + gap;
}

bool STATIONPLOT(std::span<const float> report, std::vector<ModelBox>& drawn, bool thin, std::string_view kind,
                 bool& overlap) {
  // Tells the two kinds of refusal apart: false with overlap set means thinned out, false without
  // it means no usable position or one outside the picture.
  overlap = false;
  if (report.size() < 2 || missing(report[0]) || missing(report[1])) return false;
  const std::string k = word(kind);
  const bool skip = k == "QKSA" || k == "SATW";
  const std::array<float, 15> v = station_display_values(report);
  // Map centre east positive; the station folded to its side of the map.
  const float lone = station_longitude(v[1], -MAPCTR.FLON);
  float x = 0, y = 0;
  // The projection takes west-positive longitude, so the folded east-positive value is negated
  // again.
  if (!earth_to_plot(v[0], -lone, x, y)) return false;
  const float h = x * static_cast<float>(SCRPRM.W), vv = y * static_cast<float>(SCRPRM.H);
  if (h < 0 || vv < 0 || h > static_cast<float>(SCRPRM.W) || vv > static_cast<float>(SCRPRM.H)) return false;
  if (thin) {
    // The model's own box, measured from what it draws (its texts, barb and
    // symbols at the window's text and symbol sizes), kept clear of every
    // model drawn before: a station whose model would touch one is left out.
    // A station inside a model drawn before needs no measuring: its own
    // model holds the station, so the two would overlap.
    const ModelBox here{h, vv, h, vv};
    for (const ModelBox& o : drawn)
      if (boxes_overlap(here, o, MODEL_GAP)) {
        overlap = true;
        return false;
      }
    const ModelBox box = model_box(h, vv, v, skip);
    for (const ModelBox& o : drawn)
      if (boxes_overlap(box, o, MODEL_GAP)) {
        overlap = true;
        return false;
      }
    // Only stations that are kept enter the list, so earlier calls take precedence over later
    // ones. Without thinning the list is neither read nor extended.
    drawn.push_back(box);
  }
  int st = 0;
  // Uses the same position, values and skip as the measuring run, so the stored box matches what
  // is drawn.
  SFMPLT(15, h, vv, v, skip, st);
  return true;
}

}  // namespace zv
