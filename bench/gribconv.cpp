// The GRIB converter NGRB2QDX32 on a global 0.25-degree file (1440 x 721
// points, 300 messages: HGHT, TEMP, RELH, UGRD, VGRD and VVEL at 50 isobaric
// levels, complex packing with spatial differencing) against eccodes
// decoding the same messages, side by side:
//   BM_NGRB2QDX32         the converter program (a child process, in a
//                         program folder of its own): read, decode, write
//                         the QDX data file, inventory and grid files;
//   BM_EccodesGribGet     the eccodes tool `grib_get -p average` on the
//                         file (decodes every message's values);
//   BM_EccodesLibrary     eccodes' library decoding every message in this
//                         process (codes_get_double_array).
// Wall time per file and messages per second; the converter's processor
// time per file (`child_user_s`, `child_sys_s`: most of its wall time is the
// writing of 1.2 GB of grid records) and its peak resident memory
// (`child_maxrss_MB`), which shows that it holds a few messages, not the
// file (about 90 MB).
//
// The file is made from the GDAS message of the shared samples
// (gdas.t12z.pgrb2.0p25.f000.12.xz, ZV_EXTDATA or ../shared/extdata): its
// product section is rewritten for each parameter and level, the packed
// data kept.  Without the sample the benchmarks report an error.
#include <benchmark/benchmark.h>
#include <eccodes.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/source_dir.h"
#include "kit/bigendian.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int LEVELS = 50;
struct Param {
  int category, number;
};
constexpr Param PARAMS[] = {{3, 5}, {0, 0}, {1, 1}, {2, 2}, {2, 3}, {2, 8}};

struct Setup {
  std::string folder;  // program folder of the converter
  std::string file;    // the GRIB2 file (in its GRIB folder)
  std::string converter;
  int messages = 0;
  std::string error;
};

// Runs argv with the working folder cwd, its output thrown away (or written
// to the file out); the exit status, or -1.
int run(const std::vector<std::string>& argv, const std::string& cwd, const std::string& out = "/dev/null") {
  std::vector<char*> av;
  for (const auto& a : argv) av.push_back(const_cast<char*>(a.c_str()));
  av.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, av[0], &fa, nullptr, av.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return -1;
  int st = 0;
  if (waitpid(pid, &st, 0) < 0) return -1;
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

const Setup& setup() {
  static const Setup s = [] {
    Setup s;
    s.folder = "/tmp/zv_bench_gribconv_" + std::to_string(getpid());
    fs::create_directories(s.folder + "/GRIB");
    fs::create_directories(s.folder + "/MODEL");
    s.converter = (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "tools" / "NGRB2QDX32").string();
    if (!fs::exists(s.converter)) {
      s.error = s.converter + " not built";
      return s;
    }
    const char* env = std::getenv("ZV_EXTDATA");
    const std::string src =
        std::string(env ? env : zv_bench_source_dir() + "/../shared/extdata") + "/grib2/gdas.t12z.pgrb2.0p25.f000.12.xz";
    const std::string plain = s.folder + "/gdas.grib2";
    if (!fs::exists(src) || run({"xz", "-dc", src}, s.folder, plain) != 0) {
      s.error = "sample " + src + " not found or not decompressed";
      return s;
    }
    std::ifstream in(plain, std::ios::binary);
    std::vector<unsigned char> msg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (msg.size() < 16 || std::memcmp(msg.data(), "GRIB", 4) != 0) {
      s.error = "sample is not a GRIB message";
      return s;
    }
    // section 4's place
    std::size_t p = 16, s4 = 0;
    while (p + 5 <= msg.size() && std::memcmp(&msg[p], "7777", 4) != 0) {
      if (msg[p + 4] == 4) s4 = p;
      const std::uint32_t len = kit::be::get_u32(&msg[p]);
      if (len < 5) break;
      p += len;
    }
    if (s4 == 0 || kit::be::get_u32(&msg[s4]) < 34) {
      s.error = "sample has no product section";
      return s;
    }
    s.file = s.folder + "/GRIB/GLOBAL.GRB2";
    std::ofstream out(s.file, std::ios::binary | std::ios::trunc);
    for (const Param& prm : PARAMS)
      for (int k = 0; k < LEVELS; ++k) {
        const std::uint32_t pa = static_cast<std::uint32_t>((1000 - 20 * k) * 100);
        unsigned char* o = &msg[s4];  // octets numbered from 1: o[n - 1]
        o[9] = static_cast<unsigned char>(prm.category);
        o[10] = static_cast<unsigned char>(prm.number);
        o[22] = 100;  // isobaric surface, Pa
        o[23] = 0;
        o[24] = static_cast<unsigned char>(pa >> 24);
        o[25] = static_cast<unsigned char>(pa >> 16);
        o[26] = static_cast<unsigned char>(pa >> 8);
        o[27] = static_cast<unsigned char>(pa);
        out.write(reinterpret_cast<const char*>(msg.data()), static_cast<std::streamsize>(msg.size()));
        ++s.messages;
      }
    if (!out) s.error = "cannot write " + s.file;
    return s;
  }();
  return s;
}

void BM_NGRB2QDX32(benchmark::State& state) {
  const Setup& s = setup();
  if (!s.error.empty()) {
    state.SkipWithError(s.error.c_str());
    return;
  }
  for (auto _ : state) {
    if (run({s.converter}, s.folder) != 0) {
      state.SkipWithError("NGRB2QDX32 failed (see NGRB2QDX32.LOG in the bench folder)");
      return;
    }
  }
  rusage ru{};
  getrusage(RUSAGE_CHILDREN, &ru);
  const double n = static_cast<double>(state.iterations());
  state.counters["child_maxrss_MB"] = static_cast<double>(ru.ru_maxrss) / 1024.0;
  state.counters["child_user_s"] = (static_cast<double>(ru.ru_utime.tv_sec) + ru.ru_utime.tv_usec * 1e-6) / n;
  state.counters["child_sys_s"] = (static_cast<double>(ru.ru_stime.tv_sec) + ru.ru_stime.tv_usec * 1e-6) / n;
  state.counters["file_MB"] = static_cast<double>(fs::file_size(s.file)) / 1048576.0;
  state.SetItemsProcessed(state.iterations() * s.messages);
}
BENCHMARK(BM_NGRB2QDX32)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_EccodesGribGet(benchmark::State& state) {
  const Setup& s = setup();
  if (!s.error.empty()) {
    state.SkipWithError(s.error.c_str());
    return;
  }
  for (auto _ : state)
    if (run({"grib_get", "-p", "average", s.file}, s.folder) != 0) {
      state.SkipWithError("grib_get failed or is not installed");
      return;
    }
  state.SetItemsProcessed(state.iterations() * s.messages);
}
BENCHMARK(BM_EccodesGribGet)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_EccodesLibrary(benchmark::State& state) {
  const Setup& s = setup();
  if (!s.error.empty()) {
    state.SkipWithError(s.error.c_str());
    return;
  }
  std::vector<double> values;
  for (auto _ : state) {
    std::FILE* f = std::fopen(s.file.c_str(), "rb");
    if (!f) {
      state.SkipWithError("cannot open the file");
      return;
    }
    int err = 0, n = 0;
    while (codes_handle* h = codes_handle_new_from_file(nullptr, f, PRODUCT_GRIB, &err)) {
      std::size_t size = 0;
      codes_get_size(h, "values", &size);
      values.resize(size);
      codes_get_double_array(h, "values", values.data(), &size);
      benchmark::DoNotOptimize(values.data());
      codes_handle_delete(h);
      ++n;
    }
    std::fclose(f);
    if (n != s.messages) {
      state.SkipWithError("eccodes read fewer messages");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * s.messages);
}
BENCHMARK(BM_EccodesLibrary)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The bench folder goes when the program ends.
struct Cleanup {
  ~Cleanup() {
    std::error_code ec;
    fs::remove_all("/tmp/zv_bench_gribconv_" + std::to_string(getpid()), ec);
  }
} cleanup;

}  // namespace
