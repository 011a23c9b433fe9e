#pragma once
// Hour, level and parameter lists of the open file (from its directory-cache
// slot), the current list files CURRTIM.DSP / CURRLEV.DSP, the user level and
// hour list reader (the valid time of a forecast hour, GTPLTTIM, is in
// common/datetext.h).
#include <cstdint>
#include <vector>

#include "common/datetext.h"
#include "common/recfile.h"
#include "common/text.h"

namespace zv {

// List readers: status 0, capacity when the list is longer, 9999 when empty.
int GDFHRS(std::vector<std::int16_t>& hours, int capacity);
int GDLVLS(std::vector<Name4>& levels, int capacity);
int GDPRMS(std::vector<Chars<8>>& names, int capacity);

// Lookups leaving their positions in INVCNT.
int SETFHRFL(std::int16_t hour, int capacity = 2000);
int SETLVLFL(Name4& level, int capacity = 2000);  // level right-justified in place
int SETPRMFL(const Chars<8>& name, std::int16_t& avail, int capacity = 2000);

// The hours of the file and the levels with data at GRIDHDR.FHR.
void GETLVTM(std::vector<int>& hours, std::vector<Name4>& levels, int capacity);
// The levels at which the open file holds the field (8 characters,
// blank-padded) at the hour, in the file's level order; empty when it holds
// none there or its lists cannot be read.  INVCNT is left as it was.
std::vector<Name4> field_levels(const Chars<8>& name, std::int16_t hour);
// Whether the open file holds at the hour a field other than the
// map-geometry grids (latitude, longitude, ...), which stand at hour 0 only.
bool hour_holds_fields(std::int16_t hour);
// Writes CURRTIM.DSP and CURRLEV.DSP; returns '0' or '1' (failure).
char SAVLVTM();

// User level and hour list (two lines of the open text file).
int RDPLTM(int mode, TextFile& f);
// The same; on a failure *line (when given) is the record of the ones read
// that failed (1 the first read) and *why says what is wrong with it.
int RDPLTM(int mode, TextFile& f, int* line, std::string* why);

// Read a list file of 4-byte records (CURRTIM.DSP / CURRLEV.DSP); at most max
// records; false when the file cannot be opened.
bool read_list_file(const char* name, std::vector<Name4>& recs, int max = 1000);

}  // namespace zv
