#pragma once
// PRCLSET: the parcel settings.  Its first word, the parcel option OPTION
// (0 most unstable, 1 surface-based, 2 mixed-layer, 3 user level), is the
// one in common/cmdstate.h that the interpreter resets for every line; the
// parcel analysis (thermo/convect.h) reads it there, with the
// virtual-temperature switch VTMP.
#include "common/text.h"

namespace zv {

// 1 when a column had to estimate values (a point display sets it when the
// surface height is missing).
inline int ESTFLG = 0;
// 1 when the surface (terrain) height is known, 0 when not.
inline int SFCHFLG = 0;
// The four-character level codes of the last column collection, in the
// order it collected them.
inline constexpr int PRCLLEV_MAX = 1000;
inline Chars<4> PRCLLEV[PRCLLEV_MAX];

}  // namespace zv
