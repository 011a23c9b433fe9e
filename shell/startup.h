#pragma once
// Program start-up, the main window, and the one shutdown path.
#include <memory>
#include <string>

#include "common/gridstack.h"
#include "common/text.h"
#include "common/folderlock.h"
#include "shell/tokenise.h"

namespace zv {

// What MAIN__ owns and hands to every command line.
struct MainState {
  GridStack stack;
  int nx = 0, ny = 0;
  std::string cmdbuf = std::string(LEN_CMDLINE, ' ');  // the command buffer
  ItemArr items{};                                      // history items
  DlmArr dlm{};
  std::string STRINGTMP = std::string(LEN_CMDLINE, ' ');
  int status = 0;
  int argc = 0;  // command-line arguments (automatic mode)
  FolderLock folder_lock;  // held for the whole run
};

// The program: start-up, automatic mode, main loop, shutdown.  Returns the
// process exit status: 0 for a normal end, 1 settings not loaded, 2 initial
// display state not read, 3 an automatic-mode job failed (a data file
// argument not opened or a macro not found; one line on standard error) or
// another run holds the program folder (one line on standard error, nothing
// in the folder touched).
int MAIN__(int argc, const char* const* argv);

// Start-up: settings, tables, files, window and the first screen.  -1: go
// on (automatic mode, main loop); otherwise the shutdown path has been
// taken and the result is the exit status.
int START_UP(MainState& ms, int argc, const char* const* argv);

// The shutdown path: deletes the scratch files the program made, writes
// "ZORVANTIX ENDING - GOODBYE" and returns status (the exit status).
int SHUTDOWN(int status);

// Window building shared with the main loop.
// The root window with its command bar, the graphics pane as panel 1, and
// the "Animation Control" child window beside or below the root window.
bool build_main_window();
// The fixed start-up window size of settings lines 101 and 102 against the
// kit's largest window side: a side beyond it is clamped to it with a
// message (box and run log).  false when the size had to be clamped.
bool window_size_checked(int& width, int& height);
// Split panel 1 into four panels (banner or not); sets L4PNL when all four
// handles are valid.
void split_four_panels();
// Resets the startup globals to their documented presets.
void startup_presets();

// Fatal signals write ZORVANTIXCRASH.TXT in the program folder.
void install_crash_log();

// Release banner text (without the leading blank of the log).
std::string release_banner();

}  // namespace zv
