// Wind, geostrophic wind, stream functions and the Jacobian on real files:
// the sample model run (whose stored winds are geostrophic with its own map
// distances) and a small file with near-surface winds only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/datafile.h"
#include "common/gridhdr.h"
#include "common/gridnavvalue.h"
#include "common/hooks_exec.h"
#include "data/fixture.h"
#include "data/getlvl.h"
#include "data/grdopn.h"
#include "data/mpfltn.h"
#include "kernels/kinematics.h"
#include "kernels/stackwrap.h"
#include "kernels/windfields.h"
#include "sample_run.h"
#include "tools/qdxsample.h"
#include "support/fetch_stubs.h"

using namespace zv;
using zvtest::QdxFixture;

namespace {

std::int16_t s16(int v) { return static_cast<std::int16_t>(v); }

struct SampleRun : ::testing::Test {
  QdxFixture fx;
  int nx = 0, ny = 0;
  GridStack st{std::size_t{93 * 65 * 16}};
  void SetUp() override {
    ASSERT_EQ(zvtest::open_sample_run(fx, nx, ny), "");
    g_exec_hooks.reset();
    g_test_fields = {};
    GRIDHDR.LEVEL = " 500";
    GRIDHDR.FHR = 12;
  }
  void TearDown() override {
    g_exec_hooks.reset();
    g_test_fields = {};
    g_test_fields = {};
  }
  std::size_t n() const { return static_cast<std::size_t>(nx * ny); }
  std::vector<float> fetch(const char* name) {
    auto g = zvtest::fetch_field(name, nx, ny);
    EXPECT_EQ(g.size(), n()) << name;
    return g;
  }
  std::vector<float> geometry(const char* name) {
    auto g = zvtest::geometry_field(name, nx, ny);
    EXPECT_EQ(g.size(), n()) << name;
    return g;
  }
  float* plane(int k) { return stack_plane(st, k, nx, ny); }
};

TEST_F(SampleRun, GeostrophicWindMatchesTheStoredWinds) {
  const auto z = fetch("HGHT"), u = fetch("UGRD"), v = fetch("VGRD");
  const auto dmap = geometry("DMAP    "), f = geometry("FFFF    ");
  std::copy(z.begin(), z.end(), plane(1));
  std::int16_t depth = 1;
  int status = -1;
  WGEOSX(st, nx, ny, depth, dmap.data(), current_grid_nav(), f.data(), 1, s16(nx), 1, s16(ny), status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(depth, 2);
  int checked = 0;
  for (int j = 2; j < ny; ++j)
    for (int i = 2; i < nx; ++i) {
      const std::size_t k = static_cast<std::size_t>((j - 1) * nx + (i - 1));
      const float su = std::fabs(u[k]) + std::fabs(v[k]);
      ASSERT_NEAR(plane(1)[k], u[k], 0.005f * su + 0.01f) << i << "," << j;
      ASSERT_NEAR(plane(2)[k], v[k], 0.005f * su + 0.01f) << i << "," << j;
      ++checked;
    }
  EXPECT_EQ(checked, 91 * 63);
}

TEST_F(SampleRun, WindPushesTheStoredComponents) {
  const auto u = fetch("UGRD"), v = fetch("VGRD");
  std::int16_t depth = 1;
  int status = -1;
  WIND(st, nx, ny, depth, 0, 0, 0, 0, status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(depth, 3);
  EXPECT_EQ(st.STKNAM[1].trimmed(), "UGRD");
  EXPECT_EQ(st.STKNAM[2].trimmed(), "VGRD");
  EXPECT_TRUE(std::equal(u.begin(), u.end(), plane(2)));
  EXPECT_TRUE(std::equal(v.begin(), v.end(), plane(3)));
}

// The vorticity of the stored (geostrophic) wind against the Laplacian of
// the height: zeta = g/f del^2 Z where f varies little; compared in the
// mean over the interior, and the Jacobian of a field with itself is 0.
TEST_F(SampleRun, VorticityAndJacobianOfTheSampleFields) {
  const auto u = fetch("UGRD"), v = fetch("VGRD");
  const auto dmap = geometry("DMAP    ");
  std::copy(u.begin(), u.end(), plane(1));
  std::copy(v.begin(), v.end(), plane(2));
  std::int16_t depth = 2;
  int status = -1;
  KNMTCS(st, nx, ny, dmap.data(), current_grid_nav(), depth, 0, 0, 0, 0, "DVRG", status);
  ASSERT_EQ(status, 0);
  // A geostrophic wind with f and the map factor nearly constant has almost
  // no divergence compared with its vorticity.
  std::vector<float> dvrg(plane(1), plane(1) + n());
  std::copy(u.begin(), u.end(), plane(1));
  std::copy(v.begin(), v.end(), plane(2));
  depth = 2;
  KNMTCS(st, nx, ny, dmap.data(), current_grid_nav(), depth, 0, 0, 0, 0, "RVRT", status);
  ASSERT_EQ(status, 0);
  double sd = 0, sv = 0;
  for (int j = 10; j < ny - 10; ++j)
    for (int i = 10; i < nx - 10; ++i) {
      const std::size_t k = static_cast<std::size_t>((j - 1) * nx + (i - 1));
      sd += std::fabs(dvrg[k]);
      sv += std::fabs(plane(1)[k]);
    }
  EXPECT_GT(sv, 0.0);
  EXPECT_LT(sd, 0.2 * sv);

  const auto z = fetch("HGHT");
  std::copy(z.begin(), z.end(), plane(1));
  std::copy(z.begin(), z.end(), plane(2));
  depth = 2;
  CALCJCBN(st, current_grid_nav(), nx, ny, depth);
  ASSERT_EQ(depth, 1);
  for (std::size_t k = 0; k < n(); ++k) ASSERT_NEAR(plane(1)[k], 0.0f, 1.0E-9f);
  // J(Z, T) with the fetched distances equals the kernel with DMAP itself.
  const auto t = fetch("TEMP");
  std::copy(z.begin(), z.end(), plane(1));
  std::copy(t.begin(), t.end(), plane(2));
  depth = 2;
  CALCJCBN(st, current_grid_nav(), nx, ny, depth);
  std::vector<float> want(n());
  jacobian(z.data(), t.data(), want.data(), dmap.data(), current_grid_nav(), nx, ny);
  EXPECT_TRUE(std::equal(want.begin(), want.end(), plane(1)));
}

TEST_F(SampleRun, StreamFunctionsOnTheSample) {
  const auto z = fetch("HGHT"), t = fetch("TEMP");
  std::int16_t depth = 1;
  int status = -1;
  CALSTRM(st, depth, nx, ny, status);
  ASSERT_EQ(status, 0);
  for (std::size_t k = 0; k < n(); k += 97)
    ASSERT_FLOAT_EQ(plane(1)[k], z[k] * 104931.4f * 0.00001f);
  // The sample has no dew point the fetch can derive yet: a failure, said.
  CALCPSYM(st, nx, ny, depth, status);
  EXPECT_NE(status, 0);
  // With a dew point 10 K below the temperature.
  g_test_fields.grdget = [this](const Item& name, std::span<float> g, int x, int y) {
    const bool dew = name.trimmed() == "DWPT";
    Chars<10> nm(dew ? "TEMP" : name.trimmed());
    int st2 = 0;
    GRDGET(nm, g.data(), x, y, st2);
    if (dew)
      for (std::size_t k = 0; k < n(); ++k) g[k] -= 10.0f;
    return st2;
  };
  CALCPSYM(st, nx, ny, depth, status);
  ASSERT_EQ(status, 0);
  for (std::size_t k = 0; k < n(); k += 97) {
    ASSERT_FLOAT_EQ(plane(1)[k], psym_point(t[k], z[k], t[k] - 10.0f, 500.0f)) << k;
    // (cp T + g z) / 10 with T in Celsius (as the fetch delivers it);
    // moisture adds a little.
    const float dry = (1004.6f * t[k] + 9.80665f * z[k]) / 10.0f;
    ASSERT_GE(plane(1)[k], dry - 0.01f) << k;
    ASSERT_LT(plane(1)[k], dry + 100.46f) << k;
  }
  EXPECT_EQ(GRIDHDR.FHR, 12);
  EXPECT_EQ(GRIDHDR.LEVEL.view(), " 500");
}

// A file whose only winds are at 10 m.
struct TenMetre : ::testing::Test {
  QdxFixture fx;
  virtual bool with_v() const { return true; }
  int nx = 0, ny = 0;
  GridStack st{std::size_t{10 * 8 * 12}};
  void SetUp() override {
    fx.standard();
    fx.add("UGRD", " 10M", 0);
    if (with_v()) fx.add("VGRD", " 10M", 0);
    fx.add("TEMP", " SFC", 0);
    ASSERT_EQ(fx.write(), "");
    CFILESTRING = "OPEN MODEL\\23010100.GFS";
    int status = 0;
    GRDOPN(true, nx, ny, nullptr, status);
    ASSERT_EQ(status, 0);
    nx = GRIDHDR.NX;
    ny = GRIDHDR.NY;
    g_exec_hooks.reset();
    g_test_fields = {};
    GRIDHDR.FHR = 0;
  }
};

TEST_F(TenMetre, SurfaceWindFallsBackToTenMetres) {
  GRIDHDR.LEVEL = " SFC";
  std::int16_t depth = 0;
  int status = -1;
  WIND(st, nx, ny, depth, 0, 0, 0, 0, status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(depth, 2);
  EXPECT_EQ(GRIDHDR.LEVEL.view(), " SFC");
  const int iu = fx.index_of("UGRD", " 10M", 0), iv = fx.index_of("VGRD", " 10M", 0);
  const float* u = stack_plane(st, 1, nx, ny);
  const float* v = stack_plane(st, 2, nx, ny);
  for (int k = 0; k < nx * ny; ++k) {
    ASSERT_FLOAT_EQ(u[k], zvtest::fixture_value(iu, k));
    ASSERT_FLOAT_EQ(v[k], zvtest::fixture_value(iv, k));
  }
}

TEST_F(TenMetre, NoWindAtAPressureLevel) {
  GRIDHDR.LEVEL = " 500";
  std::int16_t depth = 1;
  int status = 0;
  WIND(st, nx, ny, depth, 0, 0, 0, 0, status);
  EXPECT_NE(status, 0);
  EXPECT_EQ(depth, 1);
  EXPECT_EQ(GRIDHDR.LEVEL.view(), " 500");
}

// Only a u component at 10 m: a half wind is no wind.
struct HalfWind : TenMetre {
  bool with_v() const override { return false; }
};

TEST_F(HalfWind, NoNearSurfaceWindAnywhere) {
  GRIDHDR.LEVEL = " SFC";
  std::int16_t depth = 0;
  int status = 0;
  WIND(st, nx, ny, depth, 0, 0, 0, 0, status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(depth, 0);
  EXPECT_EQ(GRIDHDR.LEVEL.view(), " SFC");
  EXPECT_NE(fx.log().find("NO WINDS FOUND..."), std::string::npos);
}

}  // namespace
