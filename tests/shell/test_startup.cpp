#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/panels.h"
#include "common/runlog.h"
#include "common/text.h"
#include "kit/kit.h"
#include "shell/mainloop.h"
#include "shell/startup.h"
#include "shell/winsvc.h"
#include "support/progdir.h"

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

const char* kArgv0[] = {"zorvantix"};

void fresh_kit(std::string_view script = {}) {
  kit::reset();
  kit::start(kit::BackendKind::Headless);
  kit::script::clear();
  if (!script.empty()) ASSERT_TRUE(kit::script::load(script));
}

// Replace line n (1-based) of the shipped settings file.
void set_cfg_line(const zvtest::ProgDir& pd, int n, const std::string& v) {
  std::string t = pd.read_text("USER/ZORVCFG.DAT");
  std::size_t p = 0;
  for (int k = 1; k < n; ++k) p = t.find('\n', p) + 1;
  std::size_t e = t.find('\n', p);
  t.replace(p, e - p, pad(v, 90) + "\r");
  pd.write_text("USER/ZORVCFG.DAT", t);
}

}  // namespace

TEST(Startup, HeadlessFreshFolder) {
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
  struct Case {
    const char* name;
    std::vector<const char*> argv;
    const char* script;
    bool remove_cfg, remove_initgrid;
    bool nonzero;
  } cases[] = {
      {"settings missing", {"zorvantix"}, "", true, false, true},
      {"initgrid missing", {"zorvantix"}, "", false, true, true},
      {"end of automatic mode", {"zorvantix", "DEMO."}, "", false, false, false},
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
    if (std::string(c.name) == "settings missing")
      EXPECT_TRUE(has_line(l, " Unable to open ZORVCFG.DAT file"));
    if (std::string(c.name) == "end of automatic mode") {
      EXPECT_TRUE(has_line(l, " ********ZORVANTIX IN AUTOMATIC MODE -2 1"));
      EXPECT_TRUE(has_line(l, " ZORVANTIX AUTOMACRO = DEMO."));
      EXPECT_TRUE(has_line(l, " ZORVANTIX AUTOFILE = GOING TO 10..."));
    }
  }
}

TEST(Startup, QuitNowDoesNotEnd) {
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
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  fresh_kit("command 4pnl\ncommand 1PNL\ncommand X\n");
  EXPECT_EQ(MAIN__(1, kArgv0), 0);
  auto l = log_lines(pd);
  EXPECT_TRUE(has_line(l, " ZORVANTIX: SELECT 4PNL"));
  EXPECT_TRUE(has_line(l, " ZORVANTIX: SELECT 1PNL"));
  EXPECT_TRUE(has_line(l, " ZORVANTIX: CHOOSE PLAN DISPLAY - Enabled 5"));
  EXPECT_FALSE(PANELS.L4PNL);
  EXPECT_EQ(l.back(), " ZORVANTIX ENDING - GOODBYE");
}

TEST(Startup, MenuAndButtonLogLines) {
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
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  fresh_kit();
  auto ms = std::make_unique<MainState>();
  ASSERT_EQ(START_UP(*ms, 1, kArgv0), -1);
  std::string lst;
  for (int k = 1; k <= 21; ++k) {
    char nm[12];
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
    dispatch_event(*ms, kit::EV_BUTTON, 1102, st);
    if (k == 1) EXPECT_EQ(shown(), "C01");
    if (k == 3) EXPECT_EQ(shown(), "C03");
    if (k >= 21) EXPECT_EQ(shown(), "C21") << k;
  }
  for (int k = 1; k <= 5; ++k) {
    dispatch_event(*ms, kit::EV_BUTTON, 1636, st);
    EXPECT_EQ(shown(), k < 5 ? "C21" : "C20") << k;
  }
  SHUTDOWN(0);
}

TEST(Startup, FailedOpenStaysInteractive) {
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  fresh_kit();
  const char* argv[] = {"zorvantix", "NOSUCH1.QDX", "NOSUCH2.QDX", "DEMO."};
  EXPECT_EQ(MAIN__(4, argv), 0);
  auto l = log_lines(pd);
  EXPECT_FALSE(has_line(l, " ZORVANTIX AUTOMACRO = "));
  EXPECT_TRUE(has_line(l, " ** ZORVANTIX - BEGIN LOOP TO PROCESS COMMANDS  "));
  EXPECT_EQ(l.back(), " ZORVANTIX ENDING - GOODBYE");
}

TEST(WindowServices, StatusBarAndSavedPicture) {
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
    EXPECT_FALSE(dispatch_event(*ms, kit::EV_MENU, c.id, st)) << c.id;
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
  EXPECT_TRUE(dispatch_event(*ms, kit::EV_MENU, 40014, st));
  EXPECT_TRUE(dispatch_event(*ms, kit::EV_CLOSE, 0, st));
  EXPECT_FALSE(dispatch_event(*ms, kit::EV_MENU, 40016, st));  // no row: next pass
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
