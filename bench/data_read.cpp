// Reads every field of the sample model run through the field reader and
// reports fields per second and MB/s.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/datafile.h"
#include "common/paths.h"
#include "data/dircache.h"
#include "data/getit.h"
#include "data/grdopn.h"
#include "data/qdxwriter.h"
#include "tools/qdxsample.h"

namespace {

// Writes the sample run to a temporary folder, opens it as the program would, and times GETIT over
// the very list of fields that was written. The list stays in memory because its names, levels and
// hours are the requests of the timed loop. The benchmark checks ok before it reads.
struct SampleFolder {
  std::string dir;
  std::vector<zv::qdxw::Field> fields;
  bool ok = false;
  SampleFolder() {
    dir = (std::filesystem::temp_directory_path() / "zv-bench-data").string();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir + "/GRIB");
    zv::set_program_folder(dir);
    {
      std::FILE* f = std::fopen((dir + "/GRIB/GRID.DAT").c_str(), "w");
      if (f) {
        std::fputs("211 A\n", f);
        std::fclose(f);
      }
    }
    zv::qdxw::FileLayout layout;
    zv::qdxsample::make(dir, layout, fields);
    // An empty text means success; on an error the early return leaves ok false.
    if (!zv::qdxw::write(layout, fields).empty()) return;
    zv::data_reset_run();
    zv::DATDIR = "MODEL\\";
    // GRDOPN is not passed a file name, so the command text has to be in place before the call.
    zv::CFILESTRING = "OPEN 26121200.SYN";
    int nx = 0, ny = 0, st = 0;
    zv::GRDOPN(true, nx, ny, nullptr, st);
    ok = st == 0;
  }
  ~SampleFolder() {
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

void BM_ReadEveryField(benchmark::State& state) {
  // Static, since the library may call this function several times while it settles the iteration
  // count; the run is written once.
  static SampleFolder s;
  if (!s.ok) {
    state.SkipWithError("sample run did not open");
    return;
  }
  int nx = 0, ny = 0;
  zv::getit_window(nx, ny);
  std::vector<float> grid(static_cast<std::size_t>(nx) * ny);
  std::int64_t fields = 0;
  for (auto _ : state) {
    for (const auto& f : s.fields) {
      int st = 0;
      zv::GETIT(zv::Chars<8>(f.name), grid.data(), zv::Name4(f.level), static_cast<std::int16_t>(f.hour), st);
      if (st != 0) {
        state.SkipWithError("field read failed");
        return;
      }
      benchmark::DoNotOptimize(grid.data());
      ++fields;
    }
  }
  state.SetItemsProcessed(fields);
  // Counts the unpacked floats delivered, not the bytes read from disk.
  state.SetBytesProcessed(fields * static_cast<std::int64_t>(grid.size() * sizeof(float)));
  state.counters["fields/s"] = benchmark::Counter(static_cast<double>(fields), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadEveryField)->Unit(benchmark::kMillisecond);

}  // namespace
