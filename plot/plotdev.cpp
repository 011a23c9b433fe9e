// The drawing surface of the pen primitive and the hardware layer.
#include "plot/plotdev.h"

#include <algorithm>

#include "common/scrprm.h"

namespace zv::plot {

PlotSurface kit_surface();  // plotdev_kit.cpp

namespace {
int g_colour = 0;  // the colour in force (packed), as last selected

// Every colour selection also notes the colour in force.
PlotSurface tracked(PlotSurface s) {
  auto inner = s.colour_rgb;
  s.colour_rgb = [inner](int c) {
    g_colour = c;
    inner(c);
  };
  return s;
}

PlotSurface& current() {
  static PlotSurface s = tracked(kit_surface());
  return s;
}
}  // namespace

int current_colour() { return g_colour; }

PlotSurface& surface() { return current(); }

// Only the tests call it: the tests draw into a surface of their own with it.
void set_surface(const PlotSurface& s) {
  PlotSurface k = kit_surface();
  PlotSurface& c = current();
  c.move_to = s.move_to ? s.move_to : k.move_to;
  c.line_to = s.line_to ? s.line_to : k.line_to;
  c.drawing_style = s.drawing_style ? s.drawing_style : k.drawing_style;
  c.colour_rgb = s.colour_rgb ? s.colour_rgb : k.colour_rgb;
  c = tracked(c);
  c.fill_style = s.fill_style ? s.fill_style : k.fill_style;
  c.polygon = s.polygon ? s.polygon : k.polygon;
}

// Only the tests call it: test reset: the tests draw on the kit's surface again with it.
void reset_surface() { current() = tracked(kit_surface()); }

ExtentProbe::ExtentProbe() : saved_(current()), colour_(g_colour) {
  PlotSurface probe;
  probe.move_to = [this](float x, float y) {
    px_ = x;
    py_ = y;
    pen_ = true;
  };
  probe.line_to = [this](float x, float y) {
    if (pen_) add(px_, py_);
    add(x, y);
    px_ = x;
    py_ = y;
    pen_ = true;
  };
  probe.drawing_style = [](int) {};
  probe.colour_rgb = [](int) {};
  probe.fill_style = [](int) {};
  probe.polygon = [this](std::span<const float> x, std::span<const float> y) {
    for (std::size_t k = 0; k < x.size() && k < y.size(); ++k) add(x[k], y[k]);
  };
  current() = probe;
}

ExtentProbe::~ExtentProbe() {
  current() = saved_;
  g_colour = colour_;
}

void ExtentProbe::add(float x, float y) {
  if (empty()) {
    x0_ = x1_ = x;
    y0_ = y1_ = y;
    return;
  }
  x0_ = std::min(x0_, x);
  x1_ = std::max(x1_, x);
  y0_ = std::min(y0_, y);
  y1_ = std::max(y1_, y);
}

// Plot units run from 0 to 1 over the W by H pixels of the graphics area.
float pixel_to_user_x(float px) { return px * SCRPRM.PXW; }
float pixel_to_user_y(float py) { return py * SCRPRM.PXH; }
float user_to_pixel_x(float ux) { return ux * static_cast<float>(SCRPRM.W); }
float user_to_pixel_y(float uy) { return uy * static_cast<float>(SCRPRM.H); }

}  // namespace zv::plot
