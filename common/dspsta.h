#pragma once
// DSPSTA: display mode flags and section geometry.
namespace zv {

struct DspStaBlock {
  bool LPLAN = true, LCROS = false, LTIME = false;
  bool LNEWMAP = true;  // rebuild the map background at the next map display
};

inline DspStaBlock DSPSTA;

}  // namespace zv
