/*
 * Builds the program's listing of a GEMPAK grid file and logs what the file holds. GDINFO calls
 * gdinfo_listing, which closes earlier opens of the same name, makes the file the one the fetch
 * reads, opens it and checks its navigation before it looks at a grid. GR_LIST then works in two
 * passes: it collects the identities by grid number, then turns them into names, level codes and
 * hours and tests these against the request they lead to. The name and level tables here must
 * therefore agree with the code that builds requests, or grids drop out of the listing.
 */
#include "gempak/gdinfo.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/gdscheck.h"
#include "common/recfile.h"
#include "common/runlog.h"
#include "gempak/dgget.h"
#include "gempak/dmfile.h"
#include "gempak/gdfile.h"
#include "gempak/gdsnav.h"
#include "gempak/lvutil.h"
#include "gempak/tiutil.h"

namespace zv {

namespace {

// The values are passed as doubles, so the format may hold floating conversions only, even for
// whole numbers such as the grid size. Unused trailing arguments are ignored, and text beyond 159
// characters is cut.
std::string fmt(const char* f, double a, double b = 0, double c = 0, double d = 0) {
  char buf[160];
  std::snprintf(buf, sizeof buf, f, a, b, c, d);
  return buf;
}

// Forecast type (0 A, 1 F, 2 G, 3 I), hours and minutes of a grid time.
struct Forecast {
  // Type -1 stands for a negative third time word, which has no forecast part.
  int type = -1, hours = 0, minutes = 0;
};
// The third word is type x 100,000 + hours x 100 + minutes: 102430 gives type 1, 24 hours, 30
// minutes.
Forecast forecast_of(const GridTime3& t) {
  Forecast f;
  if (t[2] < 0) return f;
  f.type = t[2] / 100000;
  f.hours = (t[2] % 100000) / 100;
  f.minutes = t[2] % 100;
  return f;
}

// The grid times compare as the fetch matches them: an analysis or guess
// without forecast hours is the same as F000.
bool same_time(std::string_view a, std::string_view b) {
  // A text that cannot be converted equals nothing, not even the same text.
  GridTime3 ta{}, tb{};
  int ea = 0, eb = 0;
  TG_CTOI(a, ta, ea);
  TG_CTOI(b, tb, eb);
  if (ea != 0 || eb != 0) return false;
  // Only the third word changes: 0 and 200000 become 100000, while 200600 keeps its six hours and
  // stays different from F006.
  auto norm = [](GridTime3& t) {
    const Forecast f = forecast_of(t);
    if (f.type != 1 && f.hours == 0 && f.minutes == 0) t[2] = 100000;
  };
  norm(ta);
  norm(tb);
  return ta == tb;
}

bool blank(std::string_view s) { return s.find_first_not_of(" \t") == std::string_view::npos; }

// The number is kept with the identity because grids without a valid time are skipped, so the
// position in the list need not be the grid number.
struct GridId {
  int n = 0;
  std::string t1, t2, parm;
  int l1 = 0, l2 = 0, ivc = 0;
};

}  // namespace

// The renames compare the whole padded name, so a longer name that merely starts with TMPK passes
// through unchanged.
std::string gem_list_name(std::string_view parm) {
  const std::string p = pad(parm, 12);
  static const struct {
    const char* from;
    const char* to;
  } renames[] = {{"UREL", "UGRD"}, {"VREL", "VGRD"}, {"TMPK", "TEMP"}, {"DWPK", "DWPT"}, {"DPDK", "DPDP"}};
  for (const auto& r : renames)
    if (p == pad(r.from, 12)) return pad(r.to, 12);
  // Here the first four characters decide, so an accumulation period after ACPC is dropped: ACPC06
  // becomes TPCP.
  if (p.compare(0, 4, "ACPC") == 0) return pad("TPCP", 12);
  return p;
}

// The code is written only on a true return; on false the caller's value is as it was.
bool gem_level_code(std::string_view vcoord, int l1, int l2, Name4& code) {
  const std::string vc = pad(vcoord, 4);
  // A code must have exactly four characters. This is what refuses numbers too wide for the field,
  // so the branches below need no range checks.
  auto put = [&](const std::string& c) {
    if (c.size() != 4) return false;
    code = c;
    return true;
  };
  if (vc == "PRES") {
    char b[16];
    // 850 gives " 850" and 1000 gives "1000"; 10000 makes five characters and is refused by put.
    // The second level is not looked at.
    std::snprintf(b, sizeof b, "%4d", l1);
    return put(b);
  }
  if (vc == "HGHT") {
    static const struct {
      int l;
      const char* c;
    } h[] = {{3658, "H036"}, {2743, "H027"}, {1829, "H018"}, {100, "100M"}, {80, " 80M"}, {10, " 10M"}, {2, "  2M"}};
    for (const auto& r : h)
      if (l1 == r.l) return put(r.c);
    return false;
  }
  if (vc == "TROP") return put("TROP");
  if (vc == "FRZH") return put("0DEG");
  if (vc == "NONE") return put("0000");
  if (vc == "PDLY") {
    // Both bounds must match in this order: 180 and 0 give B090, 0 and 180 give no code.
    static const struct {
      int a, b;
      const char* c;
    } p[] = {{180, 150, "B165"}, {180, 0, "B090"}, {150, 120, "B135"}, {120, 90, "B105"},
             {90, 60, "B075"},   {60, 30, "B045"}, {30, 0, "B015"}};
    for (const auto& r : p)
      if (l1 == r.a && l2 == r.b) return put(r.c);
    return false;
  }
  if (vc == "SGMA") {
    if (l1 == 9950) return put("S995");
    static const struct {
      int a, b;
      const char* c;
    } s[] = {{7200, 9400, "S830"}, {4400, 10000, "S720"}, {4400, 7200, "S580"}, {3300, 10000, "S665"}};
    for (const auto& r : s)
      if (l1 == r.a && l2 == r.b) return put(r.c);
    return false;
  }
  if (vc == "POTV") {
    // A level of 100 or more is divided by 100, dropping the remainder: 2000 becomes 20 and gives
    // "P+20", 150 becomes 1 and gives "P+01". Zero takes the minus sign.
    const int v = l1 < 100 ? std::abs(l1) : std::abs(l1 / 100);
    std::string c = l1 <= 0 ? "P-" : "P+";
    c += v < 6 ? "0" + std::to_string(v) : std::to_string(v);
    return put(c);
  }
  return false;
}

// When the coordinate or the level text is refused, nlev stays 0, rlevel stays empty and levtyp is
// not set, so the caller must look at nlev as well as iret.
void GDU_GLEV(std::string_view glevel, int nexp, std::string_view gvcord, int& nlev,
              std::vector<std::array<int, 2>>& rlevel, int& levtyp, std::string& vcord, int& ivcord, int& iret) {
  iret = 0;
  nlev = 0;
  rlevel.clear();
  const std::string lv(rtrim(ltrim(glevel))), vc(rtrim(ltrim(gvcord)));
  auto upper = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
  };
  if (upper(vc) == "ALL") {
    vcord = "ALL";
    ivcord = -2;
  } else {
    std::string vparm;
    LV_CORD(vc, vparm, ivcord, iret);
    if (iret != 0) return;
    vcord = vparm;
  }
  if (upper(lv) == "ALL") {
    levtyp = 3;
    nlev = 1;
    rlevel.push_back({-1, -1});
    return;
  }
  int l1 = 0, l2 = 0;
  GR_LEVL(lv, l1, l2, iret);
  // With no room for a level (nexp below 1) the result is an empty list with status 0.
  if (iret != 0 || nexp < 1) return;
  // A second level of -1 means a single level, type 1; anything else is a layer, type 2.
  levtyp = l2 == -1 ? 1 : 2;
  nlev = 1;
  rlevel.push_back({l1, l2});
}

void GR_LIST(int iacss, int& ignum, std::vector<GemField>& fields, int& iyr, int& imo, int& ida, int& ihr,
             int& iret) {
  iret = 0;
  fields.assign(1, GemField{});
  std::vector<GridId> ids;
  int n = std::max(1, ignum);
  // The number of grids is not asked for beforehand: the loop runs until GD_GIDN answers -12. For
  // a file of three grids it ends at n = 4, and that is the number ignum returns.
  for (;; ++n) {
    GridId g;
    g.n = n;
    int ier = 0;
    GD_GIDN(iacss, n, g.t1, g.t2, g.l1, g.l2, g.ivc, g.parm, ier);
    if (ier == -9) {
      logline("GR_LIST: GRID " + std::to_string(n) + " HAS NO VALID TIME, SKIPPED");
      continue;
    }
    if (ier == -12) break;
    // Another error stops the reading, but the grids collected so far still go through the second
    // pass; iret tells the caller that the list is cut short.
    if (ier != 0) {
      iret = ier;
      break;
    }
    ids.push_back(std::move(g));
  }
  ignum = n;
  logline("  NUM       TIME1              TIME2           LEVL1 LEVL2  VCORD PARM");

  // The run time of the file: the first grid's date and hour.
  bool have_run = false;
  int run[4] = {0, 0, 0, 0};
  std::string firstm(20, ' '), lasttm(20, ' ');
  int ngrd = 0, ier = 0;
  // The first and last times of the file are needed below, where gem_request_id works out the time
  // of a request.
  GD_NGRD(iacss, ngrd, firstm, lasttm, ier);

  for (const GridId& g : ids) {
    std::string vcoord(4, ' ');
    LV_CCRD(g.ivc, vcoord, ier);
    {
      char line[160];
      // The text made by to_string lives until the end of this statement, so its c_str() is valid
      // during the call; moved into a separate pointer it would dangle.
      std::snprintf(line, sizeof line, "%5d     %-20.20s%-20.20s%5d %5s  %-4.4s %-12.12s", g.n, g.t1.c_str(),
                    g.t2.c_str(), g.l1, g.l2 == -1 ? "" : std::to_string(g.l2).c_str(), vcoord.c_str(),
                    g.parm.c_str());
      logline(line);
    }
    GridTime3 t{};
    TG_CTOI(g.t1, t, ier);
    if (ier != 0) {
      logline("GR_LIST: GRID " + std::to_string(g.n) + " LEFT OUT, ITS TIME CANNOT BE READ");
      continue;
    }
    // 930314 and 1200 give 93, 3, 14 and hour 12; the minutes of the run are dropped.
    const int yy = t[0] / 10000, mm = t[0] / 100 % 100, dd = t[0] % 100, hh = t[1] / 100;
    // The run is fixed by the first grid whose time converts, even when that grid is itself left
    // out further down.
    if (!have_run) {
      have_run = true;
      run[0] = yy;
      run[1] = mm;
      run[2] = dd;
      run[3] = hh;
    }
    const Forecast f = forecast_of(t);
    // Types other than F are requested as hour 0; the time comparison below then decides whether
    // they stay.
    const int hour = f.type == 1 ? f.hours : 0;
    const std::string name = gem_list_name(g.parm);
    Name4 code;
    auto left_out = [&](const std::string& why) {
      logline("GR_LIST: GRID " + std::to_string(g.n) + " " + std::string(rtrim(g.parm)) + " LEFT OUT, " + why);
    };
    if (!gem_level_code(vcoord, g.l1, g.l2, code)) {
      left_out("NO LEVEL CODE FOR " + vcoord + " " + std::to_string(g.l1) + " " + std::to_string(g.l2));
      continue;
    }
    // The request the fetch would make for this entry must name this grid.
    const Name4 asked = code == "0000" ? Name4(" SFC") : code;
    GemRequest rq = gem_request(std::string_view(name).substr(0, 8), asked, hour, run[0], run[1], run[2], run[3]);
    GemGridId id;
    // When the request itself fails, id is not filled. The chain below tests st first for that
    // reason, and its first match is the reason logged.
    const int st = rq.status != 0 ? rq.status : gem_request_id(rq, firstm, lasttm, id);
    std::string why;
    if (st != 0) why = "THE FETCH CANNOT REQUEST IT (" + std::to_string(st) + ")";
    else if (!blank(g.t2)) why = "IT HAS A SECOND GRID TIME";
    else if (!same_time(id.time1, g.t1)) why = "ITS TIME IS NOT OF THE FILE'S RUN";
    else if (id.level1 != g.l1 || id.level2 != g.l2 || id.ivcord != g.ivc) why = "ITS LEVELS CANNOT BE REQUESTED";
    else if (pad(id.parm, 12) != pad(g.parm, 12)) why = "ITS NAME CANNOT BE REQUESTED";
    if (!why.empty()) {
      left_out(why);
      continue;
    }
    GemField e;
    e.name = std::string_view(name).substr(0, 8);
    e.level = code;
    // The hours come from three digits, at most 999, so the cast loses nothing.
    e.hour = static_cast<std::int16_t>(hour);
    fields.push_back(e);
  }
  // These are four zeros when no grid had a readable time.
  iyr = run[0];
  imo = run[1];
  ida = run[2];
  ihr = run[3];
}

// A navigation or analysis block that cannot be read changes only the log text; iret stays 0.
void GDIGEN(std::string_view filnam, std::span<const float> anlblk, std::span<const float> rnvblk, int numgrd,
            int maxgrd, int& iret) {
  iret = 0;
  logline(" GRID FILE: " + std::string(rtrim(filnam)));
  std::string proj;
  int kx = 0, ky = 0, ier = 0;
  GR_RNAV(rnvblk, proj, kx, ky, ier);
  logline("GRID PROJECTION = " + proj);
  const int navtyp = rnvblk.empty() ? 0 : static_cast<int>(std::lround(rnvblk[0]));
  // Takes word numbers counted from 1 and gives 0 for a word past the end, so a short block can be
  // printed too.
  auto w = [&](std::size_t k) { return k >= 1 && k <= rnvblk.size() ? rnvblk[k - 1] : 0.0f; };
  if (navtyp >= 1 && navtyp <= 3) {
    logline(" GRID NAVIGATION: ");
    logline("     PROJECTION:          " + proj);
    if (navtyp == 2) logline(fmt("     ANGLES:            %10.1f%10.1f%10.1f", w(11), w(12), w(13)));
    logline(fmt("     GRID SIZE:         %6.0f%6.0f", std::round(w(5)), std::round(w(6))));
    logline(fmt("     LL CORNER:         %10.2f%10.2f", w(7), w(8)));
    logline(fmt("     UR CORNER:         %10.2f%10.2f", w(9), w(10)));
  } else {
    logline(" UNKNOWN GRID NAVIGATION ");
  }
  float deltan = 0, deltax = 0, deltay = 0;
  std::array<float, 4> gb{}, eb{}, db{};
  std::array<int, 4> ie{};
  GR_RBAN(anlblk, deltan, deltax, deltay, gb, eb, db, ie, ier);
  if (ier == 0) {
    logline(" GRID ANALYSIS BLOCK: ");
    logline("     ANALYSIS TYPE:        BARNES");
    logline(fmt("     DELTAN:            %8.3f", deltan));
    logline(fmt("     DELTAX:            %8.3f", deltax));
    logline(fmt("     DELTAY:            %8.3f", deltay));
    logline(fmt("     GRID AREA:         %8.2f%8.2f%8.2f%8.2f", gb[0], gb[1], gb[2], gb[3]));
    logline(fmt("     EXTEND AREA:       %8.2f%8.2f%8.2f%8.2f", eb[0], eb[1], eb[2], eb[3]));
    logline(fmt("     DATA AREA:         %8.2f%8.2f%8.2f%8.2f", db[0], db[1], db[2], db[3]));
  } else {
    logline(" UNKNOWN ANALYSIS TYPE ");
  }
  logline(" Number of grids in file: " + std::to_string(numgrd));
  logline(" Maximum number of grids in file: " + std::to_string(maxgrd));
}

namespace {

int gdinfo_listing(std::string_view path, GemInventory& inv);

}  // namespace

// The status returned is that of the refused file; the outcome of putting the earlier file back is
// not reported.
int GDINFO(std::string_view path, GemInventory& inv) {
  // The fetch reads the file of the request table: a file refused here
  // leaves the table on the file open before, which stays readable.
  const std::string before = dg_file_list();
  const int st = gdinfo_listing(path, inv);
  if (st != 0 && !before.empty()) {
    int ier = 0;
    DG_NFIL(before, "", ier);
  }
  return st;
}

namespace {

// Failing returns set inv.reason first. The order of the checks matters: kx and ky are bounded
// before they reach the projection conversion and the grid list.
int gdinfo_listing(std::string_view path, GemInventory& inv) {
  inv = GemInventory{};
  int nlev = 0, levtyp = 0, ivcord = 0, ier = 0;
  std::vector<std::array<int, 2>> rlevel;
  std::string vcord;
  GDU_GLEV("ALL", 500, "ALL", nlev, rlevel, levtyp, vcord, ivcord, ier);
  const std::string file(rtrim(path));
  // A file of this name opened before may have been rewritten since: the
  // listing always reads it afresh.
  for (int k = 1; k <= DM_MAXFIL; ++k) {
    const GdFile* g = gd_file(k);
    // Closed slots have access number 0 and are passed over. The path is cut to 100 characters
    // before it is compared with the slot's name.
    if (g != nullptr && g->iacss > 0 && rtrim(g->name) == rtrim(std::string_view(file).substr(0, std::min<std::size_t>(file.size(), 100)))) {
      int cer = 0;
      GD_CLOS(g->iacss, cer);
    }
  }
  DG_NFIL(file, "", ier);
  if (ier != 0) {
    inv.reason = "NOT A GEMPAK GRID FILE";
    return -2;
  }
  int iacss = 0, maxgrd = 0;
  std::array<float, GD_MXANL> anl{};
  std::array<float, GD_MXNAV> nav{};
  GD_OPEN(file, false, GD_MXANL, GD_MXNAV, iacss, anl, nav, maxgrd, ier);
  if (ier != 0) {
    inv.reason = "NOT A GEMPAK GRID FILE";
    return -2;
  }
  std::string proj;
  int kx = 0, ky = 0;
  GR_RNAV(nav, proj, kx, ky, ier);
  if (ier != 0) {
    inv.reason = "GRID NAVIGATION CANNOT BE READ";
    return -6;
  }
  // Corners (words 7 to 10) and projection angles (11 to 13) must be
  // numbers on the earth: NaN, infinity or absurd values would be drawn as
  // a grid somewhere else.
  {
    const std::string p3 = proj.substr(0, 3);
    const bool cone = p3 == "STR" || p3 == "LCC";
    for (std::size_t w = 7; w <= 13; ++w) {
      const double v = nav[w - 1];
      // Words 7 and 9 are latitudes for every projection; on STR and LCC words 11 and 13 are held
      // to 90 as well, and word 12 to 360.
      const bool lat = w == 7 || w == 9 || (cone && (w == 11 || w == 13));
      // The finite test is needed beside the range test because a comparison with NaN is false and
      // would let it through.
      if (!std::isfinite(v) || std::fabs(v) > (lat ? 90.0 : 360.0)) {
        inv.reason = "GRID NAVIGATION CANNOT BE READ - NAVIGATION WORD " + std::to_string(w) +
                     (std::isfinite(v) ? (lat ? " NOT A LATITUDE" : " NOT AN ANGLE FROM -360 TO 360")
                                       : " NOT A NUMBER");
        return -6;
      }
    }
  }
  // Every grid the program takes from the file is allocated from kx and ky:
  // they must stay within the stated limit and within what the file can
  // hold (a packed grid record stores at least one bit per point).
  const std::int64_t points = static_cast<std::int64_t>(kx) * ky;
  const std::int64_t bytes = file_size(file);
  if (points > GEM_MAX_POINTS) {
    inv.reason = "GRID OF " + std::to_string(kx) + " X " + std::to_string(ky) + " POINTS EXCEEDS THE LIMIT OF " +
                 std::to_string(GEM_MAX_POINTS) + " POINTS";
    return -36;
  }
  // A file of 1,000 bytes can hold at most 8,000 points. A negative size, meaning none was
  // obtained, is refused too.
  if (bytes < 0 || points > bytes * 8) {
    inv.reason = "GRID OF " + std::to_string(kx) + " X " + std::to_string(ky) + " POINTS DOES NOT FIT A FILE OF " +
                 std::to_string(bytes) + " BYTES";
    return -6;
  }
  const std::string p3 = proj.substr(0, 3);
  int gst = 0;
  // The first three letters choose the conversion, and each one fills inv.gds from the same
  // navigation words.
  if (p3 == "CED") GDS_LTLN(nav, inv.gds, gst);
  else if (p3 == "MER") GDS_MERC(nav, inv.gds, gst);
  else if (p3 == "STR") GDS_PSTR(nav, inv.gds, gst);
  else if (p3 == "LCC") GDS_LAMB(nav, inv.gds, gst);
  else {
    inv.reason = "MAP PROJECTION " + std::string(rtrim(proj)) + " NOT SUPPORTED (CED, MER, STR, LCC ONLY)";
    return -35;
  }
  // The description must give back the kx and ky that were checked above, since those carry the
  // size limits.
  if (gst != 0 || inv.gds[1] != kx || inv.gds[2] != ky) {
    inv.reason = "GRID NAVIGATION CANNOT BE READ";
    return -6;
  }
  if (const std::string bad = gds_navigation_problem(inv.gds); !bad.empty()) {
    inv.reason = "GRID NAVIGATION CANNOT BE READ - " + bad;
    return -6;
  }
  int numgrd = 0;
  std::string firstm(20, ' '), lasttm(20, ' ');
  GD_NGRD(iacss, numgrd, firstm, lasttm, ier);
  GDIGEN(file, anl, nav, numgrd, maxgrd, ier);
  int ignum = 1;
  GR_LIST(iacss, ignum, inv.fields, inv.yr, inv.mo, inv.da, inv.hr, ier);
  if (ier != 0) {
    inv.reason = "THE GRID LIST CANNOT BE READ";
    return ier;
  }
  // Entry 0 is the header entry, so a size of 1 means that no grid was kept.
  if (inv.fields.size() <= 1) {
    inv.reason = "NO GRIDS THE PROGRAM CAN READ";
    return -12;
  }
  return 0;
}

}  // namespace

void gempak_install_hooks() {
  g_data_hooks.gdinfo = [](std::string_view path, GemInventory& inv) { return GDINFO(path, inv); };
  // GETITGEMPK reports through its last argument, while the hook wants the status as its return
  // value.
  g_data_hooks.getitgempk = [](std::string_view name, float* buf, int nx, int ny, const Name4& level,
                               std::int16_t hour) {
    int st = 0;
    GETITGEMPK(name, buf, nx, ny, level, hour, st);
    return st;
  };
}

}  // namespace zv
