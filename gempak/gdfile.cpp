/*
 * Opens GEMPAK grid files on top of the data-management layer and translates between stored grid
 * headers and times, levels and parameter names. GD_OPEN gives out an access number, which GD_FCHK
 * turns back into a slot for the calls that follow. Opening collects the distinct times and counts
 * the grids; the sorted grid list is built later, when GD_GIDN first needs it. The GR_ routines
 * work on blocks and texts passed in and touch no slot.
 */
#include "gempak/gdfile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "common/runlog.h"
#include "gempak/dmfile.h"
#include "gempak/dmsearch.h"
#include "gempak/st_util.h"

namespace zv {

namespace {

constexpr int GD_MAXACCESS = 1000000000;

// A grid slot has the same number as the data-management file it stands for. The counter keeps
// rising over closes and reopens, so a new opening gets a new access number.
struct Table {
  std::array<GdFile, DM_MAXFIL> slots{};
  int counter = 0;  // access numbers handed out
};

Table& table() {
  static Table t;
  return t;
}

// The index is not checked, so callers must first make sure that igdfln lies in 1 to 8.
GdFile& slot(int igdfln) { return table().slots[static_cast<std::size_t>(igdfln - 1)]; }

// The order matters: GD_OFIL compares the file's column keys one by one with this list, and the
// rest of the code reads header values by position, such as h[4] for GLV1 and h[6] for GVCD.
const std::array<const char*, GD_NKEYS> kGridKeys = {"GDT1", "GTM1", "GDT2", "GTM2", "GLV1",
                                                     "GLV2", "GVCD", "GPM1", "GPM2", "GPM3"};

std::string blank_field(std::size_t n) { return std::string(n, ' '); }

// A text into a field of n characters (cut or blank-filled).
std::string fit(std::string_view s, std::size_t n) {
  std::string r(s.substr(0, std::min(s.size(), n)));
  r.resize(n, ' ');
  return r;
}

// Nearest integer of a real, false when it is not a finite number in range.
bool nint(float x, int& v) {
  // The limit lies below the largest int, 2147483647, so the conversion cannot overflow. On false
  // v is left unchanged.
  if (!std::isfinite(x) || std::fabs(x) > 2.0e9f) return false;
  v = static_cast<int>(std::lround(x));
  return true;
}

std::string num12(int v) {
  char b[16];
  std::snprintf(b, sizeof b, "%12d", v);
  return b;
}

// Order of two grid times: full date, then time, then forecast.
bool later(const GridTime3& a, const GridTime3& b) {
  // Equal times give false, which lets GD_ADDT stop right behind an equal entry and notice it.
  const int da = TG_YYMD(a[0]), db = TG_YYMD(b[0]);
  if (da != db) return da > db;
  if (a[1] != b[1]) return a[1] > b[1];
  return a[2] > b[2];
}

}  // namespace

// The pointer is also given for a slot with no file in it; idmfil above 0 tells that one is held.
const GdFile* gd_file(int igdfln) {
  if (igdfln < 1 || igdfln > DM_MAXFIL) return nullptr;
  return &slot(igdfln);
}

// Only the tests call it: test reset: the GEMPAK tests forget the open grid files between tests with it.
void gd_reset() {
  for (int k = 1; k <= DM_MAXFIL; ++k) {
    GdFile& g = slot(k);
    if (g.idmfil > 0) {
      int ier = 0;
      DM_CLOS(g.idmfil, ier);
    }
    g = GdFile{};
  }
  table().counter = 0;
}

// ------------------------------------------------------------ open, close

void GD_FCHK(int iacss, int& igdfln, int& iret) {
  // A value is tried as an access number first. If no slot carries it, 1 to 8 is taken as the slot
  // number itself and a larger value gives -16. So with access number 1 held by slot 3, the value
  // 1 means slot 3, not slot 1.
  igdfln = 0;
  iret = 0;
  if (iacss <= 0) {
    iret = -4;
    return;
  }
  int found = 0;
  for (int k = 1; k <= DM_MAXFIL; ++k)
    if (slot(k).iacss == iacss) found = k;
  if (found == 0) {
    if (iacss > DM_MAXFIL) {
      iret = -16;
      return;
    }
    found = iacss;
  }
  // A slot that never held a file is not open either.
  if (slot(found).idmfil <= 0) {
    iret = -4;
    return;
  }
  igdfln = found;
}

void GD_CLOS(int iacss, int& iret) {
  iret = 0;
  if (iacss == 0) return;
  int igdfln = 0;
  GD_FCHK(iacss, igdfln, iret);
  if (iret != 0) return;
  GdFile& g = slot(igdfln);
  int ier = 0;
  DM_CLOS(g.idmfil, ier);
  if (ier != 0) {
    iret = -3;
    return;
  }
  // With idmfil at -1 and iacss at 0, neither the old access number nor the slot number leads to
  // this slot any more. A failed close returns earlier and keeps both.
  g.idmfil = -1;
  g.name = blank_field(100);
  g.iacss = 0;
}

void GD_OFIL(std::string_view filnam, bool wrtflg, bool shrflg, int& igdfln, int& navsz,
             std::span<float> rnvblk, int& ianlsz, std::span<float> anlblk, int& ihdrsz,
             int& maxgrd, int& iret) {
  igdfln = navsz = ianlsz = ihdrsz = maxgrd = 0;
  iret = 0;
  int iflno = 0, iftype = 0, ifsrce = 0, nrow = 0, ncol = 0, nprt = 0, nfhdrs = 0, ier = 0;
  DM_OPEN(filnam, wrtflg, shrflg, iflno, iftype, ifsrce, nrow, ncol, nprt, nfhdrs, ier);
  if (ier != 0) {
    // The data-management slot was given up: so is the grid file in it.
    if (iflno >= 1 && iflno <= DM_MAXFIL) {
      slot(iflno) = GdFile{};
      slot(iflno).idmfil = -1;
      slot(iflno).name = blank_field(100);
    }
    iret = -2;
    return;
  }
  igdfln = iflno;
  GdFile& g = slot(igdfln);
  // The data-management slot was reused: whatever this slot held is gone.
  g = GdFile{};
  g.idmfil = iflno;
  // The resolved path is kept so that GD_OPEN can tell whether the shared data-management slot
  // still holds this file.
  g.dmpath = dm_file(iflno)->path;
  g.maxgrd = ncol;
  maxgrd = ncol;
  // Gives the file back before reporting the status. The slot is marked empty as well, since its
  // data-management file is closed.
  auto refuse = [&](int status) {
    int ie = 0;
    DM_CLOS(iflno, ie);
    g.idmfil = -1;
    g.name = blank_field(100);
    g.iacss = 0;
    iret = status;
  };
  if (iftype != 3) return refuse(-7);
  int lenhdr = 0, ityprt = 0, nparms = 0;
  std::vector<std::string> prmnam;
  std::vector<int> iscale, ioffst, nbits;
  DM_PART(iflno, "GRID", lenhdr, ityprt, nparms, prmnam, iscale, ioffst, nbits, ier);
  if (ier != 0) return refuse(-7);
  if (lenhdr > GD_MXHDR) {
    // Left open, as the file is a grid file in every other respect.
    iret = -13;
    return;
  }
  // A record header holds the columns and rows before the grid header.
  if (lenhdr < 2) return refuse(-7);
  // A record header of 2 words therefore leaves a grid header of length 0, which is accepted.
  g.khdrln = lenhdr - 2;
  int nrkeys = 0, nckeys = 0;
  std::vector<std::string> keyrow, keycol;
  DM_KEYS(iflno, nrkeys, keyrow, nckeys, keycol, ier);
  // Exactly one row key and the ten column keys are required, which also keeps the comparison
  // below inside keycol.
  if (ier != 0 || nrkeys != 1 || nckeys != GD_NKEYS) return refuse(-7);
  for (int k = 0; k < GD_NKEYS; ++k)
    if (keycol[static_cast<std::size_t>(k)] != kGridKeys[static_cast<std::size_t>(k)]) return refuse(-7);
  int nw = 0;
  g.navblk.fill(0.0f);
  DM_RFHR(iflno, "NAVB", GD_MXNAV, g.navblk, nw, ier);
  // Navigation is required, but the analysis block is optional: if reading it fails, its length
  // becomes 0 and the block is cleared again of whatever the read left.
  if (ier != 0) return refuse(-8);
  g.lnavbl = nw;
  g.anlblk.fill(0.0f);
  DM_RFHR(iflno, "ANLB", GD_MXANL, g.anlblk, nw, ier);
  g.lanlbl = ier == 0 ? nw : 0;
  if (ier != 0) g.anlblk.fill(0.0f);
  const auto nnav = std::min<std::size_t>(rnvblk.size(), static_cast<std::size_t>(g.lnavbl));
  std::copy_n(g.navblk.begin(), nnav, rnvblk.begin());
  const auto nanl = std::min<std::size_t>(anlblk.size(), static_cast<std::size_t>(g.lanlbl));
  std::copy_n(g.anlblk.begin(), nanl, anlblk.begin());
  navsz = g.lnavbl;
  ianlsz = g.lanlbl;
  ihdrsz = g.khdrln;
  // GD_SRTT adds to the count and the time list, so both must be empty before it runs.
  g.ngrid = 0;
  g.times.clear();
  GD_SRTT(igdfln, ier);
  g.grids.clear();
  g.listed = false;
}

void GD_OPEN(std::string_view filnam, bool wrtflg, int mxanl, int mxnav, int& iacss,
             std::span<float> anlblk, std::span<float> rnvblk, int& maxgrd, int& iret) {
  iacss = maxgrd = 0;
  iret = 0;
  // Names are compared at 100 characters, blank-filled, so trailing blanks make no difference to
  // finding an open file.
  std::string name = fit(filnam, 100);
  if (name.find_first_not_of(' ') == std::string::npos) {
    iret = -14;
    return;
  }
  int igdfln = 0;
  // The same name in a slot whose data-management file is still the one
  // opened for it (the data-management slot is shared with other readers).
  for (int k = 1; k <= DM_MAXFIL; ++k) {
    const GdFile& g = slot(k);
    const DmFile* f = g.idmfil > 0 ? dm_file(g.idmfil) : nullptr;
    if (f && f->open && f->path == g.dmpath && g.iacss > 0 && g.name == name) igdfln = k;
  }
  if (igdfln > 0) {
    iacss = slot(igdfln).iacss;
  } else {
    int navsz = 0, ianlsz = 0, ihdrsz = 0, mg = 0, ier = 0;
    std::array<float, GD_MXNAV> nav{};
    std::array<float, GD_MXANL> anl{};
    GD_OFIL(filnam, wrtflg, false, igdfln, navsz, nav, ianlsz, anl, ihdrsz, mg, ier);
    if (ier != 0) {
      iret = -2;
      return;
    }
    if (table().counter >= GD_MAXACCESS) {
      iret = -17;
      return;
    }
    ++table().counter;
    GdFile& g = slot(igdfln);
    g.maxgrd = mg;
    g.iacss = table().counter;
    g.name = name;
    iacss = g.iacss;
  }
  const GdFile& g = slot(igdfln);
  maxgrd = g.maxgrd;
  // The whole block is copied up to the caller's limit, not just the words read from the file; the
  // words after those are 0. A limit of 0 or less copies nothing.
  if (mxanl > 0) {
    const auto n = std::min({static_cast<std::size_t>(mxanl), anlblk.size(), g.anlblk.size()});
    std::copy_n(g.anlblk.begin(), n, anlblk.begin());
  }
  if (mxnav > 0) {
    const auto n = std::min({static_cast<std::size_t>(mxnav), rnvblk.size(), g.navblk.size()});
    std::copy_n(g.navblk.begin(), n, rnvblk.begin());
  }
}

// ------------------------------------------------------- time and grid lists

void GD_ADDT(int igdfln, const GridTime3& intdtf, int& iret) {
  iret = 0;
  if (igdfln < 1 || igdfln > DM_MAXFIL) {
    iret = -4;
    return;
  }
  // The list stays in ascending order without repeats, while ngrid counts every call: grids at
  // times A, A and B give two times and ngrid 3. Clearing listed makes GD_GIDN rebuild the grid
  // list.
  GdFile& g = slot(igdfln);
  std::size_t pos = g.times.size();
  while (pos > 0 && later(g.times[pos - 1], intdtf)) --pos;
  const bool equal = pos > 0 && g.times[pos - 1] == intdtf;
  if (!equal) g.times.insert(g.times.begin() + static_cast<std::ptrdiff_t>(pos), intdtf);
  ++g.ngrid;
  g.listed = false;
}

void GD_SRTT(int igdfln, int& iret) {
  iret = 0;
  if (igdfln < 1 || igdfln > DM_MAXFIL) {
    iret = -4;
    return;
  }
  const int ifile = slot(igdfln).idmfil;
  int ier = 0;
  DM_BEGS(ifile, ier);
  // Columns before the first usable time get this empty time.
  GridTime3 prev{0, 0, 0};
  std::array<std::int32_t, GD_NKEYS> h{};
  for (;;) {
    int irow = 0, icol = 0;
    DM_NEXT(ifile, irow, icol, ier);
    if (ier != 0) break;
    DM_RCLH(ifile, icol, h, ier);
    // A column without a first time repeats the time before it.
    GridTime3 t = prev;
    int ir = 0;
    TG_FTOI({h[0], h[1]}, t, ir);
    // Whatever the failed conversion left in t is replaced, so the previous time is what gets
    // counted.
    if (ir != 0) t = prev;
    GD_ADDT(igdfln, t, ier);
    prev = t;
  }
}

// Builds the list that gives grids their numbers: times ascending, and within a time the sort key
// descending. Each time is found by a search of its own through DM_PSRC, which replaces any search
// set on the file; the conditions of the last time remain afterwards.
void GD_SRTL(int igdfln, int& iret) {
  iret = 0;
  int ier = (igdfln >= 1 && igdfln <= DM_MAXFIL && slot(igdfln).idmfil > 0) ? 0 : -4;
  logline("GD_SRTL: igdfln = " + num12(igdfln) + num12(ier));
  if (ier != 0) {
    iret = ier;
    return;
  }
  GdFile& g = slot(igdfln);
  logline("GD_SRTL: ktgrid ( igdfln ) = " + num12(igdfln) + num12(static_cast<int>(g.times.size())));
  const int ifile = g.idmfil;
  // A file without times searches for the empty time.
  std::vector<GridTime3> times = g.times;
  if (times.empty()) times.push_back({0, 0, 0});
  g.grids.clear();
  const std::array<std::string, 2> keys{"GDT1", "GTM1"};
  std::array<std::int32_t, GD_NKEYS> h{};
  for (const auto& t : times) {
    std::array<int, 2> w{};
    TG_ITOF(t, w, ier);
    const std::array<std::int32_t, 2> lo{w[0], w[1]};
    // The same words serve as low and high limits, so the range search becomes a test for equality
    // on date and time.
    DM_PSRC(ifile, 2, keys, lo, lo, ier);
    DM_BEGS(ifile, ier);
    // Entries are sorted from here on only, which keeps the grids of earlier times in front.
    const std::size_t start = g.grids.size();
    for (;;) {
      int irow = 0, icol = 0;
      DM_NEXT(ifile, irow, icol, ier);
      if (ier != 0) break;
      DM_RCLH(ifile, icol, h, ier);
      // The vertical coordinate outweighs the level. For coordinate 1, level 850 gives 1000850 and
      // level 500 gives 1000500, while level 0 is raised to 1100000 and comes before both. The
      // product is made in 64 bits because a coordinate above 2147 would overflow 32. Equal keys
      // keep their column order.
      std::int64_t key = static_cast<std::int64_t>(h[6]) * 1000000 + h[4];
      if (h[4] == 0) key += 100000;
      // After the last entry of this time whose key is not below the new one.
      auto it = g.grids.end();
      while (it != g.grids.begin() + static_cast<std::ptrdiff_t>(start) && (it - 1)->key < key) --it;
      g.grids.insert(it, GdEntry{icol, key});
    }
  }
  g.listed = true;
}

// --------------------------------------------------------- grid identity

void GD_HTOI(std::span<const std::int32_t> ighd, std::string& gdattm1, std::string& gdattm2,
             int& level1, int& level2, int& ivcord, std::string& parm, int& iret) {
  // Needs a valid first time: without one the call returns the conversion status and leaves the
  // outputs as they were.
  iret = 0;
  if (ighd.size() < GD_NKEYS) {
    iret = -9999;
    return;
  }
  GridTime3 t{0, 0, 0};
  int ier = 0;
  TG_FTOI({ighd[0], ighd[1]}, t, ier);
  if (ier != 0) {
    iret = ier;
    return;
  }
  if (gdattm1.size() != 20) gdattm1.assign(20, ' ');
  TG_ITOC(t, gdattm1, ier);
  // A missing second time is a blank one (stored as 0 0 or as two missing
  // words): the grid is asked for again with a blank text.
  GridTime3 t2{0, 0, 0};
  TG_FTOI({ighd[2], ighd[3]}, t2, ier);
  if (ier != 0) t2 = {0, 0, 0};
  if (gdattm2.size() != 20) gdattm2.assign(20, ' ');
  TG_ITOC(t2, gdattm2, ier);
  level1 = ighd[4];
  level2 = ighd[5];
  ivcord = ighd[6];
  parm.assign(12, ' ');
  int nchar = 0;
  ST_ITOS(ighd.subspan(7, 3), 3, nchar, parm, ier);
}

void GD_ITOH(std::string_view gdattm1, std::string_view gdattm2, int level1, int level2,
             int ivcord, std::string_view parm, std::span<std::int32_t> ighd, int& iret) {
  iret = 0;
  if (ighd.size() < GD_NKEYS) {
    iret = -2;
    return;
  }
  int ier = 0;
  // Pass 0 fills words 0 and 1 from the first time, pass 1 words 2 and 3 from the second. The
  // final status is that of the parameter conversion alone.
  for (int k = 0; k < 2; ++k) {
    GridTime3 t{0, 0, 0};
    TG_CTOI(k == 0 ? gdattm1 : gdattm2, t, ier);
    std::array<int, 2> w{};
    TG_ITOF(t, w, ier);
    ighd[static_cast<std::size_t>(2 * k)] = w[0];
    ighd[static_cast<std::size_t>(2 * k + 1)] = w[1];
  }
  ighd[4] = level1;
  ighd[5] = level2;
  ighd[6] = ivcord;
  // Twelve characters fill the three parameter words at four characters each.
  const std::string p = fit(parm, 12);
  int nval = 0;
  ST_STOI(p, 12, nval, ighd.subspan(7, 3), iret);
}

// ignum is the 1-based place in the order made by GD_SRTL, not a column number. It can shift when
// a grid is added, as that causes the list to be sorted again.
void GD_GIDN(int iacss, int ignum, std::string& gdattm1, std::string& gdattm2, int& level1,
             int& level2, int& ivcord, std::string& parm, int& iret) {
  int igdfln = 0;
  GD_FCHK(iacss, igdfln, iret);
  if (iret != 0) return;
  GdFile& g = slot(igdfln);
  if (!g.listed) {
    int ier = 0;
    GD_SRTL(igdfln, ier);
  }
  if (ignum < 1 || ignum > g.ngrid) {
    iret = -12;
    return;
  }
  std::array<std::int32_t, GD_NKEYS> h{};
  h.fill(-9999);
  // The starting status stands for a header not found. The header is then all -9999, and any
  // failure of GD_HTOI on it reaches the caller as -9.
  int ier = -6;
  // A grid counted in the time list but not found by its time has no header.
  if (static_cast<std::size_t>(ignum) <= g.grids.size())
    DM_RCLH(g.idmfil, g.grids[static_cast<std::size_t>(ignum - 1)].col, h, ier);
  if (ier != 0) h.fill(-9999);
  GD_HTOI(h, gdattm1, gdattm2, level1, level2, ivcord, parm, ier);
  iret = ier != 0 ? -9 : 0;
}

void GD_NGRD(int iacss, int& numgrd, std::string& firstm, std::string& lasttm, int& iret) {
  numgrd = 0;
  int igdfln = 0;
  GD_FCHK(iacss, igdfln, iret);
  if (iret != 0) return;
  const GdFile& g = slot(igdfln);
  numgrd = g.ngrid;
  // The list is in ascending order, so its ends are the earliest and latest times. For a file
  // without grids the count is 0, the status 0, and both texts stay as passed.
  if (numgrd >= 1 && !g.times.empty()) {
    int ier = 0;
    if (firstm.size() != 20) firstm.assign(20, ' ');
    if (lasttm.size() != 20) lasttm.assign(20, ' ');
    TG_ITOC(g.times.front(), firstm, ier);
    TG_ITOC(g.times.back(), lasttm, ier);
  }
}

// ------------------------------------------------------ navigation, levels

void GR_RNAV(std::span<const float> rnvblk, std::string& proj, int& kx, int& ky, int& iret) {
  kx = ky = 0;
  iret = 0;
  if (rnvblk.size() < 6) {
    iret = -6;
    return;
  }
  std::int32_t w = 0;
  // The second word holds four characters, not a number, so its bits are copied; a numeric
  // conversion would change them.
  std::memcpy(&w, &rnvblk[1], 4);
  std::array<std::string, 1> c{std::string(4, ' ')};
  int ier = 0;
  ST_ITOC(std::span<const std::int32_t>(&w, 1), 1, c, ier);
  proj = c[0];
  // The grid size comes from words 5 and 6 and must be at least 3 each way. On -6 kx and ky may
  // still hold the values that were refused.
  if (!nint(rnvblk[4], kx) || !nint(rnvblk[5], ky) || kx < 3 || ky < 3) iret = -6;
}

void GR_RBAN(std::span<const float> anlblk, float& deltan, float& deltax, float& deltay,
             std::array<float, 4>& gbnds, std::array<float, 4>& ebnds, std::array<float, 4>& dbnds,
             std::array<int, 4>& iextnd, int& iret) {
  iret = 0;
  // Words are numbered from 1 as in the block layout, and a word beyond a short block reads as 0.
  auto at = [&](std::size_t word) { return word >= 1 && word <= anlblk.size() ? anlblk[word - 1] : 0.0f; };
  int itype = 0;
  if (anlblk.empty() || !nint(anlblk[0], itype) || (itype != 1 && itype != 2)) {
    iret = -10;
    return;
  }
  // Type 1 has its grid, extend and data areas at words 6, 10 and 14. Type 2 has them one word
  // later, at 7, 11 and 15, because words 3 to 6 hold the extension.
  const std::size_t g0 = itype == 1 ? 6 : 7;
  deltan = at(2);
  deltax = itype == 1 ? at(3) : -9999.0f;
  deltay = itype == 1 ? at(4) : -9999.0f;
  for (std::size_t k = 0; k < 4; ++k) {
    gbnds[k] = at(g0 + k);
    ebnds[k] = at(g0 + 4 + k);
    dbnds[k] = at(g0 + 8 + k);
  }
  if (itype == 2) {
    // The extension in grid points is stored ahead of the areas.
    for (std::size_t k = 0; k < 4; ++k)
      if (!nint(at(3 + k), iextnd[k])) iextnd[k] = 0;
  } else {
    // South, west, north, east: the extend area beyond the grid area in
    // latitude and longitude steps.
    const float step[4] = {deltay, deltax, deltay, deltax};
    // The differences are turned so that an extend area larger than the grid area is positive on
    // all four sides. With a west edge of -100 for the grid and -105 for the extend area, a step
    // of 2.5 gives 5 / 2.5 = 2 grid points. A step that is not positive gives 0.
    const float diff[4] = {gbnds[0] - ebnds[0], gbnds[1] - ebnds[1], ebnds[2] - gbnds[2],
                           ebnds[3] - gbnds[3]};
    for (std::size_t k = 0; k < 4; ++k)
      if (!(step[k] > 0.0f) || !nint(diff[k] / step[k], iextnd[k])) iextnd[k] = 0;
  }
}

// Reads one level or two joined by a colon: "1000:500" gives 1000 and 500, and "850" gives 850 and
// -1. The first level must be there, so ":500" is refused with -2. A bad second level also gives
// -2 but keeps the first. Text beyond 24 characters is not looked at.
void GR_LEVL(std::string_view glevel, int& level1, int& level2, int& iret) {
  iret = 0;
  level1 = -1;
  level2 = -1;
  std::string t(24, ' ');
  int ier = 0;
  ST_LCUC(fit(glevel, 24), t, ier);
  std::size_t n = t.size();
  while (n > 0 && (t[n - 1] == ' ' || t[n - 1] == '\t' || t[n - 1] == '\0')) --n;
  t.resize(n);
  const auto colon = t.find(':');
  const std::string first = colon == std::string::npos ? t : t.substr(0, colon);
  const std::string second = colon == std::string::npos ? std::string() : t.substr(colon + 1);
  int v = 0;
  ST_NUMB(first, v, ier);
  if (ier != 0 || first.find_first_not_of(' ') == std::string::npos) {
    level1 = -1;
    iret = -2;
    return;
  }
  level1 = v;
  if (second.find_first_not_of(' ') == std::string::npos) {
    level2 = -1;
    return;
  }
  ST_NUMB(second, v, ier);
  if (ier != 0) {
    level2 = -1;
    iret = -2;
    return;
  }
  level2 = v;
}

// Splits at the first colon and completes each half with TG_FULL from the file's first and last
// times. Without a colon gdtim2 stays blank. A failure in the first half gives -1, yet the second
// half is still worked out.
void GR_GTIM(std::string_view gdtime, std::string_view firstm, std::string_view lasttm,
             std::string& gdtim1, std::string& gdtim2, int& iret) {
  iret = 0;
  gdtim1.assign(20, ' ');
  gdtim2.assign(20, ' ');
  const auto colon = gdtime.find(':');
  int ier = 0;
  if (colon == std::string_view::npos) {
    TG_FULL(gdtime, firstm, lasttm, gdtim1, ier);
    if (ier != 0) iret = -1;
    return;
  }
  TG_FULL(gdtime.substr(0, colon), firstm, lasttm, gdtim1, ier);
  if (ier != 0) iret = -1;
  TG_FULL(gdtime.substr(colon + 1), firstm, lasttm, gdtim2, ier);
  if (ier != 0) iret = -1;
}

}  // namespace zv
