// Great-circle line over the plan-view map.
#include <cmath>
#include <cstdlib>
#include <string>

#include "common/gridnav.h"
#include "common/mapctr.h"
#include "common/mapwin.h"
#include "common/scrprm.h"
#include "kit/kit.h"
#include "plot/map/ctrans.h"
#include "plot/map/mapcache.h"
#include "plot/map/mapnav.h"
#include "plot/map/mapsave.h"
#include "plot/projections/geodesy.h"

namespace zv {

namespace {

float item_real(std::span<const Item> it, std::size_t k) {
  if (k >= it.size()) return 0;
  const std::string s(it[k].trimmed());
  return static_cast<float>(std::strtod(s.c_str(), nullptr));
}

// (lat, lon west positive) -> pixel position of the graphics area.
bool to_pixel(float lat, float lonw, double& px, double& py) {
  float x, y;
  if (!earth_to_plot(lat, lonw, x, y)) return false;
  kit::units_to_pixels(x, y, px, py);
  return true;
}

}  // namespace

void PLOTGREATCIRCLE(std::span<const Item> items) {
  const float lat = item_real(items, 1), lonw = item_real(items, 2), dir = item_real(items, 3);
  long km = 0;
  if (items.size() > 4) km = std::strtol(std::string(items[4].trimmed()).c_str(), nullptr, 10);
  DUMPMP();
  if (!kit::started()) return;
  double px, py;
  if (!to_pixel(lat, lonw, px, py)) return;
  if (px < 0 || py < 0 || px > SCRPRM.W || py > SCRPRM.H) return;
  double ux, uy;
  kit::pixels_to_units(px, py, ux, uy);
  kit::move_to(ux, uy);
  const double dist = static_cast<double>(km) * 1000.0;
  kit::set_colour_name("Red");
  // the line runs toward the direction: east-positive great circle, back to
  // west-positive for the map
  const float lone = -lonw;
  for (double d = 1; d <= dist; d += 1000) {
    float la2, lo2;
    GCIRCLE(lat, lone, dir, static_cast<float>(d), la2, lo2);
    if (!to_pixel(la2, -lo2, px, py)) continue;
    kit::pixels_to_units(px, py, ux, uy);
    kit::line_to(ux, uy);
  }
}

}  // namespace zv
