// Grid descriptions placed against PROJ at every grid point: published
// polar stereographic grids of both hemispheres (NCEP Office Note 388,
// table B: grids 5, 27 and the southern grid 28), the same grids stored with
// their rows from the north or their columns from the east, a WGS 84 grid,
// and Lambert and Mercator grids that the southern convention must leave
// where they were.  PROJ (cs2cs, run now; skipped without it) places each
// point from the grid's first point and its grid lengths; the program's
// navigation (GDSWIZ), and for the polar grids the map entries from the pole
// the file readers store (W3FB05 about GPOLEI, GPOLEJ), must land there.
//
// A southern description's orientation runs down the grid from the pole as
// a northern one's does: grid 28 (first point 20.826 N 145 E, orientation
// 100 E) has its pole at (33, 33) only so.  PROJ's south-polar map runs its
// lon_0 up from the pole, so the reference for a southern grid is PROJ's map
// about the orientation plus 180 degrees.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/cstmap.h"
#include "common/gdsblk.h"
#include "common/gridnav.h"
#include "common/gridprojection.h"
#include "common/navflags.h"
#include "plot/projections/gdswiz.h"
#include "plot/projections/w3fb.h"
#include "plot/projections/wind_rot.h"
#include "support/missing.h"
#include "support/progdir.h"

using namespace zv;

namespace {

constexpr double kRad = 3.14159265358979323846 / 180.0;

bool have_cs2cs() { return std::system("command -v cs2cs >/dev/null 2>&1") == 0; }

// Runs cs2cs over pairs (lon lat or x y): one answer pair per input pair.
std::vector<std::pair<double, double>> cs2cs(const zvtest::ProgDir& pd, const std::string& args,
                                             const std::vector<std::pair<double, double>>& in) {
  std::string text;
  char line[96];
  for (const auto& p : in) {
    std::snprintf(line, sizeof line, "%.10f %.10f\n", p.first, p.second);
    text += line;
  }
  pd.write_text("cs2cs_in.txt", text);
  const std::string cmd = "cs2cs -f %.10f " + args + " < " + pd.at("cs2cs_in.txt");
  std::vector<std::pair<double, double>> out;
  FILE* f = popen(cmd.c_str(), "r");
  if (f == nullptr) return out;
  double a = 0, b = 0, z = 0;
  while (std::fscanf(f, "%lf %lf %lf", &a, &b, &z) == 3) out.emplace_back(a, b);
  pclose(f);
  return out;
}

// Great-circle distance (km) between two points on the navigation sphere.
double km_apart(double la1, double lo1, double la2, double lo2) {
  const double p1 = la1 * kRad, p2 = la2 * kRad, dl = (lo2 - lo1) * kRad;
  const double h = std::pow(std::sin((p2 - p1) / 2), 2) + std::cos(p1) * std::cos(p2) * std::pow(std::sin(dl / 2), 2);
  return 2 * 6371.2 * std::asin(std::min(1.0, std::sqrt(h)));
}

Gds gds(std::initializer_list<int> first) {
  Gds k{};
  int i = 0;
  for (int v : first) k[static_cast<std::size_t>(i++)] = v;
  return k;
}

// Published grids (Office Note 388, table B), rows from the south.
Gds grid5() { return gds({5, 53, 57, 7647, -133443, 8, -105000, 190500, 190500, 0, 64}); }
Gds grid27() { return gds({5, 65, 65, -20826, -125000, 8, -80000, 381000, 381000, 0, 64}); }
Gds grid28() { return gds({5, 65, 65, 20826, 145000, 8, 100000, 381000, 381000, 128, 64}); }

// PROJ's map of a description and the plane position of grid point (i, j):
// the first point's, plus the grid lengths signed by the scanning.
struct Ref {
  std::string geo, map;
  double dxs = 0, dys = 0;
};

Ref reference(const Gds& k) {
  Ref r;
  const bool ellip = k[0] == 5 && (k[5] / 64) % 2 == 1;
  const std::string earth = ellip ? " +ellps=WGS84" : " +R=6371200";
  r.geo = "+proj=longlat" + earth;
  char b[200];
  if (k[0] == 5) {
    const bool south = (k[9] / 128) % 2 == 1;
    // the description's orientation runs down the grid; PROJ's southern lon_0 up
    std::snprintf(b, sizeof b, "+proj=stere +lat_0=%d +lat_ts=%d +lon_0=%.3f", south ? -90 : 90, south ? -60 : 60,
                  k[6] / 1000.0 + (south ? 180.0 : 0.0));
    r.dxs = (k[10] / 128) % 2 == 1 ? -k[7] : k[7];
    r.dys = (k[10] / 64) % 2 == 1 ? k[8] : -k[8];
  } else if (k[0] == 3) {
    std::snprintf(b, sizeof b, "+proj=lcc +lat_1=%.3f +lat_2=%.3f +lon_0=%.3f", k[11] / 1000.0, k[12] / 1000.0,
                  k[6] / 1000.0);
    r.dxs = k[7];
    r.dys = k[8];
  } else {
    std::snprintf(b, sizeof b, "+proj=merc +lat_ts=%.3f +lon_0=0", k[8] / 1000.0);
    // columns evenly spaced in longitude from the first to the last point
    const double span = std::fmod((k[7] - k[4]) / 1000.0 + 360.0, 360.0);
    r.dxs = 6371200.0 * std::cos(k[8] / 1000.0 * kRad) * span / (k[1] - 1) * kRad;
    r.dys = k[12];
  }
  r.map = b + earth;
  return r;
}

// Latitude and longitude (east) of every grid point (columns fastest) by PROJ.
std::vector<std::pair<double, double>> proj_points(const zvtest::ProgDir& pd, const Gds& k) {
  const Ref r = reference(k);
  const auto first = cs2cs(pd, r.geo + " +to " + r.map, {{k[4] / 1000.0, k[3] / 1000.0}});
  if (first.size() != 1) return {};
  std::vector<std::pair<double, double>> plane;
  for (int j = 0; j < k[2]; ++j)
    for (int i = 0; i < k[1]; ++i) plane.emplace_back(first[0].first + i * r.dxs, first[0].second + j * r.dys);
  auto ll = cs2cs(pd, r.map + " +to " + r.geo, plane);
  for (auto& p : ll) std::swap(p.first, p.second);  // lat, lon
  return ll;
}

// A twin of a grid stored from another corner: rows from the north
// (flip_rows) and/or columns from the east (flip_cols); its first point is
// the original's corner there, by PROJ, in thousandths of a degree.
Gds twin(const zvtest::ProgDir& pd, const Gds& k, bool flip_rows, bool flip_cols) {
  const auto pts = proj_points(pd, k);
  Gds t = k;
  if (pts.empty()) return t;
  const int i = flip_cols ? k[1] - 1 : 0, j = flip_rows ? k[2] - 1 : 0;
  const auto& p = pts[static_cast<std::size_t>(j * k[1] + i)];
  t[3] = static_cast<int>(std::lround(p.first * 1000));
  t[4] = static_cast<int>(std::lround(std::remainder(p.second, 360.0) * 1000));
  t[10] = (flip_cols ? 128 : 0) + (k[10] & 64 ? (flip_rows ? 0 : 64) : (flip_rows ? 64 : 0));
  return t;
}

class PolarGrids : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  static void reset() {
    GDSBLK = GdsBlock{};
    CSTMAP = CstMapBlock{};
    GRIDNAV = GridNavBlock{};
    GRDSUB = GrdSubBlock{};
    IPOLORG = 0;
    CTCALC = false;
    LINTGRB = LIPOLAT = LNAVDBG = false;
    WAFSFLG = 0;
  }
};

// The published pole positions: grids 27 and 28 centred on their poles at
// (33, 33), grid 5's at (27, 49); the pole the readers store is the one
// the navigation answers from.
TEST_F(PolarGrids, PublishedPolesAreWhereTheTablesPutThem) {
  struct P {
    const char* what;
    Gds k;
    float xp, yp;
  } cases[] = {{"grid 5", grid5(), 27, 49}, {"grid 27", grid27(), 33, 33}, {"grid 28", grid28(), 33, 33}};
  for (const P& c : cases) {
    SCOPED_TRACE(c.what);
    float x = 0, y = 0;
    ASSERT_TRUE(polar_grid_pole(c.k, x, y));
    EXPECT_NEAR(x, c.xp, 0.01);
    EXPECT_NEAR(y, c.yp, 0.01);
    float qx = 0, qy = 0, lon = 0, lat = 0;
    int nret = -1;
    GDSWIZ05QDX(c.k, -1, 1, qx, qy, nret, &lon, &lat);
    EXPECT_EQ(qx, x);
    EXPECT_EQ(qy, y);
    // the navigation's earth-to-grid of the pole, in grid coordinates
    CSTMAP.LCSTMAP = true;
    float gx = 0, gy = 0, glon = 0, glat = (c.k[9] & 128) ? -90.0f : 90.0f, cr = 0, sr = 0;
    Gds k = c.k;
    GDSWIZ05(k, -1, 1, NAV_FILL, &gx, &gy, &glon, &glat, nret, 0, &cr, &sr);
    EXPECT_NEAR(gx, c.xp, 0.01);
    EXPECT_NEAR(gy, c.yp, 0.01);
    CSTMAP.LCSTMAP = false;
  }
}

// Every point of every grid of the table against PROJ: grid to earth by the
// navigation and (polar grids) by the map entries about the readers' pole,
// and earth to grid back.  The largest placement error of each is printed.
TEST_F(PolarGrids, EveryPointOfEveryGridLandsWherePROJPutsIt) {
  if (!have_cs2cs()) ZV_SKIP_MISSING() << "cs2cs (proj-bin) not installed";
  zvtest::ProgDir pd;
  struct G {
    std::string what;
    Gds k;
    // Largest placement error allowed: the spherical polar navigation
    // works in its single-precision degree factor (57.295776), which moves
    // points by up to 0.03 % of a grid length; the others by metres.
    double tol_km;
  };
  std::vector<G> grids = {
      {"grid 5 (north), rows from the south", grid5(), 0.05},
      {"grid 27 (north), rows from the south", grid27(), 0.15},
      {"grid 28 (south), rows from the south", grid28(), 0.15},
      {"grid 5 (north), rows from the north", twin(pd, grid5(), true, false), 0.08},
      {"grid 28 (south), rows from the north", twin(pd, grid28(), true, false), 0.15},
      {"grid 28 (south), columns from the east", twin(pd, grid28(), false, true), 0.15},
      // a 41 x 41 grid of 200 km about the South Pole, as a GEMPAK file's
      // navigation block becomes it and as a processed file stores it
      {"41 x 41 about the South Pole, from a GEMPAK file",
       gds({5, 41, 41, -39108, 225000, 136, 180000, 200000, 200000, 128, 64}), 0.15},
      {"41 x 41 about the South Pole, as a processed file",
       gds({5, 41, 41, -39109, 225000, 8, 180000, 200000, 200000, 128, 64}), 0.15},
      {"WGS 84 south polar, 60 x 50, 100 km, rows from the south",
       gds({5, 60, 50, -40000, 200000, 8 + 64, 30000, 100000, 100000, 128, 64}), 0.005},
      {"WGS 84 south polar, rows from the north",
       twin(pd, gds({5, 60, 50, -40000, 200000, 8 + 64, 30000, 100000, 100000, 128, 64}), true, false), 0.005},
      // the Lambert navigation works in single-precision degree factors
      {"grid 212 (Lambert, 25 N)", gds({3, 185, 129, 12190, -133459, 8, 265000, 40635, 40635, 0, 64, 25000, 25000}),
       0.02},
      {"Mercator, true at 20 N", gds({1, 121, 60, -10000, 230000, 0, 0, 350000, 20000, 0, 64, 20000, 20000}), 0.005},
  };
  std::printf("grid | scanning | path | largest placement error (km)\n");
  for (const G& g : grids) {
    SCOPED_TRACE(g.what);
    const Gds& k = g.k;
    const int im = k[1], jm = k[2], n = im * jm;
    const auto ref = proj_points(pd, k);
    ASSERT_EQ(static_cast<int>(ref.size()), n);
    const bool polar = k[0] == 5, ellip = polar && (k[5] & 64);
    // navigation, grid to earth: grid coordinates (the custom-map switch
    // makes the spherical polar navigation take them so)
    CSTMAP.LCSTMAP = true;
    GDSBLK.IGDSUS = k;
    std::vector<float> x(static_cast<std::size_t>(n)), y(x.size()), lon(x.size()), lat(x.size()), c(x.size()),
        s(x.size());
    for (int p = 0; p < n; ++p) {
      x[static_cast<std::size_t>(p)] = static_cast<float>(p % im + 1);
      y[static_cast<std::size_t>(p)] = static_cast<float>(p / im + 1);
    }
    Gds kk = k;
    int nret = 0;
    GDSWIZ(kk, 1, n, NAV_FILL, x.data(), y.data(), lon.data(), lat.data(), nret, 0, c.data(), s.data());
    double worst_nav = 0, worst_back = 0, worst_map = 0;
    for (int p = 0; p < n; ++p) {
      const auto& r = ref[static_cast<std::size_t>(p)];
      const double lo = k[0] == 3 ? -lon[static_cast<std::size_t>(p)] : lon[static_cast<std::size_t>(p)];
      worst_nav = std::max(worst_nav, km_apart(lat[static_cast<std::size_t>(p)], lo, r.first, r.second));
    }
    // navigation, earth to grid, from PROJ's positions
    std::vector<float> bx(x.size()), by(x.size()), blon(x.size()), blat(x.size());
    for (int p = 0; p < n; ++p) {
      blat[static_cast<std::size_t>(p)] = static_cast<float>(ref[static_cast<std::size_t>(p)].first);
      blon[static_cast<std::size_t>(p)] = static_cast<float>(std::remainder(ref[static_cast<std::size_t>(p)].second, 360.0));
    }
    kk = k;
    GDSWIZ(kk, -1, n, NAV_FILL, bx.data(), by.data(), blon.data(), blat.data(), nret, 0, c.data(), s.data());
    const double cell_km = std::max(std::fabs(reference(k).dxs), std::fabs(reference(k).dys)) / 1000.0;
    for (int p = 0; p < n; ++p) {
      const double dx = bx[static_cast<std::size_t>(p)] - (p % im + 1), dy = by[static_cast<std::size_t>(p)] - (p / im + 1);
      worst_back = std::max(worst_back, std::hypot(dx, dy) * cell_km);
    }
    CSTMAP.LCSTMAP = false;
    // the map entries about the pole the readers store (spherical grids)
    if (polar && !ellip) {
      GDSBLK.IGDS = k;
      float xp = 0, yp = 0;
      ASSERT_TRUE(polar_grid_pole(k, xp, yp));
      for (int p = 0; p < n; ++p) {
        float la = 0, lw = 0;
        W3FB05(static_cast<float>(p % im + 1) - xp, static_cast<float>(p / im + 1) - yp, 0, 0, 0, 0, 0, "NPST", la,
               lw);
        const auto& r = ref[static_cast<std::size_t>(p)];
        worst_map = std::max(worst_map, km_apart(la, -lw, r.first, r.second));
      }
      IPOLORG = 0;
    }
    const char* scan = (k[10] & 128) ? ((k[10] & 64) ? "columns from the east, rows from the south"
                                                     : "columns from the east, rows from the north")
                                     : ((k[10] & 64) ? "rows from the south" : "rows from the north");
    std::printf("%s | %s | navigation grid to earth | %.4f\n", g.what.c_str(), scan, worst_nav);
    std::printf("%s | %s | navigation earth to grid | %.4f\n", g.what.c_str(), scan, worst_back);
    if (polar && !ellip) std::printf("%s | %s | readers' pole + map entries | %.4f\n", g.what.c_str(), scan, worst_map);
    EXPECT_LT(worst_nav, g.tol_km);
    EXPECT_LT(worst_back, g.tol_km);
    EXPECT_LT(worst_map, g.tol_km);
  }
}

// Winds turn with the map: the turn from true north to the map's up that a
// reported wind is drawn by (XDDROTUV) and grid-relative winds are turned
// to earth-relative ones by (the sounding's and trajectory's columns) is, at
// points spread over each grid, the bearing PROJ gives the grid's row
// direction there (from a point to one 100 m further along the rows, both
// placed by PROJ's inverse).  The navigation is set as a processed file's
// reader sets it: the orientation west-positive, the true latitude 60 on
// the grid's pole's side.  Both hemispheres, the southern rows the ones
// whose orientation runs down the grid from the pole.
TEST_F(PolarGrids, WindsTurnByTheBearingPROJGivesTheGridsRows) {
  if (!have_cs2cs()) ZV_SKIP_MISSING() << "cs2cs (proj-bin) not installed";
  zvtest::ProgDir pd;
  const struct {
    const char* what;
    Gds k;
  } grids[] = {
      {"grid 28 (south)", grid28()},
      {"41 x 41 about the South Pole, orientation 180 E",
       gds({5, 41, 41, -39109, 225000, 8, 180000, 200000, 200000, 128, 64})},
      {"grid 27 (north)", grid27()},
      {"grid 5 (north)", grid5()},
  };
  std::printf("grid | points | largest difference of the wind turn from PROJ's bearing (degrees)\n");
  for (const auto& g : grids) {
    SCOPED_TRACE(g.what);
    const Gds& k = g.k;
    const bool south = (k[9] & 128) != 0;
    const Ref r = reference(k);
    const auto first = cs2cs(pd, r.geo + " +to " + r.map, {{k[4] / 1000.0, k[3] / 1000.0}});
    ASSERT_EQ(first.size(), 1u);
    std::vector<std::pair<double, double>> plane;
    for (int j = 0; j < k[2]; j += 8)
      for (int i = 0; i < k[1]; i += 8) {
        const double x = first[0].first + i * r.dxs, y = first[0].second + j * r.dys;
        plane.emplace_back(x, y);
        plane.emplace_back(x, y + (r.dys > 0 ? 100.0 : -100.0));
      }
    const auto ll = cs2cs(pd, r.map + " +to " + r.geo, plane);
    ASSERT_EQ(ll.size(), plane.size());
    GRIDNAV = GridNavBlock{};
    GRIDNAV.IPJTYP = "NPST";
    GRIDNAV.DLONVT = GRIDNAV.GLONVT = static_cast<float>(-std::remainder(k[6] / 1000.0, 360.0));
    GRIDNAV.DTRULAT = GRIDNAV.TRULAT = south ? -60.0f : 60.0f;
    double worst = 0;
    for (std::size_t p = 0; p + 1 < ll.size(); p += 2) {
      const double lo1 = ll[p].first * kRad, la1 = ll[p].second * kRad;
      const double lo2 = ll[p + 1].first * kRad, la2 = ll[p + 1].second * kRad;
      const double bearing =
          std::atan2(std::sin(lo2 - lo1) * std::cos(la2),
                     std::cos(la1) * std::sin(la2) - std::sin(la1) * std::cos(la2) * std::cos(lo2 - lo1)) /
          kRad;
      const float lonw = static_cast<float>(-ll[p].first);
      worst = std::max(worst, std::fabs(std::remainder(map_north_offset(lonw) - bearing, 360.0)));
      // a wind from the north is drawn from the map's direction less the turn
      float dir = 360, spd = 10, rot = 0, uu = 0, vv = 0;
      XDDROTUV(0, lonw, dir, spd, rot, uu, vv);
      worst = std::max(worst, std::fabs(std::remainder(rot + bearing, 360.0)));
    }
    std::printf("%s | %zu | %.2g\n", g.what, ll.size() / 2, worst);
    EXPECT_LT(worst, 1e-3);
  }
}

}  // namespace
