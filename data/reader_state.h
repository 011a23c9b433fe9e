#pragma once
// Run state kept by the data readers between calls (reset for a new run).
#include "common/text.h"

namespace zv {

struct DataRunState {
  int nopened = 0;          // files GRDOPN has opened in this run
  int getitg_numfil = -99;  // file number of GETITG's cached hour and level
  int cached_hour = -99;
  Name4 cached_level{"-99"};
  Chars<8> fetch_name;      // GRDGET's fetch-name buffer
  bool grids_out_open = false;
};
inline DataRunState g_data_run;

inline void reader_state_reset() { g_data_run = DataRunState{}; }

}  // namespace zv
