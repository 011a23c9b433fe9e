#pragma once
// CSTMAP: the custom-map switch and its centre, extent and tangent cone.
namespace zv {

struct CstMapBlock {
  bool LCSTMAP = false;
  float FLATCNT = 0, FLONCNT = 0, FLATDST = 0, FLATTANCONE = 0;
  char CPRJTYP[4] = {'N', 'P', 'S', 'T'};  // projection code of the user grid
  int IGRIDSEL = 5;         // projection selector: 0 "LTLN", 3 "NLCC", 5 "NPST"
  int NXCST = 50, NYCST = 50;  // custom grid columns and rows
  // The custom grid is set aside while a section is shown: sections are
  // drawn on the file's own grid, and plan view takes the custom grid back.
  bool LCSTASIDE = false;
};

// CSTCTR: centre latitude, centre longitude and extent, in thousandths.
inline int CSTCTR[3] = {0, 0, 0};

// Western longitude of the latitude-longitude user grid plus one degree, in
// thousandths (set with the grid).
inline int ICSTLON = 0;

inline CstMapBlock CSTMAP;

// Set when a latitude-longitude user grid has just been set up; the map
// driver applies its longitude shift for that grid once and clears it.
inline bool LCSTLTLN = false;

}  // namespace zv
