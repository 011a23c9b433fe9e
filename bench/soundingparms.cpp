// The indices of one sounding, per call, after its parcel analysis (done
// once, outside the timing): code 100 (precipitable water: every index
// without the composites), 110 (the significant-tornado parameter, with the
// composites) and 119 (the effective inflow layer, which lifts a parcel from
// every row), on 40- and 100-level soundings.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/cmdstate.h"
#include "common/sharp95.h"
#include "thermo/convect.h"
#include "thermo/soundingparms.h"

namespace {

// n levels up to 16 km: 6.5 K/km up to 12 km, isothermal above; moist near
// the ground, drying with height; a veering wind growing with height; the
// sounding table holds the same column.
struct Column {
  std::vector<float> p, z, t, td, dir, spd;
  explicit Column(int n) {
    auto& s = zv::SHARP95_STRUCT;
    s = zv::Sharp95Block{};
    const float dz = 16000.0f / static_cast<float>(n - 1);
    for (int k = 0; k < n; ++k) {
      const float zz = dz * static_cast<float>(k);
      const float tt = 28.0f - 0.0065f * std::min(zz, 12000.0f);
      p.push_back(1000.0f * std::exp(-zz / 7500.0f));
      z.push_back(zz);
      t.push_back(tt);
      td.push_back(tt - 3.0f - 0.002f * zz);
      dir.push_back(180.0f + 0.008f * std::min(zz, 10000.0f));
      spd.push_back(10.0f + 0.006f * zz);
      float* row = s.sounding_table[k];
      row[1] = p.back();
      row[2] = zz;
      row[3] = tt;
      row[4] = td.back();
      row[5] = dir.back();
      row[6] = spd.back();
    }
    s.sounding_level_count = n;
  }
};

void run(benchmark::State& state, int code, int n) {
  const Column c(n);
  const int keep = zv::OPTION;
  zv::OPTION = 1;
  zv::ConvectResults cr;
  zv::CALCCONVECT_ALL(1, c.p.data(), c.t.data(), c.td.data(), c.z.data(), n, 1, cr);
  zv::SoundingParms r(cr);
  for (auto _ : state) {
    zv::SOUNDINGPARMS(static_cast<std::int16_t>(code), c.p.data(), c.t.data(), c.td.data(), c.dir.data(),
                      c.spd.data(), c.z.data(), n, r);
    benchmark::DoNotOptimize(r.v.data());
    benchmark::ClobberMemory();
  }
  state.counters["value"] = r[zv::soundingparms_position(code)];
  zv::OPTION = keep;
}

void BM_SoundingParms_PrecipWater_40(benchmark::State& s) { run(s, 100, 40); }
void BM_SoundingParms_PrecipWater_100(benchmark::State& s) { run(s, 100, 100); }
void BM_SoundingParms_SigTor_40(benchmark::State& s) { run(s, 110, 40); }
void BM_SoundingParms_SigTor_100(benchmark::State& s) { run(s, 110, 100); }
void BM_SoundingParms_EffectiveBottom_40(benchmark::State& s) { run(s, 119, 40); }
void BM_SoundingParms_EffectiveBottom_100(benchmark::State& s) { run(s, 119, 100); }
BENCHMARK(BM_SoundingParms_PrecipWater_40);
BENCHMARK(BM_SoundingParms_PrecipWater_100);
BENCHMARK(BM_SoundingParms_SigTor_40);
BENCHMARK(BM_SoundingParms_SigTor_100);
BENCHMARK(BM_SoundingParms_EffectiveBottom_40);
BENCHMARK(BM_SoundingParms_EffectiveBottom_100);

}  // namespace
