#include "shell2_fixture.h"
#include "support/interp_trace.h"

#include <sstream>

using namespace zv;
using shell2test::InterpFixture;

namespace {

std::vector<std::string> records(const zvtest::ProgDir& d) {
  std::istringstream in(d.read_text("CMDS.LST"));
  std::vector<std::string> r;
  std::string l;
  while (std::getline(in, l)) r.push_back(l);
  return r;
}

}  // namespace

TEST_F(InterpFixture, HistoryKeepsNewest21) {
  for (int k = 1; k <= 25; ++k) run("T" + std::to_string(k));
  auto r = records(dir);
  ASSERT_EQ(r.size(), 21u);
  EXPECT_EQ(r[0].substr(0, 10), "T25       ");
  EXPECT_EQ(r[20].substr(0, 10), "T5        ");
  EXPECT_EQ(r[0].size(), 549u);
}

TEST_F(InterpFixture, RecallWords) {
  for (int k = 1; k <= 12; ++k) run("T" + std::to_string(k) + " 850");
  groups.clear();
  run("RPT1");
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0], "T12 850");
  EXPECT_EQ(records(dir)[0].substr(0, 4), "T12 ");  // not recorded again
  run("RPTA");
  EXPECT_EQ(groups.back(), "T3 850");
  run("RPT2&");
  EXPECT_EQ(groups.back(), "T11 850&");
  std::size_t before = groups.size();
  run("CMD3");
  EXPECT_EQ(groups.size(), before);
  EXPECT_EQ(interp_trace().textline[interp_trace().textline.size() - 2].substr(0, 7), "  RPT3-");
  run("RPTM");
  EXPECT_EQ(records(dir)[0].substr(0, 4), "RPTM");
}

TEST_F(InterpFixture, Listing) {
  for (int k = 1; k <= 3; ++k) run("T" + std::to_string(k));
  interp_trace().textline.clear();
  std::vector<int> rows;
  interp_services().WTQDXLN = [&](int row, std::string_view t) {
    rows.push_back(row);
    interp_trace().textline.emplace_back(rtrim(t));
  };
  run("CMDS");
  EXPECT_TRUE(groups.size() == 3u);
  const auto& t = interp_trace().textline;
  ASSERT_GE(t.size(), 24u);
  EXPECT_EQ(t[3].substr(0, 8), " RPT1-T3");
  EXPECT_EQ(t[12].substr(0, 6), " RPTA-");
  EXPECT_EQ(t[23].substr(0, 6), " RPTL-");
  EXPECT_EQ(rows[3], 5);
  EXPECT_EQ(rows[23], 25);
}
