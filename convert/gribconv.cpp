#include "convert/gribconv.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <fstream>
#include <set>
#include <span>
#include <tuple>

#include "common/endian.h"
#include "common/logcapture.h"
#include "common/longitude.h"
#include "common/missing.h"
#include "common/paths.h"
#include "common/projection.h"
#include "convert/packing.h"
#include "gempak/grib2.h"
#include "tools/gemwriter.h"
#include "tools/qdxwriter.h"

namespace zv::gribconv {

namespace {

namespace fs = std::filesystem;

constexpr double PI = 3.14159265358979323846;
constexpr double RAD = PI / 180.0;
constexpr double OMEGA = 7.292e-5;  // Earth's rotation (1/s)

std::uint32_t be32(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// Octets of a section, numbered from 1 as the GRIB2 tables number them;
// reads past the section's end give 0 (callers check the length first).
struct Octets {
  const std::vector<unsigned char>& s;
  unsigned u8(std::size_t o) const { return o >= 1 && o <= s.size() ? s[o - 1] : 0; }
  unsigned u16(std::size_t o) const { return (u8(o) << 8) | u8(o + 1); }
  std::uint32_t u32(std::size_t o) const { return o >= 1 && o + 3 <= s.size() ? be32(&s[o - 1]) : 0; }
  // sign and magnitude, as GRIB2 writes negative numbers
  std::int64_t s32(std::size_t o) const {
    const std::uint32_t v = u32(o);
    const std::int64_t m = v & 0x7fffffffu;
    return (v & 0x80000000u) ? -m : m;
  }
  int s8(std::size_t o) const {
    const unsigned v = u8(o);
    return (v & 0x80u) ? -static_cast<int>(v & 0x7fu) : static_cast<int>(v);
  }
};

// ------------------------------------------------------------ projections

// The projection of a Mercator, polar stereographic or Lambert grid, on the
// sphere the grid is defined on; plane coordinates in metres.
Projection projection_of(const GridDef& g) {
  ProjDesc d;
  d.radius = g.radius;
  d.lov = g.lov;
  d.lad = g.lad;
  d.south = (g.centre_flag & 0x80) != 0;
  if (g.tpl == 30) {
    d.kind = ProjKind::Lambert;
    d.latin1 = g.latin1;
    d.latin2 = g.latin2;
  } else if (g.tpl == 20) {
    d.kind = ProjKind::Polar;
  } else {
    d.kind = ProjKind::Mercator;  // longitudes from the first point
    d.lon0 = g.lo1;
  }
  return Projection(d);
}

// Plane coordinates of the south-west (first stored) point.
void south_west(const GridDef& g, const Projection& p, double& x0, double& y0) {
  double x1 = 0, y1 = 0;
  p.forward(g.la1, g.lo1, x1, y1);
  x0 = (g.scan & 0x80) ? x1 - (g.nx - 1) * g.dx : x1;
  y0 = (g.scan & 0x40) ? y1 : y1 - (g.ny - 1) * g.dy;
}

// Latitude-longitude grids: the southern and western edges and the steps.
void latlon_frame(const GridDef& g, double& lats, double& lonw, double& dlat, double& dlon) {
  dlat = g.dj;
  dlon = g.di;
  lats = std::min(g.la1, g.la2);
  // the first column: the first point's longitude unless the rows run west
  lonw = lon_wrap360((g.scan & 0x80) ? g.lo1 - (g.nx - 1) * dlon : g.lo1);
}

// The corners of a latitude-longitude or Mercator grid: the first point's
// latitude and longitude, the resolution and component flags after them,
// and the last point's latitude and longitude from octet last (signed
// integers in the unit given).
void read_corners(const Octets& o, std::size_t first, std::size_t last, double unit, GridDef& g) {
  g.la1 = static_cast<double>(o.s32(first)) * unit;
  g.lo1 = static_cast<double>(o.s32(first + 4)) * unit;
  g.res = static_cast<int>(o.u8(first + 8));
  g.la2 = static_cast<double>(o.s32(last)) * unit;
  g.lo2 = static_cast<double>(o.s32(last + 4)) * unit;
}

// The radius of the sphere of the grid's shape of the Earth (octets 15 to
// 30 of the grid definition section), or why the shape is no sphere the
// program can place a grid on.
std::string earth_sphere(const Octets& o, double& radius) {
  const unsigned shape = o.u8(15);
  radius = 6371229.0;
  auto scaled = [&](std::size_t at, double unit) {
    const std::uint32_t v = o.u32(at + 1);
    if (o.u8(at) == 0xff || v == 0xffffffffu) return 0.0;
    return static_cast<double>(v) / std::pow(10.0, static_cast<int>(o.u8(at))) * unit;
  };
  auto plausible = [](double r) { return r > 6.0e6 && r < 6.5e6; };
  const std::string name = "earth shape " + std::to_string(shape);
  switch (shape) {
    case 0: radius = 6367470.0; return {};
    case 6: return {};
    case 8: radius = 6371200.0; return {};  // a sphere; the WGS 84 datum does not move the grid
    case 1:
      radius = scaled(16, 1.0);
      if (plausible(radius)) return {};
      return name + " (a sphere of radius " + std::to_string(std::lround(radius)) + " m) not placed";
    case 3:
    case 7: {
      const double unit = shape == 3 ? 1000.0 : 1.0;
      const double a = scaled(21, unit), b = scaled(26, unit);
      if (plausible(a) && std::fabs(a - b) < 0.5) {
        radius = a;  // equal axes: a sphere
        return {};
      }
      return name + " (an ellipsoid of the axes given) not placed";
    }
    case 2: return name + " (the IAU 1965 ellipsoid) not placed";
    case 4: return name + " (the IAG-GRS80 ellipsoid) not placed";
    case 5: return name + " (the WGS 84 ellipsoid) not placed";
    case 9: return name + " (the Airy 1830 ellipsoid of OSGB 1936) not placed";
    case 10: return name + " (the WGS 84 ellipsoid, geomagnetic coordinates) not placed";
    case 11: return name + " (the Sun) not placed";
    default: return name + " not placed";
  }
}

}  // namespace

std::string read_grid(const std::vector<unsigned char>& s3, GridDef& g) {
  const Octets o{s3};
  g = GridDef{};
  if (s3.size() < 14) return "grid definition section too short";
  g.key.assign(s3.begin(), s3.end());
  g.tpl = static_cast<int>(o.u16(13));
  if (o.u8(6) != 0) return "grid not defined by a template";
  if (g.tpl != 0 && g.tpl != 10 && g.tpl != 20 && g.tpl != 30)
    return "grid template 3." + std::to_string(g.tpl) + " not converted";
  const std::size_t need = g.tpl == 0 ? 72 : g.tpl == 10 ? 72 : g.tpl == 20 ? 65 : 81;
  if (s3.size() < need) return "grid definition section shorter than its template";
  if (o.u16(11) != 0) return "quasi-regular grid (list of row lengths) not converted";
  // Shape of the Earth: projected grids are placed on a sphere, the only
  // Earth the program's map navigation carries for every projection (a
  // grid on an ellipsoid would be drawn kilometres away from where
  // its stored coordinates say); latitude-longitude grids give their
  // points' coordinates themselves and convert on any shape.
  if (const std::string why = earth_sphere(o, g.radius); !why.empty() && g.tpl != 0) return why;
  g.nx = static_cast<int>(o.u32(31));
  g.ny = static_cast<int>(o.u32(35));
  if (g.nx < 2 || g.ny < 2 || g.nx > qdx::MAX_WINDOW_SIDE || g.ny > qdx::MAX_WINDOW_SIDE)
    return "grid of " + std::to_string(g.nx) + " x " + std::to_string(g.ny) + " points not convertible";
  if (static_cast<std::int64_t>(g.nx) * g.ny > G2_MAXPTS) return "grid too large";
  const double u = 1e-6;
  if (g.tpl == 0) {
    const std::uint32_t basic = o.u32(39), sub = o.u32(43);
    double unit = u;
    if (basic != 0 && basic != 0xffffffffu && sub != 0 && sub != 0xffffffffu)
      unit = static_cast<double>(basic) / static_cast<double>(sub);
    read_corners(o, 47, 56, unit, g);
    g.di = static_cast<double>(o.u32(64)) * unit;
    g.dj = static_cast<double>(o.u32(68)) * unit;
    g.scan = static_cast<int>(o.u8(72));
    // increments given as missing: from the corners
    if (o.u32(64) == 0xffffffffu || g.di <= 0) {
      g.di = lon_extent((g.scan & 0x80) ? g.lo1 - g.lo2 : g.lo2 - g.lo1) / (g.nx - 1);
    }
    if (o.u32(68) == 0xffffffffu || g.dj <= 0) g.dj = std::fabs(g.la2 - g.la1) / (g.ny - 1);
    if (!(g.di > 0) || !(g.dj > 0)) return "latitude-longitude increments not usable";
  } else if (g.tpl == 10) {
    read_corners(o, 39, 52, u, g);
    g.lad = static_cast<double>(o.s32(48)) * u;
    g.scan = static_cast<int>(o.u8(60));
    g.dx = static_cast<double>(o.u32(65)) * 1e-3;
    g.dy = static_cast<double>(o.u32(69)) * 1e-3;
    if (o.u32(61) != 0) return "rotated Mercator grid not converted";
  } else {
    g.la1 = static_cast<double>(o.s32(39)) * u;
    g.lo1 = static_cast<double>(o.s32(43)) * u;
    g.lad = static_cast<double>(o.s32(48)) * u;
    g.lov = static_cast<double>(o.s32(52)) * u;
    g.dx = static_cast<double>(o.u32(56)) * 1e-3;
    g.dy = static_cast<double>(o.u32(60)) * 1e-3;
    g.centre_flag = static_cast<int>(o.u8(64));
    g.scan = static_cast<int>(o.u8(65));
    g.res = static_cast<int>(o.u8(47));
    if (g.tpl == 30) {
      g.latin1 = static_cast<double>(o.s32(66)) * u;
      g.latin2 = static_cast<double>(o.s32(70)) * u;
      if (std::fabs(g.latin1) < 1e-6 || std::fabs(g.latin1) > 89.9 || std::fabs(g.latin2) > 89.9)
        return "Lambert conformal standard latitudes not usable";
      const double n = Projection::lambert_cone(g.latin1, g.latin2);
      if ((g.centre_flag & 0x80) || n < 0) return "southern Lambert conformal grid not converted";
      if (!(n > 1e-3) || !(n < 1.0)) return "Lambert conformal standard latitudes not usable";
    }
    if (g.tpl == 20 && (g.centre_flag & 0x40)) return "bipolar stereographic grid not converted";
    // the program's maps navigate polar stereographic grids about the north
    // pole only: a southern grid would be drawn in the wrong place
    if (g.tpl == 20 && (g.centre_flag & 0x80)) return "southern polar stereographic grid not converted";
  }
  if ((g.tpl != 0) && !(g.dx > 0 && g.dy > 0)) return "grid lengths not usable";
  if (std::fabs(g.la1) > 90.0 || std::fabs(g.la2) > 90.0) return "first or last latitude out of range";
  return {};
}

void grid_points(const GridDef& g, std::vector<double>& lat, std::vector<double>& lon) {
  const std::size_t nx = static_cast<std::size_t>(g.nx), ny = static_cast<std::size_t>(g.ny);
  lat.resize(nx * ny);
  lon.resize(nx * ny);
  if (g.tpl == 0) {
    double lats = 0, lonw = 0, dlat = 0, dlon = 0;
    latlon_frame(g, lats, lonw, dlat, dlon);
    for (std::size_t j = 0; j < ny; ++j)
      for (std::size_t i = 0; i < nx; ++i) {
        lat[j * nx + i] = lats + static_cast<double>(j) * dlat;
        lon[j * nx + i] = lon_wrap180_open_west(lonw + static_cast<double>(i) * dlon);
      }
    return;
  }
  const Projection p = projection_of(g);
  double x0 = 0, y0 = 0;
  south_west(g, p, x0, y0);
  for (std::size_t j = 0; j < ny; ++j)
    for (std::size_t i = 0; i < nx; ++i)
      p.inverse(x0 + static_cast<double>(i) * g.dx, y0 + static_cast<double>(j) * g.dy, lat[j * nx + i],
                lon[j * nx + i]);
}

void grid_description(const GridDef& g, double lat0, double lon0, double lat1, double lon1, int (&gds)[100]) {
  std::fill(std::begin(gds), std::end(gds), 0);
  auto milli = [](double v) { return static_cast<int>(std::lround(v * 1000.0)); };
  auto east = [](double lon) { return lon < 0 ? lon + 360.0 : lon; };
  gds[1] = g.nx;
  gds[2] = g.ny;
  // resolution and component flags in the GRIB edition 1 form the
  // navigation reads: 128 increments given, 8 winds relative to the grid's
  // axes (from the GRIB2 flags 0x20 and 0x08)
  const int res1 = ((g.res & 0x20) ? 128 : 0) | (g.res & 0x08);
  if (g.tpl == 0) {
    double lats = 0, lonw = 0, dlat = 0, dlon = 0;
    latlon_frame(g, lats, lonw, dlat, dlon);
    // rows stored from the southernmost northwards: element 4 the northern
    // edge, element 7 the southern edge, element 8 the eastern edge
    gds[0] = 0;
    gds[3] = milli(lats + (g.ny - 1) * dlat);
    gds[4] = milli(lonw);
    gds[5] = res1 | 128;
    gds[6] = milli(lats);
    gds[7] = milli(east(lon_wrap180_open_west(lonw + (g.nx - 1) * dlon)));
    gds[8] = milli(dlon);
    gds[9] = milli(dlat);
    gds[10] = 64;
  } else if (g.tpl == 30 || g.tpl == 20) {
    // The navigation places a Lambert grid on a tangent cone and a polar
    // grid by its length at 60 degrees, on its own sphere: a secant cone is
    // the tangent cone at asin(n), a grid true elsewhere has the length it
    // has there.
    const Projection p = projection_of(g);
    const double lat_nav = milli(p.navigation_latitude()) / 1000.0;
    gds[0] = g.tpl == 30 ? 3 : 5;
    gds[3] = milli(lat0);
    gds[4] = milli(east(lon0));
    gds[5] = res1;
    gds[6] = milli(east(g.lov));
    gds[7] = static_cast<int>(std::lround(p.length_on(g.dx, lat_nav, kNavigationRadius)));
    gds[8] = static_cast<int>(std::lround(p.length_on(g.dy, lat_nav, kNavigationRadius)));
    gds[9] = g.centre_flag & 0x80 ? 128 : 0;
    gds[10] = 64;
    if (g.tpl == 30) {
      gds[11] = milli(lat_nav);
      gds[12] = milli(lat_nav);
    }
  } else {
    // Mercator, as the navigation reads it: elements 4 and 5 the first
    // (south-west) point, 7 and 8 the last (north-east) point, 9 the
    // latitude where the grid lengths hold, 12 and 13 the grid lengths in
    // metres
    gds[0] = 1;
    gds[3] = milli(lat0);
    gds[4] = milli(lon_wrap180_open_west(lon0));
    gds[5] = res1;
    gds[6] = milli(lat1);
    gds[7] = milli(lon_wrap180_open_west(lon1));
    gds[8] = milli(g.lad);
    gds[10] = 64;
    gds[11] = static_cast<int>(std::lround(g.dx * kNavigationRadius / g.radius));
    gds[12] = static_cast<int>(std::lround(g.dy * kNavigationRadius / g.radius));
  }
  gds[98] = 3;
  gds[99] = 3;
}

// ------------------------------------------------------------ products

namespace {

struct Param {
  int discipline, category, number;
  const char* name;
  bool mos_only;
};

// The fields the program knows by their four-letter codes.
constexpr Param PARAMS[] = {
    {0, 0, 0, "TEMP", false},  {0, 0, 2, "THTA", false},  {0, 0, 4, "TMAX", false},
    {0, 0, 5, "TMIN", false},  {0, 0, 6, "DWPT", false},  {0, 1, 0, "SPFH", false},
    {0, 1, 1, "RELH", false},  {0, 1, 2, "MIXR", false},  {0, 1, 3, "PWAT", false},
    {0, 1, 8, "TPCP", false},  {0, 1, 10, "CPCP", false}, {0, 2, 2, "UGRD", false},
    {0, 2, 3, "VGRD", false},  {0, 2, 8, "VVEL", false},  {0, 2, 10, "AVOR", false},
    {0, 3, 0, "PRES", false},  {0, 3, 1, "PMSL", false},  {0, 3, 5, "HGHT", false},
    {0, 7, 6, "CAPE", false},  {0, 7, 7, "CINH", false},
};

const char* param_name(int d, int c, int n) {
  for (const Param& p : PARAMS)
    if (p.discipline == d && p.category == c && p.number == n) return p.name;
  return nullptr;
}

// Hours of a time in the units of code table 4.4; -1 when not whole hours.
long long hours_of(long long v, unsigned unit) {
  switch (unit) {
    case 0: return v % 60 == 0 ? v / 60 : -1;
    case 1: return v;
    case 2: return v * 24;
    case 10: return v * 3;
    case 11: return v * 6;
    case 12: return v * 12;
    case 13: return v % 3600 == 0 ? v / 3600 : -1;
    default: return -1;
  }
}

// Hours from the reference time to the end of the period of a statistical
// product: the forecast time (the period's start) and the length of its one
// time range, the unit octet at o (the length follows it).  -1 when there is
// not exactly one range or the times are not whole hours.
long long period_end(const Octets& s4, std::size_t o, long long& length) {
  length = -1;
  if (s4.s.size() < o + 4 || s4.u8(o - 7) != 1) return -1;
  const long long start = hours_of(s4.s32(19), s4.u8(18));
  length = hours_of(s4.u32(o + 1), s4.u8(o));
  if (start < 0 || length < 0) return -1;
  return start + length;
}

double scaled(int scale, std::int64_t value) { return static_cast<double>(value) / std::pow(10.0, scale); }

std::string level_words(unsigned type, double v) {
  char b[64];
  std::snprintf(b, sizeof b, "level type %u value %g", type, v);
  return b;
}

}  // namespace

std::string place_field(int discipline, const std::vector<unsigned char>& s4v, bool mos, Place& p) {
  const Octets s4{s4v};
  if (s4v.size() < 34) return "product definition section too short";
  const unsigned tpl = s4.u16(8);
  const int cat = static_cast<int>(s4.u8(10)), num = static_cast<int>(s4.u8(11));
  char what[96];
  std::snprintf(what, sizeof what, "discipline %d category %d number %d, template 4.%u", discipline, cat, num, tpl);
  // time: templates 4.0, 4.1 (ensemble member), 4.8 (statistics over a
  // period, hour at its end), 4.9 (probabilities, MOS), 4.11
  // (the period's end: the forecast time and the length of its range, as
  // the period's end time octets are not always consistent with them)
  long long hour = -1, length = 0;
  if (tpl == 0 || tpl == 1) {
    hour = hours_of(s4.s32(19), s4.u8(18));
  } else if (tpl == 8) {
    hour = period_end(s4, 49, length);
  } else if (tpl == 9) {
    hour = period_end(s4, 62, length);
  } else if (tpl == 11) {
    hour = period_end(s4, 52, length);
  } else {
    return std::string(what) + ": product template not converted";
  }
  if (hour < 0 || hour > 32767) return std::string(what) + ": forecast time not in whole hours";
  p.hour = static_cast<int>(hour);
  const char* name = param_name(discipline, cat, num);
  std::string nm;
  if (tpl == 9) {
    // Probability of precipitation above a threshold over the period: the
    // MOS "PPnn" fields (nn the period in hours).
    if (!(mos && discipline == 0 && cat == 1 && num == 8)) return std::string(what) + ": probability not converted";
    const unsigned ptype = s4.u8(37);
    if (ptype != 1 && ptype != 3) return std::string(what) + ": probability type not converted";
    const long long len = length;
    if (len <= 0 || len > 99) return std::string(what) + ": probability period not in whole hours";
    char b[32];
    std::snprintf(b, sizeof b, "PP%02lld", len);
    nm = b;
  } else {
    if (name == nullptr) return std::string(what) + ": parameter not known";
    nm = name;
    if (tpl == 8 && nm == "TPCP") {
      // accumulations: TPCP the whole period from the run, whatever its
      // length; a period that starts later PnnM (nn its hours, up to 99)
      const long long start = hour - length;
      if (start != 0) {
        if (length < 1 || length > 99)
          return std::string(what) + ": accumulation of " + std::to_string(length) + " hours from hour " +
                 std::to_string(start) + " not converted";
        char b[32];
        std::snprintf(b, sizeof b, "P%02lldM", length);
        nm = b;
      }
    }
  }
  const unsigned lt = s4.u8(23);
  const double lv = scaled(s4.s8(24), s4.s32(25));
  const unsigned lt2 = s4.u8(29);
  char code[16] = "";
  if (lt == 100 && (lt2 == 255 || lt2 == 0)) {
    const double hpa = lv / 100.0;
    const long r = std::lround(hpa);
    if (std::fabs(hpa - static_cast<double>(r)) > 1e-6 || r < 1 || r > 1100)
      return std::string(what) + ": isobaric level " + std::to_string(lv) + " Pa not a whole hPa level";
    std::snprintf(code, sizeof code, "%4ld", r);
  } else if (lt == 101) {
    std::snprintf(code, sizeof code, " MSL");
  } else if (lt == 1 || lt == 200 || lt == 10) {
    // surface; the whole atmosphere (precipitable water) is read at the surface
    std::snprintf(code, sizeof code, " SFC");
  } else if (lt == 103 && (lt2 == 255 || lt2 == 0)) {
    const long r = std::lround(lv);
    if (std::fabs(lv - static_cast<double>(r)) > 1e-6 || r < 1 || r > 999)
      return std::string(what) + ": height above ground not a whole metre below 1000 m";
    std::snprintf(code, sizeof code, "%3ldM", r);
  } else {
    return std::string(what) + ": " + level_words(lt, lv) + " not converted";
  }
  p.name = nm;
  p.level = code;
  return {};
}

// ------------------------------------------------------------ settings

std::string settings_folder(int line, const std::string& def) {
  std::ifstream f(resolve("USER\\ZORVCFG.DAT"));
  std::string l;
  int n = 0;
  std::string got;
  while (std::getline(f, l))
    if (++n == line) {
      got = l;
      break;
    }
  auto trim = [](std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r' || s.back() == '\t')) s.pop_back();
    std::size_t a = 0;
    while (a < s.size() && s[a] == ' ') ++a;
    return s.substr(a);
  };
  got = trim(got);
  if (got.size() >= 2 && got.front() == '"') {
    const std::size_t q = got.find('"', 1);
    got = got.substr(1, q == std::string::npos ? std::string::npos : q - 1);
  }
  got = trim(got);
  if (got.empty()) got = def;
  return got;
}

// ------------------------------------------------------------ the run

namespace {

struct Log {
  std::FILE* f = nullptr;
  std::string program;
  ~Log() {
    if (f) std::fclose(f);
  }
  void line(const std::string& s) const {
    if (f) {
      std::fprintf(f, "%s\n", s.c_str());
      std::fflush(f);
    }
    std::printf("%s: %s\n", program.c_str(), s.c_str());
  }
};

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// One output: a model run on one grid.
struct Output {
  GridDef grid;
  int yr = 0, mo = 0, da = 0, hr = 0;
  std::string ext;    // name part after the "."
  std::string model;  // 4-character model code
  qdxw::FileLayout layout;
  std::vector<qdxw::Field> entries;  // names, levels, hours (no values)
  std::map<int, FilePtr> hour_files;
  std::map<int, std::string> hour_temp;
  std::set<std::tuple<std::string, std::string, int>> seen;
  bool failed = false;
  int written = 0;
  std::vector<unsigned char> row;  // write buffer
};

std::string two(int v) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d", v % 100);
  return b;
}

// ------------------------------------------------------------ WAFS areas

// The WAFS areas by their codes and the octants that make them up: I, J, K,
// L the northern octants, M, N, O, P the southern ones, each 90 degrees of
// longitude (I and M from 30W, J and N from 60E, K and O from 150E, L and P
// from 120W), listed from the west.
struct WafsArea {
  const char* code;
  const char* octants;
};
constexpr WafsArea WAFS_AREAS[] = {
    {"WFG", "OPMNKLIJ"}, {"WFD", "MNOPIJKL"}, {"WFW", "NOPMJKLI"}, {"WFE", "PMNOLIJK"}, {"WNG", "KLIJ"},
    {"WND", "IJKL"},     {"WNW", "JKLI"},     {"WNE", "LIJK"},     {"WSG", "OPMN"},     {"WSD", "MNOP"},
    {"WSW", "NOPM"},     {"WSE", "PMNO"},     {"PL2", "PL"},       {"OK4", "OPKL"},     {"MI4", "MNIJ"},
    {"WI1", "I"},        {"WI2", "IJ"},       {"WI3", "IJK"},      {"WI4", "IJKL"},     {"WJ1", "J"},
    {"WJ2", "JK"},       {"WJ3", "JKL"},      {"WJ4", "JKLI"},     {"WK1", "K"},        {"WK2", "KL"},
    {"WK3", "KLI"},      {"WK4", "KLIJ"},     {"WL1", "L"},        {"WL2", "LI"},       {"WL3", "LIJ"},
    {"WL4", "LIJK"},     {"WM1", "M"},        {"WM2", "MN"},       {"WM3", "MNO"},      {"WM4", "MNOP"},
    {"WN1", "N"},        {"WN2", "NO"},       {"WN3", "NOP"},      {"WN4", "NOPM"},     {"WO1", "O"},
    {"WO2", "OP"},       {"WO3", "OPM"},      {"WO4", "OPMN"},     {"WP1", "P"},        {"WP2", "PM"},
    {"WP3", "PMN"},      {"WP4", "PMNO"},     {"MI2", "MI"},       {"MI6", "MNOIJK"},   {"MI8", "MNOPIJKL"},
    {"NJ2", "NJ"},       {"NJ4", "NOJK"},     {"NJ6", "NOPJKL"},   {"NJ8", "NOPMJKLI"}, {"OK2", "OK"},
    {"OK6", "OPMKLI"},   {"OK8", "OPMNKLIJ"}, {"PL4", "PMLI"},     {"PL6", "PMNLIJ"},   {"PL8", "PMNOLIJK"},
};

}  // namespace

std::string wafs_octants(const std::string& code) {
  for (const WafsArea& a : WAFS_AREAS)
    if (code == a.code) return a.octants;
  return {};
}

bool wafs_frame(const std::string& octants, double& west, double& span, double& south, double& north) {
  auto index = [](char c) { return std::string_view("IJKL").find(c) != std::string_view::npos
                                       ? static_cast<int>(std::string_view("IJKL").find(c))
                                       : static_cast<int>(std::string_view("MNOP").find(c)); };
  std::string north_row, south_row;
  for (char c : octants) {
    if (std::string_view("IJKL").find(c) != std::string_view::npos) north_row += c;
    else if (std::string_view("MNOP").find(c) != std::string_view::npos) south_row += c;
    else return false;
  }
  const std::string& row = north_row.empty() ? south_row : north_row;
  if (row.empty()) return false;
  for (std::size_t k = 1; k < row.size(); ++k)
    if (index(row[k]) != (index(row[k - 1]) + 1) % 4) return false;  // each the next octant east
  if (!north_row.empty() && !south_row.empty() &&
      (north_row.size() != south_row.size() || index(north_row[0]) != index(south_row[0])))
    return false;
  constexpr double WEST[] = {330.0, 60.0, 150.0, 240.0};
  west = WEST[index(row[0])];
  span = 90.0 * static_cast<double>(row.size());
  south = south_row.empty() ? 0.0 : -90.0;
  north = north_row.empty() ? 0.0 : 90.0;
  return true;
}

namespace {

// The window of a global latitude-longitude grid that an area covers: the
// area's grid, and the first column and row of the window in the global
// grid (QDX order); an empty text, else why the grid cannot serve it.
std::string wafs_window(const GridDef& g, const std::string& octants, const std::string& code, GridDef& area,
                        int& i0, int& j0) {
  if (g.tpl != 0) return "WAFS area " + code + ": not a latitude-longitude grid";
  double lats = 0, lonw = 0, dlat = 0, dlon = 0;
  latlon_frame(g, lats, lonw, dlat, dlon);
  const double latn = lats + (g.ny - 1) * dlat;
  if (std::fabs(g.nx * dlon - 360.0) > dlon * 0.01 || lats > -90.0 + 1e-6 || latn < 90.0 - 1e-6)
    return "WAFS area " + code + ": not a global grid";
  double west = 0, span = 0, south = 0, north = 0;
  if (!wafs_frame(octants, west, span, south, north)) return "WAFS area " + code + ": octants not usable";
  auto whole = [](double v, long& n) {
    n = std::lround(v);
    return std::fabs(v - static_cast<double>(n)) < 1e-4;
  };
  long di0 = 0, cols = 0, dj0 = 0, rows = 0;
  const double off = lon_wrap360(west - lonw);
  if (!whole(off / dlon, di0) || !whole(span / dlon, cols) || !whole((south - lats) / dlat, dj0) ||
      !whole((north - south) / dlat, rows))
    return "WAFS area " + code + ": octant edges do not fall on grid points";
  area = g;
  area.nx = span >= 360.0 ? g.nx : static_cast<int>(cols) + 1;
  area.ny = static_cast<int>(rows) + 1;
  area.scan = 0x40;
  area.la1 = south;
  area.la2 = north;
  area.lo1 = std::fmod(lonw + static_cast<double>(di0) * dlon, 360.0);
  area.lo2 = std::fmod(area.lo1 + (area.nx - 1) * dlon, 360.0);
  area.di = dlon;
  area.dj = dlat;
  area.key.insert(area.key.end(), code.begin(), code.end());
  i0 = static_cast<int>(di0 % g.nx);
  j0 = static_cast<int>(dj0);
  return {};
}

// The counts of points of a field agree: the grid definition's number of
// data points is its columns times rows, a bit map covers them, and the data
// representation gives as many values (without a bit map) or no more (with
// one).  "" or what disagrees: nothing of the grid's size is made before.
std::string point_counts(const gemw::Grib2Field& f, const GridDef& g) {
  const std::int64_t npts = static_cast<std::int64_t>(g.nx) * g.ny;
  const Octets s3{f.sec[3]}, s5{f.sec[5]}, s6{f.sec[6]};
  const std::int64_t n3 = s3.u32(7);
  if (n3 != npts)
    return "the grid definition gives " + std::to_string(n3) + " data points, its " + std::to_string(g.nx) + " x " +
           std::to_string(g.ny) + " points make " + std::to_string(npts);
  if (f.sec[5].size() < 11 || f.sec[6].size() < 6) return "data representation or bit-map section too short";
  const std::int64_t n5 = s5.u32(6);
  const unsigned ind = s6.u8(6);
  if (ind == 0 && static_cast<std::int64_t>(f.sec[6].size() - 6) * 8 < npts)
    return "the bit map covers " + std::to_string((f.sec[6].size() - 6) * 8) + " of the grid's " + std::to_string(npts) +
           " points";
  if (ind == 255 ? n5 != npts : n5 > npts)
    return "the data representation gives " + std::to_string(n5) + " values for the grid's " + std::to_string(npts) +
           " points";
  // simple packing: the data section holds every value's bits
  if (s5.u16(10) == 0 && f.sec[5].size() >= 20 && f.sec[7].size() >= 5 &&
      static_cast<std::uint64_t>(n5) * s5.u8(20) > static_cast<std::uint64_t>(f.sec[7].size() - 5) * 8)
    return "the data section of " + std::to_string(f.sec[7].size()) + " bytes cannot hold " + std::to_string(n5) +
           " values of " + std::to_string(s5.u8(20)) + " bits";
  // a latitude-longitude grid: its corners and increments make its columns
  // and rows (a constant field's few bytes may not claim a larger grid)
  if (g.tpl == 0) {
    const double rows = std::fabs(g.la2 - g.la1) / g.dj + 1.0;
    const double cols = lon_extent((g.scan & 0x80) ? g.lo1 - g.lo2 : g.lo2 - g.lo1) / g.di + 1.0;
    if (!(std::fabs(rows - g.ny) <= 1.0 && std::fabs(cols - g.nx) <= 1.0))
      return "the corners and increments make " + std::to_string(std::lround(cols)) + " x " +
             std::to_string(std::lround(rows)) + " points, the grid definition " + std::to_string(g.nx) + " x " +
             std::to_string(g.ny);
  }
  return "";
}

std::string kind_letter(int tpl) { return tpl == 0 ? "L" : tpl == 10 ? "M" : tpl == 20 ? "P" : "C"; }

class Converter {
 public:
  Converter(const Options& o, Log& log) : o_(o), log_(log) {}

  bool add_field(const std::string& where, int discipline, const gemw::Grib2Field& f) {
    // every section a field needs, the data section last
    for (int k : {1, 3, 4, 5, 6})
      if (f.sec[static_cast<std::size_t>(k)].empty()) {
        log_.line(where + ": DAMAGED, no section " + std::to_string(k) + " before the data section; skipped");
        ++damaged_;
        return true;
      }
    GridDef g;
    if (const std::string why = read_grid(f.sec[3], g); !why.empty()) {
      log_.line(where + ": SKIPPED, " + why);
      ++skipped_;
      return true;
    }
    Place p;
    if (const std::string why = place_field(discipline, f.sec[4], o_.mos, p); !why.empty()) {
      log_.line(where + ": SKIPPED, " + why);
      ++skipped_;
      return true;
    }
    const Octets s1{f.sec[1]};
    if (f.sec[1].size() < 19) {
      log_.line(where + ": SKIPPED, identification section too short");
      ++skipped_;
      return true;
    }
    const int yr = static_cast<int>(s1.u16(13)), mo = static_cast<int>(s1.u8(15)), da = static_cast<int>(s1.u8(16)),
              hr = static_cast<int>(s1.u8(17));
    if (yr < 1900 || mo < 1 || mo > 12 || da < 1 || da > 31 || hr > 23) {
      log_.line(where + ": SKIPPED, reference time not valid");
      ++skipped_;
      return true;
    }
    // a WAFS area: the window of the global grid its octants cover
    GridDef area;
    int i0 = 0, j0 = 0;
    if (!o_.octants.empty()) {
      if (const std::string why = wafs_window(g, o_.octants, o_.area_code, area, i0, j0); !why.empty()) {
        log_.line(where + ": SKIPPED, " + why);
        ++skipped_;
        return true;
      }
    }
    if (const std::string why = packing_refused(f.sec[5]); !why.empty()) {
      log_.line(where + ": SKIPPED, " + why);
      ++skipped_;
      return true;
    }
    const GridDef& og = o_.octants.empty() ? g : area;
    const auto key = std::make_tuple(p.name, p.level, p.hour);
    const std::string label = p.name + " " + p.level + " hour " + std::to_string(p.hour);
    // the counts of points the message gives agree before anything of the
    // grid's size is made
    if (const std::string why = point_counts(f, g); !why.empty()) {
      log_.line(where + ": DAMAGED, " + label + ": " + why + "; skipped");
      ++damaged_;
      return true;
    }
    if (const Output* had = find_output(og, yr, mo, da, hr); had && had->seen.count(key)) {
      log_.line(where + ": SKIPPED, " + label + " already written to " + file_name(*had));
      ++skipped_;
      return true;
    }
    // decode: the section blocks of the field as a packing-5 record holds
    // them; CCSDS data first unpacked to simple packing, IEEE values read here
    const int packing = packing_template(f.sec[5]);
    std::string why;
    if (packing == 42) {
      s5_ = f.sec[5];
      s7_ = f.sec[7];
      why = ccsds_as_simple(s5_, s7_, static_cast<std::int64_t>(g.nx) * g.ny);
    }
    std::vector<unsigned char>& rec = rec_;
    rec.clear();
    for (int k = 1; k <= 7; ++k) {
      const auto& s = packing == 42 && k == 5 ? s5_ : packing == 42 && k == 7 ? s7_ : f.sec[static_cast<std::size_t>(k)];
      const auto len = static_cast<std::uint32_t>(s.size());
      for (int j = 3; j >= 0; --j) rec.push_back(static_cast<unsigned char>((len >> (8 * j)) & 0xff));
      rec.insert(rec.end(), s.begin(), s.end());
    }
    int nval = 0, iret = 0;
    std::string decoder_log;
    if (!why.empty()) {
      iret = GB2_FAILED;
    } else if (packing == 4) {
      why = ieee_grid(f.sec[5], f.sec[6], f.sec[7], g.nx, g.ny, g.scan, RMISSD, grid_);
      iret = why.empty() ? 0 : GB2_FAILED;
      nval = why.empty() ? g.nx * g.ny : 0;
    } else {
      LogCapture cap(decoder_log);
      gb2_ugem(rec, 0, RMISSD, g.nx, g.ny, g.scan, nval, grid_, iret);
    }
    if (iret != 0 || nval != g.nx * g.ny) {
      if (why.empty()) why = decoder_log;
      while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
      while (!why.empty() && why.front() == ' ') why.erase(why.begin());
      for (char& c : why)
        if (c == '\n') c = ';';
      log_.line(where + ": DAMAGED, " + label + " does not decode (" + (why.empty() ? "no values" : why) +
                "); skipped");
      ++damaged_;
      return true;
    }
    if (!o_.octants.empty()) {
      // the area's rows and columns, the columns across the 0/360 seam
      cut_.resize(static_cast<std::size_t>(area.nx) * static_cast<std::size_t>(area.ny));
      for (int j = 0; j < area.ny; ++j)
        for (int i = 0; i < area.nx; ++i)
          cut_[static_cast<std::size_t>(j) * area.nx + i] =
              grid_[static_cast<std::size_t>(j0 + j) * g.nx + static_cast<std::size_t>((i0 + i) % g.nx)];
    }
    // the data file, with its geometry grids, once a field of it decoded
    Output& out = output_for(og, yr, mo, da, hr);
    if (!put(out, p, o_.octants.empty() ? grid_ : cut_)) return false;
    out.seen.insert(key);
    log_.line(where + ": " + label + " written to " + file_name(out));
    return true;
  }

  // Writes every output whole; false when one failed.
  bool finish() {
    bool ok = true;
    for (auto& [k, out] : outputs_) ok = close(*out) && ok;
    return ok;
  }

  int skipped() const { return skipped_; }
  int damaged() const { return damaged_; }
  int written() const {
    int n = 0;
    for (const auto& [k, out] : outputs_) n += out->failed ? 0 : out->written;
    return n;
  }
  std::vector<std::string> files() const {
    std::vector<std::string> v;
    for (const auto& [k, out] : outputs_)
      if (!out->failed) v.push_back(file_name(*out));
    return v;
  }

 private:
  static std::string file_name(const Output& o) { return two(o.yr) + two(o.mo) + two(o.da) + two(o.hr) + "." + o.ext; }

  // the grid's section 3 and the run time
  static std::string output_key(const GridDef& g, int yr, int mo, int da, int hr) {
    std::string key(g.key.begin(), g.key.end());
    for (int v : {yr, mo, da, hr}) key.push_back(static_cast<char>(v & 0xff));
    key.push_back(static_cast<char>((yr >> 8) & 0xff));
    return key;
  }

  const Output* find_output(const GridDef& g, int yr, int mo, int da, int hr) const {
    auto it = outputs_.find(output_key(g, yr, mo, da, hr));
    return it == outputs_.end() ? nullptr : it->second.get();
  }

  Output& output_for(const GridDef& g, int yr, int mo, int da, int hr) {
    const std::string key = output_key(g, yr, mo, da, hr);
    auto it = outputs_.find(key);
    if (it != outputs_.end()) return *it->second;
    auto out = std::make_unique<Output>();
    out->grid = g;
    out->yr = yr;
    out->mo = mo;
    out->da = da;
    out->hr = hr;
    // the name part: the grid kind and its columns; a letter more when
    // another grid of the run already has that name
    std::string ext = o_.octants.empty() ? kind_letter(g.tpl) + std::to_string(g.nx) : o_.area_code;
    std::string base = ext;
    for (char c = 'A'; taken(yr, mo, da, hr, ext) && c <= 'Z'; ++c) ext = base + c;
    out->ext = ext;
    out->model = o_.octants.empty() ? (g.tpl == 0 ? "GLL" : g.tpl == 10 ? "GME" : g.tpl == 20 ? "GPS" : "GLC") + std::string("Z")
                                    : std::string("WAFZ");
    qdxw::FileLayout& l = out->layout;
    l.model = out->model;
    l.version = 3;
    l.ixs = 1;
    l.ixe = g.nx;
    l.jys = 1;
    l.jye = g.ny;
    l.yr = yr;
    l.mo = mo;
    l.da = da;
    l.hr = hr;
    const std::string date = std::to_string(yr) + "-" + two(mo) + "-" + two(da) + "-" + two(hr);
    l.data_path = o_.out_dir + "/" + file_name(*out);
    l.inv_dir = o_.out_dir + "/MODEL/" + date;
    l.inv_name = ext + ".INV";
    l.grid_prefix = ext;
    Output& ref = *out;
    outputs_.emplace(key, std::move(out));
    write_geometry(ref);
    return ref;
  }

  bool taken(int yr, int mo, int da, int hr, const std::string& ext) const {
    for (const auto& [k, o] : outputs_)
      if (o->yr == yr && o->mo == mo && o->da == da && o->hr == hr && o->ext == ext) return true;
    return false;
  }

  // The geometry grids at the surface, hour 0: latitude, longitude, the
  // distance in metres between neighbouring points and the Coriolis
  // parameter, as the derivative words need them.
  void write_geometry(Output& out) {
    const GridDef& g = out.grid;
    std::vector<double> lat, lon;
    grid_points(g, lat, lon);
    int gds[100];
    grid_description(g, lat.front(), lon.front(), lat.back(), lon.back(), gds);
    std::copy(std::begin(gds), std::end(gds), out.layout.gds.begin());
    const std::size_t n = lat.size();
    std::vector<float> v(n);
    std::optional<Projection> proj;
    if (g.tpl != 0) proj.emplace(projection_of(g));
    // EDIR: the turn from a direction along the grid's axes to one from
    // true north, which the direction words add; none when the file's
    // winds are already east and north components.
    const bool grid_winds = proj && (g.res & 0x08) != 0;
    for (const char* name : {"ALAT", "ALON", "DMAP", "FFFF", "EDIR"}) {
      for (std::size_t k = 0; k < n; ++k) {
        double x = 0;
        if (name[1] == 'L' && name[2] == 'A') x = lat[k];
        else if (name[2] == 'O') x = lon[k];
        else if (name[0] == 'E') x = grid_winds ? proj->north_offset(lon[k]) : 0.0;
        else if (name[0] == 'D')
          x = g.tpl == 0 ? g.di * 111111.11 * std::cos(lat[k] * RAD) : g.dx / proj->scale(lat[k]);
        else
          x = 2 * OMEGA * std::sin(lat[k] * RAD);
        v[k] = static_cast<float>(x);
      }
      Place p{name, " SFC", 0};
      if (!put(out, p, v)) return;
      out.seen.insert(std::make_tuple(p.name, p.level, p.hour));
    }
  }

  bool put(Output& out, const Place& p, const std::vector<float>& values) {
    if (out.failed) return true;
    auto it = out.hour_files.find(p.hour);
    if (it == out.hour_files.end()) {
      std::error_code ec;
      fs::create_directories(out.layout.inv_dir, ec);
      const std::string final_name = out.layout.inv_dir + "/" + qdxw::grid_file_name(out.layout, p.hour);
      const std::string temp = final_name + ".part";
      FilePtr f(std::fopen(temp.c_str(), "wb"));
      if (!f) {
        log_.line("CANNOT WRITE " + temp + ": " + std::strerror(errno));
        fail(out);
        return false;
      }
      out.hour_temp[p.hour] = temp;
      it = out.hour_files.emplace(p.hour, std::move(f)).first;
    }
    out.row.resize(values.size() * 4);
    for (std::size_t k = 0; k < values.size(); ++k) le::put_f32(out.row.data() + 4 * k, values[k]);
    if (std::fwrite(out.row.data(), 1, out.row.size(), it->second.get()) != out.row.size()) {
      log_.line("CANNOT WRITE " + out.hour_temp[p.hour] + ": " + std::strerror(errno));
      fail(out);
      return false;
    }
    out.entries.push_back(qdxw::Field{p.name, p.level, p.hour, {}});
    ++out.written;
    return true;
  }

  void fail(Output& out) {
    out.failed = true;
    out.hour_files.clear();
    for (const auto& [h, t] : out.hour_temp) std::remove(t.c_str());
  }

  // The grid-record files, the inventory, then the data file, each written
  // under a temporary name and renamed when whole.
  bool close(Output& out) {
    if (out.failed) return false;
    for (auto& [h, f] : out.hour_files) {
      const bool bad = std::fflush(f.get()) != 0 || std::ferror(f.get()) != 0;
      if (std::fclose(f.release()) != 0 || bad) {
        log_.line("CANNOT WRITE " + out.hour_temp[h]);
        fail(out);
        return false;
      }
    }
    out.hour_files.clear();
    std::vector<unsigned char> dir, inv;
    if (const std::string err = qdxw::directory_image(out.layout, out.entries, dir); !err.empty()) {
      log_.line("CANNOT WRITE " + file_name(out) + ": " + err);
      fail(out);
      return false;
    }
    qdxw::inventory_image(out.layout, out.entries, inv);
    const std::string inv_path = out.layout.inv_dir + "/" + out.layout.inv_name;
    auto write_whole = [&](const std::string& path, const std::vector<unsigned char>& b) {
      const std::string temp = path + ".part";
      FilePtr f(std::fopen(temp.c_str(), "wb"));
      bool ok = f && std::fwrite(b.data(), 1, b.size(), f.get()) == b.size();
      if (f) ok = std::fclose(f.release()) == 0 && ok;
      if (!ok) {
        log_.line("CANNOT WRITE " + temp + ": " + std::strerror(errno));
        std::remove(temp.c_str());
      }
      return ok;
    };
    if (!write_whole(inv_path, inv) || !write_whole(out.layout.data_path, dir)) {
      fail(out);
      std::remove((inv_path + ".part").c_str());
      return false;
    }
    std::error_code ec;
    for (const auto& [h, t] : out.hour_temp) fs::rename(t, t.substr(0, t.size() - 5), ec);
    if (!ec) fs::rename(inv_path + ".part", inv_path, ec);
    if (!ec) fs::rename(out.layout.data_path + ".part", out.layout.data_path, ec);
    if (ec) {
      log_.line("CANNOT RENAME INTO " + out.layout.inv_dir + ": " + ec.message());
      fail(out);
      return false;
    }
    log_.line(file_name(out) + ": " + std::to_string(out.written) + " fields written (" + out.model + " grid " +
              std::to_string(out.grid.nx) + " x " + std::to_string(out.grid.ny) + ")");
    return true;
  }

  const Options& o_;
  Log& log_;
  std::map<std::string, std::unique_ptr<Output>> outputs_;
  std::vector<unsigned char> rec_, s5_, s7_;
  std::vector<float> grid_, cut_;
  int skipped_ = 0, damaged_ = 0;
};

// The grid letter of the converted files must be listed in GRIB\GRID.DAT for
// the program to open them: added when missing.
bool ensure_grid_letter(const Log& log) {
  const std::string path = resolve("GRIB\\GRID.DAT");
  std::ifstream in(path);
  std::string text, l;
  while (std::getline(in, l)) {
    if (l.size() >= 5 && l[4] == 'Z') return true;
    text += l + "\n";
  }
  in.close();
  text += "000 Z converted GRIB2 grids (navigation from the file)\n";
  const std::string temp = path + ".part";
  {
    std::ofstream o(temp, std::ios::binary | std::ios::trunc);
    o << text;
    if (!o) {
      log.line("CANNOT WRITE " + temp);
      return false;
    }
  }
  std::error_code ec;
  fs::rename(temp, path, ec);
  if (ec) {
    log.line("CANNOT WRITE " + path + ": " + ec.message());
    return false;
  }
  log.line("GRID LETTER Z ADDED TO " + path);
  return true;
}

// 1 when sections of a field follow the last data section of a whole
// message (its sections cut by gemw::cut_grib2), else 0.
int fields_without_data(const std::vector<unsigned char>& msg) {
  std::size_t p = 16;
  bool open = false;
  while (p + 5 <= msg.size() && std::memcmp(&msg[p], "7777", 4) != 0) {
    const std::uint32_t len = be32(&msg[p]);
    const int num = msg[p + 4];
    if (len < 5) break;
    open = num != 7 && (open || num >= 3);
    p += len;
  }
  return open ? 1 : 0;
}

// Reads the messages of one file one at a time: the memory held is one
// message, whatever the file's size.
bool read_file(const std::string& path, const std::string& shown, Converter& conv, const Log& log, int& damaged) {
  FilePtr f(std::fopen(path.c_str(), "rb"));
  if (!f) {
    log.line(shown + ": CANNOT OPEN: " + std::strerror(errno));
    return false;
  }
  std::error_code ec;
  const auto size = static_cast<std::uint64_t>(fs::file_size(path, ec));
  if (ec) return false;
  std::uint64_t pos = 0;
  int count = 0;
  std::vector<unsigned char> msg, buf(65536);
  bool any = false;
  while (pos + 16 <= size) {
    // the next "GRIB"
    if (std::fseek(f.get(), static_cast<long>(pos), SEEK_SET) != 0) break;
    const std::size_t got = std::fread(buf.data(), 1, buf.size(), f.get());
    if (got < 4) break;
    std::size_t at = got;
    for (std::size_t k = 0; k + 4 <= got; ++k)
      if (buf[k] == 'G' && std::memcmp(&buf[k], "GRIB", 4) == 0) {
        at = k;
        break;
      }
    if (at == got) {
      pos += got - 3;
      continue;
    }
    pos += at;
    unsigned char head[16];
    if (std::fseek(f.get(), static_cast<long>(pos), SEEK_SET) != 0 || std::fread(head, 1, 16, f.get()) != 16) {
      log.line(shown + " at byte " + std::to_string(pos) + ": TRUNCATED message header; skipped");
      ++damaged;
      break;
    }
    ++count;
    const std::string where = shown + " message " + std::to_string(count);
    if (head[7] != 2) {
      std::uint64_t len1 = (std::uint64_t{head[4]} << 16) | (std::uint64_t{head[5]} << 8) | head[6];
      log.line(where + ": SKIPPED, GRIB edition " + std::to_string(head[7]) + " (only edition 2 is converted)");
      pos += head[7] == 1 && len1 > 8 ? len1 : 4;
      continue;
    }
    std::uint64_t total = 0;
    for (int k = 8; k < 16; ++k) total = (total << 8) | head[k];
    if (total < 16 + 4 || total > size - pos) {
      log.line(where + ": TRUNCATED, the message claims " + std::to_string(total) + " bytes, the file holds " +
               std::to_string(size - pos) + " from it; skipped");
      ++damaged;
      pos += 4;
      continue;
    }
    msg.resize(static_cast<std::size_t>(total));
    if (std::fseek(f.get(), static_cast<long>(pos), SEEK_SET) != 0 ||
        std::fread(msg.data(), 1, msg.size(), f.get()) != msg.size()) {
      log.line(where + ": CANNOT READ; skipped");
      ++damaged;
      break;
    }
    if (std::memcmp(&msg[msg.size() - 4], "7777", 4) != 0) {
      log.line(where + ": DAMAGED, no end mark 7777 where its length says; skipped");
      ++damaged;
      pos += 4;
      continue;
    }
    std::vector<gemw::Grib2Field> fields;
    const bool whole = gemw::cut_grib2(msg, fields);
    if (!whole) {
      log.line(where + ": DAMAGED, a section runs past the message; skipped");
      ++damaged;
      pos += total;
      continue;
    }
    // a message whose last field has no data section (or that has none)
    if (const int lost = fields_without_data(msg); lost > 0 || fields.empty()) {
      log.line(where + (fields.empty() ? ": DAMAGED, no data section; skipped"
                                       : ": DAMAGED, field " + std::to_string(fields.size() + 1) +
                                             " has no data section; skipped"));
      ++damaged;
    }
    const int discipline = msg[6];
    for (std::size_t k = 0; k < fields.size(); ++k) {
      const std::string w = fields.size() > 1 ? where + " field " + std::to_string(k + 1) : where;
      if (!conv.add_field(w, discipline, fields[k])) return false;
      any = true;
    }
    pos += total;
  }
  if (count == 0) log.line(shown + ": SKIPPED, no GRIB message in the file");
  return any || count > 0;
}

}  // namespace

int convert(const Options& o) {
  Log log;
  log.program = o.program;
  log.f = std::fopen(o.log_path.c_str(), "wb");
  std::time_t now = std::time(nullptr);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", std::gmtime(&now));
  log.line(o.program + " START " + stamp + " UTC, GRIB files in " + o.in_dir + ", processed data into " + o.out_dir);
  std::error_code ec;
  if (!fs::is_directory(o.in_dir, ec)) {
    log.line("GRIB FOLDER " + o.in_dir + " NOT FOUND");
    return 2;
  }
  fs::create_directories(o.out_dir, ec);
  if (!fs::is_directory(o.out_dir, ec)) {
    log.line("PROCESSED DATA FOLDER " + o.out_dir + " CANNOT BE MADE");
    return 2;
  }
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(o.in_dir, ec)) {
    if (!e.is_regular_file(ec)) continue;
    const std::string n = e.path().filename().string();
    if (n == "GRID.DAT" || n == ".keep" || n.ends_with(".part")) continue;
    names.push_back(n);
  }
  std::sort(names.begin(), names.end());
  if (names.empty()) {
    log.line("NO GRIB FILES IN " + o.in_dir);
    return 1;
  }
  if (!ensure_grid_letter(log)) return 1;
  Converter conv(o, log);
  int damaged = 0;
  bool ok = true;
  for (const std::string& n : names) ok = read_file(o.in_dir + "/" + n, n, conv, log, damaged) && ok;
  ok = conv.finish() && ok;
  damaged += conv.damaged();
  log.line(std::to_string(conv.written()) + " fields written, " + std::to_string(conv.skipped()) +
           " named and skipped, " + std::to_string(damaged) + " damaged");
  for (const std::string& f : conv.files()) log.line("WROTE " + f);
  if (conv.files().empty()) {
    if (!o.octants.empty())
      log.line("WAFS AREA " + o.area_code + " CANNOT BE SERVED: no global latitude-longitude field of " + o.in_dir +
               " covers its octants " + o.octants);
    log.line("NOTHING WRITTEN");
    return 1;
  }
  log.line(o.program + (ok && damaged == 0 ? " END" : " END WITH ERRORS"));
  return ok && damaged == 0 ? 0 : 1;
}

}  // namespace zv::gribconv
