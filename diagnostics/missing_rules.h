#pragma once
// Missing values of the grid diagnostics.  An input of 1.0E25 or more is
// missing; a result computed from one, or from a division by zero, is
// 9.9E31, never a number made from the marker.
#include <initializer_list>

#include "common/missing.h"

namespace zv {

inline constexpr float DIAG_MISSING = RMISSD;
inline constexpr float DIAG_MISSING_INPUT = 1.0E25f;

inline bool is_missing(float v) { return !(v < DIAG_MISSING_INPUT); }
inline bool any_missing(std::initializer_list<float> values) {
  for (float v : values)
    if (is_missing(v)) return true;
  return false;
}

}  // namespace zv
