#pragma once
// Shared set-up of the map tests: the sample grid (NCEP grid 211, Lambert
// conformal 93 x 65) as the open file's navigation, plan view, fresh map
// window state.
#include <cmath>

#include "common/cmdstate.h"
#include "common/cfgset.h"
#include "common/coltab.h"
#include "common/conint.h"
#include "common/cstmap.h"
#include "common/gridhdr.h"
#include "common/gridnav.h"
#include "common/mapctr.h"
#include "common/mapwin.h"
#include "common/navflags.h"
#include "common/scrprm.h"
#include "common/sectdef.h"
#include "plot/map/mapwin.h"

namespace zvtest {

// Independent Lambert conformal rows and columns of grid 211 (spherical
// earth 6371.2 km, tangent 25 N, orientation 95 W, first point 12.19 N
// 133.459 W, 81.2705 km); the longitude is west-positive.
inline void lambert_211(double lat, double lonw, double& x, double& y) {
  const double pi = 3.14159265358979323846;
  const double d2r = pi / 180, re = 6371.2, dx = 81.2705, latin = 25, lov = -95;
  const double n = std::sin(latin * d2r);
  const double f = std::cos(latin * d2r) * std::pow(std::tan(pi / 4 + latin * d2r / 2), n) / n;
  auto rho = [&](double p) { return re * f / std::pow(std::tan(pi / 4 + p * d2r / 2), n); };
  auto xy = [&](double p, double l, double& xx, double& yy) {
    const double th = n * (l - lov) * d2r;
    xx = rho(p) * std::sin(th);
    yy = -rho(p) * std::cos(th);
  };
  double x1, y1, xp, yp;
  xy(12.19, -133.459, x1, y1);
  xy(lat, -lonw, xp, yp);
  x = 1 + (xp - x1) / dx;
  y = 1 + (yp - y1) / dx;
}

inline void sample_grid_211() {
  using namespace zv;
  GRIDNAV = GridNavBlock{};
  auto& n = GRIDNAV;
  n.IPJTYP = "NLCC";
  n.ALAT11 = 12.19f;
  n.ALON11 = 133.459f;
  n.GLONVT = n.DLONVT = n.GLONVT0 = 95.0f;
  n.GMESHL = n.DMESHL = 81.2705f;
  n.TRULAT = n.DTRULAT = 25.0f;
  n.GPOLEI = n.GPOLEJ = n.DPOLEI = n.DPOLEJ = 0.0f;
  n.IMAX = n.NXGRD = 93;
  n.JMAX = n.NYGRD = 65;
  n.IDX1 = 1;
  n.IDX2 = 93;
  n.IDY1 = 1;
  n.IDY2 = 65;
  GRIDHDR = GridHdrBlock{};
  GRIDHDR.NX = 93;
  GRIDHDR.NY = 65;
  SECTDEF = SectDefBlock{};
  CSTMAP = CstMapBlock{};
  SUBWIN = SubWinBlock{};
  DSPSET = DspSetBlock{};
  MAPWIN = MapWinBlock{};
  GRDSUB = GrdSubBlock{};
  MAPSTA = MapStaBlock{};
  MAPFLG = MapFlgBlock{};  // no outlines unless a test selects a map
  LFULG = false;
  SCRPRM.W = 640;
  SCRPRM.H = 480;
  reset_map_window();
}

}  // namespace zvtest
