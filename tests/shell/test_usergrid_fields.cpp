// Fields of the sample run read on user grids: scalars against the sample
// writer's analytic fields, wind pairs against the stored speeds, and the
// grid distance against the map factor.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/cstmap.h"
#include "common/datafile.h"
#include "common/filinf.h"
#include "common/gdsblk.h"
#include "common/gridhdr.h"
#include "common/gridnav.h"
#include "common/hooks_data.h"
#include "common/hooks_exec.h"
#include "common/invcnt.h"
#include "common/mapwin.h"
#include "common/missing.h"
#include "common/navflags.h"
#include "common/runlog.h"
#include "data/dircache.h"
#include "data/fixture.h"
#include "data/getit.h"
#include "data/grdopn.h"
#include "data/qdxwriter.h"
#include "data/w3fi71.h"
#include "executor/flgset.h"
#include "executor/group.h"
#include "plot/map/mapwin.h"
#include "plot/projections/gdswiz.h"
#include "plot/regrid/ipolates.h"
#include "support/fetch_stubs.h"
#include "support/progdir.h"
#include "tools/qdxsample.h"

using namespace zv;

namespace {

struct UserGridRun {
  zvtest::ProgDir pd;
  qdxw::FileLayout layout;
  std::vector<qdxw::Field> fields;
  // global: a 5-degree latitude-longitude file of the whole earth instead
  // of the sample run (which covers North America only).
  explicit UserGridRun(bool global = false) {
    pd.copy_default_tree();
    // Nothing from an earlier run: no automatic-mode name, no map window.
    zvtest::QdxFixture::reset_state();
    reset_map_window();
    LLVLFL = false;
    ICLMSEL = 0;
    IFLDCHK = 0;
    runlog_open(pd.at("ZORVANTIX.LOG"));
    qdxsample::make(pd.path(), layout, fields);
    if (global) {
      layout.gds = qdxw::gds_latlon(72, 37, -90000, 0, 5000, 3);
      layout.ixe = 72;
      layout.jye = 37;
      // The points' latitudes and longitudes: the first at 90S 0E, then
      // every 5 degrees north and east.
      const int n = 72 * 37;
      std::vector<float> a(n), o(n);
      for (int k = 0; k < n; ++k) {
        a[k] = static_cast<float>(-90.0 + 5.0 * (k / 72));
        o[k] = static_cast<float>(5.0 * (k % 72));
      }
      fields = {{"ALAT", " SFC", 0, a}, {"ALON", " SFC", 0, o}};
    }
    EXPECT_EQ(qdxw::write(layout, fields), "");
    DATDIR = "MODEL\\";
    CFILESTRING = "OPEN 26121200.SYN";
    int nx = 0, ny = 0, st = 0;
    GRDOPN(true, nx, ny, nullptr, st);
    EXPECT_EQ(st, 0);
    g_data_hooks.regrid = regrid_request;
  }
  ~UserGridRun() {
    CSTMAP = {};
    GDSBLK.IGDSUS = {};
    g_data_hooks.reset();
    runlog_close();
  }
  // Switch to the user grid g; answers the latitudes and longitudes of its points.
  void use(const Gds& g, std::vector<float>& lat, std::vector<float>& lon) {
    GDSBLK.IGDSUS = g;
    CSTMAP.LCSTMAP = true;
    const int n = g[1] * g[2];
    std::vector<float> x(n), y(n);
    lat.assign(n, 0);
    lon.assign(n, 0);
    for (int k = 0; k < n; ++k) {
      x[k] = static_cast<float>(k % g[1] + 1);
      y[k] = static_cast<float>(k / g[1] + 1);
    }
    if (g[0] == 0) {
      // A latitude-longitude grid's first point lies at elements 7
      // (latitude) and 5 (longitude); element 9 is the row step and 10 the
      // column step.
      for (int k = 0; k < n; ++k) {
        lat[k] = static_cast<float>(g[6] / 1000.0 + (k / g[1]) * (g[8] / 1000.0));
        lon[k] = static_cast<float>(g[4] / 1000.0 + (k % g[1]) * (g[9] / 1000.0));
      }
      return;
    }
    Gds gg = g;
    int nret = 0;
    GDSWIZ(gg, 0, n, NAV_FILL, x.data(), y.data(), lon.data(), lat.data(), nret, 0, nullptr, nullptr);
  }
};

// The latitude-longitude user grid of "CSTMGRID 40 -100 20 LTLN".
Gds ltln_grid() {
  Gds g{};
  const int v[11] = {0, 50, 50, 70000, 245000, 128, 25000, 290000, 600, 600, 0};
  for (int k = 0; k < 11; ++k) g[static_cast<std::size_t>(k)] = v[k];
  return g;
}

}  // namespace

TEST(UserGridFields, Temp850MatchesTheAnalyticField) {
  UserGridRun r;
  std::vector<float> lat, lon;
  r.use(ltln_grid(), lat, lon);
  std::vector<float> t(2500, -1.0f);
  int st = -5;
  GETIT(Chars<8>("TEMP"), t.data(), Name4(" 850"), 0, st);
  ASSERT_EQ(st, 0);
  int inside = 0;
  double worst = 0;
  for (int k = 0; k < 2500; ++k) {
    if (t[k] == RMISSD) continue;
    ++inside;
    worst = std::max(worst, std::fabs(t[k] - qdxsample::temperature(850, lat[k], lon[k] - 360.0, 0)));
  }
  EXPECT_GT(inside, 2000);
  EXPECT_LT(worst, 0.3);
}

// A Lambert user grid that shares points with the file grid: NCEP 211 at
// twice the mesh (every other file point).
Gds lambert_half(const UserGridRun& r) {
  Gds g = r.layout.gds;
  g[1] = 47;
  g[2] = 33;
  g[7] *= 2;
  g[8] *= 2;
  return g;
}

// The stored wind speed at file point kf of hour 0, 500 hPa.
double stored_speed(const UserGridRun& r, int kf) {
  const std::vector<float>* fu = nullptr;
  const std::vector<float>* fv = nullptr;
  for (const auto& f : r.fields) {
    if (f.name == "UGRD" && f.level == " 500" && f.hour == 0) fu = &f.values;
    if (f.name == "VGRD" && f.level == " 500" && f.hour == 0) fv = &f.values;
  }
  if (!fu || !fv) return -1;
  return std::hypot((*fu)[static_cast<std::size_t>(kf)], (*fv)[static_cast<std::size_t>(kf)]);
}

TEST(UserGridFields, WindPairKeepsTheStoredSpeeds) {
  UserGridRun r;
  ASSERT_EQ(r.layout.gds[0], 3);
  const Gds g = lambert_half(r);
  std::vector<float> lat, lon;
  r.use(g, lat, lon);
  std::vector<float> u(47 * 33), vv(47 * 33);
  int st = -5;
  GETIT(Chars<8>("UGRD"), u.data(), Name4(" 500"), 0, st);
  ASSERT_EQ(st, 0);
  GETIT(Chars<8>("VGRD"), vv.data(), Name4(" 500"), 0, st);
  ASSERT_EQ(st, 0);
  const std::vector<float>* fu = nullptr;
  const std::vector<float>* fv = nullptr;
  for (const auto& f : r.fields) {
    if (f.name == "UGRD" && f.level == " 500" && f.hour == 0) fu = &f.values;
    if (f.name == "VGRD" && f.level == " 500" && f.hour == 0) fv = &f.values;
  }
  ASSERT_TRUE(fu && fv);
  int n = 0;
  for (int j = 0; j < 33; ++j)
    for (int i = 0; i < 47; ++i) {
      const int ku = j * 47 + i, kf = (2 * j) * 93 + 2 * i;
      const double sf = std::hypot((*fu)[kf], (*fv)[kf]), su = std::hypot(u[ku], vv[ku]);
      if (sf < 3.0) continue;
      ++n;
      EXPECT_NEAR(su, sf, 0.02 * sf) << i << " " << j;
    }
  EXPECT_GT(n, 500);
}

TEST(UserGridFields, GridDistanceOverTheMapFactor) {
  struct C {
    const char* what;
    Gds g;
    bool global;                       // read on the global file, else the sample run
    double (*want)(double lat);        // the grid distance at a latitude
    double band_lo, band_hi;           // a latitude band the grid must cover
  };
  auto pst = [](int nx, int lat1, int lon1, int orient, int flag) {
    Gds g{};
    const int v[11] = {5, nx, nx, lat1, lon1, 8, orient, 190500, 190500, flag, 64};
    for (int k = 0; k < 11; ++k) g[static_cast<std::size_t>(k)] = v[k];
    return g;
  };
  Gds mercator{};
  int ierr = -1;
  W3FI71(1, mercator, ierr);
  ASSERT_EQ(ierr, 0);
  ASSERT_EQ(mercator[0], 1);
  ASSERT_EQ(mercator[8], 22500);
  // Snyder: polar stereographic scale true at 60 degrees, Mercator at 22.5.
  static const double mesh = 190500.0, merc = mercator[12];
  const C cases[] = {
      {"north polar stereographic", pst(30, 25000, 235000, 255000, 0), false,
       [](double lat) { return mesh * (1.0 + std::sin(std::fabs(lat) * 0.017453292519943)) / 1.8660254; },
       30, 50},
      // 61 x 61 points centred on the South Pole, out to about 22 S.
      // (orientation 180: down the grid from the pole, 0 E up)
      {"south polar stereographic", pst(61, -21600, 225000, 180000, 128), true,
       [](double lat) { return mesh * (1.0 + std::sin(std::fabs(lat) * 0.017453292519943)) / 1.8660254; },
       -60.5, -44.5},
      {"Mercator (NCEP grid 1)", mercator, true,
       [](double lat) {
         return merc * std::cos(lat * 0.017453292519943) / std::cos(22.5 * 0.017453292519943);
       },
       -40, 40},
  };
  for (const C& c : cases) {
    SCOPED_TRACE(c.what);
    UserGridRun r(c.global);
    std::vector<float> lat, lon;
    r.use(c.g, lat, lon);
    const int nx = c.g[1], ny = c.g[2], np = nx * ny;
    std::vector<float> d(static_cast<std::size_t>(np), -1.0f);
    int st = -5;
    GETIT(Chars<8>("DMAP"), d.data(), Name4(" SFC"), 0, st);
    ASSERT_EQ(st, 0);
    int n = 0;
    float lo = 90, hi = -90;
    for (int k = 0; k < np; ++k) {
      // Points whose user-grid neighbours all lie inside the file grid.
      const int i = k % nx, j = k / nx;
      if (i == 0 || j == 0 || i == nx - 1 || j == ny - 1 || lat[k] == NAV_FILL) continue;
      bool inner = true;
      for (int q : {k, k - 1, k + 1, k - nx, k + nx}) inner = inner && d[static_cast<std::size_t>(q)] != RMISSD;
      if (!inner) continue;
      ++n;
      lo = std::min(lo, lat[k]);
      hi = std::max(hi, lat[k]);
      const double want = c.want(lat[k]);
      EXPECT_NEAR(d[k], want, 0.001 * want) << k << " at " << lat[k];
    }
    EXPECT_GT(n, 200);
    EXPECT_LE(lo, c.band_lo);
    EXPECT_GE(hi, c.band_hi);
  }
}

// "WIND 500" typed on the Lambert user grid: the executor fetches the pair
// on the user grid and hands the vector to the display with the file's
// speeds at the shared points.
TEST(UserGridFields, Wind500CommandKeepsTheStoredSpeeds) {
  UserGridRun r;
  const Gds g = lambert_half(r);
  std::vector<float> lat, lon;
  r.use(g, lat, lon);
  std::vector<float> su;
  int calls = 0;
  g_exec_hooks.reset();
  g_test_fields = {};
  g_exec_hooks.vector = [&](std::span<float> u, std::span<float> v, std::span<float>,
                            std::span<const std::int32_t>, int nx, int ny, char) {
    ++calls;
    su.assign(static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny), 0.0f);
    for (std::size_t k = 0; k < su.size(); ++k)
      su[k] = u[k] == RMISSD || v[k] == RMISSD ? RMISSD : std::hypot(u[k], v[k]);
    return 0;
  };
  g_test_fields.latgrid = [&](std::span<float> l, int, int) {
    std::copy(lat.begin(), lat.begin() + static_cast<long>(l.size()), l.begin());
    return 0;
  };
  FLGST.LFIRST = false;
  DSPSET = DspSetBlock{};
  GRIDHDR.NX = 47;
  GRIDHDR.NY = 33;
  GRIDHDR.LEVEL = Name4(" 500");
  GRIDHDR.FHR = 0;
  GridStack st{std::size_t{47 * 33 * 40}};
  Group words({"WIND", "500"});
  EXPECT_EQ(run_group(words, st, 47, 33), 0);
  g_exec_hooks.reset();
  g_test_fields = {};
  ASSERT_EQ(calls, 1);
  ASSERT_EQ(su.size(), 47u * 33u);
  int n = 0;
  for (int j = 0; j < 33; ++j)
    for (int i = 0; i < 47; ++i) {
      const double sf = stored_speed(r, (2 * j) * 93 + 2 * i);
      const float s = su[static_cast<std::size_t>(j * 47 + i)];
      if (sf < 3.0 || s == RMISSD) continue;
      ++n;
      EXPECT_NEAR(s, sf, 0.02 * sf) << i << " " << j;
    }
  EXPECT_GT(n, 500);
}
