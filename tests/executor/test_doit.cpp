// The command-group executor: item order, pushes, displays, overlays, endings.
#include <gtest/gtest.h>

#include <bit>
#include <map>
#include <string>
#include <vector>

#include "common/cmdstate.h"
#include "common/conint.h"
#include "common/gridhdr.h"
#include "common/hooks_exec.h"
#include "common/lsectmod.h"
#include "common/mapwin.h"
#include "common/runsta.h"
#include "common/sectdef.h"
#include "executor/doit.h"
#include "group.h"
#include "executor/flgset.h"
#include "kernels/stackwrap.h"
#include "support/exec_recorder.h"
#include "support/fetch_stubs.h"

using namespace zv;

namespace {

// Fields the fake fetch knows: each a constant grid.
std::map<std::string, float> g_fields;
std::vector<std::string> g_fetched;

class DoitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_exec_hooks.reset();
    g_test_fields = {};
    g_exec_display_log.clear();
    g_fetched.clear();
    g_fields = {{"TEMP", 280.0f}, {"HGHT", 1500.0f}, {"UREL", 3.0f}, {"VREL", 4.0f},
                {"A", 1.0f},      {"B", 2.0f}};
    g_test_fields.grdget = [](const Item& name, std::span<float> g, int, int) {
      std::string nm(name.trimmed());
      g_fetched.push_back(nm);
      auto it = g_fields.find(nm);
      if (it == g_fields.end()) return 1;
      for (float& v : g) v = it->second;
      return 0;
    };
    g_test_fields.latgrid = [](std::span<float> lat, int, int) {
      for (float& v : lat) v = -10.0f;
      return 0;
    };
    DSPSET.IFRAME = 5;
    ENSSTA.ISTUFC = 0;
    FLGST.LFIRST = false;
    MSKSTAT = {};
    SECTDEF = SectDefBlock{};  // plan view, whatever a test before left set up
    LSECTMOD = LSectModBlock{};
  }
  int run(Group& g, GridStack& st, int nx = 3, int ny = 2) {
    return run_group(g, st, nx, ny);
  }
  std::vector<std::string> calls() const { return logged_calls(); }
  GridStack st{std::size_t{3 * 2 * 40}};
};

TEST_F(DoitTest, OneFieldPushesAndDisplays) {
  Group g({"TEMP"});
  EXPECT_EQ(run(g, st), 0);
  EXPECT_EQ(st.STKNAM[0], "TEMP");
  EXPECT_EQ(st.data[0], 280.0f);
  ASSERT_EQ(calls(), (std::vector<std::string>{"DOQCON", "WRTLBL"}));
  const auto& d = g_exec_display_log[0];
  EXPECT_EQ(d.iframe, 0);
  EXPECT_EQ(d.nx, 3);
  EXPECT_EQ(d.grid, std::vector<float>(6, 280.0f));
  EXPECT_EQ(d.text, "MXN     M");
}

TEST_F(DoitTest, BlankGroupEndsAtOnce) {
  Group g({});
  EXPECT_EQ(run(g, st), 0);
  EXPECT_TRUE(g_exec_display_log.empty());
  EXPECT_TRUE(g_fetched.empty());
  EXPECT_EQ(DSPSET.IFRAME, 5);
}

TEST_F(DoitTest, MissingFieldAbandonsWithoutNoDataText) {
  Group g({"NOPE"});
  EXPECT_EQ(run(g, st), 11);
  EXPECT_EQ(calls(), (std::vector<std::string>{"CTMPLBL"}));
}

TEST_F(DoitTest, ItemsRightToLeft) {
  Group g({"A", "B"});
  run(g, st);
  EXPECT_EQ(g_fetched, (std::vector<std::string>{"B", "A"}));
  EXPECT_EQ(st.STKNAM[0], "B");
  EXPECT_EQ(st.STKNAM[1], "A");
  // Two grids: a vector display with u = B below and v = A on top.
  ASSERT_EQ(calls(), (std::vector<std::string>{"VECTOR", "WRTLBL"}));
  EXPECT_EQ(g_exec_display_log[0].grid[0], 2.0f);
  // The v component carries the southern-hemisphere mark for the display,
  // and the stack gets its own values back.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(g_exec_display_log[0].grid2[0]) & 1u, 1u);
  EXPECT_EQ(st.data[6], 1.0f);
}

TEST_F(DoitTest, SubGroupDisplaysRightHandFirst) {
  Group g({"A", "&", "B"});
  EXPECT_EQ(run(g, st), 0);
  ASSERT_EQ(calls(), (std::vector<std::string>{"DOQCON", "WRTLBL", "DOQCON", "WRTLBL"}));
  EXPECT_EQ(g_exec_display_log[0].grid[0], 2.0f);  // B
  EXPECT_EQ(g_exec_display_log[0].iframe, 0);
  EXPECT_EQ(g_exec_display_log[2].grid[0], 1.0f);  // A
  EXPECT_EQ(g_exec_display_log[2].iframe, 1);
  EXPECT_EQ(DSPSET.IFRAME, 1);
}

TEST_F(DoitTest, GroupEndingInAmpersandOverlays) {
  Group g({"TEMP", "&"});
  DSPSET.IFRAME = 2;
  EXPECT_EQ(run(g, st), 0);
  EXPECT_EQ(g_exec_display_log[0].iframe, 3);
  // Abandoned: the increment is taken back.
  Group bad({"NOPE", "&"});
  EXPECT_EQ(run(bad, st), 11);
  EXPECT_EQ(DSPSET.IFRAME, 3);
}

TEST_F(DoitTest, OlayMakesAnOverlay) {
  Group g({"OLAY", "TEMP"});
  g_fields["OLAY"] = 0.0f;  // not a word of its own here: fetched like a field
  DSPSET.IFRAME = 4;
  run(g, st);
  EXPECT_EQ(g_exec_display_log[0].iframe, 5);
}

TEST_F(DoitTest, StackOperatorsApplied) {
  Group g({"MAGN", "UREL", "VREL"});
  EXPECT_EQ(run(g, st), 0);
  ASSERT_EQ(calls(), (std::vector<std::string>{"DOQCON", "WRTLBL"}));
  EXPECT_FLOAT_EQ(g_exec_display_log[0].grid[1], 5.0f);
  // Too few grids: the group fails.
  Group f({"MAGN", "UREL"});
  EXPECT_EQ(run(f, st), 11);
}

TEST_F(DoitTest, ListingEndsWithoutDisplay) {
  Group g({"LIST"});
  EXPECT_EQ(run(g, st), 998);
  EXPECT_EQ(calls(), (std::vector<std::string>{"MGRDLST"}));
}

// A picture shows one grid or one vector: three grids fail the group,
// nothing drawn, with the count and the forms that draw them.
TEST_F(DoitTest, ThreeGridsFailNamingTheCount) {
  Group g({"A", "B", "TEMP"});
  AUTORUN.LCMDFAIL = false;
  run(g, st);
  for (const std::string& c : calls()) EXPECT_TRUE(c != "DOQCON" && c != "VECTOR") << c;
  EXPECT_TRUE(AUTORUN.LCMDFAIL);
  EXPECT_NE(AUTORUN.REASON.find("A B TEMP LEAVES 3 GRIDS AND A PICTURE SHOWS ONE GRID OR ONE VECTOR"),
            std::string::npos)
      << AUTORUN.REASON;
  AUTORUN.LCMDFAIL = false;
}

TEST_F(DoitTest, DisplayRestoresTheStack) {
  g_exec_hooks.doqcon = [](std::span<float> g, int, int, std::span<const std::int32_t>,
                           std::string_view, std::string_view, char, const SectionAxis&) {
    for (float& v : g) v = -1.0f;  // a display that scribbles on its argument
    return DisplayOutcome{};
  };
  Group g({"TEMP"});
  run(g, st);
  EXPECT_EQ(st.data[0], 280.0f);
}

TEST_F(DoitTest, FailureInTheSecondSubGroupAbandons) {
  Group g({"ZPOS", "&", "TEMP"});
  DSPSET.IFRAME = 3;
  // "TEMP" is displayed as a new picture, then "ZPOS" fails on the empty stack.
  EXPECT_EQ(run(g, st), 11);
  EXPECT_EQ(calls(), (std::vector<std::string>{"DOQCON", "WRTLBL", "CTMPLBL"}));
  EXPECT_EQ(DSPSET.IFRAME, 1);
  EXPECT_EQ(CMDSAV.trimmed(), "ZPOS&TEMP");
}

TEST_F(DoitTest, StationWeatherPlaceholder) {
  Group g({"STWX"});
  EXPECT_EQ(run(g, st), 0);
  // The plot, then its title lines.
  EXPECT_EQ(calls(), (std::vector<std::string>{"DUMPMP", "STATIONWX", "WRTLBL"}));
  g_exec_display_log.clear();
  Group s({"TEMP", "STID"});
  EXPECT_EQ(run(s, st), 0);
  EXPECT_EQ(calls(), (std::vector<std::string>{"DUMPMP", "STATIONID"}));
  EXPECT_TRUE(g_fetched.empty() || g_fetched.back() != "TEMP");
}

TEST_F(DoitTest, SixtyPushesOnASmallStackFailCleanly) {
  GridStack small{std::size_t{3 * 2 * 8}};  // eight planes
  std::vector<std::string> w(60, "TEMP");
  Group g(w, 60);
  EXPECT_EQ(run(g, small), 11);
  EXPECT_EQ(small.data.size(), std::size_t{48});
  // A fetch needs three planes of work space: six grids fit.
  EXPECT_EQ(g_fetched.size(), 6u);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(small.STKNAM[k], "TEMP");
  EXPECT_TRUE(small.STKNAM[6].is_blank());
}

TEST_F(DoitTest, NamesAboveTheTwentiethAreNotStored) {
  GridStack big{std::size_t{3 * 2 * 30}};
  std::vector<std::string> w;
  for (int k = 0; k < 25; ++k) w.push_back(k % 2 ? "A" : "B");
  Group g(w, 50);
  AUTORUN.LCMDFAIL = false;
  run(g, big);  // 25 grids are no picture: the group fails after the fetches
  EXPECT_TRUE(AUTORUN.LCMDFAIL);
  AUTORUN.LCMDFAIL = false;
  for (int k = 0; k < 20; ++k) EXPECT_FALSE(big.STKNAM[k].is_blank()) << k;
}

TEST_F(DoitTest, FlagWordsOnlyEndWithoutDisplay) {
  Group g({"DASH", "CTLN"});
  EXPECT_EQ(run(g, st), 0);
  EXPECT_TRUE(g_exec_display_log.empty());
  EXPECT_TRUE(g_fetched.empty());
}

TEST_F(DoitTest, EnsembleWordIsPassedOver) {
  Group g({"TEMP", "EAVG"});
  EXPECT_EQ(run(g, st), 0);
  EXPECT_EQ(g_fetched, (std::vector<std::string>{"TEMP"}));
  EXPECT_EQ(calls(), (std::vector<std::string>{"DOQCON", "WRTLBL"}));
}

TEST_F(DoitTest, TrailingOptionConsumesItsValues) {
  Group g({"TEMP", "SFHS", "6", "12"});
  EXPECT_EQ(run(g, st), 0);
  EXPECT_EQ(g_fetched, (std::vector<std::string>{"TEMP"}));
  EXPECT_EQ(GRIDHDR.FHRS[0], 6);
  EXPECT_EQ(GRIDHDR.FHRS[1], 12);
}

TEST_F(DoitTest, BoundsAreResetAtTheEnd) {
  Group g({"TEMP", "GT10"});
  EXPECT_EQ(run(g, st), 0);
  EXPECT_EQ(CONINT.VMN, -9.0E31f);
  EXPECT_EQ(CONINT.VMX, 9.0E31f);
}

TEST_F(DoitTest, CarriedDepthIsLimitedToTheStack) {
  GridStack small{std::size_t{3 * 2 * 4}};
  ENSSTA.ISTUFC = 1000;
  Group g({"MAGN"});
  AUTORUN.LCMDFAIL = false;
  run(g, small);  // four carried grids: MAGN leaves three, nothing drawn
  for (const std::string& c : calls()) EXPECT_NE(c, "DOQCON");
  EXPECT_TRUE(AUTORUN.LCMDFAIL) << "three grids are no picture";
  AUTORUN.LCMDFAIL = false;
  EXPECT_EQ(ENSSTA.ISTUFC, 0);
}

}  // namespace
