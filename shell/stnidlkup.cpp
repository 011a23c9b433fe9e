// Station lookup dialogs over DATA/STNID.DAT.
#include "shell/stnidlkup.h"

#include <cerrno>
#include <vector>

#include "common/datafile.h"
#include "common/ffmt.h"
#include "common/paths.h"
#include "common/runlog.h"
#include "common/text.h"
#include "data/stations.h"
#include "display/textline.h"
#include "kit/kit.h"
#include "plot/projections/geodesy.h"
#include "shell/messages.h"

namespace zv {

namespace {

struct Dialog {
  int id, field1, field2, ok, cancel;
};
constexpr Dialog ONE = {110, 1041, 0, 1042, 1043};
constexpr Dialog TWO = {111, 1045, 1044, 1046, 1047};

// Waits for OK or Cancel of the dialog.  true: OK.  No answer to come
// counts as Cancel.
bool wait_answer(const Dialog& d) {
  for (;;) {
    if (LAUTOMODE && kit::script::pending_events() == 0) return false;
    const kit::Event ev = kit::wait_event();
    if (ev.type == kit::kEvClose || ev.type == kit::kEvNone) return false;
    if (ev.type != kit::kEvButton) continue;
    if (ev.value() == d.ok) return true;
    if (ev.value() == d.cancel) return false;
  }
}

struct Entry {
  std::string text = std::string(6, ' ');
  bool found = false;
  float lat = 0.0f, lon = 0.0f;
  long line = 0;  // table line that matched
  std::string id;  // the identifier of the station found, as the table writes it
};

// Passes over the table; true when every entry was found.
bool look_up(StationFile& f, std::vector<Entry>& e) {
  for (int pass = 1; pass <= 4; ++pass) {
    f.rewind();
    std::string line;
    StationLine s;
    long k = 0;
    while (f.next(line)) {
      ++k;
      // A bad column is compared as read; a line whose position was refused
      // names no station.
      const int bad = read_station_line(line, s, STN_NUMBER);
      if (bad == STN_LAT || bad == STN_LON) {
        if (pass == 1) logline("STNIDLKUP: " + station_line_refused("DATA\\STNID.DAT", k, bad));
        continue;
      }
      const std::string id = rjust(trim(s.id.view()), 5);
      const std::string num = rjust(trim(s.number.view()), 6);
      bool all = true;
      for (Entry& en : e) {
        if (!en.found) {
          const bool by_id = station_key_equal(id, en.text.substr(1, 5));
          const bool by_num = station_key_equal(num, en.text);
          if (by_id || by_num) {
            en.found = true;
            en.lat = s.lat;
            en.lon = s.lon;
            en.line = k;
            en.id = std::string(trim(s.id.view()));
          }
        }
        all = all && en.found;
      }
      if (all) break;
    }
    bool all = true;
    for (const Entry& en : e) all = all && en.found;
    // Two entries naming one station are no answer.
    if (all && e.size() == 2 && (e[0].text == e[1].text || e[0].line == e[1].line)) {
      for (Entry& en : e) en.found = false;
      all = false;
    }
    if (all) return true;
    for (Entry& en : e) {
      if (en.found) continue;
      std::string& t = en.text;
      if (pass == 1 && t[2] == 'K') t = "   " + t.substr(3, 3);
      else if (pass == 2 && t[2] == ' ') t[2] = 'K';
      else if (pass == 3 && t[0] == ' ') t = t.substr(1, 5) + "0";
    }
  }
  return false;
}

// The longitude is handed on as stored (west positive), so its letter is
// chosen under the west-positive convention (1): Denver is "W".
void put_position(std::array<std::string, 8>& text, int first, const Entry& en) {
  std::string t;
  char letter = ' ';
  RL2DEG(en.lat, 5, 1, t, letter);
  text[first] = pad(t, 72);
  text[first + 1] = pad(std::string(1, letter), 72);
  RL2DEG(en.lon, 6, 1, t, letter);
  text[first + 2] = pad(t, 72);
  text[first + 3] = pad(std::string(1, letter), 72);
}

}  // namespace

void STNIDLKUP(int mode, std::array<std::string, 8>& text, int& status) {
  std::array<std::string, 2> ids;
  STNIDLKUP(mode, text, ids, status);
}

void STNIDLKUP(int mode, std::array<std::string, 8>& text, std::array<std::string, 2>& ids, int& status) {
  ids = {};
  if (g_trace) logline("STNIDLKUP start " + std::to_string(mode));
  status = 0;
  for (auto& t : text) t = std::string(72, ' ');
  const Dialog& d = mode == 2 ? TWO : ONE;
  for (;;) {
    std::vector<Entry> e(mode == 2 ? 2 : 1);
    if (!kit::dialog_load(d.id)) {
      logline("STNIDLKUP: DIALOG " + std::to_string(d.id) + " NOT AVAILABLE");
      status = 999;
      return;
    }
    kit::dialog_show(kit::ShowMode::Modeless);
    // the fields open empty: blanks filling a field to its length are not
    // seen, and a click there would leave no room for a key
    kit::put_string(d.field1, "");
    if (mode == 2) kit::put_string(d.field2, "");
    if (!wait_answer(d)) {
      status = 999;
      kit::dialog_unload(d.id);
      return;
    }
    kit::dialog_select(d.id);
    e[0].text = rjust(trim(upper(kit::get_string(d.field1))), 6);
    if (mode == 2) e[1].text = rjust(trim(upper(kit::get_string(d.field2))), 6);
    StationFile f;
    if (!f.open(resolve("DATA\\STNID.DAT"))) {
      const int io = errno;
      const std::string ins = "DATA\\STNID.DAT STNIDLKUP " + ffmt::I(io, 4, 4);
      WRTMSG(3, 2, 0, 1, 1, ins, static_cast<int>(ins.size()));
      status = 0;
      kit::dialog_unload(d.id);
      return;
    }
    bool blank_entry = false;
    for (const Entry& en : e) blank_entry = blank_entry || trim(en.text).empty();
    if (blank_entry) {
      kit::dialog_unload(d.id);
      continue;
    }
    if (!look_up(f, e)) {
      BEEP();
      logline("STNIDLKUP: STATION NOT FOUND");
      kit::dialog_unload(d.id);
      continue;
    }
    put_position(text, 0, e[0]);
    ids[0] = e[0].id;
    if (mode == 2) {
      put_position(text, 4, e[1]);
      ids[1] = e[1].id;
    }
    f.close();
    CLRMSG(25);
    kit::dialog_unload(d.id);
    status = 0;
    break;
  }
  if (g_trace) logline("STNIDLKUP end");
}

}  // namespace zv
