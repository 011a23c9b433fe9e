// GEMPAK grid files in the program: the open and inventory of a writer-made
// file of 50,000 grids (listing, directory-cache slot, lists and tables), and
// the fetch of one 1440 x 721 grid beside the fetch of the same grid from a
// QDX file.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/datafile.h"
#include "common/filinf.h"
#include "common/hooks_data.h"
#include "common/paths.h"
#include "common/runlog.h"
#include "data/dircache.h"
#include "data/getit.h"
#include "data/grdopn.h"
#include "data/qdxwriter.h"
#include "gempak/gdinfo.h"
#include "gempak/gemwriter.h"
#include "gempak/tiutil.h"

namespace {

namespace gw = zv::gemw;
namespace fs = std::filesystem;

// The forecast hour goes into a text time, which TG_CTOI parses and TG_ITOF packs into the two
// words a grid header holds: hour 3 becomes "260312/0000F003".
std::array<std::int32_t, 2> time_words(int hour) {
  char t[32];
  std::snprintf(t, sizeof t, "260312/0000F%03d", hour);
  zv::GridTime3 g{};
  int ier = 0;
  zv::TG_CTOI(t, g, ier);
  std::array<int, 2> w{};
  zv::TG_ITOF(g, w, ier);
  return {w[0], w[1]};
}

// Rows run from -90 to 90 whatever ny is, but the last longitude follows nx at 0.25 degree a
// column: nx = 1440 gives 359.75, nx = 5 gives 359.75 * 4 / 1439 = 1.0.
std::vector<float> navb_ced(int nx, int ny) {
  std::vector<float> n(256, 0.0f);
  n[0] = 1.0f;
  n[4] = static_cast<float>(nx);
  n[5] = static_cast<float>(ny);
  n[6] = -90.0f;
  n[7] = 0.0f;
  n[8] = 90.0f;
  n[9] = 359.75f * static_cast<float>(nx - 1) / 1439.0f;
  return n;
}

// Owns a program folder on disk for as long as it lives. The benchmarks keep theirs static, so
// several exist at once while the program folder is one global setting; the last one built or
// opened holds it.
struct Folder {
  std::string dir;
  explicit Folder(const char* name) {
    dir = (fs::temp_directory_path() / name).string();
    // The folder name is fixed, so files left by an earlier run could still be here.
    fs::remove_all(dir);
    fs::create_directories(dir + "/MODEL");
    fs::create_directories(dir + "/GRIB");
    zv::set_program_folder(dir);
    if (std::FILE* f = std::fopen((dir + "/GRIB/GRID.DAT").c_str(), "w")) {
      std::fputs("211 A\n", f);
      std::fclose(f);
    }
    zv::g_data_hooks.reset();
    zv::gempak_install_hooks();
    zv::runlog_open(dir + "/ZORVANTIX.LOG");
  }
  // The log lies inside the folder, so it is closed before the folder goes. ZV_BENCH_KEEP set to
  // anything, even empty, keeps the files; the error_code form keeps the removal from throwing.
  ~Folder() {
    zv::runlog_close();
    std::error_code ec;
    if (!std::getenv("ZV_BENCH_KEEP")) fs::remove_all(dir, ec);
  }
  // Clears the run's state before GRDOPN so that every call does a full open; returns its status,
  // where the callers take 0 as success.
  int open(const std::string& name) {
    zv::set_program_folder(dir);
    zv::data_reset_run();
    zv::FILINF = {};  // a new run: no file open yet
    zv::DATDIR = "MODEL\\";
    zv::CFILESTRING = "OPEN " + name;
    int nx = 0, ny = 0, st = 0;
    zv::GRDOPN(true, nx, ny, nullptr, st);
    return st;
  }
};

// 50 parameters x 20 pressure levels x 50 hours of 5 x 5 points.
void BM_GempakOpen50000Grids(benchmark::State& state) {
  // The library may call this function several times while it settles the iteration count; the
  // statics let the file be written once and reused.
  static Folder f("zv-bench-gem50k");
  static bool written = false;
  if (!written) {
    std::vector<gw::Grid> grids;
    const std::vector<float> v(25, 280.0f);
    // Packed once and copied into every grid, so the grids differ only in time, level and name.
    const auto data = gw::pack_none(v);
    for (int h = 0; h < 50; ++h)
      for (int l = 0; l < 20; ++l)
        for (int p = 0; p < 50; ++p) {
          gw::Grid g;
          g.time1 = time_words(h * 3);
          g.time2 = {0, 0};
          // Levels fall from 1000 to 145 (l = 19), so no two repeat within one time and parameter.
          g.lev1 = 1000 - 45 * l;
          g.vcord = gw::I(1);
          char nm[16];
          std::snprintf(nm, sizeof nm, "P%03d", p);
          g.parm = nm;
          g.nx = g.ny = 5;
          g.data = data;
          grids.push_back(g);
        }
    written = gw::write_file(f.dir + "/MODEL/2026031200_BIG.grd", gw::build(gw::grid_file(grids, navb_ced(5, 5), {})));
  }
  for (auto _ : state) {
    if (f.open("2026031200_BIG.grd") != 0) {
      state.SkipWithError("the file did not open");
      return;
    }
  }
  state.counters["grids/s"] = benchmark::Counter(50000.0 * static_cast<double>(state.iterations()),
                                                 benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GempakOpen50000Grids)->Unit(benchmark::kMillisecond);

constexpr int NX = 1440, NY = 721;

// Row by row with i running fastest; values rise from 250 at the first point to about 300.39 at
// the last.
std::vector<float> big_field() {
  std::vector<float> v(static_cast<std::size_t>(NX) * NY);
  for (int j = 0; j < NY; ++j)
    for (int i = 0; i < NX; ++i) v[static_cast<std::size_t>(j) * NX + i] = 250.0f + 0.01f * i + 0.05f * j;
  return v;
}

// Shared by both formats, so the timed work differs only in the file that is open. The caller must
// have its file open already.
void fetch_loop(benchmark::State& state, bool ok) {
  if (!ok) {
    state.SkipWithError("the file did not open");
    return;
  }
  int nx = 0, ny = 0;
  // The buffer is sized from the window of the open file, so this must follow the open.
  zv::getit_window(nx, ny);
  std::vector<float> grid(static_cast<std::size_t>(nx) * ny);
  for (auto _ : state) {
    int st = 0;
    zv::GETIT(zv::Chars<8>("TEMP"), grid.data(), zv::Name4(" 500"), 0, st);
    if (st != 0) {
      state.SkipWithError("fetch failed");
      return;
    }
    benchmark::DoNotOptimize(grid.data());
  }
  // Counts the unpacked floats, 1440 * 721 * 4 = 4,152,960 bytes a fetch, not the bytes stored,
  // which makes the two formats' rates comparable.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * NX * NY * 4);
}

void BM_FetchGempak1440x721(benchmark::State& state) {
  static Folder f("zv-bench-gemfetch");
  zv::set_program_folder(f.dir);
  // -99 means not tried yet. Any other status is kept for later calls, so a failed open is
  // reported again, not retried.
  static int st = -99;
  if (st == -99) {
    gw::Grid g;
    g.time1 = time_words(0);
    g.time2 = {0, 0};
    g.lev1 = 500;
    g.vcord = gw::I(1);
    // Stored as TMPK while fetch_loop asks for TEMP, so the fetch depends on the reader matching
    // the two names.
    g.parm = "TMPK";
    g.nx = NX;
    g.ny = NY;
    g.data = gw::pack_grib(big_field(), 16, 240.0f, 0.01f, false);
    gw::write_file(f.dir + "/MODEL/2026031200_GLB.grd", gw::build(gw::grid_file({g}, navb_ced(NX, NY), {})));
    st = f.open("2026031200_GLB.grd");
  }
  fetch_loop(state, st == 0);
}
BENCHMARK(BM_FetchGempak1440x721)->Unit(benchmark::kMillisecond);

void BM_FetchQdx1440x721(benchmark::State& state) {
  static Folder f("zv-bench-qdxfetch");
  // The folder of this file is the program folder while it is read.
  zv::set_program_folder(f.dir);
  static int st = -99;
  if (st == -99) {
    zv::qdxw::FileLayout layout;
    layout.model = "GLBA";
    layout.ixe = NX;
    layout.jye = NY;
    layout.yr = 2026;
    layout.mo = 3;
    layout.da = 12;
    layout.hr = 0;
    // Thousandths of a degree: -90000 and 250 agree with the -90.0 start and 0.25 step of the
    // latitude and longitude fields below.
    layout.gds = zv::qdxw::gds_latlon(NX, NY, -90000, 0, 250, 3);
    layout.data_path = f.dir + "/MODEL/26031200.GLB";
    layout.inv_dir = f.dir + "/MODEL/MODEL/2026-03-12-00";
    layout.inv_name = "GLB.INV";
    layout.grid_prefix = "GLB";
    std::vector<zv::qdxw::Field> fields;
    std::vector<float> lat(static_cast<std::size_t>(NX) * NY), lon(lat.size());
    for (int j = 0; j < NY; ++j)
      for (int i = 0; i < NX; ++i) {
        lat[static_cast<std::size_t>(j) * NX + i] = -90.0f + 0.25f * j;
        lon[static_cast<std::size_t>(j) * NX + i] = 0.25f * i;
      }
    fields.push_back({"ALAT", " SFC", 0, lat});
    fields.push_back({"ALON", " SFC", 0, lon});
    // The same values as in the GEMPAK file, under the name and level that fetch_loop requests.
    fields.push_back({"TEMP", " 500", 0, big_field()});
    zv::qdxw::write(layout, fields);
    st = f.open("26031200.GLB");
  }
  fetch_loop(state, st == 0);
}
BENCHMARK(BM_FetchQdx1440x721)->Unit(benchmark::kMillisecond);

}  // namespace
