// Derivatives on every kind of grid the program reads: analytic wind,
// temperature and height fields on the sphere, written with the project's
// writers into GEMPAK files (Lambert conformal tangent at 25 N with square
// cells, Mercator with rows further apart than columns, cylindrical
// equidistant with unequal steps, polar stereographic, and a Lambert grid
// large enough to be thinned for display), into QDX files (latitude-
// longitude, Lambert, polar stereographic and Mercator, with the geometry
// grids a converter stores) and onto a polar stereographic custom grid
// interpolated from a latitude-longitude QDX file;
// the program run in automatic mode computes vorticity, divergence, the two
// deformations, the total deformation, temperature advection and the
// geostrophic wind speed through its words and dumps each grid ("DUMP",
// GRIDS.OUT); the dumped grids are compared away from the edges with the
// values of the formulas on the sphere, within 1 % of the field's largest
// value.
//
// The references: the fields are a stream function and a velocity
// potential made of spherical harmonics (vorticity and divergence are then
// known in closed form) plus a solid-body rotation; deformations, advection
// and the geostrophic wind come from the spherical forms of their
// definitions with the analytic fields' derivatives.  Grid positions come
// from the projections' published formulas (Snyder, Map Projections: A
// Working Manual, 1987) applied to each file's corner points; winds on the
// conformal grids are written grid-relative and the references turned the
// same way.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "data/qdxwriter.h"
#include "gempak/gemwriter.h"
#include "gempak/tiutil.h"
#include "support/child.h"
#include "support/missing.h"
#include "support/progdir.h"
#include "tools/qdxlatlon.h"

namespace fs = std::filesystem;
namespace gw = zv::gemw;

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double RAD = PI / 180.0;
constexpr double EARTH = 6371200.0;  // metres
constexpr double GRAV = 9.80616;

// ---------------------------------------------------------------- the fields

// Stream function P a cos^2(lat) sin(lat) cos(2 lon) (degree 3, order 2),
// velocity potential Q a cos^2(lat) cos(2 lon) (degree 2, order 2) and a
// solid-body rotation S cos(lat) eastward; winds in m/s.
constexpr double P = 30.0, Q = 10.0, S = 15.0;

double u_east(double la, double lo) {
  const double c = std::cos(la), s = std::sin(la);
  return -P * std::cos(2 * lo) * c * (c * c - 2 * s * s) - 2 * Q * c * std::sin(2 * lo) + S * c;
}
double v_north(double la, double lo) {
  const double c = std::cos(la), s = std::sin(la);
  return -2 * P * c * s * std::sin(2 * lo) - 2 * Q * c * s * std::cos(2 * lo);
}
// Closed forms: the Laplacian of a harmonic of degree n is -n(n+1)/a^2 times it.
double vorticity_closed(double la, double lo) {
  const double c = std::cos(la), s = std::sin(la);
  return (2 * S * s - 12 * P * c * c * s * std::cos(2 * lo)) / EARTH;
}
double divergence_closed(double la, double lo) { return -6 * Q * std::cos(la) * std::cos(la) * std::cos(2 * lo) / EARTH; }

double temperature(double la, double lo) {
  return 275.0 - 30.0 * std::sin(la) * std::sin(la) + 6.0 * std::cos(la) * std::sin(3 * lo + 0.4);
}
double height(double la, double lo) {
  return 5600.0 - 350.0 * std::sin(la) * std::sin(la) + 80.0 * std::cos(la) * std::cos(2 * lo - 0.3);
}

// Partial derivatives of a field in latitude and longitude (radians).
double d_lat(const std::function<double(double, double)>& f, double la, double lo) {
  const double h = 1e-5;
  return (f(la + h, lo) - f(la - h, lo)) / (2 * h);
}
double d_lon(const std::function<double(double, double)>& f, double la, double lo) {
  const double h = 1e-5;
  return (f(la, lo + h) - f(la, lo - h)) / (2 * h);
}

struct Reference {
  double rvrt, dvrg, stdf, shdf, advt, ug, vg;  // east/north components
};

// The kinematic fields on the sphere (Holton, An Introduction to Dynamic
// Meteorology, spherical forms of the horizontal operators), and the
// geostrophic wind of the height with the program's Coriolis parameter.
Reference reference(double la, double lo) {
  const double c = std::cos(la), t = std::tan(la), a = EARTH;
  const double ux = d_lon(u_east, la, lo) / (a * c), uy = d_lat(u_east, la, lo) / a;
  const double vx = d_lon(v_north, la, lo) / (a * c), vy = d_lat(v_north, la, lo) / a;
  const double u = u_east(la, lo), v = v_north(la, lo);
  Reference r{};
  r.rvrt = vx - uy + u * t / a;
  r.dvrg = ux + vy - v * t / a;
  r.stdf = ux - vy - v * t / a;
  r.shdf = vx + uy + u * t / a;
  r.advt = -(u * d_lon(temperature, la, lo) / (a * c) + v * d_lat(temperature, la, lo) / a);
  const double f = 0.000145444 * std::sin(la);
  r.ug = -GRAV / f * d_lat(height, la, lo) / a;
  r.vg = GRAV / f * d_lon(height, la, lo) / (a * c);
  return r;
}

// ---------------------------------------------------------------- the grids

enum class Kind { Ced, Mer, Lcc, Str };

// A grid between two corner points, as a GEMPAK navigation block gives it:
// point (1, 1) at corner 1, point (nx, ny) at corner 2, evenly spaced in the
// projection's plane.
struct GridDef {
  const char* label;
  Kind kind;
  int nx, ny;
  double lat1, lon1, lat2, lon2;  // degrees, east positive
  double a1 = 0, a2 = 0, a3 = 0;  // navigation angles (words 11 to 13)

  // Cone constant of the conformal projections (Snyder 15-3, 21-1).
  double cone() const {
    if (kind == Kind::Str) return 1.0;
    const double p1 = a1 * RAD, p2 = a3 * RAD;
    if (std::fabs(p1 - p2) < 1e-9) return std::sin(p1);
    return std::log(std::cos(p1) / std::cos(p2)) /
           std::log(std::tan(PI / 4 + p2 / 2) / std::tan(PI / 4 + p1 / 2));
  }
  double centre_lon() const { return a2 * RAD; }
  // Plane coordinates of a point (unit sphere, any constant scale).
  void forward(double la, double lo, double& x, double& y) const {
    switch (kind) {
      case Kind::Ced: x = lo; y = la; return;
      case Kind::Mer: x = lo; y = std::log(std::tan(PI / 4 + la / 2)); return;
      default: {
        const double n = cone();
        const double rho = std::pow(std::tan(PI / 4 - la / 2), n);  // Snyder 15-1 (21-2 for n = 1)
        const double th = n * std::remainder(lo - centre_lon(), 2 * PI);
        x = rho * std::sin(th);
        y = -rho * std::cos(th);
      }
    }
  }
  void inverse(double x, double y, double& la, double& lo) const {
    switch (kind) {
      case Kind::Ced: lo = x; la = y; return;
      case Kind::Mer: lo = x; la = 2 * std::atan(std::exp(y)) - PI / 2; return;
      default: {
        const double n = cone();
        const double rho = std::hypot(x, y);
        la = PI / 2 - 2 * std::atan(std::pow(rho, 1 / n));
        lo = centre_lon() + std::atan2(x, -y) / n;
      }
    }
  }
  // Latitude and longitude (radians) of grid point (i, j), from 1.
  void point(double i, double j, double& la, double& lo) const {
    double x1, y1, x2, y2;
    double l2 = lon2;
    if (kind != Kind::Lcc && kind != Kind::Str && l2 < lon1) l2 += 360.0;
    forward(lat1 * RAD, lon1 * RAD, x1, y1);
    forward(lat2 * RAD, l2 * RAD, x2, y2);
    const double x = x1 + (x2 - x1) * (i - 1) / (nx - 1), y = y1 + (y2 - y1) * (j - 1) / (ny - 1);
    inverse(x, y, la, lo);
  }
  // Moves corner 2 so that the cells are square in the projection's plane
  // (the column spacing kept), as the conformal navigations need.
  GridDef squared() const {
    GridDef g = *this;
    double x1, y1, x2, y2;
    forward(lat1 * RAD, lon1 * RAD, x1, y1);
    forward(lat2 * RAD, lon2 * RAD, x2, y2);
    const double step = (x2 - x1) / (nx - 1);
    double la = 0, lo = 0;
    inverse(x1 + step * (nx - 1), y1 + step * (ny - 1), la, lo);
    g.lat2 = la / RAD;
    g.lon2 = std::remainder(lo / RAD, 360.0);
    return g;
  }
  // Metres on the earth per unit of the projection's plane at latitude la
  // (radians): the radius of the parallel over its radius in the plane
  // (Snyder 15-4 and 21-4 for the cones; Mercator's secant of latitude).
  double scale(double la) const {
    switch (kind) {
      case Kind::Ced: return EARTH;
      case Kind::Mer: return EARTH * std::cos(la);
      default: return EARTH * std::cos(la) / (cone() * std::pow(std::tan(PI / 4 - la / 2), cone()));
    }
  }
  // Column step in the projection's plane.
  double plane_step() const {
    double x1, y1, x2, y2;
    double l2 = lon2;
    if (kind != Kind::Lcc && kind != Kind::Str && l2 < lon1) l2 += 360.0;
    forward(lat1 * RAD, lon1 * RAD, x1, y1);
    forward(lat2 * RAD, l2 * RAD, x2, y2);
    return (x2 - x1) / (nx - 1);
  }
  // Bearing of the grid's +y axis from north (radians, clockwise).
  double rotation(double lo) const {
    if (kind == Kind::Ced || kind == Kind::Mer) return 0.0;
    return cone() * std::remainder(lo - centre_lon(), 2 * PI);
  }
};

// Grid-relative components of an east/north vector.
void to_grid(const GridDef& g, double lo, double ue, double vn, double& ux, double& vy) {
  const double t = g.rotation(lo);
  ux = ue * std::cos(t) - vn * std::sin(t);
  vy = ue * std::sin(t) + vn * std::cos(t);
}

std::array<std::int32_t, 2> time_words(const std::string& text) {
  zv::GridTime3 t{};
  int ier = 0;
  zv::TG_CTOI(text, t, ier);
  std::array<int, 2> w{};
  zv::TG_ITOF(t, w, ier);
  return {w[0], w[1]};
}

// The four 500 hPa fields of a grid, x fastest from point (1, 1).
struct Fields {
  std::vector<float> u, v, t, z;
};
Fields fields_of(const GridDef& g) {
  Fields f;
  for (int j = 1; j <= g.ny; ++j)
    for (int i = 1; i <= g.nx; ++i) {
      double la = 0, lo = 0, ux = 0, vy = 0;
      g.point(i, j, la, lo);
      to_grid(g, lo, u_east(la, lo), v_north(la, lo), ux, vy);
      f.u.push_back(static_cast<float>(ux));
      f.v.push_back(static_cast<float>(vy));
      f.t.push_back(static_cast<float>(temperature(la, lo)));
      f.z.push_back(static_cast<float>(height(la, lo)));
    }
  return f;
}

// Temperatures packed as a GEMPAK file packs them: GRIB-style, 8 bits of
// 0.5 K from 230 K.
constexpr float PACK_REF = 230.0f, PACK_STEP = 0.5f;
float packed(float t) { return PACK_REF + PACK_STEP * static_cast<float>(std::nearbyint((t - PACK_REF) / PACK_STEP)); }

// With pack_temperature the temperature record is GRIB-packed.
bool write_gempak(const GridDef& g, const std::string& path, bool pack_temperature = false) {
  const Fields f = fields_of(g);
  std::vector<gw::Grid> grids;
  auto add = [&](const char* parm, const std::vector<float>& v) {
    gw::Grid gr;
    gr.time1 = time_words("261212/0000F000");
    gr.time2 = {0, 0};
    gr.lev1 = 500;
    gr.lev2 = -1;
    gr.vcord = gw::I(1);
    gr.parm = parm;
    gr.nx = g.nx;
    gr.ny = g.ny;
    gr.data = pack_temperature && std::string(parm) == "TMPK" ? gw::pack_grib(v, 8, PACK_REF, PACK_STEP, false)
                                                              : gw::pack_none(v);
    grids.push_back(gr);
  };
  add("UREL", f.u);
  add("VREL", f.v);
  add("TMPK", f.t);
  add("HGHT", f.z);
  std::vector<float> nav(256, 0.0f);
  nav[0] = 2.0f;
  nav[4] = static_cast<float>(g.nx);
  nav[5] = static_cast<float>(g.ny);
  nav[6] = static_cast<float>(g.lat1);
  nav[7] = static_cast<float>(g.lon1);
  nav[8] = static_cast<float>(g.lat2);
  nav[9] = static_cast<float>(g.lon2);
  nav[10] = static_cast<float>(g.a1);
  nav[11] = static_cast<float>(g.a2);
  nav[12] = static_cast<float>(g.a3);
  const char* proj = g.kind == Kind::Ced ? "CED" : g.kind == Kind::Mer ? "MER" : g.kind == Kind::Lcc ? "LCC" : "STR";
  return gw::write_file(path, gw::build(gw::grid_file(grids, nav, {}, proj)));
}

// A latitude-longitude QDX file with the analytic fields and the geometry
// grids a converter stores (latitude, longitude, column and row numbers,
// grid distance, Coriolis parameter).  Its description puts the first
// point at elements 7 (latitude) and 5 (longitude), as the converter writes
// it.
std::string write_qdx_latlon(const zvtest::ProgDir& pd, const zv::qdxlatlon::Grid& g) {
  zv::qdxw::FileLayout layout;
  std::vector<zv::qdxw::Field> unused;
  zv::qdxlatlon::make(g, pd.at("MODEL"), layout, unused);
  std::vector<zv::qdxw::Field> fields;
  auto add = [&](const char* name, const char* level, const std::function<double(int, int, double, double)>& f) {
    zv::qdxw::Field fd{name, level, 0, {}};
    for (int j = 0; j < g.ny; ++j)
      for (int i = 0; i < g.nx; ++i) {
        const double la = zv::qdxlatlon::lat_of(g, j) * RAD, lo = zv::qdxlatlon::lon_of(g, i) * RAD;
        fd.values.push_back(static_cast<float>(f(i, j, la, lo)));
      }
    fields.push_back(std::move(fd));
  };
  add("ALAT", " SFC", [](int, int, double la, double) { return la / RAD; });
  add("ALON", " SFC", [](int, int, double, double lo) { return lo / RAD; });
  add("GRDX", " SFC", [](int i, int, double, double) { return i + 1.0; });
  add("GRDY", " SFC", [](int, int j, double, double) { return j + 1.0; });
  add("DMAP", " SFC", [&](int, int, double la, double) { return g.step * 111111.11 * std::cos(la); });
  add("FFFF", " SFC", [](int, int, double la, double) { return 0.000145444 * std::sin(la); });
  add("UGRD", " 500", [](int, int, double la, double lo) { return u_east(la, lo); });
  add("VGRD", " 500", [](int, int, double la, double lo) { return v_north(la, lo); });
  add("TEMP", " 500", [](int, int, double la, double lo) { return temperature(la, lo); });
  add("HGHT", " 500", [](int, int, double la, double lo) { return height(la, lo); });
  return zv::qdxw::write(layout, fields);
}

// Thousandths of a degree of an east longitude, 0 to 360 degrees.
int milli_east(double lon) {
  return static_cast<int>(std::lround(std::fmod(lon + 720.0, 360.0) * 1000.0));
}
int milli(double deg) { return static_cast<int>(std::lround(deg * 1000.0)); }

// A QDX file on a Lambert, polar stereographic or Mercator grid of square
// cells with the geometry grids a converter stores: latitude, longitude,
// column and row numbers, the distance to the neighbouring point (the
// column step over the map factor), the Coriolis parameter; winds
// grid-relative.  The grid description is the NCEP one of the projection
// (grid lengths in metres at the latitude of true scale).
std::string write_qdx_projected(const zvtest::ProgDir& pd, const GridDef& g, const std::string& ext) {
  zv::qdxw::FileLayout layout;
  layout.model = "DRVA";
  layout.version = 3;
  layout.ixe = g.nx;
  layout.jye = g.ny;
  std::array<int, 100> k{};
  k[1] = g.nx;
  k[2] = g.ny;
  k[3] = milli(g.lat1);
  k[4] = milli_east(g.lon1);
  const double step = g.plane_step();
  if (g.kind == Kind::Mer) {
    const double dx = step * g.scale(0.0);
    k[0] = 1;
    k[5] = 128;
    k[6] = milli(g.lat2);
    k[7] = milli_east(g.lon2);
    k[10] = 64;
    k[11] = static_cast<int>(std::lround(dx));
    k[12] = static_cast<int>(std::lround(dx));
  } else {
    const double truelat = g.kind == Kind::Str ? 60.0 : g.a1;
    const double dx = step * g.scale(truelat * RAD);
    k[0] = g.kind == Kind::Str ? 5 : 3;
    k[5] = 8;
    k[6] = milli_east(g.a2);
    k[7] = static_cast<int>(std::lround(dx));
    k[8] = static_cast<int>(std::lround(dx));
    k[10] = 64;
    if (g.kind == Kind::Lcc) {
      k[11] = milli(g.a1);
      k[12] = milli(g.a3);
    }
  }
  k[98] = 3;
  k[99] = 3;
  layout.gds = k;
  layout.data_path = pd.at("MODEL") + "/26121200." + ext;
  layout.inv_dir = pd.at("MODEL") + "/MODEL/2026-12-12-00";
  layout.inv_name = ext + ".INV";
  layout.grid_prefix = ext;
  std::vector<zv::qdxw::Field> fields;
  auto add = [&](const char* name, const char* level, const std::function<double(int, int, double, double)>& f) {
    zv::qdxw::Field fd{name, level, 0, {}};
    for (int j = 1; j <= g.ny; ++j)
      for (int i = 1; i <= g.nx; ++i) {
        double la = 0, lo = 0;
        g.point(i, j, la, lo);
        fd.values.push_back(static_cast<float>(f(i, j, la, lo)));
      }
    fields.push_back(std::move(fd));
  };
  auto wind = [&](double la, double lo, bool x) {
    double ux = 0, vy = 0;
    to_grid(g, lo, u_east(la, lo), v_north(la, lo), ux, vy);
    return x ? ux : vy;
  };
  add("ALAT", " SFC", [](int, int, double la, double) { return la / RAD; });
  add("ALON", " SFC", [](int, int, double, double lo) { return std::remainder(lo / RAD, 360.0); });
  add("GRDX", " SFC", [](int i, int, double, double) { return i; });
  add("GRDY", " SFC", [](int, int j, double, double) { return j; });
  add("DMAP", " SFC", [&](int, int, double la, double) { return step * g.scale(la); });
  add("FFFF", " SFC", [](int, int, double la, double) { return 0.000145444 * std::sin(la); });
  add("UGRD", " 500", [&](int, int, double la, double lo) { return wind(la, lo, true); });
  add("VGRD", " 500", [&](int, int, double la, double lo) { return wind(la, lo, false); });
  add("TEMP", " 500", [](int, int, double la, double lo) { return temperature(la, lo); });
  add("HGHT", " 500", [](int, int, double la, double lo) { return height(la, lo); });
  return zv::qdxw::write(layout, fields);
}

// A polar stereographic custom grid file (USER folder): the NCEP grid
// description of the grid (true at 60 degrees, winds grid-relative) and
// its centre and extent.
std::string custom_grid_file(const GridDef& g) {
  std::array<int, 103> k{};
  k[0] = 5;
  k[1] = g.nx;
  k[2] = g.ny;
  k[3] = milli(g.lat1);
  k[4] = milli_east(g.lon1);
  k[5] = 8;
  k[6] = milli_east(g.a2);
  const int dx = static_cast<int>(std::lround(g.plane_step() * g.scale(60.0 * RAD)));
  k[7] = dx;
  k[8] = dx;
  k[10] = 64;
  double la = 0, lo = 0;
  g.point(0.5 * (g.nx + 1), 0.5 * (g.ny + 1), la, lo);
  k[100] = milli(la / RAD);
  k[101] = milli(lo / RAD);
  k[102] = milli(15.0);
  std::string s;
  char b[16];
  for (int v : k) {
    std::snprintf(b, sizeof b, "%10d\n", v);
    s += b;
  }
  return s;
}

// ---------------------------------------------------------------- the run

// The program's dump of each displayed grid (GRIDS.OUT): the grids in the
// order of the lines that displayed them, rows of nx from the first row.
struct Dump {
  int nx = 0, ny = 0;
  std::vector<double> v;
};
std::vector<Dump> read_dumps(const std::string& text) {
  std::vector<Dump> out;
  std::size_t p = 0;
  const std::string key = " NX,NY,PARAM,LV1,LV2,HR1,HR2=";
  while ((p = text.find(key, p)) != std::string::npos) {
    Dump d;
    if (std::sscanf(text.c_str() + p + key.size(), "%d %d", &d.nx, &d.ny) != 2) break;
    std::size_t q = text.find('\n', p);
    const std::size_t e = text.find("----END GRID----", p);
    if (q == std::string::npos || e == std::string::npos) break;
    const std::string body = text.substr(q + 1, e - q - 1);
    const char* c = body.c_str();
    char* end = nullptr;
    for (double x = std::strtod(c, &end); end != c; x = std::strtod(c, &end)) {
      d.v.push_back(x);
      c = end;
    }
    out.push_back(std::move(d));
    p = e;
  }
  return out;
}

// The lines of the macro: each displays one grid with "DUMP"; the small
// fields scaled by 1.0E5 so that the dump's five decimals keep them.
const std::vector<std::string> LINES = {
    "DUMP GRDX",
    "DUMP GRDY",
    "DUMP SMLC 100000 RVRT WIND 500",
    "DUMP SMLC 100000 DVRG WIND 500",
    "DUMP SMLC 100000 STDF WIND 500",
    "DUMP SMLC 100000 SHDF WIND 500",
    "DUMP SMLC 100000 ADVT TEMP WIND 500",
    "DUMP MAGN GEOS 500",
    "DUMP SMLC 100000 DFRM WIND 500",
    "DUMP ALAT",
    "DUMP ALON",
};

struct Case {
  std::string label;
  std::string file;  // name given to the program
  // Latitude, longitude (radians) and grid rotation of a full-grid point.
  std::function<void(double, double, double&, double&)> point;
  std::function<double(double)> rotation;
  int thinned;     // expected thinning factor
  std::string first;  // macro lines before the displays (a custom grid)
};

// Runs the program on the case's file, reads back every dumped grid and
// compares it with the references.
void check_case(const zvtest::ProgDir& pd, const Case& c) {
  SCOPED_TRACE(c.label);
  std::string macro = c.first + "EMAC\n";
  for (const std::string& l : LINES) macro += l + "\n";
  pd.write_text("MACROS/DERIV.CMD", macro);
  std::string why;
  const int st = zvtest::run_program_headless(pd.path(), {c.file, "DERIV."}, 300, why);
  ASSERT_GE(st, 0) << why;
  const std::string log = pd.read_text("ZORVANTIX.LOG");
  const std::vector<Dump> d = read_dumps(pd.read_text("GRIDS.OUT"));
  ASSERT_EQ(d.size(), LINES.size()) << log;
  const int nx = d[0].nx, ny = d[0].ny;
  const std::size_t n = static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
  for (const Dump& x : d) ASSERT_EQ(x.v.size(), n) << log;
  // The thinning factor from the column numbers of neighbouring points.
  EXPECT_EQ(static_cast<int>(std::lround(d[0].v[1] - d[0].v[0])), c.thinned);
  std::vector<Reference> ref(n);
  std::vector<double> rot(n);
  for (std::size_t k = 0; k < n; ++k) {
    double la = 0, lo = 0;
    c.point(d[0].v[k], d[1].v[k], la, lo);
    ref[k] = reference(la, lo);
    rot[k] = c.rotation(lo);
  }
  const int edge = 2;
  auto compare = [&](std::size_t line, double scale, const std::function<double(std::size_t)>& want) {
    double worst = 0, big = 0;
    int at_i = 0, at_j = 0;
    for (int j = 1 + edge; j <= ny - edge; ++j)
      for (int i = 1 + edge; i <= nx - edge; ++i) {
        const std::size_t k = static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(nx) + static_cast<std::size_t>(i - 1);
        const double w = scale * want(k);
        big = std::max(big, std::fabs(w));
        const double e = std::fabs(d[line].v[k] - w);
        if (e > worst) worst = e, at_i = i, at_j = j;
      }
    EXPECT_LE(worst, 0.01 * big) << LINES[line] << ": worst error " << worst << " at " << at_i << "," << at_j
                                 << " of " << nx << " x " << ny << ", largest value " << big;
  };
  compare(2, 1e5, [&](std::size_t k) { return ref[k].rvrt; });
  compare(3, 1e5, [&](std::size_t k) { return ref[k].dvrg; });
  // Stretching and shearing deformation turn with the axes: the grid's axes
  // lie the grid rotation clockwise of east and north, which turns
  // (stretching, shearing) by twice that angle the other way.
  compare(4, 1e5, [&](std::size_t k) {
    const double t = 2 * rot[k];
    return ref[k].stdf * std::cos(t) - ref[k].shdf * std::sin(t);
  });
  compare(5, 1e5, [&](std::size_t k) {
    const double t = 2 * rot[k];
    return ref[k].stdf * std::sin(t) + ref[k].shdf * std::cos(t);
  });
  compare(6, 1e5, [&](std::size_t k) { return ref[k].advt; });
  compare(7, 1.0, [&](std::size_t k) { return std::hypot(ref[k].ug, ref[k].vg); });
  // The operator's result is half the total deformation.
  compare(8, 1e5, [&](std::size_t k) { return 0.5 * std::hypot(ref[k].stdf, ref[k].shdf); });
  // The points lie where the projection puts them, the longitudes west
  // positive on every kind of file (the shipped settings' polarity).
  double worst_lat = 0, worst_lon = 0;
  for (std::size_t k = 0; k < n; ++k) {
    double la = 0, lo = 0;
    c.point(d[0].v[k], d[1].v[k], la, lo);
    worst_lat = std::max(worst_lat, std::fabs(d[9].v[k] - la / RAD));
    worst_lon = std::max(worst_lon, std::fabs(std::remainder(d[10].v[k] + lo / RAD, 360.0)));
  }
  EXPECT_LE(worst_lat, 0.01);
  EXPECT_LE(worst_lon, 0.01);
}

}  // namespace

// The references themselves: the spherical forms of vorticity and
// divergence evaluated on the analytic winds agree with the closed forms.
TEST(DerivativeGrids, ReferencesAgreeWithTheClosedForms) {
  for (double la = -70; la <= 70; la += 7)
    for (double lo = -180; lo < 180; lo += 13) {
      const Reference r = reference(la * RAD, lo * RAD);
      EXPECT_NEAR(r.rvrt, vorticity_closed(la * RAD, lo * RAD), 1e-10);
      EXPECT_NEAR(r.dvrg, divergence_closed(la * RAD, lo * RAD), 1e-10);
    }
}

// Every grid kind, one program run each.
TEST(DerivativeGrids, KinematicsAgreeWithTheSphereOnEveryGridKind) {
  ASSERT_FALSE(zvtest::built_program().empty());
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  fs::create_directories(pd.at("MODEL"));
  const std::vector<GridDef> gempak = {
      GridDef{"GEMPAK LCC", Kind::Lcc, 61, 45, 22.0, -125.0, 52.0, -62.0, 25.0, -95.0, 25.0}.squared(),
      // Rows 7 % further apart than columns (the corners fix both spacings).
      {"GEMPAK MER", Kind::Mer, 61, 41, 15.0, -120.0, 50.0, -60.0},
      {"GEMPAK CED", Kind::Ced, 61, 49, 20.5, -131.0, 57.328, -74.08},
      GridDef{"GEMPAK LCC thinned", Kind::Lcc, 201, 141, 22.0, -125.0, 52.0, -62.0, 25.0, -95.0, 25.0}.squared(),
      GridDef{"GEMPAK STR", Kind::Str, 61, 45, 18.0, -128.0, 50.0, -45.0, 90.0, -100.0, 0.0}.squared(),
      // Rows 14 % further apart than columns.
      {"GEMPAK LCC rows apart", Kind::Lcc, 53, 41, 22.0, -125.0, 52.0, -62.0, 25.0, -95.0, 25.0},
  };
  std::vector<Case> cases;
  for (const GridDef& g : gempak) {
    const std::string name = std::string("2026121200_") + (g.kind == Kind::Ced ? "CED" : g.kind == Kind::Mer ? "MER"
                                                            : g.kind == Kind::Str                   ? "STR"
                                                                                                     : "LCC") +
                             std::to_string(g.nx) + ".gem";
    ASSERT_TRUE(write_gempak(g, pd.at("MODEL") + "/" + name));
    Case c;
    c.label = g.label;
    c.file = name;
    c.point = [g](double i, double j, double& la, double& lo) { g.point(i, j, la, lo); };
    c.rotation = [g](double lo) { return g.rotation(lo); };
    c.thinned = g.nx * g.ny > 5000 ? 4 : 1;
    cases.push_back(c);
  }
  const zv::qdxlatlon::Grid ll = zv::qdxlatlon::grid(61, 41, 1.0);
  ASSERT_EQ(write_qdx_latlon(pd, ll), "");
  {
    Case c;
    c.label = "QDX latitude-longitude";
    c.file = zv::qdxlatlon::file_name(ll);
    c.point = [ll](double i, double j, double& la, double& lo) {
      la = (ll.lat1 + (j - 1) * ll.step) * RAD;
      lo = (ll.lon1 + (i - 1) * ll.step) * RAD;
    };
    c.rotation = [](double) { return 0.0; };
    c.thinned = 1;
    cases.push_back(c);
  }
  // QDX files on the conformal projections.
  const GridDef qdx[] = {
      GridDef{"QDX Lambert", Kind::Lcc, 61, 45, 22.0, -125.0, 52.0, -62.0, 25.0, -95.0, 25.0}.squared(),
      GridDef{"QDX polar stereographic", Kind::Str, 61, 45, 18.0, -128.0, 50.0, -45.0, 90.0, -100.0, 0.0}.squared(),
      GridDef{"QDX Mercator", Kind::Mer, 61, 41, 15.0, -120.0, 50.0, -60.0}.squared(),
  };
  const char* ext[] = {"QLC", "QPS", "QME"};
  for (std::size_t q = 0; q < std::size(qdx); ++q) {
    const GridDef& g = qdx[q];
    ASSERT_EQ(write_qdx_projected(pd, g, ext[q]), "") << g.label;
    Case c;
    c.label = g.label;
    c.file = std::string("26121200.") + ext[q];
    c.point = [g](double i, double j, double& la, double& lo) { g.point(i, j, la, lo); };
    c.rotation = [g](double lo) { return g.rotation(lo); };
    c.thinned = 1;
    cases.push_back(c);
  }
  // A polar stereographic custom grid over a latitude-longitude file of
  // half-degree steps: the fields interpolated to the custom grid, the
  // winds turned grid-relative, the distances those of the custom grid.
  {
    const zv::qdxlatlon::Grid fine = zv::qdxlatlon::grid(121, 101, 0.5);
    ASSERT_EQ(write_qdx_latlon(pd, fine), "");
    const GridDef g = GridDef{"custom grid", Kind::Str, 31, 29, 28.0, -112.0, 50.0, -78.0, 90.0, -100.0, 0.0}.squared();
    pd.write_text("USER/DERIVPS.GRD", custom_grid_file(g));
    Case c;
    c.label = "custom polar stereographic grid";
    c.file = zv::qdxlatlon::file_name(fine);
    c.point = [g](double i, double j, double& la, double& lo) { g.point(i, j, la, lo); };
    c.rotation = [g](double lo) { return g.rotation(lo); };
    c.thinned = 1;
    c.first = "CSTMGRID DERIVPS.GRD\n";
    cases.push_back(c);
  }
  for (const Case& c : cases) check_case(pd, c);
}

// The deformation operators and the trough-ridge vectors on a Lambert
// conformal QDX file whose stored grid distance is one constant d: both
// spacing grids are 2 d, so a pure stretching wind U = a x, V = -a y and a
// pure shearing wind U = a y, V = a x give the operators' half total
// deformation a, the deformation vector (a, 0) and (0.7071 a, 0.7071 a), and
// a height c i^2 (curvature along x only) the trough vector (0, -1.5 c / d^2
// x 1.0E10).
TEST(DerivativeGrids, DeformationAndTroughVectorsUseTwiceTheDistanceInBothDirections) {
  ASSERT_FALSE(zvtest::built_program().empty());
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  fs::create_directories(pd.at("MODEL"));
  const int nx = 41, ny = 31;
  const double d = 81271.0, a = 2.0e-5, c = 0.05;
  zv::qdxw::FileLayout layout;
  layout.model = "FLTA";
  layout.version = 3;
  layout.ixe = nx;
  layout.jye = ny;
  layout.gds = zv::qdxw::gds_211(3);
  layout.gds[1] = nx;
  layout.gds[2] = ny;
  layout.data_path = pd.at("MODEL") + "/26121200.FLT";
  layout.inv_dir = pd.at("MODEL") + "/MODEL/2026-12-12-00";
  layout.inv_name = "FLT.INV";
  layout.grid_prefix = "FLT";
  std::vector<zv::qdxw::Field> fields;
  auto add = [&](const char* name, const char* level, const std::function<double(int, int)>& f) {
    zv::qdxw::Field fd{name, level, 0, {}};
    for (int j = 1; j <= ny; ++j)
      for (int i = 1; i <= nx; ++i) fd.values.push_back(static_cast<float>(f(i, j)));
    fields.push_back(std::move(fd));
  };
  // Latitudes and longitudes near those of the points (a file must hold them).
  add("ALAT", " SFC", [](int, int j) { return 30.0 + 0.7 * j; });
  add("ALON", " SFC", [](int i, int) { return -115.0 + 0.9 * i; });
  add("DMAP", " SFC", [&](int, int) { return d; });
  add("FFFF", " SFC", [](int, int) { return 1.0e-4; });
  add("GRDX", " SFC", [](int i, int) { return i; });
  add("GRDY", " SFC", [](int, int j) { return j; });
  // Stretching at 500 hPa, shearing at 700 hPa; x and y in metres from the centre.
  auto x = [&](int i) { return (i - 21) * d; };
  auto y = [&](int j) { return (j - 16) * d; };
  add("UGRD", " 500", [&](int i, int) { return a * x(i); });
  add("VGRD", " 500", [&](int, int j) { return -a * y(j); });
  add("UGRD", " 700", [&](int, int j) { return a * y(j); });
  add("VGRD", " 700", [&](int i, int) { return a * x(i); });
  add("HGHT", " 500", [&](int i, int) { return 5500.0 + c * (i - 21) * (i - 21); });
  ASSERT_EQ(zv::qdxw::write(layout, fields), "");
  pd.write_text("MACROS/DEFORM.CMD",
                "EMAC\n"
                "DUMP SMLC 100000 DFRM WIND 500\n"
                "DUMP SMLC 100000 MAGN DFCP WIND 500\n"
                "DUMP SMLC 100000 DFRM WIND 700\n"
                "DUMP SMLC 100000 MAGN DFCP WIND 700\n"
                "DUMP SMLC 1000 MAGN TRVC WIND 500\n");
  std::string why;
  const int st = zvtest::run_program_headless(pd.path(), {"26121200.FLT", "DEFORM."}, 300, why);
  ASSERT_GE(st, 0) << why;
  const std::string log = pd.read_text("ZORVANTIX.LOG");
  const std::vector<Dump> dumps = read_dumps(pd.read_text("GRIDS.OUT"));
  ASSERT_EQ(dumps.size(), 5u) << log;
  const double want[] = {1e5 * a, 1e5 * a, 1e5 * a, 1e5 * a, 1e3 * 1.5 * c / (d * d) * 1.0e10};
  for (std::size_t w = 0; w < dumps.size(); ++w) {
    SCOPED_TRACE(w);
    ASSERT_EQ(dumps[w].nx, nx);
    ASSERT_EQ(dumps[w].ny, ny);
    for (int j = 3; j <= ny - 2; j += 4)
      for (int i = 3; i <= nx - 2; i += 5)
        EXPECT_NEAR(dumps[w].v[static_cast<std::size_t>(j - 1) * nx + static_cast<std::size_t>(i - 1)], want[w],
                    0.01 * want[w])
            << i << "," << j;
  }
}

// The geometry grids of the sample polar stereographic GEMPAK file: the
// latitude and (west-positive) longitude the program gives three of its
// points are those PROJ gives them (proj +proj=stere +lat_0=90 +lat_ts=60 +lon_0=-105 on a
// sphere, the grid spaced evenly between the navigation block's corners).
TEST(DerivativeGrids, GeometryOfTheSampleStereographicFileAgreesWithProj) {
  const std::string src = zvtest::extdata_dir() + "/gempak/stereographic.grd";
  if (zvtest::extdata_dir().empty() || !fs::exists(src)) ZV_SKIP_MISSING() << "no sample GEMPAK files";
  ASSERT_FALSE(zvtest::built_program().empty());
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  fs::create_directories(pd.at("MODEL"));
  fs::copy_file(src, pd.at("MODEL/stereographic.grd"));
  pd.write_text("MACROS/NAV.CMD", "EMAC\nDUMP GRDX\nDUMP GRDY\nDUMP ALAT\nDUMP ALON\n");
  std::string why;
  ASSERT_GE(zvtest::run_program_headless(pd.path(), {"stereographic.grd", "NAV."}, 300, why), 0) << why;
  const std::string log = pd.read_text("ZORVANTIX.LOG");
  const std::vector<Dump> d = read_dumps(pd.read_text("GRIDS.OUT"));
  ASSERT_EQ(d.size(), 4u) << log;
  struct Ref {
    int i, j;
    double lat, lon_east;
  } refs[] = {{13, 15, 28.9890, -127.3802}, {26, 22, 43.1817, -107.1211}, {39, 30, 50.3940, -72.7242}};
  for (const Ref& r : refs) {
    SCOPED_TRACE(std::to_string(r.i) + "," + std::to_string(r.j));
    std::size_t k = 0;
    while (k < d[0].v.size() && !(std::lround(d[0].v[k]) == r.i && std::lround(d[1].v[k]) == r.j)) ++k;
    ASSERT_LT(k, d[0].v.size()) << "point not in the displayed grid";
    EXPECT_NEAR(d[2].v[k], r.lat, 0.01);
    // West positive, as on every other grid with the shipped settings.
    EXPECT_NEAR(std::remainder(d[3].v[k] + r.lon_east, 360.0), 0.0, 0.01);
  }
}

// A packed field has points whose two neighbours hold the same packed
// value: the centred difference there is 0, not the value of the point to
// the left.  The temperature of a latitude-longitude GEMPAK grid packed in
// 0.5 K steps; "DSDX TEMP 500" dumped by the program in automatic mode.
TEST(DerivativeGrids, EqualNeighboursOfAPackedFieldGiveZeroDifferences) {
  ASSERT_FALSE(zvtest::built_program().empty());
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  fs::create_directories(pd.at("MODEL"));
  const GridDef g{"GEMPAK CED packed", Kind::Ced, 61, 49, 20.5, -131.0, 57.328, -74.08};
  const std::string name = "2026121200_CEDP.gem";
  ASSERT_TRUE(write_gempak(g, pd.at("MODEL") + "/" + name, true));
  pd.write_text("MACROS/FLAT.CMD", "EMAC\nDUMP SMLC 100000000 DSDX TEMP 500\n");
  std::string why;
  ASSERT_GE(zvtest::run_program_headless(pd.path(), {name, "FLAT."}, 300, why), 0) << why;
  const std::vector<Dump> d = read_dumps(pd.read_text("GRIDS.OUT"));
  ASSERT_EQ(d.size(), 1u) << pd.read_text("ZORVANTIX.LOG");
  ASSERT_EQ(d[0].nx, g.nx);
  ASSERT_EQ(d[0].ny, g.ny);
  const Fields f = fields_of(g);
  int equal = 0, inside = 0;
  for (int j = 1; j <= g.ny; ++j)
    for (int i = 2; i < g.nx; ++i) {
      const std::size_t k = static_cast<std::size_t>(j - 1) * g.nx + static_cast<std::size_t>(i - 1);
      const float lo = packed(f.t[k - 1]), hi = packed(f.t[k + 1]);
      const double got = d[0].v[k];
      ++inside;
      if (lo == hi) {
        ++equal;
        EXPECT_EQ(got, 0.0) << "point " << i << " " << j;
      } else {
        // The difference of the stored values over two steps along the
        // row (a cos(lat) times the longitude step), scaled by 1E8.
        double la = 0, lo_rad = 0;
        g.point(i, j, la, lo_rad);
        const double dx = EARTH * std::cos(la) * (g.lon2 - g.lon1) / (g.nx - 1) * RAD;
        const double want = (hi - lo) / (2.0 * dx) * 1.0e8;
        EXPECT_NEAR(got, want, 0.02 * std::fabs(want) + 1e-4) << "point " << i << " " << j;
      }
    }
  // Plateaus of the packing are common.
  EXPECT_GT(equal, inside / 10);
}
