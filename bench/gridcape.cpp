// Stability parameters on grids: the per-column analysis of CALCCAPE on
// 200 x 200 synthetic columns of 40 levels (perturbed Weisman-Klemp
// soundings), CPOS with the surface parcel, the most-unstable parcel, STP,
// EILBH and INVLSI; the column collection through the field fetch on a
// written file, with its peak memory; and the point loops of the classic
// indices on 1440 x 721 points against a copy of their inputs.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "common/cmdstate.h"
#include "common/datafile.h"
#include "common/gridhdr.h"
#include "common/paths.h"
#include "common/prclset.h"
#include "common/runlog.h"
#include "data/dircache.h"
#include "data/grdopn.h"
#include "diagnostics/gridcape.h"
#include "diagnostics/install.h"
#include "diagnostics/stability.h"
#include "tools/qdxconvect.h"
#include "tools/qdxwriter.h"

namespace {

using zv::ColumnStore;

constexpr int LEVELS = 40;

// Pressure of level k: 1000 hPa down to 25 hPa every 25 hPa.
float level_pressure(int k) { return 1000.0f - 25.0f * static_cast<float>(k); }

// The profiles of 21 warm-sector weights between cool dry air and the
// Weisman-Klemp sounding.
const std::vector<zv::qdxconvect::Profile>& profiles() {
  static const std::vector<zv::qdxconvect::Profile> p = [] {
    std::vector<zv::qdxconvect::Profile> v;
    for (int c = 0; c < zv::qdxconvect::CLASSES; ++c)
      v.push_back(zv::qdxconvect::profile(static_cast<double>(c) / (zv::qdxconvect::CLASSES - 1)));
    return v;
  }();
  return p;
}

// nx by ny columns: a warm sector covering most of the grid, every column's
// temperature perturbed by up to 0.5 K and its moisture by up to 1 K.
ColumnStore columns(int nx, int ny) {
  ColumnStore s;
  s.nx = nx;
  s.ny = ny;
  s.nlev = LEVELS;
  const std::size_t n = s.points();
  s.values.assign(n * LEVELS * ColumnStore::NSLOT, 0.0f);
  s.zsfc.assign(n, 0.0f);
  s.origin.assign(LEVELS, 1.0f);
  for (int k = 0; k < LEVELS; ++k) {
    char b[8];
    std::snprintf(b, sizeof b, "%4d", static_cast<int>(level_pressure(k)));
    s.codes.emplace_back(b);
  }
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> dt(-0.5f, 0.5f), dd(-1.0f, 0.0f);
  const auto& prof = profiles();
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      const std::size_t q = static_cast<std::size_t>(j) * static_cast<std::size_t>(nx) + static_cast<std::size_t>(i);
      const double x = static_cast<double>(i) / nx, y = static_cast<double>(j) / ny;
      const double w = 0.6 + 0.4 * std::sin(3.14159 * x) * std::sin(3.14159 * y);
      const auto& pr = prof[static_cast<std::size_t>(std::lround(w * (zv::qdxconvect::CLASSES - 1)))];
      const float pt = dt(rng), pd = dd(rng);
      for (int k = 0; k < LEVELS; ++k) {
        double z = 0, t = 0, td = 0;
        pr.at_pressure(level_pressure(k), z, t, td);
        double u = 0, v = 0;
        zv::qdxconvect::wind(z, w, u, v);
        s.plane(k, ColumnStore::P)[q] = level_pressure(k);
        s.plane(k, ColumnStore::Z)[q] = static_cast<float>(z);
        s.plane(k, ColumnStore::T)[q] = static_cast<float>(t - 273.15) + pt;
        s.plane(k, ColumnStore::TD)[q] = static_cast<float>(std::min(td - 273.15 + pd, t - 273.15 + pt));
        s.plane(k, ColumnStore::U)[q] = static_cast<float>(u);
        s.plane(k, ColumnStore::V)[q] = static_cast<float>(v);
      }
    }
  return s;
}

void run(benchmark::State& state, int code, int option) {
  const int side = static_cast<int>(state.range(0));
  static ColumnStore s;
  if (s.nx != side) s = columns(side, side);
  std::vector<float> g(s.points());
  const int keep = zv::OPTION;
  zv::OPTION = option;
  zv::SFCHFLG = 1;
  for (auto _ : state) {
    zv::CALCCAPE(g.data(), s, static_cast<std::int16_t>(code));
    benchmark::DoNotOptimize(g.data());
  }
  zv::OPTION = keep;
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(s.points()));
  state.counters["centre"] = g[s.points() / 2 + static_cast<std::size_t>(side / 2)];
}

void BM_GridCape_Cpos_Surface(benchmark::State& s) { run(s, 1, 1); }
void BM_GridCape_Cpos_MostUnstable(benchmark::State& s) { run(s, 1, 0); }
void BM_GridCape_Stp(benchmark::State& s) { run(s, 110, 1); }
void BM_GridCape_Eilbh(benchmark::State& s) { run(s, 119, 1); }
void BM_GridCape_Invlsi(benchmark::State& s) { run(s, 208, 1); }
BENCHMARK(BM_GridCape_Cpos_Surface)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GridCape_Cpos_MostUnstable)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GridCape_Stp)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GridCape_Eilbh)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GridCape_Invlsi)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

// --- The collection through the fetch ------------------------------------------

// A program folder in the temporary folder with a latitude-longitude file
// of nx by ny points and 40 pressure levels (TEMP, DWPT, HGHT, UGRD, VGRD),
// opened; removed at the end.
struct Folder {
  std::filesystem::path dir;
  Folder(int nx, int ny) {
    dir = std::filesystem::temp_directory_path() / ("zv-gridcape-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "MODEL");
    std::filesystem::create_directories(dir / "GRIB");
    {
      std::FILE* g = std::fopen((dir / "GRIB/GRID.DAT").string().c_str(), "w");
      if (g != nullptr) {
        std::fputs("211 A\n", g);
        std::fclose(g);
      }
    }
    zv::qdxw::FileLayout l;
    l.model = "BNCA";
    l.ixe = nx;
    l.jye = ny;
    l.gds = zv::qdxw::gds_latlon(nx, ny, 20000, 240000, 250, 3);
    l.data_path = (dir / "MODEL/26121200.BNC").string();
    l.inv_dir = (dir / "MODEL/MODEL/2026-12-12-00").string();
    l.inv_name = "BNC.INV";
    l.grid_prefix = "BNC";
    std::vector<zv::qdxw::Field> f;
    const std::size_t n = static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
    f.push_back({"ALAT", " SFC", 0, std::vector<float>(n, 40.0f)});
    f.push_back({"ALON", " SFC", 0, std::vector<float>(n, -100.0f)});
    f.push_back({"HGHT", " SFC", 0, std::vector<float>(n, 0.0f)});
    const auto& pr = profiles().back();
    for (int k = 0; k < LEVELS; ++k) {
      double z = 0, t = 0, td = 0;
      pr.at_pressure(level_pressure(k), z, t, td);
      char b[8];
      std::snprintf(b, sizeof b, "%4d", static_cast<int>(level_pressure(k)));
      f.push_back({"HGHT", b, 0, std::vector<float>(n, static_cast<float>(z))});
      f.push_back({"TEMP", b, 0, std::vector<float>(n, static_cast<float>(t))});
      f.push_back({"DWPT", b, 0, std::vector<float>(n, static_cast<float>(td))});
      f.push_back({"UGRD", b, 0, std::vector<float>(n, 5.0f)});
      f.push_back({"VGRD", b, 0, std::vector<float>(n, 5.0f)});
    }
    why = zv::qdxw::write(l, f);
    zv::set_program_folder(dir.string());
    zv::runlog_open((dir / "ZORVANTIX.LOG").string());
    zv::data_reset_run();
    zv::DATDIR = "MODEL\\";
    zv::CFILESTRING = "OPEN 26121200.BNC";
    int x = 0, y = 0, st = 0;
    zv::GRDOPN(true, x, y, nullptr, st);
    ok = why.empty() && st == 0;
    if (why.empty() && st != 0) why = "status " + std::to_string(st);
    zv::diagnostics_install_hooks();
  }
  bool ok = false;
  std::string why;
  ~Folder() {
    zv::runlog_close();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

long peak_rss_mb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss / 1024;
}

void BM_GridCape_Collection(benchmark::State& state) {
  const int nx = static_cast<int>(state.range(0)), ny = static_cast<int>(state.range(1));
  Folder f(nx, ny);
  if (!f.ok) {
    state.SkipWithError(("the file did not open: " + f.why).c_str());
    return;
  }
  ColumnStore s;
  int st = 0;
  for (auto _ : state) {
    st = zv::GETPARCEL(s, nx, ny, 0);
    benchmark::DoNotOptimize(s.values.data());
  }
  state.counters["status"] = st;
  state.counters["levels"] = s.nlev;
  state.counters["store_MB"] = static_cast<double>(s.values.size()) * 4.0 / 1.0e6;
  state.counters["peak_rss_MB"] = static_cast<double>(peak_rss_mb());
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * nx * ny);
}
BENCHMARK(BM_GridCape_Collection)->Args({200, 200})->Args({614, 428})->Unit(benchmark::kMillisecond)->UseRealTime();

// --- Classic indices: the point loops --------------------------------------------

struct Planes {
  std::vector<float> t850, td850, t700, td700, t500, out;
  Planes() {
    const std::size_t n = 1440u * 721u;
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> d(-3.0f, 3.0f);
    for (std::size_t k = 0; k < n; ++k) {
      t850.push_back(15.0f + d(rng));
      td850.push_back(10.0f + d(rng));
      t700.push_back(5.0f + d(rng));
      td700.push_back(-2.0f + d(rng));
      t500.push_back(-12.0f + d(rng));
    }
    out.resize(n);
  }
};
const Planes& planes() {
  static const Planes p;
  return p;
}

void BM_Classic_Copy(benchmark::State& state) {
  const Planes& p = planes();
  std::vector<float> o(p.out.size() * 5);
  for (auto _ : state) {
    std::memcpy(o.data(), p.t850.data(), p.out.size() * 4);
    std::memcpy(o.data() + p.out.size(), p.td850.data(), p.out.size() * 4);
    std::memcpy(o.data() + 2 * p.out.size(), p.t700.data(), p.out.size() * 4);
    std::memcpy(o.data() + 3 * p.out.size(), p.td700.data(), p.out.size() * 4);
    std::memcpy(o.data() + 4 * p.out.size(), p.t500.data(), p.out.size() * 4);
    benchmark::DoNotOptimize(o.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(p.out.size()));
}

template <typename F>
void loop(benchmark::State& state, F f) {
  const Planes& p = planes();
  std::vector<float> o(p.out.size());
  for (auto _ : state) {
    for (std::size_t k = 0; k < o.size(); ++k) o[k] = f(p, k);
    benchmark::DoNotOptimize(o.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(o.size()));
}

void BM_Classic_Kinx(benchmark::State& s) {
  loop(s, [](const Planes& p, std::size_t k) {
    return zv::k_index(p.t850[k], p.td850[k], p.t700[k], p.td700[k], p.t500[k]);
  });
}
void BM_Classic_Totl(benchmark::State& s) {
  loop(s, [](const Planes& p, std::size_t k) { return zv::total_totals(p.t850[k], p.td850[k], p.t500[k]); });
}
void BM_Classic_Show(benchmark::State& s) {
  loop(s, [](const Planes& p, std::size_t k) { return zv::showalter_index(p.t850[k], p.td850[k], p.t500[k]); });
}
void BM_Classic_Lift(benchmark::State& s) {
  loop(s, [](const Planes& p, std::size_t k) {
    return zv::lifted_index(850.0f, p.t850[k], p.td850[k], 500.0f, p.t500[k]);
  });
}
BENCHMARK(BM_Classic_Copy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Classic_Kinx)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Classic_Totl)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Classic_Show)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Classic_Lift)->Unit(benchmark::kMillisecond);

}  // namespace
