// The words the command interpreter takes itself, run as a user runs them
// (a macro in automatic mode on the sample run):
//  - PLOTGC draws the great circle that an independent geodesic (PROJ's
//    geod on the same sphere) gives: the line from the start, the line back
//    from its far end along geod's back azimuth, and the line on from geod's
//    midpoint cover the same pixels of the map; its direction says where
//    the line comes from (heading = direction + 180): PLOTGC 40 100 90 500
//    runs 500 km westward from 40 N 100 W;
//  - CSTMGRID after EMAC sets the custom grid (50 by 50 points for a centre,
//    an extent and a projection), and a GEMPAK file refuses it with the
//    reason on the stderr line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "kit/kit.h"
#include "support/child.h"
#include "support/missing.h"
#include "support/progdir.h"
#include "support/sample.h"

namespace fs = std::filesystem;

namespace {

struct GeodPoint {
  double lat = 0, lon = 0, back = 0;  // lon east positive; azimuth back to the start
};

// geod's direct problem on the sphere of radius 6371 km (the great-circle
// earth of the program): from (lat, lon east) along azimuth az for metres.
bool geod_direct(double lat, double lon, double az, double metres, GeodPoint& out) {
  char cmd[256];
  std::snprintf(cmd, sizeof cmd, "echo '%.6f %.6f %.6f %.3f' | geod +a=6371000 +b=6371000 -f %%.6f 2>/dev/null", lat,
                lon, az, metres);
  FILE* p = ::popen(cmd, "r");
  if (p == nullptr) return false;
  char line[256] = {};
  const bool got = std::fgets(line, sizeof line, p) != nullptr;
  ::pclose(p);
  if (!got) return false;
  std::istringstream in(line);
  return static_cast<bool>(in >> out.lat >> out.lon >> out.back);
}

// The direction of PLOTGC whose line leaves on azimuth az: the line's
// heading is the direction + 180.
double direction(double az) { return std::fmod(az + 180.0 + 720.0, 360.0); }

std::string plotgc_line(double lat, double lon_east, double az, int km) {
  char b[128];
  std::snprintf(b, sizeof b, "PLOTGC %.4f %.4f %.4f %d", lat, -lon_east, direction(az), km);
  return b;
}

// The red pixels of a saved picture, above the colour bar at its foot.
std::set<std::pair<int, int>> red_pixels(const std::string& path) {
  std::set<std::pair<int, int>> out;
  kit::Image img;
  if (kit::read_image(path, img) != 0) return out;
  for (int y = 0; y + 12 < img.height; ++y)
    for (int x = 0; x < img.width; ++x)
      if (img.at(x, y) == kit::rgb(255, 0, 0)) out.insert({x, y});
  return out;
}

// The largest distance (in pixels, the larger of the two axes) from a pixel
// of a to the nearest of b.
int farthest(const std::set<std::pair<int, int>>& a, const std::set<std::pair<int, int>>& b) {
  int worst = 0;
  for (const auto& [x, y] : a) {
    int best = 1 << 30;
    for (const auto& [u, v] : b) best = std::min(best, std::max(std::abs(x - u), std::abs(y - v)));
    worst = std::max(worst, best);
  }
  return worst;
}

}  // namespace

TEST(InterpreterWords, PlotgcDrawsTheGreatCircleOfAnIndependentGeodesic) {
  if (std::system("command -v geod > /dev/null 2>&1") != 0) ZV_SKIP_MISSING() << "geod (proj-bin) not installed";
  // From 40 N 100 W toward 60 degrees for 1500 km; the far end, and the
  // midpoint with the azimuth the line has there, from geod.
  const double lat0 = 40.0, lon0 = -100.0, az0 = 60.0;
  GeodPoint far, mid;
  ASSERT_TRUE(geod_direct(lat0, lon0, az0, 1500000.0, far));
  ASSERT_TRUE(geod_direct(lat0, lon0, az0, 750000.0, mid));
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  ASSERT_EQ(zvtest::write_sample_run(pd), "");
  fs::create_directories(pd.at("PRTFIL"));
  pd.write_text("MACROS/GC.CMD", "EMAC\nHGHT 500\n" + plotgc_line(lat0, lon0, az0, 1500) + "\nSAVS GCOUT\n" +
                                     plotgc_line(far.lat, far.lon, far.back, 1500) + "\nSAVS GCBACK\n" +
                                     plotgc_line(mid.lat, mid.lon, mid.back + 180.0, 750) + "\nSAVS GCMID\n");
  std::string why;
  const int st = zvtest::run_program_headless(pd.path(), {"26121200.SYN", "GC."}, 240, why);
  ASSERT_GE(st, 0) << why;
  ASSERT_EQ(st, 0) << pd.read_text("ZORVANTIX.LOG");
  const auto out = red_pixels(pd.at("PRTFIL/GCOUT.PNG"));
  const auto back = red_pixels(pd.at("PRTFIL/GCBACK.PNG"));
  const auto half = red_pixels(pd.at("PRTFIL/GCMID.PNG"));
  // 1500 km on this map is some 230 pixels: a line, not a dot.
  ASSERT_GT(out.size(), 150u);
  ASSERT_GT(half.size(), 60u);
  EXPECT_LE(farthest(out, back), 2);
  EXPECT_LE(farthest(back, out), 2);
  // The second half lies on the line, and is about half of it.
  EXPECT_LE(farthest(half, out), 2);
  EXPECT_NEAR(static_cast<double>(half.size()) / static_cast<double>(out.size()), 0.5, 0.1);
  // Toward the north-east: its eastern end is its northern end (rows count
  // down the picture).
  const auto east = *std::max_element(out.begin(), out.end());
  const auto west = *std::min_element(out.begin(), out.end());
  EXPECT_GT(east.first - west.first, 150);
  EXPECT_LT(east.second, west.second - 40);
}

// Direction 90 draws the line westward (heading 270), as the word's own
// example has it: the same pixels as geod's great circle on azimuth 270
// (drawn back from its far end), all of them west of the start, where the
// line of direction 270 (heading 90) begins and runs east.
TEST(InterpreterWords, PlotgcDirectionIsWhereTheLineComesFrom) {
  if (std::system("command -v geod > /dev/null 2>&1") != 0) ZV_SKIP_MISSING() << "geod (proj-bin) not installed";
  GeodPoint far;
  ASSERT_TRUE(geod_direct(40.0, -100.0, 270.0, 500000.0, far));
  EXPECT_LT(far.lon, -105.0);
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  ASSERT_EQ(zvtest::write_sample_run(pd), "");
  fs::create_directories(pd.at("PRTFIL"));
  pd.write_text("MACROS/GCW.CMD", "EMAC\nHGHT 500\nPLOTGC 40 100 90 500\nSAVS GCWEST\n" +
                                      plotgc_line(far.lat, far.lon, far.back, 500) +
                                      "\nSAVS GCBACK\nPLOTGC 40 100 270 500\nSAVS GCEAST\n");
  std::string why;
  const int st = zvtest::run_program_headless(pd.path(), {"26121200.SYN", "GCW."}, 240, why);
  ASSERT_GE(st, 0) << why;
  ASSERT_EQ(st, 0) << pd.read_text("ZORVANTIX.LOG");
  const auto west = red_pixels(pd.at("PRTFIL/GCWEST.PNG"));
  const auto back = red_pixels(pd.at("PRTFIL/GCBACK.PNG"));
  const auto east = red_pixels(pd.at("PRTFIL/GCEAST.PNG"));
  ASSERT_GT(west.size(), 40u);
  ASSERT_GT(east.size(), 40u);
  EXPECT_LE(farthest(west, back), 2);
  EXPECT_LE(farthest(back, west), 2);
  // The start is the western end of the eastward line.
  const int start_x = std::min_element(east.begin(), east.end())->first;
  const auto w_east_end = *std::max_element(west.begin(), west.end());
  const auto w_west_end = *std::min_element(west.begin(), west.end());
  EXPECT_LE(w_east_end.first, start_x + 2);
  EXPECT_GT(w_east_end.first - w_west_end.first, 50);
  // Nearly along the parallel: far less rise than run.
  EXPECT_LT(std::abs(w_east_end.second - w_west_end.second), (w_east_end.first - w_west_end.first) / 4);
}

TEST(InterpreterWords, CustomGridAfterEmacSetsTheGridAndGempakRefusesIt) {
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  ASSERT_EQ(zvtest::write_sample_run(pd), "");
  pd.write_text("MACROS/CG.CMD", "EMAC\nCSTMGRID 40 -100 20 LTLN\nDUMP TEMP 500\n");
  std::string why;
  int st = zvtest::run_program_headless(pd.path(), {"26121200.SYN", "CG."}, 240, why);
  ASSERT_GE(st, 0) << why;
  EXPECT_EQ(st, 0);
  const std::string dump = pd.read_text("GRIDS.OUT");
  EXPECT_NE(dump.find("NX,NY,PARAM,LV1,LV2,HR1,HR2=   50   50  TEMP  500"), std::string::npos) << dump.substr(0, 400);

  const std::string src = zvtest::extdata_dir() + "/gempak/eta_740403_1200_f006.grd";
  if (!fs::exists(src)) ZV_SKIP_MISSING() << src;
  fs::copy_file(src, pd.at("MODEL/eta_740403_1200_f006.grd"));
  pd.write_text("MACROS/CG.CMD", "EMAC\nCSTMGRID 40 -100 20 LTLN\nPMSL\n");
  const zvtest::Beside err(pd, ".stderr");
  st = zvtest::run_program_headless(pd.path(), {"eta_740403_1200_f006.grd", "CG."}, 240, why, err.path());
  ASSERT_GE(st, 0) << why;
  EXPECT_EQ(st, 3);
  std::string text;
  if (FILE* f = std::fopen(err.path().c_str(), "rb")) {
    char b[4096];
    text.assign(b, std::fread(b, 1, sizeof b, f));
    std::fclose(f);
  }
  const std::vector<std::string> lines = zvtest::program_lines(text);
  ASSERT_EQ(lines.size(), 1u) << text;
  EXPECT_NE(lines[0].find("A CUSTOM GRID CANNOT BE USED WITH A GEMPAK FILE"), std::string::npos) << lines[0];
}
