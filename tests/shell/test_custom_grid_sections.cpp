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
#include "support/child.h"
#include "support/griddump.h"
#include "support/progdir.h"
#include "support/sample.h"

namespace {

struct SectionFolder {
  zvtest::ProgDir pd;
  std::string file;
  explicit SectionFolder(bool convective) : file(convective ? "26121200.CNV" : "26121200.SYN") {
    pd.copy_default_tree();
    EXPECT_EQ(convective ? zvtest::write_convective_run(pd) : zvtest::write_sample_run(pd), "");
  }
  // Runs MACROS/<name>.CMD; the exit status.  GRIDS.OUT and the run log are
  // those of this run.
  int run(const std::string& name, const std::string& text) {
    pd.write_text("GRIDS.OUT", "");
    pd.write_text("MACROS/" + name + ".CMD", text);
    std::string why;
    const int st = zvtest::run_program_headless(pd.path(), {file, name + "."}, 180, why);
    EXPECT_GE(st, 0) << why;
    return st;
  }
  std::vector<zvtest::DumpedGrid> dump() const { return zvtest::read_grid_dump(pd.read_text("GRIDS.OUT")); }
  kit::Image picture(const std::string& name) const {
    kit::Image im;
    EXPECT_EQ(kit::read_image(pd.at("PRTFIL/" + name + ".PNG"), im), 0) << name;
    return im;
  }
  std::string log() const { return pd.read_text("ZORVANTIX.LOG"); }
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

  ASSERT_EQ(f.run("PLAIN", "EMAC\n" + section), 0) << f.log();
  const std::vector<zvtest::DumpedGrid> plain = f.dump();
  const kit::Image plain_pic = f.picture("SECT");
  const std::vector<std::string> plain_axis = section_axis_rows(f.log());

  ASSERT_EQ(f.run("CUSTOM", custom + "EMAC\nDUMP TEMP 850\n"), 0) << f.log();
  const std::vector<zvtest::DumpedGrid> custom_plan = f.dump();
  ASSERT_EQ(custom_plan.size(), 1u);
  EXPECT_EQ(custom_plan[0].nx, 50);
  EXPECT_EQ(custom_plan[0].ny, 50);

  ASSERT_EQ(f.run("BOTH", custom + "EMAC\n" + section + "PLAN\nDUMP TEMP 850\n"), 0) << f.log();
  const std::vector<zvtest::DumpedGrid> both = f.dump();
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
    f.pd.write_text("GRIDS.OUT", "");
    std::string why;
    const int st = zvtest::run_program_headless(f.pd.path(), {f.file, line}, 180, why);
    EXPECT_EQ(st, 3) << line << ": " << why;
    EXPECT_NE(f.log().find("CSTMGRID REFUSED - TYPE IT ON A LINE OF ITS OWN"), std::string::npos) << line;
    // the map grid is left as it was: a line of its own afterwards still
    // reads the file's own grid
    EXPECT_EQ(f.pd.read_text("GRIDS.OUT"), "") << line;
  }
}

}  // namespace
