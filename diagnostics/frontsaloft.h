#pragma once
// Fronts aloft: at every grid point, the pressure level where the frontal
// parameter P = -(u dT/dx + v dT/dy) |grad T| 1.0E9 (temperature advection
// in K/s times the gradient's strength in K/m) is strongest in the column.
#include <string_view>

#include "common/gridnavvalue.h"

namespace zv {

// word "CFA": the level of the largest P with P >= 1 (cold fronts aloft are
// picked out by their strongest warm advection across a strong gradient,
// the first level wins a tie); "WFA": the level of the smallest P with
// P <= -1.  Only pressure levels of 100 hPa and more of the current level
// list take part; with fewer than 2 of them, or no level past the threshold,
// the result is 9.9E31.  A value that reaches the threshold in exact
// arithmetic counts (relative tolerance 1.0E-5).  At the current hour; the
// selection is as found.  Status 0; non-zero (result 9.9E31, the reason in
// the run log) for an unreadable level list, a failed fetch or another word.
// nav is the open grid's navigation.
int CALCCOLDFNTSALOFT(float* result, const GridNav& nav, int nx, int ny, std::string_view word);

}  // namespace zv
