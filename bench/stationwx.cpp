// Station weather display of a whole METAR collection: the 2019-07-01 12 UTC
// bulletins of the shared sample files encoded into an observation file and
// plotted headless over the central US map of the sample run (grid 211),
// with the overlap thinning.  Skipped when the samples are absent
// (ZV_EXTDATA, else ../shared/extdata beside the source tree).
#include <benchmark/benchmark.h>

#include "bench/source_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/cfgset.h"
#include "common/datafile.h"
#include "common/filinf.h"
#include "common/panels.h"
#include "common/paths.h"
#include "data/obsencoder.h"
#include "display/stationwx.h"
#include "kit/kit.h"
#include "tests/plot/map_fixture.h"
#include "tests/plot/plot_rec.h"

namespace {

std::string metar_file() {
  const char* e = std::getenv("ZV_EXTDATA");
  std::string d = (e && *e) ? std::string(e) : zv_bench_source_dir() + "/../shared/extdata";
  return d + "/obs/metar_20190701_1200.txt";
}

void BM_StationWxCollection(benchmark::State& st) {
  const std::string metar = metar_file();
  const std::filesystem::path src = std::filesystem::path(zv_bench_source_dir()) / "program" / "DATA" / "STNID.DAT";
  if (!std::filesystem::exists(metar) || !std::filesystem::exists(src)) {
    st.SkipWithError("no METAR collection or station table");
    return;
  }
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "zv_bench_stationwx";
  std::filesystem::create_directories(dir / "OBS");
  std::ifstream in(metar, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  zv::obsenc::Encoded e;
  zv::obsenc::add_metars(e, zv::obsenc::load_stations(src.string()), ss.str());
  const std::string path = (dir / "OBS" / "M12.DAT").string();
  std::ofstream(path, std::ios::binary) << zv::obsenc::file_text(e);

  kit::reset();
  kit::set_headless_screen(800, 620);
  kit::RootOptions r;
  kit::open_root(r);
  const int g = kit::split_command_bar(0, 0);
  kit::select_window(g);
  kit::set_colour_model(24);
  kit::set_units(0, 0, 1, 1);
  zvtest::sample_grid_211();
  zvtest::fresh_plot_state(kit::area_width(), kit::area_height());
  zv::STNCFG.CTMPUNIT = "F";
  zv::STNCFG.CWSPDUNIT = "KTS";
  zv::STNCFG.CWNDDSP = "BARB";
  int status = 0;
  zv::SETQCN(40, 100, 40, status);
  int drawn = 0;
  for (auto _ : st) {
    kit::clear_window(kit::rgb(255, 255, 255));
    drawn = zv::stationwx_plot(path, " SFC", e.obsflg(), "");
    benchmark::DoNotOptimize(drawn);
  }
  st.counters["reports"] = static_cast<double>(e.surface.size());
  st.counters["drawn"] = drawn;
  kit::reset();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_StationWxCollection)->Unit(benchmark::kMillisecond);

}  // namespace
