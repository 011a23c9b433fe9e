#pragma once
// Switches read by the grid navigation and the map conversions.
#include <cstdint>

namespace zv {

// 1: the polar stereographic navigation puts the pole at the coordinate origin.
inline int IPOLORG = 0;
// Section calculation in progress (navigation doubles / divides by ISBSKP).
inline bool CTCALC = false;
// Interpolation switches that flip Lambert longitudes.
inline bool LINTGRB = false;
inline bool LIPOLAT = false;
// Navigation debug lines in the run log.
inline bool LNAVDBG = false;
// First point of a coordinate-transform call (-1 first, 0 others).
inline int LFRSTPT = 0;
// WAFS kind of the open file (0 none).
inline int WAFSFLG = 0;
// Debug switch of the plot coordinate transforms (cleared by them on return).
inline bool LCTRDBG = false;

// GRDSUB: the thinning factor and the unthinned sub-area.
struct GrdSubBlock {
  int IXSQ = 1, IXEQ = 0, JYSQ = 1, JYEQ = 0;
  int ISBSKP = 1;  // power-of-two thinning factor
};
inline GrdSubBlock GRDSUB;

}  // namespace zv
