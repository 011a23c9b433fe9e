// Display-option words of a command group: the option word and the extremum
// word reach the contour display, for one display only.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/cmdstate.h"
#include "common/hooks_exec.h"
#include "common/sectdef.h"
#include "executor/doit.h"
#include "group.h"
#include "executor/execstate.h"
#include "executor/flgset.h"
#include "support/fetch_stubs.h"

using namespace zv;

namespace {


// What one contour display was given; value is the first grid point, enough to tell the constant
// test fields apart.
struct Shown {
  std::string option, extremum;
  float value;
};

// Globals, because the hook lambdas below capture nothing; SetUp empties both before each test.
std::vector<Shown> g_shown;
std::vector<std::string> g_fetched;

// Replaces the field fetch and the contour display with recorders, so a test can run a command
// group on a 3 by 2 grid and see which words were fetched as fields and which ended up as display
// arguments.
class DisplayWordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_exec_hooks.reset();
    g_test_fields = {};
    g_shown.clear();
    g_fetched.clear();
    g_test_fields.grdget = [](const Item& name, std::span<float> g, int, int) {
      static const std::map<std::string, float> fields = {{"TEMP", 280.0f}, {"HGHT", 1500.0f}};
      const std::string nm(name.trimmed());
      // Logged before the lookup, so a word that is no known field still shows up as a fetch
      // attempt.
      g_fetched.push_back(nm);
      auto it = fields.find(nm);
      // A nonzero return reports the field as missing, which makes the executor abandon the group
      // with status 11.
      if (it == fields.end()) return 1;
      for (float& v : g) v = it->second;
      return 0;
    };
    g_exec_hooks.doqcon = [](std::span<float> g, int, int, std::span<const std::int32_t>,
                             std::string_view option, std::string_view extremum, char, const SectionAxis&) {
      g_shown.push_back({std::string(option), std::string(extremum), g.empty() ? 0.0f : g[0]});
      return DisplayOutcome{};
    };
    DSPSET.IFRAME = 0;
    ENSSTA.ISTUFC = 0;
    FLGST.LFIRST = false;
    MSKSTAT = {};
    // The default option that a display gets when its group names none; it arrives padded as "MXN
    // ".
    EXECST.COPTDQ = "MXN";
    SECTDEF = SectDefBlock{};  // plan view, whatever a test before left set up
  }
  void TearDown() override {
    g_exec_hooks.reset();
    g_test_fields = {};
    g_test_fields = {};
  }
  int run(Group& g) {
    int status = 0, nx = 3, ny = 2;
    DOIT(g.items, g.delims, static_cast<int>(g.items.size()), g.items, g.delims, st, nx, ny, {}, {},
         status);
    return status;
  }
  // Forty planes of six values, far more than these one- and two-field groups push.
  GridStack st{std::size_t{3 * 2 * 40}};
};

// The option always arrives eight characters wide: "BOX" gains five blanks, and the nine
// characters of "DATXYZ123" are cut to "DATXYZ12". That case also shows that a DAT word may carry
// a longer tail.
TEST_F(DisplayWordsTest, OptionWordsReachTheDisplayPadded) {
  const struct {
    const char* word;
    const char* option;
  } cases[] = {
      {"DNEG", "DNEG    "}, {"DPOS", "DPOS    "}, {"DAT", "DAT     "},   {"DAT2", "DAT2    "},
      {"DATT", "DATT    "}, {"BOX", "BOX     "}, {"BOX3", "BOX3    "}, {"DATXYZ123", "DATXYZ12"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.word);
    // Both records are compared whole below, so each case has to start with them empty.
    g_shown.clear();
    g_fetched.clear();
    Group gg({"TEMP", k.word});
    EXPECT_EQ(run(gg), 0);
    ASSERT_EQ(g_shown.size(), 1u);
    EXPECT_EQ(g_shown[0].option, k.option);
    EXPECT_EQ(g_shown[0].extremum, "    ");
    EXPECT_EQ(g_fetched, std::vector<std::string>{"TEMP"});  // the word is not fetched
    // The next group is back to the default.
    g_shown.clear();
    Group next({"TEMP"});
    EXPECT_EQ(run(next), 0);
    ASSERT_EQ(g_shown.size(), 1u);
    EXPECT_EQ(g_shown[0].option, "MXN     ");
  }
}

TEST_F(DisplayWordsTest, OptionWordHoldsForOneSubGroupDisplay) {
  // "TEMP DNEG & HGHT": the right-hand sub-group is shown first, plain; the
  // dashed option belongs to the temperature display only.
  Group g({"TEMP", "DNEG", "&", "HGHT"});
  // The displays are told apart by value: 1500 is HGHT, shown first, and 280 is TEMP. The option
  // must not leak to the HGHT display although both belong to one group.
  EXPECT_EQ(run(g), 0);
  ASSERT_EQ(g_shown.size(), 2u);
  EXPECT_EQ(g_shown[0].value, 1500.0f);
  EXPECT_EQ(g_shown[0].option, "MXN     ");
  EXPECT_EQ(g_shown[1].value, 280.0f);
  EXPECT_EQ(g_shown[1].option, "DNEG    ");
}

// Extremum words travel in their own argument, four characters wide, and leave the option at its
// default.
TEST_F(DisplayWordsTest, ExtremumWordsReachTheDisplay) {
  for (const char* w : {"HILO", "MXMN", "MAXS", "MAXD", "MINS", "MIND", "HIIS", "HIID", "LOWS", "LOWD"}) {
    SCOPED_TRACE(w);
    g_shown.clear();
    Group g({"TEMP", w});
    EXPECT_EQ(run(g), 0);
    ASSERT_EQ(g_shown.size(), 1u);
    EXPECT_EQ(g_shown[0].extremum, w);
    EXPECT_EQ(g_shown[0].option, "MXN     ");
  }
  // Four blanks again in the next call.
  g_shown.clear();
  Group next({"TEMP"});
  run(next);
  ASSERT_EQ(g_shown.size(), 1u);
  EXPECT_EQ(g_shown[0].extremum, "    ");
}

// Unlike an option word, HILO is not used up by the first display: it stands in the right-hand
// sub-group, shown first, and still holds for TEMP afterwards.
TEST_F(DisplayWordsTest, ExtremumWordKeepsAcrossSubGroups) {
  Group g({"TEMP", "&", "HGHT", "HILO"});
  EXPECT_EQ(run(g), 0);
  ASSERT_EQ(g_shown.size(), 2u);
  EXPECT_EQ(g_shown[0].extremum, "HILO");
  EXPECT_EQ(g_shown[1].extremum, "HILO");
}

TEST_F(DisplayWordsTest, OptionAndExtremumTogether) {
  // One word stands before the field and one after it, so neither depends on its side of TEMP, and
  // neither displaces the other.
  Group g({"HILO", "TEMP", "DPOS"});
  EXPECT_EQ(run(g), 0);
  ASSERT_EQ(g_shown.size(), 1u);
  EXPECT_EQ(g_shown[0].option, "DPOS    ");
  EXPECT_EQ(g_shown[0].extremum, "HILO");
}

// An extra letter on DNEG or HILO, or a letter short of DAT or BOX, is enough to lose the special
// meaning.
TEST_F(DisplayWordsTest, NearMissesAreNotOptionWords) {
  // Not words of this family: they go on to the field fetch.
  for (const char* w : {"DNEGX", "HILOW", "DA", "BO"}) {
    SCOPED_TRACE(w);
    g_fetched.clear();
    g_shown.clear();
    Group g({"TEMP", w});
    EXPECT_EQ(run(g), 11);  // unknown field: abandoned
    // Items run right to left, so the odd word is fetched before TEMP, and its failure ends the
    // group with nothing drawn.
    EXPECT_EQ(g_fetched.front(), w);
    EXPECT_TRUE(g_shown.empty());
  }
}

// Both words are recognised, so nothing is fetched, but with no grid to draw the group still ends
// with 11 and not 0.
TEST_F(DisplayWordsTest, OptionWordsAloneDisplayNothing) {
  Group g({"DNEG", "HILO"});
  const int status = run(g);
  EXPECT_TRUE(g_shown.empty());
  EXPECT_TRUE(g_fetched.empty());
  EXPECT_EQ(status, 11);  // nothing processed: abandoned quietly
}

}  // namespace
