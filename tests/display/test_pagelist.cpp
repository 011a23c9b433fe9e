// "LSVG": the list of recorded pages, eleven names to a text row.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/hooks_data.h"
#include "common/runlog.h"
#include "display/pagelist.h"
#include "support/progdir.h"

using namespace zv;

// Checks the page list from two sides: the text rows built from given file names, and the message
// shown when a folder holds no name fit to list. Names starting with "!" or "&" and one-letter
// names are dropped, while the heading row stays even when nothing follows it. Each name fills
// four right-aligned characters and two blanks, so "AB.SVG" gives "  AB  ".
TEST(PageList, RowsOfFourCharacterNames) {
  struct Case {
    std::vector<std::string> files;
    std::vector<std::string> rows;
  } cases[] = {
      {{"!AAA.SVG", "&PRT.SVG", "A.SVG", "ABCD.SVG", "WXYZ.SVG"}, {"SVG FILES:", "ABCD  WXYZ  "}},
      {{"P01.SVG", "LONGNAME.SVG", "AB.SVG"}, {"SVG FILES:", " P01  NAME    AB  "}},
      {{"A.SVG", "!AAB.SVG"}, {"SVG FILES:"}},
      {{"NOTE.TXT.SVG"}, {"SVG FILES:", ".TXT  "}},  // characters 5 to 8 of the 12-character field
  };
  for (const auto& c : cases) {
    int accepted = 0;
    EXPECT_EQ(page_list_rows(c.files, accepted), c.rows);
  }
  // Twelve names are one more than a row holds: heading, eleven names, then "PGLX" alone make
  // three rows.
  std::vector<std::string> twelve;
  for (int k = 0; k < 12; ++k) twelve.push_back(std::string("PG") + static_cast<char>('A' + k) + "X.SVG");
  int accepted = 0;
  const auto rows = page_list_rows(twelve, accepted);
  EXPECT_EQ(accepted, 12);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1], "PGAX  PGBX  PGCX  PGDX  PGEX  PGFX  PGGX  PGHX  PGIX  PGJX  PGKX  ");
  EXPECT_EQ(rows[2], "PGLX  ");
}

// Both files present have names the list leaves out, so a folder with files in it still counts as
// empty.
TEST(PageList, EmptyFolderSaysNoFilesFound) {
  zvtest::ProgDir pd;
  runlog_open(pd.at("ZORVANTIX.LOG"));
  std::filesystem::create_directories(pd.at("PRTFIL"));
  pd.write_text("PRTFIL/A.SVG", "DUMMY SVG FILE\n");
  pd.write_text("PRTFIL/!AAA.SVG", " DUMMY SVG FILE \n");
  std::vector<std::string> shown;
  std::vector<int> modes;
  g_data_hooks.wtqdxmsg = [&](std::string_view t, int, int mode) {
    shown.emplace_back(t);
    modes.push_back(mode);
  };
  LSTSVG();
  std::filesystem::remove_all(pd.at("PRTFIL"));
  LSTSVG();  // no folder at all: the same
  g_data_hooks.reset();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0], ".. NO FILES FOUND");
  EXPECT_EQ(modes[0], 2);
  runlog_close();
  EXPECT_NE(pd.read_text("ZORVANTIX.LOG").find(".. NO FILES FOUND"), std::string::npos);
}
