// The statistics line of a wind display, read back from the label file of
// the built program in automatic mode: the smallest and largest speed, the
// speed of the mean vector, sqrt((sum u)^2 + (sum v)^2) / N, and the
// root-mean-square speed, sqrt(sum (u^2 + v^2) / N), worked out here from an
// analytic wind written into the run.  The wind turns from point to point,
// so the speed of the mean vector lies well under the mean speed and the
// root-mean-square speed well over the speeds' spread: the mean and spread of
// the speed would not pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "support/child.h"
#include "support/progdir.h"
#include "support/sample.h"

namespace {

constexpr int kNx = 93, kNy = 65;  // the sample run's grid

// The wind at 250 hPa, hour 0: a westerly of 10 m/s and a northerly of
// 5 m/s, with waves of 30 m/s in u and 20 m/s in v running across the grid
// (no period of two or four points, so every thinning of the points sees
// the wind turn).
float u_at(int i, int j) { return static_cast<float>(10.0 + 30.0 * std::cos(0.9 * i + 0.4 * j)); }
float v_at(int i, int j) { return static_cast<float>(-5.0 + 20.0 * std::sin(0.6 * j - 0.35 * i)); }

std::string write_turning_wind_run(const zvtest::ProgDir& pd) {
  zv::qdxw::FileLayout layout;
  std::vector<zv::qdxw::Field> fields;
  zv::qdxsample::make(pd.path(), layout, fields);
  for (zv::qdxw::Field& f : fields) {
    if (f.level != " 250" || f.hour != 0 || (f.name != "UGRD" && f.name != "VGRD")) continue;
    if (f.values.size() != static_cast<std::size_t>(kNx * kNy)) return "the sample grid is not 93 x 65";
    for (int j = 0; j < kNy; ++j)
      for (int i = 0; i < kNx; ++i)
        f.values[static_cast<std::size_t>(j * kNx + i)] = f.name == "UGRD" ? u_at(i, j) : v_at(i, j);
  }
  return zv::qdxw::write(layout, fields);
}

struct Expected {
  double min = 1e30, max = -1e30, mean = 0, rms = 0;
};

// The four numbers over every step-th point each way.
Expected expected(int step) {
  Expected e;
  double su = 0, sv = 0, sq = 0, n = 0;
  for (int j = 0; j < kNy; j += step)
    for (int i = 0; i < kNx; i += step) {
      const double u = u_at(i, j), v = v_at(i, j), s = std::hypot(u, v);
      e.min = std::min(e.min, s);
      e.max = std::max(e.max, s);
      su += u;
      sv += v;
      sq += u * u + v * v;
      n += 1;
    }
  e.mean = std::hypot(su, sv) / n;
  e.rms = std::sqrt(sq / n);
  return e;
}

struct StatCase {
  const char* name;
  const char* lines;  // the macro's lines, or with typed the one line given to the program
  int step = 2;       // the points the display takes: every second one each way on the sample grid
  bool typed = false;
};

class VectorStatistics : public ::testing::TestWithParam<StatCase> {};

TEST_P(VectorStatistics, MeanVectorAndRootMeanSquareSpeed) {
  ASSERT_FALSE(zvtest::built_program().empty());
  const StatCase& c = GetParam();
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  ASSERT_EQ(write_turning_wind_run(pd), "");
  std::string why;
  if (c.typed) {
    ASSERT_EQ(zvtest::run_program_headless(pd.path(), {"26121200.SYN", c.lines}, 180, why), 0) << why;
  } else {
    pd.write_text("MACROS/VSTAT.CMD", c.lines);
    ASSERT_EQ(zvtest::run_program_headless(pd.path(), {"26121200.SYN", "VSTAT."}, 180, why), 0) << why;
  }
  const std::string labels = pd.read_text("ZORVLBL.DAT");
  // The picture's line: the last page written (a line of several groups
  // writes a page for each, the line's first group last).
  const std::size_t at = labels.rfind("N/X/MN/SD=");
  ASSERT_NE(at, std::string::npos) << labels.substr(0, 400);
  std::istringstream in(labels.substr(at + 10, 40));
  double shown[4] = {0, 0, 0, 0};
  in >> shown[0] >> shown[1] >> shown[2] >> shown[3];
  ASSERT_TRUE(static_cast<bool>(in)) << labels.substr(at, 60);
  const Expected e = expected(c.step);
  // The waves keep the numbers apart: the mean vector is short,
  // the root-mean-square speed above every mean of the speed.
  ASSERT_LT(e.mean, 0.5 * e.rms);
  const double want[4] = {e.min, e.max, e.mean, e.rms};
  for (int k = 0; k < 4; ++k)
    EXPECT_NEAR(shown[k], want[k], 0.0051 + 1e-5 * want[k]) << "value " << k + 1 << " of " << labels.substr(at, 60);
}

INSTANTIATE_TEST_SUITE_P(
    TurningWind, VectorStatistics,
    ::testing::Values(StatCase{"Barbs", "EMAC\nWIND 250 BARB\n"},
                      StatCase{"BarbsTyped", "WIND 250 BARB", 2, true},
                      StatCase{"Arrows", "EMAC\nAROW WIND 250\n"},
                      StatCase{"Streamlines", "EMAC\nSTRM WIND 250\n"},
                      StatCase{"ThinnedBarbs", "EMAC\nTHN2 WIND 250 BARB\n", 2},
                      StatCase{"AfterHeights", "EMAC\nHGHT 500\nWIND 250 BARB\n"},
                      // the barbs are drawn after the fill of the speed under them
                      StatCase{"BarbsOverTheSpeedFill", "EMAC\nWIND 250 BARB&MAGN WIND 250 CTFC CFCWSPD\n"},
                      StatCase{"BarbsOverTheSpeedFillTyped", "WIND 250 BARB&MAGN WIND 250 CTFC CFCWSPD", 2, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
