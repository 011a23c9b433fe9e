// The potential temperature at a pressure level: where the file holds the
// temperature at that level it is T (1000/p)^(R/cp) of the stored
// temperature; where the file does not hold the level the line fails (3)
// naming the level and the file's levels, as the temperature itself does,
// instead of handing on the 2 m temperature brought to that pressure.
//
// The reference: Poisson's equation with R/cp = 287.04 / 1004.6 for dry air
// (Wallace and Hobbs, Atmospheric Science, 2nd ed., section 3.5), applied
// here to the temperature the program dumps at the same level.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/batch_folder.h"
#include "support/griddump.h"

namespace {

constexpr double KAPPA = 287.04 / 1004.6;

TEST(ThetaLevels, LevelTheFileLacksFailsNamingTheLevel) {
  zvtest::BatchFolder f;
  f.dump_per_run = true;
  for (const char* line : {"DUMP THTA 50", "DUMP THTA 70"}) {
    SCOPED_TRACE(line);
    const std::string level = std::string(line).substr(10);
    EXPECT_EQ(f.run_args({"26121200.CNV", line}), 3);
    const std::string said = "LEVEL " + level + " IS NOT IN THE FILE";
    EXPECT_NE(f.err.find(said), std::string::npos) << f.err;
    EXPECT_NE(f.err.find("(LEVELS"), std::string::npos) << f.err;
    EXPECT_NE(f.log().find(said), std::string::npos);
    EXPECT_TRUE(zvtest::read_grid_dump(f.dump()).empty()) << f.dump().substr(0, 400);
  }
}

TEST(ThetaLevels, LevelTheFileHoldsIsPoissonOfItsTemperature) {
  zvtest::BatchFolder f;
  f.dump_per_run = true;
  ASSERT_EQ(f.run_args({"26121200.CNV", "DUMP TEMP 400"}), 0) << f.err;
  const std::vector<zvtest::DumpedGrid> t = zvtest::read_grid_dump(f.dump());
  ASSERT_EQ(t.size(), 1u);
  ASSERT_EQ(f.run_args({"26121200.CNV", "DUMP THTA 400"}), 0) << f.err;
  const std::vector<zvtest::DumpedGrid> th = zvtest::read_grid_dump(f.dump());
  ASSERT_EQ(th.size(), 1u);
  ASSERT_EQ(th[0].v.size(), t[0].v.size());
  ASSERT_FALSE(t[0].v.empty());
  const double factor = std::pow(1000.0 / 400.0, KAPPA);
  for (std::size_t k = 0; k < t[0].v.size(); ++k) {
    const double want = (t[0].v[k] + 273.15) * factor;  // the dump gives Celsius
    ASSERT_NEAR(th[0].v[k], want, 0.05) << "point " << k;
  }
}

// The surface words still take the temperature near the ground.
TEST(ThetaLevels, SurfaceWordsStillDeliver) {
  zvtest::BatchFolder f;
  f.dump_per_run = true;
  for (const char* line : {"DUMP THTA SFC", "DUMP THTA 2M"}) {
    SCOPED_TRACE(line);
    EXPECT_EQ(f.run_args({"26121200.CNV", line}), 0) << f.err;
    const std::vector<zvtest::DumpedGrid> g = zvtest::read_grid_dump(f.dump());
    ASSERT_EQ(g.size(), 1u);
    for (const double v : g[0].v) {
      EXPECT_GT(v, 230.0);
      EXPECT_LT(v, 340.0);
    }
  }
}

}  // namespace
