// Kinematic vertical motion on the analytic atmosphere without stored
// omega: the fetched grid against an evaluation of its formulas written
// here in double precision (divergence, geostrophic and actual-wind
// Q-vector divergences, frontogenesis term, surface-pressure advection),
// the level list cases, the surface-wind fall-back, the failures and the
// forecast-interval scaling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/gridhdr.h"
#include "common/gridnav.h"
#include "common/hooks_data.h"
#include "common/hooks_diag.h"
#include "data/fixture.h"
#include "data/getlvl.h"
#include "data/grdopn.h"
#include "diagnostics/install.h"
#include "diagnostics/omega.h"
#include "tools/qdxatmos.h"

using namespace zv;
using zvtest::QdxFixture;

namespace {

constexpr double PI = 3.14159265358979323846;

int open_name(const std::string& name) {
  CFILESTRING = "OPEN " + name;
  int nx = 0, ny = 0, st = 0;
  GRDOPN(true, nx, ny, nullptr, st);
  return st;
}

struct Options {
  std::vector<int> levels = {1000, 925, 850, 700, 600, 500, 400, 300, 250, 200};
  const char* wind_level = " SFC";  // where the surface wind is stored
  bool surface_pressure = true;
  bool low_ground = false;           // surface pressure 400 hPa in the west
};

// The analytic atmosphere on a Lambert grid, with grid distances, Coriolis
// parameter and a surface wind, and no vertical motion.
struct OmegaFile {
  QdxFixture fx;
  qdxatmos::Setup s;
  std::vector<float> dmap, ffff, ps, us, vs;
  explicit OmegaFile(const Options& o = {}) {
    s.proj = qdxatmos::Projection::Lambert;
    s.nx = 21;
    s.ny = 15;
    s.levels = o.levels;
    s.names = {"TEMP", "HGHT", "UGRD", "VGRD"};
    s.hours = {0, 6, 18};
    fx.fields.clear();
    qdxatmos::make(s, fx.dir.path(), "26121200.ATM", fx.layout, fx.fields);
    const std::size_t np = static_cast<std::size_t>(s.nx * s.ny);
    fx.fields.erase(std::remove_if(fx.fields.begin(), fx.fields.end(),
                                   [&](const qdxw::Field& f) {
                                     return f.level == " SFC" && f.name == "PRES";
                                   }),
                    fx.fields.end());
    for (int j = 0; j < s.ny; ++j)
      for (int i = 0; i < s.nx; ++i) {
        double lat = 0, lon = 0;
        qdxatmos::latlon(s, i, j, lat, lon);
        dmap.push_back(static_cast<float>(s.mesh_km * 1000.0 * (1.0 + 0.01 * j)));
        ffff.push_back(static_cast<float>(2.0 * 7.292E-5 * std::sin(lat * PI / 180.0)));
        const double x = qdxatmos::fx(s, i), y = qdxatmos::fy(s, j);
        double p = qdxatmos::surface_pressure(x, y) + 3.0 * y;
        if (o.low_ground && i < 6) p = 400.0 + 2.0 * j;
        ps.push_back(static_cast<float>(p));
        us.push_back(static_cast<float>(qdxatmos::value("UGRD", x, y, p, 0) - 3.0 * x * y));
        vs.push_back(static_cast<float>(qdxatmos::value("VGRD", x, y, p, 0) + 2.0 * y * y));
      }
    EXPECT_EQ(ps.size(), np);
    fx.fields.push_back({"DMAP", " SFC", 0, dmap});
    fx.fields.push_back({"FFFF", " SFC", 0, ffff});
    for (int h : s.hours) {
      if (o.surface_pressure) fx.fields.push_back({"PRES", " SFC", h, ps});
      fx.fields.push_back({"UGRD", o.wind_level, h, us});
      fx.fields.push_back({"VGRD", o.wind_level, h, vs});
    }
    EXPECT_EQ(fx.write(), "");
    EXPECT_EQ(open_name("26121200.ATM"), 0) << fx.log();
    g_data_hooks.reset();
    g_diag_hooks.reset();
    diagnostics_install_hooks();
    GRIDHDR.FHR = 0;
    GRIDHDR.LYROPT = GRIDHDR.TIMOPT = 0;
  }
  ~OmegaFile() {
    g_data_hooks.reset();
    g_diag_hooks.reset();
  }
  std::size_t np() const { return static_cast<std::size_t>(s.nx * s.ny); }
  // The field fetch of name at level and hour 0.
  int get(const char* name, const char* level, std::vector<float>& out) {
    std::vector<float> buf(np() * 4, -1.0f);
    GRIDHDR.LEVEL = Name4(level);
    GRIDHDR.FHR = 0;
    Chars<10> n(name);
    int x = s.nx, y = s.ny, st = 0;
    GRDGET(n, buf.data(), x, y, st);
    out.assign(buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(np()));
    return st;
  }
};

using Grid = std::vector<double>;

// The formulas of the kinematic grid, written out.
struct Reference {
  int nx, ny;
  Grid d;
  std::size_t at(int i, int j) const { return static_cast<std::size_t>(j * nx + i); }
  // Centred differences inside, one-sided at the edges, over the grid
  // distance of the point (equal neighbours give 0).
  Grid ddx(const Grid& a) const { return diff(a, true); }
  Grid ddy(const Grid& a) const { return diff(a, false); }
  Grid diff(const Grid& a, bool along_x) const {
    Grid r(a.size());
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) {
        const int q = along_x ? i : j, m = along_x ? nx : ny;
        const int lo = std::max(q - 1, 0), hi = std::min(q + 1, m - 1);
        const float flo = static_cast<float>(along_x ? a[at(lo, j)] : a[at(i, lo)]);
        const float fhi = static_cast<float>(along_x ? a[at(hi, j)] : a[at(i, hi)]);
        const double dv = static_cast<double>(fhi) - static_cast<double>(flo);
        r[at(i, j)] = dv / ((hi - lo) * d[at(i, j)]);
      }
    return r;
  }
  // Divergence of the Q-vector of the wind (a, b) and theta, times 1.0E9.
  Grid qdiv(const Grid& a, const Grid& b, const Grid& tx, const Grid& ty) const {
    const Grid ax = ddx(a), ay = ddy(a), bx = ddx(b), by = ddy(b);
    Grid q1(a.size()), q2(a.size());
    for (std::size_t k = 0; k < a.size(); ++k) {
      q1[k] = -(ax[k] * tx[k] + bx[k] * ty[k]);
      q2[k] = -(ay[k] * tx[k] + by[k] * ty[k]);
    }
    const Grid q1x = ddx(q1), q2y = ddy(q2);
    Grid r(a.size());
    for (std::size_t k = 0; k < a.size(); ++k) r[k] = (q1x[k] + q2y[k]) * 1.0E9;
    return r;
  }
  // Surface-pressure terms: T, the four-point mean wind times the centred
  // difference inside with the margin copied, and X = T + the point
  // advection (whose first row repeats the second).
  struct Surface {
    Grid t, x;
  };
  Surface surface(const Grid& ps, const Grid& us, const Grid& vs, double mesh_km) const {
    Grid t(ps.size(), 0.0);
    for (int j = 1; j <= ny - 3; ++j)
      for (int i = 1; i <= nx - 3; ++i) {
        const double su = us[at(i, j)] + us[at(i, j + 1)] + us[at(i + 1, j)] + us[at(i + 1, j + 1)];
        const double sv = vs[at(i, j)] + vs[at(i, j + 1)] + vs[at(i + 1, j)] + vs[at(i + 1, j + 1)];
        t[at(i, j)] = 1.08E-7 * d[at(i, j)] *
                      (su * (ps[at(i + 1, j)] - ps[at(i - 1, j)]) + sv * (ps[at(i, j + 1)] - ps[at(i, j - 1)])) /
                      (8.0 * mesh_km);
      }
    for (int j = 1; j <= ny - 3; ++j) {
      t[at(0, j)] = t[at(1, j)];
      t[at(nx - 2, j)] = t[at(nx - 1, j)] = t[at(nx - 3, j)];
    }
    for (int i = 0; i < nx; ++i) {
      t[at(i, 0)] = t[at(i, 1)];
      t[at(i, ny - 2)] = t[at(i, ny - 1)] = t[at(i, ny - 3)];
    }
    const Grid px = ddx(ps), py = ddy(ps);
    Grid adv(ps.size());
    for (std::size_t k = 0; k < ps.size(); ++k) adv[k] = us[k] * px[k] + vs[k] * py[k];
    for (int i = 0; i < nx; ++i) adv[at(i, 0)] = adv[at(i, 1)];
    Surface s{t, Grid(ps.size())};
    for (std::size_t k = 0; k < ps.size(); ++k) s.x[k] = t[k] + adv[k];
    return s;
  }
};

Grid dbl(const std::vector<float>& v) { return Grid(v.begin(), v.end()); }

// Compares the fetched kinematic grid at a pressure level with the
// formulas; `sign` is that of the divergence term.
void expect_level(OmegaFile& a, const char* level, double sign) {
  const int nx = a.s.nx, ny = a.s.ny;
  std::vector<float> got, th, z, u, v;
  ASSERT_EQ(a.get("OMEG", level, got), 0) << a.fx.log();
  ASSERT_EQ(a.get("THTA", level, th), 0);
  ASSERT_EQ(a.get("HGHT", level, z), 0);
  ASSERT_EQ(a.get("UGRD", level, u), 0);
  ASSERT_EQ(a.get("VGRD", level, v), 0);
  EXPECT_EQ(GRIDHDR.LEVEL.view(), level);
  const double mesh = GRIDNAV.GMESHKM;
  ASSERT_GT(mesh, 0.0);
  Reference r{nx, ny, dbl(a.dmap)};
  const Grid T = dbl(th), Z = dbl(z), U = dbl(u), V = dbl(v), f = dbl(a.ffff);
  const Grid tx = r.ddx(T), ty = r.ddy(T), ux = r.ddx(U), uy = r.ddy(U), vx = r.ddx(V), vy = r.ddy(V);
  const Grid zx = r.ddx(Z), zy = r.ddy(Z);
  Grid ug(T.size()), vg(T.size());
  for (std::size_t k = 0; k < T.size(); ++k) {
    ug[k] = -9.80616 * zy[k] / f[k];
    vg[k] = 9.80616 * zx[k] / f[k];
  }
  const Grid qg = r.qdiv(ug, vg, tx, ty), qa = r.qdiv(U, V, tx, ty);
  const Reference::Surface sfc = r.surface(dbl(a.ps), dbl(a.us), dbl(a.vs), mesh);
  const double p = std::stod(level);
  int averaged = 0;
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      const std::size_t k = r.at(i, j);
      const double g = std::hypot(tx[k], ty[k]);
      // Petterssen: G (E cos 2b - div) = -2 (tx^2 ux + tx ty (vx + uy) + ty^2 vy) / G
      const double fr =
          g > 0 ? -10800.0 * -2.0 * (tx[k] * tx[k] * ux[k] + tx[k] * ty[k] * (vx[k] + uy[k]) + ty[k] * ty[k] * vy[k]) / g
                : 0.0;
      const double div = sign * (ux[k] + vy[k]);
      double w = 0.25 * qa[k] + div + qg[k] + fr;
      double big = std::max({std::fabs(0.25 * qa[k]), std::fabs(div), std::fabs(qg[k]), std::fabs(fr)});
      if (a.ps[k] <= 0.5 * p) {
        w = (w + sfc.x[k]) * 0.5;
        big = std::max(big, std::fabs(sfc.x[k]));
        ++averaged;
      }
      EXPECT_NEAR(got[k], 100.0 * w, 100.0 * 1e-3 * big) << level << " at " << i << "," << j;
    }
  if (a.ps[0] < 500.0f) {
    EXPECT_GT(averaged, 0);
  }
}

TEST(KinematicOmega, FetchedGridIsTheSumOfItsTerms) {
  OmegaFile a;
  expect_level(a, " 700", 1.0);   // below 500 hPa: the divergence as it is
  expect_level(a, " 500", 1.0);   // 500 hPa itself
  expect_level(a, " 300", -1.0);  // above: turned over
  // The derivation is reached for every name of vertical motion alike.
  std::vector<float> omeg, omga, vvel;
  ASSERT_EQ(a.get("OMEG", " 700", omeg), 0);
  ASSERT_EQ(a.get("OMGA", " 700", omga), 0);
  EXPECT_EQ(omeg, omga);
  // Called directly in mode 2 it gives the same grid.
  std::vector<float> direct(a.np(), 0.0f);
  ASSERT_EQ(GETOMEGAVVEL(direct.data(), current_grid_nav(), a.s.nx, a.s.ny, Name4(" 700"), 0, 2), 0);
  EXPECT_EQ(direct, omeg);
}

TEST(KinematicOmega, WithoutA500HpaLevelEveryDivergenceIsTurnedOver) {
  Options o;
  o.levels = {1000, 925, 850, 700, 600};
  OmegaFile a(o);
  expect_level(a, " 850", -1.0);
}

TEST(KinematicOmega, GroundHigherThanHalfTheLevelPressureAveragesWithTheSurfaceTerm) {
  Options o;
  o.low_ground = true;
  OmegaFile a(o);
  expect_level(a, " 850", 1.0);
}

TEST(KinematicOmega, SurfaceLevelDependsOnSurfacePressureAndWindOnly) {
  for (const char* wind_level : {" SFC", " 10M"}) {
    Options o;
    o.wind_level = wind_level;  // the fall-back finds a 10 m wind
    OmegaFile a(o);
    std::vector<float> got(a.np(), 0.0f);
    ASSERT_EQ(GETOMEGAVVEL(got.data(), current_grid_nav(), a.s.nx, a.s.ny, Name4(" SFC"), 0, 1), 0) << wind_level << a.fx.log();
    Reference r{a.s.nx, a.s.ny, dbl(a.dmap)};
    const Reference::Surface sfc = r.surface(dbl(a.ps), dbl(a.us), dbl(a.vs), GRIDNAV.GMESHKM);
    for (std::size_t k = 0; k < got.size(); ++k) {
      const double want = 100.0 * 0.5 * (sfc.t[k] + sfc.x[k]);
      EXPECT_NEAR(got[k], want, 1e-4 * std::fabs(want) + 1e-6) << wind_level << " " << k;
    }
  }
}

TEST(KinematicOmega, MissingSurfaceFieldsAndUnlistedLevels) {
  {
    Options o;
    o.surface_pressure = false;
    OmegaFile a(o);
    std::vector<float> plane(a.np(), -3.0f);
    EXPECT_EQ(GETOMEGAVVEL(plane.data(), current_grid_nav(), a.s.nx, a.s.ny, Name4(" 700"), 0, 1), 1);
    EXPECT_EQ(plane, std::vector<float>(a.np(), -3.0f));
    EXPECT_NE(a.fx.log().find(" NO SURFACE PRESSURE FOUND...UNABLE TO CALCULATE  OMEGA/VVEL"), std::string::npos);
    std::vector<float> g;
    EXPECT_NE(a.get("OMEG", " 700", g), 0);
  }
  {
    Options o;
    o.wind_level = "  5M";  // no wind the fall-back knows
    OmegaFile a(o);
    std::vector<float> plane(a.np(), -3.0f);
    EXPECT_EQ(GETOMEGAVVEL(plane.data(), current_grid_nav(), a.s.nx, a.s.ny, Name4(" 700"), 0, 1), 1);
    EXPECT_EQ(plane, std::vector<float>(a.np(), -3.0f));
    EXPECT_NE(a.fx.log().find(" NO SURFACE WINDS FOUND...UNABLE TO CALCULATE  OMEGA/VVEL"), std::string::npos);
    EXPECT_EQ(GETOMEGAVVEL(plane.data(), current_grid_nav(), a.s.nx, a.s.ny, Name4(" 650"), 0, 1), 1);
    EXPECT_NE(a.fx.log().find(" UNABLE TO CALCULATE OMEGA/VVEL ON REQUESTED  LEVEL"), std::string::npos);
    EXPECT_EQ(plane, std::vector<float>(a.np(), -3.0f));
  }
}

TEST(KinematicOmega, IntervalScalingAndZerosStayZero) {
  OmegaFile a;  // hours 0, 6 and 18
  const std::size_t np = a.np();
  struct Case {
    std::int16_t hour;
    float dt;
  };
  // The interval after the hour; at the last hour the one before it.
  for (const Case c : {Case{0, 6 * 3600.0f}, Case{6, 12 * 3600.0f}, Case{18, 12 * 3600.0f}}) {
    std::vector<float> plane(np);
    for (std::size_t k = 0; k < np; ++k) plane[k] = k % 5 == 2 || k % 5 == 3 || k == 0 ? 0.0f : 0.5f + static_cast<float>(k);
    ASSERT_EQ(GETOMEGAVVEL(plane.data(), current_grid_nav(), a.s.nx, a.s.ny, Name4(" 700"), c.hour, 3), 0);
    for (std::size_t k = 0; k < np; ++k) {
      const bool zero = k % 5 == 2 || k % 5 == 3 || k == 0;
      EXPECT_EQ(plane[k], zero ? 0.0f : (0.5f + static_cast<float>(k)) * c.dt) << c.hour << " " << k;
    }
  }
}

}  // namespace
