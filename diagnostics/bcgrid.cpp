/*
 * Picks the index pair and weight of a first difference: for 1..5, i = 5 gives 5, 4 and 1.
 */
#include "diagnostics/bcgrid.h"

namespace zv {

void BCGRID(int i, int ilo, int ihi, int& ip, int& im, float& w) {
  if (ilo == ihi) {
    ip = i;
    im = i;
    w = 0.0f;
    return;
  }
  if (i + 1 > ihi) {
    ip = i;
    im = i - 1;
    w = 1.0f;
    return;
  }
  ip = i + 1;
  if (i - 1 >= ilo) {
    im = i - 1;
    w = 0.5f;
  } else {
    im = i;
    w = 1.0f;
  }
}

}  // namespace zv
