#pragma once
// The vector display: arrows, wind barbs or streamlines of a (u, v) pair,
// optionally over a filled or colour-gradient plot of the wind speed with the
// symbols coloured by speed class and a colour key.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zv {

// VECTOR: u and v are NX by NY, column index fastest; a component above
// 1.0E25 is missing, and bit 0 of each valid v marks a point of the southern
// hemisphere.  mask (one value per point, bit 0 set = inside) is applied while
// MSKSTAT is odd.  kind 'M' draws the display window of DSPSET over the map,
// 'X' and 'T' (sections) the whole grid.  The grids may be changed (rejected
// points, rescaled streamline vectors).  Returns the status (0).
int VECTOR(float* u, float* v, std::span<const std::int32_t> mask, int nx, int ny, char kind);

// ARROWX on window grids NXW by NYW: streamlines when the vector style is 2,
// else the statistics into CNTSET, the maximum speed into maxspeed, and the
// symbols.  status goes to the configuration readers.
void ARROWX(float* u, float* v, int nxw, int nyw, float& maxspeed, int& status);

// One arrow, centred on (ox, oy) in grid offsets, spanning speed/M grid
// intervals, with its head stroke (mirrored in the southern hemisphere):
// tail, head, stroke end.  Returns 3.
int arrow_polyline(float ox, float oy, float u, float v, float maxspeed, bool south, float* x,
                   float* y);
// One wind barb rooted at (ox, oy) (pennant 50, barb 10, half barb 5 in the
// grid's speed units), at most cap points.  Returns the point count.
int barb_polyline(float ox, float oy, float u, float v, bool south, float* x, float* y, int cap);

// Speed classes of the coloured displays (contour modes 4 and 5).
struct SpeedClasses {
  int mode = 0;                     // 4 fill, 5 gradient, 0 off
  std::vector<int> colours;         // n packed colours
  std::vector<float> bounds;        // n + 1 class bounds
  std::vector<std::string> labels;  // key labels
  std::vector<int> key_colours;     // colours of the key
  bool on() const { return mode != 0 && !colours.empty(); }
  // Packed colour of the class c with B(c) <= speed < B(c+1); -1 for none.
  int colour_of(float speed) const;
};

// The speed background of contour modes 4 and 5 (ICTRMODE): the speed grid
// (nx by ny, 9.9E31 where missing; clamped in place) filled or shaded from
// smin to smax as the scalar contour modes would, and the classes of the
// symbols' colours: in a fill (mode 4) the fill's bands and key labels (the
// last band open above), the symbols in a darker shade of their band's
// colour and the key in the fill's colours, in a gradient (mode 5) the range
// from smin to smax cut into equal parts.  cintrq: the requested interval.
// Returns classes that are off for other modes.
SpeedClasses speed_background(float* speed, int nx, int ny, float smin, float smax, float cintrq);
// The closing of a coloured display of a grid of nx by ny: the colour key
// right of the plot rectangle and of the data (while LCOLSCL is set), which
// is set again afterwards.
void speed_key(const SpeedClasses& c, int nx, int ny);

}  // namespace zv
