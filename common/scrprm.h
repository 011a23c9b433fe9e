#pragma once
// SCRPRM and TXTSIZ: pixel size and text metrics of the graphics window
// measured last (SETGRAPHICSPARMS).  Field numbers of the old layout are
// given beside each member.
namespace zv {

struct ScrPrmBlock {
  int W = 0;          // 1  width in pixels
  int H = 0;          // 2  height in pixels
  int NCOLORS = 0;    // 3  screen colours reported by the kit
  float PXW = 0;      // 4  1/W
  float PXH = 0;      // 5  1/H
  float TLH = 0;      // 6  CH/H, text-line height in window units
  float TCW = 0;      // 7  (CW+2)/W, text-cell width
  float TLH2 = 0;     // 8  CH/H (second copy)
  float CWW = 0;      // 9  CW/W
  float NR = 0;       // 10 number of text lines
  float NC = 0;       // 11 number of text columns
  float NRH = 0;      // 12 NR*CH/H
  float NCW = 0;      // 13 NC*CW/W
  float ASPECT = 0;   // 14 W/H
  int ICW = 0;        // 15 CW
  int ICH = 0;        // 16 CH; BLQDXLN keeps the current text row here
  int NCOLS = 0;      // 17 W/CW
  int NROWS = 0;      // 18 H/CH
  int ICH2 = 0;       // 19 CH
};
inline ScrPrmBlock SCRPRM;

struct TxtSizBlock {
  float TXTSZ = 0;  // 0.5*CH/H
  int ICW = 0;      // CW
};
inline TxtSizBlock TXTSIZ;

}  // namespace zv
