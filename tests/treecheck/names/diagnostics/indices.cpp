/*
 * Placeholder index routines that compute no index, only checking their arguments or passing a
 * value through.
 */
#include "diagnostics/indices.h"
namespace zv {
int ZVLIFT(float* grid, int nx, int ny) { return grid && nx > 0 && ny > 0 ? 0 : 1; }
int ZVLIFTB(float* grid, int nx, int ny) { return ZVLIFT(grid, nx, ny); }
// With n of 0 or less, column is never read and result becomes 0, still with status 0.
int ZVSHOW(const float* column, int n,
           float& result) { result = n > 0 ? column[0] : 0.0f; return 0; }
void ZVPLAIN(int n) { (void)n; }
void ZVTRAIL(int n) { (void)n; }
}  // namespace zv
