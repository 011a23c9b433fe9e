// The Display menu's setup dialogs: plan view, cross section, time section
// and the point displays.  Each writes MACROS/0000.CMD and answers "0000.".
#include "dialogs/display_dialogs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include "common/datafile.h"
#include "common/ffmt.h"
#include "common/gridnav.h"
#include "common/longitude.h"
#include "common/lvltim.h"
#include "common/mapctr.h"
#include "common/mapwin.h"
#include "common/panels.h"
#include "common/paths.h"
#include "common/runlog.h"
#include "common/sectdef.h"
#include "common/text.h"
#include "dialogs/custommap.h"
#include "dialogs/looktable.h"
#include "dialogs/selmap.h"
#include "display/sectsetup.h"
#include "kit/kit.h"
#include "plot/map/mapnav.h"
#include "plot/projections/geodesy.h"
#include "shell/stnidlkup.h"
#include "shell/ui.h"
#include "shell/winsvc.h"

namespace zv {

namespace {

constexpr int LAT = 5, LON = 6;
constexpr std::size_t CMD_LEN = 555;
constexpr int CANCEL = 999;

// ---------------------------------------------------------------- small helpers

// One coordinate as the dialogs show it.
struct Coord {
  double mag = 0;
  char letter = ' ';
};

char up(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// A signed value (north- or west-positive) as magnitude and letter; a
// longitude is first brought into -180..180.
Coord coord_of(float v, int kind) {
  float s = v;
  if (kind == LON) LONGLIM(v, s);
  Coord c;
  std::string text;
  RL2DEG(s, static_cast<std::int16_t>(kind), 1, text, c.letter);
  c.mag = std::min<double>(std::fabs(s), kind == LAT ? 90.0 : 180.0);
  return c;
}

// A location slot's text as a number (0 when it holds none).
double slot_number(const std::string& s) {
  double v = 0;
  const std::string t(trim(s));
  if (t.empty() || !ffmt::read_real(t, v) || !std::isfinite(v)) return 0;
  return std::fabs(v);
}
char slot_letter(const std::string& s) { return s.empty() ? ' ' : up(s[0]); }

double real_field(int field) {
  double v = 0;
  if (!kit::get_real(field, v) || !std::isfinite(v)) return 0;
  return v;
}
char letter_field(int field) {
  const std::string s = kit::get_string(field);
  return s.empty() ? ' ' : up(s[0]);
}
void put_coord(int mag_field, int letter_field_id, const Coord& c) {
  kit::put_real(mag_field, c.mag, "F7.2");
  kit::put_string(letter_field_id, std::string(1, c.letter));
}
Coord read_coord(int mag_field, int letter_field_id) { return {real_field(mag_field), letter_field(letter_field_id)}; }

void set_steps(std::initializer_list<int> fields) {
  for (int f : fields) kit::set_spin_steps(f, 0.01, 1.0);
}

// Next event of interest for a dialog run as its own loop: a button of the
// dialog (its id), or 0 when the dialog or the main window is closed, or no
// answer is to come (automatic mode with nothing scripted).  Field changes
// of the dialog go to changed.
int next_button(int dlg, const std::function<void(int)>& changed = {}) {
  for (;;) {
    if (LAUTOMODE && kit::script::pending_events() == 0) return 0;
    if (g_display_dialog_waiting && kit::dialog_select(dlg)) g_display_dialog_waiting(dlg);
    const kit::Event ev = kit::wait_event();
    if (ev.type == kit::kEvNone) return 0;
    if (ev.type == kit::kEvClose && (ev.v[0] == dlg || ev.v[0] == kit::kRootWindow)) return 0;
    if (ev.v[0] != dlg) continue;
    if (ev.type == kit::kEvButton) return ev.value();
    if (ev.type == kit::kEvFieldChanged && changed) {
      kit::dialog_select(dlg);
      changed(ev.value());
    }
  }
}

void close_dialog(int dlg) {
  if (!kit::dialog_loaded(dlg)) return;
  kit::dialog_select(dlg);
  kit::dialog_hide();
  kit::dialog_unload(dlg);
}

void answer(std::string& command, int& status, const std::vector<std::string>& lines) {
  status = write_scratch_macro(lines);
  if (status == 0) command = pad("0000.", CMD_LEN);
}

std::string name4(std::string_view s) { return pad(s.substr(0, std::min<std::size_t>(s.size(), 4)), 4); }

// The station lookup for one (mode 1) or two stations; true when found.
bool station_lookup(int mode, std::array<std::string, 8>& text) {
  int st = 0;
  STNIDLKUP(mode, text, st);
  return st == 0 && !trim(text[0]).empty();
}

// The same, with the identifier of the (first) station found.
bool station_lookup(int mode, std::array<std::string, 8>& text, std::string& id) {
  int st = 0;
  std::array<std::string, 2> ids;
  STNIDLKUP(mode, text, ids, st);
  id = st == 0 ? ids[0] : std::string();
  return st == 0 && !trim(text[0]).empty();
}

// The lookup list; true when an entry was chosen.
bool list_lookup(int kind, std::vector<std::string>& slots) {
  slots.assign(8, std::string(72, ' '));
  int choice = -999;
  MENUDISPLAYLOOKTABLE(kind, 8, slots, choice);
  return choice != -999;
}

std::string trace_values(float a, char b, float c, char d, float e) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%g %c %g %c %g", a, b, c, d, e);
  return buf;
}

// Grid column and row of a point (west-positive longitude), truncated; 0
// when the point has no position on the grid.
void grid_of(float lat, float lon, int& gx, int& gy) {
  float x = 0, y = 0;
  mapnav::to_grid(lat, lon, x, y);
  gx = std::isfinite(x) && std::fabs(x) < 1.0e6f ? static_cast<int>(x) : 0;
  gy = std::isfinite(y) && std::fabs(y) < 1.0e6f ? static_cast<int>(y) : 0;
}

// The point of a grid position; false when the navigation gives none.
bool point_of(int gx, int gy, float& lat, float& lon) {
  float la = 0, lo = 0;
  mapnav::from_map(static_cast<float>(gx) - mapnav::pole_i(), static_cast<float>(gy) - mapnav::pole_j(), la, lo);
  if (!std::isfinite(la) || !std::isfinite(lo) || std::fabs(la) > 90.0f) return false;
  lat = la;
  LONGLIM(lo, lon);
  return true;
}

}  // namespace

// ---------------------------------------------------------------- building blocks

float signed_degrees(double magnitude, char letter, int kind) {
  const std::string text = ffmt::F(magnitude, 7, 2);
  char l = up(letter);
  float v = 0;
  char err = '0';
  DEG2RL(static_cast<std::int16_t>(kind), text, l, 1, v, err);
  return err == '0' ? v : 0.0f;
}

// The current map window in grid units: the display window of the last map,
// else its unthinned copy, else the whole display grid.  False without a
// display grid (no data file open).
bool current_map_window(float& x1, float& y1, float& x2, float& y2) {
  const auto& n = GRIDNAV;
  if (!(n.IDX2 > n.IDX1 && n.IDY2 > n.IDY1 && n.DMESHL != 0.0f)) return false;
  constexpr float kUnset = 1.0e30f;
  if (SUBWIN.XLLFT < kUnset && SUBWIN.XURHT < kUnset && SUBWIN.XURHT > SUBWIN.XLLFT && SUBWIN.YURHT > SUBWIN.YLLFT) {
    x1 = SUBWIN.XLLFT, y1 = SUBWIN.YLLFT, x2 = SUBWIN.XURHT, y2 = SUBWIN.YURHT;
  } else if (MAPWIN.XLLFT < kUnset && MAPWIN.XURHT < kUnset && MAPWIN.XURHT > MAPWIN.XLLFT &&
             MAPWIN.YURHT > MAPWIN.YLLFT) {
    x1 = MAPWIN.XLLFT, y1 = MAPWIN.YLLFT, x2 = MAPWIN.XURHT, y2 = MAPWIN.YURHT;
  } else {
    x1 = n.IDX1, y1 = n.IDY1, x2 = n.IDX2, y2 = n.IDY2;
  }
  return true;
}

// Latitude and west-positive longitude of a place of the current map window
// given as fractions of its width (from the west) and height (from the
// south); false without a map or where the projection has no place.
bool map_window_place(float fx, float fy, float& lat, float& lonw) {
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  if (!current_map_window(x1, y1, x2, y2)) return false;
  // The map window can reach past the grid (a wide window on a small
  // grid, or one kept from a run of another grid): the places offered lie
  // on the part of it the open grid covers, or on the whole grid.
  const auto& n = GRIDNAV;
  const float cx1 = std::max(x1, static_cast<float>(n.IDX1)), cx2 = std::min(x2, static_cast<float>(n.IDX2));
  const float cy1 = std::max(y1, static_cast<float>(n.IDY1)), cy2 = std::min(y2, static_cast<float>(n.IDY2));
  if (cx2 > cx1 && cy2 > cy1) {
    x1 = cx1, x2 = cx2, y1 = cy1, y2 = cy2;
  } else {
    x1 = n.IDX1, y1 = n.IDY1, x2 = n.IDX2, y2 = n.IDY2;
  }
  const float gx = x1 + fx * (x2 - x1), gy = y1 + fy * (y2 - y1);
  mapnav::from_map(gx - mapnav::pole_i(), gy - mapnav::pole_j(), lat, lonw);
  if (!std::isfinite(lat) || !std::isfinite(lonw) || std::fabs(lat) > 90.0f) return false;
  lonw = static_cast<float>(fmod360(lonw));
  if (lonw > 180.0f) lonw -= 360.0f;
  if (lonw <= -180.0f) lonw += 360.0f;
  return true;
}

std::string lat_field(float v) { return " " + ffmt::F(v, 6, 2); }
std::string lon_field(float v) { return " " + ffmt::F(v, 7, 2); }

int level_kind_of(char letter) {
  switch (up(letter)) {
    case 'U': return 1;
    case 'A': return 2;
    case 'I': return 3;
    case 'H': return 4;
    case 'X': return 10;
    default: return 0;
  }
}
int time_kind_of(char letter) {
  switch (up(letter)) {
    case 'U': return 1;
    case 'A': return 2;
    case 'X': return 10;
    default: return 0;
  }
}
namespace {
// True when a data file's display grid is set up.
bool grid_open() {
  const auto& n = GRIDNAV;
  return n.IDX2 > n.IDX1 && n.IDY2 > n.IDY1;
}
// A value the section cannot be drawn with: refused beside its field, the
// dialog stays up with its values for another.
void refuse_in_dialog(int field, const std::string& why) {
  logline(why);
  kit::refuse_field(field, why);
}
// A kind letter that is none of the kinds: refused beside its field, the
// dialog stays up for another.
void refuse_kind(int field, char letter, const char* what, const char* kinds) {
  const std::string why = std::string(what) + " KIND \"" + std::string(1, letter) + "\" IS NOT A " + what +
                          " KIND (" + kinds + ")";
  refuse_in_dialog(field, why);
}
}  // namespace
char level_letter(int kind) {
  switch (kind) {
    case 1: return 'U';
    case 2: return 'A';
    case 3: return 'I';
    case 4: return 'H';
    case 10: return 'X';
    default: return ' ';
  }
}
char time_letter(int kind) {
  switch (kind) {
    case 1: return 'U';
    case 2: return 'A';
    case 10: return 'X';
    default: return ' ';
  }
}

std::vector<std::string> plan_lines(float lat, float lon, float dist) {
  return {"LOOP", "AREA" + lat_field(lat) + lon_field(lon) + lat_field(dist), "EMAP", "ENDL"};
}

namespace {
// The section word of a level kind (U and X keep the plain word; a kind
// outside the table draws as U).
std::string section_word(char plain, int level_kind) {
  const std::string base = plain == 'X' ? "XSC" : "TSC";
  if (level_kind == 3) return base + "I";
  if (level_kind == 4) return base + "H";
  return base + "T";
}
}  // namespace

std::vector<std::string> cross_lines(int level_kind, std::string_view list_name, float lat1, float lon1,
                                     float lat2, float lon2) {
  std::vector<std::string> l{"LOOP"};
  if (level_kind == 2) l.push_back("ALVL");
  if (level_kind == 10) l.push_back("XLVL " + name4(list_name));
  l.push_back(section_word('X', level_kind) + lat_field(lat1) + lon_field(lon1) + lat_field(lat2) +
              lon_field(lon2));
  l.push_back("EMAP");
  l.push_back("ENDL");
  return l;
}

std::vector<std::string> time_lines(int time_kind, int level_kind, std::string_view time_name,
                                    std::string_view level_name, float lat, float lon) {
  std::vector<std::string> l{"LOOP"};
  if (time_kind == 10) l.push_back("THRS " + name4(time_name));
  if (level_kind == 10) l.push_back("XLVL " + name4(level_name));
  if (time_kind == 2) l.push_back("ATIM");
  if (level_kind == 2) l.push_back("ALVL");
  l.push_back(section_word('T', level_kind) + lat_field(lat) + lon_field(lon));
  l.push_back("EMAP");
  l.push_back("ENDL");
  return l;
}

std::vector<std::string> point_lines(const PointChoice& c) {
  static const char* const words[] = {"SKEW", "STUV", "TEPH", "HODO", "BUFK", "TRAJ"};
  const int t = c.type >= 1 && c.type <= 6 ? c.type : 1;
  const std::string_view station = trim(c.station);
  // A station's identifier of four characters is a point the point words
  // take as it is (STIDKOKC); any other (three characters would be read
  // with a K before them) is given by its position.
  const bool by_station = station.size() == 4 && station.find_first_of(" ./") == std::string_view::npos;
  std::string line = std::string(words[t - 1]) +
                     (by_station ? " STID" + std::string(station)
                                 : " LAT" + std::string(trim(ffmt::F(c.lat_mag, 8, 2))) + c.lat_letter + " LON" +
                                       std::string(trim(ffmt::F(c.lon_mag, 8, 2))) + c.lon_letter);
  if (t == 6) line += c.direction == 1 ? " BKW" : " FWD";
  if (t == 5 && c.ensemble) line += " ENSMBL";
  std::vector<std::string> l;
  if (t <= 4 && c.animate) l.push_back("ANMA");
  l.push_back("LOOP");
  l.push_back(line);
  l.push_back("ENDL");
  return l;
}

namespace {
// Writes text over path through a temporary file flushed to the disk and
// renamed over it.
bool replace_file(const std::string& path, const std::string& text) { return kit::os::replace_file(path, text); }
}  // namespace

int write_scratch_macro(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += std::string(rtrim(l)) + "\n";
  const std::string path = resolve("MACROS\\0000.CMD");
  if (!path.empty() && replace_file(path, text)) return 0;
  logline("UNABLE TO WRITE THE MACRO FILE " + path);
  ui_message("Unable to write the macro file " + path, "Error", 3);
  return CANCEL;
}

int point_group(int type) {
  if (type == 4) return 2;
  if (type == 5) return 3;
  if (type == 6) return 4;
  return 1;
}

bool read_point_memory(PointMemory& m) {
  const auto recs = read_saved("GDPNT.INF");
  if (recs.empty()) return false;
  const auto& r = recs[0];
  for (std::size_t k = 0; k < 8 && k < r.size(); ++k) {
    float v = 0;
    if (!saved_real(r[k], v)) return true;
    (k % 2 == 0 ? m.lat : m.lon)[k / 2] = v;
  }
  if (r.size() < 8 || recs.size() < 2) return true;
  int v = 0;
  if (recs[1].empty() || !saved_int(recs[1][0], v)) return true;
  m.type = v;
  if (recs[1].size() > 1 && saved_int(recs[1][1], v)) m.extra = v;
  return true;
}

bool write_point_memory(const PointMemory& m) {
  std::string text;
  char b[32];
  for (int g = 0; g < 4; ++g) {
    std::snprintf(b, sizeof b, " %.4f %.4f", static_cast<double>(m.lat[g]), static_cast<double>(m.lon[g]));
    text += b;
  }
  std::snprintf(b, sizeof b, "\n %d %d\n", m.type, m.extra);
  text += b;
  const std::string path = resolve("GDPNT.INF");
  return !path.empty() && replace_file(path, text);
}

// ---------------------------------------------------------------- plan view

namespace {
namespace plan {
constexpr int DLG = 109, F_LAT = 1031, F_NS = 1032, F_LON = 1033, F_EW = 1034, F_DIST = 1035, B_FULL = 1036,
              B_LOOKUP = 1037, B_STATION = 1038, B_MAP = 1124, B_CUSTOM = 1595, B_OK = 1039, B_CANCEL = 1040;
}
}  // namespace

void MENUDISPLAYPLANENTRY(std::string& command, int& status) {
  using namespace plan;
  if (g_trace) logline("MenuDisplayPlanEntry (MDPE) start");
  status = CANCEL;
  Coord lat = coord_of(MAPCTR.FLAT, LAT), lon = coord_of(MAPCTR.FLON, LON);
  double dist = MAPCTR.BLOWUP;
  auto show = [&] {
    if (!kit::dialog_load(DLG)) return false;
    put_coord(F_LAT, F_NS, lat);
    put_coord(F_LON, F_EW, lon);
    kit::put_real(F_DIST, dist, "F7.2");
    set_steps({F_LAT, F_LON});
    kit::dialog_show(kit::ShowMode::Modeless);
    return true;
  };
  if (!show()) {
    logline("MDPE: DIALOG 109 NOT AVAILABLE");
    return;
  }
  for (bool done = false; !done;) {
    const int b = next_button(DLG);
    switch (b) {
      case B_FULL:
        lat.mag = lon.mag = dist = 0;
        kit::put_real(F_LAT, 0, "F7.2");
        kit::put_real(F_LON, 0, "F7.2");
        kit::put_real(F_DIST, 0, "F7.2");
        break;
      case B_LOOKUP: {
        close_dialog(DLG);
        std::vector<std::string> s;
        if (list_lookup(1, s)) {
          lat = {slot_number(s[0]), slot_letter(s[1])};
          lon = {slot_number(s[2]), slot_letter(s[3])};
          dist = slot_number(s[4]);
        }
        show();
        break;
      }
      case B_STATION: {
        close_dialog(DLG);
        std::array<std::string, 8> t;
        if (station_lookup(1, t)) {
          lat = {slot_number(t[0]), slot_letter(t[1])};
          lon = {slot_number(t[2]), slot_letter(t[3])};
          dist = 10;
        }
        show();
        break;
      }
      case B_MAP: {
        close_dialog(DLG);
        float fl = 0, fo = 0, fd = 0;
        char ns = 'N', ew = 'W';
        int st = 1;
        MAPSELECTPLAN(fl, ns, fo, ew, fd, st);
        if (st == 0) {
          lat = {fl, up(ns)};
          lon = {fo, up(ew)};
          dist = fd;
        }
        show();
        break;
      }
      case B_CUSTOM: {
        close_dialog(DLG);
        const int keep = PANELS.IWINCUR;
        float fl = static_cast<float>(lat.mag), fo = static_cast<float>(lon.mag), fd = static_cast<float>(dist);
        char ns = lat.letter, ew = lon.letter;
        int st = 1;
        if (g_trace) logline("CALL MAPSELECTCUSTOM " + trace_values(fl, ns, fo, ew, fd));
        MAPSELECTCUSTOM(fl, ns, fo, ew, fd, st);
        if (g_trace) logline("RETURN MAPSELECTCUSTOM " + trace_values(fl, ns, fo, ew, fd));
        PANELS.IWINCUR = keep;
        if (st == 0) {
          lat = {fl, up(ns)};
          lon = {fo, up(ew)};
          dist = fd;
        }
        show();
        WINSAVELOAD(2);
        break;
      }
      case B_OK: {
        kit::dialog_select(DLG);
        const Coord la = read_coord(F_LAT, F_NS), lo = read_coord(F_LON, F_EW);
        const double d = real_field(F_DIST);
        answer(command, status,
               plan_lines(signed_degrees(la.mag, la.letter, LAT), signed_degrees(lo.mag, lo.letter, LON),
                          static_cast<float>(d)));
        done = true;
        break;
      }
      case B_CANCEL:
      case 0: done = true; break;
      default: break;
    }
  }
  close_dialog(DLG);
  if (g_trace) logline("MenuDisplayPlanEntry (MDPE) end");
}

// ---------------------------------------------------------------- cross section

namespace {
namespace cross {
constexpr int DLG = 112, F_LAT1 = 1048, F_NS1 = 1050, F_LON1 = 1052, F_EW1 = 1054, F_LAT2 = 1049, F_NS2 = 1051,
              F_LON2 = 1053, F_EW2 = 1055, F_KIND = 1060, F_NAME = 1062, B_LOOKUP = 1063, B_STATION = 1064,
              B_MAP = 1123, B_OK = 1065, B_CANCEL = 1066;
// The dialog's fields.
struct Fields {
  std::array<Coord, 4> c;  // start latitude, start longitude, end latitude, end longitude
  char kind = 'U';
  std::string name = "    ";
};
void put(const Fields& f) {
  put_coord(F_LAT1, F_NS1, f.c[0]);
  put_coord(F_LON1, F_EW1, f.c[1]);
  put_coord(F_LAT2, F_NS2, f.c[2]);
  put_coord(F_LON2, F_EW2, f.c[3]);
  kit::put_string(F_KIND, std::string(1, f.kind));
  kit::put_string(F_NAME, f.name);
  set_steps({F_LAT1, F_LON1, F_LAT2, F_LON2});
}
Fields get() {
  Fields f;
  f.c = {read_coord(F_LAT1, F_NS1), read_coord(F_LON1, F_EW1), read_coord(F_LAT2, F_NS2),
         read_coord(F_LON2, F_EW2)};
  f.kind = letter_field(F_KIND);
  f.name = name4(kit::get_string(F_NAME));
  return f;
}
// Fields from eight location slots.
void take_slots(Fields& f, const std::vector<std::string>& s) {
  for (std::size_t k = 0; k < 4; ++k) f.c[k] = {slot_number(s[2 * k]), slot_letter(s[2 * k + 1])};
}
}  // namespace cross
}  // namespace

void MENUDISPLAYCROSSENTRY(std::string& command, int& status) {
  using namespace cross;
  if (g_trace) logline("MenuDisplayCrossEntry (MDCE) START");
  status = CANCEL;
  int kind = 1;
  std::string name = "    ";
  const auto recs = read_saved("XSCT.INF");
  bool have_ends = false;
  if (!recs.empty()) {
    float* ends[4] = {&SECTDEF.XLAT1, &SECTDEF.XLON1, &SECTDEF.XLAT2, &SECTDEF.XLON2};
    bool line_ok = recs[0].size() >= 4;
    for (std::size_t k = 0; k < 4 && k < recs[0].size(); ++k) {
      float v = 0;
      if (!saved_real(recs[0][k], v)) {
        line_ok = false;
        break;
      }
      *ends[k] = v;
    }
    // Ends saved on a run of another grid that lie wholly off the open
    // grid would only bring the set-up's prompt for other ends: the
    // dialog offers its places on the open grid instead.
    have_ends = line_ok && (!grid_open() || section_end_on_grid(SECTDEF.XLAT1, SECTDEF.XLON1) ||
                            section_end_on_grid(SECTDEF.XLAT2, SECTDEF.XLON2));
    if (line_ok && recs.size() > 1) {
      const auto& r = recs[1];
      int v = 0, unused = 0;
      if (!r.empty() && saved_int(r[0], v)) {
        kind = v;
        if (r.size() > 2 && saved_int(r[1], unused)) name = saved_text4(r[2]);
      }
    }
  }
  Fields opened;
  opened.c = {coord_of(SECTDEF.XLAT1, LAT), coord_of(SECTDEF.XLON1, LON), coord_of(SECTDEF.XLAT2, LAT),
              coord_of(SECTDEF.XLON2, LON)};
  if (!have_ends) {
    // No section set up yet: the preset end points mark "none", so the
    // dialog offers a west-east path across the middle of the current map
    // window, or blank places when no map is open.
    float la1 = 0, lo1 = 0, la2 = 0, lo2 = 0;
    if (map_window_place(0.1f, 0.5f, la1, lo1) && map_window_place(0.9f, 0.5f, la2, lo2)) {
      opened.c = {coord_of(la1, LAT), coord_of(lo1, LON), coord_of(la2, LAT), coord_of(lo2, LON)};
    } else {
      for (Coord& c : opened.c) c = {0, ' '};
    }
  }
  opened.kind = level_letter(kind);
  opened.name = name;
  auto show = [](const Fields& f) {
    if (!kit::dialog_load(DLG)) return false;
    put(f);
    kit::dialog_show(kit::ShowMode::Modeless);
    return true;
  };
  if (!show(opened)) {
    logline("MDCE: DIALOG 112 NOT AVAILABLE");
    return;
  }
  for (bool done = false; !done;) {
    const int b = next_button(DLG);
    switch (b) {
      case B_LOOKUP: {
        kit::dialog_select(DLG);
        Fields f = get();
        close_dialog(DLG);
        std::vector<std::string> s;
        if (list_lookup(2, s)) take_slots(f, s);
        else f = opened;
        show(f);
        break;
      }
      case B_STATION: {
        kit::dialog_select(DLG);
        Fields f = get();
        close_dialog(DLG);
        std::array<std::string, 8> t;
        if (station_lookup(2, t)) take_slots(f, std::vector<std::string>(t.begin(), t.end()));
        else f = opened;
        show(f);
        break;
      }
      case B_MAP: {
        kit::dialog_select(DLG);
        Fields f = get();
        close_dialog(DLG);
        logline("MDCE - CALLING MAPSELECTCROS...");
        float v[4] = {0, 0, 0, 0};
        char l[4] = {'N', 'W', 'N', 'W'};
        int st = 1;
        MAPSELECTCROS(v[0], l[0], v[1], l[1], v[2], l[2], v[3], l[3], st);
        show(f);
        WINSAVELOAD(2);
        if (st == 0) {
          for (std::size_t k = 0; k < 4; ++k) f.c[k] = {v[k], up(l[k])};
          kit::dialog_select(DLG);
          put(f);
        }
        SETGRAPHICSPARMS();
        break;
      }
      case B_OK: {
        kit::dialog_select(DLG);
        const Fields f = get();
        const int k = level_kind_of(f.kind);
        if (k == 0 && f.kind != ' ') {
          refuse_kind(F_KIND, f.kind, "LEVEL", "U A I H X");
          break;
        }
        if (k != 0) {
          kind = k;
          LVLTIM.IULVL = static_cast<std::int16_t>(k);
        }
        answer(command, status,
               cross_lines(kind, f.name, signed_degrees(f.c[0].mag, f.c[0].letter, LAT),
                           signed_degrees(f.c[1].mag, f.c[1].letter, LON),
                           signed_degrees(f.c[2].mag, f.c[2].letter, LAT),
                           signed_degrees(f.c[3].mag, f.c[3].letter, LON)));
        done = true;
        break;
      }
      case B_CANCEL:
      case 0: done = true; break;
      default: break;
    }
  }
  close_dialog(DLG);
  if (g_trace) logline("MenuDisplayCrossEntry (MDCE) END " + std::to_string(status));
}

// ---------------------------------------------------------------- time section

namespace {
namespace timesec {
constexpr int DLG = 113, F_LAT = 1067, F_NS = 1068, F_LON = 1069, F_EW = 1070, F_LKIND = 1071, F_LNAME = 1072,
              F_TKIND = 1074, F_TNAME = 1076, B_LOOKUP = 1077, B_STATION = 1078, B_MAP = 1122, B_OK = 1079,
              B_CANCEL = 1080;
struct Fields {
  Coord lat, lon;
  char lkind = 'U', tkind = 'U';
  std::string lname = "    ", tname = "    ";
};
void put(const Fields& f) {
  put_coord(F_LAT, F_NS, f.lat);
  put_coord(F_LON, F_EW, f.lon);
  kit::put_string(F_LKIND, std::string(1, f.lkind));
  kit::put_string(F_LNAME, f.lname);
  kit::put_string(F_TKIND, std::string(1, f.tkind));
  kit::put_string(F_TNAME, f.tname);
  set_steps({F_LAT, F_LON});
}
Fields get() {
  Fields f;
  f.lat = read_coord(F_LAT, F_NS);
  f.lon = read_coord(F_LON, F_EW);
  f.lkind = letter_field(F_LKIND);
  f.tkind = letter_field(F_TKIND);
  f.lname = name4(kit::get_string(F_LNAME));
  f.tname = name4(kit::get_string(F_TNAME));
  return f;
}
}  // namespace timesec
}  // namespace

void MENUDISPLAYTIMEENTRY(std::string& command, int& status) {
  using namespace timesec;
  if (g_trace) logline("MenuDisplayTimeEntry (MDTE) START");
  status = CANCEL;
  LVLTIM.IULVL = 1;
  LVLTIM.IUTIM = 1;
  int lkind = 1;
  Fields opened;
  opened.lat = {0, ' '};
  opened.lon = {0, ' '};
  const auto recs = read_saved("TSCT.INF");
  float lat = 0, lon = 0;
  bool point = false;
  if (!recs.empty() && recs[0].size() >= 2 && saved_real(recs[0][0], lat) && saved_real(recs[0][1], lon) &&
      recs.size() > 1) {
    // The second record in order: level kind, time kind, a count, the two
    // list names; reading stops at the first item that is not right.
    const auto& r = recs[1];
    int v = 0;
    bool ok = r.size() >= 5;
    if (!r.empty() && saved_int(r[0], v)) lkind = v;
    else ok = false;
    if (ok && saved_int(r[1], v)) LVLTIM.IUTIM = static_cast<std::int16_t>(v);
    else ok = false;
    if (ok && saved_int(r[2], v)) {
      opened.lname = saved_text4(r[3]);
      opened.tname = saved_text4(r[4]);
    } else {
      ok = false;
    }
    point = ok;
  }
  if (!point && map_window_place(0.5f, 0.5f, lat, lon)) {
    // no time section set up yet: the centre of the current map window
    point = true;
  }
  if (point) {
    opened.lat = coord_of(lat, LAT);
    opened.lon = coord_of(lon, LON);
  }
  opened.lkind = level_letter(lkind);
  opened.tkind = time_letter(LVLTIM.IUTIM);
  auto show = [](const Fields& f) {
    if (!kit::dialog_load(DLG)) return false;
    put(f);
    kit::dialog_show(kit::ShowMode::Modeless);
    return true;
  };
  if (!show(opened)) {
    logline("MDTE: DIALOG 113 NOT AVAILABLE");
    return;
  }
  for (bool done = false; !done;) {
    const int b = next_button(DLG);
    switch (b) {
      case B_LOOKUP:
      case B_STATION: {
        kit::dialog_select(DLG);
        Fields f = get();
        close_dialog(DLG);
        bool found = false;
        std::vector<std::string> s;
        if (b == B_LOOKUP) {
          found = list_lookup(3, s);
        } else {
          std::array<std::string, 8> t;
          found = station_lookup(1, t);
          s.assign(t.begin(), t.end());
        }
        if (found) {
          f.lat = {slot_number(s[0]), slot_letter(s[1])};
          f.lon = {slot_number(s[2]), slot_letter(s[3])};
        } else {
          f.lat = opened.lat;
          f.lon = opened.lon;
        }
        show(f);
        break;
      }
      case B_MAP: {
        kit::dialog_select(DLG);
        Fields f = get();
        close_dialog(DLG);
        float fl = 0, fo = 0;
        char ns = 'N', ew = 'W';
        int st = 1;
        MAPSELECTTSHBT(fl, ns, fo, ew, st);
        show(f);
        WINSAVELOAD(2);
        if (st == 0) {
          f.lat = {fl, up(ns)};
          f.lon = {fo, up(ew)};
          kit::dialog_select(DLG);
          put(f);
        }
        SETGRAPHICSPARMS();
        break;
      }
      case B_OK: {
        kit::dialog_select(DLG);
        Fields f = get();
        f.lname = upper(f.lname);
        f.tname = upper(f.tname);
        const int lk = level_kind_of(f.lkind), tk = time_kind_of(f.tkind);
        if (lk == 0 && f.lkind != ' ') {
          refuse_kind(F_LKIND, f.lkind, "LEVEL", "U A I H X");
          break;
        }
        if (tk == 0 && f.tkind != ' ') {
          refuse_kind(F_TKIND, f.tkind, "TIME", "U A X");
          break;
        }
        if (lk != 0) {
          lkind = lk;
          LVLTIM.IULVL = static_cast<std::int16_t>(lk);
        }
        if (tk != 0) LVLTIM.IUTIM = static_cast<std::int16_t>(tk);
        if (f.lat.letter == ' ') f.lat.letter = 'N';
        if (f.lon.letter == ' ') f.lon.letter = 'W';
        const float tlat = signed_degrees(f.lat.mag, f.lat.letter, LAT);
        const float tlon = signed_degrees(f.lon.mag, f.lon.letter, LON);
        if (grid_open() && !section_end_on_grid(tlat, tlon)) {
          // said here, the dialog's values kept: the set-up would only ask
          // for another point on the text line and draw the section before
          refuse_in_dialog(F_LAT, "TIME SECTION POINT IS OFF THE GRID - CHOOSE A POINT ON THE MAP");
          break;
        }
        answer(command, status, time_lines(LVLTIM.IUTIM, lkind, f.tname, f.lname, tlat, tlon));
        done = true;
        break;
      }
      case B_CANCEL:
      case 0: done = true; break;
      default: break;
    }
  }
  close_dialog(DLG);
  if (g_trace) logline("MenuDisplayTimeEntry (MDTE) END");
}

// ---------------------------------------------------------------- point displays

namespace {
namespace pointdlg {
constexpr int DLG = 133, F_SKEW = 1434, F_STUV = 1435, F_TEPH = 1437, F_HODO = 1438, F_BUFK = 1439,
              F_TRAJ = 1436, F_LAT = 1440, F_NS = 1443, F_LON = 1441, F_EW = 1442, F_GX = 1444, F_GY = 1445,
              F_FWD = 1446, F_BKW = 1447, F_ANIM = 1633, F_NOENS = 1585, F_ENS = 1586, B_LOOKUP = 1448,
              B_STATION = 1449, B_MAP = 1450, B_OK = 1451, B_CANCEL = 1452;
// Option buttons in the order of the display types.
constexpr int TYPE_BUTTON[6] = {F_SKEW, F_STUV, F_TEPH, F_HODO, F_BUFK, F_TRAJ};

struct Point {
  PointMemory mem;
  int type = 1;
  float lat = 0, lon = 0;  // the point being edited
  int direction = 0;
  bool ensemble = false;

  int group() const { return point_group(type) - 1; }
  // One point for every kind of display: the one shown is the one drawn,
  // whichever kind is chosen (the file keeps a place per group for the
  // files written before; each gets the point).
  void store() {
    mem.lat.fill(lat);
    mem.lon.fill(lon);
  }
  // Magnitudes, letters and grid position of the point into the fields.
  void show_point(bool grid_too = true) const {
    put_coord(F_LAT, F_NS, coord_of(lat, LAT));
    put_coord(F_LON, F_EW, coord_of(lon, LON));
    if (grid_too) show_grid();
  }
  void show_grid() const {
    int gx = 0, gy = 0;
    grid_of(lat, lon, gx, gy);
    kit::put_integer(F_GX, gx);
    kit::put_integer(F_GY, gy);
  }
  void controls() {
    kit::set_field_enabled(F_ANIM, type <= 4);
    kit::set_field_enabled(F_FWD, type == 6);
    kit::set_field_enabled(F_BKW, type == 6);
    kit::set_field_enabled(F_NOENS, type == 5);
    kit::set_field_enabled(F_ENS, type == 5);
    if (type == 6) {
      direction = 0;
      kit::put_radio(F_FWD, 1);  // first of its group: forward
    }
    if (type == 5) {
      ensemble = false;
      kit::put_radio(F_NOENS, 1);
    }
  }
  // A magnitude or letter changed: the typed point.
  void from_fields() {
    const Coord la = read_coord(F_LAT, F_NS), lo = read_coord(F_LON, F_EW);
    lat = static_cast<float>(la.letter == 'S' ? -la.mag : la.mag);
    lon = static_cast<float>(lo.letter == 'E' ? -lo.mag : lo.mag);
    store();
    show_grid();
  }
  void from_grid() {
    int gx = 0, gy = 0;
    if (!kit::get_integer(F_GX, gx) || !kit::get_integer(F_GY, gy)) return;
    float la = 0, lo = 0;
    if (!point_of(gx, gy, la, lo)) return;
    lat = la;
    lon = lo;
    store();
    show_point(false);
  }
  void set_type(int t) {
    type = t;
    controls();
  }
  void changed(int field) {
    if (field == F_LAT || field == F_LON || field == F_NS || field == F_EW) return from_fields();
    if (field == F_GX || field == F_GY) return from_grid();
    for (int t = 1; t <= 6; ++t)
      if (field == TYPE_BUTTON[t - 1]) return set_type(t);
    if (field == F_FWD) direction = 0;
    else if (field == F_BKW) direction = 1;
    else if (field == F_NOENS) ensemble = false;
    else if (field == F_ENS) ensemble = true;
  }
  // A chosen position (magnitudes and letters) becomes the point.
  void take(double la, char ns, double lo, char ew) {
    lat = signed_degrees(la, ns, LAT);
    lon = signed_degrees(lo, ew, LON);
    store();
    show_point();
  }
};
}  // namespace pointdlg
}  // namespace

void MENUDISPLAYSNDHDOBUFTRJENTRY(std::string& command, int& status) {
  using namespace pointdlg;
  if (g_trace) logline("MenuDisplaySndHdoBufTrjEntry (MDSHBT) START");
  status = CANCEL;
  Point p;
  // Without a saved file every group starts at the map centre.
  p.mem.lat.fill(MAPCTR.FLAT);
  p.mem.lon.fill(MAPCTR.FLON);
  read_point_memory(p.mem);
  p.type = p.mem.type >= 1 && p.mem.type <= 6 ? p.mem.type : 1;
  // the point of the display drawn last
  p.lat = p.mem.lat[static_cast<std::size_t>(p.group())];
  p.lon = p.mem.lon[static_cast<std::size_t>(p.group())];
  bool animate = false;
  // The station the point was last chosen by, with the fields it wrote: the
  // answer names the station while the fields still hold its position.
  std::string station;
  Coord station_lat{}, station_lon{};
  auto show = [&] {
    if (!kit::dialog_load(DLG)) return false;
    // Group positions: the types in order, forward then backward, without
    // then with the ensemble.
    kit::put_radio(F_SKEW, p.type);
    kit::put_radio(F_FWD, p.direction + 1);
    kit::put_radio(F_NOENS, p.ensemble ? 2 : 1);
    kit::put_check(F_ANIM, animate);
    p.show_point();
    kit::set_field_enabled(F_ANIM, p.type <= 4);
    kit::set_field_enabled(F_FWD, p.type == 6);
    kit::set_field_enabled(F_BKW, p.type == 6);
    kit::set_field_enabled(F_NOENS, p.type == 5);
    kit::set_field_enabled(F_ENS, p.type == 5);
    set_steps({F_LAT, F_LON});
    kit::dialog_show(kit::ShowMode::Modeless);
    return true;
  };
  if (!show()) {
    logline("MDSHBT: DIALOG 133 NOT AVAILABLE");
    return;
  }
  auto changed = [&](int field) {
    if (field == F_ANIM) animate = kit::get_check(F_ANIM);
    else p.changed(field);
  };
  for (bool done = false; !done;) {
    const int b = next_button(DLG, changed);
    switch (b) {
      case B_LOOKUP:
      case B_STATION:
      case B_MAP: {
        kit::dialog_select(DLG);
        animate = kit::get_check(F_ANIM);
        close_dialog(DLG);
        bool found = false;
        double la = 0, lo = 0;
        char ns = 'N', ew = 'W';
        if (b == B_LOOKUP || b == B_STATION) {
          std::vector<std::string> s;
          if (b == B_LOOKUP) {
            found = list_lookup(1, s);
          } else {
            std::array<std::string, 8> t;
            std::string id;
            found = station_lookup(1, t, id);
            s.assign(t.begin(), t.end());
            if (found) station = id;
          }
          if (found) {
            la = slot_number(s[0]), ns = slot_letter(s[1]);
            lo = slot_number(s[2]), ew = slot_letter(s[3]);
          }
          if (found && b == B_LOOKUP) station.clear();
        } else {
          float fl = 0, fo = 0;
          int st = 1;
          MAPSELECTTSHBT(fl, ns, fo, ew, st);
          found = st == 0;
          la = fl, lo = fo;
        }
        show();
        if (b != B_STATION) WINSAVELOAD(2);
        kit::dialog_select(DLG);
        if (found) p.take(la, up(ns), lo, up(ew));
        if (found && b == B_MAP) station.clear();
        if (found && b == B_STATION) {
          station_lat = read_coord(F_LAT, F_NS);
          station_lon = read_coord(F_LON, F_EW);
        }
        if (b == B_MAP) SETGRAPHICSPARMS();
        break;
      }
      case B_OK: {
        kit::dialog_select(DLG);
        PointChoice c;
        const Coord la = read_coord(F_LAT, F_NS), lo = read_coord(F_LON, F_EW);
        c.type = p.type;
        c.lat_mag = static_cast<float>(la.mag);
        c.lon_mag = static_cast<float>(lo.mag);
        c.lat_letter = la.letter;
        c.lon_letter = lo.letter;
        // The box as it stands (a box checked and cleared again animates nothing).
        c.animate = kit::get_check(F_ANIM);
        c.direction = p.direction;
        c.ensemble = p.ensemble;
        // Chosen by its station and not moved since: named by the station.
        const auto same = [](const Coord& a, const Coord& b) {
          return std::fabs(a.mag - b.mag) < 1.0e-3 && a.letter == b.letter;
        };
        if (!station.empty() && same(la, station_lat) && same(lo, station_lon)) c.station = station;
        const std::vector<std::string> lines = point_lines(c);
        for (const std::string& l : lines) logline(l);
        answer(command, status, lines);
        if (status == 0) {
          p.from_fields();  // the point as written, whatever was typed last
          p.mem.type = p.type;
          if (!write_point_memory(p.mem)) logline("MDSHBT: GDPNT.INF NOT WRITTEN");
        }
        done = true;
        break;
      }
      case B_CANCEL:
      case 0: done = true; break;
      default: break;
    }
  }
  close_dialog(DLG);
  if (g_trace) logline("MenuDisplaySndHdoBufTrjEntry (MDSHBT) END " + std::to_string(status));
}

}  // namespace zv
