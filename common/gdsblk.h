#pragma once
// GDSBLK: grid descriptions (100 integers, NCEP layout, element n at [n-1]):
// the current grid, a saved copy and the user (custom-map) grid.
#include <array>

namespace zv {

using Gds = std::array<int, 100>;

struct GdsBlock {
  Gds IGDS{};    // current grid
  Gds IGDSSV{};  // saved copy of IGDS
  Gds IGDSUS{};  // user grid of the custom map
};

inline GdsBlock GDSBLK;

}  // namespace zv
