#pragma once
// The default command sets of the section set-ups: the lines of
// USER/CROSSSECTION.DAT or USER/TIMESECTION.DAT (or the built-in lines when
// the file cannot be read), each evaluated by the executor as a section line.
#include <string>
#include <vector>

namespace zv {

// The lines of the set for kind 'X' (cross) or 'T' (time).
std::vector<std::string> section_command_lines(char kind);

// Runs the set twice over the working grid (nx by ny) in a stack of its own;
// stops early when a line ends the set.  Answers 0, or 11 when a line failed.
int SECTION_COMMAND_SET(char kind, int nx, int ny);

// Installs SECTION_COMMAND_SET behind the set-ups' default-set hook.
void install_section_command_sets();

}  // namespace zv
