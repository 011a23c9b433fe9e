#pragma once
// Marks some fields write in place of a value, taken for a picture as what
// they mean.  The parcel analysis writes CAPE -1 where the parcel has no
// positive area (no energy: 0 J/kg), CIN +1 where it has no free
// convection level, or starts at it (no inhibition to speak of: no value),
// and the downdraft CAPE +1 where it has no free convection level (not
// worked out: no value); the effective inflow layer's top height and depths
// are 0 where a column has no such layer (no value).
// A picture and its statistics line take the meaning; a dump keeps the
// values as written.
#include <span>
#include <string_view>

namespace zv {

// Replaces the marks of the field named `field` in g by what they mean for a
// picture (0, or the missing value 9.9E31); other fields are left alone.
// Answers how many points were changed.
long marks_as_meant(std::string_view field, std::span<float> g);

}  // namespace zv
