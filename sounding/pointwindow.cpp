// The window around a point.
#include "sounding/pointwindow.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "common/cstmap.h"
#include "common/ffmt.h"
#include "common/gridnavvalue.h"
#include "common/frame.h"
#include "common/projection.h"
#include "common/runlog.h"
#include "common/sectdef.h"
#include "plot/map/mapnav.h"
#include "plot/projections/geodesy.h"
#include "plot/projections/wind_rot.h"
#include "plot/projections/w3fb.h"
#include "sounding/point.h"

namespace zv {

void wind_to_earth(float lonw, float& u, float& v) {
  const float a = map_north_offset(lonw) * kRadPerDegF;
  const float c = std::cos(a), s = std::sin(a);
  const float ue = u * c + v * s;
  v = v * c - u * s;
  u = ue;
}

PointWindow::PointWindow()
    : subwin_(SUBWIN),
      dspset_(DSPSET),
      ixs_(GRIDHDR.IXS),
      ixe_(GRIDHDR.IXE),
      jys_(GRIDHDR.JYS),
      jye_(GRIDHDR.JYE),
      nx_(GRIDHDR.NX),
      ny_(GRIDHDR.NY),
      grdsub_(GRDSUB),
      nav_(file_nav()),
      dmeshl_(map_nav().dmeshl) {}

PointWindow::~PointWindow() {
  SUBWIN = subwin_;
  frame_settings_put_back(dspset_);
  GRIDHDR.IXS = ixs_;
  GRIDHDR.IXE = ixe_;
  GRIDHDR.JYS = jys_;
  GRIDHDR.JYE = jye_;
  GRIDHDR.NX = nx_;
  GRIDHDR.NY = ny_;
  GRDSUB = grdsub_;
  // the words the window changes; the projection stays as the command left it
  FileNav n = file_nav();
  n.gmeshl = nav_.gmeshl;
  n.gpolei = nav_.gpolei;
  n.gpolej = nav_.gpolej;
  n.imax = nav_.imax;
  n.jmax = nav_.jmax;
  set_file_nav(n);
  GRIDNAV.DMESHL = dmeshl_;
  SECTDEF.ICRSST = 1;
  SECTDEF.ITIMST = 1;
}

int PointWindow::form(const PointVariant& v, float lat, float lon_in) {
  const std::string r(v.routine);
  GridHdrBlock& h = GRIDHDR;
  const MapNav m = map_nav();
  FileNav n = file_nav();
  float lon = lon_in;
  ADJLON(lon_in, lon);
  if (!CSTMAP.LCSTMAP) {
    float gx = 0.0f, gy = 0.0f;
    mapnav::to_grid(lat, lon, gx, gy);
    // Far outside the grid the block is empty anyway; keep the integers sane.
    gx = std::clamp(gx, -1.0e6f, 1.0e6f);
    gy = std::clamp(gy, -1.0e6f, 1.0e6f);
    // On a grid whose columns go round the earth the point's column is in
    // the grid's own turn, or a turn later when its neighbours to the west
    // are the last columns: the window then runs on past the last column
    // into the first ones.
    const int turn = mapnav::turn_columns();
    if (turn > 0 && std::isfinite(gx)) {
      gx = mapnav::column_in_turn(gx);
      if (gx - 3.0f < static_cast<float>(m.idx1)) gx += static_cast<float>(turn);
    }
    const int i = static_cast<int>(gx), j = static_cast<int>(gy);
    const int c1 = std::max(i - 3, m.idx1), c2 = std::min(i + 4, mapnav::last_window_column());
    const int r1 = std::max(j - 3, m.idy1), r2 = std::min(j + 4, m.idy2);
    if (c1 >= c2 || r1 >= r2) {
      logline(r + ": (SUBSET) .. POINT IS OFF THE GRID");
      return POINT_NO_WINDOW;
    }
    h.IXS = c1;
    h.IXE = c2;
    h.JYS = r1;
    h.JYE = r2;
    DSPSET.IXWST = static_cast<std::int16_t>(c1);
    DSPSET.IXEST = static_cast<std::int16_t>(c2);
    DSPSET.IYSTH = static_cast<std::int16_t>(r1);
    DSPSET.IYNTH = static_cast<std::int16_t>(r2);
    h.NX = c2 - c1 + 1;
    h.NY = r2 - r1 + 1;
    // the display grid's size, mesh and pole: the window is on it
    n.imax = m.nxgrd;
    n.jmax = m.nygrd;
    n.gmeshl = m.dmeshl;
    if (std::fabs(n.gpolei) > 0.001f && std::fabs(n.gpolej) > 0.001f) {
      n.gpolei = m.dpolei;
      n.gpolej = m.dpolej;
    }
    set_file_nav(n);
    if (v.window_trail) logline(r + ": VALID DATA POINTS...");
    GRDSUB = {c1, c2, r1, r2, 1, turn, turn > 0 ? gx : 0.0f};
    logline(" IXWST,IXEST,IYSTH,IYNTH,ISBSKP,RSCRN=" + ffmt::I(c1, 5) + ffmt::I(c2, 5) + ffmt::I(r1, 5) +
            ffmt::I(r2, 5) + ffmt::I(1, 5) + ffmt::F(static_cast<double>(h.NX) * h.NY, 7, 1));
    if (v.window_trail)
      logline(std::string(v.subset_label) + free_item(c1) + free_item(c2) + free_item(r1) + free_item(r2));
    SUBWIN = SubWinBlock{};
  }
  float x = 0.0f, y = 0.0f, l = lon;
  W3FB04(lat, l, n.gmeshl, n.glonvt, n.alat11, n.alon11, n.trulat, n.ipjtyp.view(), x, y);
  const float xg = mapnav::near_window(x) + n.gpolei, yg = y + n.gpolej;
  if (v.point_line)
    logline(r + " - XGRDPT,YGRDPT,IXS,IXE,IYS,IYE = " + free_item(std::fabs(xg)) + free_item(std::fabs(yg)) +
            free_item(h.IXS) + free_item(h.IXE) + free_item(h.JYS) + free_item(h.JYE));
  if (!(xg >= static_cast<float>(h.IXS) && std::fabs(xg) <= static_cast<float>(h.IXE) &&
        yg >= static_cast<float>(h.JYS) && std::fabs(yg) <= static_cast<float>(h.JYE))) {
    logline(r + ": .. POINT IS OFF THE GRID");
    return POINT_OFF_GRID;
  }
  x_ = 1.0f - static_cast<float>(h.IXS) + xg;
  y_ = 1.0f - static_cast<float>(h.JYS) + yg;
  return 0;
}

}  // namespace zv
