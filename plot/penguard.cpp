#include "plot/penguard.h"

#include "kit/kit.h"
#include "plot/plotdev.h"

namespace zv {

PenGuard::PenGuard(unsigned parts) : parts_(parts) {
  if (parts_ & Colour) colour_ = kit::current_colour();
  if (parts_ & SurfaceColour) surface_colour_ = plot::current_colour();
  if (parts_ & Width) width_ = kit::line_width();
  if (parts_ & (Style | SurfaceStyle)) style_ = kit::line_style();
}

PenGuard::~PenGuard() {
  if (parts_ & Colour) kit::set_colour_rgb(kit::red_of(colour_), kit::green_of(colour_), kit::blue_of(colour_));
  if (parts_ & SurfaceColour) plot::surface().colour_rgb(surface_colour_);
  if (parts_ & Width) kit::set_line_width(width_);
  if (parts_ & Style) kit::set_line_style(style_);
  if (parts_ & SurfaceStyle) plot::surface().drawing_style(style_);
}

}  // namespace zv
