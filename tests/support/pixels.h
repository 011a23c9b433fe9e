#pragma once
// Pictures compared pixel for pixel.
#include "kit/kit.h"

namespace zvtest {

// Pixels in which two pictures differ; -1 when their sizes differ or they
// are empty.
inline long pixels_differing(const kit::Image& a, const kit::Image& b) {
  if (a.width != b.width || a.height != b.height || a.px.empty()) return -1;
  long n = 0;
  for (std::size_t k = 0; k < a.px.size(); ++k) n += a.px[k] != b.px[k];
  return n;
}

}  // namespace zvtest
