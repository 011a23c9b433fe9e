// The Products menu built from MACROS/CMDMENU.LST and the macro list of an
// item, driven headless.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/runlog.h"
#include "dialogs/products_menu.h"
#include "kit/kit.h"
#include "support/progdir.h"
#include "support/session.h"

using namespace zv;

namespace {

// The tests write small list files into a temporary program folder, then either build the menu
// with CREATEPRODMENU and compare its listing, or open an item's macro list with CREATECOMMANDMENU
// and a script. The item id ties the two halves together: line n of the menu list becomes id 50000
// + 100 n, and the same n picks the file Cmdmenu.00n. SetUp opens the root window before any menu
// is built, and TearDown closes the log and resets the kit.
struct ProductsMenu : ::testing::Test {
  zvtest::ProgDir pd;
  void SetUp() override {
    zvtest::fresh_kit();
    ASSERT_TRUE(runlog_open(pd.at("ZORVANTIX.LOG")));
    kit::RootOptions r;
    r.menu_id = 30001;
    ASSERT_EQ(kit::open_root(r), kit::kRootWindow);
  }
  void TearDown() override {
    runlog_close();
    kit::reset();
  }
  std::string log() const { return pd.read_text("ZORVANTIX.LOG"); }
  // Runs the Command Window of a menu id with a script; the choice and name.
  std::pair<int, std::string> command_menu(int id, const std::string& script) {
    kit::script::clear();
    if (!script.empty()) {
      // EXPECT rather than ASSERT, since a failing ASSERT returns without a value and this
      // function must return one.
      EXPECT_TRUE(kit::script::load(script));
    }
    int choice = 0;
    // A marker that shows whether the call wrote a name; after a cancel it must still be there.
    std::string name = "UNSET";
    CREATECOMMANDMENU(id, choice, name);
    EXPECT_EQ(kit::script::pending_events(), 0u) << script;
    return {choice, name};
  }
};

TEST_F(ProductsMenu, ItemsSeparatorsAndTheLastLineLeftOut) {
  pd.write_text("MACROS/CMDMENU.LST", "SEVERE\n----\nWINTER\n");
  CREATEPRODMENU(50000);
  EXPECT_EQ(kit::menu_listing(50000), (std::vector<std::string>{"50100 SEVERE", "----"}));
  EXPECT_EQ(kit::item_label(50100), "SEVERE");
  EXPECT_FALSE(kit::item_exists(50300));
  // building again (a new main window) gives the same menu, not a second copy
  pd.write_text("MACROS/CMDMENU.LST", "SEVERE\r\n----   \r\nWINTER\r\nend\r\n");
  CREATEPRODMENU(50000);
  EXPECT_EQ(kit::menu_listing(50000), (std::vector<std::string>{"50100 SEVERE", "----", "50300 WINTER"}));
}

TEST_F(ProductsMenu, MissingListGivesAnEmptyMenuAndOneLogLine) {
  pd.write_text("MACROS/CMDMENU.LST", "SEVERE\nWINTER\n");
  CREATEPRODMENU(50000);
  // Makes sure there is an item to lose, so the empty menu after the second build proves that the
  // old one was cleared.
  ASSERT_EQ(kit::menu_listing(50000).size(), 1u);
  std::remove(pd.at("MACROS/CMDMENU.LST").c_str());
  CREATEPRODMENU(50000);
  EXPECT_TRUE(kit::menu_listing(50000).empty());
  EXPECT_NE(log().find("CREATEPRODMENU: MACROS/CMDMENU.LST COULD NOT BE OPENED"), std::string::npos);
}

TEST_F(ProductsMenu, AtMostNinetyNineItemsAndLinesCutAt75Characters) {
  std::string text;
  // The first line is "PRODUCT 1" plus 90 letters, 99 characters in all, which is long enough to
  // be cut to 75.
  for (int i = 1; i <= 121; ++i) text += "PRODUCT " + std::to_string(i) + (i == 1 ? std::string(90, 'X') : "") + "\n";
  pd.write_text("MACROS/CMDMENU.LST", text);
  CREATEPRODMENU(50000);
  const std::vector<int> ids = kit::menu_children(50000);
  ASSERT_EQ(ids.size(), 99u);
  EXPECT_EQ(ids.front(), 50100);
  EXPECT_EQ(ids.back(), 59900);
  EXPECT_EQ(kit::item_label(50100).size(), 75u);
  EXPECT_EQ(kit::item_label(59900), "PRODUCT 99");
  // Of the 121 lines the last is left out as usual, which leaves 120; 99 become items and 21 are
  // reported.
  EXPECT_NE(log().find("CREATEPRODMENU: 21 LINES OF MACROS/CMDMENU.LST AFTER LINE 99 IGNORED"), std::string::npos);
}

TEST_F(ProductsMenu, ListFileNamesAndMacroNames) {
  EXPECT_EQ(command_list_name(50300), "MACROS/Cmdmenu.003");
  EXPECT_EQ(command_list_name(50100), "MACROS/Cmdmenu.001");
  EXPECT_EQ(command_list_name(59900), "MACROS/Cmdmenu.099");
  const struct {
    const char* line;
    const char* name;
  } cases[] = {
      {"   SVR1                    Severe weather set", "SVR1"},
      {"SVR1 Severe weather set", "SVR1 Severe weather"},  // a description inside 20 characters
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOPQRST"},
      {"UA500", "UA500"},
  };
  // The name is the first 20 columns without the blanks around it. "SVR1 Severe weather set" has
  // its 20th column on the blank after "weather", so part of the description stays in the name.
  for (const auto& c : cases) EXPECT_EQ(macro_name(c.line), c.name) << c.line;
  // The longest entry has 8 characters, so the others are filled with blanks to 8, even the empty
  // one.
  EXPECT_EQ(pad_to_longest({"AB   ", "ABCDE  X", ""}), (std::vector<std::string>{"AB      ", "ABCDE  X", "        "}));
}

TEST_F(ProductsMenu, ThirdItemOpensItsOwnListAndReturnsTheChosenName) {
  pd.write_text("MACROS/Cmdmenu.003", "    Macro      What\n   SVR1                    Severe weather set\nWNTR1               Snow\n");
  // A decoy: a call that opened the first item's list instead of the third's would not find these
  // names.
  pd.write_text("MACROS/Cmdmenu.001", "WRONG\n");
  const struct {
    const char* script;
    int choice;
    const char* name;
  } cases[] = {
      {"choose 114 1081 2\nbutton 114 1082\n", 2, "SVR1"},
      {"choose 114 1081 3\nbutton 114 1082\n", 3, "WNTR1"},
      // a heading, the empty last entry or no choice: the list again
      {"choose 114 1081 1\nbutton 114 1082\nchoose 114 1081 4\nbutton 114 1082\nbutton 114 1082\n"
       "choose 114 1081 3\nbutton 114 1082\n",
       3, "WNTR1"},
      {"choose 114 1081 2\nbutton 114 1083\n", -999, "UNSET"},
      {"", -999, "UNSET"},  // closed without an answer
  };
  // The third script stays inside one call: the heading, the empty entry and a press with no
  // choice each bring the list back, and only entry 3 ends it. A cancel or a closed list gives
  // -999 and leaves the name as it was.
  for (const auto& c : cases) {
    auto [choice, name] = command_menu(50300, c.script);
    EXPECT_EQ(choice, c.choice) << c.script;
    EXPECT_EQ(name, c.name) << c.script;
  }
}

TEST_F(ProductsMenu, MissingMacroListShowsOnlyTheEmptyEntry) {
  // Id 50700 leads to list 007, which was never written. Entry 1 is then the empty one, so
  // choosing it is no answer; the list comes up again, finds the script used up and ends as a
  // cancel.
  auto [choice, name] = command_menu(50700, "choose 114 1081 1\nbutton 114 1082\n");
  EXPECT_EQ(choice, -999);
  EXPECT_NE(log().find("CREATECOMMANDMENU: MACROS/Cmdmenu.007 COULD NOT BE OPENED"), std::string::npos);
}

}  // namespace
