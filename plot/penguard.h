#pragma once
// The one guard of the pen: colour, width and line pattern.
//
// A drawing that sets the pen for itself (a solid line over dashed
// contours, a thin pen for a label, a diagram's own colours) keeps what it
// changes with a PenGuard made before the change; the guard's end puts it
// back on every way out, so the next drawing finds the pen it would have
// found without it.  A guard keeps only the parts its drawing changes.
#include <array>

#include "common/devsta.h"

namespace zv {

// The plotting library's line type and dashing with the dash pattern and
// the position in it, as held in a device state block.
struct DeviceDashes {
  int ltype = 1, lthw = 0, nseg = 0, iseg = 1;
  std::array<float, 8> dseg{};
  bool lpendn = true, ldot = false;
  float drem = 0;
  static DeviceDashes of(const DevStaBlock& d);
  // Into DEVSTA.
  void put_back() const;
};

class PenGuard {
 public:
  // What a guard keeps, and why each is kept.  They are put back in this
  // order: the colour slot, the colours, the width, the device line, the
  // patterns.
  enum Part : unsigned {
    // The kit pen's colour (the colour actually drawn with), put back in
    // the kit: for drawings that choose their colours in the kit itself
    // (the sounding diagrams' lines).
    Colour = 1u << 0,
    // The colour in force on the plotting surface (plot::current_colour),
    // put back through the surface, so that the colour the plotting
    // library reads back and the kit's agree again: for drawings that
    // select colours through the surface (a contour label's frame colour).
    SurfaceColour = 1u << 1,
    // The kit pen's width in pixels: a trace or a label drawn with its own
    // width leaves the width of the contours ("LNW3") or the map.
    Width = 1u << 2,
    // The kit pen's line pattern (0 solid), put back in the kit: a line
    // drawn solid or in its own pattern leaves the pattern the contours or
    // the map set.
    Style = 1u << 3,
    // The same pattern put back through the plotting surface, for drawings
    // whose strokes go through the surface.
    SurfaceStyle = 1u << 4,
    // The pending colour slot (COLTAB.ICURCLR), which the next contour
    // colour selection takes once: a drawing that picks its colours for
    // itself (the fronts' blue, red and purple) leaves the pending slot
    // the display before it set.
    ColourSlot = 1u << 5,
    // The plotting library's device line (DEVSTA's line type, hardware or
    // software dashing and the dash pattern with its position): a drawing
    // that needs solid strokes whatever line came before it (a symbol, a
    // barb, a stroked character) gives the dashes back exactly where they
    // stood.
    DeviceLine = 1u << 6,
  };

  explicit PenGuard(unsigned parts);
  ~PenGuard();
  PenGuard(const PenGuard&) = delete;
  PenGuard& operator=(const PenGuard&) = delete;

 private:
  unsigned parts_;
  int colour_ = 0, surface_colour_ = 0, width_ = 1, style_ = 0, slot_ = 0;
  DeviceDashes line_;
};

}  // namespace zv
