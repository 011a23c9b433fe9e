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
  // Section geometry: (1, 2) grid column and row of the left end, (3, 4) of
  // the last section point, (5) the section length in display mesh lengths
  // (-9999 when no section), (6 to 9) grid positions 2 degrees of longitude
  // east and west of the time-section point.
  float XSGEOM[9] = {0, 0, 0, 0, -9999.0f, 0, 0, 0, 0};
  bool LXSDEF = false, LTSDEF = false;  // a cross / time section is defined
  bool LSECCLR = false;   // a new section is being set up
  bool LXSRESET = false;  // the section definition was reset
  bool LPLANRQ = false;   // plan view requested by a section reset
  bool CTCALC = false;    // section positions being computed
  int ISECPH = 1;         // section phase: 1 plan area, 2 cross, 3 time section
};

inline DspStaBlock DSPSTA;

}  // namespace zv
