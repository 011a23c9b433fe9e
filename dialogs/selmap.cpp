// Selection map windows: plan area, cross-section path and data point.
#include "dialogs/selmap.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "common/datafile.h"
#include "common/gridnav.h"
#include "common/longitude.h"
#include "common/mapwin.h"
#include "common/paths.h"
#include "common/runlog.h"
#include "common/scrprm.h"
#include "dialogs/selmap_draw.h"
#include "kit/kit.h"
#include "plot/map/ctrans.h"
#include "plot/map/mapdraw.h"
#include "plot/map/mapnav.h"
#include "plot/projections/geodesy.h"

namespace zv {

namespace {

using mapnav::g;

// Map coordinates of a latitude on a meridian; a latitude the projection
// cannot place (beyond a pole of a conic map) is brought just inside.
bool have_display_grid() {
  const auto& n = GRIDNAV;
  // The display window must span at least one grid step each way and the projection name must hold
  // a non-blank: a fixed-width item full of blanks is not empty, hence the second test on it.
  return n.IDX2 > n.IDX1 && n.IDY2 > n.IDY1 && n.DMESHL != 0.0f && !std::string(n.IPJTYP.view()).empty() &&
         n.IPJTYP.view().find_first_not_of(' ') != std::string_view::npos;
}

char ns_letter(float lat) { return selection_ns(lat); }
char ew_letter(float lone) { return selection_ew(lone); }

// Plan drags out a rectangle, Cross drags a line with two ends, and Point marks one position with
// a click.
enum class Kind { Plan, Cross, Point };

struct Ids {
  int dialog;
  const char* title;
  int ok, cancel, clear;
  // run() casts the position in this array to SelMove, so the order here has to follow that enum.
  int moves[6];  // zoom in, zoom out, pan left, right, up, down
};
constexpr Ids kPlanIds{134, "Map Plan Area Select", 1530, 1531, 1460, {1461, 1525, 1526, 1527, 1528, 1529}};
constexpr Ids kCrossIds{135, "Map Cross Section Select", 1546, 1547, 1455, {1532, 1533, 1534, 1535, 1536, 1537}};
constexpr Ids kPointIds{136, "Map Data Point Select", 1558, 1559, 1550, {1551, 1552, 1553, 1554, 1555, 1556}};

constexpr int kToolbarHeight = 64;

// A latitude and east-positive longitude shown in a pair of fields.
void show_position(int flat, int fns, int flon, int few, float lat, float lone) {
  // The sign goes into the letter alone: -33.5 and 151.2 are shown as 33.50 S and 151.20 E. The
  // fields belong to the dialog selected last, so the caller selects it first.
  kit::put_real(flat, std::fabs(lat), "F7.2");
  kit::put_string(fns, std::string(1, ns_letter(lat)));
  kit::put_real(flon, std::fabs(lone), "F7.2");
  kit::put_string(few, std::string(1, ew_letter(lone)));
}

// One modal selection window. run() opens it, draws the map and waits for events; mouse() turns
// presses and drags into the pending selection, and the MAPSELECT functions below copy that out
// after OK. MAPSEL and MAPWIN, filled by draw(), must match the map on the screen, since mouse()
// converts pointer positions through them.
class SelectionWindow {
 public:
  explicit SelectionWindow(Kind k) : kind_(k), ids_(k == Kind::Plan ? kPlanIds : k == Kind::Cross ? kCrossIds : kPointIds) {}

  // Runs the window; true on "OK".
  bool run();

  // pending selection
  float lat1 = 0, lon1 = 0, lat2 = 0, lon2 = 0, dist = 0;  // longitudes east-positive
  // Tell whether each position was ever set; the callers replace their N/S and E/W letters only
  // when it was.
  bool set1 = false, set2 = false;

 private:
  void draw();
  void mouse(const kit::Event& e);
  bool earth_at(int px, int py, float& wx, float& wy, float& lat, float& lone) const;
  void rubber(float x, float y) const;
  void plan_values(float lat, float lone);

  Kind kind_;
  Ids ids_;
  int child_ = -1, pane_ = -1;
  // A clat of 999 makes draw() start from the middle of the display window, and a dist of 0.01 or
  // less makes it show the whole grid.
  SelView view_;
  // dragging_ holds from press to release of a rectangle or line; clicked_ stops pointer moves
  // from replacing a clicked point; drawn_ reports a fresh drawing to the waiting hook once.
  bool dragging_ = false, clicked_ = false, drawn_ = false;
  // The current end must be exactly the one last drawn, because a drag removes the old shape by
  // drawing it a second time.
  float sx_ = 0, sy_ = 0, ex_ = 0, ey_ = 0;  // rubber shape: start and current end (window units)
  // The longitude is west-positive here, unlike lon1 and lon2.
  float slat_ = 0, slonw_ = 0;               // plan: the pressed corner
  // plan: the last pressed point, the centre of the next zoom or pan only
  // ("Clear" draws the map as it was)
  bool pending_ = false;
  float pend_lat_ = 0, pend_lonw_ = 0;
};

// False means that lat and lone are not usable. When only the map conversion failed, wx and wy are
// set already, so a drag can follow the pointer where there is no earth position.
bool SelectionWindow::earth_at(int px, int py, float& wx, float& wy, float& lat, float& lone) const {
  double ux = 0, uy = 0;
  kit::select_window(pane_);
  if (!kit::event_to_units(px, py, ux, uy)) return false;
  wx = static_cast<float>(ux);
  wy = static_cast<float>(uy);
  return selection_from_window(wx, wy, lat, lone);
}

// Draws in whatever draw mode is current: mode 3 while dragging, mode 0 for the final shape.
void SelectionWindow::rubber(float x, float y) const {
  if (kind_ == Kind::Plan) {
    kit::rectangle(sx_, sy_, x, y);
  } else {
    kit::move_to(sx_, sy_);
    kit::line_to(x, y);
  }
}

// Centre and distance of the box from the pressed corner to (lat, lone).
void SelectionWindow::plan_values(float lat, float lone) {
  // Example: a corner at 10 E gives w1 = -10, then 350; a pointer at 20 W gives w2 = 20. They
  // differ by 330, so w2 becomes 380, the mean 365 becomes 5, and the change of sign gives -5,
  // that is 5 W. The plain mean, 185, would lie on the far side of the globe.
  float w1 = slonw_, w2 = -lone;  // west-positive, 0..360
  if (w1 < 0) w1 += 360.0f;
  if (w2 < 0) w2 += 360.0f;
  // the mean along the shorter way round (a box across the prime meridian)
  if (std::fabs(w1 - w2) > 180.0f) (w1 < w2 ? w1 : w2) += 360.0f;
  float c = 0.5f * (w1 + w2);
  if (c >= 360.0f) c -= 360.0f;
  if (c > 180.0f) c -= 360.0f;
  c = -c;
  if (c > 180.0f) c -= 360.0f;
  // The size kept is the latitude height alone, signed by the drag direction: corners at 50 and 30
  // give dist 20 and lat1 40. The box's width in longitude is not stored.
  dist = slat_ - lat;
  lat1 = 0.5f * (slat_ + lat);
  lon1 = c;
  set1 = true;
  kit::put_real(1454, std::fabs(lat1), "F7.2");
  kit::put_string(1456, std::string(1, ns_letter(lat1)));
  kit::put_real(1457, std::fabs(lon1), "F7.2");
  kit::put_string(1458, std::string(1, ew_letter(lon1)));
  kit::put_real(1459, std::fabs(dist), "F7.2");
}

void SelectionWindow::draw() {
  kit::select_window(pane_);
  kit::set_draw_mode(0);
  kit::set_units(0, 0, 1, 1);
  kit::clear_window(kit::rgb(0, 0, 0));
  kit::set_colour_rgb(255, 255, 255);
  kit::set_line_style(0);
  kit::set_line_width(1);
  const auto& n = GRIDNAV;
  if (view_.clat == 999.0f) {
    // from_map takes coordinates relative to DPOLEI and DPOLEJ, so these are subtracted from the
    // middle of the display window.
    const float gx = 0.5f * static_cast<float>(n.IDX1 + n.IDX2) - n.DPOLEI;
    const float gy = 0.5f * static_cast<float>(n.IDY1 + n.IDY2) - n.DPOLEJ;
    mapnav::from_map(gx, gy, view_.clat, view_.clonw);
  }
  float xc = 0, yc = 0;
  mapnav::to_grid(view_.clat, view_.clonw, xc, yc);
  logline("FLAT,FLON,BLOWUP,YJ,XI" + g(view_.clat) + g(view_.clonw) + g(view_.dist) + g(yc) + g(xc));
  // selection_move() leaves 0 here when zooming in has used up the extent, so one more zoom in
  // leads back to the whole grid.
  if (view_.dist <= 0.01f) view_.dist = mapnav::whole_grid_extent(view_.clat);
  // Unclipped at first, so that the range sampled below covers the full view, including parts
  // outside the display window.
  selection_window(view_, false, xc, yc);

  // latitude and longitude range of the window
  SelBounds b{999, -999, 999, -999};
  // IWIN is ordered north, south, west, east.
  const float ixw = MAPSEL.IWIN[2], ixe = MAPSEL.IWIN[3], iys = MAPSEL.IWIN[1], iyn = MAPSEL.IWIN[0];
  // Samples 13 rows across the window, since a curved projection can have its extreme latitude or
  // longitude away from the corners. Rows 0, 3, 6, 9 and 12, which include both edges, take 37
  // points and the others 12.
  for (int r = 0; r < 13; ++r) {
    const bool wide = r % 3 == 0;
    const int np = wide ? 37 : 12;
    const float y = iys + r * (iyn - iys) / 12.0f - mapnav::pole_j();
    for (int k = 0; k < np; ++k) {
      const float x = ixw + k * (ixe - ixw) / static_cast<float>(np - 1) - mapnav::pole_i();
      float la = 0, lo = 0;
      mapnav::from_map(x, y, la, lo);
      // An infinite value would stay as a bound and spoil the range for the graticule.
      if (!std::isfinite(la) || !std::isfinite(lo)) continue;
      // Still west-positive, brought to -180..180: 200 becomes -160.
      lo = static_cast<float>(fmod360(lo));
      if (lo > 180.0f) lo -= 360.0f;
      if (lo < -180.0f) lo += 360.0f;
      b.latmin = std::min<double>(b.latmin, la);
      b.latmax = std::max<double>(b.latmax, la);
      b.lonmin = std::min<double>(b.lonmin, lo);
      b.lonmax = std::max<double>(b.lonmax, lo);
    }
  }
  // With no usable sample latmin is still 999 and latmax -999; the default bounds are taken
  // instead.
  if (b.latmin > b.latmax) b = SelBounds{};
  // The samples can stop short of a pole or of the 180 degree meridian, so a range that comes near
  // is opened up to it: a latmax of 74 becomes 90.01. The extra 0.01 keeps a line at exactly 90 or
  // 180 inside the bounds.
  if (b.latmax > 70) b.latmax = 90.01;
  if (b.latmin < -70) b.latmin = -90.01;
  if (b.lonmax > 160) b.lonmax = 180.01;
  if (b.lonmin < -160) b.lonmin = -180.01;
  const SelGraticule gr = selection_graticule(b.latmax - b.latmin);
  const SelGratLines lines = selection_graticule_lines(b, gr.G);

  const std::string name = kind_ == Kind::Point ? "MAPFIL\\WORLD.MAP" : "MAPFIL\\WRLD1.MAP";
  if (kind_ == Kind::Point) logline("MAPSELECTTSHBT: MAPFIL = " + name);
  std::vector<std::vector<OutlinePoint>> recs;
  // A missing outline file is reported but does not end the window: the graticule is still drawn
  // and positions can still be picked.
  if (!read_selection_map(resolve(name), recs)) {
    logline("ERROR - MAPFILE " + name + " NOT FOUND");
    kit::message_box("Error", "ERROR - MAPFILE NOT FOUND", kit::MsgButtons::Ok, kit::MsgIcon::Stop);
    logline("ERROR - MAPFILE " + name + " NOT FOUND");
    kit::select_window(pane_);
  } else {
    draw_selection_records(recs, gr.T, selection_to_window, PLOTMAPSELECT);
  }
  PLOTMAPSELECT(0, 0, 999);
  draw_selection_graticule(gr, lines, b, selection_to_window, PLOTMAPSELECT,
                           [](float x, float y, float v, int kind) { PLDGMP(x, y, v, 0.007f, kind, 2); });
  PLOTMAPSELECT(0, 0, 999);

  // The adjusted longitude goes into a copy, so view_ keeps the chosen centre and repeated
  // drawings do not add up adjustments.
  SelView adj = view_;
  ADJLON(view_.clonw, adj.clonw);
  if (kind_ == Kind::Point) {
    selection_window(adj, false, xc, yc);
    logline("MAPSELECTTSHBT: IXWST,IXEST,IYSTH,IYNTH 1 = " + g(MAPSEL.IWIN[2]) + g(MAPSEL.IWIN[3]) +
            g(MAPSEL.IWIN[1]) + g(MAPSEL.IWIN[0]));
  }
  // This last call decides what MAPSEL and MAPWIN hold while the window waits, and so how
  // selection_from_window() reads the pointer.
  selection_window(adj, true, xc, yc);

  kit::dialog_select(ids_.dialog);
  kit::set_mouse_reporting(pane_, true, true);
  kit::select_window(pane_);
  kit::set_colour_rgb(255, 255, 0);
  kit::set_fill_style(0);
  // The clearing above has wiped any rubber shape, so a drag under way must not try to remove it.
  dragging_ = false;
  drawn_ = true;
}

void SelectionWindow::mouse(const kit::Event& e) {
  // presses and releases of other buttons are ignored; a move without a
  // button held shows the position under the pointer
  if (e.type != kit::kEvMouseMove && e.v[1] != 1) return;
  float wx = 0, wy = 0, lat = 0, lone = 0;
  const bool ok = earth_at(e.v[2], e.v[3], wx, wy, lat, lone);
  kit::dialog_select(ids_.dialog);
  kit::select_window(pane_);
  if (e.type == kit::kEvMouseDown) {
    // moves and the release are followed again for this press
    kit::set_mouse_reporting(pane_, true, true);
    // Start and end coincide at first; the first move then removes exactly the shape drawn at the
    // press.
    sx_ = ex_ = wx;
    sy_ = ey_ = wy;
    if (kind_ == Kind::Point) {
      kit::set_draw_mode(0);
      kit::set_text_font(103, 0.023333, 0.05);
      // The marker is drawn even where the map gives no position, but the selection changes only
      // with a valid one. Earlier markers stay until the next drawing.
      kit::marker(wx, wy, 6);
      if (ok) {
        lat1 = lat;
        lon1 = lone;
        set1 = clicked_ = true;
        show_position(1453, 1557, 1548, 1549, lat, lone);
      }
      return;
    }
    dragging_ = true;
    kit::set_draw_mode(3);
    kit::set_fill_style(0);
    rubber(wx, wy);
    if (!ok) return;
    if (kind_ == Kind::Plan) {
      slat_ = lat;
      slonw_ = -lone;
      pending_ = true;  // the next zoom or pan centres here
      pend_lat_ = lat;
      pend_lonw_ = -lone;
    } else {
      lat1 = lat;
      lon1 = lone;
      set1 = true;
      show_position(1538, 1545, 1539, 1540, lat, lone);
    }
    return;
  }
  if (e.type == kit::kEvMouseMove) {
    if (dragging_) {
      // In mode 3 the second drawing of the old shape takes it off the map; the new one follows,
      // and its end is remembered for the next move.
      rubber(ex_, ey_);
      rubber(wx, wy);
      ex_ = wx;
      ey_ = wy;
      if (!ok) return;
      if (kind_ == Kind::Plan) {
        plan_values(lat, lone);
      } else {
        lat2 = lat;
        lon2 = lone;
        set2 = true;
        show_position(1541, 1542, 1543, 1544, lat, lone);
      }
      return;
    }
    if (!ok) return;
    switch (kind_) {
      case Kind::Plan:
        // Only shows the position: a plan area's centre is set by a drag, through plan_values().
        show_position(1454, 1456, 1457, 1458, lat, lone);
        break;
      case Kind::Cross:
        lat1 = lat;
        lon1 = lone;
        set1 = true;
        show_position(1538, 1545, 1539, 1540, lat, lone);
        break;
      case Kind::Point:
        if (!clicked_) {
          lat1 = lat;
          lon1 = lone;
          set1 = true;
          show_position(1453, 1557, 1548, 1549, lat, lone);
        }
        break;
    }
    return;
  }
  if (e.type == kit::kEvMouseUp) {
    // Moves are no longer reported after the release. Otherwise the next move without a button
    // would overwrite the start of a finished cross section.
    kit::set_mouse_reporting(pane_, false, false);
    if (!dragging_) return;
    dragging_ = false;
    // The order matters: the last shape is removed while mode 3 still applies, then the final one
    // is drawn to stay in mode 0.
    rubber(ex_, ey_);
    kit::set_draw_mode(0);
    rubber(wx, wy);
    if (!ok) return;
    if (kind_ == Kind::Plan) {
      plan_values(lat, lone);
    } else {
      lat2 = lat;
      lon2 = lone;
      set2 = true;
      show_position(1541, 1542, 1543, 1544, lat, lone);
    }
  }
}

bool SelectionWindow::run() {
  if (!have_display_grid()) {
    logline(std::string(ids_.title) + ": NO DATA FILE OPEN");
    kit::message_box("Error", "Data File Must be Opened First", kit::MsgButtons::Ok, kit::MsgIcon::Stop);
    return false;
  }
  if (LAUTOMODE) {  // nobody to pick anything in automatic mode
    logline(std::string(ids_.title) + ": NOT AVAILABLE IN AUTOMATIC MODE");
    return false;
  }
  const int window_before = kit::current_window();
  // The map drawing needs the pane's own pixel sizes in SCRPRM, so the block is saved here and put
  // back after the loop. The returns on a failed opening come before it is changed.
  const ScrPrmBlock scr_before = SCRPRM;
  kit::ChildOptions o;
  o.title = ids_.title;
  o.x = 150;
  o.y = 0;
  o.width = 711;
  o.height = 551;
  o.flags = kit::kWinCaption | kit::kWinOwned | kit::kWinModal;
  child_ = kit::open_child(o);
  if (child_ < 0) {
    logline(std::string(ids_.title) + ": THE WINDOW CANNOT BE OPENED");
    return false;
  }
  pane_ = kit::split_child_dialog(child_, ids_.dialog, kToolbarHeight);
  if (pane_ < 0) {
    kit::close_window(child_);
    logline(std::string(ids_.title) + ": THE WINDOW CANNOT BE OPENED");
    return false;
  }
  const kit::WindowInfo wi = kit::window_info(pane_);
  // The lower limit of 1 prevents a division by zero for a pane without size.
  SCRPRM.PXW = 1.0f / static_cast<float>(std::max(1, wi.width));
  SCRPRM.PXH = 1.0f / static_cast<float>(std::max(1, wi.height));
  SCRPRM.ASPECT = static_cast<float>(wi.width) / static_cast<float>(std::max(1, wi.height));
  view_ = SelView{};
  draw();

  bool confirmed = false;
  for (bool done = false; !done;) {
    // The hook, when set, runs before every wait; its last argument is true only for the first
    // wait after a drawing.
    if (g_selmap_waiting) g_selmap_waiting(pane_, view_, drawn_);
    drawn_ = false;
    const kit::Event e = kit::wait_event();
    switch (e.type) {
      case kit::kEvButton: {
        if (e.v[0] != ids_.dialog) break;
        const int id = e.v[1];
        if (id == ids_.ok) {
          confirmed = done = true;
        } else if (id == ids_.cancel) {
          done = true;
        } else if (id == ids_.clear) {
          pending_ = false;
          draw();
        } else {
          for (int k = 0; k < 6; ++k) {
            if (id != ids_.moves[k]) continue;
            if (pending_) {
              // The pressed point becomes the centre before the move is applied, so a pan shifts
              // away from that point and a zoom stays on it. It serves for one move only.
              view_.clat = pend_lat_;
              view_.clonw = pend_lonw_;
              pending_ = false;
            }
            selection_move(static_cast<SelMove>(k), view_);
            draw();
          }
        }
        break;
      }
      case kit::kEvClose:
        // Closing either window counts as a cancel, since confirmed stays false.
        if (e.v[0] == child_ || e.v[0] == kit::kRootWindow) done = true;
        break;
      case kit::kEvMouseDown:
      case kit::kEvMouseUp:
      case kit::kEvMouseMove:
        if (e.v[0] == pane_) mouse(e);
        break;
      default:
        break;
    }
  }
  // The window can be closed in the middle of a drag, with mode 3 still set.
  kit::set_draw_mode(0);
  kit::close_window(child_);
  if (kit::dialog_loaded(ids_.dialog)) kit::dialog_unload(ids_.dialog);
  SCRPRM = scr_before;
  // The earlier window may be gone by now, or there may have been none.
  if (window_before >= 0 && kit::window_exists(window_before)) kit::select_window(window_before);
  return confirmed;
}

}  // namespace

// ---------------------------------------------------------------- geometry
char selection_ns(float lat) { return lat >= 0.0f ? 'N' : 'S'; }
// Zero counts as E, as it counts as N for latitudes.
char selection_ew(float lone) { return lone >= 0.0f ? 'E' : 'W'; }

// Sets the map window for a view: RWIN and SELL to SELT take the real bounds, IWIN and
// ISELCOL/ISELROW the whole grid numbers. Both conversions below depend on it, so it must run
// before them. xc and yc return the centre in grid coordinates.
void selection_window(const SelView& v, bool clip, float& xc, float& yc) {
  const auto& n = GRIDNAV;
  mapnav::to_grid(v.clat, v.clonw, xc, yc);
  const mapnav::MapFrame f = mapnav::map_frame(v.clat, v.dist);
  const float xmin = xc - f.half_width, xmax = xc + f.half_width;
  // The frame's bottom and top belong to its own y_centre and are shifted to yc: with y_bottom 5,
  // y_centre 10 and yc 40 the lower bound is 35.
  const float ymin = f.y_bottom + (yc - f.y_centre), ymax = f.y_top + (yc - f.y_centre);
  // Positive bounds are widened to whole grid numbers: 10.3 to 20.2 becomes 10 to 21, while an
  // upper bound of exactly 20 stays 20.
  int ixw = static_cast<int>(xmin), ixe = static_cast<int>(xmax + 0.99999f);
  int iys = static_cast<int>(ymin), iyn = static_cast<int>(ymax + 0.99999f);
  if (clip) {
    const int cx1 = std::max(ixw, n.IDX1), cx2 = std::min(ixe, n.IDX2);
    const int cy1 = std::max(iys, n.IDY1), cy2 = std::min(iyn, n.IDY2);
    // Clips only if a real area remains. A view over columns 30 to 50 on a display window of 1 to
    // 25 would give 30 to 25, so the unclipped numbers are kept. The real bounds are never
    // clipped.
    if (cx1 < cx2 && cy1 < cy2) {
      ixw = cx1;
      ixe = cx2;
      iys = cy1;
      iyn = cy2;
    }
  }
  MAPSEL.RWIN[0] = xmin;
  MAPSEL.RWIN[1] = ymin;
  MAPSEL.RWIN[2] = xmax;
  MAPSEL.RWIN[3] = ymax;
  MAPSEL.IWIN[0] = static_cast<std::int16_t>(iyn);
  MAPSEL.IWIN[1] = static_cast<std::int16_t>(iys);
  MAPSEL.IWIN[2] = static_cast<std::int16_t>(ixw);
  MAPSEL.IWIN[3] = static_cast<std::int16_t>(ixe);
  MAPWIN.SELL = xmin;
  MAPWIN.SELB = ymin;
  MAPWIN.SELR = xmax;
  MAPWIN.SELT = ymax;
  MAPWIN.ISELCOL = ixw;
  MAPWIN.ISELROW = iys;
}

bool selection_to_window(float lat, float lonw, float& wx, float& wy) {
  float gx = 0, gy = 0;
  mapnav::to_grid(lat, lonw, gx, gy);
  if (!std::isfinite(gx) || !std::isfinite(gy)) return false;
  // Counts from the west and south edges of the window set last, which selection_from_window()
  // adds back. The longitude passed in is west-positive.
  wx = gx - MAPSEL.IWIN[2];
  wy = gy - MAPSEL.IWIN[1];
  CTRANS1(&wx, &wy, 1, 0, 0);
  return std::isfinite(wx) && std::isfinite(wy);
}

bool selection_from_window(float wx, float wy, float& lat, float& lone) {
  float x = wx, y = wy;
  CTRANSO(&x, &y, 1, 0, 0, 2);
  x += static_cast<float>(MAPWIN.ISELCOL) - mapnav::pole_i();
  y += static_cast<float>(MAPWIN.ISELROW) - mapnav::pole_j();
  float lonw = 0;
  mapnav::from_map(x, y, lat, lonw);
  if (!std::isfinite(lat) || !std::isfinite(lonw)) return false;
  // The change of sign makes the longitude east-positive, and the next lines bring it to
  // -180..180: 200 west becomes -200, then 160.
  lone = -static_cast<float>(fmod360(lonw));
  if (lone > 180.0f) lone -= 360.0f;
  if (lone < -180.0f) lone += 360.0f;
  return true;
}

void selection_move(SelMove m, SelView& v) {
  // The step comes from the extent before the move and serves zooms and pans alike.
  const float step = static_cast<float>(selection_zoom_step(v.dist));
  switch (m) {
    case SelMove::ZoomIn: v.dist -= step; break;
    case SelMove::ZoomOut: v.dist += step; break;
    // The longitude is west-positive, so a pan to the left, towards the west, adds. It is not
    // wrapped here.
    case SelMove::PanLeft: v.clonw += step; break;
    case SelMove::PanRight: v.clonw -= step; break;
    case SelMove::PanUp: v.clat += step; break;
    case SelMove::PanDown: v.clat -= step; break;
  }
  v.clat = std::clamp(v.clat, -90.0f, 90.0f);
  if (v.dist <= 0.01f) v.dist = 0.0f;  // the whole display window at the next drawing
}

// ---------------------------------------------------------------- the windows
void MAPSELECTPLAN(float& FLAT, char& CNS, float& FLON, char& CEW, float& FDIST, int& ISTAT) {
  ISTAT = 0;
  SelectionWindow w(Kind::Plan);
  if (!w.run()) {
    // After a cancel or a failed opening ISTAT is 1 and the caller's other arguments are
    // untouched.
    ISTAT = 1;
    return;
  }
  // The numbers are returned without sign; the hemisphere is in the letters alone.
  FLAT = std::fabs(w.lat1);
  FLON = std::fabs(w.lon1);
  FDIST = std::fabs(w.dist);
  if (w.set1) {
    CNS = ns_letter(w.lat1);
    CEW = ew_letter(w.lon1);
  }
}

void MAPSELECTCROS(float& SLAT, char& SNS, float& SLON, char& SEW, float& ELAT, char& ENS, float& ELON,
                   char& EEW, int& ISTAT) {
  ISTAT = 0;
  SelectionWindow w(Kind::Cross);
  if (!w.run()) {
    ISTAT = 1;
    return;
  }
  SLAT = std::fabs(w.lat1);
  SLON = std::fabs(w.lon1);
  ELAT = std::fabs(w.lat2);
  ELON = std::fabs(w.lon2);
  // Each end has its own flag, so an end that was never set leaves the caller's letters for it as
  // they were.
  if (w.set1) {
    SNS = ns_letter(w.lat1);
    SEW = ew_letter(w.lon1);
  }
  if (w.set2) {
    ENS = ns_letter(w.lat2);
    EEW = ew_letter(w.lon2);
  }
}

void MAPSELECTTSHBT(float& FLAT, char& CNS, float& FLON, char& CEW, int& ISTAT) {
  ISTAT = 0;
  SelectionWindow w(Kind::Point);
  if (!w.run()) {
    ISTAT = 1;
    return;
  }
  // Without a click this is the last valid position the pointer passed over, since moves set the
  // point until the first click.
  FLAT = std::fabs(w.lat1);
  FLON = std::fabs(w.lon1);
  if (w.set1) {
    CNS = ns_letter(w.lat1);
    CEW = ew_letter(w.lon1);
  }
}

}  // namespace zv
