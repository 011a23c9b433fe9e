#pragma once
// Layer mean winds: the plain average of the wind components over the
// pressure levels inside a layer given in hPa ("MWNDP.", 850-300), or over
// equally spaced heights inside a layer given in km above ground ("MWNDH.",
// 0-6), the wind interpolated to those heights.
#include <span>
#include <string_view>

namespace zv {

// planes: from the new top plane (which depth already counts) to the end of
// the stack.  word: the keyword item, "MWND" then the layer kind ("P" hPa,
// "H" km; anything else: no level qualifies, the result is 0) and the
// component ("U" east-west, "V" north-south, anything else: the vector, its
// north-south component in the next plane and depth + 1).  layer: "B-T", the
// bottom and top of the layer as whole numbers.
// The levels are the pressure levels of the current level list.  With
// heights, the step DZ is the height difference at the grid's centre between
// the ordered levels NL/2 and NL/2 - 1 (the two lowest with fewer than 4
// levels; fewer than 2 levels fail), and the targets are 0, DZ, 2 DZ, ...
// Entries missing (9.9E31) are left out of the mean; a point whose every
// qualifying entry is missing is 9.9E31; a layer that holds no level gives 0.
// Status 0; non-zero (result planes 9.9E31, reason in the run log) for an
// unreadable level list, a failed fetch, a layer text that is not two whole
// numbers, or too little room on the stack.  The selection is as found.
int CALCMNWND(std::span<float> planes, int& depth, int nx, int ny, std::string_view word, std::string_view layer);

}  // namespace zv
