// Title-label request words: the request table and its refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/hooks_exec.h"
#include "common/lblsta.h"
#include "common/sectdef.h"
#include "executor/labelreq.h"

using namespace zv;

namespace {

class LabelRequests : public ::testing::Test {
 protected:
  std::vector<std::string> lines;
  std::vector<int> waits;
  void SetUp() override {
    LBLSTA = LblStaBlock{};
    SECTDEF = SectDefBlock{};
    g_exec_hooks.reset();
    g_exec_hooks.wtqdxln = [this](int, std::string_view t) { lines.emplace_back(rtrim(t)); };
    g_exec_hooks.twait = [this](int n) { waits.push_back(n); };
  }
  void TearDown() override {
    g_exec_hooks.reset();
    LBLSTA = LblStaBlock{};
    SECTDEF = SectDefBlock{};
  }
};

TEST_F(LabelRequests, TwelveAreKeptTheThirteenthIsRefused) {
  for (int k = 1; k <= 12; ++k) LBLCMD(k % 2 ? "LTM" : "LPL", k);
  EXPECT_EQ(LBLSTA.NLBLRQ, 12);
  EXPECT_EQ(LBLSTA.LBLCOD[0].view(), "LTM");
  EXPECT_EQ(LBLSTA.LBLCOD[11].view(), "LPL");
  EXPECT_EQ(LBLSTA.LBLNUM[11], 12);
  EXPECT_TRUE(lines.empty());
  LBLCMD("LPL", 3);
  EXPECT_EQ(LBLSTA.NLBLRQ, 12);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "TOO MANY LABEL REQUESTS. CMD,MAX=  LPL12");
  EXPECT_EQ(waits, std::vector<int>{-3});
}

TEST_F(LabelRequests, DisplayKindDecidesWhatIsAllowed) {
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
