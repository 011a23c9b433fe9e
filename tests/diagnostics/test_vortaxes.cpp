// Shear and curvature vorticity, trough and jet axes, and the trough-ridge
// vectors on analytic winds and heights: straight flow in any direction (all
// shear), solid-body rotation (half shear, half curvature), the irrotational
// vortex (shear and curvature cancel), jets, missing inputs and the frame.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "common/gridnav.h"
#include "diagnostics/vortaxes.h"
#include "support/grid_missing.h"

using namespace zv;

namespace {

using zvtest::MISS;
constexpr double H = 50000.0;  // grid length, m
constexpr double PI = 3.14159265358979323846;

// A wind on an nx by ny grid with spacing H, from the position (m) of each
// point; results of every code.
struct Wind {
  int nx, ny;
  std::vector<float> u, v, dx2, dy2, f;
  Wind(int nx_, int ny_, const std::function<void(double, double, double&, double&)>& at)
      : nx(nx_), ny(ny_), u(n()), v(n()), dx2(n(), static_cast<float>(2 * H)), dy2(n(), static_cast<float>(2 * H)),
        f(n(), 1.0E-4f) {
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) {
        double a = 0, b = 0;
        at(i * H, j * H, a, b);
        u[idx(i, j)] = static_cast<float>(a);
        v[idx(i, j)] = static_cast<float>(b);
      }
  }
  std::size_t n() const { return static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny); }
  std::size_t idx(int i, int j) const { return static_cast<std::size_t>(j) * nx + i; }  // 0-based
  // The result of a code in u's plane (and v's plane in second).
  std::vector<float> run(int code, std::vector<float>* second = nullptr) const {
    std::vector<float> uo = u, vo = v;  // the outputs are the input planes
    vorticity_parts(uo.data(), vo.data(), uo.data(), vo.data(), nx, ny, code, dx2.data(), dy2.data(), f.data());
    if (second) *second = vo;
    return uo;
  }
  // Relative vorticity by centred differences at an interior point.
  double vorticity(int i, int j) const {
    return (v[idx(i + 1, j)] - v[idx(i - 1, j)]) / (2 * H) - (u[idx(i, j + 1)] - u[idx(i, j - 1)]) / (2 * H);
  }
};

TEST(ShearCurvature, StraightFlowInAnyDirectionIsAllShear) {
  // The flow blows towards bearing d (clockwise from north) with a speed
  // that varies only across it: Z = -dV/dn, all of it shear.
  for (double deg : {90.0, 0.0, 45.0, 200.0, 315.0}) {
    const double d = deg * PI / 180.0;
    Wind w(9, 7, [&](double x, double y, double& u, double& v) {
      const double nrm = (-x * std::cos(d) + y * std::sin(d)) / H;  // left of the flow, grid lengths
      const double s = 20.0 + 1.5 * nrm + 0.2 * nrm * nrm;
      u = s * std::sin(d);
      v = s * std::cos(d);
    });
    const auto zs = w.run(VORT_SHEAR), zc = w.run(VORT_CURVATURE);
    for (int j = 1; j < w.ny - 1; ++j)
      for (int i = 1; i < w.nx - 1; ++i) {
        const double z = w.vorticity(i, j);
        ASSERT_GT(std::fabs(z), 1.0E-6) << deg;
        EXPECT_NEAR(zs[w.idx(i, j)], z, 1.0E-4 * std::fabs(z)) << deg << " " << i << " " << j;
        EXPECT_NEAR(zc[w.idx(i, j)], 0.0, 1.0E-4 * std::fabs(z)) << deg << " " << i << " " << j;
      }
  }
}

TEST(ShearCurvature, SolidBodyRotationIsHalfShearHalfCurvature) {
  const double omega = 1.0E-4;
  Wind w(11, 8, [&](double x, double y, double& u, double& v) {
    u = -omega * (y - 3.3 * H);
    v = omega * (x - 4.6 * H);
  });
  const auto zs = w.run(VORT_SHEAR), zc = w.run(VORT_CURVATURE);
  const auto zsa = w.run(VORT_SHEAR_ABS), zca = w.run(VORT_CURVATURE_ABS);
  for (std::size_t k = 0; k < w.n(); ++k) {  // the frame too: the fields are uniform
    EXPECT_NEAR(zs[k], omega, 1.0E-3 * omega) << k;
    EXPECT_NEAR(zc[k], omega, 1.0E-3 * omega) << k;
    EXPECT_NEAR(zsa[k], omega + 1.0E-4, 1.0E-3 * omega) << k;
    EXPECT_NEAR(zca[k], omega + 1.0E-4, 1.0E-3 * omega) << k;
  }
}

TEST(ShearCurvature, IrrotationalVortexShearAndCurvatureCancel) {
  // V = C / r counter-clockwise: shear -C/r^2, curvature +C/r^2, Z = 0.
  const double c = 5.0E6, xc = 20.5 * H, yc = 20.5 * H;
  Wind w(41, 41, [&](double x, double y, double& u, double& v) {
    const double r2 = (x - xc) * (x - xc) + (y - yc) * (y - yc);
    u = -c * (y - yc) / r2;
    v = c * (x - xc) / r2;
  });
  const auto zs = w.run(VORT_SHEAR), zc = w.run(VORT_CURVATURE);
  int checked = 0;
  for (int j = 1; j < w.ny - 1; ++j)
    for (int i = 1; i < w.nx - 1; ++i) {
      const double r2 = (i * H - xc) * (i * H - xc) + (j * H - yc) * (j * H - yc);
      if (r2 < 64 * H * H) continue;
      const double want = -c / r2;
      EXPECT_NEAR(zs[w.idx(i, j)], want, 0.03 * std::fabs(want)) << i << " " << j;
      EXPECT_NEAR(zc[w.idx(i, j)], -want, 0.03 * std::fabs(want)) << i << " " << j;
      EXPECT_NEAR(zs[w.idx(i, j)] + zc[w.idx(i, j)], 0.0, 0.03 * std::fabs(want)) << i << " " << j;
      ++checked;
    }
  EXPECT_GT(checked, 500);
}

// A zonal jet along the middle row: easterly (u < 0) or westerly.
Wind jet(double sign) {
  return Wind(15, 9, [sign](double, double y, double& u, double& v) {
    const double off = (y / H - 4.0) / 2.0;
    u = sign * (15.0 + 25.0 * std::exp(-off * off));
    v = 0.0;
  });
}

TEST(JetAxis, OnlyEasterlyPointsSurviveAndJetAngleIsDefined) {
  std::vector<float> j2;
  const Wind west = jet(1.0);
  const auto j1w = west.run(VORT_JET_AXIS, &j2);
  for (int j = 1; j < west.ny - 1; ++j)
    for (int i = 1; i < west.nx - 1; ++i) EXPECT_EQ(j1w[west.idx(i, j)], MISS) << i << " " << j;
  int westerly = 0;  // the westerly jet's points go to the second grid
  for (float x : j2) westerly += x != MISS;
  EXPECT_GT(westerly, 0);

  const Wind east = jet(-1.0);
  const auto j1e = east.run(VORT_JET_AXIS);
  int easterly = 0;
  for (int j = 1; j < east.ny - 1; ++j)
    for (int i = 1; i < east.nx - 1; ++i)
      if (j1e[east.idx(i, j)] != MISS) {
        ++easterly;
        // The scaled shear vorticity (1.0E-5/s).
        EXPECT_NEAR(j1e[east.idx(i, j)], east.vorticity(i, j) * 1.0E5, 1.0E-3 * std::fabs(east.vorticity(i, j) * 1.0E5) + 1e-4);
      }
  EXPECT_GT(easterly, 0);

  // A straight zonal jet: the shear-vorticity isolines lie along the flow.
  const auto angle = west.run(VORT_JET_ANGLE);
  for (int i = 1; i < west.nx - 1; ++i) {
    const float a = angle[west.idx(i, 2)];
    ASSERT_NE(a, MISS);
    EXPECT_TRUE(std::fabs(a) < 0.5f || std::fabs(a - 180.0f) < 0.5f) << a;
  }
}

TEST(TroughAxis, MissingWhereverTheZonalWindIsNotZero) {
  const double omega = 1.0E-4;
  // Solid-body rotation: u is exactly 0 on no row (the centre is between rows).
  Wind w(11, 8, [&](double x, double y, double& u, double& v) {
    u = -omega * (y - 3.5 * H);
    v = omega * (x - 4.6 * H);
  });
  std::vector<float> second;
  const auto t = w.run(VORT_TROUGH_AXIS, &second);
  for (std::size_t k = 0; k < w.n(); ++k) {
    EXPECT_EQ(t[k], MISS) << k;
    EXPECT_EQ(second[k], MISS) << k;
  }
}

TEST(ShearCurvature, CalmPointGivesMissingAngle) {
  const double omega = 1.0E-3;
  Wind w(9, 9, [&](double x, double y, double& u, double& v) {
    u = -omega * (y - 4 * H);
    v = omega * (x - 4 * H);
  });
  const auto angle = w.run(VORT_JET_ANGLE);
  EXPECT_EQ(angle[w.idx(4, 4)], MISS);
  EXPECT_NE(angle[w.idx(2, 5)], MISS);
}

TEST(ShearCurvature, MissingInputGivesMissingInEveryCode) {
  Wind w(12, 9, [](double x, double y, double& u, double& v) {
    u = -8.0 - 10.0 * std::sin(y / H / 3.0) + 0.3 * x / H;
    v = 4.0 + 6.0 * std::cos(x / H / 4.0);
  });
  w.u[w.idx(5, 4)] = MISS;
  for (int code = 1; code <= 7; ++code) {
    const auto out = w.run(code);
    for (float x : out) EXPECT_TRUE(x == MISS || std::fabs(x) < 1.0E10f) << code << " " << x;
    if (code <= 4) {
      // Every point whose stencil holds the missing wind.
      for (auto [i, j] : {std::pair{5, 4}, {4, 4}, {6, 4}, {5, 3}, {5, 5}})
        EXPECT_EQ(out[w.idx(i, j)], MISS) << code << " " << i << " " << j;
      EXPECT_NE(out[w.idx(9, 7)], MISS) << code;
    }
  }
}

TEST(ShearCurvature, FrameIsLinearExtrapolationOnANonSquareGrid) {
  Wind w(13, 6, [](double x, double y, double& u, double& v) {
    const double a = x / H, b = y / H;
    u = -10.0 + 0.8 * b * b - 0.1 * a * b;
    v = 5.0 + 0.05 * a * a * a - 0.3 * b;
  });
  for (int code : {VORT_SHEAR, VORT_SHEAR_ABS, VORT_CURVATURE, VORT_CURVATURE_ABS, VORT_JET_ANGLE}) {
    const auto g = w.run(code);
    auto at = [&](int i, int j) { return static_cast<double>(g[w.idx(i - 1, j - 1)]); };  // 1-based
    const int nx = w.nx, ny = w.ny;
    for (int i = 2; i <= nx - 1; ++i) {
      EXPECT_NEAR(at(i, 1), 2 * at(i, 2) - at(i, 3), 1e-5 * (std::fabs(at(i, 2)) + std::fabs(at(i, 3)))) << code;
      EXPECT_NEAR(at(i, ny), 2 * at(i, ny - 1) - at(i, ny - 2), 1e-5 * (std::fabs(at(i, ny - 1)) + std::fabs(at(i, ny - 2))))
          << code;
    }
    for (int j = 2; j <= ny - 1; ++j) {
      EXPECT_NEAR(at(1, j), 2 * at(2, j) - at(3, j), 1e-5 * (std::fabs(at(2, j)) + std::fabs(at(3, j)))) << code;
      EXPECT_NEAR(at(nx, j), 2 * at(nx - 1, j) - at(nx - 2, j), 1e-5 * (std::fabs(at(nx - 1, j)) + std::fabs(at(nx - 2, j))))
          << code;
    }
    const double tol = 1e-5 * (std::fabs(at(2, 1)) + std::fabs(at(1, 2)) + std::fabs(at(2, 2)));
    EXPECT_NEAR(at(1, 1), at(2, 1) + at(1, 2) - at(2, 2), tol) << code;
    EXPECT_NEAR(at(nx, ny), at(nx - 1, ny) + at(nx, ny - 1) - at(nx - 1, ny - 1),
                1e-5 * (std::fabs(at(nx - 1, ny)) + std::fabs(at(nx, ny - 1)) + std::fabs(at(nx - 1, ny - 1))))
        << code;
  }
}

// --- Trough and ridge vectors ---------------------------------------------------

struct Heights {
  int nx = 9, ny = 7;
  std::vector<float> h, u, v, dx2, dy2;
  explicit Heights(const std::function<double(int, int)>& at)
      : h(n()), u(n()), v(n()), dx2(n(), 2.0E5f), dy2(n(), 2.0E5f) {
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) h[idx(i, j)] = static_cast<float>(at(i, j));
  }
  std::size_t n() const { return static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny); }
  std::size_t idx(int i, int j) const { return static_cast<std::size_t>(j) * nx + i; }
  void run() { TROFRIDGEVECTOR(u.data(), v.data(), dx2.data(), dy2.data(), nx, ny, h.data()); }
  bool frame(int i, int j) const { return i == 0 || j == 0 || i == nx - 1 || j == ny - 1; }
};

TEST(TroughRidgeVector, ConstantAndLinearFieldsGiveZeroAndTheFrameIs1E37) {
  for (auto field : {std::function<double(int, int)>([](int, int) { return 5500.0; }),
                     std::function<double(int, int)>([](int i, int j) { return 5500.0 + 12.0 * i - 7.5 * j; })}) {
    Heights g(field);
    g.run();
    for (int j = 0; j < g.ny; ++j)
      for (int i = 0; i < g.nx; ++i) {
        if (g.frame(i, j)) {
          EXPECT_EQ(g.u[g.idx(i, j)], 1.0E37f);
          EXPECT_EQ(g.v[g.idx(i, j)], 1.0E37f);
        } else {
          EXPECT_EQ(g.u[g.idx(i, j)], 0.0f);
          EXPECT_EQ(g.v[g.idx(i, j)], 0.0f);
        }
      }
  }
}

TEST(TroughRidgeVector, FieldOfIOnlyPointsAlongYWithTheSenseOfTheCurvature) {
  Heights g([](int i, int) { return 5500.0 + 60.0 * std::cos(2.0 * PI * i / 8.0); });
  g.run();
  for (int j = 1; j < g.ny - 1; ++j)
    for (int i = 1; i < g.nx - 1; ++i) {
      const double w = g.h[g.idx(i - 1, j)], e = g.h[g.idx(i + 1, j)], c = g.h[g.idx(i, j)];
      const double q = 3.0 * (w + e - 2.0 * c);  // Q of the nine-point combination
      const double r = std::fabs(q) / (2.0E5 * 2.0E5) * 1.0E10;
      EXPECT_EQ(g.u[g.idx(i, j)], 0.0f) << i;
      if (std::fabs(w + e - 2 * c) < 1e-3) continue;
      const double sense = w + e > 2 * c ? -1.0 : 1.0;  // trough line: -1, ridge line: +1
      EXPECT_NEAR(g.v[g.idx(i, j)], sense * r, 1e-3 * r) << i;
    }
}

TEST(TroughRidgeVector, MissingHeightsLeaveTheMarker) {
  Heights g([](int i, int j) { return 5500.0 + 3.0 * i * i - 2.0 * j * j + i * j; });
  g.h[g.idx(4, 3)] = MISS;  // the grids' missing value, below the 1.0E36 of the frame
  g.run();
  for (int j = 2; j <= 4; ++j)
    for (int i = 3; i <= 5; ++i) {
      EXPECT_EQ(g.u[g.idx(i, j)], 1.0E37f) << i << " " << j;
      EXPECT_EQ(g.v[g.idx(i, j)], 1.0E37f) << i << " " << j;
    }
  EXPECT_NE(g.u[g.idx(1, 1)], 1.0E37f);
  EXPECT_LT(std::fabs(g.v[g.idx(1, 1)]), 1.0E30f);
}

}  // namespace
