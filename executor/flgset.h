#pragma once
// State of the flag setter kept between calls.
#include <cstdint>
#include <vector>

#include "common/text.h"

namespace zv {

struct FlgState {
  bool LFIRST = true;          // the first call loads the known level list
  std::vector<Name4> known;    // level codes of CURRLEV.DSP at the first call
  Name4 wlevel;                // working level
  int wfhr = 0;                // working forecast hour
  Name4 savlvl;                // "SVLV"
  Name4 savlyr[2];             // "SVLY"
  Chars<8> work;               // work text
  char ch[10] = {};            // character analysis in force
  std::int16_t val[10] = {};
  Chars<4> defdist{"  30"};    // default station distance
  bool level_taken = false;    // the last call took an item as a level word on its own
  bool all_levels_before = false;  // ALVL in force when the call began
  bool all_hours_before = false;   // ATIM in force when the call began
};

inline FlgState FLGST;

}  // namespace zv
