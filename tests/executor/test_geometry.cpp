// Geometry grids computed from grid descriptions of GEMPAK navigation
// blocks, and those descriptions navigated: far corners, Coriolis
// parameter, grid distance, north-direction offset, thinning.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "common/cfgset.h"
#include "common/datafile.h"
#include "common/hooks_data.h"
#include "common/gdsblk.h"
#include "common/gridhdr.h"
#include "common/gridnav.h"
#include "common/navflags.h"
#include "data/mpfltn.h"
#include "gempak/gdsnav.h"
#include "support/geometry_ref.h"
#include "plot/projections/gdswiz.h"
#include "plot/projections/geomgrid.h"

using namespace zv;
using zvtest::navb;

namespace {

constexpr double kRad = 3.14159265358979323846 / 180.0;


class Geometry : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  static void reset() {
    GDSBLK = GdsBlock{};
    GRIDNAV = GridNavBlock{};
    GRIDHDR = GridHdrBlock{};
    GRDSUB = GrdSubBlock{};
    FILVER = FilVerBlock{};
    CTCALC = false;
    WAFSFLG = 0;
  }
  // Navigation of a GEMPAK grid as its open leaves it: the whole grid, unthinned.
  static void open_grid(const Gds& k, const char* proj, float mesh_km, float trulat) {
    GDSBLK.IGDS = k;
    GRIDNAV.IPJTYP = proj;
    GRIDNAV.GMESHL = mesh_km;
    GRIDNAV.TRULAT = trulat;
    GRIDNAV.IDX1 = GRIDNAV.IDY1 = 1;
    GRIDNAV.IDX2 = k[1];
    GRIDNAV.IDY2 = k[2];
    GRDSUB = {1, k[1], 1, k[2], 1};
    FILVER.LGEMFIL = true;
  }
  static std::vector<float> grid(const char* name, int nx, int ny, int& st) {
    std::vector<float> g(static_cast<std::size_t>(nx) * ny, -7.0f);
    MKLTLNGMPK(name, g.data(), nx, ny, GDSBLK.IGDS[1] * GDSBLK.IGDS[2], st);
    return g;
  }
};

// ced.grd's block: 614 x 428, steps of 0.10571 degree in latitude and
// 0.13710 in longitude (0.105 and 0.137 in thousandths).  The navigation
// puts the far corner where the file's corner is, and the grid distance
// along a row is the longitude step at the point's latitude.
TEST_F(Geometry, CedGrdFarCorner) {
  Gds k{};
  int st = 1;
  GDS_LTLN(navb("CED", {614, 428, 12.19f, 226.541f, 57.328f, 310.58f}), k, st);
  ASSERT_EQ(st, 0);
  open_grid(k, "LTLN", 0.10571f * 111.111f, 0);
  int s2 = 1;
  const auto lat = grid("ALAT    ", 614, 428, s2);
  const auto lon = grid("ALON    ", 614, 428, s2);
  const auto dmap = grid("DMAP    ", 614, 428, s2);
  EXPECT_EQ(s2, 0);
  EXPECT_NEAR(lat.front(), 12.19, 1e-4);
  EXPECT_NEAR(lon.front(), 226.541 - 360, 1e-3);  // east positive
  EXPECT_NEAR(lat.back(), 57.328, 1e-3);
  EXPECT_NEAR(std::remainder(lon.back() - 310.58, 360.0), 0, 1e-3);
  const double dlon = (310.58 - 226.541) / 613;
  for (std::size_t p : {std::size_t{0}, std::size_t{614 * 200 + 300}, lat.size() - 1})
    EXPECT_NEAR(dmap[p], dlon * 111111.11 * std::cos(lat[p] * kRad), 0.5) << p;
}

TEST_F(Geometry, LambertFarCornerAndNorthOffset) {
  Gds k{};
  int st = 1;
  GDS_LAMB(navb("LCC", {185, 129, 12.19f, -133.459f, 57.29f, -49.385f, 25, -95, 25}), k, st);
  ASSERT_EQ(st, 0);
  float x = 185, y = 129, lon = 0, lat = 0, c = 0, s = 0;
  int nret = 0;
  GDSWIZ(k, 1, 1, NAV_FILL, &x, &y, &lon, &lat, nret, 0, &c, &s);
  EXPECT_NEAR(lat, 57.29, 0.01);
  EXPECT_NEAR(std::remainder(lon - 49.385, 360.0), 0, 0.01);  // the Lambert navigation: west positive

  open_grid(k, "NLCC", k[7] / 1000.0f, 25);
  const auto la = grid("ALAT    ", 185, 129, st);
  const auto lo = grid("ALON    ", 185, 129, st);  // east positive, as on every projection
  const auto ed = grid("EDIR    ", 185, 129, st);
  const auto dm = grid("DMAP    ", 185, 129, st);
  EXPECT_EQ(st, 0);
  // The offset is the cone constant times the longitude from 95 W, and it
  // is the bearing of the grid's +y axis measured from neighbouring rows.
  for (int j = 1; j < 128; j += 21)
    for (int i = 0; i < 185; i += 23) {
      const int a = (j - 1) * 185 + i, b = (j + 1) * 185 + i, p = j * 185 + i;
      EXPECT_NEAR(ed[p], std::sin(25 * kRad) * std::remainder(lo[p] + 95.0, 360.0), 1e-3);
      const double brg = zvtest::mid_bearing(la[a], lo[a], la[b], lo[b]);
      EXPECT_NEAR(ed[p], brg, 0.02) << i << "," << j;
      // Grid distance along the row: Dx over the map factor (Snyder 15-4),
      // to a part in 10^5 (neighbours' distance measured on a sphere of
      // 111111.11 m a degree falls 0.06 to 0.16 % short).
      const double ph = la[p] * kRad, p0 = 25 * kRad;
      const double m = std::cos(p0) / std::cos(ph) *
                       std::pow(std::tan(M_PI / 4 + p0 / 2) / std::tan(M_PI / 4 + ph / 2), std::sin(p0));
      EXPECT_NEAR(dm[p], k[7] / m, 1e-5 * k[7] / m) << i << "," << j;
    }
}

TEST_F(Geometry, CoriolisNearTheEquatorAndStereographicDistance) {
  // A 1-degree band from 10 S to 10 N.
  Gds k{};
  int st = 1;
  GDS_LTLN(navb("CED", {21, 21, -10, 0, 10, 20}), k, st);
  open_grid(k, "LTLN", 111.111f, 0);
  const auto f = grid("FFFF    ", 21, 21, st);
  const auto lat = grid("ALAT    ", 21, 21, st);
  EXPECT_NEAR(lat[10 * 21], 0.0, 1e-5);
  // 2 Omega sin(latitude), Omega one turn a sidereal day (7.2921159E-5
  // 1/s); within 10 degrees of the equator blended half way toward the
  // 10-degree value of its hemisphere.  (A day of 86400 s, 7.2722E-5,
  // is 0.27 % short: 7E-8 at 10 degrees.)
  const double omega = 7.2921159e-5, f10 = 2 * omega * std::sin(10 * kRad);
  EXPECT_NEAR(f[20 * 21], f10, 2e-9);
  EXPECT_NEAR(f[10 * 21], f10 / 2, 2e-9);
  EXPECT_NEAR(f[5 * 21], (2 * omega * std::sin(-5 * kRad) - f10) / 2, 2e-9);
  EXPECT_NEAR(f[0], -f10, 2e-9);
  const auto d = grid("DMAP    ", 21, 21, st);
  EXPECT_NEAR(d[15 * 21], 111111 * std::cos(5 * kRad), 1.0);

  // Polar stereographic grid 207: true at 60 N, the distance there is the mesh.
  GDS_PSTR(navb("STR", {49, 35, 42.085f, 184.359f, 63.975536f, -93.689117f, 90, 210, 0}), k, st);
  open_grid(k, "NPST", 95.25f, 60);
  const auto la = grid("ALAT    ", 49, 35, st);
  const auto dm = grid("DMAP    ", 49, 35, st);
  const auto ed = grid("EDIR    ", 49, 35, st);
  const auto lo = grid("ALON    ", 49, 35, st);
  for (std::size_t p = 0; p < la.size(); p += 37) {
    EXPECT_NEAR(dm[p], 95250 * (1 + std::sin(la[p] * kRad)) / (1 + std::sin(60 * kRad)), 0.1);
    EXPECT_NEAR(ed[p], std::remainder(lo[p] - 210.0, 360.0), 1e-3);
  }
  // A point at 60 N on the grid: the distance equals the mesh.
  std::size_t best = 0;
  for (std::size_t p = 0; p < la.size(); ++p)
    if (std::fabs(la[p] - 60) < std::fabs(la[best] - 60)) best = p;
  EXPECT_NEAR(dm[best], 95250 * (1 + std::sin(la[best] * kRad)) / (1 + std::sin(60 * kRad)), 0.1);
  EXPECT_NEAR(dm[best], 95250, 95250 * 0.01);
}

TEST_F(Geometry, ThinnedSubAreaAndMasks) {
  Gds k{};
  int st = 1;
  GDS_LTLN(navb("CED", {9, 7, 30, 250, 36, 258}), k, st);
  open_grid(k, "LTLN", 111.111f, 0);
  GRDSUB = {3, 9, 1, 5, 2};  // columns 3, 5, 7, 9 of rows 1, 3, 5
  auto gx = grid("GRDX    ", 4, 3, st);
  auto gy = grid("GRDY    ", 4, 3, st);
  EXPECT_EQ(gx, (std::vector<float>{3, 5, 7, 9, 3, 5, 7, 9, 3, 5, 7, 9}));
  EXPECT_EQ(gy, (std::vector<float>{1, 1, 1, 1, 3, 3, 3, 3, 5, 5, 5, 5}));
  EXPECT_EQ(grid("MSG0    ", 4, 3, st), std::vector<float>(12, 1.0f));
  EXPECT_EQ(grid("MSG1    ", 4, 3, st), std::vector<float>(12, 0.0f));
  st = 0;
  EXPECT_EQ(grid("TEMP    ", 4, 3, st), std::vector<float>(12, -7.0f));
  EXPECT_EQ(st, 1);
  // A projection without a grid distance leaves the grid alone.
  GRIDNAV.IPJTYP = "GAUS";
  EXPECT_EQ(grid("DMAP    ", 4, 3, st), std::vector<float>(12, -7.0f));
  EXPECT_EQ(st, 2);
}

// A Lambert grid thinned by 4 for display: the distance between the points
// kept is four grid lengths over the map factor (Snyder 15-4).
TEST_F(Geometry, ThinnedLambertDistanceSpansTheThinning) {
  Gds k{};
  int st = 1;
  GDS_LAMB(navb("LCC", {185, 129, 12.19f, -133.459f, 57.29f, -49.385f, 25, -95, 25}), k, st);
  ASSERT_EQ(st, 0);
  open_grid(k, "NLCC", k[7] / 1000.0f, 25);
  GRDSUB = {1, 185, 1, 129, 4};
  GRIDNAV.GMESHL = 4 * (k[7] / 1000.0f);  // the thinned mesh, as the map's thinning sets it
  const auto la = grid("ALAT    ", 47, 33, st);
  const auto dm = grid("DMAP    ", 47, 33, st);
  EXPECT_EQ(st, 0);
  for (int j = 1; j < 32; j += 5)
    for (int i = 1; i < 46; i += 6) {
      const std::size_t p = static_cast<std::size_t>(j) * 47 + i;
      const double ph = la[p] * kRad, p0 = 25 * kRad;
      const double m = std::cos(p0) / std::cos(ph) *
                       std::pow(std::tan(M_PI / 4 + p0 / 2) / std::tan(M_PI / 4 + ph / 2), std::sin(p0));
      EXPECT_NEAR(dm[p], 4 * k[7] / m, 1e-5 * 4 * k[7] / m) << i << "," << j;
    }
}

// The longitude a user reads on a GEMPAK grid: one polarity on every
// projection, turned by the settings' longitude polarity as the stored
// grids of a processed data file are: east positive with LWPOS clear,
// negated with it set.  Each grid's first point lies at 133.459 W.
TEST_F(Geometry, LongitudeHasOnePolarityOnEveryProjection) {
  const bool lwpos = LWPOS;
  const auto hook = g_data_hooks.geometry_grid;
  g_data_hooks.geometry_grid = [](std::string_view name, float* grid, int nx, int ny, int npts) {
    int st = 0;
    MKLTLNGMPK(name, grid, nx, ny, npts, st);
    return st;
  };
  struct Case {
    const char* label;
    const char* proj;
    int nx, ny;
  };
  const Case cases[] = {{"CED", "LTLN", 61, 41}, {"LCC", "NLCC", 61, 41}, {"MER", "MERC", 61, 41},
                        {"STR", "NPST", 61, 41}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    reset();
    Gds k{};
    int st = 1;
    const std::string_view kind = c.label;
    if (kind == "CED") GDS_LTLN(navb("CED", {61, 41, 12.19f, -133.459f, 52.19f, -73.459f}), k, st);
    if (kind == "LCC") GDS_LAMB(navb("LCC", {61, 41, 12.19f, -133.459f, 50.0f, -60.0f, 25, -95, 25}), k, st);
    if (kind == "MER") GDS_MERC(navb("MER", {61, 41, 12.19f, -133.459f, 52.19f, -73.459f}), k, st);
    if (kind == "STR") GDS_PSTR(navb("STR", {61, 41, 12.19f, -133.459f, 50.0f, -60.0f, 90, -105, 0}), k, st);
    ASSERT_EQ(st, 0);
    open_grid(k, c.proj, 50.0f, kind == "STR" ? 60.0f : 25.0f);
    FILVER.LGEMLL = kind == "CED";
    GRIDHDR.NX = static_cast<std::int16_t>(c.nx);
    GRIDHDR.NY = static_cast<std::int16_t>(c.ny);
    for (const bool west : {false, true}) {
      LWPOS = west;
      std::vector<float> g(static_cast<std::size_t>(c.nx * c.ny), -7.0f);
      int s2 = 1;
      MPFLTN(g.data(), "ALON    ", s2);
      ASSERT_EQ(s2, 0);
      EXPECT_NEAR(g.front(), west ? 133.459 : -133.459, 0.01) << (west ? "LWPOS set" : "LWPOS clear");
    }
  }
  LWPOS = lwpos;
  g_data_hooks.geometry_grid = hook;
}

}  // namespace
