/*
 * Fills IGDSUS, the 100 integers that describe the user grid, from a grid file or by calculation
 * from the centre, distance and kind in CSTMAP. USERNAVSET chooses the road: it tries the pending
 * start-up file first and, when there is none or it is refused, has build_user_grid work from
 * CSTMAP. Degrees are floats in CSTMAP but whole thousandths in the description, the file and
 * CSTCTR, with grd_milli doing the conversion. Reading and writing hand their faults back as text,
 * an empty string meaning success.
 */
#include "shell/usernavset.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>

#include "common/cfgset.h"
#include "common/cstmap.h"
#include "common/customgrid.h"
#include "common/longitude.h"
#include "common/paths.h"
#include "common/recfile.h"
#include "common/runlog.h"
#include "common/text.h"
#include "kit/kit.h"
#include "plot/projections/usergrid.h"

namespace zv {

namespace {

// Copies exactly four characters and adds no terminator, so the code passed in must have at least
// four.
void set_cprjtyp(const char* code) { std::copy_n(code, 4, CSTMAP.CPRJTYP); }

// A zero distance gives a grid of zero increments: such a map takes 20
// degrees.  The distance is a size, so its sign goes.
void sane_distance() {
  if (CSTMAP.FLATDST == 0.0f) CSTMAP.FLATDST = 20.0f;
  CSTMAP.FLATDST = std::fabs(CSTMAP.FLATDST);
}

// Needs sane_distance to have run, since it stores the distance as it stands. It takes the
// longitude before the grid routines bring it into their own range.
void set_centre() {
  CSTCTR[0] = grd_milli(CSTMAP.FLATCNT);
  CSTCTR[1] = grd_milli(CSTMAP.FLONCNT);
  CSTCTR[2] = grd_milli(CSTMAP.FLATDST);
}

// The start-up load; false (nothing changed) when the file cannot be used.
bool load_startup() {
  std::string name(trim(CSTGRD.CSTGRDFIL.view()));
  std::string path = grd_path(name);
  // The file is read into locals, so a refused file leaves the shared blocks as they were.
  Gds g{};
  int ctr[3] = {0, 0, 0};
  std::string err = path.empty() ? "USERNAVSET: UNUSABLE GRID FILE NAME " + name
                                 : read_grd(path, g, ctr);
  if (!err.empty()) {
    logline("USERNAVSET: START-UP GRID FILE NOT USED: " + err);
    return false;
  }
  auto& us = GDSBLK.IGDSUS;
  us = g;
  switch (us[0]) {
    // Only this kind sets LCSTLTLN; the others rely on USERNAVSET having cleared it before the
    // load.
    case 0: set_cprjtyp("LTLN"); LCSTLTLN = true; break;
    case 3: set_cprjtyp("NLCC"); break;
    default: set_cprjtyp("NPST"); break;  // read_grd admits only 0, 3 and 5
  }
  CSTMAP.FLATCNT = ctr[0] * 0.001f;
  CSTMAP.FLONCNT = ctr[1] * 0.001f;
  CSTMAP.FLATDST = ctr[2] * 0.001f;
  // Copied as integers, because the float degrees do not always convert back: 32007 becomes about
  // 32.00699997, which grd_milli would cut to 32006.
  for (int k = 0; k < 3; ++k) CSTCTR[k] = ctr[k];
  CSTMAP.NXCST = us[1];
  CSTMAP.NYCST = us[2];
  CSTMAP.IGRIDSEL = us[0];
  CSTMAP.LCSTMAP = true;
  GDSBLK.IGDS = us;
  logline(gds_logtext(" START-UP NEW GRID DESCRIPTION SECTION =     ", GDSBLK.IGDS));
  return true;
}

}  // namespace

// The product is formed in double and then cut, not rounded: the float nearest 45.001 lies just
// below it and gives 45000. The test is written as a negation so that a NaN fails it too; NaN and
// values outside the int range give 0.
int grd_milli(float v) {
  double x = std::trunc(static_cast<double>(v) * 1000.0);
  if (!(x > std::numeric_limits<int>::min() && x < std::numeric_limits<int>::max())) return 0;
  return static_cast<int>(x);
}

// A blank name gives an empty path, which load_startup and write_grd each test for before going to
// the file.
std::string grd_path(std::string_view name) {
  std::string n(trim(name));
  if (n.empty()) return {};
  if (n[0] == '/') return n;
  return resolve("USER\\" + n);
}

std::string read_grd(const std::string& path, Gds& igds, int ctr[3]) {
  GrdRecords v{};
  const GrdFault e = read_grid_file(path, v);
  using K = GrdFault::Kind;
  // There is no default: a fault kind added without a case here would drop out of the switch and
  // its records would be stored as a good read.
  switch (e.kind) {
    case K::None: break;
    case K::Missing: return "GRID FILE NOT FOUND: " + path;
    case K::Unreadable: return "UNABLE TO OPEN GRID FILE " + path;
    case K::Short: return "GRID FILE " + path + " HAS " + std::to_string(e.line) + " OF 103 RECORDS";
    case K::NotText:
    case K::Empty:
    case K::NotANumber:
    case K::OutOfRange: return "GRID FILE " + path + " RECORD " + std::to_string(e.line) + " IS NOT AN INTEGER";
    case K::GridKind:
      return "GRID FILE " + path + " HAS GRID TYPE " + std::to_string(e.grid) + " (NOT 0, 3 OR 5)";
    case K::Size:
      return "GRID FILE " + path + " HAS " + std::to_string(e.nx) + " X " + std::to_string(e.ny) + " POINTS (2 TO " +
             std::to_string(GRD_MAX_SIDE) + " EACH)";
  }
  for (int k = 0; k < 100; ++k) igds[static_cast<std::size_t>(k)] = v[static_cast<std::size_t>(k)];
  for (int k = 0; k < 3; ++k) ctr[k] = v[static_cast<std::size_t>(100 + k)];
  return {};
}

std::string write_grd(const std::string& path, const Gds& igds, const int ctr[3]) {
  if (path.empty()) return "NO GRID FILE NAME";
  std::string text;
  char b[32];
  auto put = [&](int v) {
    std::snprintf(b, sizeof b, "%10d\n", v);
    text += b;
    // Eleven is ten columns and the newline. The format widens instead of cutting, so 2147483647
    // still fits but -1234567890 makes twelve characters and is refused.
    return std::string_view(b).size() == 11;
  };
  bool fits = true;
  // (in the form the guide gives and every reader of the file takes)
  for (int v : custom_grid_file_form(igds)) fits = put(v) && fits;
  // put stands before the test of fits, so a later good value cannot hide an earlier long one. The
  // text is dropped before the old file is touched.
  for (int k = 0; k < 3; ++k) fits = put(ctr[k]) && fits;
  if (!fits) return "GRID DESCRIPTION VALUE TOO LONG FOR " + path;
  // Written beside the old file, flushed to the disk and renamed over it.
  if (!kit::os::replace_file(path, text)) return "UNABLE TO WRITE " + path;
  return {};
}

void build_user_grid(int kind) {
  auto& us = GDSBLK.IGDSUS;
  // Cleared first, so that no element of the previous kind survives in one this kind does not set.
  // The values shared by the kinds follow, and the branches overwrite some of them.
  us.fill(0);
  sane_distance();
  us[5] = 8;
  us[9] = 0;
  us[10] = 64;
  us[19] = 255;
  us[1] = us[2] = USERGRID_SIZE;
  if (kind == 5) {
    set_cprjtyp("NPST");
    us[0] = 5;
    int nx = 0, ny = 0, lat1 = 0, lon1 = 0, dx = 0, iproj = 0;
    USERGRIDNPSTCALC(CSTMAP.FLATCNT, CSTMAP.FLONCNT, CSTMAP.FLATDST, nx, ny, lat1, lon1, dx,
                     iproj);
    CSTMAP.NXCST = nx;
    CSTMAP.NYCST = ny;
    us[1] = nx;
    us[2] = ny;
    // Orientation: the centre meridian, down the grid from the pole; a
    // southern map's centre meridian runs up from its pole, so its
    // description names the meridian half a turn round.
    us[6] = grd_milli(iproj == 128 ? static_cast<float>(lon_wrap180_open_west(CSTMAP.FLONCNT + 180.0)) : CSTMAP.FLONCNT);
    us[3] = lat1;
    us[4] = lon1;
    us[7] = us[8] = dx;
    us[9] = iproj;
  } else if (kind == 3) {
    set_cprjtyp("NLCC");
    us[0] = 3;
    // A cone tangent at the equator has no apex: such a map takes 40 degrees.
    if (CSTMAP.FLATTANCONE == 0.0f) {
      logline("USERNAVSET: TANGENT LATITUDE 0 REPLACED BY 40");
      // Written back to CSTMAP before the call, so that the calculation and elements 11 and 12
      // (then 40000) use the same latitude.
      CSTMAP.FLATTANCONE = 40.0f;
    }
    int lat1 = 0, lon1 = 0, dx = 0, iproj = 0;
    USERGRIDNLCCCALC(CSTMAP.FLATCNT, CSTMAP.FLONCNT, CSTMAP.FLATDST, CSTMAP.FLATTANCONE, lat1,
                     lon1, dx, iproj);
    us[6] = grd_milli(CSTMAP.FLONCNT);  // brought into 0..360 by the call
    us[11] = us[12] = grd_milli(CSTMAP.FLATTANCONE);
    us[3] = lat1;
    us[4] = lon1;
    us[7] = us[8] = dx;
    us[9] = iproj;
  } else if (kind == 0) {
    set_cprjtyp("LTLN");
    us[0] = 0;
    int nlat = 0, wlon = 0, slat = 0, elon = 0, dlat = 0, dlon = 0;
    USERGRIDLTLNCALC(CSTMAP.FLATCNT, CSTMAP.FLONCNT, CSTMAP.FLATDST, nlat, wlon, slat, elon, dlat,
                     dlon);
    us[3] = nlat;
    us[4] = wlon;
    // Elements 5, 9 and 10 here replace the shared values set at the top.
    us[5] = 128;
    us[6] = slat;
    us[7] = elon;
    us[8] = dlat;
    us[9] = dlon;
    us[10] = 0;
  }
}

std::string gds_logtext(std::string_view prefix, const Gds& g) {
  std::string s(prefix);
  for (int k : g) s += " " + std::to_string(k);
  return s;
}

void USERNAVSET() {
  if (g_trace) logline("USERNAVSET start");
  LCSTLTLN = false;
  CSTMAP.LCSTMAP = false;
  GDSBLK.IGDSUS.fill(0);
  bool loaded = false;
  if (CSTGRD.LCSTGRD && CSTGRD.LCSTPND) {
    loaded = load_startup();
    // Cleared whether or not the load worked, so a bad file is tried once and not again on each
    // call.
    CSTGRD.LCSTPND = false;
  }
  if (!loaded) {
    // The order matters: the distance is made usable, then the centre is recorded, and only then
    // does the build let the grid routines alter CSTMAP.
    sane_distance();
    CSTMAP.LCSTMAP = true;
    set_centre();
    build_user_grid(CSTMAP.IGRIDSEL);
    LCSTLTLN = CSTMAP.IGRIDSEL == 0;
  }
  if (g_trace) logline(std::string("USERNAVSET end ") + (CSTMAP.LCSTMAP ? "T" : "F"));
}

}  // namespace zv
