#include "data/dircache.h"

#include <algorithm>
#include <cstring>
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

bool ensure_open() {
  if (unit(RCTY_UNIT) && unit(GDS_UNIT)) return true;
  return dircache_open();
}

}  // namespace

std::vector<unsigned char> RctySlot::encode() const {
  std::vector<unsigned char> r(RCTY_RECLEN, 0);
  unsigned char* p = r.data();
  le::put_text(p, name.view(), 60);
  le::put_i32(p + 60, nrecfl);
  le::put_i32(p + 64, istart);
  le::put_text(p + 68, imodel.view(), 4);
  le::put_i16(p + 72, yr);
  le::put_i16(p + 74, mo);
  le::put_i16(p + 76, da);
  le::put_i16(p + 78, hr);
  le::put_i32(p + 80, igdsiz);
  le::put_i16(p + 84, ixs);
  le::put_i16(p + 86, ixe);
  le::put_i16(p + 88, jys);
  le::put_i16(p + 90, jye);
  le::put_i32(p + 92, lstrec);
  le::put_i16(p + 96, iflnth);
  le::put_i16(p + 98, igdrec);
  le::put_i16(p + 100, 0);
  le::put_text(p + 102, ipjtyp.view(), 4);
  le::put_f32(p + 106, glonvt);
  le::put_f32(p + 110, gpolei);
  le::put_f32(p + 114, gpolej);
  le::put_f32(p + 118, gmeshl);
  le::put_f32(p + 122, trulat);
  le::put_f32(p + 126, alat11);
  le::put_f32(p + 130, alon11);
  le::put_i16(p + 134, imax);
  le::put_i16(p + 136, jmax);
  le::put_i32(p + 138, nbrprm);
  le::put_i32(p + 142, nbrlvl);
  le::put_i32(p + 146, nbrfhr);
  le::put_i32(p + 150, wafsflg);
  le::put_i32(p + 154, obsflg);
  le::put_i32(p + 158, ensprblty ? -1 : 0);
  return r;
}

RctySlot RctySlot::decode(const unsigned char* p) {
  RctySlot s;
  s.name = le::get_text(p, 60);
  s.nrecfl = le::get_i32(p + 60);
  s.istart = le::get_i32(p + 64);
  s.imodel = le::get_text(p + 68, 4);
  s.yr = le::get_i16(p + 72);
  s.mo = le::get_i16(p + 74);
  s.da = le::get_i16(p + 76);
  s.hr = le::get_i16(p + 78);
  s.igdsiz = le::get_i32(p + 80);
  s.ixs = le::get_i16(p + 84);
  s.ixe = le::get_i16(p + 86);
  s.jys = le::get_i16(p + 88);
  s.jye = le::get_i16(p + 90);
  s.lstrec = le::get_i32(p + 92);
  s.iflnth = le::get_i16(p + 96);
  s.igdrec = le::get_i16(p + 98);
  s.reserved = le::get_i16(p + 100);
  s.ipjtyp = le::get_text(p + 102, 4);
  s.glonvt = le::get_f32(p + 106);
  s.gpolei = le::get_f32(p + 110);
  s.gpolej = le::get_f32(p + 114);
  s.gmeshl = le::get_f32(p + 118);
  s.trulat = le::get_f32(p + 122);
  s.alat11 = le::get_f32(p + 126);
  s.alon11 = le::get_f32(p + 130);
  s.imax = le::get_i16(p + 134);
  s.jmax = le::get_i16(p + 136);
  s.nbrprm = le::get_i32(p + 138);
  s.nbrlvl = le::get_i32(p + 142);
  s.nbrfhr = le::get_i32(p + 146);
  s.wafsflg = le::get_i32(p + 150);
  s.obsflg = le::get_i32(p + 154);
  s.ensprblty = (le::get_i32(p + 158) & 1) != 0;
  return s;
}

bool dircache_open() {
  auto r = std::make_unique<DirectFile>();
  auto g = std::make_unique<DirectFile>();
  if (r->open(resolve("GRIDRCTY.DAT"), RCTY_RECLEN, OpenStatus::Unknown) != IO_OK) return false;
  if (g->open(resolve("GRIDGDS.DAT"), GDS_RECLEN, OpenStatus::Unknown) != IO_OK) return false;
  UnitTable::instance().attach(RCTY_UNIT, std::move(r));
  UnitTable::instance().attach(GDS_UNIT, std::move(g));
  return true;
}

void data_reset_run() {
  cstate() = CacheState{};
  UnitTable::instance().close(RCTY_UNIT);
  UnitTable::instance().close(GDS_UNIT);
  reader_state_reset();
}

int& cache_nextrec() { return cstate().nextrec; }
int& cache_istart() { return cstate().istart; }

bool cache_read_rec(int rec, unsigned char* buf) {
  if (!ensure_open() || rec < 1) return false;
  return unit(RCTY_UNIT)->read(rec, buf, RCTY_RECLEN) == IO_OK;
}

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
  for (std::size_t b = 0; b < (n + 63) / 64; ++b) {
    unsigned char buf[128] = {};
    for (std::size_t k = 0; k < 64 && b * 64 + k < n; ++k) le::put_i16(buf + 2 * k, hours[b * 64 + k]);
    write_list_rec(buf, 128);
  }
}

void cache_write_codes(const std::vector<Name4>& codes) {
  const std::size_t n = codes.size();
  for (std::size_t b = 0; b < (n + 31) / 32; ++b) {
    unsigned char buf[128];
    std::memset(buf, ' ', sizeof buf);
    for (std::size_t k = 0; k < 32 && b * 32 + k < n; ++k) le::put_text(buf + 4 * k, codes[b * 32 + k].view(), 4);
    write_list_rec(buf, 128);
  }
}

void cache_write_names(const std::vector<Chars<8>>& names) {
  const std::size_t n = names.size();
  for (std::size_t b = 0; b < (n + 31) / 32; ++b) {
    unsigned char buf[256];
    std::memset(buf, ' ', sizeof buf);
    for (std::size_t k = 0; k < 32 && b * 32 + k < n; ++k) le::put_text(buf + 8 * k, names[b * 32 + k].view(), 8);
    write_list_rec(buf, 256);
  }
}

void cache_write_table(const std::vector<std::int16_t>& table) {
  for (std::size_t b = 0; b < table.size() / 64; ++b) {
    unsigned char buf[128];
    for (int k = 0; k < 64; ++k) le::put_i16(buf + 2 * k, table[b * 64 + k]);
    write_list_rec(buf, 128);
  }
}

void GRDDIR(std::string_view name, int nx, int ny, std::int16_t fileversion, int& status) {
  if (g_trace) logline("grddir start " + std::string(name));
  CacheState& cs = cstate();
  if (!cs.initialised) {
    cs.initialised = true;
    cs.istart = 100;
    cs.nextrec = 100;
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
    status = g_data_hooks.grddrxgempak(name, cs.istart, cs.nextrec);
  }
  if (g_trace) logline("grddir end " + std::to_string(status));
}

namespace {
template <class T>
void sort_text(T* v, int n, char option) {
  if (n <= 1) return;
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
