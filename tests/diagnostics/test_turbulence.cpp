// Turbulence indices: the horizontal and vertical terms on analytic winds
// (uniform wind, linear stretching, the same wind at two levels), the edges,
// and the keyword routine on the analytic atmosphere file (the next pressure
// level above from the level list, the failures of the list and the level).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/gridhdr.h"
#include "common/hooks_data.h"
#include "common/hooks_diag.h"
#include "diagnostics/atmos_file.h"
#include "diagnostics/turbulence.h"
#include "support/grid_missing.h"

using namespace zv;

namespace {

using zvtest::MISS;

struct Planes {
  int nx = 9, ny = 7;
  std::size_t n() const { return static_cast<std::size_t>(nx * ny); }
  std::vector<float> make(float (*f)(int, int)) const {
    std::vector<float> g(n());
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) g[static_cast<std::size_t>(j * nx + i)] = f(i, j);
    return g;
  }
};

TEST(TurbulenceKernels, UniformWindAndSameWindAtBothLevelsGiveZero) {
  const Planes p;
  const auto u = p.make([](int, int) { return 12.5f; }), v = p.make([](int, int) { return -4.0f; });
  const std::vector<float> d2(p.n(), 1.0E5f);
  std::vector<float> h(p.n(), -1.0f), vt(p.n(), -1.0f);
  turbulence_horizontal(u.data(), v.data(), d2.data(), d2.data(), p.nx, p.ny, h.data());
  for (float x : h) EXPECT_EQ(x, 0.0f);
  // A sheared wind that is the same at both levels.
  const auto us = p.make([](int i, int j) { return 10.0f + 2.0f * static_cast<float>(i * j); });
  const auto z = p.make([](int, int) { return 3000.0f; }), za = p.make([](int i, int) { return 4500.0f + i; });
  turbulence_vertical(us.data(), v.data(), z.data(), us.data(), v.data(), za.data(), p.nx, p.ny, vt.data());
  for (float x : vt) EXPECT_EQ(x, 0.0f);
}

TEST(TurbulenceKernels, StretchingGivesAQuarterOfTheDerivativesAndEdgesCopyInwards) {
  // u = a x: the forward differences over twice the spacing, halved, give
  // du/dx / 4 for both the stretching deformation and the divergence.
  const Planes p;
  const double a = 2.0E-4, h = 5.0E4;
  std::vector<float> u(p.n()), v(p.n(), 0.0f), d2(p.n(), static_cast<float>(2 * h)), out(p.n());
  for (int j = 0; j < p.ny; ++j)
    for (int i = 0; i < p.nx; ++i) u[static_cast<std::size_t>(j * p.nx + i)] = static_cast<float>(a * i * h + 0.1 * j * j);
  turbulence_horizontal(u.data(), v.data(), d2.data(), d2.data(), p.nx, p.ny, out.data());
  for (int j = 0; j < p.ny; ++j)
    for (int i = 0; i < p.nx; ++i) {
      const int jj = std::min(j, p.ny - 2);
      const double uy = 0.1 * ((jj + 1) * (jj + 1) - jj * jj) * 0.5 / (2 * h);
      const double ux = a / 4;
      const double want = (ux + std::sqrt(uy * uy + ux * ux)) * 1.0E5;
      EXPECT_NEAR(out[static_cast<std::size_t>(j * p.nx + i)], want, 1e-4 * want) << i << " " << j;
    }
  // The vertical shear of a wind growing 3 m/s over 1500 m, and equal
  // heights, which have no shear.
  std::vector<float> ua(p.n()), z(p.n(), 3000.0f), za(p.n(), 4500.0f), vt(p.n());
  for (std::size_t k = 0; k < p.n(); ++k) ua[k] = u[k] + 3.0f;
  za[static_cast<std::size_t>(2 * p.nx + 3)] = 3000.0f;
  turbulence_vertical(u.data(), v.data(), z.data(), ua.data(), v.data(), za.data(), p.nx, p.ny, vt.data());
  EXPECT_NEAR(vt[0], 3.0 / 1500.0 * 100.0, 1e-5);
  EXPECT_EQ(vt[static_cast<std::size_t>(2 * p.nx + 3)], MISS);
  EXPECT_EQ(vt[static_cast<std::size_t>(p.nx - 1)], vt[static_cast<std::size_t>(p.nx - 2)]);
  // A missing input: missing, never a number made from the marker.
  u[static_cast<std::size_t>(3 * p.nx + 4)] = MISS;
  turbulence_horizontal(u.data(), v.data(), d2.data(), d2.data(), p.nx, p.ny, out.data());
  EXPECT_EQ(out[static_cast<std::size_t>(3 * p.nx + 4)], MISS);
  EXPECT_EQ(out[static_cast<std::size_t>(3 * p.nx + 3)], MISS);
  EXPECT_EQ(out[static_cast<std::size_t>(2 * p.nx + 4)], MISS);
  EXPECT_NE(out[0], MISS);
}

// --- The keyword routine on the analytic atmosphere --------------------------

struct Atmos : zvtest::AtmosFile {
  explicit Atmos(std::vector<int> levels) : AtmosFile({"HGHT", "UGRD", "VGRD"}, std::move(levels)) {}
  // The keyword through the hook table as the executor calls it: u in
  // plane 1, v in plane 2, the depth raised to 3; the result in plane 1.
  int call(int selector, const char* level, std::vector<float>& result) {
    GRIDHDR.LEVEL = Name4(level);
    const int p = std::stoi(level);
    std::vector<float> stack(np() * 4, -7.0f);
    for (int j = 0; j < setup.ny; ++j)
      for (int i = 0; i < setup.nx; ++i) {
        stack[static_cast<std::size_t>(j * setup.nx + i)] = static_cast<float>(value("UGRD", i, j, p));
        stack[np() + static_cast<std::size_t>(j * setup.nx + i)] = static_cast<float>(value("VGRD", i, j, p));
      }
    DiagCall c;
    c.stack = {stack.data(), stack.size()};
    c.nx = setup.nx;
    c.ny = setup.ny;
    c.plane[0] = stack.data() + np();
    c.plane[1] = stack.data() + 2 * np();
    c.plane[2] = stack.data();
    c.plane[3] = stack.data() + 2 * np();
    c.depth = 3;
    c.kind = selector;
    g_diag_hooks.CALCTURB(c);
    EXPECT_FALSE(c.unavailable);
    result.assign(stack.begin(), stack.begin() + static_cast<long>(np()));
    return c.status;
  }
};

TEST(TurbulenceKeyword, IndicesOnTheAnalyticAtmosphere) {
  Atmos a({1000, 925, 850, 700, 600, 500});
  std::vector<float> h, v, t;
  ASSERT_EQ(a.call(1, " 850", h), 0) << a.fx.log();
  ASSERT_EQ(a.call(2, " 850", v), 0) << a.fx.log();
  ASSERT_EQ(a.call(3, " 850", t), 0) << a.fx.log();
  EXPECT_EQ(GRIDHDR.LEVEL.view(), " 850");
  const int nx = a.setup.nx;
  for (int j = 0; j < a.setup.ny - 1; ++j)
    for (int i = 0; i < nx - 1; ++i) {
      const std::size_t k = static_cast<std::size_t>(j * nx + i);
      // u grows by 20 * 0.15 = 3 m/s from 850 to 700 hPa, v not at all.
      const double dz = a.value("HGHT", i, j, 700) - a.value("HGHT", i, j, 850);
      EXPECT_NEAR(v[k], 3.0 / dz * 100.0, 1e-3 * 3.0 / dz * 100.0) << i << " " << j;
      EXPECT_NEAR(t[k], h[k] + v[k], 1e-5 * (h[k] + v[k])) << i << " " << j;
    }
}

TEST(TurbulenceKeyword, HorizontalIndexNeedsNoLevelList) {
  Atmos a({850, 700});
  std::vector<float> h;
  ASSERT_EQ(a.call(1, " 850", h), 0) << a.fx.log();
  EXPECT_TRUE(std::none_of(h.begin(), h.end(), [](float x) { return x == MISS || x == -7.0f; }));
  std::vector<float> v;
  EXPECT_EQ(a.call(2, " 850", v), 2);  // fewer than 5 pressure levels
}

TEST(TurbulenceKeyword, TopOrUnlistedLevelFails) {
  Atmos a({1000, 925, 850, 700, 600, 500});
  std::vector<float> r;
  EXPECT_EQ(a.call(2, " 500", r), 2);  // nothing above the top level
  EXPECT_TRUE(std::all_of(r.begin(), r.end(), [](float x) { return x != MISS; }));  // u left alone
  EXPECT_EQ(a.call(3, " 300", r), 2);  // not a level of the file
}

}  // namespace
