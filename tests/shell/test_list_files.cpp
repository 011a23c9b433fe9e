// Level and hour list files read by XLVL and THRS: a level list is drawn
// from the ground up whatever order it is written in, a count larger than
// the values written is refused by its line and column, and a list that
// cannot be read ends the macro it stands in.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/batch_folder.h"
#include "support/griddump.h"

namespace {

struct ListFolder : zvtest::BatchFolder {
  ListFolder() : BatchFolder(false, "26121200.SYN") {
    dump_per_run = true;
    pd.write_text("USER/SRT.LVL", " 4 850 700 500 300\n");
    pd.write_text("USER/MIX.LVL", " 4 500 850 700 300\n");
    pd.write_text("USER/DUP.LVL", " 5 500 850 500 700 300\n");
    pd.write_text("USER/SHRT.LVL", " 4 850 700 500\n");
    pd.write_text("USER/SHRT.HRS", " 3   6  12\n");
    pd.write_text("USER/TWO.HRS", " 2  12  24\n");
  }
  std::vector<zvtest::DumpedGrid> grids() const { return zvtest::read_grid_dump(dump()); }
};

// The last " NPLVL,PLVL = " line of a run log.
std::string level_line(const std::string& log) {
  const std::size_t a = log.rfind(" NPLVL,PLVL = ");
  return a == std::string::npos ? std::string() : log.substr(a, log.find('\n', a) - a);
}

// A list in any order, or with a level twice, is the section of the same
// levels written from the ground up: the same values row for row.
TEST(ListFiles, LevelsAreDrawnFromTheGroundUpOnce) {
  ListFolder f;
  const std::string body = "XSCT 30 100 50 100\nDUMP TEMP\n";
  ASSERT_EQ(f.run("SORTED", "XLVL SRT\n" + body), 0) << f.log();
  const std::vector<zvtest::DumpedGrid> sorted = f.grids();
  ASSERT_EQ(sorted.size(), 1u) << f.dump();
  EXPECT_EQ(level_line(f.log()), " NPLVL,PLVL = 4  850  700  500  300");
  for (const char* list : {"MIX", "DUP"}) {
    SCOPED_TRACE(list);
    ASSERT_EQ(f.run(list, "XLVL " + std::string(list) + "\n" + body), 0) << f.log();
    EXPECT_EQ(level_line(f.log()), " NPLVL,PLVL = 4  850  700  500  300");
    EXPECT_NE(f.log().find("LEVEL LIST PUT IN ORDER FROM THE GROUND UP, EACH LEVEL ONCE"), std::string::npos);
    const std::vector<zvtest::DumpedGrid> g = f.grids();
    ASSERT_EQ(g.size(), 1u) << f.dump();
    EXPECT_EQ(g[0].nx, sorted[0].nx);
    EXPECT_EQ(g[0].ny, sorted[0].ny);
    EXPECT_EQ(g[0].v, sorted[0].v);
  }
}

struct Refusal {
  const char* what;
  const char* macro;   // the macro's lines
  const char* reason;  // what the one stderr line holds
};

// A list that cannot be read is refused by its line and column (its blank
// columns are not read as the ground or hour 0), and the lines of the
// macro after it do not run with the list in force.
TEST(ListFiles, AnUnreadableListIsRefusedAndEndsTheMacro) {
  const Refusal rows[] = {
      {"levels fewer than counted", "XLVL SHRT\nXSCT 30 100 50 100\nTEMP\nSAVS Z9\n",
       "LEVEL LIST FILE USER/SHRT.LVL, LINE 1: LEVEL 4 (COLUMNS 15-18) IS BLANK, BUT THE COUNT (COLUMNS 1-2) IS 4"},
      {"hours fewer than counted", "THRS SHRT\nTSCT 40 100\nTEMP\nSAVS Z9\n",
       "HOUR LIST FILE USER/SHRT.HRS, LINE 1: HOUR 3 (COLUMNS 11-14) IS BLANK, BUT THE COUNT (COLUMNS 1-2) IS 3"},
      {"a missing hour list", "THRS NONE\nTSCT 40 100\nTEMP\nSAVS Z9\n", "HOUR LIST FILE USER/NONE.HRS DOES NOT EXIST"},
      {"a missing level list", "XLVL NONE\nXSCT 30 100 50 100\nTEMP\nSAVS Z9\n",
       "LEVEL LIST FILE USER/NONE.LVL DOES NOT EXIST"},
      {"a word after the name", "THRS TWO EXTRA\nTSCT 40 100\nTEMP\nSAVS Z9\n",
       "THRS TAKES ONE LIST NAME: \"EXTRA\" AFTER TWO WOULD NOT BE READ"},
      {"hours written in place of a name", "THRS 0 12 24\nTSCT 40 100\nTEMP\nSAVS Z9\n",
       "THRS TAKES THE NAME OF AN HOUR LIST FILE, NOT THE HOURS"},
      {"a name with its extension", "THRS TWO.\nTSCT 40 100\nTEMP\nSAVS Z9\n",
       "THE NAME IS WRITTEN WITHOUT ITS EXTENSION, \".HRS\" IS ADDED"},
      {"a folder of the list's name", "THRS DIR\nTSCT 40 100\nTEMP\nSAVS Z9\n",
       "HOUR LIST FILE USER/DIR.HRS IS A FOLDER, NOT A LIST FILE"},
  };
  ListFolder f;
  std::filesystem::create_directories(f.pd.at("USER/DIR.HRS"));
  for (const Refusal& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(f.run("JOB", row.macro), 3) << f.log();
    const std::vector<std::string> lines = zvtest::program_lines(f.err);
    ASSERT_EQ(lines.size(), 1u) << f.err;
    EXPECT_NE(lines[0].find(row.reason), std::string::npos) << lines[0];
    EXPECT_NE(f.log().find("MACRO ENDED"), std::string::npos) << f.log();
    EXPECT_FALSE(std::filesystem::exists(f.pd.at("PRTFIL/Z9.PNG")));
  }
}

}  // namespace
