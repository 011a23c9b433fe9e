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
#include "plot/penguard.h"
#include "plot/projections/geodesy.h"

namespace zv {

namespace {

// An item read whole as a number: false when it is blank or holds more
// than a number.
bool item_number(std::span<const Item> it, std::size_t k, double& v) {
  if (k >= it.size()) return false;
  const std::string s(it[k].trimmed());
  if (s.empty()) return false;
  char* end = nullptr;
  v = std::strtod(s.c_str(), &end);
  return end != nullptr && *end == '\0' && std::isfinite(v);
}

// (lat, lon west positive) -> pixel position of the graphics area.
bool to_pixel(float lat, float lonw, double& px, double& py) {
  float x, y;
  if (!earth_to_plot(lat, lonw, x, y)) return false;
  kit::units_to_pixels(x, y, px, py);
  return true;
}

// Half the circumference of the great-circle earth (km): a longer line only
// runs over itself again.
constexpr double kHalfRoundKm = 20015.0;

}  // namespace

double plotgc_heading(double direction) {
  double h = direction + 180.0;
  if (h > 360.0) h -= 360.0;
  if (h == 360.0) h = 0.0;
  // Directions below -180 (down to -360, the least the word takes) come
  // round the same way.
  if (h < 0.0) h += 360.0;
  return h;
}

std::string PLOTGREATCIRCLE(std::span<const Item> items) {
  double lat = 0, lonw = 0, dir = 0, km = 0;
  if (!item_number(items, 1, lat) || !item_number(items, 2, lonw) || !item_number(items, 3, dir) ||
      !item_number(items, 4, km) || std::fabs(lat) > 90.0 || std::fabs(lonw) > 360.0 || dir < -360.0 || dir > 540.0) {
    std::string said;
    for (std::size_t k = 1; k < items.size() && k <= 4; ++k) {
      if (items[k].is_blank()) continue;
      said += (said.empty() ? "" : " ") + std::string(items[k].trimmed());
    }
    return "PLOTGC REFUSED - NOT LATITUDE, LONGITUDE, DIRECTION AND DISTANCE (KM): " + said;
  }
  if (km <= 0 || km > kHalfRoundKm) return "PLOTGC REFUSED - DISTANCE NOT ABOVE 0 AND AT MOST 20015 KM";
  DUMPMP();
  if (!kit::started()) return "PLOTGC: NO MAP WINDOW";
  double px, py;
  if (!to_pixel(static_cast<float>(lat), static_cast<float>(lonw), px, py) || px < 0 || py < 0 ||
      px > SCRPRM.W || py > SCRPRM.H)
    return "PLOTGC: START POINT OFF THE MAP - NOTHING DRAWN";
  double ux, uy;
  kit::pixels_to_units(px, py, ux, uy);
  kit::move_to(ux, uy);
  const double dist = std::floor(km) * 1000.0;
  kit::set_colour_name("Red");
  // The line is drawn solid whatever the last contours used; their
  // pattern is back on every way out.
  const PenGuard pattern(PenGuard::Style);
  kit::set_line_style(0);
  // The line runs opposite to the direction given, as a wind blows from its
  // direction: heading = direction + 180 (direction 90 runs west, 180 north,
  // 0 south).  The great circle is worked in east-positive longitudes and
  // turned back to the map's west-positive ones.
  const float heading = static_cast<float>(plotgc_heading(dir));
  const float lone = static_cast<float>(-lonw);
  for (double d = 1; d <= dist; d += 1000) {
    float la2, lo2;
    GCIRCLE(static_cast<float>(lat), lone, heading, static_cast<float>(d), la2, lo2);
    if (!to_pixel(la2, -lo2, px, py)) continue;
    kit::pixels_to_units(px, py, ux, uy);
    kit::line_to(ux, uy);
  }
  return {};
}

}  // namespace zv
