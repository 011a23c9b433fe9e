#pragma once
// Macro files MACROS\<name>.CMD: opening and the first-line pass, reading
// and preparing each line, the control words LOOP/ENDL/EMAC/STOP, the pause
// between lines and the repeat-time words BEGT/ENDT/DELT.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/recfile.h"
#include "shell/tokenise.h"

namespace zv {

// The interpreter's macro state, kept for the whole run.
struct MacroState {
  int flag = 0;                     // 1 while a macro file is open
  std::unique_ptr<TextFile> file;   // unit 26
  Chars<25> MACFIL;
  char MACDLM = '.';
  Chars<LEN_CMDLINE> MACLIN, MACCPY;
  ItemArr first_items{};
  DlmArr first_dlm{};
  int loop = 0;                     // 1: no pause between lines
  int anim_mode = 0;                // from the macro's first line
  int line_no = 0;                  // number in the file of the line last read
  int grid_pass_lines = 0;          // lines read before the first command line
  void close();                     // closes the file and clears the flag
};
MacroState& macro_state();

// The scratch macro the display dialogs and the map buttons write and run.
inline constexpr std::string_view SCRATCH_MACRO = "0000";

// Repeat times (begin, end, delta), initially 0, 48, 12.
inline std::int16_t REPTIM[3] = {0, 48, 12};

// "MACROS\" + the trimmed name + ".CMD" (at most 25 characters).
std::string CMDFNAM(std::string_view name);

// Open the macro named by item 1 and make the first-line pass.
// status 10: no such file (message shown); returns false when the line ends
// (missing file, or a first-line pass that found no line: prompt is true).
bool macro_open(const ItemArr& items, const DlmArr& dlm, int& status, bool& prompt);
// Number of macro calls in this run whose file was not found, and the file
// name of the last one (automatic mode reports a job whose macro is missing).
int macro_missing_count();
const std::string& macro_missing_name();
// A macro's file as a message names it: the path written with "/", as the
// user types paths on this system (MACROS/NAME.CMD).
std::string macro_file_shown(std::string_view file);

// The lines a macro run reads at most.
inline constexpr int MACRO_LINE_LIMIT = 9999;
// After a macro run has read MACRO_LINE_LIMIT lines: when the open macro
// holds a command line after them, says "MACRO LONGER THAN 9999 LINES",
// records the job's failure and answers true (the lines were not run).
bool macro_past_limit();

// Read and prepare the next macro line into items/dlm.
enum class MacroRead { Run, Skip, End };
MacroRead macro_read(ItemArr& items, DlmArr& dlm);
// Prepare the current MACLIN again (after a mask split cut it).
MacroRead macro_prepare(ItemArr& items, DlmArr& dlm);

// A macro line in the form it runs in when the macro was called with
// call_dlm ("." or ":"): upper case, normalised (unless a text line or a
// map-area or section line), and for ":" ended by "&" (LOOP excepted).
void macro_line_form(ItemArr& items, DlmArr& dlm, char call_dlm);

// The command lines a call of the macro `name` with call_dlm runs, in their
// order and in the form they run in: comments, custom-grid lines and the
// control words (LOOP, ENDL, EMAC, STOP LOOP) left out, the lines after an
// animation word of the first line given that word; reading stops at an
// OPEN or STOP COMMAND line.  Empty when the macro cannot be read.
std::vector<std::pair<ItemArr, DlmArr>> macro_command_lines(std::string_view name, char call_dlm);

// Control words on the line being run.
enum class MacroCtl { Run, NoRunNoPause, NoRunPause, EndMacro };
MacroCtl macro_control(const ItemArr& items);

// "BEGT", "ENDT", "DELT": true when item 1 was one of them (handled).
bool repeat_time_word(const ItemArr& items);

// The pause between lines; false when the macro ends (prompt path).
bool macro_pause(int& status);

}  // namespace zv
