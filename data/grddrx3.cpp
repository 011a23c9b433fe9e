#include "data/grddrx3.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/cstmap.h"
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
#include "common/paths.h"
#include "common/recfile.h"
#include "common/runlog.h"
#include "data/dircache.h"
#include "data/qdxfmt.h"

namespace zv {

namespace {

using Name8 = Chars<8>;

struct Entry {
  Name8 name;
  Name4 level;
  std::int16_t hour = 0;
};

bool entry_empty(const unsigned char* p) {
  static const unsigned char k9999[8] = {0x0f, 0x27, 0, 0, 0, 0, 0, 0};
  bool blanks = true, zeros = true;
  for (int i = 0; i < 8; ++i) {
    blanks = blanks && p[i] == ' ';
    zeros = zeros && p[i] == 0;
  }
  return blanks || zeros || std::memcmp(p, k9999, 8) == 0;
}

int wrapped(int e) { return e > 180000 ? e - 360000 : e; }

std::string date_folder(int yr, int mo, int da, int hr) {
  char b[32];
  std::snprintf(b, sizeof b, "%04d-%02d-%02d-%02d", yr, mo, da, hr);
  return b;
}

int pack4(const Name4& c) {
  return static_cast<int>(static_cast<unsigned char>(c[0]) | (static_cast<unsigned char>(c[1]) << 8) |
                          (static_cast<unsigned char>(c[2]) << 16) |
                          (static_cast<unsigned>(static_cast<unsigned char>(c[3])) << 24));
}

struct RunDate {
  int yr = 0, mo = 0, da = 0, hr = 0;
};

// Header of a directory record.
struct DirHeader {
  Name4 imodel;
  int igdsiz = 0;
  int ixs = 0, ixe = 0, jys = 0, jye = 0;
  int nrecfl = 0, lstrec = 0;
  RunDate date;
  Gds gds{};
  int iensflg = 0;
};

DirHeader decode_header(const unsigned char* p) {
  DirHeader h;
  h.imodel = le::get_text(p, 4);
  h.igdsiz = le::get_i32(p + 4);
  h.ixs = le::get_i16(p + 8);
  h.ixe = le::get_i16(p + 10);
  h.jys = le::get_i16(p + 12);
  h.jye = le::get_i16(p + 14);
  h.nrecfl = le::get_i32(p + 16);
  h.lstrec = le::get_i32(p + 20);
  h.date.yr = le::get_i16(p + 24);
  h.date.mo = le::get_i16(p + 26);
  h.date.da = le::get_i16(p + 28);
  h.date.hr = le::get_i16(p + 30);
  for (int i = 0; i < 100; ++i) h.gds[i] = le::get_i32(p + 32 + 4 * i);
  h.iensflg = le::get_i32(p + 436);
  return h;
}

void set_header_blocks(const DirHeader& h) {
  GRIDHDR.IMODEL = h.imodel;
  GRIDHDR.IGDSIZ = h.igdsiz;
  GRIDHDR.IXS = h.ixs;
  GRIDHDR.IXE = h.ixe;
  GRIDHDR.JYS = h.jys;
  GRIDHDR.JYE = h.jye;
  GRIDHDR.NRECFL = h.nrecfl;
  GRIDHDR.LSTREC = h.lstrec;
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
    GRIDNAV.GMESHM = GRIDNAV.GMESHL * 1000.0f;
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
      logline("GRID TYPE IS NOT LISTED IN GRID.DAT, UNABLE TO USE: " + std::string(name));
      g_data_hooks.msgbox("Error", "GRID TYPE IS NOT LISTED IN GRID.DAT, UNABLE TO USE: ", 0, 2);
      return 2;
    }
    bool known = true;
    switch (g[0]) {
      case 0:
        GRIDNAV.IPJTYP = "LTLN";
        GRIDNAV.ALAT11 = GRIDNAV.ALON11 = 0.0f;
        GRIDNAV.GPOLEI = GRIDNAV.GPOLEJ = 1.0f;
        GRIDNAV.GLONVT = static_cast<float>(wrapped(g[4]) * -0.001);
        GRIDNAV.TRULAT = static_cast<float>(g[6] * 0.001);
        GRIDNAV.GMESHL = static_cast<float>(g[8] * 0.001 * 111.11111);
        GRIDNAV.GMESHM = GRIDNAV.GMESHL * 1000.0f;
        break;
      case 1:
        GRIDNAV.IPJTYP = "MERC";
        GRIDNAV.ALAT11 = GRIDNAV.ALON11 = 0.0f;
        GRIDNAV.GPOLEI = GRIDNAV.GPOLEJ = 1.0f;
        GRIDNAV.GLONVT = static_cast<float>(g[4] * -0.001);
        GRIDNAV.TRULAT = static_cast<float>(g[6] * 0.001);
        GRIDNAV.GMESHL = static_cast<float>(g[12] * 0.001 * 111.11111);
        break;
      case 3:
        GRIDNAV.IPJTYP = "NLCC";
        GRIDNAV.GPOLEI = GRIDNAV.GPOLEJ = 0.0f;
        GRIDNAV.GLONVT = static_cast<float>(wrapped(g[6]) * -0.001);
        GRIDNAV.ALAT11 = static_cast<float>(g[3] * 0.001);
        GRIDNAV.ALON11 = static_cast<float>(wrapped(g[4]) * -0.001);
        GRIDNAV.GMESHL = static_cast<float>(g[7] * 0.001);
        GRIDNAV.TRULAT = static_cast<float>(g[11] * 0.001);
        break;
      case 5: {
        GRIDNAV.IPJTYP = "NPST";
        GRIDNAV.TRULAT = 60.0f;
        GRIDNAV.GMESHL = static_cast<float>(g[7] * 0.001);
        GRIDNAV.GLONVT = static_cast<float>(wrapped(g[6]) * -0.001);
        float x = 0, y = 0;
        g_data_hooks.gdswiz05_pole(g.data(), x, y);
        GRIDNAV.GPOLEI = x;
        GRIDNAV.GPOLEJ = y;
        GRIDNAV.ALAT11 = GRIDNAV.ALON11 = 0.0f;
        break;
      }
      default:
        known = false;
    }
    if (known) {
      GRIDNAV.IMAX = g[1];
      GRIDNAV.JMAX = g[2];
    }
  }
  OBSFLG = g[99] == 0 ? g[98] : 0;
  GRIDNAV.IPJCODE = pack4(GRIDNAV.IPJTYP);
  return 0;
}

void load_slot(const RctySlot& s, int& istart) {
  istart = s.istart;
  GRIDHDR.IMODEL = s.imodel;
  GRIDHDR.IGDSIZ = s.igdsiz;
  GRIDHDR.IXS = s.ixs;
  GRIDHDR.IXE = s.ixe;
  GRIDHDR.JYS = s.jys;
  GRIDHDR.JYE = s.jye;
  GRIDHDR.NRECFL = s.nrecfl;
  GRIDHDR.LSTREC = s.lstrec;
  FILINF.IFLNTH = s.iflnth;
  GRIDNAV.IPJTYP = s.ipjtyp;
  GRIDNAV.IPJCODE = pack4(s.ipjtyp);
  GRIDNAV.GLONVT = s.glonvt;
  GRIDNAV.GPOLEI = s.gpolei;
  GRIDNAV.GPOLEJ = s.gpolej;
  GRIDNAV.GMESHL = s.gmeshl;
  GRIDNAV.TRULAT = s.trulat;
  GRIDNAV.ALAT11 = s.alat11;
  GRIDNAV.ALON11 = s.alon11;
  GRIDNAV.GMESHM = s.ipjtyp == "LTLN" ? s.gmeshl * 1000.0f : 0.0f;
  GRIDNAV.IMAX = s.imax;
  GRIDNAV.JMAX = s.jmax;
  INVCNT.NBRPRM = s.nbrprm;
  INVCNT.NBRLVL = s.nbrlvl;
  INVCNT.NBRFHR = s.nbrfhr;
  WAFSFLG = s.wafsflg;
  OBSFLG = s.obsflg;
  ENSPRBLTY = s.ensprblty;
}

void front_match() {
  FRNTMTCH = FrntMtchBlock{};
  int mo = FILINF.IRUNMO, da = FILINF.IRUNDY, hr = FILINF.IRUNHR, yr = FILINF.IRUNYR;
  TextFile cfg;
  std::string obsdir;
  const std::string cpath = resolve("USER\\ZORVCFG.DAT");
  if (file_exists(cpath) && cfg.open(cpath, OpenStatus::Old) == IO_OK) {
    std::string l;
    for (int i = 1; i <= 4 && cfg.read_line(l); ++i)
      if (i == 4) obsdir = std::string(rtrim(l.substr(0, std::min<std::size_t>(50, l.size()))));
    cfg.close();
  }
  const std::string folder = resolve(obsdir + "\\Surface\\Front");
  std::vector<std::string> files;
  if (!folder.empty() && dir_exists(folder)) {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
      if (e.is_regular_file(ec)) files.push_back(e.path().filename().string());
    std::sort(files.begin(), files.end());
    if (files.size() > 100) files.resize(100);
  }
  for (int retry = 0; retry <= 3; ++retry) {
    FRNTMTCH.IYR = yr;
    FRNTMTCH.IMO = mo;
    FRNTMTCH.IDA = da;
    FRNTMTCH.IHR = hr;
    FRNTMTCH.NRETRY = retry;
    for (std::size_t i = 0; i < files.size(); ++i) {
      TextFile b;
      const std::string bp = folder + "/" + files[i];
      if (b.open(bp, OpenStatus::Old) != IO_OK) continue;  // pass over an unreadable bulletin
      std::string l;
      while (b.read_line(l)) {
        if (l.rfind("VALID", 0) != 0) continue;
        l = pad(l, 12);
        auto num = [&](std::size_t p) {
          int v = -1;
          if (std::isdigit(static_cast<unsigned char>(l[p])) && std::isdigit(static_cast<unsigned char>(l[p + 1])))
            v = (l[p] - '0') * 10 + (l[p + 1] - '0');
          return v;
        };
        if (num(6) == mo && num(8) == da && num(10) == hr) {
          FRNTMTCH.LFOUND = true;
          FRNTMTCH.IFILE = static_cast<int>(i) + 1;
          FRNTMTCH.CFILE = bp;
          return;
        }
        break;
      }
    }
    // One hour earlier, through the calendar.
    if (--hr < 0) {
      hr = 23;
      if (--da < 1) {
        if (--mo < 1) {
          mo = 12;
          --yr;
        }
        static const int ml[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        da = ml[mo - 1];
        if (mo == 2 && ((yr % 4 == 0 && yr % 100 != 0) || yr % 400 == 0)) da = 29;
      }
    }
  }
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
  GRDFIL.LGRDOPN = false;
  WAFSFLG = 0;
  status = 999;
  GRIDHDR.LSTREC = 0;
  int err = 0;
  std::string errlog;  // the error's own run-log text

  const Name4 prev_pj = GRIDNAV.IPJTYP;
  const float prev_tl = GRIDNAV.TRULAT, prev_lv = GRIDNAV.GLONVT, prev_pi = GRIDNAV.GPOLEI,
              prev_pjj = GRIDNAV.GPOLEJ, prev_ms = GRIDNAV.GMESHL;

  auto finish = [&] {
    if (err > 0) {
      logline("grddrx3 : ERROR OPENING GRID FILE - ERROR = " + std::to_string(err));
      status = 999;
    }
    GRDFIL.LGRDOPN = false;
    if (g_trace) logline("grddrx3 (grddir) end " + std::to_string(status) + " " + GRDFIL.NFILE);
  };

  FILINF.CURFIL = name.substr(0, std::min<std::size_t>(45, name.size()));
  RctySlot slot;
  int cached_lstrec = 0;
  const int s = cache_find_slot(name, slot, cached_lstrec);
  if (s == 0) {
    // No free or matching slot: the file is refused.
    err = 5;
    return finish();
  }
  if (cached_lstrec != 0) {
    load_slot(slot, istart);
    cache_read_gds(s, GDSBLK.IGDS);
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

  const bool ens = h1.iensflg == 1;
  const qdx::RecLen rl = qdx::record_length(h1.igdsiz, h1.ixs, h1.ixe, h1.jys, h1.jye, ens);
  FILINF.IFLNTH = rl.iflnth;
  if (ens) ENSPRBLTY = true;
  const int ebytes = ens ? qdx::ENTRY_BYTES_ENS : qdx::ENTRY_BYTES;
  const int nrecfl = h1.nrecfl;
  // Checks of the values that steer the reads.
  std::string bad;
  if (rl.iflnth <= 0 || rl.iflnth > 32767) bad = "RECORD LENGTH " + std::to_string(rl.iflnth) + " OUT OF RANGE";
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
  if (df.open(GRDFIL.NFILE, static_cast<std::size_t>(rl.iflnth), OpenStatus::Old, false) != IO_OK) {
    open_err(989);
    return finish();
  }

  const bool current = cached_lstrec != -9876 && cached_lstrec != 0 && cached_lstrec == h1.lstrec && !ENSPRBLTY;
  if (current) {
    df.close();
    FILINF.IRUNYR = date.yr;
    FILINF.IRUNMO = date.mo;
    FILINF.IRUNDY = date.da;
    FILINF.IRUNHR = date.hr;
    if (!build_invidx(date, name)) {
      err = 4;
      return finish();
    }
  } else {
    GRDFIL.LGRDOPN = true;
    TextFile ensf;
    if (ENSPRBLTY) {
      const std::string ep = resolve("ENSPROB.DSP");
      remove_file(ep);
      ensf.open(ep, OpenStatus::New);
    }
    istart = 1;
    GRIDNAV.GMESHM = 0.0f;
    logline(" GSZ,XS/E,YS/E=" + std::to_string(h1.igdsiz) + " " + std::to_string(h1.ixs) + " " +
            std::to_string(h1.ixe) + " " + std::to_string(h1.jys) + " " + std::to_string(h1.jye));
    std::vector<Name8> unames;
    std::vector<Name4> ulevels;
    std::vector<std::int16_t> uhours;
    std::vector<Entry> index;
    std::vector<unsigned char> rec(static_cast<std::size_t>(rl.iflnth));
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
      if (r == 1) {
        FILINF.IRUNYR = date.yr;
        FILINF.IRUNMO = date.mo;
        FILINF.IRUNDY = date.da;
        FILINF.IRUNHR = date.hr;
      }
      // Entry 1 stands for the directory record itself.
      Entry e1;
      std::string n1s = h.imodel.str() + std::string(4, '\0');
      e1.name = n1s;
      e1.level = le::get_text(rec.data() + 4, 4);
      e1.hour = static_cast<std::int16_t>(h.jye);
      index.push_back(e1);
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
        if (e.level == "0000") e.level = " SFC";
        e.hour = le::get_i16(p + 12);
        if (std::find_if(unames.begin(), unames.end(), [&](const Name8& x) { return x.view() == e.name.view(); }) ==
            unames.end())
          unames.push_back(e.name);
        if (std::find_if(ulevels.begin(), ulevels.end(), [&](const Name4& x) { return x.view() == e.level.view(); }) ==
            ulevels.end())
          ulevels.push_back(e.level);
        if (std::find(uhours.begin(), uhours.end(), e.hour) == uhours.end()) uhours.push_back(e.hour);
        index.push_back(e);
      }
      r += nrecfl;
    }
    df.close();
    GRDFIL.LGRDOPN = false;
    const int np = static_cast<int>(unames.size()), nl = static_cast<int>(ulevels.size()),
              nf = static_cast<int>(uhours.size());
    logline("GRDDRX3: NPM,NLV,NFH = " + std::to_string(np) + " " + std::to_string(nl) + " " + std::to_string(nf));
    INVCNT.NBRPRM = np;
    INVCNT.NBRLVL = nl;
    INVCNT.NBRFHR = nf;
    ORDER8(unames.data(), np, 'C');
    ORDER4(ulevels.data(), nl, 'C');
    ORDER2(uhours.data(), nf);
    const long long t = (static_cast<long long>(np) * nl + 63) / 64 * 64;
    if (t > capacity) {
      logline(" MAX DIRECTORY SIZE EXCEEDED >>" + std::to_string(capacity));
      g_data_hooks.wtqdxln(1, " MAX DIRECTORY SIZE EXCEEDED - FILE REFUSED");
      err = 6;
      return finish();
    }
    if (!build_invidx(date, name)) {
      err = 4;
      return finish();
    }
    auto find_level = [&](const Name4& l) {
      for (int k = 0; k < nl; ++k)
        if (ulevels[k].view() == l.view()) return k + 1;
      return 0;
    };
    // Blanks sort below everything: compare as the sort did.
    auto key8 = [](Name8 n) {
      for (std::size_t c = 0; c < 8; ++c)
        if (n[c] == ' ') n[c] = '\0';
      return n;
    };
    std::vector<Name8> skeys(unames.size());
    for (std::size_t i = 0; i < unames.size(); ++i) skeys[i] = key8(unames[i]);
    auto find_name_sorted = [&](const Name8& n) {
      const Name8 k = key8(n);
      auto it = std::lower_bound(skeys.begin(), skeys.end(), k, [](const Name8& a, const Name8& b) {
        return std::memcmp(a.data(), b.data(), 8) < 0;
      });
      return (it != skeys.end() && std::memcmp(it->data(), k.data(), 8) == 0) ? static_cast<int>(it - skeys.begin()) + 1
                                                                               : 0;
    };
    std::vector<std::int16_t> table(static_cast<std::size_t>(t));
    for (int k = 1; k <= nf; ++k) {
      std::fill(table.begin(), table.end(), 0);
      int counter = 0;
      for (std::size_t ix = 0; ix < index.size(); ++ix) {
        const Entry& e = index[ix];
        if (e.level.is_blank()) continue;
        ++counter;
        if (ix == 0 || e.hour != uhours[static_cast<std::size_t>(k - 1)]) continue;
        const int p = find_name_sorted(e.name);
        const int l = find_level(e.level);
        if (p > 0 && l > 0) {
          table[static_cast<std::size_t>((l - 1) * np + p - 1)] = static_cast<std::int16_t>(counter);
        } else if (std::memcmp(e.name.data(), index[0].name.data(), 8) != 0) {
          std::string nm = e.name.str();
          char hb[8];
          std::snprintf(hb, sizeof hb, "%5d", e.hour);
          logline("ERROR CREATING FIELD INVENTORY -- FILE= " + sname);
          logline("FIELD:  NAME,LEVEL,HOUR=  " + nm + " " + e.level.str() + hb);
          std::string shown = nm;
          auto last = shown.find_last_not_of(' ');
          if (last != std::string::npos && shown[last] == '\0') shown[last] = '.';
          g_data_hooks.msgbox("Error", "INVENTORY ERROR AT FIELD: NAME,LEVEL,HOUR = " + shown + " " + e.level.str() + hb, 0, 2);
        }
      }
      if (k == 1) {
        const int nerr = navigation(name);
        if (nerr != 0) {
          err = nerr;
          return finish();
        }
        istart = nextrec;
        INVCNT.ISTART = istart;
        RctySlot ns;
        ns.name = name;
        ns.nrecfl = nrecfl;
        ns.istart = istart;
        ns.imodel = GRIDHDR.IMODEL;
        ns.yr = static_cast<std::int16_t>(FILINF.IRUNYR);
        ns.mo = static_cast<std::int16_t>(FILINF.IRUNMO);
        ns.da = static_cast<std::int16_t>(FILINF.IRUNDY);
        ns.hr = static_cast<std::int16_t>(FILINF.IRUNHR);
        ns.igdsiz = GRIDHDR.IGDSIZ;
        ns.ixs = static_cast<std::int16_t>(GRIDHDR.IXS);
        ns.ixe = static_cast<std::int16_t>(GRIDHDR.IXE);
        ns.jys = static_cast<std::int16_t>(GRIDHDR.JYS);
        ns.jye = static_cast<std::int16_t>(GRIDHDR.JYE);
        ns.lstrec = GRIDHDR.LSTREC;
        ns.iflnth = static_cast<std::int16_t>(FILINF.IFLNTH);
        ns.igdrec = static_cast<std::int16_t>(rl.igdrec);
        ns.ipjtyp = GRIDNAV.IPJTYP;
        ns.glonvt = GRIDNAV.GLONVT;
        ns.gpolei = GRIDNAV.GPOLEI;
        ns.gpolej = GRIDNAV.GPOLEJ;
        ns.gmeshl = GRIDNAV.GMESHL;
        ns.trulat = GRIDNAV.TRULAT;
        ns.alat11 = GRIDNAV.ALAT11;
        ns.alon11 = GRIDNAV.ALON11;
        ns.imax = static_cast<std::int16_t>(GRIDNAV.IMAX);
        ns.jmax = static_cast<std::int16_t>(GRIDNAV.JMAX);
        ns.nbrprm = np;
        ns.nbrlvl = nl;
        ns.nbrfhr = nf;
        ns.wafsflg = WAFSFLG;
        ns.obsflg = OBSFLG;
        ns.ensprblty = ENSPRBLTY;
        cache_write_slot(s, ns);
        cache_write_gds(s, GDSBLK.IGDS);
        cache_nextrec() = nextrec;
        cache_write_hours(uhours);
        cache_write_codes(ulevels);
        cache_write_names(unames);
        nextrec = cache_nextrec();
      }
      cache_nextrec() = nextrec;
      cache_write_table(table);
      nextrec = cache_nextrec();
    }
  }

  // Common end.
  status = 0;
  INVCNT.ISTART = istart;
  GDSBLK.IGDSSV = GDSBLK.IGDS;
  if (!CSTMAP.LCSTMAP) {
    GRIDNAV.DLONVT = GRIDNAV.GLONVT;
    GRIDNAV.DMESHL = GRIDNAV.GMESHL;
    GRIDNAV.DTRULAT = GRIDNAV.TRULAT;
    GRIDNAV.NXGRD = GRIDNAV.IMAX;
    GRIDNAV.NYGRD = GRIDNAV.JMAX;
    GRIDNAV.IDX1 = GRIDHDR.IXS;
    GRIDNAV.IDX2 = GRIDHDR.IXE;
    GRIDNAV.IDY1 = GRIDHDR.JYS;
    GRIDNAV.IDY2 = GRIDHDR.JYE;
  } else {
    const Gds& u = GDSBLK.IGDSUS;
    std::string line = " GRID DESCRIPTION SECTION USER =    ";
    for (int v : u) line += " " + std::to_string(v);
    logline(line);
    GRIDNAV.IPJTYP = std::string_view(CSTMAP.CPRJTYP, 4);
    GRIDNAV.IMAX = u[1];
    GRIDNAV.JMAX = u[2];
    if (u[0] == 0) {
      GRIDNAV.ALAT11 = GRIDNAV.ALON11 = 0.0f;
      GRIDNAV.GLONVT = static_cast<float>(u[4] * 0.001);
      GRIDNAV.GMESHL = static_cast<float>(u[8] * 0.001 * 111.11111);
      GRIDNAV.GMESHM = GRIDNAV.GMESHL * 1000.0f;
      GRIDNAV.GPOLEI = GRIDNAV.GPOLEJ = 1.0f;
      GRIDNAV.TRULAT = static_cast<float>(u[6] * 0.001);
    } else {
      GRIDNAV.GMESHM = 0.0f;
      GRIDNAV.ALAT11 = static_cast<float>(u[3] * 0.001);
      GRIDNAV.ALON11 = static_cast<float>(wrapped(u[4]) * -0.001);
      GRIDNAV.GLONVT = static_cast<float>(wrapped(u[6]) * -0.001);
      GRIDNAV.GMESHL = static_cast<float>(u[7] * 0.001);
      if (!(GRIDNAV.IPJTYP == "NPST")) {
        GRIDNAV.GPOLEI = GRIDNAV.GPOLEJ = 0.0f;
        GRIDNAV.TRULAT = static_cast<float>(u[11] * 0.001);
      } else {
        GRIDNAV.TRULAT = u[9] == 128 ? -60.0f : 60.0f;
        float x = 0, y = 0;
        g_data_hooks.gdswiz05_pole(u.data(), x, y);
        GRIDNAV.GPOLEI = x;
        GRIDNAV.GPOLEJ = y;
        GRIDNAV.ALAT11 = GRIDNAV.ALON11 = 0.0f;
      }
    }
    GRIDNAV.DLONVT = GRIDNAV.GLONVT;
    GRIDNAV.DMESHL = GRIDNAV.GMESHL;
    GRIDNAV.DTRULAT = GRIDNAV.TRULAT;
    GRIDNAV.NXGRD = GRIDNAV.IMAX;
    GRIDNAV.NYGRD = GRIDNAV.JMAX;
    GRIDNAV.IDX1 = GRIDNAV.IDY1 = 1;
    GRIDNAV.IDX2 = GRIDNAV.NXGRD;
    GRIDNAV.IDY2 = GRIDNAV.NYGRD;
  }
  GRDSUB.IXSQ = GRIDNAV.IDX1;
  GRDSUB.IXEQ = GRIDNAV.IDX2;
  GRDSUB.JYSQ = GRIDNAV.IDY1;
  GRDSUB.JYEQ = GRIDNAV.IDY2;
  GRDSUB.ISBSKP = 1;
  GRIDNAV.DPOLEI = GRIDNAV.GPOLEI;
  GRIDNAV.DPOLEJ = GRIDNAV.GPOLEJ;
  GRIDNAV.IPJCODE = pack4(GRIDNAV.IPJTYP);
  if (!(GRIDNAV.IPJTYP.view() == prev_pj.view()) || GRIDNAV.GPOLEI != prev_pi || GRIDNAV.GPOLEJ != prev_pjj ||
      GRIDNAV.GMESHL != prev_ms || GRIDNAV.TRULAT != prev_tl || GRIDNAV.GLONVT != prev_lv)
    status = -1;
  GRDFIL.LGRDOPN = false;
  FRNTMTCH.LFOUND = false;
  if (OBSFLG == 1 || OBSFLG == 3) {
    front_match();
    status = 0;
  }
  finish();
}

}  // namespace zv
