// Row 10 of the dispatch: the diagnostic keywords.  Each word computes a
// meteorological quantity from grids on the stack, grids fetched for it, or
// both.  The thermodynamic and dynamic diagnostics are reached through the
// hook table g_diag_hooks; the grid kernels are called directly.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "common/dewpoint.h"
#include "common/dspopts.h"
#include "common/gridhdr.h"
#include "common/gridnavvalue.h"
#include "common/hooks_diag.h"
#include "common/hooks_exec.h"
#include "common/lvltim.h"
#include "common/runlog.h"
#include "common/runsta.h"
#include "common/sectdef.h"
#include "data/notfound.h"
#include "data/selection.h"
#include "common/diagwords.h"
#include "common/words.h"
#include "kernels/deform.h"
#include "kernels/fetch.h"
#include "kernels/gridops.h"
#include "kernels/kinematics.h"
#include "kernels/stackwrap.h"
#include "kernels/windfields.h"
#include "executor/geometry_reason.h"
#include "executor/recognisers.h"
#include "plot/projections/geodesy.h"
#include "plot/projections/wind_rot.h"

namespace zv {

namespace {

using i16 = std::int16_t;

i16 s16(int v) { return static_cast<i16>(v); }

// Planes a keyword may touch: its operands, its result and five scratch
// planes above the top.
constexpr int SCRATCH = 6;

float* P(ExecCtx& c, int k) { return stack_plane(c.stack, k, c.nx, c.ny); }

bool room(ExecCtx& c, int top) {
  if (stack_fits(c.stack, top, c.nx, c.ny)) return true;
  logline("DOIT: GRID STACK FULL AT DEPTH " + std::to_string(c.depth) + ", " +
          std::string(c.item(c.i).trimmed()) + " NOT COMPUTED");
  return false;
}

}  // namespace

void name_missing_level(std::string_view word) {
  if (!AUTORUN.REASON.empty() || AUTORUN.LCMDFAIL) return;
  const std::string why = computed_level_reason(word, GRIDHDR.LEVEL);
  if (why.empty()) return;
  logline("DOIT: " + why);
  note_failure_reason(why);
}

namespace {

constexpr auto taken = word_taken;
constexpr auto failed = word_failed;

// A refusal the user sees: one run-log line and an error box whose lines are
// joined by carriage returns; nothing is pushed and the group goes on.
Rc refused(ExecCtx& c, const std::string& log, std::initializer_list<std::string_view> box) {
  logline(log);
  std::string text;
  for (auto line : box) {
    if (!text.empty()) text += '\r';
    text += line;
  }
  g_exec_hooks.message_box(text, "Error");
  return taken(c);
}

// A geometry grid a computation needs; without it the word fails (a stale
// plane is never taken for distances, Coriolis or directions).
bool geometry(ExecCtx& c, std::string_view name, int k) {
  const FailureSaid before;
  if (geometry_grid(name, P(c, k), c.nx, c.ny) == 0) return true;
  note_geometry_missing(name, c.item(c.i).trimmed(), before);
  logline("DOIT: " + AUTORUN.REASON);
  return false;
}

// The grid distances and the Coriolis parameter every potential-vorticity
// word needs, tried in plane k before the routine runs: a file without them
// fails the word saying so, instead of a grid missing everywhere that reads
// as a level or a field the file lacks (or as an empty answer).
bool pv_geometry(ExecCtx& c, int k) { return geometry(c, "DMAP", k) && geometry(c, "FFFF", k); }

bool fetch(ExecCtx& c, std::string_view name, int k) {
  return fetch_grid(Item(name), P(c, k), c.nx, c.ny) == 0;
}

// A call of a routine of the hook table with the executor's fields set.
DiagCall call_for(ExecCtx& c, int depth) {
  DiagCall d;
  d.stack = {c.stack.data.data(), c.stack.data.size()};
  d.nx = c.nx;
  d.ny = c.ny;
  d.depth = depth;
  d.level = c.level_start;
  d.hour = GRIDHDR.FHR;
  d.nav = current_grid_nav();
  return d;
}

std::string word8(ExecCtx& c) { return std::string(c.item(c.i).sub(1, 8)); }
std::string item_text(ExecCtx& c) { return std::string(c.item(c.i).view()); }

// Runs a routine; a stand-in, or a routine whose status counts and is not
// 0, fails the word with the depth put back to what it was.
Rc run(ExecCtx& c, const DiagRoutine& r, DiagCall& d, bool tested, int depth_before) {
  r(d);
  // A geometry grid the routine found missing is said with the word, also
  // where its missing result is only found at the display.
  name_geometry_word(c.item(c.i).trimmed());
  if (d.unavailable || (tested && d.status != 0)) {
    c.depth = s16(depth_before);
    return failed(c);
  }
  return taken(c);
}

// Lookup in a keyword-to-kind table.
template <std::size_t N>
int kind_of(const std::array<KindEntry, N>& table, const Item& it) {
  for (const auto& e : table)
    if (it == e.word) return e.kind;
  return 0;
}

template <std::size_t N>
bool one_of(const Item& it, const std::array<std::string_view, N>& words) {
  return std::any_of(words.begin(), words.end(), [&](std::string_view w) { return it == w; });
}

// A word of the diagnostic tables named in the code.
using Diag = TableWord<DIAGNOSTIC_WORDS, SURFACE_WORDS>;
bool is(const Item& it, Diag w) { return w.matches(it); }

bool begins(const Name4& level, std::string_view letters) {
  return letters.find(level[0]) != std::string_view::npos;
}

// --- Potential vorticity ---------------------------------------------------

// A layer whose two bounds are one level ("SLYR 500 500") has no thickness:
// the vertical derivative of every potential-vorticity word is missing at
// every point, so the word fails saying so instead of drawing nothing.
bool layer_has_thickness(ExecCtx& c, const Name4& l1, const Name4& l2) {
  const std::string_view a = trim(l1.view()), b = trim(l2.view());
  if (a.empty() || a != b) return true;
  const std::string why = "THE LAYER " + std::string(a) + " TO " + std::string(b) + " HAS NO THICKNESS FOR " +
                          std::string(c.item(c.i).trimmed()) + " (GIVE TWO LEVELS WITH SLYR)";
  logline("DOIT: " + why);
  note_failure_reason(why);
  return false;
}

Rc potential_vorticity(ExecCtx& c, const Item& it) {
  const Name4& l1 = GRIDHDR.LAYER[0];
  const Name4& l2 = GRIDHDR.LAYER[1];
  const Name4& lv = GRIDHDR.LEVEL;
  const int d0 = c.depth;
  if ((is(it, "IPVO") || is(it, "IPVA") || is(it, "IPVU") || one_of(it, PV_ISOBARIC_WORDS)) &&
      !layer_has_thickness(c, l1, l2))
    return failed(c);
  if (is(it, "IPVO") || is(it, "IPVA") || is(it, "IPVU")) {
    if (!(begins(l1, "I") && begins(l2, "I") && begins(lv, "I"))) {
      const Rc r = refused(c, "UNABLE TO CALCULATE ISENTROPIC POTENTIAL VORTICITY ON  NON-ISENTROPIC LAYERS",
                           {"UNABLE TO CALCULATE ISENTROPIC ", "POTENTIAL VORTICITY ON ", "NON-ISENTROPIC LAYERS"});
      // Isentropic layer bounds with a level that is not isentropic: the
      // level is what is wrong, and the reason says so.
      if (begins(l1, "I") && begins(l2, "I")) {
        const std::string word(c.item(c.i).trimmed());
        const std::string why = word + " NEEDS AN ISENTROPIC LEVEL AS WELL AS ITS LAYER " +
                                std::string(trim(l1.view())) + " " + std::string(trim(l2.view())) + ": LEVEL " +
                                std::string(trim(lv.view())) + " IS NOT ONE (WRITE " + word + " I" +
                                std::string(l1.view().substr(1, 3)) + " SLYR " + std::string(trim(l1.view())) + " " +
                                std::string(trim(l2.view())) + ")";
        logline("DOIT: " + why);
        note_failure_reason(why);
      }
      return r;
    }
    if (!room(c, d0 + SCRATCH) || !pv_geometry(c, d0 + 1)) return failed(c);
    DiagCall d = call_for(c, d0 + 1);
    d.level = l1;
    d.level2 = l2;
    d.word = word8(c);
    c.depth = s16(d0 + 1);
    Rc r = run(c, g_diag_hooks.CALCIPV, d, false, d0);
    // A layer not computed (a surface of it found nowhere, one out of
    // range) leaves no value at any point: in plan view that is no answer,
    // dumped or drawn (a section's own levels may lie outside the data).
    if (d.status != 0 && SECTDEF.ICRSST == 1 && SECTDEF.ITIMST == 1) {
      fail_command(AUTORUN.REASON);
      c.depth = s16(d0);
      return failed(c);
    }
    return r;
  }
  if (one_of(it, PV_ISOBARIC_WORDS)) {
    if (begins(l1, "IH") || begins(l2, "IH") || begins(lv, "IH"))
      return refused(c, "UNABLE TO CALCULATE ISOBARIC POTENTIAL VORTICITY ON  NON-PRESSURE LAYERS",
                     {"UNABLE TO CALCULATE ISOBARIC ", "POTENTIAL VORTICITY ON ",
                      "NON-PRESSURE LAYERS"});
    if (!room(c, d0 + SCRATCH) || !pv_geometry(c, d0 + 1)) return failed(c);
    DiagCall d = call_for(c, d0 + 1);
    d.word = word8(c);
    c.depth = s16(d0 + 1);
    return run(c, g_diag_hooks.CALCPV, d, false, d0);
  }
  return Rc::NotMine;
}

// --- Diagnostics of the first table -----------------------------------------

// A routine that fills the new top plane (depth + 1); `vector`: the result
// takes the plane above it too.
Rc new_top(ExecCtx& c, const DiagRoutine& r, int kind, const std::string& word, bool tested,
           bool vector) {
  const int d0 = c.depth;
  if (!room(c, d0 + SCRATCH)) return failed(c);
  DiagCall d = call_for(c, d0 + 1);
  d.plane[0] = P(c, d0 + 1);
  d.kind = kind;
  d.word = word;
  d.level2 = GRIDHDR.LAYER[1];
  Rc rc = run(c, r, d, tested, d0);
  if (rc != Rc::Next) return rc;
  c.depth = s16(d.depth + (vector ? 1 : 0));
  return rc;
}

// A routine given the whole stack with the depth already raised by 1.
Rc stack_routine(ExecCtx& c, const DiagRoutine& r, int kind, bool tested) {
  const int d0 = c.depth;
  if (!room(c, d0 + SCRATCH)) return failed(c);
  DiagCall d = call_for(c, d0 + 1);
  d.kind = kind;
  Rc rc = run(c, r, d, tested, d0);
  if (rc == Rc::Next) c.depth = s16(d.depth);
  return rc;
}

// A word of a wind and a grid written with both, "FRTG WIND 850 THTA 850":
// the first word of its group, whose grids are exactly a grid beneath a
// wind.  Written with the wind alone the word takes the file's own field.
bool wind_and_grid(ExecCtx& c) { return c.group_root() && c.depth - c.group_base == 3; }

// CALCFRTG, CALCVFORCE (tested), CALCVTCYTROUGH (kind): the wind (D-1, D)
// in, the result in plane D-1, which becomes the top.  With `scalar` and a
// grid beneath the wind (D-2), that grid is handed too and takes the result.
Rc wind_pair_routine(ExecCtx& c, const DiagRoutine& r, int kind, bool tested, bool scalar = false) {
  const int d0 = c.depth;
  if (d0 < 2) return failed(c);
  if (!room(c, d0 + SCRATCH)) return failed(c);
  const bool two = scalar && wind_and_grid(c);
  DiagCall d = call_for(c, d0);
  d.plane[0] = P(c, d0 - 1);
  d.plane[1] = P(c, d0);
  d.plane[2] = P(c, two ? d0 - 2 : d0 - 1);
  d.plane[3] = P(c, d0);
  if (two) d.plane[4] = P(c, d0 - 2);
  d.kind = kind;
  Rc rc = run(c, r, d, tested, d0);
  if (rc == Rc::Next) {
    c.depth = s16(two ? d0 - 2 : tested ? d.depth - 1 : d0 - 1);
    c.one_grid_result = true;
  }
  return rc;
}

// CALCROTFRNTG, CALCESCALARFRNTG, CALCTURB: called with the depth raised by 1;
// the result in plane D-1, which becomes the top.  With `grid` and a grid
// beneath the wind (D-2), that grid is handed as the fifth plane and takes
// the result.
Rc frontogenesis(ExecCtx& c, const DiagRoutine& r, int kind, bool grid = true) {
  const int d0 = c.depth;
  if (d0 < 2) {
    const std::string why = std::string(c.item(c.i).trimmed()) + " NEEDS A WIND AND A GRID AFTER IT (" +
                            std::to_string(d0) + " GRID" + (d0 == 1 ? "" : "S") + " ON THE STACK)";
    logline(why);
    note_failure_reason(why);
    return failed(c);
  }
  if (!room(c, d0 + SCRATCH)) return failed(c);
  const bool two = grid && wind_and_grid(c);
  DiagCall d = call_for(c, d0 + 1);
  d.plane[0] = P(c, d0);
  d.plane[1] = P(c, d0 + 1);
  d.plane[2] = P(c, d0 - 1);
  d.plane[3] = P(c, d0 + 1);
  if (two) d.plane[4] = P(c, d0 - 2);
  d.kind = kind;
  Rc rc = run(c, r, d, true, d0);
  if (rc == Rc::Next) {
    c.depth = s16(two ? d0 - 2 : d.depth - 2);
    c.one_grid_result = true;
  }
  return rc;
}

Rc qf_vector(ExecCtx& c, const Item& it) {
  int kind = kind_of(QF_KINDS, it);
  // In a mask term "PVCT" is one more word of the family.
  if (kind == 0 && c.masked && is(it, "PVCT")) kind = 19;
  if (kind == 0) return Rc::NotMine;  // not one of ours: a field name
  const int d0 = c.depth;
  if (!room(c, d0 + SCRATCH)) return failed(c);
  DiagCall d = call_for(c, d0 + 1);
  d.plane[0] = P(c, d0 + 1);
  d.kind = kind;
  g_diag_hooks.QFVECTOR(d);
  if (d.unavailable) {
    c.depth = s16(d0);
    return failed(c);
  }
  if (d.kind >= 20) {  // not handled: the raised plane is taken back
    c.depth = s16(d0);
    return Rc::NotMine;
  }
  if (d.status != 0) {
    c.depth = s16(d0);
    return failed(c);
  }
  c.depth = s16(d.depth);
  return taken(c);
}

Rc stream_functions(ExecCtx& c, const Item& it) {
  const int d0 = c.depth;
  if (const int kind = kind_of(STRM_KINDS, it); kind != 0) {
    // The routine reads the wind in planes D-1 and D.
    if (d0 < 2) return failed(c);
    if (!room(c, d0 + SCRATCH)) return failed(c);
    DiagCall d = call_for(c, d0);
    d.plane[0] = P(c, d0 - 1);
    d.plane[1] = P(c, d0);
    d.kind = kind;
    g_diag_hooks.CALCSTRMFUNC_VELPOT(d);
    if (d.unavailable) {
      c.depth = s16(d0);
      return failed(c);
    }
    if (d.kind >= 37) {
      c.depth = s16(d0);
      return Rc::NotMine;
    }
    c.depth = s16(d.depth);
    return taken(c);
  }
  if (const int kind = kind_of(STRMV_KINDS, it); kind != 0) {
    // The routine fetches omega itself: no grid on the stack is needed, the
    // result goes on top (two planes for the vector words).
    if (!room(c, d0 + SCRATCH)) return failed(c);
    DiagCall d = call_for(c, d0 + 1);
    d.plane[0] = P(c, d0 + 1);
    d.plane[1] = P(c, d0 + 2);
    d.kind = kind;
    Rc rc = run(c, g_diag_hooks.CALCSTRMFUNCVECTOR, d, false, d0);
    if (rc == Rc::Next) c.depth = s16(d.depth);
    return rc;
  }
  return Rc::NotMine;
}

Rc first_table(ExecCtx& c, const Item& it) {
  auto& H = g_diag_hooks;
  const int d0 = c.depth;
  if (is(it, "ISAL")) return stack_routine(c, H.CALCISAL, 0, true);
  if (is(it, "INAD")) return stack_routine(c, H.CALCINAD, 0, true);
  if (is(it, "JCBN")) {
    if (d0 < 2) return failed(c);
    // Without the grid distances every derivative would be 0: fails instead.
    if (!room(c, d0 + 1) || !geometry(c, "DMAP", d0 + 1)) return failed(c);
    i16 depth = c.depth;
    CALCJCBN(c.stack, current_grid_nav(), c.nx, c.ny, depth);
    c.depth = depth;
    c.one_grid_result = true;
    return taken(c);
  }
  // A mask term knows no frontal advection words: they are field names there.
  if (c.masked && (is(it, "FNADVTA") || is(it, "FNADVTW"))) return Rc::NotMine;
  if (is(it, "FNADVTA")) return new_top(c, H.FRNTADVCT, 1, {}, true, false);
  if (is(it, "FNADVTW")) return new_top(c, H.FRNTADVCT, 2, {}, true, false);
  if (is(it, "FNTW")) return new_top(c, H.FRNTWAVE, 0, {}, true, false);
  if (is(it, "FNSP")) return new_top(c, H.FRNTSPEED, 0, {}, true, true);
  if (is(it, "FNZN")) return new_top(c, H.FRNTZONE, 0, {}, true, false);
  if (is(it, "CFDV")) return new_top(c, H.CALCCORFIDI, 1, {}, true, true);
  if (is(it, "CFDVU")) return new_top(c, H.CALCCORFIDI, 2, {}, true, false);
  if (is(it, "CFDVV")) return new_top(c, H.CALCCORFIDI, 3, {}, true, false);
  if (is(it, "FRTG")) return wind_pair_routine(c, H.CALCFRTG, 0, true, true);
  if (Rc r = qf_vector(c, it); r != Rc::NotMine) return r;  // unknown ones are field names
  if (is(it, "VFORCE")) return wind_pair_routine(c, H.CALCVFORCE, 0, true);
  // "WINDINVS" has no kind in these tables: it is a field name.
  if (Rc r = stream_functions(c, it); r != Rc::NotMine) return r;
  if (is(it, "GSTRM")) {
    if (!room(c, d0 + SCRATCH)) return failed(c);
    i16 depth = s16(d0 + 1);
    int st = 0;
    CALSTRM(c.stack, depth, c.nx, c.ny, st);
    if (st != 0) return failed(c);
    c.depth = depth;
    return taken(c);
  }
  if (const int k = kind_of(RFG_KINDS, it); k != 0) return frontogenesis(c, H.CALCROTFRNTG, k);
  if (const int k = kind_of(EFG_KINDS, it); k != 0) return frontogenesis(c, H.CALCESCALARFRNTG, k);
  // The horizontal index uses no height: "TURBH" takes the wind alone.
  if (const int k = kind_of(TURB_KINDS, it); k != 0) return frontogenesis(c, H.CALCTURB, k, k != 1);
  if (is(it, "ERPV")) {
    const Name4& l1 = GRIDHDR.LAYER[0];
    const Name4& l2 = GRIDHDR.LAYER[1];
    if (begins(l1, "I") || begins(l2, "I") || begins(GRIDHDR.LEVEL, "I"))
      return refused(c, "UNABLE TO CALCULATE ERTEL POTENTIAL VORTICITY ON  ISENTROPIC LAYERS",
                     {"UNABLE TO CALCULATE ERTEL ", "POTENTIAL VORTICITY ON ",
                      "ISENTROPIC LAYERS"});
    if (!room(c, d0 + SCRATCH) || !pv_geometry(c, d0 + 1)) return failed(c);
    return stack_routine(c, H.CALCERPV, 0, false);
  }
  if (const int k = kind_of(BVF_KINDS, it); k != 0) return stack_routine(c, H.CALCBVF, k, false);
  if (is(it, "PSYM")) {
    if (begins(GRIDHDR.LEVEL, "IEW")) return Rc::NotMine;  // a stored field there
    if (!room(c, d0 + SCRATCH)) return failed(c);
    i16 depth = s16(d0 + 1);
    int st = 0;
    CALCPSYM(c.stack, c.nx, c.ny, depth, st);
    if (st != 0) return failed(c);
    c.depth = depth;
    return taken(c);
  }
  return Rc::NotMine;
}

// --- Wind, kinematic and thermodynamic words --------------------------------

// Height (or, failing that, "PSYM") into plane D+1, then its geostrophic wind.
Rc geostrophic(ExecCtx& c, bool fetch_height) {
  const int d0 = c.depth;
  if (!room(c, d0 + SCRATCH)) return failed(c);
  if (fetch_height) {
    bool height = false;
    {
      // A failed fetch clears the layer mode: the sea-level pressure is
      // fetched with the user's.
      SelectionGuard keep(SelectionGuard::LayerOption);
      height = fetch(c, "HGHT", d0 + 1);
      if (height) keep.leave_as_is();
    }
    if (!height && !fetch(c, "PSYM", d0 + 1)) return failed(c);
  } else if (d0 < 1) {
    // WGEO takes the height written after it; GEOS fetches it itself.
    const std::string level = c.i > 1 ? std::string(c.item(c.i - 1).trimmed()) : std::string();
    const std::string at = level.empty() ? std::string("500") : level;
    const std::string why = "WGEO NEEDS A HEIGHT AFTER IT (0 GRIDS ON THE STACK): WGEO HGHT " + at + ", OR GEOS " +
                            at + " (THE HEIGHT FETCHED BY THE WORD)";
    logline("DOIT: " + why);
    note_failure_reason(why);
    return failed(c);
  }
  const int base = d0;
  if (!geometry(c, "DMAP", base + 4) || !geometry(c, "FFFF", base + 5)) return failed(c);
  i16 depth = s16(fetch_height ? d0 + 1 : d0);
  int st = 0;
  WGEOSX(c.stack, c.nx, c.ny, depth, P(c, base + 4), current_grid_nav(), P(c, base + 5), 1, s16(c.nx), 1,
         s16(c.ny), st);
  if (st != 0) return failed(c);
  c.depth = depth;
  return taken(c);
}

Rc direction_words(ExecCtx& c, const Item& it) {
  const int d0 = c.depth;
  if (is(it, "DDFF")) {
    if (d0 < 2) return failed(c);
    if (!room(c, d0 + SCRATCH)) return failed(c);
    float* u = P(c, d0 - 1);
    float* v = P(c, d0);
    GMGNTD(u, v, P(c, d0 + 1), c.nx, c.ny, 1, s16(c.nx), 1, s16(c.ny));
    if (!geometry(c, "EDIR", d0 + 2)) return failed(c);
    GDRCTN(u, v, P(c, d0 + 2), u, c.nx, c.ny, 1, s16(c.nx), 1, s16(c.ny));
    F2DDFF(P(c, d0 + 1), u, u, c.nx, c.ny, 1, c.nx, 1, c.ny);
    c.depth = s16(d0 - 1);
    EXECST.COPTDQ = "DATB    ";
    return taken(c);
  }
  if (is(it, "DRCT") || is(it, "DDDD")) {
    if (d0 < 2) return failed(c);
    if (!room(c, d0 + SCRATCH)) return failed(c);
    float* u = P(c, d0 - 1);
    if (!geometry(c, "EDIR", d0 + 1)) return failed(c);
    GDRCTN(u, P(c, d0), P(c, d0 + 1), u, c.nx, c.ny, 1, s16(c.nx), 1, s16(c.ny));
    c.depth = s16(d0 - 1);
    set_stknam(c.stack, c.depth, it.trimmed());
    if (is(it, "DDDD") && !c.masked) EXECST.COPTDQ = "DATB    ";
    return taken(c);
  }
  return Rc::NotMine;
}

Rc shear_words(ExecCtx& c, const Item& it) {
  bool vector = one_of(it, SHEAR_VECTOR_WORDS);
  if (!vector && !one_of(it, SHEAR_SCALAR_WORDS)) {
    if (!(is(it, "DBRSH") || is(it, "BRSH"))) return Rc::NotMine;
    SHRLYR.IBOT = 0;
    SHRLYR.ITOP = is(it, "DBRSH") ? 9000 : 6000;
    SHRLYR.MODE = 1;
  }
  const int d0 = c.depth;
  if (!room(c, d0 + SCRATCH)) return failed(c);
  DiagCall d = call_for(c, d0 + 1);
  d.plane[0] = P(c, d0 + 1);
  d.word = item_text(c);
  d.level = GRIDHDR.LAYER[0];
  d.level2 = GRIDHDR.LAYER[1];
  c.depth = s16(d0 + 1);
  Rc rc = run(c, g_diag_hooks.GETSHEAR, d, false, d0);
  // The 30R75 and 15R85 storm motions have no definition here: the routine
  // refuses them, and the word and its components fail saying so (their
  // planes would be missing everywhere, a picture of nothing).
  if (const std::string w(it.trimmed());
      rc == Rc::Next && d.status != 0 && (w.starts_with("SMV3075") || w.starts_with("SMV1585"))) {
    c.depth = s16(d0);
    const std::string why = "GETSHEAR: " + w + " IS NOT AVAILABLE (THE STORM MOTION OF THE " +
                            (w.starts_with("SMV3075") ? "30R75" : "15R85") + " RULE HAS NO DEFINITION)";
    logline("DOIT: " + why);
    note_failure_reason(why);
    return failed(c);
  }
  if (rc == Rc::Next) c.depth = s16(d.depth + (vector ? 1 : 0));
  return rc;
}

// Spacing planes of the deformation operators: twice the distance between
// points in x, and in y twice the row spacing where the grid has a constant
// one (latitude-longitude grids), else twice the distance.
void spacing_planes(ExecCtx& c, int dmap, int dy) {
  CALGRIDINT(P(c, dmap), P(c, dmap), P(c, dy), c.nx, c.ny);
  float* g = P(c, dy);
  const std::size_t n = static_cast<std::size_t>(c.nx) * static_cast<std::size_t>(c.ny);
  const GridNav nav = current_grid_nav();
  if (nav.constant_rows()) {
    std::fill(g, g + n, 2.0f * nav.row_dy);
  } else if (const double r = nav.row_ratio; r != 1.0) {
    for (std::size_t k = 0; k < n; ++k) g[k] = static_cast<float>(g[k] * r);
  }
}

Rc kinematic_words(ExecCtx& c, const Item& it) {
  const int d0 = c.depth;
  const i16 nx = s16(c.nx), ny = s16(c.ny);
  if (is(it, "WIND")) {
    if (!room(c, d0 + SCRATCH)) return failed(c);
    i16 depth = c.depth;
    int st = 0;
    WIND(c.stack, c.nx, c.ny, depth, 1, c.nx, 1, c.ny, st);
    if (st != 0) return failed(c);
    c.depth = depth;
    return taken(c);
  }
  if (Rc r = rec_difference_words(c); r != Rc::NotMine) return r;
  if (is(it, "FLUX")) {
    if (d0 < 3) return failed(c);
    i16 depth = c.depth;
    int st = 0;
    SVMLDV(c.stack, c.nx, c.ny, depth, 1, c.nx, 1, c.ny, st);
    c.depth = depth;
    return taken(c);
  }
  if (is(it, "ADVT")) {
    if (d0 < 3) return failed(c);
    if (!room(c, d0 + SCRATCH) || !geometry(c, "DMAP", d0 + 2)) return failed(c);
    i16 depth = c.depth;
    int st = 0;
    ADVECT(c.stack, c.nx, c.ny, P(c, d0 + 2), current_grid_nav(), depth, 1, nx, 1, ny, st);
    if (st != 0) return failed(c);
    c.depth = depth;
    return taken(c);
  }
  if (one_of(it, KINEMATIC_WORDS)) {
    if (d0 < 2) return failed(c);
    if (!room(c, d0 + SCRATCH) || !geometry(c, "DMAP", d0 + 2)) return failed(c);
    i16 depth = c.depth;
    int st = 0;
    KNMTCS(c.stack, c.nx, c.ny, P(c, d0 + 2), current_grid_nav(), depth, 1, c.nx, 1, c.ny, it.sub(1, 4), st);
    if (st != 0) return failed(c);
    c.depth = depth;
    return taken(c);
  }
  if (is(it, "DFCP") || is(it, "DFRM")) {
    if (d0 < 2) return failed(c);
    if (!room(c, d0 + SCRATCH) || !geometry(c, "DMAP", d0 + 2)) return failed(c);
    spacing_planes(c, d0 + 2, d0 + 3);
    const std::size_t n = static_cast<std::size_t>(c.nx) * static_cast<std::size_t>(c.ny);
    if (is(it, "DFRM")) {
      G2G9(P(c, d0 - 1), P(c, d0), P(c, d0 + 4), P(c, d0 + 2), P(c, d0 + 3), c.nx, c.ny,
           P(c, d0 - 1));
      c.depth = s16(d0 - 1);
      return taken(c);
    }
    // The deformation vector replaces the wind on top; the border points,
    // which the operator does not write, are missing.
    float* first = P(c, d0 + 1);
    float* second = P(c, d0 + 4);
    std::fill(first, first + n, 1.0E37f);
    std::fill(second, second + n, 1.0E37f);
    G2G10(P(c, d0 - 1), P(c, d0), second, P(c, d0 + 2), P(c, d0 + 3), c.nx, c.ny, first);
    SGRCPY(first, P(c, d0 - 1), c.nx, c.ny);
    SGRCPY(second, P(c, d0), c.nx, c.ny);
    return taken(c);
  }
  if (const int k = kind_of(VORT_KINDS, it); k != 0) {
    // The routine fails without the grid distances (or the Coriolis
    // parameter of the absolute vorticities): the word fails, naming the
    // geometry grid the file lacks.
    const int d0 = c.depth;
    const Rc rc = wind_pair_routine(c, g_diag_hooks.CALCVTCYTROUGH, k, true);
    if (rc == Rc::Fail && d0 >= 2 && room(c, d0 + SCRATCH) && geometry(c, "DMAP", d0 + 1) && (k == 2 || k == 4))
      geometry(c, "FFFF", d0 + 1);
    return rc;
  }
  if (is(it, "MCSPROB") || is(it, "MAXSHR"))
    return new_top(c, g_diag_hooks.CALCMCSMATPROB, 0, item_text(c), false, false);
  if (is(it, "TRVC")) {
    // The heights are fetched into plane 5 and the vector written over the
    // two bottom planes: whatever the stack held, the result is two planes.
    if (!room(c, 5 + 3)) return failed(c);
    if (!fetch(c, "HGHT", 5)) return failed(c);
    if (!geometry(c, "DMAP", 3)) return failed(c);
    spacing_planes(c, 3, 4);
    DiagCall d = call_for(c, 2);
    for (int k = 0; k < 5; ++k) d.plane[k] = P(c, k + 1);
    Rc rc = run(c, g_diag_hooks.TROFRIDGEVECTOR, d, false, d0);
    if (rc == Rc::Next) c.depth = 2;
    return rc;
  }
  if (is(it, "GRAD")) {
    if (d0 < 1) return failed(c);
    if (!room(c, d0 + SCRATCH) || !geometry(c, "DMAP", d0 + 3)) return failed(c);
    i16 depth = c.depth;
    int st = 0;
    GRAD(P(c, d0), c.nx, c.ny, depth, P(c, d0 + 3), current_grid_nav(), 1, nx, 1, ny, st);
    if (st != 0) return failed(c);
    c.depth = depth;
    return taken(c);
  }
  const bool sx = is(it, "DSDX") || is(it, "DSDY");
  const bool vx = is(it, "DVDX") || is(it, "DVDY");
  if (sx || vx) {
    if (d0 < (vx ? 2 : 1)) return failed(c);
    if (!room(c, d0 + SCRATCH) || !geometry(c, "DMAP", d0 + 2)) return failed(c);
    const bool in_x = it[3] == 'X';
    const GridNav nav = current_grid_nav();
    auto derive = [&] {
      if (in_x) DDX(P(c, d0), P(c, d0 + 1), P(c, d0 + 2), c.nx, c.ny, 1, nx, 1, ny);
      else DDY(P(c, d0), P(c, d0 + 1), P(c, d0 + 2), nav, c.nx, c.ny, 1, nx, 1, ny);
      SGRCPY(P(c, d0 + 1), P(c, d0), c.nx, c.ny);
    };
    derive();
    if (vx) {
      SGRSWP(P(c, d0 - 1), P(c, d0), c.nx, c.ny);
      derive();
      SGRSWP(P(c, d0 - 1), P(c, d0), c.nx, c.ny);
    }
    return taken(c);
  }
  return Rc::NotMine;
}

// Field `name` at the surface (no layer, no level change left behind) into
// plane k.
bool fetch_surface(ExecCtx& c, const Item& name, int k) {
  const Item current = EXECST.CITEM;
  bool ok = false;
  {
    const SelectionGuard selection(SelectionGuard::Level | SelectionGuard::LayerOption);
    GRIDHDR.LYROPT = 0;
    GRIDHDR.LEVEL = " SFC";
    ok = fetch_grid(name, P(c, k), c.nx, c.ny) == 0;
  }
  EXECST.CITEM = current;
  return ok;
}

// --- Parcel words of a time section ------------------------------------------

// Dew point (Celsius) of the current level into plane k: the field "DWPT",
// else from "MIXR" and "PRES" (planes k + 1 and k + 2).
bool level_dewpoint(ExecCtx& c, int k) {
  if (fetch(c, "DWPT", k)) return true;
  if (!fetch(c, "MIXR", k + 1) || !fetch(c, "PRES", k + 2)) return false;
  DPTEMP(P(c, k + 1), P(c, k + 2), c.nx, c.ny, P(c, k));
  return true;
}

// A point transform on whole planes, handed in argument order.
bool transform(ExecCtx& c, const DiagRoutine& r, std::initializer_list<int> planes) {
  DiagCall d = call_for(c, c.depth + 1);
  int j = 0;
  for (int k : planes) d.plane[j++] = P(c, k);
  r(d);
  return !d.unavailable && d.status == 0;
}

// In a time section each level's own parcel: "TLCL" and "PLCL" the
// temperature (Celsius) and pressure (hPa) of its lifting condensation
// level, "DWPT" its dew point (Celsius), "CNVT" the temperature (Celsius)
// at the surface pressure on its dry adiabat (the surface temperature a
// mixed layer needs to reach the level; at the convective condensation
// level, the convective temperature).  A missing input makes that point
// missing.  "LNDX" is the field fetch's lifted index, whose parcel in a
// section is the current level.  Elsewhere these words are fields.
Rc parcel_words(ExecCtx& c, const Item& it) {
  if (SECTDEF.ITIMST == 1) return Rc::NotMine;
  const bool lcl = is(it, "TLCL") || is(it, "PLCL");
  if (!lcl && it != Word("DWPT") && it != Word("CNVT")) return Rc::NotMine;
  const int d0 = c.depth;
  if (!room(c, d0 + SCRATCH)) return failed(c);
  const auto& H = g_diag_hooks;
  if (is(it, "DWPT")) {
    if (!level_dewpoint(c, d0 + 1)) return failed(c);
  } else if (lcl) {
    // T, P and TD in planes 2, 3, 4 above the depth; the result in plane 1,
    // the other output in plane 5.
    if (!fetch(c, "TEMP", d0 + 2) || !fetch(c, "PRES", d0 + 3) || !level_dewpoint(c, d0 + 4))
      return failed(c);
    const int tl = is(it, "TLCL") ? d0 + 1 : d0 + 5, pl = is(it, "TLCL") ? d0 + 5 : d0 + 1;
    if (!transform(c, H.TPLCL, {d0 + 2, d0 + 4, d0 + 3, tl, pl})) return failed(c);
  } else {
    if (!fetch(c, "TEMP", d0 + 2) || !fetch(c, "PRES", d0 + 3) || !fetch_surface(c, Item("PRES"), d0 + 4))
      return failed(c);
    if (!transform(c, H.THTMPP, {d0 + 2, d0 + 3, d0 + 5}) || !transform(c, H.TMPTHP, {d0 + 5, d0 + 4, d0 + 1}))
      return failed(c);
    float* g = P(c, d0 + 1);
    for (std::size_t k = 0; k < static_cast<std::size_t>(c.nx) * static_cast<std::size_t>(c.ny); ++k)
      if (g[k] < 1.0E25f) g[k] -= 273.15f;  // kelvin to Celsius (0 C = 273.15 K), as "TEMP" comes
  }
  c.depth = s16(d0 + 1);
  set_stknam(c.stack, c.depth, it.trimmed());
  return taken(c);
}

Rc thermo_words(ExecCtx& c, const Item& it) {
  auto& H = g_diag_hooks;
  const int d0 = c.depth;
  const i16 nx = s16(c.nx), ny = s16(c.ny);
  if (const int k = kind_of(THETAE_KINDS, it); k != 0) return stack_routine(c, H.THETAE, k, true);
  if (is(it, "STAB") || is(it, "IMAS")) {
    if (!room(c, d0 + SCRATCH)) return failed(c);
    const SelectionGuard keep(SelectionGuard::LayerOption);
    GRIDHDR.LYROPT = 4;
    if (!fetch(c, "PRES", d0 + 1)) return failed(c);
    GMULTC(P(c, d0 + 1), P(c, d0 + 1), -1.0f, c.nx, c.ny, 1, c.nx, 1, c.ny);
    if (!fetch(c, "THTA", d0 + 2)) return failed(c);
    i16 depth = s16(d0 + 2);
    int st = 0;
    SMLTDV(c.stack, c.nx, c.ny, depth, -1, 1, c.nx, 1, c.ny, st);
    if (st != 0) return failed(c);
    c.depth = depth;
    if (is(it, "STAB")) {
      float* g = P(c, c.depth);
      GADDC(g, g, -0.01f, c.nx, c.ny, 1, nx, 1, ny);
      ZEROPM(g, c.nx, c.ny, 1, nx, 1, ny, -1);
      GADDC(g, g, 0.01f, c.nx, c.ny, 1, nx, 1, ny);
      GMATH(g, g, "INVS    ", c.nx, c.ny, 1, nx, 1, ny);
    }
    return taken(c);
  }
  if (is(it, "VTMK")) {
    if (!room(c, d0 + SCRATCH)) return failed(c);
    if (!fetch(c, "TEMP", d0 + 2) || !fetch(c, "PRES", d0 + 3)) return failed(c);
    DiagCall d = call_for(c, d0 + 1);
    d.plane[0] = P(c, d0 + 1);
    d.plane[1] = P(c, d0 + 2);
    d.plane[2] = P(c, d0 + 3);
    Rc rc = run(c, H.CALCVTEMP, d, false, d0);
    if (rc == Rc::Next) c.depth = s16(d0 + 1);
    return rc;
  }
  if (is(it, "TTHE")) {
    if (!room(c, d0 + SCRATCH)) return failed(c);
    const SelectionGuard keep(SelectionGuard::LayerOption);
    GRIDHDR.LYROPT = 2;
    if (!fetch(c, "PRES", d0 + 1)) return failed(c);
    GRIDHDR.LYROPT = 1;
    DiagCall d = call_for(c, d0 + 2);
    d.kind = 1;
    if (run(c, H.THETAE, d, true, d0) != Rc::Next) return failed(c);
    DiagCall t = call_for(c, d0 + 1);
    t.plane[0] = P(c, d0 + 2);
    t.plane[1] = P(c, d0 + 1);
    t.plane[2] = P(c, d0 + 1);
    if (run(c, H.TMPTHE, t, false, d0) != Rc::Next) return failed(c);
    c.depth = s16(d0 + 1);
    return taken(c);
  }
  const bool surface = one_of(it, SURFACE_WORDS) || is(it, "TPC*") || is(it, "CPC*") || is(it, "LPC*");
  if (surface) {
    if (!room(c, d0 + SCRATCH)) return failed(c);
    const Item name = is(it, "PSFC") ? Item("PRES") : it;
    if (!fetch_surface(c, name, d0 + 1)) return Rc::NotMine;  // a plain field at the current level
    c.depth = s16(d0 + 1);
    if (is(it, "LFTB")) {
      float* g = P(c, c.depth);
      for (std::size_t k = 0; k < static_cast<std::size_t>(c.nx) * static_cast<std::size_t>(c.ny);
           ++k)
        if (g[k] > 100.0f && g[k] < 1.0E25f) g[k] -= 273.15f;  // 0 C = 273.15 K
    }
    return taken(c);
  }
  if (is(it, "THCK")) {
    if (!room(c, d0 + SCRATCH)) return failed(c);
    bool ok = false;
    {
      const SelectionGuard keep(SelectionGuard::LayerOption);
      GRIDHDR.LYROPT = 4;
      ok = fetch(c, "HGHT", d0 + 1);
    }
    if (!ok) return Rc::NotMine;
    c.depth = s16(d0 + 1);
    return taken(c);
  }
  if (is(it, "TWND")) {
    const SelectionGuard keep(SelectionGuard::LayerOption);
    GRIDHDR.LYROPT = 4;
    return geostrophic(c, true);
  }
  if (is(it, "CFA") || is(it, "WFA"))
    return new_top(c, H.CALCCOLDFNTSALOFT, 0, word8(c), false, false);
  if (one_of(it, SCAPE_WORDS)) return new_top(c, H.CALCSLANTWISECAPE, 0, item_text(c), false, false);
  if (is(it, "CSI") || is(it, "PSI")) return new_top(c, H.CALCCSI, 0, word8(c), false, false);
  if (is(it, "MAUL") || is(it, "WKMAUL")) return new_top(c, H.CALCMAUL, 0, item_text(c), false, false);
  if (one_of(it, LIDS_WORDS)) return new_top(c, H.CALCLIDS, 0, item_text(c), false, false);
  return Rc::NotMine;
}

}  // namespace

// Words made from fields on pressure levels have no meaning on the levels
// of a section on heights (XSCH, TSCH: the height is the level itself, so
// the geostrophic wind from it is calm) or on isentropic levels (XSCI,
// TSCI: the Q- and F-vectors take the temperature's gradient along an
// isobaric surface, one constant there): refused by name, with the
// section that draws them.
Rc refused_on_section_levels(const Item& it) {
  const bool section = SECTDEF.ICRSST != 1;
  const bool height = LVLTIM.IULVL == 4, isentropic = LVLTIM.IULVL == 3;
  if (!section || (!height && !isentropic)) return Rc::NotMine;
  const bool qf = kind_of(QF_KINDS, it) != 0;
  const bool from_heights = height && (is(it, "GEOS") || is(it, "ISAL"));
  if (!qf && !from_heights) return Rc::NotMine;
  const std::string w(it.trimmed());
  const std::string what = qf ? " IS MADE FROM THE TEMPERATURE ON PRESSURE LEVELS"
                              : " IS MADE FROM THE HEIGHTS OF PRESSURE LEVELS";
  const std::string levels = height ? "A SECTION ON HEIGHTS (XSCH, TSCH)" : "A SECTION ON ISENTROPIC LEVELS (XSCI, TSCI)";
  return refuse_word(w + what + ": " + levels + " HAS NONE - DRAW " + w +
                     " IN A SECTION ON PRESSURE LEVELS (XSCT 30 100 50 100 OR TSCT 40 100)");
}

Rc rec_diagnostics(ExecCtx& c) {
  const Item& it = c.item(c.i);
  if (it.is_blank()) return Rc::NotMine;
  if (const Rc r = refused_on_section_levels(it); r != Rc::NotMine) return r;
  // The planes above the stack carry no names of their own yet: a word that
  // names the components of the vector it pushes (the wind's UGRD and
  // VGRD) is told from one that does not.
  const int d0 = c.depth;
  for (int k = d0 + 1; k <= d0 + 2; ++k)
    if (k >= 1 && k <= GridStack::MAXNAMES) set_stknam(c.stack, k, "");
  Rc r = potential_vorticity(c, it);
  if (r == Rc::NotMine) r = first_table(c, it);
  if (r == Rc::NotMine && (is(it, "GEOS"))) r = geostrophic(c, true);
  if (r == Rc::NotMine && (is(it, "WGEO"))) r = geostrophic(c, false);
  if (r == Rc::NotMine) r = direction_words(c, it);
  if (r == Rc::NotMine) r = shear_words(c, it);
  if (r == Rc::NotMine) r = kinematic_words(c, it);
  if (r == Rc::NotMine) r = rec_prompted_constants(c);
  if (r == Rc::NotMine) r = parcel_words(c, it);
  if (r == Rc::NotMine) r = thermo_words(c, it);
  // The grid on top is what this word computed: it carries the word's name
  // (a dump of it says "PMSL" or "THTE", not the word before it).
  // A vector whose components the word named keeps their names (a dump's
  // u block is headed UGRD and its v block VGRD).
  const bool components_named = c.depth == d0 + 2 && c.depth <= GridStack::MAXNAMES &&
                                !c.stack.STKNAM[c.depth - 1].is_blank() && !c.stack.STKNAM[c.depth - 2].is_blank();
  if (r == Rc::Next && !c.masked && c.depth >= 1 && !components_named) set_stknam(c.stack, c.depth, it.trimmed());
  return r;
}

}  // namespace zv
