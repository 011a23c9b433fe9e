#pragma once
// Labels on the contour lines of the toolkit's line modes: each line long
// enough gets its level value in stroked digits at the places the tracer
// puts its labels (one a third of the way along, a second at two thirds when
// that is apart from the first), with a gap cut into the line around the
// text.  A label that would overlap one placed earlier in the same plot, or
// come within one character's width of it, is left out and its line drawn
// whole.
#include <vector>

#include "kit/contour_engine.h"

namespace zv {

// Where a label goes: its value, the lower left corner of the text and the
// text box (all in plot units).
struct LineLabel {
  double value;
  float x, y;                    // lower left corner handed to PLTDIG
  float x1, y1, x2, y2;          // box cut out of the line
};

// Draws the lines of every level (level k in styles[k], or the last style)
// on the kit's contour canvas; with labels on, cuts the gaps and draws the
// labels through the contour device's PLTDIG with text size `size`.
// Answers the labels placed.
std::vector<LineLabel> draw_labelled_lines(const kit::ContourGrid& g,
                                           const std::vector<double>& levels,
                                           const std::vector<kit::LineStyle>& styles, bool labels,
                                           float size);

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
