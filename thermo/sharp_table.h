#pragma once
// Row and column reads of the sounding table for the module's routines:
// parameter index p (0 PRES .. 5 SPED, as GETPARMINDEX answers) is slot p + 1.
#include <algorithm>

#include "common/sharp95.h"

namespace zv {

// Rows in use, kept within the table whatever the writer stored.
inline int snd_count() { return std::clamp(SHARP95_STRUCT.sounding_level_count, 0, Sharp95Block::MAXLEV); }
inline float snd_value(int row, int parm) { return SHARP95_STRUCT.sounding_table[row][parm + 1]; }

}  // namespace zv
