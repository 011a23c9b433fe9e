// The menu dialogs inside a whole session on the sample run: a Products
// entry runs its macro from the main loop (the shipped DEMO entry makes the
// demonstration pictures), the menu is built again with the main window,
// and the file-change dialog moves between two opened files.  Each test
// runs in a fresh process.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/filinf.h"
#include "common/gridhdr.h"
#include "common/panels.h"
#include "dialogs/install_dialogs.h"
#include "display/status.h"
#include "kit/kit.h"
#include "support/fresh.h"
#include "support/main_session.h"

using namespace zv;
namespace fs = std::filesystem;

namespace {

struct Session : zvtest::MainSession {
  void start() { MainSession::start(install_dialogs); }
};

const std::vector<std::string> kShippedMenu = {"50100 Demonstration and upper air", "50200 Overlays"};

TEST(MenuSession, ShippedDemoEntryMakesTheDemoPicturesAndTheMenuSurvivesPanelSwitches) {
  if (zvtest::ran_in_fresh_process()) return;
  Session s;
  s.start();
  EXPECT_EQ(kit::menu_listing(50000), kShippedMenu);
  // the first entry's list: heading, DEMO, UA500, the empty entry
  s.menu(50100, "choose 114 1081 2\nbutton 114 1082\n");
  EXPECT_EQ(std::string(rtrim(s.ms->STRINGTMP)), " DEMO.");
  for (const char* pic : {"DEMOH500", "DEMOT850", "DEMOOVLY", "DEMOMSLP"}) {
    bool found = false;
    for (const char* ext : {".png", ".PNG", ".bmp", ".BMP"})
      found = found || fs::exists(s.pd.at(std::string("PRTFIL/") + pic + ext));
    EXPECT_TRUE(found) << pic;
  }
  // four panels and back to one: the main window and its menu are built again
  s.menu(40144, "");
  ASSERT_TRUE(PANELS.L4PNL);
  s.menu(40144, "");
  ASSERT_FALSE(PANELS.L4PNL);
  EXPECT_EQ(kit::menu_listing(50000), kShippedMenu);
}

TEST(MenuSession, ChosenMacroRunsWithADotAndCancelRunsNothing) {
  if (zvtest::ran_in_fresh_process()) return;
  Session s;
  s.start();
  s.pd.write_text("MACROS/CMDMENU.LST", "SEVERE\n----\nWINTER\n");
  s.pd.write_text("MACROS/Cmdmenu.001", "   SVR1                    Severe weather set\n");
  s.pd.write_text("MACROS/SVR1.CMD", "EMAC\nHGHT 500\n");
  s.menu(40144, "");  // a rebuild of the main window reads the new list
  s.menu(40144, "");
  ASSERT_EQ(kit::menu_listing(50000), (std::vector<std::string>{"50100 SEVERE", "----"}));
  s.ms->STRINGTMP = "BEFORE";
  s.menu(50100, "choose 114 1081 1\nbutton 114 1083\n");
  EXPECT_EQ(s.ms->STRINGTMP, "BEFORE");
  s.menu(50100, "choose 114 1081 2\nbutton 114 1082\nchoose 114 1081 1\nbutton 114 1082\n");
  EXPECT_EQ(std::string(rtrim(s.ms->STRINGTMP)), " SVR1.");
  EXPECT_NE(s.log().find("SVR1"), std::string::npos);
}

TEST(MenuSession, FileChangeMovesBetweenTwoOpenedFilesAndRewritesTheStatusLine) {
  if (zvtest::ran_in_fresh_process()) return;
  Session s;
  s.start();
  fs::copy_file(s.pd.at("MODEL/26121200.SYN"), s.pd.at("MODEL/26121212.SYN"));
  s.open(s.pd.at("MODEL/26121212.SYN"));
  ASSERT_EQ(FILINF.NUMFIL, 2);
  CSPECLN = "OLD";
  s.menu(40007, "choose 104 1004 1\nbutton 104 1006\n");
  EXPECT_EQ(FILINF.NUMFIL, 1);
  EXPECT_NE(CSPECLN.trimmed(), "OLD");
  EXPECT_NE(s.log().find("CHANGEFORECASTFILE: REOPEN-1"), std::string::npos);
  // the file now open, chosen again: nothing at all
  CSPECLN = "OLD";
  s.menu(40102, "choose 104 1004 1\nbutton 104 1006\n");
  EXPECT_EQ(FILINF.NUMFIL, 1);
  EXPECT_EQ(CSPECLN.trimmed(), "OLD");
  // the hour and level dialogs read the lists the open wrote
  s.menu(40009, "type 105 1008 24\nbutton 105 1016\n");
  EXPECT_EQ(GRIDHDR.FHR, 24);
  s.menu(40010, "type 106 1018 700\nbutton 106 1027\n");
  EXPECT_EQ(GRIDHDR.LEVEL.str(), " 700");
  EXPECT_NE(s.log().find("MSVE: TIME 1 = "), std::string::npos);
}

}  // namespace
