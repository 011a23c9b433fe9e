/*
 * Keeps the directories of grid data files in two record files, so that a file seen earlier in the
 * run can be taken from there. Records 1 to 99 of the first hold one slot per file name, and the
 * same record number of the second holds its grid description; hour, level, name and table lists
 * follow from record 100. GRDDIR blanks the slots on its first call after a reset, then passes the
 * file to the reader for its format. List writers append at a shared counter, which callers set
 * and read back through cache_nextrec.
 */
#include "data/dircache.h"
#include "data/grddrxgem.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>
#include <memory>

#include "common/datafile.h"
#include "common/endian.h"
#include "common/hooks_data.h"
#include "common/paths.h"
#include "common/recfile.h"
#include "common/runlog.h"
#include "data/grddrx2.h"
#include "data/grddrx3.h"
#include "data/reader_state.h"

namespace zv {

namespace {

struct CacheState {
  bool initialised = false;
  int istart = 100;
  int nextrec = 100;
};
CacheState& cstate() {
  static CacheState s;
  return s;
}

DirectFile* unit(int u) { return UnitTable::instance().get_as<DirectFile>(u); }

// Both units must be attached; if either is missing, both files are opened anew. This lets the
// cache routines work after a reset without an explicit open.
bool ensure_open() {
  if (unit(RCTY_UNIT) && unit(GDS_UNIT)) return true;
  return dircache_open();
}

}  // namespace

namespace {

// The slot record layout, walked alike by the writer and the reader.
template <class Slot, class Io>
void slot_layout(Slot& s, Io& io) {
  // Offsets are bytes within the record and are packed without alignment, as with the 4-byte float
  // at 106, so the fields go through byte helpers and not a struct copy. The last field ends at
  // byte 162 of 300.
  io.text(0, s.name);
  io.i32(60, s.nrecfl);
  io.i32(64, s.istart);
  io.text(68, s.imodel);
  io.i16(72, s.yr);
  io.i16(74, s.mo);
  io.i16(76, s.da);
  io.i16(78, s.hr);
  io.i32(80, s.igdsiz);
  io.i16(84, s.ixs);
  io.i16(86, s.ixe);
  io.i16(88, s.jys);
  io.i16(90, s.jye);
  io.i32(92, s.lstrec);
  io.i16(96, s.iflnth);
  io.i16(98, s.igdrec);
  io.reserved16(100, s.reserved);
  io.text(102, s.nav.ipjtyp);
  io.f32(106, s.nav.glonvt);
  io.f32(110, s.nav.gpolei);
  io.f32(114, s.nav.gpolej);
  io.f32(118, s.nav.gmeshl);
  io.f32(122, s.nav.trulat);
  io.f32(126, s.nav.alat11);
  io.f32(130, s.nav.alon11);
  io.count16(134, s.nav.imax);
  io.count16(136, s.nav.jmax);
  io.i32(138, s.nbrprm);
  io.i32(142, s.nbrlvl);
  io.i32(146, s.nbrfhr);
  io.i32(150, s.wafsflg);
  io.i32(154, s.obsflg);
  io.flag32(158, s.ensprblty);
}

struct SlotWriter {
  unsigned char* p;
  template <std::size_t N>
  void text(int off, const Chars<N>& v) { le::put_text(p + off, v.view(), N); }
  void i32(int off, std::int32_t v) { le::put_i32(p + off, v); }
  void i16(int off, std::int16_t v) { le::put_i16(p + off, v); }
  void count16(int off, int v) { le::put_i16(p + off, static_cast<std::int16_t>(v)); }
  void f32(int off, float v) { le::put_f32(p + off, v); }
  void reserved16(int off, std::int16_t) { le::put_i16(p + off, 0); }  // always written as zero
  void flag32(int off, bool v) { le::put_i32(p + off, v ? -1 : 0); }
};

struct SlotReader {
  const unsigned char* p;
  template <std::size_t N>
  void text(int off, Chars<N>& v) { v = le::get_text(p + off, N); }
  void i32(int off, std::int32_t& v) { v = le::get_i32(p + off); }
  void i16(int off, std::int16_t& v) { v = le::get_i16(p + off); }
  void count16(int off, int& v) { v = le::get_i16(p + off); }
  void f32(int off, float& v) { v = le::get_f32(p + off); }
  void reserved16(int off, std::int16_t& v) { v = le::get_i16(p + off); }
  // True is written as -1, all bits set, and read back by its lowest bit alone: -1 & 1 is 1, 0 & 1
  // is 0. A stored 1 also reads as true.
  void flag32(int off, bool& v) { v = (le::get_i32(p + off) & 1) != 0; }
};

}  // namespace

std::vector<unsigned char> RctySlot::encode() const {
  std::vector<unsigned char> r(RCTY_RECLEN, 0);
  SlotWriter w{r.data()};
  slot_layout(*this, w);
  return r;
}

RctySlot RctySlot::decode(const unsigned char* p) {
  RctySlot s;
  SlotReader rd{p};
  slot_layout(s, rd);
  return s;
}

namespace {
std::string& open_failure() {
  static std::string s;
  return s;
}
}  // namespace

// Both files are opened before either is attached, so a failure on the second leaves the unit
// table as it was, and the local objects are released on return.
bool dircache_open() {
  auto r = std::make_unique<DirectFile>();
  auto g = std::make_unique<DirectFile>();
  // The reason is taken at once, before another call can change errno.
  auto refused = [](const std::string& path) {
    std::string why = std::strerror(errno);
    std::transform(why.begin(), why.end(), why.begin(), [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
    open_failure() = "THE GRID DIRECTORY FILE " + path + " COULD NOT BE OPENED FOR READING AND WRITING (" + why + ")";
    return false;
  };
  const std::string rp = resolve("GRIDRCTY.DAT"), gp = resolve("GRIDGDS.DAT");
  // Cleared first so that a refusal which sets no errno is not explained by a leftover from an
  // earlier call.
  errno = 0;
  if (r->open(rp, RCTY_RECLEN, OpenStatus::Unknown) != IO_OK) return refused(rp);
  if (g->open(gp, GDS_RECLEN, OpenStatus::Unknown) != IO_OK) return refused(gp);
  UnitTable::instance().attach(RCTY_UNIT, std::move(r));
  UnitTable::instance().attach(GDS_UNIT, std::move(g));
  open_failure().clear();
  return true;
}

const std::string& dircache_failure() { return open_failure(); }

// With the initialised flag cleared, the next GRDDIR blanks all 99 slots again, so directories
// cached before the reset are not found afterwards. The closed units are reopened by the next
// cache access.
void data_reset_run() {
  cstate() = CacheState{};
  UnitTable::instance().close(RCTY_UNIT);
  UnitTable::instance().close(GDS_UNIT);
  reader_state_reset();
}

int& cache_nextrec() { return cstate().nextrec; }

bool cache_read_rec(int rec, unsigned char* buf) {
  if (!ensure_open() || rec < 1) return false;
  return unit(RCTY_UNIT)->read(rec, buf, RCTY_RECLEN) == IO_OK;
}

// A short record is allowed: n is 64 for a blanked slot and 128 for a list of hours. Anything
// longer than the record is refused before the write.
bool cache_write_rec(int rec, const unsigned char* buf, int n) {
  if (!ensure_open() || rec < 1 || n > RCTY_RECLEN) return false;
  return unit(RCTY_UNIT)->write(rec, buf, static_cast<std::size_t>(n)) == IO_OK;
}

bool cache_read_slot(int s, RctySlot& slot) {
  if (s < 1 || s > MAX_SLOTS) return false;
  unsigned char buf[RCTY_RECLEN];
  if (!cache_read_rec(s, buf)) return false;
  slot = RctySlot::decode(buf);
  return true;
}

bool cache_write_slot(int s, const RctySlot& slot) {
  if (s < 1 || s > MAX_SLOTS) return false;
  auto r = slot.encode();
  return cache_write_rec(s, r.data(), RCTY_RECLEN);
}

bool cache_read_gds(int s, Gds& gds) {
  if (!ensure_open() || s < 1 || s > MAX_SLOTS) return false;
  unsigned char buf[GDS_RECLEN];
  if (unit(GDS_UNIT)->read(s, buf, GDS_RECLEN) != IO_OK) return false;
  for (int i = 0; i < 100; ++i) gds[i] = le::get_i32(buf + 4 * i);
  return true;
}

bool cache_write_gds(int s, const Gds& gds) {
  if (!ensure_open() || s < 1 || s > MAX_SLOTS) return false;
  unsigned char buf[GDS_RECLEN];
  for (int i = 0; i < 100; ++i) le::put_i32(buf + 4 * i, gds[i]);
  return unit(GDS_UNIT)->write(s, buf, GDS_RECLEN) == IO_OK;
}

// Slots must fill from 1 upward without gaps, since the search ends at the first blank name and
// would not see a match behind it. A match whose NRECFL is below 3 still returns its slot, but
// with cached_lstrec 0, which take_slot treats as not cached.
int cache_find_slot(std::string_view name, RctySlot& slot, int& cached_lstrec) {
  cached_lstrec = 0;
  // Both sides compare the same full (up to 60 character) name.
  Chars<60> want(name);
  for (int s = 1; s <= MAX_SLOTS; ++s) {
    unsigned char buf[RCTY_RECLEN];
    if (!cache_read_rec(s, buf)) {
      // A record never written reads as a free slot.
      slot = RctySlot{};
      return s;
    }
    Chars<60> nm(le::get_text(buf, 60));
    std::int16_t nrec16 = le::get_i16(buf + 60);
    if (nm.is_blank()) {
      slot = RctySlot{};
      return s;
    }
    if (kw_equal(nm.view(), want.view())) {
      slot = RctySlot::decode(buf);
      if (nrec16 >= 3) cached_lstrec = slot.lstrec;
      return s;
    }
  }
  g_data_hooks.msgbox("Error", "ERROR - FILE NOT FOUND - LIMIT 99", 0, 2);
  return 0;
}

namespace {
void write_list_rec(const unsigned char* buf, int n) {
  cache_write_rec(cstate().nextrec, buf, n);
  ++cstate().nextrec;
}
}  // namespace

void cache_write_hours(const std::vector<std::int16_t>& hours) {
  const std::size_t n = hours.size();
  // Rounds up to whole records of 64 hours: 65 hours give (65 + 63) / 64 = 2 records, the second
  // holding one hour and 63 zeros. An empty list writes nothing.
  for (std::size_t b = 0; b < (n + 63) / 64; ++b) {
    unsigned char buf[128] = {};
    for (std::size_t k = 0; k < 64 && b * 64 + k < n; ++k) le::put_i16(buf + 2 * k, hours[b * 64 + k]);
    write_list_rec(buf, 128);
  }
}

namespace {
// A text list, 32 blank-padded codes of N characters to a record.
template <std::size_t N>
void write_text_list(const std::vector<Chars<N>>& v) {
  const std::size_t n = v.size();
  for (std::size_t b = 0; b < (n + 31) / 32; ++b) {
    unsigned char buf[32 * N];
    std::memset(buf, ' ', sizeof buf);
    for (std::size_t k = 0; k < 32 && b * 32 + k < n; ++k) le::put_text(buf + N * k, v[b * 32 + k].view(), N);
    write_list_rec(buf, static_cast<int>(sizeof buf));
  }
}
}  // namespace

void cache_write_codes(const std::vector<Name4>& codes) { write_text_list(codes); }

void cache_write_names(const std::vector<Chars<8>>& names) { write_text_list(names); }

void cache_write_table(const std::vector<std::int16_t>& table) {
  // Whole records only: a remainder of the division would be dropped, so table_size in
  // dirshared.cpp rounds each table up to a multiple of 64.
  for (std::size_t b = 0; b < table.size() / 64; ++b) {
    unsigned char buf[128];
    for (int k = 0; k < 64; ++k) le::put_i16(buf + 2 * k, table[b * 64 + k]);
    write_list_rec(buf, 128);
  }
}

// status is set by the reader that is called. When neither format flag is set, or a QDX file has a
// version outside 1 to 4, no reader runs and status keeps the caller's value.
void GRDDIR(std::string_view name, int nx, int ny, std::int16_t fileversion, int& status) {
  if (g_trace) logline("grddir start " + std::string(name));
  CacheState& cs = cstate();
  if (!cs.initialised) {
    cs.initialised = true;
    cs.istart = 100;
    cs.nextrec = 100;
    // A free slot is 60 blanks for the name and a zero NRECFL. Blanking all slots keeps
    // directories left in the file by an earlier run from being taken as current.
    unsigned char free_slot[64];
    std::memset(free_slot, ' ', 60);
    le::put_i32(free_slot + 60, 0);
    for (int s = 1; s <= MAX_SLOTS; ++s) cache_write_rec(s, free_slot, 64);
  }
  if (FILVER.LQDXFIL) {
    if (fileversion == 3 || fileversion == 4) {
      GRDDRX3(name, nx, ny, WORK_TABLE_CAPACITY, cs.istart, cs.nextrec, status);
    } else if (fileversion == 1 || fileversion == 2) {
      grddir_v12(name, nx, ny, fileversion, WORK_TABLE_CAPACITY, cs.istart, cs.nextrec, status);
    }
  } else if (FILVER.LGEMFIL) {
    GRDDRXGEMPAK(name, cs.istart, cs.nextrec, status);
  }
  if (g_trace) logline("grddir end " + std::to_string(status));
}

namespace {
template <class T>
void sort_text(T* v, int n, char option) {
  if (n <= 1) return;
  // Option C turns blanks into zero bytes for the comparison, so a blank sorts below every other
  // character, control characters included; they are turned back afterwards.
  if (option == 'C')
    for (int i = 0; i < n; ++i)
      for (std::size_t c = 0; c < T::size(); ++c)
        if (v[i][c] == ' ') v[i][c] = '\0';
  auto less = [](const T& a, const T& b) {
    return std::memcmp(a.data(), b.data(), T::size()) < 0;  // unsigned compare
  };
  for (int i = 0; i < n - 1; ++i) {
    int m = i;
    for (int j = i + 1; j < n; ++j)
      if (less(v[j], v[m])) m = j;
    if (m != i) std::swap(v[i], v[m]);
  }
  if (option == 'C')
    for (int i = 0; i < n; ++i)
      for (std::size_t c = 0; c < T::size(); ++c)
        if (v[i][c] == '\0') v[i][c] = ' ';
}
}  // namespace

void ORDER2(std::int16_t* v, int n) {
  if (g_trace) logline("order2 start");
  for (int i = 0; i < n - 1; ++i) {
    int m = i;
    for (int j = i + 1; j < n; ++j)
      if (v[j] < v[m]) m = j;
    std::swap(v[i], v[m]);
  }
  if (g_trace) logline("order2 end");
}

void ORDER4(Name4* v, int n, char option) {
  if (g_trace) logline("order4 start " + std::to_string(n) + " " + option);
  sort_text(v, n, option);
  if (g_trace) logline("order4 end");
}

void ORDER8(Chars<8>* v, int n, char option) {
  if (g_trace) logline("order8 start");
  sort_text(v, n, option);
  if (g_trace) logline("order8 end");
}

}  // namespace zv
