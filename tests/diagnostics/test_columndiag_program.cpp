// The column diagnostics end to end: the shipped STABLTY macro run by the
// program in automatic mode on the convective sample run gives the lid,
// moist-layer, lapse-rate, MCS and stability pictures, two of them kept as
// golden pictures.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/qdxwriter.h"
#include "support/child.h"
#include "support/golden.h"
#include "support/progdir.h"
#include "tools/qdxconvect.h"

namespace fs = std::filesystem;

namespace {

TEST(ColumnDiagnosticsProgram, StabltyMacroDrawsTheColumnDiagnostics) {
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  {
    zv::qdxw::FileLayout layout;
    std::vector<zv::qdxw::Field> fields;
    zv::qdxconvect::make(pd.path(), layout, fields);
    ASSERT_EQ(zv::qdxw::write(layout, fields), "");
  }
  std::string why;
  const int st = zvtest::run_program_headless(pd.path(), {"26121200.CNV", "STABLTY."}, 600, why);
  ASSERT_GE(st, 0) << why;
  EXPECT_EQ(st, 0);
  for (const char* n : {"LIDS", "WKMAUL", "LAPSP", "MCSPROB", "BVFS"}) {
    const std::string made = pd.at(std::string("PRTFIL/STAB") + n + ".PNG");
    EXPECT_TRUE(fs::exists(made)) << n << ": no picture";
  }
  const std::string log = pd.read_text("ZORVANTIX.LOG");
  for (const char* routine : {"CALCLIDS", "CALCMAUL", "CALCLAPSE", "CALCMCSMATPROB"})
    EXPECT_NE(log.find(std::string(routine) + ": LEVEL = 1000"), std::string::npos) << routine;
  EXPECT_EQ(log.find("NOT AVAILABLE"), std::string::npos);
  EXPECT_EQ(log.find("LAPSP    2501"), std::string::npos);  // never asked for as a field
  for (const char* n : {"LIDS", "MCSPROB", "LAPSP"}) {
    const std::string made = pd.at(std::string("PRTFIL/STAB") + n + ".PNG");
    EXPECT_EQ(zvtest::match_golden(made, std::string("tests/diagnostics/golden/column_") + n + ".png"), "") << n;
  }
}

}  // namespace
