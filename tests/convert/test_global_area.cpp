// Map areas on a global latitude-longitude grid (the CMC 0.24-degree file of
// the shared data, 0 to 359.76E, 90S to 90N, converted by NGRB2QDX32): the
// columns go round the earth, so a centre anywhere on the globe is on the
// grid, the poles and the date line included, and the temperature drawn
// about it has values.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/child.h"
#include "support/griddump.h"
#include "support/missing.h"
#include "support/progdir.h"

namespace global_area_test {

namespace fs = std::filesystem;

struct Centre {
  const char* area;  // the operands of AREA
};

// The CMC file converted in the program folder pd: 21051800.L1500, whose
// columns start at 180 E.
void convert_cmc(zvtest::ProgDir& pd) {
  const std::string file = "CMC_glb_TMP_ISBL_1_latlon.24x.24_2021051800_P000.grib2";
  const std::string src = zvtest::extdata_dir() + "/grib2/" + file;
  if (zvtest::extdata_dir().empty() || !fs::exists(src)) ZV_SKIP_MISSING() << "the shared GRIB2 files";
  const std::string prog = zvtest::built_program();
  ASSERT_FALSE(prog.empty());
  const std::string conv = (fs::path(prog).parent_path() / "tools" / "NGRB2QDX32").string();
  ASSERT_TRUE(fs::exists(conv)) << conv;
  pd.copy_default_tree();
  fs::create_directories(pd.at("GRIB"));
  fs::copy_file(src, pd.at("GRIB/" + file));
  std::string why;
  const int st = zvtest::run_tool({conv}, {pd.path(), "/dev/null"}, why);
  ASSERT_EQ(st, 0) << why;
  ASSERT_TRUE(fs::exists(pd.at("MODEL/21051800.L1500")));
}

class GlobalGridArea : public ::testing::TestWithParam<Centre> {};

TEST_P(GlobalGridArea, CentreAnywhereOnTheGlobeIsTakenAndDrawsTheField) {
  zvtest::ProgDir pd;
  convert_cmc(pd);
  if (HasFatalFailure() || IsSkipped()) return;
  std::string why;
  const Centre& c = GetParam();
  pd.write_text("MACROS/GLB.CMD", std::string("EMAC\nAREA ") + c.area + "\nTEMP 1 DUMP\n");
  pd.write_text("GRIDS.OUT", "");
  ASSERT_EQ(zvtest::run_program_headless(pd.path(), {"21051800.L1500", "GLB."}, 300, why), 0) << why;
  const std::string log = pd.read_text("ZORVANTIX.LOG");
  EXPECT_EQ(log.find("MAP AREA REFUSED"), std::string::npos) << c.area;
  EXPECT_NE(log.find("MAP CENTER LAT/LON/N-S DIST="), std::string::npos) << c.area;
  const auto dumps = zvtest::read_grid_dump(pd.read_text("GRIDS.OUT"));
  ASSERT_EQ(dumps.size(), 1u);
  // Temperatures at 1 hPa, in degrees Celsius: values, and physical ones.
  int present = 0;
  for (const double v : dumps[0].v)
    if (std::fabs(v) < 1.0e20) {
      ++present;
      EXPECT_GT(v, -120.0);
      EXPECT_LT(v, 60.0);
    }
  EXPECT_GT(present, static_cast<int>(dumps[0].v.size()) / 3) << c.area;
}

INSTANTIATE_TEST_SUITE_P(Centres, GlobalGridArea,
                         ::testing::Values(Centre{"0 180 30"}, Centre{"0 -180 30"}, Centre{"90 0 30"},
                                           Centre{"-90 0 30"}, Centre{"45 100 30"}));

// The map area a polar cap leaves in INITMAP.CRD (its whole grid about 75 S
// 177.5 E, 245 degrees of latitude: wider than the earth on a global grid)
// read for the global grid whose columns start at 180 E, next to that
// centre: the map shows every longitude, none cut away at the grid's seam.
TEST(GlobalGridWideArea, AWindowWiderThanTheEarthShowsEveryLongitude) {
  zvtest::ProgDir pd;
  convert_cmc(pd);
  if (HasFatalFailure() || IsSkipped()) return;
  pd.write_text("INITMAP.CRD", "-75 -177.5 245\n");
  pd.write_text("MACROS/GLB.CMD", "EMAC\nTEMP 1 DUMP\nDUMP ALON SFC\n");
  pd.write_text("GRIDS.OUT", "");
  std::string why;
  ASSERT_EQ(zvtest::run_program_headless(pd.path(), {"21051800.L1500", "GLB."}, 300, why), 0) << why;
  const auto dumps = zvtest::read_grid_dump(pd.read_text("GRIDS.OUT"));
  ASSERT_EQ(dumps.size(), 2u);
  const auto& t = dumps[0];
  const auto& lon = dumps[1];
  ASSERT_EQ(t.v.size(), lon.v.size());
  ASSERT_GT(t.nx, 0);
  // the longitudes of the middle row (west-positive), round the earth
  const std::size_t row = static_cast<std::size_t>(t.ny / 2) * static_cast<std::size_t>(t.nx);
  std::vector<double> east;
  for (int i = 0; i < t.nx; ++i) {
    EXPECT_LT(std::fabs(t.v[row + i]), 1.0e20) << "column " << i;
    east.push_back(std::fmod(720.0 - lon.v[row + i], 360.0));
  }
  std::sort(east.begin(), east.end());
  double widest = 360.0 - east.back() + east.front();
  for (std::size_t k = 1; k < east.size(); ++k) widest = std::max(widest, east[k] - east[k - 1]);
  // the map thins the 0.24-degree grid: no gap wider than a few columns
  EXPECT_LT(widest, 5.0) << t.nx << " columns, the widest gap between longitudes " << widest << " degrees";
  std::printf("the map wider than the earth: %d columns, longitudes no more than %.2f degrees apart\n", t.nx, widest);
}

}  // namespace global_area_test
