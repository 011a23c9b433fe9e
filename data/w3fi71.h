#pragma once
// Numbered grids of the NCEP GRIB edition 1 catalogue (Office Note 388,
// table B) as grid descriptions: element 1 the grid type (0 latitude-
// longitude, 1 Mercator, 3 Lambert conformal, 4 Gaussian, 5 polar
// stereographic),
// 2 and 3 columns and rows, 4 and 5 first latitude and longitude, 6 the
// resolution flag, then by type (thousandths of a degree, metres):
//   0: 7 last latitude, 8 last longitude, 9 and 10 increments, 11 scan mode
//   4: as 0, with 10 the number of parallels between a pole and the equator
//   1: 7 last latitude, 8 last longitude, 9 true latitude, 11 scan mode,
//      12 and 13 grid lengths
//   3: 7 orientation, 8 and 9 grid lengths, 10 projection centre, 11 scan
//      mode, 12 and 13 the tangent latitudes
//   5: 7 orientation, 8 and 9 grid lengths, 10 projection centre (128 south
//      pole), 11 scan mode
#include "common/gdsblk.h"

namespace zv {

// W3FI71(grid number, description, error flag): error 0 and the grid's
// description (also copied into GDSBLK.IGDS), or error 1 and all zeros.
void W3FI71(int grid, Gds& gds, int& ierr);

// Grid column and row of the north (or south) pole of a numbered polar
// stereographic grid from its description; (0, 0) when the grid is not one.
void w3fi71_pole(int grid, float& x, float& y);

}  // namespace zv
