// Stability parameters on grids: the per-column analysis of CALCCAPE on
// 200 x 200 synthetic columns of 40 levels (perturbed Weisman-Klemp
// soundings), CPOS with the surface parcel, the most-unstable parcel, STP,
// EILBH and INVLSI on one thread, every code of the analysis on one thread
// over 100 x 100 columns, and the surface CPOS on every processor
// (also over the global quarter-degree grid); the column collection through the field fetch on a
// written file, with its peak memory; and the point loops of the classic
// indices on 1440 x 721 points against a copy of their inputs.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "common/cmdstate.h"
#include "common/datafile.h"
#include "common/gridhdr.h"
#include "common/paths.h"
#include "common/prclset.h"
#include "common/runlog.h"
#include "convective_columns.h"
#include "data/dircache.h"
#include "data/grdopn.h"
#include "data/qdxwriter.h"
#include "diagnostics/gridcape.h"
#include "diagnostics/install.h"
#include "diagnostics/rowblocks.h"
#include "diagnostics/stability.h"
#include "tools/qdxconvect.h"

namespace {

using zv::ColumnStore;
using zvbench::columns;
using zvbench::Folder;
using zvbench::peak_rss_mb;

double process_cpu_seconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         1.0e-6 * static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

// CALCCAPE of a code over the store's columns on threads threads (0: every
// processor of the process); columns_per_cpu_s counts the processor time of
// the whole process (every thread).
void measure(benchmark::State& state, const ColumnStore& s, int code, int option, int threads) {
  std::vector<float> g(s.points());
  const int keep = zv::OPTION;
  zv::OPTION = option;
  zv::SFCHFLG = 1;
  zv::set_column_thread_count(threads);
  const double cpu0 = process_cpu_seconds();
  for (auto _ : state) {
    zv::CALCCAPE(g.data(), s, static_cast<std::int16_t>(code));
    benchmark::DoNotOptimize(g.data());
  }
  const double cpu = process_cpu_seconds() - cpu0;
  zv::set_column_thread_count(0);
  zv::OPTION = keep;
  const double cols = static_cast<double>(state.iterations()) * static_cast<double>(s.points());
  state.SetItemsProcessed(static_cast<std::int64_t>(cols));
  state.counters["threads"] = zv::column_thread_count();
  state.counters["columns_per_cpu_s"] = cpu > 0.0 ? cols / cpu : 0.0;
  state.counters["centre"] = g[s.points() / 2 + static_cast<std::size_t>(s.nx / 2)];
}

// The same over side x rows columns (rows 0: side).
void run(benchmark::State& state, int code, int option, int threads = 1) {
  const int side = static_cast<int>(state.range(0));
  const int rows = state.range(1) > 0 ? static_cast<int>(state.range(1)) : side;
  static ColumnStore s;
  if (s.nx != side || s.ny != rows) {
    s = ColumnStore{};
    s = columns(side, rows);
  }
  measure(state, s, code, option, threads);
}

// One thread: columns per processor second of each code.
void BM_GridCape_Cpos_Surface(benchmark::State& s) { run(s, 1, 1); }
void BM_GridCape_Cpos_MostUnstable(benchmark::State& s) { run(s, 1, 0); }
void BM_GridCape_Stp(benchmark::State& s) { run(s, 110, 1); }
void BM_GridCape_Eilbh(benchmark::State& s) { run(s, 119, 1); }
void BM_GridCape_Invlsi(benchmark::State& s) { run(s, 208, 1); }
BENCHMARK(BM_GridCape_Cpos_Surface)->Args({200, 0})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GridCape_Cpos_MostUnstable)->Args({100, 0})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GridCape_Stp)->Args({100, 0})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GridCape_Eilbh)->Args({100, 0})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GridCape_Invlsi)->Args({100, 0})->Unit(benchmark::kMillisecond)->UseRealTime();
// Every code of the column analysis on one thread over 100 x 100 columns
// (surface parcel): columns per processor second of each, labelled with the
// parameter's name.
void BM_GridCape_Code(benchmark::State& state) {
  const int code = static_cast<int>(state.range(0));
  for (const std::string_view n : zv::stability_names())
    if (const std::optional<int> c = zv::stability_code(n); c && *c == code) {
      state.SetLabel(std::string(n));
      break;
    }
  static const ColumnStore s = columns(100, 100);
  measure(state, s, code, 1, 1);
}
void every_code(benchmark::internal::Benchmark* b) {
  for (int c : {1, -1}) b->Arg(c);
  for (int c = 2; c <= 42; ++c) b->Arg(c);
  for (int c : {76, 77}) b->Arg(c);
  for (int c = 100; c <= 126; ++c) b->Arg(c);
  for (int c = 200; c <= 221; ++c) b->Arg(c);
}
BENCHMARK(BM_GridCape_Code)->Apply(every_code)->Unit(benchmark::kMillisecond)->UseRealTime();
// Every processor: the global quarter-degree surface CAPE (1440 x 721
// columns of 40 levels, a store of 1 GB) and a 200 x 200 grid.
void BM_GridCape_Cpos_Surface_AllThreads(benchmark::State& s) { run(s, 1, 1, 0); }
BENCHMARK(BM_GridCape_Cpos_Surface_AllThreads)->Args({200, 0})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GridCape_Cpos_Surface_AllThreads)
    ->Args({1440, 721})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// --- The collection through the fetch ------------------------------------------

void BM_GridCape_Collection(benchmark::State& state) {
  const int nx = static_cast<int>(state.range(0)), ny = static_cast<int>(state.range(1));
  Folder f(nx, ny);
  if (!f.ok) {
    state.SkipWithError(("the file did not open: " + f.why).c_str());
    return;
  }
  ColumnStore s;
  int st = 0;
  for (auto _ : state) {
    st = zv::GETPARCEL(s, nx, ny, 0);
    benchmark::DoNotOptimize(s.values.data());
  }
  // A check sum of the store's bytes (FNV-1a, 32 bits): the same before and
  // after a change that must not move a value.
  std::uint32_t sum = 2166136261u;
  const auto* bytes = reinterpret_cast<const unsigned char*>(s.values.data());
  for (std::size_t k = 0; k < s.values.size() * sizeof(float); ++k) sum = (sum ^ bytes[k]) * 16777619u;
  state.counters["store_sum"] = static_cast<double>(sum);
  state.counters["status"] = st;
  state.counters["levels"] = s.nlev;
  state.counters["store_MB"] = static_cast<double>(s.values.size()) * 4.0 / 1.0e6;
  state.counters["peak_rss_MB"] = static_cast<double>(peak_rss_mb());
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * nx * ny);
}
BENCHMARK(BM_GridCape_Collection)->Args({200, 200})->Args({614, 428})->Unit(benchmark::kMillisecond)->UseRealTime();

// --- Classic indices: the point loops --------------------------------------------

struct Planes {
  std::vector<float> t850, td850, t700, td700, t500, out;
  Planes() {
    const std::size_t n = 1440u * 721u;
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> d(-3.0f, 3.0f);
    for (std::size_t k = 0; k < n; ++k) {
      t850.push_back(15.0f + d(rng));
      td850.push_back(10.0f + d(rng));
      t700.push_back(5.0f + d(rng));
      td700.push_back(-2.0f + d(rng));
      t500.push_back(-12.0f + d(rng));
    }
    out.resize(n);
  }
};
const Planes& planes() {
  static const Planes p;
  return p;
}

void BM_Classic_Copy(benchmark::State& state) {
  const Planes& p = planes();
  std::vector<float> o(p.out.size() * 5);
  for (auto _ : state) {
    std::memcpy(o.data(), p.t850.data(), p.out.size() * 4);
    std::memcpy(o.data() + p.out.size(), p.td850.data(), p.out.size() * 4);
    std::memcpy(o.data() + 2 * p.out.size(), p.t700.data(), p.out.size() * 4);
    std::memcpy(o.data() + 3 * p.out.size(), p.td700.data(), p.out.size() * 4);
    std::memcpy(o.data() + 4 * p.out.size(), p.t500.data(), p.out.size() * 4);
    benchmark::DoNotOptimize(o.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(p.out.size()));
}

template <typename F>
void loop(benchmark::State& state, F f) {
  const Planes& p = planes();
  std::vector<float> o(p.out.size());
  for (auto _ : state) {
    for (std::size_t k = 0; k < o.size(); ++k) o[k] = f(p, k);
    benchmark::DoNotOptimize(o.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(o.size()));
}

void BM_Classic_Kinx(benchmark::State& s) {
  loop(s, [](const Planes& p, std::size_t k) {
    return zv::k_index(p.t850[k], p.td850[k], p.t700[k], p.td700[k], p.t500[k]);
  });
}
void BM_Classic_Totl(benchmark::State& s) {
  loop(s, [](const Planes& p, std::size_t k) { return zv::total_totals(p.t850[k], p.td850[k], p.t500[k]); });
}
void BM_Classic_Show(benchmark::State& s) {
  loop(s, [](const Planes& p, std::size_t k) { return zv::showalter_index(p.t850[k], p.td850[k], p.t500[k]); });
}
void BM_Classic_Lift(benchmark::State& s) {
  loop(s, [](const Planes& p, std::size_t k) {
    return zv::lifted_index(850.0f, p.t850[k], p.td850[k], 500.0f, p.t500[k]);
  });
}
BENCHMARK(BM_Classic_Copy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Classic_Kinx)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Classic_Totl)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Classic_Show)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Classic_Lift)->Unit(benchmark::kMillisecond);

}  // namespace
