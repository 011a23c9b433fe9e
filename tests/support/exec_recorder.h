#pragma once
// The tests' stand-ins for the executor's displays: every hand-off the
// executor makes through g_exec_hooks is noted in g_exec_display_log (what
// was called, the frame counter, the grid it got), and then the table's own
// default runs.  They are installed in every ExecHooks::reset() of a test
// program that reads the log (exec_recorder.cpp); the program itself has no
// recorder.
#include <string>
#include <vector>

#include "common/hooks_exec.h"

namespace zv {

// One recorded hand-off (what the display stand-ins saw).
struct ExecDisplayRecord {
  std::string what;          // "DOQCON", "VECTOR", "WRTLBL", "STATIONID", ...
  int iframe = 0;            // IFRAME at the call
  int nx = 0, ny = 0;
  std::vector<float> grid;   // DOQCON: the grid; VECTOR: u
  std::vector<float> grid2;  // VECTOR: v
  std::string text;          // option word / message / kind
  std::string name;          // STATIONID: the custom station file handed over
};

extern std::vector<ExecDisplayRecord> g_exec_display_log;

}  // namespace zv

namespace zvtest {

// Puts the recording stand-ins in front of the slots of h.
void record_exec_displays(zv::ExecHooks& h);

}  // namespace zvtest
