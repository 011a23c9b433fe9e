#include "thermo/sharp_misc.h"

#include <cmath>
#include <cstdio>

#include "common/missing.h"
#include "common/sharp95.h"
#include "thermo/qdxfunctions.h"
#include "thermo/sharp_access.h"
#include "thermo/sharp_functions.h"
#include "thermo/sharp_trace.h"
#include "thermo/soundingparms.h"

namespace zv {

namespace {
constexpr float kMiss = SND_MISSING;
}  // namespace

// A named routine of the program; only tests/thermo/test_sharp_misc.cpp calls it.
float CTOF(float c) { return QC(c) ? c * 1.8f + 32.0f : kMiss; }
// A named routine of the program; only tests/thermo/test_sharp_misc.cpp calls it.
float FTOC(float f) { return QC(f) ? (f - 32.0f) * 0.5555556f : kMiss; }
// A named routine of the program; only tests/thermo/test_sharp_misc.cpp calls it.
float FTOM(float ft) { return QC(ft) ? ft * 0.3048f : kMiss; }
// A named routine of the program; only tests/thermo/test_sharp_misc.cpp calls it.
float MTOF(float m) { return QC(m) ? m / 0.3048f : kMiss; }

// A named routine of the program; only tests/thermo/test_sharp_misc.cpp calls it.
float DELTA_T() {
  nc_trace("NC-delta_t start");
  const float t7 = I_TEMP(700.0f, COORD_PRES), t5 = I_TEMP(500.0f, COORD_PRES);
  const float d = QC(t7) && QC(t5) ? t7 - t5 : kMiss;
  nc_trace("NC-delta_t end");
  return d;
}

float EHI(float cape, float helicity) { return QC(cape) && QC(helicity) ? cape * helicity / 160000.0f : kMiss; }

// A named routine of the program; only tests/thermo/test_sharp_misc.cpp calls it.
float K_INDEX() {
  nc_trace("NC-k_index start");
  const float t8 = I_TEMP(850.0f, COORD_PRES), d8 = I_DWPT(850.0f, COORD_PRES);
  const float t7 = I_TEMP(700.0f, COORD_PRES), d7 = I_DWPT(700.0f, COORD_PRES);
  const float t5 = I_TEMP(500.0f, COORD_PRES);
  float k = kMiss;
  if (QC(t8) && QC(d8) && QC(t7) && QC(d7) && QC(t5)) k = (t8 - t5) + d8 - (t7 - d7);
  nc_trace("NC-k_index end");
  return k;
}

float T_TOTALS(float& ct, float& vt) {
  nc_trace("NC-t_totals start");
  ct = vt = kMiss;
  float tt = kMiss;
  const float t8 = I_TEMP(850.0f, COORD_PRES), d8 = I_DWPT(850.0f, COORD_PRES);
  const float t5 = I_TEMP(500.0f, COORD_PRES);
  if (QC(t8) && QC(d8) && QC(t5)) {
    ct = d8 - t5;
    vt = t8 - t5;
    tt = ct + vt;
  }
  nc_trace("NC-t_totals end");
  return tt;
}

// A named routine of the program; only tests/thermo/test_sharp_misc.cpp calls it.
float VERT_TOT() {
  nc_trace("NC-vert_tot start");
  const float v8 = I_VTMP(850.0f, COORD_PRES), v5 = I_VTMP(500.0f, COORD_PRES);
  const float vt = QC(v8) && QC(v5) ? v8 - v5 : kMiss;
  nc_trace("NC-vert_tot end");
  return vt;
}

// A named routine of the program; only tests/thermo/test_sharp_misc.cpp calls it.
float SWEAT_INDEX() {
  nc_trace("NC-sweat_index start");
  float ct = 0, vt = 0;
  const float tt = T_TOTALS(ct, vt);
  const float d8 = I_DWPT(850.0f, COORD_PRES);
  const float dir8 = I_WDIR(850.0f, COORD_PRES), spd8 = I_WSPD(850.0f, COORD_PRES);
  const float dir5 = I_WDIR(500.0f, COORD_PRES), spd5 = I_WSPD(500.0f, COORD_PRES);
  float s = kMiss;
  if (QC(tt) && QC(d8) && QC(dir8) && QC(spd8) && QC(dir5) && QC(spd5))
    s = sweat_formula(d8, tt, dir8, spd8, dir5, spd5);
  nc_trace("NC-sweat_index end");
  return s;
}

// A named routine of the program; only tests/thermo/test_sharp_misc.cpp calls it.
float LAPSE_RATE(float lower, float upper) {
  nc_trace("NC-lapse_rate start");
  const float tl = I_VTMP(lower, COORD_PRES), tu = I_VTMP(upper, COORD_PRES);
  const float zl = I_HGHT(lower, COORD_PRES), zu = I_HGHT(upper, COORD_PRES);
  float lr = kMiss;
  if (QC(tl) && QC(tu) && QC(zl) && QC(zu) && zu != zl) lr = (tl - tu) / ((zu - zl) / 1000.0f);
  nc_trace("NC-lapse_rate end");
  return lr;
}

// A named routine of the program; only tests/thermo/test_sharp_misc.cpp calls it.
float FLCLTEMP(float t, float td) {
  if (!QC(t) || !QC(td)) return kMiss;
  const float d = t - td;
  return t - d * (1.2185f + 0.001278f * t + d * (-0.00219f + 1.173e-5f * d - 5.2e-6f * t));
}

float LIFTED(float p, float t, float td, float p2) {
  float pl = 0, tl = 0;
  FDRYLIFT(p, t, td, pl, tl);
  if (!QC(pl) || !QC(tl) || !QC(p2)) return kMiss;
  return WETLIFT(pl, tl, p2);
}

// A named routine of the program; only tests/thermo/test_sharp_misc.cpp calls it.
float THETAW(float p, float t, float td) { return LIFTED(p, t, td, 1000.0f); }

// A named routine of the program; only tests/thermo/test_sharp_misc.cpp calls it.
float THALVL(float theta, float t) {
  if (!QC(theta) || !QC(t)) return kMiss;
  return 1000.0f / std::pow((theta + 273.15f) / (t + 273.15f), 3.5f);
}

float RELH(float p) {
  const float t = I_TEMP(p, COORD_PRES), td = I_DWPT(p, COORD_PRES);
  if (!QC(t) || !QC(td)) return kMiss;
  const float ws = MIXRATIO(p, t);
  return ws > 0.0f ? 100.0f * MIXRATIO(p, td) / ws : kMiss;
}

// A named routine of the program; only tests/thermo/test_sharp_misc.cpp calls it.
float TOP_PRES() {
  const auto& s = SHARP95_STRUCT;
  for (int r = s.sounding_level_count - 1; r >= 0; --r)
    if (QC(s.sounding_table[r][1])) return s.sounding_table[r][1];
  return kMiss;
}

// A named routine of the program; only tests/thermo/test_sharp_misc.cpp calls it.
float POWR(float a, float b) { return std::pow(a, b); }

// A named routine of the program; only tests/thermo/test_sharp_misc.cpp calls it.
float GETDCAPE_ENTRAIN() { return SHARP95_STRUCT.dcape_entrain; }
// A named routine of the program; only tests/thermo/test_sharp_misc.cpp calls it.
void SETDCAPE_ENTRAIN(float value) { SHARP95_STRUCT.dcape_entrain = value; }

// A named routine of the program; only tests/thermo/test_sharp_misc.cpp calls it.
std::string QC2(float value, int decimals) {
  if (!QC(value)) return "M";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals < 0 ? 0 : decimals, static_cast<double>(value));
  return buf;
}

// A named routine of the program; only tests/thermo/test_sharp_misc.cpp calls it.
std::string ITOA(int value) { return std::to_string(value); }

}  // namespace zv
