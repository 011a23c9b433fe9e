#pragma once
// KELDMARA32: the command interpreter.  Runs one command line: its own
// words, history, macros, aliases, file commands, masked parts, ensemble
// members, and one DOIT call per command group (last group first).
#include <string>
#include <string_view>

#include "common/gridstack.h"
#include "shell/tokenise.h"

namespace zv {

// line: the command line (555 characters; blank on return).
// status: in non-zero when the previous line ended with a status; out the
// status of this line (0, -99, 9999, 999, 10, 99, ...).
void KELDMARA32(GridStack& stack, int& nx, int& ny, std::string& line, int& status);

// One of the twelve quit words as a 10-character item.
bool is_quit_item(const Item& it);
// The command bar's exit test: the first 10 characters of the upper-cased
// line compared whole with the quit words ("q" ends, "QUIT NOW" does not).
bool is_exit_line(std::string_view line);

// Automatic mode (program started with arguments).
bool automatic_mode();

// The interpreter state that lasts between lines.
struct InterpState {
  ItemArr LINITM{};
  DlmArr LINDLM{};
  Item LASTMAC;
};
InterpState& interp_state();

inline constexpr int GROUP_CAPACITY = 10000;

}  // namespace zv
