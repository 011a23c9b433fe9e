// Routines on a whole sounding or one parcel, and the wind conversions.
#include "thermo/soundingroutines.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "common/missing.h"
#include "common/projection.h"
#include "common/runlog.h"
#include "thermo/qdxfunctions.h"

namespace zv {

namespace {

// Trace lines with texts of their own.
class Trace {
 public:
  Trace(const char* start, const char* end) : end_(end) {
    if (g_trace) logline(start);
  }
  ~Trace() {
    if (g_trace) logline(end_);
  }
  Trace(const Trace&) = delete;
  Trace& operator=(const Trace&) = delete;

 private:
  const char* end_;
};

// Linear interpolation in ln p between (p1, v1) and (p2, v2).
inline float lnp_interp(float px, float p1, float v1, float p2, float v2) {
  return v1 + (std::log(px) - std::log(p1)) * (v2 - v1) / (std::log(p2) - std::log(p1));
}

}  // namespace

void DRYLIFT(float p, float t, float td, float /*x*/, float& plcl, float& tlcl, float& dz) {
  Trace tr("drylift STARTING ", "drylift ENDING ");
  DRYLCL(p, t, td, plcl, tlcl);
  dz = plcl > 0.0f ? (t - tlcl) * 1005.7f / 9.80665f : SND_MISSING;
}

void DRYLCL(float p, float t, float td, float& plcl, float& tlcl) {
  plcl = tlcl = SND_MISSING;
  if (!(p > 0.0f) || !std::isfinite(t) || !std::isfinite(td) || t == SND_MISSING || td == SND_MISSING) return;
  if (t > 120.0f) t -= 273.16f;  // kelvin
  if (td > 120.0f) td -= 273.16f;
  // A dew point above the temperature is saturated air: condensation at p.
  const float d = std::max(t - td, 0.0f);
  const float tk = t + 273.15f, tdk = t - d + 273.15f;
  if (d == 0.0f) {
    plcl = p;
    tlcl = t;
    return;
  }
  // Bolton (1980) eq. 22 for the condensation temperature and Poisson's
  // equation for its pressure: within about 0.1 K at any depression (the
  // linearised form used before drifted by 50 hPa at a 65 K depression).
  const float tl0 = 1.0f / (1.0f / (tdk - 56.0f) + std::log(tk / tdk) / 800.0f) + 56.0f;
  plcl = p * std::pow(tl0 / tk, 3.5f);
  tlcl = tl0 - 273.15f;
  // Then narrowed to where the parcel's dry adiabat meets its mixing-ratio
  // line (to 0.01 hPa), with the mixing ratio and its inverse the other
  // moisture routines use, so every road finds the same level.
  if (!(t > -150.0f && t < 100.0f && td > -150.0f)) return;
  float dw = t - d;
  const float w0 = W(dw, p);
  auto excess = [&](float px) { return tk * std::pow(px / p, 0.2857143f) - 273.15f - TMR(w0, px); };
  float lo = std::max(plcl - 20.0f, 1.0f), hi = std::min(plcl + 20.0f, p);
  for (int widen = 0; widen < 8 && !(excess(hi) >= 0.0f && excess(lo) <= 0.0f); ++widen) {
    lo = std::max(lo - 40.0f, 1.0f);
    hi = std::min(hi + 40.0f, p);
  }
  if (!(excess(hi) >= 0.0f && excess(lo) <= 0.0f)) return;
  while (hi - lo > 0.01f) {
    const float mid = 0.5f * (lo + hi);
    (excess(mid) > 0.0f ? hi : lo) = mid;
  }
  plcl = 0.5f * (lo + hi);
  tlcl = tk * std::pow(plcl / p, 0.2857143f) - 273.15f;
}

float lifted_parcel_temp(float pp, float tp, float tdp, float plev) {
  if (!(pp > 0.0f) || !(plev > 0.0f) || tp == SND_MISSING || tdp == SND_MISSING) return SND_MISSING;
  float plcl = 0.0f, tlcl = 0.0f;
  DRYLCL(pp, tp, tdp, plcl, tlcl);
  if (!(plcl > 0.0f)) return SND_MISSING;
  // Still unsaturated at plev: Poisson's equation from the start.
  if (plev >= plcl) return (tp + 273.15f) * std::pow(plev / pp, 0.2857143f) - 273.15f;
  return TSA(EPT(tp, tdp, pp), plev);
}

float parcel_lifted_index(float pp, float tp, float tdp, float plev, float te, float tde, bool virtual_t) {
  const float tpar = lifted_parcel_temp(pp, tp, tdp, plev);
  if (tpar == SND_MISSING || te == SND_MISSING) return SND_MISSING;
  if (!virtual_t) return te - tpar;
  if (tde == SND_MISSING) return SND_MISSING;
  // The parcel's vapour: saturated above its condensation level, its start
  // mixing ratio below (g/kg, as TVRK takes it from a dew point).
  float plcl = 0.0f, tlcl = 0.0f;
  DRYLCL(pp, tp, tdp, plcl, tlcl);
  const float w = plev < plcl ? AMIXR(tpar, plev) : AMIXR(tdp, pp);
  const float tv_parcel = (tpar + 273.15f) * (1.0f + 0.001f * w / 0.62197f) / (1.0f + 0.001f * w);
  return TVRK(te, std::min(tde, te), plev) - tv_parcel;
}

void TPZLCL(const float* p, const float* t, const float* td, int n, float tp, float tdp, float pp, int& isw,
            float& plcl, float& dz, float& tlcl, float& tde, float& we) {
  TraceScope tr("TPZLCL");
  (void)t;
  isw = 1;
  plcl = dz = tlcl = tde = we = SND_MISSING;
  DRYLIFT(pp, tp, tdp, 0.0f, plcl, tlcl, dz);
  if (!(plcl > 0.0f)) return;
  if (n < 1) return;
  if (n == 1) {
    tde = td[0];
  } else {
    int k = 0;
    while (k + 1 < n && p[k + 1] >= plcl) ++k;
    int j = k + 1;
    if (j >= n) {  // the condensation level above the top: the two top levels
      j = n - 1;
      k = n - 2;
    }
    tde = td[j] + (std::log(plcl) - std::log(p[j])) * (td[k] - td[j]) / (std::log(p[k]) - std::log(p[j]));
  }
  isw = tde < 0.0f ? -1 : 1;
  const float e = VP(tde, isw) * (1.0f + 5.0E-7f * plcl);
  we = 621.97f * e / (plcl - e);
}

void LCLTP(float t, float td, float p, float& tlcl, float& plcl) {
  thread_local float last_p = 9999999.0f;
  thread_local float last_f = 0.0f;
  if (t > 100.0f) t -= 273.16f;
  if (td > 100.0f) td -= 273.16f;
  if (p != last_p) {
    last_f = std::pow(1000.0f / p, 0.2857143f);
    last_p = p;
  }
  const float theta = (t + 273.16f) * last_f;
  const float d = t - td;
  if (d <= 0.05f) {
    tlcl = t > td ? (t + td) / 2.0f : t;
  } else {
    const float tl1 = td - d * (0.212f + 0.001571f * td - 0.000436f * t);
    const float p1 = TH2PRS(theta, tl1);
    // The parcel's vapour by the same Magnus form over water that DEWPNT
    // inverts, so that u is its own dew point at p1 (with the vapour over
    // ice below 0 C the step landed up to several degrees below the
    // condensation level).
    const float e = 6.1078f * std::exp(17.26939f * td / (td + 237.3f));
    const float u = DEWPNT(0.62197f * e / (p - e), p1);
    tlcl = t - (t - tl1) * d / (d - (tl1 - u));
  }
  plcl = TH2PRS(theta, tlcl);
}

void SNDTWB(float p, float t, float td, float /*x*/, float& twb, float& plcl) {
  float tlcl = 0.0f;
  LCLTP(t, td, p, tlcl, plcl);
  const float e = 6.112f * std::exp(17.67f * td / (td + 243.5f)) * (1.001f + 0.0034f * (p - 100.0f) / 900.0f);
  const float w = std::max(0.62197f * e / (p - e) * 1000.0f, 0.00001f);
  const float the = (t + 273.15f) * std::pow(1000.0f / p, (1.0f - 0.00028f * w) * 0.2857143f) *
                    std::exp(w * (1.0f + 0.00081f * w) * (3.376f / (tlcl + 273.15f) - 0.00254f));
  twb = SA_TMST(the, 1000.0f, 0.0f) - 273.15f;
}

void HTCALC(const float* p, float* z, const float* t, const float* td, int n) {
  TraceScope tr("HTCALC");
  if (n < 1) return;
  // A level without a height is left alone and the layer above it is taken
  // from the last level that has one, so one missing level does not make
  // every height above it missing.
  float tvlo = TVRK(t[0], td[0], p[0]);
  int lo = 0;
  for (int i = 1; i < n; ++i) {
    if (z[i] == RMISSD) continue;
    const float tv = TVRK(t[i], td[i], p[i]);
    z[i] = z[lo] + 29.27f * ((tvlo + tv) / 2.0f) * std::log(p[lo] / p[i]);
    tvlo = tv;
    lo = i;
  }
}

// A named routine of the program; only tests/thermo/test_parcelroutines.cpp calls it.
void TV2TQ(float tv, float q, float p, float& t, float& qout, float& rh) {
  rh = RH_CCM(tv, q, 100.0f * p);
  const float r = rh / 100.0f;
  auto e_of = [r](float tt) { return r * ESW(tt); };
  auto q_of = [&](float tt) {
    const float e = e_of(tt);
    return 0.62197f * e / (p - 0.37803f * e);
  };
  const float e0 = e_of(tv);
  t = tv / (1.0f + 0.37803f * e0 / (p - 0.37803f * e0));
  for (int k = 0; k < 7; ++k) {
    const float f = t * (1.0f + 0.6078f * q_of(t));
    const float c = tv - f;
    if (std::fabs(c) < 0.01f) break;
    const float fm = (t - 0.1f) * (1.0f + 0.6078f * q_of(t - 0.1f));
    const float s = (f - fm) / 0.1f;
    t += c / s;
  }
  qout = q_of(t);
}

void MEAN(const float* p, float* t, float* td, int n, float& pm, float& tm, float& tdm, float& thm) {
  TraceScope tr("MEAN");
  pm = tm = tdm = thm = SND_MISSING;
  if (n < 2) return;
  // Celsius by HUM's rule, whether or not HUM has converted the level yet.
  auto cel = [](float v) { return v > 200.0f ? v - 273.16f : v; };
  const float p0 = p[0] - 100.0f;
  int i = 0;
  while (i < n && !(p[i] < p0)) ++i;
  if (i == 0 || i >= n) return;  // no level above the layer's top
  float t0 = lnp_interp(p0, p[i - 1], cel(t[i - 1]), p[i], cel(t[i]));
  float td0 = lnp_interp(p0, p[i - 1], cel(td[i - 1]), p[i], cel(td[i]));
  float thsum = 0.0f, rhsum = 0.0f;
  for (int k = 0; k <= i; ++k) {
    rhsum += HUM(t[k], td[k]);
    thsum += O(t[k], p[k]);
  }
  thsum += O(t0, p0);
  rhsum += HUM(t0, td0);
  const float thbar = thsum / static_cast<float>(i + 2);
  const float rhbar = rhsum / static_cast<float>(i + 2);
  for (int j = 0; j + 1 < n; ++j) {
    const float tj = cel(t[j]), tj1 = cel(t[j + 1]);
    const float oj = O(tj, p[j]), oj1 = O(tj1, p[j + 1]);
    if (!(oj <= thbar && thbar < oj1)) continue;
    float pp = p[j], tt = tj, oo = oj;
    for (int s = 0; s < 100; ++s) {
      tt = lnp_interp(pp, p[j], tj, p[j + 1], tj1);
      oo = O(tt, pp);
      if (oo >= thbar) break;
      pp -= 1.0f;
    }
    pm = pp;
    tm = tt;
    float tc = tt;
    tdm = DWPT(tc, rhbar) - 273.16f;
    thm = oo;
  }
}

void PMAX(const float* p, const float* t, const float* td, std::int16_t n16, float& pm, float& tm, float& tdm,
          float& owmax) {
  TraceScope tr("PMAX");
  const int n = n16;
  pm = tm = tdm = SND_MISSING;
  owmax = -100.0f;
  if (n < 2) return;
  int k = 0;
  for (int i = 0; i < n; ++i)
    if (p[i] >= p[0] - 300.0f) k = i;
  k = std::max(k, 1);
  for (int j = 0; j < k && j + 1 < n; ++j) {
    const float v[6] = {p[j], t[j], td[j], p[j + 1], t[j + 1], td[j + 1]};
    if (std::any_of(v, v + 6, [](float x) { return x == SND_MISSING; })) continue;
    const float dp = p[j + 1] - p[j];
    float pp = p[j];
    for (int s = 0; s < 300; ++s) {
      const float f = dp != 0.0f ? (pp - p[j]) / dp : 0.0f;
      const float tt = t[j] + f * (t[j + 1] - t[j]);
      const float dd = td[j] + f * (td[j + 1] - td[j]);
      const float ow = OW(tt, dd, pp);
      if (ow > owmax) {
        owmax = ow;
        pm = pp;
        tm = tt;
        tdm = dd;
      }
      if (pp <= p[j + 1]) break;
      pp -= 1.0f;
    }
  }
}

void INTPOS(float dz, float* z, float* p, float* t, int& n, int& iret) {
  char buf[80];
  if (g_trace) {
    std::snprintf(buf, sizeof buf, "INTPOS start %d %g", n, static_cast<double>(dz));
    logline(buf);
  }
  iret = 0;
  int i = 1;
  while (i < n) {
    if (z[i] - z[i - 1] > dz) {
      if (n + 1 > kIntposMax) {
        iret = 99;
        n = kIntposMax + 1;
        break;
      }
      for (int k = n; k > i; --k) {
        z[k] = z[k - 1];
        p[k] = p[k - 1];
        t[k] = t[k - 1];
      }
      const float zm = 0.5f * (z[i - 1] + z[i + 1]);
      // ln p is nearly linear in height (hydrostatic, slowly varying
      // temperature): at mid-height the geometric mean of the pressures.
      // The arithmetic mean put the mid-height temperature at a pressure
      // up to 10 hPa too high on files with 150 hPa between levels, the
      // temperature in effect linear in p, which decides CAPE there.
      p[i] = p[i - 1] > 0.0f && p[i + 1] > 0.0f ? std::sqrt(p[i - 1] * p[i + 1])
                                                : INTERP(p[i - 1], p[i + 1], z[i - 1], zm, z[i + 1]);
      t[i] = INTERP(t[i - 1], t[i + 1], z[i - 1], zm, z[i + 1]);
      z[i] = zm;
      ++n;
    } else {
      ++i;
    }
  }
  if (g_trace) {
    std::snprintf(buf, sizeof buf, "INTPOS end %d %g", n, static_cast<double>(dz));
    logline(buf);
  }
}

void ZINTERP1(float miss, int nin, float& zsfc, float bsfc, float asfc, const float* a, const float* b,
              const float* z, int nout, const float* zout, float* aout, float* bout) {
  if (zsfc < 0.0f) zsfc = 0.0f;
  for (int k = 0; k < nout; ++k) aout[k] = bout[k] = miss;
  auto valid = [&](int i) { return z[i] != miss && z[i] - zsfc >= 0.0f; };
  auto hag = [&](int i) { return z[i] - zsfc; };
  int top = nin - 1;
  while (top >= 0 && !valid(top)) --top;
  int filled = 0;
  for (int k = 0; k < nout; ++k) {
    const float zt = zout[k];
    if (nin < 1 || top < 0 || zt > hag(top)) break;
    int i = 0;
    while (i <= top && !(valid(i) && hag(i) >= zt)) ++i;
    if (i > top) break;
    if (hag(i) == zt) {
      aout[k] = a[i];
      bout[k] = b[i];
      ++filled;
      continue;
    }
    int l = i - 1;
    while (l >= 0 && !valid(l)) --l;
    if (l < 0) {  // below the lowest level above the ground: the surface values
      aout[k] = asfc;
      bout[k] = bsfc;
      ++filled;
      continue;
    }
    const float f = (zt - hag(l)) / (hag(i) - hag(l));
    if (a[l] != miss && a[i] != miss) aout[k] = a[l] + f * (a[i] - a[l]);
    if (b[l] != miss && b[i] != miss && b[l] > 0.0f && b[i] > 0.0f)
      bout[k] = std::exp(std::log(b[l]) + f * (std::log(b[i]) - std::log(b[l])));
    ++filled;
  }
  if (filled <= 3) logline("WARNING: NUMBER OF INTERPOLATED LEVELS < 3");
}

void DDFF(float u, float v, float& dir, float& spd) {
  dir = std::atan2(u, v) * kNavDegPerRadF + 180.0f;
  spd = std::sqrt(u * u + v * v);
}

// A named routine of the program; only tests/thermo/test_parcelroutines.cpp calls it.
void LINTERP(float x1, float y1, float x2, float y2, float x, float& y) { y = y1 + (y2 - y1) / (x2 - x1) * (x - x1); }

// A named routine of the program; only tests/thermo/test_parcelroutines.cpp calls it.
float MIXRATIO_TEMP(float p, float w) {
  const float b = 26.66082f - std::log(p * w / (w + 0.622f));
  return (b - std::sqrt(b * b - 223.1986f)) / 0.018275805f;
}

void THERMODYNAMICS(const float* t, const float* td, const float* p, int n, float tp, float tdp, float pp,
                    float& cape, float& cin, float& pel, float& plcl, float& plfc, float& tpx, float& cape20,
                    float& themax, float& cape40, float& zx) {
  constexpr int kMax = 1200;
  thread_local float envtv[kMax], pp_[kMax], ptv[kMax], pt[kMax];
  cape = cin = pel = plcl = plfc = tpx = cape20 = cape40 = zx = SND_MISSING;
  if (n < 2 || n > kMax) return;
  // Environment virtual temperatures.
  for (int i = 0; i < n; ++i) {
    if (!(td[i] >= -200.0f && t[i] >= -200.0f && p[i] >= -1.0f)) return;
    const float e = 6.108f * std::exp(17.27f * td[i] / (td[i] + 237.3f));
    envtv[i] = (t[i] + 273.155f) * (1.0f + 0.61f * 0.622f * e / (p[i] - e));
  }
  // The parcel.
  const float e0 = std::exp((21.608288f * tdp + 493.9431f) / (tdp + 273.155f));
  const float q = 0.622f * e0 / pp;
  const float r0 = q / (1.0f - q);
  const float tl = tdp - (tp - tdp) * (0.001296f * tdp + 0.1963f);
  plcl = pp * std::pow((tl + 273.155f) / (tp + 273.155f), 3.4965f);
  const float thte = std::exp(2501000.0f * r0 / (1004.0f * (tl + 273.155f))) * (tp + 273.155f) *
                     std::pow(1000.0f / pp, 0.286f);
  if (thte < themax) return;
  themax = thte;
  // Parcel profile: dry below the condensation level, saturated above it,
  // in 10-hPa steps to the top of the sounding.
  const float ptop = p[n - 1];
  int m = 0;
  for (float pl = pp; pl > plcl && pl >= ptop && m < kMax; pl -= 10.0f, ++m) {
    pp_[m] = pl;
    pt[m] = (tp + 273.155f) * std::pow(pl / pp, 0.286f);
    ptv[m] = pt[m] * (1.0f + 0.61f * r0);
  }
  if (plcl >= ptop && m < kMax) {
    float tk = tl + 273.155f, r = r0, pl = plcl;
    pp_[m] = pl;
    pt[m] = tk;
    ptv[m] = tk * (1.0f + 0.61f * r);
    ++m;
    while (pl - 10.0f >= ptop && m < kMax) {
      const float gam = 0.009770917f * (1.0f + 2501000.0f * r / (287.0f * tk)) /
                        (1.0f + 6.255001E12f * r / (462844.0f * tk * tk));
      const float depth = 287.0f * ptv[m - 1] * std::log(pl / (pl - 10.0f)) / 9.81f;
      tk -= gam * depth;
      pl -= 10.0f;
      const float tc = tk - 273.155f;
      const float es = 6.108f * std::exp(17.27f * tc / (tc + 237.3f));
      r = 0.622f * es / (pl - es);
      pp_[m] = pl;
      pt[m] = tk;
      ptv[m] = tk * (1.0f + 0.61f * r);
      ++m;
    }
  }
  // Environment virtual temperature at a pressure, linear in pressure.
  auto env_at = [&](float px) {
    if (px >= p[0]) return envtv[0];
    for (int i = 0; i + 1 < n; ++i)
      if (p[i] >= px && px >= p[i + 1])
        return p[i] == p[i + 1] ? envtv[i] : envtv[i] + (px - p[i]) * (envtv[i + 1] - envtv[i]) / (p[i + 1] - p[i]);
    return envtv[n - 1];
  };
  cape = cin = cape20 = cape40 = 0.0f;
  float neg = 0.0f, neg2 = 0.0f, z = 0.0f, zrec = SND_MISSING;
  bool positive_seen = false;
  for (int k = 0; k + 1 < m; ++k) {
    const float p1 = pp_[k], p2 = pp_[k + 1];
    if (p1 <= 400.0f && cape <= 0.001f) break;
    const float tvp = 0.5f * (ptv[k] + ptv[k + 1]);
    const float tve = env_at(0.5f * (p1 + p2));
    const float lr = std::log(p1 / p2);
    const float b = 287.0f * (tvp - tve) * lr;
    z += 14.63f * (ptv[k] + ptv[k + 1]) * lr;
    if (tvp > tve && p1 <= plcl) {
      cape += b;
      if (!positive_seen) plfc = p1;
      positive_seen = true;
      pel = p2;
      tpx = pt[k + 1] - 273.155f;
      if (tl > -10.0f && tvp > 253.155f && tvp < 273.155f) cape20 += b;
      if (tvp > 233.155f && tvp < 253.155f) cape40 += b;
      cin += neg;
      neg = 0.0f;
      zrec = SND_MISSING;
    } else if (!positive_seen) {
      cin += b;
    } else {
      neg += b;
      neg2 += neg;
      if (zrec == SND_MISSING && std::fabs(neg2) >= cape) zrec = z;
    }
  }
  if (zrec != SND_MISSING) {
    zx = zrec;
  } else if (cape > 5.0f && tpx != SND_MISSING) {
    zx = z;
  }
}

// A named routine of the program; only tests/thermo/test_parcelroutines.cpp calls it.
void EQLEV(const float* p, const float* z, const float* te, const float* tp, float p0, float os, int n,
           float& pel, float& zel, float& tel) {
  pel = zel = tel = SND_MISSING;
  if (n < 1) return;
  float best = 99999.0f, bz = 0.0f, bt = 0.0f;
  int i0 = 0;
  while (i0 < n && p[i0] > p0) ++i0;
  for (int i = i0; i + 1 < n; ++i) {
    // A warm level with a cold one above it holds the crossing.
    if (!(tp[i] >= te[i]) || tp[i + 1] >= te[i + 1]) continue;
    float lo = std::log(p[i]), hi = std::log(p[i + 1]);
    for (int k = 0; k < 100; ++k) {
      const float lm = 0.5f * (lo + hi), pm = std::exp(lm);
      const float tenv = te[i] + (lm - std::log(p[i])) * (te[i + 1] - te[i]) / (std::log(p[i + 1]) - std::log(p[i]));
      const float d = TSA(os, pm) - tenv;
      if (std::fabs(d) < 0.1f || k == 99) {
        best = pm;
        bz = z[i] + (lm - std::log(p[i])) * (z[i + 1] - z[i]) / (std::log(p[i + 1]) - std::log(p[i]));
        bt = tenv;
        break;
      }
      (d > 0.0f ? lo : hi) = lm;
    }
  }
  if (best > 99998.0f) {
    pel = p[n - 1];
    zel = z[n - 1];
    tel = te[n - 1];
  } else {
    pel = best;
    zel = bz;
    tel = bt;
  }
}

void LININT(int npts, int nin, const float* pin, const float* vin, int nout, const float* pout, float* vout) {
  TraceScope tr("LININT");
  if (nin < 1 || nin > 50) return;
  for (int c = 0; c < npts; ++c) {
    const float* pc = pin + static_cast<long>(c) * nin;
    const float* vc = vin + static_cast<long>(c) * nin;
    for (int k = 0; k < nout; ++k) {
      float& out = vout[static_cast<long>(c) * nout + k];
      if (nin == 1) {
        out = vc[0];
        continue;
      }
      int i = PFIND(pout[k], pc, nin) - 1;  // the pair i, i + 1
      i = std::clamp(i, 0, nin - 2);
      out = pc[i + 1] == pc[i] ? vc[i] : vc[i] + (pout[k] - pc[i]) * (vc[i + 1] - vc[i]) / (pc[i + 1] - pc[i]);
    }
  }
}

// A named routine of the program; only tests/thermo/test_adiabats.cpp and
// tests/thermo/test_parcelroutines.cpp call it.
void PSEUDOLIFT(int n, float p1, float p2, float* t) {
  Trace tr("PSUDOLIFT start", "PSUDOLIFT end");
  if (n < 1) return;
  if (std::fabs(p1 - p2) < 1.0E-6f) {
    for (int k = 1; k <= n; ++k) t[k] = t[0];
    return;
  }
  const float h = (p2 - p1) * 100.0f / static_cast<float>(n);
  float f[4] = {0, 0, 0, 0};  // f at the last four steps, newest first
  float pa = p1 * 100.0f;
  for (int k = 0; k < n; ++k) {
    const float fk = PMALRRHS(pa, t[k]);
    f[3] = f[2];
    f[2] = f[1];
    f[1] = f[0];
    f[0] = fk;
    if (k < 3) {
      const float k1 = fk;
      const float k2 = PMALRRHS(pa + h / 2, t[k] + h / 2 * k1);
      const float k3 = PMALRRHS(pa + h / 2, t[k] + h / 2 * k2);
      const float k4 = PMALRRHS(pa + h, t[k] + h * k3);
      t[k + 1] = t[k] + h / 6 * (k1 + 2 * k2 + 2 * k3 + k4);
    } else {
      const float pred = t[k] + h / 24 * (55 * f[0] - 59 * f[1] + 37 * f[2] - 9 * f[3]);
      const float fp = PMALRRHS(pa + h, pred);
      t[k + 1] = t[k] + h / 24 * (9 * fp + 19 * f[0] - 5 * f[1] + f[2]);
    }
    pa += h;
  }
}

void PVALUE(float px, const float* p, int n, const float* v, float& vout) {
  TraceScope tr("PVALUE");
  vout = RMISSD;
  if (n < 1 || px > p[0] || px < p[n - 1]) return;
  if (std::fabs(p[0] - px) < 0.1f) {
    vout = v[0];
    return;
  }
  for (int i = 0; i + 1 < n; ++i) {
    if (p[i] >= px && px >= p[i + 1]) {
      vout = p[i] == p[i + 1] ? v[i] : lnp_interp(px, p[i], v[i], p[i + 1], v[i + 1]);
      return;
    }
  }
}

void CALCLFC(const float* p, const float* z, const float* t, const float* td, int n, float tp, float tdp,
             float pp, float& plfc, float& zlfc, float& wlfc) {
  Trace tr("CALCLFC start ", "CALCLFC end ");
  plfc = zlfc = wlfc = SND_MISSING;
  if (n < 2) return;
  float pl = 0, tlc = 0, dz = 0;
  {
    const bool keep = g_trace;
    g_trace = false;
    DRYLIFT(pp, tp, tdp, 0.0f, pl, tlc, dz);
    g_trace = keep;
  }
  const float ow = OW(tp, tdp, pp);
  const float thte = EPT(ow, ow, 1000.0f);
  for (int i = 0; i + 1 < n; ++i) {
    if (p[i + 1] > pl) continue;  // still below the condensation level
    float px = std::min(p[i], pl);
    for (int s = 0; s < 100 && px >= p[i + 1]; ++s, px -= 1.0f) {
      const float tpar = TMLAPS(thte, px);
      if (tpar == SND_MISSING) return;
      const float tenv = lnp_interp(px, p[i], t[i], p[i + 1], t[i + 1]);
      if (std::lround(tpar) > std::lround(tenv)) {
        plfc = px;
        zlfc = lnp_interp(px, p[i], z[i], p[i + 1], z[i + 1]);
        wlfc = AMIXR(lnp_interp(px, p[i], td[i], p[i + 1], td[i + 1]), px);
        return;
      }
    }
  }
}

// A named routine of the program; only tests/thermo/test_parcelroutines.cpp calls it.
int PARCEL1(const float* p, const float* t, const float* td, int n, float tp, float tdp, float pp, float* po,
            float* tpo, float* tdpo, float* tvp, float* tve, int maxout) {
  if (n < 2 || maxout < 1) return 0;
  float plcl = 0, tlc = 0, dz = 0;
  {
    const bool keep = g_trace;
    g_trace = false;
    DRYLIFT(pp, tp, tdp, 0.0f, plcl, tlc, dz);
    g_trace = keep;
  }
  float th = O(tp, pp);
  const float w = AMIXR(tdp, pp);
  const float os = OS(tlc, plcl);
  auto env = [&](float px, const float* v) {
    if (px >= p[0]) return v[0];
    for (int i = 0; i + 1 < n; ++i)
      if (p[i] >= px && px >= p[i + 1]) return p[i] == p[i + 1] ? v[i] : lnp_interp(px, p[i], v[i], p[i + 1], v[i + 1]);
    return v[n - 1];
  };
  int m = 0;
  auto add = [&](float px) {
    if (m >= maxout) return;
    float tpar, tdpar;
    if (px >= plcl) {
      tpar = TDA(th, px);
      tdpar = std::min(TMR(w, px), tpar);
    } else {
      tpar = TSA(os, px);
      tdpar = tpar;
    }
    po[m] = px;
    tpo[m] = tpar;
    tdpo[m] = tdpar;
    tvp[m] = TV(tpar, tdpar, px);
    tve[m] = TV(env(px, t), env(px, td), px);
    ++m;
  };
  add(pp);
  bool lcl_done = !(plcl < pp);
  for (int i = 0; i < n; ++i) {
    if (!(p[i] < pp)) continue;
    if (!lcl_done && p[i] <= plcl) {
      if (p[i] < plcl) add(plcl);
      lcl_done = true;
    }
    add(p[i]);
  }
  return m;
}

}  // namespace zv
