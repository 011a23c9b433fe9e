// The section set-ups' default command sets: built-in lines without a file,
// the file's lines in order, two passes, and a failed line written to the
// run log while the next line runs.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/cmdstate.h"
#include "common/gridhdr.h"
#include "common/hooks_exec.h"
#include "common/lvltim.h"
#include "common/runlog.h"
#include "common/sectdef.h"
#include "common/sectpts.h"
#include "executor/execstate.h"
#include "executor/flgset.h"
#include "shell/sectcmds.h"
#include "support/exec_recorder.h"
#include "support/fetch_stubs.h"
#include "support/progdir.h"

using namespace zv;

namespace {

TEST(SectionCommandSet, BuiltInLinesWithoutAFile) {
  zvtest::ProgDir pd;
  EXPECT_EQ(section_command_lines('X'),
            (std::vector<std::string>{"NCLB NLBL XLTN&", "NCLB NLBL PRES&", "XLBL SCL0 NLBL LAST&",
                                      "XLBB SCL0 NLBL ALAT&", "XLBB SCL0 NLBL DATT ALON&"}));
  // the position and hour lines carry no contour labels: their values stand
  // once, along the bottom
  EXPECT_EQ(section_command_lines('T'), (std::vector<std::string>{"NCLB NLBL PRES&", "XLBL SCL0 NLBL LAST&",
                                                                 "XLBB SCL0 NLBL HOUR&", "NCLB NLBL HOUR&"}));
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
  g_test_fields = {};
  g_exec_display_log.clear();
  std::vector<std::string> fetched;
  g_test_fields.grdget = [&](const Item& name, std::span<float> g, int nx, int ny) {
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
  // Contours, then the values: XLBL "DATA", XLBB "DATO", with DATT "DATT".
  std::vector<std::string> options;
  for (auto& r : g_exec_display_log)
    if (r.what == "DOQCON") options.emplace_back(r.text.substr(0, 4));
  EXPECT_EQ(options, (std::vector<std::string>{"MXN ", "MXN ", "DATA", "DATO", "DATT", "MXN ", "MXN ", "DATA",
                                               "DATO", "DATT"}));
  ASSERT_EQ(fetched.size() % 2, 0u);
  const std::vector<std::string> first(fetched.begin(), fetched.begin() + static_cast<long>(fetched.size() / 2));
  const std::vector<std::string> second(fetched.begin() + static_cast<long>(fetched.size() / 2), fetched.end());
  EXPECT_EQ(first, second);
  EXPECT_EQ(first, (std::vector<std::string>{"ALAT", "ALAT", "PRES", "PRES", "ALAT", "ALON"}));
  runlog_close();
  g_exec_hooks.reset();
  g_test_fields = {};
  SECTDEF = SectDefBlock{};
  SECTPTS = SectPtsBlock{};
  for (int& k : EXECST.ISECT) k = 0;
  FLGST.LFIRST = first_saved;
}

// The built-in time set likewise: its four lines twice (pressure lines,
// level values by LAST, hours along the bottom and the hour line), each
// drawn; the pressure is fetched at every level of every hour.
TEST(SectionCommandSet, BuiltInTimeSetRunsTwoPassesOfFourLines) {
  zvtest::ProgDir pd;
  runlog_open(pd.at("ZORVANTIX.LOG"));
  g_exec_hooks.reset();
  g_test_fields = {};
  g_exec_display_log.clear();
  std::vector<std::string> fetched;
  g_test_fields.grdget = [&](const Item& name, std::span<float> g, int nx, int ny) {
    fetched.push_back(std::string(name.trimmed()) + std::string(GRIDHDR.LEVEL.view()) + " " +
                      std::to_string(GRIDHDR.FHR));
    std::fill(g.begin(), g.begin() + nx * ny, 500.0f);
    return 0;
  };
  const bool first_saved = FLGST.LFIRST;
  FLGST.LFIRST = false;
  SECTDEF = SectDefBlock{};
  const auto lvltim_saved = LVLTIM;
  const auto ifhrcur_saved = IFHRCUR;
  LVLTIM.LVL[0] = " 850";
  LVLTIM.LVL[1] = " 700";
  LVLTIM.NLVL = 2;
  const std::int16_t hours[3] = {0, 6, 12};
  for (int k = 0; k < 3; ++k) LVLTIM.ITIMLST[k] = hours[k];
  LVLTIM.NTIM = 3;
  IFHRCUR = 0;
  SECTDEF.ICRSST = 2;
  SECTDEF.ITIMST = 3;
  SECTDEF.TLAT = 40.0f;
  SECTDEF.TLON = 100.0f;
  for (int k = 0; k < 3; ++k) {
    SECTPTS.XSLAT[k] = 3.0f;
    SECTPTS.XSLON[k] = 4.0f;
  }
  EXECST.ISECT[0] = 3;
  EXECST.ISECT[1] = 3;
  EXECST.ISECT[2] = 4;
  EXPECT_EQ(SECTION_COMMAND_SET('T', 8, 6), 0);
  int shown = 0;
  for (auto& r : g_exec_display_log) shown += r.what == "DOQCON" && r.text.back() == 'X';
  EXPECT_EQ(shown, 8);
  // The plain lines contour, XLBL writes the values ("DATA"), XLBB the
  // values of the first level along the bottom ("DATO").
  std::vector<std::string> options;
  for (auto& r : g_exec_display_log)
    if (r.what == "DOQCON") options.emplace_back(r.text.substr(0, 4));
  EXPECT_EQ(options, (std::vector<std::string>{"MXN ", "DATA", "DATO", "MXN ", "MXN ", "DATA", "DATO", "MXN "}));
  std::vector<std::string> one_pass;
  for (int h : {0, 6, 12})
    for (const char* l : {" 850", " 700"}) one_pass.push_back(std::string("PRES") + l + " " + std::to_string(h));
  std::vector<std::string> both = one_pass;
  both.insert(both.end(), one_pass.begin(), one_pass.end());
  EXPECT_EQ(fetched, both);
  runlog_close();
  g_exec_hooks.reset();
  g_test_fields = {};
  SECTDEF = SectDefBlock{};
  SECTPTS = SectPtsBlock{};
  LVLTIM = lvltim_saved;
  IFHRCUR = ifhrcur_saved;
  for (int& k : EXECST.ISECT) k = 0;
  FLGST.LFIRST = first_saved;
}

TEST(SectionCommandSet, FailedLineIsLoggedAndTheNextRuns) {
  zvtest::ProgDir pd;
  runlog_open(pd.at("ZORVANTIX.LOG"));
  g_exec_hooks.reset();
  g_test_fields = {};
  g_exec_display_log.clear();
  std::vector<std::string> fetched;
  g_test_fields.grdget = [&](const Item& name, std::span<float> g, int nx, int ny) {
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
  g_test_fields = {};
  SECTDEF = SectDefBlock{};
  SECTPTS = SectPtsBlock{};
  for (int& k : EXECST.ISECT) k = 0;
  FLGST.LFIRST = first_saved;
}

}  // namespace
