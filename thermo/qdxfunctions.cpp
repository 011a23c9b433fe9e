// The thermodynamic function library: conversions, saturation vapour
// pressure, moisture, virtual temperature, wind, standard atmosphere and
// small utilities.  Arithmetic is single precision unless a function says
// otherwise.
#include "thermo/qdxfunctions.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "common/flplvl.h"
#include "common/lvltim.h"
#include "common/missing.h"
#include "common/projection.h"
#include "common/soundingframe.h"

namespace zv {

// ---------------------------------------------------------------------------
// Temperature conversion.

float TMKC(float k) { return k - 273.15f; }
float TMCK(float c) { return c + 273.15f; }
float TMCF(float c) { return c * 1.8f + 32.0f; }
// A named routine of the program; only tests/thermo/test_library.cpp calls it.
float TMFC(float f) { return (f - 32.0f) * 0.5555556f; }
// A named routine of the program; only tests/thermo/test_library.cpp calls it.
float TMFK(float f) { return (f - 32.0f) * 0.5555556f + 273.15f; }
float TMKF(float k) { return (k - 273.15f) * 1.8f + 32.0f; }

// ---------------------------------------------------------------------------
// Saturation vapour pressure.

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

namespace {
// Bolton's saturation vapour pressure over water (hPa), t in Celsius.
inline float bolton_es(float t) { return 6.112f * std::exp(17.67f * t / (t + 243.5f)); }
// Tetens over water (hPa), t in Celsius.
inline float tetens_es(float t, float a) { return 6.1078f * std::exp(a * t / (t + 237.3f)); }
// Bolton's vapour pressure with the enhancement of the SA_ family.
inline float enhance(float p) { return 1.001f + 0.0034f * (p - 100.0f) / 900.0f; }
}  // namespace

float VAPRP(float& t) {
  if (t > 100.0f) t -= 273.15f;
  return bolton_es(t);
}

float ESAT(float t) {
  const float tk = t < 120.0f ? t + 273.16f : t;
  const float l = 23.832241f - 5.02808f * std::log10(tk) -
                  1.3816E-7f * std::pow(10.0f, 11.344f - 0.0303998f * tk) +
                  0.0081328f * std::pow(10.0f, 3.49149f - 1302.8844f / tk) - 2949.076f / tk;
  return std::pow(10.0f, l);
}

float ESAT1(float t) { return tetens_es(t - 273.16f, 17.269388f); }

float ESUBS(float t) { return tetens_es(t > 120.0f ? t - 273.16f : t, 17.26939f); }

float SA_VAPR(float t) {
  if (t == RMISSD || t < -240.0f) return RMISSD;
  return bolton_es(t);
}

float ESW(float t) {
  const float x = t > 120.0f ? t - 273.16f : t;
  const float p =
      0.99999684f +
      x * (-0.0090826955f +
           x * (0.00007873617f +
                x * (-6.111796E-7f +
                     x * (4.3884185E-9f +
                          x * (-2.9883884E-11f +
                               x * (2.1874425E-13f +
                                    x * (-1.7892322E-15f + x * (1.1112018E-17f - 3.099457E-20f * x))))))));
  const float p2 = p * p, p4 = p2 * p2;
  return 6.1078f / (p4 * p4);
}

// ---------------------------------------------------------------------------
// Mixing ratio.

float AMIXR(float td, float p) {
  const float tc = td > 120.0f ? td - 273.16f : td;
  const float e = VP(td, tc < 0.0f ? -1 : 1) * (1.0f + 5.0E-7f * p);
  return 621.97f * e / (p - e);
}

float W(float& t, float p) {
  if (t > 200.0f) t -= 273.16f;
  const float e = ESAT(t);
  return 622.0f * e / (p - e);
}

float W1(float t, float p) {
  if (t >= 999.0f) return 0.0f;
  const float e = ESAT1(t);
  return 621.97f * e / (p - e);
}

float APXMIXR(float p, float t) {
  const float tc = t > 120.0f ? t - 273.16f : t;
  return ENHMIXR(p, tc, ESUBS(tc));
}

// A named routine of the program; only tests/thermo/test_library.cpp calls it.
float WMR(float p, float t) {
  return ENHMIXR(p, t, ESAT(t));
}

float ENHMIXR(float p, float t, float es) {
  const float x = 0.02f * (7500.0f / p + t - 12.5f);
  const float e = es * (1.0f + 4.5E-6f * p + 0.0014f * x * x);
  return 0.62197f * e / (p - e) * 1000.0f;
}

// A named routine of the program; only tests/thermo/test_library.cpp calls it.
float DPMIXR(float& t, float p) {
  if (t > 120.0f) t -= 273.16f;
  const float e = bolton_es(t) * enhance(p);
  return 0.62197f * e / (p - e);
}

float SA_MIXR(float td, float p) {
  if (td == RMISSD || p == RMISSD) return RMISSD;
  const float es = SA_VAPR(td);
  if (es == RMISSD) return RMISSD;
  const float e = es * enhance(p);
  if (e > p / 2.0f) return RMISSD;
  return 0.62197f * e / (p - e) * 1000.0f;
}

float DMIXR(float td, float p, int isw) {
  // VP answers hPa; the ratio is formed in Pa on both sides.
  const float e = 100.0f * VP(td, isw);
  return 621.9784357212612f * e / (100.0f * p - e);
}

float PRECPW(const float* td, const float* p, int n) {
  if (n < 1) return 0.0f;
  float wprev = APXMIXR(p[0], td[0]);
  float sum = 0.0f;
  for (int i = 1; i < n; ++i) {
    if (td[i] == SND_MISSING) continue;
    const float wi = APXMIXR(p[i], td[i]);
    const float q = 0.001f * (wi + wprev) / 2.0f;
    sum += q / (q + 1.0f) / 980.616f * (p[i - 1] - p[i]) * 1000.0f;
    wprev = wi;
  }
  return sum;
}

// ---------------------------------------------------------------------------
// Humidity, dew point and wet bulb.

float HUM(float& t, float& td) {
  if (t > 200.0f) t -= 273.16f;
  if (td > 200.0f) td -= 273.16f;
  return std::min(100.0f * ESAT(td) / ESAT(t), 100.0f);
}

float DWPTD(float t, float rh) {
  const float x = 1.0f - 0.01f * rh;
  const float a = (2.5f + 0.007f * t) * x;
  const float x2 = x * x, x4 = x2 * x2, x8 = x4 * x4;
  return (14.55f + 0.114f * t) * x + a * a * a + (15.9f + 0.117f * t) * x8 * x4 * x2;
}

float DWPT(float& t, float rh) {
  if (t > 200.0f) t -= 273.16f;
  return t + 273.16f - DWPTD(t, rh);
}

namespace {
// Vapour pressure (Pa) of specific humidity q at p Pa.
inline float vapour_of_q(float p, float q) { return p * q / (0.37744033f * q + 0.62255967f); }
}  // namespace

float F_TDEWL(float p, float q) {
  const float e = vapour_of_q(p, std::max(q, 1.0E-8f));
  const float c = std::log(e / ((1.0007f + 3.46E-8f * p) * 611.21f));
  return (32.18f * c - 4780.6714f) / (c - 17.502f);
}

float F_TDEWI(float p, float q) {
  const float e = vapour_of_q(p, std::max(q, 1.0E-8f));
  const float c = std::log(e / ((1.0003f + 4.18E-8f * p) * 611.15f));
  return (0.6f * c - 6132.7637f) / (c - 22.452f);
}

float F_TDEW(float p, float t, float q) {
  const float pa = p * 100.0f;
  if (t >= 0.0f) {
    const float tl = F_TDEWL(pa, q);
    if (tl >= 273.15f) return tl;
  }
  return F_TDEWI(pa, q);
}

namespace {

// Goff-Gratch saturation vapour pressure (hPa) over water and over ice, with
// the steam point 373.16 K at 1013.25 hPa and the ice point 273.16 K at
// 6.1071 hPa.
double goff_gratch_water(double t) {
  const double ts = 373.16;
  const double l = -7.90298 * (ts / t - 1.0) + 5.02808 * std::log10(ts / t) -
                   1.3816E-7 * (std::pow(10.0, 11.344 * (1.0 - t / ts)) - 1.0) +
                   8.1328E-3 * (std::pow(10.0, -3.49149 * (ts / t - 1.0)) - 1.0) + std::log10(1013.25);
  return std::pow(10.0, l);
}
double goff_gratch_ice(double t) {
  const double t0 = 273.16;
  const double l = -9.09718 * (t0 / t - 1.0) - 3.56654 * std::log10(t0 / t) + 0.876793 * (1.0 - t / t0) +
                   std::log10(6.1071);
  return std::pow(10.0, l);
}

// Saturation pressures in units of 0.1 Pa, one per kelvin from 173.16 K;
// the last entry repeats the one before it.
struct SatTable {
  std::array<float, 204> e{};
  SatTable() {
    for (int i = 0; i < 203; ++i) {
      const double t = 173.16 + i;
      double hpa;
      if (t <= 253.16 + 1e-9) {
        hpa = goff_gratch_ice(t);
      } else if (t >= 273.16 - 1e-9) {
        hpa = goff_gratch_water(t);
      } else {
        const double w = (t - 253.16) / 20.0;
        hpa = w * goff_gratch_water(t) + (1.0 - w) * goff_gratch_ice(t);
      }
      e[static_cast<std::size_t>(i)] = static_cast<float>(hpa * 1000.0);
    }
    e[203] = e[202];
  }
};

const SatTable& sat_table() {
  static const SatTable table;
  return table;
}

}  // namespace

// Only the tests call it: the tests check the relative-humidity table against its published values with it.
float rh_ccm_table(int i) {
  if (i < 0 || i > 203) return 0.0f;
  return sat_table().e[static_cast<std::size_t>(i)];
}

float RH_CCM(float t, float q, float p) {
  const float tc = std::clamp(t, 173.16f, 375.16f);
  const int i = std::clamp(static_cast<int>(tc - 173.16f), 0, 202);
  const float f = tc - (static_cast<float>(i) + 173.16f);
  const auto& e = sat_table().e;
  const float es = 0.1f * ((1.0f - f) * e[static_cast<std::size_t>(i)] + f * e[static_cast<std::size_t>(i) + 1]);
  return 100.0f * q * (p - 0.378f * es) / (0.622f * es);
}

namespace {
// ln of the saturation pressure (hPa) at t K, the form MYTW and the inverse
// mixing-ratio temperature use.
inline float ln_es(float t) { return 26.66082f - 0.009137902f * t - 6106.396f / t; }
}  // namespace

float MYTW(float t, float td, float p) {
  if (td >= t) return (t + td) / 2.0f;
  if (t < 100.0f) return t;
  const float lt = ln_es(t);
  if (lt > 10.0f) return (t + td) / 2.0f;
  const float ld = ln_es(td);
  const float tdu = ld < -50.0f ? td + 10.0f : td;
  const float e = std::exp(ld);
  const float g = 0.0006355f * p;
  const float s = (std::exp(lt) - e) / (t - tdu);
  float tw = (t * g + tdu * s) / (g + s);
  if (ln_es(tw) < -50.0f) return tw;
  for (int it = 0; it < 10; ++it) {
    const float lw = ln_es(tw);
    if (lw < -50.0f || lw > 10.0f) break;
    const float ew = std::exp(lw);
    const float m = e + (t - tw) * g - ew;
    if (std::fabs(m / ew) < 0.00001f) break;
    tw -= m / (ew * (0.009137902f - 6106.396f / (tw * tw)) - g);
  }
  return tw;
}

// A named routine of the program; only tests/thermo/test_library.cpp calls it.
float ADIABATIC_TE(float t) {
  const float es = std::exp(ln_es(t));
  const float w = 0.622f * es / (1000.0f - es);
  return t * std::exp(2740.0f * w / t);
}

// ---------------------------------------------------------------------------
// Virtual temperature.

float TV(float t, float td, float p) {
  const float tk = t < 120.0f ? t + 273.16f : t;
  const float w = APXMIXR(p, td);
  return tk * (1.0f + 0.001f * w / 0.62197f) / (1.0f + 0.001f * w) - 273.16f;
}

float TVRK(float t, float td, float p) {
  const float w = AMIXR(td, p);
  return (t + 273.15f) * (1.0f + 0.001f * w / 0.62197f) / (1.0f + 0.001f * w);
}

// ---------------------------------------------------------------------------
// Wind.

float UCOMP(float& dir, float spd) {
  if (dir > 360.0f) dir -= 360.0f;
  return spd * std::sin(dir * kRadPerDegF);
}

float VCOMP(float& dir, float spd) {
  if (dir > 360.0f) dir -= 360.0f;
  return spd * std::cos(dir * kRadPerDegF);
}

float ANGLE(float u, float v) {
  if (u > 0.0f) return 90.0f - std::atan(v / u) / kRadPerDegF;
  if (u < 0.0f) return 270.0f - std::atan(v / u) / kRadPerDegF;
  if (v > 0.0f) return 360.0f;
  if (v < 0.0f) return 180.0f;
  return 0.0f;
}

// A named routine of the program; only tests/thermo/test_library.cpp calls it.
float BULKSHEAR(float u1, float u2, float v1, float v2) {
  const float du = u2 - u1, dv = v2 - v1;
  return std::sqrt(du * du + dv * dv);
}

// ---------------------------------------------------------------------------
// Standard atmosphere.

float ZTOPSA(float z) {
  if (z > 99998.0f) return SND_MISSING;
  if (z < 11000.0f) return 1013.2f * std::pow((288.0f - 0.0065f * z) / 288.0f, 5.256f);
  return 226.0971f * std::pow(10.0f, (11000.0f - z) / 14600.0f);
}

float PSATOZ(float p) {
  // A pressure that is not positive has no height (and no logarithm).
  if (p == SND_MISSING || !(p > 0.0f)) return SND_MISSING;
  const float s = 2.6f * p + 6000.0f;
  float z = std::log(1012.0f / p) * (0.65f * s + 3010.0f);
  for (int k = 0; k < 20; ++k) {
    const float c = ZTOPSA(z) / p - 1.0f;
    if (std::fabs(c) <= 1.0E-6f) return z;
    z += s * c;
  }
  return SND_MISSING;
}

// ---------------------------------------------------------------------------
// Interpolation, search and utilities.

float INTERP(float y1, float y2, float x1, float x, float x2) { return y1 + (x - x1) / (x2 - x1) * (y2 - y1); }
// A named routine of the program; only tests/thermo/test_library.cpp calls it.
float INTERP1(float y1, float y2, float x1, float x, float x2) { return INTERP(y1, y2, x1, x, x2); }

float HCOUNT(const float* p, const float* v, int n, float px) {
  if (!(px > 0.0f)) return -999.9f;
  for (int i = 0; i + 1 < n; ++i) {
    if (p[i] >= px && px > p[i + 1]) {
      return v[i] + (std::log(px) - std::log(p[i])) * (v[i + 1] - v[i]) / (std::log(p[i + 1]) - std::log(p[i]));
    }
  }
  return -999.9f;
}

int PFIND(float px, const float* p, int n) {
  if (n < 1) return n;
  if (p[0] < px) return 1;
  for (int i = 0; i + 1 < n; ++i)
    if (px > p[i + 1]) return i + 1;
  return n;
}

float POW(float x, float y) { return std::pow(x, y); }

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

// A named routine of the program; only tests/thermo/test_library.cpp calls it.
float VERT_COORDS(float p) {
  return std::trunc(static_cast<float>(SoundingFrame.IYBOT) + 150.0f - 0.009375f * p);
}

// A named routine of the program; only tests/thermo/test_library.cpp calls it.
double FDEG2DDD(double& x) {
  const double d = std::trunc(x);
  const double mm = (x - d) * 60.0;
  const double m = std::trunc(mm);
  const double s = (mm - m) * 60.0;
  x = s;
  return (d * 1000.0 + m) * 1000.0 + s;
}

// A named routine of the program; only tests/thermo/test_library.cpp calls it.
float FDDD2DEG(double x) {
  const double a = std::fabs(x);
  const double d = std::trunc(a / 1000000.0);
  const double m = std::trunc((a - d * 1000000.0) / 1000.0);
  const double s = a - d * 1000000.0 - m * 1000.0;
  const double deg = d + m / 60.0 + s / 3600.0;
  return static_cast<float>(x < 0 ? -deg : deg);
}

}  // namespace zv
