#pragma once
// Field fetch of the grid operators: the executor's replacement fetch when one
// is installed, else the data layer's GRDGET at the current LEVEL and FHR.
#include <string_view>

#include "common/text.h"

namespace zv {

// Fetches the field name (a four-letter name, blank-padded) into plane, which
// is the first of the planes the fetch may use (it may work in the two after
// it).  Returns 0 when the grid was delivered, else the fetch's status.
int fetch_grid(const Item& name, float* plane, int nx, int ny);

// Map-geometry grid by name ("ALAT", "DMAP", "FFFF", ...) into a plane:
// through the executor's replacement fetch when one is installed, else
// MPFLTN.  Returns 0 when the grid was delivered.
int geometry_grid(std::string_view name, float* plane, int nx, int ny);

}  // namespace zv
