#pragma once
// The one guard of the pen: colour, width and line pattern.
//
// A drawing that sets the pen for itself (a solid line over dashed
// contours, a thin pen for a label, a diagram's own colours) keeps what it
// changes with a PenGuard made before the change; the guard's end puts it
// back on every way out, so the next drawing finds the pen it would have
// found without it.  A guard keeps only the parts its drawing changes.
namespace zv {

class PenGuard {
 public:
  // What a guard keeps, and why each is kept.  They are put back in this
  // order.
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
  };

  explicit PenGuard(unsigned parts);
  ~PenGuard();
  PenGuard(const PenGuard&) = delete;
  PenGuard& operator=(const PenGuard&) = delete;

 private:
  unsigned parts_;
  int colour_ = 0, surface_colour_ = 0, width_ = 1, style_ = 0;
};

}  // namespace zv
