#pragma once
// Mass continuity on a latitude-longitude grid of pressure levels, for the
// sample runs the tools write: the divergence of a wind on the sphere, the
// potential of a divergent wind that carries a given divergence (Poisson's
// equation), and omega from the divergence of the levels above the ground.
//
// Omega: dw/dp = -div V (the continuity equation in pressure coordinates)
// integrated downwards from the top, where omega is 0, with the trapezoidal
// rule between levels; what it reaches at the ground is taken out again by a
// correction linear in pressure (O'Brien 1970), so that omega is 0 at the
// ground too.  Levels under the ground hold 0.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "common/earth.h"
#include "tools/qdxgeometry.h"

namespace zv::qdxcontinuity {

// The grid: nx columns from west to east, ny rows from south to north, step
// degrees apart, the first row at lat1.
struct Grid {
  int nx = 0, ny = 0;
  double lat1 = 0, step = 0;
  std::size_t points() const { return static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny); }
  double lat(int j) const { return lat1 + step * j; }
};

// The earth's radius the grid's distances are counted with (metres per
// degree of latitude times degrees per radian).
inline constexpr double EARTH = zv::kMetresPerDegree / zv::qdxgeometry::RAD;

// d/dx (i) and d/dy (j) of a field at a point, as differences of the
// neighbours in radians: centred inside, one-sided on the edges.
template <class At>
double along(int i, int n, double step_rad, At at) {
  if (i == 0) return (at(1) - at(0)) / step_rad;
  if (i == n - 1) return (at(n - 1) - at(n - 2)) / step_rad;
  return (at(i + 1) - at(i - 1)) / (2.0 * step_rad);
}

// div V = (1 / (a cos phi)) (du/dlambda + d(v cos phi)/dphi).
template <class Value>
std::vector<double> divergence(const Grid& g, const std::vector<Value>& u, const std::vector<Value>& v) {
  std::vector<double> d(g.points());
  const double h = g.step * zv::qdxgeometry::RAD;
  for (int j = 0; j < g.ny; ++j)
    for (int i = 0; i < g.nx; ++i) {
      const std::size_t k = static_cast<std::size_t>(j) * g.nx + i;
      const double du = along(i, g.nx, h, [&](int c) { return static_cast<double>(u[k - i + c]); });
      const double dv = along(j, g.ny, h, [&](int r) {
        return static_cast<double>(v[static_cast<std::size_t>(r) * g.nx + i]) * std::cos(g.lat(r) * zv::qdxgeometry::RAD);
      });
      d[k] = (du + dv) / (EARTH * std::cos(g.lat(j) * zv::qdxgeometry::RAD));
    }
  return d;
}

// The potential chi (m2/s) whose Laplacian on the sphere is source (1/s) at
// the inner points and which is 0 on the edges, by successive
// over-relaxation of the five-point Laplacian.
inline std::vector<double> potential(const Grid& g, const std::vector<double>& source) {
  std::vector<double> chi(g.points(), 0.0);
  const double h = g.step * zv::qdxgeometry::RAD;
  const double relax = 2.0 / (1.0 + std::sin(3.14159265358979323846 / std::max(g.nx, g.ny)));
  for (int sweep = 0; sweep < 2000; ++sweep) {
    double change = 0, size = 0;
    for (int j = 1; j < g.ny - 1; ++j) {
      const double c = std::cos(g.lat(j) * zv::qdxgeometry::RAD);
      const double cn = std::cos((g.lat(j) + 0.5 * g.step) * zv::qdxgeometry::RAD);
      const double cs = std::cos((g.lat(j) - 0.5 * g.step) * zv::qdxgeometry::RAD);
      // a^2 h^2 Laplacian = (chi_e + chi_w - 2 chi) / c^2 + (cn (chi_n - chi) - cs (chi - chi_s)) / c
      const double ax = 1.0 / (c * c), an = cn / c, as = cs / c, diag = 2.0 * ax + an + as;
      for (int i = 1; i < g.nx - 1; ++i) {
        const std::size_t k = static_cast<std::size_t>(j) * g.nx + i;
        const double rhs = source[k] * EARTH * EARTH * h * h;
        const double want = (ax * (chi[k + 1] + chi[k - 1]) + an * chi[k + g.nx] + as * chi[k - g.nx] - rhs) / diag;
        const double next = chi[k] + relax * (want - chi[k]);
        change = std::max(change, std::fabs(next - chi[k]));
        size = std::max(size, std::fabs(next));
        chi[k] = next;
      }
    }
    if (change <= 1e-10 * size) break;
  }
  return chi;
}

// The divergent wind of the potential: (1 / (a cos phi)) dchi/dlambda and
// (1 / a) dchi/dphi.
inline void gradient(const Grid& g, const std::vector<double>& chi, std::vector<double>& u, std::vector<double>& v) {
  u.assign(g.points(), 0.0);
  v.assign(g.points(), 0.0);
  const double h = g.step * zv::qdxgeometry::RAD;
  for (int j = 0; j < g.ny; ++j)
    for (int i = 0; i < g.nx; ++i) {
      const std::size_t k = static_cast<std::size_t>(j) * g.nx + i;
      u[k] = along(i, g.nx, h, [&](int c) { return chi[k - i + c]; }) / (EARTH * std::cos(g.lat(j) * zv::qdxgeometry::RAD));
      v[k] = along(j, g.ny, h, [&](int r) { return chi[static_cast<std::size_t>(r) * g.nx + i]; }) / EARTH;
    }
}

// Omega (Pa/s) at point k of the levels p (Pa, from the bottom, the last the
// top) from their divergence div[m][k] and the pressure at the ground ps
// (Pa).  raw, when given, receives what the downward integral reaches at the
// ground before the correction.
inline std::vector<double> omega(const std::vector<double>& p, const std::vector<std::vector<double>>& div, std::size_t k,
                                 double ps, double* raw = nullptr) {
  const int n = static_cast<int>(p.size());
  std::vector<double> w(p.size(), 0.0);
  int lowest = n;  // the lowest level above the ground
  for (int m = n - 1; m >= 0 && p[static_cast<std::size_t>(m)] < ps; --m) {
    const auto um = static_cast<std::size_t>(m);
    if (m < n - 1) w[um] = w[um + 1] - 0.5 * (div[um][k] + div[um + 1][k]) * (p[um] - p[um + 1]);
    lowest = m;
  }
  if (lowest == n) return w;
  const auto lo = static_cast<std::size_t>(lowest);
  // the part layer down to the ground with the lowest level's divergence
  const double at_ground = w[lo] - div[lo][k] * (ps - p[lo]);
  if (raw) *raw = at_ground;
  const double top = p.back();
  for (std::size_t m = lo; m < p.size(); ++m) w[m] -= at_ground * (p[m] - top) / (ps - top);
  return w;
}

}  // namespace zv::qdxcontinuity
