// Map window set-up (SETQCN, STQCN1), sub-area and thinning (SUBSET) and the
// contour-interval prompt (SETQCV).
#include "plot/map/mapwin.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/frame.h"
#include "common/cmdstate.h"
#include "common/cntset.h"
#include "common/conint.h"
#include "common/cstmap.h"
#include "common/ffmt.h"
#include "common/gridhdr.h"
#include "common/gridnav.h"
#include "common/gridnavvalue.h"
#include "common/hooks_map.h"
#include "common/mapctr.h"
#include "common/mapwin.h"
#include "common/navflags.h"
#include "common/paths.h"
#include "common/runlog.h"
#include "common/scrprm.h"
#include "common/sectdef.h"
#include "kit/kit.h"
#include "plot/map/mapdraw.h"
#include "plot/map/mapnav.h"
#include "plot/projections/geodesy.h"

namespace zv {

namespace {

using mapnav::g;

float g_acc[3] = {0, 0, 0};  // accepted centre

bool rounds_to(float v, int want) {
  if (!(std::fabs(v) < 1.0e9f)) return false;
  return std::round(static_cast<double>(v)) == want;
}

bool plan_view() { return SECTDEF.ICRSST == 1 && SECTDEF.ITIMST == 1; }

void adjlon(float& lon) {
  float o = lon;
  ADJLON(lon, o);
  lon = o;
}

void grid_centre(float& lat, float& lon) {
  if (CSTMAP.LCSTMAP) {
    lat = CSTCTR[0] * 0.001f;
    lon = -CSTCTR[1] * 0.001f;
    return;
  }
  const MapNav n = map_nav();
  mapnav::from_map((n.idx1 + n.idx2) * 0.5f - mapnav::pole_i(),
                   (n.idy1 + n.idy2) * 0.5f - mapnav::pole_j(), lat, lon);
}

// Whole part toward zero, kept inside the 16-bit window fields.
std::int16_t trunc16(double v) {
  if (!(std::fabs(v) < 32767.0)) return v < 0 ? -32767 : 32767;
  return static_cast<std::int16_t>(std::trunc(v));
}

// Whole part toward zero of a value that may be huge or not a number.
long long trunc_ll(double v) {
  if (!(std::fabs(v) < 1.0e15)) return 0;
  return static_cast<long long>(std::trunc(v));
}

bool inside_grid(float lat, float lon) {
  float x, y;
  mapnav::to_grid(lat, lon, x, y);
  const MapNav n = map_nav();
  // A grid whose columns go round the earth has every longitude, and its
  // first and last rows (the poles of a global grid) are on it.
  if (mapnav::columns_per_turn() > 0.0f)
    return std::isfinite(x) && y >= static_cast<float>(n.idy1) - 0.01f && y <= static_cast<float>(n.idy2) + 0.01f;
  return x > n.idx1 && x < n.idx2 && y > n.idy1 && y < n.idy2;
}

using mapnav::column_in_turn;

// The centre column of a window hw columns each side of it: on a grid whose
// columns go round the earth, in the grid's own turn, or a turn later when
// the window would begin before the first column: it then runs on past
// the last column into the first ones, as the earth does.  A window at
// least a turn wide (the whole-grid extent of a polar cap kept in
// INITMAP.CRD, read for a global grid) shows each column once: it is
// centred on the turn's middle column, so that no column is cut away at
// the grid's seam.
float window_centre_column(float x, float hw) {
  x = column_in_turn(x);
  const int turn = mapnav::turn_columns();
  if (turn > 0 && std::isfinite(x) && 2.0f * hw >= static_cast<float>(turn))
    return static_cast<float>(map_nav().idx1) - 0.5f + 0.5f * static_cast<float>(turn);
  if (turn > 0 && std::isfinite(x) && x - hw < static_cast<float>(map_nav().idx1) - 0.5f && 2.0f * hw < static_cast<float>(turn))
    x += static_cast<float>(turn);
  return x;
}

void read_initmap(float c[3]) {
  c[0] = c[1] = c[2] = 0;
  std::ifstream f(resolve("INITMAP.CRD"));
  if (!f) return;
  kit::str::skip_bom(f);
  std::string line;
  std::getline(f, line);
  // free format: three reals separated by blanks or commas (what follows
  // them does not matter)
  if (!line.empty() && line.back() == '\r') line.pop_back();
  std::vector<double> v;
  if (ffmt::read_list(line, v) < 3) return;
  float lat = static_cast<float>(v[0]), lon = static_cast<float>(v[1]), ext = static_cast<float>(v[2]);
  if (lon < -180.0f) lon += 360.0f;
  if (!inside_grid(lat, lon)) {
    grid_centre(c[0], c[1]);
    c[2] = 0;
  } else {
    c[0] = lat;
    c[1] = lon;
    c[2] = ext;
  }
}

void write_initmap() {
  char b[96];
  // Nine significant digits: a single-precision value read back is the
  // same value, so the next plan view starts from exactly this window.
  std::snprintf(b, sizeof b, " %.9g %.9g %.9g\n", MAPCTR.FLAT, MAPCTR.FLON, MAPCTR.BLOWUP);
  // Through a temporary file renamed over the old one: a program killed
  // while it is written leaves the last area saved, never an empty file
  // that would send every later run to another area.
  // The same area as saved already leaves the file as it is.
  const std::string path = resolve("INITMAP.CRD");
  if (!kit::os::replace_file_if_changed(path, b)) logline("MAP AREA NOT SAVED: " + path);
}

// Degree text of the prompt: last k characters of RL2DEG's text and its letter.
std::string prompt_deg(float v, std::int16_t kind, std::size_t k) {
  std::string t;
  char letter = ' ';
  RL2DEG(v, kind, 1, t, letter);
  if (t.size() > k) t = t.substr(t.size() - k);
  return " " + t + letter;
}

// Step P; false: the answer could not be used (nothing more is done).
bool prompt_centre(float c[3]) {
  float glat = 0, glon = 0;
  grid_centre(glat, glon);
  std::string t = "MAP=" + prompt_deg(MAPCTR.FLAT, 5, 2) + prompt_deg(MAPCTR.FLON, 6, 3);
  char e[16];
  const double ex = std::isfinite(MAPCTR.BLOWUP) ? std::trunc(static_cast<double>(MAPCTR.BLOWUP)) : 0.0;
  std::snprintf(e, sizeof e, "%4d", static_cast<int>(std::clamp(ex, -999.0, 9999.0)));
  t += e;
  t = std::string(rtrim(t)) + " (GRID CTR=" + prompt_deg(glat, 5, 2) + prompt_deg(glon, 6, 3) +
      ")--CTR LT/LN/N-S DIST: ";
  if (t.size() > 90) t.resize(90);
  g_map_hooks.wtqdxln(0, t);
  std::string answer;
  int st = 0;
  g_map_hooks.getcommand(answer, st);
  if (st != 0) return false;
  if (answer.size() > 80) answer.resize(80);
  g_map_hooks.blqdxln(0);
  std::vector<float> v(3, 99999.0f);
  char flag = '1';
  IN2RL(answer, 3, v, flag);
  if (v[2] > 99998.0f || flag != '0') return false;
  c[0] = v[0];
  c[1] = v[1];
  c[2] = v[2];
  return true;
}

}  // namespace

const float* accepted_centre() { return g_acc; }

bool centre_on_grid(float lat, float lon) {
  if (CSTMAP.LCSTMAP) return true;
  adjlon(lon);
  return inside_grid(lat, lon);
}

// Only the tests call it: test reset: the tests start from the map window a new process has with it.
void reset_map_window() {
  g_acc[0] = g_acc[1] = g_acc[2] = 0;
  MAPCTR = {};
  SUBAUX = {};
  IPLTWIN = {};
  DSPSETM = {};
  MAPWINX = {};
}

int point_budget(int w, int h, bool full_grid) {
  long long r = static_cast<long long>(w / 2) * (h / 2);
  if (!full_grid) r = std::min<long long>(r, 5000);
  return static_cast<int>(std::clamp<long long>(r, 0, 2000000000));
}

void SETQCN(float flat, float flon, float blowup, int& /*status*/) {
  if (g_trace) logline("setqcn start");
  if (!LRUNSTA1) g_map_hooks.clrscrn();
  STQCN1(flat, flon, blowup);
  g_map_hooks.clrscrn();
  SUBSET();
  if (g_trace) logline("setqcn end");
}

void STQCN1(float flat, float flon, float blowup) {
  auto& n = GRIDNAV;
  if (g_trace)
    logline("stqcn1 start " + g(flat) + g(flon) + g(blowup) + (CSTMAP.LCSTMAP ? " T" : " F"));
  // A: preparation
  CONINT.VMN = -9.0e31f;
  CONINT.VMX = 9.0e31f;
  float a = flat, b = flon, e = blowup;
  if (CSTMAP.LCSTMAP) {
    a = CSTCTR[0] * 0.001f;
    b = -CSTCTR[1] * 0.001f;
    e = CSTCTR[2] * 0.001f;
    n.IDX1 = 1;
    n.IDX2 = n.NXGRD = CSTMAP.NXCST;
    n.IDY1 = 1;
    n.IDY2 = n.NYGRD = CSTMAP.NYCST;
  }
  const bool keep = rounds_to(a, 990) && rounds_to(b, 990) && rounds_to(e, 990);
  float c[3] = {a, b, e};
  enum Step { kC, kD, kR } step;
  if (keep) {
    c[0] = g_acc[0];
    c[1] = g_acc[1];
    c[2] = g_acc[2];
    step = kD;
  } else if (rounds_to(a, 999)) {
    step = kR;
  } else {
    step = kC;
  }
  for (int guard = 0; step != kD; ++guard) {
    if (guard > 8) return;  // a file and a prompt that keep sending each other back
    if (step == kR) {
      read_initmap(c);
      step = kC;
      continue;
    }
    // C: check
    if (std::fabs(c[2]) > 1.0e-20f) adjlon(c[1]);
    frame_new_picture();
    logline("SETQCN - FLAT,FLON,BLOWUP" + g(c[0]) + g(c[1]) + g(c[2]));
    g_map_hooks.blqdxln(0);
    if (std::fabs(c[0]) <= 90.0001f || std::fabs(c[2]) < 0.001f) {
      DSPSETM.INIT = 1;
      std::copy(c, c + 3, g_acc);
      step = kD;
      continue;
    }
    // P: prompt
    if (!prompt_centre(c)) return;
    if (std::fabs(c[0]) > 90.001f) {
      step = kR;
      continue;
    }
    DSPSETM.INIT = 1;
    std::copy(c, c + 3, g_acc);
    step = kD;
  }

  // D: window
  std::copy(g_acc, g_acc + 3, c);
  if (keep) std::copy(g_acc, g_acc + 3, c);
  float lat = c[0], lon = c[1], ext = c[2];
  if (std::fabs(ext) > 1.0e-20f) adjlon(lon);
  // A centre off the grid (a negative row or column included) gives the
  // whole grid: the same test as INITMAP.CRD's reader, so the window the
  // fetch is given and the one the first display reads back are one.
  if (!inside_grid(lat, lon) || CSTMAP.LCSTMAP) {
    ext = 0;
    g_acc[0] = g_acc[1] = g_acc[2] = 0;
  }
  if (std::fabs(ext) < 0.001f) grid_centre(lat, lon);
  if (std::fabs(ext) > 1.0e-20f) adjlon(lon);
  float xi, yj;
  mapnav::to_grid(lat, lon, xi, yj);
  xi = column_in_turn(xi);
  logline("FLAT,FLON,BLOWUP,YJ,XI" + g(lat) + g(lon) + g(ext) + g(yj) + g(xi));
  if (ext <= 0.01f) ext = mapnav::whole_grid_extent(lat);
  const mapnav::MapFrame fr = mapnav::map_frame(lat, ext);
  const float hw = fr.half_width;
  xi = window_centre_column(xi, hw);
  // the map's places (its outlines) in the window's turn of columns
  mapnav::set_window_turn(xi);
  const float ys = fr.y_bottom, yn = fr.y_top, y0 = fr.y_centre;
  SUBWIN.XLLFT = xi - hw;
  SUBWIN.XURHT = xi + hw;
  SUBWIN.YLLFT = yj + ys - y0;
  SUBWIN.YURHT = yj + yn - y0;
  logline("STQCN1 - XLLFT,YLLFT,XURHT,YURHT " + g(SUBWIN.XLLFT) + g(SUBWIN.YLLFT) +
          g(SUBWIN.XURHT) + g(SUBWIN.YURHT));
  DSPSET.IXWST = trunc16(SUBWIN.XLLFT);
  DSPSET.IXEST = trunc16(SUBWIN.XURHT + 0.99999);
  DSPSET.IYSTH = trunc16(SUBWIN.YLLFT);
  DSPSET.IYNTH = trunc16(SUBWIN.YURHT + 0.99999);
  logline("IXWST,IXEST,IYSTH,IYNTH" + g(DSPSET.IXWST) + g(DSPSET.IXEST) + g(DSPSET.IYSTH) +
          g(DSPSET.IYNTH));
  MAPCTR = {lat, lon, ext};
  SUBAUX.IXWST = DSPSET.IXWST;
  SUBAUX.IXEST = DSPSET.IXEST;
  SUBAUX.IYSTH = DSPSET.IYSTH;
  SUBAUX.IYNTH = DSPSET.IYNTH;
  QCNMP1();
  if (plan_view()) {
    if (!keep) {
      logline(" MAP CENTER LAT/LON/N-S DIST=" + g(MAPCTR.FLAT) + g(MAPCTR.FLON) +
              g(MAPCTR.BLOWUP));
      if (std::fabs(MAPCTR.FLAT) < 90.01f && std::fabs(MAPCTR.FLON) < 988.01f &&
          std::fabs(MAPCTR.BLOWUP) < 988.01f)
        write_initmap();
    }
  } else {
    SUBWIN = SubWinBlock{};
  }
  if (CSTMAP.LCSTMAP) {
    DSPSET.IXWST = 1;
    DSPSET.IXEST = static_cast<std::int16_t>(CSTMAP.NXCST);
    DSPSET.IYSTH = 1;
    DSPSET.IYNTH = static_cast<std::int16_t>(CSTMAP.NYCST);
  } else {
    DSPSET.IXWST = static_cast<std::int16_t>(std::max<int>(DSPSET.IXWST, n.IDX1));
    DSPSET.IXEST = static_cast<std::int16_t>(std::min<int>(DSPSET.IXEST, mapnav::last_window_column(hw)));
    DSPSET.IYSTH = static_cast<std::int16_t>(std::max<int>(DSPSET.IYSTH, n.IDY1));
    DSPSET.IYNTH = static_cast<std::int16_t>(std::min<int>(DSPSET.IYNTH, n.IDY2));
  }
  logline("IXS,IXE,IYS,IYE-2" + g(n.IDX1) + g(n.IDX2) + g(n.IDY1) + g(n.IDY2));
  logline("IXWST,IXEST,IYSTH,IYNTH" + g(DSPSET.IXWST) + g(DSPSET.IXEST) + g(DSPSET.IYSTH) +
          g(DSPSET.IYNTH));
  logline("XLLFT,YLLFT,XURHT,YURHT" + g(SUBWIN.XLLFT) + g(SUBWIN.YLLFT) + g(SUBWIN.XURHT) +
          g(SUBWIN.YURHT));
  if (g_trace) logline("stqcn1 end");
}

namespace {

// Plan view and time section: the map area about the map's centre (a time
// section: the columns and rows about its point); s the points it spans.
void plan_time_window(bool timesec, long long& s, float& half_width) {
  const MapNav n = map_nav();
  logline("SUBSET: BRANCH 1 - PLAN/TIME");
  float lat = timesec ? SECTDEF.TLAT : MAPCTR.FLAT;
  float lon = timesec ? SECTDEF.TLON : MAPCTR.FLON;
  adjlon(lon);
  float xi, yj;
  mapnav::to_grid(lat, lon, xi, yj);
  if (!timesec) {
    const mapnav::MapFrame fr = mapnav::map_frame(lat, MAPCTR.BLOWUP);
    half_width = fr.half_width;
    xi = window_centre_column(xi, half_width);
    mapnav::set_window_turn(xi);
    const float flatn = fr.lat_top, flats = fr.lat_bottom;
    const float y0 = fr.y_centre, yjn = fr.y_top, yjs = fr.y_bottom;
    const float dfj = fr.half_height;
    SUBWIN.XLLFT = xi - fr.half_width;
    SUBWIN.YLLFT = yj - y0 + yjs;
    SUBWIN.XURHT = xi + fr.half_width;
    SUBWIN.YURHT = yj + yjn - y0;
    const double top = std::min<double>(yjn, n.idy2 - mapnav::pole_j());
    const double bot = std::max<double>(yjs, n.idy1 - mapnav::pole_j());
    s = trunc_ll((top - bot) / 1.28 + 0.5);
    MAPWIN.XLLFT = SUBWIN.XLLFT;
    MAPWIN.YLLFT = SUBWIN.YLLFT;
    MAPWIN.XURHT = SUBWIN.XURHT;
    MAPWIN.YURHT = SUBWIN.YURHT;
    DSPSET.IXWST = trunc16(SUBWIN.XLLFT);
    DSPSET.IXEST = trunc16(SUBWIN.XURHT + 0.99999);
    DSPSET.IYSTH = trunc16(SUBWIN.YLLFT);
    DSPSET.IYNTH = trunc16(SUBWIN.YURHT + 0.99999);
    MAPWIN.IXWST = DSPSET.IXWST;
    MAPWIN.IXEST = DSPSET.IXEST;
    MAPWIN.IYSTH = DSPSET.IYSTH;
    MAPWIN.IYNTH = DSPSET.IYNTH;
    logline("SUBSET: FLATN,FLATS,YJN,YJS" + g(flatn) + g(flats) + g(yjn) + g(yjs));
    logline("SUBSET: IXSQ,IXEQ,JYSQ,JYEQ" + g(n.idx1) + g(n.idx2) + g(n.idy1) + g(n.idy2));
    logline("SUBSET: DFJ,XI,YJ" + g(dfj) + g(xi) + g(yj) + g(1.33));
  } else {
    half_width = 4.0f;
    xi = window_centre_column(xi, half_width);
    mapnav::set_window_turn(xi);
    const int ix = static_cast<int>(std::clamp<long long>(trunc_ll(xi), -30000, 30000));
    const int iy = static_cast<int>(std::clamp<long long>(trunc_ll(yj), -30000, 30000));
    DSPSET.IXWST = static_cast<std::int16_t>(ix - 3);
    DSPSET.IXEST = static_cast<std::int16_t>(ix + 4);
    DSPSET.IYSTH = static_cast<std::int16_t>(iy - 3);
    DSPSET.IYNTH = static_cast<std::int16_t>(iy + 4);
    s = 64;
  }
  logline("SUBSET: IXWST,IXEST,IYSTH,IYNTH P/T = " + g(DSPSET.IXWST) + g(DSPSET.IXEST) +
          g(DSPSET.IYSTH) + g(DSPSET.IYNTH));
}

// Cross section: the columns and rows its points are sampled from; s the
// points they span, limit the most of them a side of the window may hold.
void section_window(int& limit, long long& s) {
  const MapNav n = map_nav();
  logline("SUBSET: BRANCH 2 - CROSS " + g(SECTDEF.ICRSST));
  // The columns a section may span grow with its rows: the rows the level
  // list named, also those left out because the file lacks them.
  const int rows = std::max(SECTDEF.ICRSST, SECTDEF.NLVLASK);
  limit = static_cast<int>(std::clamp(rows * 2.25 + 6, 0.0, 1.0e6));
  logline(" SUBSET-RIGHT" + g(SECTDEF.XLAT1) + g(SECTDEF.XLON1) + g(MAPCTR.BLOWUP));
  logline(" SUBSET-LEFT" + g(SECTDEF.XLAT2) + g(SECTDEF.XLON2) + g(MAPCTR.BLOWUP));
  float l1 = SECTDEF.XLON1, l2 = SECTDEF.XLON2;
  adjlon(l1);
  adjlon(l2);
  float x1, y1, x2, y2;
  mapnav::to_grid(SECTDEF.XLAT1, l1, x1, y1);
  mapnav::to_grid(SECTDEF.XLAT2, l2, x2, y2);
  if (const int turn = mapnav::turn_columns(); turn > 0 && !CSTMAP.LCSTMAP && std::isfinite(x1) && std::isfinite(x2)) {
    // On a grid whose columns go round the earth the section runs the
    // shorter way round between its ends, across the seam if need be.
    x1 = column_in_turn(x1);
    x2 = x1 + static_cast<float>(std::remainder(static_cast<double>(x2) - x1, static_cast<double>(turn)));
    const float shift = std::min(x1, x2) < static_cast<float>(n.idx1) ? static_cast<float>(turn) : 0.0f;
    x1 += shift;
    x2 += shift;
  }
  mapnav::set_window_turn(0.5f * (x1 + x2));
  if (!CSTMAP.LCSTMAP) {
    // The points between the ends are sampled from their four neighbours:
    // the window reaches the column and row past the farthest point (an
    // east-west section along one row still reads the row above it).
    DSPSET.IXWST = trunc16(std::min(x1, x2));
    DSPSET.IXEST = trunc16(std::max(x1, x2) + 0.99999f);
    DSPSET.IYSTH = trunc16(std::min(y1, y2));
    DSPSET.IYNTH = trunc16(std::max(y1, y2) + 0.99999f);
  }
  logline("SUBSET: IXWST,IXEST,IYSTH,IYNTH = " + g(DSPSET.IXWST) + g(DSPSET.IXEST) +
          g(DSPSET.IYSTH) + g(DSPSET.IYNTH));
  const long long fx = DSPSET.IXEST - DSPSET.IXWST + 1, fy = DSPSET.IYNTH - DSPSET.IYSTH + 1;
  s = fx * fy;
  logline("SUBSET: RSCRN,FXDST,FYDST 1 = " + g(static_cast<double>(s)) + g(fx) + g(fy));
}

// The window within the grid, and the header's unthinned area.
void clamp_window(bool cross, int last_column) {
  const MapNav n = map_nav();
  auto& h = GRIDHDR;
  if (!CSTMAP.LCSTMAP) {
    DSPSET.IXWST = static_cast<std::int16_t>(std::max<int>(DSPSET.IXWST, n.idx1));
    DSPSET.IXEST = static_cast<std::int16_t>(std::min<int>(DSPSET.IXEST, last_column));
    DSPSET.IYSTH = static_cast<std::int16_t>(std::max<int>(DSPSET.IYSTH, n.idy1));
    DSPSET.IYNTH = static_cast<std::int16_t>(std::min<int>(DSPSET.IYNTH, n.idy2));
    if (cross) {
      // A section on the grid's last row or column: the window still holds
      // two of them, the one before taken in.
      auto two = [](std::int16_t& lo, std::int16_t& hi, int first, int last) {
        if (lo == hi && hi < last) ++hi;
        else if (lo == hi && lo > first) --lo;
      };
      two(DSPSET.IXWST, DSPSET.IXEST, n.idx1, last_column);
      two(DSPSET.IYSTH, DSPSET.IYNTH, n.idy1, n.idy2);
    }
  } else {
    DSPSET.IXWST = static_cast<std::int16_t>(n.idx1);
    DSPSET.IXEST = static_cast<std::int16_t>(n.idx2);
    DSPSET.IYSTH = static_cast<std::int16_t>(n.idy1);
    DSPSET.IYNTH = static_cast<std::int16_t>(n.idy2);
  }
  logline("SUBSET: IXSQ,IXEQ,JYSQ,JYEQ" + g(n.idx1) + g(n.idx2) + g(n.idy1) + g(n.idy2));
  logline("SUBSET: IXWST,IXEST,IYSTH,IYNTH " + g(DSPSET.IXWST) + g(DSPSET.IXEST) +
          g(DSPSET.IYSTH) + g(DSPSET.IYNTH));
  h.IXS = DSPSET.IXWST;
  h.IXE = DSPSET.IXEST;
  h.JYS = DSPSET.IYSTH;
  h.JYE = DSPSET.IYNTH;
  if (!cross && (DSPSET.IXWST > DSPSET.IXEST || DSPSET.IYSTH > DSPSET.IYNTH)) {
    // No grid point lies in the map area: nothing can be drawn; say so
    // instead of leaving a blank picture without a word.
    logline("SUBSET: THE MAP AREA DOES NOT OVERLAP THE DATA");
    g_map_hooks.wtqdxln(1, " THE MAP AREA DOES NOT OVERLAP THE DATA - CHOOSE ANOTHER AREA");
  }
}

// The thinning factor and the thinned sub-area's corners (unthinned).
struct Thinned {
  int f = 1, ixsq = 0, ixeq = 0, jysq = 0, jyeq = 0;
  // A cross section's window thinned to the points across it its levels
  // allow (limit), not for the display's budget.
  bool section_limit = false;
  int limit = 0;
  long long points = 0;  // the unthinned window's points the budget was measured by
};

Thinned thinned_area(long long s, int rscrn, bool cross, int limit, int last_column) {
  const MapNav n = map_nav();
  // starting factor: the largest power of two not above P, at most 64
  long long p = DSPSETM.ITHIN;
  if (p <= 0) p = (rscrn > 0 ? s / rscrn : 64) + 1;  // below 1: automatic
  int f = 1;
  while (f < 64 && f * 2 <= p) f *= 2;

  int ixsq = 0, ixeq = 0, jysq = 0, jyeq = 0;
  bool section_limit = false;  // the last doubling was for the section's limit
  for (;;) {
    ixsq = ((DSPSET.IXWST - 1) / f) * f + 1;
    jysq = ((DSPSET.IYSTH - 1) / f) * f + 1;
    ixeq = ((f - 2 + DSPSET.IXEST) / f) * f + 1;
    jyeq = ((f - 2 + DSPSET.IYNTH) / f) * f + 1;
    if (ixeq > last_column) ixeq = ((last_column - 1) / f) * f + 1;
    if (jyeq > n.idy2) jyeq = ((n.idy2 - 1) / f) * f + 1;
    if (ixsq < n.idx1) ixsq = ((f - 2 + n.idx1) / f) * f + 1;
    if (jysq < n.idy1) jysq = ((f - 2 + n.idy1) / f) * f + 1;
    const long long fx = (ixeq - ixsq) / f + 1, fy = (jyeq - jysq) / f + 1;
    logline("SUBSET: RSCRN,FXDST,FYDST 2 = " + g(static_cast<double>(fx * fy)) + g(fx) + g(fy));
    const bool fits = fx * fy <= rscrn || CSTMAP.LCSTMAP;
    const bool dims = !cross || std::max(fx, fy) <= limit;
    // 1 << 20 points apart is beyond any grid: stop doubling there
    if ((fits && dims) || f >= (1 << 20)) break;
    section_limit = fits && !dims;
    f *= 2;
  }
  return {f, ixsq, ixeq, jysq, jyeq, section_limit, limit, s};
}

// The navigation, the header and the map window in thinned points.
void thin_navigation(bool cross, int last_column, Thinned& t) {
  auto& n = GRIDNAV;
  auto& h = GRIDHDR;
  const int f = t.f;
  int &ixsq = t.ixsq, &ixeq = t.ixeq, &jysq = t.jysq, &jyeq = t.jyeq;
  if (cross) {
    // Thinning must not fold the section's window onto one row or column:
    // the working grid and the window every read uses would then differ.
    auto two = [f](int& lo, int& hi, int first, int last) {
      if (lo != hi) return;
      if (hi + f <= last) hi += f;
      else if (lo - f >= first) lo -= f;
    };
    two(ixsq, ixeq, n.IDX1, last_column);
    two(jysq, jyeq, n.IDY1, n.IDY2);
  }
  n.IMAX = (n.NXGRD - 1) / f + 1;
  n.JMAX = (n.NYGRD - 1) / f + 1;
  n.GMESHL = n.DMESHL * f;
  set_row_spacing();
  auto thin = [f](float v) { return v > 1.0e29f ? v : (v - 1.0f) / f + 1.0f; };
  SUBWIN.XLLFT = thin(SUBWIN.XLLFT);
  SUBWIN.YLLFT = thin(SUBWIN.YLLFT);
  SUBWIN.XURHT = thin(SUBWIN.XURHT);
  SUBWIN.YURHT = thin(SUBWIN.YURHT);
  h.IXS = (ixsq - 1) / f + 1;
  h.IXE = (ixeq - 1) / f + 1;
  h.JYS = (jysq - 1) / f + 1;
  h.JYE = (jyeq - 1) / f + 1;
  logline("SUBSET: IXS,IXE,JYS,JYE = " + g(h.IXS) + g(h.IXE) + g(h.JYS) + g(h.JYE));
  if (std::fabs(n.GPOLEI) > 0.001f && std::fabs(n.GPOLEJ) > 0.001f) {
    n.GPOLEI = (mapnav::pole_i() - 1.0f) / f + 1.0f;
    n.GPOLEJ = (mapnav::pole_j() - 1.0f) / f + 1.0f;
  }
  h.NX = h.IXE - h.IXS + 1;
  h.NY = h.JYE - h.JYS + 1;
  if (CSTMAP.LCSTMAP) {
    SUBAUX.IXUR = static_cast<int>(trunc16(SUBWIN.XURHT));
    SUBAUX.IYUR = static_cast<int>(trunc16(SUBWIN.YURHT));
  } else {
    SUBAUX.IXUR = SUBAUX.IYUR = 0;
  }
}

// The sub-area every read takes, the display window within it, and the
// messages of the thinning.
void store_subarea(const Thinned& t, int rscrn) {
  auto& h = GRIDHDR;
  const int f = t.f, ixsq = t.ixsq, ixeq = t.ixeq, jysq = t.jysq, jyeq = t.jyeq;
  if (ixsq < ixeq && jysq < jyeq) {
    logline("SUBSET: VALID DATA POINTS...");
    GRDSUB = {ixsq, ixeq, jysq, jyeq, f, GRDSUB.NTURN, GRDSUB.XNEAR};
    auto tw = [f](int w, int lo) { return std::max((w - 1) / f + 1, lo); };
    DSPSET.IXWST = static_cast<std::int16_t>(tw(DSPSET.IXWST, h.IXS));
    DSPSET.IXEST = static_cast<std::int16_t>(tw(DSPSET.IXEST, h.IXE));
    DSPSET.IYSTH = static_cast<std::int16_t>(tw(DSPSET.IYSTH, h.JYS));
    DSPSET.IYNTH = static_cast<std::int16_t>(tw(DSPSET.IYNTH, h.JYE));
    SUBAUX.IXWST = DSPSET.IXWST;
    SUBAUX.IXEST = DSPSET.IXEST;
    SUBAUX.IYSTH = DSPSET.IYSTH;
    SUBAUX.IYNTH = DSPSET.IYNTH;
    logline(" IXWST,IXEST,IYSTH,IYNTH,ISBSKP,RSCRN=" + g(DSPSET.IXWST) + g(DSPSET.IXEST) +
            g(DSPSET.IYSTH) + g(DSPSET.IYNTH) + g(f) + g(rscrn));
    if (!plan_view()) SUBWIN = SubWinBlock{};
    DSPSETM.ITHIN = 0;
    if (t.section_limit) {
      // A cross section takes at most 2.25 points across per level and 6
      // more: its window is thinned to that, whatever the display takes.
      logline("SUBSET: CROSS SECTION: " + std::to_string(t.limit) + " POINTS ACROSS AT MOST FOR ITS " +
              std::to_string(std::max<int>(SECTDEF.ICRSST, SECTDEF.NLVLASK)) +
              " LEVELS (2.25 A LEVEL AND 6): THE GRID THINNED BY A FACTOR OF " + std::to_string(f));
    } else if (t.limit > 0 && f > 1) {
      // A cross section across a wide window (a long diagonal): the factor
      // the display's budget starts from already keeps it within its limit.
      logline("SUBSET: CROSS SECTION: ITS WINDOW OF " + std::to_string(t.points) +
              " GRID POINTS IS MORE THAN A DISPLAY TAKES (" + std::to_string(rscrn) +
              ", A QUARTER OF THE PICTURE'S PIXELS): THE GRID THINNED BY A FACTOR OF " + std::to_string(f) + " (" +
              std::to_string(t.limit) + " POINTS ACROSS AT MOST FOR ITS " +
              std::to_string(std::max<int>(SECTDEF.ICRSST, SECTDEF.NLVLASK)) + " LEVELS)");
    } else if (LFULG && f > 1) {
      // The full grid asked for is more points than a display takes (a
      // quarter of the picture's pixels): said, so that a dump of every
      // f-th point is not taken for every point.
      const long long all = static_cast<long long>(ixeq - ixsq + 1) * (jyeq - jysq + 1);
      logline("SUBSET: FULG: THE MAP AREA HOLDS " + std::to_string(all) + " GRID POINTS, MORE THAN A DISPLAY TAKES (" +
              std::to_string(rscrn) + ", A QUARTER OF THE PICTURE'S PIXELS): THINNED BY A FACTOR OF " +
              std::to_string(f));
    }
    if (f == 1) {
      g_map_hooks.wtqdxmsg(" >>>>- Full resolution forecast data used", 3, 0);
    } else {
      char b[80];
      std::snprintf(b, sizeof b, ">>>>- Forecast data will be THINNED by factor of %3d", f);
      g_map_hooks.wtqdxmsg(b, 3, 0);
    }
  }
}

}  // namespace

void SUBSET() {
  if (g_trace) logline("subset start");
  const int rscrn = point_budget(SCRPRM.W, SCRPRM.H, LFULG);
  // copy of the window
  MAPWIN.XLLFT = SUBWIN.XLLFT;
  MAPWIN.YLLFT = SUBWIN.YLLFT;
  MAPWIN.XURHT = SUBWIN.XURHT;
  MAPWIN.YURHT = SUBWIN.YURHT;
  MAPWIN.IXWST = DSPSET.IXWST;
  MAPWIN.IXEST = DSPSET.IXEST;
  MAPWIN.IYSTH = DSPSET.IYSTH;
  MAPWIN.IYNTH = DSPSET.IYNTH;
  MAPWINX.INIT = DSPSETM.INIT;
  MAPWINX.ITHIN = DSPSETM.ITHIN;

  const bool cross = SECTDEF.ICRSST != 1 && SECTDEF.ITIMST == 1;
  const bool timesec = SECTDEF.ITIMST != 1;
  long long s = 0;
  int limit = 0;
  float half_width = 0;  // columns each side of the window's centre (a section: none)
  if (!cross)
    plan_time_window(timesec, s, half_width);
  else
    section_window(limit, s);
  // clamp (on a grid whose columns go round the earth, the window may run
  // on past the last column into the first ones)
  const int last_column = CSTMAP.LCSTMAP ? map_nav().idx2 : mapnav::last_window_column(half_width);
  clamp_window(cross, last_column);
  Thinned t = thinned_area(s, rscrn, cross, limit, last_column);
  thin_navigation(cross, last_column, t);
  store_subarea(t, rscrn);
  if (g_trace) logline("subset end");
}

void SETQCV(int& status) {
  if (g_trace) logline("setqcv start " + g(DSPSETM.INIT));
  if (DSPSETM.INIT == 0) {
    CNTSET.NSMTH = 0;
    DSPSETM.CBASE = -3.0e25f;
    DSPSET.CINTRQ = 0;
  }
  for (int tries = 0; tries < 100; ++tries) {
    g_map_hooks.blqdxln(0);
    char b[100];
    std::snprintf(b, sizeof b, " CONTOUR INTERVAL =%12.1E - INPUT NEW VALUE - ",
                  static_cast<double>(DSPSET.CINTRQ));
    g_map_hooks.wtqdxln(0, b);
    std::string ans;
    int st = 0;
    g_map_hooks.getcommand(ans, st);
    float v = 0;
    std::istringstream in(ans);
    std::string w;
    if (in >> w) {
      char* end = nullptr;
      const double d = std::strtod(w.c_str(), &end);
      if (end != w.c_str() && *end == '\0' && std::isfinite(d)) {
        DSPSET.CINTRQ = static_cast<float>(d);
        break;
      }
    } else {
      // nobody can answer: keep the interval
      (void)v;
      break;
    }
  }
  status = 0;
  if (g_trace) logline("setqcv end");
}

}  // namespace zv
