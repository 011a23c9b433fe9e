// A Bufkit file from command to disk: an analytic run of 185 x 129 points,
// 40 pressure levels and 61 forecast hours written by the program's QDX
// writer (data/qdxwriter.h) and opened by the program in automatic mode
// with the headless kit; then "BUFK LAT40.00N LON100.00W" timed: every hour's
// point window, surface fields and profiles, the gap fill, the sounding
// analysis and the file written.  A second case runs the same fetches
// alone (the window and every GRDGET and BILIN the command makes), so the
// share of the fetches in the whole is the ratio of the two.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/session.h"
#include "common/cfgset.h"
#include "common/gridhdr.h"
#include "common/text.h"
#include "data/qdxwriter.h"
#include "sounding/column.h"
#include "sounding/point.h"
#include "sounding/pointwindow.h"
#include "sounding/variant.h"
#include "tools/qdxatmos.h"

namespace fs = std::filesystem;

namespace {

using zvbench::run;
using zvbench::Session;

Session& session() {
  static Session s = [] {
    Session r;
    r.dir = zvbench::program_folder("bufkit");
    zv::qdxatmos::Setup setup;
    setup.nx = 185;
    setup.ny = 129;
    setup.levels.clear();
    for (int p = 1000; p >= 25; p -= 25) setup.levels.push_back(p);
    setup.hours.clear();
    for (int h = 0; h <= 180; h += 3) setup.hours.push_back(h);
    setup.names = {"TEMP", "HGHT", "UGRD", "VGRD", "RELH"};
    zv::qdxw::FileLayout layout;
    std::vector<zv::qdxw::Field> fields;
    zv::qdxatmos::make(setup, (r.dir / "MODEL").string(), "26121200.ATM", layout, fields);
    // About 12,000 fields: directory records of 1000 entries each (one
    // record for all does not fit the record length).
    layout.nrecfl = 1000;
    // The sea-level pressure every hour needs.
    const std::size_t np = static_cast<std::size_t>(setup.nx) * setup.ny;
    for (int h : setup.hours) fields.push_back({"PMSL", " SFC", h, std::vector<float>(np, 1012.0f)});
    if (const std::string e = zv::qdxw::write(layout, fields); !e.empty()) {
      r.error = "writing the run: " + e;
      return r;
    }
    fields.clear();
    fs::create_directories(r.dir / "BUFKIT");
    std::ofstream(r.dir / "MACROS" / "BKSETUP.CMD", std::ios::binary) << "EMAC\n";
    r.error = zvbench::start_program(r.ms, r.dir, "26121200.ATM", "BKSETUP.", "the run failed to open");
    zv::PRTCFG.BUFDIR = "BUFKIT\\";
    return r;
  }();
  return s;
}

void BM_BufkitSixtyOneHours(benchmark::State& st) {
  Session& s = session();
  if (!s.error.empty()) {
    st.SkipWithError(s.error.c_str());
    return;
  }
  for (auto _ : st) {
    if (run(*s.ms, "BUFK LAT40.00N LON100.00W") != 0) {
      st.SkipWithError("BUFK failed");
      return;
    }
  }
  if (!fs::exists(s.dir / "BUFKIT" / "ATM_40.00N 100.00W.buf")) st.SkipWithError("no file written");
}
BENCHMARK(BM_BufkitSixtyOneHours)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The fetches alone: per hour the window and every field the command asks
// for (the surface chains and seven fields at each of the 40 levels).
void BM_BufkitFetchesAlone(benchmark::State& st) {
  Session& s = session();
  if (!s.error.empty()) {
    st.SkipWithError(s.error.c_str());
    return;
  }
  const zv::PointVariant& v = zv::point_variant(zv::PointCommand::Bufk);
  const char* surface[][2] = {{"PMSL", " SFC"}, {"PRES", " SFC"}, {"TSOL", " SFC"}, {"TEMP", "  2M"},
                              {"TEMP", " 10M"}, {"TEMP", "B015"}, {"TEMP", "  5U"}, {"SNDP", " SFC"},
                              {"MSOL", " SFC"}, {"TPCP3", " SFC"}, {"TPCP6", " SFC"}, {"CPCP3", " SFC"},
                              {"CPCP6", " SFC"}, {"TEMP", " 25U"}, {"LCLD", " SFC"}, {"MCLD", " SFC"},
                              {"HCLD", " SFC"}, {"SNOL", " SFC"}, {"UGRD", " SFC"}, {"UGRD", "  2M"},
                              {"UGRD", " 10M"}, {"UGRD", "B015"}, {"VGRD", " SFC"}, {"VGRD", "  2M"},
                              {"VGRD", " 10M"}, {"VGRD", "B015"}, {"SNOM", " SFC"}, {"BFGR", " SFC"},
                              {"TEMP", " SFC"}, {"SPFH", " SFC"}, {"SPFH", "  2M"}, {"SPFH", " 10M"},
                              {"SPFH", "B015"}, {"CSNO6", " SFC"}, {"CPEL6", " SFC"}, {"CZRN6", " SFC"},
                              {"CRAN", " SFC"}, {"USTM", "M030"}, {"VSTM", "M030"}, {"HLCY", "M015"},
                              {"SLLH", " SFC"}, {"VSBK", " SFC"}, {"DWPT", " SFC"}};
  const char* profile[] = {"HGHT", "TEMP", "DWPT", "OMGA", "UGRD", "VGRD"};
  const zv::Name4 level0 = zv::GRIDHDR.LEVEL;
  const std::int16_t fhr0 = zv::GRIDHDR.FHR;
  float sink = 0.0f;
  for (auto _ : st) {
    for (int h = 0; h <= 180; h += 3) {
      zv::GRIDHDR.FHR = static_cast<std::int16_t>(h);
      zv::PointWindow win;
      if (win.form(v, 40.0f, 100.0f) != 0) {
        st.SkipWithError("window");
        return;
      }
      zv::PointFetcher f(win.x(), win.y());
      for (const auto& a : surface) {
        zv::GRIDHDR.LEVEL = a[1];
        if (f.fetch(a[0]) == 0) sink += f.at_point();
      }
      for (int p = 1000; p >= 25; p -= 25) {
        zv::GRIDHDR.LEVEL = zv::rjust(std::to_string(p), 4);
        for (const char* n : profile)
          if (f.fetch(n) == 0) sink += f.at_point();
      }
    }
  }
  zv::GRIDHDR.LEVEL = level0;
  zv::GRIDHDR.FHR = fhr0;
  benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_BufkitFetchesAlone)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
