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
  // user and stepping lists (RDPLTM, SETFHR, SETLVL)
  int NLVL = 0;
  Name4 LVL[1000];
  int NTIM = 0;
  std::int16_t ITIMLST[1000] = {};
  std::int16_t TINC = 1;
  Name4 LVLCUR;                     // working level kept while a section is set up
  std::int16_t IULVL = 0, IUTIM = 0;  // user level / hour lists: 10 from a file, 1 typed
};

inline LvlTimBlock LVLTIM;

}  // namespace zv
