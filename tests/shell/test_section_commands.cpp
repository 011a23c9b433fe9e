// The section set-ups' default command sets: built-in lines without a file,
// the file's lines in order, two passes, and a failed line written to the
// run log while the next line runs.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/hooks_exec.h"
#include "common/lvltim.h"
#include "common/runlog.h"
#include "common/sectdef.h"
#include "common/sectpts.h"
#include "executor/execstate.h"
#include "executor/flgset.h"
#include "shell/sectcmds.h"
#include "support/progdir.h"

using namespace zv;

namespace {

TEST(SectionCommandSet, BuiltInLinesWithoutAFile) {
  zvtest::ProgDir pd;
  EXPECT_EQ(section_command_lines('X'),
            (std::vector<std::string>{"NLBL XLTN&", "NCLB NLBL PRES&", "XLBL SCL0 NLBL LAST&",
                                      "XLBB SCL0 NLBL ALAT&", "XLBB SCL0 NLBL DATT ALON&"}));
  EXPECT_EQ(section_command_lines('T').size(), 4u);
  pd.write_text("USER/TIMESECTION.DAT", "HOUR&\r\nNLBL PRES&\n");
  EXPECT_EQ(section_command_lines('T'), (std::vector<std::string>{"HOUR&", "NLBL PRES&"}));
}

// Without a file the built-in cross set runs its five lines twice: the
// position line (XLTN, here latitude), the pressure lines, the level values
// at the left edge (LAST: the pressure array again, no fetch), latitudes
// and longitudes along the bottom (first level only); every line draws one
// section.
TEST(SectionCommandSet, BuiltInCrossSetRunsTwoPassesOfFiveLines) {
  zvtest::ProgDir pd;
  runlog_open(pd.at("ZORVANTIX.LOG"));
  g_exec_hooks.reset();
  g_exec_display_log.clear();
  std::vector<std::string> fetched;
  g_exec_hooks.grdget = [&](const Item& name, std::span<float> g, int nx, int ny) {
    fetched.emplace_back(name.trimmed());
    std::fill(g.begin(), g.begin() + nx * ny, name == "PRES" ? 500.0f : 45.0f);
    return 0;
  };
  const bool first_saved = FLGST.LFIRST;
  FLGST.LFIRST = false;
  SECTDEF = SectDefBlock{};
  SECTDEF.ICRSST = 2;
  LVLTIM.LVL[0] = " 850";
  LVLTIM.LVL[1] = " 700";
  // Ends apart in latitude only: XLTN becomes ALAT.
  for (int k = 0; k < 4; ++k) {
    SECTPTS.XSLAT[k] = 2.0f + static_cast<float>(k);
    SECTPTS.XSLON[k] = 2.0f;
  }
  const int c[6] = {3, 4, 5, 4, 1, 4};
  for (int k = 0; k < 6; ++k) EXECST.ISECT[k] = c[k];
  EXPECT_EQ(SECTION_COMMAND_SET('X', 8, 6), 0);
  int shown = 0;
  for (auto& r : g_exec_display_log) shown += r.what == "DOQCON" && r.text.back() == 'X';
  EXPECT_EQ(shown, 10);
  ASSERT_EQ(fetched.size() % 2, 0u);
  const std::vector<std::string> first(fetched.begin(), fetched.begin() + static_cast<long>(fetched.size() / 2));
  const std::vector<std::string> second(fetched.begin() + static_cast<long>(fetched.size() / 2), fetched.end());
  EXPECT_EQ(first, second);
  EXPECT_EQ(first, (std::vector<std::string>{"ALAT", "ALAT", "PRES", "PRES", "ALAT", "ALON"}));
  runlog_close();
  g_exec_hooks.reset();
  SECTDEF = SectDefBlock{};
  SECTPTS = SectPtsBlock{};
  for (int& k : EXECST.ISECT) k = 0;
  FLGST.LFIRST = first_saved;
}

TEST(SectionCommandSet, FailedLineIsLoggedAndTheNextRuns) {
  zvtest::ProgDir pd;
  runlog_open(pd.at("ZORVANTIX.LOG"));
  g_exec_hooks.reset();
  g_exec_display_log.clear();
  std::vector<std::string> fetched;
  g_exec_hooks.grdget = [&](const Item& name, std::span<float> g, int nx, int ny) {
    fetched.emplace_back(name.trimmed());
    if (!(name == "PRES")) return 1;
    std::fill(g.begin(), g.begin() + nx * ny, 500.0f);
    return 0;
  };
  const bool first_saved = FLGST.LFIRST;
  FLGST.LFIRST = false;  // the flags' first-call set-up is not what is tested
  SECTDEF = SectDefBlock{};
  SECTDEF.ICRSST = 2;
  LVLTIM.LVL[0] = " 850";
  LVLTIM.LVL[1] = " 700";
  for (int k = 0; k < 4; ++k) {
    SECTPTS.XSLAT[k] = 2.0f + static_cast<float>(k);
    SECTPTS.XSLON[k] = 2.0f;
  }
  const int c[6] = {3, 4, 5, 4, 1, 4};
  for (int k = 0; k < 6; ++k) EXECST.ISECT[k] = c[k];
  pd.write_text("USER/CROSSSECTION.DAT", "NOSUCH\nPRES&\n");
  EXPECT_EQ(SECTION_COMMAND_SET('X', 8, 6), 11);
  // Two passes of both lines, each line evaluated at both levels.
  EXPECT_EQ(fetched, (std::vector<std::string>{"NOSUCH", "NOSUCH", "PRES", "PRES", "NOSUCH",
                                               "NOSUCH", "PRES", "PRES"}));
  int shown = 0;
  for (auto& r : g_exec_display_log) shown += r.what == "DOQCON" && r.text.back() == 'X';
  EXPECT_EQ(shown, 2);
  runlog_close();
  std::ifstream in(pd.at("ZORVANTIX.LOG"));
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string log = ss.str();
  std::size_t n = 0;
  for (std::size_t p = log.find("CROSS SECTION ERROR - NO DATA FOR CNTR/VCTR"); p != std::string::npos;
       p = log.find("CROSS SECTION ERROR - NO DATA FOR CNTR/VCTR", p + 1))
    ++n;
  EXPECT_EQ(n, 2u);
  g_exec_hooks.reset();
  SECTDEF = SectDefBlock{};
  SECTPTS = SectPtsBlock{};
  for (int& k : EXECST.ISECT) k = 0;
  FLGST.LFIRST = first_saved;
}

}  // namespace
