#pragma once
// SECTLINES: where the position or hour lines of the section last set up
// stand and its two sides (`LINEX`, plot units across), where its level lines run (`LINEY`,
// plot units up, recorded while `LINEYREC` is set: the set-up's level field
// is being contoured) and the section kind (`LINEKIND`, 'X' or 'T'), so that the contour labels drawn over the frame keep clear of
// them: a line through a label turns its minus into a plus, its 5 into a 6
// and its -10 into 10; a label astride a side stands half out of the frame.
#include <vector>

#include "common/sectdef.h"

namespace zv {

struct SectLinesBlock {
  std::vector<float> LINEX;
  std::vector<float> LINEY;
  bool LINEYREC = false;
  char LINEKIND = ' ';
};

inline SectLinesBlock SECTLINES;

// The kind of section set up ('T' time, 'X' cross): the set-ups draw their
// frames before the display kind is theirs, and a time section's fields
// are displayed as sections ('X') too.
inline char section_kind() { return SECTDEF.ITIMST > 1 ? 'T' : 'X'; }

}  // namespace zv
