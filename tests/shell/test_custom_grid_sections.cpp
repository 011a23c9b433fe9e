// Sections after a custom grid, as a batch job draws them on the two sample
// runs: a cross or time section is drawn on the file's own grid whatever map
// grid plan view uses, so it is the section drawn without the custom grid
// (the same values dumped, the same picture, position labels and frame
// included), and plan view afterwards is on the custom grid again (the
// values of the custom grid's own plan run).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/kit.h"
#include "support/batch_folder.h"
#include "support/griddump.h"

namespace {

// A folder whose macros run on the sample run or the convective run;
// GRIDS.OUT holds the grids of the last run.
struct SectionFolder : zvtest::BatchFolder {
  explicit SectionFolder(bool convective) : BatchFolder(convective, convective ? "26121200.CNV" : "26121200.SYN") {
    dump_per_run = true;
  }
  std::vector<zvtest::DumpedGrid> grids() const { return zvtest::read_grid_dump(dump()); }
};

long section_pixels_differing(const kit::Image& a, const kit::Image& b) {
  if (a.width != b.width || a.height != b.height || a.width == 0) return -1;
  long n = 0;
  for (std::size_t i = 0; i < a.px.size(); ++i) n += a.px[i] != b.px[i];
  return n;
}

// The "SECTION AXIS LABELS:" lines of a run log.
std::vector<std::string> section_axis_rows(const std::string& log) {
  std::vector<std::string> rows;
  for (std::size_t a = log.find("SECTION AXIS LABELS:"); a != std::string::npos;
       a = log.find("SECTION AXIS LABELS:", a + 1))
    rows.push_back(log.substr(a, log.find('\n', a) - a));
  return rows;
}

struct SectionCase {
  const char* name;
  bool convective;
  const char* section;  // the set-up line
};

class CustomGridSection : public ::testing::TestWithParam<SectionCase> {};

TEST_P(CustomGridSection, IsTheSectionOfTheFilesGridAndPlanViewKeepsTheCustomGrid) {
  const SectionCase& c = GetParam();
  SectionFolder f(c.convective);
  const std::string custom = "CSTMGRID 40 -100 20 LTLN\n";
  const std::string section = std::string(c.section) + "\nDUMP TEMP\nSAVS SECT\n";

  ASSERT_EQ(f.run("PLAIN", section), 0) << f.log();
  const std::vector<zvtest::DumpedGrid> plain = f.grids();
  const kit::Image plain_pic = f.picture("SECT");
  const std::vector<std::string> plain_axis = section_axis_rows(f.log());

  ASSERT_EQ(f.run_text("CUSTOM", custom + "EMAC\nDUMP TEMP 850\n"), 0) << f.log();
  const std::vector<zvtest::DumpedGrid> custom_plan = f.grids();
  ASSERT_EQ(custom_plan.size(), 1u);
  EXPECT_EQ(custom_plan[0].nx, 50);
  EXPECT_EQ(custom_plan[0].ny, 50);

  ASSERT_EQ(f.run_text("BOTH", custom + "EMAC\n" + section + "PLAN\nDUMP TEMP 850\n"), 0) << f.log();
  const std::vector<zvtest::DumpedGrid> both = f.grids();
  const std::string log = f.log();
  EXPECT_EQ(log.find("DO NOT FIT THE BUFFER"), std::string::npos) << "a position grid refused";
  EXPECT_EQ(log.find("CROSS SECTION ERROR"), std::string::npos);

  // The section: the same values, the same picture, the same position labels.
  ASSERT_EQ(plain.size(), 1u);
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(both[0].nx, plain[0].nx);
  EXPECT_EQ(both[0].ny, plain[0].ny);
  EXPECT_EQ(both[0].v, plain[0].v);
  EXPECT_EQ(section_pixels_differing(f.picture("SECT"), plain_pic), 0);
  EXPECT_EQ(section_axis_rows(log), plain_axis);
  // Plan view again: on the custom grid, as its own run.
  EXPECT_EQ(both[1].nx, 50);
  EXPECT_EQ(both[1].ny, 50);
  EXPECT_EQ(both[1].v, custom_plan[0].v);
}

INSTANTIATE_TEST_SUITE_P(SampleRuns, CustomGridSection,
                         ::testing::Values(SectionCase{"SynCross", false, "XSCT 35 110 45 85"},
                                           SectionCase{"CnvCross", true, "XSCT 35 100 40 90"},
                                           SectionCase{"SynTime", false, "TSCT 40 100"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A custom grid on a line with other groups (before or after it) is
// refused by name and the job ends 3: its operands would otherwise be the
// rest of the line and the groups beside it would silently not run.
TEST(CustomGridLine, SharingALineWithOtherGroupsIsRefused) {
  for (const char* line : {"DUMP TEMP 850/CSTMGRID 40 -100 20 LTLN", "CSTMGRID 40 -100 20 LTLN/DUMP TEMP 850",
                           "DUMP TEMP 850/CSTMGRID 9999"}) {
    SectionFolder f(false);
    EXPECT_EQ(f.run_args({f.data, line}), 3) << line << ": " << f.err;
    EXPECT_NE(f.log().find("CSTMGRID REFUSED - TYPE IT ON A LINE OF ITS OWN"), std::string::npos) << line;
    // the map grid is left as it was: a line of its own afterwards still
    // reads the file's own grid
    EXPECT_EQ(f.pd.read_text("GRIDS.OUT"), "") << line;
  }
}

}  // namespace
