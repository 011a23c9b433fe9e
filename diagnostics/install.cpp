// The diagnostics' entries in the hook tables.  A routine not listed here
// keeps its stand-in, which logs "<ROUTINE> NOT AVAILABLE" (keywords) or
// "<ROUTINE>: <name> not available" (derivations) and answers a non-zero
// status, so no made-up grid reaches the stack.
#include "diagnostics/install.h"

#include "common/hooks_diag.h"
#include "diagnostics/gwfs.h"
#include "diagnostics/sysmotion.h"

namespace zv {

void diagnostics_install_hooks() {
  DiagHooks& h = g_diag_hooks;
  h.gwfs = [](std::span<float> grid, int waves, int nx, int ny) { return GWFS(grid, waves, nx, ny); };
  h.calc_system_motion = [](std::span<float> stack, int nx, int ny, int& depth, int mode,
                            std::span<float> u, std::span<float> v, std::string_view param) {
    return CALC_SYSTEM_MOTION(stack, nx, ny, depth, mode, u, v, param);
  };
}

}  // namespace zv
