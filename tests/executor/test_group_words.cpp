// Group, mode and display-request words, operators with a constant operand,
// and the item-list rewriting of the level and time operators, on fake fields.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "common/cfgset.h"
#include "common/cmdstate.h"
#include "common/conint.h"
#include "common/datafile.h"
#include "common/dspsta.h"
#include "common/gridhdr.h"
#include "common/hooks_diag.h"
#include "common/hooks_exec.h"
#include "common/hooks_product.h"
#include "common/lsectmod.h"
#include "common/lvltim.h"
#include "common/mapwin.h"
#include "common/runsta.h"
#include "common/sectdef.h"
#include "executor/doit.h"
#include "executor/execstate.h"
#include "executor/flgset.h"
#include "group.h"
#include "kit/kit.h"
#include "support/exec_recorder.h"
#include "support/fetch_stubs.h"

using namespace zv;

namespace {

// Fields the fake fetch knows: constants, or whole grids of 3 x 2 points.
std::map<std::string, std::vector<float>> g_grids;
// Names in the order the fake fetch was asked for them. A name is stored before it is looked up,
// so a failed fetch shows here too, and an empty list proves the group never reached a field.
std::vector<std::string> g_fetched;
// GRIDHDR.LEVEL at the moment of each fetch, pushed together with g_fetched. Tests that clear just
// g_fetched between cases put the two lists out of step.
std::vector<std::string> g_fetch_levels;
struct Bounds {
  float lo, hi;
};
std::vector<Bounds> g_bounds;  // CONINT at each contour display

// Runs whole item groups through run_group against fake fields and recording hooks, then checks
// the status, the log of display calls and the global state left behind. Those globals outlive a
// test, so SetUp rebuilds the hooks and logs, and TearDown clears the section blocks.
class Words : public ::testing::Test {
 protected:
  // The hooks are reset first because the DOQCON wrapper at the end keeps a copy of whatever hook
  // is installed at that point. Wrapping before the reset would lose the wrapper, and skipping the
  // reset would stack one wrapper on another from test to test.
  void SetUp() override {
    g_exec_hooks.reset();
    g_test_fields = {};
    g_diag_hooks.reset();
    g_page_hooks.reset();
    g_exec_display_log.clear();
    g_fetched.clear();
    g_fetch_levels.clear();
    g_bounds.clear();
    g_grids = {{"TEMP", std::vector<float>(6, 280.0f)}, {"A", std::vector<float>(6, 1.0f)},
               {"B", std::vector<float>(6, 2.0f)}};
    // Answers a fetch from g_grids: 0 with the field's six values copied, 1 for an unknown name
    // with the grid left as it was. The copy does not check the size of the target, so fields put
    // into g_grids must not hold more points than the 3 x 2 grid that run() asks for.
    g_test_fields.grdget = [](const Item& name, std::span<float> g, int, int) {
      std::string nm(name.trimmed());
      g_fetched.push_back(nm);
      g_fetch_levels.push_back(GRIDHDR.LEVEL.str());
      auto it = g_grids.find(nm);
      if (it == g_grids.end()) return 1;
      std::copy(it->second.begin(), it->second.end(), g.begin());
      return 0;
    };
    g_test_fields.latgrid = [](std::span<float> lat, int, int) {
      for (float& v : lat) v = 10.0f;
      return 0;
    };
    // Notes the contour bounds while the display call is under way, then passes the call on to the
    // recorder. They can't be read after run() returns, since the group puts CONINT back to its
    // wide limits by then.
    auto record = g_exec_hooks.doqcon;
    g_exec_hooks.doqcon = [record](std::span<float> g, int nx, int ny,
                                   std::span<const std::int32_t> m, std::string_view o,
                                   std::string_view e, char k, const SectionAxis& a) {
      g_bounds.push_back({CONINT.VMN, CONINT.VMX});
      return record(g, nx, ny, m, o, e, k, a);
    };
    reset_group_state();
  }
  void TearDown() override {
    // The section words leave a section set up: plan view again for the
    // tests that follow.
    SECTDEF = {};
    DSPSTA = {};
    LSECTMOD = {};
  }
  // The 3 x 2 size must agree with the six values of each field in g_grids. The stack is the
  // fixture's own, so a second run in the same test starts with what the first left in it.
  int run(Group& g) {
    return run_group(g, st, 3, 2);
  }
  std::vector<std::string> calls() const { return logged_calls(); }
  bool called(std::string_view what) const {
    for (auto& r : g_exec_display_log)
      if (r.what == what) return true;
    return false;
  }
  // Joins the texts of the message calls in log order, a newline after each, so a test can compare
  // the full set of messages and notice an extra one.
  std::string messages() const {
    std::string m;
    for (auto& r : g_exec_display_log)
      if (r.what == "WTQDXMSG") m += r.text + "\n";
    return m;
  }
  // Sized as 40 grids of the 3 x 2 points that run() uses; change the two together.
  GridStack st{std::size_t{3 * 2 * 40}};
};

// ---------------------------------------------------------------- group words

TEST_F(Words, PressureRewrite) {
  struct Case {
    std::vector<std::string> in;
    std::vector<std::string> out;  // the group's items afterwards
    // Expected LBLSTAT.NITEM, which leaves out the slot a rewrite has emptied: PRES NMSL 500
    // becomes PMSL 500 and counts 2.
    int n;
  };
  const Case cases[] = {
      {{"PRES", "MMSL"}, {"PMSL", ""}, 1},
      {{"PRES", "NMSL", "500"}, {"PMSL", "500", ""}, 2},
      {{"NMSL"}, {"PMSL"}, 1},
      {{"MMSL", "500"}, {"PMSL", "500"}, 2},
      {{"PRES", "500"}, {"PRES", "500"}, 2},
  };
  for (const Case& c : cases) {
    // The remainder keeps the index in range for a one-item case: with {"NMSL"}, 1 % 1 is 0, so
    // the label repeats item 0 instead of reading past the end.
    SCOPED_TRACE(c.in[0] + " " + c.in[1 % c.in.size()]);
    g_fetched.clear();
    Group g(c.in);
    // The status is not checked, because neither PMSL nor PRES is in g_grids and the fetch fails.
    // The test needs just the rewritten items and the name that was asked for.
    run(g);
    for (std::size_t k = 0; k < c.out.size(); ++k) EXPECT_EQ(g.items[k].trimmed(), c.out[k]);
    EXPECT_EQ(LBLSTAT.NITEM, c.n);
    ASSERT_FALSE(g_fetched.empty());
    EXPECT_EQ(g_fetched.back(), c.out[0]);
  }
}

TEST_F(Words, OlayOverlaysTheCurrentPicture) {
  Group g({"OLAY", "TEMP"});
  EXPECT_EQ(run(g), 0);
  // The overlay is carried by the delimiter of the item after OLAY, which the group changes to '&'
  // in place.
  EXPECT_EQ(g.delims[1], '&');
  ASSERT_EQ(calls(), (std::vector<std::string>{"DOQCON", "WRTLBL"}));
  EXPECT_EQ(g_exec_display_log[0].iframe, 6);  // not reset, one more frame
}

TEST_F(Words, FirstItemWordsEndTheCall) {
  Group anim({"ANIM", "TEMP"});
  EXPECT_EQ(run(anim), 0);
  EXPECT_EQ(DSPSET.IFRAME, 4);
  EXPECT_TRUE(g_fetched.empty());

  std::string seen;
  // Joins the word, stripped of its padding, and the mode number into one string, so a single
  // comparison with "CNTR1" checks both arguments.
  g_page_hooks.setpopt = [&](std::string_view w, int mode) {
    seen = std::string(rtrim(w)) + std::to_string(mode);
  };
  Group popt({"POPT", "CNTR"});
  EXPECT_EQ(run(popt), 0);
  EXPECT_EQ(seen, "CNTR1");
  EXPECT_TRUE(g_fetched.empty());
}

// The bare words gain a digit, TEXT becoming TXT1 and TXT becoming TXT0, while words that already
// end in a digit reach the screen text unchanged.
TEST_F(Words, TextWordsGoToTheScreenText) {
  const std::pair<const char*, const char*> cases[] = {
      {"TEXT", "TXT1"}, {"TXT3", "TXT3"}, {"LTX2", "LTX2"}, {"TXT", "TXT0"}};
  for (auto [word, want] : cases) {
    g_exec_display_log.clear();
    Group g({word, "HELLO"});
    EXPECT_EQ(run(g), 0) << word;
    EXPECT_EQ(calls(), (std::vector<std::string>{"SCRNTXT"})) << word;
    EXPECT_EQ(g_exec_display_log[0].text, want);
  }
}

// The map is drawn before the field even when MAP stands after it in the group, and MAP alone
// draws the map without asking for a contour display.
TEST_F(Words, MapWords) {
  Group after({"TEMP", "MAP"});
  EXPECT_EQ(run(after), 0);
  EXPECT_EQ(calls(), (std::vector<std::string>{"DUMPMP", "DOQCON", "WRTLBL"}));
  g_exec_display_log.clear();
  Group alone({"MAP"});
  EXPECT_EQ(run(alone), 0);
  EXPECT_EQ(calls(), (std::vector<std::string>{"DUMPMP"}));
}

TEST_F(Words, WaitEndsWithoutResetting) {
  // A value no reset would leave. After an ordinary group VMN is back at -9.0E31, so finding 3
  // still there shows that WAIT returned ahead of the reset.
  CONINT.VMN = 3.0f;
  Group g({"WAIT", "TEMP"});
  EXPECT_EQ(run(g), 0);
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(CONINT.VMN, 3.0f);
}

// ---------------------------------------------------------------- display requests

TEST_F(Words, StationWeatherAloneIsServed) {
  Group g({"STWX"});
  EXPECT_EQ(run(g), 0);
  // The plot, then its title lines.
  EXPECT_EQ(calls(), (std::vector<std::string>{"DUMPMP", "STATIONWX", "WRTLBL"}));
  EXPECT_EQ(messages().find("NO DATA"), std::string::npos);
}

// A name holding a slash or backslash is dropped, and the station plot is still called, with an
// empty name, just as when no name is given. The map comes first in the log, so the plot is entry
// 1.
TEST_F(Words, CustomStationFileName) {
  struct Case {
    std::vector<std::string> words;
    std::string name;
  };
  const Case cases[] = {
      {{"STIDU", "MYSTNS"}, "MYSTNS"},
      {{"STIDU", "A/B"}, ""},
      {{"STIDU", "..\\X"}, ""},
      {{"STIDU"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words.back());
    g_exec_display_log.clear();
    Group g(c.words);
    EXPECT_EQ(run(g), 0);
    ASSERT_EQ(calls(), (std::vector<std::string>{"DUMPMP", "STATIONID"}));
    EXPECT_EQ(g_exec_display_log[1].text, "2");
    EXPECT_EQ(g_exec_display_log[1].name, c.name);
  }
}

TEST_F(Words, PointDisplayStandIns) {
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"SKEW", {"CLRSCRN", "SKEWT"}},
      {"STUV", {"CLRSCRN", "SKEWT (STUVE)"}},
      {"TEPH", {"CLRSCRN", "TEPHIGRAM"}},
      {"HODO", {"CLRSCRN", "HODOGRAPH"}},
      {"BUFK", {"BUFKIT"}},
      {"TRAJ", {"DUMPMP", "PLOTTRAJECTORY"}},
  };
  for (const auto& [word, want] : cases) {
    g_exec_display_log.clear();
    Group g({word, "KDEN"});
    // These displays end the group with status 1, not 0, and the station item after the word must
    // not be fetched as a field.
    EXPECT_EQ(run(g), 1) << word;
    EXPECT_EQ(calls(), want) << word;
    EXPECT_TRUE(g_fetched.empty());
  }
}

// ---------------------------------------------------------------- mode words

struct Menu {
  int id;
  bool enabled, checked;
};

// Compares both the enabled and the checked state of each listed item. Items left out of the list
// are not looked at, so a test must name the ones it expects to stay unchanged as well.
void expect_menus(const std::vector<Menu>& want) {
  for (const Menu& m : want) {
    EXPECT_EQ(kit::item_state(m.id, kit::ItemState::Enabled), m.enabled) << m.id;
    EXPECT_EQ(kit::item_state(m.id, kit::ItemState::Checked), m.checked) << m.id;
  }
}

// Plan view as the program starts, with a time section button left checked.
void start_menus() {
  kit::reset();
  kit::start(kit::BackendKind::Headless);
  // The items of two views are checked at once on purpose: a handler that checks its own items but
  // forgets to clear the others is then caught.
  for (int id : {40108, 40011, 40110, 40013}) kit::set_item_state(id, kit::ItemState::Checked, true);
}

std::vector<Menu> zoom_pan(bool on) {
  std::vector<Menu> v;
  for (int id = 40137; id <= 40142; ++id) v.push_back({id, on, false});
  return v;
}

// The set-up's answer decides what follows: 0 and 1 put the section up, 2 refuses it and returns
// to plan view, and 3 leaves the menus alone. With 3, XSCT goes on to evaluate the rest of the
// group, while CROS stops without a fetch.
TEST_F(Words, CrossSectionMenus) {
  struct Case {
    int answer;
    std::vector<std::string> words;
    std::vector<Menu> menus;
    bool fetched;  // the group went on to be evaluated
  };
  std::vector<Menu> set_up = {{40109, true, true},  {40012, true, true},  {40108, true, false},
                              {40011, true, false}, {40110, true, false}, {40013, true, false}};
  for (auto m : zoom_pan(false)) set_up.push_back(m);
  // After a refusal 40109 is disabled, yet its partner 40012 stays enabled and is merely
  // unchecked. The two are not handled alike here.
  std::vector<Menu> refused = {{40109, false, false}, {40012, true, false}, {40108, true, true},
                               {40011, true, true},   {40110, true, true},  {40013, true, true}};
  for (auto m : zoom_pan(true)) refused.push_back(m);
  std::vector<Menu> untouched = {{40109, true, false}, {40108, true, true}, {40110, true, true}};
  for (auto m : zoom_pan(true)) untouched.push_back(m);
  const Case cases[] = {
      {0, {"XSCT", "TEMP"}, set_up, false},
      {1, {"XSCT", "TEMP"}, set_up, false},
      {2, {"XSCT", "TEMP"}, refused, false},
      {3, {"XSCT", "TEMP"}, untouched, true},
      {3, {"CROS", "TEMP"}, untouched, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("answer " + std::to_string(c.answer) + " " + c.words[0]);
    start_menus();
    g_fetched.clear();
    // The section flags must start clear in each case, or LCROS set by the answer 0 case would
    // still be there for the later ones.
    DSPSTA = {};
    int seen_n = 0;
    g_exec_hooks.crssctnsetup = [&](std::span<Item>, std::span<char>, int, std::span<const Item>,
                                    std::span<const char>, std::span<float>, int, int,
                                    std::span<int> counters, int& n) {
      seen_n = n;
      n = 40;  // a set-up may change n; the executor restores it
      EXPECT_EQ(counters.size(), 6u);
      return c.answer;
    };
    Group g(c.words);
    const int status = run(g);
    // The hook must see the real item count, 2 for these groups, before it overwrites n.
    EXPECT_EQ(seen_n, 2);
    expect_menus(c.menus);
    EXPECT_EQ(!g_fetched.empty(), c.fetched);
    // Status and view flags are checked just for the answers that end the group. With 3 the
    // outcome depends on how the group goes on.
    if (c.answer <= 2) {
      EXPECT_EQ(status, 0);
      EXPECT_EQ(DSPSTA.LCROS, c.answer < 2);
      EXPECT_EQ(DSPSTA.LPLAN, c.answer == 2);
    }
  }
}

TEST_F(Words, TimeSectionMenus) {
  start_menus();
  // start_menus leaves the time section items checked, which is the very result expected below.
  // Clearing them and checking the cross-section pair instead makes the word do the whole switch.
  kit::set_item_state(40110, kit::ItemState::Checked, false);
  kit::set_item_state(40013, kit::ItemState::Checked, false);
  kit::set_item_state(40109, kit::ItemState::Checked, true);
  kit::set_item_state(40012, kit::ItemState::Checked, true);
  g_exec_hooks.timsctnsetup = [](std::span<Item>, std::span<char>, int, std::span<const Item>,
                                 std::span<const char>, std::span<float>, int, int, std::span<int>,
                                 int&) { return 0; };
  Group g({"TSCT"});
  EXPECT_EQ(run(g), 0);
  std::vector<Menu> want = {{40110, true, true},  {40013, true, true},  {40108, true, false},
                            {40011, true, false}, {40109, true, false}, {40012, true, false}};
  for (auto m : zoom_pan(false)) want.push_back(m);
  expect_menus(want);
  EXPECT_TRUE(DSPSTA.LTIME);
  EXPECT_FALSE(DSPSTA.LPLAN);
}

// No set-up hook is installed here, so the one left by the reset runs. It logs its call, and the
// group then ends with status 0, still in plan view and with nothing fetched.
TEST_F(Words, SectionSetUpStandInRefuses) {
  start_menus();
  Group g({"XSCT", "TEMP"});
  EXPECT_EQ(run(g), 0);
  EXPECT_TRUE(called("CRSSCTNSETUP"));
  EXPECT_TRUE(DSPSTA.LPLAN);
  EXPECT_TRUE(g_fetched.empty());
}

// PLAN given while already in plan view must not touch the contour settings, hence the counter on
// setqcn. It still tidies the menus, clearing the time section items that start_menus left
// checked.
TEST_F(Words, PlanInPlanViewKeepsTheFrame) {
  start_menus();
  int setqcn_calls = 0;
  g_exec_hooks.setqcn = [&](float, float, float, int& s) {
    ++setqcn_calls;
    s = 0;
  };
  Group g({"PLAN"});
  EXPECT_EQ(run(g), 0);
  EXPECT_EQ(DSPSET.IFRAME, 5);
  EXPECT_EQ(setqcn_calls, 0);
  std::vector<Menu> want = {{40108, true, true}, {40011, true, true}, {40110, true, false},
                            {40013, true, false}, {40106, true, false}, {40121, true, false},
                            {40107, true, false}, {40122, true, false}};
  for (auto m : zoom_pan(true)) want.push_back(m);
  expect_menus(want);
}

TEST_F(Words, PlanAfterATimeSectionRestores) {
  start_menus();
  // Disabled beforehand, as a section display leaves the zoom and pan items, so that finding them
  // enabled afterwards proves PLAN restored them.
  for (int id = 40137; id <= 40142; ++id) kit::set_item_state(id, kit::ItemState::Enabled, false);
  kit::set_item_state(40106, kit::ItemState::Enabled, false);
  std::vector<float> args;
  g_exec_hooks.setqcn = [&](float a, float b, float c, int& s) {
    args = {a, b, c};
    s = 0;
  };
  // Header and saved values differ on purpose: hour 18 against 24 in IFHRCUR, level 500 against
  // 700 in LVLCUR. PLAN must take the saved ones, clear both FHRS entries and bring the two time
  // counts back from 4 to 1.
  SECTDEF.ITIMST = 4;
  LVLTIM.NTIM = 4;
  GRIDHDR.FHR = 18;
  GRIDHDR.FHRS[0] = 6;
  GRIDHDR.FHRS[1] = 12;
  GRIDHDR.LEVEL = " 500";
  LVLTIM.LVLCUR = " 700";
  IFHRCUR = 24;
  DSPSTA.LTIME = true;
  DSPSTA.LPLAN = false;
  Group g({"PLAN"});
  EXPECT_EQ(run(g), 0);
  EXPECT_EQ(GRIDHDR.FHR, 24);
  EXPECT_EQ(GRIDHDR.FHRS[0], 0);
  EXPECT_EQ(GRIDHDR.FHRS[1], 0);
  EXPECT_EQ(GRIDHDR.LEVEL.str(), " 700");
  EXPECT_EQ(args, (std::vector<float>{990.0f, 990.0f, 990.0f}));
  EXPECT_EQ(SECTDEF.ITIMST, 1);
  EXPECT_EQ(LVLTIM.NTIM, 1);
  EXPECT_TRUE(DSPSTA.LPLAN);
  EXPECT_FALSE(DSPSTA.LTIME);
  std::vector<Menu> want = {{40108, true, true}, {40011, true, true}, {40106, true, false}};
  for (auto m : zoom_pan(true)) want.push_back(m);
  expect_menus(want);
}

// A reopen that answers 99 makes the group run the set-up of the section in force again. ICRSST
// above 1 selects the cross section and ITIMST above 1 the time section; with both at 1 there is
// nothing to set up and 99 is returned to the caller.
TEST_F(Words, FileChangeAnswering99SetsTheSectionUpAgain) {
  struct Case {
    std::vector<std::string> words;
    int icrsst, itimst;
    std::string rerun;  // the item 1 the section set-up saw ("" none)
  };
  const Case cases[] = {
      {{"FI+1"}, 3, 1, "CROS"},
      {{"FI+1"}, 1, 5, "TIME"},
      {{"TEMP", "FI-1"}, 3, 1, "CROS"},
      {{"FI+1"}, 1, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words.back() + " " + c.rerun);
    SECTDEF.ICRSST = c.icrsst;
    SECTDEF.ITIMST = c.itimst;
    std::string seen;
    auto setup = [&](std::span<Item> items, std::span<char>, int, std::span<const Item>,
                     std::span<const char>, std::span<float>, int, int, std::span<int>, int&) {
      // Both hooks share this function, so item 1 is what tells them apart: the group replaces it
      // with CROS or TIME before calling. The empty string stays if neither hook is called.
      seen = items[0].trimmed();
      return 0;
    };
    g_exec_hooks.crssctnsetup = setup;
    g_exec_hooks.timsctnsetup = setup;
    g_test_fields.reopen = [](std::string_view, int&, int&, float*, int& s) { s = 99; };
    Group g(c.words);
    const int status = run(g);
    EXPECT_EQ(seen, c.rerun);
    EXPECT_EQ(status, c.rerun.empty() ? 99 : 0);
  }
}

// ---------------------------------------------------------------- constant operands

TEST_F(Words, ConstantOperands) {
  struct Case {
    std::vector<std::string> words;
    int status;
    float value;  // first point of the displayed grid (status 0)
  };
  // RGTN and RLTN replace values beyond the limit by the limit: 280 is above 100 and becomes 100,
  // and is below 300 and becomes 300. MGTN puts 1.0E30 there instead, and MLTN 100 leaves 280
  // since it is not below 100. A zero divisor of either sign, a constant that is no number, a
  // missing operand or a vector word with one field gives 11.
  const Case cases[] = {
      {{"SADC", "5", "TEMP"}, 0, 285.0f},
      {{"SSBC", "5", "TEMP"}, 0, 275.0f},
      {{"SMLC", "2", "TEMP"}, 0, 560.0f},
      {{"SDVC", "4", "TEMP"}, 0, 70.0f},
      {{"SDVC", "-0.5", "TEMP"}, 0, -560.0f},
      {{"SPOW", "3", "B"}, 0, 8.0f},
      {{"RGTN", "100", "TEMP"}, 0, 100.0f},
      {{"RLTN", "300", "TEMP"}, 0, 300.0f},
      {{"MGTN", "100", "TEMP"}, 0, 1.0E30f},
      {{"MLTN", "100", "TEMP"}, 0, 280.0f},
      {{"VSBC", "3", "TEMP"}, 11, 0},
      {{"SDVC", "0", "TEMP"}, 11, 0},
      {{"SDVC", "-0.0", "TEMP"}, 11, 0},
      {{"SADC", "X", "TEMP"}, 11, 0},
      {{"RGTN", "X", "TEMP"}, 11, 0},
      {{"GRTN", "FIVE", "TEMP"}, 11, 0},
      {{"SADC", "5"}, 11, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words[0] + " " + c.words[1]);
    g_exec_display_log.clear();
    Group g(c.words);
    EXPECT_EQ(run(g), c.status);
    if (c.status == 0) {
      ASSERT_EQ(calls(), (std::vector<std::string>{"DOQCON", "WRTLBL"}));
      EXPECT_EQ(g_exec_display_log[0].grid[0], c.value);
      // The last point is checked as well as the first, to show that the operation ran over the
      // whole grid.
      EXPECT_EQ(g_exec_display_log[0].grid[5], c.value);
    } else {
      EXPECT_FALSE(called("DOQCON"));
    }
  }
  g_exec_display_log.clear();
  Group z({"SDVC", "0", "TEMP"});
  run(z);
  EXPECT_EQ(messages(), "S/VDVC - DIVISION BY ZERO\n");
  g_exec_display_log.clear();
  Group x({"SADC", "X", "TEMP"});
  run(x);
  EXPECT_EQ(messages(), "SADC - CONSTANT X IS NOT A NUMBER\n");
}

TEST_F(Words, VectorConstants) {
  // Items are evaluated from the right, so B is fetched first and becomes u: 2 + 1 is 3. In the
  // second group it is 2 times -2, or -4.
  Group g({"VADC", "1", "A", "B"});
  EXPECT_EQ(run(g), 0);
  ASSERT_EQ(calls(), (std::vector<std::string>{"VECTOR", "WRTLBL"}));
  EXPECT_EQ(g_exec_display_log[0].grid[0], 3.0f);  // u: B + 1
  Group m({"VMLC", "-2", "A", "B"});
  g_exec_display_log.clear();
  EXPECT_EQ(run(m), 0);
  EXPECT_EQ(g_exec_display_log[0].grid[3], -4.0f);
}

TEST_F(Words, DisplayBounds) {
  struct Case {
    std::vector<std::string> words;
    float lo, hi;
  };
  // The strict words move the bound 0.00001 off the constant, so GRTN 5 starts at 5.00001, while
  // GTNE and LTNE keep 5 itself. The open side takes the wide limit of 9.0E31.
  const Case cases[] = {
      {{"GTLT", "0", "100", "TEMP"}, 0.0f, 100.0f},
      {{"GRTN", "5", "TEMP"}, 5.00001f, 9.0E31f},
      {{"LSTN", "5", "TEMP"}, -9.0E31f, 4.99999f},
      {{"GTNE", "5", "TEMP"}, 5.0f, 9.0E31f},
      {{"LTNE", "5", "TEMP"}, -9.0E31f, 5.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words[0]);
    g_bounds.clear();
    Group g(c.words);
    EXPECT_EQ(run(g), 0);
    ASSERT_EQ(g_bounds.size(), 1u);
    EXPECT_EQ(g_bounds[0].lo, c.lo);
    EXPECT_EQ(g_bounds[0].hi, c.hi);
    EXPECT_EQ(CONINT.VMN, -9.0E31f);  // reset after the group
    EXPECT_EQ(CONINT.VMX, 9.0E31f);
  }
}

TEST_F(Words, SectionContourLevel) {
  Group g({"SLIN", "3", "TEMP"});
  EXPECT_EQ(run(g), 0);
  EXPECT_TRUE(LSECTMOD.LSECTON);
  EXPECT_EQ(LSECTMOD.ISECLVL, 3.0f);
}

// With the constant left out, the group asks for it and goes on with the answer: 280 divided by -2
// gives -140. No answer, a zero divisor or text that is no number fails the item with 11, before
// any display.
TEST_F(Words, PromptedConstants) {
  struct Case {
    std::vector<std::string> words;
    std::string answer;  // "" : nobody answers
    int status;
    float value;
    std::string prompt;
  };
  // The prompt is compared character by character, so the 26 blanks in the middle are part of what
  // must match.
  const std::string div = "S/VDVC - INPUT CONSTANT TO" + std::string(26, ' ') + "DIVIDE BY ->";
  const Case cases[] = {
      {{"SDVC", "TEMP"}, "-2", 0, -140.0f, div},
      {{"SADC", "TEMP"}, "5", 0, 285.0f, "S/VADC - INPUT CONSTANT TO ADD ->"},
      {{"SSBC", "TEMP"}, "5", 0, 275.0f, "S/VSBC - INPUT CONSTANT TO SUBTRACT ->"},
      {{"SDVC", "TEMP"}, "0", 11, 0, div},
      {{"SDVC", "TEMP"}, "", 11, 0, div},
      {{"SMLC", "TEMP"}, "X", 11, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words[0] + " answer " + c.answer);
    g_exec_display_log.clear();
    const std::string answer = c.answer;
    g_exec_hooks.getcommand = [answer](std::string& text, int& s) {
      text = answer;
      s = answer.empty() ? 1 : 0;
    };
    Group g(c.words);
    EXPECT_EQ(run(g), c.status);
    // An empty prompt means the wording is not checked for that case.
    if (!c.prompt.empty()) {
      ASSERT_FALSE(g_exec_display_log.empty());
      EXPECT_EQ(g_exec_display_log[0].text, c.prompt);
    }
    if (c.status == 0) {
      ASSERT_TRUE(called("DOQCON"));
      // Entry 0 of the log is the prompt, so the contour display is entry 1.
      EXPECT_EQ(g_exec_display_log[1].grid[0], c.value);
    } else {
      EXPECT_FALSE(called("DOQCON"));
    }
  }
}

TEST_F(Words, DiagnosticStandInsFailTheItem) {
  const std::vector<std::string> groups[] = {
      {"GWFS", "5", "TEMP"},
      {"GWFV", "5", "A", "B"},
      {"LAPS", "850", "TEMP"},
      {"MWND", "850", "TEMP"},
      {"CALCSYSMO", "ABC", "TEMP"},
      {"SYSRWIND", "ABC", "A", "B"},
  };
  for (const auto& words : groups) {
    SCOPED_TRACE(words[0]);
    g_exec_display_log.clear();
    Group g(words);
    // The hooks left by the reset make these words fail with 11, and a failed item must end the
    // group with neither a contour nor a vector display.
    EXPECT_EQ(run(g), 11);
    EXPECT_FALSE(called("DOQCON"));
    EXPECT_FALSE(called("VECTOR"));
  }
}

// "SYSRWIND": the item after it names the field whose motion is taken; the
// wind on the stack (u below v) becomes the wind relative to that motion;
// the item left of "SYSRWIND" is passed over with it, so a component word
// written directly before it is not run and the vector stays, while one
// with a spare item between takes the relative wind's component.
TEST_F(Words, SysrwindTakesItsFieldAndPassesOverTheItemLeftOfIt) {
  std::string param;
  g_diag_hooks.calc_system_motion = [&param](std::span<float> stack, int nx, int ny, int& depth, int kind,
                                             std::span<float> u, std::span<float> v, std::string_view p,
                                             const GridNav&) {
    param = std::string(p);
    EXPECT_EQ(kind, 2);
    const std::size_t n = static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
    // The depth counts the grids on the stack, so the wind's u starts two grids below the top and
    // v follows n values later. With depth 2 and six points, u is at 0 to 5 and v at 6 to 11.
    float* pu = stack.data() + static_cast<std::size_t>(depth - 2) * n;
    for (std::size_t k = 0; k < n; ++k) {
      pu[k] = u[k] - 0.25f;       // a motion of (0.25, 0.5)
      pu[n + k] = v[k] - 0.5f;
    }
    return 0;
  };
  struct Case {
    std::vector<std::string> words;
    const char* display;
    float first;  // the first value displayed
  } cases[] = {
      // Items run from the right: B (2) is fetched first and lies below A
      // (1), so the wind is (2, 1) and the relative wind (1.75, 0.5).
      {{"SYSRWIND", "HGHT", "A", "B"}, "VECTOR", 1.75f},
      {{"UCMP", "SYSRWIND", "HGHT", "A", "B"}, "VECTOR", 1.75f},
      {{"UCMP", "X", "SYSRWIND", "HGHT", "A", "B"}, "DOQCON", 1.75f},
      {{"VCMP", "X", "SYSRWIND", "TEMP", "A", "B"}, "DOQCON", 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words[0] + " " + c.words[1]);
    g_exec_display_log.clear();
    g_fetched.clear();
    param.clear();
    Group g(c.words);
    EXPECT_EQ(run(g), 0);
    // The third word from the end is the one right after SYSRWIND in each case, since A and B
    // close the list. Four characters are compared because the name may come padded.
    EXPECT_EQ(param.substr(0, 4), c.words[c.words.size() - 3]);
    // The field named after SYSRWIND is not fetched onto the stack.
    EXPECT_EQ(g_fetched, (std::vector<std::string>{"B", "A"}));
    ASSERT_FALSE(g_exec_display_log.empty());
    EXPECT_EQ(g_exec_display_log[0].what, c.display);
    ASSERT_FALSE(g_exec_display_log[0].grid.empty());
    EXPECT_EQ(g_exec_display_log[0].grid[0], c.first);
  }
}

TEST_F(Words, DistanceFromAPoint) {
  // Rows of latitude 40.75 and 41.75, columns of longitude -106.25 .. -104.25.
  g_grids["ALAT"] = {40.75f, 40.75f, 40.75f, 41.75f, 41.75f, 41.75f};
  // These replace nothing in the base set; SetUp rebuilds g_grids, so the two coordinate fields
  // last for this test alone.
  g_grids["ALON"] = {-106.25f, -105.25f, -104.25f, -106.25f, -105.25f, -104.25f};
  Group g({"DIST", "40.75", "-105.25"});
  EXPECT_EQ(run(g), 0);
  ASSERT_EQ(calls(), (std::vector<std::string>{"DOQCON", "WRTLBL"}));
  const auto& d = g_exec_display_log[0].grid;
  EXPECT_EQ(d[1], 0.0f);
  for (int k : {0, 2, 3, 4, 5}) {
    const double lat = g_grids["ALAT"][k], lon = g_grids["ALON"][k];
    // Longitude degrees shrink by the cosine of the mean of the two latitudes; dividing by 360
    // rather than 180 takes in the halving. For point 4, straight north of the given one, dx is 0
    // and dy is 1, which gives 111111.11 m.
    const double dx = (lon + 105.25) * std::cos((40.75 + lat) * 3.14159265358979 / 360.0);
    const double dy = lat - 40.75;
    EXPECT_NEAR(d[k], std::sqrt(dx * dx + dy * dy) * 111111.11, 1.0) << k;
  }
  EXPECT_EQ(st.STKNAM[0], "DIST");
}

// ---------------------------------------------------------------- level and time operators

TEST_F(Words, ItemListRewriting) {
  struct Case {
    std::vector<std::string> words;
    std::string rewritten;
  };
  // The operands are written out twice with a marker after each copy, as in TEMP FHR2 TEMP FHR1,
  // so that evaluation from the right meets a marker before the fields it applies to. The anomaly
  // words place a single CLIMO marker, carrying their own number, between the copies.
  const Case cases[] = {
      {{"TMDF", "TEMP"}, "TMDF TEMP FHR2 TEMP FHR1"},
      {{"ANOMLY30", "TEMP"}, "ANOMLY30 TEMP CLIMO30 TEMP"},
      {{"ANOMLY60", "A", "B"}, "ANOMLY60 A B CLIMO60 A B"},
      {{"LYSM", "A"}, "LYSM A LVL2 A LVL1"},
      {{"TMAV", "SADC", "5", "TEMP"}, "TMAV SADC 5 TEMP FHR2 SADC 5 TEMP FHR1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rewritten);
    Group g(c.words);
    run(g);
    EXPECT_EQ(CMDSAV.trimmed(), c.rewritten);
  }
}

TEST_F(Words, OperatorWordsReplacedByDepth) {
  struct Case {
    std::vector<std::string> words;
    std::string replaced;
    std::string display;
  };
  // The number of grids on the stack picks the replacement. After the rewrite one operand gives
  // two grids and a scalar word, two operands give four and a vector word: LYDF A B becomes VDIF.
  const Case cases[] = {
      {{"LYDF", "A", "B"}, "VDIF", "VECTOR"},
      {{"TMDF", "TEMP"}, "SDIF", "DOQCON"},
      {{"LYSM", "TEMP"}, "SSUM", "DOQCON"},
      {{"TMAV", "TEMP"}, "SAVR", "DOQCON"},
      {{"TMTN", "TEMP"}, "STND", "DOQCON"},
      {{"TMSM", "A", "B"}, "VSUM", "VECTOR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.replaced);
    g_exec_display_log.clear();
    Group g(c.words);
    EXPECT_EQ(run(g), 0);
    EXPECT_EQ(g.items[0].trimmed(), c.replaced);
    ASSERT_FALSE(g_exec_display_log.empty());
    EXPECT_EQ(g_exec_display_log[0].what, c.display);
  }
  // Any other depth: the word is taken for a field name.
  Group g({"TMDF", "A", "B", "TEMP"});
  // Three operands leave six grids, which fits neither form, so TMDF itself is fetched. The fake
  // fetch does not know it, and the group fails with 11.
  EXPECT_EQ(run(g), 11);
  EXPECT_EQ(g_fetched.back(), "TMDF");
}

TEST_F(Words, RewriteMustFitTheItemSlots) {
  struct Case {
    int items;
    int status;
  };
  // 2m - 1 + 2 items after the rewrite: 49 fit the 50 slots, 51 do not.
  const Case cases[] = {{24, 0}, {25, 11}, {30, 11}, {50, 11}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.items);
    std::vector<std::string> words{"TMDF", "TEMP"};
    // Filler words bring the group to the wanted length. They count toward the slots the rewrite
    // needs: 24 items give 49, 25 give 51.
    for (int k = 2; k < c.items; ++k) words.push_back("HILO");
    Group g(words);
    ASSERT_EQ(g.items.size(), 50u);
    g_fetched.clear();
    EXPECT_EQ(run(g), c.status);
    // A group that is too long must be refused before anything is fetched, not part of the way
    // through evaluation.
    if (c.status == 11) { EXPECT_TRUE(g_fetched.empty()); }
  }
}

TEST_F(Words, HourGrid) {
  GRIDHDR.FHR = 12;
  Group g({"HOUR"});
  EXPECT_EQ(run(g), 0);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(st.data[static_cast<std::size_t>(k)], 12.0f);  // the hour everywhere
  // The hour also works as an operand: 12 at each point plus 1 is 13, checked at the last point.
  Group in({"SADC", "1", "HOUR"});
  g_exec_display_log.clear();
  EXPECT_EQ(run(in), 0);
  ASSERT_TRUE(called("DOQCON"));
  EXPECT_EQ(g_exec_display_log[0].grid[5], 13.0f);
}

}  // namespace
