#pragma once
// Services of the shell and the displays that the map window reaches through
// hooks.  The defaults do the least the caller expects: log, answer empty
// (nobody can answer a prompt), wait for nothing.
#include <functional>
#include <string>
#include <string_view>

#include "common/runlog.h"

namespace zv {

struct MapHooks {
  std::function<void()> clrscrn;                       // clear the graphics area
  std::function<void(int row)> blqdxln;                // reset / blank the text-line position
  std::function<void(int row, std::string_view text)> wtqdxln;   // text line of the graphics window
  std::function<void(std::string_view text, int row, int mode)> wtqdxmsg;  // message line
  std::function<void(std::string& text, int& status)> getcommand;  // typed answer
  std::function<void(std::string_view title, std::string_view text)> msgbox;  // error box
  std::function<void(int n)> twait;                    // TWAIT
  std::function<void()> clrbar;                        // colour bar of the display

  MapHooks() { reset(); }
  void reset() {
    clrscrn = [] {};
    blqdxln = [](int) {};
    wtqdxln = [](int, std::string_view t) { logline(t); };
    wtqdxmsg = [](std::string_view t, int, int) { logline(t); };
    getcommand = [](std::string& text, int& status) {
      text.clear();
      status = 0;
    };
    msgbox = [](std::string_view title, std::string_view text) {
      logline(std::string(title) + ": " + std::string(text));
    };
    twait = [](int) {};
    clrbar = [] {};
  }
};

inline MapHooks g_map_hooks;

}  // namespace zv
