#pragma once
// Messages, prompts and waits: the message line with an optional press-Enter
// prompt, numbered messages from DATA/MESSAGES.TXT, the file-error report,
// timed pauses, running an outside command, and the macro help viewer.
#include <string>
#include <string_view>
#include <vector>

namespace zv {

// Composes the message line into line (78 characters), draws it on text row
// row+1 and waits according to mode (1/5 pause 3 s, 2 prompt + key, 3/4 key).
// In automatic mode the press-Enter prompt of mode 2 is not drawn: nothing
// waits for the key.
void WTQDXMSG(std::string& line, std::string_view text, int row, int mode);
// Message n of DATA/MESSAGES.TXT (columns 6-90), blank when missing;
// n = 999 closes the file and leaves text unchanged.
void GETMSG(int n, std::string& text);
// Fetch message n, insert count characters of insert, beep/wait on request.
// Returns the composed 78-character buffer (for the log and the tests).
std::string WRTMSG(int row, int n, int unused, int beep, int wait, std::string_view insert, int count);
// Compose a file-error report; logged only while the trace flag is set.
// Returns the report; *code receives 245 (end of file) or 98.
std::string RDERR(std::string_view program, std::string_view file, int error, int* code = nullptr);
void BEEP();
// n >= 0: a visible pause of n seconds with a countdown line each second;
// n < 0: TWAIT2(n).  Window events are taken while waiting.
void TWAIT(int n);
// A silent pause of |n| seconds.  Such pauses exist so that a person can read
// the message line; in automatic mode nobody does, so they are skipped (the
// run log says so once per run).
void TWAIT2(int n);
// Silent pauses of this run: slept, and skipped in automatic mode.
struct PauseCounts {
  int waited = 0;
  int skipped = 0;
};
PauseCounts pause_counts();
// A new run: counts to zero, the skip note to be written again.
void reset_pause_counts();
// Run an outside program without a shell: args[0] is the program, the rest
// its arguments.  Returns when it has finished; status = its exit status
// (-1 when it could not be started, 128+signal when killed).
void CR_SYSTM(const std::vector<std::string>& args, int& status);
// The "Command Macro Help" viewer (menu item 40026).
void MacroHelp();

// The countdown line of TWAIT for n seconds left at hh:mm:ss.
std::string twait_line(int n, int hh, int mm, int ss);
// The help viewer's text for a macro name: the lines of HELP/<name>.HLP
// (first 72 characters of each, CR LF after each), or "No Macro Help file
// found"; empty when the HELP folder holds no .hlp file or the file cannot be
// opened.  At most 65534 characters.  A name of up to 4 characters is looked
// up blank-padded to 4 ("AB  .HLP"), a longer one (up to MACRO_HELP_NAME
// characters, the length of a command item) as written ("LOOPDEMO.HLP").
inline constexpr std::size_t MACRO_HELP_NAME = 10;
std::string macro_help_text(std::string_view name, bool* found = nullptr);

}  // namespace zv
