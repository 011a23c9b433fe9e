#pragma once
// Run state kept by the data readers between calls (reset for a new run).
#include <string>
#include <string_view>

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

// Set by a directory reader that refuses an undamaged file it does not read
// (a projection, a grid list or a grid size the program does not take): the
// open then says what is not supported and offers no deletion.
inline std::string g_unsupported_reason;

// Set by a directory reader that refuses a damaged file with a reason the
// user can act on ("GRID NAVIGATION CANNOT BE READ - ..."): the open says it
// instead of the bare read error.
inline std::string g_damaged_reason;

// The open's message for a grid description whose navigation cannot be used.
inline std::string navigation_refusal(std::string_view problem) {
  return "GRID NAVIGATION CANNOT BE READ - " + std::string(problem);
}

// Set by a directory reader that could not read an installation table it
// needs (GRIB\GRID.DAT, DATA\MAPTYPE.DAT): the open then names the missing
// table and offers no deletion, since the data file is not at fault.
inline std::string g_missing_table;
inline void note_missing_table(const std::string& table) {
  if (g_missing_table.find(table) != std::string::npos) return;
  g_missing_table += (g_missing_table.empty() ? "" : " AND ") + table;
}

// Set by a directory reader whose installation table was read but does not
// list what the data file needs (GRIB\GRID.DAT without the file's grid
// letter: a damaged or incomplete table): the open names the table and
// offers no deletion.
inline std::string g_table_fault;
inline std::string grid_table_fault(char letter) {
  return std::string("GRID TYPE ") + letter + " IS NOT LISTED IN GRIB\\GRID.DAT (A DAMAGED OR INCOMPLETE TABLE)";
}

inline void reader_state_reset() { g_data_run = DataRunState{}; }

}  // namespace zv
