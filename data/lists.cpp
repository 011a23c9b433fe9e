#include "data/lists.h"

#include <algorithm>
#include <functional>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>

#include "common/datafile.h"
#include "common/endian.h"
#include "common/ffmt.h"
#include "common/filinf.h"
#include "common/gridhdr.h"
#include "common/hooks_data.h"
#include "common/invcnt.h"
#include "common/lvltim.h"
#include "common/paths.h"
#include "common/runlog.h"
#include "data/dircache.h"

namespace zv {

namespace {

int ceil_div(int a, int b) { return (a + b - 1) / b; }

int hour_rec0() { return INVCNT.ISTART; }
int level_rec0() { return INVCNT.ISTART + ceil_div(INVCNT.NBRFHR, 64); }
int name_rec0() { return level_rec0() + ceil_div(INVCNT.NBRLVL, 32); }
int table_rec0(int h) {
  return name_rec0() + ceil_div(INVCNT.NBRPRM, 32) + (h - 1) * ceil_div(INVCNT.NBRLVL * INVCNT.NBRPRM, 64);
}

// Generic block reader: count entries of per-record block size from rec0.
template <class T, class Get>
int read_blocks(std::vector<T>& out, int count, int capacity, int per, int rec0, Get get) {
  out.clear();
  if (count <= 0) return 9999;
  int status = 0;
  int n = count;
  if (capacity < count) {
    n = capacity < 0 ? 0 : capacity;
    status = capacity;
  }
  unsigned char buf[RCTY_RECLEN];
  for (int b = 0; b * per < n; ++b) {
    if (!cache_read_rec(rec0 + b, buf)) break;
    for (int k = 0; k < per && b * per + k < n; ++k) out.push_back(get(buf, k));
  }
  return status;
}

}  // namespace

int GDFHRS(std::vector<std::int16_t>& hours, int capacity) {
  return read_blocks(hours, INVCNT.NBRFHR, capacity, 64, hour_rec0(),
                     [](const unsigned char* b, int k) { return le::get_i16(b + 2 * k); });
}

int GDLVLS(std::vector<Name4>& levels, int capacity) {
  return read_blocks(levels, INVCNT.NBRLVL, capacity, 32, level_rec0(),
                     [](const unsigned char* b, int k) { return Name4(le::get_text(b + 4 * k, 4)); });
}

int GDPRMS(std::vector<Chars<8>>& names, int capacity) {
  return read_blocks(names, INVCNT.NBRPRM, capacity, 32, name_rec0(),
                     [](const unsigned char* b, int k) { return Chars<8>(le::get_text(b + 8 * k, 8)); });
}

int SETFHRFL(std::int16_t hour, int capacity) {
  std::vector<std::int16_t> hours;
  int st = GDFHRS(hours, capacity);
  if (st == 9999) return 9999;
  for (std::size_t i = 0; i < hours.size(); ++i) {
    if (hours[i] == hour) {
      INVCNT.IFHIDX = static_cast<int>(i) + 1;
      INVCNT.IFHFND = hour;
      return 0;
    }
  }
  return INVCNT.NBRFHR;
}

int SETLVLFL(Name4& level, int capacity) {
  std::vector<Name4> levels;
  int st = GDLVLS(levels, capacity);
  LLVLFL = false;
  level = rjust(rtrim(level.view()), 4);
  if (st == 9999) return 9999;
  int y = 0, n = 0;
  static const std::string letters = "BEHIMPSTUWYZ";
  for (const Name4& c : levels) {
    if (c[0] == 'Y') ++y;
    if (letters.find(c[0]) == std::string::npos && c[3] >= '0' && c[3] <= '9') ++n;
  }
  LLVLFL = n == 0 ? y > 0 : static_cast<double>(y) / n > 0.5;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    if (levels[i].view() == level.view()) {
      INVCNT.ILVIDX = static_cast<int>(i) + 1;
      INVCNT.LVLFND = level;
      return 0;
    }
  }
  return INVCNT.NBRLVL;
}

int SETPRMFL(const Chars<8>& name, std::int16_t& avail, int capacity) {
  std::vector<Chars<8>> names;
  int st = GDPRMS(names, capacity);
  avail = 0;
  if (st == 9999) return 9999;
  int p = 0;
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i].view() == name.view()) {
      p = static_cast<int>(i) + 1;
      break;
    }
  if (p == 0) return INVCNT.NBRPRM;
  INVCNT.IPMIDX = p;
  if (INVCNT.IFHIDX < 1 || INVCNT.IFHIDX > INVCNT.NBRFHR || INVCNT.ILVIDX < 1 ||
      INVCNT.ILVIDX > INVCNT.NBRLVL)
    return -INVCNT.NBRPRM;
  const int e = p + INVCNT.NBRPRM * (INVCNT.ILVIDX - 1);
  unsigned char buf[RCTY_RECLEN];
  if (!cache_read_rec(table_rec0(INVCNT.IFHIDX) + (e - 1) / 64, buf)) return -INVCNT.NBRPRM;
  avail = le::get_i16(buf + 2 * ((e - 1) % 64));
  return avail != 0 ? 0 : -INVCNT.NBRPRM;
}

namespace {

// The availability table of the hour at INVCNT.IFHIDX: entry
// (level position - 1) x NBRPRM + parameter position - 1 holds the field's
// record, 0 where the file has none; entries a record cannot give stay 0.
std::vector<std::int16_t> availability_table() {
  const int t = ceil_div(INVCNT.NBRLVL * INVCNT.NBRPRM, 64) * 64;
  std::vector<std::int16_t> table(static_cast<std::size_t>(std::max(t, 0)), 0);
  const int r0 = table_rec0(INVCNT.IFHIDX);
  unsigned char buf[RCTY_RECLEN];
  for (int b = 0; b < t / 64; ++b) {
    if (!cache_read_rec(r0 + b, buf)) break;
    for (int k = 0; k < 64; ++k) table[static_cast<std::size_t>(b * 64 + k)] = le::get_i16(buf + 2 * k);
  }
  return table;
}

}  // namespace

void GETLVTM(std::vector<int>& hours, std::vector<Name4>& levels, int capacity) {
  hours.clear();
  levels.clear();
  std::vector<std::int16_t> h;
  GDFHRS(h, capacity);
  for (std::int16_t v : h) hours.push_back(v);
  if (SETFHRFL(GRIDHDR.FHR, capacity) != 0) return;
  std::vector<Name4> lv;
  GDLVLS(lv, capacity);
  const int np = INVCNT.NBRPRM;
  if (np <= 0) return;
  const std::vector<std::int16_t> table = availability_table();
  for (int k = 0; k < static_cast<int>(lv.size()); ++k) {
    bool any = false;
    for (int p = 0; p < np && !any; ++p) any = table[static_cast<std::size_t>(k * np + p)] != 0;
    if (any && static_cast<int>(levels.size()) < capacity && capacity >= k + 1) levels.push_back(lv[k]);
  }
}

std::vector<Name4> field_levels(const Chars<8>& name, std::int16_t hour) {
  // The lookups below move the list positions of INVCNT; the fetch that
  // asked keeps its own.
  struct KeepPositions {
    InvCntBlock saved = INVCNT;
    ~KeepPositions() { INVCNT = saved; }
  } keep;
  std::vector<Name4> out;
  if (SETFHRFL(hour) != 0) return out;
  std::vector<Chars<8>> names;
  std::vector<Name4> lv;
  if (GDPRMS(names, 2000) != 0 || GDLVLS(lv, 2000) != 0) return out;
  const int np = INVCNT.NBRPRM;
  const auto at = std::find_if(names.begin(), names.end(), [&](const Chars<8>& n) { return n.view() == name.view(); });
  if (np <= 0 || at == names.end()) return out;
  const std::size_t p = static_cast<std::size_t>(at - names.begin());
  const std::vector<std::int16_t> table = availability_table();
  for (std::size_t k = 0; k < lv.size(); ++k) {
    const std::size_t e = k * static_cast<std::size_t>(np) + p;
    if (e < table.size() && table[e] != 0) out.push_back(lv[k]);
  }
  return out;
}

bool hour_holds_fields(std::int16_t hour) {
  struct KeepPositions {
    InvCntBlock saved = INVCNT;
    ~KeepPositions() { INVCNT = saved; }
  } keep;
  if (SETFHRFL(hour) != 0) return false;
  std::vector<Chars<8>> names;
  if (GDPRMS(names, 2000) != 0) return false;
  const int np = INVCNT.NBRPRM;
  if (np <= 0) return false;
  // The map-geometry grids stand at hour 0 of every file, whatever hours
  // its fields have.
  static constexpr std::string_view geometry[] = {"ALAT", "ALON", "FFFF", "DMAP", "EDIR",
                                                  "MSG0", "MSG1", "GRDX", "GRDY", "CSLT"};
  const std::vector<std::int16_t> table = availability_table();
  const std::size_t used = std::min(table.size(), static_cast<std::size_t>(np) * static_cast<std::size_t>(
                                                                                   std::max(INVCNT.NBRLVL, 0)));
  for (std::size_t e = 0; e < used; ++e) {
    if (table[e] == 0) continue;
    const std::size_t p = e % static_cast<std::size_t>(np);
    if (p >= names.size()) return true;
    const std::string_view n = trim(names[p].view());
    if (std::find(std::begin(geometry), std::end(geometry), n) == std::end(geometry)) return true;
  }
  return false;
}

namespace {
bool write_list_file(const char* name, const std::vector<std::string>& recs) {
  const std::string path = resolve(name);
  remove_file(path);
  DirectFile f;
  if (f.open(path, 4, OpenStatus::New) != IO_OK) return false;
  if (recs.empty()) return f.write(1, "????", 4) == IO_OK;
  for (std::size_t i = 0; i < recs.size(); ++i)
    if (f.write(static_cast<std::int64_t>(i) + 1, pad(recs[i], 4).data(), 4) != IO_OK) return false;
  return true;
}
// The first of the blank 4-column codes that end the n codes of a list
// line (the count is larger than the codes written), -1 when the last
// counted code is written.
int first_of_blank_tail(const std::string& line, int n) {
  int tail = -1;
  for (int i = n - 1; i >= 0; --i) {
    const std::size_t at = 2 + 4 * static_cast<std::size_t>(i);
    if (at < line.size() && !trim(line.substr(at, 4)).empty()) break;
    tail = i;
  }
  return tail;
}

// A list of pressure levels written in any order, or with a level twice,
// is the list of those levels from the ground up, each once: a section
// draws its rows in list order, and rows out of order would contour a false
// layer between them.  A list holding any other code (the ground, an
// isentropic or height level) is kept as written.
void order_from_the_ground_up(std::vector<Name4>& codes) {
  std::vector<int> hpa;
  for (const Name4& c : codes) {
    const std::string t(trim(c.str()));
    if (t.empty() || t.size() > 4 || t.find_first_not_of("0123456789") != std::string::npos) return;
    hpa.push_back(std::stoi(t));
  }
  std::sort(hpa.begin(), hpa.end(), std::greater<int>());
  hpa.erase(std::unique(hpa.begin(), hpa.end()), hpa.end());
  std::vector<Name4> ordered;
  for (int p : hpa) ordered.emplace_back(std::string_view(rjust(std::to_string(p), 4)));
  if (ordered.size() != codes.size() || !std::equal(ordered.begin(), ordered.end(), codes.begin(),
                                                    [](const Name4& a, const Name4& b) { return a.str() == b.str(); }))
    logline("LEVEL LIST PUT IN ORDER FROM THE GROUND UP, EACH LEVEL ONCE");
  codes = std::move(ordered);
}

}  // namespace

char SAVLVTM() {
  std::vector<int> hours;
  std::vector<Name4> levels;
  GETLVTM(hours, levels, 2000);
  if (!hours.empty() && hours.back() == 8224) hours.pop_back();
  std::vector<std::string> th, tl;
  for (int h : hours) th.push_back(rjust(std::to_string(h), 4));
  for (const Name4& l : levels) tl.push_back(l.str());
  if (!write_list_file("CURRTIM.DSP", th) || !write_list_file("CURRLEV.DSP", tl)) {
    g_data_hooks.wtqdxln(1, "SAVLVTM READ/OPEN ERROR");
    return '1';
  }
  return '0';
}

bool read_list_file(const char* name, std::vector<Name4>& recs, int max) {
  recs.clear();
  const std::string path = resolve(name);
  if (!file_exists(path)) return false;
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  // The whole list in one read (the point commands and the diagnostics read
  // it on every fetch): the whole 4-byte records, at most max of them.
  std::string bytes(static_cast<std::size_t>(std::max(max, 0)) * 4, '\0');
  f.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  const std::size_t got = static_cast<std::size_t>(std::max<std::streamsize>(f.gcount(), 0)) / 4;
  for (std::size_t r = 0; r < got; ++r) recs.emplace_back(std::string_view(bytes).substr(4 * r, 4));
  return true;
}

int RDPLTM(int mode, TextFile& f) { return RDPLTM(mode, f, nullptr, nullptr); }

int RDPLTM(int mode, TextFile& f, int* line_no, std::string* why) {
  int record = 0;
  // Says which record failed and how.
  auto fault = [&](int st, const std::string& what) {
    if (line_no) *line_no = record;
    if (why) *why = what;
    if (st > 0) logline("rdpltm: FILE READ ERROR...");
    return st;
  };
  std::string line;
  if (mode != 2) {
    for (Name4& c : LVLTIM.LVL) c.blank();
    ++record;
    if (!f.read_columns(line, 80)) return fault(-1, "the level list is missing (the file ends)");
    int n = 0;
    std::string cnt(trim(line.substr(0, 2)));
    if (!cnt.empty()) {
      try {
        std::size_t used = 0;
        n = std::stoi(cnt, &used);
        if (used != cnt.size()) throw std::invalid_argument(cnt);
      } catch (...) {
        return fault(1, "the count of levels (columns 1-2) \"" + cnt + "\" is no number");
      }
    }
    if (n < 0) return fault(1, "the count of levels (columns 1-2) is " + std::to_string(n) + ", below 0");
    if (n > 19) return fault(1, "the count of levels (columns 1-2) is " + std::to_string(n) + ", more than 19");
    // A count larger than the levels written would read the blank columns
    // after the last level as ground levels (a surface row drawn above the
    // levels asked for); a blank code between levels is the ground.
    if (const int i = first_of_blank_tail(line, n); i >= 0)
      return fault(1, "level " + std::to_string(i + 1) + " (columns " + std::to_string(3 + 4 * i) + "-" +
                          std::to_string(6 + 4 * i) + ") is blank, but the count (columns 1-2) is " +
                          std::to_string(n) + ": write the count of the levels written");
    std::vector<Name4> codes;
    for (int i = 0; i < n; ++i) {
      std::string c = line.substr(2 + 4 * static_cast<std::size_t>(i), 4);
      bool ok = false;
      for (char ch : c) ok = ok || (ch >= '1' && ch <= '9') || (ch >= 'A' && ch <= 'Z');
      codes.emplace_back(ok ? std::string_view(c) : std::string_view(" SFC"));
    }
    order_from_the_ground_up(codes);
    LVLTIM.NLVL = static_cast<int>(codes.size());
    std::string msg = " NPLVL,PLVL = " + std::to_string(LVLTIM.NLVL);
    for (std::size_t i = 0; i < codes.size(); ++i) {
      LVLTIM.LVL[i] = codes[i];
      msg += " " + LVLTIM.LVL[i].str();
    }
    logline(msg);
    if (mode == 1) return 0;
  }
  ++record;
  if (!f.read_columns(line, 80)) return fault(-1, "the hour list is missing (the file ends)");
  auto num = [&](std::size_t pos, std::size_t len, int& v) {
    std::string t(trim(line.substr(pos, len)));
    if (t.empty()) {
      v = 0;
      return true;
    }
    try {
      std::size_t used = 0;
      v = std::stoi(t, &used);
      return used == t.size();
    } catch (...) {
      return false;
    }
  };
  int n = 0;
  if (!num(0, 2, n)) return fault(1, "the count of hours (columns 1-2) is no number");
  // The list holds at most 19 hours: a larger count (or a negative one)
  // would stand for hours the record does not hold.
  if (n < 0) return fault(1, "the count of hours (columns 1-2) is " + std::to_string(n) + ", below 0");
  if (n > 19) return fault(1, "the count of hours (columns 1-2) is " + std::to_string(n) + ", more than 19");
  // A count larger than the hours written would read the blank columns
  // after the last hour as hour 0; the hours in force stay.
  if (const int i = first_of_blank_tail(line, n); i >= 0)
    return fault(1, "hour " + std::to_string(i + 1) + " (columns " + std::to_string(3 + 4 * i) + "-" +
                        std::to_string(6 + 4 * i) + ") is blank, but the count (columns 1-2) is " +
                        std::to_string(n) + ": write the count of the hours written");
  LVLTIM.NTIM = n;
  std::string msg = " NTIM,TINC,TIM =" + std::to_string(n);
  for (int i = 0; i < 19; ++i) {
    int v = 0;
    if (!num(2 + 4 * static_cast<std::size_t>(i), 4, v))
      return fault(1, "hour " + std::to_string(i + 1) + " (columns " + std::to_string(3 + 4 * i) + "-" +
                          std::to_string(6 + 4 * i) + ") is no whole number");
    LVLTIM.ITIMLST[i] = static_cast<std::int16_t>(v);
  }
  int inc = 0;
  if (!num(78, 2, inc)) return fault(1, "the hour step (columns 79-80) is no whole number");
  LVLTIM.TINC = static_cast<std::int16_t>(inc < 1 ? 1 : inc);
  msg += " " + std::to_string(LVLTIM.TINC);
  for (int i = 0; i < n && i < 19; ++i) msg += " " + std::to_string(LVLTIM.ITIMLST[i]);
  logline(msg);
  return 0;
}

}  // namespace zv
