#pragma once
// SECTDEF: cross-section end points and the time-section point.
#include <cstdint>

namespace zv {

struct SectDefBlock {
  float XLAT1 = 0, XLON1 = 0, XLAT2 = 0, XLON2 = 0;  // cross-section ends
  float TLAT = 0, TLON = 0;                          // time-section point
  bool LXSET = false, LTSET = false;
  int ICRSST = 1;   // cross-section state: 1 none set up, above 1 set up
  int ITIMST = 1;   // time-section state, likewise
  std::int16_t IPT50 = 0;  // 50-point switch: 1 wide sections ("XWID"), 0 narrow ("XNRO")
};

inline SectDefBlock SECTDEF;

}  // namespace zv
