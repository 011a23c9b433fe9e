#pragma once
// Thinned plan displays: the "THN" words and the display mode/resolution line.
#include "common/text.h"
#include "executor/execstate.h"

namespace zv {

// "THN" followed by one character as item 1 of a group (a flag word; the
// answer is always Rc::EndGroup, the end of the group).  In plan view
// "THN0" shows the resolution line, "THN1" to "THN9" ask for that
// thinning, "THNA" to "THNZ"
// for 2 to the power 4 to 29 kept in 16 bits ("THNL" -32768, "THNM" on 0,
// which the map window takes as automatic); the map window then recomputes
// the grid window and the line is shown.  Outside plan view, and with any
// other fourth character, nothing changes.
Rc thinning_word(const Item& item1);

// LSTDSRS: "Display mode/resolution:" and the mode and thinning characters
// (for example "P/4") on the text line.
void LSTDSRS();

}  // namespace zv
