// Precipitation type of one sounding.
#include "thermo/preciptype.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/runlog.h"
#include "thermo/qdxfunctions.h"

namespace zv {

namespace {

constexpr float kIce = 269.0f;     // ice nucleation (K)
constexpr float kMelt = 273.15f;   // melting (K)
constexpr float kDepth = 15000.0f; // near-surface layer (Pa)

// Area (K m) of the part of the layer from (za, twa) to (zb, twb) warmer
// than ref: the whole trapezoid when both ends are at or above ref, nothing
// when both are at or below it, else the warm triangle up to the crossing.
double warm_part(double za, double twa, double zb, double twb, double ref) {
  if (twa >= ref && twb >= ref) return ((twa + twb) * 0.5 - ref) * (zb - za);
  if (twa <= ref && twb <= ref) return 0.0;
  const double zc = za + (zb - za) * (ref - twa) / (twb - twa);
  return twa > ref ? (twa - ref) * 0.5 * (zc - za) : (twb - ref) * 0.5 * (zb - zc);
}

// The same for the part colder than ref (negative or zero).
double cold_part(double za, double twa, double zb, double twb, double ref) {
  if (twa <= ref && twb <= ref) return ((twa + twb) * 0.5 - ref) * (zb - za);
  if (twa >= ref && twb >= ref) return 0.0;
  const double zc = za + (zb - za) * (ref - twa) / (twb - twa);
  return twa < ref ? (twa - ref) * 0.5 * (zc - za) : (twb - ref) * 0.5 * (zb - zc);
}

float wet_bulb_k(float t, float td, float p) {
  float tc = t;
  float tdc = td;
  return TW(tc, tdc, p) + 273.15f;
}

}  // namespace

void precip_type_of_wet_bulb(int n, const float* p, const float* z, const float* t, const float* td,
                             const float* tw, int& type, PrecipAreas* areas) {
  PrecipAreas a;
  if (n < 2) {
    a.ts = n == 1 ? t[0] + 273.15f : kMelt;
    a.tsat = 9999.0f;
    type = a.ts < 273.0f ? kPrecipFreezingRain : kPrecipRain;
    if (areas) *areas = a;
    return;
  }
  auto PP = [&](int i) { return 100.0 * p[i - 1]; };  // Pa
  auto TWK = [&](int i) { return static_cast<double>(tw[i - 1]); };
  auto Z = [&](int i) { return static_cast<double>(z[i - 1]); };

  // Source layer: the coldest layer of mean depression 2 K or less, else the
  // layer of least depression.
  float tsat = 9999.0f;
  float x = 9999.0f;
  int k = 1;
  for (int i = 1; i <= n - 1; ++i) {
    const float tm = (t[i - 1] + t[i]) * 0.5f + 273.15f;
    const float d = (t[i - 1] + t[i]) * 0.5f - (td[i - 1] + td[i]) * 0.5f;
    if (d <= 2.0f) {
      x = 2.0f;
      if (tm <= tsat) {
        tsat = tm;
        k = i;
      }
    } else if (d <= x) {
      tsat = tm;
      k = i;
      x = d;
    }
  }

  // Warm energy above 269 K from the ground to the top of the source layer.
  double a269 = 0.0;
  for (int m = 1; m <= k && m + 1 <= n; ++m) a269 += warm_part(Z(m), TWK(m), Z(m + 1), TWK(m + 1), kIce);

  // Top of the near-surface layer, 150 hPa above the ground; a sounding that
  // ends below it takes its top values from its highest level.
  const double ptop = PP(1) - kDepth;
  double ztop = Z(n);
  double twtop = TWK(n);
  for (int l = 2; l <= n; ++l) {
    if (PP(1) - PP(l) > kDepth) {
      const double f = std::log(ptop / PP(l - 1)) / std::log(PP(l) / PP(l - 1));
      ztop = Z(l - 1) + f * (Z(l) - Z(l - 1));
      const float tt = static_cast<float>(t[l - 2] + f * (t[l - 1] - t[l - 2]));
      const float tdt = static_cast<float>(td[l - 2] + f * (td[l - 1] - td[l - 2]));
      twtop = wet_bulb_k(tt, tdt, static_cast<float>(ptop / 100.0));
      break;
    }
  }

  // A1: net area against melting in the near-surface layer.
  double a1 = 0.0;
  int m = 1;
  while (m + 1 <= n && PP(m + 1) >= ptop) {
    a1 += warm_part(Z(m), TWK(m), Z(m + 1), TWK(m + 1), kMelt) + cold_part(Z(m), TWK(m), Z(m + 1), TWK(m + 1), kMelt);
    ++m;
  }
  a1 += warm_part(Z(m), TWK(m), ztop, twtop, kMelt) + cold_part(Z(m), TWK(m), ztop, twtop, kMelt);

  // A2: the whole warm layer at the ground.
  double a2 = 0.0;
  if (TWK(1) >= kMelt) {
    for (int j = 1; j + 1 <= n; ++j) {
      a2 += warm_part(Z(j), TWK(j), Z(j + 1), TWK(j + 1), kMelt);
      if (TWK(j + 1) < kMelt) break;
    }
  }

  // A3: the cold layer at the ground, within the near-surface layer.
  double a3 = 0.0;
  if (TWK(1) <= kMelt) {
    int j = 1;
    bool ended = false;
    while (j + 1 <= n && TWK(j) <= kMelt && PP(j + 1) >= ptop) {
      a3 += cold_part(Z(j), TWK(j), Z(j + 1), TWK(j + 1), kMelt);
      if (TWK(j + 1) > kMelt) {
        ended = true;
        break;
      }
      ++j;
    }
    if (!ended && TWK(j) <= kMelt) a3 += cold_part(Z(j), TWK(j), ztop, twtop, kMelt);
  }

  a.a269 = static_cast<float>(a269);
  a.a1 = static_cast<float>(a1);
  a.a2 = static_cast<float>(a2);
  a.a3 = static_cast<float>(a3);
  a.tsat = tsat;
  a.ts = (t[0] + t[1]) * 0.5f + 273.15f;
  a.k = k;
  if (areas) *areas = a;

  const int warm_code = a.ts < 273.0f ? kPrecipFreezingRain : kPrecipRain;
  if (tsat > kIce) {
    type = warm_code;
  } else if (a269 < 3000.0) {
    type = kPrecipSnow;
  } else if (a1 < -3000.0 && a2 < 50.0) {
    type = kPrecipSleet;
  } else if (a3 < -3000.0) {
    type = kPrecipSleet;
  } else {
    type = warm_code;
  }
}

void PRECIPTYPE(int n, const float* p, const float* z, const float* t, const float* td, int& type,
                PrecipAreas* areas) {
  if (g_trace) logline("PRECIPTYPE start ");
  // Wet bulb in kelvin, sized to the sounding.
  std::vector<float> twk(static_cast<size_t>(std::max(n, 0)));
  for (int i = 0; i < n; ++i) twk[static_cast<size_t>(i)] = wet_bulb_k(t[i], td[i], p[i]);
  precip_type_of_wet_bulb(n, p, z, t, td, twk.data(), type, areas);
  if (g_trace) logline("PRECIPTYPE end");
}

const char* precip_type_name(int type) {
  switch (type) {
    case kPrecipSnow: return "SNOW";
    case kPrecipSleet: return "SLEET";
    case kPrecipFreezingRain: return "FRZNG RAIN";
    case kPrecipRain: return "RAIN";
    default: return "";
  }
}

}  // namespace zv
