// Wind-profile grids on 614 x 428 points and 40 levels: "SHER" (0-3 km)
// and the bulk Richardson number's shear term (0-6 km) from a column store
// in memory, so the collection is not in their time; the whole requests
// through a written file, "SHER" by GETSHEAR (collection and helicity) and
// "BRCH" by GETSTAB (collection, CAPE, a second collection and the shear
// term).  The collection alone is BM_GridCape_Collection of bench_gridcape.
// Items per second are columns.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "common/dspopts.h"
#include "common/gridhdr.h"
#include "common/cmdstate.h"
#include "common/prclset.h"
#include "convective_columns.h"
#include "diagnostics/gridcape.h"
#include "diagnostics/shear.h"

namespace {

constexpr int NX = 614, NY = 428;

const zv::ColumnStore& store() {
  static const zv::ColumnStore s = zvbench::columns(NX, NY);
  return s;
}

void from_store(benchmark::State& state, const char* name, int top) {
  const zv::ColumnStore& s = store();
  std::vector<float> g(s.points() * 2);
  const zv::ShrLyrBlock keep = zv::SHRLYR;
  zv::SHRLYR.MODE = 1;
  zv::SHRLYR.IBOT = 0;
  zv::SHRLYR.ITOP = top;
  const zv::ShearLayer layer = zv::shear_layer(name, zv::Name4("0000"), zv::Name4("0000"));
  for (auto _ : state) {
    if (std::string_view(name) == "BRSH") zv::CALCBRSH(g.data(), s, 1);
    else zv::shear_from_store(name, layer, s, g.data());
    benchmark::DoNotOptimize(g.data());
  }
  zv::SHRLYR = keep;
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(s.points()));
  state.counters["centre"] = g[s.points() / 2 + NX / 2];
}

// Layer 0-3000 m.
void BM_Shear_Sher_FromStore(benchmark::State& s) { from_store(s, "SHER", 3000); }
// Layer 0-6000 m.
void BM_Shear_Blks_FromStore(benchmark::State& s) { from_store(s, "BLKS", 6000); }
// Layer 0-6000 m.
void BM_Shear_Brsh_FromStore(benchmark::State& s) { from_store(s, "BRSH", 6000); }
BENCHMARK(BM_Shear_Sher_FromStore)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Shear_Blks_FromStore)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Shear_Brsh_FromStore)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole requests on a written file of the same size.
void BM_Shear_Sher_Request(benchmark::State& state) {
  zvbench::Folder f(NX, NY);
  if (!f.ok) {
    state.SkipWithError(("the file did not open: " + f.why).c_str());
    return;
  }
  std::vector<float> g(static_cast<std::size_t>(NX) * NY * 2);
  const zv::ShrLyrBlock keep = zv::SHRLYR;
  int st = 0;
  for (auto _ : state) {
    zv::SHRLYR.MODE = 1;  // "03KM": layer 0-3000 m
    zv::SHRLYR.IBOT = 0;
    zv::SHRLYR.ITOP = 3000;
    zv::Chars<10> name("SHER");
    st = zv::GETSHEAR(name, g.data(), 1, zv::Name4("1000"), zv::Name4(" 500"), NX, NY);
    benchmark::DoNotOptimize(g.data());
  }
  zv::SHRLYR = keep;
  state.counters["status"] = st;
  state.counters["centre"] = g[g.size() / 4 + NX / 2];
  state.counters["peak_rss_MB"] = static_cast<double>(zvbench::peak_rss_mb());
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * NX * NY);
}
BENCHMARK(BM_Shear_Sher_Request)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Shear_Brch_Request(benchmark::State& state) {
  zvbench::Folder f(NX, NY);
  if (!f.ok) {
    state.SkipWithError(("the file did not open: " + f.why).c_str());
    return;
  }
  std::vector<float> g(static_cast<std::size_t>(NX) * NY * 4);
  const zv::ShrLyrBlock keep = zv::SHRLYR;
  const int option = zv::OPTION;
  zv::OPTION = 1;  // surface parcel
  int st = 0;
  for (auto _ : state) {
    zv::Chars<10> name("BRCH");
    int iflg = 0;
    st = zv::GETSTAB(name, g.data(), NX, NY, zv::Name4(" 500"), 0, iflg);
    benchmark::DoNotOptimize(g.data());
  }
  zv::OPTION = option;
  zv::SHRLYR = keep;
  state.counters["status"] = st;
  state.counters["centre"] = g[g.size() / 8 + NX / 2];
  state.counters["peak_rss_MB"] = static_cast<double>(zvbench::peak_rss_mb());
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * NX * NY);
}
BENCHMARK(BM_Shear_Brch_Request)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
