#pragma once
// GCMDS: the generic stack operators.  Answers Rc::NotMine (not a stack
// operator), Rc::Applied (done), Rc::Listing (a listing was shown) or
// Rc::Fail (cannot be applied: too few grids, no statistic, or no room on
// the stack).
#include <cstdint>

#include "common/gridstack.h"
#include "common/text.h"
#include "executor/execstate.h"

namespace zv {

Rc GCMDS(GridStack& stack, int nx, int ny, std::int16_t& depth, const Item& item);

// Four-point row interpolation of the top grid (depth 1) or of both planes of
// the top vector; top = plane depth; plane depth+1 is used as scratch.
void QUAD(float* top, int nx, int ny, std::int16_t depth);
void BIQUAD(float a, float b, float c, float d, float& result);

}  // namespace zv
