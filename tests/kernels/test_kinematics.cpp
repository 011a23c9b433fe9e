// Derivatives, kinematic fields, deformation, geostrophic wind and stream
// functions against analytic fields on uniform grids.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/gridhdr.h"
#include "common/datafile.h"
#include "common/gdsblk.h"
#include "common/gridnav.h"
#include "common/gridnavvalue.h"
#include "common/navflags.h"
#include "common/hooks_exec.h"
#include "kernels/deform.h"
#include "kernels/kinematics.h"
#include "kernels/stackwrap.h"
#include "kernels/windfields.h"
#include "support/fetch_stubs.h"

using namespace zv;

namespace {

using V = std::vector<float>;
constexpr float MISS = 9.9E31f;

// A uniform grid of nx x ny points d metres apart, x and y measured from the
// centre; the navigation has no constant row spacing unless a test sets one.
struct Uniform : ::testing::Test {
  int nx = 21, ny = 17;
  float d = 10000.0f;
  GridStack st{std::size_t{21 * 17 * 12}};
  GridNav nav;  // no constant row spacing unless a test sets one
  void SetUp() override {
    GRIDNAV = GridNavBlock{};
    g_exec_hooks.reset();
    g_test_fields = {};
  }
  void TearDown() override {
    GRIDNAV = GridNavBlock{};
    g_exec_hooks.reset();
    g_test_fields = {};
  }
  std::size_t n() const { return static_cast<std::size_t>(nx * ny); }
  std::size_t at(int i, int j) const { return static_cast<std::size_t>((j - 1) * nx + (i - 1)); }
  float x(int i) const { return static_cast<float>(i - (nx + 1) / 2) * d; }
  float y(int j) const { return static_cast<float>(j - (ny + 1) / 2) * d; }
  V field(const std::function<float(float, float)>& f) const {
    V g(n());
    for (int j = 1; j <= ny; ++j)
      for (int i = 1; i <= nx; ++i) g[at(i, j)] = f(x(i), y(j));
    return g;
  }
  V dmap() const { return V(n(), d); }
  float* plane(int k) { return stack_plane(st, k, nx, ny); }
  void put(int k, const V& g) { std::copy(g.begin(), g.end(), plane(k)); }
  // Every interior point of plane k is within tol of want.
  void expect_interior(const float* g, float want, float tol, const std::string& what) const {
    for (int j = 2; j < ny; ++j)
      for (int i = 2; i < nx; ++i)
        ASSERT_NEAR(g[at(i, j)], want, tol) << what << " at " << i << "," << j;
  }
};

std::int16_t s16(int v) { return static_cast<std::int16_t>(v); }

TEST_F(Uniform, DdxOfColumnIndexIsExactEdgesIncluded) {
  V a(n()), b(n(), -1.0f), dm(n(), 1000.0f);
  for (int j = 1; j <= ny; ++j)
    for (int i = 1; i <= nx; ++i) a[at(i, j)] = static_cast<float>(i);
  DDX(a.data(), b.data(), dm.data(), nx, ny, 1, s16(nx), 1, s16(ny));
  for (float v : b) ASSERT_FLOAT_EQ(v, 0.001f);
}

TEST_F(Uniform, DdxMissingNeighbourSmallSpacingAndMissingPoint) {
  V a(n()), dm(n(), 1000.0f);
  for (int j = 1; j <= ny; ++j)
    for (int i = 1; i <= nx; ++i) a[at(i, j)] = static_cast<float>(i);
  a[at(6, 3)] = MISS;    // right neighbour of (5, 3), left of (7, 3), the point (6, 3)
  dm[at(10, 4)] = 0.5f;  // spacing below a metre
  V b(n(), -1.0f);
  DDX(a.data(), b.data(), dm.data(), nx, ny, 1, s16(nx), 1, s16(ny));
  EXPECT_EQ(b[at(5, 3)], 0.0f);
  EXPECT_EQ(b[at(7, 3)], 0.0f);
  EXPECT_FLOAT_EQ(b[at(6, 3)], 0.001f);  // the point itself takes no part
  EXPECT_EQ(b[at(10, 4)], 0.0f);
  EXPECT_FLOAT_EQ(b[at(11, 4)], 0.001f);
}

TEST_F(Uniform, DerivativesOfAConstantAreZero) {
  V a(n(), 5.0f), b(n(), -1.0f), c(n(), -1.0f), dm = dmap();
  DDX(a.data(), b.data(), dm.data(), nx, ny, 1, s16(nx), 1, s16(ny));
  DDY(a.data(), c.data(), dm.data(), nav, nx, ny, 1, s16(nx), 1, s16(ny));
  for (std::size_t k = 0; k < n(); ++k) {
    ASSERT_EQ(b[k], 0.0f);
    ASSERT_EQ(c[k], 0.0f);
  }
}

TEST_F(Uniform, DdyTakesTheConstantRowSpacingWhenTheGridHasOne) {
  V a(n()), dm = dmap(), b(n());
  for (int j = 1; j <= ny; ++j)
    for (int i = 1; i <= nx; ++i) a[at(i, j)] = static_cast<float>(j) * 100.0f;
  DDY(a.data(), b.data(), dm.data(), nav, nx, ny, 1, s16(nx), 1, s16(ny));
  for (float v : b) ASSERT_FLOAT_EQ(v, 0.01f);  // DMAP 10 km
  nav.row_dy = 20000.0f;
  DDY(a.data(), b.data(), dm.data(), nav, nx, ny, 1, s16(nx), 1, s16(ny));
  for (float v : b) ASSERT_FLOAT_EQ(v, 0.005f);  // DMAP ignored
}

// The derivatives take the row spacing from the navigation they are handed,
// not from the blocks: rows that follow DMAP lie the navigation's ratio of
// column spacings apart, and a spacing left in the blocks changes nothing.
TEST_F(Uniform, DdyTakesTheRowsFromTheNavigationItIsHanded) {
  V a(n()), dm = dmap(), b(n());
  for (int j = 1; j <= ny; ++j)
    for (int i = 1; i <= nx; ++i) a[at(i, j)] = static_cast<float>(j) * 100.0f;
  GRIDNAV.GRIDDY = 50000.0f;
  GRIDNAV.GMESHKM = 50.0f;
  nav.row_ratio = 2.0;
  DDY(a.data(), b.data(), dm.data(), nav, nx, ny, 1, s16(nx), 1, s16(ny));
  for (float v : b) ASSERT_FLOAT_EQ(v, 0.005f);  // rows 2 x 10 km apart
  V u(n(), 0.0f), v(n(), 1.0f), out(n());
  VDDELS(a.data(), u.data(), v.data(), out.data(), dm.data(), nav, nx, ny, 1, s16(nx), 1, s16(ny));
  for (float w : out) ASSERT_FLOAT_EQ(w, 0.005f);
}

// The navigation value is made from the blocks in one place: the file's
// points, projection, constant row spacing, the rows' ratio of a GEMPAK
// Mercator grid and the columns of one turn of a grid round the earth.
TEST(GridNavValue, IsMadeFromTheBlocks) {
  const GridHdrBlock hdr = GRIDHDR;
  const GridNavBlock gn = GRIDNAV;
  const GdsBlock gds = GDSBLK;
  const FilVerBlock fv = FILVER;
  const GrdSubBlock sub = GRDSUB;
  GRIDHDR.NX = 360;
  GRIDHDR.NY = 181;
  GRIDNAV.IPJTYP = "LTLN";
  GRIDNAV.GMESHL = 111.11111f;
  set_row_spacing();
  GRDSUB.NTURN = 360;
  GridNav nav = current_grid_nav();
  EXPECT_EQ(nav.nx, 360);
  EXPECT_EQ(nav.ny, 181);
  EXPECT_EQ(nav.projection.view(), "LTLN");
  EXPECT_FLOAT_EQ(nav.row_dy, 111111.11f);
  EXPECT_FLOAT_EQ(nav.mesh_km, 111.11111f);
  EXPECT_TRUE(nav.constant_rows());
  EXPECT_EQ(nav.turn, 360);
  EXPECT_EQ(nav.row_ratio, 1.0);
  // A GEMPAK Mercator grid whose rows lie 30 km apart and columns 20 km.
  GRIDNAV.IPJTYP = "MERC";
  GRIDNAV.GMESHL = 20.0f;
  set_row_spacing();
  GRDSUB.NTURN = 0;
  GDSBLK.IGDS = {};
  GDSBLK.IGDS[0] = 1;
  GDSBLK.IGDS[11] = 20000;
  GDSBLK.IGDS[12] = 30000;
  FILVER.LGEMFIL = true;
  nav = current_grid_nav();
  EXPECT_FALSE(nav.constant_rows());
  EXPECT_EQ(nav.turn, 0);
  EXPECT_FLOAT_EQ(nav.mesh_km, 20.0f);
  EXPECT_DOUBLE_EQ(nav.row_ratio, 1.5);
  FILVER.LGEMFIL = false;  // the same description in a processed file
  EXPECT_EQ(current_grid_nav().row_ratio, 1.0);
  GRIDHDR = hdr;
  GRIDNAV = gn;
  GDSBLK = gds;
  FILVER = fv;
  GRDSUB = sub;
}

// On a 1-degree latitude-longitude grid DMAP holds the zonal distance, half
// the meridional one at 60N; the y derivative must use the latter.
TEST_F(Uniform, DdyOnLatitudeLongitudeGridUsesTheMeridionalSpacing) {
  const int mx = 5, my = 31;  // latitudes 45N..75N
  GRIDNAV.IPJTYP = "LTLN";
  GRIDNAV.GMESHL = 111.11111f;
  set_row_spacing();
  nav = current_grid_nav();
  ASSERT_TRUE(nav.constant_rows());
  V lat(static_cast<std::size_t>(mx * my)), dm(lat.size()), b(lat.size());
  for (int j = 1; j <= my; ++j)
    for (int i = 1; i <= mx; ++i) {
      const std::size_t k = static_cast<std::size_t>((j - 1) * mx + (i - 1));
      lat[k] = 44.0f + static_cast<float>(j);
      dm[k] = 111111.11f * std::cos(lat[k] * 3.14159265f / 180.0f);
    }
  DDY(lat.data(), b.data(), dm.data(), nav, mx, my, 1, s16(mx), 1, s16(my));
  const std::size_t k60 = static_cast<std::size_t>((16 - 1) * mx + 2);
  ASSERT_FLOAT_EQ(lat[k60], 60.0f);
  EXPECT_NEAR(b[k60], 1.0f / 111111.11f, 1.0E-10f);
  // and VDDELS likewise: v = 1 m/s across the latitudes.
  V u(lat.size(), 0.0f), v(lat.size(), 1.0f), out(lat.size());
  VDDELS(lat.data(), u.data(), v.data(), out.data(), dm.data(), nav, mx, my, 1, s16(mx), 1, s16(my));
  EXPECT_NEAR(out[k60], 1.0f / 111111.11f, 1.0E-10f);
}

// The kinematic words on the stack: (u, v) on top, the field replaces it.
TEST_F(Uniform, KinematicFieldsOfAnalyticWinds) {
  const float w = 1.0E-4f, a = 1.0E-5f;
  struct Case {
    const char* code;
    std::function<float(float, float)> u, v;
    float want;
  } cases[] = {
      {"RVRT", [&](float, float yy) { return -w * yy; }, [&](float xx, float) { return w * xx; },
       2 * w},
      {"DVRG", [&](float, float yy) { return -w * yy; }, [&](float xx, float) { return w * xx; },
       0.0f},
      {"STDF", [&](float xx, float) { return a * xx; }, [&](float, float yy) { return -a * yy; },
       2 * a},
      {"SHDF", [&](float xx, float) { return a * xx; }, [&](float, float yy) { return -a * yy; },
       0.0f},
      {"SHDF", [&](float, float yy) { return a * yy; }, [&](float xx, float) { return a * xx; },
       2 * a},
      {"DVRG", [&](float xx, float) { return 1.0E-5f * xx; },
       [&](float, float yy) { return 1.0E-5f * yy; }, 2.0E-5f},
      {"CNVG", [&](float xx, float) { return 1.0E-5f * xx; },
       [&](float, float yy) { return 1.0E-5f * yy; }, -2.0E-5f},
  };
  const V dm = dmap();
  for (const auto& c : cases) {
    std::int16_t depth = 3;
    put(1, V(n(), 7.0f));  // a grid below the vector stays
    put(2, field(c.u));
    put(3, field(c.v));
    int status = -1;
    KNMTCS(st, nx, ny, dm.data(), nav, depth, 0, 0, 0, 0, c.code, status);
    ASSERT_EQ(status, 0) << c.code;
    ASSERT_EQ(depth, 2);
    EXPECT_EQ(plane(1)[0], 7.0f);
    expect_interior(plane(2), c.want, 1.0E-9f, c.code);
  }
}

TEST_F(Uniform, KinematicWrapperRefusesShortStackAndUnknownCode) {
  const V dm = dmap();
  std::int16_t depth = 1;
  int status = 0;
  KNMTCS(st, nx, ny, dm.data(), nav, depth, 0, 0, 0, 0, "RVRT", status);
  EXPECT_EQ(status, 11);
  EXPECT_EQ(depth, 1);
  depth = 2;
  KNMTCS(st, nx, ny, dm.data(), nav, depth, 0, 0, 0, 0, "XXXX", status);
  EXPECT_EQ(status, 11);
  EXPECT_EQ(depth, 2);
}

TEST_F(Uniform, KnmtcMapFlagMultipliesTheUComponent) {
  const V dm = dmap();
  V u = field([](float xx, float) { return 1.0E-5f * xx; }), v(n(), 0.0f), f(n(), 2.0f), out(n());
  KNMTC(f.data(), u.data(), v.data(), out.data(), dm.data(), nav, nx, ny, 1, s16(nx), 1, s16(ny), 1,
        "DVRG    ");
  expect_interior(out.data(), 2.0E-5f, 1.0E-10f, "DVRG of 2 u");
}

TEST_F(Uniform, JacobianOfTheCoordinatesIsOne) {
  const V dm = dmap();
  V a = field([](float xx, float) { return xx; }), b = field([](float, float yy) { return yy; });
  V out(n());
  jacobian(a.data(), b.data(), out.data(), dm.data(), nav, nx, ny);
  for (float v : out) ASSERT_NEAR(v, 1.0f, 1.0E-6f);
  jacobian(b.data(), a.data(), out.data(), dm.data(), nav, nx, ny);
  for (float v : out) ASSERT_NEAR(v, -1.0f, 1.0E-6f);
}

TEST_F(Uniform, AdvectionOfALinearTemperatureByAUniformWind) {
  const V dm = dmap();
  put(1, V(n(), 10.0f));
  put(2, V(n(), 0.0f));
  put(3, field([](float xx, float) { return 280.0f + 0.01f * xx; }));
  std::int16_t depth = 3;
  int status = -1;
  ADVECT(st, nx, ny, dm.data(), nav, depth, 1, s16(nx), 1, s16(ny), status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(depth, 1);
  EXPECT_EQ(st.STKNAM[0].trimmed(), "ADVT");
  for (std::size_t k = 0; k < n(); ++k) ASSERT_NEAR(plane(1)[k], -0.1f, 1.0E-5f) << k;
  depth = 2;
  ADVECT(st, nx, ny, dm.data(), nav, depth, 1, s16(nx), 1, s16(ny), status);
  EXPECT_EQ(status, 11);
  EXPECT_EQ(depth, 2);
}

TEST_F(Uniform, VddelsMissingMarkerAndFirstRow) {
  const V dm = dmap();
  V s = field([](float xx, float yy) { return xx + 2.0f * yy; });
  V u(n(), 1.0f), v(n(), 1.0f), out(n(), -5.0f);
  s[at(5, 5)] = MISS;   // neighbours (4,5), (6,5), (5,4), (5,6) become missing
  s[at(12, 9)] = 1.0E30f;  // not the marker: a (huge) value
  VDDELS(s.data(), u.data(), v.data(), out.data(), dm.data(), nav, nx, ny, 1, s16(nx), 1, s16(ny));
  for (auto [i, j] : {std::pair{4, 5}, {6, 5}, {5, 4}, {5, 6}}) EXPECT_EQ(out[at(i, j)], MISS);
  EXPECT_NE(out[at(5, 5)], MISS);  // its own value is not a neighbour
  EXPECT_FLOAT_EQ(out[at(5, 5)], 3.0f);
  EXPECT_NE(out[at(11, 9)], MISS);
  EXPECT_GT(out[at(11, 9)], 1.0E25f);
  EXPECT_FLOAT_EQ(out[at(3, 8)], 3.0f);
  for (int i = 1; i <= nx; ++i) ASSERT_EQ(out[at(i, 1)], out[at(i, 2)]);
}

TEST_F(Uniform, GradientOfAPlane) {
  const V dm = dmap();
  put(1, field([](float xx, float yy) { return 3.0E-3f * xx - 2.0E-3f * yy; }));
  std::int16_t depth = 1;
  int status = -1;
  GRAD(plane(1), nx, ny, depth, dm.data(), nav, 1, s16(nx), 1, s16(ny), status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(depth, 2);
  for (std::size_t k = 0; k < n(); ++k) {
    ASSERT_NEAR(plane(1)[k], 3.0E-3f, 1.0E-8f);
    ASSERT_NEAR(plane(2)[k], -2.0E-3f, 1.0E-8f);
  }
}

TEST_F(Uniform, RotateOntoALine) {
  V u{3.0f, MISS}, v{4.0f, 1.0f};
  ROTATE(u.data(), v.data(), 2, 1, 5.0f, 5.0f, 5.0f, 5.0f);
  EXPECT_EQ(u[0], 3.0f);
  EXPECT_EQ(v[0], 4.0f);
  EXPECT_EQ(u[1], MISS);
  ROTATE(u.data(), v.data(), 2, 1, 1.0f, 1.0f, 1.0f, 9.0f);  // along +y
  EXPECT_FLOAT_EQ(u[0], 4.0f);
  EXPECT_FLOAT_EQ(v[0], -3.0f);
  EXPECT_EQ(u[1], MISS);  // a missing component stays missing in both
  EXPECT_EQ(v[1], MISS);
  u = {1.0f};
  v = {0.0f};
  ROTATE(u.data(), v.data(), 1, 1, 0.0f, 0.0f, 1.0f, 1.0f);  // 45 degrees
  EXPECT_NEAR(u[0], 0.70710678f, 1.0E-6f);
  EXPECT_NEAR(v[0], -0.70710678f, 1.0E-6f);
}

TEST_F(Uniform, DeformationOfStretchingAndShearingFields) {
  const float a = 1.0E-5f;
  const V g2(n(), 2.0f * d);
  struct Case {
    std::function<float(float, float)> u, v;
    float m, first, second;
  } cases[] = {
      {[&](float xx, float) { return a * xx; }, [&](float, float yy) { return -a * yy; }, a, a,
       0.0f},
      {[&](float, float yy) { return a * yy; }, [&](float xx, float) { return a * xx; }, a,
       0.70710678f * a, 0.70710678f * a},
      // E = -M, H = 0: L = 0, the vector along y.
      {[&](float xx, float) { return -a * xx; }, [&](float, float yy) { return a * yy; }, a, 0.0f,
       a},
  };
  for (const auto& c : cases) {
    const V u = field(c.u), v = field(c.v);
    V scratch(n(), 5.0f), res(n(), 3.0f), first(n(), -1.0f), second(n(), -1.0f);
    G2G9(u.data(), v.data(), scratch.data(), g2.data(), g2.data(), nx, ny, res.data());
    expect_interior(res.data(), c.m, 1.0E-10f, "G2G9");
    for (int i = 1; i <= nx; ++i) {  // border rows and columns: missing
      ASSERT_FLOAT_EQ(res[at(i, 1)], 1.0E32f);
      ASSERT_FLOAT_EQ(res[at(i, ny)], 1.0E32f);
    }
    ASSERT_FLOAT_EQ(res[at(1, 5)], 1.0E32f);
    EXPECT_EQ(scratch[at(5, 5)], 5.0f);
    G2G10(u.data(), v.data(), second.data(), g2.data(), g2.data(), nx, ny, first.data());
    expect_interior(first.data(), c.first, 1.0E-10f, "G2G10 first");
    expect_interior(second.data(), c.second, 1.0E-10f, "G2G10 second");
    EXPECT_EQ(first[at(1, 1)], -1.0f);  // border not written
  }
}

TEST_F(Uniform, DeformationMissingNeighbourAndResultInPlace) {
  const float a = 1.0E-5f;
  const V g2(n(), 2.0f * d);
  V u = field([&](float xx, float) { return a * xx; });
  V v = field([&](float, float yy) { return -a * yy; });
  u[at(6, 7)] = 2.0E36f;
  V scratch(n(), 0.0f);
  G2G9(u.data(), v.data(), scratch.data(), g2.data(), g2.data(), nx, ny, u.data());
  EXPECT_FLOAT_EQ(u[at(5, 7)], 1.0E32f);
  EXPECT_EQ(scratch[at(5, 7)], 1.0E37f);
  EXPECT_FLOAT_EQ(u[at(6, 8)], 1.0E32f);
  EXPECT_NEAR(u[at(6, 7)], a, 1.0E-10f);  // a point is not its own neighbour
  EXPECT_NEAR(u[at(10, 10)], a, 1.0E-10f);  // computed from u as it was on entry
  // A 3 x 3 grid: only the centre is computed.
  V u3(9), v3(9), r3(9, 4.0f), s3(9), g3(9, 2.0f);
  for (int k = 0; k < 9; ++k) {
    u3[static_cast<std::size_t>(k)] = a * static_cast<float>(k % 3);
    v3[static_cast<std::size_t>(k)] = 0.0f;
  }
  G2G9(u3.data(), v3.data(), s3.data(), g3.data(), g3.data(), 3, 3, r3.data());
  EXPECT_NEAR(r3[4], a / 2.0f, 1.0E-10f);
  for (int k : {0, 1, 2, 3, 5, 6, 7, 8}) EXPECT_FLOAT_EQ(r3[static_cast<std::size_t>(k)], 1.0E32f);
}

TEST_F(Uniform, UnusedGridToGridOperators) {
  // G2G1: divergence-like sum of centred differences plus C.
  const int m = 4;
  V a(16), b(16), c(16, 1.0f), dd(16, 2.0f), e(16, 2.0f), r(16, 0.0f);
  for (int k = 0; k < 16; ++k) {
    a[static_cast<std::size_t>(k)] = -static_cast<float>(k / m);  // falls with j
    b[static_cast<std::size_t>(k)] = static_cast<float>(k % m);   // rises with i
  }
  G2G1(a.data(), b.data(), c.data(), dd.data(), e.data(), m, m, r.data());
  EXPECT_FLOAT_EQ(r[5], 0.5f * (2.0f / 2.0f + 2.0f / 2.0f) + 1.0f);
  EXPECT_EQ(r[0], 1.0E37f);
  EXPECT_EQ(r[15], 1.0E37f);
  // G2G17: uniform wind (3, 4): every neighbour product is 25, root 5.
  V u(16, 3.0f), v(16, 4.0f), res(16, 0.0f);
  G2G17(u.data(), v.data(), m, m, res.data());
  EXPECT_FLOAT_EQ(res[5], 5.0f);
  EXPECT_EQ(res[0], 0.0f);
}

TEST_F(Uniform, GeostrophicWindOfANorthwardRisingHeight) {
  const V dm = dmap();
  V f(n(), 1.0E-4f);
  f[at(4, 4)] = 0.0f;  // the equator
  put(1, field([](float, float yy) { return 5500.0f + 1.0E-4f * yy; }));
  std::int16_t depth = 1;
  int status = -1;
  WGEOSX(st, nx, ny, depth, dm.data(), nav, f.data(), 1, s16(nx), 1, s16(ny), status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(depth, 2);
  EXPECT_EQ(st.STKNAM[0].trimmed(), "UGEO");
  EXPECT_EQ(st.STKNAM[1].trimmed(), "VGEO");
  for (std::size_t k = 0; k < n(); ++k) {
    if (k == at(4, 4)) continue;
    ASSERT_NEAR(plane(1)[k], -9.80616f, 2.0E-3f) << k;
    ASSERT_NEAR(plane(2)[k], 0.0f, 1.0E-6f) << k;
  }
  EXPECT_EQ(plane(1)[at(4, 4)], MISS);
  EXPECT_EQ(plane(2)[at(4, 4)], MISS);
  depth = 0;
  WGEOSX(st, nx, ny, depth, dm.data(), nav, f.data(), 1, s16(nx), 1, s16(ny), status);
  EXPECT_EQ(status, 99);
  EXPECT_EQ(depth, 0);
}

// Stream functions from fetched fields: the fetch is replaced by constants.
TEST_F(Uniform, StreamFunctionsAndTheirFetchStatus) {
  std::map<std::string, float> fields{
      {"HGHT", 1000.0f}, {"TEMP", 273.15f}, {"DWPT", -90.0f}, {"PRES", 1000.0f}};
  g_test_fields.grdget = [&](const Item& name, std::span<float> g, int, int) {
    auto it = fields.find(std::string(name.trimmed()));
    if (it == fields.end()) return 1;
    std::fill(g.begin(), g.end(), it->second);
    return 0;
  };
  std::int16_t depth = 1;
  int status = -1;
  CALCPSYM(st, nx, ny, depth, status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(depth, 1);
  for (std::size_t k = 0; k < n(); ++k) ASSERT_NEAR(plane(1)[k], 980.665f, 0.01f);
  // The temperature may come in Celsius as well.
  fields["TEMP"] = 0.0f;
  CALCPSYM(st, nx, ny, depth, status);
  EXPECT_NEAR(plane(1)[0], 980.665f, 0.01f);

  fields["HGHT"] = 5500.0f;
  put(1, V(n(), -3.0f));
  CALSTRM(st, depth, nx, ny, status);
  ASSERT_EQ(status, 0);
  EXPECT_NEAR(plane(1)[0], 5771.2f, 0.05f);

  // A failed fetch: non-zero status and the plane left alone.
  fields.erase("HGHT");
  put(1, V(n(), -3.0f));
  CALSTRM(st, depth, nx, ny, status);
  EXPECT_NE(status, 0);
  EXPECT_EQ(plane(1)[0], -3.0f);
  fields["HGHT"] = 1000.0f;
  for (const char* missing : {"TEMP", "HGHT", "DWPT", "PRES"}) {
    auto keep = fields;
    fields.erase(missing);
    put(1, V(n(), -3.0f));
    CALCPSYM(st, nx, ny, depth, status);
    EXPECT_NE(status, 0) << missing;
    EXPECT_LT(plane(1)[0], 100.0f) << missing;  // no stream function computed
    fields = keep;
  }
  // A missing value at a point gives a missing result there, never NaN.
  EXPECT_EQ(psym_point(273.15f, 1000.0f, MISS, 1000.0f), MISS);
  EXPECT_EQ(psym_point(MISS, 1000.0f, 0.0f, 1000.0f), MISS);
}

}  // namespace
