#pragma once
// Map window state beside the display blocks: the map centre (MAPCTR), the
// grid window of the map background (SUBAUX, IPLTWIN), the requested thinning
// (ITHIN), the map-background state of the display (background layer word,
// view kind, area flag, section marks and image switches), the
// background-replay switch and the first-clear switch of SETQCN.
// The one-shot map-list name is MAPRDST of common/dspopts.h.
#include <cstdint>

#include "common/text.h"

namespace zv {

// MAPCTR: centre latitude, longitude (west positive) and north-south extent
// in degrees of latitude (0: the whole grid).
struct MapCtrBlock {
  float FLAT = 0, FLON = 0, BLOWUP = 0;
};
inline MapCtrBlock MAPCTR;

// SUBAUX: truncated thinned upper-right corner of a custom map (else 0) and
// the grid window IXWST, IXEST, IYSTH, IYNTH (unthinned while the background
// is drawn, thinned after SUBSET).
struct SubAuxBlock {
  int IXUR = 0, IYUR = 0;
  int IXWST = 0, IXEST = 0, IYSTH = 0, IYNTH = 0;
};
inline SubAuxBlock SUBAUX;

// IPLTWIN: the window of the map overlays (south row, north row, west column,
// east column), set by the map drawing.
struct PltWinBlock {
  int IYSTH = 0, IYNTH = 0, IXWST = 0, IXEST = 0;
};
inline PltWinBlock IPLTWIN;

// DSPSET fields of the map window that the display block does not carry:
// the settings-initialised switch, the contour base and the requested
// thinning (0 automatic; one SUBSET only).
struct DspSetMapBlock {
  int INIT = 0;
  float CBASE = 0.0f;
  std::int16_t ITHIN = 0;
};
inline DspSetMapBlock DSPSETM;

// MAPWIN copies that the block itself does not hold: the three integers of
// DSPSET and the copy of ITHIN.
struct MapWinAuxBlock {
  int INIT = 0;
  std::int16_t ITHIN = 0;
};
inline MapWinAuxBlock MAPWINX;

// Map-background state of the display.
struct MapStaBlock {
  int IBGLYR = 0;        // background layer word: 1 outlines, 2 graticule, 3 section marks,
                         // 4 cross-section frame, 5 time-section frame
  int IVIEWKND = 1;      // view kind: 1 plan, 2 cross section, 3 time section
  bool LAREA = false;    // area flag: the next map drawing saves PLAN.BMP
  bool LXSIMG = false;   // cross-section image switch
  bool LTSIMG = false;   // time-section image switch
};
inline MapStaBlock MAPSTA;

// 1 while REDRAWBG replays the background (the cross-section set-up skips its
// screen clear then).
inline int IBGRPLY = 0;

// Suppresses the first screen clear of SETQCN (set by the shell, cleared when
// a message is shown).
inline bool LRUNSTA1 = false;

}  // namespace zv
