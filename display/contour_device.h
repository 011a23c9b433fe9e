#pragma once
// The drawing services the contour routines use, as one replaceable table.
//
// The contour routines draw through the plotting library (pen moves in plot
// units, dashed pixel runs, stroked digits, device texts), convert grid
// positions with CTRANS and write message rows.  Those services live in the
// plotting and text-row layers; this table is how the contour code reaches
// them.  The defaults work without a window: CTRANS maps the grid linearly
// onto the unit square and every drawing call is dropped.  The plotting
// layer (or a test) installs the real ones with contour_device().
#include <functional>
#include <string>
#include <string_view>

namespace zv {

struct ContourDevice {
  // CTRANS / CTRANS1: n points given as 0-based grid offsets from the
  // display window's first column and row become plot units, in place.
  // n may be reduced.
  std::function<void(float* x, float* y, int& n, int nx, int ny)> ctrans;
  std::function<void(float* x, float* y, int& n, int nx, int ny)> ctrans1;
  // Graphics layer start-up before a contour plot (DINIT, GINIT, HINIT).
  std::function<void()> ginit;
  // GSLINE: line type for the following lines.
  std::function<void(int type)> gsline;
  // PLOT: pen 3 move, 2 draw, in plot units.
  std::function<void(float x, float y, int pen)> plot;
  // PLOTMP: the same, also written to the section cache.
  std::function<void(float x, float y, int pen)> plotmp;
  // Plot units to pixels.
  std::function<void(float x, float y, float& px, float& py)> to_pixel;
  // DLINE: dashed polyline of n pixel points in the current line type.
  std::function<void(int n, const float* px, const float* py)> dline;
  // PLTDIG: stroked integer label at a plot position.
  std::function<void(float x, float y, float value, float size)> pltdig;
  // DTEXT: text at a pixel position (rotation 0).
  std::function<void(float px, float py, std::string_view text)> dtext;
  // Width in pixels of a text written by dtext.
  std::function<int(std::string_view text)> text_width;
  // WTQDXLN / BLQDXLN: write or blank a numbered text row.
  std::function<void(int row, std::string_view text)> wtqdxln;
  std::function<void(int row)> blqdxln;
  // TWAIT(-1): wait for the user.
  std::function<void()> twait;
  // SETCOLR(n): select plotting colour n (honours ICURCLR).
  std::function<void(int n)> setcolr;
  // PENDRAW(x, y, pen) in window pixels.
  std::function<void(float x, float y, int pen)> pendraw;
  // Window height in pixels (SCRPRM).
  std::function<int()> window_height;
  // REDRAWBG: redraw the map background over a fill.
  std::function<void()> redrawbg;
  // Packed colour (r + 256 g + 65536 b) of the current colour slot.
  std::function<int()> current_packed_colour;
  // Selects a packed colour (r + 256 g + 65536 b) for the following lines.
  std::function<void(int packed)> set_packed_colour;
  // Message box (text, title).
  std::function<void(std::string_view text, std::string_view title)> message_box;
};

// The table in use.  reset_contour_device() puts the defaults back.
ContourDevice& contour_device();
void reset_contour_device();

}  // namespace zv
