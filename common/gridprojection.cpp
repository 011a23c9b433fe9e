/*
 * Turns the integers of a grid description into map projections and converts between places on the
 * earth and grid positions. The description functions choose the cone, sphere or ellipsoid;
 * PolarGrid and GridMap build a projection from them and project the grid's first point once. Grid
 * positions are then counted in steps from that plane position, in both directions. The polar
 * steps and their signs come from PolarGrid, which GridMap and the pole lookup both use.
 */
#include "common/gridprojection.h"

#include <cmath>

namespace zv {

namespace {
// Bit b (a power of two) of a description element.
bool bit(int v, int pow2) { return (v / pow2) % 2 != 0; }
}  // namespace

ProjDesc polar_grid_desc(const Gds& k, bool spherical) {
  int iorient = k[6];
  // An orientation of -105000 becomes 255000, so 255 degrees.
  if (iorient < 0) iorient += 360000;
  const double orient = iorient / 1000.0;
  ProjDesc d;
  d.kind = ProjKind::Polar;
  d.lad = 60;
  d.south = south_pole_grid(k);
  // NCEP's southern orientation runs down the grid from the pole, PROJ's up
  d.lov = d.south ? orient + 180.0 : orient;
  // The navigation's units go with its sphere alone; the ellipsoid keeps the default units of
  // ProjDesc.
  if (bit(k[5], 64) && !spherical) {
    d.radius = kWgs84A;
    d.eccentricity = kWgs84E;
  } else {
    d.radius = kNavigationRadius;
    d.units = kNavigationUnits;
  }
  return d;
}

ProjDesc lambert_grid_desc(const Gds& k) {
  ProjDesc d;
  d.kind = ProjKind::Lambert;
  d.radius = kNavigationRadius;
  d.lov = k[6] / 1000.0;
  // Equal latitudes make the cone tangent; element 13 is not read here.
  d.latin1 = d.latin2 = static_cast<float>(k[11] / 1000.0);
  // The hemisphere follows the sign of the latitude here, whereas lambert_turn_desc takes it from
  // the pole bit.
  d.south = d.latin1 < 0;
  d.units = kLambertMapUnits;
  return d;
}

ProjDesc lambert_turn_desc(const Gds& k) {
  const double sgn = south_pole_grid(k) ? -1.0 : 1.0;
  ProjDesc d;
  d.kind = ProjKind::Lambert;
  // The pole bit overrides the stored signs: with it set, 30000 and 60000 both turn negative,
  // giving -30 and -60.
  d.latin1 = sgn * std::fabs(k[11] / 1000.0);
  d.latin2 = sgn * std::fabs(k[12] / 1000.0);
  d.lov = k[6] / 1000.0;
  d.south = sgn < 0;
  return d;
}

ProjDesc mercator_grid_desc(const Gds& k) {
  ProjDesc d;
  d.kind = ProjKind::Mercator;
  d.lad = k[8] / 1000.0;
  d.radius = kNavigationRadius;
  d.units = kMercatorUnits;
  return d;
}

PolarGrid::PolarGrid(const Gds& k, bool spherical) : proj(polar_grid_desc(k, spherical)) {
  dxs = bit(k[10], 128) ? -static_cast<double>(k[7]) : k[7];
  dys = bit(k[10], 64) ? static_cast<double>(k[8]) : -static_cast<double>(k[8]);
  // The first point is (1, 1): the pole lies its plane position back.
  proj.forward(k[3] / 1000.0, k[4] / 1000.0, x1, y1);
  // With x1 at -3200000 and dxs at 100000 the pole is column 33. A zero step skips the division
  // and leaves the pole at 0.
  if (dxs != 0) xpole = 1 - x1 / dxs;
  if (dys != 0) ypole = 1 - y1 / dys;
}

bool polar_grid_pole(const Gds& k, float& xpole, float& ypole) {
  xpole = ypole = 0.0f;
  if (!is_polar_grid(k)) return false;
  const PolarGrid g(k, true);
  xpole = static_cast<float>(g.xpole);
  ypole = static_cast<float>(g.ypole);
  return true;
}

// Any kind other than 3 is taken as polar, so callers must pass kind 3 or 5.
ProjDesc GridMap::desc(const Gds& k) { return k[0] == 3 ? lambert_grid_desc(k) : polar_grid_desc(k); }

GridMap::GridMap(const Gds& k) : proj_(desc(k)) {
  nx_ = k[1];
  ny_ = k[2];
  if (k[0] == 3) {
    dx_ = k[7];
    dy_ = k[8];
    proj_.forward(k[3] / 1000.0, k[4] / 1000.0, x1_, y1_);
  } else {
    // the grid lengths signed by the scanning, as the program's readers take them
    const PolarGrid p(k);
    dx_ = p.dxs;
    dy_ = p.dys;
    x1_ = p.x1;
    y1_ = p.y1;
  }
}

bool GridMap::usable() const { return dx_ != 0 && dy_ != 0 && std::isfinite(x1_) && std::isfinite(y1_); }

// x and y are left untouched when the latitude is refused, but are already overwritten when the
// position proves to be outside the grid.
bool GridMap::to_grid(double lat, double lon, double& x, double& y) const {
  // the pole opposite the map's is no place on it
  if (std::fabs(lat) > 90.0 || lat == (proj_.desc().south ? 90.0 : -90.0)) return false;
  double px = 0, py = 0;
  proj_.forward(lat, lon, px, py);
  x = 1 + (px - x1_) / dx_;
  y = 1 + (py - y1_) / dy_;
  // A grid of 65 columns accepts x from 0 to 66, so a true answer may still lie off the stored
  // points.
  return std::isfinite(x) && std::isfinite(y) && x >= 0 && x <= nx_ + 1 && y >= 0 && y <= ny_ + 1;
}

// Makes no range check: a position off the grid is extrapolated with the same steps.
void GridMap::to_earth(double x, double y, double& lat, double& lon) const {
  proj_.inverse(x1_ + (x - 1) * dx_, y1_ + (y - 1) * dy_, lat, lon);
}

}  // namespace zv
