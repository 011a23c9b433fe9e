// The observation conversion dialog: the date and hours from the clock and
// the FTPCMD.DAT offset, the converter's arguments, the refusals, the
// custom grid "Load" and the observation file editor, driven headless with
// a stand-in OBS2QDX in the program folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "common/cfgset.h"
#include "common/datafile.h"
#include "common/filinf.h"
#include "common/runlog.h"
#include "dialogs/ingest.h"
#include "kit/kit.h"
#include "standin_programs.h"
#include "support/child.h"
#include "support/missing.h"
#include "support/progdir.h"
#include "support/session.h"

using namespace zv;

namespace {

// Fields not passed here keep their DateTime defaults, and the minutes are 0 unless a case needs
// them.
kit::os::DateTime at(int y, int mo, int d, int h, int mi = 0) {
  kit::os::DateTime t;
  t.year = y;
  t.month = mo;
  t.day = d;
  t.hour = h;
  t.minute = mi;
  return t;
}

// Only day and hour come back, but the month and year of the local time decide where a month ends.
// For example 21:00 on 28 February plus 5 is hour 26, so 02:00 on the next day, which is the 29th
// in 2024 and the 1st in 2023.
TEST(ObsTime, ClockAndOffsetRollAcrossDaysMonthsAndYears) {
  const struct {
    kit::os::DateTime local;
    int offset, day, hour;
  } cases[] = {
      {at(2024, 2, 28, 21), 5, 29, 2},   // leap year
      {at(2023, 2, 28, 21), 5, 1, 2},    // common year
      {at(2026, 12, 31, 23, 30), 1, 1, 0},
      {at(2024, 3, 1, 1), -3, 29, 22},   // back into a leap February
      {at(2023, 3, 1, 1), -3, 28, 22},
      {at(2027, 1, 1, 0), -1, 31, 23},   // back across the year
      {at(2026, 6, 5, 12), 0, 5, 12},
      {at(2026, 4, 30, 20), 28, 2, 0},   // more than a day on
      {at(2000, 2, 28, 23), 1, 29, 0},   // 2000 is a leap year
      {at(2100, 2, 28, 23), 1, 1, 0},    // 2100 is not
  };
  for (const auto& c : cases) {
    // Minutes are dropped, not rounded: 23:30 on 31 December plus 1 is 00:30, reported as hour 0
    // of day 1. An offset may pass more than one midnight: 20:00 on 30 April plus 28 is hour 48,
    // so hour 0 on 2 May.
    const ObsTime t = observation_time(c.local, c.offset);
    EXPECT_EQ(t.day, c.day) << c.local.year << "-" << c.local.month << "-" << c.local.day << " " << c.offset;
    EXPECT_EQ(t.hour, c.hour) << c.local.year << "-" << c.local.month << "-" << c.local.day << " " << c.offset;
  }
}

// The list starts with the program name, then day, surface hour, upper air hour, grid and
// reanalysis, always in that order. Days and hours are padded to two digits and the NWS grid to
// three. An empty list means the request was refused, with the reason left in why.
TEST(ObsArguments, OptionsInOrderAndRefusals) {
  ObsRequest a;
  a.day = 5;
  a.surface = true;
  a.surface_hour = 12;
  a.upper_air = true;
  a.upper_air_hour = 12;
  a.grid = ObsRequest::Nws;
  a.nws_grid = 3;
  std::string why;
  EXPECT_EQ(obs_arguments(a, why), (std::vector<std::string>{"OBS2QDX", "D05", "S12", "U12", "N003"}));

  // Surface is not set, so no S option appears, while hour 0 is a real hour and gives U00. The
  // octants are put into capitals, and nws_grid 7 is ignored because the grid kind is Wafs.
  ObsRequest b;
  b.day = 31;
  b.upper_air = true;
  b.upper_air_hour = 0;
  b.grid = ObsRequest::Wafs;
  b.octants = "ij";
  b.reanalyse = true;
  b.nws_grid = 7;
  EXPECT_EQ(obs_arguments(b, why), (std::vector<std::string>{"OBS2QDX", "D31", "U00", "WIJ", "R"}));

  // The copy still carries nws_grid 3, yet None leaves out N003: the grid kind alone decides which
  // grid field is used. A custom name with a space stays one argument.
  ObsRequest c = a;
  c.grid = ObsRequest::None;
  EXPECT_EQ(obs_arguments(c, why), (std::vector<std::string>{"OBS2QDX", "D05", "S12", "U12"}));
  c.grid = ObsRequest::Custom;
  c.custom_grid = "MY GRID.grd";
  EXPECT_EQ(obs_arguments(c, why), (std::vector<std::string>{"OBS2QDX", "D05", "S12", "U12", "CMY GRID.grd"}));

  // Octants are refused for a letter such as Q, for an empty text, for nine letters and for a
  // space between letters. A custom grid must be a bare file name: either kind of slash, an empty
  // name or a tab is refused, though a plain space was accepted above.
  const struct {
    ObsRequest::Grid grid;
    std::string text;
  } refused[] = {
      {ObsRequest::Wafs, "IQ"},      {ObsRequest::Wafs, ""},          {ObsRequest::Wafs, "IJKLMNOPI"},
      {ObsRequest::Wafs, "I J"},     {ObsRequest::Custom, "../x.grd"}, {ObsRequest::Custom, "USER\\x.grd"},
      {ObsRequest::Custom, ""},      {ObsRequest::Custom, "a\tb.grd"},
  };
  for (const auto& r : refused) {
    // Each case starts from the valid request a, so the grid text is the only possible cause of a
    // refusal.
    ObsRequest q = a;
    q.grid = r.grid;
    (r.grid == ObsRequest::Wafs ? q.octants : q.custom_grid) = r.text;
    EXPECT_TRUE(obs_arguments(q, why).empty()) << r.text;
    EXPECT_FALSE(why.empty()) << r.text;
  }
  ObsRequest n = a;
  n.nws_grid = 0;
  EXPECT_TRUE(obs_arguments(n, why).empty());
}

struct ObsDialogTest : ::testing::Test {
  zvtest::ProgDir pd;
  // These initialisers run before SetUp overwrites the settings, so they hold the values TearDown
  // puts back for the next test.
  int iobsgrd_ = IOBSGRD;
  int obsflg_ = OBSFLG;
  std::string datdir_ = DATDIR;
  std::string cstgrdfil_{CSTGRD.CSTGRDFIL.trimmed()};
  void SetUp() override {
    zvtest::fresh_kit();
    ASSERT_TRUE(runlog_open(pd.at("ZORVANTIX.LOG")));
    // The kit's own messages go into the run log too, which is where logged() searches. The log
    // must be open before the sink is set.
    kit::set_log_sink([](std::string_view s) { logline(s); });
    kit::RootOptions r;
    r.menu_id = 30001;
    ASSERT_EQ(kit::open_root(r), kit::kRootWindow);
    // A fixed clock makes the defaults predictable: without an offset file the dialog opens with
    // day 5 and hour 12 for both kinds of report.
    g_obs_clock = [] { return at(2026, 6, 5, 12, 30); };
    OBSFLG = 0;
    IOBSGRD = 211;
  }
  void TearDown() override {
    // A started converter may outlive the dialog, so its end is awaited before the settings and
    // the kit are reset. The wait gives up after about 5 seconds (500 times 10 ms).
    for (int i = 0; i < 500 && kit::os::running_children() > 0; ++i) {
      kit::os::reap_children();
      kit::os::sleep_ms(10);
    }
    g_obs_clock = nullptr;
    IOBSGRD = iobsgrd_;
    OBSFLG = obsflg_;
    DATDIR = datdir_;
    CSTGRD.CSTGRDFIL = cstgrdfil_;
    FILINF = {};
    // The sink writes through logline, so it is detached before the log closes.
    kit::set_log_sink(nullptr);
    runlog_close();
    kit::reset();
  }
  std::string log() const { return pd.read_text("ZORVANTIX.LOG"); }
  bool logged(const std::string& s) const { return log().find(s) != std::string::npos; }
  bool message_shown(const std::string& title, const std::string& text) const {
    // Title and text must stand in the same transcript entry, so two different boxes cannot
    // satisfy the check together.
    for (const std::string& l : kit::transcript())
      if (l.find("MESSAGE BOX [" + title + "]") != std::string::npos && l.find(text) != std::string::npos)
        return true;
    return false;
  }
  // A refusal said beside the field, holding text.
  bool refused_beside(int field, const std::string& text) const {
    for (const std::string& l : kit::transcript())
      if (l.find("FIELD " + std::to_string(field) + " OF DIALOG 121 REFUSED") != std::string::npos &&
          l.find(text) != std::string::npos)
        return true;
    return false;
  }
  // Runs the dialog with a script; the stand-in's record when one was
  // expected.
  zvtest::Record run(const std::string& s, bool expect_start = true) {
    zvtest::write_stand_in(pd, "OBS2QDX");
    kit::script::clear();
    EXPECT_TRUE(kit::script::load(s)) << s;
    INGESTOBS();
    // An event left over means the dialog closed earlier than the script expected, or never
    // reached that step.
    EXPECT_EQ(kit::script::pending_events(), 0u) << s;
    EXPECT_FALSE(kit::dialog_loaded(121));
    if (!expect_start) return {};
    return zvtest::wait_record(pd, "OBS2QDX");
  }
};

// Starting the conversion also stores the grid number in IOBSGRD, as the last check shows.
TEST_F(ObsDialogTest, NwsGridWithBothHours) {
  const zvtest::Record r =
      run("choose 121 1119 1\nchoose 121 1120 1\nchoose 121 1103 1\nset 121 1108 3\nbutton 121 1111\n");
  ASSERT_TRUE(r.arrived);
  EXPECT_EQ(r.cwd, zvtest::real_folder(pd));
  EXPECT_EQ(r.args, (std::vector<std::string>{"D05", "S12", "U12", "N003"}));
  EXPECT_EQ(IOBSGRD, 3);
}

TEST_F(ObsDialogTest, WafsOctantsUpperAirOnlyReanalysed) {
  g_obs_clock = [] { return at(2026, 8, 31, 0, 10); };
  const zvtest::Record r =
      run("choose 121 1120 1\nchoose 121 1104 1\ntype 121 1110 ij\nchoose 121 1109 1\nbutton 121 1111\n");
  ASSERT_TRUE(r.arrived);
  EXPECT_EQ(r.args, (std::vector<std::string>{"D31", "U00", "WIJ", "R"}));
  // the NWS grid field kept the setting's grid
  EXPECT_EQ(IOBSGRD, 211);
}

// Line two of the file is the offset: 21 plus 5 gives 02:00 on the 29th. The surface hour is taken
// as it is, but upper air falls back to 00 or 12: 2 gives U00 and 22 gives U12.
TEST_F(ObsDialogTest, DefaultsFromTheClockAndTheOffsetFile) {
  g_obs_clock = [] { return at(2024, 2, 28, 21); };
  pd.write_text("FTPCMD.DAT", "0\n5\n");
  zvtest::Record r = run("choose 121 1119 1\nchoose 121 1120 1\nbutton 121 1111\n");
  EXPECT_EQ(r.args, (std::vector<std::string>{"D29", "S02", "U00"}));
  EXPECT_EQ(pd.read_text("FTPCMD.DAT"), "0\n5\n");
  // a negative offset rolls back: 01:00 on 1 March less 3 hours
  g_obs_clock = [] { return at(2023, 3, 1, 1); };
  pd.write_text("FTPCMD.DAT", "7\n-3\n");
  r = run("choose 121 1119 1\nchoose 121 1120 1\nbutton 121 1111\n");
  EXPECT_EQ(r.args, (std::vector<std::string>{"D28", "S22", "U12"}));
}

TEST_F(ObsDialogTest, OffsetFileReadOnlyAndZeroWhenUnreadable) {
  EXPECT_EQ(observation_offset(pd.at("FTPCMD.DAT")), 0);
  EXPECT_FALSE(std::filesystem::exists(pd.at("FTPCMD.DAT")));
  // The first number on line two counts, with CRLF endings and a byte order mark tolerated. Line
  // one must be a number as well: "x" there gives 0 although line two holds 5.
  const struct {
    const char* text;
    int offset;
  } cases[] = {{"0\n5\n", 5}, {"1 2\r\n-4 9\r\n", -4}, {"\xEF\xBB\xBF" "0\n6\n", 6},
               {"0\n", 0},    {"x\n5\n", 0},          {"0\nfive\n", 0}, {"", 0}};
  for (const auto& c : cases) {
    pd.write_text("FTPCMD.DAT", c.text);
    EXPECT_EQ(observation_offset(pd.at("FTPCMD.DAT")), c.offset) << c.text;
  }
}

TEST_F(ObsDialogTest, NoGridButtonGivesNoGridOption) {
  // The grid number is stored although no grid kind is chosen, but no N009 is passed.
  const zvtest::Record r = run("choose 121 1119 1\nset 121 1108 9\nbutton 121 1111\n");
  EXPECT_EQ(r.args, (std::vector<std::string>{"D05", "S12"}));
  EXPECT_EQ(IOBSGRD, 9);
}

TEST_F(ObsDialogTest, ClearStartsAgainFromTheOpening) {
  // Button 121 1121 drops surface, reanalysis, the NWS choice and day 17, so only the upper air
  // chosen afterwards reaches the converter, with the clock's day 5.
  const zvtest::Record r = run(
      "choose 121 1119 1\nchoose 121 1109 1\nchoose 121 1103 1\nset 121 1105 17\nbutton 121 1121\n"
      "choose 121 1120 1\nbutton 121 1111\n");
  EXPECT_EQ(r.args, (std::vector<std::string>{"D05", "U12"}));
}

TEST_F(ObsDialogTest, RefusedOctantsAndGridNamesStartNothing) {
  // A refusal keeps the dialog open, so each script needs the cancel button after it. Had the
  // dialog closed at 1111, that cancel would remain pending and run() would fail.
  run("choose 121 1119 1\nchoose 121 1104 1\ntype 121 1110 IQ\nbutton 121 1111\nbutton 121 1112\n", false);
  EXPECT_TRUE(refused_beside(1110, "\"IQ\""));
  run("choose 121 1119 1\nchoose 121 1639 1\ntype 121 1640 ../x.grd\nbutton 121 1111\nbutton 121 1112\n", false);
  EXPECT_TRUE(refused_beside(1640, "\"../x.grd\""));
  // neither surface nor upper air: nothing to convert
  run("button 121 1111\nbutton 121 1112\n", false);
  EXPECT_TRUE(refused_beside(1119, "Choose Surface or Upper Air"));
  EXPECT_FALSE(logged("STARTED"));
  EXPECT_EQ(kit::os::running_children(), 0);
  EXPECT_EQ(IOBSGRD, 211);
}

TEST_F(ObsDialogTest, CancelKeepsTheGridAndStartsNothing) {
  run("set 121 1108 44\nbutton 121 1112\n", false);
  EXPECT_EQ(IOBSGRD, 211);
  EXPECT_FALSE(logged("STARTED"));
}

TEST_F(ObsDialogTest, LoadPutsTheBareGridNameIntoTheSettingsAndTheField) {
  pd.write_text("USER/EUROPE.grd", "");
  // The "file" line answers the chooser that button 1641 opens. The full path is cut to
  // EUROPE.grd, and that name reaches the converter without being typed into field 1640.
  const zvtest::Record r =
      run("button 121 1641\nfile " + pd.at("USER/EUROPE.grd") + "\nchoose 121 1639 1\nchoose 121 1119 1\nbutton 121 1111\n");
  EXPECT_EQ(std::string(CSTGRD.CSTGRDFIL.trimmed()), "EUROPE.grd");
  EXPECT_EQ(r.args, (std::vector<std::string>{"D05", "S12", "CEUROPE.grd"}));
  // a cancelled chooser changes nothing and logs the kit's error
  CSTGRD.CSTGRDFIL = "KEEP.grd";
  run("button 121 1641\nfile-cancel\nbutton 121 1112\n", false);
  EXPECT_EQ(std::string(CSTGRD.CSTGRDFIL.trimmed()), "KEEP.grd");
  EXPECT_TRUE(logged("ERROR..., IERROR6 = "));
}

TEST_F(ObsDialogTest, EditWithoutObservationFile) {
  run("button 121 1567\nbutton 121 1112\n", false);
  EXPECT_TRUE(message_shown("File Error", "No Observation File to Open"));
}

TEST_F(ObsDialogTest, EditSavesTheObservationFileWhole) {
  // The path is built from these three settings: the MODEL folder with its backslash turned, then
  // OBS, then CURFIL with QDX replaced by DAT.
  OBSFLG = 1;
  FILINF.CURFIL = "SFC12.QDX";
  DATDIR = "MODEL\\";
  pd.write_text("MODEL/OBS/SFC12.DAT", "OLD LINE 1\nOLD LINE 2\n");
  // The doubled backslash leaves a literal \n in the script, which the edit step turns into a line
  // break; a real line break would end the script line.
  run("button 121 1567\nedit NEW LINE 1\\nNEW LINE 2\\n\nbutton 121 1112\n", false);
  EXPECT_EQ(pd.read_text("MODEL/OBS/SFC12.DAT"), "NEW LINE 1\nNEW LINE 2\n");
  EXPECT_TRUE(logged("STATIONWX: = " + pd.at("MODEL/OBS/SFC12.DAT")));
  // nothing but the file itself is left in its folder
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(pd.at("MODEL/OBS"))) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 1);
  bool titled = false;
  for (const std::string& l : kit::transcript())
    if (l.find("ZORVANTIX Observation Data Editor") != std::string::npos) titled = true;
  EXPECT_TRUE(titled);
}

TEST_F(ObsDialogTest, MissingConverterGivesItsMessage) {
  kit::script::clear();
  ASSERT_TRUE(kit::script::load("choose 121 1119 1\nbutton 121 1111\n"));
  g_trace = true;
  INGESTOBS();
  g_trace = false;
  EXPECT_TRUE(message_shown("Error", "OBS2QDX was not found"));
  EXPECT_TRUE(logged("INGESTOBS start"));
  EXPECT_TRUE(logged("INGESTOBS end"));
}

// The converter itself behind the dialog: File > Convert Observation Files
// with the surface reports of the 1st at 12 UTC onto a custom grid starts
// OBS2QDX in the program folder, and the data file it writes is listed in
// the processed data folder, where the open dialog shows it, and opens.
TEST_F(ObsDialogTest, RealConverterWritesTheDataFileTheOpenDialogLists) {
  const std::string metar = zvtest::extdata_dir() + "/obs/metar_20190701_1200.txt";
  if (!std::filesystem::exists(metar)) ZV_SKIP_MISSING() << "no shared METAR collection";
  const std::string exe = (std::filesystem::path(zvtest::built_program()).parent_path() / "tools" / "OBS2QDX").string();
  ASSERT_TRUE(std::filesystem::exists(exe)) << exe;
  std::filesystem::create_symlink(exe, pd.at("OBS2QDX"));
  pd.copy_default_tree();
  std::filesystem::copy_file(metar, pd.at("OBS/metar.txt"));
  // Ten values, 90 zeros from the loop and three closing values make 103 lines. The 61 and 26
  // return as NX and NY in the dump checked at the end.
  std::string grd = "0\n61\n26\n50000\n-125000\n128\n25000\n-65000\n1000\n1000\n";
  for (int k = 10; k < 100; ++k) grd += "0\n";
  pd.write_text("USER/CUS.grd", grd + "37500\n-95000\n12500\n");
  kit::script::clear();
  ASSERT_TRUE(kit::script::load("set 121 1105 1\nchoose 121 1119 1\nset 121 1106 12\nchoose 121 1639 1\n"
                                "type 121 1640 CUS\nbutton 121 1111\n"));
  INGESTOBS();
  EXPECT_TRUE(logged("STARTED 'OBS2QDX' 'D01' 'S12' 'CCUS'")) << log();
  // The real conversion gets up to two minutes (12000 times 10 ms).
  for (int i = 0; i < 12000 && kit::os::running_children() > 0; ++i) {
    kit::os::reap_children();
    kit::os::sleep_ms(10);
  }
  ASSERT_EQ(kit::os::running_children(), 0);
  // the converter dates the file by the real clock: this month's 1st
  const std::time_t now = std::time(nullptr);
  // The converter is a separate process that g_obs_clock cannot reach, so the expected name needs
  // the real UTC date. In June 2026 it is 26060112.OBS: year, month, day 01, hour 12.
  std::tm u{};
  gmtime_r(&now, &u);
  char name[32];
  std::snprintf(name, sizeof name, "%02d%02d0112.OBS", (u.tm_year + 1900) % 100, u.tm_mon + 1);
  const std::vector<std::string> listed = kit::os::list_dir(pd.at("MODEL"), "*.*");
  EXPECT_NE(std::find(listed.begin(), listed.end(), name), listed.end()) << pd.read_text("OBS2QDX.LOG");
  std::string why;
  // A second, headless program run opens the file by its bare name and dumps the surface
  // temperature to GRIDS.OUT, which proves the file is readable and not merely listed.
  EXPECT_EQ(zvtest::run_program_headless(pd.path(), {name, "DUMP TEMP SFC"}, 120, why), 0) << why;
  EXPECT_NE(pd.read_text("GRIDS.OUT").find("NX,NY,PARAM,LV1,LV2,HR1,HR2=   61   26  TEMP"), std::string::npos);
}

}  // namespace
