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

#include "column_planes.h"
#include "diagnostics/columndiag.h"

namespace {

constexpr int NX = 614, NY = 428, NL = 40;
constexpr std::size_t N = static_cast<std::size_t>(NX) * NY;

float level_pressure(int k) { return zvbench::plane_level_pressure(k); }
float std_height(float p) { return zvbench::plane_std_height(p); }

using Columns = zvbench::ColumnPlanes;
Columns& columns() {
  static Columns c(NX, NY, NL);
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
