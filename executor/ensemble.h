#pragma once
// Ensemble statistics ("EAVG", "EVAR", "ESTD"): the interpreter runs a group
// once per member file; each run adds its result to the caller's sums, and
// the run of the last member turns them into the statistic on the stack.
#include "executor/doit.h"
#include "executor/execstate.h"

namespace zv {

enum class EnsOutcome {
  Display,  // go on to the display (the statistic, or this member as it is)
  Abandon   // a member before the last: no display, status 11
};

// Called after the item loops while a statistic is in progress, with at
// least one grid on the stack.  The statistic is taken over plane 1 (and
// plane 2 for the mean of a vector); "EVAR"/"ESTD" of a vector are taken
// over its speed and leave one grid.  Mean and variance count only the
// members that were added; one member gives a variance of 9.9E31; a point
// missing in any added member is missing in the result.
EnsOutcome ensemble_step(ExecCtx& c, const EnsAccum& acc);

}  // namespace zv
