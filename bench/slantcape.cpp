// Slantwise CAPE: the column scan of slantwise_scan on a saturated
// 200 x 200 x 25 case (levels 1000 to 400 hPa every 25 hPa, a 40 km grid):
// every column below 400 hPa starts a path, so the scan runs 200 x 200 x 24
// paths.  The counters give the paths run, the path steps tried, the columns
// per second, the paths that ran their three hours (and of those the ones
// with CAPE), the points credited and the progress steps the run reported
// (0 to 100 percent: 101).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <vector>

#include "common/progress.h"
#include "diagnostics/slantcape.h"
#include "thermo/qdxfunctions.h"

namespace {

constexpr int NX = 200, NY = 200, NLEV = 25;

// A saturated baroclinic flow: a north-eastward geostrophic direction turning
// slowly across the grid, a wind of 12 to 24 m/s growing with height, ascent
// of 0.5 to 1.5 Pa/s, the upright column 1 K warmer than the moist adiabat of
// 20 C at 1000 hPa and the air 0.4 K colder per grid unit northwards.
zv::SlantFields saturated_case() {
  zv::SlantFields f;
  f.resize(NX, NY, NLEV);
  f.dx = 40000.0;
  for (std::size_t q = 0; q < f.lat.size(); ++q) f.lat[q] = 30.0f + 20.0f * static_cast<float>(q / NX) / NY;
  std::vector<float> moist(NLEV);
  for (int k = 1; k <= NLEV; ++k) moist[static_cast<std::size_t>(k - 1)] = zv::WETLIFT(1000.0f, 20.0f, 1000.0f - 25.0f * (k - 1));
  for (int k = 1; k <= NLEV; ++k)
    for (int j = 1; j <= NY; ++j)
      for (int i = 1; i <= NX; ++i) {
        const std::size_t q = f.at(k, i, j);
        const float p = 1000.0f - 25.0f * static_cast<float>(k - 1);
        const double a = (45.0 + 30.0 * std::sin(3.14159 * i / NX)) * 3.14159265358979 / 180.0;
        const float speed = 12.0f + 0.02f * (1000.0f - p);
        f.pres[q] = p;
        f.temp[q] = moist[static_cast<std::size_t>(k - 1)] + 1.0f - 0.4f * static_cast<float>(j) / 10.0f;
        f.dwpt[q] = f.temp[q] - 0.5f;
        f.cosa[q] = static_cast<float>(std::cos(a));
        f.sina[q] = static_cast<float>(std::sin(a));
        f.u[q] = speed * f.cosa[q];
        f.v[q] = speed * f.sina[q];
        f.omega[q] = -0.5f - static_cast<float>(std::fabs(std::sin(0.1 * i + 0.07 * j)));
      }
  return f;
}

void BM_SlantwiseScan(benchmark::State& state) {
  const zv::SlantFields f = saturated_case();
  std::vector<float> psfc(f.points(), 1010.0f), cape(f.points(), 0.0f);
  zv::SlantResults r;
  int advances = 0;
  zv::g_progress_hooks.advance = [&](int) { ++advances; };
  for (auto _ : state) {
    zv::ProgressRun run("SLANTWISE CAPE", 100);
    zv::slantwise_scan(f, psfc.data(), cape.data(), r, &run);
    benchmark::DoNotOptimize(r.scape.data());
  }
  zv::g_progress_hooks.reset();
  long credited = 0;
  for (float v : r.scape) credited += v > 0.0f ? 1 : 0;
  state.counters["paths"] = static_cast<double>(r.paths);
  state.counters["steps"] = static_cast<double>(r.steps);
  state.counters["complete"] = static_cast<double>(r.complete);
  state.counters["with_cape"] = static_cast<double>(r.positive);
  state.counters["credited"] = static_cast<double>(credited);
  state.counters["progress_steps"] = static_cast<double>(advances) / static_cast<double>(state.iterations());
  state.counters["columns/s"] =
      benchmark::Counter(static_cast<double>(NX) * NY, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["paths/s"] = benchmark::Counter(static_cast<double>(r.paths), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SlantwiseScan)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
