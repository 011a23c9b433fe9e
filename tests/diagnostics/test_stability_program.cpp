// The stability parameters end to end: the shipped STABLTY macro run by the
// program in automatic mode on the convective sample run; every word gives a
// picture, the CAPE, STP and wind-profile ones kept as golden pictures.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/child.h"
#include "support/golden.h"
#include "support/progdir.h"
#include "support/sample.h"

namespace fs = std::filesystem;

namespace {

// Launches the built program as a child process in a scratch program tree, then judges the run
// from outside by its exit status, the pictures it saved and its log. A missing program or a
// negative status ends the test at once, while picture and log checks carry on after a failure.
TEST(StabilityProgram, StabltyMacroSavesEveryPicture) {
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  ASSERT_EQ(zvtest::write_convective_run(pd), "");
  std::string program;
  // ZV_PROGRAM overrides the path; otherwise a test binary at build/tests/x looks for
  // build/zorvantix.
  if (const char* p = std::getenv("ZV_PROGRAM")) program = p;
  else program = (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "zorvantix").string();
  ASSERT_TRUE(fs::exists(program)) << "the built program is not at " << program;
  std::string why;
  const std::string folder = pd.path();
  const int st = zvtest::run_child(
      [&] {
        if (::chdir(folder.c_str()) != 0) return 103;
        ::setenv("ZV_KIT_HEADLESS", "1", 1);
        ::execl(program.c_str(), "zorvantix", "26121200.CNV", "STABLTY.", static_cast<char*>(nullptr));
        // Reached only when execl fails, so 104 means the program never started and 103 that the
        // folder could not be entered.
        return 104;
      },
      600, why);
  ASSERT_GE(st, 0) << why;
  EXPECT_EQ(st, 0);
  for (const char* n : {"CPOS", "CNEG", "LIFT", "KINX", "PLCL", "PWATT", "STP", "INVLSI", "SHER03", "RMSS", "BLKS",
                        "SHRVCT03", "BRCH"}) {
    const std::string made = pd.at(std::string("PRTFIL/STAB") + n + ".PNG");
    EXPECT_TRUE(fs::exists(made)) << n << ": no picture";
    std::error_code ec;
    // With ec passed, a missing picture does not throw here, and the loop still reports the
    // remaining names.
    fs::copy_file(made, fs::current_path() / (std::string("stab_") + n + ".png"), fs::copy_options::overwrite_existing,
                  ec);
  }
  const std::string log = pd.read_text("ZORVANTIX.LOG");
  EXPECT_EQ(log.find("NOT FOUND - TRY AGAIN"), std::string::npos);
  EXPECT_EQ(log.find("not available"), std::string::npos);
  // An empty log would pass both absence checks above but fails this one.
  EXPECT_NE(log.find("CALCULATING CPOS - PLEASE WAIT..."), std::string::npos);
  for (const char* n : {"CPOS", "STP", "SHER03", "RMSS", "BLKS", "SHRVCT03", "BRCH"}) {
    const std::string made = pd.at(std::string("PRTFIL/STAB") + n + ".PNG");
    EXPECT_EQ(zvtest::match_golden(made, std::string("tests/diagnostics/golden/stab_") + n + ".png"), "") << n;
  }
}

}  // namespace
