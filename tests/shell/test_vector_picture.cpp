// Vectors of the sample run drawn over the map in automatic mode: barbs,
// arrows, streamlines and the wind speed filled under class-coloured arrows.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/cntset.h"
#include "display/strmln.h"
#include "shell/startup.h"
#include "support/fresh.h"
#include "support/automatic.h"
#include "support/golden.h"
#include "support/progdir.h"
#include "support/session.h"

using namespace zv;

namespace {

struct Case {
  const char* name;
  const char* line;
};

class VectorPicture : public ::testing::TestWithParam<Case> {};

TEST_P(VectorPicture, DrawsOverTheMap) {
  if (zvtest::ran_in_fresh_process()) return;  // the program starts from a clean process
  const Case& c = GetParam();
  zvtest::ProgDir pd;
  zvtest::sample_folder(pd);
  zvtest::fresh_kit();
  strmln_reset_own();
  ASSERT_EQ(zvtest::run_sample_macro(pd, c.name, std::string(c.line) + "\nSAVS " + c.name + "\n"), 0);
  EXPECT_GT(CNTSET.AX, 1.0f);  // the speed statistics of this vector
  const std::string out = pd.at(std::string("PRTFIL/") + c.name + ".PNG");
  ASSERT_TRUE(std::filesystem::exists(out));
  EXPECT_EQ(zvtest::match_golden(out, std::string("tests/shell/golden/") + c.name + ".png"), "");
}

INSTANTIATE_TEST_SUITE_P(SampleRun, VectorPicture,
                         ::testing::Values(Case{"BARB250", "BARB WIND 250"},
                                           Case{"AROW250", "AROW WIND 250"},
                                           Case{"STRM500", "STRM WIND 500"},
                                           Case{"FILL850", "WIND 850 CTFC CFCWSPD"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
