// Map areas on a global latitude-longitude grid (the CMC 0.24-degree file of
// the shared data, 0 to 359.76E, 90S to 90N, converted by NGRB2QDX32): the
// columns go round the earth, so a centre anywhere on the globe is on the
// grid, the poles and the date line included, and the temperature drawn
// about it has values.
#include <gtest/gtest.h>
#include <unistd.h>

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

class GlobalGridArea : public ::testing::TestWithParam<Centre> {};

TEST_P(GlobalGridArea, CentreAnywhereOnTheGlobeIsTakenAndDrawsTheField) {
  const std::string file = "CMC_glb_TMP_ISBL_1_latlon.24x.24_2021051800_P000.grib2";
  const std::string src = zvtest::extdata_dir() + "/grib2/" + file;
  if (zvtest::extdata_dir().empty() || !fs::exists(src)) ZV_SKIP_MISSING() << "the shared GRIB2 files";
  const std::string prog = zvtest::built_program();
  ASSERT_FALSE(prog.empty());
  const std::string conv = (fs::path(prog).parent_path() / "tools" / "NGRB2QDX32").string();
  ASSERT_TRUE(fs::exists(conv)) << conv;
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  fs::create_directories(pd.at("GRIB"));
  fs::copy_file(src, pd.at("GRIB/" + file));
  std::string why;
  const int st = zvtest::run_tool({conv}, {pd.path(), "/dev/null"}, why);
  ASSERT_EQ(st, 0) << why;
  ASSERT_TRUE(fs::exists(pd.at("MODEL/21051800.L1500")));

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

}  // namespace global_area_test
