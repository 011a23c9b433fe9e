// Fields on potential-vorticity surfaces: "PRES" on the 2-PVU surface (the
// dynamic tropopause) through the field fetch, on a 185 x 129 latitude-
// longitude file of 19 pressure levels (1000 to 100 hPa every 50 hPa) of the
// stratified atmosphere at rest of tools/qdxpvatmos.h (the grid table
// copied from the source tree's program folder): 19 levels of five
// fields read, the potential vorticity of every level and the surface search.
#include <benchmark/benchmark.h>

#include "bench/source_dir.h"
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/datafile.h"
#include "common/gridhdr.h"
#include "common/paths.h"
#include "common/runlog.h"
#include "data/dircache.h"
#include "data/getlvl.h"
#include "data/grdopn.h"
#include "diagnostics/install.h"
#include "tools/qdxpvatmos.h"

namespace {

struct Folder {
  std::filesystem::path dir;
  bool ok = false;
  zv::qdxatmos::Setup setup;
  Folder(int nx, int ny) {
    dir = std::filesystem::temp_directory_path() / ("zv-pvsurface-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "MODEL");
    std::filesystem::create_directories(dir / "GRIB");
    std::error_code ec;
    std::filesystem::copy_file(std::filesystem::path(zv_bench_source_dir()) / "program/GRIB/GRID.DAT", dir / "GRIB/GRID.DAT",
                               std::filesystem::copy_options::overwrite_existing, ec);
    setup.nx = nx;
    setup.ny = ny;
    setup.levels.clear();
    for (int p = 1000; p >= 100; p -= 50) setup.levels.push_back(p);
    zv::qdxw::FileLayout l;
    std::vector<zv::qdxw::Field> f;
    zv::qdxpvatmos::make(setup, (dir / "MODEL").string(), "26121200.ATM", l, f);
    zv::qdxw::write(l, f);
    zv::set_program_folder(dir.string());
    zv::runlog_open((dir / "ZORVANTIX.LOG").string());
    zv::data_reset_run();
    zv::DATDIR = "MODEL\\";
    zv::CFILESTRING = "OPEN 26121200.ATM";
    int x = 0, y = 0, st = 0;
    zv::GRDOPN(true, x, y, nullptr, st);
    ok = st == 0;
    zv::diagnostics_install_hooks();
  }
  ~Folder() {
    zv::runlog_close();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

void BM_PvSurface_Tropopause(benchmark::State& state) {
  const int nx = static_cast<int>(state.range(0)), ny = static_cast<int>(state.range(1));
  Folder f(nx, ny);
  if (!f.ok) {
    state.SkipWithError("the file did not open");
    return;
  }
  std::vector<float> out(static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny) * 4);
  int st = 0;
  for (auto _ : state) {
    zv::GRIDHDR.LEVEL = zv::Name4("PV20");
    zv::GRIDHDR.FHR = 0;
    zv::Chars<10> name("PRES");
    int x = nx, y = ny;
    st = 0;
    zv::GRDGET(name, out.data(), x, y, st);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["status"] = st;
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * nx * ny);
}
BENCHMARK(BM_PvSurface_Tropopause)->Args({185, 129})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
