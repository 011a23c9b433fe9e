#pragma once
// How the sounding text boxes (the Skew-T's index box, the hodograph's box)
// write a value: F10.2, or the word MISSING where the analysis could not give
// one (-9999, or beyond 1.0E25), never a number that reads as a value.
#include <cmath>
#include <string>

#include "common/ffmt.h"
#include "common/text.h"
#include "sounding/column.h"

namespace zv {

inline bool box_value_present(float v) { return v != SND_MISSING && std::fabs(v) < 1.0e25f; }

// Ten columns: F10.2 or MISSING right-justified.
inline std::string box_value(float v) {
  return box_value_present(v) ? ffmt::F(v, 10, 2) : rjust("MISSING", 10);
}

// The parcel analysis writes CAPE -1 for a parcel with no positive area and
// CIN +1 for one with no inhibition to speak of (no free convection level, or
// a parcel starting at it): marks, not energies.  A box shows what they mean,
// no energy, 0.00, as the Bufkit file does.
inline float cape_as_meant(float cape) { return cape == -1.0f ? 0.0f : cape; }
inline float cin_as_meant(float cin) { return cin == 1.0f ? 0.0f : cin; }

}  // namespace zv
