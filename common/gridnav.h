#pragma once
// GRIDNAV: navigation of the current grid and display window.
namespace zv {

struct GridNavBlock {
  int IMAX = 0, JMAX = 0;
  float GLONVT = 0;   // orientation longitude
  float GPOLEI = 0, GPOLEJ = 0;
  float GMESHL = 0;   // grid mesh length (km)
  float TRULAT = 0;
  int IPJTYP = 0;     // projection type
  int IPJCODE = 0;    // projection code held as an integer
  float ALAT11 = 0, ALON11 = 0;
  float GMESHM = 0;   // mesh in metres of a latitude-longitude grid
  // display window in grid units
  float XWS = 0, XWE = 0, YWS = 0, YWE = 0;
};

inline GridNavBlock GRIDNAV;

}  // namespace zv
