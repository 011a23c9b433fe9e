#include "display/linelabels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/cfgfil.h"
#include "common/cfgset.h"
#include "common/cntset.h"
#include "common/scrprm.h"
#include "common/st_util.h"
#include "display/colorbar.h"
#include "display/contour_device.h"
#include "display/prtval.h"
#include "display/symbolclip.h"
#include "plot/penguard.h"
#include "plot/plot.h"

namespace zv {

bool label_box_on_picture(float x1, float y1, float x2, float y2) {
  ContourDevice& dev = contour_device();
  const int h = dev.window_height ? dev.window_height() : 0;
  const float bar = h > 0 ? static_cast<float>(clrbar_rows(h)) / static_cast<float>(h) : 0.0f;
  return x1 >= 0 && x2 <= 1 && y1 >= bar && y2 <= 1;
}

namespace {

bool g_labels_on = true;
LineLabelRecord g_last;

struct Box {
  float x1, y1, x2, y2;
  bool overlaps(const Box& o) const { return x1 < o.x2 && o.x1 < x2 && y1 < o.y2 && o.y1 < y2; }
};

// The label text as PLTDIG writes it (nearest whole number, minus sign for
// negatives).
std::string stroked_text(double v) {
  const double a = std::fabs(v) + 0.5;
  if (!(a < 1.0E9)) return "*";
  const long long n = static_cast<long long>(a);
  return (n != 0 && v < 0 ? "-" : "") + std::to_string(n);
}

// The line with the parts inside the boxes left out, as pieces.
void draw_with_gaps(kit::ContourCanvas& c, const kit::LineStyle& st, const std::vector<double>& x,
                    const std::vector<double>& y, const std::vector<Box>& gaps) {
  std::vector<double> px, py;
  auto flush = [&] {
    if (px.size() >= 2) c.line(st.colour, st.style, px.data(), py.data(), static_cast<int>(px.size()));
    px.clear();
    py.clear();
  };
  const std::size_t n = x.size();
  for (std::size_t k = 0; k + 1 < n; ++k) {
    const float ax = static_cast<float>(x[k]), ay = static_cast<float>(y[k]);
    const float bx = static_cast<float>(x[k + 1]), by = static_cast<float>(y[k + 1]);
    // Visible parts of this segment: [0, 1] minus the box ranges.
    std::vector<std::pair<float, float>> cut;
    for (const Box& b : gaps) {
      float t0, t1;
      if (clip_segment_to_box(ax, ay, bx, by, GridBox{b.x1, b.y1, b.x2, b.y2}, t0, t1)) cut.emplace_back(t0, t1);
    }
    std::sort(cut.begin(), cut.end());
    float t = 0;
    auto at = [&](float s, double& ox, double& oy) {
      ox = ax + s * (bx - ax);
      oy = ay + s * (by - ay);
    };
    for (const auto& [c0, c1] : cut) {
      if (c0 > t) {
        double ox, oy;
        if (px.empty()) {
          at(t, ox, oy);
          px.push_back(ox);
          py.push_back(oy);
        }
        at(c0, ox, oy);
        px.push_back(ox);
        py.push_back(oy);
      }
      flush();
      t = std::max(t, c1);
    }
    if (t < 1) {
      double ox, oy;
      if (px.empty()) {
        at(t, ox, oy);
        px.push_back(ox);
        py.push_back(oy);
      }
      px.push_back(bx);
      py.push_back(by);
    }
  }
  flush();
}

}  // namespace

ContourLabelStyle contour_label_style() {
  ContourLabelStyle st;
  if (CFGSET.IZORVCONTFLAG == 0) {
    if (CFGFIL.LCNTFLT) st.real = true;
    else st.integer = true;
  } else if (CFGSET.IZORVCONTFLAG == 1) {
    if (CFGFIL.LCNTINT) st.integer = true;
    else st.real = true;
  }
  return st;
}

std::string contour_real_label(float v) {
  std::string f(10, ' ');
  int n = 0, ier = 0;
  ST_RLCH(v, -1, f, ier);
  ST_LSTR(f, n, ier);
  return f.substr(0, static_cast<std::size_t>(n));
}

std::string contour_level_text(double level, double interval) {
  int dec = 0;
  for (double f = std::fabs(interval); dec < 9; ++dec, f *= 10)
    if (f >= 0.5 && std::fabs(f - std::round(f)) <= 1e-3 * f) break;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", dec, level);
  std::string t(buf);
  if (t.find('.') != std::string::npos) {
    while (!t.empty() && t.back() == '0') t.pop_back();
    if (!t.empty() && t.back() == '.') t.pop_back();
  }
  if (t == "-0") t = "0";
  return t;
}

std::vector<LevelLabel> toolkit_level_labels(const float* lvlval, const float* lvllab, int nclev,
                                             bool on) {
  std::vector<LevelLabel> out;
  const ContourLabelStyle style = contour_label_style();
  if (!on || !style.on() || lvlval == nullptr || nclev <= 0) return out;
  // The interval the levels were stepped by, for the decimals of a text.
  double interval = CNTSET.CINT;
  if (!(interval > 0) || !std::isfinite(interval)) {
    interval = 0;
    for (int k = 1; k < nclev; ++k) {
      const double d = std::fabs(static_cast<double>(lvlval[k]) - lvlval[k - 1]);
      if (d > 0 && (interval == 0 || d < interval)) interval = d;
    }
    if (interval == 0) interval = 1;
  }
  // Whole-number labels that are the levels' codes scaled up (a small
  // range: -4 for -0.4) are no values: the plot's levels are then written as
  // values, as the tracer writes them.  A label the label format made is
  // drawn as the format says.
  bool coded = false;
  for (int k = 0; k < nclev && lvllab != nullptr; ++k) coded = coded || lvllab[k] != lvlval[k];
  coded = coded && CNTSET.LBLOPT == 0;
  for (int k = 0; k < nclev; ++k) {
    const double level = lvlval[k];
    const double lab = lvllab != nullptr ? lvllab[k] : level;
    LevelLabel l;
    if (style.integer) {
      if (coded) {
        l.stroked = false;
        l.text = contour_level_text(level, interval);
      } else {
        l.value = lab;
      }
    } else {
      l.stroked = false;
      l.text = contour_real_label(static_cast<float>(level));
    }
    out.push_back(std::move(l));
  }
  return out;
}

void set_kit_line_labels(bool on) { g_labels_on = on; }
bool kit_line_labels() { return g_labels_on; }
// Only the tests call it: test reader: the tests read the last line labels written with it.
const LineLabelRecord& last_line_labels() { return g_last; }

std::vector<LineLabel> draw_labelled_lines(const kit::ContourGrid& g,
                                           const std::vector<double>& levels,
                                           const std::vector<kit::LineStyle>& styles,
                                           const std::vector<LevelLabel>& labels, float size) {
  std::vector<LineLabel> placed;
  g_last = LineLabelRecord{};
  if (styles.empty() || g.v == nullptr || g.nx < 1 || g.ny < 1) return placed;
  g_last.grid.assign(g.v, g.v + static_cast<std::size_t>(g.nx) * static_cast<std::size_t>(g.ny));
  g_last.nx = g.nx;
  g_last.ny = g.ny;
  g_last.map = g.map;
  g_last.levels = levels;
  kit::ContourCanvas& canvas = kit::contour_canvas();
  if (labels.size() != levels.size()) {
    kit::draw_contour_lines(canvas, g, levels, styles);
    return placed;
  }
  ContourDevice& dev = contour_device();
  // Texts are written by the graphics layers, started as the tracer starts
  // them (their character geometry is theirs: left from an earlier display
  // it spread a label's characters apart).
  if (std::any_of(labels.begin(), labels.end(), [](const LevelLabel& l) { return !l.stroked; }) && dev.ginit)
    dev.ginit();
  const int w = SCRPRM.W > 0 ? SCRPRM.W : (dev.window_height ? dev.window_height() : 600);
  const int h = dev.window_height ? dev.window_height() : (SCRPRM.H > 0 ? SCRPRM.H : 600);
  const StrokeGeometry sg = stroke_geometry(size, w, h);
  const float pad_x = 2.0f / static_cast<float>(std::max(w, 1));
  const float pad_y = 2.0f / static_cast<float>(std::max(h, 1));
  // Labels keep one character's width clear of each other, across and up:
  // closer, the labels of neighbouring lines ("8", "9", "10") read as one
  // number ("8910").  The box claimed reaches half of it beyond the gap cut
  // into the line on every side.
  const float apart_x = 0.5f * static_cast<float>(sg.advance) / static_cast<float>(std::max(w, 1));
  const float apart_y = 0.5f * static_cast<float>(sg.advance) / static_cast<float>(std::max(h, 1));
  std::vector<Box> boxes;
  for (std::size_t k = 0; k < levels.size(); ++k) {
    const kit::LineStyle& st = styles[std::min(k, styles.size() - 1)];
    const double level = levels[k];
    const kit::Polylines lines = kit::contour_level(g, level);
    const LevelLabel& lab = labels[k];
    const std::string text = lab.stroked ? stroked_text(lab.value) : lab.text;
    const int nch = static_cast<int>(text.size());
    const float tw =
        lab.stroked ? static_cast<float>((nch - 1) * sg.advance + sg.cw) / static_cast<float>(w)
                    : static_cast<float>(dev.text_width ? dev.text_width(text) : nch * sg.advance) /
                          static_cast<float>(w);
    const float th = static_cast<float>(2 * sg.ch) / static_cast<float>(h);
    for (std::size_t l = 0; l < lines.x.size(); ++l) {
      const std::vector<double>& x = lines.x[l];
      const std::vector<double>& y = lines.y[l];
      const int n = static_cast<int>(x.size());
      std::vector<Box> gaps;
      std::vector<LineLabel> mine;
      // Long enough: at least three points and an extent of two labels.
      double ext = 0;
      if (n >= 3) {
        const auto [xmin, xmax] = std::minmax_element(x.begin(), x.end());
        const auto [ymin, ymax] = std::minmax_element(y.begin(), y.end());
        ext = std::max((*xmax - *xmin) / std::max(tw, 1e-6f), (*ymax - *ymin) / std::max(th, 1e-6f));
      }
      if (n >= 3 && ext >= 2) {
        // The tracer's spacing: a third of the way along (the middle of a
        // short line), and twice as far when that is clearly apart.
        const int k0 = n < 5 ? n - 1 : (n < 20 ? (n + 1) / 2 : n / 3);
        float cx[2], cy[2];
        int nc = 0;
        if (k0 >= 1) {
          cx[0] = static_cast<float>(0.5 * (x[k0 - 1] + x[k0]));
          cy[0] = static_cast<float>(0.5 * (y[k0 - 1] + y[k0]));
          nc = 1;
          if (2 * k0 < n) {
            const float x2 = static_cast<float>(0.5 * (x[2 * k0 - 1] + x[2 * k0]));
            const float y2 = static_cast<float>(0.5 * (y[2 * k0 - 1] + y[2 * k0]));
            if (std::fabs(x2 - cx[0]) + std::fabs(y2 - cy[0]) > 0.1f) {
              cx[1] = x2;
              cy[1] = y2;
              nc = 2;
            }
          }
        }
        // On a map's degree label ("90W"), or where it would not lie whole
        // on the picture, a label moves along its line to the nearest
        // place clear of it (one character's width apart), or is left out.
        const std::size_t at[2] = {static_cast<std::size_t>(k0), static_cast<std::size_t>(2 * k0)};
        for (int c = 0; c < nc; ++c) {
          const float clear_x = tw / 2 + pad_x + 2 * apart_x, clear_y = th / 2 + pad_y + 2 * apart_y;
          const float text_x = tw / 2 + pad_x, text_y = th / 2 + pad_y;
          if (on_map_label(cx[c] - clear_x, cy[c] - clear_y, cx[c] + clear_x, cy[c] + clear_y) ||
              on_section_line(cx[c] - text_x, cy[c] - text_y, cx[c] + text_x, cy[c] + text_y) ||
              !label_box_on_picture(cx[c] - text_x, cy[c] - text_y, cx[c] + text_x, cy[c] + text_y)) {
            const long k = label_point_clear_of_map(x, y, at[c], clear_x, clear_y, text_x, text_y);
            if (k < 0) continue;
            cx[c] = static_cast<float>(x[static_cast<std::size_t>(k)]);
            cy[c] = static_cast<float>(y[static_cast<std::size_t>(k)]);
          }
          const Box b{cx[c] - tw / 2 - pad_x, cy[c] - th / 2 - pad_y, cx[c] + tw / 2 + pad_x,
                      cy[c] + th / 2 + pad_y};
          const Box claim{b.x1 - apart_x, b.y1 - apart_y, b.x2 + apart_x, b.y2 + apart_y};
          if (std::any_of(boxes.begin(), boxes.end(), [&](const Box& o) { return o.overlaps(claim); }))
            continue;
          boxes.push_back(claim);
          // The picture's other labels (a high's letter) keep clear of it.
          reserve_label_box(claim.x1, claim.y1, claim.x2, claim.y2);
          gaps.push_back(b);
          mine.push_back({level, cx[c] - tw / 2, cy[c] - th / 2, b.x1, b.y1, b.x2, b.y2, text});
        }
      }
      draw_with_gaps(canvas, st, x, y, gaps);
      for (const LineLabel& m : mine) {
        // A label in its line's colour (the colour word's, a gradient's).
        const PenGuard colour(PenGuard::SurfaceColour);
        if (dev.set_packed_colour) dev.set_packed_colour(st.colour);
        if (lab.stroked) {
          dev.pltdig(m.x, m.y, static_cast<float>(lab.value), size);
        } else {
          // The text as the tracer writes it: from its left end, at the
          // middle of its box.
          float px, py;
          dev.to_pixel(m.x, m.y + th / 2, px, py);
          dev.dtext(px, py, m.text);
        }
        placed.push_back(m);
      }
    }
  }
  g_last.labels = placed;
  return placed;
}

}  // namespace zv
