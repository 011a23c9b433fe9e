// Grid descriptions from GEMPAK navigation blocks.
#include "gempak/gdsnav.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/datafile.h"
#include "common/gdssteps.h"
#include "common/longitude.h"
#include "common/projection.h"
#include "common/runlog.h"
#include "common/text.h"
#include "common/textutil.h"

namespace zv {

namespace {

constexpr double kRe = 6371200.0;                // Earth radius (m)
constexpr double kDtr = kGempakBlockUnits.rad_per_deg;  // degrees to radians
constexpr double kTrue60 = 1.866025447845459;    // 1 + sin 60 degrees
// The blocks' maps: angles in the single-precision factors of the blocks.
constexpr AngleUnits kBlockUnits = kGempakBlockUnits;

int scaled(double v, float factor) {
  if (!std::isfinite(v)) return 0;
  const float f = static_cast<float>(v) * factor;
  if (!std::isfinite(f) || std::fabs(f) >= 9.0e15f) return 0;
  const auto t = static_cast<long long>(f);  // truncates toward zero
  const long long r = t / 1000;
  if (r > 2147483647LL || r < -2147483647LL) return 0;
  return static_cast<int>(r);
}

// Word n (counted from 1) of the block; 0 beyond its end.
float word(std::span<const float> b, std::size_t n) { return n >= 1 && n <= b.size() ? b[n - 1] : 0.0f; }

// Word 2 holds the projection name as four characters.
int check_name(std::span<const float> b, std::string_view name) {
  const auto w = std::bit_cast<std::int32_t>(word(b, 2));
  return STRNCMP(w, name, 3) == 0 ? 0 : GDS_BAD_NAME;
}

int count(float v) {
  if (!std::isfinite(v) || std::fabs(v) > 2.0e9f) return 0;
  return static_cast<int>(v);
}

// Columns and rows, and the divisor (n - 1) of a spacing; a single column or
// row has no spacing (0 rather than a division by zero).
double per_step(double span, int n) { return n > 1 ? span / (n - 1) : 0.0; }

double east360(double lon) { return lon < 0 ? lon + 360.0 : lon; }

// Elements zero_from to 18 cleared, the elements every projection shares,
// and whether the file's grid is the GEMPAK latitude-longitude one.
void common_tail(Gds& k, int zero_from, bool lat_lon) {
  for (int e = zero_from; e <= 18; ++e) k[static_cast<std::size_t>(e)] = 0;
  FILVER.LGEMLL = lat_lon;
  k[10] = 64;
  k[19] = 255;
  k[20] = 0;
  k[21] = 0;
}

struct Trace {
  std::string_view name;
  explicit Trace(std::string_view n) : name(n) {
    if (g_trace) logline(std::string(name) + " START");
  }
  ~Trace() {
    if (g_trace) logline(std::string(name) + " END");
  }
};

}  // namespace

int gds_angle(double degrees) { return scaled(degrees, 1.0e6f); }
int gds_length(double metres) { return scaled(metres, 1.0e3f); }

void GDS_LTLN(std::span<const float> b, Gds& k, int& status) {
  Trace t("GDS_ltln");
  status = check_name(b, "CED");
  int im = count(word(b, 5)), jm = count(word(b, 6));
  if (im == 0) im = jm;
  if (jm == 0) jm = im;
  const double a7 = word(b, 7), a9 = word(b, 9);
  const double north = std::max(a7, a9), south = std::min(a7, a9);
  double first = word(b, 8), last = word(b, 10);
  if (first < 0) first += 360.0;
  if (last <= 0) last += 360.0;
  double dlon = std::fabs(per_step(last - first, im));
  double dlat = std::fabs(per_step(south - north, jm));
  if (dlon <= dlat) {
    if (dlon == 0) dlon = dlat;
  } else if (dlat == 0) {
    dlat = dlon;
  }
  if (last == 360.0 && first == 0.0) last = 360.0 - dlon;
  k[0] = 0;
  k[1] = im;
  k[2] = jm;
  k[3] = gds_angle(north);
  k[4] = gds_angle(first);
  k[5] = 128;
  k[6] = gds_angle(south);
  k[7] = gds_angle(last);
  k[8] = gds_angle(dlon);
  k[9] = gds_angle(dlat);
  common_tail(k, 11, true);
  // The steps in thousandths lose up to a step's truncation per point (a
  // third of a degree across a 428-row grid): the full-precision steps go
  // beside them, which the navigation and the grid distances read.
  k[kGdsFullLatStep] = full_step(dlat);
  k[kGdsFullLonStep] = full_step(dlon);
}

void GDS_MERC(std::span<const float> b, Gds& k, int& status) {
  Trace t("GDS_merc");
  status = check_name(b, "MER");
  const int im = count(word(b, 5)), jm = count(word(b, 6));
  const double lat1 = word(b, 7), lon1 = word(b, 8), lat2 = word(b, 9), lon2 = word(b, 10);
  const double lon2s = lon2 < lon1 ? lon2 + 360.0 : lon2;  // across the date line
  const double dx = per_step(kRe * (lon2s - lon1) * kDtr, im);
  // columns: the arc along the equator; rows: the map's ordinates
  ProjDesc d;
  d.kind = ProjKind::Mercator;
  d.radius = kRe;
  d.units = kBlockUnits;
  const Projection map(d);
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  map.forward(lat1, lon1, x1, y1);
  map.forward(lat2, lon1, x2, y2);
  const double dy = per_step(y2 - y1, jm);
  k[0] = 1;
  k[1] = im;
  k[2] = jm;
  k[3] = gds_angle(lat1);
  k[4] = gds_angle(east360(lon1));
  k[5] = 128;
  k[6] = gds_angle(lat2);
  k[7] = gds_angle(east360(lon2));
  k[8] = 0;  // true scale at the equator
  k[9] = 0;
  k[11] = gds_length(dx);
  k[12] = gds_length(dy);
  common_tail(k, 13, false);
}

void GDS_PSTR(std::span<const float> b, Gds& k, int& status) {
  Trace t("GDS_pstr");
  status = check_name(b, "STR");
  const int im = count(word(b, 5)), jm = count(word(b, 6));
  const double lat1 = word(b, 7), lon1 = word(b, 8), lat2 = word(b, 9), lon2 = word(b, 10);
  const double pole = word(b, 11), orient = word(b, 12);
  ProjDesc d;
  d.kind = ProjKind::Polar;
  // true at 60 degrees: the map true at the pole of a sphere (1 + sin 60) / 2
  // the Earth's size, the factor in single precision as the blocks take it
  d.radius = kRe * kTrue60 / 2;
  d.lad = 90;
  d.lov = orient;
  d.south = pole < 0;
  d.units = kBlockUnits;
  const Projection map(d);
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  map.forward(lat1, lon1, x1, y1);
  map.forward(lat2, lon2, x2, y2);
  const double dx = per_step(x2 - x1, im);
  const double dy = per_step(y2 - y1, jm);
  k[0] = 5;
  k[1] = im;
  k[2] = jm;
  k[3] = gds_angle(lat1);
  k[4] = gds_angle(east360(lon1));
  k[5] = 136;
  // The block's southern map runs its orientation up from the pole; a
  // description's runs down the grid in both hemispheres (NCEP's grid 28),
  // so a southern grid's description names the meridian half a turn round.
  k[6] = gds_angle(pole < 0 ? fmod360(east360(orient) + 180.0) : east360(orient));
  k[7] = gds_length(dx);
  k[8] = gds_length(dy);
  k[9] = pole < 0 ? 128 : 0;
  common_tail(k, 11, false);
}

void GDS_LAMB(std::span<const float> b, Gds& k, int& status) {
  Trace t("GDS_lamb");
  status = check_name(b, "LCC");
  const int im = count(word(b, 5)), jm = count(word(b, 6));
  const double lat1 = word(b, 7), lon1 = word(b, 8), lat2 = word(b, 9), lon2 = word(b, 10);
  const double s11 = word(b, 11), clon = word(b, 12), s13 = word(b, 13);
  const bool swap = std::fabs(s13) > std::fabs(s11);
  const double first = swap ? s13 : s11, second = swap ? s11 : s13;
  const double h = first > 0 ? -1.0 : 1.0;
  // Longitudes from the central one within +-180 before the cone scales
  // them (a block may give 226.5 for -133.5), as the map takes them.
  ProjDesc d;
  d.kind = ProjKind::Lambert;
  d.radius = kRe;
  d.latin1 = s11;
  d.latin2 = s13;
  d.lov = clon;
  d.south = h > 0;
  d.units = kBlockUnits;
  const Projection map(d);
  double dx = 0, dy = 0;
  if (map.cone() != 0 && std::isfinite(map.cone())) {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    map.forward(lat1, lon1, x1, y1);
    map.forward(lat2, lon2, x2, y2);
    dx = per_step(x2 - x1, im);
    dy = per_step(y2 - y1, jm);
  }
  auto lon180 = [](double lon) {
    int v = gds_angle(east360(lon));
    return v > 180000 ? v - 360000 : v;
  };
  k[0] = 3;
  k[1] = im;
  k[2] = jm;
  k[3] = gds_angle(lat1);
  k[4] = lon180(lon1);
  k[5] = 8;
  k[6] = lon180(clon);
  k[7] = gds_length(dx);
  k[8] = gds_length(dy);
  k[9] = h > 0 ? 128 : 0;
  k[11] = gds_angle(first);
  k[12] = gds_angle(second);
  k[13] = -90000;
  common_tail(k, 14, false);
}

}  // namespace zv
