// The file name the open and the delete work on comes from one routine,
// file_command_name: the open-file dialog's name in menu mode, the
// automatic-mode argument, else the word after the command word, asked for
// once when the line has none.
#include <gtest/gtest.h>

#include <string>

#include "common/datafile.h"
#include "common/hooks_data.h"
#include "data/filestep.h"
#include "data/grdopn.h"

using namespace zv;

namespace {

// The request globals and the message hooks, given back at the end.
struct RequestGuard {
  bool menu = LMENUMODE, automatic = LAUTOMODE;
  std::string datdir = CDATDIR, autoarg = CAUTOARG, line = CFILESTRING;
  decltype(g_data_hooks.wtqdxmsg) wtqdxmsg = g_data_hooks.wtqdxmsg;
  decltype(g_data_hooks.getmsg) getmsg = g_data_hooks.getmsg;
  ~RequestGuard() {
    LMENUMODE = menu;
    LAUTOMODE = automatic;
    CDATDIR = datdir;
    CAUTOARG = autoarg;
    CFILESTRING = line;
    g_data_hooks.wtqdxmsg = wtqdxmsg;
    g_data_hooks.getmsg = getmsg;
  }
};

// Answers the prompt (a message written in mode 3) with answer, counting
// the prompts.
void answer_prompts(const std::string& answer, int& prompts) {
  g_data_hooks.getmsg = [](int n) { return "MESSAGE " + std::to_string(n); };
  g_data_hooks.wtqdxmsg = [answer, &prompts](std::string_view text, int, int mode) {
    if (mode != 3) return;
    EXPECT_EQ(text, "MESSAGE 61");
    ++prompts;
    CFILESTRING = answer;
  };
}

}  // namespace

TEST(FileCommandName, EachModeAndThePrompt) {
  struct Case {
    const char* what;
    bool menu, automatic;
    const char* datdir;
    const char* autoarg;
    const char* line;
    const char* answer;  // typed at the prompt
    const char* name;
    int prompts;
  };
  const Case cases[] = {
      {"menu: the dialog's name, trimmed, case kept", true, false, "  26121200.Syn  ", "", "OPEN OTHER.SYN", "", "26121200.Syn", 0},
      {"menu: blank dialog name", true, false, "   ", "", "OPEN OTHER.SYN", "", "", 0},
      {"automatic: the argument", false, true, "", " 26121200.CNV ", "OPEN OTHER.SYN", "", "26121200.CNV", 0},
      {"command: the word after the command word", false, false, "", "", "OPEN 26121200.SYN REST", "", "26121200.SYN", 0},
      {"command: blanks around", false, false, "", "", "  DELETE   a.GFS  ", "", "a.GFS", 0},
      {"command: no name, asked once", false, false, "", "", "OPEN", "26121200.SYN MORE", "26121200.SYN", 1},
      {"command: no name, nothing typed", false, false, "", "", "DELETE  ", "   ", "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RequestGuard keep;
    int prompts = 0;
    answer_prompts(c.answer, prompts);
    LMENUMODE = c.menu;
    LAUTOMODE = c.automatic;
    CDATDIR = c.datdir;
    CAUTOARG = c.autoarg;
    CFILESTRING = c.line;
    EXPECT_EQ(file_command_name(), c.name);
    EXPECT_EQ(prompts, c.prompts);
  }
}

// The open and the delete both take the name so: "EXIT" typed at the prompt
// of either ends the command with status 9999, having asked once.
TEST(FileCommandName, OpenAndDeleteAskAlike) {
  RequestGuard keep;
  LMENUMODE = LAUTOMODE = false;
  for (const char* command : {"OPEN", "DELETE"}) {
    SCOPED_TRACE(command);
    int prompts = 0;
    answer_prompts("exit", prompts);
    CFILESTRING = command;
    int status = 0;
    if (std::string(command) == "OPEN") {
      int nx = 0, ny = 0;
      GRDOPN(true, nx, ny, nullptr, status);
    } else {
      GRDDELETE(status);
    }
    EXPECT_EQ(status, 9999);
    EXPECT_EQ(prompts, 1);
  }
}
