#pragma once
// The thermodynamic and diagnostic routines the executor's words call, one
// table of hooks.  Until the thermo and diagnostics layers install the real
// routines, each default writes "<ROUTINE> NOT AVAILABLE" to the run log and
// answers a non-zero status, so the word fails and no unfilled plane is left
// on the stack.
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "common/gridnavvalue.h"
#include "common/runlog.h"
#include "common/text.h"

namespace zv {

// One call of a thermodynamic or diagnostic routine of the keyword dispatch.
// The executor fills what the routine's argument list names; the routine
// reads what it needs, writes its planes and may change depth and kind.
struct DiagCall {
  std::span<float> stack;   // the whole grid stack
  int nx = 0, ny = 0;
  float* plane[5] = {};     // planes handed, in the order of the argument list
  int depth = 0;            // stack depth, in and out
  int kind = 0;             // kind code, in and out (a "not handled" answer)
  std::string word;         // the keyword as the routine takes it
  Name4 level;              // entry level (or the first layer level)
  Name4 level2;             // the second layer level
  int hour = 0;             // forecast hour
  GridNav nav;              // the open grid's navigation
  int status = 0;           // the routine's status
  bool unavailable = false; // set by a stand-in: nothing was computed
};
using DiagRoutine = std::function<void(DiagCall&)>;

// The routines of the dispatch table, in one list (X(name) per routine).
#define ZV_DIAG_ROUTINES(X)                                                                \
  X(CALCIPV) X(CALCPV) X(CALCISAL) X(CALCINAD) X(FRNTADVCT) X(FRNTWAVE) X(FRNTSPEED)      \
  X(FRNTZONE) X(CALCCORFIDI) X(CALCFRTG) X(QFVECTOR) X(CALCVFORCE) X(CALCSTRMFUNC_VELPOT) \
  X(CALCSTRMFUNCVECTOR) X(CALCROTFRNTG) X(CALCESCALARFRNTG) X(CALCTURB) X(CALCERPV)       \
  X(CALCBVF) X(CALCVTCYTROUGH) X(CALCMCSMATPROB) X(TROFRIDGEVECTOR) X(THETAE) X(TMPTHE)   \
  X(CALCVTEMP) X(GETSHEAR) X(CALCCOLDFNTSALOFT) X(CALCSLANTWISECAPE) X(CALCCSI)           \
  X(CALCMAUL) X(CALCLIDS) X(TPLCL) X(THTMPP) X(TMPTHP)

struct DiagHooks {
#define ZV_DIAG_MEMBER(name) DiagRoutine name;
  ZV_DIAG_ROUTINES(ZV_DIAG_MEMBER)
#undef ZV_DIAG_MEMBER

  // System motion: kind 1 from the stack ("CALCSYSMO", which raises depth
  // by the two planes it pushes), 2 from the wind copies u and v
  // ("SYSRWIND"); param: the parameter text of the word; nav: the open
  // grid's navigation.
  std::function<int(std::span<float> stack, int nx, int ny, int& depth, int kind,
                    std::span<float> u, std::span<float> v, std::string_view param, const GridNav& nav)>
      calc_system_motion;
  // Smoothing of one grid by the wave-number filter ("GWFS", "GWFV").
  std::function<int(std::span<float> grid, int waves, int nx, int ny)> gwfs;
  // Lapse rates ("LAPS...") and mean winds ("MWND...") into the new top plane.
  std::function<int(std::span<float> plane, int depth, int nx, int ny, std::string_view word,
                    std::string_view operand)>
      calclapse;
  // The mean winds get the planes from the new top plane to the end of the
  // stack and the depth (already counting that plane) in and out: a vector
  // fills the next plane too and raises it by one more.
  std::function<int(std::span<float> planes, int& depth, int nx, int ny, std::string_view word,
                    std::string_view operand)>
      calcmnwnd;

  DiagHooks() { reset(); }
  void reset() {
#define ZV_DIAG_STANDIN(name) name = standin(#name);
    ZV_DIAG_ROUTINES(ZV_DIAG_STANDIN)
#undef ZV_DIAG_STANDIN
    calc_system_motion = [](std::span<float>, int, int, int&, int, std::span<float>,
                            std::span<float>, std::string_view, const GridNav&) {
      return not_available("CALC_SYSTEM_MOTION");
    };
    gwfs = [](std::span<float>, int, int, int) { return not_available("GWFS"); };
    calclapse = [](std::span<float>, int, int, int, std::string_view, std::string_view) {
      return not_available("CALCLAPSE");
    };
    calcmnwnd = [](std::span<float>, int&, int, int, std::string_view, std::string_view) {
      return not_available("CALCMNWND");
    };
  }
  // The stand-in of a routine not yet installed: logs, computes nothing.
  static DiagRoutine standin(std::string_view routine) {
    return [name = std::string(routine)](DiagCall& call) {
      call.status = not_available(name);
      call.unavailable = true;
    };
  }
  static int not_available(std::string_view routine) {
    logline(std::string(routine) + " NOT AVAILABLE");
    return 1;
  }
};

inline DiagHooks g_diag_hooks;

}  // namespace zv
