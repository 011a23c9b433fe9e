/*
 * Opens a version 1 grid file, checks its header, reads its directory records and enters its
 * fields in the shared inventory. GRDDRX1 runs a Grddrx1 object whose overrides supply the steps
 * particular to this format, while DirectoryRead drives them. first_record works out the record
 * length and counts that read_directory and tables rely on, so it must succeed before them.
 * Results go to the shared header, file and navigation blocks as well as to the caller's istart,
 * nextrec and status.
 */
#include "data/grddrx1.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "common/datafile.h"
#include "common/earth.h"
#include "common/endian.h"
#include "common/ffmt.h"
#include "common/filinf.h"
#include "common/gdsblk.h"
#include "common/gridhdr.h"
#include "common/gridnav.h"
#include "common/hooks_data.h"
#include "common/invcnt.h"
#include "common/navflags.h"
#include "common/recfile.h"
#include "data/reader_state.h"
#include "common/runlog.h"
#include "data/dircache.h"
#include "data/dirshared.h"
#include "data/qdxfmt.h"
#include "data/grddrx3.h"
#include "data/gridmatch.h"
#include "data/w3fi71.h"

namespace zv {

namespace {

using dirshared::Entry;

// Navigation of a version 1 grid from the tables; 0 or 999.
int navigation1() {
  // Tries the map-type table by the whole model name first, then the grid table by the name's
  // fourth character alone. A hit in the first also sets WAFSFLG and fills parts of IGDS directly.
  MapTypeLine m;
  if (maptype_lookup(GRIDHDR.IMODEL, m)) {
    logline("GRDDRX1: WAFS GRID");
    // the table gives no first point: the one before stays
    FileNav n = file_nav();
    n.glonvt = m.glonvt;
    n.gpolei = m.gpolei;
    n.gpolej = m.gpolej;
    n.gmeshl = m.gmeshl;
    n.trulat = m.trulat;
    n.imax = m.imax;
    n.jmax = m.jmax;
    n.ipjtyp = m.proj;
    GDSBLK.IGDS[1] = m.imax;
    GDSBLK.IGDS[2] = m.jmax;
    GDSBLK.IGDS[4] = static_cast<int>(m.glonvt);
    GDSBLK.IGDS[6] = static_cast<int>(m.trulat);
    GDSBLK.IGDS[8] = static_cast<int>(m.gmeshl * 1000.0f);
    // A latitude-longitude mesh is given in degrees, while the navigation wants kilometres; IGDS
    // above keeps thousandths of the table's own value.
    if (m.proj == "LTLN") n.gmeshl = static_cast<float>(n.gmeshl * kKilometresPerDegree);
    set_file_nav(n);
    WAFSFLG = 1;
    return 0;
  }
  const int grid = griddat_lookup(GRIDHDR.IMODEL[3]);
  // A negative answer means that the table could not be read, zero that the grid is not in it;
  // only the second raises a message box.
  if (grid < 0) {
    logline("*** UNABLE TO OPEN GRIB\\GRID.DAT ");
    return 999;
  }
  if (grid == 0) {
    logline("*** UNABLE TO OPEN GRIB\\GRID.DAT ");
    logline("GRID TYPE IS NOT LISTED IN GRID.DAT OR MAPTYPE.DAT");
    g_data_hooks.msgbox("Error", "GRID TYPE IS NOT LISTED IN \rGRID.DAT OR MAPTYPE.DAT", 0, 2);
    return 999;
  }
  Gds g{};
  int ierr = 0;
  W3FI71(grid, g, ierr);
  // Starts from a fresh FileNav, unlike the map-type case, so each projection below sets its own
  // pole and first-point values.
  FileNav n;
  // Angles are stored in thousandths of a degree, and the -0.001 factors also turn the sign of
  // longitudes: -95000 becomes 95.0. The mesh g[7] is scaled likewise, 80000 to 80.0.
  switch (g[0]) {
    case 0:
      n.ipjtyp = "LTLN";
      n.trulat = static_cast<float>(g[6] * 0.001);
      n.glonvt = static_cast<float>(g[4] * 0.001 - 88.0);
      n.gmeshl = static_cast<float>(g[8] * 0.001 * kKilometresPerDegree);
      n.gpolei = n.gpolej = 1.0f;
      n.alat11 = n.alon11 = 0.0f;
      break;
    case 3:
      n.ipjtyp = "NLCC";
      n.glonvt = static_cast<float>(g[6] * -0.001);
      n.alon11 = static_cast<float>(g[4] * -0.001);
      n.alat11 = static_cast<float>(g[3] * 0.001);
      n.gmeshl = static_cast<float>(g[7] * 0.001);
      n.trulat = static_cast<float>(g[11] * 0.001);
      n.gpolei = n.gpolej = 0.0f;
      break;
    case 5:
      n.ipjtyp = "NPST";
      n.glonvt = static_cast<float>(g[6] * -0.001);
      n.gmeshl = static_cast<float>(g[7] * 0.001);
      n.trulat = south_pole_grid(g) ? -60.0f : 60.0f;  // the pole the map is drawn about
      w3fi71_pole(grid, n.gpolei, n.gpolej);
      n.alat11 = n.alon11 = 0.0f;
      break;
    default:
      return 0;  // the navigation before stays
  }
  n.imax = g[1];
  n.jmax = g[2];
  set_file_nav(n);
  return 0;
}

// A version 1 file: 36-byte header, 20-byte entries, navigation from the
// map-type and grid tables.
class Grddrx1 final : public dirshared::DirectoryRead {
 public:
  Grddrx1(std::string_view name, int capacity, int& istart, int& nextrec, int& status)
      : DirectoryRead(name, istart, nextrec, status), capacity_(capacity) {}

 private:
  void trace_start() override {
    if (g_trace) logline("grddrx1 (grddir) start");
  }
  Go take_slot() override { return take_qdx_slot(1, true); }
  Go first_record() override;
  bool directory_current() override { return slot_holds(lstrec1_); }
  Go read_directory(dirshared::Build& b) override;
  Go tables(dirshared::Build& b) override;
  void display_end() override {
    status = 0;
    dirshared::file_window_display();
    dirshared::display_nav_and_subset();
    INVCNT.ISTART = istart;
    GRIDHDR.NRECFL = nrecfl_;
    GRIDHDR.LSTREC = lstrec1_;
    // -1 is not a failure: it reports that this file's map differs from the one held in prev.
    if (!prev.same_map(file_nav())) status = -1;
  }
  // Turns a positive err into status 999 and marks the grid file as not open whether or not the
  // read succeeded.
  void finish() override {
    if (err > 0) {
      logline(" ERROR OPENING GRID FILE - ERROR = " + std::to_string(err));
      status = 999;
    }
    GRDFIL.LGRDOPN = false;
    if (g_trace) logline("grddrx1 (grddir) end");
  }
  // Only records the failure; the caller must still return Go::Refused.
  void open_err() {
    err = 1;
    g_data_hooks.wtqdxln(1, " ERROR OPENING GRID FILE:  " + sname);
  }
  // A failure that leaves at once, without the end's report.
  Go dropped() {
    // Sets what finish would otherwise have set.
    status = 999;
    GRDFIL.LGRDOPN = false;
    return Go::Dropped;
  }

  const int capacity_;
  // Size in bytes, or -1 when no path was found, which fails the 36-byte test.
  std::int64_t fsize_ = 0;
  // Number of 20-byte slots in a directory record, counting the first, which holds header values
  // instead of a field.
  int nrecfl_ = 0;
  // Number of the last directory record, where the reading loop stops.
  int lstrec1_ = 0;
  // Records taken by one grid.
  int igdrec_ = 0;
  long long len_ = 0;
  // Run year in full, taken from the last slot of the first directory record.
  int slot_year_ = 0;
};

Grddrx1::Go Grddrx1::first_record() {
  // The true record length depends on the window stored in the header, so the first 36 bytes are
  // read as a record of their own and the file is opened again later with the computed length.
  GRDFIL.NFILE = data_file_path(name);
  fsize_ = GRDFIL.NFILE.empty() ? -1 : file_size(GRDFIL.NFILE);
  unsigned char r1[36];
  {
    DirectFile df;
    if (fsize_ < 36 || df.open(GRDFIL.NFILE, 36, OpenStatus::Old, false) != IO_OK || df.read(1, r1, 36) != IO_OK) {
      open_err();
      return Go::Refused;
    }
  }
  dirshared::window_to_blocks(dirshared::decode_window(r1));
  nrecfl_ = le::get_i16(r1 + 16);
  lstrec1_ = le::get_i16(r1 + 18);
  // Keeps window arithmetic in 16 bits, so sides too large for that wrap; a product below 1 is
  // refused further down.
  auto w16 = [](int v) { return static_cast<int>(static_cast<std::int16_t>(v)); };
  const int f = w16(w16(GRIDHDR.IXE - GRIDHDR.IXS) + 1) * w16(w16(GRIDHDR.JYE - GRIDHDR.JYS) + 1);
  const qdx::RecLen rl =
      qdx::record_length(1, GRIDHDR.IGDSIZ, GRIDHDR.IXS, GRIDHDR.IXE, GRIDHDR.JYS, GRIDHDR.JYE, false);
  igdrec_ = rl.igdrec;
  len_ = rl.iflnth;
  if (!rl.fits()) {
    const std::string limit = qdx::record_length_limit(rl.length);
    logline("grddrx1 : " + limit + ": " + sname);
    g_data_hooks.wtqdxln(1, " " + limit);
    err = 1;
    return Go::Refused;
  }
  // These limits protect the later reads: a record must hold the 36-byte header and all its slots
  // (100 slots need 2000 bytes), there must be a slot besides the header's, and the last directory
  // record must end within the file. The long long factors keep the products from overflowing.
  if (f < 1 || len_ < 36 || nrecfl_ < 2 || 20LL * nrecfl_ > len_ || lstrec1_ < 1 ||
      static_cast<long long>(lstrec1_) * len_ > fsize_) {
    logline("grddrx1 : DIRECTORY VALUES OUT OF RANGE: " + sname);
    open_err();
    return Go::Refused;
  }
  FILINF.IFLNTH = static_cast<int>(len_);
  // Bytes 28 to 35 lie in the second slot, which starts at byte 20, so the run time is that of the
  // first field entry.
  FILINF.IRUNYR = le::get_i16(r1 + 28);
  FILINF.IRUNMO = le::get_i16(r1 + 30);
  FILINF.IRUNDY = le::get_i16(r1 + 32);
  FILINF.IRUNHR = le::get_i16(r1 + 34);
  return Go::On;
}

Grddrx1::Go Grddrx1::read_directory(dirshared::Build& b) {
  DirectFile df;
  if (df.open(GRDFIL.NFILE, static_cast<std::size_t>(len_), OpenStatus::Old, false) != IO_OK) {
    open_err();
    return Go::Refused;
  }
  GRDFIL.LGRDOPN = true;
  GRIDHDR.NRECFL = nrecfl_;
  GRIDHDR.LSTREC = lstrec1_;
  log_window();
  std::vector<unsigned char> rec(static_cast<std::size_t>(len_));
  // Only whole records count; a partial one at the end cannot be read as a directory.
  const long long nrecs = fsize_ / len_;
  slot_year_ = FILINF.IRUNYR;
  int last_lstrec = lstrec1_;  // LSTREC as repeated by the last entry read
  for (long long r = 1; r <= lstrec1_;) {
    if (r > nrecs || df.read(r, rec.data(), rec.size()) != IO_OK) {
      open_err();
      return Go::Refused;
    }
    const unsigned char* h = rec.data();
    if (r > 1) {
      // A later directory record repeats record 1's header values.
      if (!(Name4(le::get_text(h, 4)).view() == GRIDHDR.IMODEL.view()) || le::get_i32(h + 4) != GRIDHDR.IGDSIZ ||
          le::get_i16(h + 8) != GRIDHDR.IXS || le::get_i16(h + 10) != GRIDHDR.IXE ||
          le::get_i16(h + 12) != GRIDHDR.JYS || le::get_i16(h + 14) != GRIDHDR.JYE || last_lstrec != lstrec1_) {
        logline(" ERROR OPENING GRID FILE - ERROR = 999");
        df.close();
        return dropped();
      }
    }
    // The first slot is entered from the header values: its level is the raw four bytes at offset
    // 4, and its hour is the word that holds JYE.
    Entry e1;
    e1.name = GRIDHDR.IMODEL.view();
    e1.level = le::get_text(h + 4, 4);
    e1.hour = static_cast<std::int16_t>(GRIDHDR.JYE);
    b.add(e1, false);
    for (int i = 2; i <= nrecfl_; ++i) {
      const unsigned char* q = h + static_cast<std::size_t>(i - 1) * 20;
      last_lstrec = le::get_i16(q + 18);
      // Taken before the empty-name test, so the year is set even when that slot holds no field.
      if (r == 1 && i == nrecfl_) slot_year_ = complete_year(le::get_i16(q + 8));
      if (dirshared::name_empty(q, 4)) continue;
      Entry e;
      e.name = le::get_text(q, 4);
      e.level = le::get_text(q + 4, 4);
      e.hour = le::get_i16(q + 16);
      b.add(e, true);
    }
    // Skips the grids of this directory record: with 100 slots and 2 records per grid, the next
    // directory record after 1 is 200.
    r += static_cast<long long>(nrecfl_ - 1) * igdrec_ + 1;
  }
  df.close();
  GRDFIL.LGRDOPN = false;
  return Go::On;
}

// Passes build_tables the capacity, the navigation step, a step that writes the cache slot and a
// reporter for bad entries. Messages gather in errors and are shown after the build.
Grddrx1::Go Grddrx1::tables(dirshared::Build& b) {
  dirshared::InventoryErrors errors;
  auto report = [&](const Entry& e) {
    logline("ERROR CREATING FIELD INVENTORY -- FILE= " + sname);
    errors.add("ERROR CREATING FIELD INVENTORY");
    char hb[8];
    // An hour is 16 bits wide, so it prints at most six characters and fits hb with its
    // terminator.
    std::snprintf(hb, sizeof hb, "%5d", e.hour);
    logline("FIELD:  NAME,LEVEL,HOUR=  " + e.name.str().substr(0, 4) + " " + e.level.str() + hb);
  };
  const int rc = dirshared::build_tables(
      b, capacity_, nextrec, [&] { return navigation1(); },
      [&] {
        OBSFLG = 0;
        GRIDNAV.IPJCODE = dirshared::pack4(GRIDNAV.IPJTYP);
        std::string line = "grddrx1: GRID DESCRIPTION SECTION =";
        for (int v : GDSBLK.IGDS) line += " " + std::to_string(v);
        logline(line);
        // The file's fields begin at the first free inventory place.
        istart = nextrec;
        INVCNT.ISTART = istart;
        RctySlot ns = dirshared::slot_from_blocks(name, istart, igdrec_);
        // Replaces the slot's year with the completed one, since the header may hold a short form.
        ns.yr = static_cast<std::int16_t>(slot_year_);
        cache_write_slot(slot, ns);
        cache_write_gds(slot, GDSBLK.IGDS);
      },
      report);
  errors.show();
  // -2 means that the inventory would pass its capacity; err = 6 makes finish return 999. Other
  // nonzero codes leave through dropped.
  if (rc == -2) {
    log_too_big(capacity_);
    g_data_hooks.msgbox("Error", "MAX DIRECTORY SIZE EXCEEDED >>" + ffmt::I(capacity_, 4), 0, 2);
    err = 6;
    return Go::Refused;
  }
  if (rc != 0) return dropped();
  return Go::On;
}

}  // namespace

// Expands short years: 98 gives 1998, 103 gives 2003 and 7 gives 2007, while a full year such as
// 1998 is returned as it is.
int complete_year(int yr) {
  if (yr >= 51 && yr <= 199) return yr + 1900;
  if (yr < 50) return yr + 2000;
  return yr;
}

// The object lives for one call, so its sizes and counts start from their defaults for each file.
void GRDDRX1(std::string_view name, int /*nx*/, int /*ny*/, int capacity, int& istart, int& nextrec, int& status) {
  Grddrx1(name, capacity, istart, nextrec, status).run();
}

}  // namespace zv
