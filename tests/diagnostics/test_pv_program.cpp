// Potential vorticity end to end: the program in automatic mode on the
// sample run draws "PVTA" of the 500-300 hPa layer and "ERPV" at 300 hPa
// and saves each picture (kept as golden pictures).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/batch_folder.h"
#include "support/child.h"
#include "support/golden.h"
#include "support/progdir.h"

namespace fs = std::filesystem;

namespace {

TEST(PvProgram, LayerAndErtelPotentialVorticity) {
  zvtest::BatchFolder f(false);
  const zvtest::ProgDir& pd = f.pd;
  {
    std::ofstream m(pd.at("MACROS/PVDRAW.CMD"));
    m << "EMAC\n"
         "PVTA LAYR 500 300\n"
         "SAVS PVPVTA\n"
         "ERPV 300\n"
         "SAVS PVERPV\n";
  }
  const int st = f.run_args({"26121200.SYN", "PVDRAW."}, 300);
  ASSERT_GE(st, 0);
  EXPECT_EQ(st, 0);
  const std::string log = pd.read_text("ZORVANTIX.LOG");
  if (std::getenv("ZV_SHOW_LOG")) std::fputs(log.c_str(), stderr);
  EXPECT_EQ(log.find("NOT AVAILABLE"), std::string::npos) << log;
  EXPECT_EQ(log.find("NOT COMPUTED"), std::string::npos) << log;
  EXPECT_NE(log.find("CALCERPV: LEVEL COUNT"), std::string::npos) << log;
  for (const char* n : {"PVTA", "ERPV"}) {
    const std::string made = pd.at(std::string("PRTFIL/PV") + n + ".PNG");
    ASSERT_TRUE(fs::exists(made)) << n << ": no picture\n" << log;
    std::error_code ec;
    fs::copy_file(made, fs::current_path() / (std::string("pv_") + n + ".png"), fs::copy_options::overwrite_existing,
                  ec);
    EXPECT_EQ(zvtest::match_golden(made, std::string("tests/diagnostics/golden/pv_") + n + ".png"), "") << n;
  }
}

}  // namespace
