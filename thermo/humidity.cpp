// Humidity conversions at one point.
#include "thermo/humidity.h"

#include <algorithm>
#include <cmath>

#include "thermo/qdxfunctions.h"

namespace zv {

float sat_vapour_pressure(float tk) {
  return std::exp(26.66082f - 0.009137902f * tk - 6106.396f / tk);
}

float dewpoint_from_rh(float tk, float rh) {
  // The floor of 1 keeps the logarithm finite at zero humidity.
  const float r = std::clamp(rh, 1.0f, 100.0f);
  // Taking logarithms cancels 26.66082 and leaves 0.009137902 Td + 6106.396 / Td = x, a quadratic
  // in Td.
  const float x = 0.009137902f * tk + 6106.396f / tk - std::log(r * 0.01f);
  // The smaller root is the dew point; 223.1986 is 4 * 0.009137902 * 6106.396.
  return (x - std::sqrt(x * x - 223.1986f)) / 0.018275805f;
}

float rh_from_dewpoint(float tk, float tdk) {
  // es(Td) / es(T) in one exponential.
  const float rh = 100.0f * std::exp(0.009137902f * (tk - tdk) + 6106.396f * (1.0f / tk - 1.0f / tdk));
  // A dew point above the temperature would otherwise exceed 100.
  return std::min(rh, 100.0f);
}

float wet_bulb_k(float p, float tc, float rh) {
  const float tk = TMCK(tc);
  return MYTW(tk, dewpoint_from_rh(tk, rh), p);
}

}  // namespace zv
