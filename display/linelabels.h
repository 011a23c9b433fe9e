#pragma once
// Labels on the contour lines of the toolkit's line modes: each line long
// enough gets its level value in stroked digits at the places the tracer
// puts its labels (one a third of the way along, a second at two thirds when
// that is apart from the first), with a gap cut into the line around the
// text.  A label that would overlap one placed earlier in the same plot, or
// come within one character's width of it, is left out and its line drawn
// whole.
#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "kit/contour_engine.h"
#include "plot/map/mapdraw.h"

namespace zv {

// Whether a label's box (plot units) lies whole on the picture of the
// current window: inside its edges and above the colour bar along its
// bottom.  A label beyond them would be drawn cut, or half under the bar
// ("5900" at a map's bottom edge read as "5000").
bool label_box_on_picture(float x1, float y1, float x2, float y2);

// Where on a line (points x, y in plot units) a label of half-width hw and
// half-height hh goes that was to stand at point `at`: there when its box
// keeps clear of the map's degree labels (and its text, half-width tw and
// half-height th, of a section's position, hour and level lines) and the
// text lies whole on the picture, else at the nearest point along the
// line, either way, where it does; -1 when none does (the label is then
// left out, the line drawn whole there).
template <class V>
long label_point_clear_of_map(const V& x, const V& y, std::size_t at, float hw, float hh, float tw, float th) {
  const std::size_t n = std::min(x.size(), y.size());
  auto clear = [&](std::size_t k) {
    const float cx = static_cast<float>(x[k]), cy = static_cast<float>(y[k]);
    return label_box_on_picture(cx - tw, cy - th, cx + tw, cy + th) &&
           !on_map_label(cx - hw, cy - hh, cx + hw, cy + hh) && !on_section_line(cx - tw, cy - th, cx + tw, cy + th);
  };
  if (at >= n) return -1;
  for (std::size_t d = 0; d < n; ++d) {
    if (at >= d && clear(at - d)) return static_cast<long>(at - d);
    if (at + d < n && clear(at + d)) return static_cast<long>(at + d);
  }
  return -1;
}

// The label style of the next contour plot, the same for the tracer and the
// toolkit's line modes: the settings' contour label mode (0 whole numbers,
// 1 real numbers, any other value no labels), turned for one plot by
// "CNTFLT" (real numbers where the mode is 0) and "CNTINT" (whole numbers
// where it is 1).
struct ContourLabelStyle {
  bool integer = false;  // stroked whole numbers (PLTDIG)
  bool real = false;     // real numbers as text (DTEXT)
  bool on() const { return integer || real; }
};
ContourLabelStyle contour_label_style();

// A real-number contour label: automatic format into a 10-character field,
// cut at its significant length ("5640.00", "5.00E-02").
std::string contour_real_label(float v);

// A level value as a label: as many decimals as the interval needs, no
// trailing zeros ("38.63", "0.005", "-2.5").  The whole-number label of a
// level whose code was scaled up for a small range (-4 for -0.4) is no
// value, so such a level is labelled with this text instead.
std::string contour_level_text(double level, double interval);

// What one level's lines are labelled with: its label value in stroked
// digits, or a text.
struct LevelLabel {
  bool stroked = true;
  double value = 0;  // the stroked number
  std::string text;  // the text, when not stroked
};

// The labels of the toolkit's levels (values lvlval, label values lvllab of
// the level step, nclev of them) in the style in force: none when the style
// has no labels or `on` is false (NCLB).
std::vector<LevelLabel> toolkit_level_labels(const float* lvlval, const float* lvllab, int nclev,
                                             bool on);

// Where a label goes: its level, the text drawn, the lower left corner of
// the text and the text box (all in plot units).
struct LineLabel {
  double value;
  float x, y;                    // lower left corner of the text
  float x1, y1, x2, y2;          // box cut out of the line
  std::string text;              // as drawn: the stroked number or the text
};

// Draws the lines of every level (level k in styles[k], or the last style)
// on the kit's contour canvas; with labels (one per level, or none), cuts
// the gaps and draws the labels through the contour device (PLTDIG for a
// stroked number, DTEXT for a text) with text size `size`.  Answers the
// labels placed.
std::vector<LineLabel> draw_labelled_lines(const kit::ContourGrid& g,
                                           const std::vector<double>& levels,
                                           const std::vector<kit::LineStyle>& styles,
                                           const std::vector<LevelLabel>& labels, float size);

// What the last labelled plot used and placed: the grid with its node
// mapping, the levels and the labels (for checks of the picture).
struct LineLabelRecord {
  std::vector<float> grid;
  int nx = 0, ny = 0;
  kit::NodeMap map;
  std::vector<double> levels;
  std::vector<LineLabel> labels;
};
const LineLabelRecord& last_line_labels();

// The line-label switch of the kit's line modes: off for a plot whose
// command group said "NCLB".  The contour driver sets it before each plot.
void set_kit_line_labels(bool on);
bool kit_line_labels();

}  // namespace zv
