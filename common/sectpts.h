#pragma once
// The section arrays and labels shared by the section set-ups, the section
// sampling and the section displays.
#include "common/text.h"

namespace zv {

// SECTPTS: the section value array, two planes of SECT_PLANE values
// (scalar or first component, second component), each viewed as N columns
// by NL rows with the column index fastest; and the column and row
// positions, in grid units of the working grid, of the section points.  A
// cross section has at most CROSS_MAXPTS points and N x NL <= 1000 values;
// a time section has a column for each hour of a run (0 to 384 hours every
// 6, or hourly to 240 and more), at most SECT_MAXPTS - 1 of them.
inline constexpr int SECT_PLANE = 8000;
inline constexpr int SECT_MAXPTS = 400;
inline constexpr int CROSS_MAXPTS = 50;
struct SectPtsBlock {
  float XSVAL[2 * SECT_PLANE] = {};
  float XSLAT[SECT_MAXPTS] = {};
  float XSLON[SECT_MAXPTS] = {};
};
inline SectPtsBlock SECTPTS;

// Axis values of the isentropic or height levels of a section (the section
// loop fills a constant grid with them for "PRES"), and the level codes of
// the cross and the time section for the title labels.
inline float XSLVLVAL[25] = {};
inline Name4 XSLVLLBL[25];
inline Name4 TSLVLLBL[25];

// SECTLBL: station identifiers of the section ends (cross) or point (time,
// first entry); blank when given by coordinates.
inline Name4 SECTLBL[2];

// The user level and hour file paths are SECTHDR of common/dspopts.h.

}  // namespace zv
