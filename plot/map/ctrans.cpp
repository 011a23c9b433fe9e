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

// Width and height of the plot in grid units when no window is defined: the
// plot is at least 1.5 times as wide as it is high.
void size_from_counts(int nc, int nr, float& w, float& h) {
  if (nc < 1) nc = 1;  // an empty grid still gives a finite scale
  if (nr < 1) nr = 1;
  w = static_cast<float>(nc);
  h = static_cast<float>(nr);
  if (h / w < 0.667f) h = w * 0.667f;
  if (w / h < 1.5f) w = h * 1.5f;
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
  const int H = SCRPRM.H > 0 ? SCRPRM.H : (kit::started() ? kit::area_height() : 0);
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

bool section_shown() { return CDSPKND == 'X' || CDSPKND == 'T'; }

// Width and height in grid units and the share of the picture's width of
// a plot without a window.
void plot_size(int nc, int nr, float& w, float& h, float& share) {
  size_from_counts(nc, nr, w, h);
  share = 1.0f;
  if (section_shown()) share = kSectionWidth;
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
    float w, h, share;
    plot_size(nc, nr, w, h, share);
    const float f = section_height_factor(nr, h);
    for (int i = 0; i < n; ++i) {
      x[i] = (x[i] / w + 0.5f / w) * share;
      y[i] = (y[i] / h + 0.5f / h) * f;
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
      float w, h, share;
      plot_size(nc, nr, w, h, share);
      const float f = section_height_factor(nr, h);
      for (int i = 0; i < n; ++i) {
        x[i] = x[i] / share * w - 0.5f;
        y[i] = y[i] / f * h - 0.5f;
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
