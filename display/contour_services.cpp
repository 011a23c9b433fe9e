#include "display/contour_services.h"

#include <cmath>
#include <span>
#include <string>
#include <string_view>

#include "common/hooks_data.h"
#include "common/scrprm.h"
#include "display/contour_device.h"
#include "display/prtval.h"
#include "kit/contour_engine.h"
#include "kit/kit.h"
#include "plot/map/ctrans.h"
#include "plot/map/mapcache.h"
#include "plot/plot.h"
#include "plot/penguard.h"
#include "plot/plotdev.h"

namespace zv {

namespace {

// The kit's contour engine drawing into the kit's graphics area (plot units
// are the area's user units).
class KitContourCanvas : public kit::ContourCanvas {
 public:
  void fill(int packed, const std::vector<double>& x, const std::vector<double>& y,
            const std::vector<int>& counts) override {
    colour(packed);
    std::size_t off = 0;
    for (int n : counts) {
      kit::fill_polygon(std::span<const double>(x.data() + off, static_cast<std::size_t>(n)),
                        std::span<const double>(y.data() + off, static_cast<std::size_t>(n)));
      off += static_cast<std::size_t>(n);
    }
  }
  void line(int packed, int style, const double* x, const double* y, int n) override {
    colour(packed);
    const PenGuard pattern(PenGuard::Style);
    kit::set_line_style(style);
    kit::polyline(std::span<const double>(x, static_cast<std::size_t>(n)),
                  std::span<const double>(y, static_cast<std::size_t>(n)));
  }
  void text(int packed, double x, double y, std::string_view s) override {
    colour(packed);
    kit::text(x, y, s);
  }
  double text_width(std::string_view s) const override {
    double x0, y0, x1, y1;
    kit::pixels_to_units(0, 0, x0, y0);
    kit::pixels_to_units(kit::text_width_pixels(s), 0, x1, y1);
    return std::fabs(x1 - x0);
  }
  double text_height() const override {
    double x0, y0, x1, y1;
    kit::pixels_to_units(0, 0, x0, y0);
    kit::pixels_to_units(0, kit::text_cell_height(), x1, y1);
    return std::fabs(y1 - y0);
  }

 private:
  static void colour(int packed) {
    kit::set_colour_rgb(kit::red_of(packed), kit::green_of(packed), kit::blue_of(packed));
  }
};

// While alive, the kit draws solid strokes.  Dashes cut by the plotting
// library and the stroked label characters go to the kit as solid strokes in
// the colour in force: the kit's own dash style, which the colour selection
// set from the contour line pattern, would cut them again into scattered dots.
class SolidStrokes {
 public:
  SolidStrokes() { plot::surface().drawing_style(0); }

 private:
  PenGuard pattern_{PenGuard::SurfaceStyle};
};

// A contour label is drawn with a thin solid pen, and the line it sits on
// goes on afterwards in its own colour and width: the label text selects the
// frame colour and would otherwise leave the rest of the line (and every
// later line) in that colour, and a wide contour pen ("LNW3") would blot the
// label's stroked characters.
class LabelPen {
 public:
  LabelPen() {
    if (wide_) kit::set_line_width(1);
  }

 private:
  SolidStrokes solid_;
  bool wide_ = kit::line_width() != 1;
  PenGuard pen_{PenGuard::SurfaceColour | (wide_ ? PenGuard::Width : 0u)};
};

KitContourCanvas& kit_canvas() {
  static KitContourCanvas c;
  return c;
}

}  // namespace

void install_contour_services() {
  ContourDevice& d = contour_device();
  d.ctrans = [](float* x, float* y, int& n, int nx, int ny) { CTRANS(x, y, n, nx, ny); };
  d.ctrans1 = [](float* x, float* y, int& n, int nx, int ny) { CTRANS1(x, y, n, nx, ny); };
  d.ginit = [] {
    DINIT();
    GINIT();
    HINIT();
  };
  d.gsline = [](int type) {
    int iret = 0;
    GSLINE(type, 1, 0, 2, iret);
  };
  d.plot = [](float x, float y, int pen) { PLOT(x, y, pen); };
  d.plotmp = [](float x, float y, int pen) { PLOT(x, y, pen); };
  d.to_pixel = [](float x, float y, float& px, float& py) {
    px = plot::user_to_pixel_x(x);
    py = plot::user_to_pixel_y(y);
  };
  d.dline = [](int n, const float* px, const float* py) {
    // The plotting library cuts the dashes itself (software dashing).
    int iret = 0;
    const SolidStrokes solid;
    DLINE(n, std::span<const float>(px, static_cast<std::size_t>(n)),
          std::span<const float>(py, static_cast<std::size_t>(n)), iret);
  };
  d.pltdig = [](float x, float y, float value, float size) {
    const LabelPen pen;
    PLTDIG(x, y, value, size, 0.0f);
  };
  d.dtext = [](float px, float py, std::string_view text) {
    std::string t(text);
    int iret = 0;
    const LabelPen pen;
    // In the colour in force, the colour its line was drawn in: a colour
    // word (CLR1) holds for the labels as for the lines, not the colour of
    // the picture's overlay number.
    DTEXT(1, px, py, t, static_cast<int>(t.size()), 0, 0, 0, iret);
  };
  d.text_width = [](std::string_view text) { return kit::text_width_pixels(text); };
  d.wtqdxln = [](int row, std::string_view text) {
    if (g_data_hooks.wtqdxln) g_data_hooks.wtqdxln(row, text);
  };
  d.twait = [] {
    if (g_data_hooks.twait) g_data_hooks.twait(-1);
  };
  d.setcolr = [](int n) { SETCOLR(static_cast<std::int16_t>(n)); };
  d.pendraw = [](float x, float y, int pen) { PENDRAW(x, y, pen); };
  d.window_height = [] { return SCRPRM.H > 0 ? SCRPRM.H : kit::area_height(); };
  d.redrawbg = [] { REDRAWBG(); };
  d.current_packed_colour = [] { return plot::current_colour(); };
  d.set_packed_colour = [](int packed) { plot::surface().colour_rgb(packed); };
  d.message_box = [](std::string_view text, std::string_view title) {
    kit::message_box(title, text, kit::MsgButtons::Ok, kit::MsgIcon::Stop);
  };
  kit::set_contour_canvas(&kit_canvas());
}

}  // namespace zv
