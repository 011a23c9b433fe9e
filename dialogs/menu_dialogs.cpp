// Forecast-hour, vertical-level and file-change dialogs.
#include "dialogs/menu_dialogs.h"

#include <algorithm>
#include <cstdio>

#include "common/datafile.h"
#include "common/filinf.h"
#include "common/gridhdr.h"
#include "common/runlog.h"
#include "common/text.h"
#include "data/dircache.h"
#include "data/filestep.h"
#include "data/lists.h"
#include "display/status.h"
#include "display/textline.h"
#include "kit/kit.h"
#include "shell/messages.h"
#include "shell/winsvc.h"

namespace zv {

namespace {

// Hours a forecast file can hold are far fewer; the cap only bounds what a
// damaged list file can make us read.
constexpr int MAX_HOUR_ENTRIES = 50000;
constexpr int MAX_LEVEL_ENTRIES = 1000;

// Forecast-hour dialog fields.
constexpr int DLG_HOUR = 105, F_FHR = 1008, F_FHRS1 = 1010, F_FHRS2 = 1012, F_HOURS = 1013, B_HOUR_OK = 1016;
// Vertical-level dialog fields.
constexpr int DLG_LEVEL = 106, F_CURFHR = 1017, F_LEVEL = 1018, F_LAYER1 = 1019, F_LAYER2 = 1021,
              F_LEVELS = 1026, B_LEVEL_OK = 1027;
// File-change dialog fields.
constexpr int DLG_FILE = 104, F_FILES = 1004, B_FILE_OK = 1006;

// An integer field's value, or the old value when the field holds no number.
std::int16_t integer_or(int field, std::int16_t old) {
  int v = 0;
  if (!kit::get_integer(field, v) || v < -32768 || v > 32767) return old;
  return static_cast<std::int16_t>(v);
}

}  // namespace

std::string level_text(std::string_view typed) {
  std::string t(trim(upper(typed)));
  if (t.size() > 4) t.resize(4);
  return rjust(t, 4);
}

std::string level_refusal(std::string_view level, const std::vector<std::string>& levels) {
  const std::string t = level_text(level);
  const std::string_view shown = trim(t);
  if (shown.empty()) return {};  // none set
  if (std::find(levels.begin(), levels.end(), t) != levels.end()) return {};
  // a level is written with digits (850, 2M, I300, PV15) unless the file
  // names it (SFC, TROP)
  if (t == " SFC" || std::any_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; })) return {};
  return std::string(shown) + " is no level: type one (such as 500) or pick one from Available Levels.";
}

std::string file_item(int slot) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "FI%02d", slot < 0 ? 0 : slot % 100);
  return buf;
}

bool reference_list(const char* name, int max, std::vector<std::string>& entries) {
  entries.clear();
  std::vector<Name4> recs;
  if (!read_list_file(name, recs, max) || recs.empty()) return false;
  for (const Name4& r : recs) entries.push_back(r.str());
  return true;
}

void MENUSPECSFORECASTENTRY(int& status) {
  if (g_trace) logline("MenuSpecsForecastEntry (MSFE) start");
  status = 0;
  std::vector<std::string> hours;
  if (!reference_list("CURRTIM.DSP", MAX_HOUR_ENTRIES, hours)) {
    logline("MSFE: NO FORECAST HOURS IN CURRTIM.DSP - NO DIALOG");
  } else if (kit::dialog_load(DLG_HOUR)) {
    kit::put_integer(F_FHR, GRIDHDR.FHR);
    kit::put_integer(F_FHRS1, GRIDHDR.FHRS[0]);
    kit::put_integer(F_FHRS2, GRIDHDR.FHRS[1]);
    kit::put_options(F_HOURS, hours);
    kit::put_option(F_HOURS, 0);
    if (kit::dialog_show(kit::ShowMode::Modal) == B_HOUR_OK) {
      // An hour the file does not have is kept as typed: the status line
      // shows it and the next fetch reports it.
      GRIDHDR.FHR = integer_or(F_FHR, GRIDHDR.FHR);
      GRIDHDR.FHRS[0] = integer_or(F_FHRS1, GRIDHDR.FHRS[0]);
      GRIDHDR.FHRS[1] = integer_or(F_FHRS2, GRIDHDR.FHRS[1]);
    }
    kit::dialog_unload(DLG_HOUR);
    WTSPECLN();
  }
  if (g_trace) logline("MenuSpecsForecastEntry (MSFE) end");
}

void MENUSPECSVERTICALENTRY(int& status) {
  if (g_trace) logline("MenuSpecsVerticalEntry (MSVE) start");
  status = 0;
  std::vector<std::string> levels;
  if (!reference_list("CURRLEV.DSP", MAX_LEVEL_ENTRIES, levels)) {
    logline("MSVE: NO LEVELS IN CURRLEV.DSP - NO DIALOG");
  } else if (kit::dialog_load(DLG_LEVEL)) {
    for (const std::string& l : levels) logline("MSVE: TIME 1 = " + l);
    kit::put_integer(F_CURFHR, GRIDHDR.FHR);
    kit::put_string(F_LEVEL, level_text(GRIDHDR.LEVEL.view()));
    kit::put_string(F_LAYER1, level_text(GRIDHDR.LAYER[0].view()));
    kit::put_string(F_LAYER2, level_text(GRIDHDR.LAYER[1].view()));
    kit::put_options(F_LEVELS, levels);
    kit::put_option(F_LEVELS, 0);
    // A value that is no level is refused at OK, the dialog kept up with
    // the reason beside the field.
    while (kit::dialog_show(kit::ShowMode::Modal) == B_LEVEL_OK) {
      const std::string level = level_text(kit::get_string(F_LEVEL)),
                        bottom = level_text(kit::get_string(F_LAYER1)),
                        top = level_text(kit::get_string(F_LAYER2));
      std::string why;
      int bad = 0;
      for (const auto& [field, text] : {std::pair{F_LEVEL, level}, std::pair{F_LAYER1, bottom}, std::pair{F_LAYER2, top}})
        if (!bad && !(why = level_refusal(text, levels)).empty()) bad = field;
      if (bad) {
        logline("MSVE: " + why);
        kit::refuse_field(bad, why);
        continue;
      }
      GRIDHDR.LEVEL = level;
      GRIDHDR.LAYER[0] = bottom;
      GRIDHDR.LAYER[1] = top;
      break;
    }
    kit::dialog_unload(DLG_LEVEL);
    WTSPECLN();
  }
  if (g_trace) logline("MenuSpecsVerticalEntry (MSVE) end");
}

void CHANGEFORECASTFILE(GridStack& stack, int& nx, int& ny) {
  if (g_trace) logline("CHANGEFORECASTFILE start");
  auto end = [] {
    if (g_trace) logline("CHANGEFORECASTFILE end");
  };
  std::vector<std::string> names;
  const int last = std::min(IFILSLT, MAX_SLOTS);
  for (int s = 1; s <= last; ++s) {
    RctySlot sl;
    if (!cache_read_slot(s, sl)) {
      logline("CHANGEFORECASTFILE: GRIDRCTY.DAT COULD NOT BE READ AT SLOT " + std::to_string(s));
      return end();
    }
    names.push_back(sl.name.str());
  }
  if (!kit::dialog_load(DLG_FILE)) return end();
  kit::put_options(F_FILES, names);
  kit::put_option(F_FILES, FILINF.NUMFIL >= 1 && FILINF.NUMFIL <= last ? FILINF.NUMFIL : 0);
  const int button = kit::dialog_show(kit::ShowMode::Modal);
  const int chosen = kit::get_option(F_FILES);
  kit::dialog_unload(DLG_FILE);
  if (button != B_FILE_OK || chosen < 1 || chosen > last || chosen == FILINF.NUMFIL) return end();
  // The first slot holding the chosen name (the chosen position otherwise).
  int slot = chosen;
  for (int s = 1; s <= last; ++s)
    if (names[s - 1] == names[chosen - 1]) {
      slot = s;
      break;
    }
  if (slot == FILINF.NUMFIL) return end();
  const std::string item = file_item(slot);
  logline(slot <= 9 ? "CHANGEFORECASTFILE: REOPEN-1" : "CHANGEFORECASTFILE: REOPEN-2");
  int status = 0;
  REOPEN(item, nx, ny, stack.data.data(), status);
  // a file of another grid: the old picture has gone and the message line
  // names the file opened
  const bool other_grid = status == 99;
  if (status == 99) status = 0;
  CLRMSG(2);
  CLRMSG(3);
  if (status == 0) WTSPECLN();
  // The window keeps that, not the old picture, when the next command is
  // awaited (the main loop puts back the picture kept at the last command);
  // the file's listing wrote over the message line: it is said again.
  if (other_grid) {
    const std::string name(trim(names[slot - 1]));
    const std::size_t cut = name.find_last_of("/\\");
    std::string line;
    WTQDXMSG(line, (cut == std::string::npos ? name : name.substr(cut + 1)) + " OPENED", 0, 0);
    WINSAVELOAD(1);
  }
  end();
}

}  // namespace zv
