// A script that reads GRIDS.OUT after a run must not find an earlier run's
// grids there when this run's dump failed: the first line of a run that
// asks for a dump starts the file afresh before it is evaluated, so a dump
// that fails leaves it empty.  A run that asks for no dump leaves the file
// as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/batch_folder.h"
#include "support/child.h"
#include "support/griddump.h"

namespace {

TEST(DumpStale, AFailedDumpLeavesNoEarlierGrid) {
  zvtest::BatchFolder f(false);
  struct Case {
    const char* failing;  // the failing run's line (macro lines joined by "\n")
    const char* says;
  };
  const Case rows[] = {
      {"DUMP NOSUCH 850", "FIELD NOSUCH IS NOT IN THE FILE"},
      {"DUMP ADVT WIND 850 TEMP 850", "ADVT TAKES THE GRID WRITTEN BEFORE THE VECTOR"},
      {"HGHT 500\nDUMP NOSUCH 850", "FIELD NOSUCH IS NOT IN THE FILE"},
      {"XSCT 30 100 50 100\nDUMP NOSUCH", "NOSUCH"},
  };
  for (const Case& row : rows) {
    const std::string line = row.failing;
    SCOPED_TRACE(line);
    ASSERT_EQ(f.run_args({f.data, "DUMP TEMP 850"}), 0) << f.err;
    const std::vector<zvtest::DumpedGrid> good = zvtest::read_grid_dump(f.dump());
    ASSERT_EQ(good.size(), 1u);
    ASSERT_EQ(good[0].v.size(), static_cast<std::size_t>(good[0].nx) * static_cast<std::size_t>(good[0].ny));
    const int st = line.find('\n') == std::string::npos ? f.run_args({f.data, line}) : f.run("STALE", line);
    EXPECT_EQ(st, 3);
    const std::vector<std::string> lines = zvtest::program_lines(f.err);
    ASSERT_EQ(lines.size(), 1u) << f.err;
    EXPECT_NE(lines[0].find(row.says), std::string::npos) << lines[0];
    EXPECT_TRUE(zvtest::read_grid_dump(f.dump()).empty()) << "the earlier run's grid is still in GRIDS.OUT";
    EXPECT_EQ(f.dump().find("TEMP"), std::string::npos);
  }
}

// Within one run the dumps append, and a run without a dump keeps the file.
TEST(DumpStale, ARunWithoutADumpKeepsTheFile) {
  zvtest::BatchFolder f(false);
  ASSERT_EQ(f.run("TWO", "DUMP TEMP 850\nDUMP HGHT 500\n"), 0) << f.err;
  const std::string two = f.dump();
  ASSERT_EQ(zvtest::read_grid_dump(two).size(), 2u);
  ASSERT_EQ(f.run_args({f.data, "HGHT 500"}), 0) << f.err;
  EXPECT_EQ(f.dump(), two);
}

}  // namespace
