// Q-vector and layer-mean wind on a large grid, fetches included: the
// analytic atmosphere of tools/qdxatmos.h on a 614 x 428 Lambert conformal
// grid (the 12.191 km mesh of NCEP grid 218) with 40 pressure levels (1000
// to 25 hPa, 25 apart), written and opened once.  "QVCT" at 700 hPa (height
// and potential temperature fetched, geostrophic wind, the vector), the
// vector mean wind of the 850-300 hPa layer (both components fetched at all
// 40 levels, the 23 inside averaged) and of the 0-6 km layer (heights and
// winds of every level and the surface, interpolated to the target
// heights).  Items per second are grid points.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/datafile.h"
#include "common/earth.h"
#include "common/gridhdr.h"
#include "common/paths.h"
#include "common/runlog.h"
#include "data/dircache.h"
#include "data/grdopn.h"
#include "data/qdxwriter.h"
#include "diagnostics/install.h"
#include "diagnostics/meanwind.h"
#include "diagnostics/qvector.h"
#include "tools/qdxatmos.h"

namespace {

constexpr int NX = 614, NY = 428;
constexpr std::size_t N = static_cast<std::size_t>(NX) * NY;

// What the analytic atmosphere leaves out and a converted run stores: the
// geometry from the written latitudes (the distance to the next point, the
// mesh over the map factor of the Lambert grid true at 25 N, and the
// Coriolis parameter) and the surface wind, the formulas' wind at the
// surface pressure.
void add_fields(const zv::qdxatmos::Setup& s, std::vector<zv::qdxw::Field>& fields) {
  std::vector<float> lat;
  for (const zv::qdxw::Field& f : fields)
    if (f.name == "ALAT") lat = f.values;
  constexpr double RAD = 0.017453292519943295, QUARTER = 0.7853981633974483;
  const double p0 = 25.0 * RAD, cone = std::sin(p0);
  std::vector<float> dmap(lat.size()), ffff(lat.size()), u(lat.size()), v(lat.size());
  for (std::size_t k = 0; k < lat.size(); ++k) {
    const double phi = lat[k] * RAD;
    const double m = std::cos(p0) / std::cos(phi) *
                     std::pow(std::tan(QUARTER + 0.5 * p0) / std::tan(QUARTER + 0.5 * phi), cone);
    dmap[k] = static_cast<float>(s.mesh_km * 1000.0 / m);
    ffff[k] = static_cast<float>(2.0 * zv::kEarthRotation * std::sin(phi));
    const double x = zv::qdxatmos::fx(s, static_cast<int>(k % NX)), y = zv::qdxatmos::fy(s, static_cast<int>(k / NX));
    const double ps = zv::qdxatmos::surface_pressure(x, y);
    u[k] = static_cast<float>(zv::qdxatmos::value("UGRD", x, y, ps, 0));
    v[k] = static_cast<float>(zv::qdxatmos::value("VGRD", x, y, ps, 0));
  }
  fields.push_back({"DMAP", " SFC", 0, dmap});
  fields.push_back({"FFFF", " SFC", 0, ffff});
  fields.push_back({"UGRD", " SFC", 0, u});
  fields.push_back({"VGRD", " SFC", 0, v});
}

struct AtmosFolder {
  std::string dir;
  bool ok = false;
  AtmosFolder() {
    dir = (std::filesystem::temp_directory_path() / "zv-bench-qvector").string();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir + "/GRIB");
    zv::set_program_folder(dir);
    zv::runlog_open(dir + "/ZORVANTIX.LOG");
    if (std::FILE* f = std::fopen((dir + "/GRIB/GRID.DAT").c_str(), "w")) {
      std::fputs("211 A\n", f);
      std::fclose(f);
    }
    zv::qdxatmos::Setup s;
    s.proj = zv::qdxatmos::Projection::Lambert;
    s.nx = NX;
    s.ny = NY;
    s.mesh_km = 12.191;
    s.levels.clear();
    for (int p = 1000; p >= 25; p -= 25) s.levels.push_back(p);
    s.hours = {0};
    s.names = {"TEMP", "HGHT", "UGRD", "VGRD"};
    zv::qdxw::FileLayout layout;
    std::vector<zv::qdxw::Field> fields;
    zv::qdxatmos::make(s, dir, "26121200.ATM", layout, fields);
    add_fields(s, fields);
    if (!zv::qdxw::write(layout, fields).empty()) return;
    zv::data_reset_run();
    zv::CFILESTRING = "OPEN 26121200.ATM";
    int nx = 0, ny = 0, st = 0;
    zv::GRDOPN(true, nx, ny, nullptr, st);
    zv::diagnostics_install_hooks();
    ok = st == 0 && nx == NX && ny == NY;
  }
  ~AtmosFolder() {
    if (std::getenv("ZV_BENCH_KEEP")) return;
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

AtmosFolder& atmosphere() {
  static AtmosFolder a;
  return a;
}

void select(const char* level) {
  zv::GRIDHDR.LEVEL = zv::Name4(level);
  zv::GRIDHDR.FHR = 0;
  zv::GRIDHDR.LYROPT = zv::GRIDHDR.TIMOPT = 0;
}

void BM_QVCT_700(benchmark::State& state) {
  if (!atmosphere().ok) {
    state.SkipWithError("analytic atmosphere did not open");
    return;
  }
  std::vector<float> planes(2 * N);
  for (auto _ : state) {
    select(" 700");
    int depth = 1;
    if (zv::QFVECTOR(planes.data(), zv::current_grid_nav(), NX, NY, 2, depth) != 0) {
      state.SkipWithError("QVCT failed");
      return;
    }
    benchmark::DoNotOptimize(planes.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(N));
}

void mean_wind(benchmark::State& state, const char* word, const char* layer) {
  if (!atmosphere().ok) {
    state.SkipWithError("analytic atmosphere did not open");
    return;
  }
  std::vector<float> planes(2 * N);
  for (auto _ : state) {
    select(" 500");
    int depth = 1;
    if (zv::CALCMNWND(planes, depth, NX, NY, word, layer) != 0) {
      state.SkipWithError("MWND failed");
      return;
    }
    benchmark::DoNotOptimize(planes.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(N));
}

void BM_MWNDP_850_300(benchmark::State& state) { mean_wind(state, "MWNDP", "850-300"); }
void BM_MWNDH_0_6(benchmark::State& state) { mean_wind(state, "MWNDH", "0-6"); }

BENCHMARK(BM_QVCT_700)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MWNDP_850_300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MWNDH_0_6)->Unit(benchmark::kMillisecond);

}  // namespace
