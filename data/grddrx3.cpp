#include "data/grddrx3.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/cstmap.h"
#include "common/datafile.h"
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
#include "data/reader_state.h"
#include "common/runlog.h"
#include "data/dircache.h"
#include "data/dirshared.h"
#include "data/qdxfmt.h"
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

std::string date_folder(int yr, int mo, int da, int hr) {
  char b[32];
  std::snprintf(b, sizeof b, "%04d-%02d-%02d-%02d", yr, mo, da, hr);
  return b;
}

// Inventory index (INVIDX) of the run date; false when the inventory cannot
// be opened (error 4).
bool build_invidx(const RunDate& d, std::string_view fullname) {
  INVIDX.INVHOUR.fill(0);
  INVIDX.INVCOUNT = 0;
  INVIDX.INVDATE = date_folder(d.yr, d.mo, d.da, d.hr);
  // The full name: CURFIL keeps only 45 characters.
  std::string cur(rtrim(ltrim(fullname)));
  // A folder part given with the name is not part of the inventory name.
  const auto slash = cur.find_last_of("\\/");
  if (slash != std::string::npos) cur = cur.substr(slash + 1);
  auto dot = cur.rfind('.');
  std::string part = dot == std::string::npos ? cur : cur.substr(dot + 1);
  std::string invnam = part + ".INV";
  INVIDX.INVNAM = invnam;
  if (invnam.size() > 25) {
    logline("grddrx3 : INVENTORY NAME TOO LONG: " + invnam);
    g_data_hooks.wtqdxln(1, " INVENTORY NAME TOO LONG:  " + invnam);
    return false;
  }
  const std::string path = resolve_in(inventory_folder(d.yr, d.mo, d.da, d.hr), invnam);
  DirectFile inv;
  if (path.empty() || !file_exists(path) ||
      inv.open(path, qdx::INV_RECLEN, OpenStatus::Old, false) != IO_OK) {
    logline("grddrx3 : ERROR OPENING INVENTORY FILE:  " + invnam);
    g_data_hooks.wtqdxln(1, " ERROR OPENING INVENTORY FILE:  " + invnam);
    return false;
  }
  unsigned char rec[qdx::INV_RECLEN];
  if (inv.read(1, rec, qdx::INV_RECLEN) != IO_OK) return true;
  int n = le::get_i32(rec + 25);
  if (n > 2000) {
    n = 2000;
    logline("ZORVANTIX UNABLE TO PROCESS MORE THAN               2000 FORECAST STEPS");
  }
  for (int r = 2; r <= n; ++r) {
    if (inv.read(r, rec, qdx::INV_RECLEN) != IO_OK) break;
    INVIDX.INVHOUR[static_cast<std::size_t>(r)] = le::get_i32(rec + 25);
    INVIDX.INVCOUNT = r - 1;
  }
  return true;
}

// Navigation from the grid description; returns 0 or error 2 / 3.
int navigation(std::string_view name) {
  const Gds& g = GDSBLK.IGDS;
  std::string line = " GRID DESCRIPTION SECTION =        ";
  for (int v : g) line += " " + std::to_string(v);
  logline(line);
  const bool ecm = GRIDHDR.IMODEL.sub(1, 3) == "ECM";
  if (g[99] == 1 && g[8] != 2500 && !ecm) {
    logline("WAFS GRID VERSION 1");
    GRIDNAV.IPJTYP = "LTLN";
    WAFSFLG = 1;
    GRIDNAV.IMAX = g[1];
    GRIDNAV.JMAX = g[2];
    GRIDNAV.GPOLEI = GRIDNAV.GPOLEJ = 1.0f;
    GRIDNAV.GLONVT = static_cast<float>(g[4]);
    GRIDNAV.TRULAT = static_cast<float>(g[6]);
    GRIDNAV.GMESHL = static_cast<float>(g[8] * 0.001 * 111.11111);
  } else if (g[99] == 2 && g[8] != 2500 && !ecm) {
    logline("WAFS GRID VERSION 2");
    GRIDNAV.IMAX = g[1];
    GRIDNAV.JMAX = g[2];
    if (g[4] == 59640 || g[4] == 60000) GDSBLK.IGDS[4] = -300000;
    else if (g[4] == 150000) GDSBLK.IGDS[4] = -210000;
    GRIDNAV.TRULAT = static_cast<float>(g[3] * 0.001);
    GRIDNAV.GMESHL = static_cast<float>(g[8] * 0.001 * 111.11111);
    GRIDNAV.IPJTYP = "LTLN";
    WAFSFLG = 1;
    GRIDNAV.GPOLEI = GRIDNAV.GPOLEJ = 1.0f;
    GRIDNAV.GLONVT = static_cast<float>(GDSBLK.IGDS[4] * -0.001);
  } else {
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
    if (const std::string bad = gds_navigation_problem(g); !bad.empty()) {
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


}  // namespace

std::string data_file_path(std::string_view name) {
  std::string nm(ltrim(rtrim(name)));
  if (nm.find(":\\") != std::string::npos || (!nm.empty() && nm[0] == '/')) return resolve(nm);
  std::string dir(rtrim(DATDIR));
  if (!dir.empty() && dir.back() != '\\' && dir.back() != '/') dir += '/';
  return resolve(dir + nm);
}

std::string inventory_folder(int yr, int mo, int da, int hr) {
  std::string dir(rtrim(DATDIR));
  if (!dir.empty() && dir.back() != '\\' && dir.back() != '/') dir += '/';
  return resolve(dir + "MODEL/" + date_folder(yr, mo, da, hr));
}

void GRDDRX3(std::string_view name, int /*nx*/, int /*ny*/, int capacity, int& istart, int& nextrec,
             int& status) {
  if (g_trace) logline("grddrx3 (grddir) start " + std::string(CSTMAP.LCSTMAP ? "T" : "F"));
  dirshared::begin_read(name, status);
  int err = 0;
  std::string errlog;  // the error's own run-log text

  const dirshared::NavSnapshot prev = dirshared::NavSnapshot::take();

  auto finish = [&] {
    if (err > 0) {
      logline("grddrx3 : ERROR OPENING GRID FILE - ERROR = " + std::to_string(err));
      status = 999;
    }
    GRDFIL.LGRDOPN = false;
    if (g_trace) logline("grddrx3 (grddir) end " + std::to_string(status) + " " + GRDFIL.NFILE);
  };

  int cached_lstrec = 0;
  const int s = dirshared::take_slot(name, 3, istart, cached_lstrec);
  if (s == 0) {
    // No free or matching slot: the file is refused.
    err = 5;
    return finish();
  }

  GRDFIL.NFILE = data_file_path(name);
  const std::string sname(rtrim(name));
  auto open_err = [&](int code) {
    err = 1;
    logline("grddrx3 : " + std::to_string(code) + " ERROR OPENING GRID FILE:  " + sname);
    g_data_hooks.wtqdxln(1, " ERROR OPENING GRID FILE:  " + sname);
  };
  auto read_err = [&](int st) {
    err = 1;
    logline("grddrx3 : ERROR READING GRID FILE:  " + sname + " " + std::to_string(st));
    g_data_hooks.wtqdxln(1, " ERROR READING GRID FILE:  " + sname);
  };

  const std::int64_t fsize = file_size(GRDFIL.NFILE);
  DirectFile df;
  if (GRDFIL.NFILE.empty() || fsize < 0 ||
      df.open(GRDFIL.NFILE, qdx::PROBE_BYTES, OpenStatus::Old, false) != IO_OK) {
    open_err(988);
    return finish();
  }
  std::vector<unsigned char> rec1(qdx::PROBE_BYTES, 0);
  const std::size_t n1 = static_cast<std::size_t>(std::min<std::int64_t>(fsize, qdx::PROBE_BYTES));
  if (n1 < 440 || df.read(1, rec1.data(), n1) != IO_OK) {
    df.close();
    read_err(IO_EOF);
    return finish();
  }
  df.close();
  const DirHeader h1 = decode_header(rec1.data());
  set_header_blocks(h1);
  GDSBLK.IGDS = h1.gds;
  RunDate date = h1.date;

  const bool ens = dirshared::ensemble_file(rec1.data());
  const qdx::RecLen rl = qdx::record_length(h1.igdsiz, h1.ixs, h1.ixe, h1.jys, h1.jye, ens);
  FILINF.IFLNTH = rl.iflnth;
  if (ens) ENSPRBLTY = true;
  const int ebytes = ens ? qdx::ENTRY_BYTES_ENS : qdx::ENTRY_BYTES;
  const int nrecfl = h1.nrecfl;
  // A window or record length beyond what the format can describe is
  // refused with its limit named; nothing is read with a wrong length.
  std::string limit = qdx::header_limits(h1.igdsiz, h1.ixs, h1.ixe, h1.jys, h1.jye);
  const bool corrupt = limit == "BAD";  // the checks below refuse it
  if (corrupt) limit.clear();
  if (limit.empty() && !corrupt && !rl.fits()) limit = qdx::record_length_limit(rl.length);
  if (!limit.empty()) {
    err = 1;
    logline("grddrx3 : " + limit + ": " + sname);
    g_data_hooks.wtqdxln(1, " " + limit);
    return finish();
  }
  // Checks of the values that steer the reads.
  std::string bad;
  if (corrupt) bad = "GRID SIZE OR WINDOW OUT OF RANGE";
  else if (nrecfl < 1) bad = "NRECFL " + std::to_string(nrecfl) + " BELOW 1";
  else if (static_cast<long long>(qdx::HDR_BYTES) + static_cast<long long>(ebytes) * nrecfl > rl.iflnth)
    bad = "DIRECTORY RECORD DOES NOT FIT ITS RECORD LENGTH";
  else if (h1.lstrec < 1 || static_cast<long long>(h1.lstrec) * rl.iflnth > fsize)
    bad = "LSTREC " + std::to_string(h1.lstrec) + " OUTSIDE THE FILE";
  if (!bad.empty()) {
    logline("grddrx3 : " + bad + ": " + sname);
    read_err(IO_ERROR);
    return finish();
  }
  // Only the header and the entries of a directory record are read, not the
  // whole record (which is as long as a packed field).
  const std::size_t dirbytes = static_cast<std::size_t>(qdx::HDR_BYTES) + static_cast<std::size_t>(ebytes) * nrecfl;
  if (df.open(GRDFIL.NFILE, static_cast<std::size_t>(rl.iflnth), OpenStatus::Old, false) != IO_OK) {
    open_err(989);
    return finish();
  }

  const bool current = cached_lstrec != -9876 && cached_lstrec != 0 && cached_lstrec == h1.lstrec && !ENSPRBLTY;
  if (current) {
    df.close();
    dirshared::set_run_date(date);
    if (!build_invidx(date, name)) {
      err = 4;
      return finish();
    }
  } else {
    GRDFIL.LGRDOPN = true;
    // The listing reads entries of the size the directory was read with.
    TextFile ensf;
    if (ens) {
      const std::string ep = resolve("ENSPROB.DSP");
      remove_file(ep);
      ensf.open(ep, OpenStatus::New);
    }
    istart = 1;
    logline(" GSZ,XS/E,YS/E=" + std::to_string(h1.igdsiz) + " " + std::to_string(h1.ixs) + " " +
            std::to_string(h1.ixe) + " " + std::to_string(h1.jys) + " " + std::to_string(h1.jye));
    dirshared::Build b;
    std::vector<unsigned char> rec(dirbytes);
    int lstrec = h1.lstrec;
    const std::int64_t nrecs_file = fsize / rl.iflnth;
    for (long long r = 1; r <= lstrec;) {
      if (r > nrecs_file) {
        read_err(IO_EOF);
        df.close();
        return finish();
      }
      const int st = df.read(r, rec.data(), rec.size());
      if (st != IO_OK) {
        read_err(st);
        df.close();
        return finish();
      }
      const DirHeader h = decode_header(rec.data());
      if (r > 1) {
        DirHeader hh = h;
        hh.nrecfl = nrecfl;
        set_header_blocks(hh);
        // The chain end may only move within the file.
        if (h.lstrec < 1 || h.lstrec > nrecs_file) {
          err = 1;
          logline("grddrx3 : 990 ERROR OPENING GRID FILE:  " + sname);
          g_data_hooks.wtqdxln(1, " ERROR OPENING GRID FILE:  " + sname);
          df.close();
          return finish();
        }
        lstrec = h.lstrec;
      }
      GDSBLK.IGDS = h.gds;
      date = h.date;
      if (r == 1) dirshared::set_run_date(date);
      // Entry 1 stands for the directory record itself.
      Entry e1;
      std::string n1s = h.imodel.str() + std::string(4, '\0');
      e1.name = n1s;
      e1.level = le::get_text(rec.data() + 4, 4);
      e1.hour = static_cast<std::int16_t>(h.jye);
      b.index.push_back(e1);  // as read: no level rename, not listed
      for (int i = 2; i <= nrecfl + 1; ++i) {
        const unsigned char* p = rec.data() + qdx::HDR_BYTES + static_cast<std::size_t>(i - 2) * ebytes;
        if (ensf.is_open()) {
          char line[80];
          std::snprintf(line, sizeof line, "%4d %-8.8s %-4.4s %1d %14.5f%14.5f", le::get_i16(p + 12),
                        le::get_text(p, 8).c_str(), le::get_text(p + 8, 4).c_str(),
                        le::get_i16(p + 14) % 10, le::get_f32(p + 16), le::get_f32(p + 20));
          ensf.write_line(line);
        }
        if (entry_empty(p)) continue;
        Entry e;
        e.name = le::get_text(p, 8);
        e.level = le::get_text(p + 8, 4);
        e.hour = le::get_i16(p + 12);
        b.add(e, true);
      }
      r += nrecfl;
    }
    df.close();
    GRDFIL.LGRDOPN = false;
    logline("GRDDRX3: NPM,NLV,NFH = " + std::to_string(b.names.size()) + " " + std::to_string(b.levels.size()) +
            " " + std::to_string(b.hours.size()));
    if (dirshared::sort_lists(b, capacity) != 0) {
      logline(" MAX DIRECTORY SIZE EXCEEDED >>" + std::to_string(capacity));
      g_data_hooks.wtqdxln(1, " MAX DIRECTORY SIZE EXCEEDED - FILE REFUSED");
      err = 6;
      return finish();
    }
    if (!build_invidx(date, name)) {
      err = 4;
      return finish();
    }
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
          cache_write_slot(s, dirshared::slot_from_blocks(name, istart, rl.igdrec));
          cache_write_gds(s, GDSBLK.IGDS);
        },
        report);
    errors.show();
    if (nerr != 0) {
      err = nerr;
      return finish();
    }
  }

  // Common end.
  status = 0;
  INVCNT.ISTART = istart;
  GDSBLK.IGDSSV = GDSBLK.IGDS;
  if (!CSTMAP.LCSTMAP)
    dirshared::file_window_display();
  else
    dirshared::user_grid_navigation();
  dirshared::display_nav_and_subset();
  GRIDNAV.IPJCODE = pack4(GRIDNAV.IPJTYP);
  if (prev.changed()) status = -1;
  GRDFIL.LGRDOPN = false;
  FRNTMTCH.LFOUND = false;
  if (OBSFLG == 1 || OBSFLG == 3) {
    dirshared::front_match(nullptr);
    status = 0;
  }
  finish();
}

}  // namespace zv
