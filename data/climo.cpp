/*
 * Fetches a climatology field from packed climate files and lays it on the open file's grid.
 * GETIT1CLIMO drives the work: it picks the climate file by run month and hour of day, has
 * GETITGCLIMO look up the grid number in the index and GETIT1CLIMODAT unpack that grid,
 * interpolates when the two grids differ, and cuts the result to the output window. Run, grid and
 * window are read from shared blocks such as FILINF, GRIDHDR, GDSBLK and GRDSUB, so these must
 * describe the open file before the call. A failure is reported through status and leaves the
 * output array unwritten.
 */
#include "data/climo.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/cstmap.h"
#include "common/datafile.h"
#include "common/endian.h"
#include "common/filinf.h"
#include "common/gridhdr.h"
#include "common/gridnav.h"
#include "common/hooks_data.h"
#include "common/missing.h"
#include "common/navflags.h"
#include "common/paths.h"
#include "common/recfile.h"
#include "common/runlog.h"
#include "common/runsta.h"
#include "common/words.h"
#include "data/intgrib.h"
#include "data/lists.h"

namespace zv {

namespace {

// Sizes of the index lists (hours, levels, names) and the record where the index begins. The
// record numbers and table offsets below are computed from these, so they must agree with the
// index file.
constexpr int NFH = 1, NLV = 29, NPM = 22, ISTART = 99;
// Three climate records make one grid: 3 * 3508 = 10524 bytes, which is 12 bytes of header values
// plus one byte for each of the 144 * 73 = 10512 points.
constexpr int IDX_RECLEN = 264, CLM_RECLEN = 3508;
constexpr int CCOL = 144, CROW = 73, CPTS = CCOL * CROW;

int ceil_div(int a, int b) { return (a + b - 1) / b; }

// List positions found by the last index search, counted from 1, with 0 for not listed and -99 for
// not searched. They serve the log lines only: each search reads the index again.
struct ClimoState {
  int numfil = -99;
  int ifh = -99, ilv = -99, iprfl = -99;
};
ClimoState g_climo;

void grid_file_error() { g_data_hooks.wtqdxln(1, " ERROR OPENING GRID FILE:  " + GRDFIL.NFILE); }

}  // namespace

// Angles are in thousandths of a degree: 2500 is the 2.5-degree spacing, rows run from 90000 (90N)
// to -90000, and -2500 is the last column, 357.5E. GETIT1CLIMO compares these elements with the
// open file's grid to decide whether to interpolate.
Gds climo_gds() {
  Gds g{};
  g[0] = 0;
  g[1] = CCOL;
  g[2] = CROW;
  g[3] = 90000;
  g[4] = 0;
  g[5] = 128;
  g[6] = -90000;
  g[7] = -2500;
  g[8] = 2500;
  g[9] = 2500;
  g[10] = 0;
  return g;
}

int climo_hour(int d) {
  if (d >= 16) return 18;
  if (d >= 10) return 12;
  if (d >= 4) return 6;
  return 0;
}

// The name comes to 19 characters for series 1 and 2, as in JAN018506-30.CLM002, and is padded to
// 20, so it must be trimmed before it goes into a path. A month outside 1 to 12 gives three
// blanks.
std::string climo_file_name(int month, int chour, int sel) {
  static const char* mon[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  std::string n = month >= 1 && month <= 12 ? mon[month - 1] : "   ";
  char hh[8];
  std::snprintf(hh, sizeof hh, "%02d", chour);
  if (sel == 1)
    n += std::string("0185") + hh + "-30.CLM002";
  else if (sel == 2)
    n += std::string("0155") + hh + "-60.CLM002";
  else
    n += std::string("    ") + hh + std::string(11, ' ');
  n.resize(20, ' ');
  return n;
}

// Grids are numbered in groups of 306 whose first number holds no grid, and a group takes 916
// records: one leading record and 305 grids of three. So r = 2 starts at record 2, r = 306 at 914,
// r = 307 gives 0 and r = 308 starts at 918.
long long climo_first_record(long long r) {
  if (r < 1) return 0;
  const long long ngrp = (r - 1) / 306, nlft = (r - 1) % 306 + 1;
  if (nlft == 1) return 0;
  return 916 * ngrp + 3 * (nlft - 2) + 2;
}

// The order of B and C tells how the words were packed: B not above C means base 100, B above C
// means base 181. In both cases the smaller value belongs to code 0 and the larger to maxcode.
ClimoCodes climo_codes(float b, float c) {
  ClimoCodes k;
  if (!(b > c)) {
    k.base = 100;
    k.maxcode = 87;
    k.smallest = b;
    k.step = (c - b) / 87.0f;
  } else {
    std::uint32_t bb = 0, cb = 0;
    std::memcpy(&bb, &b, 4);
    std::memcpy(&cb, &c, 4);
    // Base 181 leaves room for code 180, which the decoder takes as no change; the largest pair,
    // 180 * 181 + 180 = 32760, still fits a signed 16-bit word.
    k.base = 181;
    // The lowest-order byte, the first one stored.
    const unsigned char blo = static_cast<unsigned char>(bb & 0xffu);
    const unsigned char clo = static_cast<unsigned char>(cb & 0xffu);
    // The low bytes of B and C also act as a flag: 'A' in B together with 'a' in C spreads the
    // range over 178 steps instead of 179.
    k.maxcode = clo == 'a' && blo == 'A' ? 178 : 179;
    k.smallest = c;
    k.step = (b - c) / static_cast<float>(k.maxcode);
  }
  return k;
}

// A word holds c1 * base + c2. With base 100, -250 gives 2 and 50, or -2 and 50 when it is the
// first word of the grid.
void climo_word_codes(int word, int base, bool first, int& c1, int& c2) {
  const int a = std::abs(word);
  c1 = first ? word / base : a / base;
  c2 = a % base;
}

// Searches the hour, level and name lists in turn and stops at the first miss, with the length of
// that list as status. gridno is set only when the table entry is not 0, so callers must test
// status before using it.
void GETITGCLIMO(std::int16_t hour, const Name4& level, const Chars<8>& name, int& gridno, int& status) {
  if (g_trace)
    logline("getitgclimo start " + std::to_string(FILINF.NUMFIL) + " " + std::to_string(g_climo.numfil) + " " +
            std::to_string(FILINF.IRECPTR));
  status = 0;
  if (FILINF.NUMFIL != g_climo.numfil) g_climo.ifh = g_climo.ilv = g_climo.iprfl = -99;
  auto positions = [&](const char* tag) {
    return std::string(tag) + std::to_string(g_climo.ifh) + " " + std::to_string(g_climo.ilv) + " " +
           std::to_string(g_climo.iprfl) + " " + std::to_string(status);
  };
  // The index must exist: it is never created.
  const std::string path = resolve("CLIMO/GRIDRCTYCLIMO.DAT");
  DirectFile f;
  if (path.empty() || !file_exists(path) || f.open(path, IDX_RECLEN, OpenStatus::Old, false) != IO_OK) {
    logline("getitgclimo: CANNOT OPEN CLIMO\\GRIDRCTYCLIMO.DAT");
    fail_command("NO CLIMATOLOGY INDEX CLIMO/GRIDRCTYCLIMO.DAT: THE CLIMATOLOGY WORDS (CLIMO30, CLIMO60, ANOMLY30) "
                 "NEED THE CLIMATOLOGY FILES IN THE CLIMO FOLDER");
    status = 999;
    return;
  }
  unsigned char rec[IDX_RECLEN];
  auto read = [&](int r) {
    if (f.read(r, rec, IDX_RECLEN) == IO_OK) return true;
    logline("getitgclimo: CANNOT READ RECORD " + std::to_string(r) + " OF CLIMO\\GRIDRCTYCLIMO.DAT");
    status = 999;
    return false;
  };
  // Each list starts on a new record: with the present sizes hours are in record 99, levels in
  // 100, names in 101, and the table starts at 102.
  const int rlev = ISTART + ceil_div(NFH, 64), rnam = rlev + ceil_div(NLV, 32), rtab = rnam + ceil_div(NPM, 32);
  // Hours.
  if (!read(ISTART)) return;
  int ifh = 0;
  for (int k = 0; k < NFH; ++k)
    if (static_cast<std::int16_t>(le::get_i16(rec + 2 * k)) == hour) {
      ifh = k + 1;
      break;
    }
  if (ifh == 0) status = NFH;
  g_climo.ifh = ifh;
  logline(std::to_string(hour) + " " + positions("CF-IFH/ILV/IPRFL/IER="));
  if (status != 0) return;
  // Levels.
  if (!read(rlev)) return;
  int ilv = 0;
  for (int k = 0; k < NLV; ++k)
    if (std::memcmp(rec + 4 * k, level.data(), 4) == 0) {
      ilv = k + 1;
      break;
    }
  if (ilv == 0) status = NLV;
  g_climo.ilv = ilv;
  logline(level.str() + " " + positions("CL-IFH/ILV/IPRFL/IER="));
  if (status != 0) return;
  // Names and the availability entry.
  if (!read(rnam)) return;
  int ipr = 0;
  for (int k = 0; k < NPM; ++k)
    if (std::memcmp(rec + 8 * k, name.data(), 8) == 0) {
      ipr = k + 1;
      break;
    }
  g_climo.iprfl = ipr;
  if (ipr == 0) {
    status = NPM;
  } else {
    // The table runs through the names within a level, 64 two-byte entries to a record and 10
    // records to an hour. For level 5 and name 3, k = 4 * 22 + 3 = 91, which is entry 26 (from 0)
    // of record 103.
    const int k = (ilv - 1) * NPM + ipr;
    const int r = rtab + ceil_div(NLV * NPM, 64) * (ifh - 1) + (k - 1) / 64;
    if (!read(r)) return;
    const int e = le::get_i16(rec + 2 * ((k - 1) % 64));
    if (e != 0)
      gridno = e;
    else
      status = -NPM;
  }
  logline(name.str() + " " + positions("CP-IFH/ILV/IPRFL/IER="));
  if (status == 0) g_climo.numfil = FILINF.NUMFIL;
  if (g_trace) logline("getitgclimo end");
}

// Unpacks the whole grid before copying, since each point is built on an earlier one. Status stays
// 1 until the copy is done, so every early return reports failure.
void GETIT1CLIMODAT(const std::string& path, const Chars<8>& name, float* out, int nx, int ny, const Name4& level,
                    int r, int& status) {
  if (g_trace) logline("getit1climodat start " + std::to_string(nx) + " " + std::to_string(ny) + " 1");
  status = 1;
  const long long ngrp = r >= 1 ? (r - 1) / 306 : 0, nlft = r >= 1 ? (r - 1) % 306 + 1 : 0;
  const long long jgnm = climo_first_record(r);
  char l[160];
  std::snprintf(l, sizeof l, " JGNM,IGRP,NGRP,NPST,NLFT,IFL,JGL=%7lld%7d%7lld%7lld%7lld%7d%7d", jgnm, 916, ngrp,
                916 * ngrp, nlft, CLM_RECLEN, CLM_RECLEN / 2);
  logline(l);
  DirectFile f;
  if (jgnm < 1 || f.open(path, CLM_RECLEN, OpenStatus::Old, false) != IO_OK) {
    logline("getit1climodat: GRID NUMBER " + std::to_string(r) + " ADDRESSES NO GRID");
    return;
  }
  // The three records are read end to end into one buffer because the code words run on from one
  // record into the next.
  std::vector<unsigned char> recs(3 * static_cast<std::size_t>(CLM_RECLEN));
  for (int k = 0; k < 3; ++k)
    if (f.read(jgnm + k, recs.data() + static_cast<std::size_t>(k) * CLM_RECLEN, CLM_RECLEN) != IO_OK) {
      logline("getit1climodat: CANNOT READ RECORD " + std::to_string(jgnm + k) + " OF THE CLIMATE FILE");
      return;
    }
  const float a = le::get_f32(recs.data()), b = le::get_f32(recs.data() + 4), c = le::get_f32(recs.data() + 8);
  std::snprintf(l, sizeof l, "%s/%s/ %d %d V,GN/X= %g %g %g 0 0 0 0 1", std::string(trim(name.view())).c_str(),
                level.str().c_str(), 1, r, a, b, c);
  logline(l);
  const ClimoCodes k = climo_codes(b, c);
  const int cols = std::min(nx, CCOL), rows = std::min(ny, CROW);
  std::vector<float> g(CPTS);
  float rowfirst = a;
  for (int p = 0; p < CPTS; ++p) {
    const std::size_t w = static_cast<std::size_t>(p / 2);
    // The first record has 12 bytes of header and 1748 words; the remaining 3508 words fill the
    // other two records from their first byte.
    const std::size_t off = w < 1748 ? 12 + 2 * w : CLM_RECLEN + 2 * (w - 1748);
    int c1 = 0, c2 = 0;
    climo_word_codes(le::get_i16(recs.data() + off), k.base, p == 0, c1, c2);
    const int code = p % 2 == 0 ? c1 : c2;
    // Code to difference: with B = -4 and C = 4.7 the step is 0.1, so word 4050 holds codes 40 and
    // 50, differences of 0 and 1.0.
    const float d = code == 180 ? 0.0f : static_cast<float>(code) * k.step + k.smallest;
    const int i = p % CCOL;
    float v;
    // A row's first point adds to the first point of the row above (header value A for the top
    // row), the others to their left neighbour. One wrong code therefore shifts all that follows
    // from it.
    if (i == 0) {
      v = rowfirst + d;
      rowfirst = v;
    } else {
      v = g[static_cast<std::size_t>(p - 1)] + d;
    }
    g[static_cast<std::size_t>(p)] = v;
  }
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < cols; ++i)
      out[static_cast<std::size_t>(j) * nx + i] = finite_or_missing(g[static_cast<std::size_t>(j) * CCOL + i]);
  status = 0;
  if (g_trace) logline("getit1climodat end 0");
}

void GETIT1CLIMO(const Chars<8>& name, float* out, int nx, int ny, const Name4& level, std::int16_t hour,
                 int& status) {
  if (g_trace)
    logline("getit1climo start " + std::to_string(nx) + " " + std::to_string(ny) + " " + std::to_string(hour) + " " +
            std::to_string(GRIDHDR.FHR));
  GRIDHDR.PRMNAM = name;
  const Gds cg = climo_gds();
  logline("getit1climo: MODEL INITIAL HOUR IS: " + std::to_string(FILINF.IRUNHR));
  // Time list: the hour of day of the current forecast hour.
  std::vector<Name4> tl;
  if (!read_list_file("CURRTIM.DSP", tl)) {
    grid_file_error();
    status = 1;
    return;
  }
  if (tl.empty()) {
    logline("****ERROR READING PARMETERS FROM CURRTIM.DSP");
    grid_file_error();
    status = 1;
    return;
  }
  // The forecast hour itself stands for hours missing from the list and
  // for entries that are not numbers.
  int fh = GRIDHDR.FHR;
  for (const Name4& t : tl) {
    const std::string s(trim(t.view()));
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (!s.empty() && *end == '\0' && v == GRIDHDR.FHR) fh = static_cast<int>(v);
  }
  // The remainder takes a sum past midnight back into the day: run hour 12 and forecast hour 30
  // give 42, then 18. A negative sum leaves a negative remainder, which the next line lifts by 24.
  const int d = static_cast<std::int16_t>(FILINF.IRUNHR + fh) % 24;
  const int chour = climo_hour(d < 0 ? d + 24 : d);
  const std::string fname = climo_file_name(FILINF.IRUNMO, chour, ICLMSEL);
  logline("***USING CLIMATE FILE NAME = " + fname);
  const std::string cpath = resolve("CLIMO/" + std::string(trim(fname)));
  if (cpath.empty() || !file_exists(cpath)) {
    grid_file_error();
    // Said with the file looked for: the climatology files are installed
    // apart from the model runs.
    fail_command("NO CLIMATOLOGY FILE CLIMO/" + std::string(trim(fname)) + " FOR " + std::string(trim(name.view())) +
                 ": THE CLIMATOLOGY WORDS (CLIMO30, CLIMO60, ANOMLY30) NEED THE CLIMATOLOGY FILES IN THE CLIMO "
                 "FOLDER; WITHOUT THEM DRAW THE FIELD ITSELF (" + std::string(trim(name.view())) + " " +
                 std::string(trim(level.view())) + ")");
    status = 1;
    return;
  }
  // Either wind component needs both, since the two are interpolated together as a vector; want_v
  // later picks the one asked for.
  const bool wind = name.view() == Word("UGRD    ") || name.view() == Word("VGRD    ");
  std::vector<float> u(CPTS, RMISSD), v(CPTS, RMISSD);
  // Turns the lower statuses into this routine's own: an unusable index or an undecodable grid
  // gives 1, a field not found in the index gives 301.
  auto fetch = [&](const char* nm, std::vector<float>& dst, bool msg) {
    int r = 0, st = 0;
    // The index is always searched for hour 0: the time of day is already settled by the choice of
    // climate file.
    GETITGCLIMO(0, level, wind ? Chars<8>(nm) : name, r, st);
    if (st == 999) return 1;
    if (st != 0) {
      if (msg) logline(std::string("VECTOR CLIMO DATA - ") + nm + " NOT FOUND");
      return 301;
    }
    GETIT1CLIMODAT(cpath, wind ? Chars<8>(nm) : name, dst.data(), CCOL, CROW, level, r, st);
    return st == 0 ? 0 : 1;
  };
  if (wind) {
    logline("GET VECTOR DATA: " + name.str());
    status = fetch("UGRD", u, true);
    if (status == 0) status = fetch("VGRD", v, true);
  } else {
    status = fetch("", u, false);
  }
  if (status != 0) return;
  const bool want_v = name.view() == Word("VGRD    ");
  // The field on the file grid.
  const Gds& fg = GDSBLK.IGDSSV;
  bool same = true;
  for (int e = 0; e < 10; ++e) same = same && cg[static_cast<std::size_t>(e)] == fg[static_cast<std::size_t>(e)];
  std::vector<float> grid;
  int gcols = CCOL, grows = CROW;
  if (same) {
    grid = want_v ? v : u;
  } else {
    logline(wind ? "ATTEMPTING CLIMO INTERPOLATION..." : "ATTEMPTING CLIMO SCALAR INTERPOLATION...");
    gcols = fg[1];
    grows = fg[2];
    if (gcols < 1 || grows < 1) {
      status = 1;
      return;
    }
    const int mo = gcols * grows;
    // Held as char because std::vector<bool> packs its bits and has no bool array to hand to
    // INTGRIB.
    std::vector<char> li(CPTS), lo(static_cast<std::size_t>(mo));
    for (int p = 0; p < CPTS; ++p) li[static_cast<std::size_t>(p)] = u[static_cast<std::size_t>(p)] > -9999.0f;
    std::vector<float> uo(static_cast<std::size_t>(mo), RMISSD), vo(static_cast<std::size_t>(mo), RMISSD);
    // The interpolation counts latitude-longitude rows northwards from the
    // first row at element 7, while the climate rows run from 90N
    // southwards: the rows are handed over flipped, with element 7 at 90S.
    for (int j = 0; j < CROW / 2; ++j)
      for (int i = 0; i < CCOL; ++i) {
        const std::size_t a = static_cast<std::size_t>(j) * CCOL + i, b = static_cast<std::size_t>(CROW - 1 - j) * CCOL + i;
        std::swap(u[a], u[b]);
        std::swap(v[a], v[b]);
      }
    // The mask is taken again after the flip so that it lines up with the swapped rows. Only u is
    // tested, for winds too.
    for (int p = 0; p < CPTS; ++p) li[static_cast<std::size_t>(p)] = u[static_cast<std::size_t>(p)] > -9999.0f;
    const int opts[20] = {};
    int ibo = 0, ist = 0;
    Gds nav = cg;
    nav[6] = -90000;
    INTGRIB(wind ? 1 : 0, 0, opts, nav, CPTS, 1, reinterpret_cast<const bool*>(li.data()), u.data(), v.data(), fg,
            mo, ibo, reinterpret_cast<bool*>(lo.data()), uo.data(), vo.data(), ist);
    grid = want_v ? vo : uo;
  }
  // Brings pascals to hectopascals: 101325 becomes 1013.25, while a value already near 1013 is
  // under the limit and stays as it is.
  if (name.view() == Word("PRES    ") && level.view() == " MSL")
    for (float& x : grid)
      if (x > 2000.0f && x != RMISSD) x *= 0.01f;
  // Cut to the output.
  if (CSTMAP.LCSTMAP) {
    for (int j = 0; j < grows && j < ny; ++j)
      for (int i = 0; i < gcols && i < nx; ++i)
        out[static_cast<std::size_t>(j) * nx + i] = grid[static_cast<std::size_t>(j) * gcols + i];
  } else {
    const int step = std::max(1, GRDSUB.ISBSKP);
    // Turns the window into columns and rows of the grid counted from 1: with IDX1 = 10 and IXSQ =
    // 15 the window starts at column 6.
    const int c1 = GRDSUB.IXSQ - GRIDNAV.IDX1 + 1, c2 = GRDSUB.IXEQ - GRIDNAV.IDX1 + 1;
    const int r1 = GRDSUB.JYSQ - GRIDNAV.IDY1 + 1, r2 = GRDSUB.JYEQ - GRIDNAV.IDY1 + 1;
    int orow = 0;
    // Counting from row 1 and not from r1 keeps the thinned rows the same wherever the window
    // lies: with step 2 and r1 = 4 the first row taken is 5.
    for (int r = 1; r <= grows; r += step) {
      if (r < r1 || r > r2 || orow >= ny) continue;
      // (past the last column of the grid, which goes round the earth, the
      // first ones again)
      int oc = 0;
      for (int c = first_on_step(c1, step); c <= c2 && oc < nx; c += step) {
        const int cs = stored_column(c, gcols, GRDSUB.NTURN);
        if (cs < 1) break;
        out[static_cast<std::size_t>(orow) * nx + oc++] = grid[static_cast<std::size_t>(r - 1) * gcols + (cs - 1)];
      }
      ++orow;
    }
  }
  status = 0;
  if (g_trace) logline("getit1climo end " + std::to_string(status));
}

}  // namespace zv
