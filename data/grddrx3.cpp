#include "data/grddrx3.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <map>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/cstmap.h"
#include "common/datafile.h"
#include "common/earth.h"
#include "common/endian.h"
#include "common/ffmt.h"
#include "common/filinf.h"
#include "common/gdscheck.h"
#include "common/gdsblk.h"
#include "common/gridhdr.h"
#include "common/gridnav.h"
#include "common/hooks_data.h"
#include "common/invcnt.h"
#include "common/navflags.h"
#include "common/paths.h"
#include "common/recfile.h"
#include "common/regularfile.h"
#include "common/runlog.h"
#include "common/text.h"
#include "data/dircache.h"
#include "data/dirshared.h"
#include "data/gridmatch.h"
#include "data/qdxfmt.h"
#include "data/qdxinv.h"
#include "data/reader_state.h"

namespace zv {

namespace {

using dirshared::DirHeader;
using dirshared::Entry;
using dirshared::RunDate;
using dirshared::decode_header;
using dirshared::pack4;
using dirshared::set_header_blocks;

bool entry_empty(const unsigned char* p) {
  static const unsigned char k9999[8] = {0x0f, 0x27, 0, 0, 0, 0, 0, 0};
  bool blanks = true, zeros = true;
  for (int i = 0; i < 8; ++i) {
    blanks = blanks && p[i] == ' ';
    zeros = zeros && p[i] == 0;
  }
  return blanks || zeros || std::memcmp(p, k9999, 8) == 0;
}

// A stored name or level code as the message shows it, in quotes.
std::string shown_text(const unsigned char* p, int n) {
  return "\"" + qdx::printable(std::string_view(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n))) + "\"";
}

bool letter_or_digit(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

std::string no_such_character(const unsigned char* p, int i) {
  return "HOLDS " + shown_text(p + i, 1) + " (CHARACTER " + std::to_string(i + 1) +
         "), NO CAPITAL LETTER, DIGIT OR BLANK";
}

// What is wrong with a field entry's name: capital letters and digits from
// its first character on, then blanks (or zero octets) to its eighth; empty
// when it is such a name.
std::string name_problem(const unsigned char* p) {
  bool ended = false;
  for (int i = 0; i < 8; ++i) {
    if (letter_or_digit(p[i])) {
      if (ended) return "HOLDS A BLANK BEFORE CHARACTER " + std::to_string(i + 1);
    } else if (p[i] == ' ' || p[i] == 0) {
      if (i == 0) return "STARTS WITH A BLANK";
      ended = true;
    } else {
      return no_such_character(p, i);
    }
  }
  return {};
}

// What is wrong with a field entry's level code: four capital letters,
// digits or blanks, right-justified (a pressure, a height in metres, a
// letter and a number) or all blank; empty when it is such a code.
std::string level_problem(const unsigned char* p) {
  bool blank = true;
  for (int i = 0; i < 4; ++i) {
    if (p[i] != ' ' && !letter_or_digit(p[i])) return no_such_character(p, i);
    blank = blank && p[i] == ' ';
  }
  if (!blank && p[3] == ' ') return "ENDS IN A BLANK";
  return {};
}

std::string date_folder(int yr, int mo, int da, int hr) {
  char b[32];
  std::snprintf(b, sizeof b, "%04d-%02d-%02d-%02d", yr, mo, da, hr);
  return b;
}

// A path as the user finds it: relative to the program folder when it lies
// below it.
std::string seen_from_program_folder(const std::string& path) {
  const std::string& top = program_folder();
  if (!top.empty() && path.size() > top.size() && path.compare(0, top.size(), top) == 0 && path[top.size()] == '/')
    return path.substr(top.size() + 1);
  return path;
}

// Something stands at the path (a folder, a FIFO, a device, a link to
// nothing), not followed through a link.
bool something_at(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// Why the path is no regular file to read ("a folder, not a regular file").
std::string not_regular_why(const std::string& path) {
  RegularFile probe;
  std::string why;
  if (probe.open(path, why)) return "not readable";
  return why;
}

// What is wrong with a run's inventory that cannot be opened: its run's
// folder gone, the file missing, or there and not readable.
std::string inventory_problem(const std::string& folder, const std::string& path) {
  const int err = errno;
  const std::string inv = seen_from_program_folder(path);
  std::string what;
  if (!dir_exists(folder))
    what = "ITS RUN'S FOLDER " + seen_from_program_folder(folder) +
           " IS MISSING (COPY THE RUN'S FOLDER WITH ITS DATA FILE, OR CONVERT THE RUN AGAIN)";
  else if (!file_exists(path))
    what = something_at(path) ? "IT CANNOT BE READ: " + upper(not_regular_why(path)) + " (CONVERT THE RUN AGAIN)"
                              : "IT IS MISSING FROM THE RUN'S FOLDER (CONVERT THE RUN AGAIN)";
  else
    what = "IT CANNOT BE READ: " + std::string(std::strerror(err));
  return "THE RUN'S INVENTORY " + inv + " CANNOT BE OPENED - " + what;
}

// The name of a data file's inventory: the part of its name after the
// last full stop (all of it without one), and ".INV".
std::string inventory_name(std::string_view fullname) {
  // The full name: CURFIL keeps only 45 characters.
  std::string cur(rtrim(ltrim(fullname)));
  // A folder part given with the name is not part of the inventory name.
  const auto slash = cur.find_last_of("\\/");
  if (slash != std::string::npos) cur = cur.substr(slash + 1);
  const auto dot = cur.rfind('.');
  return (dot == std::string::npos ? cur : cur.substr(dot + 1)) + ".INV";
}

std::string header_damaged(const std::string& inventory) {
  return "ERROR READING FORECAST FILE - ITS HEADER (DIRECTORY RECORD 1: MODEL, WINDOW, RUN TIME AND GRID "
         "DESCRIPTION) IS DAMAGED: IT IS NOT THE HEADER THE RUN'S INVENTORY " + inventory +
         " WAS WRITTEN WITH (ITS CHECK WORD DIFFERS) - CONVERT THE RUN AGAIN";
}

// Whether the navigation of the grid description refuses the header by
// itself, naming what no grid can have (navigation() below): the header
// check leaves it that more telling reason.  The WAFS descriptions
// (element 100 of 1 or 2) are not checked there.
bool navigation_refuses(const unsigned char* header) {
  const DirHeader h = decode_header(header);
  if (h.gds[99] == 1 || h.gds[99] == 2) return false;
  return !gds_navigation_problem(h.gds).empty() || !gds_window_problem(h.gds, h.ixs, h.ixe, h.jys, h.jye).empty();
}

// Inventory index (INVIDX) of the run date; false when the inventory cannot
// be opened (error 4) or does not vouch for the data file's header (its
// octets header, record 1's): an inventory that keeps the header's check
// word refuses a header that differs from it, whatever element was
// damaged (a moved first point draws the fields elsewhere).
// navigated: the grid description is navigated after (and refused there
// when no grid can have it).
bool build_invidx(const RunDate& d, std::string_view fullname, const unsigned char* header, bool navigated) {
  INVIDX.INVHOUR.fill(0);
  INVIDX.INVCOUNT = 0;
  INVIDX.INVGEN = 0;
  INVIDX.INVDATE = date_folder(d.yr, d.mo, d.da, d.hr);
  const std::string invnam = inventory_name(fullname);
  INVIDX.INVNAM = invnam;
  if (invnam.size() > 25) {
    logline("grddrx3 : INVENTORY NAME TOO LONG: " + invnam);
    g_data_hooks.wtqdxln(1, " INVENTORY NAME TOO LONG:  " + invnam);
    return false;
  }
  const std::string folder = inventory_folder(d.yr, d.mo, d.da, d.hr);
  const std::string path = resolve_in(folder, invnam);
  DirectFile inv;
  if (path.empty() || !file_exists(path) ||
      inv.open(path, qdx::INV_RECLEN, OpenStatus::Old, false) != IO_OK) {
    logline("grddrx3 : ERROR OPENING INVENTORY FILE:  " + invnam);
    g_data_hooks.wtqdxln(1, " ERROR OPENING INVENTORY FILE:  " + invnam);
    g_damaged_reason = inventory_problem(folder, path.empty() ? folder + "/" + invnam : path);
    return false;
  }
  // An inventory without its record 1, or whose record 1 gives header
  // records it does not hold, lists no hour that can be trusted: refused
  // by name with what is wrong (its hours would be taken from field records)
  const std::int64_t nrec = inv.record_count();
  const std::string shown = seen_from_program_folder(path);
  unsigned char rec[qdx::INV_RECLEN];
  if (nrec < 1 || inv.read(1, rec, qdx::INV_RECLEN) != IO_OK) {
    const std::int64_t bytes = file_size(path);
    g_damaged_reason = "THE RUN'S INVENTORY " + shown +
                       (bytes <= 0 ? std::string(" IS EMPTY (0 BYTES)")
                                   : " IS CUT SHORT (" + std::to_string(bytes) + " BYTES, NOT ONE WHOLE RECORD OF " +
                                         std::to_string(qdx::INV_RECLEN) + ")") +
                       ": IT LISTS NO FIELD OF THE RUN - CONVERT THE RUN AGAIN";
    logline("grddrx3 : " + g_damaged_reason);
    return false;
  }
  const qdx::InvFirst first = qdx::decode_inv_first(rec);
  int n = first.last_header;
  if (n < 1 || n > nrec) {
    g_damaged_reason = "THE RUN'S INVENTORY " + shown + " IS DAMAGED: ITS RECORD 1 GIVES " + std::to_string(n) +
                       " AS ITS LAST HEADER RECORD, AND THE FILE HOLDS " + std::to_string(nrec) + " RECORD" +
                       (nrec == 1 ? "" : "S") + " - CONVERT THE RUN AGAIN";
    logline("grddrx3 : " + g_damaged_reason);
    return false;
  }
  if (qdx::header_mark_overwritten(rec) ||
      (first.header_checked && first.header_check != qdx::header_check(header) &&
       !(navigated && navigation_refuses(header)))) {
    g_damaged_reason = header_damaged(shown);
    logline("grddrx3 : " + g_damaged_reason);
    return false;
  }
  INVIDX.INVGEN = first.generation;
  if (n > 2000) {
    n = 2000;
    logline("ZORVANTIX UNABLE TO PROCESS MORE THAN               2000 FORECAST STEPS");
  }
  for (int r = 2; r <= n; ++r) {
    if (inv.read(r, rec, qdx::INV_RECLEN) != IO_OK) break;
    INVIDX.INVHOUR[static_cast<std::size_t>(r)] = qdx::decode_inv_hour_only(rec);
    INVIDX.INVCOUNT = r - 1;
  }
  return true;
}

// The hours of the inventory index, the first and last few of a long list.
std::string inventory_hours() {
  const int n = INVIDX.INVCOUNT;
  std::string s;
  for (int k = 0; k < n; ++k) {
    if (n > 12 && k == 6) {
      s += " ...";
      k = n - 6;
    }
    s += (s.empty() ? "" : " ") + std::to_string(INVIDX.INVHOUR[static_cast<std::size_t>(k + 2)]);
  }
  return s.empty() ? "NONE" : s;
}

}  // namespace

std::string header_refused_by_inventory(std::string_view name, const unsigned char* header) {
  const RunDate d = decode_header(header).date;
  const std::string invnam = inventory_name(name);
  if (invnam.size() > 25) return {};
  const std::string path = resolve_in(inventory_folder(d.yr, d.mo, d.da, d.hr), invnam);
  RegularFile inv;
  std::string why;
  if (path.empty() || !inv.open(path, why)) return {};
  unsigned char rec[qdx::INV_RECLEN];
  if (!inv.read_at(0, rec, qdx::INV_RECLEN)) return {};
  const qdx::InvFirst first = qdx::decode_inv_first(rec);
  if (!first.header_checked || first.header_check == qdx::header_check(header)) return {};
  return header_damaged(seen_from_program_folder(path));
}

namespace {

// Navigation from the grid description; returns 0 or error 2 / 3.
int navigation(std::string_view name) {
  const Gds& g = GDSBLK.IGDS;
  std::string line = " GRID DESCRIPTION SECTION =        ";
  for (int v : g) line += " " + std::to_string(v);
  logline(line);
  const bool ecm = GRIDHDR.IMODEL.sub(1, 3) == "ECM";
  if (g[99] == 1 && g[8] != 2500 && !ecm) {
    logline("WAFS GRID VERSION 1");
    WAFSFLG = 1;
    dirshared::set_wafs_nav(g, static_cast<float>(g[4]), static_cast<float>(g[6]));
  } else if (g[99] == 2 && g[8] != 2500 && !ecm) {
    logline("WAFS GRID VERSION 2");
    if (g[4] == 59640 || g[4] == 60000) GDSBLK.IGDS[4] = -300000;
    else if (g[4] == 150000) GDSBLK.IGDS[4] = -210000;
    WAFSFLG = 1;
    dirshared::set_wafs_nav(g, static_cast<float>(g[4] * -0.001), static_cast<float>(g[3] * 0.001));
  } else {
    // the converters' grid letter needs no table line: navigation from the file
    if (GRIDHDR.IMODEL[3] != CONVERTED_GRID_LETTER) {
      TextFile gf;
      const std::string gpath = resolve("GRIB\\GRID.DAT");
      if (!file_exists(gpath) || gf.open(gpath, OpenStatus::Old) != IO_OK) {
        logline("*** UNABLE TO OPEN GRIB\\GRID.DAT ");
        note_missing_table("GRIB\\GRID.DAT");
        return 3;
      }
      std::string l;
      bool found = false;
      while (gf.read_line(l)) {
        if (l.size() >= 5 && l[4] == GRIDHDR.IMODEL[3]) {
          found = true;
          break;
        }
      }
      gf.close();
      if (!found) {
        g_table_fault = grid_table_fault(GRIDHDR.IMODEL[3]);
        logline("GRID TYPE IS NOT LISTED IN GRID.DAT, UNABLE TO USE: " + std::string(name));
        g_damaged_reason = "GRID TYPE " + std::string(1, GRIDHDR.IMODEL[3]) + " IS NOT LISTED IN GRIB\\GRID.DAT";
        g_data_hooks.msgbox("Error", "GRID TYPE IS NOT LISTED IN GRID.DAT, UNABLE TO USE: ", 0, 2);
        return 2;
      }
    }
    std::string bad = gds_navigation_problem(g);
    if (bad.empty()) bad = gds_window_problem(g, GRIDHDR.IXS, GRIDHDR.IXE, GRIDHDR.JYS, GRIDHDR.JYE);
    if (!bad.empty()) {
      g_damaged_reason = navigation_refusal(bad);
      logline("grddrx3 : " + g_damaged_reason + ": " + std::string(rtrim(name)));
      return 3;
    }
    dirshared::projection_from_gds(g, true);
  }
  OBSFLG = g[99] == 0 ? g[98] : 0;
  GRIDNAV.IPJCODE = pack4(GRIDNAV.IPJTYP);
  return 0;
}


// A version 3 or 4 file: the header and entries of its directory records,
// the inventory of its run, navigation from its grid description.
class Grddrx3 final : public dirshared::DirectoryRead {
 public:
  Grddrx3(std::string_view name, int capacity, int& istart, int& nextrec, int& status)
      : DirectoryRead(name, istart, nextrec, status), capacity_(capacity) {}

 private:
  void trace_start() override {
    if (g_trace) logline("grddrx3 (grddir) start " + std::string(CSTMAP.LCSTMAP ? "T" : "F"));
  }
  Go take_slot() override { return take_qdx_slot(3, false); }
  Go first_record() override;
  bool header_refused();
  bool directory_current() override { return slot_holds(h1_.lstrec) && !ENSPRBLTY; }
  Go use_current() override {
    df_.close();
    dirshared::set_run_date(date_);
    if (build_invidx(date_, name, head_.data(), false)) return Go::On;
    no_inventory();
    err = 4;
    return Go::Refused;
  }
  // The run's inventory cannot be opened: named with the run its directory
  // gives (a damaged run date leads to a folder of another run).
  void no_inventory() {
    if (!g_damaged_reason.empty()) return;
    g_damaged_reason = "ERROR READING FORECAST FILE - THE INVENTORY " + std::string(INVIDX.INVDATE.trimmed()) + "/" +
                       std::string(INVIDX.INVNAM.trimmed()) + " OF THE RUN ITS DIRECTORY GIVES (" +
                       date_folder(date_.yr, date_.mo, date_.da, date_.hr) + ") CANNOT BE OPENED";
  }
  Go read_directory(dirshared::Build& b) override;
  bool entry_sound(long long r, int i, const unsigned char* p);
  bool hours_listed();
  bool fields_listed();
  void refuse_entry(long long r, int i, const unsigned char* p, const std::string& what);
  bool read_record(long long r, const std::vector<unsigned char>& rec, dirshared::Build& b);
  Go tables(dirshared::Build& b) override;
  void display_end() override;
  void finish() override {
    if (err > 0) {
      logline("grddrx3 : ERROR OPENING GRID FILE - ERROR = " + std::to_string(err));
      status = 999;
    }
    GRDFIL.LGRDOPN = false;
    if (g_trace) logline("grddrx3 (grddir) end " + std::to_string(status) + " " + GRDFIL.NFILE);
  }
  void open_err(int code) {
    err = 1;
    logline("grddrx3 : " + std::to_string(code) + " ERROR OPENING GRID FILE:  " + sname);
    g_data_hooks.wtqdxln(1, " ERROR OPENING GRID FILE:  " + sname);
  }
  // The reason an open gives (the data file's name follows it): the
  // directory record and what is wrong with it.
  void damaged(long long r, const std::string& what) {
    g_damaged_reason = "ERROR READING FORECAST FILE - ITS DIRECTORY RECORD " + std::to_string(r) + " " + what;
    logline("grddrx3 : " + g_damaged_reason + ": " + sname);
  }
  void read_err(int st) {
    err = 1;
    logline("grddrx3 : ERROR READING GRID FILE:  " + sname + " " + std::to_string(st));
    g_data_hooks.wtqdxln(1, " ERROR READING GRID FILE:  " + sname);
  }

  const int capacity_;
  DirectFile df_;
  TextFile ensf_;  // ENSPROB.DSP, the entries of an ensemble-probability file
  std::int64_t fsize_ = 0;
  DirHeader h1_;
  std::array<unsigned char, qdx::HDR_BYTES> head_{};  // record 1's header as read
  RunDate date_;
  bool ens_ = false;
  qdx::RecLen rl_{};
  int ebytes_ = 0;
  int nrecfl_ = 0;
  std::size_t dirbytes_ = 0;
  std::int64_t nrecs_file_ = 0;
  int lstrec_ = 0;
  // The first entry of each hour (directory record, entry number and the
  // entry's octets), to be found in the run's inventory.
  struct HourSeen {
    long long record;
    int entry;
    std::array<unsigned char, 14> bytes;
  };
  std::map<int, HourSeen> hours_seen_;
  // Every field entry (directory record, entry number, the entry's octets),
  // to be found among the inventory's field records of its hour.
  std::vector<HourSeen> fields_seen_;
};

Grddrx3::Go Grddrx3::first_record() {
  GRDFIL.NFILE = data_file_path(name);
  fsize_ = file_size(GRDFIL.NFILE);
  if (GRDFIL.NFILE.empty() || fsize_ < 0 ||
      df_.open(GRDFIL.NFILE, qdx::PROBE_BYTES, OpenStatus::Old, false) != IO_OK) {
    open_err(988);
    return Go::Refused;
  }
  std::vector<unsigned char> rec1(qdx::PROBE_BYTES, 0);
  const std::size_t n1 = static_cast<std::size_t>(std::min<std::int64_t>(fsize_, qdx::PROBE_BYTES));
  if (n1 < 440 || df_.read(1, rec1.data(), n1) != IO_OK) {
    df_.close();
    read_err(IO_EOF);
    return Go::Refused;
  }
  df_.close();
  std::copy_n(rec1.begin(), head_.size(), head_.begin());
  h1_ = decode_header(rec1.data());
  set_header_blocks(h1_);
  GDSBLK.IGDS = h1_.gds;
  date_ = h1_.date;

  ens_ = dirshared::ensemble_file(rec1.data());
  rl_ = qdx::record_length(h1_.igdsiz, h1_.ixs, h1_.ixe, h1_.jys, h1_.jye, ens_);
  FILINF.IFLNTH = rl_.iflnth;
  if (ens_) ENSPRBLTY = true;
  ebytes_ = ens_ ? qdx::ENTRY_BYTES_ENS : qdx::ENTRY_BYTES;
  nrecfl_ = h1_.nrecfl;
  if (header_refused()) return Go::Refused;
  // Only the header and the entries of a directory record are read, not the
  // whole record (which is as long as a packed field).
  dirbytes_ = static_cast<std::size_t>(qdx::HDR_BYTES) + static_cast<std::size_t>(ebytes_) * nrecfl_;
  if (df_.open(GRDFIL.NFILE, static_cast<std::size_t>(rl_.iflnth), OpenStatus::Old, false) != IO_OK) {
    open_err(989);
    return Go::Refused;
  }
  return Go::On;
}

// A window or record length beyond what the format can describe is refused
// with its limit named, and the values that steer the reads are checked:
// nothing is read with a wrong length.
bool Grddrx3::header_refused() {
  std::string limit = qdx::header_limits(h1_.igdsiz, h1_.ixs, h1_.ixe, h1_.jys, h1_.jye);
  const bool corrupt = limit == "BAD";  // the checks below refuse it
  if (corrupt) limit.clear();
  if (limit.empty() && !corrupt && !rl_.fits()) limit = qdx::record_length_limit(rl_.length);
  if (!limit.empty()) {
    err = 1;
    logline("grddrx3 : " + limit + ": " + sname);
    g_data_hooks.wtqdxln(1, " " + limit);
    return true;
  }
  std::string bad;
  if (corrupt) bad = "GRID SIZE OR WINDOW OUT OF RANGE";
  else if (nrecfl_ < 1) bad = "NRECFL " + std::to_string(nrecfl_) + " BELOW 1";
  else if (static_cast<long long>(qdx::HDR_BYTES) + static_cast<long long>(ebytes_) * nrecfl_ > rl_.iflnth)
    bad = "DIRECTORY RECORD DOES NOT FIT ITS RECORD LENGTH";
  else if (h1_.lstrec < 1 || static_cast<long long>(h1_.lstrec) * rl_.iflnth > fsize_)
    bad = "LSTREC " + std::to_string(h1_.lstrec) + " OUTSIDE THE FILE";
  if (bad.empty()) return false;
  damaged(1, "IS DAMAGED: " + bad + " (THE FILE HOLDS " + std::to_string(fsize_) + " BYTES, RECORDS OF " +
                 std::to_string(rl_.iflnth) + ")");
  read_err(IO_ERROR);
  return true;
}

Grddrx3::Go Grddrx3::read_directory(dirshared::Build& b) {
  GRDFIL.LGRDOPN = true;
  // The listing reads entries of the size the directory was read with.
  if (ens_) {
    const std::string ep = resolve("ENSPROB.DSP");
    remove_file(ep);
    ensf_.open(ep, OpenStatus::New);
  }
  istart = 1;
  log_window();
  std::vector<unsigned char> rec(dirbytes_);
  lstrec_ = h1_.lstrec;
  nrecs_file_ = fsize_ / rl_.iflnth;
  for (long long r = 1; r <= lstrec_;) {
    if (r > nrecs_file_) {
      damaged(r, "(OF THE CHAIN TO RECORD " + std::to_string(lstrec_) + ") IS PAST THE FILE'S END: IT HOLDS " +
                     std::to_string(nrecs_file_) + " RECORDS");
      read_err(IO_EOF);
      df_.close();
      return Go::Refused;
    }
    const int st = df_.read(r, rec.data(), rec.size());
    if (st != IO_OK) {
      damaged(r, "CANNOT BE READ (READ STATUS " + std::to_string(st) + ")");
      read_err(st);
      df_.close();
      return Go::Refused;
    }
    if (!read_record(r, rec, b)) return Go::Refused;
    r += nrecfl_;
  }
  df_.close();
  GRDFIL.LGRDOPN = false;
  return Go::On;
}

// One directory record's header and entries into the build; false when its
// chain end leaves the file (the file is closed, the error reported).
bool Grddrx3::read_record(long long r, const std::vector<unsigned char>& rec, dirshared::Build& b) {
  const DirHeader h = decode_header(rec.data());
  if (r > 1) {
    DirHeader hh = h;
    hh.nrecfl = nrecfl_;
    set_header_blocks(hh);
    // The chain end may only move within the file, and every record of
    // the chain is of the run, grid and window of record 1 (a record that
    // is not would give the fields another run's inventory or another
    // grid's navigation).
    std::string bad;
    if (h.lstrec < 1 || h.lstrec > nrecs_file_)
      bad = "GIVES THE CHAIN'S LAST RECORD AS " + std::to_string(h.lstrec) + ", OUTSIDE THE FILE'S " +
            std::to_string(nrecs_file_) + " RECORDS";
    else if (h.date.yr != h1_.date.yr || h.date.mo != h1_.date.mo || h.date.da != h1_.date.da || h.date.hr != h1_.date.hr)
      bad = "GIVES THE RUN " + date_folder(h.date.yr, h.date.mo, h.date.da, h.date.hr) + ", RECORD 1 " +
            date_folder(h1_.date.yr, h1_.date.mo, h1_.date.da, h1_.date.hr);
    else if (h.igdsiz != h1_.igdsiz || h.ixs != h1_.ixs || h.ixe != h1_.ixe || h.jys != h1_.jys || h.jye != h1_.jye)
      bad = "GIVES ANOTHER WINDOW OR GRID DESCRIPTION SIZE THAN RECORD 1";
    else if (h.gds != h1_.gds) {
      std::size_t k = 0;
      while (k < h.gds.size() && h.gds[k] == h1_.gds[k]) ++k;
      bad = "GIVES ANOTHER GRID DESCRIPTION THAN RECORD 1 (WORD " + std::to_string(k + 1) + ": " +
            std::to_string(h.gds[k]) + ", RECORD 1 " + std::to_string(h1_.gds[k]) + ")";
    }
    if (!bad.empty()) {
      damaged(r, bad + " - THE FILE IS DAMAGED");
      err = 1;
      logline("grddrx3 : 990 ERROR OPENING GRID FILE:  " + sname);
      g_data_hooks.wtqdxln(1, " ERROR OPENING GRID FILE:  " + sname);
      df_.close();
      return false;
    }
    lstrec_ = h.lstrec;
  }
  GDSBLK.IGDS = h.gds;
  date_ = h.date;
  if (r == 1) dirshared::set_run_date(date_);
  // Entry 1 stands for the directory record itself.
  Entry e1;
  std::string n1s = h.imodel.str() + std::string(4, '\0');
  e1.name = n1s;
  e1.level = le::get_text(rec.data() + 4, 4);
  e1.hour = static_cast<std::int16_t>(h.jye);
  b.index.push_back(e1);  // as read: no level rename, not listed
  for (int i = 2; i <= nrecfl_ + 1; ++i) {
    const unsigned char* p = rec.data() + qdx::HDR_BYTES + static_cast<std::size_t>(i - 2) * ebytes_;
    if (ensf_.is_open()) {
      char line[80];
      std::snprintf(line, sizeof line, "%4d %-8.8s %-4.4s %1d %14.5f%14.5f", le::get_i16(p + 12),
                    le::get_text(p, 8).c_str(), le::get_text(p + 8, 4).c_str(), le::get_i16(p + 14) % 10,
                    le::get_f32(p + 16), le::get_f32(p + 20));
      ensf_.write_line(line);
    }
    if (entry_empty(p)) continue;
    if (!entry_sound(r, i, p)) return false;
    Entry e;
    e.name = le::get_text(p, 8);
    e.level = le::get_text(p + 8, 4);
    e.hour = le::get_i16(p + 12);
    b.add(e, true);
  }
  return true;
}

// The field entry i of directory record r is refused by name with what is
// wrong with it: the file is closed and the error reported.
void Grddrx3::refuse_entry(long long r, int i, const unsigned char* p, const std::string& what) {
  const std::string name = name_problem(p).empty() ? std::string(rtrim(le::get_text(p, 8))) : shown_text(p, 8);
  const std::string level = level_problem(p + 8).empty() ? std::string(ltrim(le::get_text(p + 8, 4))) : shown_text(p + 8, 4);
  damaged(r, "ENTRY " + std::to_string(i) + " (" + name + " " + level + " HOUR " + std::to_string(le::get_i16(p + 12)) +
                 ") " + what + " - THE FILE IS DAMAGED");
  read_err(IO_ERROR);
  df_.close();
}

// A field entry's name and level code are of the characters the format
// allows (a flipped bit would list a field no command can name, and leave
// its place in a section or time series empty without a word).
bool Grddrx3::entry_sound(long long r, int i, const unsigned char* p) {
  if (std::string why = name_problem(p); !why.empty()) {
    refuse_entry(r, i, p, "GIVES THE NAME " + shown_text(p, 8) + ", WHICH " + why);
    return false;
  }
  if (std::string why = level_problem(p + 8); !why.empty()) {
    refuse_entry(r, i, p, "GIVES THE LEVEL " + shown_text(p + 8, 4) + ", WHICH " + why);
    return false;
  }
  const int hour = le::get_i16(p + 12);
  HourSeen seen{r, i, {}};
  std::memcpy(seen.bytes.data(), p, seen.bytes.size());
  if (hours_seen_.find(hour) == hours_seen_.end()) hours_seen_.emplace(hour, seen);
  fields_seen_.push_back(seen);
  return true;
}

// Every hour the directory lists has its header record in the run's
// inventory (an hour changed by damage, 4105 for 9, would be offered and
// give nothing); not asked when the inventory lists more hours than are
// kept.
bool Grddrx3::hours_listed() {
  if (INVIDX.INVCOUNT >= 1999) return true;
  for (const auto& [hour, seen] : hours_seen_) {
    bool listed = false;
    for (int k = 2; k <= INVIDX.INVCOUNT + 1 && !listed; ++k) listed = INVIDX.INVHOUR[static_cast<std::size_t>(k)] == hour;
    if (listed) continue;
    refuse_entry(seen.record, seen.entry, seen.bytes.data(),
                 "GIVES THE HOUR " + std::to_string(hour) + ", WHICH THE RUN'S INVENTORY " +
                     std::string(INVIDX.INVDATE.trimmed()) + "/" + std::string(INVIDX.INVNAM.trimmed()) +
                     " DOES NOT LIST (ITS HOURS: " + inventory_hours() + ")");
    return false;
  }
  return true;
}

namespace {

// A field record of the run's inventory as the directory check compares it.
struct ListedField {
  std::array<unsigned char, 8> name{};
  std::array<unsigned char, 4> level{};
  bool checked = false;
  std::uint32_t check = 0;
  int record = 0;
  bool in_directory = false;
};

// The ground is "0000" in the inventory and "0000" or " SFC" in the
// directory.
bool same_level(const unsigned char* a, const unsigned char* b) {
  if (std::memcmp(a, b, 4) == 0) return true;
  auto ground = [](const unsigned char* l) { return std::memcmp(l, "0000", 4) == 0 || std::memcmp(l, " SFC", 4) == 0; };
  return ground(a) && ground(b);
}

std::string name_and_level(const unsigned char* name8, const unsigned char* level4) {
  return std::string(rtrim(std::string_view(reinterpret_cast<const char*>(name8), 8))) + " " +
         std::string(ltrim(std::string_view(reinterpret_cast<const char*>(level4), 4)));
}

}  // namespace

// Every field the directory lists is a field of its hour in the run's
// inventory: a name or level code changed by damage (a letter of TEMP
// flipped to TEMQ) would list a field no command finds and leave the
// real one out without a word.  Where the inventory's hour has a field
// record the directory does not list, the record's check word tells which
// of the two is damaged: a record whose check word is of the directory's
// name and level (or that has none, written before check words) is the
// inventory's damage, refused when that field is read, not here.  Not
// asked when the inventory lists more hours than are kept, nor of an hour
// whose header record the field read refuses itself.
bool Grddrx3::fields_listed() {
  if (INVIDX.INVCOUNT >= 1999 || fields_seen_.empty()) return true;
  const std::string folder = inventory_folder(date_.yr, date_.mo, date_.da, date_.hr);
  const std::string path = resolve_in(folder, INVIDX.INVNAM.trimmed());
  DirectFile inv;
  if (path.empty() || inv.open(path, qdx::INV_RECLEN, OpenStatus::Old, false) != IO_OK) return true;
  const std::int64_t nrec = inv.record_count();
  const int nhead = INVIDX.INVCOUNT + 1;
  std::map<int, std::vector<ListedField>> listed;
  std::map<int, std::string> grid_files;
  unsigned char rec[qdx::INV_RECLEN];
  for (int k = 2; k <= nhead; ++k) {
    if (inv.read(k, rec, qdx::INV_RECLEN) != IO_OK) return true;
    const qdx::InvHour h = qdx::decode_inv_hour(rec);
    if (h.first <= nhead || h.last < h.first || h.last > nrec || listed.count(h.hour)) continue;
    std::vector<ListedField>& fields = listed[h.hour];
    grid_files[h.hour] = std::string(rtrim(h.grid_file));
    for (int f = h.first; f <= h.last; ++f) {
      if (inv.read(f, rec, qdx::INV_RECLEN) != IO_OK) break;
      const qdx::InvField field = qdx::decode_inv_field(rec);
      if (field.hour != h.hour) continue;
      ListedField l;
      std::memcpy(l.name.data(), rec + qdx::inv_layout::NAME, 8);
      std::memcpy(l.level.data(), rec + qdx::inv_layout::LEVEL, 4);
      l.checked = field.checked;
      l.check = field.check;
      l.record = field.record;
      fields.push_back(l);
    }
  }
  inv.close();
  std::vector<const HourSeen*> missing;
  for (const HourSeen& e : fields_seen_) {
    const auto at = listed.find(le::get_i16(e.bytes.data() + 12));
    if (at == listed.end()) continue;
    bool found = false;
    for (ListedField& l : at->second) {
      if (std::memcmp(l.name.data(), e.bytes.data(), 8) != 0 || !same_level(l.level.data(), e.bytes.data() + 8)) continue;
      l.in_directory = true;
      found = true;
    }
    if (!found) missing.push_back(&e);
  }
  const std::int64_t points = (static_cast<std::int64_t>(h1_.ixe) - h1_.ixs + 1) * (static_cast<std::int64_t>(h1_.jye) - h1_.jys + 1);
  const std::int64_t reclen = FILVER.FILEVERSION == 4 ? (points + 100) * 4 : points * 4;
  std::vector<unsigned char> values;
  for (const HourSeen* e : missing) {
    const int hour = le::get_i16(e->bytes.data() + 12);
    const std::vector<ListedField>& fields = listed[hour];
    std::string others;
    int shown = 0;
    bool inventory_damaged = false;
    RegularFile grid;
    bool grid_tried = false;
    for (const ListedField& l : fields) {
      if (l.in_directory) continue;
      if (shown < 3) others += (shown > 0 ? ", " : "") + name_and_level(l.name.data(), l.level.data());
      else if (shown == 3) others += ", ...";
      ++shown;
      if (!l.checked) {
        inventory_damaged = true;  // no check word: which one is damaged cannot be told
        break;
      }
      if (!grid_tried) {
        grid_tried = true;
        std::string why;
        const std::string& gname = grid_files[hour];
        if (qdx::plain_grid_name(gname)) (void)grid.open(resolve_in(folder, gname), why);
      }
      // A grid file that cannot be read leaves the question to the field read.
      if (!grid.is_open() || points < 1 || l.record < 1) {
        inventory_damaged = true;
        break;
      }
      values.resize(static_cast<std::size_t>(points) * 4);
      if (!grid.read_at((static_cast<std::int64_t>(l.record) - 1) * reclen, values.data(), values.size())) {
        inventory_damaged = true;
        break;
      }
      const unsigned char* level = e->bytes.data() + 8;
      const bool ground = std::memcmp(level, " SFC", 4) == 0;
      const auto zeros = reinterpret_cast<const unsigned char*>("0000");
      if (qdx::record_check(e->bytes.data(), level, hour, values.data(), values.size()) == l.check ||
          (ground && qdx::record_check(e->bytes.data(), zeros, hour, values.data(), values.size()) == l.check)) {
        inventory_damaged = true;
        break;
      }
    }
    if (inventory_damaged) continue;
    refuse_entry(e->record, e->entry, e->bytes.data(),
                 "IS NOT A FIELD OF ITS HOUR IN THE RUN'S INVENTORY " + std::string(INVIDX.INVDATE.trimmed()) + "/" +
                     std::string(INVIDX.INVNAM.trimmed()) +
                     (others.empty() ? std::string(", WHICH LISTS ALL THE OTHER FIELDS OF THE HOUR")
                                     : " (ITS HOUR " + std::to_string(hour) + " LISTS " + others +
                                           ", WHICH THE DIRECTORY DOES NOT)"));
    return false;
  }
  return true;
}

Grddrx3::Go Grddrx3::tables(dirshared::Build& b) {
  logline("GRDDRX3: NPM,NLV,NFH = " + std::to_string(b.names.size()) + " " + std::to_string(b.levels.size()) +
          " " + std::to_string(b.hours.size()));
  if (dirshared::sort_lists(b, capacity_) != 0) {
    log_too_big(capacity_);
    g_data_hooks.wtqdxln(1, " MAX DIRECTORY SIZE EXCEEDED - FILE REFUSED");
    err = 6;
    return Go::Refused;
  }
  if (!build_invidx(date_, name, head_.data(), true)) {
    no_inventory();
    err = 4;
    return Go::Refused;
  }
  if (!hours_listed() || !fields_listed()) return Go::Refused;
  dirshared::InventoryErrors errors;
  auto report = [&](const Entry& e) {
    // The directory records' own entries are not fields.
    if (std::memcmp(e.name.data(), b.index[0].name.data(), 8) == 0) return;
    std::string nm = e.name.str();
    char hb[8];
    std::snprintf(hb, sizeof hb, "%5d", e.hour);
    logline("ERROR CREATING FIELD INVENTORY -- FILE= " + sname);
    logline("FIELD:  NAME,LEVEL,HOUR=  " + nm + " " + e.level.str() + hb);
    std::string shown = nm;
    auto last = shown.find_last_not_of(' ');
    if (last != std::string::npos && shown[last] == '\0') shown[last] = '.';
    errors.add("INVENTORY ERROR AT FIELD: NAME,LEVEL,HOUR = " + shown + " " + e.level.str() + hb);
  };
  const int nerr = dirshared::write_tables(
      b, nextrec, [&] { return navigation(name); },
      [&] {
        istart = nextrec;
        INVCNT.ISTART = istart;
        cache_write_slot(slot, dirshared::slot_from_blocks(name, istart, rl_.igdrec));
        cache_write_gds(slot, GDSBLK.IGDS);
      },
      report);
  errors.show();
  if (nerr == 0) return Go::On;
  err = nerr;
  return Go::Refused;
}

void Grddrx3::display_end() {
  status = 0;
  INVCNT.ISTART = istart;
  GDSBLK.IGDSSV = GDSBLK.IGDS;
  show_file_or_user_grid();
  GRIDNAV.IPJCODE = pack4(GRIDNAV.IPJTYP);
  if (!prev.same_map(file_nav())) status = -1;
  GRDFIL.LGRDOPN = false;
  FRNTMTCH.LFOUND = false;
  if (OBSFLG == 1 || OBSFLG == 3) {
    dirshared::front_match(nullptr);
    status = 0;
  }
}


}  // namespace

std::string data_file_path(std::string_view name) {
  std::string nm(ltrim(rtrim(name)));
  if (nm.find(":\\") != std::string::npos || (!nm.empty() && nm[0] == '/')) return resolve(nm);
  std::string dir(rtrim(DATDIR));
  if (!dir.empty() && dir.back() != '\\' && dir.back() != '/') dir += '/';
  const std::string in_data_folder = resolve(dir + nm);
  // A name with a folder part (MODEL/26121200.CNV, typed from the program
  // folder) that the data folder does not hold is the file of that path
  // below the program folder, as a shell would find it.
  if (nm.find_first_of("/\\") != std::string::npos && !file_exists(in_data_folder)) {
    const std::string in_program_folder = resolve(nm);
    if (!in_program_folder.empty() && file_exists(in_program_folder)) return in_program_folder;
  }
  return in_data_folder;
}

std::string inventory_folder(int yr, int mo, int da, int hr) {
  std::string dir(rtrim(DATDIR));
  if (!dir.empty() && dir.back() != '\\' && dir.back() != '/') dir += '/';
  return resolve(dir + "MODEL/" + date_folder(yr, mo, da, hr));
}

void GRDDRX3(std::string_view name, int /*nx*/, int /*ny*/, int capacity, int& istart, int& nextrec,
             int& status) {
  Grddrx3(name, capacity, istart, nextrec, status).run();
}

}  // namespace zv
