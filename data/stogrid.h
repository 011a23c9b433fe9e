#pragma once
// Stored grids (STOSnn / STOVnn), the grid dump GRIDS.OUT and grid statistics.
#include <string>
#include <vector>

#include "common/text.h"

namespace zv {

struct GridStats {
  int nmiss = 0;
  float vmin = 1.0e30f, vmax = -1.0e30f, mean = 0, sdev = 0;
  int status = 0;  // 0, 998 nearly constant, 999 fewer than two valid points
};

// GDSTAT(grid, NX, NY, missing value).
GridStats GDSTAT(const float* grid, int nx, int ny, float missing);

// Name of the stored-grid file: "STOS05", "STOV12".
std::string storage_file_name(int kind, int number);
// WRITESTORAGEFILE(stack, NX, NY, top plane (1-based), kind 1/2, number):
// returns 0, non-zero on a write failure.
int WRITESTORAGEFILE(float* stack, int nx, int ny, int top, int kind, int number);
// READSTORAGEFILE: reads into the plane(s) above `top`; non-zero when the file
// was never written or is damaged (the stack is left unchanged, no file made).
int READSTORAGEFILE(float* stack, int nx, int ny, int top, int kind, int number);

// One value of GRIDS.OUT in its 11-character field with 5 decimals: fixed
// notation, or, where that would show fewer than four significant digits or
// does not fit, exponent notation 0.ddddd E+ee (-.ddddd E+ee when negative).
std::string dump_value(float v);
// GRIDS.OUT rewritten from its start, once a run, by the first command line
// that asks for a dump, before the line is evaluated: a line that then
// fails leaves an empty file, not the grids of an earlier run looking like
// its own.  Later dumps of the run append.  False when it cannot be opened.
bool begin_grid_dump();
// FILDMP(grid, NX, NY, items, delimiters, item count, current item index):
// the block's PARAM is the item after the current one (items[current]).
// Returns why the block was not written (empty when it was): a block that
// cannot be written whole is taken back, so that GRIDS.OUT never ends in a
// cut block that a script would read as the field.
std::string FILDMP(const float* grid, int nx, int ny, const std::vector<Item>& items, const std::string& delims,
            int nitems, int current);
// The same block with PARAM the name of the word that computed the grid
// (its first four characters, in the line's fixed columns).
std::string FILDMP(const float* grid, int nx, int ny, const std::vector<Item>& items, const std::string& delims,
            int nitems, std::string_view field);

}  // namespace zv
