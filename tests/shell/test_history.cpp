#include "shell2_fixture.h"
#include "support/interp_trace.h"

#include <filesystem>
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

// The scratch macro a display dialog or a map button writes is held in the
// history as the command lines it runs, in the form they run in, the last
// one newest; never as its call.  Recalled, each runs as it ran.
TEST_F(InterpFixture, ScratchMacroIsHeldAsTheLinesItRuns) {
  auto line = [](const std::string& rec) {
    std::string out;
    for (std::size_t k = 0; k < 50 && 11 * k < rec.size(); ++k) {
      const std::string item(trim(rec.substr(11 * k, 10)));
      const char d = 11 * k + 10 < rec.size() ? rec[11 * k + 10] : ' ';
      if (item.empty()) continue;
      if (!out.empty() && out.back() != '&') out += ' ';
      out += item;
      if (d == '&') out += d;
    }
    return out;
  };
  struct Case {
    const char* macro;
    const char* call;
    std::vector<std::string> newest_first;
  } cases[] = {
      // the plan-view dialog and the map buttons
      {"LOOP\nAREA  40.00  100.00  45.00\nEMAP\nENDL\n", "0000.", {"EMAP", "AREA 40.00 100.00 45.00"}},
      // a cross section of level kind A, a comment and blank line passed over
      {"LOOP\n# set-up\n\nALVL\nXSCT  40.00   95.00  35.00   80.00\nEMAP\nENDL\n", "0000.",
       {"EMAP", "XSCT 40.00 95.00 35.00 80.00", "ALVL"}},
      // called with ":" every line but the map-area and section lines overlays
      {"LOOP\nAREA  40.00  100.00  45.00\nEMAP\nENDL\n", "0000:", {"EMAP&", "AREA 40.00 100.00 45.00"}},
      // an animated point display: its line animates as typed
      {"ANMA\nLOOP\nSKEW LAT35.00N LON97.00W\nENDL\n", "0000.", {"ANMA SKEW LAT35.00N LON97.00W"}},
      // written as the call by name: the same
      {"EMAC\nhght 500\n", "0000 CMD", {"HGHT 500"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call + std::string(" ") + c.macro);
    run("BEFORE 1");
    dir.write_text("MACROS/0000.CMD", c.macro);
    run(c.call);
    const auto r = records(dir);
    ASSERT_GE(r.size(), c.newest_first.size() + 1);
    for (std::size_t k = 0; k < c.newest_first.size(); ++k) EXPECT_EQ(line(r[k]), c.newest_first[k]) << k;
    EXPECT_EQ(line(r[c.newest_first.size()]), "BEFORE 1");
    for (const std::string& rec : r) EXPECT_EQ(rec.find("0000"), std::string::npos) << rec;
  }
  // recalled, the map-area line runs as the dialog's macro ran it
  dir.write_text("MACROS/0000.CMD", "LOOP\nAREA  40.00  100.00  45.00\nEMAP\nENDL\n");
  run("0000.");
  groups.clear();
  run("RPT2");
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0], "AREA 40.00 100.00 45.00");
  // any other macro is held as its call, by which it runs again
  dir.write_text("MACROS/MINE.CMD", "EMAC\nHGHT 500\n");
  run("MINE.");
  EXPECT_EQ(line(records(dir)[0]), "MINE");
  EXPECT_EQ(records(dir)[0].substr(0, 11), "MINE      .");
  // a scratch macro that cannot be read leaves nothing in the history
  std::filesystem::remove(dir.at("MACROS/0000.CMD"));
  const std::string newest = records(dir)[0];
  run("0000.");
  EXPECT_EQ(records(dir)[0], newest);
}

}  // namespace
