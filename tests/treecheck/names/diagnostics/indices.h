#pragma once
// A small tree for the name index (see tests/CMakeLists.txt): routines
// described only where they are declared.
namespace zv {

// Lifted index and its neighbour, one comment for the two.
int ZVLIFT(float* grid, int nx, int ny);
int ZVLIFTB(float* grid, int nx, int ny);
// Showalter index of one column.
int ZVSHOW(const float* column, int n,
           float& result);
void ZVPLAIN(int n);
void ZVTRAIL(int n);  // Trailing words on the declaration.

}  // namespace zv
