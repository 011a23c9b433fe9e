// The sounding-analysis module's thermodynamic functions, built on the
// general library (thermo/qdxfunctions.h) where the formulas agree.
#include "thermo/sharp_functions.h"

#include <cmath>

#include "common/missing.h"
#include "thermo/qdxfunctions.h"
#include "thermo/sharp_access.h"
#include "thermo/sharp_table.h"
#include "thermo/soundingroutines.h"

namespace zv {

float VAPPRES(float t) {
  if (!QC(t)) return SND_MISSING;
  return ESW(t);  // 6.1078 / pol(t)^8 over water
}

float MIXRATIO(float p, float t) {
  if (!QC(p) || !QC(t)) return SND_MISSING;
  return ENHMIXR(p, t, VAPPRES(t));
}

namespace {
// The virtual temperature of t for the mixing ratio w (kg/kg).
float virtual_of(float t, float w) { return (t + 273.15f) * (1.0f + w / 0.62197f) / (1.0f + w) - 273.15f; }
}  // namespace

float VIRTEMP(float p, float t, float td) {
  // This test comes first, so without a dew point t is returned as given, whether or not p is
  // valid.
  if (!QC(td)) return t;
  if (!QC(p) || !QC(t)) return SND_MISSING;
  return virtual_of(t, 0.001f * MIXRATIO(p, td));
}

void virtemp_pair(float p, float t1, float t2, float td, float& v1, float& v2) {
  if (!QC(td)) {
    v1 = t1;
    v2 = t2;
    return;
  }
  // MIXRATIO answers in g/kg and virtual_of takes kg/kg, hence 0.001. The 0.0 is used only when p
  // or both temperatures are missing, and then neither line below reads w.
  const float w = QC(p) && (QC(t1) || QC(t2)) ? 0.001f * MIXRATIO(p, td) : 0.0f;
  v1 = QC(p) && QC(t1) ? virtual_of(t1, w) : SND_MISSING;
  v2 = QC(p) && QC(t2) ? virtual_of(t2, w) : SND_MISSING;
}

float FTHETA(float p, float t, float p0) {
  if (!QC(p) || !QC(t) || !QC(p0)) return SND_MISSING;
  return THETAFNC(p, t, p0);
}

void FDRYLIFT(float p, float t, float td, float& p_lcl, float& t_lcl) {
  p_lcl = t_lcl = SND_MISSING;
  if (!QC(p) || !QC(t) || !QC(td)) return;
  DRYLCL(p, t, td, p_lcl, t_lcl);
}

float TEMP_AT_MIXRAT(float w, float p) {
  if (!QC(w) || !QC(p)) return SND_MISSING;
  return TMR(w, p);
}

float WETBULB(float p, float t, float td) {
  float pl = 0, tl = 0;
  FDRYLIFT(p, t, td, pl, tl);
  if (!QC(pl) || !QC(tl)) return SND_MISSING;
  return WETLIFT(pl, tl, p);
}

float FTHETAE(float p, float t, float td) {
  float pl = 0, tl = 0;
  FDRYLIFT(p, t, td, pl, tl);
  if (!QC(pl) || !QC(tl)) return SND_MISSING;
  // By 100 hPa nearly all the vapour has condensed out, so the dry potential temperature taken
  // there stands for theta-e.
  return FTHETA(100.0f, WETLIFT(pl, tl, 100.0f), 1000.0f);
}

// The first row with a valid temperature bounds the search from below: a
// temperature warmer than it has no level in the sounding.
float TEMP_LVL(float t, float& p) {
  p = SND_MISSING;
  const int n = snd_count();
  if (n == 0 || !QC(t)) return p;
  constexpr int T = 2, P = 0;
  int first = -1;
  for (int i = 0; i < n; ++i) {
    const float ti = snd_value(i, T);
    if (!QC(ti)) continue;
    if (first < 0) first = i;
    // Warmer rows are passed over; the first valid row at or below t ends the search, so higher
    // crossings are not reported.
    if (ti > t) continue;
    const float pi = snd_value(i, P);
    // With no warmer valid row beneath it, the first valid row cannot bracket t: the answer stays
    // missing even when ti equals t.
    if (!QC(pi) || i == first) return p;
    if (ti == t) {
      p = pi;
      return p;
    }
    const float pb = snd_value(i - 1, P);
    // The scan skips rows without a temperature, so row i - 1 may lack one; I_TEMP is asked at its
    // pressure instead.
    const float tb = I_TEMP(pb, COORD_PRES);
    if (!QC(pb) || !QC(tb) || tb == ti) return p;
    // With 10 C at 850 hPa and 0 C at 700 hPa, t = 5 is halfway in log pressure: 850 * sqrt(700 /
    // 850), about 771 hPa.
    p = pb * std::exp(std::log(pi / pb) * (t - tb) / (ti - tb));
    return p;
  }
  return p;
}

float SPEED(float u, float v) {
  if (!QC(u) || !QC(v)) return SND_MISSING;
  return std::sqrt(u * u + v * v);
}

float KT_TO_MPS(float x) { return QC(x) ? x * 0.51479f : SND_MISSING; }

}  // namespace zv
