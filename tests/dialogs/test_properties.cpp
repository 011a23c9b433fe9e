// The properties dialog driven headless: the settings file read onto the
// pages, what the person types, ticks and chooses, and the file OK writes
// (through the shell's writer, read back by the shell's reader).
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/cfgfil.h"
#include "common/cfgset.h"
#include "common/panels.h"
#include "common/runlog.h"
#include "common/text.h"
#include "dialogs/install_dialogs.h"
#include "dialogs/properties.h"
#include "kit/kit.h"
#include "shell/dialog_hooks.h"
#include "shell/settings.h"
#include "support/diskfull.h"
#include "support/progdir.h"
#include "support/session.h"

using namespace zv;

namespace {

// The 104 values of a settings file (line n at index n-1), unpadded.
std::vector<std::string> values() {
  std::vector<std::string> l(104, "0");
  const char* words[] = {"GRIB\\WAFS\\", "GRIB\\", "GRIB\\MOS\\", "OBS\\", "MODEL\\", "PRTFIL\\", "BUFKIT\\",
                         "METER",      "WORLD", ".PNG",       "ICAO", "F",      "KTS",     "BARB",   "1PNL",
                         "BANNER"};
  for (int n = 1; n <= 16; ++n) l[n - 1] = words[n - 1];
  l[16] = "    1";
  l[17] = "  211";
  for (int n = 19; n <= 77; ++n) l[n - 1] = "  10  20  30";
  for (int n = 43; n <= 45; ++n) l[n - 1] = "2";
  for (int n = 78; n <= 87; ++n) l[n - 1] = "1";
  for (int n = 88; n <= 93; ++n) l[n - 1] = "    1.5000";
  l[93] = "   0   0   0";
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
  return l;
}

std::string join(const std::vector<std::string>& l, std::size_t width = 0) {
  std::string s;
  for (const std::string& x : l) s += (width ? pad(x, std::max(width, x.size())) : x) + "\r\n";
  return s;
}

std::vector<std::string> with(std::vector<std::pair<int, std::string>> over) {
  std::vector<std::string> l = values();
  for (auto& [n, v] : over) l[n - 1] = v;
  return l;
}

// The lines of a file, line ends removed.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::size_t p = 0;
  while (p < text.size()) {
    std::size_t e = text.find('\n', p);
    if (e == std::string::npos) e = text.size();
    std::string l = text.substr(p, e - p);
    if (!l.empty() && l.back() == '\r') l.pop_back();
    out.push_back(l);
    p = e + 1;
  }
  return out;
}

struct Properties : ::testing::Test {
  zvtest::ProgDir pd;
  void SetUp() override {
    zvtest::fresh_kit();
    CFGSET = {};
    PRTCFG = {};
    STNCFG = {};
    PANELS = {};
    CSTGRD = {};
    CFGFIL = {};
    IOBSGRD = 0;
    ASSERT_TRUE(runlog_open(pd.at("ZORVANTIX.LOG")));
    pd.write_text("USER/ZORVCONTFILLDEF.DAT", "2\n255 0 0\n0 0 255\n");
  }
  void TearDown() override {
    runlog_close();
    CFGSET = {};
    PRTCFG = {};
    STNCFG = {};
    PANELS = {};
    CSTGRD = {};
    CFGFIL = {};
    IOBSGRD = 0;
    kit::reset();
  }
  void write_cfg(const std::string& text) const { pd.write_text("USER/ZORVCFG.DAT", text); }
  std::string cfg() const { return pd.read_text("USER/ZORVCFG.DAT"); }
  std::vector<std::string> cfg_lines() const { return lines_of(cfg()); }
  // The dialog over the file with a script of the person's actions.
  void run(std::string_view script) const {
    ASSERT_TRUE(kit::script::load(script));
    PROPERTIESCONFIG();
    EXPECT_FALSE(kit::dialog_loaded(125));
  }
  std::string log() const { return pd.read_text("ZORVANTIX.LOG"); }
  int log_count(std::string_view needle) const {
    const std::string l = log();
    int n = 0;
    for (std::size_t p = l.find(needle); p != std::string::npos; p = l.find(needle, p + 1)) ++n;
    return n;
  }
  bool message_shown(std::string_view title) const {
    for (const std::string& t : kit::transcript())
      if (t.find("MESSAGE BOX [" + std::string(title) + "]") != std::string::npos) return true;
    return false;
  }
};

// The file the dialog writes for the values above: 90-character lines.
std::string canonical() {
  std::vector<std::string> l = values();
  l[0] = "GRIB\\WAFS\\";
  return join(l, 90);
}

TEST_F(Properties, OkOnCanonicalFileRewritesItByteForByte) {
  write_cfg(canonical());
  run("button 125 1466\n");
  EXPECT_EQ(cfg(), canonical());
  EXPECT_EQ(log_count("PROPERTIESCONFIG: IZORVCONTFLAG READ = 0"), 1);
  EXPECT_EQ(log_count("PROPERTIESCONFIG: IDF_CONTOURLABEL_INTEGER ISET START = 1"), 1);
  // no temporary file is left beside it
  for (const auto& e : std::filesystem::directory_iterator(pd.at("USER")))
    EXPECT_EQ(e.path().filename().string().find("ZORVCFG.DAT."), std::string::npos) << e.path();
}

TEST_F(Properties, LongFileIsCutAndShortFileCompletedFromMemory) {
  // 120 lines: lines 105-120 are gone
  std::vector<std::string> l = values();
  for (int n = 105; n <= 120; ++n) l.push_back("EXTRA " + std::to_string(n));
  write_cfg(join(l));
  run("button 125 1466\n");
  EXPECT_EQ(cfg(), canonical());

  // 60 lines: lines 61-104 from memory; the "READ" line needs all 104
  CFGSET.IWINSIZ[1] = 1200;
  CFGSET.IHODSCL[1] = 45;
  l = values();
  l.resize(60);
  write_cfg(join(l));
  runlog_close();
  ASSERT_TRUE(runlog_open(pd.at("ZORVANTIX.LOG")));
  run("button 125 1466\n");
  const std::vector<std::string> out = cfg_lines();
  ASSERT_EQ(out.size(), 104u);
  for (int n = 1; n <= 60; ++n) EXPECT_EQ(out[n - 1], canonical().substr((n - 1) * 92, 90)) << n;
  EXPECT_EQ(out[100], pad("  1200", 90));
  EXPECT_EQ(out[96], pad("   45", 90));
  EXPECT_EQ(log_count("IZORVCONTFLAG READ"), 0);
}

TEST_F(Properties, CancelLeavesFileAndMissingFileShowsNothing) {
  write_cfg(canonical());
  // a colour typed (memory changes at once), then Cancel
  run("type 103 1150 77\nbutton 125 1467\n");
  EXPECT_EQ(cfg(), canonical());
  EXPECT_EQ(CFGSET.ICONRGB[0][0], 77);
  EXPECT_EQ(log_count("ISET START"), 0);
  // the script used up: the dialog answers Cancel by itself
  run("");
  EXPECT_EQ(cfg(), canonical());

  std::filesystem::remove(pd.at("USER/ZORVCFG.DAT"));
  run("");
  EXPECT_FALSE(std::filesystem::exists(pd.at("USER/ZORVCFG.DAT")));
  EXPECT_TRUE(kit::transcript().empty() || !message_shown("Error"));
  // a damaged file is left alone as well
  pd.write_bytes("USER/ZORVCFG.DAT", {0, 1, 2, 3});
  run("button 125 1466\n");
  EXPECT_EQ(pd.read_bytes("USER/ZORVCFG.DAT"), (std::vector<unsigned char>{0, 1, 2, 3}));
}

TEST_F(Properties, FileValuesOnThePagesAndWhatOkWrites) {
  write_cfg(join(with({{8, "meter"},
                       {14, "ARROW"},
                       {23, "  10  20"},
                       {78, "2"},
                       {95, "0"},
                       {104, "2"},
                       {98, "5"},
                       {96, "5"},
                       {17, "   77"},
                       {18, "  199"},
                       {99, "OLD.GRD"},
                       {88, "0.5"},
                       {9, "MARS"},
                       {16, "WHATEVER"}})));
  PropertiesDialog d;
  ASSERT_TRUE(d.open());
  kit::dialog_select(130);
  EXPECT_EQ(kit::get_radio(1386), 2);  // "meter" is no "METER": Feet
  EXPECT_EQ(kit::get_radio(1399), 2);
  EXPECT_EQ(kit::get_radio(1415), 0);  // polarity 0: neither
  EXPECT_EQ(kit::get_radio(1410), 4);  // other map base: OTHER (HI REZ)
  EXPECT_EQ(kit::get_radio(1405), 1);  // any other banner word: BANNER
  kit::dialog_select(137);
  EXPECT_EQ(kit::get_radio(1637), 0);  // label mode 2: neither
  kit::dialog_select(128);
  EXPECT_FALSE(kit::get_check(1300));  // switch 2: unticked
  EXPECT_TRUE(kit::get_check(1301));
  kit::dialog_select(126);
  EXPECT_TRUE(kit::get_check(1623));   // line 98 = 5 ticks the box
  EXPECT_EQ(kit::get_string(1630), "OLD.GRD");
  kit::dialog_select(129);
  EXPECT_EQ(kit::get_radio(1581), 2);  // scaling 5: manual
  kit::dialog_select(103);
  int v = -1;
  ASSERT_TRUE(kit::get_integer(1152, v));
  EXPECT_EQ(v, 0);  // a two-number colour line: blue 0
  kit::Event ok;
  ok.type = kit::kEvButton;
  ok.v[0] = 125;
  ok.v[1] = 1466;
  EXPECT_FALSE(d.handle(ok));
  d.close();

  const std::vector<std::string> out = cfg_lines();
  ASSERT_EQ(out.size(), 104u);
  const struct {
    int line;
    const char* text;
  } want[] = {{8, "FEET"},   {9, "OTHER"},  {14, "ARRO"},         {16, "BANNER"}, {17, "   77"},
              {18, "  199"}, {23, "  10  20   0"}, {78, "0"}, {79, "1"}, {88, "    0.5000"},
              {95, "0"},     {96, "0"},     {98, "    5"},      {99, "OLD.GRD"}, {104, "2"}};
  for (const auto& w : want) EXPECT_EQ(out[w.line - 1], pad(w.text, 90)) << "line " << w.line;
  for (const std::string& l : out) EXPECT_EQ(l.size(), 90u) << l;
}

// A colour value outside 0-255 (the fields of the contour page and the
// sounding border take any number as typed) is refused at OK, beside its
// field: the dialog stays up and the file keeps what it held.
TEST_F(Properties, ColourOutsideTheRangeIsRefusedAtOk) {
  for (const char* typed : {"type 103 1150 500\n", "type 128 1289 -5\n"}) {
    write_cfg(canonical());
    run(std::string(typed) + "button 125 1466\nbutton 125 1467\n");
    EXPECT_EQ(cfg(), canonical()) << typed;
  }
  EXPECT_EQ(log_count("Colour value 500 refused: the red of a colour is 0 to 255."), 1);
  EXPECT_EQ(log_count("Colour value -5 refused: the blue of a colour is 0 to 255."), 1);
  bool beside = false;
  for (const std::string& t : kit::transcript())
    if (t.find("FIELD 1150 OF DIALOG 103 REFUSED: Colour value 500") != std::string::npos) beside = true;
  EXPECT_TRUE(beside);
}

TEST_F(Properties, TypedValuesReachTheFileInTheirColumns) {
  write_cfg(canonical());
  run("type 103 1150 250\n"
      "type 131 1248 300\n"  // refused: 0-255
      "type 128 1289 5\n"
      "type 132 1569 0.5\n"
      "type 132 1570 123456\n"  // refused: wider than the line's columns
      "type 129 1584 99999\n"
      "type 137 1620 0\n"  // refused: at least 1
      "type 137 1621 900\n"
      "choose 126 1623 1\n"
      "choose 130 1387 1\n"
      "choose 130 1400 1\n"
      "choose 130 1416 1\n"
      "choose 137 1638 1\n"
      "choose 137 1635 1\n"
      "choose 128 1300 0\n"
      "type 126 1245 4\n"
      "button 125 1466\n");
  const std::vector<std::string> out = cfg_lines();
  ASSERT_EQ(out.size(), 104u);
  const struct {
    int line;
    const char* text;
  } want[] = {{8, "FEET"},        {14, "ARRO"},         {23, " 250  20  30"}, {46, "  10  20  30"},
              {55, "  10  20   5"}, {88, "    0.5000"}, {89, "    1.5000"},   {97, "99999"},
              {98, "    1"},       {95, "1"},           {101, "  1024"},      {102, "   900"},
              {103, "1"},          {104, "1"},          {78, "0"},            {43, "4"}};
  for (const auto& w : want) EXPECT_EQ(out[w.line - 1], pad(w.text, 90)) << "line " << w.line;
  EXPECT_EQ(log_count("ISET START = 2"), 1);
}

TEST_F(Properties, ChosenColourReachesSpinsSwatchAndFile) {
  write_cfg(canonical());
  PropertiesDialog d;
  ASSERT_TRUE(d.open());
  kit::dialog_select(131);
  EXPECT_EQ(kit::field_background(1277), kit::rgb(10, 20, 30));
  ASSERT_TRUE(kit::script::load("colour 200 100 50\nbutton 131 1499\ncolour-cancel\nbutton 131 1498\n"));
  EXPECT_TRUE(d.handle(kit::wait_event()));
  kit::dialog_select(131);
  EXPECT_EQ(kit::field_background(1277), kit::rgb(200, 100, 50));
  int r = 0, g = 0, b = 0;
  kit::get_integer(1251, r);
  kit::get_integer(1258, g);
  kit::get_integer(1265, b);
  EXPECT_EQ(r * 1000000 + g * 1000 + b, 200100050);
  EXPECT_EQ(CFGSET.ISTNRGB[1][0], 10);  // the block follows at the next change or OK
  // a cancelled chooser changes nothing
  EXPECT_TRUE(d.handle(kit::wait_event()));
  kit::dialog_select(131);
  EXPECT_EQ(kit::field_background(1276), kit::rgb(10, 20, 30));
  // the swatch keeps its colour through a tab change
  ASSERT_TRUE(kit::script::load("choose 125 1149 126\nchoose 125 1149 131\nbutton 125 1466\n"));
  EXPECT_TRUE(d.handle(kit::wait_event()));
  EXPECT_TRUE(d.handle(kit::wait_event()));
  kit::dialog_select(131);
  EXPECT_EQ(kit::field_background(1277), kit::rgb(200, 100, 50));
  EXPECT_FALSE(d.handle(kit::wait_event()));
  d.close();
  EXPECT_EQ(cfg_lines()[46], pad(" 200 100  50", 90));
}

TEST_F(Properties, FoldersSelectedAndTyped) {
  write_cfg(canonical());
  const std::string long_prc = "MODEL\\" + std::string(93, 'q') + "\\";  // 100 characters
  const std::string bufkit = "BUFKIT\\" + std::string(62, 'B') + "\\";   // 70 characters
  ASSERT_EQ(long_prc.size(), 100u);
  ASSERT_EQ(bufkit.size(), 70u);
  run("file /data/grib/wafs\n"
      "button 127 1565\n"
      "file-cancel\n"
      "button 127 1566\n"
      "type 127 1223 grib\\mos2\\\n"
      "type 127 1225 " + long_prc + "\n"
      "type 127 1228 " + bufkit + "\n"
      "button 125 1466\n");
  std::vector<std::string> out = cfg_lines();
  EXPECT_EQ(out[0], pad("\"/DATA/GRIB/WAFS\\\"", 90));  // one backslash added; capitals
  EXPECT_EQ(out[1], pad("GRIB\\", 90));
  EXPECT_EQ(out[2], pad("GRIB\\MOS2\\", 90));
  EXPECT_EQ(out[4], long_prc);  // whole, and its case kept
  EXPECT_EQ(out[6], pad(upper(bufkit), 90));

  // the shell's reload reads them whole; its own save keeps them
  ASSERT_EQ(PROPERTIESLOAD(), 0);
  EXPECT_EQ(CFGSET.PRCDIR.trimmed(), long_prc);
  EXPECT_EQ(CFGSET.BUFDIRCFG.trimmed(), upper(bufkit));
  ASSERT_EQ(PROPERTIESSAVE(), 0);
  out = cfg_lines();
  EXPECT_EQ(out[4], long_prc);
  EXPECT_EQ(out[6], pad(upper(bufkit), 90));
}

TEST_F(Properties, TypedFoldersInCapitalsButTheProcessedDataFolder) {
  write_cfg(canonical());
  // a command-bar button and a close request of the main window meanwhile
  // change nothing
  run("type 127 1221 a\\\ntype 127 1222 b\\\ntype 127 1223 c\\\ntype 127 1224 d\\\n"
      "type 127 1225 e\\\ntype 127 1226 f\\\ntype 127 1228 g\\\n"
      "button 101 1\nclose\nbutton 125 1466\n");
  const std::vector<std::string> out = cfg_lines();
  const char* want[] = {"A\\", "B\\", "C\\", "D\\", "e\\", "F\\", "G\\"};
  for (int n = 1; n <= 7; ++n) EXPECT_EQ(out[n - 1], pad(want[n - 1], 90)) << "line " << n;
}

TEST_F(Properties, EmptyFoldersAndBlankLinesReadAsTheShellReadsThem) {
  // an empty folder is written so that it reads back empty
  write_cfg(canonical());
  run("type 127 1224 \nbutton 125 1466\n");
  EXPECT_EQ(cfg_lines()[3], pad("\"\"", 90));
  ASSERT_EQ(PROPERTIESLOAD(), 0);
  EXPECT_EQ(CFGSET.OBSDIR.trimmed(), "");
  EXPECT_EQ(CFGSET.PRCDIR.trimmed(), "MODEL\\");

  // a hand-edited blank line 5: the dialog shows what the shell reads
  write_cfg(join(with({{5, ""}})));
  ASSERT_EQ(PROPERTIESLOAD(), 0);
  const std::string shell5(CFGSET.PRCDIR.trimmed()), shell6(PRTCFG.PRTDIR.trimmed());
  CFGSET = {};
  PRTCFG = {};
  PropertiesDialog d;
  ASSERT_TRUE(d.open());
  kit::dialog_select(127);
  EXPECT_EQ(kit::get_string(1225), shell5);
  EXPECT_EQ(kit::get_string(1226), shell6);
  d.close();
}

TEST_F(Properties, EveryWrittenFileReadsBackToTheSameValues) {
  write_cfg(join(with({{1, "\"D:\\MY DATA\\\""}, {99, "\"MY GRID.GRD\""}, {98, "1"}, {10, ".BMP"}, {11, "WMO"}})));
  run("type 132 1571 -2.25\nchoose 130 1392 1\nbutton 125 1466\n");
  const std::string first = cfg();
  ASSERT_EQ(PROPERTIESLOAD(), 0);
  EXPECT_EQ(CFGSET.WAFSDIR.trimmed(), "D:\\MY DATA\\");
  EXPECT_EQ(CSTGRD.CSTGRDFIL.trimmed(), "MY GRID.GRD");
  EXPECT_TRUE(CSTGRD.LCSTGRD);
  EXPECT_EQ(PRTCFG.PRTTYP.str(), ".BMP");
  EXPECT_EQ(STNCFG.CSTNIDTYP.str(), "WMO ");
  EXPECT_FLOAT_EQ(CFGSET.STRMSET[2], -2.25f);
  // a second OK over the reloaded settings writes the same file
  run("button 125 1466\n");
  EXPECT_EQ(cfg(), first);
}

TEST_F(Properties, FailedWriteKeepsTheOldFile) {
  write_cfg(canonical());
  {
    // the new file cannot be written out (the disk is full)
    zvtest::DiskFull full;
    run("type 103 1150 99\nbutton 125 1466\n");
  }
  EXPECT_EQ(cfg(), canonical());
  EXPECT_TRUE(message_shown("Error"));
  // nothing half-written is left beside it
  for (const auto& e : std::filesystem::directory_iterator(pd.at("USER")))
    EXPECT_EQ(e.path().filename().string().find("ZORVCFG.DAT."), std::string::npos) << e.path();
  if (::geteuid() != 0) {
    // a read-only USER folder
    namespace fs = std::filesystem;
    fs::permissions(pd.at("USER"), fs::perms::owner_write, fs::perm_options::remove);
    run("type 103 1150 99\nbutton 125 1466\n");
    fs::permissions(pd.at("USER"), fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(cfg(), canonical());
  }
}

TEST_F(Properties, LoadKeepsTheBareFileName) {
  write_cfg(canonical());
  run("file /somewhere/else/NEWGRID.GRD\nbutton 126 1631\nbutton 125 1466\n");
  EXPECT_EQ(cfg_lines()[98], pad("NEWGRID.GRD", 90));
  EXPECT_EQ(CSTGRD.CSTGRDFIL.trimmed(), "NEWGRID.GRD");

  run("file-cancel\nbutton 126 1631\nbutton 125 1466\n");
  EXPECT_EQ(cfg_lines()[98], pad("NEWGRID.GRD", 90));
  EXPECT_EQ(log_count("ERROR..., IERROR6 = "), 1);
  EXPECT_EQ(log_count("IERROR6 MSG = "), 1);

  const std::string long_name = std::string(81, 'G');
  run("file C:\\GRIDS\\" + long_name + "\nbutton 126 1631\nbutton 125 1466\n");
  EXPECT_TRUE(message_shown("Select Custom Grid Description"));
  EXPECT_EQ(cfg_lines()[98], pad("NEWGRID.GRD", 90));

  const struct {
    const char* chosen;
    const char* bare;
  } cases[] = {{"C:\\A\\B\\X.GRD", "X.GRD"}, {"/a/b/y.grd", "y.grd"}, {"Z.GRD", "Z.GRD"}, {"a\\b/c", "c"}};
  for (const auto& c : cases) EXPECT_EQ(grid_file_name(c.chosen), c.bare) << c.chosen;
  EXPECT_EQ(selected_folder("/x/y"), "/x/y\\");
  EXPECT_EQ(selected_folder("C:\\"), "C:\\\\");  // a drive root keeps its own
}

TEST_F(Properties, MenuItemOpensTheInstalledDialog) {
  write_cfg(canonical());
  install_dialogs();
  ASSERT_TRUE(kit::script::load("type 103 1151 5\nbutton 125 1466\n"));
  dialog_hooks().PROPERTIESCONFIG();
  dialog_hooks().reset();
  EXPECT_EQ(cfg_lines()[22], pad("  10   5  30", 90));
}

}  // namespace
