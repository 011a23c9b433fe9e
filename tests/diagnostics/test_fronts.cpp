// Front zone, front speed, frontal wave and frontal advection: the kernels on
// analytic fields (a linear field, a field whose gradient magnitude is
// linear, a tanh front, geostrophic advection of a sinusoid), then the
// keyword routines on the analytic atmosphere file (fetches, the second
// plane of the front speed, failed fetches).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "common/gridhdr.h"
#include "common/gridnav.h"
#include "common/gridnavvalue.h"
#include "common/hooks_data.h"
#include "common/hooks_diag.h"
#include "diagnostics/fronts.h"
#include "diagnostics/atmos_file.h"
#include "support/grid_missing.h"

using namespace zv;

namespace {

using zvtest::MISS;
constexpr double H = 50000.0;  // grid length, m
constexpr double GRAV = 9.80616;

struct Field {
  int nx, ny;
  std::vector<float> g;
  Field(int nx_, int ny_, const std::function<double(int, int)>& at) : nx(nx_), ny(ny_), g(n()) {
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) g[idx(i, j)] = static_cast<float>(at(i, j));
  }
  std::size_t n() const { return static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny); }
  std::size_t idx(int i, int j) const { return static_cast<std::size_t>(j) * nx + i; }
  const float* data() const { return g.data(); }
};

// The kernels difference with the grid-distance plane (no constant row
// spacing of an open file).
class FrontKernels : public ::testing::Test {
 protected:
  void SetUp() override { GRIDNAV = {}; }
  void TearDown() override { GRIDNAV = {}; }
  static std::vector<float> dmap(int nx, int ny) { return std::vector<float>(static_cast<std::size_t>(nx * ny), static_cast<float>(H)); }
};

TEST_F(FrontKernels, LinearFieldGivesZeroSpeedAndWaveAndNoFrontZone) {
  const int nx = 12, ny = 9;
  const Field w(nx, ny, [](int i, int j) { return 280.0 + 0.5 * i + 0.25 * j; });
  const Field u(nx, ny, [](int i, int j) { return 10.0 + 0.7 * j * j - 0.2 * i; });
  const Field v(nx, ny, [](int i, int j) { return -3.0 + 0.4 * i * j; });
  const Field z(nx, ny, [](int i, int j) { return 5500.0 + 3.0 * i * i - 5.0 * j; });
  const Field f(nx, ny, [](int, int j) { return 1.0E-4 + 1.0E-6 * j; });
  const auto d = dmap(nx, ny);
  std::vector<float> s1(w.n()), s2(w.n()), wave(w.n()), zone(w.n());
  front_speed(w.data(), u.data(), v.data(), d.data(), GridNav{}, nx, ny, s1.data(), s2.data());
  front_wave(w.data(), z.data(), f.data(), d.data(), GridNav{}, nx, ny, wave.data());
  front_zone(w.data(), d.data(), GridNav{}, nx, ny, zone.data());
  for (std::size_t k = 0; k < w.n(); ++k) {
    EXPECT_NEAR(s1[k], 0.0f, 1.0E-15f) << k;
    EXPECT_NEAR(s2[k], 0.0f, 1.0E-15f) << k;
    EXPECT_NEAR(wave[k], 0.0f, 1.0E-15f) << k;
    // The gradient of G vanishes everywhere: the orientation is undefined.
    EXPECT_EQ(zone[k], MISS) << k;
  }
}

TEST_F(FrontKernels, LinearGradientMagnitudeGivesZeroFrontZone) {
  const int nx = 14, ny = 8;
  // dW/dx = 0.02 (i + 5) / H: G grows linearly across the grid.
  const Field w(nx, ny, [](int i, int) { return 270.0 + 0.01 * (i + 5) * (i + 5); });
  const auto d = dmap(nx, ny);
  std::vector<float> zone(w.n());
  front_zone(w.data(), d.data(), GridNav{}, nx, ny, zone.data());
  for (int j = 1; j < ny - 1; ++j)
    for (int i = 3; i <= nx - 4; ++i) EXPECT_NEAR(zone[w.idx(i, j)], 0.0f, 1.0E-4f) << i << " " << j;
}

TEST_F(FrontKernels, TanhFrontIsLocatedAtItsCentreAndTheEdgesCopyInwards) {
  // A front along a line at 30 degrees to the y axis, 3 grid lengths wide.
  const int nx = 31, ny = 25;
  const double a = 30.0 * 3.14159265358979 / 180.0;
  auto across = [&](int i, int j) { return ((i - 15.0) * std::cos(a) - (j - 12.0) * std::sin(a)) / 3.0; };
  const Field w(nx, ny, [&](int i, int j) { return 285.0 + 6.0 * std::tanh(across(i, j)); });
  const auto d = dmap(nx, ny);
  std::vector<float> zone(w.n());
  front_zone(w.data(), d.data(), GridNav{}, nx, ny, zone.data());
  // Along the middle row the largest value lies on the front's centre line.
  const int j = 12;
  int best = 2;
  for (int i = 2; i < nx - 2; ++i)
    if (zone[w.idx(i, j)] > zone[w.idx(best, j)]) best = i;
  EXPECT_NEAR(best, 15, 1);
  EXPECT_GT(zone[w.idx(best, j)], 0.0f);
  EXPECT_LT(zone[w.idx(best + 5, j)], zone[w.idx(best, j)]);
  // Edges: the inward neighbour, the corner through its row and column.
  EXPECT_EQ(zone[w.idx(0, 0)], zone[w.idx(1, 1)]);
  EXPECT_EQ(zone[w.idx(nx - 1, ny - 1)], zone[w.idx(nx - 2, ny - 2)]);
  for (int jj = 1; jj < ny - 1; ++jj) {
    EXPECT_EQ(zone[w.idx(0, jj)], zone[w.idx(1, jj)]);
    EXPECT_EQ(zone[w.idx(nx - 1, jj)], zone[w.idx(nx - 2, jj)]);
  }
  for (int i = 0; i < nx; ++i) {
    EXPECT_EQ(zone[w.idx(i, 0)], zone[w.idx(i, 1)]);
    EXPECT_EQ(zone[w.idx(i, ny - 1)], zone[w.idx(i, ny - 2)]);
  }
}

TEST_F(FrontKernels, FrontSpeedIsTheShearAlongTheGradientOfG) {
  // W = 0.01 (i + 5)^2: Gx = 0.02 / H^2, Gy = 0; u = 2 j, v = 3 i:
  // first = Gx du/dx + Gy dv/dx = 0, second = Gx du/dy = 0.02 / H^2 * 2 / H.
  const int nx = 12, ny = 9;
  const Field w(nx, ny, [](int i, int) { return 270.0 + 0.01 * (i + 5) * (i + 5); });
  const Field u(nx, ny, [](int, int j) { return 2.0 * j; });
  const Field v(nx, ny, [](int i, int) { return 3.0 * i; });
  const auto d = dmap(nx, ny);
  std::vector<float> s1(w.n()), s2(w.n());
  front_speed(w.data(), u.data(), v.data(), d.data(), GridNav{}, nx, ny, s1.data(), s2.data());
  const double gx = 0.02 / (H * H), want2 = gx * 2.0 / H;
  for (int j = 1; j < ny - 1; ++j)
    for (int i = 3; i <= nx - 4; ++i) {
      EXPECT_NEAR(s1[w.idx(i, j)], 0.0, 1.0E-3 * want2);
      EXPECT_NEAR(s2[w.idx(i, j)], want2, 1.0E-3 * want2);
    }
}

TEST_F(FrontKernels, FrontalAdvectionCases) {
  const int nx = 61, ny = 61;
  const auto d = dmap(nx, ny);
  const Field f(nx, ny, [](int, int) { return 1.0E-4; });
  std::vector<float> out(static_cast<std::size_t>(nx * ny));
  // Flat heights: no geostrophic wind, no advection.
  {
    const Field z(nx, ny, [](int, int) { return 1500.0; });
    const Field t(nx, ny, [](int i, int j) { return 290.0 + 0.3 * i - 0.1 * j * j; });
    front_advection(t.data(), z.data(), f.data(), d.data(), GridNav{}, nx, ny, out.data());
    for (float x : out) EXPECT_EQ(x, 0.0f);
  }
  // A field that is a function of the height alone is not advected.
  {
    const Field z(nx, ny, [](int i, int j) { return 1500.0 + 2.0 * i - 3.0 * j; });
    const Field t(nx, ny, [&](int i, int j) { return 250.0 + 0.02 * z.g[z.idx(i, j)]; });
    front_advection(t.data(), z.data(), f.data(), d.data(), GridNav{}, nx, ny, out.data());
    for (float x : out) EXPECT_NEAR(x, 0.0f, 1.0E-8f);  // terms of 5E-6, float rounding
  }
  // Z = A sin(kx + c), T = B sin(ky + c): -(ug Tx + vg Ty) =
  // -g A B k^2 cos(kx + c) cos(ky + c) / f.  The phase keeps grid points off
  // the extrema, where the difference operators carry their left neighbour's
  // value across an exactly zero difference.
  {
    const double k = 2.0 * 3.14159265358979 / (60.0 * H), amp = 60.0, b = 4.0;
    const Field z(nx, ny, [&](int i, int) { return 1500.0 + amp * std::sin(k * i * H + 0.3); });
    const Field t(nx, ny, [&](int, int j) { return 285.0 + b * std::sin(k * j * H + 0.3); });
    front_advection(t.data(), z.data(), f.data(), d.data(), GridNav{}, nx, ny, out.data());
    const double peak = GRAV * amp * b * k * k / 1.0E-4;
    for (int j = 1; j < ny - 1; ++j)
      for (int i = 1; i < nx - 1; ++i) {
        const double want = -peak * std::cos(k * i * H + 0.3) * std::cos(k * j * H + 0.3);
        EXPECT_NEAR(out[z.idx(i, j)], want, 0.01 * peak) << i << " " << j;
      }
  }
  // A zero Coriolis parameter: missing there, not infinite.
  {
    Field f0 = f;
    f0.g[f0.idx(5, 5)] = 0.0f;
    const Field z(nx, ny, [](int i, int) { return 1500.0 + 2.0 * i; });
    const Field t(nx, ny, [](int, int j) { return 280.0 + 0.5 * j; });
    front_advection(t.data(), z.data(), f0.data(), d.data(), GridNav{}, nx, ny, out.data());
    EXPECT_EQ(out[z.idx(5, 5)], MISS);
    EXPECT_TRUE(std::isfinite(out[z.idx(6, 6)]));
    EXPECT_NE(out[z.idx(6, 6)], MISS);
  }
}

// --- Keyword routines on the analytic atmosphere ------------------------------

struct Atmos : zvtest::AtmosFile {
  explicit Atmos(std::vector<std::string> names) : AtmosFile(std::move(names)) { GRIDHDR.LEVEL = Name4(" 850"); }
  // A keyword routine through the hook table into plane 1 of a three-plane
  // buffer (-7 elsewhere); the status.
  int call(const DiagRoutine& r, int kind, std::vector<float>& planes) {
    planes.assign(np() * 3, -7.0f);
    DiagCall c;
    c.nav = current_grid_nav();
    c.stack = {planes.data(), planes.size()};
    c.nx = setup.nx;
    c.ny = setup.ny;
    c.plane[0] = planes.data();
    c.depth = 1;
    c.kind = kind;
    r(c);
    EXPECT_FALSE(c.unavailable);
    return c.status;
  }
};

bool all_finite(const float* g, std::size_t n) {
  return std::all_of(g, g + n, [](float x) { return std::isfinite(x) && x != MISS; });
}

TEST(FrontKeywords, EachFillsItsPlanesFromTheOpenFile) {
  Atmos a({"TEMP", "HGHT", "UGRD", "VGRD", "RELH"});
  const std::size_t n = a.np();
  struct Case {
    const char* name;
    const DiagRoutine& routine;
    int kind;
    int planes;
  };
  const Case cases[] = {{"FNZN", g_diag_hooks.FRNTZONE, 0, 1},  {"FNSP", g_diag_hooks.FRNTSPEED, 0, 2},
                        {"FNTW", g_diag_hooks.FRNTWAVE, 0, 1},  {"FNADVTA", g_diag_hooks.FRNTADVCT, 1, 1},
                        {"FNADVTW", g_diag_hooks.FRNTADVCT, 2, 1}};
  for (const Case& c : cases) {
    std::vector<float> p;
    ASSERT_EQ(a.call(c.routine, c.kind, p), 0) << c.name << a.fx.log();
    for (int k = 0; k < c.planes; ++k) EXPECT_TRUE(all_finite(p.data() + k * n, n)) << c.name << " plane " << k;
    EXPECT_TRUE(std::all_of(p.begin() + static_cast<long>(c.planes * n), p.end(), [](float x) { return x == -7.0f; }))
        << c.name << " wrote above its planes";
    EXPECT_EQ(GRIDHDR.LEVEL.view(), " 850") << c.name;
    EXPECT_EQ(GRIDHDR.FHR, 0) << c.name;
    EXPECT_EQ(IPRGMSG, 1) << c.name;
  }
  // The analytic atmosphere's v varies in x: the frontal advection of THTS
  // is not zero everywhere.
  std::vector<float> p;
  ASSERT_EQ(a.call(g_diag_hooks.FRNTADVCT, 1, p), 0);
  EXPECT_TRUE(std::any_of(p.begin(), p.begin() + static_cast<long>(n), [](float x) { return std::fabs(x) > 1.0E-7f; }));
}

TEST(FrontKeywords, AFailedFetchFailsTheKeywordAndWritesNothing) {
  Atmos a({"TEMP", "RELH"});  // no heights, no winds
  struct Case {
    const char* name;
    const DiagRoutine& routine;
    int kind;
  };
  const Case cases[] = {{"FNSP", g_diag_hooks.FRNTSPEED, 0},
                        {"FNTW", g_diag_hooks.FRNTWAVE, 0},
                        {"FNADVTA", g_diag_hooks.FRNTADVCT, 1},
                        {"FNADVTW", g_diag_hooks.FRNTADVCT, 2}};
  for (const Case& c : cases) {
    std::vector<float> p;
    EXPECT_NE(a.call(c.routine, c.kind, p), 0) << c.name;
    EXPECT_TRUE(std::all_of(p.begin(), p.end(), [](float x) { return x == -7.0f; })) << c.name;
  }
}

TEST(FrontKeywords, NoTemperatureNoFrontZone) {
  Atmos b({"HGHT", "UGRD", "VGRD"});
  std::vector<float> p;
  EXPECT_NE(b.call(g_diag_hooks.FRNTZONE, 0, p), 0);
  EXPECT_TRUE(std::all_of(p.begin(), p.end(), [](float x) { return x == -7.0f; }));
}

}  // namespace
