#pragma once
// Services the file stepping, the file deletion and the contents listing of
// the data layer reach through hooks (command bar, text window, status line,
// the "Grid File Contents" dialog), and the flags they share with the shell.
// Defaults do the least a caller expects: log, and answer "X" (stop) where a
// typed answer is awaited.
#include <functional>
#include <string>
#include <string_view>

#include "common/runlog.h"

namespace zv {

struct FileHooks {
  // Wait for the next command-bar answer (GETCOMMAND / the listing prompt):
  // the text of the command field, cleared after reading.
  std::function<std::string()> getcommand;
  // Choose the current text row (BLQDXLN) and clear the text window (CLRSCRN,
  // ERSCRN).
  std::function<void(int row)> blqdxln;
  std::function<void()> clrscrn;
  // Rewrite the status line and status bar (WTSPECLN).
  std::function<void()> wtspecln;
  // Put the listing text into field 1122 of dialog 102 "Grid File Contents".
  std::function<void(std::string_view text)> listing_dialog;

  FileHooks() { reset(); }
  void reset() {
    getcommand = [] {
      logline("GETCOMMAND: no command bar");
      return std::string("X");
    };
    blqdxln = [](int) {};
    clrscrn = [] {};
    wtspecln = [] {};
    listing_dialog = [](std::string_view) {};
  }
};
inline FileHooks g_file_hooks;

// Flags shared with the shell's file commands.
inline bool LCHGFIL = false;    // a change of file is being listed
inline bool LSTLINFLG = false;  // listing lines are being drawn on the graphics window
inline std::string VERSION_TEXT = "V:ZRV-V6.29-T";  // VERTXT version text

}  // namespace zv
