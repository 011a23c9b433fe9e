#pragma once
// CFGFIL: contour colouring mode and up to 500 fill colours.
namespace zv {

struct CfgFilBlock {
  static constexpr int MAXFILL = 500;
  int ICNTMODE = 0;
  int NFILCOL = 0;
  int IFILCOL[MAXFILL] = {};
};

inline CfgFilBlock CFGFIL;

}  // namespace zv
