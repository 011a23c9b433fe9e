// Level and hour list files read by XLVL and THRS: a count larger than the
// values written is refused by its line and column, and a list that cannot
// be read ends the macro it stands in.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/batch_folder.h"

namespace {

struct ListFolder : zvtest::BatchFolder {
  ListFolder() : BatchFolder(false, "26121200.SYN") {
    dump_per_run = true;
    pd.write_text("USER/SHRT.LVL", " 4 850 700 500\n");
    pd.write_text("USER/SHRT.HRS", " 3   6  12\n");
    pd.write_text("USER/TWO.HRS", " 2  12  24\n");
  }
};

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
