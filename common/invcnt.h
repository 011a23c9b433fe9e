#pragma once
// INVCNT: counts of parameters, levels and forecast hours of the open file.
#include "common/text.h"

namespace zv {

struct InvCntBlock {
  int NBRPRM = 0, NBRLVL = 0, NBRFHR = 0;
  int ISTART = 0;           // first list record of the open file's cache slot
  int IFHIDX = 0;           // position of the hour found last
  int ILVIDX = 0;           // position of the level found last
  int IPMIDX = 0;           // position of the parameter found last
  int IFHFND = 0;           // the hour found last
  Name4 LVLFND;             // the level found last
};

inline InvCntBlock INVCNT;

}  // namespace zv
