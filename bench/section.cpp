// A cross section from command to picture: the analytic atmosphere of
// tools/qdxatmos.h on a 614 x 428 Lambert conformal grid (the 12.191 km mesh
// of NCEP grid 218) with 19 pressure levels (1000 to 100 hPa every 50),
// opened by the program in automatic mode with the headless kit, a cross
// section set up by "XSCT 50 120 30 80", then the command line "TEMP"
// timed: 19 fetches and samplings, the section contoured and labelled into
// the picture.  A second figure adds saving the picture as a PNG ("SAVS").
#include <benchmark/benchmark.h>

#include "bench/session.h"
#include <unistd.h>

#include <cstdio>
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
#include "tools/qdxatmos.h"

namespace fs = std::filesystem;

namespace {

struct Session {
  std::unique_ptr<zv::MainState> ms;
  std::string error;
  fs::path dir;
  int levels_processed = 0;
};

void write_text(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

using zvbench::run;

// One program session for all benchmarks of the process.
Session& session() {
  static Session s = [] {
    Session r;
    r.dir = zvbench::program_folder("section");
    zv::qdxatmos::Setup setup;
    setup.proj = zv::qdxatmos::Projection::Lambert;
    setup.nx = 614;
    setup.ny = 428;
    setup.mesh_km = 12.191;
    setup.levels.clear();
    for (int p = 1000; p >= 100; p -= 50) setup.levels.push_back(p);
    setup.hours = {0};
    setup.names = {"TEMP"};
    zv::qdxw::FileLayout layout;
    std::vector<zv::qdxw::Field> fields;
    zv::qdxatmos::make(setup, (r.dir / "MODEL").string(), "26121200.ATM", layout, fields);
    if (const std::string e = zv::qdxw::write(layout, fields); !e.empty()) {
      r.error = "writing the run: " + e;
      return r;
    }
    // The preset level list: the 19 levels, so that the section takes them all.
    std::string lv = "19";
    for (int p : setup.levels) {
      char b[8];
      std::snprintf(b, sizeof b, "%4d", p);
      lv += b;
    }
    write_text(r.dir / "USER" / "INITGRID.SPC",
               " 500 850 500   0   0  12   0   0\n" + lv +
                   "\n 1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0 1\n");
    write_text(r.dir / "MACROS" / "XSETUP.CMD", "EMAC\nXSCT 50 120 30 80\n");
    r.error = zvbench::start_program(r.ms, r.dir, "26121200.ATM", "XSETUP.", "the run or the section set-up failed");
    return r;
  }();
  return s;
}

// Fetches of TEMP written to the run log so far (one line per level).
int temp_fetches(const Session& s) {
  std::ifstream in(s.dir / "ZORVANTIX.LOG");
  std::string line;
  int n = 0;
  while (std::getline(in, line))
    if (line.find("GETIT1: TEMP") != std::string::npos) ++n;
  return n;
}

void BM_CrossSectionTemp(benchmark::State& st) {
  Session& s = session();
  if (!s.error.empty()) {
    st.SkipWithError(s.error.c_str());
    return;
  }
  const int before = temp_fetches(s);
  for (auto _ : st) {
    if (run(*s.ms, "TEMP") != 0) {
      st.SkipWithError("TEMP failed");
      return;
    }
  }
  st.counters["levels"] = static_cast<double>(temp_fetches(s) - before) / static_cast<double>(st.iterations());
}
BENCHMARK(BM_CrossSectionTemp)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_CrossSectionTempSaved(benchmark::State& st) {
  Session& s = session();
  if (!s.error.empty()) {
    st.SkipWithError(s.error.c_str());
    return;
  }
  for (auto _ : st) {
    if (run(*s.ms, "TEMP") != 0 || run(*s.ms, "SAVS XSECBENCH") != 0) {
      st.SkipWithError("TEMP or SAVS failed");
      return;
    }
  }
  if (!fs::exists(s.dir / "PRTFIL" / "XSECBENCH.PNG")) st.SkipWithError("no picture saved");
}
BENCHMARK(BM_CrossSectionTempSaved)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
