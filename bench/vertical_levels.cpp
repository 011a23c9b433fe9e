// Fields on other vertical coordinates through the field fetch, fetches
// included: "PRES I300" and "RELH H050" from the analytic atmosphere on a
// 185 x 129 Lambert grid with 19 pressure levels (1000 to 100 hPa, 50 apart),
// and VFILL on a 200-point by 40-level section grid with every other level
// missing.  Items per second are grid points.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "atmos_folder.h"
#include "common/datafile.h"
#include "common/gridhdr.h"
#include "common/lvltim.h"
#include "common/paths.h"
#include "common/vfill.h"
#include "data/dircache.h"
#include "data/getlvl.h"
#include "data/grdopn.h"
#include "data/qdxwriter.h"
#include "diagnostics/install.h"
#include "tools/qdxatmos.h"

namespace {

constexpr int NX = 185, NY = 129;

zv::qdxatmos::Setup vlevels_setup() {
  zv::qdxatmos::Setup s;
  s.proj = zv::qdxatmos::Projection::Lambert;
  s.nx = NX;
  s.ny = NY;
  s.levels.clear();
  for (int p = 1000; p >= 100; p -= 50) s.levels.push_back(p);
  s.hours = {0};
  s.names = {"TEMP", "HGHT", "UGRD", "VGRD", "RELH"};
  return s;
}

void fetch(benchmark::State& state, const char* name, const char* level) {
  static zvbench::AtmosFolder a("vlevels", vlevels_setup());
  if (!a.ok) {
    state.SkipWithError("analytic atmosphere did not open");
    return;
  }
  std::vector<float> grid(static_cast<std::size_t>(NX) * NY * 4);
  for (auto _ : state) {
    zv::GRIDHDR.LEVEL = zv::Name4(level);
    zv::GRIDHDR.FHR = 0;
    zv::GRIDHDR.LYROPT = zv::GRIDHDR.TIMOPT = 0;
    zv::Chars<10> n(name);
    int nx = NX, ny = NY, st = -999;
    zv::GRDGET(n, grid.data(), nx, ny, st);
    if (st != 0) {
      state.SkipWithError("fetch failed");
      return;
    }
    benchmark::DoNotOptimize(grid.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * NX * NY);
}

void BM_PRES_I300(benchmark::State& state) { fetch(state, "PRES", "I300"); }
void BM_RELH_H050(benchmark::State& state) { fetch(state, "RELH", "H050"); }
BENCHMARK(BM_PRES_I300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RELH_H050)->Unit(benchmark::kMillisecond);

void BM_VFILL(benchmark::State& state) {
  constexpr int N = 200, L = 40;
  zv::LVLTIM.NLVL = L;
  for (int k = 0; k < L; ++k) {
    char code[8];
    std::snprintf(code, sizeof code, "%4d", 1000 - 20 * k);
    zv::LVLTIM.LVL[k] = zv::Name4(code);
  }
  std::vector<float> g(static_cast<std::size_t>(N) * L), work(g.size());
  for (int k = 0; k < L; ++k)
    for (int i = 0; i < N; ++i)
      g[static_cast<std::size_t>(k) * N + i] = k % 2 == 1 ? 9.9E31f : static_cast<float>(k * 10 + i % 7);
  for (auto _ : state) {
    work = g;
    zv::VFILL(work.data(), N, L);
    benchmark::DoNotOptimize(work.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * N * L);
}
BENCHMARK(BM_VFILL);

}  // namespace
