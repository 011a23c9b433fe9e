// Relative vorticity ("RVRT") and temperature advection ("ADVT") of a wind on
// a global 0.25 degree grid (1440 x 721), through the stack routines the
// executor calls.  Goal: under 30 ms each on one core.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "common/gridnav.h"
#include "common/gridnavvalue.h"
#include "common/gridstack.h"
#include "kernels/kinematics.h"
#include "kernels/stackwrap.h"

namespace {

constexpr int NX = 1440, NY = 721;
constexpr std::size_t N = static_cast<std::size_t>(NX) * NY;

struct Fields {
  std::vector<float> u, v, t, dmap;
};

const Fields& fields() {
  // The function-local static runs this initializer once, on the first call, so both benchmarks
  // read the same arrays and neither pays for the trigonometry again.
  static const Fields f = [] {
    Fields r;
    r.u.resize(N), r.v.resize(N), r.t.resize(N), r.dmap.resize(N);
    for (int j = 0; j < NY; ++j)
      for (int i = 0; i < NX; ++i) {
        // Row 0 lies at 90 S and row 720 at 90 N, since 720 * 0.25 - 90 = 90; columns run from 0
        // to 359.75 degrees, so the meridian at 360 is not repeated.
        const double lon = i * 0.25 * M_PI / 180, lat = (j * 0.25 - 90) * M_PI / 180;
        const std::size_t k = static_cast<std::size_t>(j) * NX + i;
        r.u[k] = static_cast<float>(20 * std::cos(lat) + 8 * std::sin(3 * lon) * std::cos(2 * lat));
        r.v[k] = static_cast<float>(6 * std::cos(5 * lon) * std::cos(lat));
        r.t[k] = static_cast<float>(250 + 40 * std::cos(lat) + 5 * std::sin(4 * lon + 3 * lat));
        // The floor of 10 takes effect on the two pole rows only, where the cosine is practically
        // zero; one row away, at 89.75 degrees, the value is already about 121.
        r.dmap[k] = static_cast<float>(std::max(27777.78 * std::cos(lat), 10.0));
      }
    return r;
  }();
  return f;
}

zv::GridNav latlon_navigation() {
  zv::GRIDNAV.IPJTYP = "LTLN";
  // Must agree with the factor 27777.78 used for dmap: the same spacing, here in kilometres and
  // there in metres.
  zv::GRIDNAV.GMESHL = 27.777779f;
  zv::set_row_spacing();
  // Taken last, because the result has to reflect the projection and mesh put into the global
  // block above.
  return zv::current_grid_nav();
}

void BM_Vorticity(benchmark::State& state) {
  const Fields& f = fields();
  const zv::GridNav nav = latlon_navigation();
  zv::GridStack st(N * 4);
  for (auto _ : state) {
    state.PauseTiming();
    // The inputs, depth and status are set afresh in every pass with the clock stopped, so each
    // timed call starts from the same stack whatever the previous one left there.
    std::copy(f.u.begin(), f.u.end(), zv::stack_plane(st, 1, NX, NY));
    std::copy(f.v.begin(), f.v.end(), zv::stack_plane(st, 2, NX, NY));
    std::int16_t depth = 2;
    int status = 0;
    state.ResumeTiming();
    zv::KNMTCS(st, NX, NY, f.dmap.data(), nav, depth, 1, NX, 1, NY, "RVRT", status);
    benchmark::DoNotOptimize(st.data.data());
  }
}
BENCHMARK(BM_Vorticity)->Unit(benchmark::kMillisecond);

void BM_Advection(benchmark::State& state) {
  const Fields& f = fields();
  const zv::GridNav nav = latlon_navigation();
  zv::GridStack st(N * 5);
  for (auto _ : state) {
    state.PauseTiming();
    std::copy(f.u.begin(), f.u.end(), zv::stack_plane(st, 1, NX, NY));
    std::copy(f.v.begin(), f.v.end(), zv::stack_plane(st, 2, NX, NY));
    // Temperature goes in above the two wind planes, and the depth of 3 below has to match the
    // number of planes loaded.
    std::copy(f.t.begin(), f.t.end(), zv::stack_plane(st, 3, NX, NY));
    std::int16_t depth = 3;
    int status = 0;
    state.ResumeTiming();
    zv::ADVECT(st, NX, NY, f.dmap.data(), nav, depth, 1, NX, 1, NY, status);
    benchmark::DoNotOptimize(st.data.data());
  }
}
BENCHMARK(BM_Advection)->Unit(benchmark::kMillisecond);

}  // namespace
