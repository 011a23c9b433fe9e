// Inertial-advective and isallobaric winds (Bluestein 1992, vol. I) on a flat
// grid of closed-form fields, the hour list from an analytic-atmosphere file;
// and the Corfidi vectors.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/datafile.h"
#include "common/gridhdr.h"
#include "data/grdopn.h"
#include "diagnostics/agewinds.h"
#include "diagnostics/corfidi.h"
#include "flat_grid.h"
#include "tools/qdxatmos.h"

using namespace zv;
using zvtest::FlatGrid;

namespace {

constexpr float MISS = 9.9E31f;
constexpr float G = 9.80616f;

struct AgeWinds : FlatGrid {
  std::vector<float> out;
  // Opens an analytic-atmosphere file with these hours (for the hour list),
  // then serves the fields from the formulas of the test.
  void open(std::vector<int> hours) {
    qdxatmos::Setup s;
    s.nx = nx;
    s.ny = ny;
    s.hours = std::move(hours);
    s.levels = {850, 500};
    s.names = {"TEMP"};
    fx.fields.clear();
    qdxatmos::make(s, fx.dir.path(), "26121200.ATM", fx.layout, fx.fields);
    ASSERT_EQ(fx.write(), "");
    CFILESTRING = "OPEN 26121200.ATM";
    int x = 0, y = 0, st = 0;
    GRDOPN(true, x, y, nullptr, st);
    ASSERT_EQ(st, 0) << fx.log();
    install();
  }
  int run(bool inad, int hour, int* depth_out = nullptr) {
    out.assign(2 * n(), -1.0f);
    GRIDHDR.FHR = static_cast<std::int16_t>(hour);
    int depth = 2;
    const int st = inad ? CALCINAD(out.data(), current_grid_nav(), nx, ny, depth) : CALCISAL(out.data(), current_grid_nav(), nx, ny, depth);
    if (depth_out) *depth_out = depth;
    return st;
  }
  float c1(int i, int j) const { return out[at(i, j)]; }
  float c2(int i, int j) const { return out[n() + at(i, j)]; }
};

TEST_F(AgeWinds, HourChoiceAndMessages) {
  open({0, 6, 12});
  // Height rising eastwards by 1 m per 100 km per hour; the wind uniform.
  fields["HGHT"] = [](float x, float, const std::string&, int h) { return 5500.0f + 1.0E-5f * h * x; };
  set("UGRD", [](float, float) { return 10.0f; });
  set("VGRD", [](float, float) { return 5.0f; });
  int depth = 0;
  // Hours 6 and 12: dt = 21600 s.  vg grows by (g / f) 1.0E-5 per hour, so
  // the isallobaric wind is -(g 1.0E-5 / 3600) / f^2 westward.
  ASSERT_EQ(run(false, 6, &depth), 0);
  EXPECT_EQ(depth, 3);
  EXPECT_EQ(GRIDHDR.FHR, 6);
  const float want = -G * 1.0E-5f / 3600.0f / (f0 * f0);
  for (std::size_t k = 0; k < n(); ++k) {
    ASSERT_NEAR(out[k], want, 1e-3f * std::fabs(want));
    ASSERT_NEAR(out[n() + k], 0.0f, 1e-3f * std::fabs(want));
  }
  // The last hour, and an hour not in the list: status 1 and the last-hour
  // message on text line 2 and in the run log; nothing written.
  for (int hour : {12, 3}) {
    for (bool inad : {false, true}) {
      screen.clear();
      ASSERT_EQ(run(inad, hour, &depth), 1) << hour;
      EXPECT_EQ(depth, 2);
      EXPECT_EQ(GRIDHDR.FHR, hour);
      EXPECT_EQ(out[0], -1.0f);
      const std::string line = inad ? " UNABLE TO CALCULATE INERTIAL ADVECTIVE - MISSING FHRS #2  "
                                    : " UNABLE TO CALCULATE ISALLOBARIC WIND - MISSING FHRS #2  ";
      ASSERT_EQ(screen.size(), 1u);
      EXPECT_EQ(screen[0].first, 2);
      EXPECT_EQ(screen[0].second, line);
      EXPECT_TRUE(logged(line + "\n"));
    }
  }
}

TEST_F(AgeWinds, OneHourFile) {
  open({0});
  set("UGRD", [](float, float) { return 10.0f; });
  set("VGRD", [](float, float) { return 5.0f; });
  ASSERT_EQ(run(true, 0), 1);
  ASSERT_EQ(screen.size(), 1u);
  EXPECT_EQ(screen[0].second, " UNABLE TO CALCULATE INERTIAL ADVECTIVE WIND - MISSING SECOND FORECAST HOUR  ");
  EXPECT_TRUE(logged(" UNABLE TO CALCULATE INERTIAL ADVECTIVE - MISSING SECOND FORECAST HOUR  \n"));
  screen.clear();
  ASSERT_EQ(run(false, 0), 1);
  ASSERT_EQ(screen.size(), 1u);
  EXPECT_EQ(screen[0].second, " UNABLE TO CALCULATE ISALLOBARIC WIND - MISSING SECOND FORECAST HOUR  ");
  EXPECT_TRUE(logged(" UNABLE TO CALCULATE ISALLOBARIC WIND - MISSING SECOND FORECAST HOUR  \n"));
}

TEST_F(AgeWinds, InertialAdvectiveWind) {
  open({0, 6, 12});
  struct Case {
    const char* what;
    Field u, v;
    // Expected at (x, y): (1/f) k x (V1 . grad) V2.
    std::function<float(float, float)> wx, wy;
  };
  const float om = 1.0E-5f, a = 2.0E-5f;
  const float fc = f0;
  const Case cases[] = {
      // Solid-body rotation: (V . grad) V = -om^2 (x, y); turned left, over f.
      {"solid body", [om](float, float y, const std::string&, int) { return -om * y; },
       [om](float x, float, const std::string&, int) { return om * x; },
       [om, fc](float, float y) { return om * om * y / fc; }, [om, fc](float x, float) { return -om * om * x / fc; }},
      // A uniform wind at hour 6 carries the stretching of hour 12:
      // (V1 . grad) V2 = (10 a, 0), turned left: (0, 10 a) / f.
      {"hour 6 carries hour 12", [a](float x, float, const std::string&, int h) { return h == 6 ? 10.0f : a * x; },
       [](float, float, const std::string&, int) { return 0.0f; }, [](float, float) { return 0.0f; },
       [a, fc](float, float) { return 10.0f * a / fc; }},
  };
  for (const Case& c : cases) {
    fields["UGRD"] = c.u;
    fields["VGRD"] = c.v;
    int depth = 0;
    ASSERT_EQ(run(true, 6, &depth), 0) << c.what;
    EXPECT_EQ(depth, 3);
    EXPECT_EQ(GRIDHDR.FHR, 6);
    for (int j = 1; j <= ny; ++j)
      for (int i = 1; i <= nx; ++i) {
        const float wx = c.wx(x(i), y(j)), wy = c.wy(x(i), y(j));
        ASSERT_NEAR(c1(i, j), wx, 1e-4f * (std::fabs(wx) + std::fabs(wy)) + 1e-7f) << c.what << i << "," << j;
        ASSERT_NEAR(c2(i, j), wy, 1e-4f * (std::fabs(wx) + std::fabs(wy)) + 1e-7f) << c.what << i << "," << j;
      }
  }
  // A wind missing at hour 12: the word fails, planes 9.9E31, FHR kept.
  fields["VGRD"] = [](float, float, const std::string&, int h) { return h == 12 ? NAN : 1.0f; };
  int depth = 0;
  EXPECT_NE(run(true, 6, &depth), 0);
  EXPECT_EQ(depth, 2);
  EXPECT_EQ(out[0], MISS);
  EXPECT_EQ(out[2 * n() - 1], MISS);
  EXPECT_EQ(GRIDHDR.FHR, 6);
  // Height missing at hour 12, "PSYM" there instead; then neither.
  fields["HGHT"] = [](float x, float, const std::string&, int h) { return h == 12 ? NAN : 1.0E-5f * h * x; };
  fields["PSYM"] = [](float x, float, const std::string&, int h) { return 1.0E-5f * h * x; };
  ASSERT_EQ(run(false, 6), 0);
  EXPECT_NEAR(out[0], -G * 1.0E-5f / 3600.0f / (f0 * f0), 1e-3f);
  fields.erase("PSYM");
  EXPECT_NE(run(false, 6), 0);
  EXPECT_EQ(out[0], MISS);
}

// --- Corfidi vectors --------------------------------------------------------

struct Corfidi : FlatGrid {
  std::vector<float> out;
  int run(int mode) {
    out.assign(2 * n(), -1.0f);
    return CALCCORFIDI(out.data(), nx, ny, mode);
  }
};

TEST_F(Corfidi, MeanWindMinusTheLowLevelWind) {
  struct Case {
    const char* what;
    float u850, v850, u_above, v_above, cu, cv;
  };
  const Case cases[] = {{"same wind at all levels", 12.0f, -4.0f, 12.0f, -4.0f, 0.0f, 0.0f},
                        {"(10, 0) below (20, 0)", 10.0f, 0.0f, 20.0f, 0.0f, 7.5f, 0.0f},
                        {"veering", 5.0f, 10.0f, 25.0f, 2.0f, 15.0f, -6.0f}};
  GRIDHDR.LEVEL = " 500";
  for (const Case& c : cases) {
    fields["UGRD"] = [c](float, float, const std::string& l, int) { return l == " 850" ? c.u850 : c.u_above; };
    fields["VGRD"] = [c](float, float, const std::string& l, int) { return l == " 850" ? c.v850 : c.v_above; };
    ASSERT_EQ(run(1), 0);
    for (std::size_t k = 0; k < n(); ++k) {
      ASSERT_NEAR(out[k], c.cu, 1e-5f) << c.what;
      ASSERT_NEAR(out[n() + k], c.cv, 1e-5f) << c.what;
    }
    ASSERT_EQ(run(2), 0);
    EXPECT_NEAR(out[0], c.cu, 1e-5f);
    EXPECT_EQ(out[n()], -1.0f);  // one plane only
    ASSERT_EQ(run(3), 0);
    EXPECT_NEAR(out[0], c.cv, 1e-5f);
    EXPECT_EQ(GRIDHDR.LEVEL.str(), " 500");
  }
  // A missing value at one level gives 9.9E31 there; a missing level fails.
  fields["UGRD"] = [this](float x, float y, const std::string& l, int) {
    return l == " 700" && x == this->x(3) && y == this->y(4) ? MISS : 10.0f;
  };
  ASSERT_EQ(run(1), 0);
  EXPECT_EQ(out[at(3, 4)], MISS);
  EXPECT_EQ(out[n() + at(3, 4)], MISS);
  EXPECT_NEAR(out[at(4, 4)], 0.0f, 1e-6f);
  fields["VGRD"] = [](float, float, const std::string& l, int) { return l == " 500" ? NAN : 1.0f; };
  EXPECT_NE(run(1), 0);
  EXPECT_EQ(out[0], MISS);
  EXPECT_EQ(out[2 * n() - 1], MISS);
  EXPECT_EQ(GRIDHDR.LEVEL.str(), " 500");
}

}  // namespace
