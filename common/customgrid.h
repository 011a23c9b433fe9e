#pragma once
// A custom grid file (common/grdfile.h) gives its grid as the user's guide
// says: the first point at any corner (scanning mode, line 11: 0 the
// north-west corner, 64 the south-west one, 128 added when it is at the
// east end of its row; 32 changes nothing), the last point of a
// latitude-longitude grid in lines 7 and 8, its longitude step in line 9
// and its latitude step in line 10.  Every program that takes such a file
// (CSTMGRID, the custom map dialog, OBS2QDX) turns it into the one form the
// navigation reads: a latitude-longitude grid from its north-west corner
// (scanning mode 0: element 4 the north edge, 5 the west edge, 7 the south
// edge, 8 the east edge, the latitude step in element 9 and the longitude
// step in element 10); a projected grid from its south-west point
// (scanning mode 64, elements 4 and 5 that point).
#include <string>

#include "common/gdsblk.h"

namespace zv {

// Turns the file's description k into the navigation's form, in place; ""
// or what is wrong with it (a scanning mode with other bits, a last point
// the first point, steps and scanning mode do not lead to, a grid beyond a
// pole or round the earth more than once, a southern projected grid, a
// secant cone, a bad pole flag or mesh), in words that name the file by
// `name`.
std::string custom_grid_navigable(Gds& k, const std::string& name);

// The file's form of a description in the navigation's form (what a custom
// grid file written from it holds).
Gds custom_grid_file_form(const Gds& k);

}  // namespace zv
