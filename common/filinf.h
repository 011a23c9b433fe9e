#pragma once
// FILINF: the open data file.
#include "common/text.h"

namespace zv {

struct FilInfBlock {
  int IRUNYR = 0, IRUNMO = 0, IRUNDY = 0, IRUNHR = 0;  // run date and hour
  Chars<LEN_FILENAME> FILNAM;                         // current data file name
  int NUMFIL = 0;                                     // number of the current file
  bool LOPEN = false;                                 // a data file is open
  int IFLNTH = 0;                                     // record length in bytes
};

inline FilInfBlock FILINF;

}  // namespace zv
