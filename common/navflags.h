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

// GRDSUB: the thinning factor and the unthinned sub-area.  On a grid whose
// columns go round the earth the sub-area may run on past the last stored
// column: its columns there are the first ones again, a turn (NTURN
// columns) later, so a window across the grid's seam is one stretch of
// columns like any other.  XNEAR is the unthinned column the places of the
// window are taken nearest on such a grid (within half a turn of it).
struct GrdSubBlock {
  int IXSQ = 1, IXEQ = 0, JYSQ = 1, JYEQ = 0;
  int ISBSKP = 1;   // power-of-two thinning factor
  int NTURN = 0;    // columns of one turn of the earth; 0: no column past the last
  float XNEAR = 0;  // column the window's places are brought near (NTURN > 0)
};
inline GrdSubBlock GRDSUB;

// The first column (or row) at or after lo that a grid thinned by step
// keeps (1, 1 + step, 1 + 2 step, ...).
inline int first_on_step(int lo, int step) { return lo <= 1 ? 1 : 1 + ((lo - 1 + step - 1) / step) * step; }

// The stored column (1 = the stored area's first) that column c of a window
// stands for, on a stored area of `stored` columns: past the last, the one
// a turn of NTURN columns before; 0 when there is none.
inline int stored_column(int c, int stored, int nturn) {
  if (c >= 1 && c <= stored) return c;
  if (nturn < 1 || nturn > stored || c < 1) return 0;
  const int k = (c - 1) % nturn + 1;
  return k <= stored ? k : 0;
}

}  // namespace zv
