/*
 * Checks how the settings file USER/ZORVCFG.DAT and the fill colour file are read, written back
 * and turned into packed colours. A typical test writes both files into its own program folder,
 * calls PROPERTIESLOAD and looks at global blocks such as CFGSET, CFGFIL and MAPDEF. Those blocks
 * outlive a load and a test, so a check that a value is kept first sets or confirms that value.
 * LOADCOLOR works on what was loaded and has to follow a load. The small line readers and writers
 * are also tested directly, without files.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/cfgfil.h"
#include "common/cfgset.h"
#include "common/coltab.h"
#include "common/datafile.h"
#include "common/panels.h"
#include "common/paths.h"
#include "common/recfile.h"
#include "common/runlog.h"
#include "common/runsta.h"
#include "data/dirshared.h"
#include "shell/settings.h"
#include "support/progdir.h"

using namespace zv;

namespace {

// A complete settings file: 104 lines, with the given overrides.
std::string cfg_text(const std::vector<std::pair<int, std::string>>& over = {}) {
  // Index n - 1 holds line n. Lines not set below, such as 43 to 45, stay "0".
  std::vector<std::string> l(104, "0");
  l[0] = "GRIB\\WAFS\\";
  l[1] = "GRIB\\";
  l[2] = "GRIB\\MOS\\";
  l[3] = "OBS\\";
  l[4] = "MODEL\\";
  l[5] = "PRTFIL\\";
  l[6] = "BUFKIT\\";
  l[7] = "METER";
  l[8] = "WORLD";
  l[9] = ".PNG";
  l[10] = "ICAO";
  l[11] = "F";
  l[12] = "KTS";
  l[13] = "BARB";
  l[14] = "1PNL";
  l[15] = "BANNER";
  l[16] = "    1";
  l[17] = "  211";
  // These loops count in line numbers, not indexes: 19 to 42 fills l[18] to l[41].
  for (int n = 19; n <= 42; ++n) l[n - 1] = " 10  20  30";
  for (int n = 46; n <= 77; ++n) l[n - 1] = "255 255   0";
  for (int n = 78; n <= 87; ++n) l[n - 1] = "1";
  for (int n = 88; n <= 93; ++n) l[n - 1] = "    1.5000";
  l[93] = "  0   0   0";
  l[94] = "2";
  l[95] = "1";
  l[96] = "   60";
  l[97] = "    0";
  l[98] = "CUSTOM.GRD";
  l[99] = "0";
  l[100] = "  1024";
  l[101] = "   768";
  l[102] = "0";
  l[103] = "0";
  // Applied last, so an override beats the default, and a later one for the same line beats an
  // earlier one. {5, "D"} replaces l[4]; n has to be 1 to 104.
  for (auto& [n, v] : over) l[n - 1] = v;
  std::string s;
  // The last line gets its CR LF too, so the text holds exactly 104 line ends.
  for (auto& x : l) s += x + "\r\n";
  return s;
}

// A load without this file returns 2, so a test that expects 0 from its own settings text has to
// write it first.
void write_default_fill(const zvtest::ProgDir& pd) { pd.write_text("USER/ZORVCONTFILLDEF.DAT", "2\n255 0 0\n0 0 255\n"); }

}  // namespace

TEST(Posfil, RewindAndSkip) {
  zvtest::ProgDir pd;
  pd.write_text("F.TXT", "one\ntwo\nthree\n");
  TextFile f;
  ASSERT_EQ(f.open(pd.at("F.TXT"), OpenStatus::Old), IO_OK);
  std::string line;
  EXPECT_EQ(POSFIL("F.TXT", f, 1), 0);
  ASSERT_TRUE(f.read_line(line));
  EXPECT_EQ(line, "one");
  EXPECT_EQ(POSFIL("F.TXT", f, 3), 0);
  ASSERT_TRUE(f.read_line(line));
  EXPECT_EQ(line, "three");
  EXPECT_EQ(POSFIL("F.TXT", f, 4), 0);  // the line after the last: positioned, the read fails
  EXPECT_EQ(POSFIL("F.TXT", f, 5), 1);
}

// Result 1 means an item was found, 0 that a comma or slash came first, -1 that the line is blank.
// A bare item ends at a blank, comma or slash; quotes keep all three, and a doubled quote inside
// them gives one.
TEST(ReadForms, FreeTextItems) {
  struct Case {
    const char* line;
    int result;
    const char* value;
  } cases[] = {
      {"MODEL\\", 1, "MODEL\\"},
      {"  D:\\MY DATA\\", 1, "D:\\MY"},
      {"\"D:\\MY DATA\\\"", 1, "D:\\MY DATA\\"},
      {"'a,b/c'", 1, "a,b/c"},
      {"\"say \"\"hi\"\"\"", 1, "say \"hi\""},
      {"ABC,DEF", 1, "ABC"},
      {"ABC/DEF", 1, "ABC"},
      {"/ABC", 0, ""},
      {",ABC", 0, ""},
      {"     ", -1, ""},
      {"", -1, ""},
  };
  for (const Case& c : cases) {
    std::string v;
    EXPECT_EQ(parse_free_item(c.line, v), c.result) << c.line;
    // The value column is compared just for result 1; for 0 and -1 the result alone is tested.
    if (c.result == 1) {
      EXPECT_EQ(v, c.value) << c.line;
    }
  }
}

TEST(ReadForms, Numbers) {
  int rgb[3];
  // Commas do not separate numbers here: even the leading 255 comes out as 0.
  read_n3("255,0,0", rgb);
  EXPECT_EQ(rgb[0], 0);
  EXPECT_EQ(rgb[1], 0);
  EXPECT_EQ(rgb[2], 0);
  read_n3("255 0 0", rgb);
  EXPECT_EQ(rgb[0], 255);
  EXPECT_EQ(rgb[1], 0);
  EXPECT_EQ(rgb[2], 0);
  // rgb still holds 255 0 0 from the call before, so this shows that a short line sets the absent
  // numbers to 0.
  read_n3("  12", rgb);
  EXPECT_EQ(rgb[0], 12);
  EXPECT_EQ(rgb[1], 0);
  EXPECT_EQ(rgb[2], 0);
  EXPECT_EQ(int_word("+17"), 17);
  EXPECT_EQ(int_word("-2147483647"), -2147483647);
  // One above the largest 32-bit int, 2147483647: a word out of range gives 0 and is not clamped.
  EXPECT_EQ(int_word("2147483648"), 0);
  EXPECT_EQ(int_word("12345678901"), 0);
  EXPECT_EQ(int_word("1.5"), 0);
  EXPECT_EQ(int_word("*****"), 0);
  EXPECT_EQ(int_word(""), 0);
  EXPECT_FLOAT_EQ(read_r1("    1.5000"), 1.5f);
  // The exponent is honoured, 2.5 times 100, and the word after the number is ignored.
  EXPECT_FLOAT_EQ(read_r1("2.5E2 junk"), 250.0f);
  EXPECT_FLOAT_EQ(read_r1("abc"), 0.0f);
  // a word after column 90 is not seen
  EXPECT_EQ(read_n1(std::string(90, ' ') + "7"), 0);
}

// A number too wide for its field becomes stars of the field's width. 10 needs two places in a
// field of one and gives "*"; 123456.0000 needs 11 in a field of ten and gives ten stars. The
// substr calls cut off the padding that follows.
TEST(WriteForms, WidthsAndOverflow) {
  EXPECT_EQ(wr_int(10, 1).substr(0, 2), "* ");
  EXPECT_EQ(wr_int(-1, 1).substr(0, 1), "*");
  EXPECT_EQ(wr_int(0, 5).substr(0, 5), "    0");
  EXPECT_EQ(wr_f104(123456.0f).substr(0, 10), "**********");
  EXPECT_EQ(wr_f104(1.5f).substr(0, 10), "    1.5000");
  int c[3] = {255, 0, 7};
  EXPECT_EQ(wr_3i4(c).substr(0, 12), " 255   0   7");
  EXPECT_EQ(wr_text_l("  ABC").size(), 90u);
  // Leading blanks are dropped before the text is padded to 90.
  EXPECT_EQ(wr_text_l("  ABC").substr(0, 4), "ABC ");
  EXPECT_EQ(wr_text_q("D:\\MY DATA\\", true).substr(0, 13), "\"D:\\MY DATA\\\"");
  EXPECT_EQ(wr_text_q("MODEL\\", true).substr(0, 7), "MODEL\\ ");
  EXPECT_EQ(wr_text_q("", true).substr(0, 3), "\"\" ");  // an empty value reads back empty
  EXPECT_EQ(wr_text_l(std::string(100, 'B')), std::string(100, 'B'));  // never cut
}

TEST(Settings, LoadEdgeCases) {
  zvtest::ProgDir pd;
  write_default_fill(pd);
  struct Case {
    int line;
    std::string text;
  };
  // Line 5 single character -> C:\ ; line 10 with a leading blank; line 14 ARROW.
  pd.write_text("USER/ZORVCFG.DAT", cfg_text({{5, "D"}, {10, " .PNG"}, {14, "ARROW"}, {8, "feet"},
                                              {9, "usa"}, {95, "3"}, {98, "2"}, {7, " BUF"}}));
  LWPOS = true;
  ASSERT_EQ(PROPERTIESLOAD(), 0);
  EXPECT_EQ(CFGSET.PRCDIR.trimmed(), "C:\\");
  EXPECT_EQ(DATDIR, "C:\\");
  // The field holds four characters and keeps the leading blank, so " .PNG" loses its G. ARROW is
  // cut to ARRO in the same way.
  EXPECT_EQ(PRTCFG.PRTTYP.view(), " .PN");
  EXPECT_EQ(STNCFG.CWNDDSP.view(), "ARRO");
  // The word is matched with its case: "feet" does not count, while "FEET" in the second load
  // does.
  EXPECT_FALSE(LFEET);
  // The map file name is put in upper case, but CMAPNAM keeps "usa" as written. USA turns LHIRES
  // on and LSTDMAP off; OTHER does the reverse.
  EXPECT_EQ(MAPDEF.CMAPFIL.trimmed(), "MAPFIL\\USA.MAP");
  EXPECT_EQ(MAPDEF.CMAPNAM.trimmed(), "usa");
  EXPECT_TRUE(MAPFLG.LHIRES);
  EXPECT_FALSE(MAPFLG.LSTDMAP);
  EXPECT_TRUE(LWPOS);  // 3 leaves it
  EXPECT_FALSE(CSTGRD.LCSTGRD);
  EXPECT_EQ(CFGSET.BUFDIRCFG.view().substr(0, 5), " BUF ");
  EXPECT_EQ(IOBSGRD, 211);
  EXPECT_EQ(CFGFIL.IFILPAT, 1);

  pd.write_text("USER/ZORVCFG.DAT", cfg_text({{5, "D:\\DATA"}, {9, "OTHER"}, {95, "1"}, {98, "1"}, {8, "FEET"}}));
  ASSERT_EQ(PROPERTIESLOAD(), 0);
  EXPECT_EQ(CFGSET.PRCDIR.trimmed(), "D:\\DATA\\");
  EXPECT_EQ(MAPDEF.CMAPFIL.trimmed(), "MAPFIL\\OTHER.MAP");
  EXPECT_TRUE(MAPFLG.LSTDMAP);
  EXPECT_FALSE(MAPFLG.LHIRES);
  EXPECT_FALSE(LWPOS);
  EXPECT_TRUE(CSTGRD.LCSTGRD);
  EXPECT_TRUE(LFEET);

  // The string has 59 characters, and the added backslash makes 60.
  std::string sixty(59, 'A');
  pd.write_text("USER/ZORVCFG.DAT", cfg_text({{5, sixty}}));
  ASSERT_EQ(PROPERTIESLOAD(), 0);
  EXPECT_EQ(CFGSET.PRCDIR.trimmed(), sixty + "\\");
  EXPECT_EQ(DATDIR, sixty + "\\");  // the whole folder: a path is never cut
}

// Folders of any length stay whole, case included: the processed-data folder
// (DATDIR) and the Bufkit folder of line 7.
TEST(Settings, LongFoldersStayWhole) {
  zvtest::ProgDir pd;
  write_default_fill(pd);
  // This folder has 96 characters, 98 with the quotes added below, so it also runs past column 90.
  // The quotes are needed because a bare item would end at the first slash or blank.
  const std::string data = "/srv/Model Runs/" + std::string(70, 'd') + "/Processed";
  const std::string bufkit = "/srv/Bufkit/" + std::string(60, 'b') + "/Profiles/";
  pd.write_text("USER/ZORVCFG.DAT", cfg_text({{5, "\"" + data + "\""}, {7, bufkit}}));
  ASSERT_EQ(PROPERTIESLOAD(), 0);
  EXPECT_EQ(DATDIR, data + "\\");
  EXPECT_EQ(CFGSET.BUFDIRCFG.trimmed(), bufkit);
  EXPECT_EQ(PRTCFG.BUFDIR.trimmed(), bufkit);
}

// A settings file that is empty or holds no text is reported like a missing
// one (status 1, a message), instead of loading its bytes as settings.
TEST(Settings, EmptyOrDamagedFileIsRefused) {
  zvtest::ProgDir pd;
  write_default_fill(pd);
  std::string random;
  // The fixed seed gives the same 4000 bytes on each run. Unsigned arithmetic wraps, so the
  // overflow is well defined, and bits 16 to 23 of v become the character.
  unsigned v = 12345;
  for (int k = 0; k < 4000; ++k) {
    v = v * 1103515245u + 12345u;
    random += static_cast<char>((v >> 16) & 0xFF);
  }
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"blank lines", "   \r\n\r\n  \r\n"},
      {"random bytes", random},
      {"NUL inside", cfg_text().substr(0, 200) + std::string(1, '\0') + cfg_text().substr(200)},
  };
  runlog_open(pd.at("ZORVANTIX.LOG"));
  for (const auto& c : cases) {
    pd.write_text("USER/ZORVCFG.DAT", c.text);
    // Set again in each round, so that a case does not depend on what the one before it left.
    PANELS.CWINDSPLPNLTYPE = "1PNL";
    EXPECT_EQ(PROPERTIESLOAD(), 1) << c.name;
    EXPECT_EQ(PANELS.CWINDSPLPNLTYPE.trimmed(), "1PNL") << c.name;
    EXPECT_NE(pd.read_text("ZORVANTIX.LOG").find("ZORVCFG.DAT file is empty or is not a settings file"),
              std::string::npos)
        << c.name;
  }
  runlog_close();
  // A good file (DOS end-of-file mark included) still loads.
  pd.write_text("USER/ZORVCFG.DAT", cfg_text() + "\x1A");
  // The mark, byte 1A, stands after the last CR LF and must not make the file count as damaged.
  EXPECT_EQ(PROPERTIESLOAD(), 0);
}

TEST(Settings, EmptyLineTakesNextItemAndShortFile) {
  zvtest::ProgDir pd;
  write_default_fill(pd);
  pd.write_text("USER/ZORVCFG.DAT", cfg_text({{5, "   "}}));
  ASSERT_EQ(PROPERTIESLOAD(), 0);
  EXPECT_EQ(CFGSET.PRCDIR.trimmed(), "PRTFIL\\");  // line 6's item
  EXPECT_EQ(PRTCFG.PRTDIR.trimmed(), "PRTFIL\\");

  // 97 lines: lines 98-104 keep their values, LCSTGRD false, status 0.
  std::string full = cfg_text({{98, "1"}, {104, "1"}});
  // The comma expression writes the file first and then yields the status of the load.
  ASSERT_EQ((pd.write_text("USER/ZORVCFG.DAT", full), PROPERTIESLOAD()), 0);
  EXPECT_TRUE(CSTGRD.LCSTGRD);
  EXPECT_EQ(CFGSET.IZORVCONTFLAG, 1);
  std::string shortf;
  std::size_t pos = 0;
  for (int k = 0; k < 97; ++k) pos = full.find('\n', pos) + 1;
  shortf = full.substr(0, pos);
  pd.write_text("USER/ZORVCFG.DAT", shortf);
  CFGSET.IZORVCONTFLAG = 1;
  ASSERT_EQ(PROPERTIESLOAD(), 0);
  EXPECT_FALSE(CSTGRD.LCSTGRD);
  EXPECT_EQ(CFGSET.IZORVCONTFLAG, 1);
}

TEST(Settings, MissingFilesGiveStatus) {
  zvtest::ProgDir pd;
  // The order matters: neither file is there yet, then the settings file alone, which moves the
  // status from 1 to 2.
  EXPECT_EQ(PROPERTIESLOAD(), 1);  // no ZORVCFG.DAT
  pd.write_text("USER/ZORVCFG.DAT", cfg_text());
  EXPECT_EQ(PROPERTIESLOAD(), 2);  // no ZORVCONTFILLDEF.DAT
  // Saving does not need the fill colour file, but it does need an existing settings file: once
  // that is removed the save returns 1 and creates none.
  EXPECT_EQ(PROPERTIESSAVE(), 0);
  std::filesystem::remove(pd.at("USER/ZORVCFG.DAT"));
  EXPECT_EQ(PROPERTIESSAVE(), 1);
  EXPECT_FALSE(std::filesystem::exists(pd.at("USER/ZORVCFG.DAT")));
}

TEST(Settings, RoundTripEveryLine) {
  zvtest::ProgDir pd;
  write_default_fill(pd);
  pd.write_text("USER/ZORVCFG.DAT",
                cfg_text({{1, "\"D:\\WAFS DATA\\\""}, {5, "\"MY MODEL\\\""}, {99, "\"MY GRID.GRD\""}, {98, "1"},
                          {23, "255 0 0"}, {24, "0 0 255"}, {88, "-2.25"}, {101, "  1366"}, {96, "0"}}));
  ASSERT_EQ(PROPERTIESLOAD(), 0);
  EXPECT_EQ(CFGSET.WAFSDIR.trimmed(), "D:\\WAFS DATA\\");
  std::string before[NCFGLINES];
  // Taken before the save, so that the loop below compares the state before it with the state
  // after reading the file back.
  settings_lines(before);
  ASSERT_EQ(PROPERTIESSAVE(), 0);
  std::string saved = pd.read_text("USER/ZORVCFG.DAT");
  // 104 lines of at least 90 characters, CR LF ends, line 98 "    0".
  int nlines = 0;
  std::size_t p = 0;
  while ((p = saved.find("\r\n", p)) != std::string::npos) {
    // Counts CR LF pairs, stepping over both characters so that none is met twice.
    ++nlines;
    p += 2;
  }
  EXPECT_EQ(nlines, 104);
  EXPECT_NE(saved.find("\r\n    0" + std::string(85, ' ') + "\r\n"), std::string::npos);
  // no temporary file is left beside it
  for (const auto& e : std::filesystem::directory_iterator(pd.at("USER")))
    EXPECT_EQ(e.path().filename().string().find("ZORVCFG.DAT."), std::string::npos) << e.path();
  // Cleared so that the values compared for this block have to come from the saved file and not
  // from memory.
  CFGSET = CfgSetBlock{};
  ASSERT_EQ(PROPERTIESLOAD(), 0);
  std::string after[NCFGLINES];
  settings_lines(after);
  for (int n = 0; n < NCFGLINES; ++n) EXPECT_EQ(before[n], after[n]) << "line " << n + 1;
  EXPECT_EQ(CFGSET.WAFSDIR.trimmed(), "D:\\WAFS DATA\\");
  EXPECT_EQ(CFGSET.PRCDIR.trimmed(), "MY MODEL\\");
  EXPECT_EQ(CSTGRD.CSTGRDFIL.trimmed(), "MY GRID.GRD");
  EXPECT_FALSE(CSTGRD.LCSTGRD);  // the save writes line 98 as 0
}

TEST(Colours, LoadColorPacks) {
  zvtest::ProgDir pd;
  write_default_fill(pd);
  pd.write_text("USER/ZORVCFG.DAT", cfg_text({{23, "255 0 0"}, {24, "0 0 255"}, {41, "256 0 0"}, {46, "1 2 3"}}));
  ASSERT_EQ(PROPERTIESLOAD(), 0);
  LOADCOLOR();
  EXPECT_EQ(COLTAB.ICONCLR[0], 255);
  // Red is the lowest byte, green the next and blue the third: 0 0 255 packs to 255 * 65536 =
  // 16711680, and 255 0 0 to plain 255.
  EXPECT_EQ(COLTAB.ICONCLR[1], 16711680);
  // a component over 255 is taken as 255 as it is read, not carried into green
  EXPECT_EQ(COLTAB.IBKGCLR, pack_rgb(255, 0, 0));
  EXPECT_EQ(SYMSET.ISTNCLR[0], 1 + 2 * 256 + 3 * 65536);
  // Comes from a line that kept the default 10 20 30 of cfg_text.
  EXPECT_EQ(COLTAB.ILLCLR, pack_rgb(10, 20, 30));
}

TEST(Colours, FillColourFile) {
  zvtest::ProgDir pd;
  pd.write_text("USER/ZORVCFG.DAT", cfg_text());
  // count is the expected NFILCOL; r1 and r4 are the expected reds of the first and fourth colour.
  struct Case {
    std::string file;
    int count;
    int r1, r4;
  } cases[] = {
      {"3 colours follow\n1 0 0\n2 0 0\n3 0 0\n", 3, 1, 77},
      {"5\n1 0 0\n2 0 0\n3 0 0\n", 5, 1, 77},  // 4 and 5 keep their values
      {"abc\n9 9 9\n", 0, 77, 77},
      {"-2\n9 9 9\n", -2, 77, 77},
      {"600\n8 0 0\n", 500, 8, 77},  // clamped to 500
  };
  for (const Case& c : cases) {
    // Refilled for each case: a 77 found after the load marks an entry the file did not write. In
    // the first case the file has three colours, so the fourth is still 77.
    for (int k = 0; k < 500; ++k) CFGFIL.IFILR[k] = 77;
    pd.write_text("USER/ZORVCONTFILLDEF.DAT", c.file);
    ASSERT_EQ(PROPERTIESLOAD(), 0) << c.file;
    EXPECT_EQ(CFGFIL.NFILCOL, c.count) << c.file;
    EXPECT_EQ(CFGFIL.IFILR[0], c.r1) << c.file;
    EXPECT_EQ(CFGFIL.IFILR[3], c.r4) << c.file;
  }
  // An empty file keeps the count and the colours.
  CFGFIL.NFILCOL = 42;
  pd.write_text("USER/ZORVCONTFILLDEF.DAT", "");
  ASSERT_EQ(PROPERTIESLOAD(), 0);
  EXPECT_EQ(CFGFIL.NFILCOL, 42);
}

TEST(Colours, ShippedDefaultsLoad) {
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  ASSERT_EQ(PROPERTIESLOAD(), 0);
  LOADCOLOR();
  EXPECT_EQ(PANELS.CWINDSPLPNLTYPE.trimmed(), "1PNL");
  EXPECT_GT(CFGFIL.NFILCOL, 0);
  std::string lines[NCFGLINES];
  settings_lines(lines);
  std::string shipped = pd.read_text("USER/ZORVCFG.DAT");
  int n = 0;
  // Each comparison adds 0 or 1, so n ends as the number of line feeds.
  for (char ch : shipped) n += ch == '\n';
  EXPECT_EQ(n, 104);
}

// The shipped settings quote their folders ("OBS\"): every reader of the
// file takes the same folder from a line, none keeps the quotes, and the
// folders name the shipped program tree.
TEST(Settings, ShippedFoldersReadAlikeEverywhere) {
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  ASSERT_EQ(PROPERTIESLOAD(), 0);
  // Pairs a line number with the value PROPERTIESLOAD stored for it, copied into a string; the
  // loop then reads the same line again through settings_text.
  const struct {
    int line;
    std::string loaded;
  } rows[] = {{1, std::string(CFGSET.WAFSDIR.trimmed())},  {2, std::string(CFGSET.GRIBDIR.trimmed())},
              {3, std::string(CFGSET.MOSDIR.trimmed())},   {4, std::string(CFGSET.OBSDIR.trimmed())},
              {5, std::string(CFGSET.PRCDIR.trimmed())},   {6, std::string(PRTCFG.PRTDIR.trimmed())}};
  for (const auto& r : rows) {
    std::string direct;
    ASSERT_TRUE(settings_text(r.line, direct)) << r.line;
    EXPECT_EQ(direct, r.loaded) << r.line;
    EXPECT_EQ(direct.find('"'), std::string::npos) << r.line;
    // The quotes must go without taking the closing backslash with them.
    EXPECT_EQ(direct.back(), '\\') << r.line;
  }
  EXPECT_EQ(rows[3].loaded, "OBS\\");
  EXPECT_EQ(DATDIR, "MODEL\\");
  for (const char* folder : {"OBS", "MODEL", "GRIB", "PRTFIL"})
    EXPECT_TRUE(std::filesystem::is_directory(resolve(std::string(folder)))) << folder;
  // The data layer's bulletin folder is the loaded observation folder.
  pd.write_text("OBS/Surface/Front/F1.TXT", "VALID 010100\n");
  const dirshared::FrontBulletins fb = dirshared::front_bulletins();
  EXPECT_EQ(fb.folder, resolve("OBS\\Surface\\Front"));
  // The whole list is compared, so the file written above has to be the single bulletin found.
  EXPECT_EQ(fb.files, std::vector<std::string>{"F1.TXT"});
}

// Colour components outside 0..255 in the settings file and the fill colour
// file are brought into range as they are read (an extreme value would
// overflow the packed colour), and the run log names each one.
TEST(Settings, ColourValuesAreRangeChecked) {
  // Both files hold values below 0 and above 255. Those below become 0 and those above 255, so
  // -99999 0 300 is stored as 0 0 255.
  zvtest::ProgDir pd;
  pd.write_text("USER/ZORVCONTFILLDEF.DAT", "2\n-99999 0 300\n2147483647 7 -1\n");
  pd.write_text("USER/ZORVCFG.DAT", cfg_text({{23, "-99999 128 99999"}, {41, " 256 -1 2147483647"}}));
  runlog_open(pd.at("ZORVANTIX.LOG"));
  ASSERT_EQ(PROPERTIESLOAD(), 0);
  runlog_close();
  // Mind the index order: in ICONRGB the first index is the colour component, while in IMAPRGB
  // below it is the second. The 128 in between is in range and stays.
  EXPECT_EQ(CFGSET.ICONRGB[0][0], 0);
  EXPECT_EQ(CFGSET.ICONRGB[1][0], 128);
  EXPECT_EQ(CFGSET.ICONRGB[2][0], 255);
  EXPECT_EQ(CFGSET.IMAPRGB[2][0], 255);
  EXPECT_EQ(CFGSET.IMAPRGB[2][1], 0);
  EXPECT_EQ(CFGSET.IMAPRGB[2][2], 255);
  EXPECT_EQ(CFGFIL.IFILR[0], 0);
  EXPECT_EQ(CFGFIL.IFILB[0], 255);
  EXPECT_EQ(CFGFIL.IFILR[1], 255);
  EXPECT_EQ(CFGFIL.IFILG[1], 7);
  EXPECT_EQ(CFGFIL.IFILB[1], 0);
  // Read after runlog_close, when the load has finished logging.
  const std::string log = pd.read_text("ZORVANTIX.LOG");
  EXPECT_NE(log.find("ZORVCFG.DAT LINE 23: COLOUR VALUE -99999 OUTSIDE 0-255, TAKEN AS 0"), std::string::npos) << log;
  EXPECT_NE(log.find("ZORVCONTFILLDEF.DAT LINE 3: COLOUR VALUE 2147483647 OUTSIDE 0-255, TAKEN AS 255"),
            std::string::npos);
}
