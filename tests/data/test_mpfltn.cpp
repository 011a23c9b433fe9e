// Map-geometry grids of processed data files: the sample run's stored
// geometry against the Lambert formulas (Snyder), the adjustments by name,
// the row spacing of the navigation, the GEMPAK hand-off.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/cfgset.h"
#include "common/gdsblk.h"
#include "common/hooks_data.h"
#include "data/getit.h"
#include "data/grdopn.h"
#include "data/mpfltn.h"
#include "fixture.h"
#include "support/geometry_ref.h"
#include "tools/qdxsample.h"

using namespace zv;
using zvtest::QdxFixture;

namespace {

constexpr double kRad = 3.14159265358979323846 / 180.0;

int open_name(const std::string& name) {
  CFILESTRING = "OPEN " + name;
  int nx = 0, ny = 0, st = 0;
  GRDOPN(true, nx, ny, nullptr, st);
  return st;
}

std::vector<float> geometry(const char* name, int& st, float init = -7.0f) {
  std::vector<float> g(static_cast<std::size_t>(GRIDHDR.NX) * GRIDHDR.NY, init);
  MPFLTN(g.data(), name, st);
  return g;
}

struct Switches {
  Switches() { reset(); }
  ~Switches() {
    reset();
    g_data_hooks.reset();
  }
  static void reset() {
    LWPOS = false;
    WAFSFLG = 0;
    GDSBLK = GdsBlock{};
    FILVER = FilVerBlock{};
    GRDSUB = GrdSubBlock{};
    CSTMAP = CstMapBlock{};
  }
};

// A global latitude-longitude file of nx by ny points, step thousandths of
// a degree apart, of which the first sx columns and sy rows are stored.
struct GlobalFile {
  Switches sw;
  QdxFixture fx;
  GlobalFile(int nx, int ny, int step, int sx, int sy) {
    fx.nx = sx;
    fx.ny = sy;
    fx.layout.ixe = sx;
    fx.layout.jye = sy;
    fx.layout.gds = qdxw::gds_latlon(nx, ny, -90000, 0, step, 3);
    fx.add("ALAT", " SFC", 0);
    fx.add("ALON", " SFC", 0);
    fx.add("DMAP", " SFC", 0);
    EXPECT_EQ(fx.write(), "");
    EXPECT_EQ(open_name("MODEL\\23010100.GFS"), 0) << fx.log();
  }
  const std::vector<float>& stored(const char* name) const {
    return fx.fields[static_cast<std::size_t>(fx.index_of(name, " SFC", 0) - 1)].values;
  }
};

}  // namespace

TEST(Geometry, SampleRunGeometryIsTheLambertGrid) {
  Switches sw;
  QdxFixture fx;
  qdxw::FileLayout layout;
  std::vector<qdxw::Field> fields;
  qdxsample::make(fx.dir.path(), layout, fields);
  ASSERT_EQ(qdxw::write(layout, fields), "");
  DATDIR = "MODEL\\";
  ASSERT_EQ(open_name("26121200.SYN"), 0);
  GRIDHDR.FHR = 12;  // the geometry is stored at hour 0 only
  int st = 1;
  const auto lat = geometry("ALAT    ", st);
  ASSERT_EQ(st, 0);
  const auto lon = geometry("ALON    ", st);
  const auto dmap = geometry("DMAP    ", st);
  ASSERT_EQ(st, 0);
  const auto fff = geometry("FFFF    ", st);
  ASSERT_EQ(st, 0);
  const auto edir = geometry("EDIR    ", st);
  ASSERT_EQ(st, 0);
  // Snyder (15-4), tangent cone at 25 N: m = cos p0 / cos p * (tan(45 + p0/2) / tan(45 + p/2))^n.
  const double p0 = 25 * kRad, n = std::sin(p0), dx = 81270.5;
  const int nx = 93, ny = 65;
  for (int k = 0; k < nx * ny; ++k) {
    const double p = lat[k] * kRad;
    const double m = std::cos(p0) / std::cos(p) * std::pow(std::tan(M_PI / 4 + p0 / 2) / std::tan(M_PI / 4 + p / 2), n);
    EXPECT_NEAR(dmap[k], dx / m, 1e-4 * dx / m) << k;
    EXPECT_NEAR(fff[k], 2 * 7.292e-5 * std::sin(p), 1e-9) << k;
  }
  // "EDIR" turns grid-relative directions true: the bearing of the grid's
  // +y axis from true north, measured from the neighbouring rows.
  for (int j = 1; j < ny - 1; j += 9)
    for (int i = 0; i < nx; i += 11) {
      const int a = (j - 1) * nx + i, b = (j + 1) * nx + i, c = j * nx + i;
      const double brg = zvtest::mid_bearing(lat[a], lon[a], lat[b], lon[b]);
      EXPECT_NEAR(edir[c], brg, 0.02) << i << "," << j;
    }
  // A Lambert grid has no constant row spacing.
  EXPECT_EQ(GRIDNAV.GRIDDY, 0.0f);
  EXPECT_FLOAT_EQ(GRIDNAV.GMESHKM, GRIDNAV.GMESHL);
  EXPECT_EQ(GRIDNAV.GDYMAP, 0.0f);
}

TEST(Geometry, LongitudesOfAGlobalGridAndWafsRules) {
  // A 1-degree global grid (360 x 181, version 3) stored over 90 x 60 points.
  GlobalFile f(360, 181, 1000, 90, 60);
  const auto& stored = f.stored("ALON");
  ASSERT_EQ(GRIDHDR.NX * GRIDHDR.NY, 90 * 60);
  int st = 1;
  auto lon = geometry("ALON    ", st);
  ASSERT_EQ(st, 0);
  // Every point, those past the 5000th included, gains the 1-degree offset.
  for (std::size_t k = 0; k < lon.size(); k += 997) EXPECT_FLOAT_EQ(lon[k], stored[k] + 1.0f) << k;
  EXPECT_FLOAT_EQ(lon.back(), stored.back() + 1.0f);
  // Row spacing of a 1-degree grid.
  EXPECT_NEAR(GRIDNAV.GRIDDY, 111111.0f, 1.0f);
  EXPECT_NEAR(GRIDNAV.GMESHKM, 111.111f, 1e-3f);
  EXPECT_NEAR(GRIDNAV.GDYMAP, 111111.0f, 1.0f);
  // WAFS files: negated with the longitudes east positive, left with them west positive.
  WAFSFLG = 1;
  lon = geometry("ALON    ", st);
  EXPECT_FLOAT_EQ(lon.back(), -stored.back());
  LWPOS = true;
  lon = geometry("ALON    ", st);
  EXPECT_FLOAT_EQ(lon.back(), stored.back());
  // Not WAFS, west positive: negated, then the offset.
  WAFSFLG = 0;
  lon = geometry("ALON    ", st);
  EXPECT_FLOAT_EQ(lon.back(), -stored.back() + 1.0f);
}

TEST(Geometry, GridDistanceDoublesWithThinning) {
  GlobalFile f(40, 30, 1000, 40, 30);
  const auto& stored = f.stored("DMAP");
  GRDSUB = {1, 39, 1, 29, 2};
  int wx = 0, wy = 0;
  getit_window(wx, wy);
  GRIDHDR.NX = static_cast<std::int16_t>(wx);
  GRIDHDR.NY = static_cast<std::int16_t>(wy);
  GRIDNAV.GMESHL = GRIDNAV.DMESHL * 2;
  set_row_spacing();
  EXPECT_NEAR(GRIDNAV.GRIDDY, 222222.0f, 2.0f);
  int st = 1;
  const auto d = geometry("DMAP    ", st);
  ASSERT_EQ(st, 0);
  for (int j = 0; j < wy; ++j)
    for (int i = 0; i < wx; ++i)
      EXPECT_FLOAT_EQ(d[static_cast<std::size_t>(j * wx + i)], 2 * stored[static_cast<std::size_t>(2 * j * 40 + 2 * i)]);
  EXPECT_NEAR(GRIDNAV.GDYMAP, 222222.0f, 2.0f);
}

TEST(Geometry, MasksCosineAndNamesThatAreNotGeometry) {
  GlobalFile f(12, 10, 1000, 12, 10);
  const auto& alat = f.stored("ALAT");
  int st = 1;
  auto g = geometry("MSG0    ", st);
  EXPECT_NE(st, 0);
  for (float v : g) EXPECT_EQ(v, 1.0f);
  g = geometry("MSG1    ", st, 0.1f);  // whatever the grid held
  EXPECT_NE(st, 0);
  for (float v : g) EXPECT_EQ(v, 0.0f);
  g = geometry("CSLT    ", st);
  EXPECT_EQ(st, 0);
  for (std::size_t k = 0; k < g.size(); ++k) EXPECT_NEAR(g[k], std::cos(alat[k] * kRad), 1e-6) << k;
  for (const char* n : {"ALATX   ", "ALAT   X", "TEMP    ", "AL      "}) {
    st = 1;
    g = geometry(n, st);
    EXPECT_EQ(st, 0) << n;
    for (float v : g) EXPECT_EQ(v, -7.0f) << n;
  }
}

TEST(Geometry, ColumnAndRowNumbersOfACustomMap) {
  Switches sw;
  QdxFixture fx;
  CSTMAP.LCSTMAP = true;
  GRIDHDR.NX = 4;
  GRIDHDR.NY = 3;
  int st = 1;
  EXPECT_EQ(geometry("GRDX    ", st), (std::vector<float>{1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4}));
  EXPECT_EQ(st, 0);
  EXPECT_EQ(geometry("GRDY    ", st), (std::vector<float>{1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3}));
}

TEST(Geometry, GempakFilesComputeFromTheDescription) {
  Switches sw;
  QdxFixture fx;
  FILVER.LGEMFIL = true;
  GDSBLK.IGDS[1] = 185;
  GDSBLK.IGDS[2] = 129;
  GRDSUB = {1, 185, 5, 129, 2};
  GRIDHDR.NX = 93;
  GRIDHDR.NY = 63;
  struct Call {
    std::string name;
    int nx = 0, ny = 0, npts = 0;
  } call;
  g_data_hooks.geometry_grid = [&](std::string_view name, float*, int nx, int ny, int npts) {
    call = {std::string(name), nx, ny, npts};
    return 0;
  };
  int st = 1;
  geometry("FFFF    ", st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(call.name, "FFFF    ");
  EXPECT_EQ(call.nx, 93);
  EXPECT_EQ(call.ny, 63);
  EXPECT_EQ(call.npts, 185 * 129);
}
