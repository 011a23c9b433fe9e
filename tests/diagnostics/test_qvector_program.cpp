// Q-vectors, Corfidi vectors and the layer-mean wind end to end: the program
// in automatic mode on the sample run draws "QVCT" at 700 hPa, "CFDV" and
// "MWNDP 850-300" as vectors; the three pictures kept as golden pictures.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/batch_folder.h"
#include "support/child.h"
#include "support/golden.h"
#include "support/progdir.h"

namespace fs = std::filesystem;

namespace {

TEST(QVectorProgram, QVectorCorfidiAndMeanWindDrawAsVectors) {
  zvtest::BatchFolder f(false);
  const zvtest::ProgDir& pd = f.pd;
  pd.write_text("MACROS/QVECTORS.CMD",
                "EMAC\n"
                "AREA 40 100 45\n"
                "QVCT 700\n"
                "SAVS QVQVCT\n"
                "CFDV\n"
                "SAVS QVCFDV\n"
                "MWNDP 850-300\n"
                "SAVS QVMWND\n");
  const int st = f.run_args({"26121200.SYN", "QVECTORS."}, 300);
  ASSERT_GE(st, 0);
  EXPECT_EQ(st, 0);
  const std::string log = pd.read_text("ZORVANTIX.LOG");
  for (const char* bad : {"NOT AVAILABLE", "NOT FOUND - TRY AGAIN", "CANNOT GET"})
    EXPECT_EQ(log.find(bad), std::string::npos) << bad;
  for (const char* n : {"QVCT", "CFDV", "MWND"}) {
    const std::string made = pd.at(std::string("PRTFIL/QV") + n + ".PNG");
    ASSERT_TRUE(fs::exists(made)) << n << ": no picture";
    EXPECT_EQ(zvtest::match_golden(made, std::string("tests/diagnostics/golden/qvector_") + n + ".png"), "") << n;
  }
}

}  // namespace
