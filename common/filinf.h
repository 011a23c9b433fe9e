#pragma once
// FILINF: the open data file.
#include "common/text.h"

namespace zv {

struct FilInfBlock {
  int IRUNYR = 0, IRUNMO = 0, IRUNDY = 0, IRUNHR = 0;  // run date and hour
  Chars<LEN_FILENAME> CURFIL;                         // current data file name
  int NUMFIL = 0;                                     // number of the current file
  bool LOPEN = false;                                 // a data file is open
  int IFLNTH = 0;                                     // record length in bytes
  int NFILOPN = 0;   // files opened in the run (= directory-cache slots in use)
  int IFOPEN = 0;    // non-zero once a file is open
  int IRECPTR = 0;   // record pointer of the grid-record reader
  int IFLDIDX = 0;   // directory index of the field read last
};

inline FilInfBlock FILINF;

}  // namespace zv
