// Display-option and stack-control words: frame counter, contour interval,
// labels, section width, grids carried between groups ("CONT", "LAST",
// "LST1" to "LST9").
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/cmdstate.h"
#include "common/cntset.h"
#include "common/dspopts.h"
#include "common/hooks_exec.h"
#include "common/lblsta.h"
#include "common/mapwin.h"
#include "common/sectdef.h"
#include "executor/doit.h"
#include "executor/execstate.h"
#include "executor/flgset.h"
#include "kernels/stackwrap.h"
#include "group.h"
#include "support/exec_recorder.h"
#include "support/fetch_stubs.h"

using namespace zv;

namespace {

struct Shown {
  std::string what, option;
  float value = 0;
  int frame = 0;
};

class StackControl : public ::testing::Test {
 protected:
  std::vector<Shown> shown;
  std::vector<std::string> fetched, messages, labels;
  void SetUp() override {
    g_exec_hooks.reset();
    g_test_fields = {};
    g_exec_display_log.clear();
    g_test_fields.grdget = [this](const Item& name, std::span<float> g, int, int) {
      static const std::map<std::string, float> fields = {
          {"TEMP", 280.0f}, {"HGHT", 1500.0f}, {"UREL", 3.0f}, {"VREL", 4.0f}};
      const std::string nm(name.trimmed());
      fetched.push_back(nm);
      auto it = fields.find(nm);
      if (it == fields.end()) return 1;
      for (float& v : g) v = it->second;
      return 0;
    };
    g_exec_hooks.doqcon = [this](std::span<float> g, int, int, std::span<const std::int32_t>,
                                 std::string_view option, std::string_view, char, const SectionAxis&) {
      shown.push_back({"DOQCON", std::string(option), g[0], DSPSET.IFRAME});
      return DisplayOutcome{};
    };
    g_exec_hooks.vector = [this](std::span<float> u, std::span<float> v, std::span<float>,
                                 std::span<const std::int32_t>, int, int, char) {
      shown.push_back({"VECTOR", "", u[0] * 100.0f + v[0], DSPSET.IFRAME});
      return 0;
    };
    g_test_fields.latgrid = [](std::span<float> lat, int, int) {
      for (float& v : lat) v = 45.0f;
      return 0;
    };
    g_exec_hooks.wtqdxmsg = [this](std::string_view m) { messages.emplace_back(m); };
    g_exec_hooks.wrtlbl = [this](int flag, std::span<const Item>, std::span<const char>,
                                 std::span<const float>, std::string_view) {
      labels.push_back(std::to_string(flag));
    };
    DSPSET = DspSetBlock{};
    ENSSTA = EnsStaBlock{};
    EXECST = ExecState{};
    LBLSTA = LblStaBlock{};
    SECTDEF = SectDefBlock{};
    CNTSET = CntSetBlock{};
    IDUMP = 0;
    FLGST.LFIRST = false;
    MSKSTAT = {};
  }
  void TearDown() override {
    g_exec_hooks.reset();
    g_test_fields = {};
    SECTDEF = SectDefBlock{};
    EXECST = ExecState{};
    ENSSTA = EnsStaBlock{};
    LBLSTA = LblStaBlock{};
    CNTSET = CntSetBlock{};
    DSPSET = DspSetBlock{};
    IDUMP = 0;
  }
  // Runs one group; macro: the macro flag handed in.
  int run(std::vector<std::string> words, int macro = 0) {
    Group g(std::move(words));
    int status = macro;
    DOIT(g.items, g.delims, static_cast<int>(g.items.size()), g.items, g.delims, st, nx, ny, {}, {},
         status);
    return status;
  }
  void clear() {
    shown.clear();
    fetched.clear();
    messages.clear();
    labels.clear();
  }
  int nx = 3, ny = 2;
  GridStack st{std::size_t{3 * 2 * 40}};
};

TEST_F(StackControl, NlblAloneIsAbandonedWithoutText) {
  EXPECT_EQ(run({"NLBL"}), 11);
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(shown.empty());
  EXPECT_TRUE(fetched.empty());
  // With a field the display comes without labels (flag 0), and the flag is
  // back to 1 for the next group.
  EXPECT_EQ(run({"NLBL", "TEMP"}), 0);
  EXPECT_EQ(run({"TEMP"}), 0);
  EXPECT_EQ(labels, (std::vector<std::string>{"0", "1"}));
}

TEST_F(StackControl, LastShowsThePreviousGridWithThisGroupsOptions) {
  ASSERT_EQ(run({"TEMP"}), 0);
  clear();
  EXPECT_EQ(run({"DAT2", "LAST"}), 0);
  EXPECT_TRUE(fetched.empty());
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].value, 280.0f);
  EXPECT_EQ(shown[0].option, "DAT2    ");
  // The labels are those of grids taken up again.
  EXPECT_TRUE(LBLSTA.LBLMIX);
  // And once more: the kept depth was set by that display.
  clear();
  EXPECT_EQ(run({"LAST"}), 0);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].option, "MXN     ");
}

TEST_F(StackControl, LastAfterAVectorShowsTheVector) {
  ASSERT_EQ(run({"VREL", "UREL"}), 0);  // u is pushed first (plane 1)
  clear();
  EXPECT_EQ(run({"LAST"}), 0);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].what, "VECTOR");
  EXPECT_EQ(shown[0].value, 304.0f);
}

TEST_F(StackControl, LastAfterAnAbandonedGroupIsAbandonedSilently) {
  ASSERT_EQ(run({"TEMP"}), 0);
  ASSERT_EQ(run({"NOSUCH"}), 11);
  clear();
  EXPECT_EQ(run({"LAST"}), 11);
  EXPECT_TRUE(shown.empty());
  EXPECT_TRUE(messages.empty());
}

TEST_F(StackControl, LastOverGridsOnThePlanViewStackKeepsThem) {
  ASSERT_EQ(run({"TEMP"}), 0);
  clear();
  // HGHT is pushed first; "LAST" then finds one grid and leaves it.
  EXPECT_EQ(run({"LAST", "HGHT"}), 0);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].value, 1500.0f);
}

TEST_F(StackControl, ContinuationCarriesTheGridsToTheNextGroup) {
  DSPSET.IFRAME = 4;
  EXPECT_EQ(run({"CONT", "TEMP", "HGHT", "&"}), 11);
  EXPECT_TRUE(shown.empty());
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(fetched, (std::vector<std::string>{"HGHT", "TEMP"}));
  EXPECT_EQ(ENSSTA.ISTUFC, 2);
  // The next group starts with both grids; it starts a new picture.
  clear();
  EXPECT_EQ(run({"SSUM"}), 0);
  EXPECT_TRUE(fetched.empty());
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].value, 1780.0f);
  EXPECT_EQ(shown[0].frame, 0);
  EXPECT_EQ(ENSSTA.ISTUFC, 0);
}

TEST_F(StackControl, ContinuationOnlyAsItemOne) {
  EXPECT_EQ(run({"TEMP", "CONT"}), 11);  // fetched as a field, which fails
  EXPECT_EQ(fetched, std::vector<std::string>{"CONT"});
  EXPECT_EQ(ENSSTA.ISTUFC, 0);
}

TEST_F(StackControl, ContinuationInAnEnsembleSkipsForThisCallOnly) {
  ENSSTA.LENSM = true;
  ENSSTA.IENSOP = 1;
  ENSSTA.LENSLAST = false;
  EXPECT_EQ(run({"CONT", "TEMP"}), 11);
  EXPECT_FALSE(ENSSTA.LENS5);  // cleared as every call ends
  EXPECT_EQ(ENSSTA.ISTUFC, 1);
  EXPECT_EQ(ENSSTA.NENSOK, 0);
}

TEST_F(StackControl, LstTakesUpPlanesOnlyInAMacro) {
  float* p1 = stack_plane(st, 1, nx, ny);
  float* p2 = stack_plane(st, 2, nx, ny);
  std::fill(p1, p1 + nx * ny, 10.0f);
  std::fill(p2, p2 + nx * ny, 32.0f);
  EXPECT_EQ(run({"SSUM", "LST2"}, 1), 0);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].value, 42.0f);
  // Outside a macro the stack is left as it is: too few grids for the sum.
  clear();
  std::fill(p1, p1 + nx * ny, 10.0f);
  EXPECT_EQ(run({"SSUM", "LST2"}), 11);
  EXPECT_TRUE(shown.empty());
  // "LST2" alone outside a macro: nothing processed, nothing said.
  EXPECT_EQ(run({"LST2"}), 11);
  EXPECT_TRUE(messages.empty());
  // Any digit 1 to 9; not 0.
  clear();
  EXPECT_EQ(run({"LST1"}, 1), 0);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].value, 10.0f);
  clear();
  EXPECT_EQ(run({"LST0"}, 1), 11);
  EXPECT_EQ(fetched, std::vector<std::string>{"LST0"});
}

TEST_F(StackControl, SectionWidthWords) {
  const struct {
    const char* word;
    int icrsst, itimst;
    int ipt50;       // switch afterwards
    bool displayed;  // the group went on to "TEMP"
  } cases[] = {
      {"XWID", 1, 1, 1, true},  {"XNRO", 1, 1, 0, true},
      // with a section shown: kept for the next section, no display
      {"XWID", 8, 1, 1, false}, {"XNRO", 1, 12, 0, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.word) + " " + std::to_string(k.icrsst) + "/" + std::to_string(k.itimst));
    clear();
    SECTDEF.ICRSST = k.icrsst;
    SECTDEF.ITIMST = k.itimst;
    SECTDEF.IPT50 = 7;
    EXPECT_EQ(run({"TEMP", k.word}), 0);
    EXPECT_EQ(SECTDEF.IPT50, k.ipt50);
    EXPECT_EQ(!shown.empty(), k.displayed);
    EXPECT_EQ(!fetched.empty(), k.displayed);
  }
}

TEST_F(StackControl, IntervalKeptOrClearedByCisvAndCinx) {
  DSPSET.CINTRQ = 5.0f;
  ASSERT_EQ(run({"TEMP"}), 0);
  EXPECT_EQ(DSPSET.CINTRQ, 0.0f);  // every group end clears it
  DSPSET.CINTRQ = 5.0f;
  ASSERT_EQ(run({"CISV", "TEMP"}), 0);
  EXPECT_EQ(EXECST.ICISV, 1);
  EXPECT_EQ(DSPSET.CINTRQ, 5.0f);
  ASSERT_EQ(run({"TEMP"}), 0);
  EXPECT_EQ(DSPSET.CINTRQ, 5.0f);  // kept while the flag stays
  ASSERT_EQ(run({"CINX", "TEMP"}), 0);
  EXPECT_EQ(EXECST.ICISV, 0);
  EXPECT_EQ(DSPSET.CINTRQ, 0.0f);
}

TEST_F(StackControl, SavedFrameCounterIsRestored) {
  DSPSET.IFRAME = 7;
  ASSERT_EQ(run({"SCLR", "TEMP", "&"}), 0);
  EXPECT_EQ(EXECST.IFRSAV, 7);  // as the call began
  clear();
  // A new picture would start at frame 0; "RCLR" goes back to 7.
  ASSERT_EQ(run({"TEMP", "RCLR"}), 0);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].frame, 7);
}

TEST_F(StackControl, DumpAndNoContourLabels) {
  CNTSET.CINT = 4.0f;
  ASSERT_EQ(run({"DUMP", "NCLB", "TEMP"}), 0);
  EXPECT_EQ(CNTSET.CINT, 9.9E31f);
  const auto calls = logged_calls();
  ASSERT_EQ(calls.size(), 1u);  // only the dump reached the recording stand-ins
  EXPECT_EQ(calls[0], "FILDMP");
  EXPECT_EQ(IDUMP, 0);
  g_exec_display_log.clear();
  ASSERT_EQ(run({"TEMP"}), 0);
  EXPECT_TRUE(logged_calls().empty());
}

TEST_F(StackControl, WordsAloneLeaveNoActivity) {
  for (const char* w : {"CISV", "CINX", "RCLR", "SCLR", "DUMP", "NCLB", "NLBL"}) {
    SCOPED_TRACE(w);
    clear();
    EXPECT_EQ(run({w}), 11);
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(fetched.empty());
  }
}

// XWID and XNRO alone on their line set the switch of the next section and
// end the line well: the switch is all the line asks for.
TEST_F(StackControl, SectionWidthAloneEndsWell) {
  for (const auto& [w, wide] : {std::pair{"XWID", 1}, std::pair{"XNRO", 0}}) {
    SCOPED_TRACE(w);
    clear();
    SECTDEF.IPT50 = static_cast<decltype(SECTDEF.IPT50)>(1 - wide);
    EXPECT_EQ(run({w}), 0);
    EXPECT_EQ(SECTDEF.IPT50, wide);
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(fetched.empty());
  }
}

// A "##KM" shear layer holds for its own group only: the next group starts
// from the current layer again.
TEST_F(StackControl, ShearLayerHoldsForOneGroup) {
  const ShrLyrBlock saved = SHRLYR;
  SHRLYR.MODE = 1;  // as "03KM" left it in the group before
  SHRLYR.ITOP = 3000;
  run({"NLBL"});
  EXPECT_EQ(SHRLYR.MODE, 0);
  SHRLYR = saved;
}

}  // namespace
