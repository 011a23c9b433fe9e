// Earth <-> grid conversions with the unthinned navigation.
#include "plot/map/mapnav.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/cstmap.h"
#include "common/gridnavvalue.h"
#include "common/navflags.h"
#include "plot/projections/w3fb.h"

namespace zv::mapnav {

// Converts between earth positions and map or grid columns and rows, and works out the size and
// limits of map windows from those conversions. The functions read the navigation afresh through
// map_nav(), so their answers follow it as it changes. A position goes through W3FB04 and is then
// moved to the turn of columns nearest the window; adding the pole turns map coordinates into grid
// ones. set_window_turn stores the turn and column that this move relies on, so it has to run
// before the places of a new window are computed.
float pole_i() { return map_nav().dpolei; }
float pole_j() { return map_nav().dpolej; }
float orient() { return map_nav().dlonvt; }
bool southern_polar(std::string_view projection_code, float true_latitude) {
  return projection_code == "NPST" && true_latitude < 0.0f;
}
bool southern_polar_map() {
  const MapNav n = map_nav();
  return southern_polar(n.ipjtyp.view(), n.dtrulat);
}
float lat_up() { return southern_polar_map() ? -1.0f : 1.0f; }

// The distance to xnear is taken in grid columns, hence the added pole, and rounded to whole
// turns. With pole 0, turn 360 and xnear 350, x = 5 gives -0.958, rounded to -1, and becomes 365.
// A non-finite x passes through unchanged, so that row_of can still detect it.
float near_window(const MapNav& s, float x) {
  if (s.nturn < 1 || CSTMAP.LCSTMAP || !(s.ipjtyp == "LTLN") || !std::isfinite(x)) return x;
  const double turn = s.nturn;
  const double k = std::round((static_cast<double>(x) + s.dpolei - s.xnear) / turn);
  return static_cast<float>(static_cast<double>(x) - k * turn);
}

float near_window(float x) { return near_window(map_nav(), x); }

void to_map(float lat, float lon, float& x, float& y) {
  const MapNav n = map_nav();
  float l = lon;
  x = y = 0;
  W3FB04(lat, l, n.dmeshl, n.dlonvt, n.alat11, n.alon11, n.dtrulat, n.ipjtyp.view(), x, y);
  x = near_window(n, x);
}

void to_map(const float* lat, const float* lon, float* x, float* y, int n) {
  const MapNav v = map_nav();
  W3FB04N(lat, lon, n, v.dmeshl, v.dlonvt, v.alat11, v.alon11, v.dtrulat, v.ipjtyp.view(), x, y);
  for (int k = 0; k < n; ++k) x[k] = near_window(v, x[k]);
}

void from_map(float x, float y, float& lat, float& lon) {
  const MapNav n = map_nav();
  lat = lon = 0;
  W3FB05(x, y, n.dmeshl, n.dlonvt, n.alat11, n.alon11, n.dtrulat, n.ipjtyp.view(), lat, lon);
}

void to_grid(float lat, float lon, float& x, float& y) {
  to_map(lat, lon, x, y);
  x += pole_i();
  y += pole_j();
}

namespace {

// Map row of a latitude on the orientation meridian; a latitude the map
// cannot place (a Mercator pole) is taken just short of the pole.
float row_of(float lat, float& x) {
  float y = 0;
  to_map(lat, orient(), x, y);
  if (!std::isfinite(x) || !std::isfinite(y)) to_map(std::clamp(lat, -89.9f, 89.9f), orient(), x, y);
  return y;
}

// Whether the usable window's columns go round the earth: a latitude-
// longitude grid of a global or polar-cap field.
// The longitude step of one column at map row y (degrees), 0 when the
// columns do not go round the earth.
double round_step(float y) {
  const MapNav n = map_nav();
  // A single column has no neighbour to measure a step against.
  if (n.idx2 <= n.idx1) return 0.0;
  float la = 0, lo1 = 0, lo2 = 0;
  from_map(static_cast<float>(n.idx1) - pole_i(), y, la, lo1);
  from_map(static_cast<float>(n.idx1 + 1) - pole_i(), y, la, lo2);
  // The remainder folds the difference into -180..180, so neighbours at 179 and -179 give a step
  // of 2, not 358.
  const double step = std::fabs(std::remainder(static_cast<double>(lo2) - lo1, 360.0));
  // Half a step of slack absorbs rounding: at 2.5 degrees, 144 columns cover 360 and pass, while
  // 143 cover 357.5, below the limit of 358.75. A NaN step fails the first test and gives 0.
  return step > 0 && step * (n.idx2 - n.idx1 + 1) >= 360.0 - 0.5 * step ? step : 0.0;
}

bool goes_round(float y) { return round_step(y) > 0.0; }

}  // namespace

MapFrame map_frame(float lat, float extent) {
  MapFrame f;
  // Latitude 40 with extent 20 gives 53.5 at the top and 30 at the bottom; on a south-polar map,
  // latitude -70 gives -83.5 and -60.
  f.lat_top = lat + lat_up() * extent * 0.5f * 1.35f;
  f.lat_bottom = lat - lat_up() * extent * 0.5f;
  float x = 0;
  f.y_centre = row_of(lat, x);
  f.y_top = row_of(f.lat_top, x);
  f.y_bottom = row_of(f.lat_bottom, x);
  f.half_height = (f.y_top - f.y_bottom) * 0.5f;
  f.half_width = f.half_height * 1.33f;
  const MapNav n = map_nav();
  if (n.ipjtyp == "LTLN") {
    const float p1 = row_of(90.0f, x), p2 = row_of(-90.0f, x);
    float lo = std::min(p1, p2), hi = std::max(p1, p2);
    if (goes_round(f.y_centre)) {
      // The limits lie half a row outside the outermost stored rows, less the pole because window
      // rows are relative to it.
      lo = std::max(lo, static_cast<float>(std::min(n.idy1, n.idy2)) - 0.5f - pole_j());
      hi = std::min(hi, static_cast<float>(std::max(n.idy1, n.idy2)) + 0.5f - pole_j());
    }
    // std::clamp needs ordered limits; crossed or NaN ones leave the window as it was.
    if (lo < hi) {
      f.y_top = std::clamp(f.y_top, lo, hi);
      f.y_bottom = std::clamp(f.y_bottom, lo, hi);
    }
  }
  return f;
}

float columns_per_turn() {
  const MapNav n = map_nav();
  if (!(n.ipjtyp == "LTLN")) return 0.0f;
  const double step = round_step(0.5f * static_cast<float>(n.idy1 + n.idy2) - pole_j());
  return step > 0.0 ? static_cast<float>(360.0 / step) : 0.0f;
}

float column_in_turn(float x) {
  const float turn = columns_per_turn();
  if (!(turn > 0.0f) || !std::isfinite(x)) return x;
  const MapNav n = map_nav();
  // The turn starts at the left edge of the first column. With idx1 = 1 and a turn of 144, column
  // 145 becomes 1 and column 0 becomes 144.
  const double from = static_cast<double>(n.idx1) - 0.5;
  const double k = std::floor((static_cast<double>(x) - from) / turn);
  return static_cast<float>(static_cast<double>(x) - k * turn);
}

int turn_columns() {
  if (CSTMAP.LCSTMAP) return 0;
  const float t = columns_per_turn();
  if (!(t > 0.0f)) return 0;
  const long r = std::lround(t);
  const MapNav n = map_nav();
  // a whole number of columns, all of them stored
  return std::fabs(t - static_cast<float>(r)) < 1.0e-3f * t && r >= 2 && r <= n.idx2 - n.idx1 + 1
             ? static_cast<int>(r)
             : 0;
}

void set_window_turn(float near) {
  const int turn = turn_columns();
  GRDSUB.NTURN = turn;
  GRDSUB.XNEAR = turn > 0 ? near : 0.0f;
}

int last_window_column(float half_width) {
  const MapNav n = map_nav();
  const int t = turn_columns();
  return t > 0 && 2.0f * half_width < static_cast<float>(t) ? n.idx2 + t : n.idx2;
}

int last_window_column() { return last_window_column(0.0f); }

float whole_grid_extent(float lat) {
  const MapNav n = map_nav();
  float x0 = 0;
  row_of(lat, x0);
  double sum = 0;
  float prev = 0;
  bool have_prev = false;
  const int rows = n.idy2 - n.idy1 + 2;
  for (int k = 0; k < rows; ++k) {
    // Samples row edges rather than centres: rows 1 to 73 give 74 edges, from 0.5 to 73.5.
    const float yy = n.idy1 - 0.5f + k;
    float la = 0, lo = 0;
    from_map(x0, yy - pole_j(), la, lo);
    if (!std::isfinite(la)) continue;
    // Absolute differences are summed, so a meridian running over a pole counts the latitudes on
    // both sides.
    if (have_prev) sum += std::fabs(la - prev);
    prev = la;
    have_prev = true;
  }
  if (n.idy2 != n.idy1) {
    const double r = static_cast<double>(n.idx2 - n.idx1) / (n.idy2 - n.idy1);
    if (r > 1.5666667) sum *= r / 1.5666667;
  }
  return static_cast<float>(sum);
}

std::string g(double v) {
  char b[40];
  std::snprintf(b, sizeof b, " %.7g", v);
  return b;
}

}  // namespace zv::mapnav
