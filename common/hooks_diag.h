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

#include "common/runlog.h"

namespace zv {

struct DiagHooks {
  // System motion: kind 1 from the stack ("CALCSYSMO"), 2 from the wind
  // copies u and v ("SYSRWIND"); param: the parameter text of the word.
  std::function<int(std::span<float> stack, int nx, int ny, int depth, int kind,
                    std::span<float> u, std::span<float> v, std::string_view param)>
      calc_system_motion;
  // Smoothing of one grid by the wave-number filter ("GWFS", "GWFV").
  std::function<int(std::span<float> grid, int waves, int nx, int ny)> gwfs;
  // Lapse rates ("LAPS...") and mean winds ("MWND...") into the new top plane.
  std::function<int(std::span<float> plane, int depth, int nx, int ny, std::string_view word,
                    std::string_view operand)>
      calclapse;
  std::function<int(std::span<float> plane, int depth, int nx, int ny, std::string_view word,
                    std::string_view operand)>
      calcmnwnd;

  DiagHooks() { reset(); }
  void reset() {
    calc_system_motion = [](std::span<float>, int, int, int, int, std::span<float>,
                            std::span<float>, std::string_view) {
      return not_available("CALC_SYSTEM_MOTION");
    };
    gwfs = [](std::span<float>, int, int, int) { return not_available("GWFS"); };
    calclapse = [](std::span<float>, int, int, int, std::string_view, std::string_view) {
      return not_available("CALCLAPSE");
    };
    calcmnwnd = [](std::span<float>, int, int, int, std::string_view, std::string_view) {
      return not_available("CALCMNWND");
    };
  }
  static int not_available(std::string_view routine) {
    logline(std::string(routine) + " NOT AVAILABLE");
    return 1;
  }
};

inline DiagHooks g_diag_hooks;

}  // namespace zv
