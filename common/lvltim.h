#pragma once
// LVLTIM: the level and time lists that looping commands step through.
#include <cstdint>
#include <vector>

#include "common/text.h"

namespace zv {

struct LvlTimBlock {
  std::vector<Name4> LEVELS;        // current level list
  std::vector<std::int16_t> HOURS;  // current forecast-hour list
  int ILVCUR = 0;                   // current entries (1-based, 0 none)
  int IHRCUR = 0;
};

inline LvlTimBlock LVLTIM;

}  // namespace zv
