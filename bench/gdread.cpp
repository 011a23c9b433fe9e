// GEMPAK grid reads: every grid of a writer-made 1440 x 721 grid file of 20
// grids per packing read through GD_RDAT (find by identity, read the record
// in one piece, unpack), and the unpackers alone on words in memory.  The
// files are written once into a temporary folder and removed at exit.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "gempak/gdfile.h"
#include "gempak/gdread.h"
#include "gempak/gemwriter.h"
#include "gempak/tiutil.h"

namespace {

namespace gw = zv::gemw;

// Times grid reading at two depths: BM_GdRdat looks grids up in an opened file, while BM_Unpack
// hands packed words straight to an unpacker. Both take their data from field() and pack(), so a
// packing number means the same in each. files() writes the file of a packing when first asked and
// returns the same entry afterwards. The times, level and parameter it stores must agree with
// those BM_GdRdat asks for, or the search fails.
constexpr int NX = 1440, NY = 721, NGRID = 20;

// g shifts the wave by 0.1 radian, so the grids of a file differ from each other.
std::vector<float> field(int g) {
  std::vector<float> v(static_cast<std::size_t>(NX) * NY);
  for (int j = 0; j < NY; ++j)
    for (int i = 0; i < NX; ++i)
      v[static_cast<std::size_t>(j) * NX + static_cast<std::size_t>(i)] =
          static_cast<float>(250.0 + 30.0 * std::sin(0.01 * i + 0.1 * g) * std::cos(0.02 * j) + 0.001 * i);
  return v;
}

std::vector<gw::Word> pack(int packing, const std::vector<float>& v) {
  switch (packing) {
    case 0: return gw::pack_none(v);
    // With 200 as the base, 65534 steps of 100 / 65534 reach 300, which covers the field's range
    // of about 220 to 281.4.
    case 1: return gw::pack_grib(v, 16, 200.0f, 100.0f / 65534.0f, false);
    case 2: return gw::pack_nmc(v, 250.0f, 0.001f);
    // The row length, the 16 bits and the false flag must be given again, unchanged, to DP_UDIF.
    default: return gw::pack_dif(v, NX, 16, 0.001f, false);
  }
}

struct Bench {
  std::string dir, path;
  int iacss = 0;
};

// The reference stays good when other packings are added later, because std::map does not move its
// entries.
Bench& files(int packing) {
  static const std::string dir = [] {
    const std::string d = "/tmp/zv_bench_gdread_" + std::to_string(getpid());
    std::filesystem::create_directories(d);
    // atexit takes a plain function, so the lambda can capture nothing and builds the path again
    // from the process number.
    std::atexit([] { std::filesystem::remove_all("/tmp/zv_bench_gdread_" + std::to_string(getpid())); });
    return d;
  }();
  static std::map<int, Bench> made;
  auto it = made.find(packing);
  if (it != made.end()) return it->second;
  Bench& b = made[packing];
  b.path = dir + "/p" + std::to_string(packing) + ".grd";
  std::vector<gw::Grid> grids;
  for (int g = 0; g < NGRID; ++g) {
    gw::Grid gr;
    // The hour is stored times 100: g = 5 gives 100500, and BM_GdRdat builds its time texts from
    // the same sum.
    gr.time1 = {304241200, 100000 + 100 * g};  // 240304/1200, forecast hours 0 to 19
    gr.time2 = {0, 0};
    gr.lev1 = 500;
    gr.vcord = gw::I(1);
    gr.parm = "TMPK";
    gr.nx = NX;
    gr.ny = NY;
    gr.data = pack(packing, field(g));
    grids.push_back(std::move(gr));
  }
  std::vector<float> nav(256, 0.0f);
  nav[0] = 1;
  nav[4] = NX;
  nav[5] = NY;
  gw::write_file(b.path, gw::build(gw::grid_file(grids, nav, {})));
  return b;
}

void BM_GdRdat(benchmark::State& state) {
  const int packing = static_cast<int>(state.range(0));
  Bench& b = files(packing);
  int maxgrd = 0, iret = 0;
  std::array<float, zv::GD_MXANL> anl{};
  std::array<float, zv::GD_MXNAV> nav{};
  zv::GD_OPEN(b.path, false, 0, 0, b.iacss, anl, nav, maxgrd, iret);
  if (iret != 0) {
    state.SkipWithError("GD_OPEN failed");
    return;
  }
  std::vector<std::string> times;
  for (int g = 0; g < NGRID; ++g) {
    std::string t;
    int ier = 0;
    // The texts are made ahead of the loop to keep the conversion out of the timing.
    zv::TG_ITOC({240304, 1200, 100000 + 100 * g}, t, ier);
    times.push_back(t);
  }
  std::vector<float> grid;
  std::vector<std::int32_t> hdr;
  int g = 0;
  for (auto _ : state) {
    int igx = 0, igy = 0;
    zv::GD_RDAT(b.iacss, times[static_cast<std::size_t>(g)], "", 500, -1, 1, "TMPK", grid, igx, igy, hdr, iret);
    if (iret != 0) {
      state.SkipWithError("GD_RDAT failed");
      return;
    }
    benchmark::DoNotOptimize(grid.data());
    // Steps through the grids and wraps from 19 to 0, so successive passes ask for different
    // records.
    g = (g + 1) % NGRID;
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(NX) * NY);
}
BENCHMARK(BM_GdRdat)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

// The unpackers alone: 16-bit GRIB-style and difference words in memory.
void BM_Unpack(benchmark::State& state) {
  const bool dif = state.range(0) == 3;
  const auto v = field(0);
  const auto w = pack(dif ? 3 : 1, v);
  // Packed data follow a head of 6 words (GRIB-style) or 8 (differences); only what comes after it
  // goes to the unpacker.
  const std::size_t head = dif ? 8 : 6;
  std::vector<std::uint32_t> words;
  for (std::size_t k = head; k < w.size(); ++k) words.push_back(w[k].bits);
  float r[3];
  // The head's floats are kept as raw bits, so they are copied, not converted. They start at word
  // 4 or 5; for GRIB-style words r[2] picks up the first data word and is not used.
  for (int k = 0; k < 3; ++k) std::memcpy(&r[k], &w[static_cast<std::size_t>(dif ? 5 + k : 4 + k)].bits, 4);
  std::vector<float> grid(v.size());
  const int n = static_cast<int>(v.size());
  for (auto _ : state) {
    int iret = 0;
    // The last two floats change places: word 7 is passed before word 6.
    if (dif) zv::DP_UDIF(words, n, 16, r[0], r[2], r[1], false, NX, grid, iret);
    else zv::DP_UGRB(words, n, 16, r[0], r[1], false, grid, iret);
    benchmark::DoNotOptimize(grid.data());
  }
  // Items are grid points, as in BM_GdRdat, so the two rates show the share of unpacking in a
  // read.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n));
}
BENCHMARK(BM_Unpack)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace
