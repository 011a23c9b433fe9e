// A skew-T from command to picture: the sample model run (tools/qdxsample.h,
// NCEP grid 211) opened by the program in automatic mode with the headless
// kit, then the command line "SKEW LAT35.00N LON97.00W" timed: the point
// window, the column of every level, the analysis, the diagram with its
// traces, marks, winds and index box, and the window image saved.
#include <benchmark/benchmark.h>

#include "bench/session.h"
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "common/paths.h"
#include "common/text.h"
#include "data/qdxwriter.h"
#include "display/textline.h"
#include "shell/interp.h"
#include "shell/mainloop.h"
#include "shell/startup.h"
#include "tools/qdxsample.h"

namespace fs = std::filesystem;

namespace {

struct Session {
  std::unique_ptr<zv::MainState> ms;
  std::string error;
  fs::path dir;
};

using zvbench::run;

// One program session for the process.
Session& session() {
  static Session s = [] {
    Session r;
    r.dir = zvbench::program_folder("skewt");
    zv::qdxw::FileLayout layout;
    std::vector<zv::qdxw::Field> fields;
    zv::qdxsample::make(r.dir.string(), layout, fields);
    if (const std::string e = zv::qdxw::write(layout, fields); !e.empty()) {
      r.error = "writing the run: " + e;
      return r;
    }
    std::ofstream(r.dir / "MACROS" / "SKSETUP.CMD", std::ios::binary) << "EMAC\n";
    r.error = zvbench::start_program(r.ms, r.dir, "26121200.SYN", "SKSETUP.", "the run failed to open");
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
