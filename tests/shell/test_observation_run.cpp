// An observation run end to end: the fixture encoder's observation file and
// its observation-kind data file opened as the program opens files, the
// station weather ("STWX") and fronts ("FRNT") drawn through the executor
// over the file's own map, the fronts checked against the positions that
// the bulletin gives.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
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
#include "common/panels.h"
#include "data/fixture.h"
#include "data/grdopn.h"
#include "data/obsencoder.h"
#include "display/doqcon_install.h"
#include "display/stationid.h"
#include "display/stationwx.h"
#include "executor/doit.h"
#include "executor/flgset.h"
#include "kit/kit.h"
#include "plot/map/ctrans.h"
#include "plot/map/mapcache.h"
#include "plot/map/mapwin.h"
#include "support/missing.h"
#include "support/pane.h"
#include "support/progdir.h"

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

// Colours of the fronts: cold blue, warm red, stationary both, occluded
// purple.
bool is_blue(int c) { return kit::blue_of(c) > 180 && kit::red_of(c) < 90 && kit::green_of(c) < 90; }
bool is_red(int c) { return kit::red_of(c) > 180 && kit::blue_of(c) < 90 && kit::green_of(c) < 90; }
bool is_purple(int c) {
  return kit::red_of(c) > 100 && kit::blue_of(c) > 180 && kit::green_of(c) < 90;
}
bool is_blue_or_red(int c) { return is_blue(c) || is_red(c); }

struct BulletinLine {
  std::string kind;
  bool (*colour)(int) = nullptr;
  std::vector<std::pair<float, float>> points;  // latitude, longitude west
};

// The fronts of a coded bulletin of the low-resolution kind: one line per
// front (its kind word, an optional strength word, then points "LLOO" or
// "LLOOO": whole degrees of latitude north and longitude west), with
// continuation lines that start with a digit.  The highs and lows come last
// as one line of kind "CENTRES": the position groups of the HIGHS and LOWS
// lines (pressures, four digits from 10, left out; those below 1000 have
// three digits).
std::vector<BulletinLine> bulletin_fronts(const std::string& text) {
  std::vector<BulletinLine> out;
  BulletinLine centres{"CENTRES", is_blue_or_red, {}};
  BulletinLine* cur = nullptr;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream ws(line);
    std::vector<std::string> words;
    for (std::string w; ws >> w;) words.push_back(w);
    if (words.empty()) continue;
    if (!std::isdigit(static_cast<unsigned char>(words[0][0]))) {
      const std::string& k = words[0];
      cur = nullptr;
      if (k == "HIGHS" || k == "LOWS") cur = &centres;
      bool (*colour)(int) = k == "COLD" ? is_blue : k == "WARM" ? is_red : k == "STNRY" ? is_blue_or_red
                                                  : k == "OCFNT" ? is_purple : nullptr;
      if (colour) {
        out.push_back({k, colour, {}});
        cur = &out.back();
      }
    }
    if (!cur) continue;
    for (const std::string& w : words) {
      if (w.size() < 4 || w.size() > 5 || w.find_first_not_of("0123456789") != std::string::npos) continue;
      if (cur == &centres && w.size() == 4 && w.compare(0, 2, "10") == 0) continue;  // a pressure
      cur->points.emplace_back(std::stof(w.substr(0, 2)), std::stof(w.substr(2)));
    }
  }
  out.push_back(centres);
  return out;
}

// The reports of the real collection, filed as if taken at the time of the
// front bulletin.
TEST(ObservationRun, StationWeatherAndFrontsOverTheFilesMap) {
  for (const std::string& f : {sample_dir("obs") + "/" + kMetar, sample_dir("obs") + "/" + kTemp,
                              sample_dir("fronts") + "/" + kFronts})
    if (!std::filesystem::exists(f)) ZV_SKIP_MISSING() << "no sample " << f;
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
  PANELS.IWINCUR = kit::current_window();  // the graphics pane, as start-up sets it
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
  // Without title lines ("NLBL"), which are written over the top of the
  // map: every front point of the picture can be looked at.
  run({"NLBL", "FRNT"});
  EXPECT_NE(fx.log().find("TOTAL FRONTAL FINDINGS"), std::string::npos);
  EXPECT_FALSE(kit::recorded().empty());
  if (const char* keep = std::getenv("ZV_KEEP_FRNT")) kit::save_picture(keep);
  // Each front of the bulletin lies where its coded points put it on the
  // map: pixels of its colour close to every point inside the picture.
  {
    const kit::Image a = kit::grab_area();
    ASSERT_EQ(a.width, 800);
    ASSERT_EQ(a.height, 600);
    // within r pixels: 3 for a line, 8 for a letter (an L has no ink at its
    // centre)
    auto near_colour = [&](int px, int py, bool (*want)(int), int r) {
      for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
          const int x = px + dx, y = py + dy;
          if (x >= 0 && y >= 0 && x < a.width && y < a.height && want(a.at(x, y))) return true;
        }
      return false;
    };
    int inside = 0, found = 0;
    std::vector<std::string> missed;
    const std::vector<BulletinLine> lines = bulletin_fronts(slurp(sample_dir("fronts") + "/" + kFronts));
    ASSERT_GT(lines.size(), 10u);
    auto pixel = [&](float lat, float lonw, int& px, int& py) {
      float x = 0, y = 0;
      if (!earth_to_plot(lat, lonw, x, y)) return false;
      px = static_cast<int>(std::lround(x * a.width));
      py = a.height - static_cast<int>(std::lround(y * a.height));  // rows from the top
      return px >= 5 && py >= 5 && px <= a.width - 5 && py <= a.height - 5;
    };
    const BulletinLine& centres = lines.back();
    ASSERT_EQ(centres.kind, "CENTRES");
    auto under_a_centre = [&](int px, int py) {
      for (const auto& [clat, clonw] : centres.points) {
        int cx = 0, cy = 0;
        if (pixel(clat, clonw, cx, cy) && std::abs(cx - px) <= 25 && std::abs(cy - py) <= 25) return true;
      }
      return false;
    };
    for (const BulletinLine& f : lines) {
      for (const auto& [lat, lonw] : f.points) {
        int px = 0, py = 0;
        if (!pixel(lat, lonw, px, py)) continue;
        // a front point that a letter covers; the letters themselves count
        if (&f != &centres && under_a_centre(px, py)) continue;
        ++inside;
        if (near_colour(px, py, f.colour, &f == &centres ? 8 : 3))
          ++found;
        else
          missed.push_back(f.kind + " " + std::to_string(lat) + "N " + std::to_string(lonw) + "W");
      }
    }
    EXPECT_GT(inside, 100);
    EXPECT_EQ(found, inside) << testing::PrintToString(missed);
  }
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
