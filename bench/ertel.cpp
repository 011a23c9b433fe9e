// Ertel potential vorticity ("ERPV") on a 185 x 129 Lambert grid with 19
// pressure levels (1000 to 100 hPa, 50 apart) of the analytic atmosphere
// (tools/qdxatmos.h), one core.  Goal: under 2 s.
//   BM_Erpv: the keyword routine, fetches of the 76 level fields included,
//            at 500 hPa (no stream function needed) and at 1000 and 100 hPa
//            (the stream function of the lowest or highest half level).
//   BM_ErtelColumn: the computation alone on the column in memory.
// Counters: none; items per second are grid points.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "atmos_folder.h"
#include "common/earth.h"
#include "common/gridhdr.h"
#include "diagnostics/ertel.h"
#include "tools/qdxatmos.h"

namespace {

constexpr int NX = 185, NY = 129;
constexpr double MESH = 40000.0;  // m

zv::qdxatmos::Setup setup() {
  zv::qdxatmos::Setup s;
  s.proj = zv::qdxatmos::Projection::Lambert;
  s.nx = NX;
  s.ny = NY;
  s.mesh_km = MESH / 1000.0;
  s.levels.clear();
  for (int p = 1000; p >= 100; p -= 50) s.levels.push_back(p);
  s.hours = {0};
  s.names = {"TEMP", "HGHT", "UGRD", "VGRD"};
  return s;
}

// Coriolis parameter of each point of the grid.
std::vector<float> coriolis(const zv::qdxatmos::Setup& s) {
  std::vector<float> f(static_cast<std::size_t>(NX) * NY);
  for (int j = 0; j < NY; ++j)
    for (int i = 0; i < NX; ++i) {
      double lat = 0, lon = 0;
      zv::qdxatmos::latlon(s, i, j, lat, lon);
      f[static_cast<std::size_t>(j * NX + i)] = static_cast<float>(2.0 * zv::kEarthRotation * std::sin(lat * zv::qdxatmos::PI / 180.0));
    }
  return f;
}

void BM_Erpv(benchmark::State& state) {
  const zv::qdxatmos::Setup s = setup();
  static zvbench::AtmosFolder folder(
      "ertel", s,
      {{"DMAP", " SFC", 0, std::vector<float>(static_cast<std::size_t>(NX) * NY, static_cast<float>(MESH))},
       {"FFFF", " SFC", 0, coriolis(s)}});
  if (!folder.ok) {
    state.SkipWithError("analytic atmosphere did not open");
    return;
  }
  const std::size_t n = static_cast<std::size_t>(NX) * NY;
  std::vector<float> grids(2 * n);
  char level[8];
  std::snprintf(level, sizeof level, "%4d", static_cast<int>(state.range(0)));
  for (auto _ : state) {
    zv::GRIDHDR.LEVEL = zv::Name4(level);
    zv::GRIDHDR.FHR = 0;
    int iret = -1;
    zv::CALCERPV(grids, zv::current_grid_nav(), NX, NY, 1, iret);
    if (iret != 0) {
      state.SkipWithError("CALCERPV failed");
      return;
    }
    benchmark::DoNotOptimize(grids.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(n));
}
BENCHMARK(BM_Erpv)->Arg(500)->Arg(1000)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_ErtelColumn(benchmark::State& state) {
  const zv::qdxatmos::Setup s = setup();
  const std::size_t n = static_cast<std::size_t>(NX) * NY;
  zv::ErtelColumn c;
  c.nx = NX;
  c.ny = NY;
  c.f = coriolis(s);
  c.hx.assign(n, MESH);
  c.hy.assign(n, MESH);
  for (int p : s.levels) {
    c.p.push_back(p);
    for (int j = 0; j < NY; ++j)
      for (int i = 0; i < NX; ++i) {
        const double x = zv::qdxatmos::fx(s, i), y = zv::qdxatmos::fy(s, j);
        c.u.push_back(static_cast<float>(zv::qdxatmos::value("UGRD", x, y, p, 0)));
        c.v.push_back(static_cast<float>(zv::qdxatmos::value("VGRD", x, y, p, 0)));
        c.z.push_back(static_cast<float>(zv::qdxatmos::value("HGHT", x, y, p, 0)));
        c.th.push_back(static_cast<float>(zv::qdxatmos::value("TEMP", x, y, p, 0) * std::pow(1000.0 / p, 0.2857143)));
      }
  }
  std::vector<float> out(n);
  const int level = static_cast<int>(state.range(0));
  for (auto _ : state) {
    if (zv::ertel_pv(c, level, out.data()) != 0) {
      state.SkipWithError("ertel_pv failed");
      return;
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(n));
}
// Level indices: 10 (500 hPa), 0 (1000 hPa), 18 (100 hPa).
BENCHMARK(BM_ErtelColumn)->Arg(10)->Arg(0)->Arg(18)->Unit(benchmark::kMillisecond);

}  // namespace
