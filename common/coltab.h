#pragma once
// COLTAB: drawing colours packed as red + 256 green + 65536 blue, and the
// current contour, map and text colour indices.
namespace zv {

inline int pack_rgb(int r, int g, int b) { return r + 256 * g + 65536 * b; }

struct ColTabBlock {
  int ICOLCNT = 1, ICOLMAP = 1, ICOLTXT = 1;
};

inline ColTabBlock COLTAB;

}  // namespace zv
