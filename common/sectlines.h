#pragma once
// SECTLINES: where the position or hour lines of the section last set up
// stand (`LINEX`, plot units across; `LINEKIND` the section kind, 'X' or
// 'T'), so that the contour labels drawn over the frame keep clear of
// them: a line through a label turns its minus into a plus and its 5 into
// a 6.
#include <vector>

#include "common/sectdef.h"

namespace zv {

struct SectLinesBlock {
  std::vector<float> LINEX;
  char LINEKIND = ' ';
};

inline SectLinesBlock SECTLINES;

// The kind of section set up ('T' time, 'X' cross): the set-ups draw their
// frames before the display kind is theirs, and a time section's fields
// are displayed as sections ('X') too.
inline char section_kind() { return SECTDEF.ITIMST > 1 ? 'T' : 'X'; }

}  // namespace zv
