// System motion ("CALCSYSMO") of 500 hPa-like heights on a global 1 degree
// grid (361 x 181) between two hours 6 hours apart, the waves moving east by
// two degrees: smoothing, isoline tracing, ray sampling and the Barnes
// analysis of both components (the two field fetches left out).
// Goal: under 2 s on one core; measured 1.2 s (release build, one core),
// rays against every next-hour isoline of the level with their extents
// pruned (0.74 s when each isoline was paired with one other).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "common/gdsblk.h"
#include "diagnostics/sysmotion.h"

namespace {

constexpr int NX = 361, NY = 181;
constexpr std::size_t N = static_cast<std::size_t>(NX) * NY;

std::vector<float> heights(double shift_deg) {
  std::vector<float> g(N);
  for (int j = 0; j < NY; ++j)
    for (int i = 0; i < NX; ++i) {
      const double lon = (i - shift_deg) * M_PI / 180, lat = (j - 90.0) * M_PI / 180;
      g[static_cast<std::size_t>(j) * NX + i] =
          static_cast<float>(5500 + 300 * std::cos(lat) + 120 * std::sin(5 * lon) * std::cos(lat) * std::cos(lat) +
                             40 * std::sin(9 * lon + 2 * lat));
    }
  return g;
}

void BM_CalcSysmo(benchmark::State& st) {
  zv::GDSBLK.IGDS = {};
  zv::GDSBLK.IGDS[0] = 0;
  zv::GDSBLK.IGDS[8] = 1000;  // one degree
  const std::vector<float> h0 = heights(0.0), h6 = heights(2.0);
  std::vector<float> u(N), v(N);
  std::size_t samples = 0;
  for (auto _ : st) {
    std::vector<float> f1 = h0, f2 = h6;
    zv::smooth_motion_field(f1, NX, NY);
    zv::smooth_motion_field(f2, NX, NY);
    zv::MotionSamples s;
    zv::system_motion_samples(f1, f2, NX, NY, 111000.0, 21600.0, s);
    samples = s.pos.size();
    zv::BARNES(s.pos, s.u, NX, NY, u, 111.0f);
    zv::BARNES(s.pos, s.v, NX, NY, v, 111.0f);
    benchmark::DoNotOptimize(u.data());
    benchmark::DoNotOptimize(v.data());
  }
  st.counters["samples"] = static_cast<double>(samples);
}
BENCHMARK(BM_CalcSysmo)->Unit(benchmark::kMillisecond);

}  // namespace
