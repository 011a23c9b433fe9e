#pragma once
// The display mode and the thinning factor in force as two characters, for
// the status line, the title labels and the "THN" words ("P/4", "X/1").
#include <cstdint>

namespace zv {

// GETDSRS: mode 1 plan view, 2 cross section, 3 time section, with its letter
// "P", "X" or "T"; the resolution character is the thinning factor ISBSKP as
// one digit below 10, "*" for any other value below 16, "A" to "E" for 16 to 256, and keeps
// the caller's value for any other factor.  When the mode letters cannot be
// set up nothing is set.
void GETDSRS(std::int16_t& mode, char& mode_char, char& res_char);

}  // namespace zv
