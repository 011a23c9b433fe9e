// The section words through the executor with the real set-ups installed:
// menu items and toolbar buttons, id by id, after each word family, a
// refusal and "PLAN", and the section counters the executor keeps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/cdspknd.h"
#include "common/dspsta.h"
#include "common/gridhdr.h"
#include "common/hooks_exec.h"
#include "common/invcnt.h"
#include "common/lvltim.h"
#include "common/mapctr.h"
#include "common/runlog.h"
#include "common/sectdef.h"
#include "display/sectsetup.h"
#include "executor/execstate.h"
#include "executor/group.h"
#include "kit/kit.h"
#include "plot/map_fixture.h"
#include "support/exec_recorder.h"
#include "support/progdir.h"

using namespace zv;

namespace {

// One row of an expected menu picture: an item or button id with the two flags that expect()
// compares.
struct State {
  int id;
  bool enabled, checked;
};

// Runs the words against global blocks and the headless kit. The blocks outlive a test, so SetUp
// gives them known values and TearDown puts several back for whichever test comes next.
class SectionWords : public ::testing::Test {
 protected:
  zvtest::ProgDir pd;
  // Room for 24180 values, four times the 93 by 65 grid that run() passes.
  GridStack st{93 * 65 * 4};

  void SetUp() override {
    runlog_open(pd.at("ZORVANTIX.LOG"));
    zvtest::sample_grid_211();
    // One-based and inclusive bounds, 1 to 93 and 1 to 65; they have to agree with the sizes given
    // to run_group in run().
    GRIDHDR.IXS = 1;
    GRIDHDR.IXE = 93;
    GRIDHDR.JYS = 1;
    GRIDHDR.JYE = 65;
    GRIDHDR.LEVEL = " 500";
    MAPCTR = MapCtrBlock{};
    MAPCTR.FLON = 95.0f;
    SECTDEF = SectDefBlock{};
    DSPSTA = DspStaBlock{};
    // no data file open: its hours would decide whether a time section can
    // be set up (a test before may leave a one-hour file's inventory)
    INVCNT = InvCntBlock{};
    LVLTIM.IULVL = LVLTIM.IUTIM = 0;
    g_exec_hooks.reset();
    g_exec_display_log.clear();
    // Set after the reset above, which would otherwise drop it. It ignores the three floats and
    // reports status 0.
    g_exec_hooks.setqcn = [](float, float, float, int& s) { s = 0; };
    install_section_setups();
    g_section_defaults = nullptr;  // no frame: the menus are what is tested
    pd.write_text("USER/INITGRID.SPC",
                  " 500 850 500   0   0  12   0   0\n"
                  " 51000 850 700 500 300\n"
                  " 5   0   6  12  18  24   0   0   0   0   0   0   0   0   0   0   0   0   0   0 1\n");
    kit::reset();
    kit::start(kit::BackendKind::Headless);
    // Both ids start checked as in plan view, so the first XSCT has to clear them for the cross
    // list to hold.
    for (int id : {40108, 40011}) kit::set_item_state(id, kit::ItemState::Checked, true);
  }
  void TearDown() override {
    kit::reset();
    g_exec_hooks.reset();
    SECTDEF = SectDefBlock{};
    DSPSTA = DspStaBlock{};
    // SetUp does not touch this one, and the test passes through 'T', so it has to be put back
    // here.
    CDSPKND = 'M';
    runlog_close();
  }
  // The group lives for one call, while st is shared by the calls of a test.
  int run(std::vector<std::string> words) {
    Group g(std::move(words));
    return run_group(g, st, 93, 65);
  }
  // EXPECT rather than ASSERT, so one run reports every wrong id in the list. Ids left out of the
  // list are not checked.
  static void expect(const std::vector<State>& want) {
    for (const State& s : want) {
      EXPECT_EQ(kit::item_state(s.id, kit::ItemState::Enabled), s.enabled) << s.id;
      EXPECT_EQ(kit::item_state(s.id, kit::ItemState::Checked), s.checked) << s.id;
    }
  }
};

// Appends the six ids 40137 to 40142, unchecked and enabled as given; the eight rows of cross
// become 14.
std::vector<State> with_zoom(std::vector<State> v, bool on) {
  for (int id = 40137; id <= 40142; ++id) v.push_back({id, on, false});
  return v;
}

// The words run in one session, so each starts from the menus and counters the word before it
// left. Changing their order changes what is tested.
TEST_F(SectionWords, MenusAfterEachFamilyAndPlan) {
  // 40106 and 40121 are left out here and checked separately after XSCT and CROS.
  const std::vector<State> cross = with_zoom({{40109, true, true}, {40012, true, true},
                                             {40108, true, false}, {40011, true, false},
                                             {40110, true, false}, {40013, true, false},
                                             {40107, false, false}, {40122, false, false}},
                                            false);
  const std::vector<State> time = with_zoom({{40110, true, true}, {40013, true, true},
                                            {40108, true, false}, {40011, true, false},
                                            {40109, true, false}, {40012, true, false},
                                            {40106, false, false}, {40121, false, false},
                                            {40107, false, false}, {40122, false, false}},
                                           false);
  const std::vector<State> plan = with_zoom({{40108, true, true}, {40011, true, true},
                                            {40109, true, false}, {40110, true, false},
                                            {40106, true, false}, {40121, true, false},
                                            {40107, true, false}, {40122, true, false}},
                                           true);
  EXPECT_EQ(run({"XSCT", "40", "100", "35", "90"}), 0);
  expect(cross);
  expect({{40106, true, false}, {40121, true, false}});  // hour steps as they were
  EXPECT_EQ(SECTDEF.ICRSST, 5);
  EXPECT_TRUE(DSPSTA.LCROS);
  // Read straight after XSCT, before a later word can change the array.
  EXPECT_EQ(EXECST.ISECT[0], 6);                  // NL
  EXPECT_EQ(EXECST.ISECT[1], EXECST.ISECT[5]);    // M = NPTS
  EXPECT_EQ(EXECST.ISECT[4], 1);                  // first point

  EXPECT_EQ(run({"TSCT", "40", "100"}), 0);
  expect(time);
  EXPECT_EQ(SECTDEF.ITIMST, 5);
  EXPECT_EQ(CDSPKND, 'T');

  EXPECT_EQ(run({"CROS"}), 0);
  expect(cross);
  // The time list just before had both ids disabled, so CROS has to enable them again.
  expect({{40106, true, false}, {40121, true, false}});
  EXPECT_EQ(SECTDEF.ITIMST, 1);

  EXPECT_EQ(run({"PLAN"}), 0);
  expect(plan);
  EXPECT_EQ(SECTDEF.ICRSST, 1);
  EXPECT_EQ(SECTDEF.ITIMST, 1);

  EXPECT_EQ(run({"TIME"}), 0);
  expect(time);

  EXPECT_EQ(run({"CRSH"}), 0);
  expect(cross);
  EXPECT_EQ(LVLTIM.LVL[0].str(), "H020");

  EXPECT_EQ(run({"PLAN"}), 0);
  expect(plan);

  // A refused cross section: its button off, plan view kept.
  EXPECT_EQ(run({"XSCT", "10", "10", "10", "10"}), 0);
  // Both end points are 10, 10. The status is still 0, so the refusal shows in the menus and
  // flags: 40109 goes off while 40012 stays enabled.
  expect(with_zoom({{40109, false, false}, {40012, true, false}, {40108, true, true},
                    {40011, true, true}},
                   true));
  EXPECT_TRUE(DSPSTA.LPLAN);
  EXPECT_FALSE(DSPSTA.LCROS);
}

}  // namespace
