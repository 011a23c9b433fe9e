// Time per call of the thermodynamic kernels that the grid parameters run
// once per point and level (saturation pressure, mixing ratio, saturated
// adiabats, wet-bulb and equivalent potential temperatures).
#include <benchmark/benchmark.h>

#include <array>

#include "thermo/qdxfunctions.h"

namespace {

// 64 states spread over real temperatures (Celsius), dew points and
// pressures, cycled through so that no call repeats its neighbour's.
struct States {
  std::array<float, 64> t{}, td{}, p{}, os{};
  States() {
    for (int k = 0; k < 64; ++k) {
      const auto i = static_cast<std::size_t>(k);
      t[i] = -40.0f + 70.0f * static_cast<float>(k) / 63.0f;
      td[i] = t[i] - 2.0f - static_cast<float>(k % 7) * 2.5f;
      p[i] = 1000.0f - 12.0f * static_cast<float>(k);
      os[i] = zv::OS(t[i], p[i]);
    }
  }
};
const States& states() {
  static const States s;
  return s;
}

template <class F>
void run(benchmark::State& st, F f) {
  const States& s = states();
  std::size_t i = 0;
  for (auto _ : st) {
    benchmark::DoNotOptimize(f(s, i));
    i = (i + 1) & 63u;
  }
}

void BM_ESAT(benchmark::State& st) { run(st, [](const States& s, std::size_t i) { return zv::ESAT(s.t[i]); }); }
void BM_W(benchmark::State& st) {
  run(st, [](const States& s, std::size_t i) {
    float t = s.t[i];
    return zv::W(t, s.p[i]);
  });
}
void BM_OS(benchmark::State& st) { run(st, [](const States& s, std::size_t i) { return zv::OS(s.t[i], s.p[i]); }); }
void BM_TSA(benchmark::State& st) { run(st, [](const States& s, std::size_t i) { return zv::TSA(s.os[i], s.p[i]); }); }
void BM_TW(benchmark::State& st) {
  run(st, [](const States& s, std::size_t i) {
    float t = s.t[i], td = s.td[i];
    return zv::TW(t, td, s.p[i]);
  });
}
void BM_OW(benchmark::State& st) {
  run(st, [](const States& s, std::size_t i) { return zv::OW(s.t[i], s.td[i], s.p[i]); });
}
void BM_WETLIFT(benchmark::State& st) {
  run(st, [](const States& s, std::size_t i) { return zv::WETLIFT(s.p[i], s.t[i], 500.0f); });
}
void BM_THTAE(benchmark::State& st) {
  run(st, [](const States& s, std::size_t i) { return zv::THTAE(s.p[i], s.t[i], s.td[i]); });
}
void BM_EPT(benchmark::State& st) {
  run(st, [](const States& s, std::size_t i) { return zv::EPT(s.t[i], s.td[i], s.p[i]); });
}

}  // namespace

BENCHMARK(BM_ESAT);
BENCHMARK(BM_W);
BENCHMARK(BM_OS);
BENCHMARK(BM_TSA);
BENCHMARK(BM_TW);
BENCHMARK(BM_OW);
BENCHMARK(BM_WETLIFT);
BENCHMARK(BM_THTAE);
BENCHMARK(BM_EPT);
