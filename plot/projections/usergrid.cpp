// Corner points and increments of the 50 x 50 user grids.
#include "plot/projections/usergrid.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "common/cstmap.h"
#include "common/runlog.h"
#include "plot/projections/geodesy.h"

namespace zv {

namespace {

// Degrees or kilometres in thousandths, as the grid description holds them
// (toward zero).  A typed extent far beyond a map (or a centre off the
// globe) gives values past the integer range: they are held at its ends,
// and a value that is not a number gives 0, instead of an undefined
// conversion.
int milli(float v) {
  const double x = std::trunc(static_cast<double>(v) * 1000.0);
  if (!(x == x)) return 0;
  if (x >= 2147483647.0) return 2147483647;
  if (x <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(x);
}

// A whole number of metres toward zero, held at the integer range's ends;
// a value that is not a number gives 0 (checked before the conversion).
int whole(float v) {
  const double x = std::trunc(static_cast<double>(v));
  if (!std::isfinite(x)) return std::isnan(x) ? 0 : (x > 0 ? 2147483647 : -2147483647 - 1);
  if (x >= 2147483647.0) return 2147483647;
  if (x <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(x);
}

constexpr float kPiF = 3.14159265358979f;
constexpr float kRho = kPiF / 180.0f;    // degrees to radians
constexpr float kDelta = 180.0f / kPiF;  // radians to degrees
constexpr float kKmPerDeg = 111.1984f;   // km per degree of arc
constexpr float kReKm = 6371.221f;       // earth radius of the increment
constexpr float kReSec60 = 11888.853f;   // that radius times 1 + sin 60

float sind(float d) { return std::sin(d * kRho); }
float cosd(float d) { return std::cos(d * kRho); }
float asind(float v) { return std::asin(std::fmax(-1.0f, std::fmin(1.0f, v))) * kDelta; }

std::string nums(std::initializer_list<float> v) {
  std::string s;
  char b[32];
  for (float x : v) {
    std::snprintf(b, sizeof b, " %g", static_cast<double>(x));
    s += b;
  }
  return s;
}

float wrap360(float lon) { return lon > 360.0f ? lon - 360.0f : lon; }

// Range [lo, hi) of the extent and the factor applied within it.
struct Range {
  float lo, hi, f;
};
// One row of the increment table: the latitudes it covers and its factors.
// The factor of the increment is base * (the range's factor, or 1).
struct Row {
  float a_lo, a_hi;  // latitude bounds (see the hemisphere rules)
  float base;
  Range r[5];
  int nr;
};

// North: latitudes above a_lo up to a_hi.
constexpr Row kNorth[] = {
    {30, 39, 1.0f, {{10, 19, 0.7f}, {20, 39, 0.8f}, {40, 59, 0.9f}, {70, 79, 1.2f}, {80, 100, 1.3f}}, 5},
    {40, 49, 1.0f, {{10, 19, 0.7f}, {20, 39, 0.7f}, {40, 59, 0.8f}, {60, 80, 0.9f}}, 4},
    {50, 59, 1.0f, {{10, 19, 0.7f}, {20, 39, 0.7f}, {40, 59, 0.8f}, {60, 80, 0.9f}}, 4},
    {60, 69, 0.8f, {{10, 19, 0.7f}, {20, 39, 0.9f}, {40, 59, 0.8f}, {60, 80, 0.9f}}, 4},
    {70, 79, 0.8f, {{10, 39, 0.7f}, {40, 59, 0.8f}, {60, 80, 0.9f}}, 3},
    {80, 89, 0.8f, {{10, 39, 0.7f}, {40, 59, 0.8f}, {60, 80, 0.9f}}, 3},
};
// South: latitudes from a_lo up to below a_hi.
constexpr Row kSouth[] = {
    {30, 40, 1.2f, {{10, 19, 1.3f}, {20, 29, 1.3f}, {50, 70, 0.9f}}, 3},
    {40, 50, 0.9f, {{10, 19, 1.3f}, {20, 29, 1.5f}, {30, 39, 1.2f}, {50, 70, 0.9f}}, 4},
    {50, 60, 0.9f, {{10, 19, 1.3f}, {20, 29, 1.2f}, {40, 70, 0.9f}}, 3},
    {60, 70, 0.8f, {{10, 19, 1.3f}, {20, 29, 1.1f}}, 2},
    {70, 80, 0.9f, {{10, 19, 1.3f}, {20, 29, 0.9f}, {30, 39, 0.8f}, {40, 49, 0.8f}, {50, 70, 0.9f}}, 5},
    {80, 89, 1.0f, {{10, 29, 0.9f}, {30, 49, 0.8f}, {50, 70, 0.9f}}, 3},
};

float scaled(float dx0, bool north, float a, float f) {
  const Row* row = nullptr;
  if (north) {
    for (const Row& r : kNorth)
      if (a > r.a_lo && a <= r.a_hi) row = &r;
  } else {
    for (const Row& r : kSouth)
      if (a >= r.a_lo && a < r.a_hi) row = &r;
  }
  if (!row) return dx0;
  float dx = dx0 * row->base;
  for (int k = 0; k < row->nr; ++k)
    if (f >= row->r[k].lo && f < row->r[k].hi) return dx * row->r[k].f;
  return dx;
}

}  // namespace

void USERGRIDLTLNCALC(float flatcnt, float& floncnt, float flatdst, int& nlat, int& wlon,
                      int& slat, int& elon, int& dlat, int& dlon) {
  if (g_trace) logline("USERGRIDLTLNCALC start - " + nums({flatcnt, floncnt, flatdst}));
  if (floncnt < 0) floncnt += 360.0f;
  const float d = 1.5f * flatdst, h = d / 2;
  nlat = milli(std::fmin(flatcnt + d, 90.0f));
  slat = milli(std::fmax(flatcnt - h, -90.0f));
  wlon = milli(floncnt - h);
  elon = milli(floncnt + d);
  dlat = dlon = milli(std::fabs(d / USERGRID_SIZE));
  ICSTLON = wlon > 2147483647 - 1000 ? 2147483647 : wlon + 1000;
  if (g_trace) logline("USERGRIDLTLNCALC end");
}

void GRIDCORNERS(float flatcnt, float floncnt, float flatdst, float& lat1, float& lon1,
                 float& lat2, float& lon2, float& span) {
  if (g_trace) logline("GRIDCORNERS start " + nums({flatcnt, floncnt, flatdst}));
  const float a = std::fabs(flatcnt);
  const float w = flatdst * 0.5f * kRho;
  const float c = (90.0f - a) * kRho;
  const float wp = 1.1f * std::sqrt(2.0f * w * w);
  const float l = floncnt + 360.0f;
  const float s2 = std::sqrt(2.0f);
  float far_lat, near_lat, lona, lonb;
  span = 0.0f;
  if (a != 90.0f) {
    const float r1 = std::sqrt(c * c + s2 * c * wp + wp * wp);
    const float r2 = std::sqrt(c * c - s2 * c * wp + wp * wp);
    far_lat = 90.0f - r1 * kDelta;
    near_lat = 90.0f - r2 * kDelta;
    const float alpha = std::sin((s2 / 2) * wp / r1) * kDelta * 1.5f;
    span = 2 * alpha;
    lona = wrap360(flatcnt > 0 ? l - alpha : l + alpha);
    const float beta = 135.0f - std::sin((s2 / 2) * c / (near_lat * kRho)) * kDelta * 0.5f;
    lonb = wrap360(flatcnt > 0 ? l + beta : l - beta);
  } else {
    // Centred on the pole: no span (the user-grid builder never asks).
    far_lat = near_lat = wp * kDelta;
    lona = l + 45.0f;
    lonb = 135.0f - l;
  }
  if (flatcnt > 0) {
    lat1 = far_lat;
    lon1 = lona;
    lat2 = near_lat;
    lon2 = lonb;
  } else {
    lat1 = 20.0f - near_lat;
    lon1 = wrap360(lonb + 20.0f);
    lat2 = -far_lat;
    lon2 = wrap360(lona);
  }
  if (g_trace) logline("GRIDCORNERS end ");
}

void GRIDINCREMENTPS(float flatcnt, float floncnt, float flatdst, float trulat, float span,
                     float& dx) {
  if (g_trace) logline("GRIDINCREMENTPS start " + nums({flatcnt, floncnt, flatdst}));
  const float a = std::fabs(flatcnt);
  const float e = a - flatdst;  // latitude of the grid edge nearest the equator
  const float s = sind(std::fabs(e - 90.0f));
  const float theta = asind(kReKm * s / (kReKm + kReKm * s));
  const float p = kReSec60 * sind(theta) / sind(90.0f - theta);
  const float chord = (2 * p - cosd(span) * 2 * p) * p;
  const float dx0 = std::sqrt(std::fmax(chord, 0.0f)) / 49.0f * (sind(std::fabs(trulat)) + 2.0f) /
                    (2.0f + sind(e)) * 1.2f;
  dx = scaled(dx0, trulat > 0, a, flatdst);
  if (g_trace) logline("GRIDINCREMENTPS END ");
}

void USERGRIDNPSTCALC(float flatcnt, float& floncnt, float flatdst, int& nx, int& ny, int& lat1,
                      int& lon1, int& dx, int& iproj) {
  if (g_trace) logline("USERGRIDNPSTCALC start " + nums({flatcnt, floncnt, flatdst}));
  if (floncnt > 180.0f) floncnt -= 360.0f;
  if (floncnt > 180.0f) floncnt -= 360.0f;
  nx = ny = USERGRID_SIZE;
  // A map centred on a pole has no span of longitudes: it is taken just
  // off the pole.
  float lat = flatcnt;
  if (std::fabs(lat) >= 90.0f) lat = std::copysign(89.99f, lat);
  float trulat;
  if (lat <= 0) {
    iproj = 128;
    trulat = -60.0f;
  } else {
    iproj = 0;
    trulat = 60.0f;
  }
  float c1lat = 0, c1lon = 0, c2lat = 0, c2lon = 0, span = 0, dxkm = 0;
  GRIDCORNERS(lat, floncnt, flatdst, c1lat, c1lon, c2lat, c2lon, span);
  GRIDINCREMENTPS(lat, floncnt, flatdst, trulat, span, dxkm);
  lat1 = milli(c1lat);
  lon1 = milli(c1lon);
  dx = milli(dxkm);
  if (g_trace) logline("USERGRIDNPSTCALC end");
}

void USERGRIDNLCCCALC(float flatcnt, float& floncnt, float flatdst, float& tanlat, int& lat1,
                      int& lon1, int& dx, int& iproj) {
  if (g_trace)
    logline("USERGRIDNLCCCALC start - " + nums({flatcnt, floncnt, flatdst, tanlat}));
  if (floncnt < 0) floncnt += 360.0f;
  iproj = flatcnt <= 0 ? 128 : 0;
  const float d = flatdst * kKmPerDeg * 1000.0f;
  float p1lat = 0, p1lon = 0, p2lat = 0, p2lon = 0;
  GCIRCLE(flatcnt, floncnt, 180.0f, d, p1lat, p1lon);
  GCIRCLE(p1lat, p1lon, 270.0f, d, p2lat, p2lon);
  if (p2lon < 0) p2lon += 360.0f;
  lat1 = milli(p2lat);
  lon1 = milli(p2lon);
  float p3lat = 0, p3lon = 0, p4lat = 0, p4lon = 0, head = 0, dist = 0;
  GCIRCLE(tanlat, floncnt, 270.0f, d, p3lat, p3lon);
  GCIRCLE(tanlat, floncnt, 90.0f, d, p4lat, p4lon);
  GCDISTHEAD(p3lat, p3lon, p4lat, p4lon, head, dist);
  dx = whole(dist / USERGRID_SIZE);
  if ((flatcnt > 0 && tanlat < 0) || (flatcnt < 0 && tanlat > 0)) tanlat = -tanlat;
  if (g_trace) logline("USERGRIDNLCCCALC end");
}

void CHECKNLCCNSBNDRY(float flatcnt, float floncnt, float flatdst, float& reach) {
  if (g_trace) logline("CHECKNLCCNSBNDRY start - " + nums({flatcnt, floncnt, flatdst}));
  const float azim = flatcnt >= 0 ? 0.0f : 180.0f;
  float lat2 = 0, lon2 = 0;
  GCIRCLE(flatcnt, floncnt, azim, flatdst * kKmPerDeg * 1000.0f, lat2, lon2);
  reach = std::fabs(lon2 - floncnt);
  if (g_trace) logline("CHECKNLCCNSBNDRY end " + nums({reach}));
}

}  // namespace zv
