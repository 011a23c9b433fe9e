#pragma once
// GRIDNAV: navigation of the current grid and display window.
#include "common/text.h"

namespace zv {

struct GridNavBlock {
  int IMAX = 0, JMAX = 0;
  float GLONVT = 0;   // orientation longitude
  float GPOLEI = 0, GPOLEJ = 0;
  float GMESHL = 0;   // grid mesh length (km)
  float TRULAT = 0;
  Name4 IPJTYP;       // projection code "LTLN", "NLCC", "NPST", "MERC"
  int IPJCODE = 0;    // projection code held as an integer
  float ALAT11 = 0, ALON11 = 0;
  // Constant distance between rows in metres: the mesh of a latitude-longitude
  // grid (thinning included); 0 on the conformal projections, whose row
  // spacing varies with the map factor (their "DMAP" field holds it).
  float GRIDDY = 0;
  float GMESHKM = 0;  // mesh length in km: GRIDDY / 1000, else GMESHL
  float GDYMAP = 0;   // spacing in metres of a thinned "MERC" or "LTLN" grid
  float GLONVT0 = 0;  // orientation longitude as read from the file
  // display window in grid units
  float XWS = 0, XWE = 0, YWS = 0, YWE = 0;
  // display copies of the navigation and the stored area of the open file
  int NXGRD = 0, NYGRD = 0;
  float DLONVT = 0, DPOLEI = 0, DPOLEJ = 0, DMESHL = 0, DTRULAT = 0;
  int IDX1 = 1, IDX2 = 0, IDY1 = 1, IDY2 = 0;
};

inline GridNavBlock GRIDNAV;

// Sets GRIDDY and GMESHKM from the current projection and mesh length; the
// directory readers, the user grid and the thinning call it whenever they
// change GMESHL or the projection.
inline void set_row_spacing() {
  GridNavBlock& n = GRIDNAV;
  if (n.IPJTYP == "LTLN") {
    n.GRIDDY = n.GMESHL * 1000.0f;
    n.GMESHKM = n.GRIDDY / 1000.0f;
  } else {
    n.GRIDDY = 0.0f;
    n.GMESHKM = n.GMESHL;
  }
}

}  // namespace zv
