#include "thermo/moist_table.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

#include "thermo/moist_table_build.h"
#include "thermo/qdxfunctions.h"

namespace zv {

namespace {

thread_local bool t_active = false;

// The halvings' equation (as TSA evaluates it): x(tq) = a exp(-L w(tq) / tq)
// - tq f with f = (1000 / p)^0.286, w the saturation mixing ratio (g/kg).
// x falls with tq wherever the vapour pressure is below p, so its one root
// there separates the steps that go up (x >= 0) from those that go down.

// Goff-Gratch over water (hPa) in double, tk kelvin: the formula ESAT
// evaluates in single precision.
double esat_d(double tk) {
  const double l = 23.832241 - 5.02808 * std::log10(tk) - 1.3816e-7 * std::pow(10.0, 11.344 - 0.0303998 * tk) +
                   0.0081328 * std::pow(10.0, 3.49149 - 1302.8844 / tk) - 2949.076 / tk;
  return std::pow(10.0, l);
}

// x(tq) in double; a large negative value where the vapour pressure nears p.
double x_d(double a, double p, double f, double tq) {
  const double e = esat_d(tq);
  if (e >= 0.9 * p) return -1.0e9;
  const double w = 622.0 * e / (p - e);
  return a * std::exp(-2.6518986 * w / tq) - tq * f;
}

struct Table {
  // Saturated potential temperature a (kelvin) from AMIN to AMAX, in rows
  // DA apart from A0 (one row below AMIN and two above AMAX for the
  // quadratic interpolation); ln p in steps of DL from L0.
  static constexpr double AMIN = 180.0, AMAX = 480.0, DA = 1.0, A0 = AMIN - DA;
  static constexpr double P0 = 10.0, P1 = 1100.0, DL = 0.01;
  // The top of the bisection's range (TSA starts at 253.16 and moves at
  // most 120 K).  Roots below the range (the thin cold air aloft, where
  // every step goes down) are tabulated too, down to TROOT, so that a
  // lookup beside them interpolates instead of falling back to the halvings.
  static constexpr double THI = 374.0, TROOT = 30.0;
  // Twice the largest error of the interpolated root (0.0004 K between the
  // rows, quadratic across adiabats and linear in ln p, and 0.0002 K of
  // single-precision rounding) and of the rounding of the single-precision
  // equation (0.0002 K); a step whose temperature is nearer the root than
  // this evaluates the equation.
  static constexpr float MARGIN = 0.0016f;

  int na = 0, nl = 0;
  double l0 = 0.0;
  // na * nl, NaN where no root lies in the range; the pressures of one
  // adiabat side by side (a column's lookups keep to a few runs).  Each
  // adiabat's run is worked out when a lookup first needs it (a grid's
  // columns keep to a few dozen of the 300), once, whatever the thread.
  mutable std::vector<float> root;
  std::size_t at(int i, int j) const {
    return static_cast<std::size_t>(i) * static_cast<std::size_t>(nl) + static_cast<std::size_t>(j);
  }
  std::vector<float> tpole;  // per row: the temperature where the vapour pressure is half of p
  std::vector<double> prow, frow, toprow;  // per row: p, (1000 / p)^0.286, the top of the root's range
  // Per adiabat: the last pressure row up to which every root is tabulated
  // and lies 2 K below the pole of the row beneath it, so that a lookup at
  // any pressure up to there answers.
  mutable std::vector<int> clean_to;
  std::unique_ptr<std::once_flag[]> made;

  // The halvings as a search tree: the 4095 temperatures the steps test, in
  // rising order, and for each of the 4096 ends (between two of them) the
  // answer and the highest temperature tested on the way there.
  static constexpr int STEPS = 12, NODES = (1 << STEPS) - 1;
  std::vector<float> nodes, answer, highest;
  bool tree_ok = true;

  void walk(float tq, float d, int k, float top) {
    if (k == STEPS) {
      answer.push_back(tq - 273.16f);
      highest.push_back(top);
      return;
    }
    d /= 2.0f;
    const float up = std::max(top, tq);
    walk(tq + -d, d, k + 1, up);
    nodes.push_back(tq);
    walk(tq + d, d, k + 1, up);
  }

  // With use_shipped, the roots and poles shipped with the program
  // (thermo/moist_roots.inc, written by tools/moisttable from this table's
  // own construction): every adiabat ready at once, nothing worked out in
  // the run.  A shipped table of other dimensions (the table's ranges
  // changed since it was written) is not used: the poles are then found
  // here and each adiabat worked out when a lookup first needs it.
  explicit Table(bool use_shipped = true) {
    walk(253.16f, 120.0f, 0, -1.0e30f);
    for (std::size_t k = 1; k < nodes.size(); ++k) tree_ok = tree_ok && nodes[k] > nodes[k - 1];
    na = static_cast<int>((AMAX - A0) / DA) + 3;
    l0 = std::log(P0);
    nl = static_cast<int>((std::log(P1) - l0) / DL) + 2;
    const ShippedRoots sh = shipped_moist_roots();
    const bool ship = use_shipped && sh.na == na && sh.nl == nl && sh.roots && sh.poles;
    root.assign(static_cast<std::size_t>(na) * static_cast<std::size_t>(nl), NAN);
    clean_to.assign(static_cast<std::size_t>(na), -1);
    made = std::make_unique<std::once_flag[]>(static_cast<std::size_t>(na));
    tpole.assign(static_cast<std::size_t>(nl), 0.0f);
    prow.assign(static_cast<std::size_t>(nl), 0.0);
    frow.assign(static_cast<std::size_t>(nl), 0.0);
    toprow.assign(static_cast<std::size_t>(nl), 0.0);
    for (int j = 0; j < nl; ++j) {
      const auto q = static_cast<std::size_t>(j);
      const double p = std::exp(l0 + DL * j);
      prow[q] = p;
      frow[q] = std::pow(1000.0 / p, 0.286);
      if (ship) {
        tpole[q] = std::bit_cast<float>(sh.poles[q]);
        toprow[q] = std::min(static_cast<double>(tpole[q]), THI);
        continue;
      }
      // The pole: vapour pressure p / 2 (bisection in temperature).
      double lo = 100.0, hi = 480.0;
      for (int k = 0; k < 50; ++k) {
        const double m = 0.5 * (lo + hi);
        (esat_d(m) < 0.5 * p ? lo : hi) = m;
      }
      tpole[q] = static_cast<float>(lo);
      toprow[q] = std::min(lo, THI);
    }
    if (!ship) return;
    for (std::size_t k = 0; k < root.size(); ++k) root[k] = std::bit_cast<float>(sh.roots[k]);
    for (int i = 0; i < na; ++i) {
      std::call_once(made[static_cast<std::size_t>(i)], [] {});
      set_clean_to(i);
    }
  }

  // Adiabat i's roots from low to high pressure.
  void make_adiabat(int i) const {
    const double a = A0 + DA * i;
    double prev = NAN, prev2 = NAN;
    for (int j = 0; j < nl; ++j) {
      const auto q = static_cast<std::size_t>(j);
      const double p = prow[q], f = frow[q], top = toprow[q];
      double t = NAN;
      // Newton from the extrapolated neighbours (x falls with tq, so a
      // root it settles on inside the range is the one root there); the
      // range tested and bisection when there is no neighbour or it strays.
      auto newton = [&](double g) -> double {
        for (int k = 0; k < 8 && g > TROOT && g < top; ++k) {
          const double h = 1.0e-4, x0 = x_d(a, p, f, g);
          const double d = (x_d(a, p, f, g + h) - x0) / h;
          if (!(d < 0.0)) break;
          const double step = x0 / d;
          g -= step;
          // The next step would be below a millionth of a kelvin.
          if (std::fabs(step) < 1.0e-5) return g > TROOT && g < top ? g : NAN;
        }
        return NAN;
      };
      if (!std::isnan(prev)) t = newton(std::isnan(prev2) ? prev : 2.0 * prev - prev2);
      if (std::isnan(t) && (x_d(a, p, f, TROOT) < 0.0 || x_d(a, p, f, top) > 0.0)) {
        prev = prev2 = NAN;
        continue;
      }
      if (std::isnan(t)) t = newton(0.5 * (TROOT + top));
      if (std::isnan(t)) {
        double b = TROOT, c = top;
        for (int k = 0; k < 60; ++k) {
          const double m = 0.5 * (b + c);
          (x_d(a, p, f, m) >= 0.0 ? b : c) = m;
        }
        t = 0.5 * (b + c);
      }
      root[at(i, j)] = static_cast<float>(t);
      prev2 = prev;
      prev = t;
    }
    set_clean_to(i);
  }

  void set_clean_to(int i) const {
    int j = 0;
    for (; j < nl; ++j) {
      const float c = root[at(i, j)];
      if (!std::isfinite(c) || !(c <= tpole[static_cast<std::size_t>(std::max(j - 1, 0))] - 2.01f)) break;
    }
    clean_to[static_cast<std::size_t>(i)] = j - 1;
  }

  // Adiabat i ready for lookups (made on first use).
  void need(int i) const {
    std::call_once(made[static_cast<std::size_t>(i)], [this, i] { make_adiabat(i); });
  }
};

const Table& table() {
  static const Table t;
  return t;
}

}  // namespace

void build_moist_roots(std::vector<float>& roots, std::vector<float>& poles, int& na, int& nl) {
  // the table as a run without the shipped one makes it, every adiabat
  // worked out
  const Table t(false);
  for (int i = 0; i < t.na; ++i) t.need(i);
  roots = t.root;
  poles = t.tpole;
  na = t.na;
  nl = t.nl;
}

bool moist_table_active() { return t_active; }

MoistTableScope::MoistTableScope() : was_(t_active) {
  (void)table();
  t_active = true;
}
MoistTableScope::~MoistTableScope() { t_active = was_; }

namespace {

// The root of the halvings' equation from the table (kelvin), or NaN.
struct Root {
  float root = NAN, pole = 0.0f, a = 0.0f;
};

// The halvings end at their lowest answer when the root lies below it.
float near_of(const Table& tb, const Root& r) { return std::max(r.root - 273.16f, tb.answer[0]); }

}  // namespace

// What every lookup on the adiabat needs: the three rows nearest a (the
// interpolation across adiabats is quadratic, u from the middle one) and
// the last pressure row all four rows around a answer to.
MoistAdiabat::MoistAdiabat(float os) : os_(os), active_(t_active) {
  a_ = os < 220.0f ? os + 273.16f : os;
  if (!active_ || !(a_ >= static_cast<float>(Table::AMIN) && a_ < static_cast<float>(Table::AMAX))) return;
  const Table& tb = table();
  const double fi = (static_cast<double>(a_) - Table::A0) * (1.0 / Table::DA);
  const int i = static_cast<int>(fi);
  if (i < 1 || i + 2 >= tb.na) return;
  const float x = static_cast<float>(fi - i);
  const int mid = x < 0.5f ? i : i + 1;
  const float u = x < 0.5f ? x : x - 1.0f;
  // The four adiabats around a, once made, stay as they are: the thread
  // keeps the last group it made ready (a column's lifts meet the same one
  // again and again).
  thread_local int t_ready_i = -1, t_ready_clean = 0;
  if (i != t_ready_i) {
    for (int k = i - 1; k <= i + 2; ++k) tb.need(k);
    int clean = tb.nl;
    for (int k = i - 1; k <= i + 2; ++k) clean = std::min(clean, tb.clean_to[static_cast<std::size_t>(k)]);
    t_ready_i = i;
    t_ready_clean = clean;
  }
  half_u_ = 0.5f * u;
  half_uu_ = half_u_ * u;
  k0_ = tb.at(mid - 1, 0);
  k1_ = tb.at(mid, 0);
  k2_ = tb.at(mid + 1, 0);
  clean_ = t_ready_clean;
  rows_ = true;
}

namespace {

Root root_at(const Table& tb, bool rows, float a, std::size_t k0, std::size_t k1, std::size_t k2, float half_u,
             float half_uu, float p, float lp, int* row = nullptr) {
  Root r;
  r.a = a;
  if (!rows || !(p > static_cast<float>(Table::P0) && p < static_cast<float>(Table::P1))) return r;
  const double fj = (static_cast<double>(lp) - tb.l0) * (1.0 / Table::DL);
  const int j = static_cast<int>(fj);
  if (j < 0 || j + 1 >= tb.nl) return r;
  const float y = static_cast<float>(fj - j);
  // Along ln p linear between rows j and j + 1.
  const auto dj0 = static_cast<std::size_t>(j);
  auto across = [&](std::size_t dj) {
    const float v0 = tb.root[k0 + dj], v1 = tb.root[k1 + dj], v2 = tb.root[k2 + dj];
    return v1 + half_u * (v2 - v0) + half_uu * (v2 - 2.0f * v1 + v0);
  };
  const float root = (1.0f - y) * across(dj0) + y * across(dj0 + 1);
  r.pole = std::min(tb.tpole[dj0], tb.tpole[dj0 + 1]) - 1.0f;
  // A row without a root, or a root near the pole: none.
  if (std::isfinite(root) && root <= r.pole - 1.0f) r.root = root;
  if (row != nullptr) *row = j;
  return r;
}

}  // namespace

namespace {

// TSA(os, p) from the table's root r there.
float tsa_from_root(const Table& tb, const Root& r, float os, float p) {
  if (std::isnan(r.root)) return tsa_halvings(os, p);
  const float root = r.root, pole = r.pole, a = r.a;
  // The end of the search the root leads to, found from its place among the
  // tested temperatures: the answer when no step on the way tests a
  // temperature near the root or near the pole.
  if (tb.tree_ok) {
    // The tested temperatures lie 120 / 2048 apart: the place from that
    // spacing, then corrected by the temperatures themselves.
    const float q = (root - 133.16f) * (2048.0f / 120.0f);
    int m = q <= 0.0f ? 0 : q >= static_cast<float>(Table::NODES) ? Table::NODES : static_cast<int>(q);
    while (m > 0 && tb.nodes[static_cast<std::size_t>(m - 1)] >= root) --m;
    while (m < Table::NODES && tb.nodes[static_cast<std::size_t>(m)] < root) ++m;
    const bool clear_below = m == 0 || root - tb.nodes[static_cast<std::size_t>(m - 1)] > Table::MARGIN;
    const bool clear_above = m == Table::NODES || tb.nodes[static_cast<std::size_t>(m)] - root > Table::MARGIN;
    if (clear_below && clear_above && tb.highest[static_cast<std::size_t>(m)] < pole)
      return tb.answer[static_cast<std::size_t>(m)];
  }
  float f = 0.0f;
  bool have_f = false;
  float tq = 253.16f, d = 120.0f;
  for (int k = 0; k < 12; ++k) {
    d /= 2.0f;
    const float diff = root - tq;
    if (std::fabs(diff) > Table::MARGIN && tq < pole) {
      // Far from the root: the step goes towards it (d carries its sign).
      tq += std::copysign(d, diff);
      continue;
    }
    if (!have_f) {
      f = std::pow(1000.0f / p, 0.286f);
      have_f = true;
    }
    float tc = tq - 273.16f;
    const float xv = a * std::exp(-2.6518986f * W(tc, p) / tq) - tq * f;
    if (std::fabs(xv) < 1.0E-7f) return tq - 273.16f;
    tq += xv >= 0.0f ? d : -d;
  }
  return tq - 273.16f;
}

}  // namespace

float MoistAdiabat::near(float p, float lp) const {
  if (!active_) return NAN;
  const Table& tb = table();
  return near_of(tb, root_at(tb, rows_, a_, k0_, k1_, k2_, half_u_, half_uu_, p, lp));
}

float MoistAdiabat::tsa(float p) const {
  if (!active_) return tsa_halvings(os_, p);
  const Table& tb = table();
  return tsa_from_root(tb, root_at(tb, rows_, a_, k0_, k1_, k2_, half_u_, half_uu_, p, std::log(p)), os_, p);
}

float MoistAdiabat::tsa_unless_colder(float p, float te, bool& colder) const {
  colder = false;
  if (!active_) return tsa_halvings(os_, p);
  const Table& tb = table();
  const Root r = root_at(tb, rows_, a_, k0_, k1_, k2_, half_u_, half_uu_, p, std::log(p));
  if (!std::isnan(r.root) && near_of(tb, r) - te < -0.1f) {
    colder = true;
    return NAN;
  }
  return tsa_from_root(tb, r, os_, p);
}

float MoistAdiabat::near_highest(float plo, float phi, float lphi) const {
  if (!active_ || !(plo > static_cast<float>(Table::P0)) || !(plo <= phi)) return NAN;
  const Table& tb = table();
  int j = 0;
  const Root r = root_at(tb, rows_, a_, k0_, k1_, k2_, half_u_, half_uu_, phi, lphi, &j);
  if (std::isnan(r.root)) return NAN;
  // Every lookup between plo and phi on this adiabat reads pressure rows
  // up to the one above phi's, of the four adiabats around a; all of them
  // answer.
  if (j + 1 > clean_) return NAN;
  // The roots rise with pressure; a thousandth of a kelvin covers the
  // rounding of the interpolation.
  return near_of(tb, r) + 0.001f;
}

float tsa_table(float os, float p) { return MoistAdiabat(os).tsa(p); }

float tsa_near(float os, float p) { return t_active ? tsa_near(os, p, std::log(p)) : NAN; }
float tsa_near(float os, float p, float lp) { return MoistAdiabat(os).near(p, lp); }

// Only the tests call it: the moist table tests check the temperatures near its highest pressure with it.
float tsa_near_highest(float os, float plo, float phi, float lphi) {
  return MoistAdiabat(os).near_highest(plo, phi, lphi);
}

float tsa_unless_colder(float os, float p, float te, bool& colder) {
  return MoistAdiabat(os).tsa_unless_colder(p, te, colder);
}

}  // namespace zv
