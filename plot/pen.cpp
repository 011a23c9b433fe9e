// The pen primitive (PLOT, PENDRAW), colour and pattern selection (SETCOLR),
// start of a plot (PLOTS) and the aspect-corrected plot window (UPDNXY).
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "common/coltab.h"
#include "common/devsta.h"
#include "common/endian.h"
#include "common/hooks_map.h"
#include "common/hooks_plot.h"
#include "common/lblsta.h"
#include "common/mapwin.h"
#include "common/runlog.h"
#include "common/scrprm.h"
#include "kit/kit.h"
#include "plot/plot.h"
#include "plot/plotdev.h"

namespace zv {

namespace {

// Shared body of PLOT and PENDRAW: (x, y) in plot units.
void pen_action(float x, float y, int pen) {
  auto& s = plot::surface();
  if (pen == 3) {
    s.move_to(x, y);
  } else if (pen == 2) {
    s.line_to(x, y);
  } else if (pen <= 4) {
    s.move_to(x, y);
    s.line_to(x, y);
  }
  if (PGSTA.IPGSTA == 1) {
    PENSTAT.IPENST[1] = static_cast<std::int16_t>(COLTAB.ILINPAT - 1);
    PENSTAT.IPENST[0] = static_cast<std::int16_t>(COLTAB.ICLRIDX & 0xffff);
    PRTSET.IPAGCNT = -1;
    PageRecord r{};
    le::put_f32(r.data(), x);
    le::put_f32(r.data() + 4, y);
    le::put_i16(r.data() + 8, PENSTAT.IPENST[0]);
    le::put_i32(r.data() + 10, pen);
    le::put_i16(r.data() + 14, DSPSET.IFRAME);
    g_plot_hooks.page_write(r);
  }
}

}  // namespace

void PLOT(float x, float y, int pen) {
  if (pen == 999) return;
  pen_action(x, y, pen);
}

void PENDRAW(float x, float y, int pen) {
  if (pen == 999) return;
  // whole pixels, truncated toward zero
  int ix = static_cast<int>(x);
  int iy = static_cast<int>(y);
  if (pen == 18) {
    ix = SCRPRM.W + 1;
    iy = SCRPRM.H + 1;
  }
  pen_action(static_cast<float>(ix) * SCRPRM.PXW, static_cast<float>(iy) * SCRPRM.PXH, pen);
}

void SETCOLR(std::int16_t icolor) {
  int c = icolor;
  const bool zero_arg = (c == 0);
  if (COLTAB.ICURCLR > 0 && c < 36 && !LCLRMAC) {
    c = COLTAB.ICURCLR;
    COLTAB.ICURCLR = 0;
  }
  COLTAB.ICLRSEL = c;
  const int p = COLTAB.ILINPAT;
  int style = 0;
  int index = 1;
  if (c <= 35) {
    if (p > 0) {
      style = p;
      index = c % 16;  // sign kept
      if (index == 0) index = 16;
    } else {
      int cc = c;
      if (cc <= 16) {
        style = 0;
      } else if (cc <= 32) {
        style = 2;
      } else {
        style = 1;
        cc -= 20;
      }
      index = cc % 16;
      if (index == 0) index = 16;
      if (p < 0) style = 0;
    }
  } else {
    index = 16;
    style = (c <= 38) ? 1 : 0;
    if (p < 0) style = 0;
  }
  if (zero_arg) index = 1;
  if (index < 1) index = 1;
  if (index > 16) index = 16;

  auto& s = plot::surface();
  s.drawing_style(style);
  if (LCLRBAR) logline("****** SETCOLOR: IDPAT = " + std::to_string(style));
  PENSTAT.IPENST[0] = static_cast<std::int16_t>(index);
  s.colour_rgb(COLTAB.ICONCLR[index - 1]);
  COLTAB.ICLRIDX = index;
  PENDRAW(0.0f, 0.0f, p < 0 ? 5 : p + 5);
}

namespace {
struct LabelBox {
  int window;             // the kit window (a panel) the label is drawn in
  std::uint64_t clears;   // its count of clears then: the picture it is on
  float x1, y1, x2, y2;
};
std::vector<LabelBox>& label_boxes() {
  static std::vector<LabelBox> b;
  return b;
}
}  // namespace

namespace {
// The boxes of the current window's picture (those of a picture replaced
// since dropped): the window and its count of clears.
std::pair<int, std::uint64_t> current_picture_boxes() {
  auto& boxes = label_boxes();
  const int w = kit::started() ? kit::current_window() : -1;
  const std::uint64_t clears = kit::started() ? kit::window_clears() : 0;
  // A window whose picture was replaced since (a new picture begun by any
  // road, not only PLOTS: a cleared window, a map background loaded) holds
  // none of its old boxes.
  std::erase_if(boxes, [&](const LabelBox& b) { return b.window == w && b.clears != clears; });
  return {w, clears};
}
}  // namespace

bool claim_label_box(float x1, float y1, float x2, float y2) {
  const auto [w, clears] = current_picture_boxes();
  auto& boxes = label_boxes();
  for (const LabelBox& b : boxes)
    if (b.window == w && x1 < b.x2 && b.x1 < x2 && y1 < b.y2 && b.y1 < y2) return false;
  boxes.push_back({w, clears, x1, y1, x2, y2});
  return true;
}

void reserve_label_box(float x1, float y1, float x2, float y2) {
  const auto [w, clears] = current_picture_boxes();
  label_boxes().push_back({w, clears, x1, y1, x2, y2});
}

void clear_label_boxes() { label_boxes().clear(); }

// A new plot: the page being recorded starts again, the label flag is
// cleared and the graphics window is wiped.  The displays draw the map
// background (DUMPMP) after this, never before.
void PLOTS() {
  TraceScope t("plots");
  clear_label_boxes();
  g_plot_hooks.page_rewind();
  LBLSTA.LLABEL = false;
  g_map_hooks.clrscrn();
}

void UPDNXY(float& xext, float& xorg, float& yext, float& yorg) {
  const float dx = DEVSTA.PWX2 - DEVSTA.PWX1;
  const float dy = DEVSTA.PWY2 - DEVSTA.PWY1;
  const float r = std::fabs(dy / dx) * DEVSTA.ASPECT;
  float a = 0, b = 0;
  if (std::isnan(r)) {
    a = 0;
    b = 0;
  } else if (r == 1.0f) {
    a = 1;
    b = 1;
  } else if (r < 1.0f) {
    a = r;
    b = 1;
  } else {
    a = 1;
    b = 1 / r;
  }
  xext = dx / b;
  xorg = DEVSTA.PWX1;
  yext = dy / a;
  yorg = DEVSTA.PWY1;
}

}  // namespace zv
