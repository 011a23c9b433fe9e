#pragma once
// The guard object of the line style.
#include <array>

namespace zv {

// While alive, strokes are solid: the device layer's line type is 1 (no
// software dashes) and the toolkit draws solid lines.  A symbol, a barb, a
// sky circle or a stroked character needs solid strokes whatever line a
// display drew before it (a map's dashed borders, a dashed contour); both
// line states, the dash position included, go back exactly when it ends.
class SolidPen {
 public:
  SolidPen();
  ~SolidPen();
  SolidPen(const SolidPen&) = delete;
  SolidPen& operator=(const SolidPen&) = delete;

 private:
  int ltype_, lthw_, nseg_, iseg_;
  std::array<float, 8> dseg_;
  bool lpendn_, ldot_;
  float drem_;
  int kit_style_;
};

}  // namespace zv
