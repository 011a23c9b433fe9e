// Slantwise CAPE: the trilinear cell interpolation, single parcel paths on
// hand-made three-dimensional fields (direction, cross-path offset, turn
// rejection, leaving the grid, too little ascent, the path CAPE), the column
// scan (start levels, crediting, corners, a baroclinic saturated flow against
// a dry one) and the keyword routine on a written file (the 70 hPa level,
// unknown words, the level list, the equator and calm rows).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/datafile.h"
#include "common/gridhdr.h"
#include "common/hooks_data.h"
#include "common/hooks_diag.h"
#include "common/progress.h"
#include "data/fixture.h"
#include "data/grdopn.h"
#include "diagnostics/install.h"
#include "diagnostics/slantcape.h"
#include "thermo/qdxfunctions.h"
#include "thermo/soundingroutines.h"
#include "tools/qdxatmos.h"
#include "support/grid_missing.h"

using namespace zv;

namespace {

using zvtest::MISS;

TEST(Tripint, ExactOnTrilinearFields) {
  struct Case {
    double a, bx, by, bz, cxy, cxz, cyz, dxyz;
  };
  const Case cases[] = {{1, 0, 0, 0, 0, 0, 0, 0},  {0, 2, 0, 0, 0, 0, 0, 0},   {0, 0, -3, 0, 0, 0, 0, 0},
                        {0, 0, 0, 5, 0, 0, 0, 0},  {1, 2, 3, 4, 5, 6, 7, 8},   {-2, 0.5, 0, 1, 0, -3, 0, 2}};
  const float fr[][3] = {{0, 0, 0}, {1, 1, 1}, {0.25f, 0.5f, 0.75f}, {0.9f, 0.1f, 0.3f}};
  for (const Case& c : cases) {
    auto f = [&](double x, double y, double z) {
      return c.a + c.bx * x + c.by * y + c.bz * z + c.cxy * x * y + c.cxz * x * z + c.cyz * y * z + c.dxyz * x * y * z;
    };
    auto v = [&](int x, int y, int z) { return static_cast<float>(f(x, y, z)); };
    for (const auto& q : fr) {
      const float fx = q[0], fy = q[1], fz = q[2];
      const float got = TRIPINT(v(0, 0, 0), v(1, 0, 0), v(0, 1, 0), v(1, 1, 0), v(0, 0, 1), v(1, 0, 1), v(0, 1, 1),
                                v(1, 1, 1), fy, fx, fz);
      EXPECT_NEAR(got, f(fx, fy, fz), 1e-5) << fx << " " << fy << " " << fz;
    }
  }
}

// Hand-made fields: 25 levels from 1000 to 400 hPa every 25 hPa, a 40 km
// grid at 45N.  Each field is a function of the column, row (1-based) and
// pressure.
struct Grid {
  SlantFields f;
  using Fn = std::function<float(int, int, float)>;
  Fn t = [](int, int, float) { return 10.0f; };
  Fn td = [](int, int, float) { return 9.5f; };
  Fn u = [](int, int, float) { return 0.0f; };
  Fn v = [](int, int, float) { return 0.0f; };
  Fn omega = [](int, int, float) { return 0.0f; };
  Fn angle = [](int, int, float) { return 0.0f; };  // degrees
  int nx, ny, nlev;
  Grid(int nx_, int ny_, int nlev_ = 25) : nx(nx_), ny(ny_), nlev(nlev_) {}
  static float pressure(int k) { return 1000.0f - 25.0f * static_cast<float>(k - 1); }
  SlantFields& build() {
    f.resize(nx, ny, nlev);
    f.dx = 40000.0;
    std::fill(f.lat.begin(), f.lat.end(), 45.0f);
    for (int k = 1; k <= nlev; ++k)
      for (int j = 1; j <= ny; ++j)
        for (int i = 1; i <= nx; ++i) {
          const std::size_t q = f.at(k, i, j);
          const float p = pressure(k);
          f.pres[q] = p;
          f.temp[q] = t(i, j, p);
          f.dwpt[q] = td(i, j, p);
          f.u[q] = u(i, j, p);
          f.v[q] = v(i, j, p);
          f.omega[q] = omega(i, j, p);
          const double a = angle(i, j, p) * 3.14159265358979 / 180.0;
          f.cosa[q] = static_cast<float>(std::cos(a));
          f.sina[q] = static_cast<float>(std::sin(a));
        }
    return f;
  }
};

// A uniform flow of speed s along the angle (degrees), rising at omega.
Grid uniform_flow(float angle, float s, float omega, int nx = 30, int ny = 30) {
  Grid g(nx, ny);
  const double a = angle * 3.14159265358979 / 180.0;
  const float u = static_cast<float>(s * std::cos(a)), v = static_cast<float>(s * std::sin(a));
  g.u = [u](int, int, float) { return u; };
  g.v = [v](int, int, float) { return v; };
  g.omega = [omega](int, int, float) { return omega; };
  g.angle = [angle](int, int, float) { return angle; };
  return g;
}

TEST(SlantPath, MovesWithTheGeostrophicDirection) {
  struct Case {
    float angle;
    int sx, sy;  // expected signs of the displacement
  };
  for (const Case& c : {Case{-45.0f, 1, -1}, Case{135.0f, -1, 1}, Case{90.0f, 0, 1}, Case{180.0f, -1, 0}}) {
    SCOPED_TRACE(c.angle);
    Grid g = uniform_flow(c.angle, 10.0f, -1.0f);
    const SlantFields& f = g.build();
    SlantPath p;
    NRTRAJ(f, 15, 15, 3, 10.0f, -1.0f, c.angle, 1800.0f, 10.0f, 9.5f, 950.0f, p);
    ASSERT_GE(p.npts, 6);
    const double dx = p.xs.back() - p.xs.front(), dy = p.ys.back() - p.ys.front();
    // The path ends with the first step past 3 h: seven half-hour steps at
    // 10 m/s on a 40 km grid, 3.15 grid units.
    const double run = 10.0 * 7 * 1800.0 / 40000.0;
    EXPECT_EQ(p.npts, 8);
    EXPECT_NEAR(std::hypot(dx, dy), run, 0.01);
    EXPECT_NEAR(dx, run * c.sx * (c.sy != 0 ? std::sqrt(0.5) : 1.0), 0.01);
    EXPECT_NEAR(dy, run * c.sy * (c.sx != 0 ? std::sqrt(0.5) : 1.0), 0.01);
    // omega -1 Pa/s for 3.5 h: 126 hPa of ascent.
    EXPECT_NEAR(p.p.front() - p.p.back(), 126.0, 0.01);
  }
}

TEST(SlantPath, WeakAlongPathWindMovesWithoutCrossOffset) {
  // The along-path wind grows across the path (northward), so a parcel of
  // 5 m/s is pushed across it; one of 2 m/s keeps its straight line.
  Grid g(30, 30);
  g.u = [](int, int j, float) { return 2.0f + 0.5f * static_cast<float>(j - 15); };
  g.omega = [](int, int, float) { return -1.0f; };
  const SlantFields& f = g.build();
  SlantPath slow, fast;
  NRTRAJ(f, 10, 15, 3, 2.0f, -1.0f, 0.0f, 1800.0f, 10.0f, 9.5f, 950.0f, slow);
  ASSERT_GE(slow.npts, 6);
  for (double y : slow.ys) EXPECT_EQ(y, 15.0);
  NRTRAJ(f, 10, 15, 3, 5.0f, -1.0f, 0.0f, 1800.0f, 10.0f, 9.5f, 950.0f, fast);
  ASSERT_GE(fast.npts, 2);
  EXPECT_GT(std::fabs(fast.ys[1] - 15.0), 0.1);
}

TEST(SlantPath, SharpTurnIsRetriedWithShorterSteps) {
  // The parcel leaves eastward into a flow whose direction is 60 degrees:
  // the first step is retried at 0.66 of its time step until it is 299.4 s
  // or less, and then accepted.
  Grid g(30, 30);
  g.u = [](int, int, float) { return 20.0f; };
  g.omega = [](int, int, float) { return -1.0f; };
  g.angle = [](int, int, float) { return 60.0f; };
  const SlantFields& f = g.build();
  SlantPath p;
  NRTRAJ(f, 5, 15, 3, 20.0f, -1.0f, 0.0f, 1800.0f, 10.0f, 9.5f, 950.0f, p);
  ASSERT_GE(p.dts.size(), 1u);
  const float want = 1800.0f * 0.66f * 0.66f * 0.66f * 0.66f * 0.66f;
  EXPECT_NEAR(p.dts[0], want, 0.01f);
  EXPECT_GT(p.steps, 5);
  // A straight flow takes whole steps.
  Grid s = uniform_flow(0.0f, 20.0f, -1.0f);
  SlantPath q;
  NRTRAJ(s.build(), 5, 15, 3, 20.0f, -1.0f, 0.0f, 1800.0f, 10.0f, 9.5f, 950.0f, q);
  for (float dt : q.dts) EXPECT_EQ(dt, 1800.0f);
}

TEST(SlantPath, LeavingTheGridOrRisingTooLittleCreditsNothing) {
  struct Case {
    const char* what;
    float angle, speed, omega;
    int i, j, k;
  };
  const Case cases[] = {
      {"east edge", 0.0f, 30.0f, -1.0f, 8, 5, 3},
      {"south edge", -90.0f, 30.0f, -1.0f, 5, 3, 3},
      {"top", 0.0f, 3.0f, -10.0f, 5, 5, 20},
      {"no ascent", 0.0f, 3.0f, 0.0f, 5, 5, 3},
      {"50 hPa", 0.0f, 3.0f, -50.0f / 126.0f, 5, 5, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Grid g = uniform_flow(c.angle, c.speed, c.omega, 10, 10);
    SlantPath p;
    NRTRAJ(g.build(), c.i, c.j, c.k, c.speed, c.omega, c.angle, 1800.0f, 10.0f, 9.5f, Grid::pressure(c.k), p);
    EXPECT_EQ(p.scape, -9999.0f);
    EXPECT_EQ(p.flag, -9999.0f);
  }
}

// A baroclinic saturated flow: northward wind with ascent, the upright
// column a little warmer than the moist adiabat of its lowest level (no
// upright CAPE) and the air colder northwards, so a parcel moving north and
// up meets colder surroundings than its own column holds.
Grid baroclinic(bool saturated, int nx = 12, int ny = 20) {
  Grid g(nx, ny);
  g.t = [](int, int j, float p) { return WETLIFT(1000.0f, 20.0f, p) + 1.0f - 0.8f * static_cast<float>(j - 1); };
  g.td = [saturated](int, int j, float p) {
    return WETLIFT(1000.0f, 20.0f, p) + 1.0f - 0.8f * static_cast<float>(j - 1) - (saturated ? 0.5f : 12.0f);
  };
  g.v = [](int, int, float p) { return 15.0f + 0.02f * (1000.0f - p); };
  g.omega = [](int, int, float) { return -1.5f; };
  g.angle = [](int, int, float) { return 90.0f; };
  return g;
}

TEST(SlantPath, CreditedCapeIsThePathSoundingsCape) {
  Grid g = baroclinic(true);
  const SlantFields& f = g.build();
  SlantPath p;
  const std::size_t q = f.at(3, 6, 4);
  NRTRAJ(f, 6, 4, 3, 15.0f + 0.02f * 50.0f, -1.5f, 90.0f, 1800.0f, f.temp[q], f.dwpt[q], f.pres[q], p);
  ASSERT_GT(p.scape, 0.0f);
  EXPECT_GT(p.p.front() - p.p.back(), 50.0f);
  float cape = 0, cin = 0, pel = 0, plcl = 0, plfc = 0, tpx = 0, c20 = 0, themax = 0, c40 = 0, zx = 0;
  THERMODYNAMICS(p.t.data(), p.td.data(), p.p.data(), p.npts, f.temp[q], f.dwpt[q], f.pres[q], cape, cin, pel, plcl,
                 plfc, tpx, c20, themax, c40, zx);
  EXPECT_EQ(p.scape, cape);
  // The upright column of the start gives no CAPE.
  std::vector<float> t, td, pr;
  for (int k = 3; k <= f.nlev; ++k) {
    t.push_back(f.temp[f.at(k, 6, 4)]);
    td.push_back(f.dwpt[f.at(k, 6, 4)]);
    pr.push_back(f.pres[f.at(k, 6, 4)]);
  }
  themax = 0;
  THERMODYNAMICS(t.data(), td.data(), pr.data(), static_cast<int>(t.size()), f.temp[q], f.dwpt[q], f.pres[q], cape,
                 cin, pel, plcl, plfc, tpx, c20, themax, c40, zx);
  EXPECT_LT(cape, 1.0f);
}

TEST(SlantScan, SaturatedBaroclinicFlowGivesSlantwiseCapeAndDryAirNone) {
  for (bool saturated : {true, false}) {
    SCOPED_TRACE(saturated);
    Grid g = baroclinic(saturated);
    const SlantFields& f = g.build();
    std::vector<float> ps(f.points(), 1010.0f), cape(f.points(), 0.0f);
    SlantResults r;
    slantwise_scan(f, ps.data(), cape.data(), r);
    const float best = *std::max_element(r.scape.begin(), r.scape.end());
    if (saturated) {
      EXPECT_GT(r.paths, 0);
      EXPECT_GT(best, 10.0f);
      for (std::size_t q = 0; q < f.points(); ++q) {
        if (q == f.at(1, 1, 1) || q == f.at(1, f.nx, f.ny)) continue;  // copies of their neighbours
        if (r.scape[q] > 0.0f) {
          EXPECT_GE(r.scapep[q], 400.0f);
          EXPECT_LE(r.scapep[q], 1000.0f);
          EXPECT_TRUE(r.scptp[q] == 0.0f || r.scptp[q] == 1.0f);
        } else {
          EXPECT_EQ(r.scapep[q], MISS);
        }
      }
    } else {
      EXPECT_EQ(r.paths, 0);
      EXPECT_EQ(best, 0.0f);
      for (float x : r.scin) EXPECT_EQ(x, 0.0f);
      for (float x : r.scapep) EXPECT_EQ(x, MISS);
    }
  }
}

TEST(SlantScan, UprightCapeOrADryColumnStartsNoPath) {
  Grid g = baroclinic(true);
  const SlantFields& f = g.build();
  std::vector<float> ps(f.points(), 1010.0f), cape(f.points(), 100.0f);
  SlantResults r;
  slantwise_scan(f, ps.data(), cape.data(), r);
  EXPECT_EQ(r.paths, 0);
  // One column with upright CAPE below 100: its start levels (1000 to 400
  // hPa but the top level) run.
  cape[f.at(1, 6, 4)] = 99.9f;
  slantwise_scan(f, ps.data(), cape.data(), r);
  EXPECT_EQ(r.paths, 24);
  // A surface at 960 hPa leaves out the levels below it.
  ps[f.at(1, 6, 4)] = 960.0f;
  slantwise_scan(f, ps.data(), cape.data(), r);
  EXPECT_EQ(r.paths, 22);
}

TEST(SlantScan, CornersRepeatTheirDiagonalNeighboursExceptTheStartPressure) {
  Grid g = baroclinic(true, 12, 20);
  const SlantFields& f = g.build();
  std::vector<float> ps(f.points(), 1010.0f), cape(f.points(), 0.0f);
  SlantResults r;
  slantwise_scan(f, ps.data(), cape.data(), r);
  const std::size_t c11 = f.at(1, 1, 1), c22 = f.at(1, 2, 2), cnn = f.at(1, 12, 20), cmm = f.at(1, 11, 19);
  ASSERT_GT(r.scape[c22], 0.0f);
  for (const std::vector<float>* grid : {&r.scape, &r.scin, &r.scptp}) {
    EXPECT_EQ((*grid)[c11], (*grid)[c22]);
    EXPECT_EQ((*grid)[cnn], (*grid)[cmm]);
  }
  // The start pressure is no copy: a path credits point (1, 1) itself or
  // leaves it missing.
  EXPECT_TRUE(r.scapep[c11] == MISS || r.scapep[c11] >= 400.0f);
  EXPECT_EQ(r.scapep[cnn], MISS);  // no path ends north of the last row
}

TEST(SlantScan, ProgressAdvancesByWholePercentOfColumns) {
  std::vector<int> seen;
  g_progress_hooks.advance = [&](int pct) { seen.push_back(pct); };
  {
    Grid g = baroclinic(true, 12, 20);
    const SlantFields& f = g.build();
    std::vector<float> ps(f.points(), 1010.0f), cape(f.points(), 0.0f);
    SlantResults r;
    ProgressRun run("SLANTWISE CAPE", 100);
    slantwise_scan(f, ps.data(), cape.data(), r, &run);
  }
  g_progress_hooks.reset();
  ASSERT_EQ(seen.size(), 12u);  // one per column of rows
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_EQ(seen.back(), 100);
}

// --- The keyword routine on a written file -----------------------------------

// A latitude-longitude file from 5S (the equator on row 6) with the fields
// of the baroclinic flow (temperatures in kelvin), a level at 70 hPa holding heights only, and the
// map geometry (or without "DMAP" and "FFFF").  u is 0 on the rows 3 and 4.
struct SlantFile {
  zvtest::QdxFixture fx;
  qdxatmos::Setup setup;
  explicit SlantFile(bool with_equator, bool geometry = true) {
    setup.nx = 12;
    setup.ny = 16;
    setup.hours = {0};
    setup.levels = {1000, 950, 900, 850, 800, 750, 700, 650, 600, 550, 500, 450, 400, 70};
    setup.names = {"HGHT"};
    fx.fields.clear();
    qdxatmos::make(setup, fx.dir.path(), "26121200.ATM", fx.layout, fx.fields);
    const double lat0 = with_equator ? -5.0 : 35.0;
    fx.layout.gds = qdxw::gds_latlon(setup.nx, setup.ny, static_cast<int>(lat0 * 1000), -120000, 1000, 3);
    const std::size_t n = np();
    auto plane = [&](const std::function<float(int, int)>& fn) {
      std::vector<float> g(n);
      for (int j = 1; j <= setup.ny; ++j)
        for (int i = 1; i <= setup.nx; ++i) g[static_cast<std::size_t>((j - 1) * setup.nx + i - 1)] = fn(i, j);
      return g;
    };
    std::vector<qdxw::Field> out;
    for (qdxw::Field& fl : fx.fields) {
      if (fl.name == "ALAT") fl.values = plane([&](int, int j) { return static_cast<float>(lat0 + j - 1); });
      if (fl.name != "HGHT" || fl.level == " SFC" || fl.level == "  70") {
        out.push_back(fl);
        continue;
      }
      const float p = static_cast<float>(std::stoi(fl.level));
      // Heights rising eastward: a geostrophic wind toward the north
      // where f > 0 (east-west gradient).
      fl.values = plane([&](int i, int) { return 1000.0f * (1000.0f - p) / 100.0f + 5.0f * static_cast<float>(i); });
      out.push_back(fl);
      out.push_back({"TEMP", fl.level, 0, plane([&](int, int j) {
                       return WETLIFT(1000.0f, 20.0f, p) + 274.15f - 0.8f * static_cast<float>(j - 1);
                     })});
      out.push_back({"DWPT", fl.level, 0, plane([&](int, int j) {
                       return WETLIFT(1000.0f, 20.0f, p) + 273.65f - 0.8f * static_cast<float>(j - 1);
                     })});
      out.push_back({"UGRD", fl.level, 0, plane([](int, int j) { return j == 3 || j == 4 ? 0.0f : 1.0f; })});
      out.push_back({"VGRD", fl.level, 0, plane([](int, int) { return 15.0f; })});
      out.push_back({"OMEG", fl.level, 0, plane([](int, int) { return -1.5f; })});
    }
    out.push_back({"CAPE", " SFC", 0, plane([](int, int) { return 0.0f; })});
    std::vector<float> dmap(n), f(n);
    for (int j = 0; j < setup.ny; ++j)
      for (int i = 0; i < setup.nx; ++i) {
        const double lat = (lat0 + j) * 3.14159265358979 / 180.0;
        dmap[static_cast<std::size_t>(j * setup.nx + i)] = static_cast<float>(111195.0 * std::cos(lat));
        f[static_cast<std::size_t>(j * setup.nx + i)] = static_cast<float>(2.0 * 7.292E-5 * std::sin(lat));
      }
    if (geometry) {
      out.push_back({"DMAP", " SFC", 0, dmap});
      out.push_back({"FFFF", " SFC", 0, f});
    }
    fx.fields = out;
    EXPECT_EQ(fx.write(), "");
    CFILESTRING = "OPEN 26121200.ATM";
    int nx = 0, ny = 0, st = 0;
    GRDOPN(true, nx, ny, nullptr, st);
    EXPECT_EQ(st, 0) << fx.log();
    g_data_hooks.reset();
    g_diag_hooks.reset();
    diagnostics_install_hooks();
    GRIDHDR.FHR = 0;
    GRIDHDR.LYROPT = GRIDHDR.TIMOPT = 0;
    GRIDHDR.LEVEL = Name4(" 850");
  }
  ~SlantFile() {
    g_data_hooks.reset();
    g_diag_hooks.reset();
  }
  SlantFile(const SlantFile&) = delete;
  SlantFile& operator=(const SlantFile&) = delete;
  std::size_t np() const { return static_cast<std::size_t>(setup.nx * setup.ny); }
  // The word through the hook table as the executor calls it: the new top
  // plane 2 of a stack of 3.
  int call(const char* word, std::vector<float>& result) {
    std::vector<float> stack(np() * 3, -7.0f);
    DiagCall c;
    c.nav = current_grid_nav();
    c.stack = {stack.data(), stack.size()};
    c.nx = setup.nx;
    c.ny = setup.ny;
    c.plane[0] = stack.data() + np();
    c.depth = 2;
    c.word = word;
    c.hour = -5;
    c.status = -5;
    g_diag_hooks.CALCSLANTWISECAPE(c);
    EXPECT_FALSE(c.unavailable);
    EXPECT_EQ(c.hour, 0);
    result.assign(stack.begin() + static_cast<long>(np()), stack.begin() + static_cast<long>(2 * np()));
    return c.status;
  }
};

TEST(SlantKeyword, WordsOnAFileWithTheEquatorAndCalmRows) {
  SlantFile a(true);
  std::vector<float> scape, scin, scapep, scptp;
  // The 70 hPa level holds heights only: fetching it would leave a failed
  // status as the last one.
  EXPECT_EQ(a.call("SCAPE", scape), 0) << a.fx.log();
  EXPECT_EQ(a.call("SCIN", scin), 0);
  EXPECT_EQ(a.call("SCAPEP", scapep), 0);
  EXPECT_EQ(a.call("SCPTP", scptp), 0);
  const std::string log = a.fx.log();
  EXPECT_NE(log.find("CALCSLANTWISECAPE: LEVEL =   70"), std::string::npos);
  EXPECT_NE(log.find("CALCULATING SLANTWISE CAPE - PLEASE WAIT..."), std::string::npos);
  EXPECT_EQ(GRIDHDR.LEVEL.view(), " 850");
  EXPECT_EQ(IPRGMSG, 1);
  for (const auto* g : {&scape, &scin, &scapep, &scptp})
    for (float x : *g) {
      EXPECT_TRUE(std::isfinite(x));
      EXPECT_NE(x, -7.0f);
    }
  EXPECT_GT(*std::max_element(scape.begin(), scape.end()), 10.0f) << log;
  for (std::size_t q = 0; q < a.np(); ++q) {
    EXPECT_GE(scape[q], 0.0f);
    EXPECT_LE(scin[q], 0.0f);
    if (scape[q] > 0.0f) {
      EXPECT_NE(scapep[q], MISS);
    }
  }
}

TEST(SlantKeyword, UnknownWordOrNoLevelListGivesAMissingPlane) {
  SlantFile a(false);
  std::vector<float> r;
  a.call("SCAPEX", r);
  for (float x : r) EXPECT_EQ(x, MISS);
  EXPECT_EQ(slantwise_mode("SCAPE   "), 1);
  EXPECT_EQ(slantwise_mode("SCPTP"), 4);
  EXPECT_EQ(slantwise_mode("SCAP"), 0);
  // A level list that cannot be opened: its message, and a missing plane.
  std::filesystem::remove(a.fx.dir.at("CURRLEV.DSP"));
  std::filesystem::create_directories(a.fx.dir.at("CURRLEV.DSP"));
  std::vector<float> s;
  EXPECT_EQ(a.call("SCAPE", s), 0);
  for (float x : s) EXPECT_EQ(x, MISS);
  EXPECT_NE(a.fx.log().find(" ****ERROR OPENING CURRLEV.DSP"), std::string::npos);
}

TEST(SlantKeyword, GeometryFromTheLatitudesWhenTheFileHasNone) {
  std::vector<float> stored, computed;
  {
    SlantFile a(false);
    a.call("SCAPE", stored);
  }
  SlantFile b(false, false);
  b.call("SCAPE", computed);
  EXPECT_NE(b.fx.log().find("CALCSLANTWISECAPE: DMAP FFFF FROM THE LATITUDES"), std::string::npos);
  EXPECT_GT(*std::max_element(computed.begin(), computed.end()), 10.0f);
  EXPECT_EQ(stored, computed);
}

}  // namespace
