// Plot coordinate transforms.
#include "plot/map/ctrans.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "common/cdspknd.h"
#include "common/mapctr.h"
#include "common/mapwin.h"
#include "common/navflags.h"
#include "common/runlog.h"
#include "common/scrprm.h"
#include "kit/kit.h"
#include "plot/map/mapnav.h"

namespace zv {

namespace {

constexpr float kUndefined = 1.0e29f;

bool section_shown() { return CDSPKND == 'X' || CDSPKND == 'T'; }

// Width and height of the plot in grid units when no window is defined: the
// plot is at least 1.5 times as wide as it is high, and a wide grid at
// least two thirds as high as it is wide.  A section's array has at least
// 1.7 columns a level (its levels and a margin row over that many columns
// and a margin column); a section of more points or hours than that is as
// high as one of 1.7 columns a level, its columns narrower, so that a
// section of 50 points or 65 hours takes the page's height as one of ten
// points does, not a strip along its bottom.
void size_from_counts(int nc, int nr, float& w, float& h) {
  if (nc < 1) nc = 1;  // an empty grid still gives a finite scale
  if (nr < 1) nr = 1;
  w = static_cast<float>(nc);
  h = static_cast<float>(nr);
  float wide = w;
  if (section_shown() && nr > 1) wide = std::min(w, std::trunc(1.7f * static_cast<float>(nr - 1)) + 1.0f);
  if (h / wide < 0.667f) h = wide * 0.667f;
  if (w / h < 1.5f) w = h * 1.5f;
}

// The window's size in pixels (the settings', or the kit's while they are
// not set yet); 0 when neither is known.
int window_pixels(bool across) {
  const int s = across ? SCRPRM.W : SCRPRM.H;
  if (s > 0) return s;
  if (!kit::started()) return 0;
  return across ? kit::area_width() : kit::area_height();
}

// The section pictures (the plots without a window) stand under the
// picture's title rows: the text rows at the window's top hold the titles
// in their first five rows, and the top level's label, centred on the top
// row, needs half a row more.  A section whose top row would reach into
// them (few levels, or a window of few pixels) is pressed down to stand
// below them; the factor by which its heights are multiplied (1 when it
// fits).  Only while a section is shown: any other plot without a window
// keeps the plain scale.
float section_height_factor(int nr, float h) {
  if (CDSPKND != 'X' && CDSPKND != 'T') return 1.0f;
  const int H = window_pixels(false);
  if (H <= 0 || h <= 0.0f) return 1.0f;
  const int rowpix = SCRPRM.ICH2 > 0 ? SCRPRM.ICH2 : (H < 700 ? 12 : 13);
  const float limit = 1.0f - static_cast<float>(6 * rowpix + 2) / static_cast<float>(H);
  const float top = (static_cast<float>(std::max(nr, 1)) - 0.5f) / h;
  if (limit < 0.25f || top <= limit) return 1.0f;
  return limit / top;
}

// A section's picture (the plots without a window while a section is
// shown) stands left of the colour key's room: the frame is drawn once,
// when the section is set up, before it is known whether a fill and its
// key come, so the frame and every section drawn over it keep clear of
// the strip a key takes (0.9 of the width on, as in the plan view) from
// the start.
constexpr float kSectionWidth = 0.87f;

// The level numbers of a section are written centred on the margin column
// left of its first point (as wide as two text sizes either side of it for
// four digits, the text size at most a fifth of a column and at least
// 0.004 of the width).  On a section of many points that column stands at
// the picture's left edge and "1000" would lose its first digit; the
// section then begins as far in as the numbers need, with four pixels to
// spare: the margin, in plot units, before its first column.
float section_left_margin(float w, float share) {
  const int W = window_pixels(true);
  if (W <= 0 || w <= 1.0f) return 0.0f;
  const float size = std::max(std::min(0.01f, 0.2f * share / w), 0.004f);
  const float need = 2.0f * size + 4.0f / static_cast<float>(W);
  const float first = 0.5f * share / w;  // the margin column's centre without a margin
  if (first >= need) return 0.0f;
  return (need - first) / (1.0f - 0.5f / w);
}

// Under a section's lowest level stand its position (or hour) labels, two
// rows of them at most, each a digit's height (two half heights of the
// stroked digits at the largest text size) with a gap of half that above
// it (a pixel more under the frame), and under them the colour key's strip
// (six pixel rows at most): the
// height, in plot units, the lowest level keeps above the picture's
// bottom.  A section of many levels (ALVL on a run of 37) would otherwise
// put its labels on the strip.
float section_bottom_room() {
  const int W = window_pixels(true), H = window_pixels(false);
  if (W <= 0 || H <= 0) return 0.0f;
  const int advance = static_cast<int>(std::lround(0.01f * static_cast<float>(W)));
  const int ch = advance > 10 ? static_cast<int>(std::lround(0.5 * advance))
                              : static_cast<int>(std::lround(1.1f * 0.01f * static_cast<float>(H)));
  const int th = 2 * ch, gap = std::max(4, th / 2);
  return static_cast<float>(2 * (th + gap) + 1 + 6 + 2) / static_cast<float>(H);
}

// A plot without a window in plot units: x = left + (column + 0.5) * dx,
// y = bottom + row * dy.
struct PlotScale {
  float left = 0, dx = 1, bottom = 0, dy = 1;
};

// The scale of a plot without a window of nc by nr points.  A section's
// picture stands left of the colour key's room, its first column as far in
// as its level numbers need, its top row under the titles and its lowest
// level (row 1; row 0 holds the labels under it) above the room its labels
// and the key's strip take.
PlotScale plot_scale(int nc, int nr) {
  float w, h;
  size_from_counts(nc, nr, w, h);
  PlotScale s;
  s.dx = 1.0f / w;
  s.dy = 1.0f / h;
  s.bottom = 0.5f / h;
  if (!section_shown()) return s;
  s.left = section_left_margin(w, kSectionWidth);
  s.dx = (kSectionWidth - s.left) / w;
  const float f = section_height_factor(nr, h);
  s.dy = f / h;
  s.bottom = 0.5f * f / h;
  const float lowest = s.bottom + s.dy, top = s.bottom + static_cast<float>(nr - 1) * s.dy;
  const float room = section_bottom_room();
  if (nr >= 3 && lowest < room && room < top) {
    s.dy = (top - room) / static_cast<float>(nr - 2);
    s.bottom = room - s.dy;
  }
  return s;
}

void to_plot(float* x, float* y, int n, int nc, int nr, float l, float b, float r, float t,
             float w0, float s0) {
  if (n <= 0) return;
  if (l < kUndefined) {
    const float ox = l - w0, oy = b - s0, sx = r - l, sy = t - b;
    for (int i = 0; i < n; ++i) {
      x[i] = (x[i] - ox) / sx;
      y[i] = (y[i] - oy) / sy;
    }
  } else {
    const PlotScale s = plot_scale(nc, nr);
    for (int i = 0; i < n; ++i) {
      x[i] = s.left + (x[i] + 0.5f) * s.dx;
      y[i] = s.bottom + y[i] * s.dy;
    }
  }
}

std::string g(double v) {
  char b[32];
  std::snprintf(b, sizeof b, " %g", v);
  return b;
}

}  // namespace

void CTRANS(float* x, float* y, int n, int nc, int nr) {
  to_plot(x, y, n, nc, nr, SUBWIN.XLLFT, SUBWIN.YLLFT, SUBWIN.XURHT, SUBWIN.YURHT, DSPSET.IXWST,
          DSPSET.IYSTH);
  LCTRDBG = false;
}

void CTRANS1(float* x, float* y, int n, int nc, int nr) {
  to_plot(x, y, n, nc, nr, MAPSEL.RWIN[0], MAPSEL.RWIN[1], MAPSEL.RWIN[2], MAPSEL.RWIN[3],
          MAPSEL.IWIN[2], MAPSEL.IWIN[1]);
  LCTRDBG = false;
}

void CTRANSO(float* x, float* y, int n, int nc, int nr, int mode) {
  if (LCTRDBG) {
    logline("CTRANSO: N,NC,NR,MODE = " + g(n) + g(nc) + g(nr) + g(mode));
    if (n > 0) logline("CTRANSO: X,Y IN = " + g(x[0]) + g(y[0]));
  }
  if (mode == 1) {
    if (LCTRDBG) {
      logline("CTRANSO: WINDOW = " + g(MAPWIN.XLLFT) + g(MAPWIN.YLLFT) + g(MAPWIN.XURHT) +
              g(MAPWIN.YURHT) + g(MAPWIN.IXWST) + g(MAPWIN.IYSTH));
    }
    to_plot(x, y, n, nc, nr, MAPWIN.XLLFT, MAPWIN.YLLFT, MAPWIN.XURHT, MAPWIN.YURHT, MAPWIN.IXWST,
            MAPWIN.IYSTH);
  } else if (n > 0) {
    const float l = MAPWIN.SELL, b = MAPWIN.SELB, r = MAPWIN.SELR, t = MAPWIN.SELT;
    if (LCTRDBG) {
      logline("CTRANSO: WINDOW = " + g(l) + g(b) + g(r) + g(t) + g(MAPWIN.ISELCOL) +
              g(MAPWIN.ISELROW));
    }
    if (l < kUndefined) {
      const float ox = l - MAPWIN.ISELCOL, oy = b - MAPWIN.ISELROW;
      for (int i = 0; i < n; ++i) {
        x[i] = x[i] * (r - l) + ox;
        y[i] = y[i] * (t - b) + oy;
      }
    } else {
      // Exact inverse of the forward conversion: the half-cell offset that
      // grid-to-plot adds is taken off again.
      const PlotScale s = plot_scale(nc, nr);
      for (int i = 0; i < n; ++i) {
        x[i] = (x[i] - s.left) / s.dx - 0.5f;
        y[i] = (y[i] - s.bottom) / s.dy;
      }
    }
  }
  if (LCTRDBG && n > 0) logline("CTRANSO: X,Y OUT = " + g(x[0]) + g(y[0]));
  LCTRDBG = false;
}

bool earth_to_plot(float lat, float lonw, float& x, float& y) {
  mapnav::to_map(lat, lonw, x, y);
  x += mapnav::pole_i() - IPLTWIN.IXWST;
  y += mapnav::pole_j() - IPLTWIN.IYSTH;
  const int nc = static_cast<int>((MAPWIN.IXEST - MAPWIN.IXWST + 1) * MAPWINX.ITHIN);
  const int nr = static_cast<int>((MAPWIN.IYNTH - MAPWIN.IYSTH + 1) * MAPWINX.ITHIN);
  CTRANSO(&x, &y, 1, nc, nr, 1);
  return std::isfinite(x) && std::isfinite(y);
}

}  // namespace zv
