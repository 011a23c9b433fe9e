#pragma once
// Directory readers of QDX version 2 files (grids and observations) and the
// directory building they share with the version 1 reader.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "data/dircache.h"

namespace zv {

// GRDDRX2(name, NX, NY, capacity, ISTART, NEXTREC, status): status 0, -1 (the
// navigation differs from the previous file's) or 999 (failure, logged).
void GRDDRX2(std::string_view name, int nx, int ny, int capacity, int& istart, int& nextrec, int& status);

// Readers of versions 1 and 2 behind GRDDIR: FILEVERSION 1 -> GRDDRX1,
// 2 -> GRDDRX2; false for other versions (status untouched).
bool grddir_v12(std::string_view name, int nx, int ny, std::int16_t fileversion, int capacity, int& istart,
                int& nextrec, int& status);

namespace dir12 {

struct Entry {
  Chars<8> name;
  Name4 level;
  std::int16_t hour = 0;
};

// Lists and the field index of one directory build.
struct Build {
  std::vector<Chars<8>> names;
  std::vector<Name4> levels;
  std::vector<std::int16_t> hours;
  std::vector<Entry> index;
  // Adds a field entry (listed == false for the directory record's own entry,
  // which only enters the index).  A level "0000" becomes " SFC".
  void add(Entry e, bool listed);
};

// Empty entry: a blank, zero or 9999 name.
bool name_empty(const unsigned char* p, int n);

// Sorts the lists, sets INVCNT counts and builds one availability table per
// hour; after hour 1's table navigate() runs (0 or an error code that ends
// the build) and write_slot() stores the slot and the lists.  report(entry)
// reports a field that is not in the lists.  Returns 0, the navigation's
// error, or -2 when the table exceeds the capacity.
int build_tables(Build& b, int capacity, int& nextrec, const std::function<int()>& navigate,
                 const std::function<void()>& write_slot, const std::function<void(const Entry&)>& report);

// The slot fields from the current blocks.
RctySlot slot_from_blocks(std::string_view name, int istart, int igdrec);
// Loads a cached slot into the blocks.
void load_slot(const RctySlot& s);

}  // namespace dir12

}  // namespace zv
