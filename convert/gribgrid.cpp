// The grids of the GRIB converter: the grid definition of section 3, the
// latitudes and longitudes of its points and the QDX grid description.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>

#include "common/earth.h"
#include "common/gdssteps.h"
#include "common/longitude.h"
#include "common/projection.h"
#include "convert/gribconv.h"
#include "convert/gribparts.h"
#include "diagnostics/rowblocks.h"
#include "data/qdxwriter.h"
#include "gempak/grib2.h"

namespace zv::gribconv {

namespace {
constexpr double kPi = 3.14159265358979323846;
}  // namespace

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

// Latitude-longitude grids: the southern and western edges and the steps.
void latlon_frame(const GridDef& g, double& lats, double& lonw, double& dlat, double& dlon) {
  dlat = g.dj;
  dlon = g.di;
  lats = std::min(g.la1, g.la2);
  // the first column: the first point's longitude unless the rows run west
  lonw = lon_wrap360((g.scan & 0x80) ? g.lo1 - (g.nx - 1) * dlon : g.lo1);
}

namespace {

// Plane coordinates of the south-west (first stored) point.
void south_west(const GridDef& g, const Projection& p, double& x0, double& y0) {
  double x1 = 0, y1 = 0;
  p.forward(g.la1, g.lo1, x1, y1);
  x0 = (g.scan & 0x80) ? x1 - (g.nx - 1) * g.dx : x1;
  y0 = (g.scan & 0x40) ? y1 : y1 - (g.ny - 1) * g.dy;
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
    case 255: return name + " (missing: the message does not say which Earth its coordinates are on) not placed";
    default: return name + " (a shape no code table defines) not placed";
  }
}

// The scanning-mode flags of rows offset by half a mesh or of differing
// lengths (the four low bits), which the converter does not place: such a
// grid stored as a plain one would be drawn half a mesh off.  "" when none
// is set.
std::string staggered_rows(int scan) {
  if ((scan & 0x0f) == 0) return "";
  std::string what;
  const struct {
    int bit;
    const char* says;
  } flags[] = {{0x08, "odd rows offset by half a mesh"},
               {0x04, "even rows offset by half a mesh"},
               {0x02, "points offset by half a mesh along the columns"},
               {0x01, "rows of offset points one point shorter"}};
  for (const auto& f : flags)
    if (scan & f.bit) what += (what.empty() ? "" : ", ") + std::string(f.says);
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%02x", scan & 0xff);
  return std::string("scanning mode ") + hex + " (" + what + ") not placed";
}

// The kind of grid a grid template gives (WMO code table 3.1), in words.
std::string grid_kind(int tpl) {
  switch (tpl) {
    case 1: return "rotated latitude-longitude";
    case 2: return "stretched latitude-longitude";
    case 3: return "stretched and rotated latitude-longitude";
    case 4:
    case 5: return "latitude-longitude of variable spacing";
    case 12: return "transverse Mercator";
    case 13: return "Mercator with modelling subdomains";
    case 31: return "Albers equal area";
    case 40: return "Gaussian latitude-longitude";
    case 41: return "rotated Gaussian latitude-longitude";
    case 42: return "stretched Gaussian latitude-longitude";
    case 43: return "stretched and rotated Gaussian latitude-longitude";
    case 50:
    case 51:
    case 52:
    case 53: return "spherical harmonic coefficients";
    case 61:
    case 62:
    case 63: return "spectral Mercator or polar stereographic";
    case 90: return "space view";
    case 100: return "triangular icosahedral";
    case 101: return "general unstructured";
    case 110: return "equatorial azimuthal equidistant";
    case 120: return "azimuth-range (radar)";
    case 140: return "Lambert azimuthal equal area";
    case 204: return "curvilinear orthogonal";
    case 1000:
    case 1100:
    case 1200: return "cross section or Hovmoller";
    case 32768:
    case 32769: return "rotated latitude-longitude (Arakawa staggered)";
    default: return "an unknown kind of grid";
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
    return "grid template 3." + std::to_string(g.tpl) + " (" + grid_kind(g.tpl) +
           ") not converted: the converter places latitude-longitude, Mercator, polar stereographic and Lambert "
           "conformal grids only";
  const std::size_t need = g.tpl == 0 ? 72 : g.tpl == 10 ? 72 : g.tpl == 20 ? 65 : 81;
  if (s3.size() < need) return "grid definition section shorter than its template";
  if (o.u16(11) != 0) return "quasi-regular grid (list of row lengths) not converted";
  // Shape of the Earth: projected grids are placed on a sphere, the only
  // Earth the program's map navigation carries for every projection (a
  // grid on an ellipsoid would be drawn kilometres away from where
  // its stored coordinates say); latitude-longitude grids give their
  // points' coordinates themselves and convert on any shape.
  // (a shape that is none, missing or undefined, is refused on every grid)
  if (const std::string why = earth_sphere(o, g.radius); !why.empty() && (g.tpl != 0 || o.u8(15) > 11)) {
    g.impossible = o.u8(15) > 11;
    return why;
  }
  // the counts checked as the file gives them (unsigned) before they are
  // taken as ints
  const std::uint32_t nx = o.u32(31), ny = o.u32(35);
  const auto side = static_cast<std::uint32_t>(qdx::kMaxWindowSide);
  if (nx < 2 || ny < 2 || nx > side || ny > side) {
    // A grid needs two points each way to give a grid length, and its
    // sides must fit the data file's counts.
    const std::string size = "grid of " + std::to_string(nx) + " x " + std::to_string(ny) + " points not convertible: ";
    if (nx < 2 || ny < 2) return size + "a grid needs at least 2 x 2 points (one point each way gives no grid length)";
    return size + "a grid has at most " + std::to_string(side) + " points on a side";
  }
  g.nx = static_cast<int>(nx);
  g.ny = static_cast<int>(ny);
  if (static_cast<std::int64_t>(g.nx) * g.ny > G2_MAXPTS) return "grid too large";
  const double u = 1e-6;
  if (g.tpl == 0) {
    // The unit of the corners and increments: the basic angle over its
    // subdivisions, a millionth of a degree when the basic angle is 0 or
    // missing.  A basic angle given with its subdivisions 0 or missing
    // has no unit: the section is damaged (taking the millionth would place
    // the grid where its message does not say).
    const std::uint32_t basic = o.u32(39), sub = o.u32(43);
    double unit = u;
    if (basic != 0 && basic != 0xffffffffu) {
      if (sub == 0 || sub == 0xffffffffu) {
        g.damaged = true;
        return "the grid definition gives the basic angle " + std::to_string(basic) + " with its subdivisions " +
               (sub == 0 ? "0" : "missing") + ", so its latitudes, longitudes and increments have no unit";
      }
      unit = static_cast<double>(basic) / static_cast<double>(sub);
    }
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
  if (const std::string why = staggered_rows(g.scan); !why.empty()) {
    g.impossible = true;
    return why;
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

namespace {


// The geometry of a point from its latitude and longitude, as every grid
// kind but the Lambert one takes it: the distance between neighbouring
// points over the map factor, the Coriolis parameter, the turn of the
// grid's y axis from true north.
void point_geometry(const GridDef& g, const Projection* proj, bool grid_winds, double lat, double lon,
                    GridGeometry& geo, std::size_t k) {
  geo.lat[k] = static_cast<float>(lat);
  geo.lon[k] = static_cast<float>(lon);
  geo.dmap[k] = static_cast<float>(!proj ? latlon_row_distance(g.di, lat) : proj->grid_distance(g.dx, lat));
  geo.coriolis[k] = static_cast<float>(coriolis_parameter(lat));
  geo.turn[k] = static_cast<float>(grid_winds ? proj->north_offset(lon) : 0.0);
}

// lon_wrap180_open_west(d) for the longitudes of a grid's points: within
// two turns of the earth each step of 360 is exact (the result lies within
// a factor of two of 360), so the steps give fmod's exact remainder.
inline double wrap_near(double d) {
  if (!(std::fabs(d) < 720.0)) return lon_wrap180_open_west(d);
  if (d > 180.0) d -= 360.0;
  if (d > 180.0) d -= 360.0;
  if (d <= -180.0) d += 360.0;
  if (d <= -180.0) d += 360.0;
  return d;
}

void lambert_rows(const GridDef& g, const Projection& p, bool grid_winds, const std::vector<double>& xs, double y0,
                  std::size_t j0, std::size_t j1, double n, double r, double log_rf, double inv_n, GridGeometry& geo);

// A Lambert grid (northern cone, 0 < n < 1, as read_grid takes them) point
// by point in closed form (Snyder (14-4), (15-1), (15-9) and their
// inverses): with t = tan(pi/4 - phi/2) = (rho / (R F))^(1/n) from the
// point's distance rho from the cone's pole, the latitude is
// 90 - 2 atan(t) degrees, cos(phi) = 2t / (1 + t^2) and sin(phi) =
// (1 - t^2) / (1 + t^2), so the map factor n rho / (R cos(phi)) and the
// Coriolis parameter need no further function of the latitude; the
// longitude is LoV + theta / n, theta the point's angle about the pole
// from the y axis.  The values agree with the projection's own inverse
// and scale to a few units in the last place of a double.
void lambert_geometry(const GridDef& g, const Projection& p, bool grid_winds, double x0, double y0,
                      GridGeometry& geo) {
  const std::size_t nx = static_cast<std::size_t>(g.nx), ny = static_cast<std::size_t>(g.ny);
  const double n = p.cone(), r = g.radius;
  const double p1 = g.latin1 * kRadPerDeg;
  const double f = std::sin(2 * (kPi / 4) - p1) / (n * std::pow(std::tan(kPi / 4 - p1 / 2), n));
  const double log_rf = std::log(r * f), inv_n = 1.0 / n;
  std::vector<double> xs(nx);
  for (std::size_t i = 0; i < nx; ++i) xs[i] = x0 + static_cast<double>(i) * g.dx;
  // blocks of rows on every processor: a point's values do not depend on
  // the thread that computes them
  const auto rows = [&](int j0, int j1) {
    lambert_rows(g, p, grid_winds, xs, y0, static_cast<std::size_t>(j0), static_cast<std::size_t>(j1), n, r, log_rf,
                 inv_n, geo);
  };
  run_row_blocks(static_cast<int>(ny), static_cast<int>(nx), [&]() -> RowWorker { return rows; }, [](std::size_t) {});
}

// Rows j0 to j1 (not included) of lambert_geometry.
void lambert_rows(const GridDef& g, const Projection& p, bool grid_winds, const std::vector<double>& xs, double y0,
                  std::size_t j0, std::size_t j1, double n, double r, double log_rf, double inv_n, GridGeometry& geo) {
  const std::size_t nx = xs.size();
  const double deg_per_n = 1 / (n * kRadPerDeg), two_deg = 2 / kRadPerDeg;
  const double dmap_factor = 2 * g.dx * r / n, two_omega = 2 * kEarthRotation;
  for (std::size_t j = j0; j < j1; ++j) {
    const double y = y0 + static_cast<double>(j) * g.dy;
    for (std::size_t i = 0; i < nx; ++i) {
      const double x = xs[i];
      const std::size_t k = j * nx + i;
      const double rho = std::sqrt(x * x + y * y);
      if (!(rho > 0) || !(y < 0)) {
        // the pole, or a point on its far side: the projection's inverse
        double lat = 0, lon = 0;
        p.inverse(x, y, lat, lon);
        point_geometry(g, &p, grid_winds, lat, lon, geo, k);
        continue;
      }
      // (two divisions a point: the others are multiplications by
      // factors taken once)
      const double t = std::exp((std::log(rho) - log_rf) * inv_n);
      const double theta = std::atan(x / -y);  // atan2(x, -y) with -y > 0
      const double lon = wrap_near(g.lov + theta * deg_per_n);
      const double t2 = t * t;
      const double q = 1 / ((1 + t2) * rho);  // cos(phi) = 2 t rho q, sin(phi) = (1 - t^2) rho q
      geo.lat[k] = static_cast<float>(90.0 - std::atan(t) * two_deg);
      geo.lon[k] = static_cast<float>(lon);
      geo.dmap[k] = static_cast<float>(dmap_factor * t * q);
      geo.coriolis[k] = static_cast<float>(two_omega * (1 - t2) * rho * q);
      // (the projection's north_offset(lon))
      geo.turn[k] = static_cast<float>(grid_winds ? n * wrap_near(lon - g.lov) : 0.0);
    }
  }
}

}  // namespace

void grid_geometry(const GridDef& g, GridGeometry& geo) {
  const std::size_t nx = static_cast<std::size_t>(g.nx), ny = static_cast<std::size_t>(g.ny), npts = nx * ny;
  // one block for the five, not cleared first: every value is written
  geo.store = std::make_unique_for_overwrite<float[]>(5 * npts);
  std::span<float>* grids[] = {&geo.lat, &geo.lon, &geo.dmap, &geo.coriolis, &geo.turn};
  for (std::size_t q = 0; q < 5; ++q) *grids[q] = std::span<float>(geo.store.get() + q * npts, npts);
  if (g.tpl == 0) {
    // a row's latitude, a column's longitude: each function taken once
    double lats = 0, lonw = 0, dlat = 0, dlon = 0;
    latlon_frame(g, lats, lonw, dlat, dlon);
    std::vector<float> lons(nx);
    for (std::size_t i = 0; i < nx; ++i) lons[i] = static_cast<float>(lon_wrap180_open_west(lonw + static_cast<double>(i) * dlon));
    for (std::size_t j = 0; j < ny; ++j) {
      const double lat = lats + static_cast<double>(j) * dlat;
      const auto la = static_cast<float>(lat);
      const auto dm = static_cast<float>(latlon_row_distance(g.di, lat));
      const auto co = static_cast<float>(coriolis_parameter(lat));
      const std::size_t k = j * nx;
      std::fill_n(geo.lat.begin() + static_cast<std::ptrdiff_t>(k), nx, la);
      std::copy(lons.begin(), lons.end(), geo.lon.begin() + static_cast<std::ptrdiff_t>(k));
      std::fill_n(geo.dmap.begin() + static_cast<std::ptrdiff_t>(k), nx, dm);
      std::fill_n(geo.coriolis.begin() + static_cast<std::ptrdiff_t>(k), nx, co);
      std::fill_n(geo.turn.begin() + static_cast<std::ptrdiff_t>(k), nx, 0.0f);
    }
    return;
  }
  const Projection p = projection_of(g);
  const bool grid_winds = (g.res & 0x08) != 0;
  if (g.tpl == 30) {
    double x0 = 0, y0 = 0;
    south_west(g, p, x0, y0);
    lambert_geometry(g, p, grid_winds, x0, y0, geo);
    return;
  }
  std::vector<double> lat, lon;
  grid_points(g, lat, lon);
  run_row_blocks(g.ny, g.nx, [&]() -> RowWorker {
    return [&](int j0, int j1) {
      for (std::size_t k = static_cast<std::size_t>(j0) * nx; k < static_cast<std::size_t>(j1) * nx; ++k)
        point_geometry(g, &p, grid_winds, lat[k], lon[k], geo, k);
    };
  }, [](std::size_t) {});
}

void grid_corners(const GridDef& g, double& lat0, double& lon0, double& lat1, double& lon1) {
  if (g.tpl == 0) {
    double lats = 0, lonw = 0, dlat = 0, dlon = 0;
    latlon_frame(g, lats, lonw, dlat, dlon);
    lat0 = lats;
    lon0 = lon_wrap180_open_west(lonw);
    lat1 = lats + static_cast<double>(g.ny - 1) * dlat;
    lon1 = lon_wrap180_open_west(lonw + static_cast<double>(g.nx - 1) * dlon);
    return;
  }
  const Projection p = projection_of(g);
  double x0 = 0, y0 = 0;
  south_west(g, p, x0, y0);
  p.inverse(x0, y0, lat0, lon0);
  p.inverse(x0 + static_cast<double>(g.nx - 1) * g.dx, y0 + static_cast<double>(g.ny - 1) * g.dy, lat1, lon1);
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
    // the steps in the order the navigation reads them: the latitude step
    // (between rows) in element 9, the longitude step (between columns) in
    // element 10; and the same steps as the message gives them beside
    // them, which the navigation takes before the thousandths (0.0625 kept
    // as 0.063 would move the far corner of a 1000-column grid by 12 km)
    gds[8] = milli(dlat);
    gds[9] = milli(dlon);
    gds[10] = 64;
    gds[kGdsFullLatStep] = full_step(dlat);
    gds[kGdsFullLonStep] = full_step(dlon);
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

}  // namespace zv::gribconv

namespace zv::gribconv {

bool same_points(const GridDef& a, const GridDef& b) {
  if (a.tpl != b.tpl || a.nx != b.nx || a.ny != b.ny) return false;
  // the shape of the Earth, as the messages give it (octets 15 to 30)
  if (a.key.size() < 30 || b.key.size() < 30 || !std::equal(a.key.begin() + 14, a.key.begin() + 30, b.key.begin() + 14))
    return false;
  auto near = [](double x, double y, double tol) { return std::fabs(x - y) <= tol; };
  auto near_lon = [](double x, double y, double tol) {
    const double d = fmod360(std::fabs(x - y));
    return std::min(d, 360.0 - d) <= tol;
  };
  if (a.tpl == 0) {
    // the southern and western edges and the steps, within a hundredth of
    // a step over the whole grid
    double sa = 0, wa = 0, dja = 0, dia = 0, sb = 0, wb = 0, djb = 0, dib = 0;
    latlon_frame(a, sa, wa, dja, dia);
    latlon_frame(b, sb, wb, djb, dib);
    const double tj = 0.01 * dja, ti = 0.01 * dia;
    return near(sa, sb, tj) && near_lon(wa, wb, ti) && near(dja, djb, tj / a.ny) && near(dia, dib, ti / a.nx);
  }
  // projections: the same projection and grid lengths, and the same
  // south-west point within a hundredth of a grid length
  constexpr double e = 1e-6;
  if (!near(a.radius, b.radius, 0.5) || !near(a.lad, b.lad, e) || !near_lon(a.lov, b.lov, e) ||
      !near(a.latin1, b.latin1, e) || !near(a.latin2, b.latin2, e) || !near(a.dx, b.dx, 1e-3) ||
      !near(a.dy, b.dy, 1e-3) || (a.centre_flag & 0xc0) != (b.centre_flag & 0xc0))
    return false;
  double lat[2], lon[2];
  for (int k = 0; k < 2; ++k) {
    const GridDef& g = k ? b : a;
    const Projection p = projection_of(g);
    double x0 = 0, y0 = 0;
    south_west(g, p, x0, y0);
    p.inverse(x0, y0, lat[k], lon[k]);
  }
  constexpr double degree = 3.14159265358979323846 / 180.0;
  const double tol = 0.01 * std::min(a.dx, a.dy) / (a.radius * degree);  // in degrees of latitude
  return near(lat[0], lat[1], tol) && near_lon(lon[0], lon[1], tol / std::max(0.01, std::cos(lat[0] * degree)));
}

}  // namespace zv::gribconv
