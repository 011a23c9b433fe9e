#include "thermo/soundingparms.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/cmdstate.h"
#include "common/missing.h"
#include "common/projection.h"
#include "common/runlog.h"
#include "common/sharp95.h"
#include "thermo/qdxfunctions.h"
#include "thermo/sharp_access.h"
#include "thermo/sharp_composites.h"
#include "thermo/sharp_parcel.h"
#include "thermo/sharp_table.h"
#include "thermo/sharp_winds.h"
#include "thermo/soundingroutines.h"
#include "thermo/storm_motion.h"

namespace zv {

namespace {

constexpr float kMiss = SND_MISSING;
constexpr float kMissSpeed = -19423.06f;
constexpr float kKnotToMs = 0.5144f;

void trace(const char* text) {
  if (g_trace) logline(text);
}

template <typename... A>
void trace_values(const char* text, A... values) {
  if (!g_trace) return;
  std::string line = text;
  char buf[32];
  ((std::snprintf(buf, sizeof buf, " %g", static_cast<double>(values)), line += buf), ...);
  logline(line);
}

bool valid(float x) { return x != kMiss && std::abs(x) < 1.0e30f; }

// u and v of the table interpolated linearly in height at zz; false outside.
bool wind_at_height(const WindTable& w, float zz, float& u, float& v) {
  if (w.n < 1 || zz < w.z[0] || zz > w.z[static_cast<std::size_t>(w.n - 1)]) return false;
  for (int i = 0; i < w.n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (w.z[k] == zz) {
      u = w.u[k];
      v = w.v[k];
      return true;
    }
    if (i > 0 && w.z[k - 1] < zz && zz < w.z[k]) {
      const float f = (zz - w.z[k - 1]) / (w.z[k] - w.z[k - 1]);
      u = w.u[k - 1] + f * (w.u[k] - w.u[k - 1]);
      v = w.v[k - 1] + f * (w.v[k] - w.v[k - 1]);
      return true;
    }
  }
  return false;
}

// u and v of the table interpolated linearly in ln p at px; false when no
// pair of table levels brackets it.
bool wind_at_pressure(const WindTable& w, float px, float& u, float& v) {
  for (int i = 0; i < w.n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (w.p[k] == px) {
      u = w.u[k];
      v = w.v[k];
      return true;
    }
    if (i > 0 && w.p[k - 1] > px && px > w.p[k]) {
      const float f = std::log(w.p[k - 1] / px) / std::log(w.p[k - 1] / w.p[k]);
      u = w.u[k - 1] + f * (w.u[k] - w.u[k - 1]);
      v = w.v[k - 1] + f * (w.v[k] - w.v[k - 1]);
      return true;
    }
  }
  return false;
}

// The table's winds as a profile above the surface zs.
auto table_profile(const WindTable& w, float zs) {
  return [&w, zs](int i, float& h, float& u, float& v) {
    const auto k = static_cast<std::size_t>(i);
    h = w.z[k] - zs;
    u = w.u[k];
    v = w.v[k];
    return true;
  };
}

// Storm-relative helicity (m2/s2) from the surface zs to depth metres above
// it for a storm moving with (cu, cv) m/s: the sum over the table levels
// inside the layer, closed by the wind interpolated linearly in height at
// the top, which is the integral of the profile between the levels.  The
// lowest wind of the table stands for the wind below it; levels under the
// surface stay out.  -9999 when the table does not reach the top.
float layer_helicity(const WindTable& w, float zs, float depth, float cu, float cv) {
  double srh = 0;
  if (!layer_helicity_agl(w.n, table_profile(w, zs), 0.0f, depth, cu, cv, srh)) return kMiss;
  return static_cast<float>(srh);
}

// The supercell motions of the table (m/s).
bool table_storm_motion(const WindTable& w, float zs, StormMotion& m) {
  return bunkers_motion(w.n, table_profile(w, zs), 7.5f, m);
}

// Pressure-weighted (mass-weighted) trapezoid mean of the winds from the
// lowest level up to the height top (m above sea level), the wind and the
// pressure (ln p linear in height) interpolated at the top; false when the
// levels do not reach it.  The lowest wind stands for the layer below it.
bool pressure_mean_to(const float* p, const float* z, const float* u, const float* v, int n, float top, double& um,
                      double& vm) {
  if (n < 2 || top > z[n - 1]) return false;
  if (top <= z[0]) {
    um = u[0];
    vm = v[0];
    return true;
  }
  double su = 0, sv = 0, sp = 0;
  for (int k = 1; k < n; ++k) {
    float pk = p[k], uk = u[k], vk = v[k];
    const bool last = z[k] >= top;
    if (last && z[k] > top) {
      const float f = (top - z[k - 1]) / (z[k] - z[k - 1]);
      pk = std::exp(std::log(p[k - 1]) + f * (std::log(p[k]) - std::log(p[k - 1])));
      uk = u[k - 1] + f * (u[k] - u[k - 1]);
      vk = v[k - 1] + f * (v[k] - v[k - 1]);
    }
    const double dp = static_cast<double>(p[k - 1]) - pk;
    su += dp * 0.5 * (u[k - 1] + uk);
    sv += dp * 0.5 * (v[k - 1] + vk);
    sp += dp;
    if (last) break;
  }
  if (!(sp > 0.0)) return false;
  um = su / sp;
  vm = sv / sp;
  return true;
}

// Bulk Richardson number: CAPE over the shear term, 200.1 above 200 (and
// for no shear), 0 without positive CAPE.
float bulk_richardson(float cape, float term) {
  if (!(cape > 0.0f)) return 0.0f;
  if (!(term > 0.0f)) return 200.1f;
  const float brn = cape / term;
  return brn > 200.0f ? 200.1f : brn;
}

// CAPE and LCL height above the surface of a parcel of the module's kind,
// lifted from the sounding table; the caller's parcel definition and lift
// stay as they were.  Both -9999 when the table is empty or the parcel
// cannot be lifted.
struct ModuleParcel {
  float cape = kMiss, lcl_agl = kMiss;
};
ModuleParcel module_parcel(std::int16_t kind, float request) {
  ModuleParcel out;
  if (snd_count() < 2) return out;
  auto& s = SHARP95_STRUCT;
  const std::int16_t kept_kind = s.lplvals.flag;
  const float kept_request = s.lplvals.request;
  float start[3] = {s.parcel_start[0], s.parcel_start[1], s.parcel_start[2]};
  DEFINE_PARCEL(kind, request);
  if (s.lplvals.flag != -9999) {
    ParcelResults pr;
    // Its CAPE and condensation level are read.
    const float cape = module_results_unread()
                           ? PARCEL_PARTS(s.lplvals.pres, s.lplvals.temp, s.lplvals.dwpt, pr, LiftParts::Energies)
                           : PARCEL(-1.0f, -1.0f, s.lplvals.pres, s.lplvals.temp, s.lplvals.dwpt, pr);
    if (QC(cape)) {
      out.cape = cape;
      const float h = QC(pr.lcl_pres) ? I_HGHT(pr.lcl_pres, COORD_PRES) : kMiss;
      if (QC(h)) out.lcl_agl = AGL(h);
    }
  }
  restore_parcel(kept_kind, kept_request, s.restore_depths);
  for (int i = 0; i < 3; ++i) s.parcel_start[i] = start[i];
  return out;
}

// Vorticity generation parameter: the root of CAPE times the 0-4 km shear;
// 0 without positive area, missing without a CAPE or a shear.
float vorticity_generation(float cape, float s4) {
  if (valid(cape) && cape < 1.0f) return 0.0f;
  if (valid(cape) && s4 != kMiss) return std::sqrt(cape) * s4;
  return kMiss;
}

// The lower level of the classic indices: 850 hPa, 800 hPa for a surface
// above 900 hPa, 0 for a surface above 800 hPa; 0 as well when the sounding
// does not reach 500 hPa.
float lower_level(const float* p, int n) {
  if (n < 2 || p[0] < 800.0f || p[n - 1] > 500.0f) return 0.0f;
  return p[0] < 900.0f ? 800.0f : 850.0f;
}

}  // namespace

SoundingParms::SoundingParms(const ConvectResults& c) : SoundingParms() {
  for (int pos = FIRST; pos <= 40; ++pos) (*this)[pos] = c[pos];
  (*this)[MPL] = c[ConvectResults::MPL];
}

float brn_shear_term(const float* p, const float* z, const float* u, const float* v, int n, float zs, float top) {
  double lu = 0, lv = 0, mu = 0, mv = 0;
  if (!pressure_mean_to(p, z, u, v, n, zs + 500.0f, lu, lv) || !pressure_mean_to(p, z, u, v, n, zs + top, mu, mv))
    return kMiss;
  return static_cast<float>(0.5 * ((mu - lu) * (mu - lu) + (mv - lv) * (mv - lv)));
}

int soundingparms_position(int code) {
  switch (code) {
    case 100: return SoundingParms::PWAT;
    case 101: return SoundingParms::CONVT;
    case 102: return SoundingParms::DEFICIT;
    case 103: return SoundingParms::HAIL;
    case 104: return SoundingParms::DENBUOY;
    case 105: return SoundingParms::VVMAX;
    case 106: return SoundingParms::LIFT;
    case 107: return SoundingParms::EHI;
    case 108: return SoundingParms::VGP;
    case 109: return SoundingParms::SCP;
    case 110: return SoundingParms::STP;
    case 111: return SoundingParms::CONVT_LFC;
    case 112: return SoundingParms::FSCP;
    default: break;
  }
  if (code >= 113 && code <= 118) return SoundingParms::STP1 + (code - 113);
  if (code >= 119 && code <= 126) return SoundingParms::EIL_HBOT + (code - 119);
  return 0;
}

float value_at_pressure(const float* p, const float* v, int n, float px) {
  for (int i = 0; i < n; ++i) {
    if (p[i] == px) return v[i] == kMiss ? kMiss : v[i];
    if (i > 0 && p[i - 1] > px && px > p[i]) {
      if (v[i - 1] == kMiss || v[i] == kMiss) return kMiss;
      const float f = std::log(p[i - 1] / px) / std::log(p[i - 1] / p[i]);
      return v[i - 1] + f * (v[i] - v[i - 1]);
    }
  }
  return kMiss;
}

float surface_height(const float* p, const float* t, const float* td, const float* z, int n) {
  if (n < 1) return kMiss;
  if (valid(z[0])) return z[0];
  auto tv = [&](int i) { return valid(td[i]) ? TVRK(t[i], td[i], p[i]) : t[i] + 273.15f; };
  if (!(p[0] > 0.0f) || !valid(p[0]) || !valid(t[0])) return kMiss;
  for (int i = 1; i < n; ++i) {
    if (!valid(z[i]) || !valid(t[i]) || !valid(p[i]) || !(p[i] > 0.0f) || !(p[i] < p[0])) continue;
    return z[i] - 29.27f * 0.5f * (tv(0) + tv(i)) * std::log(p[0] / p[i]);
  }
  return kMiss;
}

void hypsometric_heights(const float* p, const float* t, const float* td, float* z, int n) {
  if (n < 2) return;
  // Virtual temperature (K) of each level; missing temperatures in ln p
  // between the neighbours that have one.
  std::vector<float> tv(static_cast<std::size_t>(n), kMiss);
  for (int i = 0; i < n; ++i)
    if (valid(t[i]) && valid(p[i]) && p[i] > 0.0f)
      tv[static_cast<std::size_t>(i)] = valid(td[i]) ? TVRK(t[i], td[i], p[i]) : t[i] + 273.15f;
  std::vector<float> pp(p, p + n);
  for (float& x : pp)
    if (!(valid(x) && x > 0.0f)) x = kMiss;
  for (int i = 0; i < n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (tv[k] != kMiss || pp[k] == kMiss) continue;
    tv[k] = value_at_pressure(pp.data(), tv.data(), n, pp[k]);
  }
  // The nearest level below and above with a temperature stand in for a
  // level still without one (at the ends of the column).
  for (int i = 0; i < n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (tv[k] != kMiss) continue;
    for (int d = 1; d < n && tv[k] == kMiss; ++d) {
      if (i - d >= 0 && tv[static_cast<std::size_t>(i - d)] != kMiss) tv[k] = tv[static_cast<std::size_t>(i - d)];
      else if (i + d < n && tv[static_cast<std::size_t>(i + d)] != kMiss) tv[k] = tv[static_cast<std::size_t>(i + d)];
    }
  }
  const float rd_g = 29.27f;  // Rd / g (m/K)
  int below = -1;             // last level with a height
  for (int i = 0; i < n; ++i) {
    if (pp[static_cast<std::size_t>(i)] == kMiss) continue;
    if (valid(z[i])) {
      below = i;
      continue;
    }
    if (below < 0) continue;
    // A run of levels without heights from i up to (not including) top.
    int top = i;
    while (top < n && (!valid(z[top]) || pp[static_cast<std::size_t>(top)] == kMiss)) ++top;
    std::vector<double> zi;
    int last = below;
    double zc = z[below];
    const int end = top < n ? top : n - 1;
    for (int k = i; k <= end; ++k) {
      const auto kk = static_cast<std::size_t>(k), lk = static_cast<std::size_t>(last);
      if (pp[kk] == kMiss) {
        zi.push_back(kMiss);
        continue;
      }
      if (tv[kk] != kMiss && tv[lk] != kMiss && pp[kk] < pp[lk])
        zc += rd_g * 0.5 * (tv[kk] + tv[lk]) * std::log(static_cast<double>(pp[lk]) / pp[kk]);
      zi.push_back(zc);
      last = k;
    }
    // Spread the difference to the reported height above over the run.
    double miss = 0.0;
    if (top < n && valid(z[top]) && zi.back() != kMiss) miss = z[top] - zi.back();
    const double lb = std::log(static_cast<double>(pp[static_cast<std::size_t>(below)]));
    const double lt = top < n ? std::log(static_cast<double>(pp[static_cast<std::size_t>(top)])) : lb;
    for (int k = i; k < top && k < n; ++k) {
      const double v = zi[static_cast<std::size_t>(k - i)];
      if (v == kMiss) continue;
      const double w = lt != lb ? (lb - std::log(static_cast<double>(pp[static_cast<std::size_t>(k)]))) / (lb - lt) : 0.0;
      z[k] = static_cast<float>(v + miss * w);
    }
    below = top < n ? top : below;
    i = top;
  }
}

float pressure_at_height(const float* p, const float* z, int n, float zq) {
  if (!valid(zq)) return kMiss;
  int lo = -1, hi = -1;  // the levels with both nearest below and above zq
  for (int i = 0; i < n; ++i) {
    if (!valid(p[i]) || !(p[i] > 0.0f) || !valid(z[i])) continue;
    if (z[i] <= zq && (lo < 0 || z[i] > z[lo])) lo = i;
    if (z[i] >= zq && (hi < 0 || z[i] < z[hi])) hi = i;
  }
  if (lo >= 0 && hi >= 0) {
    if (z[hi] == z[lo]) return p[lo];
    const double f = (zq - z[lo]) / static_cast<double>(z[hi] - z[lo]);
    return static_cast<float>(std::exp(std::log(p[lo]) + f * (std::log(p[hi]) - std::log(p[lo]))));
  }
  const int ref = lo >= 0 ? lo : hi;
  if (ref < 0) return kMiss;
  return p[ref] * ZTOPSA(zq) / ZTOPSA(z[ref]);
}

void build_wind_table(const float* p, const float* dir, const float* spd, const float* z, int n, WindTable& w) {
  w.n = 0;
  for (int i = 0; i < n && w.n < WindTable::MAX; ++i) {
    if (dir[i] == kMiss || spd[i] == kMissSpeed) continue;
    const float ms = spd[i] * kKnotToMs;
    // A wind outside its range would put -9999 components into every mean.
    if (!(dir[i] >= 0.0f && dir[i] <= 360.0f && ms >= 0.0f && ms <= 250.0f)) continue;
    if (!valid(p[i]) || !valid(z[i])) continue;
    const auto k = static_cast<std::size_t>(w.n++);
    w.p[k] = p[i];
    w.z[k] = z[i];
    w.dir[k] = dir[i];
    w.spd[k] = ms;
    w.u[k] = -ms * std::sin(dir[i] * kRadPerDegSix);
    w.v[k] = -ms * std::cos(dir[i] * kRadPerDegSix);
  }
}

void SOUNDINGAVWIND(float zs, float ztop, float zbot, const WindTable& w, float& dir, float& spd) {
  trace("SOUNDINGAVWIND start");
  const float bot = zs + 1000.0f * zbot, top = zs + 1000.0f * ztop;
  float ub = 0, vb = 0, ut = 0, vt = 0;
  if (top > bot && wind_at_height(w, bot, ub, vb) && wind_at_height(w, top, ut, vt)) {
    double su = 0, sv = 0;
    float zl = bot, ul = ub, vl = vb;
    for (int i = 0; i < w.n; ++i) {
      const auto k = static_cast<std::size_t>(i);
      if (w.z[k] <= bot || w.z[k] >= top) continue;
      su += 0.5 * (ul + w.u[k]) * (w.z[k] - zl);
      sv += 0.5 * (vl + w.v[k]) * (w.z[k] - zl);
      zl = w.z[k];
      ul = w.u[k];
      vl = w.v[k];
    }
    su += 0.5 * (ul + ut) * (top - zl);
    sv += 0.5 * (vl + vt) * (top - zl);
    DDFF(static_cast<float>(su / (top - bot)), static_cast<float>(sv / (top - bot)), dir, spd);
  }
  trace("SOUNDINGAVWIND end");
}

void SOUNDINGTHWIND(float zs, float ztop, float zbot, const WindTable& w, float& dir, float& spd) {
  trace("SOUNDINGTHWIND start ");
  const float bot = zs + 1000.0f * zbot, top = zs + 1000.0f * ztop;
  float ub = 0, vb = 0, ut = 0, vt = 0;
  if (top > bot && wind_at_height(w, bot, ub, vb) && wind_at_height(w, top, ut, vt)) {
    DDFF(ut - ub, vt - vb, dir, spd);
  } else {
    dir = spd = 99999.0f;
  }
  trace("SOUNDINGTHWIND end");
}

void SOUNDINGSHEAR(float zs, float ztop, float zbot, const WindTable& w, float& shr) {
  trace("SOUNDINGSHEAR start");
  const float bot = zs + 1000.0f * zbot, top = zs + 1000.0f * ztop;
  if (top > bot && w.n >= 2 && w.z[0] <= bot && w.z[static_cast<std::size_t>(w.n - 1)] >= top) {
    double sum = 0;
    for (int i = 1; i < w.n; ++i) {
      const auto k = static_cast<std::size_t>(i);
      if (w.z[k - 1] < bot || w.z[k] > top) continue;
      sum += std::hypot(w.u[k] - w.u[k - 1], w.v[k] - w.v[k - 1]);
    }
    shr = static_cast<float>(sum / (top - bot));
  }
  trace("SOUNDINGSHEAR end ");
}

void SOUNDINGCORFIDI(const WindTable& w, float& dir, float& spd) {
  trace("SOUNDINGCORFIDI start");
  const float levels[4] = {850.0f, 700.0f, 500.0f, 300.0f};
  float u[4] = {}, v[4] = {};
  bool found[4] = {false, false, false, false};
  for (int i = 0; i < w.n; ++i)
    for (int l = 0; l < 4; ++l)
      if (w.p[static_cast<std::size_t>(i)] == levels[l]) {
        u[l] = w.u[static_cast<std::size_t>(i)];
        v[l] = w.v[static_cast<std::size_t>(i)];
        found[l] = true;
      }
  if (found[0] && found[1] && found[2] && found[3]) {
    const float um = 0.25f * (u[0] + u[1] + u[2] + u[3]);
    const float vm = 0.25f * (v[0] + v[1] + v[2] + v[3]);
    DDFF(um - u[0], vm - v[0], dir, spd);
  }
  trace("SOUNDINGCORFIDI end");
}

void SOUNDINGHLCYBRS(std::int16_t code, float zs, const WindTable& w, SoundingParms& r) {
  trace_values("SOUNDINGHLCYBRS start ", IHLCYDEP);
  // The module's parcels of the composites and the inflow layer compare
  // what the parcel analysis compares: virtual temperatures only with the
  // switch set.
  const ParcelBuoyancyScope buoyancy(VTMP ? ParcelBuoyancy::Virtual : ParcelBuoyancy::Plain);
  using S = SoundingParms;
  const int nw = w.n;
  // Where only the selected result is read (the grid kernels' loop), the
  // supercell, tornado and inflow-layer codes (112-126) read none of the
  // table's own winds, motions and helicities below: only the module's
  // motion and their own composite.
  const bool unread = module_results_unread();
  const bool own_winds = !(unread && code >= 112 && code <= 126);
  // Of the rest, EHINDX, SCP and STP read the right mover's helicity (and
  // SCP the Richardson number's shear, STP the 0-6 km shear): not the
  // table's mean and bulk winds nor the left mover's helicities.
  const bool fixed_only = unread && (code == 107 || code == 109 || code == 110);
  if (nw >= 2 && own_winds && !fixed_only) {
    // Pressure-weighted mean wind of the whole table.
    double su = 0, sv = 0, sp = 0;
    for (int i = 1; i < nw; ++i) {
      const auto k = static_cast<std::size_t>(i);
      const double dp = w.p[k - 1] - w.p[k];
      su += dp * 0.5 * (w.u[k - 1] + w.u[k]);
      sv += dp * 0.5 * (w.v[k - 1] + w.v[k]);
      sp += dp;
    }
    if (sp != 0.0) DDFF(static_cast<float>(su / sp), static_cast<float>(sv / sp), r[S::MEANDIR], r[S::MEANSPD]);
    // Top minus bottom of the table.
    const auto top = static_cast<std::size_t>(nw - 1);
    const float du = w.u[top] - w.u[0], dv = w.v[top] - w.v[0];
    DDFF(du, dv, r[S::BULKDIR], r[S::BULKSPD]);
    r[S::BULKSHR] = std::hypot(du, dv);
    // The layer that first reaches 12 km above the surface.
    for (int i = 2; i < nw; ++i) {
      const auto k = static_cast<std::size_t>(i);
      if (w.z[k] - zs >= 12000.0f) {
        r[S::SHR12KM] = std::hypot(w.u[k] - w.u[k - 1], w.v[k] - w.v[k - 1]);
        break;
      }
    }
  }
  // 0-6 km shear speed.
  float s6dir = kMiss, s6 = kMiss;
  if (own_winds && (!fixed_only || code == 110)) SOUNDINGTHWIND(zs, 6.0f, 0.0f, w, s6dir, s6);
  if (s6 == 99999.0f) s6 = kMiss;

  // The supercell motions (Bunkers et al. 2000, on heights above the
  // surface; m/s), the one motion every road reports; the helicity and the
  // composites are taken relative to it.
  r[S::RMDIR] = r[S::RMSPD] = r[S::LMDIR] = r[S::LMSPD] = 0.0f;
  bool right_motion = false, left_motion = false;
  float cur = 0, cvr = 0, cul = 0, cvl = 0;
  const bool composites = (code >= 107 && code <= 118) || code == SOUNDINGPARMS_FULL;
  float bdir = kMiss, bspd = kMiss;  // the right mover for the module's composites (knots)
  if (own_winds || composites) {
    StormMotion m;
    if (table_storm_motion(w, zs, m)) {
      cur = m.right_u;
      cvr = m.right_v;
      cul = m.left_u;
      cvl = m.left_v;
      DDFF(cur, cvr, r[S::RMDIR], r[S::RMSPD]);
      DDFF(cul, cvl, r[S::LMDIR], r[S::LMSPD]);
      right_motion = left_motion = true;
      bdir = r[S::RMDIR];
      bspd = r[S::RMSPD] / kKnotToMs;
    }
  }
  // Where only the selected result is read (the grid kernels' loop), the
  // fixed-layer composites are made only for their own codes.
  const bool fixed_layer = !unread || code == 107 || code == 109 || code == 110;
  const bool want_mu = !unread || code == 109, want_sb = !unread || code == 110;
  const float cape = r[ConvectResults::CAPE];
  // The composites' parcels: measured as the CAPE field measures CAPE where
  // the caller gave them, else lifted in the sounding table.
  const SoundingParms::CompositeParcels& own = r.composite;
  auto surface_parcel = [&] {
    return own.set ? ModuleParcel{own.sb_cape, own.sb_hlcl} : module_parcel(PARCEL_SURFACE, 0.0f);
  };
  ModuleParcel sb;
  if (unread && want_sb && composites && valid(cape)) sb = surface_parcel();
  // Where only STP1 or STP2 is read, the module's parcel, which their
  // composite lifts for its energies and equilibrium level, is lifted
  // first: the inflow-layer search of the composite takes the answer of a
  // row parcel that is this parcel (the surface one) from that lift.
  if (unread && (code == 113 || code == 114)) {
    const LiftedParcel& lp = SHARP95_STRUCT.lplvals;
    ParcelResults first;
    if (lp.flag != -9999) PARCEL_PARTS(lp.pres, lp.temp, lp.dwpt, first, LiftParts::Equilibrium);
  }

  // Storm-relative helicity of the right and left movers: 0-3 km (85, 86)
  // and 0-1 km (87, 88).
  if (right_motion && own_winds) {
    if (!fixed_only || code != 110) r[S::SRH_RM] = layer_helicity(w, zs, 3000.0f, cur, cvr);
    if (!fixed_only || code == 110) r[S::HOL_RM] = layer_helicity(w, zs, 1000.0f, cur, cvr);
  }
  if (left_motion && own_winds && !fixed_only) {
    r[S::SRH_LM] = layer_helicity(w, zs, 3000.0f, cul, cvl);
    r[S::HOL_LM] = layer_helicity(w, zs, 1000.0f, cul, cvl);
  }

  // Composites (Thompson et al. 2003).
  if (composites && fixed_layer && valid(cape)) {
    const float h3 = r[S::SRH_RM], h1 = r[S::HOL_RM];
    const float term = !fixed_only || code == 109
                           ? brn_shear_term(w.p.data(), w.z.data(), w.u.data(), w.v.data(), w.n, zs, 6000.0f)
                           : kMiss;
    if (valid(term)) r[S::BRN] = bulk_richardson(cape, term);
    // Energy-helicity index: CAPE (the -1 of no positive area counts as 0)
    // and 0-3 km helicity.
    if (valid(h3)) r[S::EHI] = std::max(cape, 0.0f) * h3 / 160000.0f;
    // Supercell composite: most-unstable CAPE, 0-3 km helicity and the
    // bulk Richardson number shear, each term at least 0.
    const ModuleParcel mu = !want_mu ? ModuleParcel{}
                            : own.set  ? ModuleParcel{own.mu_cape, kMiss}
                                       : module_parcel(PARCEL_MOST_UNSTABLE, 300.0f);
    const float mucape = valid(mu.cape) ? mu.cape : cape;
    if (valid(h3) && valid(term))
      r[S::SCP] = std::max(mucape, 0.0f) / 1000.0f * std::max(h3, 0.0f) / 100.0f * std::max(term, 0.0f) / 40.0f;
    // Fixed-layer significant-tornado parameter: surface-based CAPE, its LCL
    // height, 0-1 km helicity and 0-6 km bulk shear (m/s).
    if (!unread) sb = surface_parcel();
    const float sbcape = valid(sb.cape) ? sb.cape : cape;
    // HLCL is the height above the parcel's start, the ground for the
    // surface parcel.
    const float lcl = valid(sb.cape) ? sb.lcl_agl : r[ConvectResults::HLCL];
    if (valid(h1) && valid(s6) && valid(lcl)) {
      const float lterm = lcl <= 1000.0f ? 1.0f : lcl > 2000.0f ? 0.0f : (2000.0f - lcl) / 1000.0f;
      const float sterm = s6 < 12.5f ? 0.0f : s6 > 30.0f ? 1.5f : s6 / 20.0f;
      r[S::STP] = std::max(sbcape, 0.0f) / 1500.0f * lterm * std::max(h1, 0.0f) / 150.0f * sterm;
    }
  }
  // A parcel without positive area (CAPE below 1, the "no positive area"
  // marker -1 among them) gives its composites 0, not a value made of the
  // marker.
  if (composites && valid(cape) && cape < 1.0f)
    for (int pos : {S::BRN, S::EHI})
      if (valid(r[pos])) r[pos] = 0.0f;
  if (code >= 112 && code <= 118) {
    float esrh = 0;
    switch (code) {
      case 112: r[S::FSCP] = FSCP(bdir, bspd, esrh); break;
      case 113: r[S::STP1] = SIGTORN(bdir, bspd); break;
      case 114: r[S::STP2] = SIGTORN_CIN(bdir, bspd); break;
      case 115: r[S::STP3] = SIGTORN_FIXED(bdir, bspd); break;
      case 116: r[S::STP4] = SIGTORN_TC(bdir, bspd); break;
      case 117: r[S::STP5] = SIGTORN_TEST(bdir, bspd); break;
      default: r[S::STP6] = CB_SIGTOR(); break;
    }
  }
  // Effective inflow layer.
  if (code >= 119 && code <= 126) {
    float pb = kMiss, pt = kMiss, hb = kMiss, ht = kMiss, dp = kMiss, dh = kMiss;
    // EILBH, EILBP and EILB read the layer's base only.
    if (code == 119 || code == 122 || code == 126) effective_inflow_base(100.0f, -250.0f, pb, pt, hb, ht, dp, dh);
    else EFFECTIVE_INFLOW_LAYER(100.0f, -250.0f, pb, pt, hb, ht, dp, dh);
    const float values[8] = {hb, ht, dh, pb, pt, dp, pt, pb};
    r[soundingparms_position(code)] = values[code - 119];
  }
  trace("SOUNDINGHLCYBRS end");
}

float SOUNDINGDEFICIT(const float* p, const float* z, const float* t, float tc, int n) {
  trace("SOUNDINGDEFICIT start");
  float def = 1.0f;
  const float thc = O(tc, p[0]);
  int top = -1;
  for (int i = 0; i < n; ++i)
    if (O(t[i], p[i]) >= thc) {
      top = i;
      break;
    }
  if (top < 0) {
    logline(" Intersection of THETA and ENV not found");
  } else if (top > 0) {
    float zz[kIntposMax + 1], pp[kIntposMax + 1], tt[kIntposMax + 1];
    int m = top + 1;
    if (m <= kIntposMax) {
      for (int i = 0; i < m; ++i) {
        zz[i] = z[i];
        pp[i] = p[i];
        tt[i] = t[i];
      }
      int iret = 0;
      INTPOS((z[top] - z[0]) / 25.0f, zz, pp, tt, m, iret);
      if (iret == 0) {
        double sum = 0;
        for (int i = 1; i < m; ++i) {
          const double thm = 0.5 * (O(tt[i - 1], pp[i - 1]) + O(tt[i], pp[i]));
          if (thc > thm) sum += (thc - thm) / (thm + 273.15) * (zz[i] - zz[i - 1]);
        }
        def = static_cast<float>(9.8 * sum);
        if (def < 1.0f) def = 1.0f;
      }
    }
  }
  trace("SOUNDINGDEFICIT end");
  return def;
}

void SOUNDINGVVEL(float peql, const float* p, const float* z, const float* t, float wp, int n, float* wout,
                  float& wmax) {
  trace("SOUNDINGVVEL start");
  wmax = kMiss;
  if (n >= 1) {
    auto cond = [&](int i) {
      float ti = t[i];
      return wp - W(ti, p[i]);
    };
    wout[0] = 0.0f;
    if (p[0] >= peql) wmax = 0.0f;
    for (int i = 1; i < n; ++i) {
      const float th = 0.5f * (THTA(t[i - 1], p[i - 1]) + THTA(t[i], p[i]));
      const float ths = 0.5f * (OS(t[i - 1], p[i - 1]) + OS(t[i], p[i])) + 273.15f;
      const float w2 = wout[i - 1] * wout[i - 1] +
                       19.6f * (z[i] - z[i - 1]) * (0.67f * (ths - th) / th - 0.0005f * (cond(i) + cond(i - 1)));
      wout[i] = w2 > 0.0f ? std::sqrt(w2) : 0.0f;
      if (p[i] >= peql && wout[i] > wmax) wmax = wout[i];
    }
  }
  trace("SOUNDINGVVEL end");
}

float SOUNDINGHAILSIZ(float w) {
  trace("SOUNDINGHAILSIZ start ");
  const float hail = w * w * 1.655445f / 70560.0f * 2.0f * 100.0f;
  trace("SOUNDINGHAILSIZ end ");
  return hail;
}

void SOUNDINGDVALUE(float zs, const float* z, const float* t, const float* td, int n,
                    std::array<float, SoundingParms::MAX_DVALUE + 1>& out) {
  trace("SOUNDINGDVALUE start");
  out.fill(kMiss);
  int m = 0;
  auto d = [&](int i) { return std::max(-8.0f * (t[i] - td[i]) - t[i], -14.9f); };
  auto put = [&](float h) {
    if (m < SoundingParms::MAX_DVALUE) out[static_cast<std::size_t>(m++)] = h;
  };
  if (n >= 1 && d(0) >= 0.0f) put(z[0] - zs);
  for (int i = 1; i < n; ++i) {
    const float d0 = d(i - 1), d1 = d(i);
    if ((d0 < 0.0f) != (d1 < 0.0f)) put(z[i - 1] + (0.0f - d0) / (d1 - d0) * (z[i] - z[i - 1]) - zs);
  }
  trace("SOUNDINGDVALUE end");
}

void SOUNDINGFRZLEV(float zs, const float* p, const float* z, const float* t, int n, float& pfrz, float& hfrz) {
  trace("SOUNDINGFRZLEV start ");
  if (n >= 1 && t[0] <= 0.0f) {
    pfrz = p[0];
    hfrz = 0.0f;
  } else {
    for (int i = 1; i < n; ++i) {
      if (t[i] > 0.0f) continue;
      const float f = (0.0f - t[i - 1]) / (t[i] - t[i - 1]);
      const float h = z[i - 1] + f * (z[i] - z[i - 1]);
      pfrz = p[i - 1] + (h - z[i - 1]) / (z[i] - z[i - 1]) * (p[i] - p[i - 1]);
      hfrz = h - zs;
      break;
    }
  }
  trace("SOUNDINGFRZLEV end ");
}

void SOUNDINGTOTALS(const float* p, const float* t, const float* td, int n, float& tt, float& ct, float& vt) {
  trace("SOUNDINGTOTALS start");
  tt = ct = vt = kMiss;
  const float l = lower_level(p, n);
  if (l > 0.0f) {
    const float tl = value_at_pressure(p, t, n, l), tdl = value_at_pressure(p, td, n, l);
    const float t5 = value_at_pressure(p, t, n, 500.0f);
    if (tl != kMiss && tdl != kMiss && t5 != kMiss) {
      vt = tl - t5;
      ct = tdl - t5;
      tt = vt + ct;
    }
  }
  trace("SOUNDINGTOTALS end");
}

float sweat_formula(float td_low, float tt, float d_low, float f_low, float d500, float f500) {
  float shear = 0.0f;
  if (d_low >= 130.0f && d_low <= 250.0f && d500 >= 210.0f && d500 <= 310.0f && d500 >= d_low && f_low >= 15.0f &&
      f500 >= 15.0f)
    shear = 125.0f * (std::sin((d500 - d_low) * 0.017f) + 0.2f);
  const float totals = tt >= 49.0f ? 20.0f * (tt - 49.0f) : 0.0f;
  return shear + f500 + 2.0f * f_low + totals + 12.0f * std::max(td_low, 0.0f);
}

void SOUNDINGSWEAT(const float* p, const float* t, const float* td, int n, const WindTable& w, float& sweat) {
  trace("SOUNDINGSWEAT start");
  sweat = kMiss;
  const float l = lower_level(p, n);
  if (l > 0.0f && w.n >= 2 && w.p[0] >= 800.0f && w.p[static_cast<std::size_t>(w.n - 1)] <= 500.0f) {
    float tt = kMiss, ct = kMiss, vt = kMiss;
    SOUNDINGTOTALS(p, t, td, n, tt, ct, vt);
    const float tdl = value_at_pressure(p, td, n, l);
    float ul = 0, vl = 0, u5 = 0, v5 = 0;
    if (tt != kMiss && tdl != kMiss && wind_at_pressure(w, l, ul, vl) && wind_at_pressure(w, 500.0f, u5, v5)) {
      float dl = 0, fl = 0, d5 = 0, f5 = 0;
      DDFF(ul, vl, dl, fl);
      DDFF(u5, v5, d5, f5);
      sweat = sweat_formula(tdl, tt, dl, fl / kKnotToMs, d5, f5 / kKnotToMs);
    }
  }
  trace("SOUNDINGSWEAT end");
}

void SOUNDINGSHOWAL(const float* p, const float* t, const float* td, int n, float& show) {
  trace("SOUNDINGSHOWAL start");
  show = kMiss;
  const float l = lower_level(p, n);
  if (l > 0.0f) {
    const float tl = value_at_pressure(p, t, n, l), tdl = value_at_pressure(p, td, n, l);
    const float t5 = value_at_pressure(p, t, n, 500.0f);
    const float tp = tl != kMiss && tdl != kMiss ? lifted_parcel_temp(l, tl, tdl, 500.0f) : SND_MISSING;
    if (t5 != kMiss && tp != SND_MISSING) show = t5 - tp;
  }
  trace("SOUNDINGSHOWAL end");
}

void SOUNDINGK(const float* p, const float* t, const float* td, int n, float& k) {
  trace("SOUNDINGK start");
  k = kMiss;
  const float l = lower_level(p, n);
  if (l > 0.0f) {
    const float tl = value_at_pressure(p, t, n, l), tdl = value_at_pressure(p, td, n, l);
    const float t7 = value_at_pressure(p, t, n, 700.0f), td7 = value_at_pressure(p, td, n, 700.0f);
    const float t5 = value_at_pressure(p, t, n, 500.0f);
    if (tl != kMiss && tdl != kMiss && t7 != kMiss && td7 != kMiss && t5 != kMiss)
      k = (tl - t5) + tdl - (t7 - td7);
  }
  trace("SOUNDINGK end");
}

namespace {

// The results of the parcel and the moisture, which read no wind:
// precipitable water, the convective temperatures and deficit, the lifted
// index, the updraft speed, hail size and buoyancy density; only one
// code's (100-106, 111) with only set, every one with only 0.  z holds the
// surface height at its bottom.
void parcel_results(int only, const float* p, const float* t, const float* td, const float* z, int n,
                    SoundingParms& r) {
  using S = SoundingParms;
  using C = ConvectResults;
  auto want = [only](int code) { return only == 0 || only == code; };
  if (want(100)) r[S::PWAT] = PRECPW(td, p, n);

  // Convective temperatures: from the convective condensation level, and
  // from the level of free convection when the parcel has positive area.
  const float cape = r[C::CAPE];
  const float plfc = r[C::PLFC];
  if (want(101) || want(102) || want(111)) {
    float wm = 0.0f;
    const float pccl = PRESCCL(r[C::PLPL], p, t, td, wm, n);
    if (pccl > 0.0f) r[S::CONVT] = CT(wm, pccl, p[0]);
    if (want(111) && cape > -1.0f && valid(cape) && valid(plfc) && plfc > 0.0f) {
      const float tc = CT(wm, plfc, p[0]);
      r[S::CONVT_LFC] = tc > 0.0f ? tc : 9.9e31f;
    }
    if (want(102) && r[S::CONVT] != kMiss) r[S::DEFICIT] = SOUNDINGDEFICIT(p, z, t, r[S::CONVT], n);
  }

  // Lifted index to the LFTDXP level (500 hPa when it holds no number).
  if (want(106)) {
    const std::string text(LFTDXP.trimmed());
    char* end = nullptr;
    float plev = text.empty() ? 0.0f : std::strtof(text.c_str(), &end);
    if (text.empty() || end == text.c_str() || !(plev > 0.0f) || plev > 1100.0f) plev = 500.0f;
    // With virtual temperatures, the parcel's and the environment's, each
    // with its own vapour (as the grid's lifted index).
    const float te = value_at_pressure(p, t, n, plev);
    const float tde = VTMP ? value_at_pressure(p, td, n, plev) : kMiss;
    const float tl = r[C::TLPL], dl = r[C::DLPL], pl = r[C::PLPL];
    if (valid(tl) && valid(dl) && valid(pl) && te != kMiss) {
      const float li = parcel_lifted_index(pl, tl, dl, plev, te, tde, VTMP);
      if (li != SND_MISSING) r[S::LIFT] = li;
    }
  }

  // Updraft speed: the parcel-theory bound sqrt(2 CAPE) of the same parcel
  // (0 without positive area); the hail size from it.
  if ((want(103) || want(105)) && valid(cape)) {
    r[S::VVMAX] = cape > 0.0f ? std::sqrt(2.0f * cape) : 0.0f;
    r[S::HAIL] = SOUNDINGHAILSIZ(r[S::VVMAX]);
  }

  // A missing CAPE (no parcel) leaves it missing; no positive area gives 0.
  if (want(104) && valid(cape)) {
    if (cape < 1.0f) r[S::DENBUOY] = 0.0f;
    else if (valid(plfc) && plfc > 0.0f) r[S::DENBUOY] = cape / plfc;
  }
}

// The sounding's heights with the surface height at the bottom where the
// lowest level has none (an observed surface line): the level above gives
// it, so every height above the surface and the surface wind count.
const float* with_surface_height(const float* p, const float* t, const float* td, const float* z, int n,
                                 std::vector<float>& filled, float& zs) {
  zs = surface_height(p, t, td, z, n);
  if (zs == z[0] || zs == kMiss) return z;
  filled.assign(z, z + n);
  filled[0] = zs;
  return filled.data();
}

}  // namespace

bool parcel_parms_code(int code) { return (code >= 100 && code <= 106) || code == 111; }

bool soundingparms_reads_parcel_values(int code) { return !(module_results_unread() && code >= 112 && code <= 126); }

bool soundingparms_reads_winds(int code) { return !(module_results_unread() && code >= 119 && code <= 126); }

float parcel_parms_value(std::int16_t code, const float* p, const float* t, const float* td, const float* z, int n,
                         const ConvectResults& c) {
  if (!parcel_parms_code(code)) return kMiss;
  if (n < 5) {
    logline("Not enough pressure levels for analysis.");
    return kMiss;
  }
  SoundingParms r(c);
  for (int pos = SoundingParms::FIRST_RESULT; pos <= SoundingParms::LAST; ++pos) r[pos] = kMiss;
  std::vector<float> zfilled;
  float zs = kMiss;
  z = with_surface_height(p, t, td, z, n, zfilled, zs);
  parcel_results(code, p, t, td, z, n, r);
  return r[soundingparms_position(code)];
}

void SOUNDINGPARMS(std::int16_t code, const float* p, const float* t, const float* td, const float* dir,
                   const float* spd, const float* z, int n, SoundingParms& r) {
  using S = SoundingParms;
  using C = ConvectResults;
  trace_values("SOUNDINGPARMS start ", n, static_cast<int>(code));
  for (int pos = S::FIRST_RESULT; pos <= S::LAST; ++pos) r[pos] = kMiss;
  r.dvalue.fill(kMiss);
  if (n < 5) {
    logline("Not enough pressure levels for analysis.");
    trace("SOUNDINGPARMS ends ");
    return;
  }
  std::vector<float> zfilled;
  float zs = kMiss;
  z = with_surface_height(p, t, td, z, n, zfilled, zs);
  // Where only the selected result is read (the grid kernels' loop), a
  // composite or inflow-layer code leaves out the results it does not read;
  // codes 119-126 read nothing of the wind table (112-118 read its storm
  // motion).
  const bool all = !(module_results_unread() && code >= 107 && code <= 126 && code != 111);
  if (!all && code >= 119) {
    static const WindTable no_winds;
    SOUNDINGHLCYBRS(code, zs, no_winds, r);
    trace("SOUNDINGPARMS ends ");
    return;
  }
  WindTable w;
  build_wind_table(p, dir, spd, z, n, w);
  // The surface and most-unstable parcels of SCP and STP, measured as the
  // CAPE field measures CAPE (the chosen parcel's own values where it is
  // one of them); the LCL height above the ground.
  const bool composites = (code >= 107 && code <= 118) || code == SOUNDINGPARMS_FULL;
  if (composites && (all || code == 109 || code == 110)) {
    auto& cp = r.composite;
    const bool sb_wanted = all || code == 110, mu_wanted = all || code == 109;
    auto energy_of = [&](int option) {
      if (option == OPTION && valid(r[C::CAPE])) return ParcelEnergy{r[C::CAPE], r[C::HLCL]};
      return parcel_energy(option, p, t, td, z, n);
    };
    cp = {};
    cp.set = true;
    if (sb_wanted) {
      const ParcelEnergy e = energy_of(1);
      if (valid(e.cape)) cp.sb_cape = e.cape;
      if (valid(e.hlcl)) cp.sb_hlcl = e.hlcl;
    }
    if (mu_wanted) {
      const ParcelEnergy e = energy_of(0);
      if (valid(e.cape)) cp.mu_cape = e.cape;
    }
  }
  if (!all) {
    float s4 = kMiss;
    if (code == 108) {
      SOUNDINGSHEAR(zs, 4.0f, 0.0f, w, s4);
      r[S::VGP] = vorticity_generation(r[C::CAPE], s4);
    } else {
      SOUNDINGHLCYBRS(code, zs, w, r);
    }
    trace("SOUNDINGPARMS ends ");
    return;
  }

  SOUNDINGAVWIND(zs, 10.0f, 3.0f, w, r[S::MEANDIR], r[S::MEANSPD]);
  SOUNDINGCORFIDI(w, r[S::CORFDIR], r[S::CORFSPD]);
  SOUNDINGHLCYBRS(code, zs, w, r);
  SOUNDINGTHWIND(zs, 3.0f, 0.0f, w, r[S::SHR03DIR], r[S::SHR03SPD]);
  SOUNDINGTHWIND(zs, 6.0f, 3.0f, w, r[S::SHR36DIR], r[S::SHR36SPD]);
  SOUNDINGTHWIND(zs, 12.0f, 6.0f, w, r[S::SHR612DIR], r[S::SHR612SPD]);
  float s4 = kMiss;
  SOUNDINGSHEAR(zs, 4.0f, 0.0f, w, s4);

  parcel_results(0, p, t, td, z, n, r);
  r[S::VGP] = vorticity_generation(r[C::CAPE], s4);

  SOUNDINGDVALUE(zs, z, t, td, n, r.dvalue);
  r[S::DVALUE] = r.dvalue[0];
  SOUNDINGFRZLEV(zs, p, z, t, n, r[S::PFRZ], r[S::HFRZ]);
  SOUNDINGTOTALS(p, t, td, n, r[S::TOTALS], r[S::CROSSTOT], r[S::VERTTOT]);
  SOUNDINGSWEAT(p, t, td, n, w, r[S::SWEAT]);
  SOUNDINGSHOWAL(p, t, td, n, r[S::SHOW]);
  SOUNDINGK(p, t, td, n, r[S::KINDEX]);

  if (r[S::MEANSPD] == kMiss) {
    r[S::MEANSPD] = 99.0f;
    r[S::MEANDIR] = 999.0f;
  }
  trace("SOUNDINGPARMS ends ");
}

}  // namespace zv
