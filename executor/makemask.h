#pragma once
// MAKEMASK: the result of one mask term folded into the mask grid of a
// masked command line, within the inclusive bounds of the term.
#include <cstdint>
#include <span>
#include <string_view>

namespace zv {

// Lower and upper bound of the mask term being evaluated: no bound on
// either side until the term's bound words set them.
struct MaskBounds {
  float VMN = -9.0E31f;
  float VMX = 9.0E31f;
};

// grid: nx*ny values, clipped in place to [bounds.VMN, bounds.VMX] (points
// outside become 9.9E31).  mask: one logical per point (TRUE -1, FALSE 0,
// bit 0 tested); the points still not exactly 9.9E31 are set TRUE or FALSE
// as the operator ("AND ", "OR  ", "NOT "; anything else changes nothing)
// and the flags (positive first) ask.  A size larger than either array is
// refused with a run-log line and changes nothing.  Answers false then.
bool MAKEMASK(std::span<float> grid, std::span<std::int32_t> mask, const MaskBounds& bounds, std::string_view op,
              bool positive, bool negative, int nx, int ny);

}  // namespace zv
