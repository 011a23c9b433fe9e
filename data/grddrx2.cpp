#include "data/grddrx2.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "common/cstmap.h"
#include "common/datafile.h"
#include "common/endian.h"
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
#include "data/grddrx1.h"
#include "data/grddrx3.h"
#include "data/gridmatch.h"

namespace zv {

namespace dir12 {

bool name_empty(const unsigned char* p, int n) {
  bool blanks = true, zeros = true;
  for (int i = 0; i < n; ++i) {
    blanks = blanks && p[i] == ' ';
    zeros = zeros && p[i] == 0;
  }
  return blanks || zeros || (n >= 4 && le::get_i32(p) == 9999);
}

void Build::add(Entry e, bool listed) {
  if (e.level == "0000") e.level = " SFC";
  if (listed) {
    if (std::none_of(names.begin(), names.end(), [&](const Chars<8>& x) { return x.view() == e.name.view(); }))
      names.push_back(e.name);
    if (std::none_of(levels.begin(), levels.end(), [&](const Name4& x) { return x.view() == e.level.view(); }))
      levels.push_back(e.level);
    if (std::find(hours.begin(), hours.end(), e.hour) == hours.end()) hours.push_back(e.hour);
  }
  index.push_back(e);
}

int build_tables(Build& b, int capacity, int& nextrec, const std::function<int()>& navigate,
                 const std::function<void()>& write_slot, const std::function<void(const Entry&)>& report) {
  const int np = static_cast<int>(b.names.size()), nl = static_cast<int>(b.levels.size()),
            nf = static_cast<int>(b.hours.size());
  INVCNT.NBRPRM = np;
  INVCNT.NBRLVL = nl;
  INVCNT.NBRFHR = nf;
  ORDER8(b.names.data(), np, 'C');
  ORDER4(b.levels.data(), nl, 'C');
  ORDER2(b.hours.data(), nf);
  const long long t = (static_cast<long long>(np) * nl + 63) / 64 * 64;
  if (t > capacity) return -2;
  if (nf == 0) return 0;
  auto key8 = [](Chars<8> n) {
    for (std::size_t c = 0; c < 8; ++c)
      if (n[c] == ' ') n[c] = '\0';
    return n;
  };
  std::vector<Chars<8>> keys(b.names.size());
  for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = key8(b.names[i]);
  auto find_name = [&](const Chars<8>& n) {
    const Chars<8> k = key8(n);
    auto it = std::lower_bound(keys.begin(), keys.end(), k, [](const Chars<8>& x, const Chars<8>& y) {
      return std::memcmp(x.data(), y.data(), 8) < 0;
    });
    return (it != keys.end() && std::memcmp(it->data(), k.data(), 8) == 0) ? static_cast<int>(it - keys.begin()) + 1
                                                                           : 0;
  };
  auto find_level = [&](const Name4& l) {
    for (int k = 0; k < nl; ++k)
      if (b.levels[static_cast<std::size_t>(k)].view() == l.view()) return k + 1;
    return 0;
  };
  std::vector<std::int16_t> table(static_cast<std::size_t>(t));
  for (int k = 1; k <= nf; ++k) {
    std::fill(table.begin(), table.end(), 0);
    int counter = 0;
    const std::int16_t hour = b.hours[static_cast<std::size_t>(k - 1)];
    for (std::size_t ix = 0; ix < b.index.size(); ++ix) {
      const Entry& e = b.index[ix];
      if (e.level.is_blank()) continue;
      ++counter;
      if (ix == 0 || e.hour != hour) continue;
      const int p = find_name(e.name), l = find_level(e.level);
      if (p > 0 && l > 0)
        table[static_cast<std::size_t>((l - 1) * np + p - 1)] = static_cast<std::int16_t>(counter);
      else
        report(e);
    }
    if (k == 1) {
      const int err = navigate();
      if (err != 0) return err;
      write_slot();
      cache_nextrec() = nextrec;
      cache_write_hours(b.hours);
      cache_write_codes(b.levels);
      cache_write_names(b.names);
      nextrec = cache_nextrec();
    }
    cache_nextrec() = nextrec;
    cache_write_table(table);
    nextrec = cache_nextrec();
  }
  return 0;
}

RctySlot slot_from_blocks(std::string_view name, int istart, int igdrec) {
  RctySlot ns;
  ns.name = name;
  ns.nrecfl = GRIDHDR.NRECFL;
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
  ns.igdrec = static_cast<std::int16_t>(igdrec);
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
  ns.nbrprm = INVCNT.NBRPRM;
  ns.nbrlvl = INVCNT.NBRLVL;
  ns.nbrfhr = INVCNT.NBRFHR;
  ns.wafsflg = WAFSFLG;
  ns.obsflg = OBSFLG;
  ns.ensprblty = ENSPRBLTY;
  return ns;
}

int pack4(const Name4& c) {
  return static_cast<int>(static_cast<unsigned char>(c[0]) | (static_cast<unsigned char>(c[1]) << 8) |
                          (static_cast<unsigned char>(c[2]) << 16) |
                          (static_cast<unsigned>(static_cast<unsigned char>(c[3])) << 24));
}

void load_slot(const RctySlot& s) {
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
  INVCNT.ISTART = s.istart;
  WAFSFLG = s.wafsflg;
  OBSFLG = s.obsflg;
  ENSPRBLTY = s.ensprblty;
}

}  // namespace dir12

namespace {

using dir12::Entry;

int wrapped(int e) { return e > 180000 ? e - 360000 : e; }

std::string five(int v) {
  char b[16];
  std::snprintf(b, sizeof b, "%5d", v);
  return b;
}

// Navigation of a version 2 grid; 0, or failure code 2 / 3.
int navigation2(std::string_view name) {
  Gds& g = GDSBLK.IGDS;
  std::string line = " GRID DESCRIPTION SECTION =        ";
  for (int v : g) line += " " + std::to_string(v);
  logline(line);
  const std::string r = GRIDHDR.IMODEL.str().substr(0, 3);
  bool ordinary = true;
  if (g[99] == 1 && g[8] != 2500 && r != "ECM") {
    logline("WAFS GRID VERSION 1");
    GRIDNAV.IPJTYP = "LTLN";
    GRIDNAV.IMAX = g[1];
    GRIDNAV.JMAX = g[2];
    GRIDNAV.GLONVT = static_cast<float>(g[4] * 0.001);
    GRIDNAV.GPOLEI = GRIDNAV.GPOLEJ = 1.0f;
    GRIDNAV.GMESHL = static_cast<float>(g[8] * 0.001 * 111.11111);
    GRIDNAV.TRULAT = static_cast<float>(g[6] * 0.001);
    GRIDNAV.GMESHM = GRIDNAV.GMESHL * 1000.0f;
    WAFSFLG = 1;
    ordinary = false;
  } else if ((g[99] == 2 || r == "ECW") && !(g[1] == 144 && g[4] == 0)) {
    logline("WAFS GRID VERSION 2");
    if (g[4] == 59640 || g[4] == 60000) g[4] = -300000;
    else if (g[4] == 150000) g[4] = -210000;
    GRIDNAV.IPJTYP = "LTLN";
    GRIDNAV.IMAX = g[1];
    GRIDNAV.JMAX = g[2];
    GRIDNAV.GLONVT = static_cast<float>(g[4] * -0.001);
    GRIDNAV.GPOLEI = GRIDNAV.GPOLEJ = 1.0f;
    GRIDNAV.GMESHL = static_cast<float>(g[8] * 0.001 * 111.11111);
    GRIDNAV.TRULAT = static_cast<float>(g[3] * 0.001);
    WAFSFLG = 1;
    ordinary = false;
  } else if (g[99] == 2 || r == "ECW") {
    logline("GRDDRX2: GFS GRID 002 TEST...");
    if (g[10] == 0) g[10] = 192;
    logline("FINAL SCANNING MODE FLAG: " + std::to_string(g[10]));
  }
  if (ordinary) {
    const int grid = griddat_lookup(GRIDHDR.IMODEL[3]);
    if (grid < 0) {
      logline("*** UNABLE TO OPEN GRIB\\GRID.DAT ");
      return 3;
    }
    if (grid == 0) {
      logline("GRID TYPE IS NOT LISTED IN GRID.DAT, UNABLE TO USE: " + std::string(rtrim(name)));
      g_data_hooks.msgbox("Error", "GRID TYPE IS NOT LISTED IN GRID.DAT,                ", 0, 2);
      return 2;
    }
    const int lo1 = wrapped(g[4]), lov = wrapped(g[6]);
    bool known = true;
    switch (g[0]) {
      case 0:
        GRIDNAV.IPJTYP = "LTLN";
        GRIDNAV.GLONVT = static_cast<float>(g[4] * -0.001);
        GRIDNAV.GPOLEI = GRIDNAV.GPOLEJ = 1.0f;
        GRIDNAV.GMESHL = static_cast<float>(g[8] * 0.001 * 111.11111);
        GRIDNAV.TRULAT = static_cast<float>(g[6] * 0.001);
        GRIDNAV.ALAT11 = GRIDNAV.ALON11 = 0.0f;
        GRIDNAV.GMESHM = GRIDNAV.GMESHL * 1000.0f;
        break;
      case 1:
        GRIDNAV.IPJTYP = "MERC";
        GRIDNAV.GLONVT = static_cast<float>(g[4] * -0.001);
        GRIDNAV.GPOLEI = GRIDNAV.GPOLEJ = 1.0f;
        GRIDNAV.GMESHL = static_cast<float>(g[12] * 0.001 * 111.11111);
        GRIDNAV.TRULAT = static_cast<float>(g[6] * 0.001);
        GRIDNAV.ALAT11 = GRIDNAV.ALON11 = 0.0f;
        break;
      case 3:
        GRIDNAV.IPJTYP = "NLCC";
        GRIDNAV.GLONVT = static_cast<float>(lov * -0.001);
        GRIDNAV.GPOLEI = GRIDNAV.GPOLEJ = 0.0f;
        GRIDNAV.GMESHL = static_cast<float>(g[7] * 0.001);
        GRIDNAV.TRULAT = static_cast<float>(g[11] * 0.001);
        GRIDNAV.ALAT11 = static_cast<float>(g[3] * 0.001);
        GRIDNAV.ALON11 = static_cast<float>(lo1 * -0.001);
        break;
      case 5: {
        GRIDNAV.IPJTYP = "NPST";
        GRIDNAV.GLONVT = static_cast<float>(lov * -0.001);
        float x = 0, y = 0;
        g_data_hooks.gdswiz05_pole(g.data(), x, y);
        GRIDNAV.GPOLEI = x;
        GRIDNAV.GPOLEJ = y;
        GRIDNAV.GMESHL = static_cast<float>(g[7] * 0.001);
        GRIDNAV.TRULAT = 60.0f;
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
  GRIDNAV.IPJCODE = dir12::pack4(GRIDNAV.IPJTYP);
  OBSFLG = g[99] != 0 ? 0 : g[98];
  return 0;
}

// The user grid replaces the file grid for display.
void user_grid_display() {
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
    GRIDNAV.TRULAT = static_cast<float>(u[6] * 0.001);
    GRIDNAV.GMESHL = static_cast<float>(u[8] * 0.001 * 111.11111);
    GRIDNAV.GMESHM = GRIDNAV.GMESHL * 1000.0f;
    GRIDNAV.GPOLEI = GRIDNAV.GPOLEJ = 1.0f;
  } else {
    GRIDNAV.GMESHM = 0.0f;
    GRIDNAV.ALAT11 = static_cast<float>(u[3] * 0.001);
    GRIDNAV.GLONVT = static_cast<float>(wrapped(u[6]) * -0.001);
    GRIDNAV.ALON11 = static_cast<float>(wrapped(u[4]) * -0.001);
    GRIDNAV.GMESHL = static_cast<float>(u[7] * 0.001);
    if (GRIDNAV.IPJTYP == "NPST") {
      GRIDNAV.TRULAT = u[9] == 128 ? -60.0f : 60.0f;
      float x = 0, y = 0;
      g_data_hooks.gdswiz05_pole(u.data(), x, y);
      GRIDNAV.GPOLEI = x;
      GRIDNAV.GPOLEJ = y;
      GRIDNAV.ALAT11 = GRIDNAV.ALON11 = 0.0f;
    } else {
      GRIDNAV.TRULAT = static_cast<float>(u[11] * 0.001);
      GRIDNAV.GPOLEI = GRIDNAV.GPOLEJ = 0.0f;
    }
  }
  GRIDNAV.NXGRD = GRIDNAV.IMAX;
  GRIDNAV.NYGRD = GRIDNAV.JMAX;
  GRIDNAV.IDX1 = GRIDNAV.IDY1 = 1;
  GRIDNAV.IDX2 = GRIDNAV.IMAX;
  GRIDNAV.IDY2 = GRIDNAV.JMAX;
}

// Surface-front bulletin valid at the file's run hour or up to three hours
// before it.
void front_match2() {
  FRNTMTCH = FrntMtchBlock{};
  TextFile cfg;
  std::string obsdir;
  const std::string cpath = resolve("USER\\ZORVCFG.DAT");
  if (!cpath.empty() && file_exists(cpath) && cfg.open(cpath, OpenStatus::Old) == IO_OK) {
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
  int h = FILINF.IRUNHR;
  for (int retry = 0; retry <= 3; ++retry, --h) {
    FRNTMTCH.IYR = FILINF.IRUNYR;
    FRNTMTCH.IMO = FILINF.IRUNMO;
    FRNTMTCH.IDA = FILINF.IRUNDY;
    FRNTMTCH.IHR = h;
    FRNTMTCH.NRETRY = retry;
    for (std::size_t i = 0; i < files.size(); ++i) {
      TextFile b;
      const std::string bp = folder + "/" + files[i];
      if (b.open(bp, OpenStatus::Old) != IO_OK) continue;
      std::string l;
      while (b.read_line(l)) {
        if (l.rfind("VALID", 0) != 0) continue;
        l = pad(l, 12);
        auto num = [&](std::size_t p) {
          if (!std::isdigit(static_cast<unsigned char>(l[p])) || !std::isdigit(static_cast<unsigned char>(l[p + 1])))
            return -1;
          return (l[p] - '0') * 10 + (l[p + 1] - '0');
        };
        if (num(6) == FILINF.IRUNMO && num(8) == FILINF.IRUNDY && num(10) == h) {
          logline("grddrx2 : FOUND A FRONT MATCH!!!");
          FRNTMTCH.LFOUND = true;
          FRNTMTCH.IFILE = static_cast<int>(i) + 1;
          FRNTMTCH.CFILE = bp;
          return;
        }
        break;
      }
    }
  }
}

}  // namespace

void GRDDRX2(std::string_view name, int /*nx*/, int /*ny*/, int capacity, int& istart, int& nextrec, int& status) {
  if (g_trace) logline("grddrx2 (grddir) start ");
  GRDFIL.LGRDOPN = false;
  GRIDHDR.LSTREC = 0;
  WAFSFLG = 0;
  status = 999;
  int err = 0;
  const Name4 prev_pj = GRIDNAV.IPJTYP;
  const float prev_pi = GRIDNAV.GPOLEI, prev_pjj = GRIDNAV.GPOLEJ, prev_ms = GRIDNAV.GMESHL,
              prev_tl = GRIDNAV.TRULAT, prev_lv = GRIDNAV.GLONVT;
  FILINF.CURFIL = name.substr(0, std::min<std::size_t>(LEN_FILENAME, name.size()));
  const std::string sname(rtrim(name));
  auto finish = [&] {
    if (err > 0) {
      logline("grddrx2: ERROR OPENING GRID FILE - ERROR = " + std::to_string(err));
      status = 999;
    }
    GRDFIL.LGRDOPN = false;
    if (g_trace) logline("grddrx2 (grddir) end " + std::to_string(INVCNT.NBRLVL));
  };
  auto open_err = [&] {
    err = 1;
    logline("grddrx2 : ERROR OPENING GRID FILE:  " + sname);
    g_data_hooks.wtqdxln(1, " ERROR OPENING GRID FILE:  " + std::string(pad(name, 60)));
  };

  RctySlot slot;
  int cached_lstrec = 0;
  const int s = cache_find_slot(name, slot, cached_lstrec);
  if (s == 0) {
    err = 5;  // no slot for the directory: the open is refused
    return finish();
  }
  if (cached_lstrec != 0) {
    dir12::load_slot(slot);
    istart = slot.istart;
    cache_read_gds(s, GDSBLK.IGDS);
  }
  GRDFIL.NFILE = data_file_path(name);
  const std::int64_t fsize = GRDFIL.NFILE.empty() ? -1 : file_size(GRDFIL.NFILE);
  if (fsize < 442) {
    open_err();
    return finish();
  }
  std::vector<unsigned char> r1(442);
  {
    DirectFile df;
    if (df.open(GRDFIL.NFILE, 750, OpenStatus::Old, false) != IO_OK || df.read(1, r1.data(), 442) != IO_OK) {
      open_err();
      return finish();
    }
  }
  auto header = [&](const unsigned char* p) {
    GRIDHDR.IMODEL = le::get_text(p, 4);
    GRIDHDR.IGDSIZ = le::get_i32(p + 4);
    GRIDHDR.IXS = le::get_i16(p + 8);
    GRIDHDR.IXE = le::get_i16(p + 10);
    GRIDHDR.JYS = le::get_i16(p + 12);
    GRIDHDR.JYE = le::get_i16(p + 14);
    GRIDHDR.NRECFL = le::get_i32(p + 16);
    GRIDHDR.LSTREC = le::get_i32(p + 20);
  };
  header(r1.data());
  for (int i = 0; i < 100; ++i) GDSBLK.IGDS[static_cast<std::size_t>(i)] = le::get_i32(r1.data() + 32 + 4 * i);
  const bool ens_file = le::get_i32(r1.data() + 436) == 1;
  // Record length and records per field.
  auto w16 = [](int v) { return static_cast<int>(static_cast<std::int16_t>(v)); };
  int npt = w16(w16(GRIDHDR.IXE - GRIDHDR.IXS) + 1) * w16(w16(GRIDHDR.JYE - GRIDHDR.JYS) + 1);
  if (npt < 2000) npt = 2000;
  int igdrec = std::abs(static_cast<double>(GRIDHDR.IGDSIZ) - npt) <= 0.1 ? 1 : GRIDHDR.IGDSIZ;
  if (igdrec < 1) igdrec = 1;
  const long long nn = static_cast<long long>((npt + 1.02) * 0.5);
  long long len = static_cast<long long>((11.0 + 2.0 * nn + igdrec) / igdrec + 1.02);
  len -= len % 2;
  if (ens_file) {
    len *= 4;
    ENSPRBLTY = true;
  }
  const int eb = ENSPRBLTY ? 20 : 10;
  const int nrecfl1 = GRIDHDR.NRECFL;
  if (len < 14 || len > 32767 || nrecfl1 < 1 || 442 + static_cast<long long>(eb) * (nrecfl1 - 1) > len ||
      GRIDHDR.LSTREC < 1 || static_cast<long long>(GRIDHDR.LSTREC) * len > fsize) {
    logline("grddrx2 : DIRECTORY VALUES OUT OF RANGE: " + sname);
    open_err();
    return finish();
  }
  FILINF.IFLNTH = static_cast<int>(len);
  FILINF.IRUNYR = le::get_i16(r1.data() + 24);
  FILINF.IRUNMO = le::get_i16(r1.data() + 26);
  FILINF.IRUNDY = le::get_i16(r1.data() + 28);
  FILINF.IRUNHR = le::get_i16(r1.data() + 30);

  const bool valid = cached_lstrec != 0 && cached_lstrec != -9876 && cached_lstrec == GRIDHDR.LSTREC;
  TextFile ensf;
  if (!(valid && !ENSPRBLTY)) {
    if (ENSPRBLTY) {
      const std::string ep = resolve("ENSPROB.DSP");
      remove_file(ep);
      ensf.open(ep, OpenStatus::New);
    }
    DirectFile df;
    if (df.open(GRDFIL.NFILE, static_cast<std::size_t>(len), OpenStatus::Old, false) != IO_OK) {
      open_err();
      return finish();
    }
    GRDFIL.LGRDOPN = true;
    GRIDNAV.GMESHM = 0.0f;
    logline(" GSZ,XS/E,YS/E=" + std::to_string(GRIDHDR.IGDSIZ) + " " + std::to_string(GRIDHDR.IXS) + " " +
            std::to_string(GRIDHDR.IXE) + " " + std::to_string(GRIDHDR.JYS) + " " + std::to_string(GRIDHDR.JYE));
    dir12::Build b;
    std::vector<unsigned char> rec(static_cast<std::size_t>(len));
    const long long nrecs = fsize / len;
    long long p = 1;
    int nrecfl = nrecfl1;
    int lstrec = GRIDHDR.LSTREC;
    Gds gds1 = GDSBLK.IGDS;
    while (p <= lstrec) {
      if (p > nrecs || df.read(p, rec.data(), rec.size()) != IO_OK) {
        if (p > nrecs) break;  // end of file ends the chain
        open_err();
        return finish();
      }
      if (p > 1) {
        header(rec.data());
        nrecfl = GRIDHDR.NRECFL;
        if (nrecfl < 1 || 442 + static_cast<long long>(eb) * (nrecfl - 1) > len || GRIDHDR.LSTREC < 1) {
          logline("grddrx2 : DIRECTORY RECORD " + std::to_string(p) + " OUT OF RANGE: " + sname);
          open_err();
          return finish();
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
        const unsigned char* q = h + 442 + static_cast<std::size_t>(i - 2) * eb;
        if (ensf.is_open()) {
          char line[96];
          std::snprintf(line, sizeof line, "%4d %-8.8s %-4.4s %1d %14.5f%14.5f", le::get_i16(q + 8),
                        le::get_text(q, 4).c_str(), le::get_text(q + 4, 4).c_str(),
                        std::abs(le::get_i16(q + 10)) % 10, le::get_f32(q + 12), le::get_f32(q + 16));
          ensf.write_line(line);
        }
        if (dir12::name_empty(q, 4)) continue;
        Entry e;
        e.name = le::get_text(q, 4);
        e.level = le::get_text(q + 4, 4);
        e.hour = le::get_i16(q + 8);
        b.add(e, true);
      }
      p += 1 + static_cast<long long>(nrecfl - 1) * igdrec;
    }
    df.close();
    GRDFIL.LGRDOPN = false;
    GDSBLK.IGDS = gds1;  // the description of record 1
    auto report = [&](const Entry& e) {
      if (e.name.trimmed() == GRIDHDR.IMODEL.trimmed()) return;
      logline("ERROR CREATING FIELD INVENTORY -- FILE= " + sname);
      logline("FIELD:  NAME,LEVEL,HOUR= " + e.name.str() + e.level.str() + five(e.hour));
      g_data_hooks.msgbox("Error",
                          "INVENTORY ERROR AT FIELD: NAME,LEVEL,HOUR =  " + e.name.str() + " " + e.level.str() +
                              five(e.hour),
                          0, 2);
    };
    const int rc = dir12::build_tables(
        b, capacity, nextrec, [&] { return navigation2(name); },
        [&] {
          istart = nextrec;
          INVCNT.ISTART = istart;
          cache_write_slot(s, dir12::slot_from_blocks(name, istart, igdrec));
          cache_write_gds(s, GDSBLK.IGDS);
        },
        report);
    if (rc == -2) {
      logline(" MAX DIRECTORY SIZE EXCEEDED >>" + std::to_string(capacity));
      g_data_hooks.wtqdxln(1, " MAX DIRECTORY SIZE EXCEEDED - FILE REFUSED");
      err = 6;
      return finish();
    }
    if (rc > 0) {
      err = rc;
      return finish();
    }
  }

  status = 0;
  GDSBLK.IGDSSV = GDSBLK.IGDS;
  if (ensf.is_open()) ensf.close();
  char l[160];
  std::snprintf(l, sizeof l, "GRDDRX2: GMESHL,GLONVT,ALAT11,ALON11,TRULAT 1 = %g %g %g %g %g", GRIDNAV.GMESHL,
                GRIDNAV.GLONVT, GRIDNAV.ALAT11, GRIDNAV.ALON11, GRIDNAV.TRULAT);
  logline(l);
  if (!CSTMAP.LCSTMAP) {
    GRIDNAV.NXGRD = GRIDNAV.IMAX;
    GRIDNAV.NYGRD = GRIDNAV.JMAX;
    GRIDNAV.IDX1 = GRIDHDR.IXS;
    GRIDNAV.IDX2 = GRIDHDR.IXE;
    GRIDNAV.IDY1 = GRIDHDR.JYS;
    GRIDNAV.IDY2 = GRIDHDR.JYE;
  } else {
    user_grid_display();
  }
  GRIDNAV.DLONVT = GRIDNAV.GLONVT;
  GRIDNAV.DPOLEI = GRIDNAV.GPOLEI;
  GRIDNAV.DPOLEJ = GRIDNAV.GPOLEJ;
  GRIDNAV.DMESHL = GRIDNAV.GMESHL;
  GRIDNAV.DTRULAT = GRIDNAV.TRULAT;
  GRDSUB.IXSQ = GRIDNAV.IDX1;
  GRDSUB.IXEQ = GRIDNAV.IDX2;
  GRDSUB.JYSQ = GRIDNAV.IDY1;
  GRDSUB.JYEQ = GRIDNAV.IDY2;
  GRDSUB.ISBSKP = 1;
  INVCNT.ISTART = istart;
  GRIDNAV.IPJCODE = dir12::pack4(GRIDNAV.IPJTYP);
  if (!(GRIDNAV.IPJTYP.view() == prev_pj.view()) || GRIDNAV.GPOLEI != prev_pi || GRIDNAV.GPOLEJ != prev_pjj ||
      GRIDNAV.GMESHL != prev_ms || GRIDNAV.TRULAT != prev_tl || GRIDNAV.GLONVT != prev_lv)
    status = -1;
  FRNTMTCH.LFOUND = false;
  if (OBSFLG >= 1 && OBSFLG <= 3) {
    front_match2();
    status = 0;
  }
  finish();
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
