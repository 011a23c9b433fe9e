// A file step and a display on one line: with both sample runs open
// (26121200.CNV current, opened last), "DUMP HGHT 500/FI-1" steps back to
// 26121200.SYN, a file on another grid, and dumps its 500 hPa heights there,
// as the two lines "FI-1" and "DUMP HGHT 500" do (the one-line form once
// changed the file and ended 0 with nothing dumped).  The values are those
// the sample run was written with (tools/qdxsample.h), on the plan view's
// thinned window of the file's grid.  Each job is the built program run as a
// user runs it: the line typed as the job's command line and in a macro.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "data/qdxwriter.h"
#include "support/child.h"
#include "support/griddump.h"
#include "support/progdir.h"
#include "support/sample.h"
#include "tools/qdxsample.h"

namespace {

struct Form {
  const char* name;
  const char* macro;  // MACROS/STEP.CMD; "" runs the line typed
  const char* line;
};

class FileStepLine : public ::testing::TestWithParam<Form> {};

TEST_P(FileStepLine, DumpsTheFileSteppedTo) {
  const Form& f = GetParam();
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  zv::qdxw::FileLayout layout;
  std::vector<zv::qdxw::Field> fields;
  zv::qdxsample::make(pd.path(), layout, fields);
  ASSERT_EQ(zv::qdxw::write(layout, fields), "");
  ASSERT_EQ(zvtest::write_convective_run(pd), "");
  std::string arg = f.line;
  if (*f.macro) {
    pd.write_text("MACROS/STEP.CMD", f.macro);
    arg = "STEP.";
  }
  std::string why;
  ASSERT_EQ(zvtest::run_program_headless(pd.path(), {"26121200.SYN", "26121200.CNV", arg}, 180, why), 0) << why;
  ASSERT_TRUE(std::filesystem::exists(pd.at("GRIDS.OUT"))) << "nothing dumped";
  const auto dumps = zvtest::read_grid_dump(pd.read_text("GRIDS.OUT"));
  ASSERT_EQ(dumps.size(), 1u);
  const auto& d = dumps[0];
  // The sample run's grid (93 x 65), every f-th point from the first.
  int step = 0;
  for (int s = 1; s <= 8; s *= 2)
    if ((93 - 1) / s + 1 == d.nx && (65 - 1) / s + 1 == d.ny) step = s;
  ASSERT_GT(step, 0) << "a window of " << d.nx << " x " << d.ny << " is not of the sample run's grid";
  const std::vector<float>* want = nullptr;
  for (const auto& fl : fields)
    if (fl.name == "HGHT" && fl.level == " 500" && fl.hour == 0) want = &fl.values;
  ASSERT_NE(want, nullptr);
  ASSERT_EQ(d.v.size(), static_cast<std::size_t>(d.nx) * static_cast<std::size_t>(d.ny));
  for (int j = 0; j < d.ny; ++j)
    for (int i = 0; i < d.nx; ++i)
      ASSERT_NEAR(d.v[static_cast<std::size_t>(j * d.nx + i)],
                  (*want)[static_cast<std::size_t>(step * j * 93 + step * i)], 0.5)
          << i << "," << j;
}

INSTANTIATE_TEST_SUITE_P(SampleRuns, FileStepLine,
                         ::testing::Values(Form{"OneLineTyped", "", "DUMP HGHT 500/FI-1"},
                                           Form{"OneLineInAMacro", "DUMP HGHT 500/FI-1\n", ""},
                                           Form{"TwoLines", "FI-1\nDUMP HGHT 500\n", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
