#pragma once
// CFGFIL: contour colouring mode and configuration name, the fill style of
// settings line 17, the working gradient colours copied from settings lines
// 19-22 at every load, and up to 500 default fill colours with their count.
#include "common/text.h"

namespace zv {

struct CfgFilBlock {
  static constexpr int MAXFILL = 500;
  int ICNTMODE = 0;
  Chars<80> CCFGNAM{"NULL"};  // contour configuration name
  int IFILPAT = 0;            // fill style (line 17)
  int ILGRMIN[3] = {}, ILGRMAX[3] = {};  // line-gradient colours (r, g, b)
  int IFGRMIN[3] = {}, IFGRMAX[3] = {};  // fill-gradient colours (r, g, b)
  int NFILCOL = 0;                       // count as given in the file
  bool LCOLSCL = true;                   // draw the colour key ("NOSCALE" clears it for one plot)
  bool LCNTFLT = false, LCNTINT = false;  // one-plot contour label style switches
  int IFILR[MAXFILL] = {}, IFILG[MAXFILL] = {}, IFILB[MAXFILL] = {};
};

inline CfgFilBlock CFGFIL;

}  // namespace zv
