#pragma once
// Shared set-up of the map tests: the sample grid (NCEP grid 211, Lambert
// conformal 93 x 65) as the open file's navigation, plan view, fresh map
// window state.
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
