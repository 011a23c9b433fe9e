// Custom map dialog: three tab pages (latitude-longitude, Lambert, polar
// stereographic), each with its trackbars and a preview of the user grid.
#include "dialogs/custommap.h"

#include <cmath>
#include <string>
#include <vector>

#include "common/cstmap.h"
#include "common/gdsblk.h"
#include "common/gridnav.h"
#include "common/mapwin.h"
#include "common/paths.h"
#include "common/runlog.h"
#include "dialogs/selmap.h"
#include "dialogs/selmap_draw.h"
#include "kit/kit.h"
#include "plot/map/mapdraw.h"
#include "plot/projections/usergrid.h"
#include "shell/cstmgrid.h"
#include "shell/settings.h"
#include "shell/usernavset.h"

namespace zv {

namespace {

constexpr int DLG = 140, PAGE_LTLN = 141, PAGE_NPST = 142, PAGE_NLCC = 143;
constexpr int F_LAT = 1611, F_LON = 1612, F_DIST = 1613, F_TAN = 1614, F_TAB = 1617;
constexpr int B_OK = 1615, B_CANCEL = 1616, B_CLEAR = 1605, B_OPEN = 1622, B_SAVE = 1634;
constexpr const char* GRD_FILTER = "Data Files (*.grd)|*.grd|";

// Ties a tab page to its projection kind, as passed to build_user_grid, and to the ids of its
// preview picture and trackbars. Kind 3 is the Lambert page, the one with a tangent trackbar.
struct Page {
  int id, kind, picture, lat, lon, dist, tan;  // tan 0: no tangent trackbar
};
constexpr Page PAGES[3] = {{PAGE_LTLN, 0, 1596, 1598, 1597, 1599, 0},
                           {PAGE_NLCC, 3, 1600, 1607, 1608, 1609, 1610},
                           {PAGE_NPST, 5, 1604, 1601, 1602, 1603, 0}};

const Page& page_of(int id) {
  for (const Page& p : PAGES)
    if (p.id == id) return p;
  // An unknown id falls back to the latitude-longitude page, so callers get a usable page.
  return PAGES[0];
}

// Cuts toward zero, as the trackbars take whole numbers: -35.7 becomes -35. The exact value stays
// in CSTMAP.
int trunc_int(float v) { return static_cast<int>(v); }

// Brings 0..360 into -180..180: 270 becomes -90, while 180 and anything below it pass unchanged.
float east_half(float lon) { return lon > 180.0f ? lon - 360.0f : lon; }

// One run of the dialog: start once, handle for each event until it returns something other than
// None, then finish once. The values being edited live in the globals CSTMAP and GDSBLK, not here,
// so the grid in use changes while the user is still choosing; finish settles which description
// remains.
class CustomMap {
 public:
  enum class End { None, Ok, Clear, Cancel };

  void start(float flat, char cns, float flon, char cew, float fdist);
  End handle(const kit::Event& ev);
  void finish(End how, float& FLAT, char& CNS, float& FLON, char& CEW, float& FDIST);
  int page() const { return page_.id; }

 private:
  void put_fields();
  void enter_page(int id);
  void rebuild();
  void move(int field);
  void draw();
  void save_as();
  bool open_file();
  void accept();

  // The grid description in force on entry, put back on Cancel.
  Gds entry_{};
  Page page_ = PAGES[0];
  // Negative while there is no preview bitmap; draw then does nothing.
  int bmp_ = -1;
  // map_tried_ limits the outline file to one read per run, whether or not it succeeds; later
  // redraws use map_.
  bool have_map_ = false, map_tried_ = false;
  std::vector<std::vector<OutlinePoint>> map_;
};

void CustomMap::put_fields() {
  kit::dialog_select(DLG);
  kit::put_real(F_LAT, CSTMAP.FLATCNT, "F8.2");
  kit::put_real(F_LON, CSTMAP.FLONCNT, "F8.2");
  kit::put_real(F_DIST, CSTMAP.FLATDST, "F8.2");
  kit::put_real(F_TAN, CSTMAP.FLATTANCONE, "F8.2");
}

void CustomMap::start(float flat, char cns, float flon, char cew, float fdist) {
  GDSBLK.IGDSUS.fill(0);
  // Has to be saved before rebuild below, which overwrites IGDS.
  entry_ = GDSBLK.IGDS;
  if (!kit::dialog_load(DLG)) {
    const int err = kit::last_error();
    kit::message_box("Error",
                     err == kit::kErrNoResource ? "Dialog not present in resource."
                                                 : "General error during dialog creation.",
                     kit::MsgButtons::Ok, kit::MsgIcon::Stop);
  }
  kit::dialog_select(DLG);
  kit::dialog_show(kit::ShowMode::Modeless);
  bmp_ = kit::create_bitmap(CUSTOM_PREVIEW_W, CUSTOM_PREVIEW_H);
  CSTMAP.FLATDST = fdist;
  // The sign is applied to positive input alone, so 35 with 'S' and -35 with 'S' both become -35.
  CSTMAP.FLATCNT = cns == 'S' && flat > 0 ? -flat : flat;
  CSTMAP.FLONCNT = cew == 'W' && flon > 0 ? -flon : flon;
  CSTMAP.FLATTANCONE = 40.0f;
  put_fields();
  logline("MAPSELECTCUSTOM: SELECTING LAT/LON");
  kit::put_tab(F_TAB, PAGE_LTLN);
  page_ = page_of(PAGE_LTLN);
  rebuild();
  kit::dialog_select(page_.id);
  // The latitude trackbar runs negated, so 40 north is position -40; move turns the sign back.
  kit::put_trackbar(page_.lat, trunc_int(-CSTMAP.FLATCNT));
  kit::put_trackbar(page_.lon, trunc_int(CSTMAP.FLONCNT));
  kit::put_trackbar(page_.dist, trunc_int(CSTMAP.FLATDST));
}

// The description of the current page's kind from the custom-map values,
// made the current grid and drawn.
void CustomMap::rebuild() {
  // Works from the CSTMAP values, so these must be up to date first. The copy into IGDS must come
  // before draw, which takes its navigation from there.
  build_user_grid(page_.kind);
  CSTMAP.LCSTMAP = true;
  GDSBLK.IGDS = GDSBLK.IGDSUS;
  draw();
}

void CustomMap::enter_page(int id) {
  page_ = page_of(id);
  // The other two pages set the tangent latitude to 0 when entered, so coming back to Lambert
  // needs a usable value again.
  if (page_.kind == 3 && CSTMAP.FLATTANCONE == 0.0f) CSTMAP.FLATTANCONE = 25.0f;
  build_user_grid(page_.kind);
  CSTMAP.FLONCNT = east_half(CSTMAP.FLONCNT);
  // The trackbar gets 0..360 while CSTMAP keeps -180..180: -90 is shown at 270.
  const float pos = CSTMAP.FLONCNT < 0 ? CSTMAP.FLONCNT + 360.0f : CSTMAP.FLONCNT;
  kit::dialog_select(page_.id);
  kit::put_trackbar(page_.lat, trunc_int(-CSTMAP.FLATCNT));
  kit::put_trackbar(page_.lon, trunc_int(pos));
  kit::put_trackbar(page_.dist, trunc_int(CSTMAP.FLATDST));
  if (page_.tan) kit::put_trackbar(page_.tan, trunc_int(std::fabs(CSTMAP.FLATTANCONE)));
  if (page_.kind != 3) {
    CSTMAP.FLATTANCONE = 0.0f;
  } else if (CSTMAP.FLATCNT < 0 && CSTMAP.FLATTANCONE > 0) {
    // The tangent latitude follows the hemisphere of the centre: centre -30 with tangent 25 gives
    // -25. The trackbar above was set from the magnitude.
    CSTMAP.FLATTANCONE = -CSTMAP.FLATTANCONE;
  }
  put_fields();
  logline(std::string("MAPSELECTCUSTOM: SELECTING ") + CSTMAP.CPRJTYP[0] + CSTMAP.CPRJTYP[1] +
          CSTMAP.CPRJTYP[2] + CSTMAP.CPRJTYP[3]);
  CSTMAP.LCSTMAP = true;
  GDSBLK.IGDS = GDSBLK.IGDSUS;
  draw();
}

void CustomMap::move(int field) {
  kit::dialog_select(page_.id);
  const int pos = kit::get_trackbar(field);
  // Candidates only: CSTMAP is left alone until the Lambert check has passed, so a refused move
  // has nothing to undo.
  float lat = CSTMAP.FLATCNT, dist = CSTMAP.FLATDST;
  if (field == page_.lat) lat = static_cast<float>(-pos);
  else if (field == page_.dist) dist = static_cast<float>(pos);
  if (page_.kind == 3 && (field == page_.lat || field == page_.dist)) {
    // A Lambert map whose poleward edge would cross the pole is refused.
    float reach = 0;
    CHECKNLCCNSBNDRY(lat, CSTMAP.FLONCNT, dist, reach);
    // A reach of exactly 5.0 is still accepted.
    if (reach > 5.0f) {
      logline("MAPSELECTCUSTOM: LAMBERT MAP WOULD CROSS THE POLE, MOVE REFUSED");
      kit::dialog_select(page_.id);
      // Puts the trackbar back to the value still held in CSTMAP; without this it would stay at
      // the refused position.
      kit::put_trackbar(field, trunc_int(field == page_.lat ? -CSTMAP.FLATCNT : CSTMAP.FLATDST));
      draw();
      return;
    }
  }
  if (field == page_.lat) CSTMAP.FLATCNT = lat;
  else if (field == page_.dist) CSTMAP.FLATDST = dist;
  else if (field == page_.lon) CSTMAP.FLONCNT = east_half(static_cast<float>(pos));
  else if (field == page_.tan) CSTMAP.FLATTANCONE = static_cast<float>(pos);
  else return;
  put_fields();
  rebuild();
}

void CustomMap::draw() {
  if (bmp_ < 0) return;
  nav_from_igds();  // the preview projects through the description being edited
  // The drawing that follows goes into the bitmap; it reaches the page as a picture at the end.
  kit::select_window(bmp_);
  kit::set_units(0, 0, 1, 1);
  kit::clear_window(kit::rgb(0, 0, 0));
  kit::set_colour_rgb(255, 255, 255);
  kit::set_line_style(0);
  kit::set_line_width(1);
  SelView v;
  v.clat = CSTMAP.FLATCNT;
  // The view takes longitude west-positive, while CSTMAP is east-positive during editing: -100
  // becomes 100.
  v.clonw = -CSTMAP.FLONCNT;
  v.dist = CSTMAP.FLATDST;
  float xc = 0, yc = 0;
  selection_window(v, false, xc, yc);
  if (!map_tried_) {
    // Set before the read, so a missing file is reported once and not on each trackbar move.
    map_tried_ = true;
    have_map_ = read_selection_map(resolve("MAPFIL\\WRLD1.MAP"), map_);
    if (!have_map_) {
      logline("ERROR - MAPFILE MAPFIL\\WRLD1.MAP NOT FOUND");
      kit::message_box("Error", "ERROR - MAPFILE NOT FOUND", kit::MsgButtons::Ok, kit::MsgIcon::Stop);
      // The bitmap is selected again after the message box so that the graticule still lands in
      // it.
      kit::select_window(bmp_);
    }
  }
  if (have_map_) draw_selection_records(map_, 1, selection_to_window, PLOTMAPSELECT);
  PLOTMAPSELECT(0, 0, 999);
  // the whole earth: 5-degree lines of single dots, labels every 10 degrees
  const SelGraticule g{5, 1, 1, 10, 3};
  draw_selection_graticule(g, SelGratLines{}, SelBounds{}, selection_to_window, PLOTMAPSELECT,
                           [](float x, float y, float val, int kind) { PLDGMP(x, y, val, 0.007f, kind, 2); });
  PLOTMAPSELECT(0, 0, 999);
  kit::dialog_select(page_.id);
  kit::put_bitmap(page_.picture, bmp_);
  // Leaves the main dialog selected, not the page.
  kit::dialog_select(DLG);
}

std::string grd_start() { return resolve("USER") + "/*.grd"; }

void CustomMap::save_as() {
  const std::string chosen = kit::select_file_save("Save Custom Grid Description", GRD_FILTER, grd_start());
  if (!kit::last_dialog_ok() || chosen.empty()) return;
  // Centre and distance go into the file in thousandths; open_file multiplies by 0.001 to get them
  // back.
  const int ctr[3] = {grd_milli(CSTMAP.FLATCNT), grd_milli(CSTMAP.FLONCNT), grd_milli(CSTMAP.FLATDST)};
  const std::string err = write_grd(resolve(chosen), GDSBLK.IGDSUS, ctr);
  if (!err.empty()) {
    logline("MAPSELECTCUSTOM: " + err);
    kit::message_box("Save Custom Grid Description", err, kit::MsgButtons::Ok, kit::MsgIcon::Exclamation);
  }
}

// false when the chosen file cannot be used (reported; the dialog stays).
bool CustomMap::open_file() {
  const std::string chosen = kit::select_file_open("Load Custom Grid Description", GRD_FILTER, grd_start());
  if (!kit::last_dialog_ok() || chosen.empty()) return true;
  // Reading into locals means a file that fails leaves the grid being edited as it was.
  Gds g{};
  int ctr[3] = {0, 0, 0};
  const std::string err = read_grd(resolve(chosen), g, ctr);
  if (!err.empty()) {
    logline("MAPSELECTCUSTOM: " + err);
    kit::message_box("Load Custom Grid Description", err, kit::MsgButtons::Ok, kit::MsgIcon::Exclamation);
    return false;
  }
  // The description is taken as read and not rebuilt from the centre values, so the file's own
  // grid size survives.
  GDSBLK.IGDSUS = g;
  // For a Lambert grid the tangent latitude sits in the twelfth element, in thousandths: 25000
  // gives 25 degrees.
  if (g[0] == 3) CSTMAP.FLATTANCONE = g[11] * 0.001f;
  CSTMAP.FLATCNT = ctr[0] * 0.001f;
  CSTMAP.FLONCNT = ctr[1] * 0.001f;
  CSTMAP.FLATDST = ctr[2] * 0.001f;
  return true;
}

CustomMap::End CustomMap::handle(const kit::Event& ev) {
  const int d = ev.v[0];
  const bool ours = d == DLG || d == PAGE_LTLN || d == PAGE_NPST || d == PAGE_NLCC;
  // Closing the main window also ends the dialog, as a cancel, so the modal loop cannot outlive
  // it.
  if (ev.type == kit::kEvClose && (d == DLG || d == kit::kRootWindow)) return End::Cancel;
  if (!ours) return End::None;
  switch (ev.type) {
    case kit::kEvTabChanged:
      if (ev.v[1] == F_TAB) enter_page(ev.v[2]);
      break;
    case kit::kEvFieldChanged:
      // Field changes count only when they come from the page now shown, because move compares the
      // field with that page's ids.
      if (d == page_.id) move(ev.v[1]);
      break;
    case kit::kEvButton:
      switch (ev.v[1]) {
        case B_OK: return End::Ok;
        case B_CANCEL: return End::Cancel;
        case B_CLEAR: return End::Clear;
        case B_SAVE: save_as(); break;
        case B_OPEN:
          // Opening a file accepts it at once: the dialog ends as with OK, and finish picks up the
          // values open_file stored.
          if (open_file()) return End::Ok;
          break;
        default: break;
      }
      break;
    default:
      break;
  }
  return End::None;
}

void CustomMap::finish(End how, float& FLAT, char& CNS, float& FLON, char& CEW, float& FDIST) {
  if (how == End::Ok) {
    // Kept in a local because the stored longitude changes sign a few lines below; the letter and
    // the returned magnitude need the east-positive value. A centre at -35.5, -97.25 comes back as
    // 35.5 'S' and 97.25 'W', and 0 counts as 'N' or 'E'.
    const float lon = east_half(CSTMAP.FLONCNT);
    CSTCTR[0] = grd_milli(CSTMAP.FLATCNT);
    CSTCTR[1] = grd_milli(lon);
    CSTCTR[2] = grd_milli(CSTMAP.FLATDST);
    CNS = CSTMAP.FLATCNT < 0 ? 'S' : 'N';
    CEW = lon < 0 ? 'W' : 'E';
    CSTMAP.FLONCNT = -lon;  // west-positive from here on
    FLAT = std::fabs(CSTMAP.FLATCNT);
    FLON = std::fabs(lon);
    FDIST = std::fabs(CSTMAP.FLATDST);
    CSTMAP.IGRIDSEL = GDSBLK.IGDSUS[0];
    CSTMAP.LCSTMAP = true;
    // A failed write is logged and does not undo the choice.
    if (PROPERTIESSAVE() != 0) logline("MAPSELECTCUSTOM: THE SETTINGS FILE WAS NOT WRITTEN");
    GDSBLK.IGDS = GDSBLK.IGDSUS;
    // The planes take the size of the description (an opened file may
    // describe more than 50 by 50 points).
    CSTMAP.NXCST = GDSBLK.IGDSUS[1];
    CSTMAP.NYCST = GDSBLK.IGDSUS[2];
  } else if (how == End::Clear) {
    CSTMAP.LCSTMAP = false;
    // Clear goes back to the description kept in IGDSSV, whereas Cancel returns to the one found
    // on entry. Neither touches the caller's values.
    GDSBLK.IGDS = GDSBLK.IGDSSV;
  } else {
    CSTMAP.LCSTMAP = false;
    GDSBLK.IGDS = entry_;
  }
  logline(gds_logtext(" NEW GRID DESCRIPTION SECTION =     ", GDSBLK.IGDS));
  // The navigation of the grid now current; a Lambert true latitude comes
  // from the description's tangent latitude (elements 12 and 13).
  nav_from_igds();
  if (bmp_ >= 0) kit::destroy_bitmap(bmp_);
  bmp_ = -1;
  // The dialog may not be loaded, as start carries on after a failed load.
  if (kit::dialog_loaded(DLG)) {
    kit::dialog_select(DLG);
    kit::dialog_hide();
    kit::dialog_unload(DLG);
  }
}

}  // namespace

void MAPSELECTCUSTOM(float& FLAT, char& CNS, float& FLON, char& CEW, float& FDIST, int& ISTAT) {
  ISTAT = 0;
  const int window_before = kit::current_window();
  // Copied so that the caller's map window is the same after the dialog, whatever the preview did
  // to it.
  const MapWinBlock mapwin_before = MAPWIN;
  CustomMap m;
  m.start(FLAT, CNS, FLON, CEW, FDIST);
  CustomMap::End how = CustomMap::End::None;
  while (how == CustomMap::End::None) {
    // An empty hook is skipped. It runs before each wait, so it sees the result of the event just
    // handled.
    if (g_custommap_waiting) g_custommap_waiting(m.page());
    how = m.handle(kit::wait_event());
  }
  m.finish(how, FLAT, CNS, FLON, CEW, FDIST);
  // Clear counts as success, so ISTAT stays 0 for it although the caller's values are unchanged.
  if (how == CustomMap::End::Cancel) ISTAT = 1;
  MAPWIN = mapwin_before;
  // The window may have been closed while the dialog ran, so its existence is checked first.
  if (window_before >= 0 && kit::window_exists(window_before)) kit::select_window(window_before);
  kit::set_units(0, 0, 1, 1);
}

}  // namespace zv
