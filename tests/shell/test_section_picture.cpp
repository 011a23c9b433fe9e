// Sections of the sample run drawn in automatic mode: a cross section of
// temperature, heights and wind over the frame of the default command set,
// and time sections of temperature and of each level's condensation
// temperature.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/automatic.h"
#include "support/fresh.h"
#include "support/golden.h"
#include "support/progdir.h"
#include "support/session.h"

using namespace zv;

namespace {

struct Case {
  const char* name;
  const char* lines;
};

// The sample run's hours (0 to 24 every 6 hours) as the preset hour list, so
// that every hour of the time section has data.
const char* SAMPLE_HOURS =
    " 500 850 500   0   0  12   0   0\n"
    "111000 925 850 700 500 400 300 250 200 150 100\n"
    " 5   0   6  12  18  24   0   0   0   0   0   0   0   0   0   0   0   0   0   0 1\n";

std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class SectionPicture : public ::testing::TestWithParam<Case> {};

TEST_P(SectionPicture, DrawsTheSection) {
  if (zvtest::ran_in_fresh_process()) return;  // the program starts from a clean process
  const Case& c = GetParam();
  zvtest::ProgDir pd;
  zvtest::sample_folder(pd);
  pd.write_text("USER/INITGRID.SPC", SAMPLE_HOURS);
  zvtest::fresh_kit();
  ASSERT_EQ(zvtest::run_sample_macro(pd, c.name, std::string(c.lines) + "SAVS " + c.name + "\n"), 0);
  const std::string log = read_file(pd.at("ZORVANTIX.LOG"));
  EXPECT_EQ(log.find("SECTION ERROR"), std::string::npos) << "a default-set line failed";
  const std::string out = pd.at(std::string("PRTFIL/") + c.name + ".PNG");
  ASSERT_TRUE(std::filesystem::exists(out));
  EXPECT_EQ(zvtest::match_golden(out, std::string("tests/shell/golden/") + c.name + ".png"), "");
}

INSTANTIATE_TEST_SUITE_P(
    SampleRun, SectionPicture,
    ::testing::Values(Case{"XSECTEMP", "XSCT 50 120 30 80\nTEMP\n"},
                      Case{"XSECHGHT", "XSCT 50 120 30 80\nHGHT\n"},
                      Case{"XSECWIND", "XSCT 50 120 30 80\nWIND\n"},
                      Case{"TSECTEMP", "TSCT 40 100\nTEMP\n"},
                      Case{"TSECTLCL", "TSCT 40 100\nTLCL\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
