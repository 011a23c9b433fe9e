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
#include "common/invcnt.h"
#include "common/missing.h"
#include "common/navflags.h"
#include "common/runlog.h"
#include "data/dircache.h"
#include "data/getit.h"
#include "data/grdopn.h"
#include "plot/projections/gdswiz.h"
#include "plot/regrid/ipolates.h"
#include "support/progdir.h"
#include "tools/qdxsample.h"
#include "tools/qdxwriter.h"

using namespace zv;

namespace {

struct UserGridRun {
  zvtest::ProgDir pd;
  qdxw::FileLayout layout;
  std::vector<qdxw::Field> fields;
  UserGridRun() {
    pd.copy_default_tree();
    data_reset_run();
    FILINF = {};
    GRIDHDR = {};
    GRIDNAV = {};
    INVCNT = {};
    FILVER = {};
    GRDFIL = {};
    GRDSUB = {};
    CSTMAP = {};
    LLVLFL = false;
    ICLMSEL = 0;
    IFLDCHK = 0;
    runlog_open(pd.at("ZORVANTIX.LOG"));
    qdxsample::make(pd.path(), layout, fields);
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

TEST(UserGridFields, WindPairKeepsTheStoredSpeeds) {
  UserGridRun r;
  // A Lambert user grid that shares points with the file grid: NCEP 211 at
  // twice the mesh (every other file point).
  Gds g{};
  std::copy(r.layout.gds.begin(), r.layout.gds.end(), g.begin());
  ASSERT_EQ(g[0], 3);
  g[1] = 47;
  g[2] = 33;
  g[7] *= 2;
  g[8] *= 2;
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
  };
  auto pst = [](int lat1, int lon1, int orient, int flag) {
    Gds g{};
    const int v[11] = {5, 30, 30, lat1, lon1, 8, orient, 190500, 190500, flag, 64};
    for (int k = 0; k < 11; ++k) g[static_cast<std::size_t>(k)] = v[k];
    return g;
  };
  // (South-pole grids: the sample run lies in the northern hemisphere; the
  // formula's south branch is checked in the data tests.)
  const C cases[] = {{"north polar stereographic", pst(25000, 235000, 255000, 0)}};
  for (const C& c : cases) {
    UserGridRun r;
    std::vector<float> lat, lon;
    r.use(c.g, lat, lon);
    std::vector<float> d(900, -1.0f);
    int st = -5;
    GETIT(Chars<8>("DMAP"), d.data(), Name4(" SFC"), 0, st);
    ASSERT_EQ(st, 0) << c.what;
    const double rad = 3.14159265358979 / 180.0;
    int n = 0;
    for (int k = 0; k < 900; ++k) {
      // Points whose user-grid neighbours all lie inside the file grid.
      const int i = k % 30, j = k / 30;
      if (i == 0 || j == 0 || i == 29 || j == 29 || lat[k] == NAV_FILL) continue;
      bool inner = true;
      for (int q : {k, k - 1, k + 1, k - 30, k + 30}) inner = inner && d[q] != RMISSD;
      if (!inner) continue;
      // Snyder: polar stereographic map factor true at 60 degrees.
      const double m = 1.8660254 / (1.0 + std::sin(std::fabs(lat[k]) * rad));
      ++n;
      EXPECT_NEAR(d[k], 190500.0 / m, 190.5 / m) << c.what << " " << k;
    }
    EXPECT_GT(n, 200) << c.what;
  }
}
