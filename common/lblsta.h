#pragma once
// LBLSTA: label state.  The hemisphere letters and their index pairs are
// read by the degree <-> text conversions; the label set-up fills the letters.
#include <cstdint>

namespace zv {

struct LblStaBlock {
  bool LLABEL = false;                 // label flag ("LND" sets, "LDE" clears)
  char CHEMI[4] = {'N', 'S', 'E', 'W'};  // hemisphere letters
  // per sign convention (1, 2): latitude positive, negative; longitude
  // positive, negative (1-based indexes into CHEMI)
  std::int16_t IHEMI[2][4] = {{1, 2, 4, 3}, {1, 2, 3, 4}};
};

inline LblStaBlock LBLSTA;

}  // namespace zv
