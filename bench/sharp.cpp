// The sounding-analysis module's parcel lift, per call, on a 40-row
// sounding: the work the grid CAPE loop does once per column.
#include <benchmark/benchmark.h>

#include <cmath>

#include "common/sharp95.h"
#include "thermo/sharp_parcel.h"
#include "thermo/sharp_winds.h"

namespace {

// 40 rows every 400 m: 6.5 K/km up to 12 km, isothermal above; moist near
// the ground, drying with height.
void fill_40_rows() {
  auto& s = zv::SHARP95_STRUCT;
  for (int k = 0; k < 40; ++k) {
    const float z = 400.0f * static_cast<float>(k);
    const float t = 28.0f - 0.0065f * std::min(z, 12000.0f);
    float* row = s.sounding_table[k];
    row[1] = 1000.0f * std::exp(-z / 7500.0f);
    row[2] = z;
    row[3] = t;
    row[4] = t - 3.0f - 0.002f * z;
    row[5] = 250.0f + 0.005f * z;
    row[6] = 10.0f + 0.004f * z;
  }
  s.sounding_level_count = 40;
}

void BM_Parcel40(benchmark::State& state) {
  fill_40_rows();
  float req = 0;
  zv::DEFINE_PARCEL(zv::PARCEL_SURFACE, req);
  const auto lp = zv::SHARP95_STRUCT.lplvals;
  zv::ParcelResults r;
  for (auto _ : state) {
    benchmark::DoNotOptimize(zv::PARCEL(-1, -1, lp.pres, lp.temp, lp.dwpt, r));
    benchmark::ClobberMemory();
  }
  state.counters["cape"] = r.cape;
}
BENCHMARK(BM_Parcel40);

void BM_BunkersRight40(benchmark::State& state) {
  fill_40_rows();
  float u, v, d, s;
  for (auto _ : state) {
    zv::BUNKERS_STORM_MOTION(u, v, d, s);
    benchmark::DoNotOptimize(u);
  }
}
BENCHMARK(BM_BunkersRight40);

}  // namespace
