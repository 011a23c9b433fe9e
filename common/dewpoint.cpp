/*
 * Turns mixing ratio and pressure into dew point, and dew point and temperature into relative
 * humidity, passing missing values through on whole grids.
 */
#include "common/dewpoint.h"

#include <algorithm>
#include <cmath>

#include "common/missing.h"

namespace zv {

float DEWPNT(float w, float p) {
  const double ww = std::max(static_cast<double>(w), 0.00001);
  // For w = 0.01 and p = 1000, e is about 15.82, c about 0.952 and the result about 13.8.
  const double e = p * 1000.0 * ww / (1000.0 * ww + 621.97);
  const double c = std::log(e / 6.1078);
  return static_cast<float>(237.3 * c / (17.26939 - c));
}

void DPTEMP(const float* w, const float* p, int nx, int ny, float* td) {
  const std::size_t n = static_cast<std::size_t>(std::max(nx, 0)) * static_cast<std::size_t>(std::max(ny, 0));
  // The negated test !(p > 0) also catches NaN, so the logarithm in DEWPNT gets a positive
  // pressure.
  for (std::size_t k = 0; k < n; ++k)
    td[k] = (w[k] > MISS_T30 || p[k] > MISS_T30 || !(p[k] > 0)) ? RMISSD : DEWPNT(w[k], p[k]);
}

float relh_from_dewpoint(float td, float t) {
  if (td == RMISSD || td > MISS_T30 || t > MISS_T30 || !(t > 0)) return RMISSD;
  auto l = [](double x) { return 26.66082 - 0.009137902 * x - 6106.396 / x; };
  const double tdk = static_cast<double>(td) + 273.16;
  const double rh = 100.0 * std::exp(l(tdk)) / std::exp(l(t));
  return rh > 100.0 ? 100.1f : static_cast<float>(rh);
}

}  // namespace zv
