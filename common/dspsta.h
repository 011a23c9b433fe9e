#pragma once
// DSPSTA: display mode flags and section geometry.
namespace zv {

struct DspStaBlock {
  bool LPLAN = true, LCROS = false, LTIME = false;
  bool LNEWMAP = true;  // rebuild the map background at the next map display
  int ISCTKND = 1;      // 2 cross section set up, 3 time section, 1 otherwise
  int IDSPTYP = 1;      // 1 plan, 2 lat-lon map, 3 plan cache, 4 cross, 5 time section
  bool LALLLV = false, LALLTM = false;  // "ALVL" / "ATIM" for the section set-ups
  char CULVNM[4] = {' ', ' ', ' ', ' '};  // user level list name ("XLVL")
  char CUTMNM[4] = {' ', ' ', ' ', ' '};  // user hour list name ("THRS")
};

inline DspStaBlock DSPSTA;

}  // namespace zv
