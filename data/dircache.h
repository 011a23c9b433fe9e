#pragma once
// The directory cache GRIDRCTY.DAT (slots and list records, 300 bytes) and
// GRIDGDS.DAT (one grid description per slot, 400 bytes), the directory
// dispatch GRDDIR and the sort routines ORDER2/4/8.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/gdsblk.h"
#include "common/gridnavvalue.h"
#include "common/text.h"

namespace zv {

inline constexpr int RCTY_RECLEN = 300;
inline constexpr int GDS_RECLEN = 400;
inline constexpr int RCTY_UNIT = 29;
inline constexpr int GDS_UNIT = 30;
inline constexpr int MAX_SLOTS = 99;
inline constexpr int WORK_TABLE_CAPACITY = 100000;
// Stored in a slot's 16-bit IFLNTH or IGDREC field when the value is above
// 32767 (never a valid value of either field).
inline constexpr std::int16_t SLOT_LONG_MARKER = -1;

// One slot of GRIDRCTY.DAT (records 1..99).
struct RctySlot {
  Chars<60> name;
  std::int32_t nrecfl = 0;
  std::int32_t istart = 0;
  Name4 imodel;
  std::int16_t yr = 0, mo = 0, da = 0, hr = 0;
  std::int32_t igdsiz = 0;
  std::int16_t ixs = 0, ixe = 0, jys = 0, jye = 0;
  std::int32_t lstrec = 0;
  // IFLNTH and IGDREC are 16-bit fields of the slot.  A value that does not
  // fit is stored as SLOT_LONG_MARKER and recomputed from the slot's window,
  // grid size and ensemble flag when the slot is loaded.
  std::int16_t iflnth = 0;
  std::int16_t igdrec = 0;
  std::int16_t reserved = 0;
  // The file's navigation (its points IMAX and JMAX are 16-bit fields of
  // the slot).
  FileNav nav;
  std::int32_t nbrprm = 0, nbrlvl = 0, nbrfhr = 0;
  std::int32_t wafsflg = 0, obsflg = 0;
  bool ensprblty = false;

  std::vector<unsigned char> encode() const;
  static RctySlot decode(const unsigned char* rec);  // 300 bytes
};

// Opens both cache files (UNKNOWN) on their units in the program folder.
// Start-up calls it; GRDDIR opens them itself when they are not open yet.
bool dircache_open();
// Why the last dircache_open failed, naming the file and the system's
// reason ("" after one that succeeded).
const std::string& dircache_failure();
// Forget the run state of the data layer (the cache's initialised flag and
// counters, the open count, the reader caches).  For a new run and tests.
void data_reset_run();

// Slot I/O; false when the files are not open or the record is short.
bool cache_read_slot(int s, RctySlot& slot);
bool cache_write_slot(int s, const RctySlot& slot);
bool cache_read_gds(int s, Gds& gds);
bool cache_write_gds(int s, const Gds& gds);
bool cache_read_rec(int rec, unsigned char* buf);   // 300 bytes
bool cache_write_rec(int rec, const unsigned char* buf, int n);
// The next free list record (NEXTREC).
int& cache_nextrec();

// Slot search of every QDX reader: the first slot that is free or holds this
// name.  Returns 1..99, or 0 when none (the message box has been shown).
// cached_lstrec receives the slot's LSTREC when it is a matching slot with
// NRECFL >= 3, else 0; slot receives the slot's fields.
int cache_find_slot(std::string_view name, RctySlot& slot, int& cached_lstrec);

// List writers: the records are written at NEXTREC, NEXTREC+1, ...
void cache_write_hours(const std::vector<std::int16_t>& hours);
void cache_write_codes(const std::vector<Name4>& codes);
void cache_write_names(const std::vector<Chars<8>>& names);
void cache_write_table(const std::vector<std::int16_t>& table);  // T entries, T % 64 == 0

// GRDDIR(name, NX, NY, work table, FILEVERSION, status).
void GRDDIR(std::string_view name, int nx, int ny, std::int16_t fileversion, int& status);

void ORDER2(std::int16_t* v, int n);
void ORDER4(Name4* v, int n, char option);
void ORDER8(Chars<8>* v, int n, char option);

}  // namespace zv
