// The hodograph frame, rings, trace and marks.
#include "sounding/hodograph.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "common/cfgset.h"
#include "common/devsta.h"
#include "common/hooks_plot.h"
#include "common/missing.h"
#include "common/projection.h"
#include "common/runlog.h"
#include "common/scrprm.h"
#include "kit/kit.h"
#include "plot/penguard.h"
#include "plot/plot.h"
#include "plot/plotdev.h"
#include "sounding/frame_pen.h"
#include "sounding/point.h"
#include "thermo/qdxfunctions.h"
#include "thermo/soundingroutines.h"

namespace zv {

namespace {

constexpr float kMissing = SND_MISSING;
constexpr float kDegToRad = kRadPerDegSix;

int packed(const int (&c)[3]) { return kit::rgb(c[0], c[1], c[2]); }

// The trace flag off for the life of the guard, given back on every exit.
class TraceOff {
 public:
  TraceOff() : saved_(g_trace) { g_trace = false; }
  ~TraceOff() { g_trace = saved_; }
  TraceOff(const TraceOff&) = delete;
  TraceOff& operator=(const TraceOff&) = delete;

 private:
  bool saved_;
};

// A level takes part in the means and the trace only with a direction in
// 0..360 and a speed in 0..250 knots.
bool has_components(float dir, float spd) { return dir >= 0 && dir <= 360 && spd >= 0 && spd <= 250; }

void mark_at(float dir, float spd, int type) {
  if (dir == kMissing || spd == kMissing || spd == kHodoMissingSpeed) return;
  if (dir > 360.0f) dir -= 360.0f;
  int ix = 0, iy = 0;
  HODO_TO_PIX(dir, spd, ix, iy);
  double ux = 0, uy = 0;
  frame_to_units(ix, iy, ux, uy);
  kit::marker(ux, uy, type);
}

// The plotting layer's pixels made those of the kit's graphics area for the
// life of the guard: the hodograph draws into an area smaller than the
// window, and the special texts (band labels), whose characters are a fixed
// number of plotting pixels, would otherwise shrink with the area and print
// their characters over each other.
class AreaPixels {
 public:
  AreaPixels() : saved_(SCRPRM) {
    const int w = kit::area_width(), h = kit::area_height();
    if (w < 1 || h < 1) return;
    SCRPRM.W = w;
    SCRPRM.H = h;
    SCRPRM.PXW = 1.0f / static_cast<float>(w);
    SCRPRM.PXH = 1.0f / static_cast<float>(h);
  }
  ~AreaPixels() { SCRPRM = saved_; }
  AreaPixels(const AreaPixels&) = delete;
  AreaPixels& operator=(const AreaPixels&) = delete;

 private:
  ScrPrmBlock saved_;
};

// The band labels are boxed texts written with the offsets of these half
// cells: the box's upper-left corner a quarter of a cell right of and below
// the anchor, so the box stands beside the point it names, not over it.
constexpr int kLabelOffsetX = 2, kLabelOffsetY = -2;

// A band label's anchor and its box (frame pixels, x1 <= x2, y1 <= y2).
struct LabelBox {
  int ax = 0, ay = 0;
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool overlaps(const LabelBox& o) const { return x1 <= o.x2 && o.x1 <= x2 && y1 <= o.y2 && o.y1 <= y2; }
};

// The box of a label of n characters written at (ax, ay) with the offsets
// above, at text scale s: the cells of 7 by 9 units with a quarter cell of
// margin, shifted by the offsets (7 and -9 units), in the frame's senses.
LabelBox label_box_at(int ax, int ay, int n, double s, int sx, int sy) {
  const double left = 1.75 * s, right = (7.0 * n + 5.25) * s, low = -15.75 * s, high = -2.25 * s;
  const int xa = ax + sx * static_cast<int>(std::lround(left)), xb = ax + sx * static_cast<int>(std::lround(right));
  const int ya = ay + sy * static_cast<int>(std::lround(low)), yb = ay + sy * static_cast<int>(std::lround(high));
  return {ax, ay, std::min(xa, xb), std::min(ya, yb), std::max(xa, xb), std::max(ya, yb)};
}

// A label to place: its anchor (within a pixel of the trace point it
// names) and its length.
struct LabelWanted {
  int ax = 0, ay = 0, n = 0;
};

// Whether the segment (x1, y1)-(x2, y2) passes through the box.
bool crosses(const LabelBox& b, int x1, int y1, int x2, int y2) {
  const int steps = std::max({std::abs(x2 - x1), std::abs(y2 - y1), 1});
  for (int k = 0; k <= steps; ++k) {
    const double t = static_cast<double>(k) / steps;
    const double x = x1 + t * (x2 - x1), y = y1 + t * (y2 - y1);
    if (x >= b.x1 && x <= b.x2 && y >= b.y1 && y <= b.y2) return true;
  }
  return false;
}

// Where the band labels go.  Each stands beside the point it names, in one
// of four places: below and to the right of it, above it, to its left
// below, to its left above.  Of all the ways to give each label one of
// them, the one taken keeps every box inside the frame and clear of the
// other boxes, then crosses the trace least, then keeps most labels in the
// earlier places.  A point the trace takes beyond the frame (rings smaller
// than the winds) has its label at the frame's edge where the trace leaves
// it.
std::vector<LabelBox> hodo_label_boxes(std::span<const LabelWanted> want, std::span<const int> tx,
                                       std::span<const int> ty, double s, const HodographFrameBlock& f) {
  const int sx = f.IXRIGHT >= f.IXLEFT ? 1 : -1;
  const int sy = f.IYTOP >= f.IYBOT ? 1 : -1;
  const int fx1 = std::min(f.IXLEFT, f.IXRIGHT) + 1, fx2 = std::max(f.IXLEFT, f.IXRIGHT) - 1;
  const int fy1 = std::min(f.IYBOT, f.IYTOP) + 1, fy2 = std::max(f.IYBOT, f.IYTOP) - 1;
  auto inside = [&](const LabelBox& b) { return b.x1 >= fx1 && b.x2 <= fx2 && b.y1 >= fy1 && b.y2 <= fy2; };
  // Four places beside the point; then the first moved inside the frame,
  // as it is and a box height or two down or up.
  constexpr int kPlaces = 9;
  constexpr long kFault = 100000;
  const std::size_t m = std::min<std::size_t>(want.size(), 5);
  std::vector<std::array<LabelBox, kPlaces>> cand(m);
  std::vector<std::array<long, kPlaces>> cost(m);
  const int up = static_cast<int>(std::lround(18.0 * s));
  for (std::size_t i = 0; i < m; ++i) {
    const LabelWanted& w = want[i];
    const int left = static_cast<int>(std::lround((7.0 * w.n + 7.0) * s));
    const int shifts[4][2] = {{0, 0}, {0, up}, {-left, 0}, {-left, up}};
    for (int k = 0; k < 4; ++k)
      cand[i][static_cast<std::size_t>(k)] =
          label_box_at(w.ax + sx * shifts[k][0], w.ay + sy * shifts[k][1], w.n, s, sx, sy);
    const LabelBox& b = cand[i][0];
    const int bw = b.x2 - b.x1, bh = b.y2 - b.y1;
    const int steps[5] = {0, -1, 1, -2, 2};
    const bool fits = fx2 - fx1 >= bw && fy2 - fy1 >= bh;
    const int xin = fits ? std::clamp(b.x1, fx1, fx2 - bw) : b.x1;
    const int yin = fits ? std::clamp(b.y1, fy1, fy2 - bh) : b.y1;
    for (int k = 0; k < 5; ++k) {
      int y1 = yin + steps[k] * (bh + 2);
      if (fits) y1 = std::clamp(y1, fy1, fy2 - bh);
      cand[i][static_cast<std::size_t>(4 + k)] = {b.ax + xin - b.x1, b.ay + y1 - b.y1, xin, y1, xin + bw, y1 + bh};
    }
    for (int k = 0; k < kPlaces; ++k) {
      const LabelBox& c = cand[i][static_cast<std::size_t>(k)];
      long v = k < 4 ? k : 50 + 5 * std::abs(steps[k - 4]);
      if (!inside(c)) v += kFault;
      for (std::size_t q = 1; q < tx.size() && q < ty.size(); ++q)
        if (crosses(c, tx[q - 1], ty[q - 1], tx[q], ty[q])) v += 10;
      cost[i][static_cast<std::size_t>(k)] = v;
    }
  }
  std::vector<int> pick(m, 0), best(m, 0);
  long best_cost = -1;
  // Every way of placing the labels (at most 5 of them), the worse ones cut
  // short.
  auto search = [&](auto&& self, std::size_t i, long so_far) -> void {
    if (best_cost >= 0 && so_far >= best_cost) return;
    if (i == m) {
      best_cost = so_far;
      best = pick;
      return;
    }
    for (int k = 0; k < kPlaces; ++k) {
      const LabelBox& c = cand[i][static_cast<std::size_t>(k)];
      long v = so_far + cost[i][static_cast<std::size_t>(k)];
      for (std::size_t q = 0; q < i; ++q)
        if (c.overlaps(cand[q][static_cast<std::size_t>(pick[q])])) v += kFault;
      pick[i] = k;
      self(self, i + 1, v);
    }
  };
  search(search, 0, 0);
  std::vector<LabelBox> out(m);
  for (std::size_t i = 0; i < m; ++i) out[i] = cand[i][static_cast<std::size_t>(best[i])];
  return out;
}

}  // namespace

namespace {

std::string i3(int v) {
  char b[16];
  std::snprintf(b, sizeof b, "%3d", v);
  std::string s(b);
  return s.size() > 3 ? std::string("***") : s;
}

}  // namespace

void hodo_span_step(float scale_speed, int& span, int& step) {
  span = static_cast<int>(2.0f * scale_speed);
  step = scale_speed > 50.0f ? 10 : 5;
}

int hodo_band(float height) {
  if (height <= 3000.0f) return 1;
  if (height <= 6000.0f) return 2;
  if (height <= 9000.0f) return 3;
  if (height <= 12000.0f) return 4;
  return 5;
}

const char* hodo_band_label(int band) {
  static const char* const labels[5] = {"SFC", "3KM", "6KM", "9KM", "12KM"};
  return labels[std::clamp(band, 1, 5) - 1];
}

float hodo_scale_speed(int mode, int manual, std::span<const float> speeds) {
  if (mode != 1) return static_cast<float>(manual);
  float s = 0.0f;
  for (float v : speeds) s = std::max(s, v);
  return s;
}

HodoMeans hodo_means(std::span<const float> heights, std::span<const float> dirs,
                     std::span<const float> speeds) {
  HodoMeans m;
  const std::size_t n = std::min({heights.size(), dirs.size(), speeds.size()});
  std::vector<float> u(n, kMissing), v(n, kMissing);
  for (std::size_t i = 0; i < n; ++i) {
    if (!has_components(dirs[i], speeds[i])) continue;
    u[i] = -speeds[i] * std::sin(dirs[i] * kDegToRad);
    v[i] = -speeds[i] * std::cos(dirs[i] * kDegToRad);
  }
  auto mean = [&](std::size_t count, float& dir, float& spd) {
    float su = 0, sv = 0, sw = 0;
    for (std::size_t i = 0; i < count; ++i) {
      if (u[i] == kMissing) continue;
      const float w = static_cast<float>(i + 1);
      su += w * u[i];
      sv += w * v[i];
      sw += w;
    }
    if (sw == 0.0f) return;  // no wind: stays missing
    DDFF(su / sw, sv / sw, dir, spd);
  };
  mean(n, m.dir, m.spd);
  // The 0-6 km mean wind of the 30R75 and 15R85 motions: the mean over
  // height of the layer from the ground (the lowest level) to 6 km above
  // it, the wind linear in height between the levels and interpolated at
  // the top, so a raised station keeps the same layer and the mean does not
  // lean on where the levels happen to lie.
  const float ground = n > 0 ? heights[0] : 0.0f;
  double su = 0.0, sv = 0.0, depth = 0.0;
  float hprev = 0.0f, uprev = kMissing, vprev = kMissing;
  for (std::size_t i = 0; i < n; ++i) {
    if (u[i] == kMissing) continue;
    const float h = heights[i] - ground;
    if (uprev != kMissing && h > hprev) {
      float ht = h, ut = u[i], vt = v[i];
      if (h > 6000.0f) {
        const float f = (6000.0f - hprev) / (h - hprev);
        ht = 6000.0f;
        ut = uprev + f * (u[i] - uprev);
        vt = vprev + f * (v[i] - vprev);
      }
      const double dz = static_cast<double>(ht) - hprev;
      su += 0.5 * (static_cast<double>(uprev) + ut) * dz;
      sv += 0.5 * (static_cast<double>(vprev) + vt) * dz;
      depth += dz;
    }
    if (h >= 6000.0f) break;
    hprev = h;
    uprev = u[i];
    vprev = v[i];
  }
  if (depth > 0.0) DDFF(static_cast<float>(su / depth), static_cast<float>(sv / depth), m.dir6, m.spd6);
  return m;
}

void HODO_TO_PIX(float dir, float spd, int& ix, int& iy) {
  const HodographFrameBlock& f = HodographFrame;
  if (g_trace) logline("hodo_to_pix STARTING " + free_item(dir) + free_item(spd));
  const float width = static_cast<float>(f.IXRIGHT - f.IXLEFT);
  const float scale = f.ISPAN != 0 ? width / static_cast<float>(f.ISPAN) : 0.0f;
  const float xc = static_cast<float>(f.IXLEFT) + 0.5f * width + static_cast<float>(f.IOFFU) * scale;
  const float yc = static_cast<float>(f.IYBOT) + 0.5f * static_cast<float>(f.IYTOP - f.IYBOT) -
                   static_cast<float>(f.IOFFV) * scale;
  float d = -dir;
  const float u = UCOMP(d, spd);
  d = -dir;
  const float v = VCOMP(d, spd);
  ix = static_cast<int>(xc + u * scale);
  iy = static_cast<int>(yc - v * scale);
  if (g_trace) {
    logline("hodo_to_pix: scle = " + free_item(scale));
    logline("hodo_to_pix: UWIND = " + free_item(u));
    logline("hodo_to_pix: VWIND = " + free_item(v));
    logline("hodo_to_pix: FTEMP = " + free_item(u * scale));
    logline("hodo_to_pix ENDING " + free_item(ix) + free_item(iy));
  }
}

void TRACE_HODO(std::span<const float> heights, std::span<const float> dirs, std::span<const float> speeds,
                int n) {
  if (g_trace) logline("trace_hodo STARTING ");
  n = std::clamp(n, 0, static_cast<int>(std::min({heights.size(), dirs.size(), speeds.size()})));
  const HodographFrameBlock& f = HodographFrame;
  HODTXT.IHODFLG = 1;
  const int sx = f.IXRIGHT >= f.IXLEFT ? 1 : -1;
  const int sy = f.IYTOP >= f.IYBOT ? 1 : -1;
  // The trace is cut at the frame: winds beyond the outer ring run to its
  // edge, not over the box and the labels beside it.
  struct FrameClip {
    explicit FrameClip(const HodographFrameBlock& f) { frame_clip_on(f.IXLEFT, f.IYBOT, f.IXRIGHT, f.IYTOP); }
    ~FrameClip() { frame_clip_off(); }
    FrameClip(const FrameClip&) = delete;
    FrameClip& operator=(const FrameClip&) = delete;
  } const clip(f);
  // The trace's band colours and width are its own; the pen goes back
  // before the clip is lifted, so the last stroke ends inside the frame.
  const PenGuard pen(PenGuard::Colour | PenGuard::Width);
  kit::set_line_width(3);
  // A level is drawn with a direction and speed; a band's label stands at
  // the first level drawn after the band's first level.  Where the labels
  // go is settled before anything is drawn, from every drawn point.
  auto drawn = [&](int i) {
    return !(dirs[i] == kMissing || speeds[i] == kMissing || !has_components(dirs[i], speeds[i]));
  };
  auto anchor = [&](int i, int ix, int iy) {
    float a = dirs[i] - 90.0f;
    if (a > 360.0f) a -= 360.0f;
    const double ar = a * kDegToRad, t = ar - 1.5707963267948966;
    return std::array<int, 2>{ix + sx * static_cast<int>(std::lround(std::cos(t) + 3.278354e-8 * std::cos(ar))),
                              iy + sy * static_cast<int>(std::lround(std::sin(t) + 3.278354e-8 * std::sin(ar)))};
  };
  std::vector<int> tx, ty;
  std::vector<LabelWanted> wanted;
  {
    int count[5] = {};
    std::string waiting;
    for (int i = 0; i < n; ++i) {
      const int band = hodo_band(heights[i]);
      if (count[band - 1]++ == 0) waiting = hodo_band_label(band);
      if (!drawn(i)) continue;
      int ix = 0, iy = 0;
      HODO_TO_PIX(dirs[i], speeds[i], ix, iy);
      tx.push_back(ix);
      ty.push_back(iy);
      if (waiting.empty()) continue;
      const std::array<int, 2> a = anchor(i, ix, iy);
      wanted.push_back({a[0], a[1], static_cast<int>(waiting.size())});
      waiting.clear();
    }
  }
  const double text_scale = static_cast<double>(DEVSTA.TXBOXS) * DEVSTA.DEVSCL;
  const std::vector<LabelBox> boxes = hodo_label_boxes(wanted, tx, ty, text_scale, f);
  std::size_t next_label = 0;
  int band_count[5] = {};
  std::string pending;
  bool have_prev = false;
  int px = 0, py = 0;
  for (int i = 0; i < n; ++i) {
    const int band = hodo_band(heights[i]);
    const int(&rgb)[3] = CFGSET.IWLYRGB[band - 1];
    const int colour = packed(rgb);
    // By its parts, not its number: in palette mode a number is an index.
    kit::set_colour_rgb(rgb[0], rgb[1], rgb[2]);
    HODTXT.IHODCLR = colour;
    if (band_count[band - 1]++ == 0) pending = hodo_band_label(band);
    if (!drawn(i)) continue;
    int ix = 0, iy = 0;
    HODO_TO_PIX(dirs[i], speeds[i], ix, iy);
    if (!pending.empty() && next_label < boxes.size()) {
      const LabelBox& box = boxes[next_label++];
      CFGSET.STRMSET[5] = 1.0f;
      int ier = 0;
      GSSPCL(3.0f, 2, ier);
      kit::set_line_width(1);
      double ux = 0, uy = 0;
      frame_to_units(box.ax, box.ay, ux, uy);
      const AreaPixels area_pixels;
      ITXSY(3, kLabelOffsetX, kLabelOffsetY, 0.0f, plot::user_to_pixel_x(static_cast<float>(ux)),
            plot::user_to_pixel_y(static_cast<float>(uy)), pending, static_cast<int>(pending.size()), ier);
      kit::set_line_width(3);
      kit::set_colour_rgb(rgb[0], rgb[1], rgb[2]);
      pending.clear();
    }
    if (have_prev) frame_segment(px, py, ix, iy);
    have_prev = true;
    px = ix;
    py = iy;
  }
  HODTXT.IHODFLG = 0;
  if (g_trace) logline("trace_hodo ENDING ");
}

void DRAW_HODO(std::span<const float> heights, std::span<const float> dirs, std::span<const float> speeds,
               int n, float rm_dir, float rm_spd, float lm_dir, float lm_spd, float cv_dir, float cv_spd,
               float scale_speed) {
  const bool traced = g_trace;
  if (traced) logline("draw_hodo STARTING ");
  {
    TraceOff quiet;
    HodographFrameBlock& f = HodographFrame;
    n = std::clamp(n, 0, std::min(200, static_cast<int>(std::min({heights.size(), dirs.size(), speeds.size()}))));
    hodo_span_step(scale_speed, f.ISPAN, f.ISTEP);
    const int rings = f.ISTEP > 0 && f.ISPAN > 0 ? f.ISPAN / f.ISTEP : 0;

    // Axes through the centre, in the ring colour.
    const int(&ring)[3] = CFGSET.IHODRGB[3];
    kit::set_colour_rgb(ring[0], ring[1], ring[2]);
    int ix = 0, iy = 0;
    HODO_TO_PIX(180.0f, 60.0f, ix, iy);
    frame_segment(ix, f.IYTOP, ix, f.IYBOT);
    HODO_TO_PIX(270.0f, 60.0f, ix, iy);
    frame_segment(f.IXRIGHT, iy, f.IXLEFT, iy);
    HODO_TO_PIX(0.0f, 0.0f, f.ICENTX, f.ICENTY);

    // Rings, closed at 360 degrees.
    std::vector<int> rx(361), ry(361);
    for (int k = 1; k <= rings; ++k) {
      const float r = static_cast<float>(k * f.ISTEP);
      for (int d = 0; d <= 360; ++d) HODO_TO_PIX(static_cast<float>(d), r, rx[d], ry[d]);
      frame_polyline(rx, ry);
    }

    // Ring ticks and labels on the four axes.
    kit::set_text_font(103, 0.013333, 0.04);
    for (int k = 1; k <= rings; ++k) {
      const int r = k * f.ISTEP;
      const std::string label = i3(r);
      for (float d : {180.0f, 360.0f}) {
        HODO_TO_PIX(d, static_cast<float>(r), ix, iy);
        frame_segment(ix - 6, iy, ix + 6, iy);
        frame_text(ix + 10, iy, label);
      }
      for (float d : {90.0f, 270.0f}) {
        HODO_TO_PIX(d, static_cast<float>(r), ix, iy);
        frame_segment(ix, iy - 6, ix, iy + 6);
        frame_text(ix, iy - 20, label);
      }
    }

    // The kept levels: direction and speed both given.
    std::vector<float> kh, kd, ks;
    for (int j = 0; j < n; ++j) {
      if (dirs[j] == kMissing || speeds[j] == kHodoMissingSpeed) continue;
      kh.push_back(heights[j]);
      kd.push_back(dirs[j]);
      ks.push_back(speeds[j]);
    }
    if (n > 0) TRACE_HODO(kh, kd, ks, static_cast<int>(kh.size()));

    const HodoMeans m = hodo_means(kh, kd, ks);
    HODSTRM.MEANDIR = m.dir;
    HODSTRM.MEANSPD = m.spd;
    if (m.dir6 != kMissing) {
      HODSTRM.DIR3075 = m.dir6 + 30.0f;
      HODSTRM.SPD3075 = 0.75f * m.spd6;
      HODSTRM.DIR1585 = m.dir6 + 15.0f;
      HODSTRM.SPD1585 = 0.85f * m.spd6;
    } else {
      HODSTRM.DIR3075 = HODSTRM.SPD3075 = HODSTRM.DIR1585 = HODSTRM.SPD1585 = kMissing;
    }
    kit::set_text_font(103, 0.023333, 0.05);
    mark_at(HODSTRM.MEANDIR, HODSTRM.MEANSPD, kMarkMeanWind);
    mark_at(HODSTRM.DIR3075, HODSTRM.SPD3075, kMark3075);
    mark_at(HODSTRM.DIR1585, HODSTRM.SPD1585, kMark1585);
    mark_at(rm_dir, rm_spd, kMarkRightMover);
    mark_at(lm_dir, lm_spd, kMarkLeftMover);
    mark_at(cv_dir, cv_spd, kMarkCorfidi);
  }
  if (traced) logline("draw_hodo ENDING ");
}

int hodo_margin(int top) { return top > 530 ? 50 : 10; }

namespace {
// The pixels the two text rows at the top of the graphics panel take (two
// rows of at most 13 pixels and their margins).
constexpr int kTextRowsHeight = 30;
}  // namespace

int hodo_box_offset(int top) { return top > 900 ? 70 : top > 500 ? 45 : 20; }

void HODO_FRAME() {
  HodographFrameBlock& f = HodographFrame;
  double l = 0, b = 0, r = 0, t = 0;
  kit::units_to_pixels(0, 0, l, b);
  kit::units_to_pixels(1, 1, r, t);
  f.IXLEFT = static_cast<int>(l);
  f.IYBOT = static_cast<int>(b);
  f.IXRIGHT = static_cast<int>(r);
  f.IYTOP = static_cast<int>(t);
  const int m = hodo_margin(f.IYTOP);
  f.IXLEFT += m;
  f.IYBOT += m;
  // In a small window the top margin alone would leave the frame under the
  // text rows at the top (the prompt, the message line): the frame starts
  // below them.
  f.IYTOP -= std::max(m, kTextRowsHeight);
  f.IXRIGHT = f.IYTOP - f.IYBOT;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  kit::pixels_to_units(f.IXLEFT, f.IYBOT, x1, y1);
  kit::pixels_to_units(f.IXRIGHT, f.IYTOP, x2, y2);
  kit::clear_window(packed(CFGSET.IHODRGB[0]));
  const int(&frame)[3] = CFGSET.IHODRGB[1];
  kit::set_colour_rgb(frame[0], frame[1], frame[2]);
  kit::set_line_style(0);
  kit::set_fill_style(0);
  kit::rectangle(x1, y1, x2, y2);
  HodographOrigin.x = f.IXLEFT;
  HodographOrigin.y = f.IYBOT;
  kit::set_area(x1, y1, x2, y2);
  kit::set_units(0, 0, 1, 1);
  kit::units_to_pixels(0, 0, l, b);
  kit::units_to_pixels(1, 1, r, t);
  f.IXLEFT = static_cast<int>(l);
  f.IYBOT = static_cast<int>(b);
  f.IXRIGHT = static_cast<int>(r);
  f.IYTOP = static_cast<int>(t);
}

}  // namespace zv
