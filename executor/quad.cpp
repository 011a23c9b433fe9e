// Four-point row interpolation.
#include <algorithm>

#include "common/runlog.h"
#include "executor/gcmds.h"

namespace zv {

// Replaces interior grid rows with a blend of the rows one and three away on either side; the four
// weights sum to 1, so a constant field stays constant.
void BIQUAD(float a, float b, float c, float d, float& result) {
  if (g_trace) logline("biquad start");
  result = (5.0f * (b + c) - a - d) * 0.125f;
  if (g_trace) logline("biquad end");
}

void QUAD(float* top, int nx, int ny, std::int16_t depth) {
  if (g_trace) logline("quad start");
  if (nx > 0 && ny > 0 && depth >= 1) {
    const std::size_t n = static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
    const std::size_t unx = static_cast<std::size_t>(nx);
    // The plane just above the top is overwritten as work space, so the stack must have room for
    // it.
    float* scratch = top + n;
    float* comps[2] = {depth > 1 ? top - n : top, top};
    const int ncomp = depth > 1 ? 2 : 1;
    for (int c = 0; c < ncomp; ++c) {
      float* g = comps[c];
      // Reading from a copy keeps rows already replaced from feeding later ones.
      std::copy(g, g + n, scratch);
      // Rows count from 1: with ny = 7 only row 4 changes, from rows 1, 3, 5 and 7.
      for (int j = 4; j <= ny - 3; ++j) {
        const float* rm3 = scratch + static_cast<std::size_t>(j - 4) * unx;
        const float* rm1 = scratch + static_cast<std::size_t>(j - 2) * unx;
        const float* rp1 = scratch + static_cast<std::size_t>(j) * unx;
        const float* rp3 = scratch + static_cast<std::size_t>(j + 2) * unx;
        float* out = g + static_cast<std::size_t>(j - 1) * unx;
        for (std::size_t i = 0; i < unx; ++i) BIQUAD(rm3[i], rm1[i], rp1[i], rp3[i], out[i]);
      }
    }
  }
  if (g_trace) logline("quad end");
}

}  // namespace zv
