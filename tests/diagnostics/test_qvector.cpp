// Q- and F-vectors on a flat grid of closed-form fields: the split along and
// across the isentropes, the vector of simple analytic flows, the Q-vector of
// Hoskins, Draghici and Davies (1978) for a geostrophic flow, the surface-wind
// fall-back and the thermal-wind form of a layer.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "common/gridhdr.h"
#include "diagnostics/qvector.h"
#include "flat_grid.h"
#include "support/grid_missing.h"

using namespace zv;
using zvtest::FlatGrid;

namespace {

using zvtest::MISS;
constexpr float G = 9.80616f;
constexpr double PI = 3.14159265358979323846;

// --- The split along and across the isentropes ------------------------------

TEST(QPart, Cases) {
  struct Case {
    const char* what;
    float tx, ty, qx, qy, s;
    float sx, sy, nx, ny;  // expected, in units of |q|
  };
  const float m = 2.0f;
  const double tq = -0.7 * PI, tg = 0.75 * PI;
  const Case cases[] = {
      // Angles near +-pi: along 1.25 pi.
      {"wrap", static_cast<float>(std::cos(tg)), static_cast<float>(std::sin(tg)),
       static_cast<float>(m * std::cos(tq)), static_cast<float>(m * std::sin(tq)), 1.0f, -0.698f, -0.698f, 0.111f,
       -0.111f},
      // Exactly along an isentrope: the whole vector is along.
      {"along", 0.0f, 1.0f, m, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f},
      // Exactly along the gradient: the whole vector is across.
      {"across", 1.0f, 0.0f, m, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f},
      {"against the gradient", 1.0f, 0.0f, -m, 0.0f, 1.0f, 0.0f, 0.0f, -1.0f, 0.0f},
  };
  for (const Case& c : cases) {
    float qx = c.qx, qy = c.qy, sx = 0, sy = 0, nx = 0, ny = 0;
    QPART(c.tx, c.ty, qx, qy, sx, sy, nx, ny, c.s);
    EXPECT_NEAR(sx / m, c.sx, 5e-4) << c.what;
    EXPECT_NEAR(sy / m, c.sy, 5e-4) << c.what;
    EXPECT_NEAR(nx / m, c.nx, 5e-4) << c.what;
    EXPECT_NEAR(ny / m, c.ny, 5e-4) << c.what;
  }
  // A zero vector comes back as (1.0E-13, 1.0E-13), written back too; a zero
  // gradient (or scale) partitions against pi/4, along which that vector lies.
  float qx = 0, qy = 0, sx = 0, sy = 0, nx = 0, ny = 0;
  QPART(0.0f, 0.0f, qx, qy, sx, sy, nx, ny, 1.0f);
  EXPECT_EQ(qx, 1.0E-13f);
  EXPECT_EQ(qy, 1.0E-13f);
  EXPECT_NEAR(sx + nx, 1.0E-13f, 1e-19f);
  EXPECT_NEAR(sy + ny, 1.0E-13f, 1e-19f);
  // Scale 0: the gradient (1, 0) is ignored, the direction is pi/4; the
  // vector (1, -1) lies along an isentrope then.
  qx = 1.0f;
  qy = -1.0f;
  QPART(1.0f, 0.0f, qx, qy, sx, sy, nx, ny, 0.0f);
  EXPECT_NEAR(sx, 1.0f, 1e-6f);
  EXPECT_NEAR(sy, -1.0f, 1e-6f);
  EXPECT_NEAR(nx, 0.0f, 1e-6f);
  EXPECT_NEAR(ny, 0.0f, 1e-6f);
}

TEST(QPart, PartsAddBackAndAreOrthogonal) {
  std::mt19937 rng(59);
  std::uniform_real_distribution<double> angle(-PI, PI), expo(-3.0, 3.0), scale(0.1, 1.0E5);
  for (int c = 0; c < 100000; ++c) {
    const double a = angle(rng), b = angle(rng);
    const float m = static_cast<float>(std::pow(10.0, expo(rng)));
    const float tx = static_cast<float>(std::cos(b) * 1.0E-5), ty = static_cast<float>(std::sin(b) * 1.0E-5);
    float qx = static_cast<float>(m * std::cos(a)), qy = static_cast<float>(m * std::sin(a));
    const float qx0 = qx, qy0 = qy;
    float sx = 0, sy = 0, nx = 0, ny = 0;
    QPART(tx, ty, qx, qy, sx, sy, nx, ny, static_cast<float>(scale(rng)));
    ASSERT_NEAR(sx + nx, qx0, 3e-6f * m) << c;
    ASSERT_NEAR(sy + ny, qy0, 3e-6f * m) << c;
    // The along part is perpendicular to the gradient, the across part
    // parallel to it.
    const float gx = static_cast<float>(std::cos(b)), gy = static_cast<float>(std::sin(b));
    ASSERT_NEAR(sx * gx + sy * gy, 0.0f, 3e-6f * m) << c;
    ASSERT_NEAR(nx * gy - ny * gx, 0.0f, 3e-6f * m) << c;
  }
}

// --- The vectors on the flat grid -------------------------------------------

struct QVector : FlatGrid {
  std::vector<float> out;
  // Runs the mode; returns the status, out holds both planes.
  int run(int mode, int* depth_out = nullptr) {
    out.assign(2 * n(), -1.0f);
    int depth = 3;
    const int st = QFVECTOR(out.data(), current_grid_nav(), nx, ny, mode, depth);
    if (depth_out) *depth_out = depth;
    return st;
  }
  float c1(int i, int j) const { return out[at(i, j)]; }
  float c2(int i, int j) const { return out[n() + at(i, j)]; }
  // Every point at least `edge` points inside the grid.
  template <class F>
  void each(int edge, F f) {
    for (int j = 1 + edge; j <= ny - edge; ++j)
      for (int i = 1 + edge; i <= nx - edge; ++i) f(i, j);
  }
};

TEST_F(QVector, ActualWindOfSimpleFlows) {
  struct Case {
    const char* what;
    std::function<float(float, float)> theta, u, v;
    float c1, c2;
  };
  const Case cases[] = {
      {"T = x, u = y", [](float x, float) { return x; }, [](float, float y) { return y; },
       [](float, float) { return 0.0f; }, 0.0f, -1.0f},
      {"uniform wind", [](float x, float y) { return 0.001f * x + 0.003f * y; },
       [](float, float) { return 12.0f; }, [](float, float) { return -7.0f; }, 0.0f, 0.0f},
      {"no gradient", [](float, float) { return 290.0f; }, [](float x, float y) { return 1e-4f * (x - y); },
       [](float x, float) { return 2e-4f * x; }, 0.0f, 0.0f},
      // Stretching along x across a gradient along x: -(dT/dx du/dx) = -2.
      {"stretching", [](float x, float) { return 2.0f * x; }, [](float x, float) { return x; },
       [](float, float y) { return -y; }, -2.0f, 0.0f},
  };
  for (const Case& c : cases) {
    set("THTA", c.theta);
    set("UGRD", c.u);
    set("VGRD", c.v);
    int depth = 0;
    ASSERT_EQ(run(1, &depth), 0) << c.what;
    EXPECT_EQ(depth, 4);
    each(0, [&](int i, int j) {
      ASSERT_NEAR(c1(i, j), c.c1, 1e-5f) << c.what;
      ASSERT_NEAR(c2(i, j), c.c2, 1e-5f) << c.what;
    });
  }
}

TEST_F(QVector, ComponentsAndPartsOfTheVector) {
  set("THTA", [](float x, float y) { return 300.0f + 1e-5f * x - 2e-5f * y; });
  set("UGRD", [](float x, float y) { return 1e-4f * x + 3e-5f * y; });
  set("VGRD", [](float x, float y) { return -5e-5f * x - 1e-4f * y; });
  ASSERT_EQ(run(1), 0);
  const std::vector<float> whole = out;
  int depth = 0;
  ASSERT_EQ(run(7, &depth), 0);  // "FVCTU"
  EXPECT_EQ(depth, 3);
  for (std::size_t k = 0; k < n(); ++k) ASSERT_EQ(out[k], whole[k]);
  ASSERT_EQ(run(8, &depth), 0);  // "FVCTV"
  EXPECT_EQ(depth, 3);
  for (std::size_t k = 0; k < n(); ++k) ASSERT_EQ(out[k], whole[n() + k]);
  ASSERT_EQ(run(3), 0);  // along
  const std::vector<float> along = out;
  ASSERT_EQ(run(5), 0);  // across
  for (std::size_t k = 0; k < 2 * n(); ++k) ASSERT_NEAR(along[k] + out[k], whole[k], 1e-6f * std::fabs(whole[k]) + 1e-15f);
  // The single components of the parts.
  ASSERT_EQ(run(12), 0);  // "FVCTSV"
  for (std::size_t k = 0; k < n(); ++k) ASSERT_EQ(out[k], along[n() + k]);
  ASSERT_EQ(run(15), 0);  // "FVCTNU"
  for (std::size_t k = 0; k < n(); ++k) ASSERT_NEAR(out[k] + along[k], whole[k], 1e-6f * std::fabs(whole[k]) + 1e-15f);
}

// Hoskins et al. (1978): Q = -(dVg/dx . grad T, dVg/dy . grad T) with the
// geostrophic wind of z = c1 x^2 + c2 x y + c3 y^2 and T = a x + b y.
TEST_F(QVector, GeostrophicFlowGivesTheAnalyticQ) {
  struct Case {
    double c1, c2, c3, a, b;
  };
  const Case cases[] = {{0.0, -2.0E-10, 0.0, 0.0, -1.0E-5},
                        {1.0E-10, 0.5E-10, -0.7E-10, 2.0E-5, 1.0E-5},
                        {-0.3E-10, 0.0, 0.8E-10, -1.0E-5, 0.4E-5}};
  for (const Case& c : cases) {
    // Off the grid's centre, so that no centred difference is exactly 0 (the
    // derivative kernels fill those from the left).
    fields["HGHT"] = [c](float x0, float y0, const std::string&, int) {
      const double x = x0 + 3000.0, y = y0 + 2000.0;
      return static_cast<float>(c.c1 * x * x + c.c2 * x * y + c.c3 * y * y);
    };
    set("THTA", [c](float x, float y) { return static_cast<float>(c.a * x + c.b * y); });
    ASSERT_EQ(run(2), 0);
    const double k = G / f0;
    // ug = -k (c2 x + 2 c3 y), vg = k (2 c1 x + c2 y).
    const double ugx = -k * c.c2, ugy = -k * 2 * c.c3, vgx = k * 2 * c.c1, vgy = k * c.c2;
    const double q1 = -(c.a * ugx + c.b * vgx), q2 = -(c.a * ugy + c.b * vgy);
    const double scale = std::fabs(q1) + std::fabs(q2);
    each(2, [&](int i, int j) {
      ASSERT_NEAR(c1(i, j), q1, 1e-3 * scale) << i << "," << j;
      ASSERT_NEAR(c2(i, j), q2, 1e-3 * scale) << i << "," << j;
    });
  }
  // Confluence (ug = a x, vg = -a y) across warm air to the south: Q points
  // south, towards the warm air.
  const double a = 2.0E-5;
  fields["HGHT"] = [&](float x, float y, const std::string&, int) {
    return static_cast<float>(-(f0 * a / G) * x * y);
  };
  set("THTA", [](float, float y) { return 290.0f - 1.0E-5f * y; });
  ASSERT_EQ(run(2), 0);
  each(1, [&](int i, int j) {
    ASSERT_NEAR(c1(i, j), 0.0f, 1e-13f);
    ASSERT_NEAR(c2(i, j), -a * 1.0E-5, 1e-3 * a * 1.0E-5);
  });
}

TEST_F(QVector, SurfaceWindFallBack) {
  set("THTA", [](float x, float) { return x; });
  // Winds only at " 10M": u = y.
  fields["UGRD"] = [](float, float y, const std::string& level, int) { return level == " 10M" ? y : NAN; };
  fields["VGRD"] = [](float, float, const std::string& level, int) { return level == " 10M" ? 0.0f : NAN; };
  GRIDHDR.LEVEL = " SFC";
  ASSERT_EQ(run(1), 0);
  EXPECT_EQ(GRIDHDR.LEVEL.str(), " SFC");
  EXPECT_TRUE(logged("QFVECTOR: SFC WIND ERROR!!!!!!!!!!!!!!!!!\n"));
  EXPECT_TRUE(logged("QFVECTOR: 2M WIND ERROR!!!!!!!!!!!!!!!!!!!\n"));
  EXPECT_FALSE(logged("QFVECTOR: 10M WIND ERROR"));
  each(0, [&](int i, int j) { ASSERT_NEAR(c2(i, j), -1.0f, 1e-5f); });
  // No near-surface wind at all: status 1 and the four lines.
  fields["UGRD"] = [](float, float, const std::string&, int) { return NAN; };
  ASSERT_EQ(run(1), 1);
  EXPECT_EQ(GRIDHDR.LEVEL.str(), " SFC");
  EXPECT_TRUE(logged("QFVECTOR: 10M WIND ERROR!!!!!!!!!!!!!!!!!!\n"));
  EXPECT_TRUE(logged("NO SURFACE WINDS FOUND...UNABLE TO CALCULATE \n"));
  EXPECT_EQ(out[0], MISS);
  EXPECT_EQ(out[2 * n() - 1], MISS);
}

TEST_F(QVector, MissingInputsFailTheWord) {
  set("THTA", [](float x, float) { return x; });
  set("UGRD", [](float, float y) { return y; });
  set("VGRD", [](float, float) { return 0.0f; });
  // A pressure level without wind: no surface fall-back, the word fails.
  fields.erase("UGRD");
  GRIDHDR.LEVEL = " 700";
  int depth = 0;
  EXPECT_NE(run(1, &depth), 0);
  EXPECT_EQ(depth, 3);
  EXPECT_FALSE(logged("SFC WIND ERROR"));
  // Q-vector without height, any vector without potential temperature.
  EXPECT_NE(run(2, &depth), 0);
  EXPECT_EQ(out[0], MISS);
  set("HGHT", [](float x, float y) { return 1e-6f * x * y; });
  set("UGRD", [](float, float y) { return y; });
  fields.erase("THTA");
  EXPECT_NE(run(2), 0);
  EXPECT_NE(run(1), 0);
  EXPECT_EQ(GRIDHDR.LEVEL.str(), " 700");
  // A missing value at a point gives 9.9E31 there only.
  fields["THTA"] = [this](float x, float y, const std::string&, int) {
    return x == this->x(5) && y == this->y(6) ? MISS : x;
  };
  ASSERT_EQ(run(1), 0);
  EXPECT_EQ(c1(5, 6), MISS);
  EXPECT_EQ(c2(5, 6), MISS);
  EXPECT_NE(c2(9, 9), MISS);
}

// The thermal-wind form of a layer: the height difference across the layer
// (fetched with layer operation 4) stands for the height.
TEST_F(QVector, LayerFormUsesTheThermalWind) {
  set("THTA", [](float, float y) { return 290.0f - 1.0E-5f * y; });
  int seen = -1;
  const double a = 2.0E-5;
  fields["HGHT"] = [&](float x, float y, const std::string&, int) {
    seen = GRIDHDR.LYROPT;
    // The thickness: confluent; a plain height would be uniform.
    return GRIDHDR.LYROPT == 4 ? static_cast<float>(-(f0 * a / G) * x * y) : 5500.0f;
  };
  GRIDHDR.LYROPT = 2;
  int depth = 0;
  ASSERT_EQ(run(19, &depth), 0);
  EXPECT_EQ(seen, 4);
  EXPECT_EQ(GRIDHDR.LYROPT, 2);
  EXPECT_EQ(depth, 4);
  each(1, [&](int i, int j) { ASSERT_NEAR(c2(i, j), -a * 1.0E-5, 1e-3 * a * 1.0E-5); });
  // Without a height difference, "PSYM" serves; without either the word fails.
  fields["PSYM"] = fields["HGHT"];
  fields.erase("HGHT");
  ASSERT_EQ(run(19), 0);
  each(1, [&](int i, int j) { ASSERT_NEAR(c2(i, j), -a * 1.0E-5, 1e-3 * a * 1.0E-5); });
  fields.erase("PSYM");
  EXPECT_NE(run(19), 0);
  EXPECT_EQ(GRIDHDR.LYROPT, 2);
}

}  // namespace
