// The NDFD maximum temperature (1073 by 689 points, hours 14 to 86; hour 0
// holds only the map geometry) converted by NMOSGRB2QDX32 and used as a
// forecaster would: FULG on more points than a display takes says in the
// run log that it thinned and by what factor (every second point: 537 by
// 345), an animation over its hours makes a frame for each hour that holds
// it and ends 0, and the kelvin it is stored in becomes Celsius with SADC.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/child.h"
#include "support/griddump.h"
#include "support/missing.h"
#include "support/progdir.h"

namespace fs = std::filesystem;

namespace {

std::string maxt_file() { return zvtest::extdata_dir() + "/grib2/ds.maxt.bin"; }

// A program folder with the file converted (once for the tests of this file).
const zvtest::ProgDir* converted() {
  static const zvtest::ProgDir pd;
  static const bool ok = [] {
    pd.copy_default_tree();
    fs::create_directories(pd.at("GRIB/MOS"));
    fs::copy_file(maxt_file(), pd.at("GRIB/MOS/ds.maxt.bin"));
    const std::string tool = (fs::path(zvtest::built_program()).parent_path() / "tools" / "NMOSGRB2QDX32").string();
    const std::string cmd = "cd '" + pd.path() + "' && '" + tool + "' > conv.out 2>&1";
    return std::system(cmd.c_str()) == 0 && fs::exists(pd.at("MODEL/11092922.C1073"));
  }();
  return ok ? &pd : nullptr;
}

struct NdfdRun {
  int status = -1;
  std::vector<std::string> lines;
};

NdfdRun run_macro(const zvtest::ProgDir& pd, const std::string& body) {
  pd.write_text("MACROS/NDFD.CMD", "EMAC\n" + body);
  pd.write_text("GRIDS.OUT", "");
  const zvtest::Beside err(pd, ".err");
  std::string why;
  NdfdRun r;
  r.status = zvtest::run_program_headless(pd.path(), {"11092922.C1073", "NDFD."}, 600, why, err.path());
  EXPECT_GE(r.status, 0) << why;
  std::ifstream in(err.path(), std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  r.lines = zvtest::program_lines(text);
  return r;
}

class NdfdProducts : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(maxt_file())) ZV_SKIP_MISSING() << "the shared NDFD file grib2/ds.maxt.bin";
    pd_ = converted();
    ASSERT_NE(pd_, nullptr) << "the NDFD file did not convert";
  }
  const zvtest::ProgDir* pd_ = nullptr;
};

TEST_F(NdfdProducts, FullGridBeyondTheBudgetSaysItThinned) {
  const NdfdRun r = run_macro(*pd_, "FULG\nSFHR 14\nDUMP TMAX SFC\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.lines.empty());
  const std::vector<zvtest::DumpedGrid> g = zvtest::read_grid_dump(pd_->read_text("GRIDS.OUT"));
  ASSERT_EQ(g.size(), 1u);
  // Every second point of the map area: the log's count of its points is
  // above the budget and about four times the points dumped.
  EXPECT_EQ(g[0].nx, (1073 - 1) / 2 + 1);
  const std::string log = pd_->read_text("ZORVANTIX.LOG");
  const std::string says = "SUBSET: FULG: THE MAP AREA HOLDS ";
  const std::size_t at = log.find(says);
  ASSERT_NE(at, std::string::npos);
  const long long points = std::atoll(log.c_str() + at + says.size());
  const long long nx = g[0].nx, ny = g[0].ny;
  EXPECT_GE(points, (2 * nx - 1) * (2 * ny - 1));
  EXPECT_LE(points, (2 * nx + 1) * (2 * ny + 1));
  const std::size_t end = log.find('\n', at);
  const std::string line = log.substr(at, end - at);
  EXPECT_NE(line.find("MORE THAN A DISPLAY TAKES"), std::string::npos) << line;
  EXPECT_NE(line.find("THINNED BY A FACTOR OF 2"), std::string::npos) << line;
}

TEST_F(NdfdProducts, AnimationOverTheHoursOfTheFieldEndsZero) {
  for (const char* name : {"0001", "0002", "0003", "0004", "0005"}) fs::remove(pd_->at(std::string("ANIMATE/") + name + ".BMP"));
  const NdfdRun r = run_macro(*pd_, "ANMA TMAX SFC\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.lines.empty()) << (r.lines.empty() ? "" : r.lines[0]);
  for (const char* name : {"0001", "0002", "0003", "0004"})
    EXPECT_TRUE(fs::exists(pd_->at(std::string("ANIMATE/") + name + ".BMP"))) << name;
  EXPECT_FALSE(fs::exists(pd_->at("ANIMATE/0005.BMP")));
  EXPECT_NE(pd_->read_text("ZORVANTIX.LOG").find("ANIMATION: NO FRAME AT HOUR 0 - "), std::string::npos);

  // A field at no hour still makes no animation, said on the one line.
  const NdfdRun none = run_macro(*pd_, "ANMA NOSUCH SFC\n");
  EXPECT_EQ(none.status, 3);
  ASSERT_EQ(none.lines.size(), 1u);
  EXPECT_NE(none.lines[0].find("not built: no frame was stored"), std::string::npos) << none.lines[0];
  EXPECT_NE(none.lines[0].find("FIELD NOSUCH IS NOT IN THE FILE"), std::string::npos) << none.lines[0];
}

TEST_F(NdfdProducts, KelvinBecomesCelsiusWithAConstant) {
  const NdfdRun r = run_macro(*pd_, "SFHR 38\nDUMP TMAX SFC\nDUMP SADC -273.15 TMAX SFC\n");
  EXPECT_EQ(r.status, 0);
  const std::vector<zvtest::DumpedGrid> g = zvtest::read_grid_dump(pd_->read_text("GRIDS.OUT"));
  ASSERT_EQ(g.size(), 2u);
  ASSERT_EQ(g[0].v.size(), g[1].v.size());
  int valued = 0;
  for (std::size_t k = 0; k < g[0].v.size(); ++k) {
    if (g[0].v[k] > 1e20) continue;  // outside the NDFD area
    ++valued;
    // A July afternoon over the United States: kelvin, not Celsius.
    EXPECT_GT(g[0].v[k], 250.0);
    EXPECT_NEAR(g[1].v[k], g[0].v[k] - 273.15, 1e-3);
  }
  EXPECT_GT(valued, 100);
}

}  // namespace
