// The wind partition end to end: the program in automatic mode on the sample
// run draws the stream function, the velocity potential and the irrotational
// wind of the 250 hPa wind, and the velocity potential of the 700 hPa omega
// typed as a first word, and saves each picture (kept as golden pictures).
#include <gtest/gtest.h>
#include <unistd.h>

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

TEST(PartitionProgram, StreamFunctionVelocityPotentialAndIrrotationalWind) {
  zvtest::BatchFolder f(false);
  const zvtest::ProgDir& pd = f.pd;
  {
    std::ofstream m(pd.at("MACROS/WINDPART.CMD"));
    m << "EMAC\n"
         "AREA 40 100 45\n"

         "STRMFNC WIND 250\n"
         "SAVS PARTSTRM\n"
         "VELPOT WIND 250\n"
         "SAVS PARTVELP\n"
         "WINDIRR WIND 250\n"
         "SAVS PARTWIRR\n"
         "VCHI 700\n"
         "SAVS PARTVCHI\n";
  }
  const int st = f.run_args({"26121200.SYN", "WINDPART."}, 300);
  ASSERT_GE(st, 0);
  EXPECT_EQ(st, 0);
  const std::string log = pd.read_text("ZORVANTIX.LOG");
  if (std::getenv("ZV_SHOW_LOG")) std::fputs(log.c_str(), stderr);
  EXPECT_EQ(log.find("NOT AVAILABLE"), std::string::npos) << log;
  EXPECT_EQ(log.find("SOLVE STOPPED"), std::string::npos) << log;
  for (const char* n : {"STRM", "VELP", "WIRR", "VCHI"}) {
    const std::string made = pd.at(std::string("PRTFIL/PART") + n + ".PNG");
    ASSERT_TRUE(fs::exists(made)) << n << ": no picture\n" << log;
    std::error_code ec;
    fs::copy_file(made, fs::current_path() / (std::string("partition_") + n + ".png"),
                  fs::copy_options::overwrite_existing, ec);
    EXPECT_EQ(zvtest::match_golden(made, std::string("tests/diagnostics/golden/partition_") + n + ".png"), "") << n;
  }
}

}  // namespace
