// Vorticity parts, front zone and trough-ridge vectors end to end: the
// shipped VORTFRNT macro run by the program in automatic mode on the sample
// run; the four pictures kept as golden pictures.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/batch_folder.h"
#include "support/child.h"
#include "support/golden.h"
#include "support/progdir.h"

namespace fs = std::filesystem;

namespace {

TEST(VortFrontProgram, MacroSavesEveryPicture) {
  zvtest::BatchFolder f(false);
  const zvtest::ProgDir& pd = f.pd;
  const int st = f.run_args({"26121200.SYN", "VORTFRNT."}, 300);
  ASSERT_GE(st, 0);
  EXPECT_EQ(st, 0);
  const std::string log = pd.read_text("ZORVANTIX.LOG");
  EXPECT_EQ(log.find("NOT FOUND - TRY AGAIN"), std::string::npos);
  EXPECT_EQ(log.find("NOT AVAILABLE"), std::string::npos);
  EXPECT_EQ(log.find("CANNOT GET"), std::string::npos);
  for (const char* n : {"SHRRVRT", "CRVRVRT", "FNZN", "TRVC"}) {
    const std::string made = pd.at(std::string("PRTFIL/VF") + n + ".PNG");
    ASSERT_TRUE(fs::exists(made)) << n << ": no picture";
    std::error_code ec;
    fs::copy_file(made, fs::current_path() / (std::string("vortfrnt_") + n + ".png"),
                  fs::copy_options::overwrite_existing, ec);
    EXPECT_EQ(zvtest::match_golden(made, std::string("tests/diagnostics/golden/vortfrnt_") + n + ".png"), "") << n;
  }
}

}  // namespace
