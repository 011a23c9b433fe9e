#pragma once
// Fields on constant-height levels ("Hnnn": nnn hundreds of the display
// height unit above sea level, feet while heights are shown in feet, metres
// otherwise) and on sigma levels ("Snnn": sigma nnn thousandths between the
// surface pressure and the pressure of the highest level of the list),
// interpolated from the pressure levels of CURRLEV.DSP.  The ingredients are
// always fetched at pressure levels, so a moisture field asked for at an "H"
// or "S" level never comes back here.
//
// Grids are nx by ny, x fastest; the result goes into `out` only (the work
// space is the routine's own); 9.9E31 marks points below the ground or above
// the top of the list and points no pair of levels brackets.  Temperatures
// and dew points come back in kelvin, as the stored-field reader delivers
// them ("TMPK" is read as "TEMP").  The current selection is restored on
// every return.
#include <cstdint>
#include <string_view>

#include "common/text.h"

namespace zv {

// GETCONSTHGHT: name at the constant height of the "H" code `level`.  Each
// point is interpolated linearly in height between the two levels whose
// heights bracket the target there (strictly).  Status 0; 1 when the level
// list cannot be read or the code is not "H" and three digits; else the
// status of the failed fetch (points already written keep their values).
int GETCONSTHGHT(std::string_view name, float* out, int nx, int ny, const Name4& level, std::int16_t hour);

// GETCONSTSIGMA: name on the sigma surface of the "S" code `level`,
// interpolated linearly in sigma between the bracketing pressure levels;
// between the surface and the lowest pressure level the lower value is the
// field at " SFC" (the surface pressure for "PRES").  A surface pressure
// above 2000 is taken to be in Pa.  Status 0; 1 when the level list cannot
// be read, the code is bad or there is no surface pressure; else the status
// of the failed fetch.
int GETCONSTSIGMA(std::string_view name, float* out, int nx, int ny, const Name4& level, std::int16_t hour);

}  // namespace zv
