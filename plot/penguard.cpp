/*
 * Copies the pen parts named in a bit mask when a guard is made and writes those same parts back
 * when it is destroyed, so nested guards unwind innermost first.
 */
#include "plot/penguard.h"

#include "common/coltab.h"
#include "common/devsta.h"
#include "kit/kit.h"
#include "plot/plotdev.h"

namespace zv {

DeviceDashes DeviceDashes::of(const DevStaBlock& d) {
  // Matched by position to the members of DeviceDashes, so this order must follow their
  // declaration.
  return {d.LTYPE, d.LTHW, d.NSEG, d.ISEG, d.DSEG, d.LPENDN, d.LDOT, d.DREM};
}

void DeviceDashes::put_back() const {
  DevStaBlock& d = DEVSTA;
  d.LTYPE = ltype;
  d.LTHW = lthw;
  d.DSEG = dseg;
  d.NSEG = nseg;
  d.ISEG = iseg;
  d.LPENDN = lpendn;
  d.DREM = drem;
  d.LDOT = ldot;
}

PenGuard::PenGuard(unsigned parts) : parts_(parts) {
  if (parts_ & Colour) colour_ = kit::current_colour();
  if (parts_ & SurfaceColour) surface_colour_ = plot::current_colour();
  if (parts_ & Width) width_ = kit::line_width();
  // Both pattern parts share one saved value, read from the kit; they differ only in the route by
  // which it goes back.
  if (parts_ & (Style | SurfaceStyle)) style_ = kit::line_style();
  if (parts_ & ColourSlot) slot_ = COLTAB.ICURCLR;
  if (parts_ & DeviceLine) line_ = DeviceDashes::of(DEVSTA);
}

PenGuard::~PenGuard() {
  // Stored directly, since selecting through SETCOLR could use up the pending slot and zero it.
  if (parts_ & ColourSlot) COLTAB.ICURCLR = slot_;
  if (parts_ & Colour) kit::set_colour_rgb(kit::red_of(colour_), kit::green_of(colour_), kit::blue_of(colour_));
  if (parts_ & SurfaceColour) plot::surface().colour_rgb(surface_colour_);
  if (parts_ & Width) kit::set_line_width(width_);
  if (parts_ & DeviceLine) line_.put_back();
  if (parts_ & Style) kit::set_line_style(style_);
  if (parts_ & SurfaceStyle) plot::surface().drawing_style(style_);
}

}  // namespace zv
