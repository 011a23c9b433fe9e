// Parcel analysis of one sounding column and the wet-bulb-zero level.
#include "thermo/convect.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>

#include "common/cmdstate.h"
#include "common/missing.h"
#include "common/prclset.h"
#include "common/runlog.h"
#include "common/sharp95.h"
#include "thermo/moist_table.h"
#include "thermo/qdxfunctions.h"
#include "thermo/sharp_access.h"
#include "thermo/sharp_composites.h"
#include "thermo/sharp_dcape.h"
#include "thermo/sharp_parcel.h"
#include "thermo/sharp_trace.h"
#include "thermo/soundingroutines.h"

namespace zv {

namespace {

constexpr float kMiss = RMISSD;
constexpr float kNoCcl = -9.9e31f;
constexpr int kWork = kIntposMax;
using Work = std::array<float, kWork>;

bool is_value(float v) { return v != kMiss && v != SND_MISSING && std::fabs(v) < 1.0e30f; }

// Linear interpolation in ln p between (p1, v1) and (p2, v2).
float lnp(float px, float p1, float v1, float p2, float v2) {
  return v1 + (std::log(px) - std::log(p1)) * (v2 - v1) / (std::log(p2) - std::log(p1));
}

// Environment temperature of level i for the LFC search and the areas: the
// virtual temperature with the virtual-temperature switch set.
float env_temp(const float* p, const float* t, const float* td, int i) {
  return VTMP ? TMKC(TVRK(t[i], td[i], p[i])) : t[i];
}

// The saturated parcel at temperature ts (Celsius) and p, compared with the
// environment: its virtual temperature with the switch set (its dew point is
// its temperature), so parcel and environment are measured alike.
float saturated_parcel(float ts, float p) { return VTMP ? TMKC(TVRK(ts, ts, p)) : ts; }

// Whether the saturated parcel on the pseudo-adiabat os at p is at least as
// warm as te.  In the grid kernels the table's root of TSA (within 0.035 K
// of TSA's answer) decides where the two lie more than 0.1 K apart; near the
// crossing TSA's own answer does, so the answer is always TSA's.
// apart: the parcel's temperature from the table's root minus te (0 where
// the table does not answer); lp the logarithm of p.
bool parcel_warmer(const MoistAdiabat& os, float p, float lp, float te, float& apart) {
  apart = 0.0f;
  const float near = os.near(p, lp);
  if (!std::isnan(near)) {
    const float d = saturated_parcel(near, p) - te;
    if (std::isfinite(d)) apart = d;
    if (d > 0.1f) return true;
    if (d < -0.1f) return false;
  }
  return saturated_parcel(os.tsa(p), p) >= te;
}

// O(t, p) in two parts, so that two temperatures at one pressure share the
// power: dry_factor(p) = (1000 / p)^0.286, o_of(t, f) = O(t, p).
float dry_factor(float p) { return std::pow(1000.0f / p, 0.286f); }
float o_of(float t, float f) {
  const float tk = t < 120.0f ? t + 273.16f : t;
  return tk * f - 273.16f;
}

// Sum of (mean parcel - mean environment) / (mean environment + 273.15) dz
// over the layers of a refined profile; positive layers or negative ones.
float area(const Work& the, const Work& thp, const Work& z, int m, bool positive) {
  float sum = 0.0f;
  for (int k = 1; k < m; ++k) {
    const float e = 0.5f * (the[k - 1] + the[k]), q = 0.5f * (thp[k - 1] + thp[k]);
    if (positive ? q > e : q < e) sum += (q - e) / (e + 273.15f) * (z[k] - z[k - 1]);
  }
  return 9.8f * sum;
}

// The equilibrium level: the top of the highest stretch above the LFC
// where the saturated parcel on the pseudo-adiabat osp is at least as warm
// as the environment (virtual temperatures with the switch set), found from
// the top of the column down in 5 hPa steps and narrowed to 0.1 hPa; the
// same parcel and the same column the positive area integrates, so the
// level closes the area that CAPE counts.  kMiss when the parcel is nowhere
// buoyant above the LFC.
float equilibrium_level(const float* p, const float* t, const float* td, int n, float osp, float plfc) {
  if (n < 2 || !is_value(plfc) || !is_value(osp)) return kMiss;
  const MoistAdiabat adiabat(osp);
  // The first layer holding px; on a column of strictly falling pressure
  // found by halving (the layers whose top is at or above px are a tail,
  // and the tail's first layer holds px when its bottom is at or below it).
  bool falling = true;
  for (int i = 0; i + 1 < n && falling; ++i) falling = p[i + 1] < p[i];
  int last = -1;  // the layer found last (the search keeps to a few)
  auto layer = [&](float px) {
    if (falling) {
      // Strictly inside the last layer's top: no lower layer holds px.
      if (last >= 0 && p[last] > px && px >= p[last + 1]) return last;
      int lo = 0, hi = n - 1;
      while (lo < hi) {
        const int m = (lo + hi) / 2;
        if (px >= p[m + 1]) hi = m;
        else lo = m + 1;
      }
      if (lo < n - 1 && p[lo] >= px && px >= p[lo + 1]) return last = lo;
      return -1;
    }
    for (int i = 0; i + 1 < n; ++i)
      if (p[i] >= px && px >= p[i + 1]) return i;
    return -1;
  };
  // The levels' logarithms and environment temperatures, taken once (the
  // search steps through the same few layers again and again).
  std::array<float, kWork> lg, te;
  std::array<signed char, kWork> cold;  // per layer: 1 no step can be buoyant, 0 unknown, -1 not yet looked at
  const int m = std::min(n, kWork);
  for (int i = 0; i < m; ++i) {
    lg[static_cast<std::size_t>(i)] = NAN;  // taken when first wanted
    te[static_cast<std::size_t>(i)] = env_temp(p, t, td, i);
    cold[static_cast<std::size_t>(i)] = -1;
  }
  auto log_p = [&](std::size_t i) {
    if (std::isnan(lg[i])) lg[i] = std::log(p[i]);
    return lg[i];
  };
  // Whether every step in layer i is decided "not buoyant" by the table
  // alone: the table's parcel is warmest at the layer's bottom and the
  // sounding coldest at one of its ends (linear in ln p), so when the two
  // are more than the 0.1 K apart that the table decides there, they are
  // at every pressure between (plain temperatures only: the parcel's
  // virtual temperature rises as the pressure falls).
  auto layer_cold = [&](int i) {
    auto& c = cold[static_cast<std::size_t>(i)];
    if (c < 0) {
      c = 0;
      if (!VTMP) {
        const float warmest = adiabat.near_highest(p[i + 1], p[i], log_p(static_cast<std::size_t>(i)));
        const float coldest = std::min(te[static_cast<std::size_t>(i)], te[static_cast<std::size_t>(i + 1)]) - 0.001f;
        if (warmest - coldest < -0.1f) c = 1;
      }
    }
    return c == 1;
  };
  auto buoyant = [&](float px) {
    const int i = layer(px);
    if (i < 0 || i + 1 >= m) return false;
    if (layer_cold(i)) return false;
    const auto a = static_cast<std::size_t>(i), b = a + 1;
    // lnp(px, p[i], te[i], p[i + 1], te[i + 1]) with the logarithms kept.
    const float lpx = std::log(px);
    const float la = log_p(a), lb = log_p(b);
    const float e = te[a] + (lpx - la) * (te[b] - te[a]) / (lb - la);
    float apart = 0.0f;
    return is_value(e) && parcel_warmer(adiabat, px, lpx, e, apart);
  };
  const float ptop = p[n - 1];
  if (!(ptop < plfc)) return kMiss;
  float hi = ptop;  // the lowest pressure checked so far, not buoyant
  if (buoyant(hi)) return hi;
  for (float q = ptop + 5.0f;; q += 5.0f) {
    const float lo = std::min(q, plfc);
    if (buoyant(lo)) {
      // The crossing lies between lo (buoyant) and hi (not).
      float a = lo, b = hi;
      while (a - b > 0.1f) {
        const float mid = 0.5f * (a + b);
        (buoyant(mid) ? a : b) = mid;
      }
      return a;
    }
    if (lo >= plfc) return kMiss;
    hi = lo;
    // The next steps strictly inside a layer the table shows too cold are
    // not buoyant either (the layer of such a step is that one).
    while (falling && last >= 0 && cold[static_cast<std::size_t>(last)] == 1) {
      const float next = std::min(q + 5.0f, plfc);
      if (next >= plfc || !(p[last] > next && next >= p[last + 1])) break;
      q += 5.0f;
      hi = next;
    }
  }
}

// Mean mixing ratio (g/kg) from level 1 up to plpl, weighted by ln p.
float mean_mixing_ratio(float plpl, const float* p, const float* td, int n) {
  auto w_at = [](float d, float pp) { return W(d, pp); };
  float sum = 0.0f, depth = 0.0f;
  for (int i = 0; i + 1 < n && p[i] > plpl; ++i) {
    const float top = std::max(p[i + 1], plpl);
    const float dtop = top == p[i + 1] ? td[i + 1] : lnp(top, p[i], td[i], p[i + 1], td[i + 1]);
    const float dl = std::log(p[i] / top);
    sum += 0.5f * (w_at(td[i], p[i]) + w_at(dtop, top)) * dl;
    depth += dl;
  }
  return depth > 0.0f ? sum / depth : w_at(td[0], p[0]);
}

// The mixed-layer parcel: potential temperature and mixing ratio averaged
// over the lowest 100 hPa (trapezoids in pressure, the top interpolated in
// ln p), brought to the pressure of level 1.  thm is the mean potential
// temperature (Celsius).  False when the column does not reach the top.
bool mixed_layer_parcel(const float* p, const float* t, const float* td, int n, float& pp, float& tp, float& tdp,
                        float& thm, float layer = 100.0f) {
  if (n < 2 || !is_value(p[0]) || !is_value(t[0]) || !is_value(td[0]) || !(layer > 0.0f)) return false;
  const float ptop = p[0] - layer;
  double sth = 0.0, sw = 0.0, depth = 0.0;
  auto theta = [](float tt, float pr) { return static_cast<double>(THTA(tt, pr)); };
  auto mixr = [](float d, float pr) { return static_cast<double>(W(d, pr)); };
  bool reached = false;
  for (int i = 0; i + 1 < n && !reached; ++i) {
    if (!is_value(p[i + 1]) || !is_value(t[i + 1]) || !is_value(td[i + 1])) return false;
    float p2 = p[i + 1], t2 = t[i + 1], d2 = td[i + 1];
    if (p2 <= ptop) {
      t2 = lnp(ptop, p[i], t[i], p[i + 1], t[i + 1]);
      d2 = lnp(ptop, p[i], td[i], p[i + 1], td[i + 1]);
      p2 = ptop;
      reached = true;
    }
    const double dp = static_cast<double>(p[i]) - p2;
    sth += 0.5 * (theta(t[i], p[i]) + theta(t2, p2)) * dp;
    sw += 0.5 * (mixr(td[i], p[i]) + mixr(d2, p2)) * dp;
    depth += dp;
  }
  if (!reached || !(depth > 0.0)) return false;
  const float thbar = static_cast<float>(sth / depth), wbar = static_cast<float>(sw / depth);
  pp = p[0];
  tp = thbar * std::pow(p[0] / 1000.0f, 0.2857143f) - 273.15f;
  tdp = std::min(TMR(wbar, p[0]), tp);
  thm = thbar - 273.15f;
  return true;
}

// The most unstable parcel: the level of the highest wet-bulb (so
// equivalent) potential temperature among the levels within 300 hPa of
// level 1; owp that wet-bulb potential temperature.
bool most_unstable_parcel(const float* p, const float* t, const float* td, int n, float& pp, float& tp, float& tdp,
                          float& owp, float layer = 300.0f) {
  bool found = false;
  for (int i = 0; i < n && is_value(p[i]) && p[i] >= p[0] - layer; ++i) {
    if (!is_value(t[i]) || !is_value(td[i])) continue;
    const float ow = OW(t[i], td[i], p[i]);
    if (!found || ow > owp) {
      found = true;
      owp = ow;
      pp = p[i];
      tp = t[i];
      tdp = td[i];
    }
  }
  return found;
}

}  // namespace

bool mixed_layer_start(const float* p, const float* t, const float* td, int n, float depth, float& pp, float& tp,
                       float& tdp) {
  float thm = 0.0f;
  return mixed_layer_parcel(p, t, td, n, pp, tp, tdp, thm, depth);
}

bool most_unstable_start(const float* p, const float* t, const float* td, int n, float depth, float& pp, float& tp,
                         float& tdp) {
  float owp = 0.0f;
  return most_unstable_parcel(p, t, td, n, pp, tp, tdp, owp, depth);
}

namespace {

// LIFTST; want_ow false leaves the wet-bulb potential temperature of a
// level parcel (options 1 and 3) at -9999 for a caller that never reads it.
void lift_start(int option, const float* p, const float* t, const float* td, int n, int idx, float& pp, float& tp,
                float& tdp, float& owp, bool want_ow) {
  if (g_trace) nc_trace("LIFTST start ", {static_cast<float>(idx), static_cast<float>(SFCHFLG)});
  pp = tp = tdp = owp = SND_MISSING;
  if (n >= 1) {
    switch (option) {
      case 0:
        if (!most_unstable_parcel(p, t, td, n, pp, tp, tdp, owp)) pp = tp = tdp = owp = SND_MISSING;
        break;
      case 2:
        if (!mixed_layer_parcel(p, t, td, n, pp, tp, tdp, owp)) pp = tp = tdp = owp = SND_MISSING;
        break;
      case 3:
        if (idx >= 1 && idx <= n) {
          pp = p[idx - 1];
          tp = t[idx - 1];
          tdp = td[idx - 1];
          if (want_ow) owp = OW(tp, tdp, pp);
        }
        break;
      default:
        pp = p[0];
        tp = t[0];
        tdp = td[0];
        if (want_ow) owp = OW(tp, tdp, pp);
        break;
    }
  }
  SHARP95_STRUCT.parcel_start[0] = pp;
  SHARP95_STRUCT.parcel_start[1] = tp;
  SHARP95_STRUCT.parcel_start[2] = tdp;
  if (g_trace) logline("LIFTST end");
}

}  // namespace

void LIFTST(const float* p, const float* t, const float* td, int n, int idx, float& pp, float& tp, float& tdp,
            float& owp) {
  lift_start(OPTION, p, t, td, n, idx, pp, tp, tdp, owp, true);
}

void FREECL(const float* p, const float* t, const float* td, int n, float plcl, float tlcl, float x, float& plfc,
            float& tlfc, float& tdlfc, float lifted) {
  nc_trace("FREECL start ", {plcl, tlcl, x, static_cast<float>(n)});
  plfc = tlfc = tdlfc = kMiss;
  int i = -1;
  for (int k = 0; k + 1 < n; ++k)
    if (p[k] >= plcl && plcl > p[k + 1]) {
      i = k;
      break;
    }
  bool done = i < 0 || !is_value(plcl) || !is_value(tlcl);
  // The saturated adiabat through the LCL, found once for every step.
  const float os = done ? 0.0f : std::isnan(lifted) ? wetlift_adiabat(plcl, tlcl) : lifted;
  const MoistAdiabat adiabat(os);
  for (; !done && i + 1 < n; ++i) {
    if (i + 1 == n - 1) break;  // the top layer: no LFC
    const float t0 = env_temp(p, t, td, i), t1 = env_temp(p, t, td, i + 1);
    // lnp(pc, p[i], t0, p[i + 1], t1) with the layer's logarithms taken once.
    const float l0 = std::log(p[i]), dl = std::log(p[i + 1]) - l0, dt = t1 - t0;
    for (int s = 0; s <= 1050 && !done; ++s) {
      const float pc = p[i] - static_cast<float>(s);
      if (pc >= plcl) continue;
      if (pc - p[n - 1] < 5.0f) {
        done = true;
        break;
      }
      const float lpc = std::log(pc);
      const float te = t0 + (lpc - l0) * dt / dl;
      float apart = 0.0f;  // parcel minus sounding from the table's root (0 without one)
      if (parcel_warmer(adiabat, pc, lpc, te, apart)) {
        plfc = pc;
        tlfc = te;
        tdlfc = lnp(pc, p[i], td[i], p[i + 1], td[i + 1]);
        done = true;
      }
      if (pc <= p[i + 1]) break;
      // Far colder than the sounding: the steps it cannot warm up to it in
      // change nothing and are left out.  Per hPa the parcel warms by at
      // most the dry-adiabatic 0.286 T / p (half as much again and 0.05 K
      // for the virtual temperature), the sounding by its layer's lapse;
      // both taken at the top of the layer, where they are largest.
      if (!done && apart < -0.2f) {
        const float ptop = std::max(p[i + 1], 1.0f);
        // Not past a step that ends the layer or the search.
        const float limit = std::max(p[i + 1], p[n - 1] + 5.0f);
        auto room = [&](int k) {
          while (k > 0 && !(p[i] - static_cast<float>(s + k) > limit)) --k;
          return std::max(k, 0);
        };
        int skip = 0;
        if (!VTMP) {
          // With plain temperatures the table's parcel only cools going up
          // (to a thousandth of a kelvin), so the gap closes by at most the
          // sounding's cooling, (dt / dl) / p per hPa; the table answers
          // over the steps left out (checked), each "colder" by more than
          // the 0.1 K it decides by.
          const float cools = std::max(dt / dl, 0.0f) / ptop;
          const float gap = -apart - 0.1f - 0.003f;
          const int most = cools > 0.0f ? static_cast<int>(std::min(gap / cools, 1100.0f)) : 1100;
          const int k = room(most);
          if (k > 1) {
            const float plo = p[i] - static_cast<float>(s + k);
            const float warmest = adiabat.near_highest(plo, pc, lpc);
            if (!std::isnan(warmest) && warmest - te <= apart + 0.002f) skip = k;
          }
        }
        if (skip == 0) {
          const float per_hpa = 1.5f * 0.286f * (te + apart + 275.0f) / ptop + 0.05f + std::fabs(dt / dl) / ptop;
          skip = room(static_cast<int>((-apart - 0.1f) / per_hpa));
        }
        s += skip;
      }
    }
  }
  if (g_trace) logline("FREECL end");
}

void CCLPAR(float plpl, const float* p, const float* z, const float* t, const float* td, int n, float& pccl,
            float& tccl, float& hccl) {
  if (g_trace) logline("CCLPAR start ");
  pccl = tccl = hccl = kNoCcl;
  if (n >= 2 && is_value(plpl)) {
    float w = 0.0f;
    bool surface = false;
    if (plpl == p[0]) {
      float d = td[0];
      w = W(d, p[0]);
      if (std::fabs(t[0] - td[0]) < 0.05f) {
        pccl = plpl;
        tccl = t[0];
        hccl = 0.0f;
        surface = true;
      }
    } else {
      w = mean_mixing_ratio(plpl, p, td, n);
    }
    // From the top down (levels below 300 hPa) to the first layer where the
    // mixing-ratio line passes from warmer than the sounding above to at
    // most as warm below; the crossing is bisected to 0.05 C.
    auto excess = [&](float s, int i) { return TMR(w, s) - lnp(s, p[i], t[i], p[i + 1], t[i + 1]); };
    for (int i = n - 2; !surface && i >= 0; --i) {
      if (p[i] < 300.0f) continue;
      if (!(TMR(w, p[i]) <= t[i]) || !(TMR(w, p[i + 1]) > t[i + 1])) continue;
      float lo = p[i + 1], hi = p[i], s = 0.5f * (lo + hi);
      for (int k = 0; k < 100; ++k) {
        s = 0.5f * (lo + hi);
        const float d = excess(s, i);
        if (std::fabs(d) < 0.05f) break;
        if (d > 0.0f) lo = s;  // the line is warmer: the crossing lies lower
        else hi = s;
      }
      pccl = s;
      tccl = lnp(s, p[i], t[i], p[i + 1], t[i + 1]);
      hccl = lnp(s, p[i], z[i], p[i + 1], z[i + 1]);
      break;
    }
    if (tccl > 120.0f && tccl != kNoCcl) tccl -= 273.16f;
  }
  if (g_trace) logline("CCLPAR end ");
}

float POSAREA(float plfc, float hlfc, float tlfc, float osp, const float* p, const float* z, const float* t, int n) {
  if (g_trace) logline("POSAREA start");
  const MoistAdiabat adiabat(osp);
  Work wz, wp, wt, the, thp;  // only the rows in use are read
  float cape = -1.0f;
  int m = 0;
  wp[0] = plfc;
  wz[0] = hlfc;
  wt[0] = tlfc;
  m = 1;
  for (int i = 0; i < n && m < kWork; ++i)
    if (p[i] < plfc) {
      wp[m] = p[i];
      wz[m] = z[i];
      wt[m] = t[i];
      ++m;
    }
  const float dz = (z[n - 1] - hlfc) / 25.0f;
  int iret = 0;
  if (m >= 2 && dz > 0.0f) INTPOS(dz, wz.data(), wp.data(), wt.data(), m, iret);
  if (iret != 99 && m >= 2) {
    // Levels where the table shows the parcel more than 0.1 K colder than
    // the environment (plain temperatures) have it colder in potential
    // temperature too; a layer between two of them adds nothing, and a
    // level only in such layers needs no saturated temperature.
    std::array<bool, kWork> colder{};
    std::array<float, kWork> ts;
    for (int k = 0; k < m; ++k) {
      const auto q = static_cast<std::size_t>(k);
      if (VTMP) ts[q] = adiabat.tsa(wp[q]);
      else ts[q] = adiabat.tsa_unless_colder(wp[q], wt[q], colder[q]);
    }
    for (int k = 0; k < m; ++k) {
      const auto q = static_cast<std::size_t>(k);
      const bool wanted = !colder[q] || (k > 0 && !colder[q - 1]) || (k + 1 < m && !colder[q + 1]);
      if (!wanted) continue;
      if (colder[q]) ts[q] = adiabat.tsa(wp[q]);
      const float f = dry_factor(wp[q]);
      the[q] = o_of(wt[q], f);
      thp[q] = o_of(saturated_parcel(ts[q], wp[q]), f);
    }
    // area(the, thp, wz, m, true) without the layers left out.
    float sum = 0.0f;
    for (int k = 1; k < m; ++k) {
      const auto q = static_cast<std::size_t>(k);
      if (colder[q - 1] && colder[q]) continue;
      const float e = 0.5f * (the[q - 1] + the[q]), pm = 0.5f * (thp[q - 1] + thp[q]);
      if (pm > e) sum += (pm - e) / (e + 273.15f) * (wz[q] - wz[q - 1]);
    }
    cape = 9.8f * sum;
    if (cape < 1.0f) cape = -1.0f;
  }
  if (g_trace) logline("POSAREA end");
  return cape;
}

float NEGAREA(float plcl, float th, float osp, const float* pp, const float* zp, const float* tp, int np) {
  if (g_trace) logline("NEGAREA start");
  const MoistAdiabat adiabat(osp);
  Work wz, wp, wt, the, thp;  // only the rows in use are read
  float cin = -1.0f;
  int m = std::min(np, kWork);
  std::copy(pp, pp + m, wp.begin());
  std::copy(zp, zp + m, wz.begin());
  std::copy(tp, tp + m, wt.begin());
  int iret = 0;
  const float dz = m >= 2 ? (wz[static_cast<std::size_t>(m - 1)] - wz[0]) / 25.0f : 0.0f;
  if (m >= 2 && dz > 0.0f) INTPOS(dz, wz.data(), wp.data(), wt.data(), m, iret);
  if (iret != 99 && m >= 2) {
    // Below the refined level at the LCL the parcel is dry; with no level
    // there the whole profile counts as saturated.
    int split = -1;
    for (int k = 0; k < m; ++k)
      if (std::fabs(wp[k] - plcl) <= 0.1f) {
        split = k;
        break;
      }
    for (int k = 0; k < m; ++k) {
      const float f = dry_factor(wp[k]);
      the[k] = o_of(wt[k], f);
      thp[k] = (split >= 0 && k <= split) ? th : o_of(saturated_parcel(adiabat.tsa(wp[k]), wp[k]), f);
    }
    cin = area(the, thp, wz, m, false);
    if (cin > -1.0f) cin = -1.0f;
  }
  if (g_trace) logline("NEGAREA end");
  return cin;
}

void ENERGY(float plpl, float tlpl, float dlpl, float hlpl, float plcl, float tlcl, float plfc, float peql,
            float tlfc, float teql, float hlfc, float heql, const float* p, const float* t, const float* z, int n,
            float& cape, float& cin, float& mpl, bool want_cin, bool want_mpl, float osl) {
  nc_trace("ENERGY start ", {plfc, static_cast<float>(n)});
  (void)hlpl;
  mpl = kMiss;
  if (!(plfc > 0.0f) || !is_value(plfc) || n < 2) {
    cape = -1.0f;
    cin = 1.0f;
    if (g_trace) logline("ENERGY end");
    return;
  }
  // The parcel's own saturated potential temperature, fixed at its
  // condensation level: above it the parcel follows that pseudo-adiabat
  // whatever the environment's temperature at the LFC.
  const float osp = std::isnan(osl) ? OS(tlcl, plcl) : osl;
  cape = POSAREA(plfc, hlfc, tlfc, osp, p, z, t, n);

  if (want_cin) {
    if (std::fabs(plpl - plfc) > 2.0f) {
      // The start, the levels up to the LFC with the LCL among them, and the
      // LFC; heights and temperatures are the sounding's at those pressures.
      Work wp, wz, wt;
      int m = 0;
      auto put = [&](float pp, float zz, float tt) {
        if (m < kWork) {
          wp[static_cast<std::size_t>(m)] = pp;
          wz[static_cast<std::size_t>(m)] = zz;
          wt[static_cast<std::size_t>(m)] = tt;
          ++m;
        }
      };
      auto at = [&](const float* v, float px) { return px >= p[0] ? v[0] : HCOUNT(p, v, n, px); };
      put(plpl, at(z, plpl), at(t, plpl));
      bool lcl_in = std::fabs(plcl - plpl) <= 0.1f;
      for (int i = 0; i < n; ++i) {
        if (!(p[i] < plpl) || !(p[i] > plfc)) continue;
        if (!lcl_in && p[i] <= plcl) {
          if (std::fabs(p[i] - plcl) > 0.1f) put(plcl, at(z, plcl), at(t, plcl));
          lcl_in = true;
        }
        put(p[i], z[i], t[i]);
      }
      if (!lcl_in && plcl > plfc) put(plcl, at(z, plcl), at(t, plcl));
      put(plfc, hlfc, tlfc);
      // Below the condensation level the parcel keeps its potential
      // temperature (its virtual one with the switch set: its mixing ratio
      // is conserved too).
      const float tstart = VTMP ? TMKC(TVRK(tlpl, dlpl, plpl)) : tlpl;
      cin = NEGAREA(plcl, O(tstart, plpl), osp, wp.data(), wz.data(), wt.data(), m);
    } else {
      cin = 1.0f;
    }
  }
  if (want_mpl) mpl = EMPL(p, z, t, n, osp, peql, teql, heql, cape);
  if (!is_value(mpl)) mpl = kMiss;
  if (g_trace) logline("ENERGY end");
}

void WBZERO(float zs, const float* p, const float* z, const float* t, const float* td, int n, float& pwbz,
            float& hwbz, float& twbz) {
  if (g_trace) logline("WBZERO start");
  pwbz = n >= 1 ? p[0] : kMiss;
  hwbz = zs;
  twbz = n >= 1 ? t[0] : kMiss;
  auto cel = [](float v) { return v > 220.0f ? v - 273.16f : v; };
  auto wetbulb_k = [&](int i) {
    float tt = cel(t[i]), dd = cel(td[i]);
    return TMCK(TW(tt, dd, p[i]));
  };
  if (n >= 1) {
    twbz = cel(t[0]);
    float prev = wetbulb_k(0);
    if (prev > 273.15f) {
      for (int i = 1; i < n; ++i) {
        const float cur = wetbulb_k(i);
        if (cur <= 273.15f) {
          // Linear in height from the level below, where the wet bulb is
          // above 0 C, to this one.
          const float f0 = (273.15f - prev) / (cur - prev);
          hwbz = z[i - 1] + f0 * (z[i] - z[i - 1]);
          const float f = (hwbz - z[i]) / (z[i - 1] - z[i]);
          pwbz = p[i] + f * (p[i - 1] - p[i]);
          twbz = cel(t[i]) + f * (cel(t[i - 1]) - cel(t[i]));
          break;
        }
        prev = cur;
      }
    }
  }
  if (g_trace) logline("WBZERO end");
}

namespace {

enum class Stop { parcel, lcl, ccl, lfc, el, all };

Stop stop_of(int code) {
  if (code >= 2 && code <= 7) return Stop::parcel;
  if (code >= 8 && code <= 14) return Stop::lcl;
  if (code >= 15 && code <= 19) return Stop::ccl;
  if (code >= 20 && code <= 25) return Stop::lfc;
  if (code >= 26 && code <= 29) return Stop::el;
  return Stop::all;
}

// Codes whose reader is known, so that the lean run may leave out what
// they do not read.
bool known_code(int code) { return code == 1 || code == -1 || (code >= 2 && code <= 77); }

}  // namespace

void define_for_option(int option) {
  float request = 0.0f;
  switch (option) {
    case 0:
      request = 300.0f;
      DEFINE_PARCEL(PARCEL_MOST_UNSTABLE, request);
      break;
    case 2:
      request = 100.0f;
      DEFINE_PARCEL(PARCEL_MIXED_LAYER, request);
      break;
    default:
      DEFINE_PARCEL(PARCEL_SURFACE, request);
      break;
  }
}

namespace {

// Defines the module's parcel for the option and lifts the parcel the
// analysis chose, measured as the areas measure it (plain temperatures
// unless the virtual-temperature switch is set); returns its CAPE.
float lift_module(float plpl, float tlpl, float dlpl) {
  define_for_option(OPTION);
  const ParcelBuoyancyScope buoyancy(VTMP ? ParcelBuoyancy::Virtual : ParcelBuoyancy::Plain);
  return PARCEL(-1.0f, -1.0f, plpl, tlpl, dlpl, SHARP95_STRUCT.parcel_results);
}

// The analysis of the parcel `option` chooses (as OPTION does).
void convect(int option, std::int16_t code16, const float* p, const float* t, const float* td, const float* z, int n,
             int idx, ConvectResults& r, ConvectRun run) {
  using R = ConvectResults;
  const int code = code16;
  const bool full = run == ConvectRun::full;
  const bool lean = (run == ConvectRun::lean || run == ConvectRun::grid) && known_code(code);
  const bool relift = full || (code >= 31 && code <= 75);
  // The grid loop reads the module's lift only for the codes that re-lift.
  const bool module_lift = !(run == ConvectRun::grid && lean && !relift);
  const Stop stop = full ? Stop::all : stop_of(code);
  r = ConvectResults{};
  r.ierr = 0;
  auto& pr = SHARP95_STRUCT.parcel_results;
  bool no_lfc = false;

  // A lean untraced run leaves out the values its code does not read (no
  // code reads the parcel's wet-bulb potential temperature or mixing
  // ratio); traced runs compute every step as written.
  const bool skip = lean && !g_trace;
  auto wanted = [&](int c) { return !skip || code == c; };

  // The parcel.
  lift_start(option, p, t, td, n, idx, r[R::PLPL], r[R::TLPL], r[R::DLPL], r[R::OWLP], !skip);
  const float plpl = r[R::PLPL], tlpl = r[R::TLPL], dlpl = r[R::DLPL];
  const bool parcel_ok = QC(plpl) && QC(tlpl) && QC(dlpl) && plpl > 0.0f;
  if (parcel_ok) {
    if (wanted(5)) r[R::HLPL] = std::max(0.0f, HCOUNT(p, z, n, plpl));
    if (wanted(6)) r[R::THLP] = THTA(tlpl, plpl);
    if (wanted(7)) r[R::TELP] = OS(tlpl, plpl) + 273.15f;
    if (!skip) r[R::MLPL] = AMIXR(dlpl, plpl);
  }
  if (stop == Stop::parcel) return;

  // Lifting condensation level.
  int isw = tlpl > 0.0f ? 1 : -1;
  float plcl = SND_MISSING, rise = SND_MISSING, tlcl = SND_MISSING, dlcl = SND_MISSING, mlcl = SND_MISSING;
  if (parcel_ok) TPZLCL(p, t, td, n, tlpl, dlpl, plpl, isw, plcl, rise, tlcl, dlcl, mlcl);
  r[R::PLCL] = plcl;
  r[R::TLCL] = tlcl;
  r[R::DLCL] = dlcl;
  r[R::MLCL] = mlcl;
  // The LCL's height above the start in the sounding itself (its heights
  // interpolated in ln p at the two pressures), as the composites read it;
  // the parcel's dry-adiabatic rise where the sounding does not span it.
  {
    const float zl = plcl > 0.0f ? HCOUNT(p, z, n, plcl) : -999.9f;
    const float zp = parcel_ok ? HCOUNT(p, z, n, plpl) : -999.9f;
    r[R::HLCL] = zl != -999.9f && zp != -999.9f ? std::max(zl - zp, 0.0f) : rise;
  }
  if (!(plcl > 0.0f)) {
    no_lfc = true;
  } else {
    // The saturated adiabat through the LCL, found once: the LCL's own
    // value, the LFC search (as WETLIFT takes it, from the kelvin
    // temperature), the EL search and the areas.
    const float osl = OS(tlcl, plcl);
    const float lifted = tlcl < 120.0f ? (osl >= 220.0f ? osl + 273.16f : osl) : NAN;
    if (wanted(13)) r[R::THLC] = THTA(tlcl, plcl);
    r[R::TELC] = osl + 273.15f;
    if (stop == Stop::lcl) return;

    // Convective condensation level.
    if (!lean || stop == Stop::ccl || code == 77) {
      CCLPAR(plpl, p, z, t, td, n, r[R::PCCL], r[R::TCCL], r[R::HCCL]);
      if (is_value(r[R::TCCL])) {
        r[R::THCC] = THTA(r[R::TCCL], r[R::PCCL]);
        r[R::TECC] = OS(r[R::TCCL], r[R::PCCL]) + 273.15f;
      }
    }
    if (stop == Stop::ccl) return;

    // Level of free convection.
    float plfc = kMiss, tlfc = kMiss, dlfc = kMiss;
    FREECL(p, t, td, n, plcl, tlcl, dlcl, plfc, tlfc, dlfc, lifted);
    r[R::PLFC] = plfc;
    r[R::TLFC] = tlfc;
    r[R::DLFC] = dlfc;
    no_lfc = !is_value(plfc);
    // Convective temperature: the bottom temperature raised by whole
    // degrees until the LFC comes down to the LCL, on a copy.  The LFC is
    // found on whole-hPa steps from a level's pressure, so the first step
    // above the LCL lies up to 1 hPa above it: an LFC within that step is
    // at the LCL.  (Comparing the whole-hPa parts of the two pressures
    // instead never matches for some fractional surface pressures, and
    // the search ran on by up to 30 degrees.)
    auto lfc_at_lcl = [](float pl, float pf) { return is_value(pf) && pl > 0.0f && pl - pf <= 1.0f + 1e-3f; };
    if (!no_lfc && !lfc_at_lcl(plcl, plfc) && (!lean || code == 31)) {
      float pp2 = 0, tp2 = 0, dp2 = 0, ow2 = 0;
      lift_start(option, p, t, td, n, idx, pp2, tp2, dp2, ow2, true);
      Work tw{};
      const int m = std::min(n, kWork);
      std::copy(t, t + m, tw.begin());
      const float t1 = tw[0];
      do {
        tw[0] += 1.0f;
        int isw2 = 1;
        float pl2 = 0, dz2 = 0, tl2 = 0, dl2 = 0, ml2 = 0, pf2 = 0, tf2 = 0, df2 = 0;
        TPZLCL(p, tw.data(), td, m, tw[0], dp2, pp2, isw2, pl2, dz2, tl2, dl2, ml2);
        FREECL(p, tw.data(), td, m, pl2, tl2, dl2, pf2, tf2, df2);
        if (lfc_at_lcl(pl2, pf2)) break;
      } while (tw[0] < t1 + 30.0f);
      r[R::TCNV] = tw[0];
    }
    if (!no_lfc) {
      if (is_value(tlfc)) {
        r[R::TDIFLCLF] = tlcl - tlfc;
        if (is_value(r[R::TCCL])) r[R::TDIFCCLF] = r[R::TCCL] - tlfc;
      }
      r[R::HLFC] = HCOUNT(p, z, n, plfc);
      if (wanted(24)) r[R::THLF] = THTA(tlfc, plfc);
      if (wanted(25)) r[R::TELF] = OS(tlfc, plfc) + 273.15f;
      if (stop == Stop::lfc || (lean && (code == 76 || code == 77))) return;
      // Inside the grid loop (trace off, the module's results unread) the
      // downdraft CAPE reads the sounding table alone: the composite's own
      // lift and shears, the module's lift and the equilibrium level are
      // left out, and the downdraft is worked out as the composite does.
      if (code == 32 && skip && run == ConvectRun::grid && module_results_unread()) {
        float src = 0, tdown = 0;
        r[R::DCAPE] = DCAPE(src, tdown);
        pr.dcape = r[R::DCAPE];
        return;
      }

      // Equilibrium level from the module's lift of the same parcel.
      const float mcape = module_lift ? lift_module(plpl, tlpl, dlpl) : kMiss;
      r[R::CAPE] = mcape;
      // Inside the grid loop (trace off) CAPE and CIN read no equilibrium
      // level: their areas end at the sounding's top, and only the maximum
      // parcel level, which neither reads, starts from it.
      const bool el_unread = skip && run == ConvectRun::grid && (code == 1 || code == -1);
      const float peql = el_unread ? kMiss : equilibrium_level(p, t, td, n, osl, plfc);
      r[R::PEQL] = peql;
      // The EL's temperature, dew point and height serve the maximum parcel
      // level and their own codes.
      if (QC(peql) && (!skip || (code >= 27 && code <= 30))) {
        r[R::TEQL] = I_TEMP(peql, COORD_PRES);
        r[R::DEQL] = I_DWPT(peql, COORD_PRES);
        r[R::HEQL] = HCOUNT(p, z, n, peql);
      }
      if (stop == Stop::el) return;

      // CAPE and CIN on every road come from the one integration of the
      // areas, so a grid of a column and the point analysis of the same
      // column agree; the module's lift gives the layer energies and levels.
      const bool areas = !lean || !(relift || code == 76 || code == 77);
      if (areas) {
        const bool want_cin = !lean || code == -1;
        const bool want_mpl = !lean || code == 30;
        Work tenv;
        const int m = std::min(n, kWork);
        for (int i = 0; i < m; ++i) tenv[static_cast<std::size_t>(i)] = VTMP ? env_temp(p, t, td, i) : t[i];
        const float teql = VTMP && QC(r[R::DEQL]) ? TMKC(TVRK(r[R::TEQL], r[R::DEQL], peql)) : r[R::TEQL];
        ENERGY(plpl, tlpl, dlpl, r[R::HLPL], plcl, tlcl, plfc, peql, tlfc, teql, r[R::HLFC], r[R::HEQL], p,
               tenv.data(), z, m, r[R::CAPE], r[R::CIN], r[R::MPL], want_cin, want_mpl, osl);
      }
      if (relift) {
        const float again = lean ? mcape : lift_module(plpl, tlpl, dlpl);
        if (!areas) {
          r[R::CAPE] = again;
          r[R::CIN] = pr.cin;
        }
        const float vals[10] = {pr.cape_3km, pr.cape_6km, pr.p_0c,  pr.p_m10c, pr.p_m20c,
                                pr.p_m30c,   pr.h_0c,     pr.h_m10c, pr.h_m20c, pr.h_m30c};
        for (int k = 0; k < 10; ++k) r[R::CAPE3 + k] = vals[k];
        if (code == 32 || full) {
          CB_SIGTOR();
          r[R::DCAPE] = pr.dcape;
          // The composite leaves its mixed-layer parcel in the results; the
          // displays' later indices read the parcel chosen here.
          if (full) lift_module(plpl, tlpl, dlpl);
        }
      }
    }
  }
  if (no_lfc) {
    for (int pos : {R::PLFC, R::TLFC, R::DLFC, R::HLFC, R::THLF, R::TELF, R::PEQL, R::TEQL, R::DEQL, R::HEQL,
                    R::MPL, R::TCNV, R::TDIFLCLF, R::TDIFCCLF, R::CAPE3, R::CAPE6})
      r[pos] = kMiss;
    r[R::CIN] = 1.0f;
    r[R::DCAPE] = 1.0f;
    r[R::CAPE] = -1.0f;
    r.ierr = 1;
    if (full) {
      // The point displays show the downdraft CAPE and lift the module's
      // parcel whether or not this one is free to rise.
      if (parcel_ok) lift_module(plpl, tlpl, dlpl);
      float src = 0, tdown = 0;
      r[R::DCAPE] = DCAPE(src, tdown);
      pr.dcape = r[R::DCAPE];
    }
  }
}

}  // namespace

int convect_position(int code) {
  using R = ConvectResults;
  static constexpr int kByCode[] = {
      0,       0,       R::PLPL, R::TLPL, R::DLPL, R::HLPL, R::THLP, R::TELP,  // 0-7
      R::PLCL, R::HLCL, R::TLCL, R::DLCL, R::MLCL, R::THLC, R::TELC,           // 8-14
      R::PCCL, R::TCCL, R::HCCL, R::THCC, R::TECC,                             // 15-19
      R::PLFC, R::TLFC, R::DLFC, R::HLFC, R::THLF, R::TELF,                    // 20-25
      R::PEQL, R::TEQL, R::DEQL, R::HEQL, R::MPL,  R::TCNV, R::DCAPE,          // 26-32
      R::CAPE3, R::CAPE6, R::P0C, R::PM10C, R::PM20C, R::PM30C,                // 33-38
      R::H0C,  R::HM10C, R::HM20C, R::HM30C};                                  // 39-42
  if (code == 1) return R::CAPE;
  if (code == -1) return R::CIN;
  if (code == 76) return R::TDIFLCLF;
  if (code == 77) return R::TDIFCCLF;
  if (code >= 0 && code < static_cast<int>(std::size(kByCode))) return kByCode[code];
  return 0;
}

void CALCCONVECT(std::int16_t code, int /*sfchflg*/, const float* p, const float* t, const float* td,
                 const float* z, int n, int idx, ConvectResults& r, ConvectRun run) {
  nc_trace("CALCCONVECT start ", {static_cast<float>(idx), static_cast<float>(code)});
  convect(OPTION, code, p, t, td, z, n, idx, r, run);
  SHARP95_STRUCT.convect_pair[0] = r[ConvectResults::CAPE];
  SHARP95_STRUCT.convect_pair[1] = r[ConvectResults::CIN];
  if (g_trace) logline("CALCCONVECT end ");
}

void CALCCONVECT_ALL(int sfchflg, const float* p, const float* t, const float* td, const float* z, int n, int idx,
                     ConvectResults& r) {
  CALCCONVECT(31, sfchflg, p, t, td, z, n, idx, r, ConvectRun::full);
}

namespace {

// Runs an analysis of another parcel inside a caller's: the stored (CAPE,
// CIN) pair and the module's parcel start restored at its end.
class OtherParcelScope {
 public:
  OtherParcelScope() {
    const auto& s = SHARP95_STRUCT;
    std::copy(std::begin(s.convect_pair), std::end(s.convect_pair), pair_.begin());
    std::copy(std::begin(s.parcel_start), std::end(s.parcel_start), start_.begin());
  }
  ~OtherParcelScope() {
    auto& s = SHARP95_STRUCT;
    std::copy(pair_.begin(), pair_.end(), std::begin(s.convect_pair));
    std::copy(start_.begin(), start_.end(), std::begin(s.parcel_start));
  }
  OtherParcelScope(const OtherParcelScope&) = delete;
  OtherParcelScope& operator=(const OtherParcelScope&) = delete;

 private:
  std::array<float, 2> pair_{};
  std::array<float, 3> start_{};
};

}  // namespace

ParcelEnergy parcel_energy(int option, const float* p, const float* t, const float* td, const float* z, int n) {
  // The analysis of code 1 as the grid loop runs it: its areas alone, the
  // module's lift left out.
  // The option is passed down, not set: the grid loop runs columns on
  // several threads, which share the parcel option.
  const OtherParcelScope other;
  ConvectResults r;
  convect(option, 1, p, t, td, z, n, 1, r, ConvectRun::grid);
  return {r[ConvectResults::CAPE], r[ConvectResults::HLCL]};
}

}  // namespace zv
