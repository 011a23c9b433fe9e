// Interpolation between grids: analytic fields on published grids, bitmap
// and option rules, pole rows, vector rotation against great-circle
// azimuths from GeographicLib.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "common/cstmap.h"
#include "common/gdsblk.h"
#include "common/gridhdr.h"
#include "common/navflags.h"
#include "common/runlog.h"
#include "plot/regrid/ipolates.h"
#include "support/progdir.h"

using namespace zv;

namespace {

constexpr double kD2R = M_PI / 180.0;

class Regrid : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  static void reset() {
    CSTMAP = CstMapBlock{};
    GRIDHDR = GridHdrBlock{};
    GRDSUB = GrdSubBlock{};
    IPOLORG = 0;
    CTCALC = false;
    LINTGRB = LIPOLAT = LNAVDBG = false;
    WAFSFLG = 0;
    g_trace = false;
  }
};

Gds gds(std::initializer_list<int> first) {
  Gds k{};
  int i = 0;
  for (int v : first) k[i++] = v;
  return k;
}

// A latitude-longitude grid as processed files describe it: the first
// point at elements 7 (latitude) and 5 (longitude), rows from south to
// north.  Columns from lon0, rows from lat0 (degrees).
Gds latlon(int nx, int ny, double lat0, double lon0, double step) {
  const int s = static_cast<int>(std::lround(step * 1000));
  const int la = static_cast<int>(std::lround(lat0 * 1000));
  int lo = static_cast<int>(std::lround(lon0 * 1000));
  if (lo < 0) lo += 360000;
  return gds({0, nx, ny, la + (ny - 1) * s, lo, 128, la, lo + (nx - 1) * s, s, s, 64});
}
// Global grid, poles included, columns from 0 east.
Gds global(double step) {
  const int nx = static_cast<int>(std::lround(360 / step));
  const int ny = static_cast<int>(std::lround(180 / step)) + 1;
  return latlon(nx, ny, -90, 0, step);
}
// NCEP grid 211: Lambert 93 x 65, 81.2705 km, orientation 95 W, tangent 25 N.
Gds grid211() { return gds({3, 93, 65, 12190, 226541, 8, 265000, 81271, 0, 0, 64, 25000, 25000}); }
// NCEP grid 207: polar stereographic 49 x 35, 95.25 km, orientation 150 W.
Gds grid207() { return gds({5, 49, 35, 42085, 184359, 8, 210000, 95250, 95250, 0, 64}); }

double east(double lon) { return std::fmod(lon + 720.0, 360.0); }

// Field linear in latitude and (east) longitude.
double linear(double lat, double lon) { return 100 + 2 * lat + 0.5 * lon; }

// Column and row positions of a latitude-longitude description built above.
struct Field {
  Gds k;
  int nx, ny;
  std::vector<float> v;
  std::unique_ptr<bool[]> bm;
};

Field sample(const Gds& k, double lat0, double lon0, double step, double (*f)(double, double)) {
  Field out{k, k[1], k[2], {}, nullptr};
  out.v.resize(static_cast<std::size_t>(out.nx) * out.ny);
  out.bm = std::make_unique<bool[]>(out.v.size());
  for (int j = 0; j < out.ny; ++j)
    for (int i = 0; i < out.nx; ++i) {
      const std::size_t n = static_cast<std::size_t>(j) * out.nx + i;
      out.v[n] = static_cast<float>(f(lat0 + j * step, east(lon0 + i * step)));
      out.bm[n] = true;
    }
  return out;
}

// Scalar call with one field and its outputs.
struct Out {
  int no = -1, ibo = -1, iret = -1;
  std::vector<float> rlat, rlon, go;
  std::unique_ptr<bool[]> lo;
  explicit Out(int mo) : rlat(mo), rlon(mo), go(mo, 123.0f), lo(std::make_unique<bool[]>(mo)) {}
};

void run_scalar(int ip, int opt, Gds kin, Gds kout, const Field& in, int ibi, Out& o) {
  std::array<int, 20> ipopt{};
  ipopt[0] = opt;
  const int mo = static_cast<int>(o.go.size());
  IPOLATES(ip, ipopt.data(), kin, kout, static_cast<int>(in.v.size()), mo, 1, &ibi, in.bm.get(),
           in.v.data(), o.no, o.rlat.data(), o.rlon.data(), &o.ibo, o.lo.get(), o.go.data(),
           o.iret);
}

// ---------------------------------------------------------------- scalars
TEST_F(Regrid, LinearFieldOntoGrid211IsReproduced) {
  const Field in = sample(global(1), -90, 0, 1, linear);
  Out o(93 * 65);
  run_scalar(0, 0, in.k, grid211(), in, 1, o);
  ASSERT_EQ(o.iret, 0);
  ASSERT_EQ(o.no, 93 * 65);
  EXPECT_EQ(o.ibo, 1);
  EXPECT_NEAR(o.rlat[0], 12.19, 0.01);
  EXPECT_NEAR(east(o.rlon[0]), 226.541, 0.01);
  for (int n = 0; n < o.no; ++n) {
    ASSERT_TRUE(o.lo[n]) << n;
    const double want = linear(o.rlat[n], east(o.rlon[n]));
    ASSERT_NEAR(o.go[n], want, 1e-4 * std::fabs(want)) << n;
  }
  EXPECT_FALSE(LIPOLAT);
  EXPECT_FALSE(LINTGRB);  // the caller's switch comes back as it was
}

TEST_F(Regrid, LambertToLambertAndPolarStereographicAreReproduced) {
  // Field linear in the grid coordinates of grid 211 sampled on 211, moved to
  // 207 and back: points well inside both keep the linear field.
  const Field in = sample(global(1), -90, 0, 1, linear);
  Out a(93 * 65);
  run_scalar(0, 0, in.k, grid211(), in, 0, a);
  ASSERT_EQ(a.iret, 0);
  Field f211{grid211(), 93, 65, a.go, std::make_unique<bool[]>(a.go.size())};
  for (std::size_t n = 0; n < a.go.size(); ++n) f211.bm[n] = true;
  Out b(49 * 35);
  run_scalar(0, 0, f211.k, grid207(), f211, 1, b);
  EXPECT_EQ(b.iret, 0);
  int inside = 0;
  for (int n = 0; n < b.no; ++n) {
    if (!b.lo[n]) {
      EXPECT_EQ(b.go[n], REGRID_FILL);
      continue;
    }
    ++inside;
    // bilinear in Lambert coordinates of a field linear in latitude and
    // longitude: close, not exact
    const double want = linear(b.rlat[n], east(b.rlon[n]));
    EXPECT_NEAR(b.go[n], want, 0.01 * std::fabs(want)) << n;
  }
  EXPECT_GT(inside, 400);
  Out c(93 * 65);
  run_scalar(0, 0, f211.k, grid211(), f211, 1, c);  // same grid: the values themselves
  for (int n = 0; n < c.no; ++n) ASSERT_NEAR(c.go[n], a.go[n], 1e-3f * std::fabs(a.go[n])) << n;
}

TEST_F(Regrid, PointsOnInputPointsTakeTheirValues) {
  auto hash = [](double lat, double lon) { return std::fmod(lat * 37.0 + lon * 11.0, 17.0); };
  const Field in = sample(latlon(10, 10, 30, 250, 1), 30, 250, 1, hash);
  Out o(3);
  const float pts[3][2] = {{33, 252}, {30, 250}, {39, 259}};
  for (int n = 0; n < 3; ++n) {
    o.rlat[n] = pts[n][0];
    o.rlon[n] = pts[n][1];
  }
  o.no = 3;
  run_scalar(0, 0, in.k, gds({-1}), in, 1, o);
  EXPECT_EQ(o.iret, 0);
  EXPECT_EQ(o.no, 3);
  for (int n = 0; n < 3; ++n) {
    const int i = static_cast<int>(pts[n][1]) - 250, j = static_cast<int>(pts[n][0]) - 30;
    EXPECT_EQ(o.go[n], in.v[static_cast<std::size_t>(j) * 10 + i]) << n;
    EXPECT_TRUE(o.lo[n]);
  }
}

TEST_F(Regrid, FalseBitmapNeighboursAndTheWeightThreshold) {
  // Cell centre (34.5, 254.5): four neighbours of weight 0.25 each.
  Field in = sample(latlon(10, 10, 30, 250, 1), 30, 250, 1, linear);
  const std::size_t sw = 4 * 10 + 4, se = sw + 1, nw = sw + 10, ne = nw + 1;
  struct Case {
    std::vector<std::size_t> off;
    int opt;
    bool valid;
    double want;  // mean of the valid neighbours
  };
  const double v_se = in.v[se], v_ne = in.v[ne], v_nw = in.v[nw];
  const Case cases[] = {
      {{sw, nw}, 0, true, (v_se + v_ne) / 2},   // weight 0.5: at the threshold
      {{sw, nw}, -1, true, (v_se + v_ne) / 2},  // -1 is 50 as well
      {{sw, nw}, 50, true, (v_se + v_ne) / 2},
      {{sw, nw}, 60, false, 0},
      {{sw, se, ne}, 0, false, 0},               // weight 0.25
      {{sw, se, ne}, 25, true, v_nw},
      {{}, 100, true, linear(34.5, 254.5)},
  };
  for (const Case& c : cases) {
    for (std::size_t n = 0; n < in.v.size(); ++n) in.bm[n] = true;
    for (std::size_t n : c.off) in.bm[n] = false;
    Out o(1);
    o.rlat[0] = 34.5f;
    o.rlon[0] = 254.5f;
    o.no = 1;
    run_scalar(0, c.opt, in.k, gds({-1}), in, 1, o);
    EXPECT_EQ(o.iret, 0) << c.opt;
    EXPECT_EQ(o.lo[0], c.valid) << c.opt << " " << c.off.size();
    EXPECT_EQ(o.ibo, 1);
    if (c.valid) {
      EXPECT_NEAR(o.go[0], c.want, 1e-4) << c.opt;
    } else {
      EXPECT_EQ(o.go[0], REGRID_FILL);
    }
  }
  // bitmap flag 0: the bitmap is not read
  Out o(1);
  o.rlat[0] = 34.5f;
  o.rlon[0] = 254.5f;
  o.no = 1;
  run_scalar(0, 0, in.k, gds({-1}), in, 0, o);
  EXPECT_TRUE(o.lo[0]);
  EXPECT_EQ(o.ibo, 0);
  EXPECT_NEAR(o.go[0], linear(34.5, 254.5), 1e-4);
}

TEST_F(Regrid, NonFiniteInputNeverReachesTheOutput) {
  Field in = sample(latlon(10, 10, 30, 250, 1), 30, 250, 1, linear);
  in.v[4 * 10 + 4] = std::nanf("");
  in.v[4 * 10 + 5] = INFINITY;
  in.v[5 * 10 + 4] = std::nanf("");
  Out o(1);
  o.rlat[0] = 34.5f;
  o.rlon[0] = 254.5f;
  o.no = 1;
  run_scalar(0, 0, in.k, gds({-1}), in, 0, o);
  EXPECT_FALSE(o.lo[0]);
  EXPECT_EQ(o.go[0], REGRID_FILL);
  EXPECT_EQ(o.ibo, 1);
}

TEST_F(Regrid, ReturnCodesAndClearedOutputs) {
  const Field in = sample(latlon(10, 10, 30, 250, 1), 30, 250, 1, linear);
  {
    Out o(93 * 65);  // method 1: everything cleared
    run_scalar(1, 0, in.k, grid211(), in, 0, o);
    EXPECT_EQ(o.iret, 1);
    EXPECT_EQ(o.no, 0);
    EXPECT_EQ(o.ibo, 1);
    for (std::size_t n = 0; n < o.go.size(); ++n) {
      ASSERT_EQ(o.go[n], 0.0f);
      ASSERT_FALSE(o.lo[n]);
    }
  }
  {
    Out o(1);  // a list of points keeps its count
    o.no = 1;
    run_scalar(2, 0, in.k, gds({-1}), in, 0, o);
    EXPECT_EQ(o.iret, 1);
    EXPECT_EQ(o.no, 1);
    EXPECT_EQ(o.go[0], 0.0f);
  }
  {
    Out o(93 * 65);
    run_scalar(0, 101, in.k, grid211(), in, 0, o);
    EXPECT_EQ(o.iret, 32);
    Out p(93 * 65);
    run_scalar(0, -2, in.k, grid211(), in, 0, p);
    EXPECT_EQ(p.iret, 32);
  }
  {
    Out o(10);  // an output grid without points
    run_scalar(0, 0, in.k, gds({3, 0, 0}), in, 0, o);
    EXPECT_EQ(o.iret, 3);
    EXPECT_EQ(o.no, 0);
  }
  {
    Out o(2);  // no output point on the input grid
    o.rlat = {-60, 10};
    o.rlon = {20, 20};
    o.no = 2;
    run_scalar(0, 0, in.k, gds({-1}), in, 0, o);
    EXPECT_EQ(o.iret, 2);
    EXPECT_FALSE(o.lo[0]);
    EXPECT_EQ(o.go[1], REGRID_FILL);
  }
}

TEST_F(Regrid, StaggeredGridsAreRefused) {
  zvtest::ProgDir pd;
  ASSERT_TRUE(runlog_open(pd.at("ZORVANTIX.LOG")));
  const Field in = sample(latlon(10, 10, 30, 250, 1), 30, 250, 1, linear);
  Out o(4);
  run_scalar(0, 0, in.k, gds({203, 2, 2}), in, 0, o);
  EXPECT_EQ(o.iret, 1);
  EXPECT_EQ(o.no, 0);
  EXPECT_EQ(o.go[3], 0.0f);
  std::array<int, 20> opt{};
  Gds kin = gds({201, 10, 10}), kout = grid211();
  int ibi = 0, no = 0, ibo = 0, iret = 0;
  std::vector<float> lat(4), lon(4), c(4), s(4), u(4, 5.0f), v(4, 5.0f);
  auto lo = std::make_unique<bool[]>(4);
  IPOLATEV(0, opt.data(), kin, kout, 100, 4, 1, &ibi, in.bm.get(), in.v.data(), in.v.data(), no,
           lat.data(), lon.data(), c.data(), s.data(), &ibo, lo.get(), u.data(), v.data(), iret);
  EXPECT_EQ(iret, 1);
  EXPECT_EQ(u[0], 0.0f);
  EXPECT_EQ(v[3], 0.0f);
  runlog_close();
  const std::string log = pd.read_text("ZORVANTIX.LOG");
  EXPECT_NE(log.find(" IPOLATES: STAGGERED GRID 203 NOT SUPPORTED"), std::string::npos);
  EXPECT_NE(log.find(" IPOLATES: STAGGERED GRID 201 NOT SUPPORTED"), std::string::npos);
}

TEST_F(Regrid, LatLonOutputPoleRowHoldsOneValue) {
  auto wavy = [](double lat, double lon) { return lat + 10 * std::sin(3 * lon * kD2R); };
  const Field in = sample(global(1), -90, 0, 1, wavy);
  const Gds kout = global(2.5);
  const int nx = 144, ny = 73;
  Out o(nx * ny);
  run_scalar(0, 0, in.k, kout, in, 1, o);
  ASSERT_EQ(o.iret, 0);
  ASSERT_EQ(o.no, nx * ny);
  for (int row : {0, ny - 1}) {
    const float first = o.go[static_cast<std::size_t>(row) * nx];
    EXPECT_NEAR(std::fabs(o.rlat[static_cast<std::size_t>(row) * nx]), 90.0f, 1e-4f);
    EXPECT_NEAR(first, row == 0 ? -90.0f : 90.0f, 1e-3f);
    for (int i = 1; i < nx; ++i) ASSERT_EQ(o.go[static_cast<std::size_t>(row) * nx + i], first) << i;
  }
  // rows off the poles keep the wave, across the date line too
  for (int i = 0; i < nx; ++i) {
    const std::size_t n = static_cast<std::size_t>(40) * nx + i;
    ASSERT_NEAR(o.go[n], wavy(o.rlat[n], east(o.rlon[n])), 0.05) << i;
  }
}

TEST_F(Regrid, WrapAndPoleReflectionOfTheInputRows) {
  IjkParams p;
  IJKGDS0(global(1), p);
  EXPECT_EQ(p.nwrap, 360);
  EXPECT_EQ(p.r1, 2);
  EXPECT_EQ(p.r2, 2 * 181);
  EXPECT_EQ(IJKGDS1(361, 5, p), 1 + 360 * 4);
  EXPECT_EQ(IJKGDS1(0, 5, p), 360 + 360 * 4);
  EXPECT_EQ(IJKGDS1(10, 0, p), 190 + 360 * 1);      // across the south pole
  EXPECT_EQ(IJKGDS1(10, 182, p), 190 + 360 * 179);  // across the north pole
  // rows half a step off the poles
  IJKGDS0(latlon(144, 72, -88.75, 1.25, 2.5), p);
  EXPECT_EQ(p.nwrap, 144);
  EXPECT_EQ(p.r1, 1);
  EXPECT_EQ(p.r2, 2 * 72 + 1);
  EXPECT_EQ(IJKGDS1(1, 0, p), 73);
  EXPECT_EQ(IJKGDS1(1, 73, p), 73 + 144 * 71);
  // regional grids neither wrap nor reflect
  IJKGDS0(latlon(10, 10, 30, 250, 1), p);
  EXPECT_EQ(p.nwrap, 0);
  EXPECT_EQ(IJKGDS1(0, 1, p), 0);
  EXPECT_EQ(IJKGDS1(11, 1, p), 0);
  EXPECT_EQ(IJKGDS1(10, 10, p), 100);
  IJKGDS0(grid211(), p);
  EXPECT_EQ(p.nwrap, 0);
  EXPECT_EQ(IJKGDS1(93, 65, p), 93 * 65);
  Gds col = grid211();
  col[10] = 64 + 32;  // column-wise storage
  IJKGDS0(col, p);
  EXPECT_EQ(IJKGDS1(2, 1, p), 66);
}

// ---------------------------------------------------------------- vectors

struct VOut {
  int no = -1, ibo = -1, iret = -1;
  std::vector<float> rlat, rlon, crot, srot, uo, vo;
  std::unique_ptr<bool[]> lo;
  explicit VOut(int mo)
      : rlat(mo), rlon(mo), crot(mo), srot(mo), uo(mo), vo(mo), lo(std::make_unique<bool[]>(mo)) {}
};

// Uniform earth-relative wind on a global 1-degree grid.
void run_westerly(Gds kout, VOut& o, float u0 = 10, float v0 = 0) {
  Gds kin = global(1);
  const int mi = 360 * 181;
  std::vector<float> u(mi, u0), v(mi, v0);
  auto bm = std::make_unique<bool[]>(mi);
  for (int n = 0; n < mi; ++n) bm[n] = true;
  std::array<int, 20> opt{};
  int ibi = 1;
  IPOLATEV(0, opt.data(), kin, kout, mi, static_cast<int>(o.uo.size()), 1, &ibi, bm.get(),
           u.data(), v.data(), o.no, o.rlat.data(), o.rlon.data(), o.crot.data(), o.srot.data(),
           &o.ibo, o.lo.get(), o.uo.data(), o.vo.data(), o.iret);
}

TEST_F(Regrid, WesterlyOntoLambertGrid211) {
  VOut o(93 * 65);
  run_westerly(grid211(), o);
  ASSERT_EQ(o.iret, 0);
  const double an = std::sin(25 * kD2R);  // cone constant of a tangent cone
  for (int n = 0; n < o.no; ++n) {
    ASSERT_TRUE(o.lo[n]);
    // Snyder: the grid's y axis is turned from north by n (lon - lon0)
    const double th = an * std::remainder(east(o.rlon[n]) - 265.0, 360.0) * kD2R;
    const double ue = std::cos(th) * o.uo[n] + std::sin(th) * o.vo[n];
    const double ve = -std::sin(th) * o.uo[n] + std::cos(th) * o.vo[n];
    ASSERT_NEAR(ue, 10.0, 1e-3) << n;
    ASSERT_NEAR(ve, 0.0, 1e-3) << n;
  }
  // east of the central meridian an eastward wind points up the grid
  EXPECT_GT(o.vo[92], 1.0f);
  EXPECT_LT(o.vo[0], -1.0f);
}

TEST_F(Regrid, WesterlyOntoPolarStereographicGrid207) {
  VOut o(49 * 35);
  run_westerly(grid207(), o);
  ASSERT_EQ(o.iret, 0);
  int checked = 0;
  for (int n = 0; n < o.no; ++n) {
    ASSERT_TRUE(o.lo[n]);
    if (o.rlat[n] > 85) continue;  // a uniform westerly is singular at the pole
    const double th = std::remainder(east(o.rlon[n]) - 210.0, 360.0) * kD2R;
    const double ue = std::cos(th) * o.uo[n] + std::sin(th) * o.vo[n];
    const double ve = -std::sin(th) * o.uo[n] + std::cos(th) * o.vo[n];
    ASSERT_NEAR(ue, 10.0, 1e-3) << n;
    ASSERT_NEAR(ve, 0.0, 1e-3) << n;
    ++checked;
  }
  EXPECT_GT(checked, 1500);
}

TEST_F(Regrid, SouthPolarOutputIsInTheGridsFrame) {
  Gds south = grid207();
  south[3] = -42085;
  south[9] = 128;
  VOut o(49 * 35);
  run_westerly(south, o);
  ASSERT_EQ(o.iret, 0);
  int checked = 0;
  for (int n = 0; n < o.no; ++n) {
    if (o.rlat[n] < -85 || !o.lo[n]) continue;
    // the navigation's rotation
    const double gu = o.crot[n] * 10.0, gv = o.srot[n] * 10.0;
    ASSERT_NEAR(o.uo[n], gu, 1e-3) << n;
    ASSERT_NEAR(o.vo[n], gv, 1e-3) << n;
    // which is the grid's own frame: the orientation (210 E) runs down the
    // grid from the pole (x = -r sin, y = -r cos of lon - 210), so east lies
    // along (-cos, sin) of lon - 210
    const double th = std::remainder(east(o.rlon[n]) - 210.0, 360.0) * kD2R;
    ASSERT_NEAR(o.uo[n], -10 * std::cos(th), 1e-3) << n;
    ASSERT_NEAR(o.vo[n], 10 * std::sin(th), 1e-3) << n;
    ++checked;
  }
  EXPECT_GT(checked, 1000);
}

TEST_F(Regrid, InputGeometryIsNavigatedOncePerGrid) {
  VOut a(93 * 65);
  run_westerly(grid211(), a);
  const long fills = polatev_cache().fills;
  VOut b(49 * 35);
  run_westerly(grid207(), b);  // same input grid, other output
  EXPECT_EQ(polatev_cache().fills, fills);
  EXPECT_EQ(polatev_cache().npts, 360 * 181);
  // another input grid replaces the cache
  Gds kin = latlon(10, 10, 30, 250, 1), kout = grid211();
  std::vector<float> u(100, 1.0f), v(100, 0.0f);
  auto bm = std::make_unique<bool[]>(100);
  std::array<int, 20> opt{};
  int ibi = 0;
  VOut c(93 * 65);
  IPOLATEV(0, opt.data(), kin, kout, 100, 93 * 65, 1, &ibi, bm.get(), u.data(), v.data(), c.no,
           c.rlat.data(), c.rlon.data(), c.crot.data(), c.srot.data(), &c.ibo, c.lo.get(),
           c.uo.data(), c.vo.data(), c.iret);
  EXPECT_EQ(polatev_cache().fills, fills + 1);
  EXPECT_EQ(polatev_cache().npts, 100);
  EXPECT_EQ(polatev_cache().kgds[1], 10);
  VOut d(93 * 65);
  run_westerly(grid211(), d);
  EXPECT_EQ(polatev_cache().fills, fills + 2);
  for (int n = 0; n < d.no; ++n) ASSERT_EQ(d.uo[n], a.uo[n]);
}

TEST_F(Regrid, LatLonOutputPoleRowOfVectors) {
  VOut o(144 * 73);
  run_westerly(global(2.5), o, 3, 4);
  ASSERT_EQ(o.iret, 0);
  for (int row : {0, 72}) {
    const double hem = row == 0 ? -1 : 1;
    double fu = 0, fv = 0;
    for (int i = 0; i < 144; ++i) {
      const std::size_t n = static_cast<std::size_t>(row) * 144 + i;
      ASSERT_TRUE(o.lo[n]);
      const double a = hem * o.rlon[n] * kD2R;
      const double cu = std::cos(a) * o.uo[n] - std::sin(a) * o.vo[n];
      const double cv = std::sin(a) * o.uo[n] + std::cos(a) * o.vo[n];
      if (i == 0) {
        fu = cu;
        fv = cv;
      }
      // one vector in the frame fixed at the pole
      ASSERT_NEAR(cu, fu, 1e-4) << i;
      ASSERT_NEAR(cv, fv, 1e-4) << i;
    }
  }
  // away from the poles the uniform wind survives
  for (int i = 0; i < 144; ++i) {
    ASSERT_NEAR(o.uo[30 * 144 + i], 3.0f, 1e-3f);
    ASSERT_NEAR(o.vo[30 * 144 + i], 4.0f, 1e-3f);
  }
}

TEST_F(Regrid, MovectMatchesGreatCircleAzimuths) {
  // GeodSolve -i -e 6371200 0 (GeographicLib 2.1.2): azimuths at both ends.
  struct Case {
    float lat1, lon1, lat2, lon2;
    double azi1, azi2;
  };
  const Case cases[] = {
      {40, -100, 45, -90, 52.54628044289488, 59.31794382356661},
      {10, 20, -30, 70, 131.60300440151090, 121.75296176139770},
      {60, 0, 60, 120, 33.69006752597979, 146.30993247402023},
      {-45, 150, -50, -170, 115.09401364249429, 85.02415984166709},
      {0, 0, 0, 10, 90.0, 90.0},
      {80, 10, 75, -120, -30.87794084273176, -159.85934151387355},
      {35, 265, 36, 266, 38.86027080604357, 39.44100564423928},
      {-70, 30, -20, 100, 78.16514707136321, 20.86904642340233},
  };
  for (const Case& c : cases) {
    float cr = 0, sr = 0;
    MOVECT(c.lat1, c.lon1, c.lat2, c.lon2, cr, sr);
    EXPECT_NEAR(std::hypot(cr, sr), 1.0, 1e-6);
    // a vector keeps its angle to the path: turned by the change of azimuth,
    // clockwise in compass terms, counter-clockwise in (u, v)
    const double want = std::remainder((c.azi1 - c.azi2) * kD2R, 2 * M_PI);
    EXPECT_NEAR(std::remainder(std::atan2(sr, cr) - want, 2 * M_PI), 0.0, 1e-5) << c.lat1;
  }
  float cr = 0, sr = 0;
  MOVECT(30, 40, 30, 40, cr, sr);  // coincident: no turn
  EXPECT_FLOAT_EQ(cr, 1.0f);
  EXPECT_FLOAT_EQ(sr, 0.0f);
}

TEST_F(Regrid, TraceLines) {
  zvtest::ProgDir pd;
  ASSERT_TRUE(runlog_open(pd.at("ZORVANTIX.LOG")));
  g_trace = true;
  VOut o(144 * 73);
  run_westerly(global(2.5), o);
  const Field in = sample(latlon(10, 10, 30, 250, 1), 30, 250, 1, linear);
  Out s(1);
  s.no = 1;
  s.rlat[0] = 35;
  s.rlon[0] = 255;
  run_scalar(0, 0, in.k, gds({-1}), in, 0, s);
  g_trace = false;
  runlog_close();
  const std::string log = pd.read_text("ZORVANTIX.LOG");
  for (const char* t : {" IPOLATES start ", " IPOLATES end ", " IPOLATEV start ", " IPOLATEV end ",
                        " POLATES0 start ", " POLATEV0 end ", " POLFIXV start ", " POLFIXV end "})
    EXPECT_NE(log.find(t), std::string::npos) << t;
}

TEST_F(Regrid, FlowAcrossThePoleKeepsItsDirection) {
  // One straight 10 m/s flow over the north pole (a constant vector in
  // space seen in each point's east and north): near the pole the
  // neighbours' components differ by their meridians' angle, which the
  // great-circle turn takes out before averaging.
  auto wind = [](double lat, double lon, double& u, double& v) {
    u = -10 * std::sin(lon * kD2R);
    v = -10 * std::sin(lat * kD2R) * std::cos(lon * kD2R);
  };
  // A coarse grid: 10 degrees.
  Gds kin = global(10);
  const int mi = 36 * 19;
  std::vector<float> u(mi), v(mi);
  for (int j = 0; j < 19; ++j)
    for (int i = 0; i < 36; ++i) {
      double a = 0, b = 0;
      wind(-90 + 10 * j, 10 * i, a, b);
      u[static_cast<std::size_t>(j) * 36 + i] = static_cast<float>(a);
      v[static_cast<std::size_t>(j) * 36 + i] = static_cast<float>(b);
    }
  auto bm = std::make_unique<bool[]>(mi);
  const float pts[][2] = {{85.0f, 45.0f}, {81.3f, 133.0f}, {88.0f, 202.5f}, {83.0f, 303.0f}};
  const int no_in = 4;
  VOut o(no_in);
  for (int n = 0; n < no_in; ++n) {
    o.rlat[n] = pts[n][0];
    o.rlon[n] = pts[n][1];
    o.crot[n] = 1;  // earth-relative output
    o.srot[n] = 0;
  }
  o.no = no_in;
  std::array<int, 20> opt{};
  int ibi = 0;
  Gds kout = gds({-1});
  IPOLATEV(0, opt.data(), kin, kout, mi, no_in, 1, &ibi, bm.get(), u.data(), v.data(), o.no,
           o.rlat.data(), o.rlon.data(), o.crot.data(), o.srot.data(), &o.ibo, o.lo.get(),
           o.uo.data(), o.vo.data(), o.iret);
  ASSERT_EQ(o.iret, 0);
  for (int n = 0; n < no_in; ++n) {
    double a = 0, b = 0;
    wind(pts[n][0], pts[n][1], a, b);
    EXPECT_NEAR(o.uo[n], a, 0.05) << n;
    EXPECT_NEAR(o.vo[n], b, 0.05) << n;
  }
}

}  // namespace
