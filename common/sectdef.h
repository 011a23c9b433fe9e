#pragma once
// SECTDEF: cross-section end points and the time-section point.
#include <cstdint>

namespace zv {

struct SectDefBlock {
  // cross-section ends (left, right) and the time-section point; longitudes
  // as the map window takes them (west positive)
  float XLAT1 = 99.9f, XLON1 = 99.9f, XLAT2 = 0, XLON2 = 0;
  float TLAT = 99.9f, TLON = 0;
  bool LXSET = false, LTSET = false;
  int ICRSST = 1;   // cross-section state: 1 none set up, above 1 set up
  int ITIMST = 1;   // time-section state, likewise
  std::int16_t IPT50 = 0;  // 50-point switch: 1 wide sections ("XWID"), 0 narrow ("XNRO")
  // the number of levels the section's list named before the levels the
  // open file lacks were left out: the cross section's grid thinning is
  // chosen from it, so a file without some of the listed levels is not
  // sampled more coarsely along the section than one with all of them
  int NLVLASK = 0;
};

inline SectDefBlock SECTDEF;

}  // namespace zv
