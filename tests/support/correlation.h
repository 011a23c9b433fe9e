/*
 * Gathers five sums in one pass and derives the variances and covariance from them, with no second
 * pass for the means.
 */
#pragma once
// The correlation coefficient (Pearson) of two equally long series.
#include <cmath>
#include <vector>

namespace zvtest {

// The length of a sets the loop, so b needs at least as many values; empty input gives NaN.
inline double correlation(const std::vector<double>& a, const std::vector<double>& b) {
  double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
  const double n = static_cast<double>(a.size());
  for (std::size_t k = 0; k < a.size(); ++k) {
    sa += a[k];
    sb += b[k];
    saa += a[k] * a[k];
    sbb += b[k] * b[k];
    sab += a[k] * b[k];
  }
  // Mean of products less product of means: for 1, 2, 3 ca is 14/3 - 4 = 2/3.
  const double ca = saa / n - sa / n * sa / n, cb = sbb / n - sb / n * sb / n, cab = sab / n - sa / n * sb / n;
  return cab / std::sqrt(ca * cb);
}

}  // namespace zvtest
