#pragma once
// Pictures compared pixel for pixel.
#include "kit/kit.h"

namespace zvtest {

// Pixels in which two pictures differ, from row from_row down; -1 when
// their sizes differ or they are empty.
inline long pixels_differing(const kit::Image& a, const kit::Image& b, int from_row = 0) {
  if (a.width != b.width || a.height != b.height || a.px.empty()) return -1;
  long n = 0;
  for (std::size_t k = static_cast<std::size_t>(from_row) * a.width; k < a.px.size(); ++k) n += a.px[k] != b.px[k];
  return n;
}

}  // namespace zvtest
