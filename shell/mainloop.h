#pragma once
// Automatic mode and the main loop: every event becomes a command line, a
// dialog or a window operation.
#include "shell/startup.h"

namespace zv {

// Installs the shell's own services (text line, waits, events, window
// images, status line ...) into the interpreter's service table.
void install_shell_services(MainState& ms);

// Automatic mode: open each file argument, run the last argument.  Always
// true: the program ends, with st 0, or 3 when a file argument was not opened
// or the macro was not found (one line on standard error).
bool run_automatic_mode(MainState& ms, int& st);

// A failed batch job: the reason in the run log and as one line on standard
// error; answers the job's exit status, 3.
int automatic_mode_failed(const std::string& why);

// Passes of the main loop until a way out; returns the exit status.
int main_loop(MainState& ms);

// One event of the main loop; returns true when the program is to end
// (status in st).
bool dispatch_event(MainState& ms, int type, int value, int& st);

// The command-line text of a toolbar/menu command id (" FH+1" ...), empty for
// ids that run no fixed command.
std::string fixed_command(int id);

}  // namespace zv
