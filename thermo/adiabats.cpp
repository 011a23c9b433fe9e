// The thermodynamic function library, second half: dry and saturated
// adiabats, potential, equivalent-potential and wet-bulb temperatures,
// condensation levels, the Wobus family, saturated-parcel iterations and two
// sounding integrals (convective condensation level, maximum parcel level).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "common/missing.h"
#include "thermo/moist_table.h"
#include "thermo/qdxfunctions.h"
#include "thermo/soundingroutines.h"

namespace zv {

// ---------------------------------------------------------------------------
// Dry adiabats and potential temperature.

float O(float t, float p) {
  const float tk = t < 120.0f ? t + 273.16f : t;
  return tk * std::pow(1000.0f / p, 0.286f) - 273.16f;
}

float TDA(float& o, float p) {
  if (o < 140.0f) o += 273.16f;
  return o * std::pow(0.001f * p, 0.286f) - 273.16f;
}

float THTA(float t, float p) { return (t + 273.15f) * std::pow(1000.0f / p, 0.2857143f); }

float THETAK(float t, float p) {
  thread_local float last_p = 9999999.0f;
  thread_local float last_f = 0.0f;
  if (p != last_p) {
    last_f = std::pow(1000.0f / p, 0.2857143f);
    last_p = p;
  }
  const float tk = t < 120.0f ? t + 273.16f : t;
  return tk * last_f;
}

float TEMPK(float th, float p) {
  if (p == 0.0f) return 0.0f;
  const float thk = th < 120.0f ? th + 273.16f : th;
  return thk * std::pow(p / 1000.0f, 0.2857143f);
}

float TH2PRS(float th, float t) {
  const float thk = th < 120.0f ? th + 273.16f : th;
  const float tk = t < 120.0f ? t + 273.16f : t;
  return 1000.0f * std::pow(tk / thk, 3.5f);
}

// A named routine of the program; only tests/thermo/test_adiabats.cpp calls it.
float POTTEMP(float t, float td, float p, int isw) {
  const double w = DMIXR(td, p, isw);
  return static_cast<float>(static_cast<double>(t) *
                            std::pow(1000.0 / static_cast<double>(p), (1.0 - 0.00028 * w) * 0.2854));
}

float theta_factor(float p, float p0) { return std::pow(p0 / p, 0.2857143f); }

float theta_with_factor(float t, float factor) {
  const float tk = t < 120.0f ? t + 273.15f : t;
  return tk * factor - 273.15f;
}

float THETAFNC(float p, float t, float p0) { return theta_with_factor(t, theta_factor(p, p0)); }

// A named routine of the program; only tests/thermo/test_adiabats.cpp calls it.
float PCON(float p, float t) {
  const float th = THETAFNC(p, t, 1000.0f);
  const float thk = th < 120.0f ? th + 273.16f : th;
  const float tk = t < 120.0f ? t + 273.16f : t;
  return p * std::pow(thk / tk, 3.5037f);
}

// ---------------------------------------------------------------------------
// Condensation level.

namespace {
// Bolton's condensation temperature (K) of tk and tdk (K).
inline float bolton_tl(float tk, float tdk) {
  return (tdk - 56.0f) * 800.0f / (std::log(tk / tdk) * (tdk - 56.0f) + 800.0f) + 56.0f;
}
}  // namespace

float TLCL(float t, float td) { return bolton_tl(t + 273.15f, td + 273.15f) - 273.16f; }

float TCON(float t, float td) {
  const float tk = t < 180.0f ? t + 273.15f : t;
  const float tdk = td < 180.0f ? td + 273.15f : td;
  return bolton_tl(tk, tdk) - 273.16f;
}

float SA_TLCL(float t, float td) {
  if (t == RMISSD || td == RMISSD) return RMISSD;
  return bolton_tl(t + 273.15f, td + 273.15f);
}

// A named routine of the program; only tests/thermo/test_adiabats.cpp calls it.
float PRLCL(float t, float p, float tl) { return p * std::pow(tl / (t + 273.15f), 3.4999998f); }

// A named routine of the program; only tests/thermo/test_adiabats.cpp calls it.
int LCLTEMP(float t, float td) {
  const float d = t - td;
  const float r = t - d * (1.2185f + 0.001278f * t + d * (-0.00219f + 0.00001173f * d - 0.0000052f * t));
  return static_cast<int>(r);
}

// ---------------------------------------------------------------------------
// Equivalent potential temperature.

namespace {
// Bolton's eq. 43 (K) from kelvin temperature, mixing ratio (g/kg) and
// condensation temperature (K), with the exponent kappa.
inline float bolton_thte(float tk, float p, float w, float tlk, float kappa) {
  return tk * std::pow(1000.0f / p, kappa * (1.0f - 0.00028f * w)) *
         std::exp((3.376f / tlk - 0.00254f) * w * (1.0f + 0.00081f * w));
}
}  // namespace

float THTAE(float p, float t, float td) {
  const float w = AMIXR(td, p);
  const float tl = TLCL(t, td);
  return bolton_thte(t + 273.15f, p, w, tl + 273.15f, 0.2857143f) - 273.15f;
}

float EPT(float t, float td, float p) {
  const float tk = t < 120.0f ? t + 273.16f : t;
  const float tdk = td < 120.0f ? td + 273.16f : td;
  const float w = APXMIXR(p, td);
  return bolton_thte(tk, p, w, bolton_tl(tk, tdk), 0.2854f) - 273.16f;
}

float SA_THTE(float p, float t, float td) {
  if (p == RMISSD || t == RMISSD || td == RMISSD || p <= 0.0f) return RMISSD;
  const float w = SA_MIXR(td, p);
  if (w == RMISSD) return RMISSD;
  return bolton_thte(t + 273.15f, p, w, SA_TLCL(t, td), 0.2857143f);
}

float THOTHE(float p, float thte, float th, float tol) {
  const float tl = std::max(tol, 0.01f);
  const float eps = 0.01f * tl;
  const float d = std::pow(1000.0f / p, 0.2857143f);
  float theta, t;
  if (th > 0.1f) {
    theta = th;
    t = theta / d;
  } else {
    // A blend of the saturated adiabats of theta-e 380 K and 303 K.
    const float p2 = p * p, p3 = p2 * p;
    const float l = 0.1973568f * p - 56.5666f - 0.0001705f * p2 + 5.98E-8f * p3;
    const float m = 0.3380093f * p - 135.01805f - 0.0002889f * p2 + 9.6E-8f * p3;
    t = l + 273.16f - (380.0f - thte) * (l - m) / 77.0f;
    theta = t * d;
  }
  for (int pass = 0; pass < 21; ++pass) {
    const float x1 = std::exp(2.5f * AMIXR(t, p) / t);
    const float e1 = theta * x1;
    const float t2 = (t + thte / (d * x1)) / 2.0f;
    const float th2 = d * t2;
    const float e2 = th2 * std::exp(2.5f * AMIXR(t2, p) / t2);
    if (std::fabs(e2 - e1) < eps) return std::min(thte, theta);
    const float delta = (th2 - theta) * (thte * thte - e1 * e1) / (e2 * e2 - e1 * e1);
    theta += delta;
    if (std::fabs(delta) <= tl || std::fabs(th2 - theta) <= tl) return std::min(thte, theta);
    t = theta / d;
  }
  return 0.0f;
}

float TMLAPS(float thte, float p) {
  float t = 25.0f;
  float e = EPT(t, t, p);
  if (std::fabs(e - thte) < 0.1f) return t;
  float step = e > thte ? -10.0f : 10.0f;
  const bool above = e > thte;
  for (int k = 0; k < 100; ++k) {
    t += step;
    e = EPT(t, t, p);
    if (std::fabs(e - thte) < 0.1f) return t;
    if ((e > thte) != above) {
      t -= step;
      step /= 10.0f;
    }
  }
  return SND_MISSING;
}

// ---------------------------------------------------------------------------
// Saturated adiabats.

namespace {
inline float w_celsius(float tc, float p) { return W(tc, p); }
}  // namespace

float OS(float t, float p) {
  const float tk = t < 120.0f ? t + 273.16f : t;
  const float w = w_celsius(tk - 273.16f, p);
  return std::exp(2.6518986f * w / tk) * tk * std::pow(1000.0f / p, 0.286f) - 273.16f;
}

float TSA(float os, float p) { return moist_table_active() ? tsa_table(os, p) : tsa_halvings(os, p); }

float tsa_halvings(float os, float p) {
  const float a = os < 220.0f ? os + 273.16f : os;
  const float f = std::pow(1000.0f / p, 0.286f);
  float tq = 253.16f, d = 120.0f;
  for (int k = 0; k < 12; ++k) {
    d /= 2.0f;
    const float x = a * std::exp(-2.6518986f * w_celsius(tq - 273.16f, p) / tq) - tq * f;
    if (std::fabs(x) < 1.0E-7f) return tq - 273.16f;
    tq += x >= 0.0f ? d : -d;
  }
  return tq - 273.16f;
}

// A named routine of the program; only tests/thermo/test_adiabats.cpp calls it.
float OS1(float t, float p) { return t * std::pow(1000.0f / p, 0.286f) / std::exp(-2.6518986f * W1(t, p) / t); }

// A named routine of the program; only tests/thermo/test_adiabats.cpp calls it.
float TSA1(float os, float p) {
  const float f = std::pow(1000.0f / p, 0.286f);
  float tq = 253.16f, d = 120.0f;
  for (int k = 0; k < 12; ++k) {
    d /= 2.0f;
    const float x = os * std::exp(-2.6518986f * W1(tq, p) / tq) - tq * f;
    if (std::fabs(x) < 0.01f) return tq;
    tq += x >= 0.0f ? d : -d;
  }
  return tq;
}

float TMR1(float w, float p) {
  const float x = std::log10(w * p / (622.0f + w));
  const float y = std::pow(10.0f, 0.0915f * x) - 1.2035f;
  return std::pow(10.0f, 0.049864646f * x + 2.4082966f) - 7.07475f + 38.9114f * y * y;
}

float TMR(float w, float p) { return TMR1(w, p) - 273.15f; }

// A named routine of the program; only tests/thermo/test_adiabats.cpp calls it.
float TMR2() { return 0.0f; }

// TDA and TSA tell Celsius from kelvin by size (below 140 and below 220 are
// Celsius).  Aloft a potential temperature in Celsius passes those limits
// (146 C at -56 C and 100 hPa), so the hand-overs below use the form each
// routine cannot misread: kelvin for TDA (no potential temperature is below
// 140 K), Celsius for TSA unless it is 220 or more.
namespace {
inline float theta_for_tda(float theta_c) { return theta_c + 273.16f; }
inline float theta_for_tsa(float theta_c) { return theta_c >= 220.0f ? theta_c + 273.16f : theta_c; }
}  // namespace

namespace {

// The two powers of a pressure the wet-bulb iteration starts from,
// std::pow(1000 / p, 0.286) (O, OS) and std::pow(0.001 p, 0.286) (TDA),
// kept per thread for the last pressures asked: the rows of a grid's
// pressure levels come back column after column.  The same values.
struct PressurePowers {
  std::uint32_t key = 0;
  bool used = false;
  float up = 0.0f, down = 0.0f;
};
constexpr int kPowerSlots = 64;
thread_local PressurePowers t_powers[kPowerSlots];

const PressurePowers& pressure_powers(float p) {
  std::uint32_t key = 0;
  std::memcpy(&key, &p, sizeof key);
  PressurePowers& e = t_powers[(key * 2654435761u) >> 26];
  if (!e.used || e.key != key) {
    e.key = key;
    e.used = true;
    e.up = std::pow(1000.0f / p, 0.286f);
    e.down = std::pow(0.001f * p, 0.286f);
  }
  return e;
}

// OS(t, p) with std::pow(1000 / p, 0.286) given.
float os_with(float t, float p, float up) {
  const float tk = t < 120.0f ? t + 273.16f : t;
  const float w = w_celsius(tk - 273.16f, p);
  return std::exp(2.6518986f * w / tk) * tk * up - 273.16f;
}

// TW of t and td in Celsius with its pressure's powers given: O, TDA and
// OS as written, in the same order; the dry adiabat's temperature of the
// step that ends the iteration is not worked out a second time.
float tw_with(float t, float td, float p, const PressurePowers& pw) {
  float tdc = td;
  const float aw = W(tdc, p);
  const float tk = t < 120.0f ? t + 273.16f : t;
  float ao = theta_for_tda(tk * pw.up - 273.16f);
  float pi = p;
  float ti = 0.0f;
  bool have_ti = false;
  for (int k = 0; k < 10; ++k) {
    const float tda = pi == p && ao >= 140.0f ? ao * pw.down - 273.16f : TDA(ao, pi);
    const float x = 0.02f * (TMR(aw, pi) - tda);
    if (std::fabs(x) < 0.01f) {
      // TDA(ao, pi) again gives the same value once ao stands (140 K and more).
      ti = tda;
      have_ti = ao >= 140.0f;
      break;
    }
    pi *= std::pow(2.0f, x);
  }
  if (!have_ti) ti = TDA(ao, pi);
  return TSA(theta_for_tsa(OS(ti, pi)), p);
}

}  // namespace

float TW(float& t, float& td, float p) {
  if (t > 200.0f) t -= 273.16f;
  if (td > 200.0f) td -= 273.16f;
  return tw_with(t, td, p, pressure_powers(p));
}

float OW(float t, float td, float p) {
  if (t > 200.0f) t -= 273.16f;
  if (td > 200.0f) td -= 273.16f;
  const PressurePowers& pw = pressure_powers(p);
  const float up = pw.up;
  return TSA(theta_for_tsa(os_with(tw_with(t, td, p, pw), p, up)), 1000.0f);
}

float CT(float w, float pc, float ps) {
  float o = theta_for_tda(O(TMR(w, pc), pc));
  return TDA(o, ps);
}

float wetlift_adiabat(float p, float t) { return theta_for_tsa(OS(t + 273.16f, p)); }
float WETLIFT(float p, float t, float p2) { return TSA(wetlift_adiabat(p, t), p2); }

// ---------------------------------------------------------------------------
// Wobus family.

float WOBUS(float t) {
  const float x = t - 20.0f;
  if (x <= 0.0f) {
    const float pol =
        1.0f + x * (-0.008841661f + x * (0.00014714143f + x * (-9.671988E-7f + x * (-3.260722E-8f - 3.8598072E-10f * x))));
    const float p2 = pol * pol;
    return 15.13f / (p2 * p2);
  }
  const float pol =
      1.0f +
      x * (0.0036182988f +
           x * (-0.000013603273f +
                x * (4.961892E-7f + x * (-6.1059366E-9f + x * (3.940155E-11f + x * (-1.258813E-13f + 1.668828E-16f * x))))));
  const float p2 = pol * pol;
  return 29.93f / (p2 * p2) + 0.96f * x - 14.8f;
}

float WOBF(float& t) {
  if (t > 120.0f) t -= 273.15f;
  return WOBUS(t);
}

// A named routine of the program; only tests/thermo/test_adiabats.cpp calls it.
float SATLFT(float p, float thw) {
  if (p == 1000.0f) return thw;
  float th = thw;
  const float pi = std::pow(p / 1000.0f, 0.28541f);
  float t1 = pi * (thw + 273.15f) - 273.15f;
  float a = t1;
  float e1 = WOBF(a) - WOBF(th);
  float rate = 1.0f;
  for (int k = 0; k < 100; ++k) {
    float t2 = t1 - e1 * rate;
    float e2 = (t2 + 273.15f) / pi - 273.15f;
    float b = t2, c = e2;
    e2 += WOBF(b) - WOBF(c) - thw;
    const float eor = e2 * rate;
    if (std::fabs(eor) <= 0.1f) return t2 - eor;
    rate = (t2 - t1) / (e2 - e1);
    t1 = t2;
    e1 = e2;
  }
  return SND_MISSING;
}

float thw_kelvin(float tk, float p, float tdk) {
  const float tc = tk - 273.16f;
  const float theta = THTA(tc, p) - 273.16f;
  const float d = tk - tdk;
  // Condensation temperature (Celsius) by the polynomial in the Celsius
  // temperature, as LCLTEMP forms it.
  const float tl = tc - d * (1.2185f + 0.001278f * tc + d * (-0.00219f + 0.00001173f * d - 0.0000052f * tc));
  return WOBUS(tl) + theta - WOBUS(theta);
}

// Only the tests call it: the program's grids pass kelvin always and call
// thw_kelvin; the Celsius-or-kelvin form is kept as the thermodynamic
// library states it and its tests hold both forms to the same values.
float THW(float t, float p, float td) {
  return thw_kelvin(t < 200.0f ? t + 273.16f : t, p, td < 200.0f ? td + 273.16f : td);
}

// ---------------------------------------------------------------------------
// Saturated-parcel temperature by Newton steps.

namespace {
inline float first_guess(float thte, float p) {
  return (thte - 0.5f * std::pow(std::max(thte - 270.0f, 0.0f), 1.05f)) * std::pow(p / 1000.0f, 0.2f);
}
}  // namespace

float TMST(float thte, float p, float tguess) {
  const float tg = tguess == 0.0f ? first_guess(thte, p) : tguess;
  float t = tg - 273.15f;
  for (int k = 0; k < 100; ++k) {
    const float a = OS(t, p) + 273.15f;
    const float b = OS(t + 1.0f, p) + 273.15f;
    const float cor = (thte - a) / (b - a);
    t += cor;
    if (std::fabs(cor) < 0.01f) return t + 273.15f;
  }
  return SND_MISSING;
}

// A named routine of the program; only tests/thermo/test_adiabats.cpp calls it.
float THWC(float p, float t) { return TMST(OS(t, p) + 273.15f, 1000.0f, 0.0f); }

float SA_TMST(float thte, float p, float tguess) {
  if (thte == RMISSD || p == RMISSD || tguess == RMISSD || thte <= 0.0f || p <= 0.0f || tguess < 0.0f)
    return 0.0f;
  const float tg = tguess == 0.0f ? first_guess(thte, p) : tguess;
  float t = tg - 273.15f;
  for (int k = 0; k < 100; ++k) {
    const float a = SA_THTE(p, t, t);
    const float b = SA_THTE(p, t + 1.0f, t + 1.0f);
    if (a == RMISSD || b == RMISSD) return RMISSD;
    const float cor = (thte - a) / (b - a);
    t += cor;
    if (std::fabs(cor) < 0.01f) return t + 273.15f;
  }
  return RMISSD;
}

// ---------------------------------------------------------------------------
// Other.

float PMALRRHS(float p, float t) {
  const float l = (2.501f - 0.00237f * (t - 273.15f)) * 1.0E6f;
  const float es = 100.0f * VP(t, 1);  // Pa, as p
  const float num = l * 0.01801528f * es / (0.0289645f * p * p) + 287.0586f * t / p;
  const float den = 1005.7f + l * l * 0.01801528f * es / (0.0289645f * 461.525f * p * t * t);
  return num / den;
}

float PRESCCL(float px, const float* p, const float* t, const float* td, float& w, int n) {
  w = 0.0f;
  if (n < 2) return 0.0f;
  auto wmix = [](float tdv, float pv) { return W(tdv, pv); };
  if (px == p[0]) {
    w = wmix(td[0], p[0]);
    if (std::fabs(t[0] - td[0]) < 0.05f) return px;
  } else {
    if (!(px < p[0]) || px < p[n - 1]) return 0.0f;
    float sum = 0.0f;
    int k = 0;
    while (k + 1 < n && p[k + 1] > px) {
      sum += (wmix(td[k], p[k]) + wmix(td[k + 1], p[k + 1])) * std::log(p[k] / p[k + 1]);
      ++k;
    }
    if (p[k] > px && k + 1 < n) {
      const float tdx =
          td[k] + std::log(p[k] / px) * (td[k + 1] - td[k]) / std::log(p[k] / p[k + 1]);
      sum += (wmix(td[k], p[k]) + wmix(tdx, px)) * std::log(p[k] / px);
    }
    w = sum / (2.0f * std::log(p[0] / px));
  }
  for (int i = n - 1; i >= 0; --i) {
    if (p[i] < 300.0f) continue;
    if (TMR(w, p[i]) <= t[i]) {
      if (i == n - 1) return 0.0f;  // no level above to bracket the crossing
      float s = 0.5f * (p[i] + p[i + 1]);
      float h = (p[i] - p[i + 1]) / 2.0f;
      const float lr = std::log(p[i] / p[i + 1]);
      for (int k = 0; k < 10; ++k) {
        h /= 2.0f;
        const float te = t[i] + std::log(p[i] / s) * (t[i + 1] - t[i]) / lr;
        s = TMR(w, s) < te ? s - std::fabs(h) : s + std::fabs(h);
      }
      return s;
    }
  }
  return 0.0f;
}

float EMPL(const float* p, const float* z, const float* t, int n, float ths, float p0, float t0, float z0,
           float e0) {
  thread_local float wp[kIntposMax], wz[kIntposMax], wt[kIntposMax], the[kIntposMax], thp[kIntposMax];
  if (n < 1 || ths == RMISSD || p0 == RMISSD || t0 == RMISSD || z0 == RMISSD || e0 == RMISSD) return RMISSD;
  // The sounding above the start; a level at the start pressure itself would
  // make a layer of no depth, which ends the ascent at once when e0 is 0.
  int first = 0;
  while (first < n && p[first] >= p0) ++first;
  if (first == n) first = 0;
  if (n - first + 1 > kIntposMax) return RMISSD;
  int m = 0;
  wp[m] = p0;
  wz[m] = z0;
  wt[m] = t0;
  ++m;
  for (int i = first; i < n; ++i, ++m) {
    if (p[i] == RMISSD || z[i] == RMISSD || t[i] == RMISSD) return RMISSD;
    wp[m] = p[i];
    wz[m] = z[i];
    wt[m] = t[i];
  }
  const float dz = (z[n - 1] - z0) / 25.0f;
  if (!(dz > 0.0f)) return RMISSD;
  int iret = 0;
  INTPOS(dz, wz, wp, wt, m, iret);
  if (iret == 99 || m < 2) return RMISSD;
  // The potential temperatures of each level as the ascent reaches it
  // (it may end low down), environment and parcel sharing the power of O.
  const MoistAdiabat adiabat(ths);
  auto thetas = [&](int k) {
    const float f = std::pow(1000.0f / wp[k], 0.286f);
    auto o = [f](float tt) { return (tt < 120.0f ? tt + 273.16f : tt) * f - 273.16f; };
    the[k] = o(wt[k]);
    thp[k] = o(adiabat.tsa(wp[k]));
  };
  thetas(0);
  float sum = 0.0f;
  for (int k = 1; k < m; ++k) {
    thetas(k);
    const float tb = 0.5f * (the[k - 1] + the[k]);
    sum += (0.5f * (thp[k - 1] + thp[k]) - tb) / (tb + 273.15f) * (wz[k] - wz[k - 1]) * 9.81f;
    if (e0 + sum <= 0.0f) return wz[k - 1];
  }
  return RMISSD;
}

}  // namespace zv
