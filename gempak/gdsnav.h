#pragma once
// Grid descriptions (NCEP layout, 100 integers, element n at [n-1]) from the
// navigation block of a GEMPAK grid file, for the grid navigation.
//
// The navigation block is the file's "NAVB": word 2 holds the projection name
// as four characters, words 5 and 6 the columns and rows, 7 to 10 the
// latitude and longitude (east positive) of the first and the last corner,
// 11 to 13 the projection angles.  Angles go into the description in
// thousandths of a degree and lengths in metres, both truncated.
//
// status: 0, or -36 when word 2 does not name the routine's projection (the
// description is filled all the same).  Elements 23 to 100 are not written.
#include <span>

#include "common/gdsblk.h"

namespace zv {

inline constexpr int GDS_BAD_NAME = -36;

// "CED": cylindrical equidistant, type 0.  Element 9 is the latitude step,
// element 10 the longitude step, as the latitude-longitude navigation reads them.
void GDS_LTLN(std::span<const float> navb, Gds& kgds, int& status);
// "MER": Mercator true at the equator, type 1.
void GDS_MERC(std::span<const float> navb, Gds& kgds, int& status);
// "STR": polar stereographic true at 60 degrees, type 5 (word 11 the pole
// latitude, word 12 the orientation longitude).
void GDS_PSTR(std::span<const float> navb, Gds& kgds, int& status);
// "LCC": Lambert conformal, type 3 (words 11 and 13 the standard latitudes,
// word 12 the central longitude).
void GDS_LAMB(std::span<const float> navb, Gds& kgds, int& status);

// How the description stores a value: an angle in degrees scaled by
// 1,000,000, a length in metres by 1000, in single precision (which drops
// the representation error of the block's reals), truncated toward zero,
// then divided by 1000 (truncating).  Out-of-range values store 0.
int gds_angle(double degrees);
int gds_length(double metres);

}  // namespace zv
