#pragma once
// File commands: "OPEN", "DELETE" and "BSMP" (base map).
#include "common/gridstack.h"
#include "common/text.h"

namespace zv {

// status -1: not a file command; otherwise the command's status.
void FINDIT(Item* items, char* dlm, int count, GridStack& stack, int& nx, int& ny, int& status);
void CMDOPEN(GridStack& stack, int& nx, int& ny, int& status);

}  // namespace zv
