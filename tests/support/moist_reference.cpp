// The moist-air references of moist_reference.h, compiled once with the
// support library (optimised like the program's code, where the test files
// are not): the tests integrate these pseudo-adiabats many thousands of
// times.
#include "support/moist_reference.h"

#include <algorithm>
#include <cmath>

namespace zvtest {

// The fit works in Celsius, so the kelvin argument is shifted first; at 273.15 K the exponent is
// zero and the result 611.2 Pa.
double bolton_es(double tk) {
  const double t = tk - 273.15;
  return 611.2 * std::exp(17.67 * t / (t + 243.5));
}

// The pressure must exceed the vapour pressure e, both in Pa, or the mixing ratio rs turns
// negative or infinite.
double pseudo_dtdp(double p, double tk) {
  const double l = 2.501e6 - 2370.0 * (tk - 273.15);
  const double e = bolton_es(tk), rs = 0.622 * e / (p - e);
  const double rd = 287.04, cp = 1004.0;
  return (rd * tk + l * rs) / (p * (cp + l * l * rs * 0.622 / (rd * tk * tk)));
}

double pseudo_adiabat(double t0, double p_hpa) {
  double t = t0 + 273.15, p = 100000.0;
  const double target = p_hpa * 100.0;
  const double h = target < p ? -10.0 : 10.0;
  // Rounding to whole 10-Pa steps can end up to 5 Pa off the target. For 850 hPa it gives 1500
  // upward steps; for 1000 hPa none, and t0 comes back.
  const int n = static_cast<int>(std::lround(std::fabs(target - p) / 10.0));
  for (int i = 0; i < n; ++i) {
    const double k1 = pseudo_dtdp(p, t), k2 = pseudo_dtdp(p + h / 2, t + h / 2 * k1),
                 k3 = pseudo_dtdp(p + h / 2, t + h / 2 * k2), k4 = pseudo_dtdp(p + h, t + h * k3);
    t += h / 6 * (k1 + 2 * k2 + 2 * k3 + k4);
    p += h;
  }
  return t - 273.15;
}

double pseudo_adiabat_between(double tk, double p_from_hpa, double p_to_hpa) {
  double t = tk, p = p_from_hpa * 100.0;
  const double span = p_to_hpa * 100.0 - p;
  // At least one step keeps the division below defined when both pressures are equal; the step is
  // then zero and tk returns unchanged. Fitting the step to the span ends on the target: 13 Pa
  // becomes one 13-Pa step.
  const long n = std::max(1L, std::lround(std::fabs(span) / 10.0));
  const double h = span / static_cast<double>(n);
  for (long i = 0; i < n; ++i) {
    const double k1 = pseudo_dtdp(p, t), k2 = pseudo_dtdp(p + h / 2, t + h / 2 * k1),
                 k3 = pseudo_dtdp(p + h / 2, t + h / 2 * k2), k4 = pseudo_dtdp(p + h, t + h * k3);
    t += h / 6 * (k1 + 2 * k2 + 2 * k3 + k4);
    p += h;
  }
  return t;
}

double bolton_mixing_temperature(double w, double p_hpa) {
  double lo = -120.0, hi = 60.0;
  for (int i = 0; i < 100; ++i) {
    const double mid = 0.5 * (lo + hi);
    const double e = bolton_es(mid + 273.15) / 100.0;
    const double ws = 622.0 * e / (p_hpa - e);
    (ws < w ? lo : hi) = mid;
  }
  return 0.5 * (lo + hi);
}

double wet_bulb_potential(double tc, double tdc, double p_hpa) {
  const double e = bolton_es(tdc + 273.15) / 100.0, r = 0.622 * e / (p_hpa - e);
  const double kappa = 287.04 / 1004.0;
  auto dry_t = [&](double pp) { return (tc + 273.15) * std::pow(pp / p_hpa, kappa); };
  double lo = 0.01, hi = p_hpa;  // saturated at lo, not at hi
  for (int i = 0; i < 60; ++i) {
    // Dry ascent lowers the saturation mixing ratio, so a value below r means mid is already above
    // the condensation level and the lower pressure bound moves up.
    const double mid = 0.5 * (lo + hi), es = bolton_es(dry_t(mid)) / 100.0;
    (0.622 * es / (mid - es) < r ? lo : hi) = mid;
  }
  const double pl = 0.5 * (lo + hi), tl = dry_t(pl) - 273.15;
  // A warmer start at 1000 hPa stays warmer at pl, which makes halving valid. Each probe
  // integrates the whole path again.
  double a = -60.0, b = 60.0;
  for (int i = 0; i < 40; ++i) {
    const double mid = 0.5 * (a + b);
    (pseudo_adiabat(mid, pl) < tl ? a : b) = mid;
  }
  return 0.5 * (a + b);
}

}  // namespace zvtest
