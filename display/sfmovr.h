#pragma once
// Overlap test of a label or station-model box against the boxes of the
// positions placed so far (pixels).
#include <array>
#include <span>

namespace zv {

// Extents: left, right, up, down (pixels from the position).  The new box
// spans x - left .. x + right and y - down .. y + up, each edge truncated to
// a whole pixel; a placed position (xs[k], ys[k]), k < count, overlaps when
// one of the two x edges of its own box lies inside the new box's x range
// and one of its two y edges inside the new box's y range (edges included).
// overlap: 1 at the first overlapping position, else 0.  The lists are not
// changed; the caller appends the position it places.
void SFMOVR(float x, float y, std::span<const float> xs, std::span<const float> ys, int count,
            const std::array<float, 4>& ext, int& overlap);

}  // namespace zv
