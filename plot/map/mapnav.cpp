// Earth <-> grid conversions with the unthinned navigation.
#include "plot/map/mapnav.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/cstmap.h"
#include "common/gridnav.h"
#include "common/navflags.h"
#include "plot/projections/w3fb.h"

namespace zv::mapnav {

float pole_i() { return GRIDNAV.DPOLEI; }
float pole_j() { return GRIDNAV.DPOLEJ; }
float orient() { return GRIDNAV.DLONVT; }
bool southern_polar(std::string_view projection_code, float true_latitude) {
  return projection_code == "NPST" && true_latitude < 0.0f;
}
bool southern_polar_map() { return southern_polar(GRIDNAV.IPJTYP.view(), GRIDNAV.DTRULAT); }
float lat_up() { return southern_polar_map() ? -1.0f : 1.0f; }

float near_window(float x) {
  const auto& s = GRDSUB;
  if (s.NTURN < 1 || CSTMAP.LCSTMAP || !(GRIDNAV.IPJTYP == "LTLN") || !std::isfinite(x)) return x;
  const double turn = s.NTURN;
  const double k = std::round((static_cast<double>(x) + pole_i() - s.XNEAR) / turn);
  return static_cast<float>(static_cast<double>(x) - k * turn);
}

void to_map(float lat, float lon, float& x, float& y) {
  const auto& n = GRIDNAV;
  float l = lon;
  x = y = 0;
  W3FB04(lat, l, n.DMESHL, n.DLONVT, n.ALAT11, n.ALON11, n.DTRULAT, n.IPJTYP.view(), x, y);
  x = near_window(x);
}

void to_map(const float* lat, const float* lon, float* x, float* y, int n) {
  const auto& v = GRIDNAV;
  W3FB04N(lat, lon, n, v.DMESHL, v.DLONVT, v.ALAT11, v.ALON11, v.DTRULAT, v.IPJTYP.view(), x, y);
  for (int k = 0; k < n; ++k) x[k] = near_window(x[k]);
}

void from_map(float x, float y, float& lat, float& lon) {
  const auto& n = GRIDNAV;
  lat = lon = 0;
  W3FB05(x, y, n.DMESHL, n.DLONVT, n.ALAT11, n.ALON11, n.DTRULAT, n.IPJTYP.view(), lat, lon);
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
  const auto& n = GRIDNAV;
  if (n.IDX2 <= n.IDX1) return 0.0;
  float la = 0, lo1 = 0, lo2 = 0;
  from_map(static_cast<float>(n.IDX1) - pole_i(), y, la, lo1);
  from_map(static_cast<float>(n.IDX1 + 1) - pole_i(), y, la, lo2);
  const double step = std::fabs(std::remainder(static_cast<double>(lo2) - lo1, 360.0));
  return step > 0 && step * (n.IDX2 - n.IDX1 + 1) >= 360.0 - 0.5 * step ? step : 0.0;
}

bool goes_round(float y) { return round_step(y) > 0.0; }

}  // namespace

MapFrame map_frame(float lat, float extent) {
  MapFrame f;
  f.lat_top = lat + lat_up() * extent * 0.5f * 1.35f;
  f.lat_bottom = lat - lat_up() * extent * 0.5f;
  float x = 0;
  f.y_centre = row_of(lat, x);
  f.y_top = row_of(f.lat_top, x);
  f.y_bottom = row_of(f.lat_bottom, x);
  f.half_height = (f.y_top - f.y_bottom) * 0.5f;
  f.half_width = f.half_height * 1.33f;
  const auto& n = GRIDNAV;
  if (n.IPJTYP == "LTLN") {
    const float p1 = row_of(90.0f, x), p2 = row_of(-90.0f, x);
    float lo = std::min(p1, p2), hi = std::max(p1, p2);
    if (goes_round(f.y_centre)) {
      lo = std::max(lo, static_cast<float>(std::min(n.IDY1, n.IDY2)) - 0.5f - pole_j());
      hi = std::min(hi, static_cast<float>(std::max(n.IDY1, n.IDY2)) + 0.5f - pole_j());
    }
    if (lo < hi) {
      f.y_top = std::clamp(f.y_top, lo, hi);
      f.y_bottom = std::clamp(f.y_bottom, lo, hi);
    }
  }
  return f;
}

float columns_per_turn() {
  const auto& n = GRIDNAV;
  if (!(n.IPJTYP == "LTLN")) return 0.0f;
  const double step = round_step(0.5f * static_cast<float>(n.IDY1 + n.IDY2) - pole_j());
  return step > 0.0 ? static_cast<float>(360.0 / step) : 0.0f;
}

float column_in_turn(float x) {
  const float turn = columns_per_turn();
  if (!(turn > 0.0f) || !std::isfinite(x)) return x;
  const auto& n = GRIDNAV;
  const double from = static_cast<double>(n.IDX1) - 0.5;
  const double k = std::floor((static_cast<double>(x) - from) / turn);
  return static_cast<float>(static_cast<double>(x) - k * turn);
}

int turn_columns() {
  if (CSTMAP.LCSTMAP) return 0;
  const float t = columns_per_turn();
  if (!(t > 0.0f)) return 0;
  const long r = std::lround(t);
  const auto& n = GRIDNAV;
  // a whole number of columns, all of them stored
  return std::fabs(t - static_cast<float>(r)) < 1.0e-3f * t && r >= 2 && r <= n.IDX2 - n.IDX1 + 1
             ? static_cast<int>(r)
             : 0;
}

void set_window_turn(float near) {
  GRDSUB.NTURN = turn_columns();
  GRDSUB.XNEAR = GRDSUB.NTURN > 0 ? near : 0.0f;
}

int last_window_column(float half_width) {
  const auto& n = GRIDNAV;
  const int t = turn_columns();
  return t > 0 && 2.0f * half_width < static_cast<float>(t) ? n.IDX2 + t : n.IDX2;
}

int last_window_column() { return last_window_column(0.0f); }

float whole_grid_extent(float lat) {
  const auto& n = GRIDNAV;
  float x0 = 0;
  row_of(lat, x0);
  double sum = 0;
  float prev = 0;
  bool have_prev = false;
  const int rows = n.IDY2 - n.IDY1 + 2;
  for (int k = 0; k < rows; ++k) {
    const float yy = n.IDY1 - 0.5f + k;
    float la = 0, lo = 0;
    from_map(x0, yy - pole_j(), la, lo);
    if (!std::isfinite(la)) continue;
    if (have_prev) sum += std::fabs(la - prev);
    prev = la;
    have_prev = true;
  }
  if (n.IDY2 != n.IDY1) {
    const double r = static_cast<double>(n.IDX2 - n.IDX1) / (n.IDY2 - n.IDY1);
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
