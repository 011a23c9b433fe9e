#pragma once
// Grid values and extremum marks (PRTVAL) and the stroked digits and
// letters they are drawn with (PLTDIG/PLOTDG, PLTMXN/PLOTXN).  All strokes go
// through the contour device's pen (PENDRAW in pixels, and PLOTMP for the
// section cache on section displays), so they reach the screen, printouts
// and recorded pages alike.
#include <string_view>
#include <vector>

#include "common/sectaxis.h"

namespace zv {

// Values at the grid points ("DAT" words), boxes ("BOX" words) and H/L/X/N
// marks of maxima and minima (marker words).  size: text size in plot units
// (negative: box words, see the box scale); xoff, yoff: offset of the text
// from its point in grid steps.  The fourth argument is not used.  axis:
// what a section array holds (a row of longitudes or latitudes is labelled
// as the map labels them), empty for any other grid.
void PRTVAL(const float* grid, int nx, int ny, float unused, float size, float xoff, float yoff,
            std::string_view dspword, std::string_view mrkword, const SectionAxis& axis = {});

// The step of a section's position or hour lines (the latitudes,
// longitudes or hours of the section array contoured): the one its labels
// under the frame are placed by, so that every label stands on its line.
// Notes where the lines stand for the contour labels drawn over them.  In
// a time section the hour lines stand on columns: `hour_columns`, when
// given, receives those columns (0-based) and `on_columns` says the lines
// are to be drawn there rather than contoured.
float section_line_step(const float* grid, int nx, int ny, std::vector<double>* hour_columns = nullptr,
                        bool* on_columns = nullptr);

// Signed integer (nearest whole number of value) with its lower left corner
// at (x, y) in plot units; the sign mode is the grid-value sign switch.
void PLTDIG(float x, float y, float value, float size, float unused);
// The strokes behind PLTDIG; signmode 0: "-" before negatives, 1: "+"
// before positives (and "-" before negatives).
void PLOTDG(float x, float y, float value, float size, int signmode);
// One of the letters H, L, X, N at (x, y) in plot units.
void PLTMXN(float x, float y, float size, char letter, int count);
void PLOTXN(float x, float y, float size, char letter, int count);

// Pixel geometry of the stroked characters for a size in plot units and a
// window of w by h pixels: advance, glyph width and glyph half height.
struct StrokeGeometry {
  int advance = 0, cw = 0, ch = 0;
};
StrokeGeometry stroke_geometry(float size, int w, int h);

}  // namespace zv
