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

// Element 10's projection-centre bit (128): the description's map is drawn
// about the south pole.  Every reader of the flag asks here.
inline bool south_pole_grid(const int* k) { return (k[9] / 128) % 2 != 0; }
inline bool south_pole_grid(const Gds& k) { return south_pole_grid(k.data()); }

}  // namespace zv
