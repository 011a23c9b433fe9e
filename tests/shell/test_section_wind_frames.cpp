// Numbers of cross sections on a Lambert conformal grid (grid 211) read back
// with DUMP from the program run as a user runs it:
// - the wind along and across a section (TANG, NORM) of one uniform wind,
//   10 m/s from the west and 5 m/s from the south, stored once as east and
//   north components and once along the grid's axes: both files give the
//   components that the path's own bearing gives, worked out here from the
//   earth positions of the path (spherical bearing between neighbouring
//   positions), and the blocks are headed with the word that made them;
// - an isentropic section of a run whose top level is 250 hPa: the surfaces
//   colder than the lowest level or warmer than the top level have no value,
//   and those between have the pressure and temperature of the analytic
//   atmosphere, interpolated linearly in p^kappa between the two levels
//   around the surface.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/qdxwriter.h"
#include "support/child.h"
#include "support/lambert211.h"
#include "support/griddump.h"
#include "support/progdir.h"
#include "tools/qdxgeometry.h"
#include "tools/qdxsample.h"

namespace section_wind_frames {

constexpr double kRad = zvtest::Lambert211::RAD;
constexpr double kKappa = 0.2857143;
constexpr double kMiss = 1e30;

using Lambert = zvtest::Lambert211;

// A section's path: straight on the grid between the ends as set up (each
// end moved 0.01 degree away from the other), npts points evenly spaced.
// Longitudes west positive as typed.
struct Path {
  double x1, y1, x2, y2;
  Lambert L;
  Path(double lat1, double lonw1, double lat2, double lonw2) {
    double la1 = lat1 + 0.01, lo1 = lonw1 + 0.01, la2 = lat2 - 0.01, lo2 = lonw2 - 0.01;
    if (la2 > la1) la1 -= 0.02, la2 += 0.02;
    if (lo2 > lo1) lo1 -= 0.02, lo2 += 0.02;
    L.to_plane(la1, -lo1, x1, y1);
    L.to_plane(la2, -lo2, x2, y2);
  }
  void at(double f, double& lat, double& lon) const { L.to_earth(x1 + f * (x2 - x1), y1 + f * (y2 - y1), lat, lon); }
  // The path's bearing (radians clockwise from north) at fraction f: the
  // initial great-circle bearing between two positions just around it.
  double bearing(double f) const {
    double a1, b1, a2, b2;
    at(f - 1e-4, a1, b1);
    at(f + 1e-4, a2, b2);
    const double p1 = a1 * kRad, p2 = a2 * kRad, dl = (b2 - b1) * kRad;
    return std::atan2(std::sin(dl) * std::cos(p2), std::cos(p1) * std::sin(p2) - std::sin(p1) * std::cos(p2) * std::cos(dl));
  }
};

std::string lv(int p) {
  char b[8];
  std::snprintf(b, sizeof b, "%4d", p);
  return b;
}

const std::vector<int> kLevels = {1000, 925, 850, 700, 500, 400, 300, 250};

// The analytic atmosphere: temperature (K) falling 0.08 K per hPa upwards
// and 0.5 K per degree northwards.
double temperature(double p, double lat) { return 290.0 - 0.08 * (1000.0 - p) - 0.5 * (lat - 35.0); }
double theta(double p, double lat) { return temperature(p, lat) * std::pow(1000.0 / p, kKappa); }

// Writes MODEL/26121200.SYN on grid 211 with hour 0 of kLevels: the
// analytic temperature and the uniform wind (10 east, 5 north m/s), stored
// along the grid's axes (grid_relative) or as east and north components
// (and then with no turn stored, as a converter writes such a file).
// axis_westerly: the wind stored instead as exactly 10 m/s along the grid's
// x axis (v exactly 0), grid-relative.
std::string write_run(const zvtest::ProgDir& pd, bool grid_relative, bool axis_westerly = false) {
  std::vector<double> lat, lon;
  zv::qdxsample::lambert_211(lat, lon);
  const std::size_t np = lat.size();
  const double n = std::sin(25.0 * kRad);
  std::vector<zv::qdxw::Field> fields;
  std::vector<float> a(np), o(np);
  for (std::size_t k = 0; k < np; ++k) a[k] = static_cast<float>(lat[k]), o[k] = static_cast<float>(lon[k]);
  fields.push_back({"ALAT", " SFC", 0, a});
  fields.push_back({"ALON", " SFC", 0, o});
  zv::qdxgeometry::add(
      fields, lat, [](std::size_t) { return 81270.5; },
      [&](std::size_t k) { return grid_relative ? n * (lon[k] + 95.0) : 0.0; });
  for (int p : kLevels) {
    std::vector<float> t(np), u(np), v(np);
    for (std::size_t k = 0; k < np; ++k) {
      t[k] = static_cast<float>(temperature(p, lat[k]));
      const double turn = grid_relative ? n * (lon[k] + 95.0) * kRad : 0.0;
      u[k] = axis_westerly ? 10.0f : static_cast<float>(10.0 * std::cos(turn) - 5.0 * std::sin(turn));
      v[k] = axis_westerly ? 0.0f : static_cast<float>(10.0 * std::sin(turn) + 5.0 * std::cos(turn));
    }
    fields.push_back({"TEMP", lv(p), 0, t});
    fields.push_back({"UGRD", lv(p), 0, u});
    fields.push_back({"VGRD", lv(p), 0, v});
  }
  zv::qdxw::FileLayout layout;
  layout.ixe = 93;
  layout.jye = 65;
  layout.gds = zv::qdxw::gds_211(3);
  if (!grid_relative) layout.gds[5] = 0;
  layout.data_path = pd.path() + "/MODEL/26121200.SYN";
  layout.inv_dir = pd.path() + "/MODEL/MODEL/2026-12-12-00";
  layout.inv_name = "SYN.INV";
  layout.grid_prefix = "SYN";
  layout.generation = 1;
  return zv::qdxw::write(layout, fields);
}

// Runs the macro text in a fresh folder on the run; the run log and the
// dumped grids with the PARAM of each block's heading.
struct Result {
  std::string log;
  std::vector<zvtest::DumpedGrid> grids;
  std::vector<std::string> params;
  int npts = 0;
};
Result run(bool grid_relative, const std::string& macro, bool axis_westerly = false) {
  Result r;
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  const std::string w = write_run(pd, grid_relative, axis_westerly);
  EXPECT_EQ(w, "");
  pd.write_text("MACROS/NUM.CMD", macro);
  std::string why;
  const std::string err = pd.path() + ".err";
  const int st = zvtest::run_program_headless(pd.path(), {"26121200.SYN", "NUM."}, 180, why, err);
  std::remove(err.c_str());
  EXPECT_EQ(st, 0) << why;
  r.log = pd.read_text("ZORVANTIX.LOG");
  const std::string dump = pd.read_text("GRIDS.OUT");
  r.grids = zvtest::read_grid_dump(dump);
  std::istringstream in(dump);
  std::string line;
  while (std::getline(in, line)) {
    const auto eq = line.find("NX,NY,PARAM,LV1,LV2,HR1,HR2=");
    if (eq == std::string::npos) continue;
    std::istringstream d(line.substr(eq + 28));
    int nx = 0, ny = 0;
    std::string param;
    d >> nx >> ny >> param;
    r.params.push_back(param);
  }
  const auto p = r.log.rfind("CSS: NPTS,N,NL =");
  if (p != std::string::npos) r.npts = std::atoi(r.log.c_str() + p + 16);
  return r;
}

double at(const zvtest::DumpedGrid& g, int col, int row) {
  return g.v[static_cast<std::size_t>(row) * static_cast<std::size_t>(g.nx) + static_cast<std::size_t>(col)];
}

class SectionWindFrames : public ::testing::TestWithParam<bool> {};

TEST_P(SectionWindFrames, AlongAndAcrossTheLineFollowThePathsBearing) {
  const bool grid_relative = GetParam();
  const Result r = run(grid_relative, "XSCT 45 125 45 70\nDUMP TANG WIND\nDUMP NORM WIND\n");
  ASSERT_EQ(r.grids.size(), 2u) << r.log;
  ASSERT_GE(r.npts, 10);
  // Each block is headed with the word that computed it.
  ASSERT_EQ(r.params.size(), 2u);
  EXPECT_EQ(r.params[0], "TANG");
  EXPECT_EQ(r.params[1], "NORM");
  const Path path(45, 125, 45, 70);
  for (int b = 0; b < 2; ++b) {
    const auto& g = r.grids[static_cast<std::size_t>(b)];
    const std::vector<int> cols = zvtest::section_data_columns(g);
    ASSERT_EQ(static_cast<int>(cols.size()), r.npts) << b;
    int checked = 0;
    for (int row = 1; row < g.ny; ++row)
      for (int k = 0; k < r.npts; ++k) {
        const double got = at(g, cols[static_cast<std::size_t>(k)], row);
        if (got > kMiss) continue;  // a level the file lacks
        const double beta = path.bearing(static_cast<double>(k) / (r.npts - 1));
        // Along the line: the wind on the bearing; across: on the bearing
        // turned 90 degrees to the left.
        const double want = b == 0 ? 10.0 * std::sin(beta) + 5.0 * std::cos(beta)
                                   : -10.0 * std::cos(beta) + 5.0 * std::sin(beta);
        EXPECT_NEAR(got, want, 0.03) << (b == 0 ? "TANG" : "NORM") << " point " << k << " row " << row;
        ++checked;
      }
    EXPECT_GE(checked, 5 * r.npts);
  }
  // The path turns through some 24 degrees: across it the wind grows from
  // about 3 to about 7 m/s.
  const auto& norm = r.grids[1];
  const std::vector<int> cols = zvtest::section_data_columns(norm);
  const double first = at(norm, cols.front(), 4), last = at(norm, cols.back(), 4);
  EXPECT_LT(first, 3.5);
  EXPECT_GT(last, 6.5);
}

// A wind stored as exactly 10 m/s along the grid's x axis blows from 270
// degrees on the grid; from true north that is 270 plus the cone constant
// times the longitude east of the central meridian (95 W), worked out here
// from the longitude the file stores for each point.  Plan view and a cross
// section, whose points lie between grid points.
TEST(GridRelativeDirection, AnAxisWindIsTurnedToTrueNorth) {
  const double n = std::sin(25.0 * kRad);
  struct Case {
    const char* macro;
    const char* what;
  };
  const Case cases[] = {{"DUMP DRCT WIND 500\nDUMP ALON\n", "plan view"},
                        {"XSCT 45 125 45 70\nDUMP DRCT WIND\nDUMP ALON\n", "cross section"}};
  for (const Case& c : cases) {
    const Result r = run(true, c.macro, true);
    ASSERT_EQ(r.grids.size(), 2u) << c.what << r.log;
    const auto& dir = r.grids[0];
    const auto& lon = r.grids[1];
    ASSERT_EQ(dir.v.size(), lon.v.size()) << c.what;
    int checked = 0;
    double lo = 360, hi = 0;
    for (std::size_t k = 0; k < dir.v.size(); ++k) {
      if (!(dir.v[k] < kMiss) || !(lon.v[k] < kMiss) || std::fabs(lon.v[k]) > 360) continue;
      // Longitudes are dumped west positive with the shipped settings.
      const double east = -lon.v[k];
      const double want = std::fmod(270.0 + n * (east + 95.0) + 720.0, 360.0);
      EXPECT_NEAR(std::remainder(dir.v[k] - want, 360.0), 0.0, 0.05) << c.what << " point " << k << " lon " << east;
      lo = std::min(lo, static_cast<double>(dir.v[k]));
      hi = std::max(hi, static_cast<double>(dir.v[k]));
      ++checked;
    }
    EXPECT_GE(checked, 50) << c.what;
    // Across grid 211 (about 133 W to 57 W) the turn spans some 30 degrees.
    EXPECT_GT(hi - lo, 10.0) << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(Frames, SectionWindFrames, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) {
                           return std::string(i.param ? "GridRelative" : "EarthRelative");
                         });

TEST(IsentropicSection, SurfacesOutsideTheDataHaveNoValue) {
  const Result r = run(true, "XSCI 30 100 45 100\nDUMP PRES\nDUMP TEMP\n");
  ASSERT_EQ(r.grids.size(), 2u) << r.log;
  ASSERT_GE(r.npts, 10);
  const auto& pres = r.grids[0];
  const auto& temp = r.grids[1];
  ASSERT_EQ(pres.ny, 18);  // the label row and the surfaces 270 to 430 K
  const Path path(30, 100, 45, 100);
  // The section's columns: every point has surfaces inside the data.
  const std::vector<int> cols = zvtest::section_data_columns(pres);
  ASSERT_EQ(static_cast<int>(cols.size()), r.npts);
  int below = 0, above = 0, inside = 0;
  for (int k = 0; k < r.npts; ++k) {
    double lat = 0, lon = 0;
    path.at(static_cast<double>(k) / (r.npts - 1), lat, lon);
    const int col = cols[static_cast<std::size_t>(k)];
    for (int s = 0; s < 17; ++s) {
      const double th = 270.0 + 10.0 * s;
      const double p = at(pres, col, s + 1), t = at(temp, col, s + 1);
      // The potential temperature changes by about 0.7 K over a grid
      // length along the path: surfaces within 1.5 K of a bound are not
      // judged.
      if (th < theta(1000, lat) - 1.5 || th > theta(250, lat) + 1.5) {
        EXPECT_GT(p, kMiss) << th << " K at " << lat << "N: no value outside the data";
        EXPECT_GT(t, kMiss) << th << " K at " << lat << "N";
        ++(th < 300 ? below : above);
        continue;
      }
      if (th < theta(925, lat) + 1.5 || th > theta(250, lat) - 1.5) continue;
      // The two levels around the surface, linear in p^kappa between them.
      std::size_t i = 1;
      while (i + 1 < kLevels.size() && theta(kLevels[i], lat) < th) ++i;
      const double pl = kLevels[i - 1], pu = kLevels[i];
      const double tl = theta(pl, lat), tu = theta(pu, lat);
      const double pk = std::pow(pl, kKappa) + (th - tl) / (tu - tl) * (std::pow(pu, kKappa) - std::pow(pl, kKappa));
      const double want = std::pow(pk, 1.0 / kKappa);
      EXPECT_NEAR(p, want, 0.5) << th << " K at " << lat << "N";
      EXPECT_NEAR(t, th * std::pow(want / 1000.0, kKappa) - 273.15, 0.15) << th << " K at " << lat << "N";
      ++inside;
    }
  }
  // Both sides were seen: 270 and 280 K under the ground, 360 K and up over
  // the top everywhere.
  EXPECT_GE(below, 2 * r.npts);
  EXPECT_GE(above, 8 * r.npts);
  EXPECT_GE(inside, 3 * r.npts);
}

}  // namespace section_wind_frames
