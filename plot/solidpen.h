#pragma once
// The guard object of the line style.
#include "plot/penguard.h"

namespace zv {

// While alive, strokes are solid: the device layer's line type is 1 (no
// software dashes) and the toolkit draws solid lines.  A symbol, a barb, a
// sky circle or a stroked character needs solid strokes whatever line a
// display drew before it (a map's dashed borders, a dashed contour); both
// line states, the dash position included, go back exactly when it ends.
class SolidPen {
 public:
  SolidPen();
  SolidPen(const SolidPen&) = delete;
  SolidPen& operator=(const SolidPen&) = delete;

 private:
  // The toolkit's pattern is kept (and made solid) only when one is in
  // force: a solid pen leaves a solid toolkit untouched.
  explicit SolidPen(int kit_style);
  PenGuard kept_;
};

}  // namespace zv
