#pragma once
// Level code to number: the pressure (or other level value) a four-character
// level code names.
#include "common/text.h"

namespace zv {

// Number of a level code ("1000" 1000, " 850" 850): a first character that
// is neither blank nor a digit gives 9.9E31 ("H005"); otherwise each
// character counts by its character value (digits 0-9, letters 11-36) in
// its decimal place, blanks counting as nothing.
void FLPLVL(const Name4& level, float& value);

}  // namespace zv
