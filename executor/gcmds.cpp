// The generic stack operators.
#include "executor/gcmds.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "common/hooks_exec.h"
#include "common/runlog.h"
#include "data/stogrid.h"
#include "kernels/gridops.h"
#include "kernels/stackwrap.h"
#include "common/textutil.h"
#include "common/words.h"

namespace zv {
namespace {

// A word of the stack operators' table named in the code: a word the table
// does not hold does not compile.
using Op = TableWord<STACK_OPERATOR_WORDS>;

}  // namespace

// Applies one operator word to the grid stack, where planes count from 1 and depth is the top one.
// The word is first looked up in the operator table, then the branch that matches it checks its
// operands with need and its free planes with room before a kernel works on the planes in place.
// Depth is the caller's own counter, so moving it is what pushes or drops a grid. The Fail returns
// here come before any operator has written a plane or moved depth. NotMine hands the word back to
// the caller, and Listing marks words that print instead of computing.
Rc GCMDS(GridStack& stack, int nx, int ny, std::int16_t& depth, const Item& item) {
  if (g_trace) logline("gcmds start ################");
  const std::string_view w8 = item.sub(1, 8);  // the item's own first eight characters
  const std::string lj = ljust(w8, 8);           // left-justified copy
  // Value of the fourth character of the left-justified copy (digits 0..9).
  const char c4 = lj[3];
  const int v4 = ichsub_value(c4);
  // Some kernels take their grid bounds as 16-bit values; the clamp stops a large size from
  // wrapping negative, so 40000 becomes 32767.
  const std::int16_t NX16 = static_cast<std::int16_t>(std::clamp(nx, 0, 32767));
  const std::int16_t NY16 = static_cast<std::int16_t>(std::clamp(ny, 0, 32767));
  auto plane = [&](int k) { return stack_plane(stack, k, nx, ny); };
  // Reads depth at the moment of the call, so it must be asked before an operator moves depth.
  // need(2) means that planes depth - 1 and depth both hold grids.
  auto need = [&](int d) { return depth >= d; };
  // Room for planes up to k; an overflow fails the operator with a log line.
  auto room = [&](int k) {
    if (stack_fits(stack, k, nx, ny)) return true;
    logline("GCMDS: GRID STACK FULL, " + std::string(rtrim(w8)) + " NEEDS PLANE " +
            std::to_string(k));
    return false;
  };
  // w keeps the characters where they stand in the item, and is and any test only this form. The
  // tests for L, SMT* and VSM* use wl instead.
  const Item w(w8);
  const Item wl(lj);
  auto is = [&](Op op) { return op.matches(w); };
  auto any = [&](std::initializer_list<Op> ops) {
    for (const Op& op : ops)
      if (op.matches(w)) return true;
    return false;
  };

  auto done = [&](Rc st) {
    if (g_trace) logline("gcmds end");
    return st;
  };
  // The grid an operator computed is named after the operator, so that its
  // dump says what it holds (a magnitude, a component), not the field the
  // operator started from.
  auto named = [&](Rc st) {
    // The name goes to the plane at depth as it is now, so an operator that drops a plane must
    // lower depth before it calls this.
    if (st == Rc::Applied) set_stknam(stack, depth, rtrim(lj));
    return done(st);
  };

  // A depth beyond the stack array (a corrupt carried depth) applies nothing.
  if (depth < 0 || !stack_fits(stack, depth, nx, ny)) {
    // With depth checked here, operators that stay at or below it need no room call; those that
    // use planes above it still do.
    logline("GCMDS: STACK DEPTH " + std::to_string(depth) + " OUTSIDE THE GRID STACK");
    return done(Rc::Fail);
  }
  if (!word_in(Item(lj), STACK_OPERATOR_WORDS)) return done(Rc::NotMine);
  if (any({"LFIL", "FILS"})) {
    g_exec_hooks.lstfil();
    return done(Rc::Listing);
  }
  // "L" is also taken right-justified in its field.
  if (is("LIST") || Op("L").matches(wl)) {
    int st = 0;
    g_exec_hooks.mgrdlst(st);
    return done(Rc::Listing);
  }
  if (any({"ZERO"})) {
    if (!room(depth + 1)) return done(Rc::Fail);
    // Depth is still the old value here, so the new plane is addressed as depth + 1; it is raised
    // only once the plane is filled.
    ACONST(plane(depth + 1), nx, ny, 0.0f);
    depth = static_cast<std::int16_t>(depth + 1);
    return done(Rc::Applied);
  }
  if (any({"GMIN", "GMAX", "GMEN", "GSDV"})) {
    if (!need(1)) return done(Rc::Fail);
    float* top = plane(depth);
    const GridStats s = GDSTAT(top, nx, ny, 9.9E31f);
    // Status 999 fails all four statistics, while 998 fails only GSDV, so the minimum, maximum and
    // mean are still used then.
    if (s.status == 999) return done(Rc::Fail);
    if (is("GSDV") && s.status == 998) return done(Rc::Fail);
    const float v = is("GMIN") ? s.vmin : is("GMAX") ? s.vmax : is("GMEN") ? s.mean : s.sdev;
    ACONST(top, nx, ny, v);
    return named(Rc::Applied);
  }
  if (any({"ZPOS", "ZNEG"})) {
    if (!need(1)) return done(Rc::Fail);
    ZEROPM(plane(depth), nx, ny, 1, NX16, 1, NY16, is("ZPOS") ? 1 : -1);
    return done(Rc::Applied);
  }
  const bool smt = any({"SMTH", "SMOO"}) || Op("SMT*").matches(wl);
  const bool vsm = !smt && (any({"VSMT", "VSMO"}) || Op("VSM*").matches(wl));
  if (smt || vsm) {
    if (!need(smt ? 1 : 2)) return done(Rc::Fail);
    const float s = c4 == 'O' ? 0.1f : 0.25f;
    // The fourth character sets the passes: SMT5 gives five at 0.25, while a value outside 2 to 9
    // gives one.
    const int passes = (v4 >= 2 && v4 <= 9) ? v4 : 1;
    for (int p = 0; p < passes; ++p) {
      if (vsm) SMOOTH1(plane(depth - 1), nx, ny, s);
      SMOOTH1(plane(depth), nx, ny, s);
    }
    return done(Rc::Applied);
  }
  if (any({"SMAX", "SMIN"})) {
    if (!need(2)) return done(Rc::Fail);
    MAXMIN(plane(depth - 1), plane(depth), nx, ny, 1, NX16, 1, NY16, is("SMAX") ? 1 : -1);
    depth = static_cast<std::int16_t>(depth - 1);
    return named(Rc::Applied);
  }
  if (any({"INV1"})) {
    if (!need(1)) return done(Rc::Fail);
    float* top = plane(depth);
    // The function is named outright because w8 holds INV1 here.
    GMATH(top, top, "INVS    ", nx, ny, 1, NX16, 1, NY16);
    GRPLAC(top, nx, ny, 1, NX16, 1, NY16, 1.0f, 1);
    GRPLAC(top, nx, ny, 1, NX16, 1, NY16, -1.0f, -1);
    return done(Rc::Applied);
  }
  if (any({"QUAD"})) {
    if (!need(1)) return done(Rc::Fail);
    if (!room(depth + 1)) return done(Rc::Fail);
    QUAD(plane(depth), nx, ny, depth);
    return done(Rc::Applied);
  }
  if (any({"MAGN"})) {
    if (!need(2)) return done(Rc::Fail);
    // The output goes over the first component, so it becomes the top grid once depth drops, for
    // example from 2 to 1.
    GMGNTD(plane(depth - 1), plane(depth), plane(depth - 1), nx, ny, 1, NX16, 1, NY16);
    depth = static_cast<std::int16_t>(depth - 1);
    return named(Rc::Applied);
  }
  if (any({"SINE", "COSN", "TNGT", "ATAN", "ALOG", "LG10", "ABSV", "ASIN", "ACOS", "EXPP",
           "EX10", "INVS", "SQRT"})) {
    if (!need(1)) return done(Rc::Fail);
    // The word itself tells the kernel which function to apply, so a word added to this list must
    // also be one GMATH knows.
    GMATH(plane(depth), plane(depth), w8, nx, ny, 1, NX16, 1, NY16);
    return named(Rc::Applied);
  }
  if (any({"UCMP", "XCMP", "VCMP", "YCMP"})) {
    if (!need(2)) return done(Rc::Fail);
    UVCOMP(stack, nx, ny, depth, any({"UCMP", "XCMP"}) ? 1 : 2);
    return named(Rc::Applied);
  }
  if (any({"SCPY"})) {
    if (!need(1)) return done(Rc::Fail);
    if (!room(depth + 1)) return done(Rc::Fail);
    depth = static_cast<std::int16_t>(depth + 1);
    SGRCPY(plane(depth - 1), plane(depth), nx, ny);
    return done(Rc::Applied);
  }
  if (any({"SSWP"})) {
    if (!need(2)) return done(Rc::Fail);
    SGRSWP(plane(depth - 1), plane(depth), nx, ny);
    return done(Rc::Applied);
  }
  if (any({"VCPY"})) {
    if (!need(2)) return done(Rc::Fail);
    if (!room(depth + 2)) return done(Rc::Fail);
    depth = static_cast<std::int16_t>(depth + 2);
    // Depth has already moved: from 2 it is now 4, and the pair in planes 1 and 2 goes to planes 3
    // and 4.
    VGRCPY(plane(depth - 3), plane(depth - 2), plane(depth - 1), plane(depth), nx, ny);
    return done(Rc::Applied);
  }
  if (any({"VSWP"})) {
    if (!need(4)) return done(Rc::Fail);
    VGRSWP(plane(depth - 3), plane(depth - 2), plane(depth - 1), plane(depth), nx, ny);
    return done(Rc::Applied);
  }
  int st = 0;
  if (any({"VSUM", "VAVR"})) {
    if (!need(4)) return done(Rc::Fail);
    VSUMDF(stack, nx, ny, depth, 1, 1, nx, 1, ny, st);
    if (is("VAVR")) {
      // The average is half the sum, taken on the top two planes as depth stands after VSUMDF: 6
      // and 10 give 16, then 8.
      GMULTC(plane(depth - 1), plane(depth - 1), 0.5f, nx, ny, 1, nx, 1, ny);
      GMULTC(plane(depth), plane(depth), 0.5f, nx, ny, 1, nx, 1, ny);
    }
    return done(Rc::Applied);
  }
  if (any({"SSUM", "SAVR"})) {
    if (!need(2)) return done(Rc::Fail);
    SSUMDF(stack, nx, ny, depth, 1, 1, nx, 1, ny, st);
    if (is("SAVR")) GMULTC(plane(depth), plane(depth), 0.5f, nx, ny, 1, nx, 1, ny);
    return done(Rc::Applied);
  }
  if (any({"VDVD", "VMLT"})) {
    if (!need(4)) return done(Rc::Fail);
    VMLTDV(stack, nx, ny, depth, is("VDVD") ? -1 : 1, 1, nx, 1, ny, st);
    return done(Rc::Applied);
  }
  if (any({"SDVD", "SMLT"})) {
    if (!need(2)) return done(Rc::Fail);
    SMLTDV(stack, nx, ny, depth, is("SDVD") ? -1 : 1, 1, nx, 1, ny, st);
    return done(Rc::Applied);
  }
  if (any({"DOTP", "CRSP"})) {
    if (!need(4)) return done(Rc::Fail);
    // The kernel gets the lowest of the four operand planes, which is plane 1 when depth is 4.
    if (is("DOTP"))
      VDOTPR(plane(depth - 3), nx, ny, depth, 1, NX16, 1, NY16, st);
    else
      VCRSPR(plane(depth - 3), nx, ny, depth, 1, NX16, 1, NY16, st);
    return named(Rc::Applied);
  }
  if (any({"HRLY", "PRHR", "DALY", "PRDY"})) {
    if (!need(1)) return done(Rc::Fail);
    // Seconds in an hour or a day: a rate of 0.001 per second becomes 3.6 per hour or 86.4 per
    // day.
    const float f = any({"HRLY", "PRHR"}) ? 3600.0f : 86400.0f;
    GMULTC(plane(depth), plane(depth), f, nx, ny, 1, nx, 1, ny);
    // The plane beneath is scaled too whenever there is one, whatever it holds, which keeps both
    // components of a vector in the same unit.
    if (depth > 1) GMULTC(plane(depth - 1), plane(depth - 1), f, nx, ny, 1, nx, 1, ny);
    return done(Rc::Applied);
  }
  // Reached by a word that is in the table but matched no branch above.
  return done(Rc::NotMine);
}

}  // namespace zv
