#pragma once
// Level planes of analytic columns for the column diagnostics (level k of
// point i at k * n + i), varying over an nx x ny grid: a moist layer with
// theta-e falling over a varying depth, winds veering and rising with
// height, the ground between 0 and 900 m; levels from 1000 hPa up every
// 25 hPa.  The benchmark of the column loops and the test of their threads
// share them.
#include <cmath>
#include <cstddef>
#include <vector>

namespace zvbench {

inline float plane_level_pressure(int k) { return 1000.0f - 25.0f * static_cast<float>(k); }
inline float plane_std_height(float p) { return 44330.77f * (1.0f - std::pow(p / 1013.25f, 0.190263f)); }

struct ColumnPlanes {
  int nx, ny, nl;
  std::size_t n;
  std::vector<float> p, z, t, u, v, the, rh, thw;
  std::vector<float> zsfc, psfc, tsfc, usfc, vsfc, cape, wsfc, out;
  ColumnPlanes(int nx_, int ny_, int nl_)
      : nx(nx_), ny(ny_), nl(nl_), n(static_cast<std::size_t>(nx_) * static_cast<std::size_t>(ny_)) {
    const std::size_t all = n * static_cast<std::size_t>(nl);
    for (auto* a : {&z, &t, &u, &v, &the, &rh, &thw}) a->resize(all);
    for (auto* a : {&zsfc, &psfc, &tsfc, &usfc, &vsfc, &cape, &wsfc, &out}) a->resize(n);
    p.resize(static_cast<std::size_t>(nl));
    for (int k = 0; k < nl; ++k) p[static_cast<std::size_t>(k)] = plane_level_pressure(k);
    for (std::size_t i = 0; i < n; ++i) {
      const float x = static_cast<float>(i % static_cast<std::size_t>(nx)) / static_cast<float>(nx);
      const float y = static_cast<float>(i / static_cast<std::size_t>(nx)) / static_cast<float>(ny);
      zsfc[i] = 900.0f * x * (1.0f - y);
      psfc[i] = 1013.25f * std::pow(1.0f - zsfc[i] / 44330.77f, 5.2559f);
      tsfc[i] = 25.0f - 6.5f * zsfc[i] / 1000.0f;
      usfc[i] = vsfc[i] = 0.0f;
      cape[i] = 3000.0f * x * y;
      wsfc[i] = 18.0f + 4.0f * y;
      const float depth = 1000.0f + 3000.0f * x;  // height of the falling theta-e
      for (int k = 0; k < nl; ++k) {
        const std::size_t at = static_cast<std::size_t>(k) * n + i;
        const float zz = plane_std_height(p[static_cast<std::size_t>(k)]) + 50.0f * y;
        z[at] = zz;
        t[at] = 25.0f - 6.5f * zz / 1000.0f - 2.0f * x;
        u[at] = 2.0f * zz / 1000.0f + 5.0f * y;
        v[at] = 10.0f * std::sin(zz / 3000.0f) * x;
        the[at] = zz < depth ? 345.0f - 4.0f * zz / 1000.0f
                             : 345.0f - 4.0f * depth / 1000.0f + 3.0f * (zz - depth) / 1000.0f;
        rh[at] = zz < depth + 500.0f ? 90.0f : 30.0f;
        thw[at] = 18.0f + 2.0f * std::sin(zz / 1500.0f + 3.0f * x) + zz / 2000.0f;
      }
    }
  }
};

}  // namespace zvbench
