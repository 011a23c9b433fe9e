// Point loops of the thermodynamic grid fields on a 1440 x 721 grid (the
// fetch left out): potential and equivalent potential temperature, relative
// humidity from the dew point, dew point from relative humidity, the
// dew-point depression from relative humidity, and the wet-bulb-zero column
// walk of CALCWBZ on 614 x 428 points and 40 levels.  Items per second are
// grid points.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <vector>

#include "diagnostics/moisture.h"
#include "diagnostics/potential.h"

namespace {

constexpr int NX = 1440, NY = 721;
constexpr std::size_t N = static_cast<std::size_t>(NX) * NY;

// Temperature (K), dew point (K and Celsius), humidity (%) and pressure
// (hPa) varying over the grid as a real level would.
struct Fields {
  std::vector<float> t, tdk, tdc, rh, p, out;
  Fields() : t(N), tdk(N), tdc(N), rh(N), p(N), out(N) {
    for (std::size_t k = 0; k < N; ++k) {
      const double x = static_cast<double>(k % NX) / NX, y = static_cast<double>(k / NX) / NY;
      t[k] = static_cast<float>(250.0 + 50.0 * y + 5.0 * std::sin(6.28 * x));
      rh[k] = static_cast<float>(20.0 + 75.0 * (0.5 + 0.5 * std::cos(6.28 * (x + y))));
      tdk[k] = zv::dewpoint_from_rh(t[k], rh[k]);
      tdc[k] = tdk[k] - 273.15f;
      p[k] = static_cast<float>(500.0 + 500.0 * x);
    }
  }
};
Fields& fields() {
  static Fields f;
  return f;
}

template <class F>
void run(benchmark::State& st, F f) {
  Fields& d = fields();
  for (auto _ : st) {
    f(d);
    benchmark::DoNotOptimize(d.out.data());
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(static_cast<int64_t>(st.iterations()) * static_cast<int64_t>(N));
}

void BM_THTA(benchmark::State& st) {
  run(st, [](Fields& d) { zv::THTMPP(d.t.data(), d.p.data(), NX, NY, d.out.data()); });
}
void BM_THTE(benchmark::State& st) {
  run(st, [](Fields& d) { zv::thetae_grid(1, d.t.data(), d.tdc.data(), d.p.data(), N, d.out.data()); });
}
void BM_RELH(benchmark::State& st) {
  run(st, [](Fields& d) { zv::humidity_grid(d.t.data(), d.tdk.data(), N, d.out.data()); });
}
void BM_DWPT(benchmark::State& st) {
  run(st, [](Fields& d) { zv::dewpoint_grid(d.t.data(), d.rh.data(), N, d.out.data()); });
}
// "DPDP" from a stored RELH: the dew point and then T - Td.
void BM_DPDP(benchmark::State& st) {
  run(st, [](Fields& d) {
    zv::dewpoint_grid(d.t.data(), d.rh.data(), N, d.out.data());
    zv::moisture_grid("DPDP", d.t.data(), d.p.data(), d.rh.data(), d.out.data(), N, d.out.data());
  });
}

// CALCWBZ's column walk: 40 levels from 1000 hPa up, 25 hPa apart.
void BM_CALCWBZ(benchmark::State& st) {
  constexpr int WX = 614, WY = 428, NL = 40;
  constexpr std::size_t WN = static_cast<std::size_t>(WX) * WY;
  std::vector<float> slots(WN * 4 * NL), zsfc(WN), out(WN);
  for (int l = 0; l < NL; ++l) {
    float* s = slots.data() + static_cast<std::size_t>(l) * 4 * WN;
    const float p = 1000.0f - 25.0f * static_cast<float>(l);
    const float z = 44330.77f * (1.0f - std::pow(p / 1013.25f, 0.190263f));
    for (std::size_t k = 0; k < WN; ++k) {
      const float a = 8.0f * static_cast<float>((k % WX)) / WX;
      s[k] = p;
      s[WN + k] = 288.15f * std::pow(p / 1013.25f, 0.190263f) + a;
      s[2 * WN + k] = s[WN + k] - 4.0f;
      s[3 * WN + k] = z;
    }
  }
  for (auto _ : st) {
    zv::WbzColumns cols(slots.data(), NL, WN, zsfc.data());
    cols.run(3, 0, WN, out.data());
    benchmark::DoNotOptimize(out.data());
  }
  st.SetItemsProcessed(static_cast<int64_t>(st.iterations()) * static_cast<int64_t>(WN));
}

BENCHMARK(BM_THTA)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_THTE)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RELH)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DWPT)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DPDP)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CALCWBZ)->Unit(benchmark::kMillisecond);

}  // namespace
