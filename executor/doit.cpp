// DOIT: one command group evaluated on the grid stack and handed to a display.
#include "executor/doit.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "common/cfgfil.h"
#include "common/cmdstate.h"
#include "common/cntset.h"
#include "common/coltab.h"
#include "common/conint.h"
#include "common/datafile.h"
#include "common/fieldwords.h"
#include "common/frame.h"
#include "common/dspopts.h"
#include "common/gridhdr.h"
#include "common/hooks_exec.h"
#include "common/hooks_fronts.h"
#include "common/hooks_map.h"
#include "common/jobnotes.h"
#include "common/linestate.h"
#include "common/lsectmod.h"
#include "common/mapctr.h"
#include "common/mapwin.h"
#include "common/paths.h"
#include "common/progress.h"
#include "common/runlog.h"
#include "common/runsta.h"
#include "common/sectdef.h"
#include "common/sectpts.h"
#include "common/lvltim.h"
#include "common/scrprm.h"
#include "data/getlvl.h"
#include "data/mpfltn.h"
#include "data/selection.h"
#include "data/stogrid.h"
#include "executor/ensemble.h"
#include "executor/execstate.h"
#include "executor/flgset.h"
#include "executor/gcmds.h"
#include "executor/labelreq.h"
#include "executor/makemask.h"
#include "executor/marks.h"
#include "executor/section.h"
#include "executor/thinning.h"
#include "kernels/fetch.h"
#include "kernels/gridops.h"
#include "kernels/stackwrap.h"
#include "data/lists.h"
#include "executor/operands.h"
#include "common/words.h"
#include "executor/recognisers.h"
#include "plot/map/mapwin.h"
#include "plot/plot.h"
#include "common/textutil.h"

namespace zv {
namespace {

std::size_t npts(int nx, int ny) {
  return nx > 0 && ny > 0 ? static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny) : 0;
}

// The "scratch stack file": the planes shown by a display are kept aside and
// put back afterwards, so the stack survives whatever the display does.
class SavedPlanes {
 public:
  void save(const float* p, std::size_t n) { saved_.emplace_back(p, p + n); }
  void restore(float* p, std::size_t k) {
    if (k < saved_.size()) std::copy(saved_[k].begin(), saved_[k].end(), p);
  }

 private:
  std::vector<std::vector<float>> saved_;
};

// Planes a field fetch writes from the plane it is given (work space above).
constexpr int FETCH_PLANES = 3;

// An item no recogniser took, fetched as a field name (the trace names it).
int fetch_field(const Item& name, float* plane, int nx, int ny) {
  if (g_trace) logline("DOIT: FIELD " + std::string(name.trimmed()));
  const int st = fetch_grid(name, plane, nx, ny);
  // A field derived with a map-geometry grid the file lacks is said with
  // its name.
  name_geometry_word(name.trimmed());
  return st;
}

// Display of one grid or one vector; nothing for more.
// Returns false when the vector's latitude plane has no room.
bool display_stack(ExecCtx& c, std::span<std::int32_t> mask) {
  const std::size_t n = npts(c.nx, c.ny);
  const std::span<const std::int32_t> cmask(mask.data(), mask.size());
  if (c.depth == 1) {
    const DumpShownScope dump_shown(IDUMP == 1);
    if (IDUMP == 1) dump_grid(c, stack_plane(c.stack, c.depth, c.nx, c.ny), c.nx, c.ny);
    IDUMP = 0;
    float* top = stack_plane(c.stack, c.depth, c.nx, c.ny);
    SavedPlanes sv;
    sv.save(top, n);
    if (c.depth <= GridStack::MAXNAMES) marks_as_meant(c.stack.STKNAM[c.depth - 1].view(), {top, n});
    c.constant_note = g_exec_hooks
                          .doqcon({top, n}, c.nx, c.ny, cmask, EXECST.COPTDQ.view(), c.extremum.view(), 'M',
                                  SectionAxis{})
                          .constant_field_note;
    sv.restore(top, 0);
  } else if (c.depth == 2) {
    if (!stack_fits(c.stack, c.depth + FETCH_PLANES, c.nx, c.ny)) {
      logline("DOIT: GRID STACK FULL, NO ROOM FOR THE LATITUDE GRID");
      return false;
    }
    float* u = stack_plane(c.stack, c.depth - 1, c.nx, c.ny);
    float* v = stack_plane(c.stack, c.depth, c.nx, c.ny);
    // A dump asked of a vector writes both components (u, then v) before
    // the display turns them over in the southern hemisphere.
    const DumpShownScope dump_shown(IDUMP == 1);
    if (IDUMP == 1) {
      dump_grid(c, u, c.nx, c.ny, c.depth - 1);
      dump_grid(c, v, c.nx, c.ny, c.depth);
    }
    IDUMP = 0;
    float* lat = stack_plane(c.stack, c.depth + 1, c.nx, c.ny);
    SavedPlanes sv;
    sv.save(u, n);
    sv.save(v, n);
    // The latitudes are a geometry field, stored at hour 0 only: MPFLTN
    // fetches them there whatever hour the vector is of.
    const int lst = map_latitudes(lat, c.nx, c.ny);
    // Without latitudes every point counts as northern hemisphere.
    if (lst != 0) std::fill(lat, lat + n, 0.0f);
    HEMIFL(v, lat, c.nx, c.ny, 'P');
    c.status = g_exec_hooks.vector({u, n}, {v, n}, {lat, n}, cmask, c.nx, c.ny, 'M');
    sv.restore(u, 0);
    sv.restore(v, 1);
  }
  return true;
}

// DUMP of a group that leaves more grids than a picture shows (DUMP HGHT
// 500 TEMP 850 RELH 700) writes each of them, one block each, in the order
// the group fetched them (it is read from the right), and draws nothing:
// the values were asked for, and the text line says no picture was.
bool dump_every_grid(ExecCtx& c) {
  if (IDUMP != 1 || c.masked || c.depth <= 2) return false;
  {
    const DumpShownScope dump_shown(true);
    for (int k = 1; k <= c.depth; ++k) dump_grid(c, stack_plane(c.stack, k, c.nx, c.ny), c.nx, c.ny, k);
  }
  IDUMP = 0;
  const std::string note = "DUMP WROTE " + std::to_string(c.depth) +
                           " GRIDS TO GRIDS.OUT; A PICTURE SHOWS ONE GRID, SO NONE IS DRAWN";
  logline("DOIT: " + note);
  keep_job_note(note);
  g_exec_hooks.wtqdxln(3, " " + note);
  return true;
}

// A picture shows one grid or one vector: a group that leaves more on the
// stack (WIND 250 WIND 500: four grids) would draw nothing of them.  It fails
// naming the count and the forms that draw them.
bool more_grids_than_a_display(ExecCtx& c) {
  if (c.depth <= 2) return false;
  std::string group;
  for (int k = 1; k <= c.n; ++k) {
    if (c.item(k).is_blank()) continue;
    if (!group.empty()) group += ' ';
    group += c.item(k).trimmed();
  }
  const std::string why = group + " LEAVES " + std::to_string(c.depth) +
                          " GRIDS AND A PICTURE SHOWS ONE GRID OR ONE VECTOR: WRITE EACH FIELD ON A LINE OF "
                          "ITS OWN, OR JOIN THEM WITH & TO DRAW ONE OVER THE OTHER";
  logline("DOIT: " + why);
  fail_command(why);
  return true;
}

// A word that made one grid of what it took, run first in its group (so
// all of the group's grids were its operands), must leave nothing beneath
// its result: a grid left there is one the line asked for and the word did
// not use ("FRTG WIND 850 HGHT 500" for a word of the wind alone), and the
// display would take the pair for a vector.  Such a group fails.
Rc left_unused_grid_of(ExecCtx& c) {
  const std::string why = std::string(c.item(c.i).trimmed()) + " LEFT AN UNUSED GRID";
  logline("DOIT: " + why);
  fail_command(why);
  return Rc::Fail;
}

Rc left_unused_grid(ExecCtx& c) {
  if (!c.one_grid_result || !c.group_root() || c.depth - c.group_base < 2) return Rc::Next;
  return left_unused_grid_of(c);
}

// A copy or swap of the stack first in its group (SCPY TEMP 850, VSWP WIND
// 500 WIND 850) leaves two grids or two vectors and no word to use them:
// the display would draw neither as asked (a title over no map, or the
// pair taken for a vector).  Within a line that uses both (SSUM SCPY TEMP
// 850) the word is not first in its group.
bool copy_or_swap_left_two(ExecCtx& c) {
  const Item& w = c.item(c.i);
  const bool scalar = w == Word("SCPY") || w == Word("SSWP"), vector = w == Word("VCPY") || w == Word("VSWP");
  if (!(scalar || vector) || !c.group_root()) return false;
  return c.depth - c.group_base >= (scalar ? 2 : 3);
}

// A mask term's result folded into the mask grid (in place of the display
// of one grid); the plane itself is left as it was.  A vector, or more than
// two grids, changes nothing in the mask.
void fold_stack(ExecCtx& c, MaskFold& f) {
  if (c.depth != 1) return;
  const std::size_t n = npts(c.nx, c.ny);
  if (IDUMP == 1) dump_grid(c, stack_plane(c.stack, c.depth, c.nx, c.ny), c.nx, c.ny);
  IDUMP = 0;
  if (f.scratch.size() < n) {
    logline("MASKDOIT: NO ROOM TO FOLD THE TERM - MASK UNCHANGED");
    return;
  }
  const float* top = stack_plane(c.stack, c.depth, c.nx, c.ny);
  std::copy(top, top + n, f.scratch.begin());
  MAKEMASK(f.scratch.first(n), f.mask, f.bounds, f.op, f.positive, f.negative, c.nx, c.ny);
}

// The title of the grids on the stack names the layer they were computed
// with; the layer in force afterwards is put back.
void write_labels(ExecCtx& c) {
  const Name4 now[2] = {GRIDHDR.LAYER[0], GRIDHDR.LAYER[1]};
  if (c.field_layer_set) {
    GRIDHDR.LAYER[0] = c.field_layer[0];
    GRIDHDR.LAYER[1] = c.field_layer[1];
  }
  g_exec_hooks.wrtlbl(c.label_flag, c.line_items, c.line_delims, {}, c.constant_note);
  c.constant_note.clear();
  GRIDHDR.LAYER[0] = now[0];
  GRIDHDR.LAYER[1] = now[1];
  c.field_layer_set = false;
}

// The pen at the end of a group: at the bottom right corner.  A move, not
// a stroke: a stroke along the bottom edge would paint over the colour
// strip.
void reset_pen() {
  PLOT(0.0f, 0.0f, 3);
  SETCOLR(0);
  PLOT(static_cast<float>(SCRPRM.W), 0.0f, 3);
}

// Display count and background for the station and front displays.
void count_display() {
  if (decide_frame(FrameAsk::Display).first_display) g_exec_hooks.dumpmp();
}

// The thinning a "THN" word sets before a display in its group: it holds
// for the rest of the group only, and the grid window of the thinning in
// force before the group is back on every way out of it.
class GroupThinning {
 public:
  GroupThinning() = default;
  ~GroupThinning() {
    if (!set_) return;
    // The grid window takes the thinning when it is worked out (and then
    // forgets the request): work it out again with the one from before.
    // The text line keeps saying how the group's own data were thinned.
    DSPSETM.ITHIN = before_;
    auto say = std::exchange(g_map_hooks.wtqdxmsg, [](std::string_view t, int, int) { logline(t); });
    SUBSET();
    g_map_hooks.wtqdxmsg = std::move(say);
  }
  GroupThinning(const GroupThinning&) = delete;
  GroupThinning& operator=(const GroupThinning&) = delete;
  void set(const Item& word) {
    if (!set_) before_ = DSPSETM.ITHIN;
    set_ = true;
    thinning_word(word);
  }

 private:
  bool set_ = false;
  std::int16_t before_ = 0;
};

// How a group ends (no data, abandon, reset, pen, clean-up), each ending
// falling into the next.
// Term: a mask term was folded in plan view; the next term follows without
// any ending.
enum class End { None, NoData, Abandon, Reset, Pen, Cleanup, Term };

End end_of(Rc rc) {
  switch (rc) {
    case Rc::EndNoData: return End::NoData;
    case Rc::EndAbandon:
    case Rc::Fail: return End::Abandon;
    case Rc::EndReset: return End::Reset;
    case Rc::EndPen: return End::Pen;
    case Rc::EndCleanup: return End::Cleanup;
    default: return End::None;
  }
}

// The state of one group's evaluation, for the steps of DOIT: how the
// group ends, whether a display request asked for the hand-off now, and
// whether the section level being evaluated failed.
struct GroupRun {
  End end = End::None;
  bool to_display = false;
  bool failed = false;      // this section level stays missing
  bool in_section = false;  // a cross or time section is set up
  bool new_frame = false;   // a group ending in "&" starts the line's picture
  bool going() const { return end == End::None && !to_display && !failed; }
};

// A height above ground ("2M", "10M") the file does not hold is not one of
// its levels, so it was fetched as a field name; said as the level it is,
// with the levels of the field written before it ("DUMP TEMP 2M").
void height_level_not_held(ExecCtx& c) {
  const std::string_view t = c.item(c.i).trimmed();
  if (t.size() < 2 || t.size() > 4 || t.back() != 'M') return;
  for (std::size_t k = 0; k + 1 < t.size(); ++k)
    if (t[k] < '0' || t[k] > '9') return;
  std::string why = "NOT FOUND - TRY AGAIN: LEVEL " + std::string(t) + " IS NOT IN THE FILE";
  if (c.i > 1 && !c.item(c.i - 1).is_blank()) {
    const std::string field(c.item(c.i - 1).trimmed());
    std::string held;
    for (const Name4& l : field_levels(Chars<8>(field), GRIDHDR.FHR)) held += " " + std::string(trim(l.view()));
    if (!held.empty()) why += " (LEVELS OF " + field + " IN THE FILE AT HOUR " + std::to_string(GRIDHDR.FHR) + ":" + held + ")";
  }
  logline("DOIT: " + why);
  note_failure_reason(why);
}

// A word that takes a number in a way a newcomer may not guess, and the
// form that works.
std::string number_word_form(std::string_view word, std::string_view number) {
  if (word == Word("SFHR")) return "SFHR " + std::string(number) + " (ONE HOUR; SFHS 0 12 SETS TWO)";
  if (word == Word("CINT")) return "CI60 OR CI.5 (THE INTERVAL IS WRITTEN IN THE WORD, ABOVE 0)";
  return {};
}

// A number as a user writes one: digits with a sign, a point and an
// exponent (not "NAN", "INF" or a hexadecimal number, which strtod also
// reads), of finite value.
bool is_number_text(std::string_view t) {
  const std::string s(t);
  if (s.empty() || s.find_first_not_of("0123456789+-.Ee") != std::string::npos) return false;
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  return end != s.c_str() && *end == '\0' && std::isfinite(v);
}

// An item that no recogniser took and the file does not hold, which cannot
// be a field name as written: a number, or a name with a "+" or "." in
// it.  Said by what it is, with the words around it and the form that works,
// instead of as a field the file lacks.
void mistyped_item_not_field(ExecCtx& c) {
  const std::string x(c.item(c.i).trimmed());
  if (x.empty()) return;
  const std::string p = c.i > 1 ? std::string(c.item(c.i - 1).trimmed()) : std::string();
  const std::string p2 = c.i > 2 ? std::string(c.item(c.i - 2).trimmed()) : std::string();
  const bool p_word = !p.empty() && !is_number_text(p);
  std::string why;
  const bool number = is_number_text(x) || (x.size() > 1 && x.back() == '.' && is_number_text(x.substr(0, x.size() - 1)));
  if (number) {
    if (x.back() == '.' && p_word) {
      why = "\"" + x + "\" AFTER " + p + " IS NOT READ: A LEVEL OR NUMBER IS WRITTEN WITHOUT A FULL STOP (" + p + " " +
            x.substr(0, x.size() - 1) + ")";
    } else if (!p.empty() && !p_word && !p2.empty() && !is_number_text(p2)) {
      const std::string form = number_word_form(p2, p);
      why = "\"" + x + "\" IS ONE NUMBER MORE THAN " + p2 + " " + p + " TAKES - WRITE " +
            (form.empty() ? p2 + " " + p : form);
    } else if (p_word) {
      const std::string form = number_word_form(p, x);
      // After a field, a number the file could hold as a level has been
      // said as a level the file lacks, with the file's levels: the better
      // reason.
      if (form.empty() && AUTORUN.REASON.find("LEVEL " + x + " IS NOT IN THE FILE") != std::string::npos) return;
      why = "\"" + x + "\" AFTER " + p + " IS NOT TAKEN BY IT" + (form.empty() ? std::string() : " - WRITE " + form);
    } else {
      why = "\"" + x + "\" IS A NUMBER WHERE A FIELD OR A WORD WAS EXPECTED";
    }
  } else if (p == Word("SFHR")) {
    // a word where the hour goes ("SFHR NAN"): no hour the form could echo
    why = "\"" + x + "\" AFTER SFHR IS NOT AN HOUR - WRITE THE HOUR IN DIGITS: SFHR 12 (ONE HOUR; SFHS 0 12 SETS TWO)";
  } else if (const std::size_t digits = x.find_first_not_of("0123456789");
             digits > 0 && digits != std::string::npos && (x.substr(digits) == "HPA" || x.substr(digits) == "MB")) {
    // A pressure level written with its unit ("850hPa").
    const std::string level = x.substr(0, digits);
    why = "\"" + x + "\" IS NO LEVEL: A PRESSURE LEVEL IS WRITTEN AS ITS NUMBER OF HPA ALONE (" +
          (p_word ? p : std::string("TEMP")) + " " + level + ")";
  } else if (x.find_first_of("./\\") == std::string::npos && file_exists(resolve("MACROS/" + x + ".CMD"))) {
    // A macro's name without the full stop that runs it.
    why = "\"" + x + "\" IS NOT A FIELD: IT IS THE NAME OF A MACRO (MACROS/" + x + ".CMD), RUN BY ITS NAME AND A FULL STOP (" +
          x + ".)";
  } else {
    const std::size_t bad = x.find_first_of("+.");
    if (bad == std::string::npos || !std::isalpha(static_cast<unsigned char>(x[0]))) return;
    why = "\"" + x + "\" IS NOT A FIELD OR A WORD: \"" + std::string(1, x[bad]) +
          "\" CANNOT STAND IN IT - A WORD AND ITS NUMBER ARE WRITTEN AS ONE, IN DIGITS (G5400, CI60)";
  }
  logline("DOIT: " + why);
  note_failure_reason(why);
}

// Whether the level word at item c.i names a level the file holds for the
// field written before it, or the field is not stored level by level (a
// derived field, an operator): only a stored field's missing level is
// known to be wrong.
bool level_held_for_section(ExecCtx& c) {
  if (c.i < 2 || c.item(c.i - 1).is_blank()) return true;
  const std::vector<Name4> held = field_levels(Chars<8>(std::string(c.item(c.i - 1).trimmed())), GRIDHDR.FHR);
  if (held.empty()) return true;
  const std::string_view want = c.item(c.i).trimmed();
  for (const Name4& l : held)
    if (trim(l.view()) == want) return true;
  return false;
}

}  // namespace

// The rows of the dispatch table (executor/recognisers.h) that stand on the
// evaluation's own steps.

Rc rec_label_line(ExecCtx& c) {
  if (c.i != 1 || !(c.item(1) == Word("XLBL") || c.item(1) == Word("XLBB"))) return Rc::NotMine;
  // The word draws the field written after it; with no field on its line
  // (the word alone, or a level only) there is nothing to label, said with
  // the form that works.
  bool no_field = c.depth == 0;
  for (int k = 2; k <= c.n && no_field; ++k) {
    const std::string_view w = c.item(k).trimmed();
    no_field = !w.empty() && w.find_first_not_of("0123456789") == std::string_view::npos;
  }
  if (no_field) {
    const std::string w(c.item(1).trimmed());
    const std::string why = w + (w == Word("XLBL") ? " DRAWS A LABEL LINE" : " PLOTS THE VALUES") +
                            " OF THE FIRST LEVEL OF THE FIELD WRITTEN AFTER IT, AND NONE IS: WRITE " + w + " TEMP";
    logline("DOIT: " + why);
    note_failure_reason(why);
    return Rc::Fail;
  }
  return Rc::Applied;
}

Rc rec_constant_words(ExecCtx& c) {
  const Rc r = rec_constant_operands(c);
  if (r != Rc::NotMine) c.activity = 205;
  return r;
}

Rc rec_flag_words(ExecCtx& c) {
  const int i = c.i;
  const bool parcel_word = [&] {
    for (std::string_view parcel : UNIT_SYSTEM_WORDS)
      if (c.item(i).trimmed() == parcel) return true;
    return false;
  }();
  // The stability field a parcel word chooses for: the word before it (CPOS
  // SBSI); none when the parcel word comes first or follows DUMP.  A parcel
  // word written before its field (SBSI CPOS) still chooses for it: only a
  // group with no other word than the parcel word and DUMP has no field.
  const bool field_before = i >= 2 && !c.item(i - 1).is_blank() && !(c.item(i - 1) == Word("DUMP"));
  const bool other_word = [&] {
    for (int k = 1; k <= c.n; ++k)
      if (k != i && !c.item(k).is_blank() && !(c.item(k) == Word("DUMP"))) return true;
    return false;
  }();
  if (parcel_word && !c.in_section && !field_before && !other_word) {
    const std::string w(c.item(i).trimmed());
    const std::string why = w + " CHOOSES THE PARCEL OF THE STABILITY FIELD WRITTEN BEFORE IT, AND NO FIELD IS: WRITE " +
                            (i >= 2 ? std::string(c.item(i - 1).trimmed()) + " " : std::string()) + "CPOS " + w +
                            " (A STABILITY FIELD, THEN THE PARCEL WORD)";
    logline("DOIT: " + why);
    fail_command(why);
    return Rc::EndAbandon;
  }
  if (c.in_section) {
    // A section lifts the parcel of each of its levels (the profile of the
    // stability field by level): a parcel word would choose nothing, and a
    // surface-based or most-unstable value has one value a column, no
    // level.  Said with the forms that draw what was meant.
    const std::string_view w = c.item(i).trimmed();
    for (std::string_view parcel : UNIT_SYSTEM_WORDS) {
      if (w != parcel) continue;
      const std::string field = field_before ? std::string(c.item(i - 1).trimmed()) : "CPOS";
      const std::string where = SECTDEF.ITIMST != 1 ? "A TIME SECTION" : "A CROSS SECTION";
      std::string why = std::string(w) + " IN " + where + ": A SECTION LIFTS THE PARCEL OF EACH OF ITS LEVELS, " +
                        "A PARCEL WORD CHOOSES NONE - ";
      // A column value worked out where the parcel reaches free convection
      // is refused in a section alone too: only the plan view draws it.
      if (free_convection_column_name(field))
        why += "DRAW " + field + " " + std::string(w) + " IN PLAN VIEW (PLAN, THEN " + field + " " + std::string(w) + ")";
      else
        why += "WRITE " + field + " ALONE FOR EACH LEVEL'S PARCEL, OR " + field + " " + std::string(w) +
               " IN PLAN VIEW (AFTER PLAN) FOR ITS ONE VALUE A COLUMN";
      logline("DOIT: " + why);
      fail_command(why);
      return Rc::EndAbandon;
    }
  }
  const Rc r = FLGSET(c.stack, c.nx, c.ny, c.depth, c.items, c.delims, i, c.skip);
  if (r != Rc::Applied) return r;
  if (c.in_section && FLGST.level_taken && !level_held_for_section(c)) {
    // A section runs through every level of the file (a time section
    // through every hour too), so a level written on its line chooses
    // nothing; one the file does not hold for the field before it is a
    // mistyped line, said as in plan view instead of drawn under its
    // title.
    const std::string level(c.item(i).trimmed());
    const std::string field(c.item(i - 1).trimmed());
    // An isentropic level is never a level of the file: said as what it is.
    const bool isentropic = level.size() == 4 && level[0] == 'I' &&
                            std::all_of(level.begin() + 1, level.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
    if (isentropic) {
      const std::string why = "LEVEL " + level + " IS AN ISENTROPIC SURFACE, NO LEVEL OF THE SECTION: A SECTION DRAWS " +
                              field + " AT EVERY ONE OF ITS OWN LEVELS (XSCI, TSCI ON ISENTROPIC LEVELS) - WRITE " +
                              field + " WITHOUT A LEVEL, OR " + field + " " + level + " IN PLAN VIEW (AFTER PLAN)";
      logline("DOIT: " + why);
      fail_command(why);
      return Rc::EndAbandon;
    }
    std::string why = "LEVEL " + level + " IS NOT IN THE FILE";
    std::string held;
    for (const Name4& l : field_levels(Chars<8>(field), GRIDHDR.FHR)) held += " " + std::string(trim(l.view()));
    why += " (LEVELS OF " + field + " IN THE FILE AT HOUR " + std::to_string(GRIDHDR.FHR) + ":" + held + ")";
    logline("DOIT: " + why);
    fail_command(why);
    return Rc::EndAbandon;
  }
  c.activity = 205;
  // A flag word alone (with the items it consumed) ends the group.
  if (i - c.skip < 2 && c.depth == 0) return Rc::EndPen;
  return Rc::Applied;
}

// An operator reached with fewer grids beneath it than it takes ("ADVT"
// alone, "MAGN" with nothing after it): it fails saying what it needs and
// how many grids the stack holds, instead of a bare status.
Rc rec_operands_missing(ExecCtx& c) {
  const Item& it = c.item(c.i);
  for (const OperandNeed& need : OPERAND_NEEDS) {
    if (!word_matches(it, need.word)) continue;
    if (c.depth >= need.planes) return Rc::NotMine;
    const std::string why = std::string(it.trimmed()) + " NEEDS " + std::string(need.what) + " AFTER IT (" +
                            std::to_string(c.depth) + " GRID" + (c.depth == 1 ? "" : "S") + " ON THE STACK)";
    logline("DOIT: " + why);
    note_failure_reason(why);
    return Rc::Fail;
  }
  return Rc::NotMine;
}

Rc rec_stack_operators(ExecCtx& c) {
  const Rc r = GCMDS(c.stack, c.nx, c.ny, c.depth, c.item(c.i));
  if (r != Rc::Applied) return r;
  if (!c.masked && copy_or_swap_left_two(c)) return left_unused_grid_of(c);
  c.activity = 205;
  return r;
}

Rc rec_diagnostic_words(ExecCtx& c) {
  c.one_grid_result = false;
  const Rc r = rec_diagnostics(c);
  return r == Rc::Next ? left_unused_grid(c) : r;
}

namespace {

// A section lifts the parcel of each of its levels (the column analysis
// takes the section's level as the parcel's): a stability name whose value
// is the column's own but is worked out only where the parcel reaches free
// convection (the height of 0 C, the downdraft energy) would come out the
// same at the levels whose parcel does and blank at the others, a picture
// of the parcels, which changes with the levels the file holds.  Refused by
// name with the form that draws it, unless the file holds a field of that
// name on a level of the section.
Rc column_value_refused(ExecCtx& c) {
  if (!c.in_section || c.masked || c.command_set) return Rc::NotMine;
  const std::string w(c.item(c.i).trimmed());
  if (!free_convection_column_name(w)) return Rc::NotMine;
  const int nlev = std::clamp(static_cast<int>(SECTDEF.ICRSST), 1, static_cast<int>(std::size(LVLTIM.LVL)));
  for (const Name4& held : field_levels(Chars<8>(w), GRIDHDR.FHR))
    for (int k = 0; k < nlev; ++k)
      if (held == LVLTIM.LVL[static_cast<std::size_t>(k)]) return Rc::NotMine;
  const std::string where = SECTDEF.ITIMST != 1 ? "A TIME SECTION" : "A CROSS SECTION";
  const std::string why = w + " IN " + where + ": " + w +
                          " IS ONE VALUE A COLUMN, WORKED OUT WHERE THE PARCEL REACHES FREE CONVECTION, AND A " +
                          "SECTION LIFTS THE PARCEL OF EACH LEVEL: IT WOULD SHOW WHICH LEVELS' PARCELS DO - DRAW " + w +
                          " IN PLAN VIEW (PLAN, THEN " + w + ")";
  logline("DOIT: " + why);
  fail_command(why);
  return Rc::EndAbandon;
}

}  // namespace

Rc rec_field_fetch(ExecCtx& c) {
  const int i = c.i;
  if (c.nx < 1 || c.ny < 1) {
    // An empty grid window: the map area lies outside the data.
    logline("DOIT: THE MAP AREA DOES NOT OVERLAP THE DATA, " + std::string(c.item(i).trimmed()) +
            " NOT FETCHED");
    return Rc::Fail;
  }
  if (!stack_fits(c.stack, c.depth + FETCH_PLANES, c.nx, c.ny)) {
    logline("DOIT: GRID STACK FULL AT DEPTH " + std::to_string(c.depth) + ", " +
            std::string(c.item(i).trimmed()) + " NOT FETCHED");
    return Rc::Fail;
  }
  if (const Rc r = column_value_refused(c); r != Rc::NotMine) return r;
  float* p = stack_plane(c.stack, c.depth + 1, c.nx, c.ny);
  // The frame of an isentropic or height section labels and draws its
  // levels with their own values (270 ... 430 K, the heights), not with the
  // pressures of those levels.  A command set is only ever a section's
  // frame, so the display kind left by the picture before (still the map's
  // while a run's first section draws its first frame lines) plays no part.
  const bool axis_value = c.command_set && c.item(i) == Word("PRES") && (LVLTIM.IULVL == 3 || LVLTIM.IULVL == 4) &&
                          c.l >= 1 && c.l <= static_cast<int>(std::size(XSLVLVAL));
  if (axis_value) {
    std::fill(p, p + static_cast<std::size_t>(c.nx) * static_cast<std::size_t>(c.ny),
              XSLVLVAL[static_cast<std::size_t>(c.l - 1)]);
  } else if (fetch_field(c.item(i), p, c.nx, c.ny) != 0) {
    height_level_not_held(c);
    name_missing_level(c.item(i).trimmed());
    mistyped_item_not_field(c);
    return Rc::Fail;
  }
  c.depth = static_cast<std::int16_t>(c.depth + 1);
  c.activity = 205;
  if (!c.masked) {
    set_stknam(c.stack, c.depth, c.item(i).trimmed());
    if (c.depth <= GridStack::MAXNAMES) c.stack.note_fetch(c.depth, c.stack.STKNAM[c.depth - 1], GRIDHDR);
  }
  return Rc::Next;
}

namespace {

// Item c.i offered to the recognisers in the order of their table; the
// last row, the field fetch, takes whatever the others left.  The answer
// decides how the evaluation goes on.
void run_item(ExecCtx& c, GroupRun& g) {
  Rc r = Rc::NotMine;
  const int d0 = c.depth;
  for (const Recogniser offer : RECOGNISERS) {
    r = offer(c);
    if (r == Rc::NotMine) continue;
    if (r == Rc::Applied || r == Rc::Next) note_operands(c, offer, d0);
    break;
  }
  switch (r) {
    case Rc::Applied:
      return;
    case Rc::Next:
      if (c.depth > 0) {
        c.field_layer[0] = GRIDHDR.LAYER[0];
        c.field_layer[1] = GRIDHDR.LAYER[1];
        c.field_layer_set = true;
      }
      return;
    case Rc::EndGroup:
      if (!c.masked) frame_return_to(c.frame_entry);
      g.end = End::Pen;
      return;
    case Rc::Listing:
      c.activity = 205;
      c.status = 998;
      g.end = End::Reset;
      return;
    case Rc::Display:
      g.to_display = true;
      return;
    case Rc::DropLevel:
      // Nothing counts as processed: no activity, no no-data text.
      if (!g.in_section) g.end = End::Abandon;
      else g.failed = true;
      return;
    case Rc::Fail:
      c.activity = 205;
      if (!g.in_section) {
        g.end = End::Abandon;
      } else {
        g.failed = true;  // this level stays missing in the section
      }
      return;
    default:
      g.end = end_of(r);
      return;
  }
}

// A new picture or an overlay.  "OLAY" on any group of the line,
// or a line ending in "&", overlays the picture before the line; the group
// that ends the line starts a new picture otherwise.
void picture_of_group(ExecCtx& c, int n) {
  if (c.item(1) == Word("OLAY") || current_line().overlay) c.delim(n) = '&';
  if (c.delim(n) == ' ') c.delim(n) = EXECST.CENDDL;
  if (c.delim(n) != '&' && !MSKSTAT.FLAG) decide_frame(FrameAsk::Group);
}

// The picture of a group that ends in "&" (one before the line's last): it is
// drawn over what the line's groups run before it drew, and on a new
// picture when they drew nothing (a setting, an area) and the line does
// not ask to overlay.
void frame_of_overlay_group(GroupRun& g) {
  const LineState& line = current_line();
  if (line.open && !line.overlay && !line.drawn) {
    g.new_frame = decide_frame(FrameAsk::Group).new_picture;
  } else {
    decide_frame(FrameAsk::GroupOverlay);
  }
}

// An ensemble member's grids added to the sums, and the statistic on the
// last member (before the display): a member before the last ends its
// group (and a mask term's collected flag says it was added).
End collect_member(ExecCtx& c, const EnsAccum& acc, MaskFold* fold) {
  const bool adding = !ENSSTA.LENS5;
  if (c.masked && adding) logline("MASKDOIT: COLLECTING ENSEMBLE STATISTICS");
  if (ensemble_step(c, acc) == EnsOutcome::Abandon) {
    if (fold && !ENSSTA.LENSLAST) fold->collected = true;
    return End::Abandon;
  }
  if (c.masked && adding && ENSSTA.LENSLAST)
    logline("MASKDOIT: PROCESSING ENSEMBLE DATA " + std::to_string(ENSSTA.IENSOP));
  return End::None;
}

// A mask term's result folded into the mask instead of displayed.  A cross
// section folds its section values, and only its first term is evaluated
// (a time section folds the grid its last time left).
End fold_term(ExecCtx& c, SectionRun& sect, MaskFold& fold) {
  if (SECTDEF.ICRSST > 1 && SECTDEF.ITIMST == 1) {
    int ncol = 0, nrow = 0;
    const std::span<float> values = section_values(sect, c, ncol, nrow);
    if (values.empty()) return End::Abandon;
    if (fold.scratch.size() < values.size()) {
      logline("MASKDOIT: NO ROOM TO FOLD THE SECTION - MASK UNCHANGED");
      return End::Reset;
    }
    std::copy(values.begin(), values.end(), fold.scratch.begin());
    MAKEMASK(fold.scratch.first(values.size()), fold.mask, fold.bounds, fold.op, fold.positive, fold.negative,
             ncol, nrow);
    return End::Reset;
  }
  if (c.depth == 0) return End::NoData;
  fold_stack(c, fold);
  fold.go_on = true;
  return End::Term;
}

// The display hand-off: the station or front display
// a request asked for, the section's display, or the grid or vector on the
// stack.  Answers the ending it leads to.
End hand_off_display(ExecCtx& c, bool display_request, SectionRun& sect, std::span<std::int32_t> mask) {
  ExecState& S = EXECST;
  if (display_request && (c.req_stid != 0 || c.req_stwx) && c.in_section) {
    // Station identifiers and station weather stand on a map: in a section
    // they would leave the section's bare frame (or look for reports at a
    // level of the section's).
    const std::string word = c.req_stid == 2 ? "STIDU" : c.req_stid != 0 ? "STID" : "STWX";
    const std::string what = c.req_stid != 0 ? "STATION IDS" : "STATION WEATHER";
    const std::string why = word + " PLOTS " + what + " ON A MAP, NOT IN A CROSS OR TIME SECTION: WRITE PLAN ON A "
                                   "LINE OF ITS OWN, THEN " + word;
    logline("DOIT: " + why);
    fail_command(why);
    return End::Abandon;
  }
  if (display_request) {
    if (c.depth > 0) c.depth = static_cast<std::int16_t>(c.depth - 1);
    count_display();
    if (c.req_stid != 0) {
      g_exec_hooks.stationid(c.nx, c.ny, c.req_stid, c.station_file.trimmed());
    } else if (c.req_stwx) {
      g_exec_hooks.stationwx(c.nx, c.ny);
      write_title_lines(c);
    } else {
      std::string answer(S.CANSWR.trimmed());
      c.status = g_exec_hooks.plotfront(c.stack.data, c.nx, c.ny, answer);
      S.CANSWR = answer;
      if (c.status == 0 && g_front_title) g_front_title(c.label_flag);
    }
    return End::Reset;
  }
  if (sect.any()) {
    const SectionShow shown = section_display(sect, c);
    return shown == SectionShow::Shown ? End::Reset
           : shown == SectionShow::NoData ? End::NoData
                                          : End::Abandon;
  }
  if (c.depth == 0) {
    // Nothing to show: when no fetch said why, the line named no field.
    if (trim(AUTORUN.REASON).empty()) {
      const char* why = IDUMP != 0 ? "DUMP WRITES THE GRID OF THE FIELD ON ITS LINE: NAME ONE (DUMP HGHT 500)"
                                   : "THE LINE NAMES NO FIELD TO DRAW (HGHT 500, TEMP 850 CTFC)";
      logline(std::string("DOIT: ") + why);
      note_failure_reason(why);
    }
    return End::NoData;
  }
  if (dump_every_grid(c)) return End::Reset;
  if (more_grids_than_a_display(c) || unlike_fields_as_vector(c)) return End::Abandon;
  if (!display_stack(c, mask)) return End::Abandon;
  write_labels(c);
  S.CENDDL = ' ';
  c.label_flag = 1;
  S.ISTUFK = c.depth;
  return End::Reset;
}

// The endings, each falling into the next: the message
// of a group that drew nothing, its kept depth and frame count.  (The
// group settings, the level and hour a section leaves and the pen are put
// back by the guards of run_group.)  Answers the group's status.
int finish_group(ExecCtx& c, const GroupRun& g, bool section_time, int n, DoitOptions& options) {
  ExecState& S = EXECST;
  const bool masked = c.masked;
  int out_status = c.status;
  if (g.end == End::NoData) {
    S.CPROMPT = "NO DATA FOR CNTR/VCTR";
    if (c.activity > 0) g_exec_hooks.wtqdxmsg(S.CPROMPT.trimmed());
  }
  if (options.command_set && (g.end == End::NoData || g.end == End::Abandon)) {
    // A line of a section's default set always says why it drew nothing.
    S.CPROMPT = "NO DATA FOR CNTR/VCTR";
    if (g.end == End::Abandon && c.activity > 0) g_exec_hooks.wtqdxmsg(S.CPROMPT.trimmed());
    if (!section_time) logline("CROSS SECTION ERROR - NO DATA FOR CNTR/VCTR");
  }
  if (options.command_set && g.end == End::Pen) options.end_set = true;
  if (masked && (g.end == End::NoData || g.end == End::Abandon)) {
    // The kept depth and the frame counter belong to the display command.
    out_status = 11;
    g_exec_hooks.clblflg();
    g_exec_hooks.ctmplbl();
  } else if (g.end == End::NoData || g.end == End::Abandon) {
    S.ISTUFK = 0;
    out_status = 11;
    g_exec_hooks.ctmplbl();
    if (n >= 1 && c.delim(n) == '&' && !g.new_frame) frame_back();
    if (IANMODE >= 1 && ENSSTA.LENSM) frame_on();
  }
  return out_status;
}

// The group's settings are put back by the guards of run_group (below).
bool displayed_or_gave_up(const GroupRun& g) {
  return g.end == End::NoData || g.end == End::Abandon || g.end == End::Reset;
}
bool gave_up(const GroupRun& g) { return g.end == End::NoData || g.end == End::Abandon; }
bool left_its_section_place(const GroupRun& g) { return g.in_section && g.end != End::Cleanup; }
bool used_the_pen(const GroupRun& g) { return g.end != End::Cleanup && g.end != End::Term; }

// A guard of one kind of state a group changes: at the group's end, on
// every way out of it, `put_back` runs when the way the group ended asks
// for it (`when`).  The display settings a group's words set are for its
// own display: put back to their defaults when the group displayed or gave
// up; a group that only sets ("CINT 4" alone, a first-item word) leaves
// them for the lines after it.
template <class PutBack>
class AtGroupEnd {
 public:
  AtGroupEnd(const GroupRun& g, bool (*when)(const GroupRun&), PutBack put_back)
      : g_(g), when_(when), put_back_(std::move(put_back)) {}
  ~AtGroupEnd() {
    if (when_(g_)) put_back_();
  }
  AtGroupEnd(const AtGroupEnd&) = delete;
  AtGroupEnd& operator=(const AtGroupEnd&) = delete;

 private:
  const GroupRun& g_;
  bool (*when_)(const GroupRun&);
  PutBack put_back_;
};

std::string command_set_line(std::span<const Item> items, std::span<const char> delims) {
  std::string s;
  std::size_t m = std::min<std::size_t>({items.size(), delims.size(), 49});
  for (std::size_t k = 0; k < m; ++k) {
    s += items[k].str();
    s += delims[k];
  }
  return s;
}

// The options a group starts from: the layer and time options of a word
// before it are for its own grids, and the display option is the plain one.
void clear_group_options() {
  GRIDHDR.LYROPT = 0;
  GRIDHDR.TIMOPT = 0;
  EXECST.COPTDQ = "MXN";
}

// The first-item words (a mask term has none), the stack
// depth carried into the group and the group's last item (into n); the
// ending when the group is done with them.
End first_steps(ExecCtx& c, int slots, int& n) {
  End end = End::None;
  if (slots >= 1 && !c.masked) {
    c.n = slots;
    c.i = 1;
    const Rc rc = rec_first_item(c);
    if (rc != Rc::NotMine) end = rc == Rc::Next ? End::Cleanup : end_of(rc);
  }
  if (end != End::None) return end;
  if (c.masked) {
    // A mask term starts on an empty stack; the carried depth stays for
    // the display command of the line.
    c.depth = 0;
  } else {
    // The carried depth can never name planes the stack does not have.
    const int have = static_cast<int>(std::min<std::size_t>(
        c.stack.planes(static_cast<std::size_t>(std::max(c.nx, 0)), static_cast<std::size_t>(std::max(c.ny, 0))),
        32767));
    c.depth = static_cast<std::int16_t>(std::clamp(ENSSTA.ISTUFC, 0, have));
    ENSSTA.ISTUFC = 0;
  }
  clear_group_options();
  for (auto& nm : c.stack.STKNAM) nm.blank();
  // The last non-blank item.
  for (n = slots; n >= 1 && c.item(n).is_blank(); --n) {
  }
  return n == 0 ? End::Cleanup : End::None;
}

// The group's start: the new picture or overlay, the mode words (a
// section's default command set sets up no section) and the thinning of
// the group.  A thinning word before a display in its group
// ("THN2 WIND 500") is set first, so that the group's fields are fetched on
// the thinned grid and drawn at its points; the rest of the group then runs
// as if written alone, and the thinning ends with the group (alone in its
// group the word only sets the thinning, for the lines after it).  In a
// section the word changes nothing and the rest of the group is drawn as
// written.
End picture_steps(ExecCtx& c, int& n, const DoitOptions& options, GroupThinning& thinning) {
  End end = End::None;
  picture_of_group(c, n);
  if (!options.command_set) {
    c.i = 1;
    const Rc rc = rec_mode_words(c);
    if (rc != Rc::NotMine && rc != Rc::Next) end = end_of(rc);
    n = c.n;
  }
  if (end == End::None && n >= 2 && c.item(1).sub(1, 3) == WordStart("THN")) {
    thinning.set(c.item(1));
    if (GRIDHDR.NX != c.nx || GRIDHDR.NY != c.ny) c.depth = 0;  // carried planes were of the other grid
    c.nx = GRIDHDR.NX;
    c.ny = GRIDHDR.NY;
    for (int k = 1; k < n; ++k) {
      c.item(k) = c.item(k + 1);
      c.delim(k) = c.delim(k + 1);
    }
    c.item(n).blank();
    c.delim(n) = ' ';
    c.n = --n;
  }
  return end;
}

// The grids of the sub-group to the right of an "&" displayed (a
// mask term folds them) before the items to its left run; false when the
// group is to be abandoned.
bool display_subgroup(ExecCtx& c, std::span<std::int32_t> mask, MaskFold* fold) {
  ExecState& S = EXECST;
  if (c.depth == 0) return false;
  if (c.masked) {
    fold_stack(c, *fold);
  } else {
    logline("DOIT: ISTUF = " + std::to_string(c.depth));
    if (!dump_every_grid(c) &&
        (more_grids_than_a_display(c) || unlike_fields_as_vector(c) || !display_stack(c, mask)))
      return false;
  }
  write_labels(c);
  c.label_flag = 1;
  S.ISTUFK = c.depth;
  c.depth = c.group_base = 0;
  if (S.ICISV != 1) DSPSET.CINTRQ = 0.0f;
  GRIDHDR.LYROPT = 0;
  GRIDHDR.TIMOPT = 0;
  if (!c.masked) {
    S.CENDDL = ' ';
    S.COPTDQ = "MXN";
    COLTAB.ILINPAT = 0;
    frame_on();
    line_drew();
  }
  return true;
}

// At one level of one time: the text words, the level and
// time lists expanded (into n) and the command set written; false when the
// group ends there.
bool start_level(ExecCtx& c, GroupRun& g, int& n) {
  ExecState& S = EXECST;
  GRIDHDR.LYROPT = 0;
  // The stack starts empty at every section level; in plan view the
  // depth carried by "CONT" stays.
  if (g.in_section) c.depth = 0;
  c.group_base = c.depth;
  c.operands.clear();
  c.i = 1;
  c.n = n;
  Rc rc = rec_text_words(c);
  if (rc != Rc::NotMine) {
    g.end = rc == Rc::Next ? End::Cleanup : end_of(rc);
    return false;
  }
  c.level_start = GRIDHDR.LEVEL;
  S.ICLIMFLG = ICLMSEL = 0;
  // The list is expanded once; later section passes find it expanded.
  rc = rec_rewrite_levels(c, c.t == 1 && c.l == 1);
  if (rc != Rc::NotMine) {
    g.end = end_of(rc);
    return false;
  }
  n = c.n;
  LBLSTAT.NITEM = n;
  const std::span<const Item> used(c.items.data(), static_cast<std::size_t>(n));
  const std::span<const char> used_delims(c.delims.data(), static_cast<std::size_t>(n));
  if (c.masked && c.l == 1) {
    // Every time of a mask term writes the term as it was rebuilt.
    CMDSAV.blank();
    CMDSAV = g_exec_hooks.compress(used, used_delims);
    logline("WRITE COMMAND SET");
    logline("");
    logline(std::string(rtrim(CMDSAV.view())));
    logline("");
  } else if (!c.masked && c.t == 1 && c.l == 1) {
    logline("WRITE COMMAND SET");
    logline(command_set_line({c.items.data(), static_cast<std::size_t>(c.slots)},
                             {c.delims.data(), static_cast<std::size_t>(c.slots)}));
    CMDSAV.blank();
    CMDSAV = g_exec_hooks.compress(used, used_delims);
  }
  return true;
}

// At one level of one time: the items from the last to the
// first, a sub-group displayed at each "&" and each item offered to the
// recognisers (run_item), until the group ends, asks for its display or
// (in a section) the level fails.
void run_items(ExecCtx& c, GroupRun& g, int n, std::span<std::int32_t> mask, MaskFold* fold) {
  ExecState& S = EXECST;
  g.failed = false;
  for (int k = 1; k <= n && g.going(); ++k) {
    const int i = n - k + 1;
    c.i = i;
    // The items after "SAVS" are the picture's name, not words of the
    // language: a name such as C1CMC, L500MB or F012 is neither refused as a
    // contour interval or bound nor taken as an hour or a field, and an "&"
    // in it (written for a "/") ends no sub-group.
    if (i > 1 && c.item(1) == Word("SAVS")) continue;
    // The marker is the whole word: CLIMO30X is no climatology marker (it is
    // offered to the recognisers, which name it).
    if (c.item(i) == Word("CLIMO30") || c.item(i) == Word("CLIMO60")) {
      // Items to the left of the marker read the data file again.
      S.ICLIMFLG = ICLMSEL = 0;
      // The marker takes the field written after it: alone at the group's
      // end it has nothing to give, said with the form that works.
      if (i == n) {
        const std::string w(c.item(i).trimmed());
        const std::string why = w + " GIVES THE CLIMATOLOGY OF THE FIELD WRITTEN AFTER IT, AND NONE IS: WRITE " + w +
                                " HGHT 500 (THE MARKER, THEN THE FIELD AND ITS LEVEL)";
        logline("DOIT: " + why);
        note_failure_reason(why);
      }
      continue;
    }
    S.CITEM = c.item(i).view();
    S.CITEM8 = c.item(i).sub(1, 8);
    CCHSUB10(S.CITEM.view(), S.ICH, S.IVAL);
    LBLSTAT.IITEM = i;
    c.status = 0;
    if (c.delim(i) == '&' && c.t == 1) {
      if (!c.masked) {
        MSKSTAT.I1 = 0;
        MSKSTAT.I2 = 0;
      }
      if (i != n) {
        if (!display_subgroup(c, mask, fold)) {
          g.end = c.depth == 0 ? End::NoData : End::Abandon;
          break;
        }
      } else if (!c.masked && c.l == 1 && !LSECTMOD.LSECTON) {
        frame_of_overlay_group(g);
      }
    }
    if (c.skip > 0) {
      --c.skip;
      continue;
    }
    run_item(c, g);
  }
}

// The time loop (a time section's hours; once in plan view
// and a cross section) and in it the level loop (a cross section's levels;
// once otherwise), each level's result sampled into the section values.
void run_times_and_levels(ExecCtx& c, GroupRun& g, SectionRun& sect, int& n, std::span<std::int32_t> mask,
                          MaskFold* fold) {
  const int nlev = sect.nlev;
  // The section's progress lines leave the picture when its levels are done.
  const ProgressRows progress_lines;
  for (c.t = 1; c.t <= sect.ntim && g.end == End::None && !g.to_display; ++c.t) {
    LBLSTAT.ILOOP1 = static_cast<std::int16_t>(c.t);
    section_time(sect, c.t);
    c.req_stid = 0;
    c.req_stwx = c.req_frnt = false;
    for (c.l = 1; c.l <= nlev && g.end == End::None && !g.to_display; ++c.l) {
      LBLSTAT.ILOOP2 = static_cast<std::int16_t>(c.l);
      if (!section_level(sect, c.t, c.l)) continue;
      if (!start_level(c, g, n)) break;
      run_items(c, g, n, mask, fold);
      // The level's result goes into the section values.
      if (sect.any() && g.end == End::None && !g.to_display) {
        if (!g.failed && unlike_fields_as_vector(c)) {
          g.end = End::Abandon;
          break;
        }
        section_sample(sect, c, c.l, g.failed);
        if (!g.failed && !sect.keep && c.item(1) == Word("XLBB")) break;  // the first level only
        section_progress();
      }
    }
    // "XLBL": only the first hour is evaluated.
    if (sect.any() && c.item(1) == Word("XLBL")) break;
  }
}

// One group from its first step to its ending; answers its status.  The
// state the group changes is held by guards made here, so that every way
// out of the group puts it back: the thinning of a "THN" word, the display
// settings its words set (layer and time options, the contour interval,
// bounds and label format, the line style and display option, a mask
// term's bounds, the colour scale switch), the level and hour a section
// leaves and the pen.  They are put back in the reverse order of this list.
int run_group(ExecCtx& c, const EnsAccum& acc, std::span<std::int32_t> mask, DoitOptions& options) {
  MaskFold* const fold = options.fold;
  const bool masked = c.masked;
  GroupRun g;
  GroupThinning thinning;
  const AtGroupEnd pen(g, used_the_pen, [] { reset_pen(); });
  // The level and hour a section's loops leave go back to the working ones
  // (see the end of the group).
  SelectionGuard section_place(SelectionGuard::Level | SelectionGuard::Hour, SelectionGuard::BackTo::Working);
  const AtGroupEnd grid_options(g, displayed_or_gave_up, [] {
    GRIDHDR.LYROPT = 0;
    GRIDHDR.TIMOPT = 0;
  });
  const AtGroupEnd contour_request(g, displayed_or_gave_up, [masked] {
    if (EXECST.ICISV != 1) DSPSET.CINTRQ = 0.0f;
    // A label format word of a term does not reach the display command.
    CNTSET.LBLOPT = 0;
    if (masked) return;
    CONINT.VMN = -9.0E31f;
    CONINT.VMX = 9.0E31f;
  });
  const AtGroupEnd line_style(g, displayed_or_gave_up, [masked] {
    if (masked) return;
    EXECST.COPTDQ = "MXN";
    COLTAB.ILINPAT = 0;
    EXECST.CENDDL = ' ';
  });
  const AtGroupEnd mask_bounds(g, displayed_or_gave_up, [fold] {
    if (fold != nullptr) fold->bounds = MaskBounds{};
  });
  // "NOSCALE" is for the colours of its group's display, which turns the
  // scale back on once drawn; a group that gave up before its display
  // turns it back on itself, or the next line's fill would be drawn
  // without its colour scale.
  const AtGroupEnd colour_scale(g, gave_up, [masked] {
    if (!masked) CFGFIL.LCOLSCL = true;
  });

  int n = 0;
  g.end = first_steps(c, c.slots, n);
  if (g.end == End::None) {
    c.n = n;
    rec_rewrite_pres(c);
    n = c.n;
  }
  if (g.end == End::None && !masked) g.end = picture_steps(c, n, options, thinning);

  // Evaluation loops: every time and level of the group, each item recognised.
  g.in_section = SECTDEF.ICRSST != 1 || SECTDEF.ITIMST != 1;
  c.in_section = g.in_section;
  SectionRun sect;
  if (g.end == End::None && n >= 1) sect = section_begin(c.item(1), c.item(n), c.macro);
  if (g.end == End::None) run_times_and_levels(c, g, sect, n, mask, fold);
  section_end(sect);

  // "CONT" ended every section level: nothing was sampled.
  if (g.end == End::None && c.cont) g.end = End::Abandon;

  // Ensemble sums, and the statistic on the last member (before the display).
  const bool display_request = c.req_stid != 0 || c.req_stwx || c.req_frnt;
  if (g.end == End::None && ENSSTA.LENSM && !display_request && c.depth > 0 && !g.to_display)
    g.end = collect_member(c, acc, fold);

  // A mask term: the result is folded instead of displayed.
  if (g.end == End::None && masked) g.end = fold_term(c, sect, *fold);

  // Display hand-off: what the evaluation left is drawn.
  if (g.end == End::None) g.end = hand_off_display(c, display_request, sect, mask);

  const int out_status = finish_group(c, g, sect.time, n, options);
  if (!masked && g.end == End::Reset) line_drew();
  // Outside a section, or at a clean-up ending, the level and hour stay as
  // the group's words set them.
  if (!left_its_section_place(g)) section_place.leave_as_is();
  return out_status;
}

}  // namespace

void DOIT(std::span<Item> items, std::span<char> delims, int item_count,
          std::span<const Item> line_items, std::span<const char> line_delims,
          GridStack& stack, int nx, int ny, const EnsAccum& acc,
          std::span<std::int32_t> mask, int& status) {
  DoitOptions options;
  DOIT(items, delims, item_count, line_items, line_delims, stack, nx, ny, acc, mask, status, options);
}

void DOIT(std::span<Item> items, std::span<char> delims, int item_count,
          std::span<const Item> line_items, std::span<const char> line_delims,
          GridStack& stack, int nx, int ny, const EnsAccum& acc,
          std::span<std::int32_t> mask, int& status, DoitOptions& options) {
  options.end_set = false;
  const bool masked = options.fold != nullptr;
  if (masked) options.fold->go_on = false;
  ExecState& S = EXECST;
  if (g_trace) logline("*******DOIT start " + std::to_string(item_count));
  SHRLYR.MODE = 0;  // a "##KM" layer holds for one group
  if (S.LFIRST) {
    S.LFIRST = false;
    LBLSTAT.IITEM = 1;
    LBLSTAT.NITEM = 1;
  }
  // A line asking for a dump starts the run's GRIDS.OUT before anything of
  // it is evaluated (a macro line, a repeated line).
  const auto dump_word = [](const Item& it) { return it == Word("DUMP"); };
  if (std::any_of(line_items.begin(), line_items.end(), dump_word) ||
      std::any_of(items.begin(), items.end(), dump_word))
    begin_grid_dump();
  ExecCtx c{items, delims, line_items, line_delims, stack, nx, ny, 0, 0, 0, 0, 0, 1, {}, 0, false, false, 0, 0, 1, 1};
  c.macro = status;
  c.masked = masked;
  c.mask_bounds = masked ? &options.fold->bounds : nullptr;
  c.command_set = options.command_set;
  // Item slots that really exist.
  c.slots = static_cast<int>(std::min<std::size_t>(
      {static_cast<std::size_t>(std::max(item_count, 0)), items.size(), delims.size()}));
  c.frame_entry = DSPSET.IFRAME;
  status = 0;
  status = run_group(c, acc, mask, options);
  ENSSTA.LENS5 = false;
  if (g_trace) logline("*******DOIT end ");
}

namespace {

constexpr int MAX_TERMS = 50;
constexpr int MASK_PLANES = 40;
constexpr std::size_t TERM_ITEMS = 50;

// The term list of the last masked line: texts and operators.
struct MaskTerms {
  std::string text[MAX_TERMS];
  std::string op[MAX_TERMS + 1];
  int count = 0;
};
MaskTerms g_terms;

// The executor's own state while it evaluates mask terms, kept between
// masked lines apart from the display command's.
ExecState g_mask_exec;

// The ensemble sums of each mask term and their member counters, kept
// between the members of one ensemble command apart from the display
// command's: every term collects its own members.
struct MaskEnsemble {
  std::vector<float> a[4];
  int nok = 0, nx = 0, ny = 0, kind = 0;
};
std::array<MaskEnsemble, MAX_TERMS> g_mask_ens;

void swap_ensemble_counters(MaskEnsemble& e) {
  std::swap(ENSSTA.NENSOK, e.nok);
  std::swap(ENSSTA.NENSNX, e.nx);
  std::swap(ENSSTA.NENSNY, e.ny);
  std::swap(ENSSTA.NENSKD, e.kind);
}

bool blank_text(std::string_view t) { return t.find_first_not_of(' ') == std::string_view::npos; }

// Cuts the text after the mask word into parenthesised terms and the
// operator written after each.  Answers an empty text or the refusal.
std::string parse_terms(std::string_view rest) {
  g_terms.count = 0;
  g_terms.op[0] = "AND ";
  while (!blank_text(rest)) {
    const std::size_t r = rest.find(')');
    if (r == std::string_view::npos) return "MASK TEXT: MISSING )";
    if (g_terms.count == MAX_TERMS) return "MASK TEXT: MORE THAN 50 TERMS";
    const int k = g_terms.count++;
    g_terms.text[k].clear();
    const std::size_t l = rest.find('(');
    if (l != std::string_view::npos && r > l) g_terms.text[k] = std::string(rest.substr(l + 1, r - l - 1));
    rest.remove_prefix(r + 1);
    // The operator of the next term: the four characters after the ")".
    const std::size_t b = rest.find_first_not_of(' ');
    std::string w(b == std::string_view::npos ? std::string_view() : rest.substr(b, 4));
    w.resize(4, ' ');
    if (w == "OR (") w = "OR  ";
    g_terms.op[k + 1] = w;
  }
  return {};
}

}  // namespace

void MASKDOIT(std::string& mask_text, std::span<std::int32_t> mask, int& nx, int& ny,
              int& status) {
  const int nx0 = nx, ny0 = ny;
  const int gnx0 = GRIDHDR.NX, gny0 = GRIDHDR.NY;
  if (g_trace) logline("*******MASKDOIT start " + std::to_string(nx) + " " + std::to_string(ny));

  // Mask kind and the mask grid it starts from.
  MSKSTAT.I1 = 0;
  MSKSTAT.I2 = 0;
  const bool pos = mask_text.find("POSMASK") != std::string::npos;
  const bool neg = !pos && mask_text.find("NEGMASK") != std::string::npos;
  if (pos) MSKSTAT.I1 = -1;
  if (neg) MSKSTAT.I2 = -1;
  std::fill(mask.begin(), mask.end(), neg ? -1 : 0);

  const std::string refusal =
      parse_terms(std::string_view(mask_text).substr(std::min<std::size_t>(7, mask_text.size())));
  mask_text.assign(mask_text.size(), ' ');
  if (!refusal.empty()) {
    // Nothing is folded: the line is shown without a mask.
    g_exec_hooks.wtqdxmsg(refusal);
    logline(refusal);
    fail_command(refusal);
    MSKSTAT.I1 = 0;
    MSKSTAT.I2 = 0;
    status = 11;
    if (g_trace) logline("MASKDOIT end ");
    return;
  }

  // The private stack, the plane MAKEMASK clips and the ensemble sums.
  const std::size_t n = npts(nx, ny);
  GridStack stack(n * MASK_PLANES);
  std::vector<float> scratch(std::max<std::size_t>(n, SECT_PLANE));
  // A new ensemble command starts from empty sums (the display command's
  // counter is 0 until its first member has been added).
  const bool new_ensemble = ENSSTA.NENSOK == 0;
  for (int k = 0; k < g_terms.count; ++k) {
    MaskEnsemble& e = g_mask_ens[static_cast<std::size_t>(k)];
    if (new_ensemble) e.nok = e.nx = e.ny = e.kind = 0;
    for (auto& a : e.a)
      if (ENSSTA.LENSM && (a.size() != n || new_ensemble)) a.assign(n, 0.0f);
  }

  std::swap(EXECST, g_mask_exec);
  // The section set-ups leave their counters in the display command's state.
  std::copy(std::begin(g_mask_exec.ISECT), std::end(g_mask_exec.ISECT), std::begin(EXECST.ISECT));
  EXECST.NSECPT = g_mask_exec.NSECPT;
  EXECST.ICISV = 0;   // call-local
  EXECST.ISTUFK = 0;  // the kept depth of "LAST" starts afresh
  const std::int16_t iframe = DSPSET.IFRAME;
  const ConIntBlock conint = CONINT;

  MaskFold fold;
  fold.mask = mask;
  fold.positive = pos;
  fold.negative = neg;
  fold.scratch = scratch;
  std::array<Item, TERM_ITEMS> items;
  std::array<char, TERM_ITEMS> delims;
  int macro = status;
  bool folded_last = false;
  bool collected = false;  // a member before the last: its terms were added, nothing folded
  for (int k = 0; k < g_terms.count; ++k) {
    fold.bounds = MaskBounds{};
    for (auto& it : items) it.blank();
    delims.fill(' ');
    CMDSAV = g_terms.text[k];
    const int used = g_exec_hooks.split_term(g_terms.text[k], items, delims);
    fold.op = g_terms.op[k];
    status = macro;
    macro = 0;
    GRIDHDR.LYROPT = 0;
    GRIDHDR.TIMOPT = 0;
    DoitOptions options;
    options.fold = &fold;
    fold.collected = false;
    const std::size_t m = static_cast<std::size_t>(std::clamp(used, 0, static_cast<int>(TERM_ITEMS)));
    MaskEnsemble& e = g_mask_ens[static_cast<std::size_t>(k)];
    const EnsAccum acc{e.a[0], e.a[1], e.a[2], e.a[3]};
    swap_ensemble_counters(e);
    DOIT(std::span<Item>(items.data(), m), std::span<char>(delims.data(), m), static_cast<int>(m),
         std::span<const Item>(items.data(), m), std::span<const char>(delims.data(), m), stack, nx,
         ny, acc, mask, status, options);
    swap_ensemble_counters(e);
    folded_last = fold.go_on;
    // A term that collected a member goes on to the next term, which
    // collects its own.
    collected = collected || fold.collected;
    if (!fold.go_on && !fold.collected) break;
  }
  if (collected && status == 0) status = 11;
  if (folded_last) {
    // After the last term: the reset and the pen reset.
    GRIDHDR.LYROPT = 0;
    GRIDHDR.TIMOPT = 0;
    if (EXECST.ICISV != 1) DSPSET.CINTRQ = 0.0f;
    CNTSET.LBLOPT = 0;
    reset_pen();
  }

  // What belongs to the display command is as it was.
  frame_return_to(iframe);
  CONINT = conint;
  std::swap(EXECST, g_mask_exec);
  nx = nx0;
  ny = ny0;
  GRIDHDR.NX = gnx0;
  GRIDHDR.NY = gny0;
  if (g_trace) logline("MASKDOIT end ");
}

}  // namespace zv
