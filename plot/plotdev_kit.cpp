// The kit's graphics area as the plotting surface.
#include "kit/kit.h"
#include "plot/plotdev.h"

namespace zv::plot {

// Binds each surface operation to a kit call through lambdas that capture nothing, so the returned
// set can be copied and partly replaced freely.
PlotSurface kit_surface() {
  PlotSurface s;
  s.move_to = [](float x, float y) { kit::move_to(x, y); };
  s.line_to = [](float x, float y) { kit::line_to(x, y); };
  s.drawing_style = [](int style) { kit::set_line_style(style); };
  s.colour_rgb = [](int c) {
    kit::set_colour_rgb(kit::red_of(c), kit::green_of(c), kit::blue_of(c));
  };
  s.fill_style = [](int style) { kit::set_fill_style(style); };
  s.polygon = [](std::span<const float> x, std::span<const float> y) {
    kit::fill_polygon(x, y);
  };
  return s;
}

// Asks the kit, not the surface in use, so a style sent to an ExtentProbe never shows here; 0
// until the kit has started.
int drawing_style_in_force() { return kit::started() ? kit::line_style() : 0; }

}  // namespace zv::plot
