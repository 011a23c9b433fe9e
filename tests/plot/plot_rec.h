/*
 * Captures what the plotting layer sends to its device, so that a test can compare strokes, fills,
 * colours and page records as plain vectors. The recorder puts its own callbacks in place of the
 * plot surface and the page hook, and each callback appends to its vectors. Pixels are scaled by
 * the window size in SCRPRM at the moment of the call, so fresh_plot_state or another set-up must
 * have fixed that size before anything is drawn.
 */
#pragma once
// A recording plot surface for the plotting-library tests: polylines and
// fills in pixels (plot units times the window size), colours and styles.
#include <cmath>
#include <utility>
#include <vector>

#include "common/coltab.h"
#include "common/devsta.h"
#include "common/hooks_plot.h"
#include "common/lsectmod.h"
#include "common/mapwin.h"
#include "common/scrprm.h"
#include "plot/plot.h"
#include "plot/plotdev.h"

namespace zvtest {

using Pix = std::pair<int, int>;

// The callbacks hold this object's address, so it must neither move nor be destroyed while they
// can still be called.
struct PlotRec {
  std::vector<std::vector<Pix>> lines;  // each move starts a polyline
  std::vector<std::vector<Pix>> fills;
  std::vector<int> colours, styles, fill_styles;
  std::vector<zv::PageRecord> pages;
  int moves = 0, draws = 0;

  static int px(float u, int n) { return static_cast<int>(std::lround(u * n)); }
  void install() {
    zv::plot::PlotSurface s;
    s.move_to = [this](float x, float y) {
      ++moves;
      lines.push_back({{px(x, zv::SCRPRM.W), px(y, zv::SCRPRM.H)}});
    };
    s.line_to = [this](float x, float y) {
      ++draws;
      // A draw with no move before it opens a polyline that holds just its end point.
      if (lines.empty()) lines.emplace_back();
      lines.back().push_back({px(x, zv::SCRPRM.W), px(y, zv::SCRPRM.H)});
    };
    s.drawing_style = [this](int st) { styles.push_back(st); };
    s.colour_rgb = [this](int c) { colours.push_back(c); };
    s.fill_style = [this](int st) { fill_styles.push_back(st); };
    s.polygon = [this](std::span<const float> x, std::span<const float> y) {
      std::vector<Pix> p;
      for (std::size_t i = 0; i < x.size(); ++i)
        p.push_back({px(x[i], zv::SCRPRM.W), px(y[i], zv::SCRPRM.H)});
      fills.push_back(p);
    };
    zv::plot::set_surface(s);
    zv::g_plot_hooks.page_write = [this](const zv::PageRecord& r) { pages.push_back(r); };
  }
  // Empties the records but leaves the callbacks installed, so recording goes on.
  void clear() {
    lines.clear();
    fills.clear();
    colours.clear();
    styles.clear();
    fill_styles.clear();
    pages.clear();
    moves = draws = 0;
  }
};

// A fresh 1000 by 1000 pixel window with the layers initialised as the
// contour display does (DINIT, GINIT, HINIT) and start-up values set.
inline void fresh_plot_state(int w = 1000, int h = 1000) {
  zv::SCRPRM.W = w;
  zv::SCRPRM.H = h;
  zv::SCRPRM.PXW = 1.0f / static_cast<float>(w);
  zv::SCRPRM.PXH = 1.0f / static_cast<float>(h);
  zv::DEVSTA = zv::DevStaBlock{};
  zv::GATTR = zv::GAttrBlock{};
  zv::COLTAB = zv::ColTabBlock{};
  // Gives each entry its own value, 1001 to 1016, so a recorded colour shows which entry was used.
  for (int i = 0; i < 16; ++i) zv::COLTAB.ICONCLR[i] = 1000 + i + 1;
  zv::PGSTA.IPGSTA = 0;
  zv::LCLRMAC = false;
  zv::LCLRBAR = false;
  zv::LSECTMOD = zv::LSectModBlock{};
  zv::DSPSET.IFRAME = 0;
  zv::DINIT();
  zv::GINIT();
  zv::HINIT();
  // Assigned after the three initialising calls, so these values replace whatever those calls
  // leave in the same fields.
  zv::DEVSTA.ICLPL = 0;
  zv::DEVSTA.ICLPB = 0;
  zv::DEVSTA.ICLPR = w;
  zv::DEVSTA.ICLPT = h;
  zv::DEVSTA.PWX1 = 0;
  zv::DEVSTA.PWY1 = 0;
  zv::DEVSTA.PWX2 = static_cast<float>(w);
  zv::DEVSTA.PWY2 = static_cast<float>(h);
  zv::DEVSTA.TXBOXS = 1.0f;
  zv::DEVSTA.IFONT = 31;
  zv::DEVSTA.ITXMOD = 1;
}

}  // namespace zvtest
