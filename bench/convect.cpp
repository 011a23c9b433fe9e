// The parcel analysis of one column, per call, on a 40-level sounding: the
// work the grid CAPE loop does once per column for CAPE (most-unstable and
// surface parcels), the equilibrium level and the downdraft CAPE.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "common/cmdstate.h"
#include "common/sharp95.h"
#include "thermo/convect.h"

namespace {

// 40 levels every 400 m: 6.5 K/km up to 12 km, isothermal above; moist near
// the ground, drying with height; the sounding table holds the same column.
struct Column {
  std::vector<float> p, z, t, td;
  Column() {
    auto& s = zv::SHARP95_STRUCT;
    s = zv::Sharp95Block{};
    for (int k = 0; k < 40; ++k) {
      const float zz = 400.0f * static_cast<float>(k);
      const float tt = 28.0f - 0.0065f * std::min(zz, 12000.0f);
      p.push_back(1000.0f * std::exp(-zz / 7500.0f));
      z.push_back(zz);
      t.push_back(tt);
      td.push_back(tt - 3.0f - 0.002f * zz);
      float* row = s.sounding_table[k];
      row[1] = p.back();
      row[2] = zz;
      row[3] = tt;
      row[4] = td.back();
      row[5] = 250.0f + 0.005f * zz;
      row[6] = 10.0f + 0.004f * zz;
    }
    s.sounding_level_count = 40;
  }
};

void run(benchmark::State& state, int code, int option) {
  const Column c;
  const int keep = zv::OPTION;
  zv::OPTION = option;
  zv::ConvectResults r;
  for (auto _ : state) {
    zv::CALCCONVECT(static_cast<std::int16_t>(code), 1, c.p.data(), c.t.data(), c.td.data(), c.z.data(), 40, 1, r);
    benchmark::DoNotOptimize(r.v.data());
    benchmark::ClobberMemory();
  }
  state.counters["value"] = r[zv::convect_position(code)];
  zv::OPTION = keep;
}

void BM_Convect_Cape_MostUnstable(benchmark::State& s) { run(s, 1, 0); }
void BM_Convect_Cape_Surface(benchmark::State& s) { run(s, 1, 1); }
void BM_Convect_EquilibriumLevel(benchmark::State& s) { run(s, 26, 1); }
void BM_Convect_DowndraftCape(benchmark::State& s) { run(s, 32, 1); }
BENCHMARK(BM_Convect_Cape_MostUnstable);
BENCHMARK(BM_Convect_Cape_Surface);
BENCHMARK(BM_Convect_EquilibriumLevel);
BENCHMARK(BM_Convect_DowndraftCape);

}  // namespace
