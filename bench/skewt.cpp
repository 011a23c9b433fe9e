// A skew-T from command to picture: the sample model run (tools/qdxsample.h,
// NCEP grid 211) opened by the program in automatic mode with the headless
// kit, then the command line "SKEW LAT35.00N LON97.00W" timed: the point
// window, the column of every level, the analysis, the diagram with its
// traces, marks, winds and index box, and the window image saved.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "common/paths.h"
#include "common/text.h"
#include "display/textline.h"
#include "shell/interp.h"
#include "shell/mainloop.h"
#include "shell/startup.h"
#include "tools/qdxsample.h"
#include "tools/qdxwriter.h"

namespace fs = std::filesystem;

namespace {

struct Session {
  std::unique_ptr<zv::MainState> ms;
  std::string error;
  fs::path dir;
};

int run(zv::MainState& ms, const std::string& line) {
  ms.cmdbuf = zv::pad(" " + line, zv::LEN_CMDLINE);
  zv::text_rows_new_command();
  zv::KELDMARA32(ms.stack, ms.nx, ms.ny, ms.cmdbuf, ms.status);
  return ms.status;
}

// One program session for the process.
Session& session() {
  static Session s = [] {
    Session r;
    r.dir = fs::temp_directory_path() / ("zv_bench_skewt_" + std::to_string(::getpid()));
    fs::remove_all(r.dir);
    static std::string made;
    made = r.dir.string();
    if (!std::getenv("ZV_BENCH_KEEP")) std::atexit([] {
      std::error_code ec;
      fs::remove_all(made, ec);
    });
    fs::copy(fs::path(ZV_SOURCE_DIR) / "program", r.dir, fs::copy_options::recursive);
    zv::qdxw::FileLayout layout;
    std::vector<zv::qdxw::Field> fields;
    zv::qdxsample::make(r.dir.string(), layout, fields);
    if (const std::string e = zv::qdxw::write(layout, fields); !e.empty()) {
      r.error = "writing the run: " + e;
      return r;
    }
    std::ofstream(r.dir / "MACROS" / "SKSETUP.CMD", std::ios::binary) << "EMAC\n";
    zv::set_program_folder(r.dir.string());
    ::setenv("ZV_KIT_HEADLESS", "1", 1);
    r.ms = std::make_unique<zv::MainState>();
    const char* argv[] = {"zorvantix", "26121200.SYN", "SKSETUP."};
    if (zv::START_UP(*r.ms, 3, argv) >= 0) {
      r.error = "start-up ended the program";
      return r;
    }
    zv::install_shell_services(*r.ms);
    int st = 0;
    if (!zv::run_automatic_mode(*r.ms, st) || st != 0) r.error = "the run failed to open";
    return r;
  }();
  return s;
}

void BM_SkewAtSamplePoint(benchmark::State& st) {
  Session& s = session();
  if (!s.error.empty()) {
    st.SkipWithError(s.error.c_str());
    return;
  }
  for (auto _ : st) {
    if (run(*s.ms, "SKEW LAT35.00N LON97.00W") != 0) {
      st.SkipWithError("SKEW failed");
      return;
    }
  }
}
BENCHMARK(BM_SkewAtSamplePoint)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
