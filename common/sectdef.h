#pragma once
// SECTDEF: cross-section end points and the time-section point.
namespace zv {

struct SectDefBlock {
  float XLAT1 = 0, XLON1 = 0, XLAT2 = 0, XLON2 = 0;  // cross-section ends
  float TLAT = 0, TLON = 0;                          // time-section point
  bool LXSET = false, LTSET = false;
};

inline SectDefBlock SECTDEF;

}  // namespace zv
