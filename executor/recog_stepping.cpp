// Stepping words (file, level, layer, forecast hour, "LVL0", "HOUR"), as item
// 1 and inside the group; the item-list rewriting of the level and time
// operators and the anomaly words, and their replacement by the two-grid
// operators.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/cfgset.h"
#include "common/cmdstate.h"
#include "common/gridhdr.h"
#include "common/datafile.h"
#include "common/hooks_exec.h"
#include "common/jobnotes.h"
#include "common/runsta.h"
#include "common/lvltim.h"
#include "common/runlog.h"
#include "common/sectdef.h"
#include "data/filestep.h"
#include "data/levels.h"
#include "data/lists.h"
#include "executor/execstate.h"
#include "kernels/gridops.h"
#include "kernels/stackwrap.h"
#include "executor/recognisers.h"
#include "executor/section.h"
#include "common/words.h"
#include "kernels/fetch.h"

namespace zv {

namespace {

int count_digit(char ch) { return ch >= '0' && ch <= '9' ? ch - '0' : 0; }

// The step of a level, layer or hour word is the one digit 1 to 9 after its
// sign: a longer word (FH+200, LV+12) would step by its first digit alone,
// and a word without a step (FH+, LV-0) would step by nothing; each is
// refused by name with the forms that work.
bool step_refused(const Item& it) {
  const std::string_view w = it.trimmed();
  if (w.size() == 4 && w[3] >= '1' && w[3] <= '9') return false;
  const std::string head(w.substr(0, 3));
  const bool hour = head[0] == 'F';
  const bool layer = head[1] == 'Y';
  const std::string what = hour ? "HOURS" : "LEVELS";
  std::string why = "WORD " + std::string(w) + " IS NO STEP: A STEP IS ONE DIGIT, " + head + "1 TO " + head +
                    "9 " + what + " OF THE FILE'S LIST";
  why += hour ? " (SFHR 24 GOES TO HOUR 24)" : layer ? "" : " (A LEVEL IS WRITTEN AS ITSELF: HGHT 500)";
  refuse_word(why);
  return true;
}

// Hour value of "HOUR": FHR, nudged at the ends of a time section so that
// the first and last hours can be told apart (exactly FHR in plan view).
float hour_value(int t) {
  float v = static_cast<float>(GRIDHDR.FHR);
  if (t == 1) v += 0.002f;
  if (t == SECTDEF.ITIMST) v -= 0.002f;
  return v;
}

// LAYER(1) n levels below and LAYER(2) n levels above the current level.
void set_layer(int n) {
  int res = 0;
  GRIDHDR.LAYER[0] = GRIDHDR.LEVEL;
  SETLVL('-', n, GRIDHDR.LAYER[0], res);
  GRIDHDR.LAYER[1] = GRIDHDR.LEVEL;
  SETLVL('+', n, GRIDHDR.LAYER[1], res);
}

void step_level(char dir, int n) {
  int res = 0;
  SETLVL(dir, n, GRIDHDR.LEVEL, res);
  LVLTIM.LVLCUR = GRIDHDR.LEVEL;
}

// A step past either end of the hour list stops at the first or last hour
// (status 2 of SETFHR), said in the run log, at the foot of the picture in
// the window and, in automatic mode, on standard error: the next picture is
// of that hour, not of the one the step would have reached.
void say_hour_stop(const Item& it, std::int16_t hour) {
  std::vector<Name4> recs;
  if (!read_list_file("CURRTIM.DSP", recs) || recs.empty()) return;
  std::string held;
  for (const Name4& r : recs) held += " " + std::string(trim(r.view()));
  const bool up = it[2] == '+';
  const std::string note = "STEP " + std::string(it.trimmed()) + " GOES PAST THE " + (up ? "LAST" : "FIRST") +
                           " HOUR: STOPPED AT HOUR " + std::to_string(hour) + " (HOURS IN THE LIST:" + held + ")";
  logline(note);
  // A row holds 76 characters: the hours go on the rows below the first,
  // as many as they need, so that none is lost.  The rows lie at the foot
  // of the picture: its title rows at the top stay as drawn (the picture
  // shown is still that of the hour before the step).
  const std::size_t width = 76;
  std::vector<std::string> rows;
  if (note.size() <= width) {
    rows.push_back(note);
  } else {
    const std::size_t open = note.find(" (HOURS IN THE LIST:");
    rows.push_back(note.substr(0, open));
    std::string rest = note.substr(open + 1);
    while (!rest.empty()) {
      std::size_t cut = rest.size();
      if (cut > width) {
        cut = rest.rfind(' ', width);
        if (cut == std::string::npos || cut == 0) cut = width;
      }
      rows.push_back(rest.substr(0, cut));
      rest = std::string(trim(rest.substr(cut)));
    }
  }
  // In automatic mode it goes to standard error (once per animation), not
  // into the picture: the step draws nothing, and the picture saved after
  // it is the one before it.
  if (g_exec_hooks.wtfootln && !LAUTOMODE) g_exec_hooks.wtfootln(rows);
  if (LAUTOMODE) say_as_it_happens(note);
}

// A step back from an hour with fields onto an hour that holds only the
// map grids (a run whose fields begin at a later hour) stops at the first
// hour with fields, as a file opens there: no field can be drawn at the
// other.  The stop is said as a stop at the list's end is.
bool stop_at_first_hour_with_fields(const Item& it, std::int16_t from, bool say) {
  if (it[2] != '-' || from == GRIDHDR.FHR || hour_holds_fields(GRIDHDR.FHR) || !hour_holds_fields(from)) return false;
  std::vector<Name4> recs;
  if (!read_list_file("CURRTIM.DSP", recs)) return false;
  const std::int16_t bare = GRIDHDR.FHR;
  std::int16_t first = from;
  for (const Name4& r : recs) {
    const int h = std::atoi(std::string(trim(r.view())).c_str());
    if (h > bare && h < first && hour_holds_fields(static_cast<std::int16_t>(h))) first = static_cast<std::int16_t>(h);
  }
  GRIDHDR.FHR = first;
  if (!say) return true;
  const std::string note = "STEP " + std::string(it.trimmed()) + " GOES PAST THE FIRST HOUR WITH FIELDS: STOPPED AT HOUR " +
                           std::to_string(first) + " (HOUR " + std::to_string(bare) + " HOLDS ONLY THE MAP GRIDS)";
  logline(note);
  if (g_exec_hooks.wtfootln && !LAUTOMODE) {
    // Two rows of the foot: a row holds 76 characters.
    const std::size_t open = note.find(" (HOUR ");
    g_exec_hooks.wtfootln({note.substr(0, open), note.substr(open + 1)});
  }
  if (LAUTOMODE) say_as_it_happens(note);
  return true;
}

void step_hour(const Item& it, bool say) {
  int res = 0;
  const std::int16_t from = GRIDHDR.FHR;
  SETFHR(it[2], count_digit(it[3]), GRIDHDR.FHR, res);
  const bool stopped = stop_at_first_hour_with_fields(it, from, say);
  IFHRCUR = GRIDHDR.FHR;
  SAVLVTM();
  if (res == 2 && say && !stopped) say_hour_stop(it, GRIDHDR.FHR);
}

// The step in a time section: the hour plan view returns to moves, the
// hour the section's loop is at (each column's own) stays.
void step_plan_hour(const Item& it) {
  const std::int16_t at = GRIDHDR.FHR;
  int res = 0;
  SETFHR(it[2], count_digit(it[3]), GRIDHDR.FHR, res);
  IFHRCUR = GRIDHDR.FHR;
  GRIDHDR.FHR = at;
  SAVLVTM();
  if (res == 2) say_hour_stop(it, IFHRCUR);
}

int change_file(ExecCtx& c, const Item& it) {
  float* plane = stack_plane_or_null(c, c.depth + 1);
  const int st = change_data_file(it.view(), c.nx, c.ny, plane);
  c.status = st;
  return st;
}

bool is_file_word(const Item& it) {
  return word_in(it, FILE_STEP_WORDS);
}

// "STIDU NAME": the operand names the custom station file and then triggers
// the station display itself.
void take_stidu_operand(ExecCtx& c) {
  if (c.i < 2 || c.item(c.i - 1).sub(1, 5) != Word("STIDU")) return;
  const std::string_view name = c.item(c.i).trimmed();
  if (plain_station_name(name)) {
    c.station_file = name;
  } else {
    c.station_file.blank();
  }
  c.stidu_named = true;
  c.item(c.i) = "STIDU";
}

struct Replacement {
  std::string_view word, scalar, vector;
};
constexpr Replacement REPLACEMENTS[] = {
    {"LYDF", "SDIF", "VDIF"},     {"TMDF", "SDIF", "VDIF"}, {"ANOMLY30", "SDIF", "VDIF"},
    {"ANOMLY60", "SDIF", "VDIF"}, {"LYSM", "SSUM", "VSUM"}, {"TMSM", "SSUM", "VSUM"},
    {"LYAV", "SAVR", "VAVR"},     {"TMAV", "SAVR", "VAVR"}, {"TMTN", "STND", "VTND"},
};

}  // namespace

float* stack_plane_or_null(ExecCtx& c, int k) {
  if (k < 1 || !stack_fits(c.stack, k, c.nx, c.ny)) return nullptr;
  return stack_plane(c.stack, k, c.nx, c.ny);
}

Rc refuse_word(const std::string& why) {
  logline(why);
  g_exec_hooks.wtqdxmsg(why);
  fail_command(why);
  return Rc::EndAbandon;
}

Rc rec_first_item_stepping(ExecCtx& c) {
  const Item& it = c.item(1);
  const char dir = it[2];
  const int nstep = count_digit(it[3]);
  // "FILS" lists the files (a stack operator) wherever it stands: as a file
  // item it would only be refused.
  if (word_in(it, FIRST_FILE_STEP_WORDS) && !TableWord<STACK_OPERATOR_WORDS>("FILS").matches(it)) {
    const int st = change_file(c, it);
    if (st == 0) return Rc::EndCleanup;
    if (st == 99) return rerun_section_words(c);
    return Rc::EndReset;
  }
  const bool steps = word_in(it, LEVEL_STEP_WORDS) || word_in(it, LAYER_STEP_WORDS) || word_in(it, HOUR_STEP_WORDS);
  if (steps && step_refused(it)) return Rc::EndAbandon;
  if (word_in(it, LEVEL_STEP_WORDS)) {
    // "LS" counts from the start of the level list: the level at group start
    // is not taken yet at this point.
    if (it[1] == 'S') GRIDHDR.LEVEL = std::string_view("\0\0\0\0", 4);
    step_level(dir, nstep);
    return Rc::EndCleanup;
  }
  if (word_in(it, LAYER_STEP_WORDS)) {
    set_layer(nstep);
    return Rc::EndCleanup;
  }
  if (word_in(it, HOUR_STEP_WORDS)) {
    step_hour(it, true);
    return Rc::EndCleanup;
  }
  if (it == Word("HOUR")) {
    if (float* p = stack_plane_or_null(c, c.depth + 1)) ACONST(p, c.nx, c.ny, hour_value(1));
    return Rc::EndCleanup;
  }
  return Rc::NotMine;
}

Rc rec_stepping_words(ExecCtx& c) {
  take_stidu_operand(c);
  const Item& it = c.item(c.i);
  const char dir = it[2];
  const int nstep = count_digit(it[3]);
  if (is_file_word(it)) {
    c.activity = 205;
    const int st = change_file(c, it);
    if (st == 0) return c.n < 2 ? Rc::EndCleanup : Rc::Next;
    if (st == 99) return rerun_section_words(c);
    return Rc::EndReset;
  }
  const bool steps = word_in(it, LEVEL_STEP_WORDS) || word_in(it, LAYER_STEP_WORDS) || word_in(it, HOUR_STEP_WORDS);
  if (steps && step_refused(it)) return Rc::EndAbandon;
  if (word_in(it, LEVEL_STEP_WORDS)) {
    if (it[1] == 'S') GRIDHDR.LEVEL = c.level_start;
    step_level(dir, nstep);
  } else if (word_in(it, LAYER_STEP_WORDS)) {
    set_layer(nstep);
  } else if (it == Word("LVL0")) {
    GRIDHDR.LEVEL = c.level_start;
    LVLTIM.LVLCUR = GRIDHDR.LEVEL;
  } else if (word_in(it, HOUR_STEP_WORDS)) {
    if (SECTDEF.ITIMST != 1) {
      // A time section's columns are its own hours: the step moves only
      // the hour that plan view returns to, once, from the first column's
      // hour (each column stepped to the next hour of the file shifted the
      // whole section by a column under its hour labels).
      if (c.l <= 1 && c.t <= 1) step_plan_hour(it);
    } else if (c.l <= 1) {
      // A cross section runs its items once per level: the hour is stepped
      // at the first level only, so that every level of the section is of
      // the one stepped hour, and said once.
      step_hour(it, true);
    }
  } else if (it == Word("HOUR")) {
    float* p = stack_plane_or_null(c, c.depth + 1);
    if (!p) {
      logline("DOIT: GRID STACK FULL, HOUR NOT PUSHED");
      return Rc::Fail;
    }
    ACONST(p, c.nx, c.ny, hour_value(c.t));
    c.depth = static_cast<std::int16_t>(c.depth + 1);
    set_stknam(c.stack, c.depth, "HOUR");
  } else {
    return Rc::NotMine;
  }
  c.activity = 205;
  return Rc::Next;
}

Rc rec_rewrite_levels(ExecCtx& c, bool expand) {
  const int n = c.n;
  int m = n;
  // The operand copies go into the free slots of the caller's group buffer
  // (past the group's own items).
  const int cap = static_cast<int>(std::min<std::size_t>({c.items.size(), c.delims.size(), 32767}));
  for (int i = n; i >= 1; --i) {
    const Item w = c.item(i);
    if (w == Word("CLIMO30") || w == Word("ANOMLY30")) EXECST.ICLIMFLG = ICLMSEL = 1;
    if (w == Word("CLIMO60") || w == Word("ANOMLY60")) EXECST.ICLIMFLG = ICLMSEL = 2;
    if (!expand) continue;
    const bool ly = word_in(w, LAYER_OPERATOR_WORDS);
    const bool tm = word_in(w, TIME_OPERATOR_WORDS);
    const bool anomaly = word_in(w, ANOMALY_WORDS);
    if (!ly && !tm && !anomaly) continue;
    // Operand i+1..m evaluated twice: markers around a copy of it.
    const int last = anomaly ? 2 * m - i + 1 : 2 * m - i + 2;
    if (last > cap) {
      logline("DOIT: " + std::string(w.trimmed()) + " NEEDS " + std::to_string(last) +
              " ITEMS, THE GROUP BUFFER HAS " + std::to_string(cap) + " - GROUP REFUSED");
      return Rc::EndAbandon;
    }
    if (anomaly) {
      c.item(m + 1) = w == Word("ANOMLY30") ? "CLIMO30" : "CLIMO60";
    } else {
      c.item(m + 1) = ly ? "LVL2" : "FHR2";
      c.item(last) = ly ? "LVL1" : "FHR1";
    }
    c.delim(m + 1) = ' ';
    for (int k = i + 1; k <= m; ++k) {
      c.item(m + 1 + k - i) = c.item(k);
      c.delim(m + 1 + k - i) = ' ';
    }
    c.delim(last) = c.delim(m);
    c.delim(m) = ' ';
    m = last;
  }
  c.n = m;
  LBLSTAT.NITEM = m;
  return Rc::NotMine;
}

Rc rec_replace_words(ExecCtx& c) {
  Item& it = c.item(c.i);
  if (word_in(it, SECTION_AXIS_WORDS)) {
    // The position grid that runs along (or across) the cross section.
    it = section_axis_word(it == Word("XLTN"));
    EXECST.CITEM = it.view();
    EXECST.CITEM8 = it.sub(1, 8);
    return Rc::NotMine;
  }
  for (const Replacement& r : REPLACEMENTS) {
    if (!(it == r.word)) continue;
    if (c.depth == 2 || c.depth == 4) {
      it = c.depth == 2 ? r.scalar : r.vector;
      EXECST.CITEM = it.view();
      EXECST.CITEM8 = it.sub(1, 8);
    }
    break;
  }
  return Rc::NotMine;  // processing goes on with the (replaced) item
}

}  // namespace zv
