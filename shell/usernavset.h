#pragma once
// The user (custom) grid: its description file (".grd") and USERNAVSET,
// which sets up IGDSUS either from the start-up file named in the settings
// or from the custom-map centre, distance and kind in CSTMAP.
//
// A .grd file is 103 lines, each one integer right-justified in 10 columns:
// the 100 integers of the grid description, then the centre latitude, the
// centre longitude and the latitude distance in thousandths of a degree
// (truncated toward zero).
#include <string>
#include <string_view>

#include "common/gdsblk.h"
#include "common/grdfile.h"

namespace zv {

// A degree value in thousandths, truncated toward zero.
int grd_milli(float v);

// Full path of a .grd file: a bare name is looked up in USER under the
// program folder, an absolute path is used unchanged.
std::string grd_path(std::string_view name);

// Reads and checks a .grd file (read_grid_file, common/grdfile.h).
// Nothing is stored unless all of it is sound.  Returns "" on success, otherwise a message naming the file and
// the fault.
std::string read_grd(const std::string& path, Gds& igds, int ctr[3]);

// Writes a .grd file through a temporary file that is then renamed over
// the target.  Returns "" on success, otherwise a message.
std::string write_grd(const std::string& path, const Gds& igds, const int ctr[3]);

// The run-log line of a grid description: the prefix and the 100 integers.
std::string gds_logtext(std::string_view prefix, const Gds& g);

// The user grid IGDSUS of a kind (0 latitude-longitude, 3 Lambert, 5 polar
// stereographic) from the custom-map centre, distance and tangent latitude
// of CSTMAP, which the user-grid routines normalise in place; CPRJTYP takes
// the kind's code.  Another kind sets only the elements all kinds share.
void build_user_grid(int kind);

// Sets up the user grid IGDSUS (see the file comment).  The start-up load
// (LCSTGRD and LCSTPND both set) also copies it into IGDS; a start-up file
// that cannot be used is reported in the run log and the grid is built
// from CSTMAP instead.  Every later call builds from CSTMAP.
void USERNAVSET();

}  // namespace zv
