// Column diagnostics on 614 x 428 points and 40 levels (1000 to 25 hPa every
// 25 hPa), the field fetch left out: the lid search of "LIDS" over the
// wet-bulb potential temperatures of the levels of 400 hPa or more, the
// moist absolutely unstable layers of "WKMAUL", and CONIGLIO behind
// "MCSPROB" (three profiles interpolated to 40 even heights per point, the
// predictors and the regression).  Items per second are grid points.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <vector>

#include "diagnostics/columndiag.h"

namespace {

constexpr int NX = 614, NY = 428, NL = 40;
constexpr std::size_t N = static_cast<std::size_t>(NX) * NY;

float level_pressure(int k) { return 1000.0f - 25.0f * static_cast<float>(k); }
float std_height(float p) { return 44330.77f * (1.0f - std::pow(p / 1013.25f, 0.190263f)); }

// Level planes (level k of point i at k * N + i) varying over the grid: a
// moist layer with theta-e falling over a varying depth, winds veering and
// rising with height, the ground between 0 and 900 m.
struct Columns {
  std::vector<float> p, z, t, u, v, the, rh, thw;
  std::vector<float> zsfc, psfc, tsfc, usfc, vsfc, cape, wsfc, out;
  Columns()
      : p(NL), z(N * NL), t(N * NL), u(N * NL), v(N * NL), the(N * NL), rh(N * NL), thw(N * NL), zsfc(N),
        psfc(N), tsfc(N), usfc(N), vsfc(N), cape(N), wsfc(N), out(N) {
    for (int k = 0; k < NL; ++k) p[static_cast<std::size_t>(k)] = level_pressure(k);
    for (std::size_t i = 0; i < N; ++i) {
      const float x = static_cast<float>(i % NX) / NX, y = static_cast<float>(i / NX) / NY;
      zsfc[i] = 900.0f * x * (1.0f - y);
      psfc[i] = 1013.25f * std::pow(1.0f - zsfc[i] / 44330.77f, 5.2559f);
      tsfc[i] = 25.0f - 6.5f * zsfc[i] / 1000.0f;
      usfc[i] = vsfc[i] = 0.0f;
      cape[i] = 3000.0f * x * y;
      wsfc[i] = 18.0f + 4.0f * y;
      const float depth = 1000.0f + 3000.0f * x;  // height of the falling theta-e
      for (int k = 0; k < NL; ++k) {
        const std::size_t at = static_cast<std::size_t>(k) * N + i;
        const float zz = std_height(p[static_cast<std::size_t>(k)]) + 50.0f * y;
        z[at] = zz;
        t[at] = 25.0f - 6.5f * zz / 1000.0f - 2.0f * x;
        u[at] = 2.0f * zz / 1000.0f + 5.0f * y;
        v[at] = 10.0f * std::sin(zz / 3000.0f) * x;
        the[at] = zz < depth ? 345.0f - 4.0f * zz / 1000.0f : 345.0f - 4.0f * depth / 1000.0f + 3.0f * (zz - depth) / 1000.0f;
        rh[at] = zz < depth + 500.0f ? 90.0f : 30.0f;
        thw[at] = 18.0f + 2.0f * std::sin(zz / 1500.0f + 3.0f * x) + zz / 2000.0f;
      }
    }
  }
};
Columns& columns() {
  static Columns c;
  return c;
}

void BM_LIDS(benchmark::State& st) {
  Columns& c = columns();
  int nl = 0;
  while (nl < NL && c.p[static_cast<std::size_t>(nl)] >= 400.0f) ++nl;
  for (auto _ : st) {
    zv::lids_grid(c.p.data(), c.thw.data(), nl, c.psfc.data(), c.wsfc.data(), N, 1, c.out.data());
    benchmark::DoNotOptimize(c.out.data());
  }
  st.SetItemsProcessed(static_cast<int64_t>(st.iterations()) * static_cast<int64_t>(N));
}

void BM_MAUL(benchmark::State& st) {
  Columns& c = columns();
  int nl = 0;
  while (nl < NL && c.p[static_cast<std::size_t>(nl)] >= 400.0f) ++nl;
  nl = nl + 1;
  for (auto _ : st) {
    zv::maul_grid(c.p.data(), c.z.data(), c.the.data(), c.rh.data(), nl, c.psfc.data(), N, 2, c.out.data());
    benchmark::DoNotOptimize(c.out.data());
  }
  st.SetItemsProcessed(static_cast<int64_t>(st.iterations()) * static_cast<int64_t>(N));
}

void BM_MCSPROB(benchmark::State& st) {
  Columns& c = columns();
  std::vector<float> shear(N), lapse(N), mu(N), mv(N), speed(N);
  const float dz = std_height(level_pressure(NL / 2 - 1)) - std_height(level_pressure(NL / 2 - 2));
  for (auto _ : st) {
    zv::CONIGLIO(c.zsfc.data(), c.psfc.data(), c.cape.data(), c.tsfc.data(), c.usfc.data(), c.vsfc.data(),
                 c.z.data(), c.t.data(), c.u.data(), c.v.data(), N, NL, 25.0f, dz,
                 zv::ConiglioGrids{shear.data(), lapse.data(), mu.data(), mv.data(), speed.data(), c.out.data()});
    benchmark::DoNotOptimize(c.out.data());
  }
  st.SetItemsProcessed(static_cast<int64_t>(st.iterations()) * static_cast<int64_t>(N));
}

BENCHMARK(BM_LIDS)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MAUL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MCSPROB)->Unit(benchmark::kMillisecond);

}  // namespace
