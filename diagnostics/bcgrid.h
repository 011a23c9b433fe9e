#pragma once
// Neighbours and weight of a first-derivative difference along one grid
// direction: centred (i+1, i-1, 0.5) inside the range ilo..ihi, one-sided
// with weight 1 at either end (the upper end is tested first).  A range of
// one index gives ip = im = i and w = 0: no difference can be formed, and a
// caller's derivative there is 0 rather than a value outside the range.
namespace zv {

void BCGRID(int i, int ilo, int ihi, int& ip, int& im, float& w);

}  // namespace zv
