#pragma once
// The hodograph: the wind of a point sounding drawn as the polyline of the
// tips of its wind vectors (a wind from the west lies right of the centre,
// one from the south above it), with speed rings, axes and ring labels, the
// trace coloured by height band with band labels, and marks for the mean
// winds and storm motions.
//
// Pixels here are those of the current graphics area (x right, y up, (0, 0)
// its lower-left corner); the area's user units run from 0 to 1.  Speeds are
// knots, directions meteorological degrees (where the wind blows from).
#include <span>
#include <string>

namespace zv {

// HodographFrame: ten integers.  ICENTX/ICENTY the pixel of zero wind
// (written by DRAW_HODO); IXLEFT, IYBOT, IXRIGHT, IYTOP the hodograph area
// (set by the HODO command); IOFFU/IOFFV shifts of the centre in speed
// units (right, down; always 0); ISPAN the speed that the frame's width
// represents and ISTEP the speed between rings (written by DRAW_HODO).
struct HodographFrameBlock {
  int ICENTX = 0, ICENTY = 0;
  int IXLEFT = 0, IYBOT = 0, IXRIGHT = 0, IYTOP = 0;
  int IOFFU = 0, IOFFV = 0;
  int ISPAN = 50, ISTEP = 10;
};
inline HodographFrameBlock HodographFrame;

// The pixel of the whole window at the frame area's lower-left corner, set
// by HODO_FRAME: the text box beside the frame is placed in pixels of the
// whole window.
struct HodoFrameOrigin {
  int x = 0, y = 0;
};
inline HodoFrameOrigin HodographOrigin;

// HODSTRM: the mean wind and the two storm motions of the last hodograph,
// -9999 when there was no wind to average.  The storm-motion directions are
// kept before they are brought back into 0..360 (up to 390).
struct HodStrmBlock {
  float MEANDIR = -9999.0f, MEANSPD = -9999.0f;
  float DIR1585 = -9999.0f, SPD1585 = -9999.0f;
  float DIR3075 = -9999.0f, SPD3075 = -9999.0f;
};
inline HodStrmBlock HODSTRM;

// A speed of -9999 m/s in knots: the missing speed of an observed sounding.
constexpr float kHodoMissingSpeed = -19423.06f;

// Marker numbers of the six marks (the text box uses the same).
constexpr int kMarkMeanWind = 40, kMark3075 = 28, kMark1585 = 27, kMarkRightMover = 31,
              kMarkLeftMover = 32, kMarkCorfidi = 39;

// Speed span INT(2 x scale) and ring step (10 above 50 knots, else 5).
void hodo_span_step(float scale_speed, int& span, int& step);

// Height band 1..5: up to 3000 m, 6000, 9000, 12000, above; its label.
int hodo_band(float height);
const char* hodo_band_label(int band);

// The ring scale: automatic (mode 1) the strongest of the speeds (at least
// 0), else the manual value taken in knots.
float hodo_scale_speed(int mode, int manual, std::span<const float> speeds);

// Means of the kept levels: the mean of all levels weighted by their
// position (1, 2, ...), and the 0-6 km mean wind above the ground (the
// first level) over height, the wind linear in height between the levels.
// A level with a direction outside 0..360 or a speed outside 0..250 takes
// no part (in the first, nor its weight).  -9999 for a mean without any
// level.
struct HodoMeans {
  float dir = -9999.0f, spd = -9999.0f;    // all kept levels
  float dir6 = -9999.0f, spd6 = -9999.0f;  // 0 to 6 km
};
HodoMeans hodo_means(std::span<const float> heights, std::span<const float> dirs,
                     std::span<const float> speeds);

// Pixel of the tip of a wind (direction, speed) in the frame.
void HODO_TO_PIX(float dir, float spd, int& ix, int& iy);

// Draws the hodograph of n levels into the current graphics area: rings,
// axes and ring labels, the trace, and the marks of the mean wind, the
// 30/75 and 15/85 motions and the three given (direction, speed) pairs
// (right mover, left mover, Corfidi vector; a pair with a missing value is
// not marked).  Writes ICENTX, ICENTY, ISPAN, ISTEP and HODSTRM.  The trace
// flag is off while it draws and given back on return.
void DRAW_HODO(std::span<const float> heights, std::span<const float> dirs, std::span<const float> speeds,
               int n, float rm_dir, float rm_spd, float lm_dir, float lm_spd, float cv_dir, float cv_spd,
               float scale_speed);

// The trace of the kept levels, coloured by height band, with band labels.
void TRACE_HODO(std::span<const float> heights, std::span<const float> dirs, std::span<const float> speeds,
                int n);

// The HODO command's frame: the corners of the graphics area less a margin
// (50 pixels when its top is above 530, else 10; the right edge then lies
// top - bottom pixels from the window's left), the window cleared in the
// hodograph background, the border outlined, the frame made the graphics
// area with units 0..1, and the frame's corners stored in pixels of it.
void HODO_FRAME();
int hodo_margin(int top);
// Pixels right of the frame where the text box starts: 70 when the frame's
// top is above 900, 45 above 500, else 20.
int hodo_box_offset(int top);

}  // namespace zv
