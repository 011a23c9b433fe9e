#pragma once
// The window of at most 8 by 8 grid points around a point, in which the
// point commands fetch their fields.  One guard object saves every global the
// window changes when it is made and puts each back when it goes out of
// scope, whatever path the command leaves by; nothing restores by hand.
#include <cstdint>

#include "common/gridhdr.h"
#include "common/gridnav.h"
#include "common/gridnavvalue.h"
#include "common/mapwin.h"
#include "common/navflags.h"
#include "common/text.h"
#include "data/selection.h"
#include "sounding/variant.h"

namespace zv {

// Grid-relative components (u, v) at west-positive longitude lonw turned,
// in place, to earth-relative ones by the map's turn from north there
// (map_north_offset): u = u cos a + v sin a, v = v cos a - u sin a.
void wind_to_earth(float lonw, float& u, float& v);

class PointWindow {
 public:
  // Saves SUBWIN, DSPSET, the window and size of GRIDHDR (IXS, IXE, JYS,
  // JYE, NX, NY), LEVEL (the per-level fetches of a column set it), the
  // thinned sub-area, and of the navigation the file's mesh, pole and size
  // and the display mesh (the words form changes).
  PointWindow();
  // Puts every saved value back (the frame counter of DSPSET through
  // frame_return_to); then ICRSST and ITIMST of SECTDEF are 1.
  ~PointWindow();
  PointWindow(const PointWindow&) = delete;
  PointWindow& operator=(const PointWindow&) = delete;

  // Narrows the grid to the block from I-3 to I+4 and J-3 to J+4 around the
  // point (lat north +, lon west +), cut to the display window, and finds the
  // point's fractional position in it.  With a custom map the grid is not
  // narrowed: the point is placed on the custom grid as it is.  Answers 0;
  // POINT_NO_WINDOW when the block has fewer than two columns or rows;
  // POINT_OFF_GRID when the point lies outside the block.  The run-log
  // lines carry the variant's routine name.
  int form(const PointVariant& v, float lat, float lon);

  // Fractional position of the point in the window, 1 at the first column / row.
  float x() const { return x_; }
  float y() const { return y_; }

 private:
  SubWinBlock subwin_;
  DspSetBlock dspset_;
  int ixs_, ixe_, jys_, jye_, nx_, ny_;
  SelectionGuard level_{SelectionGuard::Level};
  GrdSubBlock grdsub_;
  FileNav nav_;
  float dmeshl_;
  float x_ = 0.0f, y_ = 0.0f;
};

}  // namespace zv
