// System motion: isoline tracing, the samples of a field shifted one grid
// length east (40 km in 6 hours: 40000 / 21600 m/s), and the whole routine
// on QDX files written for the purpose (hour list, stack, relative wind).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/gdsblk.h"
#include "common/gridhdr.h"
#include "common/gridnav.h"
#include "common/hooks_diag.h"
#include "common/progress.h"
#include "data/fixture.h"
#include "data/grdopn.h"
#include "data/qdxwriter.h"
#include "diagnostics/install.h"
#include "diagnostics/sysmotion.h"
#include "tools/qdxsample.h"

using namespace zv;
using zvtest::QdxFixture;

namespace {

constexpr double EAST_SPEED = 40000.0 / 21600.0;  // one 40 km grid length in 6 hours

std::vector<float> grid(int nx, int ny, double (*f)(int, int, double), double a) {
  std::vector<float> g(static_cast<std::size_t>(nx * ny));
  for (int j = 1; j <= ny; ++j)
    for (int i = 1; i <= nx; ++i) g[(j - 1) * nx + (i - 1)] = static_cast<float>(f(i, j, a));
  return g;
}

double ramp_x(int i, int, double shift) { return i - shift; }
double diagonal(int i, int j, double) { return i + j; }
double bowl(int i, int j, double) { return (i - 10.3) * (i - 10.3) + (j - 9.7) * (j - 9.7); }
double rows(int, int j, double) { return j; }

// ---------------------------------------------------------------- tracing

TEST(Isolines, EnteringTheTopRowAndLeavingTheRightColumnIsTracedOnce) {
  const int nx = 12, ny = 9;
  const std::vector<float> f = grid(nx, ny, diagonal, 0);
  IsolineField field(f, nx, ny, true);
  ASSERT_GT(field.mark(17.5f, 1e-6f), 0);
  Isoline a;
  ASSERT_TRUE(field.next(a));
  EXPECT_FLOAT_EQ(a.y.front(), static_cast<float>(ny));  // starts on the top row
  EXPECT_FLOAT_EQ(a.x.front(), 17.5f - ny);
  EXPECT_FLOAT_EQ(a.x.back(), static_cast<float>(nx));   // leaves through the right column
  EXPECT_FLOAT_EQ(a.y.back(), 17.5f - nx);
  for (int k = 0; k < a.size(); ++k) EXPECT_NEAR(a.x[k] + a.y[k], 17.5f, 1e-5f);
  EXPECT_EQ(field.left(), 0);
  Isoline b;
  EXPECT_FALSE(field.next(b));
}

TEST(Isolines, ClosedIsolineEndsWithItsFirstPoint) {
  const int nx = 20, ny = 20;
  const std::vector<float> f = grid(nx, ny, bowl, 0);
  for (bool first : {true, false}) {
    IsolineField field(f, nx, ny, first);
    ASSERT_GT(field.mark(30.0f, 1e-6f), 0);
    Isoline a;
    ASSERT_TRUE(field.next(a));
    ASSERT_GT(a.size(), 8);
    EXPECT_EQ(a.x.front(), a.x.back());
    EXPECT_EQ(a.y.front(), a.y.back());
    for (int k = 0; k < a.size(); ++k)
      EXPECT_NEAR(std::hypot(a.x[k] - 10.3, a.y[k] - 9.7), std::sqrt(30.0), 0.2);
    Isoline b;
    EXPECT_FALSE(field.next(b));
  }
}

TEST(Isolines, LongIsolineIsCutAtFiveHundredPoints) {
  const int nx = 600, ny = 4;
  const std::vector<float> f = grid(nx, ny, rows, 0);
  IsolineField field(f, nx, ny, true);
  ASSERT_EQ(field.mark(2.5f, 1e-6f), nx);
  Isoline a, b, c;
  ASSERT_TRUE(field.next(a));
  EXPECT_EQ(a.size(), ISOLINE_MAX_POINTS);
  EXPECT_FLOAT_EQ(a.x.front(), static_cast<float>(nx));  // from the right column, westwards
  ASSERT_TRUE(field.next(b));                             // the rest, from the left column
  EXPECT_EQ(b.size(), nx - ISOLINE_MAX_POINTS);
  EXPECT_FLOAT_EQ(b.x.front(), 1.0f);
  EXPECT_FALSE(field.next(c));
}

TEST(Isolines, IsolineEndingAtAMissingAreaIsTracedFromItsEnd) {
  const int nx = 15, ny = 12;
  std::vector<float> f = grid(nx, ny, ramp_x, 0);
  for (int j = 5; j <= 7; ++j)
    for (int i = 7; i <= 9; ++i) f[(j - 1) * nx + (i - 1)] = 9.9E31f;
  IsolineField field(f, nx, ny, true);
  ASSERT_GT(field.mark(8.5f, 1e-6f), 0);  // the column of x = 8.5 runs into the hole
  std::vector<Isoline> found;
  Isoline a;
  while (field.next(a)) found.push_back(a);
  ASSERT_EQ(found.size(), 2u);
  // One from the top row down to the hole, one from the bottom row up to it.
  EXPECT_FLOAT_EQ(found[0].y.front(), static_cast<float>(ny));
  EXPECT_FLOAT_EQ(found[1].y.front(), 1.0f);
  for (const Isoline& s : found)
    for (float x : s.x) EXPECT_FLOAT_EQ(x, 8.5f);
}

// ---------------------------------------------------------------- samples

TEST(MotionSamples, FieldShiftedOneGridLengthEast) {
  const int nx = 30, ny = 20;
  const std::vector<float> f1 = grid(nx, ny, ramp_x, 0), f2 = grid(nx, ny, ramp_x, 1);
  MotionSamples s;
  ASSERT_TRUE(system_motion_samples(f1, f2, nx, ny, 40000.0, 21600.0, s));
  ASSERT_GT(s.pos.size(), 1000u);
  for (std::size_t k = 0; k < s.u.size(); ++k) {
    ASSERT_NEAR(s.u[k], EAST_SPEED, 1e-3) << k;
    ASSERT_NEAR(s.v[k], 0.0, 1e-3) << k;
  }
  std::vector<float> u(nx * ny), v(nx * ny);
  ASSERT_TRUE(system_motion_grids(f1, f2, nx, ny, 40000.0, 21600.0, 40.0f, u, v, 0));
  for (int k = 0; k < nx * ny; ++k) {
    ASSERT_NEAR(u[k], EAST_SPEED, 1e-3);
    ASSERT_NEAR(v[k], 0.0, 1e-3);
  }
}

// A bowl moved one grid length east: its closed isolines have moved
// outwards on their east half and inwards on their west half, so the side
// on which the moved isoline lies changes twice along each of them.  Every
// sample is the displacement across the isoline: eastward, never longer
// than the move, and no sample reaches across the bowl to its far side.
double bowl_at(int i, int j, double shift) {
  return (i - 15.3 - shift) * (i - 15.3 - shift) + (j - 14.7) * (j - 14.7);
}

TEST(MotionSamples, MovedBowlGivesTheDisplacementAcrossEveryIsoline) {
  const int nx = 31, ny = 29;
  const std::vector<float> f1 = grid(nx, ny, bowl_at, 0), f2 = grid(nx, ny, bowl_at, 1);
  MotionSamples s;
  ASSERT_TRUE(system_motion_samples(f1, f2, nx, ny, 40000.0, 21600.0, s));
  ASSERT_GT(s.pos.size(), 1000u);
  int across = 0;
  double mean = 0;
  for (std::size_t k = 0; k < s.u.size(); ++k) {
    if (s.u[k] == BARNES_MISSING) continue;
    // Isolines of a radius of a few grid lengths or more (the smaller ones
    // are coarse polygons of their crossings of the grid lines): the motion
    // across them is a cosine of the full move.
    const double dx = s.pos[k].col - 15.3, dy = s.pos[k].row - 14.7;
    if (std::hypot(dx, dy) < 3) continue;
    // Near the edges the moved isoline may lie beyond the grid.
    if (s.pos[k].col < 4 || s.pos[k].row < 4 || s.pos[k].col > nx - 3 || s.pos[k].row > ny - 3) continue;
    ASSERT_LE(std::hypot(s.u[k], s.v[k]), 1.1 * EAST_SPEED) << s.pos[k].col << " " << s.pos[k].row;
    ASSERT_GE(s.u[k], -0.05 * EAST_SPEED) << s.pos[k].col << " " << s.pos[k].row;
    // where the isoline runs north-south the whole move shows
    if (std::fabs(dy) < 0.2 * std::fabs(dx) && std::fabs(dx) > 3) {
      EXPECT_NEAR(s.u[k], EAST_SPEED, 0.15 * EAST_SPEED) << s.pos[k].col << " " << s.pos[k].row;
      mean += s.u[k];
      ++across;
    }
  }
  ASSERT_GT(across, 20);
  EXPECT_NEAR(mean / across, EAST_SPEED, 0.05 * EAST_SPEED);
}

TEST(MotionSamples, WideGridOfFourteenHundredFortyColumns) {
  const int nx = 1440, ny = 6;
  const std::vector<float> f1 = grid(nx, ny, ramp_x, 0), f2 = grid(nx, ny, ramp_x, 1);
  MotionSamples s;
  ASSERT_TRUE(system_motion_samples(f1, f2, nx, ny, 40000.0, 21600.0, s));
  int far = 0;
  for (std::size_t k = 0; k < s.u.size(); ++k) {
    ASSERT_NEAR(s.u[k], EAST_SPEED, 1e-3) << s.pos[k].col;
    if (s.pos[k].col > 1100.0f) ++far;
  }
  EXPECT_GT(far, 100);
  std::vector<float> u(nx * ny), v(nx * ny);
  ASSERT_TRUE(system_motion_grids(f1, f2, nx, ny, 40000.0, 21600.0, 40.0f, u, v, 0));
  for (int k = 0; k < nx * ny; ++k) ASSERT_NEAR(u[k], EAST_SPEED, 1e-3) << k;
}

TEST(MotionSamples, RangesThatDoNotOverlapGiveNoLevels) {
  const int nx = 10, ny = 10;
  const std::vector<float> f1 = grid(nx, ny, ramp_x, 0), f2 = grid(nx, ny, ramp_x, -50);
  MotionSamples s;
  EXPECT_TRUE(system_motion_samples(f1, f2, nx, ny, 40000.0, 21600.0, s));
  EXPECT_TRUE(s.pos.empty());
  std::vector<float> u(nx * ny, 7.0f), v(nx * ny, 7.0f);
  EXPECT_FALSE(system_motion_grids(f1, f2, nx, ny, 40000.0, 21600.0, 40.0f, u, v, 0));
  // A constant field has no levels either (and the level loop ends).
  const std::vector<float> flat(nx * ny, 5.0f);
  EXPECT_TRUE(system_motion_samples(flat, flat, nx, ny, 40000.0, 21600.0, s));
  EXPECT_TRUE(s.pos.empty());
}

TEST(MotionSamples, ProgressAdvancesPerLevel) {
  const int nx = 12, ny = 8;
  const std::vector<float> f1 = grid(nx, ny, ramp_x, 0), f2 = grid(nx, ny, ramp_x, 1);
  std::vector<int> steps;
  std::string what;
  g_progress_hooks.begin = [&](std::string_view w) { what = w; };
  g_progress_hooks.advance = [&](int pct) { steps.push_back(pct); };
  MotionSamples s;
  system_motion_samples(f1, f2, nx, ny, 40000.0, 21600.0, s);
  g_progress_hooks.reset();
  EXPECT_EQ(what, "SYSTEM MOTION");
  ASSERT_GT(steps.size(), 50u);
  EXPECT_EQ(steps.back(), 100);
}

TEST(MotionSamples, MissingValuesStayMissingThroughTheSmoothing) {
  const int nx = 12, ny = 10;
  std::vector<float> g = grid(nx, ny, ramp_x, 0);
  g[5 * nx + 5] = -9999.0f;
  g[2 * nx + 8] = 1.0E30f;
  smooth_motion_field(g, nx, ny);
  EXPECT_EQ(g[5 * nx + 5], 9.9E31f);
  EXPECT_EQ(g[2 * nx + 8], 9.9E31f);
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      const float v = g[j * nx + i];
      if (v == 9.9E31f) continue;
      EXPECT_GE(v, 1.0f - 1e-4f);
      EXPECT_LE(v, nx + 1e-4f);
    }
}

// ---------------------------------------------------------------- the routine

// A QDX file whose 500 hPa heights are ramp_x shifted east by shift(h) grid
// lengths, and whose temperatures at 6 hours lie wholly above those at 0.
// The grid is one of uniform spacing: its stored grid distance is the
// 40 km mesh everywhere (the test of the latitude-longitude grid below
// stores the distances of 1-degree columns instead).
class SystemMotion : public ::testing::Test {
 protected:
  static constexpr int NX = 24, NY = 16;
  void SetUp() override { open_file(false); }
  void open_file(bool latlon_distances) {
    fx_.nx = NX;
    fx_.ny = NY;
    fx_.layout.ixe = NX;
    fx_.layout.jye = NY;
    fx_.layout.gds = qdxw::gds_latlon(NX, NY, 30000, 250000, 1000, 3);
    fx_.fields.clear();
    fx_.add("ALAT", " SFC", 0);
    fx_.add("ALON", " SFC", 0);
    qdxw::Field dmap{"DMAP", " SFC", 0, {}};
    for (int j = 1; j <= NY; ++j)
      for (int i = 1; i <= NX; ++i)
        dmap.values.push_back(latlon_distances ? static_cast<float>(111111.11 * std::cos((29 + j) * 0.017453292519943295))
                                               : 40000.0f);
    fx_.fields.push_back(dmap);
    const double shift[] = {0.0, 1.0, 4.0};
    const int hours[] = {0, 6, 12};
    for (int h = 0; h < 3; ++h) {
      fx_.fields.push_back({"HGHT", " 500", hours[h], grid(NX, NY, ramp_x, -5500.0 + shift[h])});
      fx_.fields.push_back({"TEMP", " 500", hours[h], grid(NX, NY, ramp_x, -100.0 * h)});
    }
    ASSERT_EQ(fx_.write(), "");
    CFILESTRING = "OPEN MODEL\\23010100.GFS";
    int nx = 0, ny = 0, st = 0;
    GRDOPN(true, nx, ny, nullptr, st);
    ASSERT_EQ(st, 0) << fx_.log();
    GRIDHDR.LEVEL = Name4(" 500");
    GRIDHDR.FHR = 0;
    if (!latlon_distances) GRIDNAV.GMESHL = 40.0f;
    stack_.assign(static_cast<std::size_t>(NX * NY * 6), 0.0f);
    for (int k = 0; k < NX * NY; ++k) stack_[k] = 1234.5f;  // the user's bottom plane
  }
  void hours(const std::vector<std::string>& list) {
    std::FILE* f = std::fopen(fx_.dir.at("CURRTIM.DSP").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    for (const std::string& h : list) std::fwrite(h.data(), 1, 4, f);
    std::fclose(f);
  }
  float at(int plane, int i, int j) const { return stack_[(plane - 1) * NX * NY + (j - 1) * NX + (i - 1)]; }
  int run(int& depth, int mode, const char* name, std::vector<float> u = {}, std::vector<float> v = {}) {
    return CALC_SYSTEM_MOTION(stack_, NX, NY, depth, mode, u, v, name, current_grid_nav());
  }
  void expect_bottom_plane() const {
    for (int k = 0; k < NX * NY; ++k) ASSERT_EQ(stack_[k], 1234.5f);
  }

  QdxFixture fx_;
  std::vector<float> stack_;
};

TEST_F(SystemMotion, PushesTheMotionPairAndKeepsTheBottomPlane) {
  hours({"   0", "   6", "  12"});
  int depth = 1;
  ASSERT_EQ(run(depth, 1, "HGHT"), 0) << fx_.log();
  EXPECT_EQ(depth, 3);
  expect_bottom_plane();
  for (int j = 1; j <= NY; ++j)
    for (int i = 1; i <= NX; ++i) {
      ASSERT_NEAR(at(2, i, j), EAST_SPEED, 2e-3) << i << " " << j;
      ASSERT_NEAR(at(3, i, j), 0.0, 2e-3);
    }
  EXPECT_EQ(GRIDHDR.FHR, 0);
}

// A field moving one 1-degree column in 6 hours on a latitude-longitude
// grid moves cos(latitude) x 111.1 km: 3.94 m/s at 40 N, 2.95 m/s at 55 N,
// not the 5.144 m/s of the mesh length.
class SystemMotionLatLon : public SystemMotion {
 protected:
  void SetUp() override { open_file(true); }
};

TEST_F(SystemMotionLatLon, ColumnsShrinkWithLatitude) {
  hours({"   0", "   6", "  12"});
  int depth = 1;
  ASSERT_EQ(run(depth, 1, "HGHT"), 0) << fx_.log();
  EXPECT_EQ(depth, 3);
  for (int j = 4; j <= NY - 3; ++j) {
    const double want = 111111.11 * std::cos((29 + j) * 0.017453292519943295) / 21600.0;
    for (int i = 3; i <= NX - 2; ++i) {
      ASSERT_NEAR(at(2, i, j), want, 0.01 * want) << i << " " << j;
      ASSERT_NEAR(at(3, i, j), 0.0, 2e-3);
    }
  }
  EXPECT_NEAR(111111.11 * std::cos(40 * 0.017453292519943295) / 21600.0, 3.94, 0.005);
}

TEST_F(SystemMotion, CurrentHourListedTwiceUsesTheLaterEntry) {
  // 0 -> 12 moves four grid lengths in 12 hours: twice the speed of 0 -> 6.
  hours({"   0", "   6", "   0", "  12"});
  int depth = 1;
  ASSERT_EQ(run(depth, 1, "HGHT"), 0);
  ASSERT_EQ(depth, 3);
  EXPECT_NEAR(at(2, 12, 8), 2.0 * EAST_SPEED, 5e-3);
}

TEST_F(SystemMotion, StatusesLeaveTheStackUnchanged) {
  const std::vector<float> before = stack_;
  struct Case {
    std::vector<std::string> list;
    int fhr;
    const char* name;
    int status;
  };
  const Case cases[] = {
      {{"   0", "   6", "  12"}, 12, "HGHT", 2},  // the last hour
      {{"   0", "   6", "  12"}, 3, "HGHT", 1},   // an hour not listed
      {{"????"}, 0, "HGHT", 1},                   // the empty list's mark
      {{"   0", "   6"}, 0, "ABSV", 3},           // no such field
      {{"   0", "  18"}, 0, "HGHT", 4},           // no field at the next hour
      {{"   0", "   6"}, 0, "TEMP", 0},           // ranges do not overlap
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + std::to_string(c.status));
    hours(c.list);
    GRIDHDR.FHR = static_cast<std::int16_t>(c.fhr);
    int depth = 1;
    EXPECT_EQ(run(depth, 1, c.name), c.status);
    EXPECT_EQ(depth, 1);
    EXPECT_EQ(GRIDHDR.FHR, c.fhr);
    EXPECT_EQ(stack_, before);
  }
  std::remove(fx_.dir.at("CURRTIM.DSP").c_str());
  int depth = 1;
  EXPECT_EQ(run(depth, 1, "HGHT"), 1);
  EXPECT_NE(fx_.log().find("****ERROR READING PARMETERS FROM LVTM"), std::string::npos);
}

TEST_F(SystemMotion, RelativeWindOfACalmWindIsMinusTheMotion) {
  hours({"   0", "   6", "  12"});
  int depth = 3;
  std::vector<float> calm(NX * NY, 0.0f);
  std::vector<float> u = calm, v = calm;
  u[5] = 9.9E31f;  // a missing wind stays missing
  ASSERT_EQ(run(depth, 2, "HGHT", u, v), 0);
  EXPECT_EQ(depth, 3);
  expect_bottom_plane();
  EXPECT_EQ(at(2, 6, 1), 9.9E31f);
  EXPECT_EQ(at(3, 6, 1), 9.9E31f);
  for (int j = 2; j <= NY; ++j)
    for (int i = 1; i <= NX; ++i) {
      ASSERT_NEAR(at(2, i, j), -EAST_SPEED, 2e-3);
      ASSERT_NEAR(at(3, i, j), 0.0, 2e-3);
    }
}

TEST_F(SystemMotion, ThroughTheHookTable) {
  hours({"   0", "   6", "  12"});
  g_diag_hooks.reset();
  diagnostics_install_hooks();
  int depth = 1;
  EXPECT_EQ(g_diag_hooks.calc_system_motion(stack_, NX, NY, depth, 1, {}, {}, "HGHT      ", current_grid_nav()), 0);
  EXPECT_EQ(depth, 3);
  g_diag_hooks.reset();
}

}  // namespace

namespace {

// The sample run's pressure waves move east by 0.35 degrees of longitude an
// hour: 7.6 m/s at 45N.  Their isolines lean (the motion across them is
// 0.83 of that), and the grid's mesh is true at 25N only (1.07 at 45N).
// ZV_SYSMO_DUMP=1 prints the row at 45N.
TEST(SystemMotionSample, PressureLowsMoveEast) {
  QdxFixture fx;
  qdxw::FileLayout layout;
  std::vector<qdxw::Field> fields;
  qdxsample::make(fx.dir.path(), layout, fields);
  ASSERT_EQ(qdxw::write(layout, fields), "");
  DATDIR = "MODEL\\";
  CFILESTRING = "OPEN 26121200.SYN";
  int nx = 0, ny = 0, st = 0;
  GRDOPN(true, nx, ny, nullptr, st);
  ASSERT_EQ(st, 0) << fx.log();
  GRIDHDR.LEVEL = Name4(" MSL");
  GRIDHDR.FHR = 0;
  const std::size_t n = static_cast<std::size_t>(nx * ny);
  std::vector<float> stack(4 * n);
  int depth = 0;
  ASSERT_EQ(CALC_SYSTEM_MOTION(stack, nx, ny, depth, 1, {}, {}, "PMSL", current_grid_nav()), 0) << fx.log();
  ASSERT_EQ(depth, 2);
  qdxsample::Sample s;
  qdxsample::lambert_211(s.lat, s.lon);
  double su = 0, sv = 0, speed = 0, worst = 0;
  int count = 0;
  for (std::size_t k = 0; k < n; ++k) {
    if (s.lat[k] < 40.0 || s.lat[k] > 50.0) continue;
    // The flanks of the lows, where the wave's gradient outweighs the
    // north-south one of its envelope: there the isolines run across the
    // motion (at the centres they run along it, and show little of it).
    if (std::fabs(std::cos(qdxsample::phase(s.lat[k], s.lon[k], 0))) < 0.8) continue;
    su += stack[k];
    sv += stack[n + k];
    speed += std::hypot(stack[k], stack[n + k]);
    // the isolines that the grid's edges cut show less of their motion
    const std::size_t i = k % static_cast<std::size_t>(nx), j = k / static_cast<std::size_t>(nx);
    if (i >= 3 && j >= 3 && i + 3 < static_cast<std::size_t>(nx) && j + 3 < static_cast<std::size_t>(ny))
      worst = std::max(worst, static_cast<double>(std::hypot(stack[k], stack[n + k])));
    ++count;
  }
  if (std::getenv("ZV_SYSMO_DUMP"))
    for (std::size_t k = 0; k < n; ++k)
      if (std::fabs(s.lat[k] - 45.0) < 0.45)
        std::printf("%6.1f %6.2f %7.2f %7.2f %5.2f\n", s.lon[k], std::sin(qdxsample::phase(s.lat[k], s.lon[k], 0)), stack[k], stack[n + k], std::hypot(stack[k], stack[n+k]));
  ASSERT_GT(count, 20);
  su /= count;
  sv /= count;
  speed /= count;
  const double expected = 0.35 * 111.195 * std::cos(45.0 * 3.14159265358979 / 180.0) / 3.6;
  EXPECT_NEAR(expected, 7.6, 0.05);
  EXPECT_NEAR(speed / expected, 1.0, 0.3) << su << " " << sv << " " << speed;
  // no runaway speeds left on the flanks away from the edges
  EXPECT_LT(worst, 2.0 * expected);
  EXPECT_GT(su, std::fabs(sv));  // eastward
}

}  // namespace
