// Regridding speed: a quarter-degree global field (1440 x 721) onto a
// 614 x 428 Lambert grid, navigation included, scalar and vector.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "common/gdsblk.h"
#include "plot/regrid/ipolates.h"

namespace {

constexpr int kNx = 1440, kNy = 721, kMi = kNx * kNy;
constexpr int kOx = 614, kOy = 428, kMo = kOx * kOy;

zv::Gds input() {
  zv::Gds k{};
  const int s = 250;
  // The step s is a quarter degree in thousandths of a degree; the last column is 1439 * 250 =
  // 359750, which equals 360000 - s.
  const int v[] = {0, kNx, kNy, 90000, 360000 - s, 128, -90000 - s, 360000 - s, s, s, 64};
  // The bound repeats the length of v, so an entry added there needs a new bound here; the
  // elements past it keep the zeros from the initializer.
  for (int i = 0; i < 11; ++i) k[static_cast<std::size_t>(i)] = v[i];
  return k;
}
// Lambert grid of 12.19 km over North America.
zv::Gds output() {
  zv::Gds k{};
  const int v[] = {3, kOx, kOy, 12190, 226541, 8, 265000, 12191, 0, 0, 64, 25000, 25000};
  for (int i = 0; i < 13; ++i) k[static_cast<std::size_t>(i)] = v[i];
  return k;
}

struct Data {
  std::vector<float> a, b;
  // A plain bool array, because std::vector<bool> packs its elements and cannot hand out the bool
  // pointer the regridding calls take.
  std::unique_ptr<bool[]> bm;
  Data() : a(kMi), b(kMi), bm(std::make_unique<bool[]>(kMi)) {
    for (int n = 0; n < kMi; ++n) {
      // The values follow the running index, not the position: one row further on, the argument
      // grows by 1440 * 0.001 = 1.44 radians.
      a[n] = static_cast<float>(std::sin(n * 0.001));
      b[n] = static_cast<float>(std::cos(n * 0.002));
      bm[n] = true;
    }
  }
};

void BM_IpolatesToLambert(benchmark::State& state) {
  // Static because the library may enter this function several times while it settles the
  // iteration count; the input is then built only once.
  static const Data d;
  std::vector<float> rlat(kMo), rlon(kMo), go(kMo);
  auto lo = std::make_unique<bool[]>(kMo);
  std::array<int, 20> opt{};
  for (auto _ : state) {
    // The grid descriptions and flags are made anew inside the timed loop, so every call gets the
    // same starting values.
    zv::Gds ki = input(), ko = output();
    int ibi = 1, ibo = 0, no = 0, iret = 0;
    zv::IPOLATES(0, opt.data(), ki, ko, kMi, kMo, 1, &ibi, d.bm.get(), d.a.data(), no, rlat.data(),
                 rlon.data(), &ibo, lo.get(), go.data(), iret);
    benchmark::DoNotOptimize(go.data());
  }
  state.SetItemsProcessed(state.iterations() * kMo);
}
BENCHMARK(BM_IpolatesToLambert)->Unit(benchmark::kMillisecond);

void BM_IpolatevToLambert(benchmark::State& state) {
  static const Data d;
  std::vector<float> rlat(kMo), rlon(kMo), cr(kMo), sr(kMo), uo(kMo), vo(kMo);
  auto lo = std::make_unique<bool[]>(kMo);
  std::array<int, 20> opt{};
  for (auto _ : state) {
    zv::Gds ki = input(), ko = output();
    int ibi = 1, ibo = 0, no = 0, iret = 0;
    zv::IPOLATEV(0, opt.data(), ki, ko, kMi, kMo, 1, &ibi, d.bm.get(), d.a.data(), d.b.data(), no,
                 rlat.data(), rlon.data(), cr.data(), sr.data(), &ibo, lo.get(), uo.data(),
                 vo.data(), iret);
    benchmark::DoNotOptimize(uo.data());
  }
  // Counts output points, 614 * 428 = 262792 per pass, not components, so the rate compares
  // directly with the scalar benchmark's.
  state.SetItemsProcessed(state.iterations() * kMo);
}
BENCHMARK(BM_IpolatevToLambert)->Unit(benchmark::kMillisecond);

}  // namespace
