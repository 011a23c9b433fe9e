#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/cfgset.h"
#include "common/folderlock.h"
#include "common/panels.h"
#include "common/runlog.h"
#include "common/text.h"
#include "data/qdxwriter.h"
#include "data/qdxwriter12.h"
#include "kit/kit.h"
#include "shell/history.h"
#include "shell/mainloop.h"
#include "shell/startup.h"
#include "shell/winsvc.h"
#include "support/fresh.h"
#include "support/hook_tables.h"
#include "support/missing.h"
#include "support/progdir.h"
#include "support/sample.h"

using namespace zv;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> log_lines(const zvtest::ProgDir& pd) {
  std::string t = pd.read_text("ZORVANTIX.LOG");
  std::vector<std::string> out;
  std::size_t p = 0;
  while (p < t.size()) {
    std::size_t e = t.find('\n', p);
    if (e == std::string::npos) e = t.size();
    out.push_back(t.substr(p, e - p));
    p = e + 1;
  }
  return out;
}

bool has_line(const std::vector<std::string>& l, std::string_view start) {
  for (const auto& s : l)
    if (s.rfind(start, 0) == 0) return true;
  return false;
}

// Every test here starts the program in this process, which installs the
// shell's services in the hook tables; each test keeps a HookTablesGuard so
// that they do not stay installed for the tests that run after it.
const char* kArgv0[] = {"zorvantix"};

void fresh_kit(std::string_view script = {}) {
  kit::reset();
  kit::start(kit::BackendKind::Headless);
  kit::script::clear();
  if (!script.empty()) {
    ASSERT_TRUE(kit::script::load(script));
  }
}

// Replace line n (1-based) of the shipped settings file.
void set_cfg_line(const zvtest::ProgDir& pd, int n, const std::string& v) {
  std::string t = pd.read_text("USER/ZORVCFG.DAT");
  std::size_t p = 0;
  for (int k = 1; k < n; ++k) p = t.find('\n', p) + 1;
  std::size_t e = t.find('\n', p);
  t.replace(p, e - p, pad(v, std::max<std::size_t>(90, v.size())) + "\r");
  pd.write_text("USER/ZORVCFG.DAT", t);
}

// A small version 3 run: the data file at rel, its inventory and grids in
// inv (by default the run folder below the shipped data folder MODEL\).
void write_run(const zvtest::ProgDir& pd, const std::string& rel,
               const std::string& inv = "MODEL/MODEL/2023-01-01-00") {
  qdxw::FileLayout s;
  s.model = "SYNA";
  s.ixs = 1;
  s.ixe = 10;
  s.jys = 1;
  s.jye = 8;
  s.yr = 2023;
  s.mo = 1;
  s.da = 1;
  s.hr = 0;
  s.gds = qdxw::gds_latlon(10, 8, 30000, 250000, 1000, 3);
  s.data_path = pd.at(rel);
  s.inv_dir = pd.at(inv);
  s.inv_name = "GFS.INV";
  s.grid_prefix = "GFS";
  std::vector<qdxw::Field> fields;
  for (const char* n : {"ALAT", "ALON", "TEMP"}) {
    qdxw::Field f{n, " SFC", 0, {}};
    for (int k = 0; k < 80; ++k) f.values.push_back(static_cast<float>(k));
    fields.push_back(f);
  }
  ASSERT_EQ(qdxw::write(s, fields), "");
}

// A small version 1 file at rel (no inventory).
void write_v1(const zvtest::ProgDir& pd, const std::string& rel) {
  qdxw12::FileLayout s;
  s.version = 1;
  s.ixe = 10;
  s.jye = 8;
  s.data_path = pd.at(rel);
  qdxw12::Field f{"ALAT", " SFC", 0, std::vector<float>(80, 40.0f), 0, 0.0f, 0.0f};
  ASSERT_EQ(qdxw12::write(s, {f}), "");
}

}  // namespace

TEST(Startup, HeadlessFreshFolder) {
  zvtest::HookTablesGuard hooks;
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  fresh_kit();
  auto ms = std::make_unique<MainState>();
  ASSERT_EQ(START_UP(*ms, 1, kArgv0), -1);
  auto l = log_lines(pd);
  EXPECT_EQ(l[0], " " + release_banner());
  EXPECT_TRUE(has_line(l, " IWinVer = "));
  EXPECT_TRUE(has_line(l, " ZORVANTIX: CWINDSPLPNLTYPE = 1PNL"));
  EXPECT_TRUE(has_line(l, " ZORVANTIX: CWINDSPBANNER = BANNER   "));
  EXPECT_TRUE(has_line(l, "  LVL,BTM,TOP,IFHR,HR1,HR2,LYR?,TIM?= 500  850  500   0  0 12  0  0"));
  EXPECT_FALSE(has_line(l, " ********ZORVANTIX IN AUTOMATIC MODE"));
  EXPECT_TRUE(fs::exists(pd.at("DA1.BMP")));
  EXPECT_FALSE(fs::exists(pd.at("DA2.BMP")));
  EXPECT_FALSE(PANELS.L4PNL);
  for (const char* f : {"CMDS.LST", "CMDS.CPY"}) {
    std::string t = pd.read_text(f);
    int n = 0;
    std::size_t p = 0, e;
    while ((e = t.find('\n', p)) != std::string::npos) {
      std::string rec = t.substr(p, e - p);
      if (!rec.empty() && rec.back() == '\r') rec.pop_back();
      EXPECT_EQ(rec, std::string(549, ' '));
      ++n;
      p = e + 1;
    }
    EXPECT_EQ(n, 22) << f;
  }
  EXPECT_TRUE(fs::exists(pd.at("GRIDRCTY.DAT")));
  // Toolbar start-up states.
  EXPECT_TRUE(kit::item_state(40101, kit::ItemState::Enabled));
  EXPECT_FALSE(kit::item_state(40102, kit::ItemState::Enabled));
  EXPECT_TRUE(kit::item_state(40144, kit::ItemState::Enabled));
  EXPECT_TRUE(kit::item_state(40145, kit::ItemState::Checked));
  EXPECT_EQ(kit::tooltip(40106), "Decriment Forecast Hour");
  // The main loop with nothing to do: the close request ends it.
  install_shell_services(*ms);
  EXPECT_EQ(SHUTDOWN(main_loop(*ms)), 0);
  l = log_lines(pd);
  EXPECT_EQ(l.back(), " ZORVANTIX ENDING - GOODBYE");
  EXPECT_FALSE(fs::exists(pd.at("DA1.BMP")));
}

TEST(Startup, EveryWayOutEndsWithGoodbye) {
  zvtest::HookTablesGuard hooks;
  struct Case {
    const char* name;
    std::vector<const char*> argv;
    const char* script;
    bool remove_cfg, remove_initgrid;
    bool nonzero;
  } cases[] = {
      {"settings missing", {"zorvantix"}, "", true, false, true},
      {"initgrid missing", {"zorvantix"}, "", false, true, true},
      // No data file named: the job fails (status 3), the way out is the same.
      {"end of automatic mode", {"zorvantix", "DEMO."}, "", false, false, true},
      {"exit word", {"zorvantix"}, "command q\ncommand TEMP\n", false, false, false},
      {"menu exit", {"zorvantix"}, "menu 40014\n", false, false, false},
  };
  for (const Case& c : cases) {
    zvtest::ProgDir pd;
    pd.copy_default_tree();
    if (c.remove_cfg) fs::remove(pd.at("USER/ZORVCFG.DAT"));
    if (c.remove_initgrid) fs::remove(pd.at("USER/INITGRID.SPC"));
    fresh_kit(c.script);
    int st = MAIN__(static_cast<int>(c.argv.size()), c.argv.data());
    EXPECT_EQ(st != 0, c.nonzero) << c.name;
    auto l = log_lines(pd);
    ASSERT_FALSE(l.empty()) << c.name;
    EXPECT_EQ(l.back(), " ZORVANTIX ENDING - GOODBYE") << c.name;
    if (std::string(c.name) == "exit word") {
      EXPECT_FALSE(has_line(l, " TEMP"));  // the line after "q" was never read
      EXPECT_EQ(kit::script::pending_events(), 1u);
    }
    if (std::string(c.name) == "settings missing") {
      EXPECT_TRUE(has_line(l, " Unable to open ZORVCFG.DAT file"));
    }
    if (std::string(c.name) == "end of automatic mode") {
      EXPECT_TRUE(has_line(l, " ********ZORVANTIX IN AUTOMATIC MODE -2 1"));
      EXPECT_TRUE(has_line(l, " ZORVANTIX AUTOMACRO = DEMO."));
      EXPECT_TRUE(has_line(l, " ZORVANTIX AUTOFILE = GOING TO 10..."));
    }
  }
}

// "--help" alone prints how the program is started and ends 0, having
// written nothing into the program folder (no run log, no lock).
TEST(Startup, HelpPrintsTheUsageAndDoesNothingElse) {
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  const char* argv[] = {"zorvantix", "--help"};
  ::testing::internal::CaptureStdout();
  const int st = MAIN__(2, argv);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(st, 0);
  EXPECT_EQ(out.rfind("usage: zorvantix\n", 0), 0u) << out;
  EXPECT_NE(out.find("zorvantix FILE... LINE"), std::string::npos) << out;
  EXPECT_NE(out.find("3 when it failed"), std::string::npos) << out;
  EXPECT_FALSE(fs::exists(pd.at("ZORVANTIX.LOG")));
  EXPECT_FALSE(fs::exists(pd.at("ZORVANTIX.LCK")));
}

TEST(Startup, QuitNowDoesNotEnd) {
  zvtest::HookTablesGuard hooks;
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  fresh_kit("command QUIT NOW\ncommand EXIT\n");
  EXPECT_EQ(MAIN__(1, kArgv0), 0);
  auto l = log_lines(pd);
  EXPECT_TRUE(has_line(l, " QUIT NOW"));
  EXPECT_EQ(l.back(), " ZORVANTIX ENDING - GOODBYE");
  EXPECT_EQ(kit::script::pending_events(), 0u);
}

TEST(Startup, FourPanelsWithAndWithoutBanner) {
  zvtest::HookTablesGuard hooks;
  for (const char* banner : {"BANNER", "NOBANNER"}) {
    zvtest::ProgDir pd;
    pd.copy_default_tree();
    set_cfg_line(pd, 15, "4PNL");
    set_cfg_line(pd, 16, banner);
    fresh_kit();
    auto ms = std::make_unique<MainState>();
    ASSERT_EQ(START_UP(*ms, 1, kArgv0), -1) << banner;
    EXPECT_TRUE(PANELS.L4PNL) << banner;
    for (int k = 1; k <= 4; ++k) {
      EXPECT_TRUE(fs::exists(pd.at("DA" + std::to_string(k) + ".BMP"))) << banner << k;
      std::string title = kit::window_info(PANELS.IWINPNL[k - 1]).title;
      if (std::string(banner) == "BANNER") EXPECT_EQ(title, "Window " + std::to_string(k));
      else EXPECT_EQ(title, "");
    }
    EXPECT_TRUE(kit::item_state(40146, kit::ItemState::Enabled));
    auto l = log_lines(pd);
    EXPECT_TRUE(has_line(l, std::string(" ZORVANTIX: CWINDSPBANNER = ") + pad(banner, 9)));
    SHUTDOWN(0);
  }
}

TEST(Startup, SwitchPanelsFromTheCommandBar) {
  zvtest::HookTablesGuard hooks;
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  fresh_kit("command 4pnl\ncommand 1PNL\ncommand X\n");
  EXPECT_EQ(MAIN__(1, kArgv0), 0);
  auto l = log_lines(pd);
  EXPECT_TRUE(has_line(l, " ZORVANTIX: SELECT 4PNL"));
  EXPECT_TRUE(has_line(l, " ZORVANTIX: SELECT 1PNL"));
  EXPECT_TRUE(has_line(l, " ZORVANTIX: CHOOSE PLAN DISPLAY - Enabled 5")) << [&] {
    std::string all;
    for (const auto& x : l) all += x + "\n";
    return all;
  }();
  EXPECT_FALSE(PANELS.L4PNL);
  EXPECT_EQ(l.back(), " ZORVANTIX ENDING - GOODBYE");
}

TEST(Startup, MenuAndButtonLogLines) {
  zvtest::HookTablesGuard hooks;
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  fresh_kit("menu 40105\nmenu 40121\nmenu 40011\nmenu 40016\nclose\n");
  EXPECT_EQ(MAIN__(1, kArgv0), 0);
  auto l = log_lines(pd);
  EXPECT_TRUE(has_line(l, " BUTTON - OVERLAY"));
  EXPECT_TRUE(has_line(l, " BUTTON - INCRIMENT F/H"));
  EXPECT_TRUE(has_line(l, " FH+1"));
  EXPECT_TRUE(has_line(l, " MENU - DISPLAY PLAN"));
  EXPECT_EQ(l.back(), " ZORVANTIX ENDING - GOODBYE");
}

TEST(Startup, RecallButtonsWalkTheHistory) {
  zvtest::HookTablesGuard hooks;
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  fresh_kit();
  auto ms = std::make_unique<MainState>();
  ASSERT_EQ(START_UP(*ms, 1, kArgv0), -1);
  std::string lst;
  for (int k = 1; k <= 21; ++k) {
    char nm[16];
    std::snprintf(nm, sizeof nm, "C%02d", k);
    lst += pad(nm, 549) + "\n";
  }
  pd.write_text("CMDS.LST", lst);
  install_shell_services(*ms);
  int st = 0;
  auto shown = [] {
    kit::dialog_select(101);
    return kit::get_string(1001);
  };
  for (int k = 1; k <= 25; ++k) {
    dispatch_event(*ms, kit::kEvButton, 1102, st);
    const std::string want = k == 1 ? "C01" : k == 3 ? "C03" : k >= 21 ? "C21" : "";
    if (!want.empty()) {
      EXPECT_EQ(shown(), want) << k;
    }
  }
  for (int k = 1; k <= 5; ++k) {
    dispatch_event(*ms, kit::kEvButton, 1636, st);
    EXPECT_EQ(shown(), k < 5 ? "C21" : "C20") << k;
  }
  SHUTDOWN(0);
}

// A failed automatic-mode job ends the program with a non-zero status and
// one line on standard error, whatever failed: a data-file argument that is
// missing or unreadable, or the macro.  A job that works ends with 0.
TEST(AutomaticMode, FailedJobExitsNonZeroWithOneLine) {
  zvtest::HookTablesGuard hooks;
  struct Case {
    const char* name;
    std::vector<const char*> argv;
    int status;
    const char* says;  // expected in the standard-error line
  } cases[] = {
      {"missing data file", {"zorvantix", "NOSUCH1.QDX", "NOSUCH2.QDX", "DEMO."}, 3, "NOSUCH1.QDX"},
      {"unreadable data file", {"zorvantix", "Damaged.GFS", "LFIL"}, 3, "ERROR READING FORECAST FILE"},
      {"missing macro", {"zorvantix", "NOSUCHMAC."}, 3, "NOSUCHMAC"},
      {"good file, command line", {"zorvantix", "23010100.GFS", "LFIL"}, 0, nullptr},
  };
  for (const Case& c : cases) {
    zvtest::ProgDir pd;
    pd.copy_default_tree();
    write_run(pd, "MODEL/23010100.GFS");
    pd.write_text("MODEL/Damaged.GFS", std::string(600, 'x'));
    fresh_kit();
    testing::internal::CaptureStderr();
    int st = MAIN__(static_cast<int>(c.argv.size()), c.argv.data());
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(st, c.status) << c.name;
    auto l = log_lines(pd);
    EXPECT_EQ(l.back(), " ZORVANTIX ENDING - GOODBYE") << c.name;
    EXPECT_FALSE(has_line(l, " ** ZORVANTIX - BEGIN LOOP TO PROCESS COMMANDS  ")) << c.name;  // never waits
    if (!c.says) {
      EXPECT_EQ(err, "") << c.name;
      continue;
    }
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.name << ": " << err;
    EXPECT_NE(err.find(c.says), std::string::npos) << c.name << ": " << err;
  }
}

// Automatic-mode arguments are taken whole and as typed: a long mixed-case
// file name opens that file (not an upper-cased or cut name).
TEST(AutomaticMode, ArgumentsKeepLengthAndCase) {
  zvtest::HookTablesGuard hooks;
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  const std::string name = "Run_of_2023010100_with_a_Long_Mixed_Case_Name.GFS";  // 50 characters
  write_run(pd, "MODEL/" + name);
  pd.write_text("MODEL/" + name.substr(0, 44), std::string(600, 'x'));  // the cut name: never touched
  fresh_kit();
  const char* argv[] = {"zorvantix", name.c_str(), "LFIL"};
  EXPECT_EQ(MAIN__(3, argv), 0);
  auto l = log_lines(pd);
  EXPECT_TRUE(has_line(l, " FILE = " + pd.at("MODEL/" + name)));
  EXPECT_FALSE(has_line(l, " ERROR"));
}

// The command echo CMDS.OUT only grows: a second run in the folder adds its
// lines after the first run's, which stay as they were.
TEST(AutomaticMode, CommandEchoOfEveryRunFollowsTheEarlierOnes) {
  zvtest::HookTablesGuard hooks;
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  write_run(pd, "MODEL/23010100.GFS");
  const char* argv[] = {"zorvantix", "23010100.GFS", "LFIL"};
  fresh_kit();
  ASSERT_EQ(MAIN__(3, argv), 0);
  const std::string first = pd.read_text("CMDS.OUT");
  ASSERT_NE(first.find("LFIL"), std::string::npos) << first;
  fresh_kit();
  ASSERT_EQ(MAIN__(3, argv), 0);
  EXPECT_EQ(pd.read_text("CMDS.OUT"), first + first);
}

// The File menu acts on exactly the file chosen in the dialog.  A file in
// another folder than the processed-data folder is refused with a message
// (its namesake in the data folder is not touched); names and paths are
// never cut; a name too long for the directory cache is refused.
TEST(FileMenu, OpenAndDeleteActOnTheChosenFileOnly) {
  zvtest::HookTablesGuard hooks;
  const std::string long_name = "A_processed_run_whose_file_name_is_much_longer_than_sixty_chars.GFS";
  struct Case {
    const char* name;
    int menu;             // 40006 open, 40042 delete
    std::string chosen;   // relative to the program folder
    const char* log;      // expected in the run log
    bool run_kept;        // MODEL/23010100.GFS and its inventory still there
    bool chosen_kept;     // the chosen file still there
  } cases[] = {
      {"open elsewhere", 40006, "ELSEWHERE/23010100.GFS", " FILE OUTSIDE THE PROCESSED DATA FOLDER", true, true},
      {"delete elsewhere", 40042, "ELSEWHERE/23010100.GFS", " FILE OUTSIDE THE PROCESSED DATA FOLDER", true,
       true},
      {"delete in the data folder", 40042, "MODEL/23010100.GFS", "  DELETING: ", false, false},
      {"open a lower-case twin", 40006, "MODEL/23010100.gfs", " ERROR READING FORECAST FILE", true, true},
      {"open a name over 60 characters", 40006, "MODEL/" + long_name,
       " FILE NAME TOO LONG (MORE THAN 60 CHARACTERS): ", true, true},
      {"delete a name over 60 characters", 40042, "MODEL/" + long_name, "  DELETING: ", true, false},
  };
  for (const Case& c : cases) {
    zvtest::ProgDir pd;
    pd.copy_default_tree();
    write_run(pd, "MODEL/23010100.GFS");
    pd.write_text("ELSEWHERE/23010100.GFS", std::string(600, 'x'));
    pd.write_text("MODEL/23010100.gfs", std::string(600, 'x'));
    write_v1(pd, "MODEL/" + long_name);
    pd.write_text("MODEL/" + long_name.substr(0, 60), std::string(600, 'x'));  // the cut name
    fresh_kit("menu " + std::to_string(c.menu) + "\nfile " + pd.at(c.chosen) + "\nclose\n");
    EXPECT_EQ(MAIN__(1, kArgv0), 0) << c.name;
    auto l = log_lines(pd);
    EXPECT_TRUE(has_line(l, c.log)) << c.name;
    EXPECT_EQ(fs::exists(pd.at("MODEL/23010100.GFS")), c.run_kept) << c.name;
    EXPECT_EQ(fs::exists(pd.at("MODEL/MODEL/2023-01-01-00/GFS.INV")), c.run_kept) << c.name;
    EXPECT_EQ(fs::exists(pd.at(c.chosen)), c.chosen_kept) << c.name;
    EXPECT_TRUE(fs::exists(pd.at("ELSEWHERE/23010100.GFS"))) << c.name;
    EXPECT_TRUE(fs::exists(pd.at("MODEL/" + long_name.substr(0, 60)))) << c.name;
    // Nothing but the chosen file was ever opened or deleted.
    for (const auto& line : l) {
      if (line.rfind(" FILE = ", 0) == 0 || line.rfind("  DELETING: ", 0) == 0) {
        if (line.find(".INV") != std::string::npos || line.find("GFSF") != std::string::npos ||
            line.find("2023-01-01-00") != std::string::npos)
          continue;
        EXPECT_NE(line.find(pd.at(c.chosen)), std::string::npos) << c.name << ": " << line;
      }
    }
  }
}

// A file chosen in the data folder that is no processed data file (DELETE
// would not remove it) is never offered for deletion: it stays even when
// every box is answered Yes.
TEST(FileMenu, DamagedFileIsKeptUnlessYes) {
  zvtest::HookTablesGuard hooks;
  for (const char* answer : {"", "answer yes\n"}) {
    zvtest::ProgDir pd;
    pd.copy_default_tree();
    pd.write_text("MODEL/Broken.GFS", std::string(600, 'x'));
    fresh_kit(std::string("menu 40006\nfile ") + pd.at("MODEL/Broken.GFS") + "\n" + answer + "close\n");
    EXPECT_EQ(MAIN__(1, kArgv0), 0);
    auto l = log_lines(pd);
    EXPECT_FALSE(has_line(l, " MESSAGE BOX [File Read Error] ERROR READING FORECAST FILE - WOULD YOU LIKE TO DELETE?"));
    EXPECT_TRUE(std::any_of(l.begin(), l.end(), [](const std::string& s) {
      return s.find("grdopn: NO DELETION OFFERED: ") != std::string::npos && s.find("Broken.GFS") != std::string::npos;
    })) << pd.read_text("ZORVANTIX.LOG");
    EXPECT_TRUE(fs::exists(pd.at("MODEL/Broken.GFS"))) << answer;
  }
}

// Folders are never cut: a processed-data folder of more than 80 characters
// (the dialog path) and more than 55 (the old data-folder copy) works.
TEST(FileMenu, LongDataFolderIsKeptWhole) {
  zvtest::HookTablesGuard hooks;
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  const std::string deep = "DATA_FOLDER_WITH_A_LONG_NAME/" + std::string(40, 'p') + "/Processed Runs/";
  ASSERT_GT(pd.at(deep).size(), 80u);
  set_cfg_line(pd, 5, "\"" + pd.at(deep) + "\"");
  write_run(pd, deep + "23010100.GFS", deep + "MODEL/2023-01-01-00");
  pd.write_text("23010100.GFS", std::string(600, 'x'));
  fresh_kit("menu 40042\nfile " + pd.at(deep + "23010100.GFS") + "\nclose\n");
  EXPECT_EQ(MAIN__(1, kArgv0), 0);
  auto l = log_lines(pd);
  EXPECT_TRUE(has_line(l, "  DELETING: " + pd.at(deep + "23010100.GFS")));
  EXPECT_FALSE(fs::exists(pd.at(deep + "23010100.GFS")));
  EXPECT_FALSE(fs::exists(pd.at(deep + "MODEL/2023-01-01-00")));
  EXPECT_TRUE(fs::exists(pd.at("23010100.GFS")));
}

TEST(WindowServices, StatusBarAndSavedPicture) {
  zvtest::HookTablesGuard hooks;
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  fresh_kit();
  auto ms = std::make_unique<MainState>();
  ASSERT_EQ(START_UP(*ms, 1, kArgv0), -1);
  EXPECT_EQ(kit::status_text(1).substr(0, 16), " LEVEL=****  LAY");
  SAVEBMP("  PLOT1  ");
  EXPECT_TRUE(fs::exists(pd.at("PRTFIL/PLOT1.PNG")));
  WINSAVELOAD(3);
  EXPECT_EQ(kit::current_window(), PANELS.IWINCUR);
  SHUTDOWN(0);
}

TEST(MainLoop, ButtonsLogAndRunTheirCommand) {
  zvtest::HookTablesGuard hooks;
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  fresh_kit();
  auto ms = std::make_unique<MainState>();
  ASSERT_EQ(START_UP(*ms, 1, kArgv0), -1);
  install_shell_services(*ms);
  struct Case {
    int id;
    const char* log;
    const char* cmd;
  } cases[] = {
      {40104, " BUTTON - PRINT SCREEN", " PRNT"},
      {40106, " BUTTON - DECRIMENT F/H", " FH-1"},
      {40107, " BUTTON - DECRIMENT LEVEL", " LV-1"},
      {40108, " BUTTON - CHOOSE PLAN DISPLAY", " PLAN"},
      {40109, " BUTTON - CHOOSE CROSS-SECTION", " CROS"},
      {40110, " BUTTON - CHOOSE TIME-SECTION", " TIME"},
      {40111, " BUTTON - DECRIMENT FORECAST FILE", " FI-1"},
      {40112, " BUTTON - INCRIMENT FORECAST FILE", " FI+1"},
      {40121, " BUTTON - INCRIMENT F/H", " FH+1"},
      {40122, " BUTTON - INCRIMENT LEVEL", " LV+1"},
      {40123, " BUTTON - ERASE MAP", " EMAP"},
      {40124, " BUTTON - PLOT FRONTAL DATA", " FRNT"},
      {40143, " BUTTON - PLOT STATION DATA", " STWX"},
      {40145, " BUTTON - SELECT WINDOW 1", " WIN1"},
      {40148, " BUTTON - SELECT WINDOW 4", " WIN4"},
      {40007, " MENU - CHANGE FORECAST FILE", nullptr},
      {40015, " MENU - Convert WAFS GRIB Data", nullptr},
      {40030, " MENU - ZORVANTIX \"About\" ", nullptr},
  };
  for (const Case& c : cases) {
    int st = 0;
    EXPECT_FALSE(dispatch_event(*ms, kit::kEvMenu, c.id, st)) << c.id;
    auto l = log_lines(pd);
    std::size_t at = l.size();
    for (std::size_t i = 0; i < l.size(); ++i)
      if (l[i] == c.log) at = i;
    ASSERT_LT(at, l.size()) << c.log;
    if (c.cmd) {
      bool ran = false;
      for (std::size_t i = at; i < l.size(); ++i) ran = ran || l[i] == std::string(" ") + c.cmd;
      EXPECT_TRUE(ran) << c.cmd;
    }
  }
  int st = 0;
  EXPECT_TRUE(dispatch_event(*ms, kit::kEvMenu, 40014, st));
  EXPECT_TRUE(dispatch_event(*ms, kit::kEvClose, 0, st));
  EXPECT_FALSE(dispatch_event(*ms, kit::kEvMenu, 40016, st));  // no row: next pass
  SHUTDOWN(0);
}

TEST(StartupDeathTest, FatalSignalWritesCrashLog) {
  zvtest::ProgDir pd;
  GTEST_FLAG_SET(death_test_style, "fast");  // the child must share this folder
  EXPECT_DEATH(
      {
        install_crash_log();
        std::raise(SIGFPE);
      },
      "");
  EXPECT_NE(pd.read_text("ZORVANTIXCRASH.TXT").find("signal"), std::string::npos);
}

// "BSMP" on a macro line takes its map name from that line: no prompt, and
// no command-bar line is taken as an answer (EXIT still ends the program).
TEST(FileCommands, BaseMapNameFromTheMacroLine) {
  zvtest::HookTablesGuard hooks;
  struct Case {
    const char* name;
    int argc;
    const char* script;
    std::size_t left;  // scripted events not read
  } cases[] = {
      {"automatic mode", 3, "", 0},
      {"typed macro call", 1, "command OPEN 23010100.GFS\ncommand MAPS.\ncommand EXIT\ncommand LFIL\n", 1},
  };
  for (const Case& c : cases) {
    zvtest::ProgDir pd;
    pd.copy_default_tree();
    write_run(pd, "MODEL/23010100.GFS");
    pd.write_text("MACROS/MAPS.CMD", "EMAC\r\nBSMP USA\r\n");
    fresh_kit(c.script);
    const char* argv[] = {"zorvantix", "23010100.GFS", "MAPS."};
    EXPECT_EQ(MAIN__(c.argc, argv), 0) << c.name;
    auto l = log_lines(pd);
    EXPECT_TRUE(has_line(l, " BSMP USA")) << c.name;
    EXPECT_FALSE(has_line(l, " ERROR OPEN")) << c.name;
    EXPECT_FALSE(has_line(l, " String = ")) << c.name;  // no prompt answer was taken
    EXPECT_EQ(kit::script::pending_events(), c.left) << c.name;
    // Automatic mode ends without reloading the settings: the map stays.
    if (c.argc == 3) {
      EXPECT_EQ(MAPDEF.CMAPFIL.trimmed(), "MAPFIL\\USA.MAP") << c.name;
      EXPECT_EQ(MAPDEF.CMAPNAM.trimmed(), "USA") << c.name;
    }
  }
}

// An answer typed to a prompt (GETCOMMAND) is taken out of the command
// field, as the main loop does with a command: the field is empty after.
TEST(FileCommands, PromptAnswerClearsTheCommandField) {
  zvtest::HookTablesGuard hooks;
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  fresh_kit("command EUROPE\n");
  auto ms = std::make_unique<MainState>();
  ASSERT_EQ(START_UP(*ms, 1, kArgv0), -1);
  install_shell_services(*ms);
  std::string answer;
  int st = -1;
  GETCOMMAND(answer, st);
  EXPECT_EQ(rtrim(answer), "EUROPE");
  EXPECT_EQ(st, 0);
  ASSERT_TRUE(kit::dialog_select(101));
  EXPECT_EQ(kit::get_string(1001), "");
  SHUTDOWN(0);
}

// Window sizes from the settings beyond what the kit shows are clamped to
// its limit with a message; sizes within it are kept.
TEST(Startup, WindowSizeBeyondTheKitLimitIsClamped) {
  zvtest::HookTablesGuard hooks;
  const int limit = kit::max_window_side();
  struct Case {
    int w, h;
    int ew, eh;
    bool message;
  } cases[] = {
      {99999, 600, limit, 600, true},
      {20000, 20000, limit, limit, true},
      {1024, 768, 1024, 768, false},
  };
  for (const Case& c : cases) {
    zvtest::ProgDir pd;
    pd.copy_default_tree();
    set_cfg_line(pd, 100, "0");
    set_cfg_line(pd, 101, std::to_string(c.w));
    set_cfg_line(pd, 102, std::to_string(c.h));
    fresh_kit();
    auto ms = std::make_unique<MainState>();
    ASSERT_EQ(START_UP(*ms, 1, kArgv0), -1) << c.w;
    EXPECT_EQ(kit::window_info(kit::kRootWindow).width, c.ew) << c.w;
    EXPECT_EQ(kit::window_info(kit::kRootWindow).height, c.eh) << c.w;
    EXPECT_EQ(has_line(log_lines(pd), " MESSAGE BOX [Window Size] WINDOW SIZE "), c.message) << c.w;
    SHUTDOWN(0);
  }
  // The kit itself never opens a root window beyond its limit.
  fresh_kit();
  kit::RootOptions ro;
  ro.width = 99999;
  ro.height = 99999;
  ASSERT_EQ(kit::open_root(ro), kit::kRootWindow);
  EXPECT_EQ(kit::window_info(kit::kRootWindow).width, limit);
  EXPECT_EQ(kit::window_info(kit::kRootWindow).height, limit);
}

// DELETE typed in the command bar removes a checked data file of the data
// folder and nothing else: a name with a folder part, a file outside the
// folder and a text file in it are refused with the reason on the log.
TEST(CommandBar, DeleteIsConfinedToCheckedDataFiles) {
  zvtest::HookTablesGuard hooks;
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  write_run(pd, "MODEL/23010100.GFS");
  write_run(pd, "OUTSIDE/23010100.GFS", "OUTSIDE/MODEL/2023-01-01-00");
  pd.write_text("OUTSIDE/JOBS/notes.txt", "keep\n");
  pd.write_text("OUTSIDE/victim.SYN", std::string(600, '\0'));
  pd.write_text("MODEL/notes.txt", std::string(600, 'n'));
  fresh_kit(
      "command DELETE ..\\OUTSIDE\\JOBS\\notes.txt\n"
      "command DELETE ..\\OUTSIDE\\victim.SYN\n"
      "command DELETE ../OUTSIDE/23010100.GFS\n"
      "command DELETE notes.txt\n"
      "command DELETE 23010100.GFS\n"
      "command EXIT\n");
  EXPECT_EQ(MAIN__(1, kArgv0), 0);
  auto l = log_lines(pd);
  for (const char* f : {"OUTSIDE/JOBS/notes.txt", "OUTSIDE/victim.SYN", "OUTSIDE/23010100.GFS",
                        "OUTSIDE/MODEL/2023-01-01-00/GFS.INV", "MODEL/notes.txt"})
    EXPECT_TRUE(fs::exists(pd.at(f))) << f;
  EXPECT_EQ(std::count_if(l.begin(), l.end(),
                          [](const std::string& s) {
                            return s.rfind(" GRDDELETE: NOT DELETED: NAME WITH A FOLDER PART", 0) == 0;
                          }),
            2)  // the slash form is split by the command bar and never reaches DELETE
      << pd.read_text("ZORVANTIX.LOG");
  EXPECT_TRUE(has_line(l, " GRDDELETE: NOT DELETED: NOT A PROCESSED DATA FILE: " + pd.at("MODEL/notes.txt")));
  EXPECT_FALSE(fs::exists(pd.at("MODEL/23010100.GFS")));
  EXPECT_FALSE(fs::exists(pd.at("MODEL/MODEL/2023-01-01-00")));
}

// A file the program does not read (a GEMPAK grid file with two grid times)
// typed after OPEN is refused with what is not supported and no offer to
// delete it; the file open before stays open and draws the same picture.
TEST(CommandBar, RefusedOpenKeepsThePreviousFile) {
  const std::string src = zvtest::extdata_dir() + "/gempak/multi_time.grd";
  if (zvtest::extdata_dir().empty() || !fs::exists(src)) ZV_SKIP_MISSING() << "no GEMPAK sample";
  // The pictures are compared byte for byte: the program starts from a clean
  // process, as it does for a user.
  if (zvtest::ran_in_fresh_process()) return;
  zvtest::HookTablesGuard hooks;
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  ASSERT_EQ(zvtest::write_sample_run(pd), "");
  fs::copy_file(src, pd.at("MODEL/multi_time.grd"));
  pd.write_text("MODEL/Broken.grd", "GEMPAK DATA MANAGEMENT FILE " + std::string(600, 'x'));
  fresh_kit(
      "command OPEN 26121200.SYN\n"
      "command HGHT 500\n"
      "command SAVS BEFORE\n"
      "command OPEN multi_time.grd\n"
      "command HGHT 500\n"
      "command SAVS AFTER\n"
      "command OPEN Broken.grd\n"
      "command HGHT 500\n"
      "command SAVS AFTER2\n"
      "command EXIT\n");
  EXPECT_EQ(MAIN__(1, kArgv0), 0);
  auto l = log_lines(pd);
  EXPECT_TRUE(fs::exists(pd.at("MODEL/multi_time.grd")));
  EXPECT_TRUE(has_line(l, " FILE NOT SUPPORTED - ")) << pd.read_text("ZORVANTIX.LOG");
  // Neither file is offered for deletion: the one not supported is not
  // damaged, and the damaged one is no grid file DELETE would remove.
  EXPECT_EQ(std::count_if(l.begin(), l.end(),
                          [](const std::string& s) { return s.find("WOULD YOU LIKE TO DELETE?") != std::string::npos; }),
            0);
  EXPECT_TRUE(fs::exists(pd.at("MODEL/Broken.grd")));
  const auto before = pd.read_bytes("PRTFIL/BEFORE.PNG");
  ASSERT_FALSE(before.empty());
  EXPECT_EQ(pd.read_bytes("PRTFIL/AFTER.PNG"), before);
  EXPECT_EQ(pd.read_bytes("PRTFIL/AFTER2.PNG"), before);
}

// A second run in a program folder that is in use ends at once with status 3
// and one line on standard error, writing nothing there; once the folder is
// free the same run works.
TEST(AutomaticMode, SecondRunInAFolderInUseIsRefused) {
  zvtest::HookTablesGuard hooks;
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  write_run(pd, "MODEL/23010100.GFS");
  const char* argv[] = {"zorvantix", "23010100.GFS", "LFIL"};
  {
    FolderLock other;  // the run already there
    long holder = 0;
    std::string why;
    ASSERT_TRUE(other.take(pd.at("ZORVANTIX.LCK"), holder, why)) << why;
    fresh_kit();
    testing::internal::CaptureStderr();
    EXPECT_EQ(MAIN__(3, argv), 3);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("is in use by another run (process " + std::to_string(::getpid()) + ")"), std::string::npos)
        << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_FALSE(fs::exists(pd.at("ZORVANTIX.LOG")));
  }
  // The folder free again: the run starts (its job's own outcome aside).
  fresh_kit();
  testing::internal::CaptureStderr();
  MAIN__(3, argv);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("in use by another run"), std::string::npos) << err;
  EXPECT_TRUE(fs::exists(pd.at("ZORVANTIX.LOG")));
}
