// Gaussian weighted smoother ("GWFS") on a 614 x 428 grid with N = 10 and
// N = 50, with and without missing points.  Goal: under 0.1 s per call.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "diagnostics/gwfs.h"

namespace {

constexpr int NX = 614, NY = 428;

std::vector<float> field(bool gaps) {
  std::vector<float> g(static_cast<std::size_t>(NX) * NY);
  for (int j = 0; j < NY; ++j)
    for (int i = 0; i < NX; ++i)
      g[static_cast<std::size_t>(j) * NX + i] =
          static_cast<float>(5500.0 + 120.0 * std::sin(0.05 * i) * std::cos(0.07 * j) + 0.3 * i);
  if (gaps)
    for (std::size_t k = 0; k < g.size(); k += 97) g[k] = 9.9E31f;
  return g;
}

void BM_Gwfs(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<float> base = field(state.range(1) != 0);
  std::vector<float> g;
  for (auto _ : state) {
    state.PauseTiming();
    g = base;
    state.ResumeTiming();
    zv::GWFS(g, n, NX, NY);
    benchmark::DoNotOptimize(g.data());
  }
}

BENCHMARK(BM_Gwfs)->Args({10, 0})->Args({50, 0})->Args({10, 1})->Args({50, 1})->Unit(benchmark::kMillisecond);

}  // namespace
