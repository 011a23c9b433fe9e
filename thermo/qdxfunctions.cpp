// The thermodynamic function library.
#include "thermo/qdxfunctions.h"

#include <cmath>

#include "common/flplvl.h"
#include "common/lvltim.h"

namespace zv {

float TMKC(float k) { return k - 273.15f; }
float TMCK(float c) { return c + 273.15f; }
float TMCF(float c) { return c * 1.8f + 32.0f; }

float VP(float t, int isw) {
  const double tk = t < 120.0f ? static_cast<double>(t) + 273.16 : static_cast<double>(t);
  double lne;
  if (isw < 0) {
    lne = -6024.5283 / tk + 29.32707 + 0.010613868 * tk - 0.000013198825 * tk * tk -
          0.49382576 * std::log(tk);
  } else {
    lne = -6096.9385 / tk + 21.240965 - 0.02711193 * tk + 0.00001673952 * tk * tk +
          2.433502 * std::log(tk);
  }
  return static_cast<float>(std::exp(lne) / 100.0);
}

float AMIXR(float td, float p) {
  const float tc = td > 120.0f ? td - 273.16f : td;
  const float e = VP(td, tc < 0.0f ? -1 : 1) * (1.0f + 5.0E-7f * p);
  return 621.97f * e / (p - e);
}

float TVRK(float t, float td, float p) {
  const float w = AMIXR(td, p);
  return (t + 273.15f) * (1.0f + 0.001f * w / 0.62197f) / (1.0f + 0.001f * w);
}

float VV2CMS(int k) {
  const int n = LVLTIM.NLVL;
  if (k < 1 || n < 1 || k > n || n > 1000) return 1000.0f;
  float p1 = 0, pn = 0, pk = 0;
  FLPLVL(LVLTIM.LVL[0], p1);
  FLPLVL(LVLTIM.LVL[n - 1], pn);
  FLPLVL(LVLTIM.LVL[k - 1], pk);
  if (p1 > 1.0E29f || pn > 1.0E29f || pk > 1.0E29f) return 1000.0f;
  // Levels at or below zero have no logarithm, and one level (or equal ends)
  // gives no span to scale by.
  if (p1 <= 0 || pn <= 0 || pk <= 0 || p1 == pn) return 1000.0f;
  const float r = std::log(p1 / pk) / std::log(p1 / pn);
  return 900.0f + 5200.0f * r * r;
}

}  // namespace zv
