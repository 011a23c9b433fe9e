// Title-label request words: the request table and its refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/cmdstate.h"
#include "common/hooks_exec.h"
#include "common/lblsta.h"
#include "common/sectdef.h"
#include "executor/doit.h"
#include "executor/flgset.h"
#include "executor/labelreq.h"
#include "group.h"
#include "support/exec_recorder.h"
#include "support/fetch_stubs.h"

using namespace zv;

namespace {

// Catches what LBLCMD does outside its request table: refusal texts and pauses go to vectors
// through the hooks. The table and the display kind are globals, so both ends of a test reset them
// and no request leaks into the next one.
class LabelRequests : public ::testing::Test {
 protected:
  std::vector<std::string> lines;
  std::vector<int> waits;
  void SetUp() override {
    LBLSTA = LblStaBlock{};
    SECTDEF = SectDefBlock{};
    g_exec_hooks.reset();
    g_test_fields = {};
    // Refusals are graphics text at the top row, column 0, mode 1: the first
    // 80 characters of the message field.
    g_exec_hooks.grftxt = [this](int row, int col, int mode, std::string_view t) {
      EXPECT_EQ(row, 0);
      EXPECT_EQ(col, 0);
      EXPECT_EQ(mode, 1);
      EXPECT_EQ(t.size(), 80u);
      // The message field arrives blank-padded to its full width; trimming it lets the tests
      // compare the bare text.
      lines.emplace_back(rtrim(t));
    };
    g_exec_hooks.twait = [this](int n) { waits.push_back(n); };
  }
  void TearDown() override {
    g_exec_hooks.reset();
    g_test_fields = {};
    LBLSTA = LblStaBlock{};
    SECTDEF = SectDefBlock{};
  }
};

TEST_F(LabelRequests, TwelveAreKeptTheThirteenthIsRefused) {
  // Odd k stores LTM and even k LPL, so slot 0 (k=1) holds LTM and slot 11 (k=12) holds LPL with
  // number 12.
  for (int k = 1; k <= 12; ++k) LBLCMD(k % 2 ? "LTM" : "LPL", k);
  EXPECT_EQ(LBLSTA.NLBLRQ, 12);
  EXPECT_EQ(LBLSTA.LBLCOD[0].view(), "LTM");
  EXPECT_EQ(LBLSTA.LBLCOD[11].view(), "LPL");
  EXPECT_EQ(LBLSTA.LBLNUM[11], 12);
  EXPECT_TRUE(lines.empty());
  // The refusal text ends with the refused prefix and the limit, "LPL" and "12"; the requested
  // number 3 does not appear in it.
  LBLCMD("LPL", 3);
  EXPECT_EQ(LBLSTA.NLBLRQ, 12);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "TOO MANY LABEL REQUESTS. CMD,MAX=  LPL12");
  EXPECT_EQ(waits, std::vector<int>{-3});
}

TEST_F(LabelRequests, DisplayKindDecidesWhatIsAllowed) {
  // A 2 in either field rules out LPL and LFL, while 1/1 rules out LLL and LSN; LTM passes with
  // 2/1.
  const struct {
    int icrsst, itimst;
    const char* prefix;
    const char* refusal;  // "" when accepted
  } cases[] = {
      {1, 1, "LLL", "LLL#/LSN# NOT ALLOWED WITH PLAN VIEW"},
      {1, 1, "LSN", "LLL#/LSN# NOT ALLOWED WITH PLAN VIEW"},
      {1, 1, "LPL", ""},
      {1, 1, "LFL", ""},
      {2, 1, "LLL", ""},
      {2, 1, "LPL", "LPL#/LFL# NOT ALLOWED WITH TIME/CROSS SECTION"},
      {1, 2, "LFL", "LPL#/LFL# NOT ALLOWED WITH TIME/CROSS SECTION"},
      {1, 2, "LSN", ""},
      {2, 1, "LTM", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.prefix) + " " + std::to_string(c.icrsst) + "/" + std::to_string(c.itimst));
    // Without this reset an accepted case would add to the count of the one before, and the checks
    // for exactly 0 or 1 would fail.
    LBLSTA.NLBLRQ = 0;
    lines.clear();
    SECTDEF.ICRSST = c.icrsst;
    SECTDEF.ITIMST = c.itimst;
    LBLCMD(c.prefix, 2);
    if (*c.refusal) {
      EXPECT_EQ(LBLSTA.NLBLRQ, 0);
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines[0], c.refusal);
    } else {
      EXPECT_EQ(LBLSTA.NLBLRQ, 1);
      EXPECT_TRUE(lines.empty());
    }
  }
}

}  // namespace

namespace {

class LabelWords : public LabelRequests {
 protected:
  void SetUp() override {
    // Must run first: the base clears g_test_fields and would wipe the fetch stub installed below.
    LabelRequests::SetUp();
    g_exec_display_log.clear();
    g_test_fields.grdget = [](const Item& name, std::span<float> g, int, int) {
      if (!(name == "TEMP")) return 1;
      for (float& v : g) v = 280.0f;
      return 0;
    };
    ENSSTA.ISTUFC = 0;
    FLGST.LFIRST = false;
    MSKSTAT = {};
  }
  // Runs the words as one group on the 3 by 2 grid and answers the group's status.
  int run(std::vector<std::string> words) {
    Group g(std::move(words));
    return run_group(g, st, 3, 2);
  }
  GridStack st{std::size_t{3 * 2 * 20}};
};

TEST_F(LabelWords, WordAloneStoresItsRequestAndEndsQuietly) {
  EXPECT_EQ(run({"LTM3"}), 0);
  ASSERT_EQ(LBLSTA.NLBLRQ, 1);
  EXPECT_EQ(LBLSTA.LBLCOD[0].view(), "LTM");
  EXPECT_EQ(LBLSTA.LBLNUM[0], 3);
  // No display, no abandon (the label file is not re-created).
  EXPECT_TRUE(logged_calls().empty());
}

TEST_F(LabelWords, NumberIsTheFourthCharacterFromOneTo29) {
  // A digit from 1 to 9 is taken as it is; 0 or a letter gives 1, so "LFD0" and "LWTX" both store
  // number 1.
  const struct {
    const char* word;
    const char* code;
    int number;
  } cases[] = {{"LPL7", "LPL", 7}, {"LFD0", "LFD", 1}, {"LWTX", "LWT", 1},
               {"LNDF", "LND", 1}, {"LDEF", "LDE", 1}, {"LMN9", "LMN", 9}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.word);
    // Only the count goes back to 0, so the ASSERT below has to prove a new request before slot 0
    // is read.
    LBLSTA.NLBLRQ = 0;
    g_exec_display_log.clear();
    EXPECT_EQ(run({k.word, "TEMP"}), 0);  // the field is shown as well
    ASSERT_EQ(LBLSTA.NLBLRQ, 1);
    EXPECT_EQ(LBLSTA.LBLCOD[0].view(), k.code);
    EXPECT_EQ(LBLSTA.LBLNUM[0], k.number);
    const auto calls = logged_calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "DOQCON"), calls.end());
  }
}

TEST_F(LabelWords, RefusedWordStillEndsTheGroupAsAWordAlone) {
  // The refusal shows only in the message, the pause and the unchanged count; the status stays 0.
  EXPECT_EQ(run({"LLL2"}), 0);  // plan view: refused, shown, paused
  EXPECT_EQ(LBLSTA.NLBLRQ, 0);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "LLL#/LSN# NOT ALLOWED WITH PLAN VIEW");
  EXPECT_EQ(waits, std::vector<int>{-3});
}

}  // namespace
