// The horizontal trajectory: hour intervals and steps, the Euler path in
// uniform and linear winds (exact for the bilinear interpolation) against
// an integration done here with the analytic winds, arrowheads, labels, the
// isentropic level, the stops (missing wind, too few hours), the operands,
// the return to plan view and the state left after the command; a forward
// and a backward path over the sample map as a golden picture.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/cdspknd.h"
#include "common/cfgset.h"
#include "common/cmdstate.h"
#include "common/coltab.h"
#include "common/cstmap.h"
#include "common/datafile.h"
#include "common/gdsblk.h"
#include "common/dspsta.h"
#include "common/gridhdr.h"
#include "common/gridnav.h"
#include "common/hooks_exec.h"
#include "common/lvltim.h"
#include "common/mapctr.h"
#include "common/mapwin.h"
#include "common/missing.h"
#include "common/navflags.h"
#include "common/panels.h"
#include "common/paths.h"
#include "common/scrprm.h"
#include "common/sectdef.h"
#include "data/fixture.h"
#include "data/grdopn.h"
#include "kit/kit.h"
#include "plot/map/ctrans.h"
#include "plot/map/mapcache.h"
#include "plot/map/mapnav.h"
#include "plot/map/mapwin.h"
#include "plot/plot_rec.h"
#include "plot/plotdev.h"
#include "sounding/point.h"
#include "sounding/trajectory.h"
#include "sndfixture.h"
#include "support/batch_folder.h"
#include "support/child.h"
#include "support/exec_recorder.h"
#include "support/golden.h"
#include "support/progdir.h"
#include "support/sample.h"
#include "support/missing.h"

using namespace zv;
using sndtest::shown;
using sndtest::slots;

namespace {

constexpr double kRad = 0.017453292;

// ---- intervals ------------------------------------------------------------------

TEST(TrajectoryIntervals, FromEachHourToTheNextEndingAtTheLastHour) {
  struct Case {
    std::vector<int> hours;
    int dir, step;
    std::vector<int> first_hours;  // hour each interval starts from
    int steps_each;                // steps of each interval
    int last_step;                 // length of each interval's last step
  };
  const Case cases[] = {
      {{0, 6, 12}, 1, 10, {0, 6}, 36, 10},
      {{12, 6, 0}, -1, 10, {12, 6}, 36, 10},  // backward: the list reversed
      {{0, 6, 12}, 1, 60, {0, 6}, 6, 60},     // isentropic levels
      {{0, 6, 12}, 1, 25, {0, 6}, 15, 10},    // a shorter last step
      {{0, 0, 6, 12}, 1, 10, {0, 6}, 36, 10},  // equal hours: no interval
  };
  for (const Case& c : cases) {
    const auto iv = trajectory_intervals(c.hours, c.dir, c.step);
    ASSERT_EQ(iv.size(), c.first_hours.size());
    for (std::size_t k = 0; k < iv.size(); ++k) {
      EXPECT_EQ(iv[k].hour, c.first_hours[k]);
      EXPECT_EQ(iv[k].end_hour, k + 1 < iv.size() ? c.first_hours[k + 1] : c.hours.back());
      EXPECT_EQ(iv[k].minutes, 360);
      ASSERT_EQ(static_cast<int>(iv[k].steps.size()), c.steps_each);
      EXPECT_EQ(iv[k].steps.back(), c.last_step);
      int sum = 0;
      for (int s : iv[k].steps) sum += s;
      EXPECT_EQ(sum, 360);
      EXPECT_EQ(iv[k].last, k + 1 == iv.size());
    }
  }
  // Nothing runs past the last hour: 0, 6, 9 ends at 9.
  const std::vector<int> h = {0, 6, 9};
  const auto iv = trajectory_intervals(h, 1, 10);
  ASSERT_EQ(iv.size(), 2u);
  EXPECT_EQ(iv[1].minutes, 180);
  EXPECT_EQ(iv[1].end_hour, 9);
}

// ---- arrowhead -------------------------------------------------------------------

// The head with the y axis upward, worked out here from the downwind bearing.
void expected_head(int px, int py, double u, double v, int x[3], int y[3]) {
  double b = std::atan2(u, v) / kRad;  // bearing the wind blows to
  if (b < 0) b += 360.0;
  const double a = (b - 90.0) * kRad, w = 2.6179938;
  auto nint = [](double q) { return static_cast<int>(q >= 0 ? q + 0.5 : q - 0.5); };
  const double c = 12.99038 * std::cos(a), s = 12.99038 * std::sin(a);
  x[0] = px + nint(c + 20 * std::cos(a - w));
  y[0] = py - nint(s + 20 * std::sin(a - w));
  x[1] = px + nint(c);
  y[1] = py - nint(s);
  x[2] = px + nint(c + 20 * std::cos(a + w));
  y[2] = py - nint(s + 20 * std::sin(a + w));
}

TEST(TrajectoryArrowhead, PointsDownwindWithThePixelsOfTheFormula) {
  struct Case {
    float u, v;
    int tip_dx, tip_dy;
  };
  const Case cases[] = {
      {0, 10, 0, 13},     // southerly: the head points north
      {10, 0, 13, 0},     // westerly: east
      {0, -5, 0, -13},    // northerly: south
      {-3, 0, -13, 0},    // easterly: west
      {7, 7, 9, 9},       // south-westerly: north-east
  };
  for (const Case& c : cases) {
    int x[3], y[3], ex[3], ey[3];
    trajectory_arrowhead(200, 100, c.u, c.v, 1, 1, x, y);
    expected_head(200, 100, c.u, c.v, ex, ey);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(x[k], ex[k]) << c.u << "," << c.v << " point " << k;
      EXPECT_EQ(y[k], ey[k]) << c.u << "," << c.v << " point " << k;
    }
    EXPECT_EQ(x[1] - 200, c.tip_dx) << c.u << "," << c.v;
    EXPECT_EQ(y[1] - 100, c.tip_dy) << c.u << "," << c.v;
  }
  // The southerly head: the barbs 20 pixels back from the tip at 30 degrees.
  int x[3], y[3];
  trajectory_arrowhead(0, 0, 0, 10, 1, 1, x, y);
  EXPECT_EQ(x[0], -10);
  EXPECT_EQ(y[0], -4);
  EXPECT_EQ(x[2], 10);
  EXPECT_EQ(y[2], -4);
  // Direction factors turn the head with the device axes.
  trajectory_arrowhead(0, 0, 0, 10, -1, -1, x, y);
  EXPECT_EQ(x[0], 10);
  EXPECT_EQ(y[1], -13);
}

// ---- the command on a latitude-longitude file -------------------------------------

// The wind of a field at grid column i, row j (0-based) and hour.
using WindFn = std::function<double(const std::string& name, int i, int j, int hour)>;

// 1-degree latitude-longitude grid from 25N 130W, 40 by 30 points.
constexpr int NX = 40, NY = 30;
constexpr double LAT1 = 25.0, LON1 = -130.0;  // east positive

class Trajectory : public ::testing::Test {
 protected:
  std::unique_ptr<zvtest::QdxFixture> fx;
  int bg = kit::rgb(255, 255, 255);

  void TearDown() override {
    kit::record_drawing(false);
    g_exec_hooks.reset();
    g_exec_display_log.clear();
    reset_map_cache();
    kit::reset();
    CDSPKND = 'M';
    DSPSTA = {};
    SECTDEF = {};
    LVLTIM = {};
    SoundingPoint = {};
    CMDARG.blank();
  }

  // Writes and opens the file with these hours and levels, sets up the map
  // over the whole grid and the hour list.
  void open(const WindFn& wind, std::vector<int> hours = {0, 6, 12}, std::vector<std::string> levels = {" 500"},
            std::vector<int> list = {}, double lat1 = LAT1) {
    fx.reset();
    fx = std::make_unique<zvtest::QdxFixture>();
    fx->nx = NX;
    fx->ny = NY;
    auto plane = [&](const std::function<double(int, int)>& f) {
      std::vector<float> v(static_cast<std::size_t>(NX * NY));
      for (int j = 0; j < NY; ++j)
        for (int i = 0; i < NX; ++i) v[static_cast<std::size_t>(j * NX + i)] = static_cast<float>(f(i, j));
      return v;
    };
    fx->fields.push_back({"ALAT", " SFC", 0, plane([lat1](int, int j) { return lat1 + j; })});
    fx->fields.push_back({"ALON", " SFC", 0, plane([](int i, int) { return LON1 + i; })});
    for (int h : hours)
      for (const std::string& l : levels)
        for (const char* n : {"UGRD", "VGRD", "PRES", "HGHT"})
          fx->fields.push_back({n, l, h, plane([&](int i, int j) { return wind(n, i, j, h); })});
    auto& L = fx->layout;
    L.model = "TRJA";
    L.version = 3;
    L.ixs = 1;
    L.ixe = NX;
    L.jys = 1;
    L.jye = NY;
    L.gds = qdxw::gds_latlon(NX, NY, static_cast<int>(lat1 * 1000), 230000, 1000, 3);
    L.data_path = fx->dir.path() + "/26121200.TRJ";
    L.inv_dir = fx->dir.path() + "/MODEL/2026-12-12-00";
    L.inv_name = "TRJ.INV";
    L.grid_prefix = "TRJ";
    L.yr = 2026;
    L.mo = 12;
    L.da = 12;
    L.hr = 0;
    ASSERT_EQ(fx->write(), "");
    CFILESTRING = "OPEN 26121200.TRJ";
    int x = 0, y = 0, st = 0;
    GRDOPN(true, x, y, nullptr, st);
    ASSERT_EQ(st, 0) << fx->log();
    pane();
    MAPSTA.IVIEWKND = 1;
    SETQCN(990.0f, 990.0f, 990.0f, st);
    GRIDHDR.LEVEL = levels[0];
    GRIDHDR.FHR = 0;
    hour_list(list.empty() ? hours : list);
    kit::record_drawing(true);
    kit::clear_recording();
  }

  void pane() {
    kit::reset();
    kit::set_headless_screen(800, 620);
    kit::RootOptions r;
    r.title = "trajectory";
    kit::open_root(r);
    const int g = kit::split_command_bar(0, 0);
    ASSERT_GT(g, 0);
    kit::select_window(g);
    kit::set_colour_model(24);
    kit::set_units(0, 0, 1, 1);
    kit::clear_window(bg);
    zvtest::fresh_plot_state(kit::area_width(), kit::area_height());
    PANELS.IWINCUR = g;
  }

  static void hour_list(const std::vector<int>& hours) {
    std::ofstream f(resolve("CURRTIM.DSP"), std::ios::binary | std::ios::trunc);
    for (int h : hours) {
      char b[8];
      std::snprintf(b, sizeof b, "%4d", h);
      f.write(b, 4);
    }
  }

  int run(const std::string& typed, TrajectoryRecord& rec, std::string& msg) {
    CMDARG = slots(typed);
    msg.clear();
    return plot_trajectory(msg, &rec);
  }

  std::string log() const { return fx->log(); }

  // Pixel of the parcel at a latitude and west-positive longitude.
  static void pixel(TrajPoint p, int& px, int& py) {
    float x = 0, y = 0;
    earth_to_plot(p.lat, p.lon, x, y);
    px = round_half_away(plot::user_to_pixel_x(x));
    py = round_half_away(plot::user_to_pixel_y(y));
  }
};

WindFn uniform(double u, double v) {
  return [u, v](const std::string& n, int i, int, int) {
    if (n == "UGRD") return u;
    if (n == "VGRD") return v;
    if (n == "PRES") return 300.0 + i;
    return 5500.0;
  };
}

TEST_F(Trajectory, UniformWesterlyMovesTheParcelEastAndBackwardWest) {
  open(uniform(10.0, 0.0));
  for (bool bkw : {false, true}) {
    SCOPED_TRACE(bkw ? "backward" : "forward");
    TrajectoryRecord rec;
    std::string msg;
    EXPECT_EQ(run(bkw ? "TRAJ LAT40.00N LON105.00W BKW" : "TRAJ LAT40.00N LON105.00W", rec, msg), 0);
    EXPECT_EQ(rec.hours, (bkw ? std::vector<int>{12, 6, 0} : std::vector<int>{0, 6, 12}));
    EXPECT_EQ(rec.step_minutes, 10);
    EXPECT_FALSE(rec.stopped);
    // The file's hours 0 to 12: the path ends 12 hours from the start.
    ASSERT_EQ(rec.path.size(), 73u);  // the start and 2 x 36 steps
    const double ten = 6000.0 / (111111.0 * std::cos(40.0 * kRad));
    EXPECT_NEAR(ten, 0.07049, 5e-6);
    const double sign = bkw ? 1.0 : -1.0;  // west-positive longitudes
    EXPECT_NEAR(rec.path[1].lon - rec.path[0].lon, sign * ten, 2e-5);
    EXPECT_FLOAT_EQ(rec.path[1].lat, 40.0f);
    EXPECT_NEAR(rec.path.back().lon, 105.0 + sign * 2 * 36 * ten, 1e-3);
    EXPECT_NEAR(rec.path.back().lat, 40.0, 1e-6);
    // An arrowhead where the parcel is at each hour, labelled with that
    // hour and the level: the start, after 6 hours, at the end.
    ASSERT_EQ(rec.marks.size(), 3u);
    EXPECT_EQ(rec.marks[0].hour, bkw ? "12" : "0");
    EXPECT_EQ(rec.marks[1].hour, "6");
    EXPECT_EQ(rec.marks[2].hour, bkw ? "0" : "12");
    for (const auto& m : rec.marks) EXPECT_EQ(m.level, "500");
    EXPECT_FLOAT_EQ(rec.marks[0].at.lon, rec.path[0].lon);
    EXPECT_FLOAT_EQ(rec.marks[1].at.lon, rec.path[36].lon);
    EXPECT_FLOAT_EQ(rec.marks[2].at.lon, rec.path.back().lon);
    // The head points east, downwind, both ways.
    for (const auto& m : rec.marks) {
      int px = 0, py = 0, ex[3], ey[3];
      pixel(m.at, px, py);
      expected_head(px, py, 10.0, 0.0, ex, ey);
      for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(m.x[k], ex[k], 1);
        EXPECT_NEAR(m.y[k], ey[k], 1);
      }
      EXPECT_EQ(m.x[1] - m.x[0], m.x[1] - m.x[2]);
    }
  }
  const std::string l = log();
  EXPECT_NE(l.find("PLOTTRAJECTORY: FHR =  6\n"), std::string::npos);
  EXPECT_NE(l.find(" IXWST,IXEST,IYSTH,IYNTH,ISBSKP,RSCRN="), std::string::npos);
}

TEST_F(Trajectory, SoutherlyWindMovesForwardNorthAndBackwardSouthHeadsNorth) {
  open(uniform(0.0, 10.0));
  for (bool bkw : {false, true}) {
    TrajectoryRecord rec;
    std::string msg;
    run(bkw ? "TRAJ LAT40.00N LON105.00W BKW" : "TRAJ LAT40.00N LON105.00W", rec, msg);
    ASSERT_EQ(rec.path.size(), 73u);
    const double moved = 2 * 360 * 60 * 10.0 / 111111.0;
    EXPECT_NEAR(rec.path.back().lat, 40.0 + (bkw ? -moved : moved), 1e-3);
    EXPECT_NEAR(rec.path.back().lon, 105.0, 1e-5);
    ASSERT_EQ(rec.marks.size(), 3u);
    for (const auto& m : rec.marks) {
      int px = 0, py = 0, ex[3], ey[3];
      pixel(m.at, px, py);
      expected_head(px, py, 0.0, 10.0, ex, ey);
      EXPECT_GT(m.y[1], m.y[0]) << "the tip lies north of the barbs";
      EXPECT_EQ(m.x[1], ex[1] + (m.x[0] - ex[0]));  // exact shape at the drawn point
      EXPECT_EQ(m.y[1] - m.y[0], ey[1] - ey[0]);
      EXPECT_EQ(m.x[2] - m.x[1], ex[2] - ex[1]);
    }
  }
}

// Winds linear in the grid column and row, different at every hour: the
// bilinear interpolation gives them exactly, so the path equals an Euler
// integration with the analytic winds.
double lin_wind(const std::string& n, double i, double j, int hour) {
  const double k = hour / 6.0;
  if (n == "UGRD") return 8.0 + 0.3 * i - 0.2 * j - 4.0 * k;
  if (n == "VGRD") return 2.0 + 0.1 * i + 0.15 * j - 3.0 * k;
  if (n == "PRES") return 300.0 + i;
  return 5500.0;
}

TEST_F(Trajectory, LinearWindsFollowTheAnalyticEulerPath) {
  open([](const std::string& n, int i, int j, int h) { return lin_wind(n, i, j, h); });
  for (bool bkw : {false, true}) {
    SCOPED_TRACE(bkw ? "backward" : "forward");
    TrajectoryRecord rec;
    std::string msg;
    run(bkw ? "TRAJ LAT40.00N LON105.00W BKW" : "TRAJ LAT40.00N LON105.00W", rec, msg);
    ASSERT_FALSE(rec.stopped);
    const std::vector<int> hours = bkw ? std::vector<int>{12, 6, 0} : std::vector<int>{0, 6, 12};
    const int dir = bkw ? -1 : 1;
    double lat = 40.0, lonw = 105.0;
    std::size_t k = 1;
    for (std::size_t h = 0; h < 2; ++h) {
      for (int e = 0; e < 360; e += 10) {
        const double dt = 60.0 * 10;
        const double i = (-lonw) - LON1, j = lat - LAT1;
        const double u = lin_wind("UGRD", i, j, hours[h]), v = lin_wind("VGRD", i, j, hours[h]);
        const double nlat = lat + dir * v * dt / 111111.0;
        lonw -= dir * u * dt / (111111.0 * std::cos(lat * kRad));
        lat = nlat;
        ASSERT_LT(k, rec.path.size());
        EXPECT_NEAR(rec.path[k].lat, lat, 1e-3) << "step " << k;
        EXPECT_NEAR(rec.path[k].lon, lonw, 1e-3) << "step " << k;
        ++k;
      }
    }
    EXPECT_EQ(k, rec.path.size());
  }
}

TEST_F(Trajectory, IsentropicLevelTakesHourStepsAndLabelsThePressure) {
  open(uniform(10.0, 0.0), {0, 6, 12}, {"I300"});
  TrajectoryRecord rec;
  std::string msg;
  run("TRAJ LAT40.00N LON105.00W", rec, msg);
  EXPECT_EQ(rec.step_minutes, 60);
  ASSERT_EQ(rec.path.size(), 13u) << log();
  ASSERT_EQ(rec.marks.size(), 3u);
  // PRES is 300 + column: the parcel's column at the first mark.
  const double col = -rec.marks[0].at.lon - LON1;
  EXPECT_EQ(rec.marks[0].level, std::to_string(static_cast<int>(300.0 + col)));
}

TEST_F(Trajectory, TooFewHoursOrNoHoursGiveTheMessage) {
  for (const std::vector<std::string>& recs :
       {std::vector<std::string>{"   0", "   6"}, std::vector<std::string>{"????"}}) {
    open(uniform(10.0, 0.0));
    {
      std::ofstream f(resolve("CURRTIM.DSP"), std::ios::binary | std::ios::trunc);
      for (const auto& r : recs) f.write(r.data(), 4);
    }
    g_exec_display_log.clear();
    TrajectoryRecord rec;
    std::string msg;
    run("TRAJ LAT40.00N LON105.00W", rec, msg);
    EXPECT_EQ(std::string(rtrim(msg)), "NOT ENOUGH TIMES TO PLOT TRAJECTORY");
    const auto s = shown();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[1], "TWAIT -1");
    EXPECT_TRUE(rec.path.empty());
    EXPECT_EQ(LVLTIM.NTIM, recs[0] == "????" ? 0 : 2);
    TearDown();
  }
}

TEST_F(Trajectory, EqualHoursDrawNothingForThatInterval) {
  open(uniform(10.0, 0.0), {0, 6, 12}, {" 500"}, {0, 0, 6, 12});
  TrajectoryRecord rec;
  std::string msg;
  run("TRAJ LAT40.00N LON105.00W", rec, msg);
  EXPECT_EQ(rec.path.size(), 73u);
  EXPECT_EQ(rec.marks.size(), 3u);
}

TEST_F(Trajectory, MissingWindStopsThePathAndEverySavedValueComesBack) {
  // No wind east of column 33 (97W); hours 0 to 18.
  open(
      [](const std::string& n, int i, int j, int h) {
        if (n == "UGRD" && i >= 33) return static_cast<double>(RMISSD);
        return uniform(10.0, 0.0)(n, i, j, h);
      },
      {0, 6, 12, 18});
  const GridHdrBlock h0 = GRIDHDR;
  const GridNavBlock n0 = GRIDNAV;
  const SubWinBlock s0 = SUBWIN;
  const DspSetBlock d0 = DSPSET;
  const GrdSubBlock g0 = GRDSUB;
  const DspStaBlock t0 = DSPSTA;
  TrajectoryRecord rec;
  std::string msg;
  EXPECT_EQ(run("TRAJ LAT40.00N LON105.00W", rec, msg), 0);
  EXPECT_TRUE(rec.stopped);
  ASSERT_GT(rec.path.size(), 2u);
  // The last point lies before the cell next to the missing column.
  EXPECT_GT(-rec.path.back().lon - LON1, 31.0);
  EXPECT_LT(-rec.path.back().lon - LON1, 32.0 + 0.1);
  EXPECT_LT(rec.path.size(), 109u);  // short of the 3 x 36 steps to hour 18
  EXPECT_NE(log().find("TRAJECTORY ENDS"), std::string::npos);
  // Everything the command changed is back.
  EXPECT_EQ(GRIDHDR.NX, h0.NX);
  EXPECT_EQ(GRIDHDR.NY, h0.NY);
  EXPECT_EQ(GRIDHDR.IXS, h0.IXS);
  EXPECT_EQ(GRIDHDR.IXE, h0.IXE);
  EXPECT_EQ(GRIDHDR.JYS, h0.JYS);
  EXPECT_EQ(GRIDHDR.JYE, h0.JYE);
  EXPECT_EQ(GRIDHDR.FHR, h0.FHR);
  EXPECT_EQ(GRIDHDR.FHRS[0], h0.FHRS[0]);
  EXPECT_EQ(GRIDHDR.LEVEL, h0.LEVEL);
  EXPECT_EQ(GRIDNAV.IMAX, n0.IMAX);
  EXPECT_EQ(GRIDNAV.JMAX, n0.JMAX);
  EXPECT_EQ(GRIDNAV.GMESHL, n0.GMESHL);
  EXPECT_EQ(GRIDNAV.GPOLEI, n0.GPOLEI);
  EXPECT_EQ(GRIDNAV.GPOLEJ, n0.GPOLEJ);
  EXPECT_EQ(SUBWIN.XLLFT, s0.XLLFT);
  EXPECT_EQ(SUBWIN.YURHT, s0.YURHT);
  EXPECT_EQ(DSPSET.IXWST, d0.IXWST);
  EXPECT_EQ(DSPSET.IYNTH, d0.IYNTH);
  EXPECT_EQ(GRDSUB.IXSQ, g0.IXSQ);
  EXPECT_EQ(GRDSUB.JYEQ, g0.JYEQ);
  EXPECT_EQ(GRDSUB.ISBSKP, g0.ISBSKP);
  for (int k = 0; k < 9; ++k) EXPECT_EQ(DSPSTA.XSGEOM[k], t0.XSGEOM[k]) << "section geometry " << k;
}

// On a custom map that is the file's own grid the window keeps the whole
// grid at every step; the path is the same as on the map.
TEST_F(Trajectory, CustomMapKeepsTheGridAtEveryStep) {
  open(uniform(10.0, 0.0));
  TrajectoryRecord plain, custom;
  std::string msg;
  run("TRAJ LAT40.00N LON105.00W", plain, msg);
  const int nx = GRIDHDR.NX, ixs = GRIDHDR.IXS, ixe = GRIDHDR.IXE;
  GDSBLK.IGDSUS = GDSBLK.IGDS;
  CSTMAP.LCSTMAP = true;
  run("TRAJ LAT40.00N LON105.00W", custom, msg);
  CSTMAP.LCSTMAP = false;
  GDSBLK.IGDSUS = {};
  EXPECT_FALSE(custom.stopped) << log();
  ASSERT_EQ(custom.path.size(), plain.path.size());
  EXPECT_NEAR(custom.path.back().lon, plain.path.back().lon, 1e-4);
  EXPECT_EQ(GRIDHDR.NX, nx);
  EXPECT_EQ(GRIDHDR.IXS, ixs);
  EXPECT_EQ(GRIDHDR.IXE, ixe);
}

// A grid up to the pole: the parcel that would cross it stops short of it.
TEST_F(Trajectory, ParcelReachingThePoleStopsThere) {
  open(uniform(0.0, 60.0), {0, 6, 12}, {" 500"}, {}, 61.0);
  TrajectoryRecord rec;
  std::string msg;
  EXPECT_EQ(run("TRAJ LAT85.00N LON105.00W", rec, msg), 0);
  EXPECT_TRUE(rec.stopped);
  ASSERT_GT(rec.path.size(), 1u);
  EXPECT_LT(rec.path.back().lat, 90.0f);
  EXPECT_GT(rec.path.back().lat, 89.0f);
  for (const TrajPoint& p : rec.path) EXPECT_TRUE(std::isfinite(p.lon));
  EXPECT_NE(log().find("PARCEL REACHES THE POLE"), std::string::npos) << log();
}

TEST_F(Trajectory, PathDrawnInTheFrameColourWithAStartMark) {
  open(uniform(10.0, 0.0));
  for (int i = 0; i < 16; ++i) COLTAB.ICONCLR[i] = kit::rgb(10 * i, 0, 200);
  DSPSET.IFRAME = 17;  // past the sixteen colours: frame 17 takes the second
  TrajectoryRecord rec;
  std::string msg;
  run("TRAJ LAT40.00N LON105.00W", rec, msg);
  int lines = 0, markers = 0;
  for (const auto& op : kit::recorded()) {
    if (op.kind == kit::DrawOp::Line) {
      ++lines;
      EXPECT_EQ(op.colour, kit::rgb(10, 0, 200));
    }
    if (op.kind == kit::DrawOp::Marker) ++markers;
  }
  EXPECT_GE(lines, 72);
  EXPECT_EQ(markers, 1);
}

TEST_F(Trajectory, CrossSectionInPlaceReturnsToPlanViewFirst) {
  open(uniform(10.0, 0.0));
  int setqcn_calls = 0;
  g_exec_hooks.setqcn = [&](float a, float b, float c, int& st) {
    ++setqcn_calls;
    EXPECT_EQ(a, 990.0f);
    EXPECT_EQ(b, 990.0f);
    EXPECT_EQ(c, 990.0f);
    st = 0;
  };
  DSPSTA.LCROS = true;
  DSPSTA.LPLAN = false;
  DSPSTA.ISCTKND = 2;
  SECTDEF.ICRSST = 8;
  CDSPKND = 'X';
  LVLTIM.LVLCUR = " 500";
  GRIDHDR.LEVEL = "XSEC";
  TrajectoryRecord rec;
  std::string msg;
  run("TRAJ LAT40.00N LON105.00W", rec, msg);
  EXPECT_EQ(setqcn_calls, 1);
  EXPECT_EQ(CDSPKND, 'M');
  EXPECT_EQ(SECTDEF.ICRSST, 1);
  EXPECT_TRUE(DSPSTA.LPLAN);
  EXPECT_FALSE(DSPSTA.LCROS);
  EXPECT_EQ(GRIDHDR.LEVEL, Name4(" 500"));
  EXPECT_EQ(rec.path.size(), 73u) << "drawn in plan view at the plan level";
}

struct OperandCase {
  const char* line;
  const char* message;  // "" none
  bool pause;
  const char* log_line;
  bool drawn;
};

TEST_F(Trajectory, OperandsAndTheirMessages) {
  open(uniform(10.0, 0.0));
  const OperandCase cases[] = {
      {"TRAJ", "PLOTTRAJECTORY - NO LOCATION INFORMATION      ENTERED", true,
       "PLOTTRAJECTORY - NO LOCATION INFORMATION ENTERED\n", false},
      {"TRAJ LAT40.00N", "MISSING PROPER LONGITUDE", true, "MISSING PROPER LONGITUDE\n", false},
      {"TRAJ STIDDEN", "UNABLE TO LOCATE 3-LETTER STATION ID", true, "UNABLE TO LOCATE 3-LETTER STATION ID\n", false},
      {"TRAJ STID99999", "UNABLE TO LOCATE STATION ID 99999", true, "", false},
      {"TRAJ STIDAB", "---- STATION NOT FOUND - TRY AGAIN  ----", false, "", false},
      // Off the display window: ends without a message.
      {"TRAJ LAT10.00S LON20.00E", "", false, "", false},
      {"TRAJ STIDKDEN BKW", "", false, "", true},
      {"TRAJ STID72469", "", false, "", true},
      {"TRAJ X10Y12", "", false, "", true},
  };
  for (const OperandCase& c : cases) {
    SCOPED_TRACE(c.line);
    g_exec_display_log.clear();
    TrajectoryRecord rec;
    std::string msg;
    run(c.line, rec, msg);
    const auto s = shown();
    if (*c.message) {
      EXPECT_EQ(std::string(trim(msg)), c.message);
      ASSERT_GE(s.size(), 1u);
      EXPECT_EQ(s.size(), c.pause ? 2u : 1u);
    } else {
      EXPECT_TRUE(s.empty());
    }
    if (*c.log_line) {
      EXPECT_NE(log().find(c.log_line), std::string::npos);
    }
    EXPECT_EQ(!rec.path.empty(), c.drawn);
  }
  // A longitude read whole, east negative inside the program.
  TrajectoryRecord rec;
  std::string msg;
  run("TRAJ LAT10.00S LON149.25E", rec, msg);
  EXPECT_FLOAT_EQ(SoundingPoint.PTLON, -149.25f);
  EXPECT_FLOAT_EQ(SoundingPoint.PTLAT, -10.0f);
}

// ---- grid-relative winds ----------------------------------------------------------

// On a Lambert conformal grid the stored components follow the grid; the
// parcel moves with them turned to the earth at its longitude.
TEST_F(Trajectory, LambertWindsAreTurnedToTheEarthBeforeTheStep) {
  sndtest::Options o;
  o.grid = sndtest::Grid::Lambert;
  sndtest::SoundingFile f(o);
  ASSERT_EQ(f.open(), 0) << f.log();
  pane();
  MAPSTA.IVIEWKND = 1;
  int st = 0;
  SETQCN(990.0f, 990.0f, 990.0f, st);
  GRIDHDR.LEVEL = " 500";
  GRIDHDR.FHR = 0;
  hour_list({0, 0, 0, 6});  // only hour 0 is stored: one interval of 6 hours with its wind
  TrajectoryRecord rec;
  std::string msg;
  run("TRAJ LAT40.00N LON105.00W", rec, msg);
  ASSERT_GE(rec.path.size(), 2u) << f.log();
  EXPECT_FALSE(rec.stopped);
  // The stored wind at the start, from the grid position of the point.
  float gx = 0, gy = 0;
  mapnav::to_grid(40.0f, 105.0f, gx, gy);
  const double i = gx - 1.0, j = gy - 1.0;
  const double u = sndtest::value("UGRD", i, j, 500), v = sndtest::value("VGRD", i, j, 500);
  const double a = std::sin(25.0 * kRad) * (95.0 - 105.0) * kRad;
  const double ue = u * std::cos(a) + v * std::sin(a), ve = v * std::cos(a) - u * std::sin(a);
  EXPECT_NEAR(rec.path[1].lat - 40.0, ve * 600.0 / 111111.0, 2e-5);
  EXPECT_NEAR(rec.path[1].lon - 105.0, -ue * 600.0 / (111111.0 * std::cos(40.0 * kRad)), 2e-5);
  // Without the turn the latitude step would differ by this much.
  EXPECT_GT(std::fabs((ve - v) * 600.0 / 111111.0), 1e-4);
}

// ---- the sample run over the map -------------------------------------------------

TEST_F(Trajectory, GoldenForwardAndBackwardOverTheSampleMap) {
  fx = std::make_unique<zvtest::QdxFixture>();
  if (!std::filesystem::exists(fx->dir.at("MAPFIL/COAST.MAP")))
    ZV_SKIP_MISSING() << "map outline files not built (scripts/mapdata.sh)";
  ASSERT_EQ(zvtest::write_sample_run(fx->dir), "");
  DATDIR = "MODEL";
  CFILESTRING = "OPEN 26121200.SYN";
  int x = 0, y = 0, st = 0;
  GRDOPN(true, x, y, nullptr, st);
  ASSERT_EQ(st, 0) << fx->log();
  bg = kit::rgb(0, 0, 96);
  pane();
  for (int i = 0; i < 16; ++i) COLTAB.ICONCLR[i] = i == 0 ? kit::rgb(255, 255, 0) : kit::rgb(0, 255, 255);
  MAPFLG.LSTDMAP = true;
  MAPSTA.LAREA = true;
  MAPSTA.IVIEWKND = 1;
  SETQCN(40, 100, 40, st);
  MAPSTA.LAREA = false;
  DUMPMP();
  GRIDHDR.LEVEL = " 500";
  GRIDHDR.FHR = 0;
  hour_list({0, 6, 12, 18, 24});
  TrajectoryRecord fwd, bkw;
  std::string msg;
  DSPSET.IFRAME = 0;
  run("TRAJ LAT40.00N LON100.00W", fwd, msg);
  DSPSET.IFRAME = 1;
  run("TRAJ LAT40.00N LON100.00W BKW", bkw, msg);
  EXPECT_GT(fwd.path.size(), 100u);
  EXPECT_GT(bkw.path.size(), 100u);
  const std::string out = fx->dir.at("trajectory.png");
  ASSERT_EQ(kit::save_picture(out), 0);
  std::error_code ec;
  std::filesystem::copy_file(out, std::filesystem::current_path() / "trajectory.png",
                             std::filesystem::copy_options::overwrite_existing, ec);
  EXPECT_EQ(zvtest::match_golden(out, "tests/sounding/golden/trajectory.png"), "");
}

}  // namespace

// ---- the command as a user runs it --------------------------------------------------

namespace {

// The built program in automatic mode with the sample run and a macro that
// asks for the 500 hPa heights and a trajectory: the executor reaches the
// command through its hook, and the path is flown through every hour.
TEST(TrajectoryProgram, MacroDrawsTheTrajectoryThroughTheExecutor) {
  zvtest::BatchFolder f(false);
  const zvtest::ProgDir& pd = f.pd;
  pd.write_text("MACROS/TRAJ1.CMD", "EMAC\nAREA 40 100 45\nCTLN HGHT 500\nTRAJ LAT40.00N LON100.00W\n");
  const int st = f.run_args({"26121200.SYN", "TRAJ1."}, 240);
  ASSERT_GE(st, 0);
  EXPECT_EQ(st, 0);
  const std::string log = pd.read_text("ZORVANTIX.LOG");
  EXPECT_NE(log.find("PLOTTRAJECTORY: FHR =  24"), std::string::npos) << log;
  EXPECT_EQ(log.find("PLOTTRAJECTORY NOT AVAILABLE"), std::string::npos);
  EXPECT_NE(log.find(" IXWST,IXEST,IYSTH,IYNTH,ISBSKP,RSCRN="), std::string::npos);
}

}  // namespace
