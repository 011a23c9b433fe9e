// The tephigram transform: chart edges and extent, chart centimetres to
// frame pixels, the inverses with the offsets they lack, the angle between
// isotherms and dry adiabats, and the polyline cut.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/soundingframe.h"
#include "sounding/diagram.h"
#include "sounding/tephigram.h"

using namespace zv;

namespace {

struct Tephigram : ::testing::Test {
  void SetUp() override {
    keep_frame = SoundingFrame;
    keep_ext = TEPHEXT;
    keep_rng = TEPHRNG;
    SoundingFrame = {50, 50, 499, 549, 0, 0, 0, kDiagramTephigram};
    TEPHRNG = TephRngBlock{};
    TEPHRNG.MODE = 1;
    TEPH_EXTENT();
  }
  void TearDown() override {
    SoundingFrame = keep_frame;
    TEPHEXT = keep_ext;
    TEPHRNG = keep_rng;
  }
  SoundingFrameBlock keep_frame;
  TephExtBlock keep_ext;
  TephRngBlock keep_rng;
};

TEST_F(Tephigram, ChartEdgesAndExtent) {
  EXPECT_NEAR(TEPHEXT.CMXL, -16.718f, 0.001f);
  EXPECT_NEAR(TEPHEXT.CMXR, 19.707f, 0.001f);
  EXPECT_NEAR(XTEPH(273.16f, 1000), 1.029f, 0.001f);
  EXPECT_NEAR(YTEPH(273.16f, 1000), 1.387f, 0.001f);
  EXPECT_NEAR(TEPHEXT.CMYB, 0.109f, 0.001f);
  EXPECT_NEAR(TEPHEXT.CMYT, 28.357f, 0.001f);
  EXPECT_EQ(TEPHEXT.PXW, 449.0f);
  EXPECT_EQ(TEPHEXT.PXH, 499.0f);
  // mode 0 keeps the edges of the previous chart
  TEPHRNG.MODE = 0;
  TEPHRNG.T1 = 250.0f;
  TEPH_EXTENT();
  EXPECT_NEAR(TEPHEXT.CMXL, -16.718f, 0.001f);
}

TEST_F(Tephigram, ChartToFramePixels) {
  const auto& e = TEPHEXT;
  int ix = 0, iy = 0;
  XYCM2PIX(e.CMXL, e.CMYB, ix, iy);
  EXPECT_EQ(ix, 58);
  EXPECT_EQ(iy, 67);
  XYCM2PIX(e.CMXR, e.CMYT, ix, iy);
  EXPECT_EQ(ix, 549);
  EXPECT_EQ(iy, 544);
  XYCM2PIX(XTEPH(273.16f, 1000), YTEPH(273.16f, 1000), ix, iy);
  EXPECT_EQ(ix, 298);
  EXPECT_EQ(iy, 89);
  // the divisors: IXRIGHT / 37 pixels per centimetre across, IYTOP / D up
  // with D by the frame height (205 takes 37 as well, others 32.5)
  struct Case {
    int height;
    double d;
  } cases[] = {{205, 37.0}, {947, 30.5}, {771, 30.9}, {421, 32.8}, {347, 33.7}, {333, 33.8}, {121, 42.0}, {300, 32.5}};
  for (const auto& c : cases) {
    SoundingFrame = {50, 50, c.height, 50 + c.height, 0, 0, 0, kDiagramTephigram};
    TEPH_EXTENT();
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    XYCM2PIX(0.0f, 0.0f, x0, y0);
    XYCM2PIX(-10.0f, -10.0f, x1, y1);
    EXPECT_NEAR(x0 - x1, 10.0 * c.height / 37.0, 1.0) << c.height;
    EXPECT_NEAR(y0 - y1, 10.0 * (50 + c.height) / c.d, 1.0) << c.height;
  }
}

TEST_F(Tephigram, InversesLackTheTransformOffsets) {
  for (float t : {233.16f, 263.16f, 273.16f, 293.16f, 313.16f}) {
    for (float p : {1000.0f, 700.0f, 400.0f, 200.0f}) {
      // FINDT of a point's x lies above its temperature by the x offset
      // (1 cm) over dx/dT = XCT + XCS / T: about 2.3 K (2.2 to 2.5)
      const float up = FINDT(XTEPH(t, p), p) - t;
      EXPECT_NEAR(up, 1.0f / (TEPHCOF.XCT + TEPHCOF.XCS / (t + 1.15f)), 0.02f) << t << " " << p;
      if (t == 273.16f) {
        EXPECT_NEAR(up, 2.3f, 0.05f);
      }
      // TINV of a drawn point 0.42 K below
      EXPECT_NEAR(TINV(XTEPH(t, p), YTEPH(t, p)) - t, -0.42f, 0.02f) << t << " " << p;
    }
  }
  // FINDT solves its own equation: XCT t + XCS ln(theta) + XC0 = X
  const auto& c = TEPHCOF;
  const float tk = FINDT(3.0f, 850.0f);
  EXPECT_NEAR(c.XCT * (tk - 273.16f) + c.XCS * (std::log(tk) + 0.286f * std::log(1000.0f / 850.0f)) + c.XC0,
              3.0f, 1e-3f);
  // OINV: constant along a dry adiabat drawn by the transform
  const float th = 300.0f;
  float first = 0;
  for (float p : {1000.0f, 800.0f, 600.0f, 400.0f, 250.0f}) {
    const float t = th * std::pow(p / 1000.0f, 0.286f);
    const float o = OINV(XTEPH(t, p), YTEPH(t, p));
    if (p == 1000.0f) first = o;
    EXPECT_NEAR(o, first, 0.01f) << p;
  }
}

TEST_F(Tephigram, IsothermsAndDryAdiabatsNearlyPerpendicular) {
  // In chart centimetres an isotherm runs along (XCS, YCS) per unit of
  // ln theta and a dry adiabat along (XCT, YCT) per degree.
  const float t = 273.16f, th1 = 280.0f, th2 = 320.0f;
  auto at = [](float tk, float theta) {
    const float p = 1000.0f * std::pow(tk / theta, 1.0f / 0.286f);
    return std::pair<double, double>{XTEPH(tk, p), YTEPH(tk, p)};
  };
  const auto a = at(t, th1), b = at(t, th2);                    // isotherm
  const auto c = at(t - 20.0f, 300.0f), d = at(t + 20.0f, 300.0f);  // dry adiabat
  const double ux = b.first - a.first, uy = b.second - a.second;
  const double vx = d.first - c.first, vy = d.second - c.second;
  const double deg = std::acos((ux * vx + uy * vy) / std::hypot(ux, uy) / std::hypot(vx, vy)) * 180.0 / M_PI;
  EXPECT_NEAR(deg, 90.6, 0.1);
  EXPECT_NEAR(deg, 90.0, 1.0);
}

TEST_F(Tephigram, TrimCases) {
  struct Case {
    std::vector<float> x, y;
    float lo, hi;
    std::vector<float> ox, oy;
  } cases[] = {
      // inside: unchanged
      {{0, 1, 2}, {0, 10, 20}, -1, 3, {0, 1, 2}, {0, 10, 20}},
      // cut at both ends with interpolated points
      {{0, 1, 2, 3}, {0, 10, 20, 30}, 0.5f, 2.5f, {0.5f, 1, 2, 2.5f}, {5, 10, 20, 25}},
      // points on the limits are kept, nothing added there
      {{0, 1, 2, 3}, {0, 10, 20, 30}, 1, 2, {1, 2}, {10, 20}},
      // entirely left: nothing
      {{0, 1, 2}, {0, 1, 2}, 5, 9, {}, {}},
      // only the last point inside: nothing
      {{0, 1, 2}, {0, 1, 2}, 1.5f, 9, {}, {}},
      // the first point already beyond the right limit: nothing
      {{5, 6, 7}, {0, 1, 2}, 0, 4, {}, {}},
      // cut on the right only
      {{0, 1, 2, 3}, {0, 10, 20, 30}, -1, 1.5f, {0, 1, 1.5f}, {0, 10, 15}},
  };
  for (auto& c : cases) {
    std::vector<float> x = c.x, y = c.y;
    int nout = -1;
    TRIM(x, y, static_cast<int>(x.size()), nout, c.lo, c.hi);
    ASSERT_EQ(nout, static_cast<int>(c.ox.size())) << c.lo << " " << c.hi;
    for (std::size_t i = 0; i < c.ox.size(); ++i) {
      EXPECT_FLOAT_EQ(x[i], c.ox[i]);
      EXPECT_FLOAT_EQ(y[i], c.oy[i]);
    }
  }
  EXPECT_FLOAT_EQ(AINTRP(1.5f, 1, 10, 2, 30), 20.0f);
}

}  // namespace
