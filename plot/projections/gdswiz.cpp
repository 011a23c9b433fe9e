// Grid navigation for latitude-longitude, Mercator, Lambert conformal,
// Gaussian and polar stereographic grid descriptions.
#include "plot/projections/gdswiz.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "common/cstmap.h"
#include "common/dspsta.h"
#include "common/earth.h"
#include "common/gdsblk.h"
#include "common/gdssteps.h"
#include "common/gridhdr.h"
#include "common/gridnav.h"
#include "common/gridprojection.h"
#include "common/longitude.h"
#include "common/navflags.h"
#include "common/projection.h"
#include "common/runlog.h"
#include "plot/projections/w3fb.h"

namespace zv {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Bit b (power of two) of a description element.
int bit(int v, int pow2) { return (v / pow2) % 2; }

// Fill the outputs of a routine given a description of another type.
void fill_wrong_type(int iopt, int npts, float fill, float* xpts, float* ypts, float* rlon,
                     float* rlat) {
  for (int n = 0; n < npts; ++n) {
    if (iopt >= 0) {
      rlon[n] = fill;
      rlat[n] = fill;
    }
    if (iopt <= 0) {
      xpts[n] = fill;
      ypts[n] = fill;
    }
  }
}

void set_rot(int lrot, float* crot, float* srot, int n, float c, float s) {
  if (lrot == 1 && crot && srot) {
    crot[n] = c;
    srot[n] = s;
  }
}

std::string fmtg(double v) {
  char b[32];
  std::snprintf(b, sizeof b, " %g", v);
  return b;
}

// The program's switches the navigation follows, read once when a
// navigation routine is entered and passed on from there: a routine's
// answer depends on the switches at its call only.
struct NavSwitches {
  bool custom_map;     // LCSTMAP: a custom map's grid, positions not pole-relative
  bool section_calc;   // CTCALC: section positions on the thinned grid
  int pole_origin;     // IPOLORG: polar stereographic pole at the origin
  bool debug;          // LNAVDBG: debug lines in the run log
  bool flip_grb;       // LINTGRB: converted Lambert longitudes change sign
  bool flip_ipolat;    // LIPOLAT: the same for the interpolation
  int thin;            // ISBSKP of GRDSUB, at least 1
  bool ecm_model;      // the open file's model code starts "ECM"
  float mesh;          // GMESHL (debug lines)
  bool cross, time;    // section modes (debug lines)

  static NavSwitches read() {
    return {CSTMAP.LCSTMAP, CTCALC,     IPOLORG,     LNAVDBG,        LINTGRB,     LIPOLAT,
            GRDSUB.ISBSKP > 0 ? GRDSUB.ISBSKP : 1, GRIDHDR.IMODEL.sub(1, 3) == "ECM",
            GRIDNAV.GMESHL, DSPSTA.LCROS, DSPSTA.LTIME};
  }
};

}  // namespace

// ---------------------------------------------------------------- GDSWIZ
void GDSWIZ(Gds& kgds, int iopt, int npts, float fill, float* xpts, float* ypts, float* rlon,
            float* rlat, int& nret, int lrot, float* crot, float* srot) {
  if (g_trace) logline("GDSWIZ start");
  IPOLORG = 0;
  int iopf = iopt;
  if (iopt == 0) {
    const int im = kgds[1], jm = kgds[2];
    const int nscan = bit(kgds[10], 32);
    const long long nm = static_cast<long long>(im) * jm;
    for (int n = 1; n <= npts; ++n) {
      if (n <= nm && im > 0 && jm > 0) {
        if (nscan == 0) {
          xpts[n - 1] = static_cast<float>((n - 1) % im + 1);
          ypts[n - 1] = static_cast<float>((n - 1) / im + 1);
        } else {
          ypts[n - 1] = static_cast<float>((n - 1) % jm + 1);
          xpts[n - 1] = static_cast<float>((n - 1) / jm + 1);
        }
      } else {
        xpts[n - 1] = fill;
        ypts[n - 1] = fill;
      }
    }
    iopf = 1;
  }
  switch (kgds[0]) {
    case 0: GDSWIZ00(kgds, iopf, npts, fill, xpts, ypts, rlon, rlat, nret, lrot, crot, srot); break;
    case 1: GDSWIZ01(kgds, iopf, npts, fill, xpts, ypts, rlon, rlat, nret, lrot, crot, srot); break;
    case 3: GDSWIZ03(kgds, iopf, npts, fill, xpts, ypts, rlon, rlat, nret, lrot, crot, srot); break;
    case 4: GDSWIZ04(kgds, iopf, npts, fill, xpts, ypts, rlon, rlat, nret, lrot, crot, srot); break;
    case 5: GDSWIZ05(kgds, iopf, npts, fill, xpts, ypts, rlon, rlat, nret, lrot, crot, srot); break;
    default: fill_wrong_type(iopt, npts, fill, xpts, ypts, rlon, rlat); break;
  }
  if (g_trace) logline("GDSWIZ end");
}

// ---------------------------------------------------------------- GDSWIZ00
void GDSWIZ00(Gds& kgds, int iopt, int npts, float fill, float* xpts, float* ypts, float* rlon,
              float* rlat, int& nret, int lrot, float* crot, float* srot) {
  if (kgds[0] != 0) {
    fill_wrong_type(iopt, npts, fill, xpts, ypts, rlon, rlat);
    return;
  }
  const NavSwitches sw = NavSwitches::read();
  const bool dbg = sw.debug;
  if (dbg) {
    if (npts > 0) logline("GDSWIZ00: LAT/LON IN 1 = " + fmtg(rlat[0]) + fmtg(rlon[0]));
    std::string s = "GDSWIZ00 KGDS = ";
    for (int v : kgds) s += " " + std::to_string(v);
    logline(s);
  }
  int wafs = (kgds[99] == 1 || kgds[99] == 2) ? kgds[99] : 0;
  if (sw.ecm_model || (kgds[1] == 144 && kgds[4] == 0)) wafs = 0;
  const int im = kgds[1], jm = kgds[2];
  double base = kgds[6] / 1000.0;
  double rlon1 = kgds[4] / 1000.0;
  double dlat = 0, dlon = 0;
  latlon_steps(kgds, dlat, dlon);
  double swlon = 0;
  if (wafs == 1) {
    swlon = -kgds[7] / 1000.0;
  } else if (wafs == 2) {
    base = kgds[3] / 1000.0;
    rlon1 = -kgds[4] / 1000.0;
    swlon = rlon1;
  }
  kgds[10] = 0;
  const int isb = sw.thin;
  const bool ctcalc = sw.section_calc;
  if (dbg) {
    const int iproj = south_pole_grid(kgds) ? 1 : 0, iscan = bit(kgds[10], 128), jscan = bit(kgds[10], 64),
              nscan = bit(kgds[10], 32);
    logline("GDSWIZ00: ***** WAFSFLG,CTCALC,CRSTIMPLT = " + fmtg(wafs) + fmtg(ctcalc ? 1 : 0));
    logline("GDSWIZ00: ***** CRS/TIM ACTVFLG = " + fmtg(sw.cross ? 1 : 0) + fmtg(sw.time ? 1 : 0));
    logline("GDSWIZ00: RGLATDIST,RGLONDIST = " + fmtg(dlat) + fmtg(dlon));
    logline("GDSWIZ00: FILEVERSION,RGLATDIST = " + fmtg(0) + fmtg(dlat));
    logline("IPROJ,ISCAN,JSCAN,NSCAN = " + fmtg(iproj) + fmtg(iscan) + fmtg(jscan) + fmtg(nscan));
    logline("H,HI,HJ  = " + fmtg(iproj ? -1 : 1) + fmtg(iscan ? -1 : 1) + fmtg(jscan ? 1 : -1));
    logline("GDSWIZ00: IM,JM      = " + fmtg(im) + fmtg(jm));
    logline("GDSWIZ00: RLAT1/2,DLAT = " + fmtg(base) + fmtg(kgds[3] / 1000.0) + fmtg(dlat));
    logline("GDSWIZ00: RLON1/2,DLON = " + fmtg(rlon1) + fmtg(kgds[7] / 1000.0) + fmtg(dlon));
    logline("GDSWIZ00: ALONG,SWLON  = " + fmtg(rlon1) + fmtg(swlon));
    logline("GDSWIZ00: FLAT/FLONADJ = " + fmtg(base) + fmtg(rlon1));
    logline("GDSWIZ00: XMESH/XXMESH = " + fmtg(isb * sw.mesh / kKilometresPerDegree) + fmtg(sw.mesh));
    logline("GDSWIZ00: ***** CTCALC,WAFSFLG,ISBSKP = " + fmtg(ctcalc ? 1 : 0) + fmtg(wafs) + fmtg(isb));
  }
  // A description without spacing cannot be navigated.
  if (dlat == 0.0 || dlon == 0.0) {
    fill_wrong_type(iopt, npts, fill, xpts, ypts, rlon, rlat);
    nret = 0;
    return;
  }
  // The columns of one turn of the earth: a point west of the first column
  // (its longitude past the wrap) comes back by a whole turn, to where it
  // lies west of the grid (x below 0), and a point between the first two
  // columns to its place between them; a turn short by a degree's columns
  // moved such points a whole degree east.
  const double fxmax = 360.0 / dlon;
  if (dbg) logline("GDSWIZ00: FXMAX,FLONADJ = " + fmtg(fxmax));
  // On a grid whose columns do not go round the earth (a regional cut of a
  // run in 0-360 longitudes, 230E to 300E) a longitude is taken in the turn
  // nearest the grid's middle: a point west of the first column lies west of
  // it and one in the first mesh between the first two columns, not a turn
  // east of the grid.  (Small grids keep their own rule below.)
  const bool regional = wafs == 0 && im > 1 && im * dlon < 360.0 - 0.5 * dlon;
  const bool small = im < 100 && jm < 100;
  const double middle = 0.5 * (im - 1) * dlon;
  const auto east_of_first = [&](double lon) {
    return std::remainder(lon - rlon1 - middle, 360.0) + middle;
  };

  if (iopt == 1) {
    nret = 0;
    for (int n = 0; n < npts; ++n) {
      double lon = wafs == 0 ? fmod360(xpts[n] * dlon + rlon1 + 3600)
                             : fmod360(rlon1 + 3600 - xpts[n] * dlon);
      if (lon > 180) lon -= 360;
      if (lon < -180) lon += 360;
      double lat = std::clamp(ypts[n] * dlat + base, -90.0, 90.0);
      rlon[n] = static_cast<float>(lon);
      rlat[n] = static_cast<float>(lat);
      ++nret;
      set_rot(lrot, crot, srot, n, 1, 0);
    }
  } else if (iopt == -1) {
    nret = 0;
    for (int n = 0; n < npts; ++n) {
      if (dbg) logline("GDSWIZ00: LAT/LON IN = " + fmtg(rlat[n]) + fmtg(rlon[n]));
      double x;
      if (wafs != 0) {
        rlon[n] = -rlon[n];
        if (swlon > 30 && swlon < 40 && rlon[n] > 30) rlon[n] -= 360;
        x = (rlon[n] - rlon1) / (-dlon);
      } else if (!ctcalc) {
        x = regional && !small ? east_of_first(rlon[n]) / dlon : fmod360(rlon[n] - rlon1 - dlon + 3600) / dlon + 1;
      } else {
        x = ((regional ? east_of_first(rlon[n]) : fmod360(rlon[n] - rlon1 + 3600)) / dlon + 1) / isb;
      }
      double y = !ctcalc ? (rlat[n] - base - dlat) / dlat + 1
                         : ((rlat[n] - base) / dlat + 1) / isb;
      if (wafs == 0 && !ctcalc && im < 100 && jm < 100 && x > fxmax / 1.5) {
        if (dbg) logline("GDSWIZ00: FMAX TEST");
        x -= fxmax;
      }
      xpts[n] = static_cast<float>(x);
      ypts[n] = static_cast<float>(y);
      if (dbg) logline("GDSWIZ00: Y/X OUT = " + fmtg(y) + fmtg(x));
      ++nret;
      set_rot(lrot, crot, srot, n, 1, 0);
    }
  }
}

// ---------------------------------------------------------------- Mercator
namespace {
// A Mercator grid: columns evenly spaced in longitude from the first
// point's, rows a grid length dys (metres, signed by the scanning) apart on
// the map true at element 9's latitude; ymap1 the first row's map ordinate.
struct MercParams {
  double rlon1, dlon, dys, ymap1, xmax, ymax;
  int hi;
  Projection proj;

  double row(double lat) const {
    double x = 0, y = 0;
    proj.forward(lat, 0, x, y);
    return 1 + (y - ymap1) / dys;
  }
  double lat(double row) const {
    double la = 0, lo = 0;
    proj.inverse(0, ymap1 + (row - 1) * dys, la, lo);
    return la;
  }
};

MercParams merc_params(const Gds& k) {
  const int im = k[1], jm = k[2];
  const double rlat1 = k[3] / 1000.0;
  const double rlon1 = k[4] / 1000.0;
  const double rlon2 = k[7] / 1000.0;
  const int iscan = bit(k[10], 128), jscan = bit(k[10], 64);
  const int hi = iscan ? -1 : 1;
  const int hj = jscan ? 1 : -1;
  MercParams p{rlon1, hi * (fmod360(hi * (rlon2 - rlon1) - 1 + 3600) + 1) / (im - 1),
               hj * static_cast<double>(k[12]), 0, im + 1.0, jm + 1.0, hi, Projection(mercator_grid_desc(k))};
  double x1 = 0;
  p.proj.forward(rlat1, 0, x1, p.ymap1);
  if (p.dlon != 0 && im == std::lround(360.0 / std::fabs(p.dlon))) p.xmax = im + 2;
  return p;
}
}  // namespace

void GDSWIZ01(Gds& kgds, int iopt, int npts, float fill, float* xpts, float* ypts, float* rlon,
              float* rlat, int& nret, int lrot, float* crot, float* srot) {
  if (g_trace) logline("GDSWIZ01 start");
  if (kgds[0] != 1 || kgds[1] < 2) {
    fill_wrong_type(iopt, npts, fill, xpts, ypts, rlon, rlat);
    if (g_trace) logline("GDSWIZ01 end");
    return;
  }
  const MercParams p = merc_params(kgds);
  if (iopt == 0 || iopt == 1) {
    nret = 0;
    for (int n = 0; n < npts; ++n) {
      const double x = xpts[n], y = ypts[n];
      if (x >= 0 && x <= p.xmax && y >= 0 && y <= p.ymax) {
        rlon[n] = static_cast<float>(fmod360(p.rlon1 + p.dlon * (x - 1) + 3600));
        rlat[n] = static_cast<float>(p.lat(y));
        ++nret;
        set_rot(lrot, crot, srot, n, 1, 0);
      } else {
        rlon[n] = fill;
        rlat[n] = fill;
      }
    }
  } else if (iopt == -1) {
    nret = 0;
    for (int n = 0; n < npts; ++n) {
      if (std::fabs(rlon[n]) <= 360 && std::fabs(rlat[n]) < 90) {
        const double x =
            1 + p.hi * fmod360(p.hi * (rlon[n] - p.rlon1) + 3600) / p.dlon;
        const double y = p.row(rlat[n]);
        if (x >= 0 && x <= p.xmax && y >= 0 && y <= p.ymax) {
          xpts[n] = static_cast<float>(x);
          ypts[n] = static_cast<float>(y);
          ++nret;
          set_rot(lrot, crot, srot, n, 1, 0);
          continue;
        }
      }
      xpts[n] = fill;
      ypts[n] = fill;
    }
  }
  if (g_trace) logline("GDSWIZ01 end");
}

void GDSWIZ01QDX(const Gds& kgds, int iopt, float& x, float& y, float& rlat, float& rlon) {
  if (kgds[0] != 1 || kgds[1] < 2) return;
  const MercParams p = merc_params(kgds);
  if (iopt == 0 || iopt == 1) {
    double elon = fmod360(p.rlon1 + 3600 + p.dlon * (x - 1));
    rlat = static_cast<float>(p.lat(y));
    if (elon > 180) elon -= 360;
    if (elon < -180) elon += 360;
    rlon = static_cast<float>(-elon);
  } else if (iopt == -1) {
    const double elon = -rlon;
    x = static_cast<float>(
        p.hi * fmod360(p.hi * (elon - p.rlon1) + 3600) / p.dlon + 1);
    y = static_cast<float>(p.row(rlat));
  }
}

// ---------------------------------------------------------------- Lambert
void GDSWIZ03(Gds& kgds, int iopt, int npts, float fill, float* xpts, float* ypts, float* rlon,
              float* rlat, int& nret, int lrot, float* crot, float* srot) {
  if (g_trace) logline("GDSWIZ03 start " + std::to_string(iopt));
  if (kgds[0] != 3) {
    fill_wrong_type(iopt, npts, fill, xpts, ypts, rlon, rlat);
    if (g_trace) logline("GDSWIZ03 end " + std::to_string(nret));
    return;
  }
  const NavSwitches sw = NavSwitches::read();
  const int im = kgds[1], jm = kgds[2];
  const int iproj = south_pole_grid(kgds) ? 1 : 0;
  const double h = iproj ? -1.0 : 1.0;
  const bool grid_rel = bit(kgds[5], 8) != 0;
  const double d2r = kNavigationUnits.rad_per_deg;
  const double p1 = kgds[11] / 1000.0, p2 = kgds[12] / 1000.0;
  // the cone of the grid's hemisphere (positive about its own pole)
  const double an = h * Projection::lambert_cone_radians(p1 * d2r, kgds[11] == kgds[12] ? p1 * d2r : p2 * d2r);
  auto west = [](int v) { return -((v > 180000 ? v - 360000 : v) / 1000.0f); };
  const float lat11 = kgds[3] / 1000.0f;
  const float lon11 = west(kgds[4]);
  const float orient = west(kgds[6]);
  const float mesh = kgds[7] / 1000.0f;
  // Rows a different distance apart than columns (element 9 against
  // element 8): the Lambert entries work on square cells of the column
  // spacing, so rows are counted in column spacings on the way in and back.
  const double yr = kgds[7] > 0 && kgds[8] > 0 ? static_cast<double>(kgds[8]) / kgds[7] : 1.0;
  auto to_square = [&](double y) { return static_cast<float>(1.0 + (y - 1.0) * yr); };
  auto from_square = [&](double y) { return static_cast<float>(1.0 + (y - 1.0) / yr); };
  const float tanlat = kgds[11] / 1000.0f;
  const double orient_e = kgds[6] / 1000.0;
  auto inside = [&](double x, double y) { return x >= 0 && x <= im + 1 && y >= 0 && y <= jm + 1; };
  auto rot = [&](int n, double elon) {
    if (lrot != 1) return;
    if (grid_rel) {
      const double ang = (fmod360(elon + 3780 - orient_e) - 180) * an * d2r;
      set_rot(lrot, crot, srot, n, static_cast<float>(h * std::cos(ang)),
              static_cast<float>(std::sin(ang)));
    } else {
      set_rot(lrot, crot, srot, n, 1, 0);
    }
  };
  if (iopt == 0 || iopt == 1) {
    nret = 0;
    for (int n = 0; n < npts; ++n) {
      if (inside(xpts[n], ypts[n])) {
        LNAVDBG = false;
        LFRSTPT = n == 0 ? -1 : 0;
        float la = 0, lo = 0;
        int ist = 0;
        W3FBC5(xpts[n], to_square(ypts[n]), lat11, lon11, mesh, orient, tanlat, la, lo, ist);
        rlat[n] = la;
        rlon[n] = lo;  // west-positive, 0 < value <= 360
        ++nret;
        rot(n, 360.0 - lo);
        // The interpolation switches flip the sign of converted longitudes.
        if (sw.flip_grb) rlon[n] = -rlon[n];
        if (sw.flip_ipolat) rlon[n] = -rlon[n];
      } else {
        rlon[n] = fill;
        rlat[n] = fill;
      }
    }
  } else if (iopt == -1) {
    nret = 0;
    for (int n = 0; n < npts; ++n) {
      const double elon_in = rlon[n];
      rlon[n] = -rlon[n];
      if (sw.flip_ipolat) rlon[n] = -rlon[n];
      if (rlon[n] < 0) rlon[n] += 360;
      if (std::fabs(rlon[n]) > 360 || std::fabs(rlat[n]) > 90 || rlat[n] * h == -90) {
        xpts[n] = fill;
        ypts[n] = fill;
        continue;
      }
      float x = 0, y = 0;
      W3FBC4(rlat[n], rlon[n], lat11, lon11, mesh, orient, tanlat, x, y);
      y = from_square(y);
      if (inside(x, y)) {
        xpts[n] = x;
        ypts[n] = y;
        ++nret;
        rot(n, elon_in);
      } else {
        xpts[n] = fill;
        ypts[n] = fill;
      }
    }
  }
  if (g_trace) logline("GDSWIZ03 end " + std::to_string(nret));
}

// ---------------------------------------------------------------- Gaussian
void GDSWIZ04(Gds& kgds, int iopt, int npts, float fill, float* xpts, float* ypts, float* rlon,
              float* rlat, int& nret, int lrot, float* crot, float* srot) {
  if (g_trace) logline("GDSWIZ04 start");
  const int jg = kgds[9] * 2;
  if (kgds[0] != 4 || jg > 2000 || jg < 2 || kgds[1] < 2) {
    fill_wrong_type(iopt, npts, fill, xpts, ypts, rlon, rlat);
    if (g_trace) logline("GDSWIZ04 end");
    return;
  }
  const int im = kgds[1], jm = kgds[2];
  const double rlat1 = kgds[3] / 1000.0, rlon1 = kgds[4] / 1000.0, rlon2 = kgds[7] / 1000.0;
  const int iscan = bit(kgds[10], 128), jscan = bit(kgds[10], 64);
  const int hi = iscan ? -1 : 1;
  const int hj = jscan ? 1 : -1;
  const double dlon = hi * (fmod360(hi * (rlon2 - rlon1) - 1 + 3600) + 1) / (im - 1);
  // Latitudes with the poles as sentinels: alat[0] = 90, alat[jg+1] = -90.
  static double slat[2000], wlat[2000];
  static double alat[2002];
  SPLAT(4, jg, slat, wlat);
  const double dpr = 180.0 / kPi;
  alat[0] = 90;
  for (int j = 1; j <= jg; ++j) alat[j] = dpr * std::asin(slat[j - 1]);
  alat[jg + 1] = -90;
  int j1 = 1;
  while (j1 < jg && rlat1 < (alat[j1] + alat[j1 + 1]) / 2) ++j1;
  double xmax = im + 1;
  if (dlon != 0 && im == std::lround(360.0 / std::fabs(dlon))) xmax = im + 2;
  const double ymin = 0.5, ymax = jm + 0.5;
  if (iopt == 0 || iopt == 1) {
    nret = 0;
    for (int n = 0; n < npts; ++n) {
      const double x = xpts[n], y = ypts[n];
      const double kk = j1 - hj * (y - 1);  // fractional latitude index
      if (x >= 0 && x <= xmax && y >= ymin && y <= ymax && kk >= 0 && kk <= jg + 1) {
        int k = static_cast<int>(std::floor(kk));
        if (k > jg) k = jg;
        const double f = kk - k;
        rlon[n] = static_cast<float>(fmod360(rlon1 + dlon * (x - 1) + 3600));
        rlat[n] = static_cast<float>(alat[k] + f * (alat[k + 1] - alat[k]));
        ++nret;
        set_rot(lrot, crot, srot, n, 1, 0);
      } else {
        rlon[n] = fill;
        rlat[n] = fill;
      }
    }
  } else if (iopt == -1) {
    nret = 0;
    for (int n = 0; n < npts; ++n) {
      if (std::fabs(rlon[n]) <= 360 && std::fabs(rlat[n]) <= 90) {
        const double x = 1 + hi * fmod360(hi * (rlon[n] - rlon1) + 3600) / dlon;
        int k = 0;
        while (k < jg && rlat[n] < alat[k + 1]) ++k;
        const double span = alat[k] - alat[k + 1];
        const double kk = k + (span > 0 ? (alat[k] - rlat[n]) / span : 0.0);
        const double y = 1 + hj * (j1 - kk);
        if (x >= 0 && x <= xmax && y >= ymin && y <= ymax) {
          xpts[n] = static_cast<float>(x);
          ypts[n] = static_cast<float>(y);
          ++nret;
          set_rot(lrot, crot, srot, n, 1, 0);
          continue;
        }
      }
      xpts[n] = fill;
      ypts[n] = fill;
    }
  }
  if (g_trace) logline("GDSWIZ04 end");
}

// ---------------------------------------------------------------- polar stereographic
namespace {
// Points this close to the pole (a thousandth of the map's radius scale,
// 11.9 km) are the pole on the spherical map.
constexpr double kDeSphere = 11888821.0;  // (1 + sin 60) * 6371200 m

// The map of a polar stereographic description (common/gridprojection.h):
// true at 60 degrees on the navigation sphere, or (element 6 bit 64) on the
// WGS 84 ellipsoid; plane lengths in metres, grid lengths dxs, dys signed by
// the scanning.
struct PsParams {
  int im, jm;
  double h, dxs, dys, orient;
  bool ellip, grid_rel;
  double xpt, ypt;  // pole position of the grid itself (grid coordinates)
  double xp, yp;    // the pole position the routine answers from
  Projection proj;
};

PsParams ps_params(const Gds& k, int pole_origin) {
  int iorient = k[6];
  if (iorient < 0) iorient += 360000;
  const PolarGrid g(k);
  PsParams p{k[1], k[2], south_pole_grid(k) ? -1.0 : 1.0, g.dxs, g.dys, iorient / 1000.0, bit(k[5], 64) != 0,
             bit(k[5], 8) != 0, g.xpole, g.ypole, 0, 0, g.proj};
  p.xp = pole_origin == 1 ? 0.0 : p.xpt;
  p.yp = pole_origin == 1 ? 0.0 : p.ypt;
  return p;
}
}  // namespace

void GDSWIZ05(Gds& kgds, int iopt, int npts, float fill, float* xpts, float* ypts, float* rlon,
              float* rlat, int& nret, int lrot, float* crot, float* srot) {
  if (kgds[0] != 5 || kgds[7] == 0 || kgds[8] == 0) {
    fill_wrong_type(iopt, npts, fill, xpts, ypts, rlon, rlat);
    nret = 0;
    return;
  }
  const NavSwitches sw = NavSwitches::read();
  const PsParams p = ps_params(kgds, sw.pole_origin);
  // Grid coordinates for the bounds test: with the pole at the origin the
  // coordinates are pole-relative, so the grid's own pole is added back.
  const double bx = p.xpt - p.xp, by = p.ypt - p.yp;
  auto inside = [&](double x, double y) {
    x += bx;
    y += by;
    return x >= 0 && x <= p.im + 1 && y >= 0 && y <= p.jm + 1;
  };
  auto rot = [&](int n, double lon) {
    if (lrot != 1) return;
    if (p.grid_rel) {
      const double dl = (lon - p.orient) / kNavigationUnits.deg_per_rad;
      set_rot(lrot, crot, srot, n, static_cast<float>(p.h * std::cos(dl)),
              static_cast<float>(std::sin(dl)));
    } else {
      set_rot(lrot, crot, srot, n, 1, 0);
    }
  };
  nret = 0;
  if (iopt != 0 && iopt != 1 && iopt != -1) return;
  if (p.ellip) {
    if (iopt == 0 || iopt == 1) {
      for (int n = 0; n < npts; ++n) {
        if (!inside(xpts[n], ypts[n])) {
          rlon[n] = fill;
          rlat[n] = fill;
          continue;
        }
        double lat = 0, lon = 0;
        p.proj.inverse((xpts[n] - p.xp) * p.dxs, (ypts[n] - p.yp) * p.dys, lat, lon);
        // A point on the pole's row (within a hundredth of a row) lies a
        // quarter turn from the orientation: east of it on the plane's
        // right in the north, on its left in the south, where the
        // orientation runs down the grid as in the north.
        if (std::fabs(ypts[n] - p.yp) < 0.01)
          lon = (xpts[n] - p.xp) * p.dxs > 0 ? p.orient + 90 * p.h : p.orient - 90 * p.h;
        if (lon < 0) lon += 360;
        if (lon > 360) lon -= 360;
        rlon[n] = static_cast<float>(lon);
        rlat[n] = static_cast<float>(lat);
        ++nret;
        rot(n, lon);
      }
    } else {
      for (int n = 0; n < npts; ++n) {
        if (std::fabs(rlon[n]) > 360 || std::fabs(rlat[n]) > 90 || p.h * rlat[n] == -90) {
          xpts[n] = fill;
          ypts[n] = fill;
          continue;
        }
        double px = 0, py = 0;
        p.proj.forward(rlat[n], rlon[n], px, py);
        const double x = p.xp + px / p.dxs, y = p.yp + py / p.dys;
        if (!inside(x, y)) {
          xpts[n] = fill;
          ypts[n] = fill;
          continue;
        }
        xpts[n] = static_cast<float>(x);
        ypts[n] = static_cast<float>(y);
        ++nret;
        rot(n, rlon[n]);
      }
    }
    return;
  }
  // Spherical earth: every point converts.
  if (iopt == 0 || iopt == 1) {
    for (int n = 0; n < npts; ++n) {
      if (!sw.custom_map) {
        xpts[n] = static_cast<float>(xpts[n] + p.xp);
        ypts[n] = static_cast<float>(ypts[n] + p.yp);
      }
      if (sw.section_calc) {
        xpts[n] *= 2;
        ypts[n] *= 2;
      }
      const double di = (xpts[n] - p.xp) * p.dxs, dj = (ypts[n] - p.yp) * p.dys;
      double lon = p.h < 0 ? 180 : 0, lat = 90 * p.h;  // the pole
      if (di * di + dj * dj >= kDeSphere * kDeSphere * 1e-6) p.proj.inverse(di, dj, lat, lon);
      rlon[n] = static_cast<float>(lon);
      rlat[n] = static_cast<float>(lat);
      ++nret;
      rot(n, lon);
    }
  } else {
    for (int n = 0; n < npts; ++n) {
      double px = 0, py = 0;
      p.proj.forward(rlat[n], rlon[n], px, py);
      double x = p.xp + px / p.dxs;
      double y = p.yp + py / p.dys;
      if (!sw.custom_map) {
        x -= p.xp;
        y -= p.yp;
      }
      xpts[n] = static_cast<float>(x);
      ypts[n] = static_cast<float>(y);
      ++nret;
      rot(n, rlon[n]);
    }
  }
}

void GDSWIZ05QDX(const Gds& kgds, int iopt, int npts, float& xpole, float& ypole, int& nret,
                 float* rlon, float* rlat) {
  if (polar_grid_pole(kgds, xpole, ypole)) {  // always the spherical pole
    nret = 0;
    return;
  }
  for (int n = 0; n < npts; ++n) {
    if (iopt >= 0) {
      rlon[n] = 9999;
      rlat[n] = 9999;
    }
  }
  if (iopt <= 0) {
    xpole = 9999;
    ypole = 9999;
  }
  xpole = 0;
  ypole = 0;
}

}  // namespace zv
