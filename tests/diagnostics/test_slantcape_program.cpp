// Slantwise CAPE end to end: "SCAPE" typed in a macro, run by the program in
// automatic mode on the convective sample run, saves a picture kept as a
// golden picture.  The run's omega (Pa/s) carries some paths 50 hPa up in
// three hours, but outside the warm sector (whose upright CAPE starts no
// path) none of them finds slantwise CAPE and the grid is 0: the picture
// shows the map and the field's line with 0.00.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/child.h"
#include "support/golden.h"
#include "support/progdir.h"
#include "support/sample.h"

namespace fs = std::filesystem;

namespace {

// The convective run stores its grid distance and Coriolis parameter; in
// its warm sector, CAPE of a few thousand J/kg under strong vertical shear,
// some slantwise paths are buoyant.  A run without the geometry grids has
// them computed from its latitudes.
TEST(SlantwiseProgram, ScapeOfTheConvectiveRunDrawsAPicture) {
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  ASSERT_EQ(zvtest::write_convective_run(pd), "");
  ASSERT_EQ(zvtest::write_plain_convective_run(pd), "");
  {
    std::ofstream m(pd.at("MACROS/SLANTCAP.CMD"));
    m << "EMAC\nSCAPE\nSAVS SLANTSCAPE\n";
  }
  std::string why;
  const int st = zvtest::run_program_headless(pd.path(), {"26121200.CNV", "SLANTCAP."}, 600, why);
  ASSERT_GE(st, 0) << why;
  EXPECT_EQ(st, 0);
  const std::string made = pd.at("PRTFIL/SLANTSCAPE.PNG");
  ASSERT_TRUE(fs::exists(made));
  std::error_code ec;
  fs::copy_file(made, fs::current_path() / "slant_SCAPE.png", fs::copy_options::overwrite_existing, ec);
  std::string log = pd.read_text("ZORVANTIX.LOG");
  EXPECT_EQ(log.find("NOT AVAILABLE"), std::string::npos);
  EXPECT_EQ(log.find("CALCSLANTWISECAPE: DMAP FFFF FROM THE LATITUDES"), std::string::npos);
  EXPECT_NE(log.find("GETIT1: DMAP "), std::string::npos);
  EXPECT_NE(log.find("CALCULATING SLANTWISE CAPE - PLEASE WAIT..."), std::string::npos);
  const std::size_t at = log.find(" COMPLETE, ");
  ASSERT_NE(at, std::string::npos);
  EXPECT_GT(std::atoi(log.c_str() + at + 11), 0) << log.substr(at, 40);
  EXPECT_EQ(log.find(" PATHS (0 COMPLETE"), std::string::npos);
  EXPECT_EQ(zvtest::match_golden(made, "tests/diagnostics/golden/slant_SCAPE.png"), "");
  // The same run without the geometry grids.
  ASSERT_EQ(zvtest::run_program_headless(pd.path(), {zvtest::PLAIN_CONVECTIVE, "SLANTCAP."}, 600, why), 0) << why;
  log = pd.read_text("ZORVANTIX.LOG");
  EXPECT_NE(log.find("CALCSLANTWISECAPE: DMAP FFFF FROM THE LATITUDES"), std::string::npos);
}

}  // namespace
