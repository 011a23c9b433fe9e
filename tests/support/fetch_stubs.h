#pragma once
// Stand-in fields for the tests of the executor, the grid operators and the
// diagnostics: a test that sets a member here has the program's field fetch
// (fetch_grid, geometry_grid), the map's latitudes or the change of data file
// answered by it instead of the data layer.  The stand-ins are linked over the
// program's own (weak) definitions in kernels/fetch.cpp only into the test
// programs that use this header; an empty member leaves the data layer's
// road.  Every member is emptied again at the end of each test.
#include <functional>
#include <span>
#include <string_view>

#include "common/text.h"

namespace zv {

struct TestFields {
  // The field fetch (status 0 = delivered into grid, non-zero = not found);
  // it also answers the map-geometry grids ("ALAT", "DMAP", ...).
  std::function<int(const Item& name, std::span<float> grid, int nx, int ny)> grdget;
  // The map's latitudes of the vector displays ("ALAT"); status 0 when
  // delivered.
  std::function<int(std::span<float> lat, int nx, int ny)> latgrid;
  // The change of data file (REOPEN).
  std::function<void(std::string_view item, int& nx, int& ny, float* plane, int& status)> reopen;
};

extern TestFields g_test_fields;

}  // namespace zv
