#pragma once
// GCMDS: the generic stack operators.  Status 0 (not a stack operator),
// 1000 (done), 998 (a listing was shown) or 1900 (cannot be applied: too few
// grids, no statistic, or no room on the stack).
#include <cstdint>

#include "common/gridstack.h"
#include "common/text.h"

namespace zv {

void GCMDS(GridStack& stack, int nx, int ny, std::int16_t& depth, const Item& item, int& status);

// Four-point row interpolation of the top grid (depth 1) or of both planes of
// the top vector; top = plane depth; plane depth+1 is used as scratch.
void QUAD(float* top, int nx, int ny, std::int16_t depth);
void BIQUAD(float a, float b, float c, float d, float& result);

}  // namespace zv
