// GRIB2 decoding: the same message bytes decoded by gb2_ugem (sections cut
// into a grid record's blocks, as a packing-5 record holds them) and by
// eccodes (the reference, linked by this benchmark alone), side by side.
// Samples from the shared sample folder (ZV_EXTDATA, else ../shared/extdata
// beside the source tree); a sample that is missing is skipped.
#include <benchmark/benchmark.h>

#include "bench/source_dir.h"
#include <algorithm>
#include <eccodes.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "common/paths.h"
#include "gempak/gemwriter.h"
#include "gempak/grib2.h"

namespace {

namespace gw = zv::gemw;

struct Sample {
  std::vector<unsigned char> msg;  // the first message
  std::vector<unsigned char> rec;  // its first field as section blocks
  int nx = 0, ny = 0, scan = 0;
  bool ok = false;
};

std::string tmpdir() {
  static const std::string d = [] {
    const std::string p = "/tmp/zv_bench_grib2_" + std::to_string(getpid());
    std::filesystem::create_directories(p);
    zv::set_program_folder(p);  // the debug log goes there
    return p;
  }();
  return d;
}

const Sample& sample(const std::string& name) {
  tmpdir();
  static std::map<std::string, Sample> cache;
  auto it = cache.find(name);
  if (it != cache.end()) return it->second;
  Sample& s = cache[name];
  const char* env = std::getenv("ZV_EXTDATA");
  const std::string dir = std::string(env ? env : zv_bench_source_dir() + "/../shared/extdata") + "/grib2/";
  std::string path = dir + name;
  if (!std::filesystem::exists(path)) return s;
  const std::string ext = std::filesystem::path(path).extension().string();
  if (ext == ".xz" || ext == ".gz") {
    const std::string out = tmpdir() + "/" + std::filesystem::path(path).stem().string();
    const std::string cmd = std::string(ext == ".xz" ? "xz" : "gzip") + " -dc '" + path + "' > '" + out + "'";
    if (std::system(cmd.c_str()) != 0) return s;
    path = out;
  }
  std::ifstream in(path, std::ios::binary);
  const std::vector<unsigned char> all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<gw::Grib2Field> fields;
  gw::cut_grib2(all, fields);
  // The first message (files may carry a bulletin heading before it).
  static const char grib[] = "GRIB";
  const auto at = std::search(all.begin(), all.end(), grib, grib + 4);
  if (fields.empty() || all.end() - at < 16) return s;
  std::uint64_t total = 0;
  for (int k = 8; k < 16; ++k) total = (total << 8) | at[k];
  if (total > static_cast<std::uint64_t>(all.end() - at)) return s;
  s.msg.assign(at, at + static_cast<std::ptrdiff_t>(total));
  const gw::Grib2Field& f = fields[0];
  for (int k = 1; k <= 7; ++k) {
    const auto& sec = f.sec[static_cast<std::size_t>(k)];
    const auto n = static_cast<std::uint32_t>(sec.size());
    for (int j = 3; j >= 0; --j) s.rec.push_back(static_cast<unsigned char>((n >> (8 * j)) & 0xff));
    s.rec.insert(s.rec.end(), sec.begin(), sec.end());
  }
  s.nx = f.nx;
  s.ny = f.ny;
  s.scan = f.scan;
  s.ok = true;
  return s;
}

void ours(benchmark::State& st, const std::string& name) {
  const Sample& s = sample(name);
  if (!s.ok) {
    st.SkipWithError("sample not found");
    return;
  }
  static std::vector<float> grid;  // the caller's grid, kept between runs
  int nval = 0, iret = 0;
  // One decode before timing: the first touch of fresh pages for a large
  // grid is slow on virtual machines and not part of decoding.
  zv::gb2_ugem(s.rec, 0, -9999.0f, s.nx, s.ny, s.scan, nval, grid, iret);
  for (auto _ : st) {
    zv::gb2_ugem(s.rec, 0, -9999.0f, s.nx, s.ny, s.scan, nval, grid, iret);
    benchmark::DoNotOptimize(grid.data());
  }
  if (iret != 0) st.SkipWithError("decode failed");
  st.counters["values/s"] = benchmark::Counter(static_cast<double>(nval), benchmark::Counter::kIsIterationInvariantRate);
}

void eccodes(benchmark::State& st, const std::string& name) {
  const Sample& s = sample(name);
  if (!s.ok) {
    st.SkipWithError("sample not found");
    return;
  }
  static std::vector<double> vals;  // the caller's array, kept between runs
  vals.resize(static_cast<std::size_t>(s.nx) * static_cast<std::size_t>(s.ny) + 16);
  std::size_t n = vals.size();
  // One decode before timing, as for ours.
  if (codes_handle* h = codes_handle_new_from_message(nullptr, s.msg.data(), s.msg.size())) {
    codes_get_double_array(h, "values", vals.data(), &n);
    codes_handle_delete(h);
  }
  for (auto _ : st) {
    codes_handle* h = codes_handle_new_from_message(nullptr, s.msg.data(), s.msg.size());
    if (!h) {
      st.SkipWithError("eccodes cannot read the message");
      return;
    }
    n = vals.size();
    if (codes_get_double_array(h, "values", vals.data(), &n) != 0) {
      codes_handle_delete(h);
      st.SkipWithError("eccodes cannot decode the message");
      return;
    }
    benchmark::DoNotOptimize(vals.data());
    codes_handle_delete(h);
  }
  st.counters["values/s"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate);
}

const char* const kJma =
    "Z__C_RJTD_20170221120000_MSG_GPV_Gll0p5deg_Pys_B20170221120000_F2017022115-2017022212_grib2.bin.xz";
const char* const kMaxt = "ds.maxt.bin";
const char* const kGdas = "gdas.t12z.pgrb2.0p25.f000.12.xz";
const char* const kCmc = "CMC_glb_TMP_ISBL_1_latlon.24x.24_2021051800_P000.grib2";
const char* const kMrms = "MRMS_PrecipFlag_00.00_20260219-042400.grib2.gz";

}  // namespace

BENCHMARK_CAPTURE(ours, jma_5_0, kJma)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(eccodes, jma_5_0, kJma)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ours, ndfd_maxt_5_2, kMaxt)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(eccodes, ndfd_maxt_5_2, kMaxt)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ours, gdas_5_3, kGdas)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(eccodes, gdas_5_3, kGdas)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ours, cmc_5_40, kCmc)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(eccodes, cmc_5_40, kCmc)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ours, mrms_5_41, kMrms)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(eccodes, mrms_5_41, kMrms)->Unit(benchmark::kMillisecond);
