// The Weisman-Klemp sounding and its reference parcel analysis; see
// weisman_klemp.h.  Everything here is double precision and independent of
// the program's thermodynamic library.
#include "support/weisman_klemp.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zvtest {

namespace {

constexpr double kRd = 287.04, kCp = 1005.7, kG = 9.80665, kEps = 0.622;
constexpr double kKappa = kRd / kCp;
constexpr double kStep = 2.0;  // m, the fine grid of the profile and the parcel

double es_bolton(double tk) {  // hPa over water
  const double t = tk - 273.15;
  return 6.112 * std::exp(17.67 * t / (t + 243.5));
}
double ws_of(double tk, double p) {  // kg/kg
  const double e = es_bolton(tk);
  return kEps * e / (p - e);
}
double tv_of(double tk, double w) { return tk * (1.0 + w / kEps) / (1.0 + w); }
// Dew point (K) of vapour pressure e (hPa), Bolton inverted.
double td_of_e(double e) {
  const double x = std::log(e / 6.112);
  return 243.5 * x / (17.67 - x) + 273.15;
}

double theta_at(const WkParams& w, double z) {
  if (z <= w.z_tr) return w.theta0 + (w.theta_tr - w.theta0) * std::pow(z / w.z_tr, 1.25);
  return w.theta_tr * std::exp(kG * (z - w.z_tr) / (kCp * w.t_tr));
}
double rh_at(const WkParams& w, double z) {
  if (z <= w.z_tr) return 1.0 - 0.75 * std::pow(z / w.z_tr, 1.25);
  return 0.25;
}

// Temperature and mixing ratio at height z and pressure p.
void t_w_at(const WkParams& w, double z, double p, double& tk, double& q) {
  tk = theta_at(w, z) * std::pow(p / 1000.0, kKappa);
  const double e = rh_at(w, z) * es_bolton(tk);
  q = std::min(kEps * e / (p - e), w.qv_max / 1000.0);
}

double dlnp_dz(const WkParams& w, double z, double p) {
  double tk = 0, q = 0;
  t_w_at(w, z, p, tk, q);
  return -kG / (kRd * tv_of(tk, q));
}

// ln p on the fine grid, by fourth-order steps of the hydrostatic equation.
std::vector<double> lnp_grid(const WkParams& w, double z_max) {
  const int n = static_cast<int>(std::ceil(z_max / kStep)) + 2;
  std::vector<double> lp(n);
  lp[0] = std::log(1000.0);
  for (int i = 1; i < n; ++i) {
    const double z = (i - 1) * kStep, y = lp[i - 1];
    const double k1 = dlnp_dz(w, z, std::exp(y));
    const double k2 = dlnp_dz(w, z + kStep / 2, std::exp(y + kStep / 2 * k1));
    const double k3 = dlnp_dz(w, z + kStep / 2, std::exp(y + kStep / 2 * k2));
    const double k4 = dlnp_dz(w, z + kStep, std::exp(y + kStep * k3));
    lp[i] = y + kStep / 6 * (k1 + 2 * k2 + 2 * k3 + k4);
  }
  return lp;
}

double p_from_grid(const std::vector<double>& lp, double z) {
  const double x = z / kStep;
  const int i = std::clamp(static_cast<int>(x), 0, static_cast<int>(lp.size()) - 2);
  return std::exp(lp[i] + (x - i) * (lp[i + 1] - lp[i]));
}

// Pseudo-adiabatic dT/dp (K/hPa) with L(T).
double pseudo_dtdp(double p, double tk) {
  const double l = 2.501e6 - 2370.0 * (tk - 273.15);
  const double rs = ws_of(tk, p);
  return (kRd * tk + l * rs) / (p * (kCp + l * l * rs * kEps / (kRd * tk * tk)));
}

// The fine grid of ln p of the last profile asked for, up to 20 km at least:
// the tests ask for many heights of one profile (a level found by bisection
// asks dozens of times), and a point of the grid does not depend on how far
// the grid reaches, so a longer grid gives the same pressures.
const std::vector<double>& lnp_grid_kept(const WkParams& w, double z_max) {
  thread_local WkParams kept_params;
  thread_local std::vector<double> kept;
  const std::size_t needed = static_cast<std::size_t>(std::ceil(z_max / kStep)) + 2;
  if (kept.empty() || !(kept_params == w) || kept.size() < needed) {
    kept = lnp_grid(w, std::max(z_max, 20000.0));
    kept_params = w;
  }
  return kept;
}

}  // namespace

double pseudo_adiabat_dtdp(double p, double tk) { return pseudo_dtdp(p, tk); }

WkState wk_state(const WkParams& w, double z) {
  const auto& lp = lnp_grid_kept(w, z + kStep);
  WkState s{p_from_grid(lp, z), 0, 0};
  t_w_at(w, z, s.p, s.t, s.w);
  return s;
}

SoundingColumns weisman_klemp(const WkParams& w) {
  SoundingColumns c;
  const auto lp = lnp_grid(w, w.z_top + w.dz);
  for (double z = 0.0; z <= w.z_top + 1e-6; z += w.dz) {
    const double p = p_from_grid(lp, z);
    double tk = 0, q = 0;
    t_w_at(w, z, p, tk, q);
    const double e = q * p / (kEps + q);
    c.pres.push_back(static_cast<float>(p));
    c.hght.push_back(static_cast<float>(z));
    c.temp.push_back(static_cast<float>(tk - 273.15));
    c.dwpt.push_back(static_cast<float>(td_of_e(e) - 273.15));
    // The table keeps direction (where the wind comes from) and knots.
    const double u = w.u_top * std::min(z / w.z_shear, 1.0);
    c.drct.push_back(u > 0 ? 270.0f : u < 0 ? 90.0f : 0.0f);
    c.sped.push_back(static_cast<float>(std::fabs(u) / 0.51479));
  }
  return c;
}

void fill_weisman_klemp(const WkParams& w) { fill_sounding(weisman_klemp(w)); }

WkParcel wk_reference_parcel(const WkParams& w, bool virtual_buoyancy, double z_start) {
  auto tv_of = [&](double tk, double q) { return virtual_buoyancy ? zvtest::tv_of(tk, q) : tk; };
  const double z_max = 20000.0;
  const auto lp = lnp_grid(w, z_max);
  double t0 = 0, q0 = 0;
  const double p0 = z_start > 0.0 ? p_from_grid(lp, z_start) : 1000.0;
  t_w_at(w, z_start, p0, t0, q0);
  const double theta_p = t0 * std::pow(1000.0 / p0, kKappa);
  WkParcel r{};
  r.p_lfc = r.p_el = -9999.0;
  // Condensation level: where the dry-lifted parcel saturates, by bisection.
  auto sat_excess = [&](double z) {
    const double p = p_from_grid(lp, z);
    return ws_of(theta_p * std::pow(p / 1000.0, kKappa), p) - q0;
  };
  double za = z_start, zb = 5000.0;
  for (int k = 0; k < 80; ++k) {
    const double zm = 0.5 * (za + zb);
    (sat_excess(zm) > 0 ? za : zb) = zm;
  }
  const double z_lcl = 0.5 * (za + zb);
  r.p_lcl = p_from_grid(lp, z_lcl);
  r.t_lcl = theta_p * std::pow(r.p_lcl / 1000.0, kKappa);
  // Buoyancy on the fine grid: dry below the condensation level, the
  // pseudo-adiabat above (fourth-order steps in pressure).
  const int n = static_cast<int>(z_max / kStep);
  std::vector<double> b(n + 1), pz(n + 1);
  double tp = r.t_lcl, pprev = r.p_lcl;
  for (int i = 0; i <= n; ++i) {
    const double z = i * kStep, p = p_from_grid(lp, z);
    double te = 0, qe = 0;
    t_w_at(w, z, p, te, qe);
    double tvp = 0;
    if (z < z_start) {
      b[i] = 0.0;  // below the parcel's start
      pz[i] = p;
      continue;
    }
    if (z < z_lcl) {
      tvp = tv_of(theta_p * std::pow(p / 1000.0, kKappa), q0);
    } else {
      const double h = p - pprev;
      const double k1 = pseudo_dtdp(pprev, tp);
      const double k2 = pseudo_dtdp(pprev + h / 2, tp + h / 2 * k1);
      const double k3 = pseudo_dtdp(pprev + h / 2, tp + h / 2 * k2);
      const double k4 = pseudo_dtdp(p, tp + h * k3);
      tp += h / 6 * (k1 + 2 * k2 + 2 * k3 + k4);
      pprev = p;
      tvp = tv_of(tp, ws_of(tp, p));
    }
    const double tve = tv_of(te, qe);
    b[i] = kG * (tvp - tve) / tve;
    pz[i] = p;
  }
  // Free convection where the buoyancy first turns positive above the
  // condensation level; equilibrium where it last turns negative.
  int i_lfc = -1, i_el = -1;
  for (int i = 1; i <= n; ++i) {
    if (i * kStep < z_lcl || i * kStep <= z_start) continue;
    if (i_lfc < 0 && b[i] > 0 && b[i - 1] <= 0) i_lfc = i;
    if (b[i] <= 0 && b[i - 1] > 0) i_el = i;
  }
  if (i_lfc < 0 || i_el < 0) {
    r.cape = r.cin = r.cape_3km = r.cape_6km = 0.0;
    return r;
  }
  // Crossing pressures, linear between the two grid points.
  auto cross = [&](int i) { return pz[i - 1] + (pz[i] - pz[i - 1]) * b[i - 1] / (b[i - 1] - b[i]); };
  r.p_lfc = cross(i_lfc);
  r.p_el = cross(i_el);
  for (int i = 1; i <= n; ++i) {
    const double seg = 0.5 * (b[i] + b[i - 1]) * kStep, z = i * kStep;
    if (i <= i_lfc) r.cin += std::min(seg, 0.0);
    if (i <= i_el) {
      const double pos = std::max(seg, 0.0);
      r.cape += pos;
      if (z <= 3000.0) r.cape_3km += pos;
      if (z <= 6000.0) r.cape_6km += pos;
    }
  }
  return r;
}

double wk_most_unstable_height(const WkParams& w) {
  const auto lp = lnp_grid(w, 5000.0);
  double best = -1.0, best_z = 0.0;
  for (double z = 0.0; z <= 5000.0; z += 10.0) {
    const double p = p_from_grid(lp, z);
    if (p < 1000.0 - 300.0) break;
    double tk = 0, q = 0;
    t_w_at(w, z, p, tk, q);
    // Bolton (1980), equations 21 and 43 (mixing ratio in g/kg).
    const double e = q * p / (kEps + q), r = 1000.0 * q;
    const double tl = 2840.0 / (3.5 * std::log(tk) - std::log(e) - 4.805) + 55.0;
    const double the = tk * std::pow(1000.0 / p, 0.2854 * (1.0 - 0.28e-3 * r)) *
                       std::exp((3.376 / tl - 0.00254) * r * (1.0 + 0.81e-3 * r));
    if (the > best) {
      best = the;
      best_z = z;
    }
  }
  return best_z;
}

}  // namespace zvtest
