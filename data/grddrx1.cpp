#include "data/grddrx1.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "common/datafile.h"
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
  MapTypeLine m;
  if (maptype_lookup(GRIDHDR.IMODEL, m)) {
    logline("GRDDRX1: WAFS GRID");
    GRIDNAV.GLONVT = m.glonvt;
    GRIDNAV.GPOLEI = m.gpolei;
    GRIDNAV.GPOLEJ = m.gpolej;
    GRIDNAV.GMESHL = m.gmeshl;
    GRIDNAV.TRULAT = m.trulat;
    GRIDNAV.IMAX = m.imax;
    GRIDNAV.JMAX = m.jmax;
    GRIDNAV.IPJTYP = m.proj;
    GDSBLK.IGDS[1] = m.imax;
    GDSBLK.IGDS[2] = m.jmax;
    GDSBLK.IGDS[4] = static_cast<int>(m.glonvt);
    GDSBLK.IGDS[6] = static_cast<int>(m.trulat);
    GDSBLK.IGDS[8] = static_cast<int>(m.gmeshl * 1000.0f);
    if (m.proj == "LTLN") {
      GRIDNAV.GMESHL = static_cast<float>(GRIDNAV.GMESHL * 111.11111);
    }
    WAFSFLG = 1;
    return 0;
  }
  const int grid = griddat_lookup(GRIDHDR.IMODEL[3]);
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
  switch (g[0]) {
    case 0:
      GRIDNAV.IPJTYP = "LTLN";
      GRIDNAV.TRULAT = static_cast<float>(g[6] * 0.001);
      GRIDNAV.GLONVT = static_cast<float>(g[4] * 0.001 - 88.0);
      GRIDNAV.GMESHL = static_cast<float>(g[8] * 0.001 * 111.11111);
      GRIDNAV.GPOLEI = GRIDNAV.GPOLEJ = 1.0f;
      GRIDNAV.ALAT11 = GRIDNAV.ALON11 = 0.0f;
      GRIDNAV.IMAX = g[1];
      GRIDNAV.JMAX = g[2];
      break;
    case 3:
      GRIDNAV.IPJTYP = "NLCC";
      GRIDNAV.GLONVT = static_cast<float>(g[6] * -0.001);
      GRIDNAV.ALON11 = static_cast<float>(g[4] * -0.001);
      GRIDNAV.ALAT11 = static_cast<float>(g[3] * 0.001);
      GRIDNAV.GMESHL = static_cast<float>(g[7] * 0.001);
      GRIDNAV.TRULAT = static_cast<float>(g[11] * 0.001);
      GRIDNAV.GPOLEI = GRIDNAV.GPOLEJ = 0.0f;
      GRIDNAV.IMAX = g[1];
      GRIDNAV.JMAX = g[2];
      break;
    case 5: {
      GRIDNAV.IPJTYP = "NPST";
      GRIDNAV.GLONVT = static_cast<float>(g[6] * -0.001);
      GRIDNAV.GMESHL = static_cast<float>(g[7] * 0.001);
      GRIDNAV.TRULAT = 60.0f;
      float x = 0, y = 0;
      w3fi71_pole(grid, x, y);
      GRIDNAV.GPOLEI = x;
      GRIDNAV.GPOLEJ = y;
      GRIDNAV.ALAT11 = GRIDNAV.ALON11 = 0.0f;
      GRIDNAV.IMAX = g[1];
      GRIDNAV.JMAX = g[2];
      break;
    }
    default:
      break;
  }
  return 0;
}

}  // namespace

int complete_year(int yr) {
  if (yr >= 51 && yr <= 199) return yr + 1900;
  if (yr < 50) return yr + 2000;
  return yr;
}

void GRDDRX1(std::string_view name, int /*nx*/, int /*ny*/, int capacity, int& istart, int& nextrec, int& status) {
  if (g_trace) logline("grddrx1 (grddir) start");
  dirshared::begin_read(name, status);
  int err = 0;
  const dirshared::NavSnapshot prev = dirshared::NavSnapshot::take();
  const std::string sname(rtrim(name));
  auto finish = [&] {
    if (err > 0) {
      logline(" ERROR OPENING GRID FILE - ERROR = " + std::to_string(err));
      status = 999;
    }
    GRDFIL.LGRDOPN = false;
    if (g_trace) logline("grddrx1 (grddir) end");
  };
  auto open_err = [&] {
    err = 1;
    g_data_hooks.wtqdxln(1, " ERROR OPENING GRID FILE:  " + sname);
  };

  int cached_lstrec = 0;
  const int s = dirshared::take_slot(name, 1, istart, cached_lstrec);
  if (s == 0) {
    err = 5;
    return finish();
  }
  if (cached_lstrec != 0) INVCNT.ISTART = istart;
  GRDFIL.NFILE = data_file_path(name);
  const std::int64_t fsize = GRDFIL.NFILE.empty() ? -1 : file_size(GRDFIL.NFILE);
  unsigned char r1[36];
  {
    DirectFile df;
    if (fsize < 36 || df.open(GRDFIL.NFILE, 36, OpenStatus::Old, false) != IO_OK || df.read(1, r1, 36) != IO_OK) {
      open_err();
      return finish();
    }
  }
  dirshared::window_to_blocks(dirshared::decode_window(r1));
  const int nrecfl = le::get_i16(r1 + 16);
  const int lstrec1 = le::get_i16(r1 + 18);
  auto w16 = [](int v) { return static_cast<int>(static_cast<std::int16_t>(v)); };
  const int f = w16(w16(GRIDHDR.IXE - GRIDHDR.IXS) + 1) * w16(w16(GRIDHDR.JYE - GRIDHDR.JYS) + 1);
  const qdx::RecLen rl =
      qdx::record_length(1, GRIDHDR.IGDSIZ, GRIDHDR.IXS, GRIDHDR.IXE, GRIDHDR.JYS, GRIDHDR.JYE, false);
  const int igdrec = rl.igdrec;
  const long long len = rl.iflnth;
  if (!rl.fits()) {
    const std::string limit = qdx::record_length_limit(rl.length);
    logline("grddrx1 : " + limit + ": " + sname);
    g_data_hooks.wtqdxln(1, " " + limit);
    err = 1;
    return finish();
  }
  if (f < 1 || len < 36 || nrecfl < 2 || 20LL * nrecfl > len || lstrec1 < 1 ||
      static_cast<long long>(lstrec1) * len > fsize) {
    logline("grddrx1 : DIRECTORY VALUES OUT OF RANGE: " + sname);
    open_err();
    return finish();
  }
  FILINF.IFLNTH = static_cast<int>(len);
  FILINF.IRUNYR = le::get_i16(r1 + 28);
  FILINF.IRUNMO = le::get_i16(r1 + 30);
  FILINF.IRUNDY = le::get_i16(r1 + 32);
  FILINF.IRUNHR = le::get_i16(r1 + 34);

  const bool current = cached_lstrec != 0 && cached_lstrec != -9876 && cached_lstrec == lstrec1;
  if (!current) {
    DirectFile df;
    if (df.open(GRDFIL.NFILE, static_cast<std::size_t>(len), OpenStatus::Old, false) != IO_OK) {
      open_err();
      return finish();
    }
    GRDFIL.LGRDOPN = true;
    GRIDHDR.NRECFL = nrecfl;
    GRIDHDR.LSTREC = lstrec1;
    logline(" GSZ,XS/E,YS/E=" + std::to_string(GRIDHDR.IGDSIZ) + " " + std::to_string(GRIDHDR.IXS) + " " +
            std::to_string(GRIDHDR.IXE) + " " + std::to_string(GRIDHDR.JYS) + " " + std::to_string(GRIDHDR.JYE));
    dirshared::Build b;
    std::vector<unsigned char> rec(static_cast<std::size_t>(len));
    const long long nrecs = fsize / len;
    int slot_year = FILINF.IRUNYR;
    int last_lstrec = lstrec1;  // LSTREC as repeated by the last entry read
    for (long long r = 1; r <= lstrec1;) {
      if (r > nrecs || df.read(r, rec.data(), rec.size()) != IO_OK) {
        open_err();
        return finish();
      }
      const unsigned char* h = rec.data();
      if (r > 1) {
        // A later directory record repeats record 1's header values.
        if (!(Name4(le::get_text(h, 4)).view() == GRIDHDR.IMODEL.view()) || le::get_i32(h + 4) != GRIDHDR.IGDSIZ ||
            le::get_i16(h + 8) != GRIDHDR.IXS || le::get_i16(h + 10) != GRIDHDR.IXE ||
            le::get_i16(h + 12) != GRIDHDR.JYS || le::get_i16(h + 14) != GRIDHDR.JYE || last_lstrec != lstrec1) {
          logline(" ERROR OPENING GRID FILE - ERROR = 999");
          df.close();
          status = 999;
          GRDFIL.LGRDOPN = false;
          return;
        }
      }
      Entry e1;
      e1.name = GRIDHDR.IMODEL.view();
      e1.level = le::get_text(h + 4, 4);
      e1.hour = static_cast<std::int16_t>(GRIDHDR.JYE);
      b.add(e1, false);
      for (int i = 2; i <= nrecfl; ++i) {
        const unsigned char* q = h + static_cast<std::size_t>(i - 1) * 20;
        last_lstrec = le::get_i16(q + 18);
        if (r == 1 && i == nrecfl) slot_year = complete_year(le::get_i16(q + 8));
        if (dirshared::name_empty(q, 4)) continue;
        Entry e;
        e.name = le::get_text(q, 4);
        e.level = le::get_text(q + 4, 4);
        e.hour = le::get_i16(q + 16);
        b.add(e, true);
      }
      r += static_cast<long long>(nrecfl - 1) * igdrec + 1;
    }
    df.close();
    GRDFIL.LGRDOPN = false;
    dirshared::InventoryErrors errors;
    auto report = [&](const Entry& e) {
      logline("ERROR CREATING FIELD INVENTORY -- FILE= " + sname);
      errors.add("ERROR CREATING FIELD INVENTORY");
      char hb[8];
      std::snprintf(hb, sizeof hb, "%5d", e.hour);
      logline("FIELD:  NAME,LEVEL,HOUR=  " + e.name.str().substr(0, 4) + " " + e.level.str() + hb);
    };
    int nav = 0;
    const int rc = dirshared::build_tables(
        b, capacity, nextrec,
        [&] {
          nav = navigation1();
          return nav;
        },
        [&] {
          OBSFLG = 0;
          GRIDNAV.IPJCODE = dirshared::pack4(GRIDNAV.IPJTYP);
          std::string line = "grddrx1: GRID DESCRIPTION SECTION =";
          for (int v : GDSBLK.IGDS) line += " " + std::to_string(v);
          logline(line);
          istart = nextrec;
          INVCNT.ISTART = istart;
          RctySlot ns = dirshared::slot_from_blocks(name, istart, igdrec);
          ns.yr = static_cast<std::int16_t>(slot_year);
          cache_write_slot(s, ns);
          cache_write_gds(s, GDSBLK.IGDS);
        },
        report);
    errors.show();
    if (rc == -2) {
      logline(" MAX DIRECTORY SIZE EXCEEDED >>" + std::to_string(capacity));
      g_data_hooks.msgbox("Error", "MAX DIRECTORY SIZE EXCEEDED >>" + ffmt::I(capacity, 4), 0, 2);
      err = 6;
      return finish();
    }
    if (rc != 0) {
      status = 999;
      GRDFIL.LGRDOPN = false;
      return;
    }
  }

  status = 0;
  dirshared::file_window_display();
  dirshared::display_nav_and_subset();
  INVCNT.ISTART = istart;
  GRIDHDR.NRECFL = nrecfl;
  GRIDHDR.LSTREC = lstrec1;
  if (prev.changed()) status = -1;
  finish();
}

}  // namespace zv
