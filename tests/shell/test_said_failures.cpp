// Batch lines that once drew a wrong picture, or failed without their
// reason, with status 0 or a bare status: each now ends 3 with one line on
// standard error that gives the reason and the form that works, and the
// form that works draws.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/batch_folder.h"
#include "support/child.h"

namespace fs = std::filesystem;

namespace {

struct Refusal {
  const char* file;   // the sample run opened
  const char* lines;  // macro lines (after EMAC), joined by "\n"
  const char* says;   // words the one standard-error line holds
};

zvtest::BatchFolder& folder() {
  static zvtest::BatchFolder f(true);
  return f;
}

// Each refusal ends 3 with its reason on one standard-error line and in the
// run log, and a SAVS after it saves nothing.
void expect_refusals(const std::vector<Refusal>& rows) {
  zvtest::BatchFolder& f = folder();
  for (const Refusal& row : rows) {
    SCOPED_TRACE(std::string(row.file) + ": " + row.lines);
    fs::remove(f.pd.at("PRTFIL/REFUSED.PNG"));
    const int st = f.run("JOBS", std::string(row.lines) + "\nSAVS REFUSED\n", row.file);
    EXPECT_EQ(st, 3);
    const std::vector<std::string> lines = zvtest::program_lines(f.err);
    ASSERT_EQ(lines.size(), 1u) << f.err;
    EXPECT_NE(lines[0].find(row.says), std::string::npos) << lines[0];
    EXPECT_NE(f.log().find(row.says), std::string::npos);
    EXPECT_FALSE(fs::exists(f.pd.at("PRTFIL/REFUSED.PNG")));
  }
}

// Draws the lines, saving the picture as name: status 0, nothing on
// standard error.
kit::Image drawn(const std::string& lines, const std::string& name, const std::string& file = "26121200.SYN") {
  zvtest::BatchFolder& f = folder();
  fs::remove(f.pd.at("PRTFIL/" + name + ".PNG"));
  EXPECT_EQ(f.run("JOBD", lines + "\nSAVS " + name + "\n", file), 0) << lines;
  EXPECT_TRUE(zvtest::program_lines(f.err).empty()) << lines << ": " << f.err;
  return f.picture(name);
}

}  // namespace

// Two fields of different kinds in one group (a "/" forgotten) are no
// vector: refused naming both and the forms that draw them; two components
// of one kind are still a vector, and the form with "/" draws both.
TEST(SaidFailures, UnlikeFieldsAreNoVector) {
  expect_refusals({
      {"26121200.SYN", "HGHT 500 TEMP 850",
       "HGHT 500 TEMP 850: A HEIGHT AND A TEMPERATURE MAKE NO VECTOR (TWO FIELDS OF ONE KIND ARE ITS COMPONENTS): "
       "HGHT 500/TEMP 850 DRAWS BOTH"},
      {"26121200.SYN", "UGRD 500 RELH 700", "UGRD 500 RELH 700: A WIND COMPONENT AND A RELATIVE HUMIDITY MAKE NO VECTOR"},
      {"26121200.SYN", "XSCT 30 100 50 100\nHGHT TEMP", "HGHT TEMP: A HEIGHT AND A TEMPERATURE MAKE NO VECTOR"},
      {"26121200.SYN", "TSCT 40 100\nPRES SFC TEMP", "PRES SFC TEMP: A PRESSURE AND A TEMPERATURE MAKE NO VECTOR"},
  });
  // The wind's components as a vector draw what WIND draws.
  const kit::Image wind = drawn("WIND 500", "VWIND"), parts = drawn("UGRD 500 VGRD 500", "VPARTS");
  EXPECT_EQ(zvtest::pixels_differing_below_labels(wind, parts), 0);
  // The form with "/" draws both: more than either alone.
  const kit::Image both = drawn("HGHT 500/TEMP 850", "VBOTH"), hght = drawn("HGHT 500", "VHGHT"),
                   temp = drawn("TEMP 850", "VTEMP");
  EXPECT_GT(zvtest::pixels_differing_below_labels(both, hght), 1000);
  EXPECT_GT(zvtest::pixels_differing_below_labels(both, temp), 1000);
  // DUMP of the two writes both grids as before.
  zvtest::BatchFolder& f = folder();
  EXPECT_EQ(f.run_args({"26121200.SYN", "DUMP HGHT 500 TEMP 850"}), 0) << f.err;
}

// A picture name written with the picture type's ending is the file's
// name: SAVS cape.png writes PRTFIL/CAPE.PNG (not CAPE.PNG.PNG), the same
// picture SAVS CAPE writes.
TEST(SaidFailures, PictureNameWithItsEndingIsNotGivenItTwice) {
  zvtest::BatchFolder& f = folder();
  for (const char* name : {"CAPE.PNG", "CAPE.PNG.PNG", "PLAIN.PNG"}) fs::remove(f.pd.at(std::string("PRTFIL/") + name));
  ASSERT_EQ(f.run("JOBP", "HGHT 500\nSAVS cape.png\nSAVS PLAIN\n"), 0) << f.err;
  EXPECT_TRUE(zvtest::program_lines(f.err).empty()) << f.err;
  EXPECT_FALSE(fs::exists(f.pd.at("PRTFIL/CAPE.PNG.PNG")));
  EXPECT_EQ(zvtest::pixels_differing_below_labels(f.picture("CAPE"), f.picture("PLAIN")), 0);
}
