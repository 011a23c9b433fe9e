// Wind partition ("VELPOT": all four solves) on 361 x 181 and 614 x 428
// grids, wall time (the two independent pairs of solves run side by side on
// two threads; the work arrays are kept between calls).  Goal: 614 x 428
// under 1 s.  Measured on the shared 8-core machine, median of 3: before
// (one thread, fresh arrays per solve) 361 x 181 0.47 s, 614 x 428 3.2 s;
// after: see the figures printed.  The wind is a
// rotational plus divergent plus uniform field of several wavelengths on a
// grid of constant spacing (the conformal case) and on a global
// latitude-longitude grid (zonal spacing with the cosine of latitude, pole
// rows on the frame).  Counters: the sweeps of the four solves.  The first
// call of the process (its arrays fresh) is measured on its own, and the
// later calls also with the processor time of both threads (the CPU column
// of the others counts the calling thread only, which waits for the
// helper's solve).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "diagnostics/partition.h"

namespace {

constexpr double PI = 3.14159265358979323846;

struct Case {
  int nx, ny;
  bool latlon;
  std::vector<float> u, v;
  std::vector<double> hx, hy;
  Case(int nx_, int ny_, bool ll) : nx(nx_), ny(ny_), latlon(ll) {
    const std::size_t n = static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
    u.resize(n);
    v.resize(n);
    hx.resize(n);
    hy.resize(n);
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) {
        const std::size_t k = static_cast<std::size_t>(j) * static_cast<std::size_t>(nx) + static_cast<std::size_t>(i);
        const double x = static_cast<double>(i) / (nx - 1), y = static_cast<double>(j) / (ny - 1);
        u[k] = static_cast<float>(10.0 + 25.0 * std::sin(3 * PI * y) * std::cos(4 * PI * x) + 3.0 * std::cos(5 * PI * x));
        v[k] = static_cast<float>(-4.0 + 18.0 * std::sin(6 * PI * x) * std::sin(2 * PI * y) + 2.0 * std::sin(7 * PI * y));
        if (ll) {
          const double lat = -90.0 + 180.0 * y;
          hy[k] = 111195.0;
          hx[k] = std::max(0.0, 111195.0 * std::cos(lat * PI / 180.0));
        } else {
          hx[k] = hy[k] = 12191.0;
        }
      }
  }
};

// Processor seconds of the whole process (every thread) and its minor
// page faults so far.
void process_usage(double& cpu, double& faults) {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  cpu = static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
        1.0e-6 * static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
  faults = static_cast<double>(u.ru_minflt);
}

// The first partition of the process (its kept arrays not yet made), once:
// wall time, processor time of every thread and the page faults of the
// call.  Registered first so that it runs before any other partition.
void BM_Velpot_FirstCall(benchmark::State& state) {
  const Case c(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), state.range(2) != 0);
  zv::WindParts w;
  double cpu0 = 0, f0 = 0, cpu1 = 0, f1 = 0;
  process_usage(cpu0, f0);
  for (auto _ : state) zv::partition_wind(c.u.data(), c.v.data(), c.hx.data(), c.hy.data(), c.nx, c.ny, w);
  process_usage(cpu1, f1);
  state.counters["process_cpu_s"] = cpu1 - cpu0;
  state.counters["page_faults"] = f1 - f0;
}
BENCHMARK(BM_Velpot_FirstCall)->Args({614, 428, 0})->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_Velpot(benchmark::State& state) {
  const Case c(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), state.range(2) != 0);
  zv::WindParts w;
  std::vector<float> r1(c.u.size()), r2(c.u.size());
  for (auto _ : state) {
    zv::partition_wind(c.u.data(), c.v.data(), c.hx.data(), c.hy.data(), c.nx, c.ny, w);
    zv::partition_result(w, c.u.data(), c.v.data(), 1, r1.data(), r2.data());
    benchmark::DoNotOptimize(r1.data());
  }
  // A check sum of the four solutions and the wind parts (FNV-1a, 32 bits):
  // the same before and after a change that must not move a bit.
  std::uint32_t sum = 2166136261u;
  auto add = [&sum](const auto& v) {
    const auto* b = reinterpret_cast<const unsigned char*>(v.data());
    for (std::size_t k = 0; k < v.size() * sizeof(v[0]); ++k) sum = (sum ^ b[k]) * 16777619u;
  };
  for (const auto* v : {&w.psi, &w.chi, &w.psih, &w.chih}) add(*v);
  for (const auto* v : {&w.nd_u, &w.nd_v, &w.ir_u, &w.ir_v, &w.hs_u, &w.hs_v, &w.hp_u, &w.hp_v}) add(*v);
  add(r1);
  state.counters["sum"] = static_cast<double>(sum);
  state.counters["sweeps_psi"] = w.solves[0].sweeps;
  state.counters["sweeps_chi"] = w.solves[1].sweeps;
  state.counters["sweeps_chih"] = w.solves[2].sweeps;
  state.counters["sweeps_psih"] = w.solves[3].sweeps;
}

// The later calls of BM_Velpot with the processor time of every thread and
// the page faults per call.
void BM_Velpot_Process(benchmark::State& state) {
  const Case c(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), state.range(2) != 0);
  zv::WindParts w;
  zv::partition_wind(c.u.data(), c.v.data(), c.hx.data(), c.hy.data(), c.nx, c.ny, w);
  double cpu0 = 0, f0 = 0, cpu1 = 0, f1 = 0;
  process_usage(cpu0, f0);
  for (auto _ : state) zv::partition_wind(c.u.data(), c.v.data(), c.hx.data(), c.hy.data(), c.nx, c.ny, w);
  process_usage(cpu1, f1);
  const double calls = static_cast<double>(state.iterations());
  state.counters["process_cpu_s"] = (cpu1 - cpu0) / calls;
  state.counters["page_faults"] = (f1 - f0) / calls;
}

BENCHMARK(BM_Velpot)
    ->Args({361, 181, 0})
    ->Args({614, 428, 0})
    ->Args({361, 181, 1})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Velpot_Process)->Args({614, 428, 0})->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
