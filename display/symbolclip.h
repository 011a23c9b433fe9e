#pragma once
// Symbols (wind arrows, barbs, streamlines and their heads) cut at a box of
// the grid before they are drawn, as contours are: a barb rooted at the
// frame of a section, or a streamline leaving the grid, would otherwise be
// drawn over the level and position labels, or over the colour key beside
// the map.
#include <functional>
#include <vector>

namespace zv {

// A box in 0-based grid offsets (the offsets CTRANS takes).
struct GridBox {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The part of the segment (ax, ay)-(bx, by) inside the box, as the
// fractions t0 <= t1 of its length (Liang-Barsky); false when none of it is.
// (Also the gaps a contour leaves for its labels.)
bool clip_segment_to_box(float ax, float ay, float bx, float by, const GridBox& box, float& t0, float& t1);

// Draws the polyline of n points (grid offsets) through the contour device,
// cut at the box: each piece inside starts with a pen move.  before(k) runs
// before the piece of segment k (points k - 1 to k) is drawn, for a colour
// that changes along the line.
void plot_clipped(const float* x, const float* y, int n, const GridBox& box, int nx, int ny,
                  const std::function<void(int k)>& before = {});
// The same with the parts inside any of the holes left out.
void plot_clipped(const float* x, const float* y, int n, const GridBox& box, const std::vector<GridBox>& holes,
                  int nx, int ny, const std::function<void(int k)>& before = {});

// The frame of the section (kind 'X' cross, 'T' time) in the grid a
// section display was handed (nx columns, ny rows): the columns of the section's points, centred in the
// rows as the sampling puts them, and the level rows above the bottom label
// row.  Answers false outside a section or when the points are not known.
bool section_frame(char kind, int nx, int ny, GridBox& box);

// The position or hour labels under a section's frame, as they are drawn
// (plot units, 0 to 1 across and up the window): the symbols of the lowest
// level are cut where they would cover them.  Drawing the first row of
// labels under a frame whose foot stands at foot starts a new set.
struct PlotRect {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
void section_labels_start(float foot);
void section_labels_add(const PlotRect& r);

// The numbers beside a section's frame (its levels), as they are drawn in
// a window of width by height pixels: the symbols of the first position or
// hour reach left of the frame up to them.  The section's set-up starts a
// new set before it draws its frame.
void section_side_labels_start();
void section_side_labels_add(const PlotRect& r, int width, int height);

// Where a section's wind symbols are drawn: the frame, widened so that a
// symbol rooted on the frame's edge shows, but not over the labels around
// it: half a column to the right; to the left a whole column (a barb's
// length with its feathers) but no nearer than two pixels to the numbers
// beside the frame (no more than 16 pixels when they are not known for the
// window drawn in); half a row below the frame when its position
// labels are known, the symbols then cut out of each label (holes); above
// it half a row, but within the band of the text rows at the top of the
// window only right of the title text.  Up to two boxes that do not overlap
// (the second the room right of the title text); false where
// section_frame is.
struct SymbolArea {
  GridBox box[2];
  int count = 0;
  std::vector<GridBox> holes;
};
bool section_symbol_area(char kind, int nx, int ny, SymbolArea& area);

}  // namespace zv
