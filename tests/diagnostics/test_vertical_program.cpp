// Fields on isentropic, constant-height and potential-vorticity levels end to
// end: the program in automatic mode on the sample run draws "TEMP I300",
// "RELH H100" and the dynamic tropopause "PRES PV20" as plan views like any
// stored field; all kept as golden pictures.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/batch_folder.h"
#include "support/child.h"
#include "support/golden.h"
#include "support/progdir.h"

namespace fs = std::filesystem;

namespace {

TEST(VerticalLevelsProgram, IsentropicHeightAndPvLevelsDrawAsPlanViews) {
  zvtest::BatchFolder f(false);
  const zvtest::ProgDir& pd = f.pd;
  pd.write_text("MACROS/VLEVELS.CMD",
                "EMAC\n"
                "AREA 40 100 45\n"
                "TEMP I300\n"
                "SAVS VLEVTI300\n"
                "RELH H100\n"
                "SAVS VLEVRH100\n"
                "PRES PV20\n"
                "SAVS VLEVPPV20\n");
  const int st = f.run_args({"26121200.SYN", "VLEVELS."}, 300);
  ASSERT_GE(st, 0);
  EXPECT_EQ(st, 0);
  const std::string log = pd.read_text("ZORVANTIX.LOG");
  EXPECT_EQ(log.find("NOT FOUND - TRY AGAIN"), std::string::npos);
  EXPECT_EQ(log.find("NO ISENTROPIC DATA CALCULATED"), std::string::npos);
  for (const char* n : {"VLEVTI300", "VLEVRH100", "VLEVPPV20"}) {
    const std::string made = pd.at(std::string("PRTFIL/") + n + ".PNG");
    ASSERT_TRUE(fs::exists(made)) << n << ": no picture";
    EXPECT_EQ(zvtest::match_golden(made, std::string("tests/diagnostics/golden/") + n + ".png"), "") << n;
  }
}

}  // namespace
