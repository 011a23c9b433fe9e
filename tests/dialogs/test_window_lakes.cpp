// The Great Lakes on the map in the program's window, under a private Xvfb
// display with a window manager (twm) and without: the sample run opened,
// Display > Plan View > Lookup > GREAT LAKES > OK draws the map of the
// area, and the screenshot of the window holds the lakes' shore ink (the
// coast lines' colour, navy) where published shore positions lie.  From a
// point inside a lake the first shore pixel towards a shore town lies at
// that town's place on the map, within a quarter of a degree and a few
// pixels; the point inside is water (no shore ink at it).  The places on
// the map come from the program's earth-to-picture transform of the drawn
// window, the shore positions from atlases (towns on the water's edge).
// Screenshots are kept in the test's working folder (window_lakes_*.png;
// window_lakes_<row>_marked.png has the expected shore points marked).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "common/panels.h"
#include "dialogs/install_dialogs.h"
#include "kit/kit.h"
#include "kit/menuids.h"
#include "kit/window.h"
#include "plot/map/ctrans.h"
#include "support/missing.h"
#include "support/progdir.h"
#include "support/window_program.h"
#include "support/window_steps.h"
#include "support/window_test.h"

namespace fs = std::filesystem;

namespace {

// A scan from a point inside a lake towards a point of its shore
// (latitude, west-positive longitude).
struct LakeScan {
  const char* name;
  float lat, lonw;          // inside the lake
  float shore_lat, shore_lonw;  // on the shore (published position)
};

// Shore towns and headlands: Manitowoc WI / Ludington MI on Lake Michigan
// at 44 N; its southern tip at Gary IN; Marquette MI and Rossport ON on
// Lake Superior; Cleveland OH, Geneva-on-the-Lake OH and Port Bruce ON on
// Lake Erie.
const LakeScan kScans[] = {
    {"michigan_west", 44.0f, 87.0f, 44.0f, 87.68f},    {"michigan_east", 44.0f, 87.0f, 44.0f, 86.48f},
    {"michigan_south", 42.2f, 87.3f, 41.62f, 87.3f},   {"superior_south", 47.5f, 87.5f, 46.54f, 87.40f},
    {"superior_north", 47.5f, 87.5f, 48.83f, 87.52f},  {"erie_cleveland", 41.9f, 81.69f, 41.51f, 81.69f},
    {"erie_south", 42.2f, 81.0f, 41.84f, 81.0f},       {"erie_north", 42.2f, 81.0f, 42.66f, 81.0f},
};

// The coast lines' colour (navy): blue well above red and green.
bool shore_ink(int c) {
  const int r = kit::red_of(c), g = kit::green_of(c), b = kit::blue_of(c);
  return b >= r + 60 && b >= g + 60;
}

class LakesDriver : public zvtest::WindowDriver {
 public:
  // The tag is "lakes_" and the desktop's tag, which names the pictures.
  LakesDriver(std::string folder, const std::string& tag)
      : WindowDriver(std::move(folder), tag), row_(tag.substr(tag.find('_') + 1)) {}

 private:
  // The pixel of the main window's screenshot where a point of the earth
  // is drawn (the graphics panel's place in the window added).
  static bool screen_pixel(float lat, float lonw, int cx, int cy, int& sx, int& sy) {
    const int cur = kit::current_window();
    kit::select_window(zv::PANELS.IWINCUR);
    float x = 0, y = 0;
    int col = 0, row = 0;
    const bool ok = zv::earth_to_plot(lat, lonw, x, y) && kit::units_to_event(x, y, col, row);
    if (cur >= 0) kit::select_window(cur);
    const kit::WindowInfo pi = kit::window_info(zv::PANELS.IWINCUR);
    sx = cx + pi.x + col;
    sy = cy + pi.y + row;
    return ok;
  }

  void measure() {
    kit::Image img;
    int cx = 0, cy = 0;
    if (!kit::window_test::screenshot(img, cx, cy)) return;
    kit::Image marked = img;
    for (const LakeScan& s : kScans) {
      const std::string tag = s.name;
      int ix = 0, iy = 0, ex = 0, ey = 0, nx = 0, ny = 0;
      if (!screen_pixel(s.lat, s.lonw, cx, cy, ix, iy) || !screen_pixel(s.shore_lat, s.shore_lonw, cx, cy, ex, ey))
        continue;
      // pixels of a quarter degree of latitude here
      screen_pixel(s.lat + 0.25f, s.lonw, cx, cy, nx, ny);
      const double quarter = std::hypot(nx - ix, ny - iy);
      const double want = std::hypot(ex - ix, ey - iy);
      // the first shore pixel along the line, up to twice the distance
      double found = -1;
      const int steps = static_cast<int>(2 * want) + 1;
      for (int k = 0; k <= steps && found < 0; ++k) {
        const double t = want > 0 ? k / want : 0;
        const int px = static_cast<int>(std::lround(ix + t * (ex - ix)));
        const int py = static_cast<int>(std::lround(iy + t * (ey - iy)));
        if (px < 0 || py < 0 || px >= img.width || py >= img.height) break;
        // a line one pixel wide crossed on the slant: its neighbours count
        for (int dy = 0; dy <= 1 && found < 0; ++dy)
          for (int dx = 0; dx <= 1 && found < 0; ++dx)
            if (px + dx < img.width && py + dy < img.height && shore_ink(img.at(px + dx, py + dy))) found = k;
      }
      note(tag + "_want", std::to_string(want));
      note(tag + "_found", std::to_string(found));
      note(tag + "_quarter", std::to_string(quarter));
      for (int d = -4; d <= 4; ++d) {
        for (const auto& [px, py] : {std::pair{ex + d, ey}, std::pair{ex, ey + d}, std::pair{ix + d, iy}, std::pair{ix, iy + d}})
          if (px >= 0 && py >= 0 && px < img.width && py < img.height)
            marked.px[static_cast<std::size_t>(py) * img.width + px] = kit::rgb(255, 0, 0);
      }
    }
    kit::write_image((fs::current_path() / ("window_lakes_" + row_ + "_marked.png")).string(), marked);
    note("measured", "1");
  }

  void build() override {
    auto& s = steps_;
    s.push_back(zvtest::main_window_up());
    open_model("open", "26121200.SYN");
    s.push_back({"plan view", [] { kit::window_test::pick_menu(kit::kMenuPlan); },
                 [] {
                   if (!dialog_up(109) || !kit::window_test::window_viewable(109)) return false;
                   kit::window_test::pump(200);
                   return kit::window_test::press_dialog_button(109, 1037);
                 },
                 20000});
    s.push_back({"lookup", [] {},
                 [this] {
                   if (!dialog_up(108) || !kit::window_test::window_viewable(108)) return false;
                   const std::vector<std::string> names = kit::window_test::list_shown(108, 1014);
                   for (std::size_t k = 0; k < names.size(); ++k)
                     if (names[k].find("GREAT LAKES") != std::string::npos) {
                       kit::window_test::choose_in_dialog(108, 1014, static_cast<int>(k) + 1);
                       kit::window_test::pump(100);
                       note("lookup_entry", names[k]);
                       return kit::window_test::press_dialog_button(108, 1029);
                     }
                   return false;
                 },
                 20000});
    s.push_back({"area chosen", [] {},
                 [this] {
                   if (dialog_up(108) || !dialog_up(109)) return false;
                   if (kit::window_test::text_shown(109, 1031).find("45") == std::string::npos) return false;
                   note("centre_lat", kit::window_test::text_shown(109, 1031));
                   note("centre_lon", kit::window_test::text_shown(109, 1033));
                   from_ = log().size();
                   return kit::window_test::press_dialog_button(109, 1039);
                 },
                 20000});
    s.push_back({"map drawn", [] {},
                 [this] {
                   if (dialog_up(109) || !zvtest::nothing_holds()) return false;
                   const std::string l = log();
                   if (l.find(" MAP CENTER LAT/LON/N-S DIST=", from_) == std::string::npos ||
                       !zvtest::waits_for_command(l))
                     return false;
                   kit::window_test::pump(500);
                   const std::size_t at = l.find(" MAP CENTER LAT/LON/N-S DIST=", from_);
                   note("centre_logged", l.substr(at + 29, l.find('\n', at) - at - 29));
                   shot("map");
                   measure();
                   return true;
                 },
                 60000});
  }

  std::string row_;
  std::size_t from_ = 0;
};

class WindowLakes : public ::testing::TestWithParam<zvtest::Desktop> {};

TEST_P(WindowLakes, GreatLakesShoresLieWhereTheyAreOnTheEarth) {
  zvtest::ProgramWindow<LakesDriver> program("lakes_", GetParam(), zvtest::Holds::SampleRun, zv::install_dialogs);
  if (!fs::exists(program.pd().at("MAPFIL/COAST.MAP")))
    ZV_SKIP_MISSING() << "map outline files not built (scripts/mapdata.sh)";
  if (!program.run(300)) return;
  zvtest::Facts& f = program.facts();
  // the area of the lookup list: 45 N 85 W, 12 degrees north to south
  EXPECT_NE(f["lookup_entry"].find("GREAT LAKES"), std::string::npos);
  double lat = 0, lon = 0, ext = 0;
  ASSERT_EQ(std::sscanf(f["centre_logged"].c_str(), "%lf %lf %lf", &lat, &lon, &ext), 3) << f["centre_logged"];
  EXPECT_NEAR(lat, 45.0, 1e-3);
  EXPECT_NEAR(lon, 85.0, 1e-3);
  EXPECT_NEAR(ext, 12.0, 1e-3);
  ASSERT_EQ(f["measured"], "1");
  for (const LakeScan& s : kScans) {
    SCOPED_TRACE(s.name);
    const double want = std::atof(f[std::string(s.name) + "_want"].c_str());
    const double found = std::atof(f[std::string(s.name) + "_found"].c_str());
    const double quarter = std::atof(f[std::string(s.name) + "_quarter"].c_str());
    // a quarter degree is some pixels on this map; the shore is that far
    // from the point inside at least
    ASSERT_GT(quarter, 4.0);
    ASSERT_GT(want, quarter);
    // the point inside is water; the shore ink lies at the shore's place
    EXPECT_GT(found, 3.0);
    EXPECT_NEAR(found, want, quarter + 3.0);
  }
}

INSTANTIATE_TEST_SUITE_P(Desktops, WindowLakes, ::testing::ValuesIn(zvtest::kDesktops), zvtest::desktop_name);

}  // namespace
