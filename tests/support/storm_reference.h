#pragma once
// Supercell wind parameters computed from a wind profile given as a
// function of height above the ground, independently of the program:
//
// - Bunkers et al. (2000, "Predicting supercell motion using a new
//   hodograph technique", Wea. Forecasting 15, 61-79), internal-dynamics
//   method: the 0-6 km non-pressure-weighted mean wind, the shear vector
//   from the 0-0.5 km mean wind to the 5.5-6 km mean wind, and 7.5 m/s at
//   right angles to it (right of it for the right mover);
// - storm-relative helicity (Davies-Jones et al. 1990) as the discrete sum
//   over 10 m steps of (u(k) - cu)(v(k-1) - cv) - (u(k-1) - cu)(v(k) - cv);
// - the shear term of the bulk Richardson number (Weisman and Klemp 1982;
//   Thompson et al. 2003): half the square of the difference between the
//   density-weighted mean winds of 0-6 km and of 0-500 m;
// - the composites of Thompson et al. (2003, Wea. Forecasting 18,
//   1243-1261): the fixed-layer significant-tornado parameter with its LCL
//   and shear terms, the supercell composite with the bulk Richardson
//   number shear, and the energy-helicity index (Davies 1993, CAPE x
//   helicity / 160000).
#include <algorithm>
#include <cmath>
#include <functional>

namespace zvtest {

struct Vec2 {
  double u = 0, v = 0;  // m/s, towards east and north
  double speed() const { return std::hypot(u, v); }
};

// Wind (m/s) at h metres above the ground.
using WindProfile = std::function<Vec2(double h)>;
// Air density (any unit) at h metres above the ground.
using DensityProfile = std::function<double(double h)>;

inline Vec2 layer_mean(const WindProfile& w, double bot, double top) {
  Vec2 m;
  int n = 0;
  for (double h = bot; h <= top + 1e-6; h += 10.0, ++n) {
    const Vec2 x = w(h);
    m.u += x.u;
    m.v += x.v;
  }
  m.u /= n;
  m.v /= n;
  return m;
}

// With bulk true the shear vector is the 0-6 km bulk wind difference (the
// wind at 6 km minus the ground wind) instead of the difference of the
// 0-0.5 and 5.5-6 km means.
inline Vec2 bunkers_motion(const WindProfile& w, bool right, bool bulk = false) {
  const Vec2 mean = layer_mean(w, 0.0, 6000.0);
  const Vec2 lo = bulk ? w(0.0) : layer_mean(w, 0.0, 500.0), hi = bulk ? w(6000.0) : layer_mean(w, 5500.0, 6000.0);
  const double su = hi.u - lo.u, sv = hi.v - lo.v, s = std::hypot(su, sv);
  const double k = right ? 7.5 : -7.5;
  return {mean.u + k * sv / s, mean.v - k * su / s};
}

inline double helicity(const WindProfile& w, double top, const Vec2& c) {
  double sum = 0;
  Vec2 lo = w(0.0);
  const int steps = static_cast<int>(std::lround(top / 10.0));
  for (int j = 1; j <= steps; ++j) {
    const Vec2 up = w(10.0 * j);
    sum += (up.u - c.u) * (lo.v - c.v) - (lo.u - c.u) * (up.v - c.v);
    lo = up;
  }
  return sum;
}

inline Vec2 density_mean(const WindProfile& w, const DensityProfile& rho, double top) {
  double su = 0, sv = 0, sr = 0;
  for (double h = 5.0; h < top; h += 10.0) {
    const Vec2 x = w(h);
    const double r = rho(h);
    su += r * x.u;
    sv += r * x.v;
    sr += r;
  }
  return {su / sr, sv / sr};
}

inline double brn_shear(const WindProfile& w, const DensityProfile& rho) {
  const Vec2 a = density_mean(w, rho, 6000.0), b = density_mean(w, rho, 500.0);
  return 0.5 * ((a.u - b.u) * (a.u - b.u) + (a.v - b.v) * (a.v - b.v));
}

inline double brn(double cape, double shear) {
  if (cape <= 0) return 0;
  const double r = cape / shear;
  return r > 200 ? 200.1 : r;
}

inline double ehi(double cape, double srh03) { return cape * srh03 / 160000.0; }

// muCAPE (J/kg), 0-3 km helicity (m2/s2), bulk Richardson number shear (m2/s2).
inline double scp(double mucape, double srh03, double brn_shear) {
  return std::max(mucape, 0.0) / 1000.0 * std::max(srh03, 0.0) / 100.0 * std::max(brn_shear, 0.0) / 40.0;
}

// sbCAPE (J/kg), its LCL height above the ground (m), 0-1 km helicity, 0-6 km
// bulk shear (m/s).
inline double stp_fixed(double sbcape, double lcl, double srh01, double shear6) {
  const double lt = lcl < 1000 ? 1.0 : lcl > 2000 ? 0.0 : (2000 - lcl) / 1000;
  const double st = shear6 < 12.5 ? 0.0 : shear6 > 30 ? 1.5 : shear6 / 20;
  return std::max(sbcape, 0.0) / 1500 * lt * std::max(srh01, 0.0) / 150 * st;
}

}  // namespace zvtest
