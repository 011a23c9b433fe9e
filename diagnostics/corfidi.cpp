// Corfidi vectors.
#include "diagnostics/corfidi.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "common/gridhdr.h"
#include "common/runlog.h"
#include "diagnostics/fieldfetch.h"
#include "diagnostics/missing_rules.h"

namespace zv {

int CALCCORFIDI(float* result, int nx, int ny, int mode) {
  if (g_trace) logline("CALCCORFIDI START " + std::to_string(mode));
  auto done = [](int st) {
    if (g_trace) logline("CALCCORFIDI END");
    return st;
  };
  if (nx < 1 || ny < 1 || result == nullptr) return done(1);
  if (mode < 1 || mode > 3) return done(2);
  const std::size_t n = static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
  // Only mode 1 writes here, so result needs room for 2 * n values in that mode and n in the
  // others.
  float* second = result + n;
  const char* levels[4] = {" 850", " 700", " 500", " 300"};
  // Plane 2 * l holds u and plane 2 * l + 1 holds v of levels[l], so the 850 hPa wind occupies the
  // first two planes.
  std::vector<float> w(8 * n);  // u and v of each level
  FetchBuffers b(nx, ny);
  for (int l = 0; l < 4; ++l) {
    const Name4 level(levels[l]);
    int st = fetch_at(b, "UGRD", level, GRIDHDR.FHR, w.data() + 2 * l * n);
    if (st == 0) st = fetch_at(b, "VGRD", level, GRIDHDR.FHR, w.data() + (2 * l + 1) * n);
    if (st != 0) {
      logline("CALCCORFIDI: NO WIND AT LEVEL" + level.str());
      // Blanks only the planes the mode owns, since a component mode may have no second plane to
      // write to.
      std::fill(result, result + (mode == 1 ? 2 : 1) * n, DIAG_MISSING);
      return done(st);
    }
  }
  for (std::size_t k = 0; k < n; ++k) {
    float su = 0, sv = 0;
    bool missing = false;
    for (int l = 0; l < 4; ++l) {
      const float u = w[2 * l * n + k], v = w[(2 * l + 1) * n + k];
      // One missing component at one level voids both outputs at the point; the sums still run but
      // are then discarded.
      missing = missing || is_missing(u) || is_missing(v);
      su += u;
      sv += v;
    }
    // w[k] is the 850 hPa u. For u of 10, 14, 20 and 36 the mean is 20 and the result 10.
    const float cu = missing ? DIAG_MISSING : su * 0.25f - w[k];
    const float cv = missing ? DIAG_MISSING : sv * 0.25f - w[n + k];
    if (mode == 1) {
      result[k] = cu;
      second[k] = cv;
    } else {
      result[k] = mode == 2 ? cu : cv;
    }
  }
  return done(0);
}

}  // namespace zv
