#pragma once
// CNTSET: contour interval and statistics of the grid being contoured.
namespace zv {

struct CntSetBlock {
  float CINT = 0;
  float AX = 0, AM = 0, AMEN = 0, SDEV = 0;
  int NSMTH = 0;    // smoothing half-width of traced contours (0 means 2)
  int CNUM = 50;    // largest number of contour levels (clamped to 50..200)
  // Label format code, set by the label-format words of a command line
  // (hundreds: SC/DM, tens: MOD, 1-9: #DGT) and consumed by the contour and
  // value plots, which reset it to 0 after use.
  int LBLOPT = 0;
};

inline CntSetBlock CNTSET;

}  // namespace zv
