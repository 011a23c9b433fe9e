/*
 * Reads the directory of a version 2 file into shared inventory tables and sets up the map
 * navigation that goes with it. A Grddrx2 object lives for one call: first_record decodes and
 * checks record 1, read_directory walks the chain of directory records into a Build, and tables
 * turns that Build into the stored tables, with navigation2 as a callback. These steps pass data
 * through members and through global blocks such as GRIDHDR, GDSBLK and GRIDNAV, so the header
 * must be decoded before the chain is walked or the navigation worked out. A failing step sets
 * err, which finish turns into status 999.
 */
#include "data/grddrx2.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/cstmap.h"
#include "common/datafile.h"
#include "common/earth.h"
#include "common/endian.h"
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
#include "common/runlog.h"
#include "data/grddrx1.h"
#include "data/dircache.h"
#include "data/dirshared.h"
#include "data/grddrx3.h"
#include "data/gridmatch.h"
#include "data/qdxfmt.h"
#include "data/reader_state.h"

namespace zv {

namespace {

using dirshared::Entry;

// Right-justifies to at least five columns, so 12 gives three blanks and "12"; a longer number
// widens the field and is not cut.
std::string five(int v) {
  char b[16];
  std::snprintf(b, sizeof b, "%5d", v);
  return b;
}

// Navigation of a version 2 grid; 0, or failure code 2 / 3.
int navigation2(std::string_view name) {
  // A reference, not a copy: the changes to g[4] and g[10] below stay in the shared block, which
  // display_end later copies to IGDSSV.
  Gds& g = GDSBLK.IGDS;
  std::string line = " GRID DESCRIPTION SECTION =        ";
  for (int v : g) line += " " + std::to_string(v);
  logline(line);
  const std::string r = GRIDHDR.IMODEL.str().substr(0, 3);
  bool ordinary = true;
  if (g[99] == 1 && g[8] != 2500 && r != "ECM") {
    logline("WAFS GRID VERSION 1");
    dirshared::set_wafs_nav(g, static_cast<float>(g[4] * 0.001), static_cast<float>(g[6] * 0.001));
    WAFSFLG = 1;
    ordinary = false;
  } else if ((g[99] == 2 || r == "ECW") && !(g[1] == 144 && g[4] == 0)) {
    logline("WAFS GRID VERSION 2");
    // The replacements are chosen for the factor -0.001 below: 59640 becomes -300000 and gives
    // 300, 150000 becomes -210000 and gives 210. Another value only changes sign and scale, 45000
    // giving -45.
    if (g[4] == 59640 || g[4] == 60000) g[4] = -300000;
    else if (g[4] == 150000) g[4] = -210000;
    dirshared::set_wafs_nav(g, static_cast<float>(g[4] * -0.001), static_cast<float>(g[3] * 0.001));
    WAFSFLG = 1;
    ordinary = false;
  } else if (g[99] == 2 || r == "ECW") {
    logline("GRDDRX2: GFS GRID 002 TEST...");
    // Reached only with g[1] of 144 and g[4] of 0. The grid stays ordinary, so the changed flag is
    // in place when projection_from_gds reads the description below.
    if (g[10] == 0) g[10] = 192;
    logline("FINAL SCANNING MODE FLAG: " + std::to_string(g[10]));
  }
  // The two WAFS cases have set their navigation already and skip both the table lookup and the
  // checks of the description.
  if (ordinary) {
    const int grid = griddat_lookup(GRIDHDR.IMODEL[3]);
    if (grid < 0) {
      logline("*** UNABLE TO OPEN GRIB\\GRID.DAT ");
      return 3;
    }
    if (grid == 0) {
      g_table_fault = grid_table_fault(GRIDHDR.IMODEL[3]);
      logline("GRID TYPE IS NOT LISTED IN GRID.DAT, UNABLE TO USE: " + std::string(rtrim(name)));
      g_damaged_reason = "GRID TYPE " + std::string(1, GRIDHDR.IMODEL[3]) + " IS NOT LISTED IN GRIB\\GRID.DAT";
      g_data_hooks.msgbox("Error", "GRID TYPE IS NOT LISTED IN GRID.DAT,                ", 0, 2);
      return 2;
    }
    std::string bad = gds_navigation_problem(g);
    // The window is tested only when the description itself passed, so the first problem found is
    // the one reported.
    if (bad.empty()) bad = gds_window_problem(g, GRIDHDR.IXS, GRIDHDR.IXE, GRIDHDR.JYS, GRIDHDR.JYE);
    if (!bad.empty()) {
      g_damaged_reason = navigation_refusal(bad);
      logline("GRDDRX2: " + g_damaged_reason + ": " + std::string(rtrim(name)));
      return 3;
    }
    dirshared::projection_from_gds(g, false);
  }
  GRIDNAV.IPJCODE = dirshared::pack4(GRIDNAV.IPJTYP);
  // Element 99 counts as the observation flag only when element 100 is zero; display_end looks for
  // a front match on values 1 to 3.
  OBSFLG = g[99] != 0 ? 0 : g[98];
  return 0;
}

// A version 2 file: records of 442-byte headers and 10-byte entries (20 in
// an ensemble-probability file), navigation from its grid description.
class Grddrx2 final : public dirshared::DirectoryRead {
 public:
  Grddrx2(std::string_view name, int capacity, int& istart, int& nextrec, int& status)
      : DirectoryRead(name, istart, nextrec, status), capacity_(capacity) {}

 private:
  void trace_start() override {
    if (g_trace) logline("grddrx2 (grddir) start ");
  }
  Go take_slot() override { return take_qdx_slot(2, true); }
  Go first_record() override;
  // An ensemble-probability file never counts as current, even when its slot matches.
  bool directory_current() override { return slot_holds(GRIDHDR.LSTREC) && !ENSPRBLTY; }
  Go read_directory(dirshared::Build& b) override;
  Go read_records(DirectFile& df, dirshared::Build& b);
  Go tables(dirshared::Build& b) override;
  void display_end() override;
  void finish() override {
    if (err > 0) {
      logline("grddrx2: ERROR OPENING GRID FILE - ERROR = " + std::to_string(err));
      status = 999;
    }
    // Cleared here as well because a refusal inside read_records leaves read_directory with the
    // flag still set.
    GRDFIL.LGRDOPN = false;
    if (g_trace) logline("grddrx2 (grddir) end " + std::to_string(INVCNT.NBRLVL));
  }
  void open_err() {
    err = 1;
    logline("grddrx2 : ERROR OPENING GRID FILE:  " + sname);
    g_data_hooks.wtqdxln(1, " ERROR OPENING GRID FILE:  " + std::string(pad(name, 60)));
  }

  const int capacity_;
  TextFile ensf_;  // ENSPROB.DSP, the entries of an ensemble-probability file
  // Stays at -1 for an empty path, which the 442-byte minimum in first_record then refuses.
  std::int64_t fsize_ = 0;
  bool ens_file_ = false;
  int igdrec_ = 0;
  // Kept in 64 bits so that products with record counts do not overflow before they are compared
  // with the file size.
  long long len_ = 0;
  int eb_ = 0;
};

Grddrx2::Go Grddrx2::first_record() {
  GRDFIL.NFILE = data_file_path(name);
  fsize_ = GRDFIL.NFILE.empty() ? -1 : file_size(GRDFIL.NFILE);
  if (fsize_ < 442) {
    open_err();
    return Go::Refused;
  }
  std::vector<unsigned char> r1(442);
  {
    DirectFile df;
    // The true record length follows from the header, so record 1 is first read through a
    // provisional length of 750, and only its 442 header bytes are taken.
    if (df.open(GRDFIL.NFILE, 750, OpenStatus::Old, false) != IO_OK || df.read(1, r1.data(), 442) != IO_OK) {
      open_err();
      return Go::Refused;
    }
  }
  // The header layout is that of versions 3 and 4.
  const dirshared::DirHeader h1 = dirshared::decode_header(r1.data());
  dirshared::set_header_blocks(h1);
  GDSBLK.IGDS = h1.gds;
  ens_file_ = dirshared::ensemble_file(r1.data());
  // Record length and records per field.
  if (ens_file_) ENSPRBLTY = true;
  const qdx::RecLen rl =
      qdx::record_length(2, GRIDHDR.IGDSIZ, GRIDHDR.IXS, GRIDHDR.IXE, GRIDHDR.JYS, GRIDHDR.JYE, ens_file_);
  igdrec_ = rl.igdrec;
  len_ = rl.iflnth;
  eb_ = ens_file_ ? 20 : 10;
  const int nrecfl1 = GRIDHDR.NRECFL;
  if (!rl.fits()) {
    const std::string limit = qdx::record_length_limit(rl.length);
    logline("grddrx2 : " + limit + ": " + sname);
    g_data_hooks.wtqdxln(1, " " + limit);
    err = 1;
    return Go::Refused;
  }
  // These bounds protect the later reads: the header and all entries must lie within one record,
  // and LSTREC whole records within the file. With NRECFL 5 and 10-byte entries a record needs at
  // least 442 + 4 * 10 = 482 bytes. They also keep len_ from being zero when read_records divides
  // by it.
  if (len_ < 14 || nrecfl1 < 1 || 442 + static_cast<long long>(eb_) * (nrecfl1 - 1) > len_ ||
      GRIDHDR.LSTREC < 1 || static_cast<long long>(GRIDHDR.LSTREC) * len_ > fsize_) {
    logline("grddrx2 : DIRECTORY VALUES OUT OF RANGE: " + sname);
    open_err();
    return Go::Refused;
  }
  FILINF.IFLNTH = static_cast<int>(len_);
  dirshared::set_run_date(h1.date);
  return Go::On;
}

Grddrx2::Go Grddrx2::read_directory(dirshared::Build& b) {
  if (ens_file_) {  // entries of the size checked above
    const std::string ep = resolve("ENSPROB.DSP");
    // Any earlier listing is removed first because the file is opened as new.
    remove_file(ep);
    ensf_.open(ep, OpenStatus::New);
  }
  DirectFile df;
  if (df.open(GRDFIL.NFILE, static_cast<std::size_t>(len_), OpenStatus::Old, false) != IO_OK) {
    open_err();
    return Go::Refused;
  }
  GRDFIL.LGRDOPN = true;
  log_window();
  // Saved before the chain is read and put back after it, so that navigation2 works from record 1
  // whatever the later headers leave in the block.
  const Gds gds1 = GDSBLK.IGDS;
  const Go go = read_records(df, b);
  if (go != Go::On) return go;
  df.close();
  GRDFIL.LGRDOPN = false;
  GDSBLK.IGDS = gds1;  // the description of record 1
  return Go::On;
}

// The chain of directory records: each block's own entry and its field
// entries into the build.
Grddrx2::Go Grddrx2::read_records(DirectFile& df, dirshared::Build& b) {
  std::vector<unsigned char> rec(static_cast<std::size_t>(len_));
  // Counts whole records only; a partial one at the end is left out.
  const long long nrecs = fsize_ / len_;
  long long p = 1;
  int nrecfl = GRIDHDR.NRECFL;
  int lstrec = GRIDHDR.LSTREC;
  while (p <= lstrec) {
    // Two outcomes: a position past the last whole record ends the walk and keeps the entries
    // gathered so far, while a failed read within the file refuses it.
    if (p > nrecs || df.read(p, rec.data(), rec.size()) != IO_OK) {
      if (p > nrecs) break;  // end of file ends the chain
      open_err();
      return Go::Refused;
    }
    if (p > 1) {
      dirshared::set_header_blocks(dirshared::decode_header(rec.data()));
      nrecfl = GRIDHDR.NRECFL;
      // Each later header brings its own entry count, so the fit is tested again before entries
      // are addressed. LSTREC needs no upper bound here, since the loop stops at the end of the
      // file.
      if (nrecfl < 1 || 442 + static_cast<long long>(eb_) * (nrecfl - 1) > len_ || GRIDHDR.LSTREC < 1) {
        logline("grddrx2 : DIRECTORY RECORD " + std::to_string(p) + " OUT OF RANGE: " + sname);
        open_err();
        return Go::Refused;
      }
      lstrec = GRIDHDR.LSTREC;
    }
    const unsigned char* h = rec.data();
    // The block's own entry: model code, IGDSIZ, JYE.
    Entry e1;
    e1.name = le::get_text(h, 4);
    e1.level = le::get_text(h + 4, 4);
    e1.hour = static_cast<std::int16_t>(le::get_i16(h + 14));
    b.add(e1, false);
    for (int i = 2; i <= nrecfl; ++i) {
      // Entry 1 is the header itself, so entry 2 starts at byte 442 and entry 3 at 452, or at 462
      // with 20-byte entries. A count of 1 means no field entries.
      const unsigned char* q = h + 442 + static_cast<std::size_t>(i - 2) * eb_;
      // The values at bytes 10 to 19 exist only in 20-byte entries; the listing is opened only for
      // such files, which keeps these reads inside the entry. Empty entries are listed too, as the
      // test for them comes afterwards.
      if (ensf_.is_open()) {
        char line[96];
        std::snprintf(line, sizeof line, "%4d %-8.8s %-4.4s %1d %14.5f%14.5f", le::get_i16(q + 8),
                      le::get_text(q, 4).c_str(), le::get_text(q + 4, 4).c_str(),
                      std::abs(le::get_i16(q + 10)) % 10, le::get_f32(q + 12), le::get_f32(q + 16));
        ensf_.write_line(line);
      }
      if (dirshared::name_empty(q, 4)) continue;
      Entry e;
      e.name = le::get_text(q, 4);
      e.level = le::get_text(q + 4, 4);
      e.hour = le::get_i16(q + 8);
      b.add(e, true);
    }
    // Skips the field records between two directory records: with 5 entries and 3 records per
    // field, the step is 1 + 4 * 3 = 13, from record 1 to record 14.
    p += 1 + static_cast<long long>(nrecfl - 1) * igdrec_;
  }
  return Go::On;
}

Grddrx2::Go Grddrx2::tables(dirshared::Build& b) {
  dirshared::InventoryErrors errors;
  auto report = [&](const Entry& e) {
    // The entry read_records adds for each directory record carries the model code as its name and
    // is no field, so it raises no error.
    if (e.name.trimmed() == GRIDHDR.IMODEL.trimmed()) return;
    logline("ERROR CREATING FIELD INVENTORY -- FILE= " + sname);
    logline("FIELD:  NAME,LEVEL,HOUR= " + e.name.str() + e.level.str() + five(e.hour));
    errors.add("INVENTORY ERROR AT FIELD: NAME,LEVEL,HOUR =  " + e.name.str() + " " + e.level.str() + five(e.hour));
  };
  const int rc = dirshared::build_tables(
      b, capacity_, nextrec, [&] { return navigation2(name); },
      [&] {
        // The start must be taken from nextrec before the slot is built, because the slot records
        // istart.
        istart = nextrec;
        INVCNT.ISTART = istart;
        cache_write_slot(slot, dirshared::slot_from_blocks(name, istart, igdrec_));
        cache_write_gds(slot, GDSBLK.IGDS);
      },
      report);
  errors.show();
  if (rc == -2) {
    log_too_big(capacity_);
    g_data_hooks.wtqdxln(1, " MAX DIRECTORY SIZE EXCEEDED - FILE REFUSED");
    err = 6;
    return Go::Refused;
  }
  // Positive codes, such as 2 or 3 from navigation2, become err unchanged.
  if (rc > 0) {
    err = rc;
    return Go::Refused;
  }
  return Go::On;
}

void Grddrx2::display_end() {
  status = 0;
  GDSBLK.IGDSSV = GDSBLK.IGDS;
  if (ensf_.is_open()) ensf_.close();
  char l[160];
  std::snprintf(l, sizeof l, "GRDDRX2: GMESHL,GLONVT,ALAT11,ALON11,TRULAT 1 = %g %g %g %g %g", GRIDNAV.GMESHL,
                GRIDNAV.GLONVT, GRIDNAV.ALAT11, GRIDNAV.ALON11, GRIDNAV.TRULAT);
  logline(l);
  show_file_or_user_grid();
  INVCNT.ISTART = istart;
  // Packed again after the grid display call so that the code agrees with the projection type now
  // in the block.
  GRIDNAV.IPJCODE = dirshared::pack4(GRIDNAV.IPJTYP);
  if (!prev.same_map(file_nav())) status = -1;
  FRNTMTCH.LFOUND = false;
  if (OBSFLG >= 1 && OBSFLG <= 3) {
    dirshared::front_match("grddrx2 : FOUND A FRONT MATCH!!!");
    // A file with these flags reports 0 even when its map differs from the previous one and -1 was
    // set above.
    status = 0;
  }
}

}  // namespace

void GRDDRX2(std::string_view name, int /*nx*/, int /*ny*/, int capacity, int& istart, int& nextrec, int& status) {
  Grddrx2(name, capacity, istart, nextrec, status).run();
}

bool grddir_v12(std::string_view name, int nx, int ny, std::int16_t fileversion, int capacity, int& istart,
                int& nextrec, int& status) {
  if (fileversion == 1) {
    GRDDRX1(name, nx, ny, capacity, istart, nextrec, status);
    return true;
  }
  if (fileversion == 2) {
    GRDDRX2(name, nx, ny, capacity, istart, nextrec, status);
    return true;
  }
  return false;
}

}  // namespace zv
