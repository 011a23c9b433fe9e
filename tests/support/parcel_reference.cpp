// The parcel references of parcel_reference.h.
#include "support/parcel_reference.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "support/moist_reference.h"

namespace zvtest {

namespace parcelref {

double es_hpa(double tc) { return bolton_es(tc + 273.15) / 100.0; }
double mixing(double td, double p) {
  const double e = es_hpa(td);
  return kEps * e / (p - e);
}
// The vapour w is in kg/kg: 300 K with 0.01 gives about 301.8 K, and dry air keeps its
// temperature.
double virt(double tk, double w) { return tk * (1.0 + w / kEps) / (1.0 + w); }

// Rows must run from high to low pressure and not be empty. Pressures outside the column take the
// nearest end row's value. Between 1000 and 500 hPa, 707.1 hPa lies halfway in ln p, so f is about
// 0.5.
double at(const RefColumn& c, const std::vector<double>& v, double px) {
  if (px >= c.p.front()) return v.front();
  for (std::size_t i = 0; i + 1 < c.n(); ++i)
    if (c.p[i] >= px && px >= c.p[i + 1]) {
      const double f = std::log(c.p[i] / px) / std::log(c.p[i] / c.p[i + 1]);
      return v[i] + f * (v[i + 1] - v[i]);
    }
  return v.back();
}

// Saturated air (t0 equal to td0) makes the logarithm zero, so the level is the start itself.
void lcl(double p0, double t0, double td0, double& pl, double& tl) {
  const double tk = t0 + 273.15, tdk = td0 + 273.15;
  tl = 1.0 / (1.0 / (tdk - 56.0) + std::log(tk / tdk) / 800.0) + 56.0;
  pl = p0 * std::pow(tl / tk, 1.0 / kKappa);
}

double exact_lcl(double p0, double t0, double td0) {
  const double w0 = mixing(td0, p0), tk = t0 + 273.15;
  // The saturation mixing ratio falls along the dry adiabat with height, so a value above w0 means
  // mid is still below condensation and becomes the high-pressure bound.
  double lo = 1.0, hi = p0;
  for (int k = 0; k < 60; ++k) {
    const double mid = 0.5 * (lo + hi);
    const double t = tk * std::pow(mid / p0, kKappa) - 273.15;
    (mixing(t, mid) > w0 ? hi : lo) = mid;
  }
  return 0.5 * (lo + hi);
}

double theta_e(double p, double t, double td) {
  const double w = mixing(td, p), tk = t + 273.15;
  double pl = 0, tl = 0;
  lcl(p, t, td, pl, tl);
  // The factor 1000 w turns kg/kg into g/kg for the exponent, while the other terms use w as it
  // is.
  return tk * std::pow(1000.0 / p, 0.2854 * (1.0 - 0.28 * w)) *
         std::exp((3.376 / tl - 0.00254) * 1000.0 * w * (1.0 + 0.81 * w));
}

}  // namespace parcelref

RefParcelStart ref_surface_parcel(const RefColumn& c) { return {c.p[0], c.t[0], c.td[0]}; }

RefParcelStart ref_mixed_layer_parcel(const RefColumn& c) {
  using namespace parcelref;
  const double top = c.p[0] - 100.0;
  double sth = 0, sw = 0, depth = 0;
  // The last slab is cut at top: rows at 1000, 950 and 880 hPa give slabs of 50 and 50 hPa, the
  // second ending at an interpolated 900. Without a second row depth stays zero and the means are
  // undefined.
  for (std::size_t i = 0; i + 1 < c.n() && c.p[i] > top; ++i) {
    const double p2 = std::max(c.p[i + 1], top);
    const double t2 = at(c, c.t, p2), d2 = at(c, c.td, p2);
    auto th = [](double t, double p) { return (t + 273.15) * std::pow(1000.0 / p, kKappa); };
    const double dp = c.p[i] - p2;
    sth += 0.5 * (th(c.t[i], c.p[i]) + th(t2, p2)) * dp;
    sw += 0.5 * (mixing(c.td[i], c.p[i]) + mixing(d2, p2)) * dp;
    depth += dp;
  }
  const double thm = sth / depth, wm = sw / depth;
  RefParcelStart s;
  s.p = c.p[0];
  s.t = thm * std::pow(c.p[0] / 1000.0, kKappa) - 273.15;
  // Dew point of the mean mixing ratio at the surface pressure.
  const double e = wm * s.p / (kEps + wm);
  double lo = -90, hi = 50;
  for (int k = 0; k < 80; ++k) {
    const double mid = 0.5 * (lo + hi);
    (es_hpa(mid) < e ? lo : hi) = mid;
  }
  s.td = 0.5 * (lo + hi);
  return s;
}

RefParcelStart ref_most_unstable_parcel(const RefColumn& c) {
  std::size_t best = 0;
  double thmax = -1;
  // The scan stops at the first row beyond the 300-hPa limit, and of equal maxima the lowest row
  // wins.
  for (std::size_t i = 0; i < c.n() && c.p[i] >= c.p[0] - 300.0; ++i) {
    const double th = parcelref::theta_e(c.p[i], c.t[i], c.td[i]);
    if (th > thmax) {
      thmax = th;
      best = i;
    }
  }
  return {c.p[best], c.t[best], c.td[best]};
}

RefResult ref_parcel(const RefColumn& c, const RefParcelStart& s, bool virtual_buoyancy, double dp) {
  using namespace parcelref;
  RefResult r;
  double pl = 0, tl = 0;
  lcl(s.p, s.t, s.td, pl, tl);
  r.plcl = pl;
  const double w0 = mixing(s.td, s.p), t0 = s.t + 273.15;
  // The ladder from the start to the top, dp apart, with the
  // pseudo-adiabat carried along above the condensation level.
  const double ptop = c.p.back();
  std::vector<double> lp, buoy, tpar;
  double tm = tl, pm = pl;  // the moist parcel, kelvin and hPa
  auto moist_to = [&](double target) {
    // The state in tm and pm carries over between calls, so targets must come in falling pressure.
    // Steps are at most 5 hPa: a 10-hPa ladder interval takes two, a 0.1-hPa one a single step.
    while (pm - target > 1e-9) {
      const double step = std::min(5.0, pm - target) * 100.0;  // Pa
      const double pp = pm * 100.0, h = -step;
      const double k1 = pseudo_dtdp(pp, tm), k2 = pseudo_dtdp(pp + h / 2, tm + h / 2 * k1),
                   k3 = pseudo_dtdp(pp + h / 2, tm + h / 2 * k2), k4 = pseudo_dtdp(pp + h, tm + h * k3);
      tm += h / 6 * (k1 + 2 * k2 + 2 * k3 + k4);
      pm -= step / 100.0;
    }
    return tm;
  };
  // The small tolerance keeps the top level on the ladder despite rounding in the repeated
  // subtraction; dp must be positive.
  for (double p = s.p; p >= ptop - 1e-9; p -= dp) {
    double tp = 0, wp = 0;
    if (p > pl) {
      tp = t0 * std::pow(p / s.p, kKappa);
      wp = w0;
    } else {
      tp = moist_to(p);
      const double e = bolton_es(tp) / 100.0;
      wp = kEps * e / (p - e);
    }
    const double te = at(c, c.t, p) + 273.15;
    double b = tp - te;
    if (virtual_buoyancy) b = virt(tp, wp) - virt(te, mixing(at(c, c.td, p), p));
    lp.push_back(p);
    buoy.push_back(b);
    tpar.push_back(tp);
  }
  const std::size_t m = lp.size();
  // Level of free convection: the first level above the condensation level
  // where the parcel is at least as warm; equilibrium level: the top of the
  // last buoyant stretch above it.
  std::size_t lfc = m;
  for (std::size_t k = 0; k < m; ++k)
    if (lp[k] < pl && buoy[k] >= 0.0) {
      lfc = k;
      break;
    }
  // With no free level, lfc stays at m and the free and equilibrium levels, CAPE and CIN all keep
  // their zeros.
  if (lfc < m) {
    r.free = true;
    r.plfc = lp[lfc];
    std::size_t el = m - 1;
    for (std::size_t k = lfc; k + 1 < m; ++k)
      if (buoy[k] >= 0.0 && buoy[k + 1] < 0.0) el = k;
    r.pel = lp[el];
    for (std::size_t k = 0; k + 1 < m; ++k) {
      // Trapezoid in ln p: a mean buoyancy of 2 K from 500 to 499.9 hPa gives about 0.115 J/kg.
      // Layers from lfc up add only positive area to CAPE, those below only negative area to CIN,
      // which is therefore never positive.
      const double a = kRd * 0.5 * (buoy[k] + buoy[k + 1]) * std::log(lp[k] / lp[k + 1]);
      if (k >= lfc) r.cape += std::max(a, 0.0);
      else r.cin += std::min(a, 0.0);
    }
  }
  // Lifted index at 500 hPa; with virtual_buoyancy parcel and environment
  // in virtual temperature, each with its own vapour (the parcel's start
  // mixing ratio below its condensation level, saturation above).
  {
    // This level is worked out directly, since the ladder need not contain 500 hPa.
    const double p5 = 500.0;
    double tpl = 0, wpl = w0;
    if (p5 > pl) {
      tpl = t0 * std::pow(p5 / s.p, kKappa);
    } else {
      // the pseudo-adiabat through the condensation point, followed to 500 hPa
      tpl = pseudo_adiabat_between(tl, pl, p5);
      const double e = bolton_es(tpl) / 100.0;
      wpl = kEps * e / (p5 - e);
    }
    const double te = at(c, c.t, p5) + 273.15;
    r.li = virtual_buoyancy ? virt(te, mixing(at(c, c.td, p5), p5)) - virt(tpl, wpl) : te - tpl;
  }
  // Precipitable water: the specific humidity over the rows (trapezoids).
  for (std::size_t i = 0; i + 1 < c.n(); ++i) {
    auto q = [&](std::size_t k) {
      const double w = mixing(c.td[k], c.p[k]);
      return w / (1.0 + w);
    };
    // Pa over gravity gives kg per square metre, which equals mm of water: 0.01 kg/kg over 100 hPa
    // is about 10.2 mm.
    r.pw += 0.5 * (q(i) + q(i + 1)) * (c.p[i] - c.p[i + 1]) * 100.0 / 9.80665;
  }
  return r;
}

double ref_convective_temperature(const RefColumn& col) {
  using namespace parcelref;
  // Each probe overwrites the bottom temperature, so the work is done on a copy, and interpolation
  // in the lowest layer sees the heated ground.
  RefColumn c = col;
  auto buoyant = [&](double ts) {
    c.t[0] = ts;
    const double pl = exact_lcl(c.p[0], ts, c.td[0]);
    const double tl = (ts + 273.15) * std::pow(pl / c.p[0], kKappa) - 273.15;
    return tl >= at(c, c.t, pl);
  };
  if (buoyant(col.t[0])) return col.t[0];
  for (double ts = col.t[0] + 0.25; ts <= col.t[0] + 30.0 + 1e-9; ts += 0.25) {
    if (!buoyant(ts)) continue;
    // The step before failed the test and this one passed, so the crossing lies between. Eight
    // halvings bring 0.25 K below 0.001 K, and hi is returned because it has passed the test.
    double lo = ts - 0.25, hi = ts;
    while (hi - lo > 0.001) {
      const double mid = 0.5 * (lo + hi);
      (buoyant(mid) ? hi : lo) = mid;
    }
    return hi;
  }
  return NAN;
}

}  // namespace zvtest
