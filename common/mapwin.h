#pragma once
// Map window blocks: the display window in grid units (SUBWIN), its grid
// column/row bounds (DSPSET), the unthinned copies with the selection window
// (MAPWIN) and the window of the map selection dialogs (MAPSEL).
#include <cstdint>

namespace zv {

struct SubWinBlock {
  float XLLFT = 9.9e31f, YLLFT = 9.9e31f, XURHT = 9.9e31f, YURHT = 9.9e31f;
};
inline SubWinBlock SUBWIN;

struct DspSetBlock {
  std::int16_t IXWST = 0, IXEST = 0, IYSTH = 0, IYNTH = 0;
  int NDSPCNT = 0;          // display count of the current picture (first word)
  float CINTRQ = 0.0f;      // requested contour interval (0: chosen by the display)
  std::int16_t IVSTYL = 0;  // vector style: 0 arrows, 1 barbs, 2 streamlines
  std::int16_t IFRAME = 0;  // frame counter of the current picture
};
inline DspSetBlock DSPSET;

struct MapWinBlock {
  // unthinned copy of the display window
  float XLLFT = 9.9e31f, YLLFT = 9.9e31f, XURHT = 9.9e31f, YURHT = 9.9e31f;
  std::int16_t IXWST = 0, IXEST = 0, IYSTH = 0, IYNTH = 0;
  // selection window: left, bottom, right, top, column and row offsets
  float SELL = 9.9e31f, SELB = 9.9e31f, SELR = 9.9e31f, SELT = 9.9e31f;
  int ISELCOL = 0, ISELROW = 0;
};
inline MapWinBlock MAPWIN;

struct MapSelBlock {
  float RWIN[4] = {9.9e31f, 9.9e31f, 9.9e31f, 9.9e31f};  // left, bottom, right, top
  std::int16_t IWIN[4] = {0, 0, 0, 0};  // (2) row offset, (3) column offset
};
inline MapSelBlock MAPSEL;

}  // namespace zv
