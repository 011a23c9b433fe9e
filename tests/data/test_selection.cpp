// The one guard of the field selection: each part it keeps is back as it
// was at its end, on every way out of the routine that changed it; a part
// it does not keep stays as the routine left it; a section's guard puts the
// level and hour back to the working ones as they are at its end; a guard
// told to leave the selection puts nothing back.
#include <gtest/gtest.h>

#include "common/cmdstate.h"
#include "common/datafile.h"
#include "common/gridhdr.h"
#include "common/lvltim.h"
#include "data/reader_state.h"
#include "data/selection.h"

using namespace zv;

namespace {

void select(const char* level, int hour, const char* l0, const char* l1, int opt, const char* name, int kind) {
  GRIDHDR.LEVEL = level;
  GRIDHDR.FHR = static_cast<std::int16_t>(hour);
  GRIDHDR.LAYER[0] = l0;
  GRIDHDR.LAYER[1] = l1;
  GRIDHDR.LYROPT = opt;
  GRIDHDR.TIMOPT = opt + 1;
  GRIDHDR.FHRS[0] = static_cast<std::int16_t>(hour - 6);
  GRIDHDR.FHRS[1] = static_cast<std::int16_t>(hour);
  GRIDHDR.PRMNAM = name;
  ITHKND = kind;
  g_data_run.fetch_name = name;
  LBLSTAT.NITEM = kind;
}

// A routine that selects for its own fetches; with `give_up` it leaves
// before its last change, as a routine that fails midway does.
void routine(unsigned keep, bool give_up) {
  const SelectionGuard selection(keep);
  select(" SFC", 24, "1000", " 700", 2, "THTE", 2);
  if (give_up) return;
  GRIDHDR.LEVEL = " 10M";
}

}  // namespace

TEST(SelectionGuard, PutsBackTheKeptPartsOnEveryWayOutAndLeavesTheOthers) {
  const SelectionGuard test_leaves_no_trace;
  using G = SelectionGuard;
  struct Case {
    unsigned keep;
  };
  const Case cases[] = {{G::Level},      {G::Hour},       {G::Layer},    {G::LayerOption}, {G::TimeOption},
                        {G::HourPair},   {G::Field},      {G::Labels},   {G::Selection},   {G::Everything},
                        {G::Level | G::LayerOption}};
  for (const Case& c : cases)
    for (bool give_up : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "parts " << c.keep << (give_up ? " given up" : ""));
      select(" 500", 12, " 850", " 500", 0, "TEMP", 0);
      routine(c.keep, give_up);
      const GridHdrBlock& h = GRIDHDR;
      EXPECT_EQ(h.LEVEL.str(), (c.keep & G::Level) ? " 500" : give_up ? " SFC" : " 10M");
      EXPECT_EQ(h.FHR, (c.keep & G::Hour) ? 12 : 24);
      EXPECT_EQ(h.LAYER[0].str(), (c.keep & G::Layer) ? " 850" : "1000");
      EXPECT_EQ(h.LAYER[1].str(), (c.keep & G::Layer) ? " 500" : " 700");
      EXPECT_EQ(h.LYROPT, (c.keep & G::LayerOption) ? 0 : 2);
      EXPECT_EQ(h.TIMOPT, (c.keep & G::TimeOption) ? 1 : 3);
      EXPECT_EQ(h.FHRS[0], (c.keep & G::HourPair) ? 6 : 18);
      EXPECT_EQ(h.FHRS[1], (c.keep & G::HourPair) ? 12 : 24);
      EXPECT_EQ(h.PRMNAM.str().substr(0, 4), (c.keep & G::Field) ? "TEMP" : "THTE");
      EXPECT_EQ(ITHKND, (c.keep & G::Field) ? 0 : 2);
      EXPECT_EQ(g_data_run.fetch_name.str().substr(0, 4), (c.keep & G::Field) ? "TEMP" : "THTE");
      EXPECT_EQ(LBLSTAT.NITEM, (c.keep & G::Labels) ? 0 : 2);
    }
}

TEST(SelectionGuard, ASectionsGuardPutsBackTheWorkingLevelAndHourOrNothingWhenToldTo) {
  const SelectionGuard test_leaves_no_trace;
  const Name4 working_level = LVLTIM.LVLCUR;
  const std::int16_t working_hour = IFHRCUR;
  for (bool leave : {false, true}) {
    SCOPED_TRACE(leave ? "left as is" : "back to the working selection");
    GRIDHDR.LEVEL = " 850";
    GRIDHDR.FHR = 6;
    LVLTIM.LVLCUR = " 850";
    IFHRCUR = 6;
    {
      SelectionGuard section(SelectionGuard::Level | SelectionGuard::Hour, SelectionGuard::BackTo::Working);
      // The section's loops leave their last level and hour; a level word
      // of the group sets the working level.
      GRIDHDR.LEVEL = " 100";
      GRIDHDR.FHR = 48;
      LVLTIM.LVLCUR = " 300";
      IFHRCUR = 12;
      if (leave) section.leave_as_is();
    }
    EXPECT_EQ(GRIDHDR.LEVEL.str(), leave ? " 100" : " 300");
    EXPECT_EQ(GRIDHDR.FHR, leave ? 48 : 12);
  }
  LVLTIM.LVLCUR = working_level;
  IFHRCUR = working_hour;
}
