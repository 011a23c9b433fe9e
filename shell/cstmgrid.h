#pragma once
// Custom grid lines: "CSTMGRID NAME.GRD", "CSTMGRID lat lon extent [cone] PROJ"
// and "CSTMGRID 9999" (back to the file's own grid).
#include <string_view>

#include "common/gdsblk.h"

namespace zv {

// Apply a custom-grid line.  from_macro: the line is a macro's first-line
// pass line (the grid is the same: its columns and rows are those of its
// description).  status may be set by the map window.  Returns false when
// the named grid file is missing (the line, and a macro, end).  A grid that
// covers none of the open file's grid is said on the text line.
bool CSTMGRID(std::string_view line, bool from_macro, int& status);

// Navigation (GRIDNAV and the display copies) from GDSBLK.IGDS.
void nav_from_igds();

// A section is drawn on the file's own grid: the custom grid in use is set
// aside (the file's grid, navigation and map window back, as "CSTMGRID
// 9999" gives) and taken back by plan view (the custom grid, navigation and
// map window again).  Both do nothing when there is nothing to do.
void set_custom_grid_aside();
void take_custom_grid_back();

}  // namespace zv
