#pragma once
// Climatology grids: the climate file of the run's month and time of day,
// the climatology index, packed grids on the 2.5-degree global grid and
// their hand-over on the open file's grid.
#include <cstdint>
#include <string>
#include <vector>

#include "common/gdsblk.h"
#include "common/text.h"

namespace zv {

// The 144 x 73 global grid of the climate files.
Gds climo_gds();
// Climate hour (0, 6, 12, 18) of the hour of day d (0..23): the nearest
// of the four, 10 taking 12 and 16 taking 18.
int climo_hour(int d);
// Climate file name (20 characters, blank-padded) of a month (1..12), a
// climate hour and a series selector (1 the 30-year, 2 the 60-year series).
std::string climo_file_name(int month, int chour, int sel);
// First of the three records of grid number r; 0 when r addresses no grid.
long long climo_first_record(long long r);

// Delta code set of a packed grid from its B and C values.
struct ClimoCodes {
  int base = 100, maxcode = 87;
  float smallest = 0.0f, step = 0.0f;
};
ClimoCodes climo_codes(float b, float c);
// The two codes of a word; the first code of the grid keeps the sign.
void climo_word_codes(int word, int base, bool first, int& c1, int& c2);

// GETITGCLIMO: status 0 and the grid number; 1 (hour), 29 (level), 22
// (name) when not listed; -22 when the table entry is 0; 999 when the
// index is missing or short (logged).
void GETITGCLIMO(std::int16_t hour, const Name4& level, const Chars<8>& name, int& gridno, int& status);
// GETIT1CLIMODAT: decodes grid number r of the open climate file into out
// (nx columns, ny rows, at most 144 x 73).  Status 0, 1 when a record
// cannot be read.
void GETIT1CLIMODAT(const std::string& path, const Chars<8>& name, float* out, int nx, int ny, const Name4& level,
                    int r, int& status);
// GETIT1CLIMO: the climatology field on the file grid (the GRDSUB window,
// or the whole file grid with LCSTMAP), rows nx apart.  Status 0, 301 (not
// in the climatology), 1 (time list, index or climate file error).
void GETIT1CLIMO(const Chars<8>& name, float* out, int nx, int ny, const Name4& level, std::int16_t hour,
                 int& status);

}  // namespace zv
