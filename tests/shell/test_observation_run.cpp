// An observation run end to end: the fixture encoder's observation file and
// its observation-kind data file opened as the program opens files, the
// station weather ("STWX") and fronts ("FRNT") drawn through the executor
// over the file's own map.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/cfgset.h"
#include "common/datafile.h"
#include "common/gridhdr.h"
#include "common/hooks_data.h"
#include "common/hooks_exec.h"
#include "common/hooks_map.h"
#include "common/hooks_product.h"
#include "data/fixture.h"
#include "data/grdopn.h"
#include "display/doqcon_install.h"
#include "display/stationid.h"
#include "display/stationwx.h"
#include "executor/doit.h"
#include "executor/flgset.h"
#include "kit/kit.h"
#include "plot/map/mapcache.h"
#include "plot/map/mapwin.h"
#include "support/pane.h"
#include "support/progdir.h"
#include "tools/obsencoder.h"

using namespace zv;

namespace {

std::string sample_dir(const char* sub) {
  const char* e = std::getenv("ZV_EXTDATA");
  return ((e && *e) ? std::string(e) : zvtest::extdata_dir()) + "/" + sub;
}
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
const char* kMetar = "metar_20190701_1200.txt";
const char* kTemp = "SLE_20180620_00Z_TextRaw.dat";
const char* kFronts = "WPC_sfc_fronts_lowres_20210628_1800.txt";

// The reports of the real collection, filed as if taken at the time of the
// front bulletin.
TEST(ObservationRun, StationWeatherAndFrontsOverTheFilesMap) {
  for (const std::string& f : {sample_dir("obs") + "/" + kMetar, sample_dir("obs") + "/" + kTemp,
                              sample_dir("fronts") + "/" + kFronts})
    if (!std::filesystem::exists(f)) GTEST_SKIP() << "no sample " << f;
  zvtest::QdxFixture fx;
  const obsenc::StationTable stations = obsenc::load_stations(fx.dir.at("DATA/STNID.DAT"));
  obsenc::Encoded e;
  obsenc::add_metars(e, stations, slurp(sample_dir("obs") + "/" + kMetar));
  obsenc::add_temps(e, stations, slurp(sample_dir("obs") + "/" + kTemp));
  ASSERT_EQ(e.obsflg(), 3);
  fx.dir.write_text("MODEL/OBS/21062818.DAT", obsenc::file_text(e));
  ASSERT_EQ(obsenc::write_data_file(fx.dir.at("MODEL/21062818.OBS"), e.obsflg(), 2021, 6, 28, 18), "");
  fx.dir.write_text("USER/ZORVCFG.DAT", "A\nB\nC\nOBS\n");
  std::filesystem::create_directories(fx.dir.at("OBS/Surface/Front"));
  std::filesystem::copy_file(sample_dir("fronts") + "/" + kFronts, fx.dir.at(std::string("OBS/Surface/Front/") + kFronts));

  zvtest::white_pane(800, 600, "observations");
  // The map window follows the file opened, as start-up installs it.
  g_data_hooks.setqcn = [](float lat, float lon, float mag) {
    int st = 0;
    SETQCN(lat, lon, mag, st);
  };
  DATDIR = "MODEL\\";  // the shipped processed-data folder
  CFILESTRING = "OPEN 21062818.OBS";
  int nx = 0, ny = 0, status = 0;
  GRDOPN(true, nx, ny, nullptr, status);
  ASSERT_EQ(status, 0) << fx.log();
  EXPECT_EQ(OBSFLG, 3);
  ASSERT_TRUE(FRNTMTCH.LFOUND);
  EXPECT_EQ(obs_station_list_path(), fx.dir.at("MODEL/OBS/21062818.DAT"));
  nx = GRIDHDR.NX;
  ny = GRIDHDR.NY;
  STNCFG.CTMPUNIT = "F";
  STNCFG.CWSPDUNIT = "KTS";
  STNCFG.CWNDDSP = "BARB";
  display_install_hooks();
  FLGST = FlgState{};
  GridStack stack{static_cast<std::size_t>(nx * ny * 20)};
  auto run = [&](std::vector<std::string> words) {
    std::vector<Item> items(words.begin(), words.end());
    items.resize(50);
    std::vector<char> delims(50, ' ');
    int st = 0;
    DOIT(items, delims, 50, items, delims, stack, nx, ny, {}, {}, st);
    return st;
  };
  kit::record_drawing(true);
  kit::clear_recording();
  GRIDHDR.LEVEL = " SFC";
  run({"STWX"});
  std::size_t lines = 0;
  for (const auto& op : kit::recorded()) lines += op.kind == kit::DrawOp::Line ? 1 : 0;
  EXPECT_GT(lines, 500u);  // dozens of station models
  kit::clear_recording();
  run({"FRNT"});
  EXPECT_NE(fx.log().find("TOTAL FRONTAL FINDINGS"), std::string::npos);
  EXPECT_FALSE(kit::recorded().empty());
  // Upper air at 850 hPa: the Salem sounding alone.
  kit::clear_recording();
  GRIDHDR.LEVEL = " 850";
  std::vector<std::string> drawn;
  stationwx_plot(obs_station_list_path(), " 850", OBSFLG, "", &drawn);
  EXPECT_EQ(drawn, (std::vector<std::string>{"KSLE"}));
  kit::record_drawing(false);
  g_exec_hooks.reset();
  g_data_hooks.reset();
  g_map_hooks.reset();
  g_page_hooks.reset();
  STNCFG = StnCfgBlock{};
  reset_map_cache();
  kit::reset();
}

}  // namespace
