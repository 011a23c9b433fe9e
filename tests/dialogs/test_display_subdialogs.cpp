// The buttons of the Display set-up dialogs that open the other windows,
// over the sample run's grid: "Custom Grid" opens the custom map dialog and
// "Map Select" the selection windows; what they answer lands in the fields
// and so in the macro, and a cancel keeps the values held.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "common/cstmap.h"
#include "common/datafile.h"
#include "common/gdsblk.h"
#include "common/gridnav.h"
#include "common/mapctr.h"
#include "common/mapwin.h"
#include "common/runlog.h"
#include "common/text.h"
#include "data/grdopn.h"
#include "dialogs/custommap.h"
#include "dialogs/display_dialogs.h"
#include "dialogs/install_dialogs.h"
#include "dialogs/selmap.h"
#include "kit/kit.h"
#include "support/progdir.h"
#include "support/session.h"

using namespace zv;

namespace {

// Checks that what is picked in the custom grid and map selection windows ends up in the macro
// file MACROS/0000.CMD. Button presses and list choices are queued first, then run() calls the
// dialog routine, which consumes them and writes the macro that macro() and numbers() take apart.
// Mouse events need a drawn map, so they are queued later, by in_window, which the
// g_selmap_waiting hook calls while the selection window waits. The dialogs work on global blocks,
// so SetUp gives them known values and TearDown clears them for the next test.
struct SetupSubDialogs : ::testing::Test {
  zvtest::ProgDir pd;
  int pane = -1;
  int waits = 0;
  // What the person does in a selection window once its map is drawn.
  std::function<void()> in_window;

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(zvtest::open_sample_session(pd));
    install_dialogs();
    CSTMAP = CstMapBlock{};
    // The cancel checks below expect exactly these values back: 35 north, 97 with west counted
    // positive, and size 20.
    MAPCTR = {35, 97, 20};
    g_selmap_waiting = [this](int p, const SelView&, bool drawn) {
      pane = p;
      ++waits;
      ASSERT_LT(waits, 200) << "the window keeps waiting";
      // in_window is dropped after its one call; otherwise each further wait would queue the same
      // drag and buttons again. A test that opens the window twice has to set it again.
      if (drawn && in_window) {
        in_window();
        in_window = nullptr;
      }
    };
  }
  void TearDown() override {
    // The hook captures this fixture, so it must be gone before the fixture is destroyed.
    g_selmap_waiting = nullptr;
    runlog_close();
    data_reset_run();
    GRIDNAV = {};
    GDSBLK = {};
    CSTMAP = CstMapBlock{};
    MAPSEL = {};
    MAPWIN = {};
    MAPCTR = {};
    kit::reset();
  }
  // A mouse event over a position of the selection map (east-positive
  // longitude).
  void mouse(int type, float lat, float lone) const {
    // pane is -1 until the wait hook has run, so this helper is for use inside in_window.
    kit::select_window(pane);
    float wx = 0, wy = 0;
    // The map routine counts west as positive, hence the sign change: mouse(type, 30, -100) asks
    // for 30 north, 100 west.
    ASSERT_TRUE(selection_to_window(lat, -lone, wx, wy));
    int col = 0, row = 0;  // events count rows from the top
    ASSERT_TRUE(kit::units_to_event(wx, wy, col, row));
    kit::script::push_mouse(type, pane, col, row);
  }
  int run(void (*dialog)(std::string&, int&)) {
    std::string cmd;
    // Starting from -1 means a returned 0 was really set by the dialog.
    int st = -1;
    dialog(cmd, st);
    return st;
  }
  std::vector<std::string> macro() const {
    std::vector<std::string> l;
    const std::string t = pd.read_text("MACROS/0000.CMD");
    std::size_t a = 0;
    // Each newline closes one line; text after the last newline would be dropped, and an empty
    // file gives no lines.
    for (std::size_t b = t.find('\n'); b != std::string::npos; a = b + 1, b = t.find('\n', a)) l.push_back(t.substr(a, b - a));
    return l;
  }
  // The numbers after the word of a macro line.
  static std::vector<double> numbers(const std::string& line) {
    std::vector<double> v;
    // Reading starts at the first blank, so the command word is skipped: "AREA  35.00  110.00
    // 20.00" gives 35, 110 and 20. A line without a blank gives an empty list.
    std::size_t p = line.find(' ');
    while (p != std::string::npos && p < line.size()) {
      char* end = nullptr;
      const double d = std::strtod(line.c_str() + p, &end);
      // When strtod consumes nothing, the rest is not a number and the loop must stop, as p would
      // no longer advance.
      if (end == line.c_str() + p) break;
      v.push_back(d);
      p = static_cast<std::size_t>(end - line.c_str());
    }
    return v;
  }
};

TEST_F(SetupSubDialogs, CustomGridAnswerFillsThePlanFields) {
  kit::script::push_button(109, 1595);
  kit::script::push_choose(141, 1597, 250);  // 110 W
  kit::script::push_button(140, 1615);
  // This press is queued for the plan dialog itself, which reads it once the custom map dialog has
  // closed.
  kit::script::push_button(109, 1039);
  EXPECT_EQ(run(MENUDISPLAYPLANENTRY), 0);
  EXPECT_EQ(macro(), (std::vector<std::string>{"LOOP", "AREA  35.00  110.00  20.00", "EMAP", "ENDL"}));
  EXPECT_TRUE(CSTMAP.LCSTMAP);
  // cancelled: the values held before
  kit::script::push_button(109, 1595);
  kit::script::push_choose(141, 1597, 200);
  kit::script::push_button(140, 1616);
  kit::script::push_button(109, 1039);
  EXPECT_EQ(run(MENUDISPLAYPLANENTRY), 0);
  // Longitude 97 is still the one from SetUp: the first macro with 110.00 was written but is not
  // run here, so MAPCTR did not move.
  EXPECT_EQ(macro()[1], "AREA  35.00   97.00  20.00");
}

TEST_F(SetupSubDialogs, PlanMapSelectDragGivesTheArea) {
  in_window = [&] {
    mouse(kit::kEvMouseDown, 30, -100);
    mouse(kit::kEvMouseMove, 40, -90);
    mouse(kit::kEvMouseUp, 40, -90);
    kit::script::push_button(134, 1530);
    kit::script::push_button(109, 1039);
  };
  kit::script::push_button(109, 1124);
  EXPECT_EQ(run(MENUDISPLAYPLANENTRY), 0);
  const auto l = macro();
  ASSERT_EQ(l.size(), 4u);
  ASSERT_EQ(l[1].substr(0, 4), "AREA");
  const auto v = numbers(l[1]);
  ASSERT_EQ(v.size(), 3u);
  // The drag runs from 30N 100W to 40N 90W: its middle is 35 and 95, and it spans 10 degrees each
  // way.
  EXPECT_NEAR(v[0], 35.0, 0.5);
  EXPECT_NEAR(v[1], 95.0, 0.5);
  EXPECT_NEAR(v[2], 10.0, 0.5);
  // cancelled: the values held before
  in_window = [] {
    kit::script::push_button(134, 1531);
    kit::script::push_button(109, 1039);
  };
  kit::script::push_button(109, 1124);
  EXPECT_EQ(run(MENUDISPLAYPLANENTRY), 0);
  EXPECT_EQ(macro()[1], "AREA  35.00   97.00  20.00");
}

TEST_F(SetupSubDialogs, CrossMapSelectDragGivesTheEnds) {
  in_window = [&] {
    mouse(kit::kEvMouseDown, 40, -105);
    mouse(kit::kEvMouseMove, 35, -85);
    mouse(kit::kEvMouseUp, 35, -85);
    kit::script::push_button(135, 1546);
    kit::script::push_button(112, 1065);
  };
  kit::script::push_button(112, 1123);
  EXPECT_EQ(run(MENUDISPLAYCROSSENTRY), 0);
  const auto l = macro();
  ASSERT_EQ(l.size(), 4u);
  ASSERT_EQ(l[1].substr(0, 4), "XSCT");
  const auto v = numbers(l[1]);
  ASSERT_EQ(v.size(), 4u);
  // The drag's start becomes the first end and its release the second, so the order of the pairs
  // matters as well as their values.
  EXPECT_NEAR(v[0], 40.0, 0.5);
  EXPECT_NEAR(v[1], 105.0, 0.5);
  EXPECT_NEAR(v[2], 35.0, 0.5);
  EXPECT_NEAR(v[3], 85.0, 0.5);
  EXPECT_NE(pd.read_text("ZORVANTIX.LOG").find("MDCE - CALLING MAPSELECTCROS..."), std::string::npos);
}

TEST_F(SetupSubDialogs, PointAndTimeMapSelectClickGivesThePoint) {
  struct Case {
    void (*dialog)(std::string&, int&);
    int dlg, map_button, ok;
  } cases[] = {{MENUDISPLAYTIMEENTRY, 113, 1122, 1079}, {MENUDISPLAYSNDHDOBUFTRJENTRY, 133, 1450, 1451}};
  for (const Case& c : cases) {
    // Set afresh for each case because the hook clears it after use. Press and release at one
    // position, with no move between, make a click.
    in_window = [&] {
      mouse(kit::kEvMouseDown, 38, -92);
      mouse(kit::kEvMouseUp, 38, -92);
      kit::script::push_button(136, 1558);
      kit::script::push_button(c.dlg, c.ok);
    };
    kit::script::push_button(c.dlg, c.map_button);
    EXPECT_EQ(run(c.dialog), 0);
    const auto l = macro();
    ASSERT_GE(l.size(), 3u);
    if (c.dlg == 113) {
      const auto v = numbers(l[1]);
      ASSERT_EQ(v.size(), 2u);
      EXPECT_NEAR(v[0], 38.0, 0.5);
      EXPECT_NEAR(v[1], 92.0, 0.5);
    } else {
      // Here the numbers are glued to their words, as in "SKEW LAT38.00N LON92.00W", so numbers()
      // cannot split them and each is read from behind its word.
      ASSERT_EQ(l[1].substr(0, 8), "SKEW LAT");
      EXPECT_NEAR(std::strtod(l[1].c_str() + 8, nullptr), 38.0, 0.5);
      const std::size_t lon = l[1].find("LON");
      ASSERT_NE(lon, std::string::npos);
      EXPECT_NEAR(std::strtod(l[1].c_str() + lon + 3, nullptr), 92.0, 0.5);
      // Two places before "LON" stands the hemisphere letter, with one blank between.
      EXPECT_EQ(l[1][lon - 2], 'N');
      EXPECT_EQ(l[1].back(), 'W');
    }
  }
}

}  // namespace
