#pragma once
// Connects the contour routines to the plotting library, the map window and
// the kit: the drawing table of contour_device.h and the canvas of the kit's
// contour engine.  Called once at start-up (after the kit is started); tests
// that want no drawing use reset_contour_device() instead.
namespace zv {

void install_contour_services();

}  // namespace zv
