// Values read back at the points of a grid made by eccodes' tools (every
// 0.24 degree) and converted by NGRB2QDX32, against eccodes' own decode
// (grib_get_data): in plan view every point is eccodes' value; a time
// section at a grid point is that point's value at every hour; a cross
// section, along a row, along a column and across the grid, takes each of
// its points between the sixteen grid points around it by the Catmull-Rom
// cubic, the points evenly spaced on the grid between the two ends each
// moved 0.01 degree away from the other, worked out here in double
// precision from eccodes' values.  A +10 K spike at one grid point is read
// at full height where a point falls on it (the middle point of a section
// whose ends lie evenly about it) and nowhere else.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/child.h"
#include "support/ecgrid.h"
#include "support/griddump.h"
#include "support/progdir.h"

namespace section_grid_points_test {

namespace fs = std::filesystem;
using zvtest::ec::EcGrid;

// 61 x 41 points every 0.24 degree, 30N to 39.6N, 100W to 85.6W.
constexpr int NX = 61, NY = 41;
constexpr double LAT0 = 30.0, LON0_EAST = 260.0, STEP = 0.24;
const std::string GRID_KEYS =
    "shapeOfTheEarth=6,Ni=61,Nj=41,latitudeOfFirstGridPointInDegrees=30,longitudeOfFirstGridPointInDegrees=260,"
    "latitudeOfLastGridPointInDegrees=39.6,longitudeOfLastGridPointInDegrees=274.4,"
    "iDirectionIncrementInDegrees=0.24,jDirectionIncrementInDegrees=0.24";

// The spike's grid point (0-based column and row): 34.8N 92.8W.
constexpr int SPIKE_I = 30, SPIKE_J = 20;

// Temperature (K) at a grid point (0-based) and hour: smooth, with a +10 K
// spike at one point.
double temp_k(int i, int j, int h) {
  const double smooth = 280.0 + 0.37 * i - 0.21 * j + 1.5 * std::sin(0.29 * i) * std::cos(0.23 * j) + 0.25 * h;
  return smooth + (i == SPIKE_I && j == SPIKE_J ? 10.0 : 0.0);
}

constexpr int HOURS[] = {0, 6, 12};
constexpr int HPA[] = {850, 500};

struct Run {
  zvtest::ProgDir pd;
  zvtest::Beside tmp{pd, "-tmp"};
  std::string data, why;
  // eccodes' decode by hour index, message order (rows south to north)
  std::vector<std::vector<double>> ec;

  bool make() {
    pd.copy_default_tree();
    fs::create_directories(tmp.path());
    EcGrid g;
    if (!g.make(tmp.path(), 0, GRID_KEYS, NX, NY)) return fail("grid: " + g.why);
    std::vector<EcGrid::Msg> msgs;
    for (int h : HOURS)
      for (int p : HPA) {
        std::vector<double> v(static_cast<std::size_t>(NX * NY));
        for (int j = 0; j < NY; ++j)
          for (int i = 0; i < NX; ++i) v[static_cast<std::size_t>(j * NX + i)] = temp_k(i, j, h);
        msgs.push_back({0, 0, p, v, "grid_simple", 0, "set forecastTime=" + std::to_string(h) + ";\n"});
      }
    const std::string grib = tmp.path() + "/run.grib2";
    if (!g.write(grib, msgs)) return fail("messages: " + g.why);
    const std::string log = zvtest::ec::convert_in(pd, grib, tmp.path());
    for (const auto& e : fs::directory_iterator(pd.at("MODEL")))
      if (e.is_regular_file() && e.path().filename().string().starts_with("26121512.")) data = e.path().filename().string();
    if (data.empty()) return fail("no run converted: " + log);
    // the messages are hour by hour, 850 hPa first: message 1, 3, 5
    for (std::size_t k = 0; k < std::size(HOURS); ++k) {
      std::vector<double> v;
      if (!g.decode(grib, static_cast<int>(2 * k + 1), v)) return fail("grib_get_data");
      ec.push_back(v);
    }
    return true;
  }
  bool fail(const std::string& w) {
    why = w;
    return false;
  }
  // The program on the lines after FULG: the grids dumped; the run log.
  std::vector<zvtest::DumpedGrid> run(const std::string& lines, std::string& log, std::string& err) {
    pd.write_text("MACROS/SGP.CMD", "FULG\n" + lines);
    fs::remove(pd.at("GRIDS.OUT"));
    std::string why_run;
    const std::string errfile = tmp.path() + "/run.err";
    const int st = zvtest::run_program_headless(pd.path(), {data, "SGP."}, 300, why_run, errfile);
    err = "exit " + std::to_string(st) + " " + why_run + zvtest::ec::slurp(errfile);
    log = pd.read_text("ZORVANTIX.LOG");
    return zvtest::read_grid_dump(pd.read_text("GRIDS.OUT"));
  }
};

Run& run() {
  static Run r;
  static const bool made = r.make();
  (void)made;
  return r;
}

#define NEED_RUN()                                              \
  zvtest::ec::need_converter_and_eccodes();                     \
  if (::testing::Test::IsSkipped() || HasFatalFailure()) return; \
  ASSERT_FALSE(run().data.empty()) << run().why

// eccodes' value (K) at a grid point (0-based) of hour index h.
double ec_at(int i, int j, std::size_t h) { return run().ec[h][static_cast<std::size_t>(j * NX + i)]; }

// The cubic through p0..p3 at t between p1 and p2 (Catmull-Rom).
double cubic(double p0, double p1, double p2, double p3, double t) {
  return p1 + 0.5 * t * (p2 - p0 + t * (2 * p0 - 5 * p1 + 4 * p2 - p3 + t * (3 * (p1 - p2) + p3 - p0)));
}

// The part of the grid a section read (0-based, inclusive), from the run
// log: the window lines after the section's ends.
struct Window {
  int c0 = 0, c1 = NX - 1, r0 = 0, r1 = NY - 1, step = 1;
};
bool window_of(const std::string& log, Window& w) {
  std::istringstream in(log);
  std::string l;
  bool after = false, got = false, step = false;
  while (std::getline(in, l)) {
    if (l.find("XSCT LT/LN=") != std::string::npos) after = true;
    if (!after) continue;
    std::size_t at = l.find("SUBSET: IXS,IXE,JYS,JYE =");
    if (at != std::string::npos && !got) {
      std::istringstream s(l.substr(at + 25));
      s >> w.c0 >> w.c1 >> w.r0 >> w.r1;
      --w.c0, --w.c1, --w.r0, --w.r1;
      got = true;
    }
    at = l.find("ISBSKP,RSCRN=");
    if (at != std::string::npos && !step) {
      std::istringstream s(l.substr(at + 13));
      int v[5] = {};
      for (int& x : v) s >> x;
      w.step = v[4];
      step = true;
    }
  }
  return got && step;
}

// eccodes' value at column a of row b of the thinned grid (every step-th
// point from the first), a column or row past the window's edge
// continuing the line through the two inside it.
double at_thinned(const Window& w, int a, int b, std::size_t h) {
  auto row = [&](int aa, int bb) {
    return ec_at(aa * w.step, bb * w.step, h);
  };
  auto in_row = [&](int bb) {
    if (a < w.c0) return 2 * row(w.c0, bb) - row(w.c0 + 1, bb);
    if (a > w.c1) return 2 * row(w.c1, bb) - row(w.c1 - 1, bb);
    return row(a, bb);
  };
  if (b < w.r0) return 2 * in_row(w.r0) - in_row(w.r0 + 1);
  if (b > w.r1) return 2 * in_row(w.r1) - in_row(w.r1 - 1);
  return in_row(b);
}

// Catmull-Rom of eccodes' values at the 0-based position (x, y) of the
// thinned grid.
double bicubic(const Window& w, double x, double y, std::size_t h) {
  const int i = static_cast<int>(std::floor(x)), j = static_cast<int>(std::floor(y));
  double r[4];
  for (int k = 0; k < 4; ++k) {
    const int b = j - 1 + k;
    r[k] = cubic(at_thinned(w, i - 1, b, h), at_thinned(w, i, b, h), at_thinned(w, i + 1, b, h),
                 at_thinned(w, i + 2, b, h), x - i);
  }
  return cubic(r[0], r[1], r[2], r[3], y - j);
}

// A cross section typed as "XSCT la1 lo1 la2 lo2" (west longitudes), by
// the section's rule: each end moved 0.01 degree away from the other, the
// points evenly spaced on the grid from end to end.
struct Path {
  double x1, y1, x2, y2;  // 0-based grid positions of the stored ends
};
Path path_of(double la1, double lo1, double la2, double lo2) {
  la1 += 0.01, lo1 += 0.01, la2 -= 0.01, lo2 -= 0.01;
  if (la2 > la1) la1 -= 0.02, la2 += 0.02;
  if (lo2 > lo1) lo1 -= 0.02, lo2 += 0.02;
  auto col = [](double west) { return (360.0 - west - LON0_EAST) / STEP; };
  auto row = [](double lat) { return (lat - LAT0) / STEP; };
  return {col(lo1), row(la1), col(lo2), row(la2)};
}

struct Case {
  const char* what;
  double la1, lo1, la2, lo2;  // as typed, west longitudes
  bool through_spike;         // the middle point falls on the spike
};

// The section's values on the lowest level (850 hPa) of hour 0, data
// columns in order.
std::vector<double> section_row(const zvtest::DumpedGrid& d) {
  std::vector<double> row;
  for (int c : zvtest::section_data_columns(d)) row.push_back(d.v[static_cast<std::size_t>(d.nx) + c]);
  return row;
}

TEST(SectionGridPoints, CrossSectionsAreTheCubicAtTheirPoints) {
  NEED_RUN();
  const double spike_lat = LAT0 + SPIKE_J * STEP, spike_west = 360.0 - (LON0_EAST + SPIKE_I * STEP);
  const Case cases[] = {
      {"along the spike's row", spike_lat, spike_west + 4.8, spike_lat, spike_west - 4.8, true},
      {"along the spike's column", spike_lat - 3.84, spike_west, spike_lat + 3.84, spike_west, true},
      {"across the grid through the spike", spike_lat - 3.84, spike_west + 3.84, spike_lat + 3.84, spike_west - 3.84, true},
      {"along the spike's row from east to west", spike_lat, spike_west - 4.8, spike_lat, spike_west + 4.8, true},
      {"from north-west to south-east through the spike", spike_lat + 3.84, spike_west + 3.84, spike_lat - 3.84,
       spike_west - 3.84, true},
      {"along a row away from the spike", 31.2, 98.8, 31.2, 88.24, false},
      {"along a column away from the spike", 31.44, 87.52, 38.4, 87.52, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    char line[128];
    std::snprintf(line, sizeof line, "XSCT %.2f %.2f %.2f %.2f\nDUMP TEMP\n", c.la1, c.lo1, c.la2, c.lo2);
    std::string log, err;
    const auto d = run().run(line, log, err);
    ASSERT_EQ(d.size(), 1u) << err;
    Window w;
    ASSERT_TRUE(window_of(log, w)) << "no window lines in the run log";
    const std::vector<double> row = section_row(d[0]);
    ASSERT_GE(row.size(), 4u);
    // the path on the grid the section read (every step-th point)
    Path p = path_of(c.la1, c.lo1, c.la2, c.lo2);
    for (double* v : {&p.x1, &p.y1, &p.x2, &p.y2}) *v /= w.step;
    const int count = static_cast<int>(row.size()) - 1;
    EXPECT_EQ(count, static_cast<int>(std::max(std::fabs(p.x2 - p.x1), std::fabs(p.y2 - p.y1)) + 0.5));
    double worst = 0;
    for (int k = 0; k <= count; ++k) {
      const double f = static_cast<double>(k) / count;
      const double want = bicubic(w, p.x1 + f * (p.x2 - p.x1), p.y1 + f * (p.y2 - p.y1), 0) - 273.15;
      worst = std::max(worst, std::fabs(row[static_cast<std::size_t>(k)] - want));
      EXPECT_NEAR(row[static_cast<std::size_t>(k)], want, 2e-4) << "point " << k << " of " << count;
    }
    std::printf("%s: %d points on the grid thinned by %d, within %.2g K of the cubic at the points\n", c.what,
                count + 1, w.step, worst);
    if (c.through_spike) {
      ASSERT_EQ(count % 2, 0);
      ASSERT_TRUE(SPIKE_I % w.step == 0 && SPIKE_J % w.step == 0) << "the spike is not a point of the grid read";
      EXPECT_NEAR(row[static_cast<std::size_t>(count / 2)], ec_at(SPIKE_I, SPIKE_J, 0) - 273.15, 2e-4)
          << "the spike's point";
    }
  }
}

// The time section at the spike's grid point holds eccodes' value of every
// hour; so does plan view at every grid point.
TEST(SectionGridPoints, TimeSectionAndPlanViewAtGridPoints) {
  NEED_RUN();
  const double spike_lat = LAT0 + SPIKE_J * STEP, spike_west = 360.0 - (LON0_EAST + SPIKE_I * STEP);
  char line[96];
  std::snprintf(line, sizeof line, "TSCT %.2f %.2f\nDUMP TEMP\n", spike_lat, spike_west);
  std::string log, err;
  auto d = run().run(line, log, err);
  ASSERT_EQ(d.size(), 1u) << err;
  std::vector<double> row = section_row(d[0]);
  ASSERT_EQ(row.size(), std::size(HOURS)) << log;
  for (std::size_t h = 0; h < row.size(); ++h)
    EXPECT_NEAR(row[h], ec_at(SPIKE_I, SPIKE_J, h) - 273.15, 2e-4) << "hour " << HOURS[h];

  d = run().run("TEMP 850\nDUMP TEMP 850\n", log, err);
  ASSERT_EQ(d.size(), 1u) << err;
  ASSERT_EQ(d[0].nx, NX);
  ASSERT_EQ(d[0].ny, NY);
  for (int j = 0; j < NY; ++j)
    for (int i = 0; i < NX; ++i)
      ASSERT_NEAR(d[0].v[static_cast<std::size_t>(j * NX + i)], ec_at(i, j, 0) - 273.15, 2e-4) << i << " " << j;
}

}  // namespace section_grid_points_test

// A 0.25-degree global run made from a real GFS message (the gdas analysis
// of the shared files, its values scaled by eccodes into temperatures on
// 850 and 500 hPa) and converted by NGRB2QDX32: cross sections whose
// middle point is the grid point 51.5N 0E, read back with DUMP, against
// eccodes' value at the grid points (grib_get's nearest point, at distance
// 0).  A section short enough to take the grid's every point (at most 30
// points across for 11 listed levels: 7 degrees of a 0.25-degree grid)
// holds the file's value there.  A longer one, or one on the two levels
// ALVL takes (10 points across at most), or a long diagonal whose window
// is more points than a display takes, is read from the grid thinned by a
// power of 2, as the run log says and why: its middle point is on a column
// the thinning keeps (0E, the first) but between two rows it keeps, and is
// the cubic through the four kept rows around it (with the two rows the
// window of a section along a row holds, the line between them).
namespace section_quarter_degree {

namespace fs = std::filesystem;
using section_grid_points_test::cubic;

struct Quarter {
  zvtest::ProgDir pd;
  zvtest::Beside tmp{pd, "-tmp"};
  std::string data, why;

  bool make() {
    pd.copy_default_tree();
    fs::create_directories(tmp.path());
    const std::string src = zvtest::extdata_dir() + "/grib2/gdas.t12z.pgrb2.0p25.f000.12.xz";
    if (!fs::exists(src)) return fail("missing " + src);
    const std::string plain = tmp.path() + "/gdas.grib2";
    if (zvtest::ec::run_tool({"xz", "-dc", src}, tmp.path(), plain) != 0) return fail("xz -dc " + src);
    // The analysis' ventilation rate (0 to 115,000 m2/s) as a temperature
    // of 250 to 365 K on each level: eccodes scales and packs it again.
    std::string grib;
    for (const auto& [hpa, offset] : {std::pair{850, 250}, std::pair{500, 230}}) {
      const std::string name = "t" + std::to_string(hpa) + ".grib2";
      const std::string keys = "scaleValuesBy=0.001,offsetValuesBy=" + std::to_string(offset) +
                               ",parameterCategory=0,parameterNumber=0,typeOfFirstFixedSurface=100,"
                               "scaleFactorOfFirstFixedSurface=0,scaledValueOfFirstFixedSurface=" +
                               std::to_string(hpa * 100);
      if (zvtest::ec::ask_tool({"grib_set", "-s", keys, "gdas.grib2", name}, tmp.path(), tmp.path() + "/set.out", {4}) != 0)
        return fail("grib_set: " + zvtest::ec::slurp(tmp.path() + "/set.out"));
      grib += zvtest::ec::slurp(tmp.path() + "/" + name);
    }
    const std::string run_file = tmp.path() + "/gdas.t12z.pgrb2.0p25.f000";
    std::ofstream(run_file, std::ios::binary) << grib;
    const std::string log = zvtest::ec::convert_in(pd, run_file, tmp.path());
    for (const auto& e : fs::directory_iterator(pd.at("MODEL")))
      if (e.is_regular_file() && e.path().filename().string().starts_with("23011112.")) data = e.path().filename().string();
    return !data.empty() || fail("no run converted: " + log);
  }
  bool fail(const std::string& w) {
    why = w;
    return false;
  }
  // eccodes' value (K) of the 850 hPa message at the grid point at a
  // latitude on 0E (NaN when eccodes gives none).
  double at(double lat) const {
    const std::string out = tmp.path() + "/point.txt";
    if (zvtest::ec::ask_tool({"grib_get", "-F", "%.9g", "-l", std::to_string(lat) + ",0,1", "t850.grib2"}, tmp.path(),
                             out) != 0)
      return std::nan("");
    std::istringstream in(zvtest::ec::slurp(out));
    double v = std::nan("");
    in >> v;
    return v;
  }
  std::vector<zvtest::DumpedGrid> run(const std::string& lines, std::string& log, std::string& err) {
    pd.write_text("MACROS/QDG.CMD", "EMAC\n" + lines);
    fs::remove(pd.at("GRIDS.OUT"));
    std::string why_run;
    const std::string errfile = tmp.path() + "/run.err";
    const int st = zvtest::run_program_headless(pd.path(), {data, "QDG."}, 300, why_run, errfile);
    err = "exit " + std::to_string(st) + " " + why_run + zvtest::ec::slurp(errfile);
    log = pd.read_text("ZORVANTIX.LOG");
    return zvtest::read_grid_dump(pd.read_text("GRIDS.OUT"));
  }
};

struct Along {
  const char* what;
  const char* lines;  // the section
  const char* said;   // the run log's line of the thinning, to the factor: "" none ('#': a number)
  int rows;           // the kept rows around the point the section's window holds: 2 or 4
};

TEST(SectionQuarterDegree, MiddlePointOnAGridPoint) {
  zvtest::ec::need_converter_and_eccodes();
  if (::testing::Test::IsSkipped() || HasFatalFailure()) return;
  if (!zvtest::on_path("xz") || !zvtest::on_path("grib_get")) ZV_SKIP_MISSING() << "xz and grib_get";
  if (!fs::exists(zvtest::extdata_dir() + "/grib2")) ZV_SKIP_MISSING() << "the shared real files (extdata)";
  Quarter q;
  ASSERT_TRUE(q.make()) << q.why;
  // ALVL holds for the sections after it: last
  const Along cases[] = {
      {"6 degrees along 51.5N across 0E", "XSCT 51.5 3 51.5 -3\n", "", 2},
      {"64 degrees along 51.5N across 0E", "XSCT 51.5 32 51.5 -32\n",
       "30 POINTS ACROSS AT MOST FOR ITS 11 LEVELS (2.25 A LEVEL AND 6): ", 2},
      {"a diagonal of 48 by 48 degrees through 51.5N 0E", "XSCT 27.5 24 75.5 -24\n",
       "ITS WINDOW OF # GRID POINTS IS MORE THAN A DISPLAY TAKES (5000, A QUARTER OF THE PICTURE'S PIXELS): ", 4},
      {"6 degrees on the file's two levels (ALVL)", "ALVL\nXSCT 51.5 3 51.5 -3\n",
       "10 POINTS ACROSS AT MOST FOR ITS 2 LEVELS (2.25 A LEVEL AND 6): ", 2},
  };
  std::string lines;
  for (const Along& c : cases) lines += std::string(c.lines) + "DUMP ALON\nDUMP TEMP\n";
  std::string log, err;
  const auto d = q.run(lines, log, err);
  ASSERT_EQ(d.size(), 2 * std::size(cases)) << err;
  // the run log of each section: from its ends to the next section's
  std::vector<std::string> logs;
  for (std::size_t at = log.find("XSCT LT/LN="); at != std::string::npos;) {
    const std::size_t next = log.find("XSCT LT/LN=", at + 1);
    logs.push_back(log.substr(at, next == std::string::npos ? std::string::npos : next - at));
    at = next;
  }
  ASSERT_EQ(logs.size(), std::size(cases));
  // 51.5N 0E: row 566 from the south pole, column 0
  constexpr int ROW = 566;
  const double file = q.at(51.5);
  ASSERT_FALSE(std::isnan(file));
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const Along& c = cases[k];
    SCOPED_TRACE(c.what);
    const zvtest::DumpedGrid &lon = d[2 * k], &temp = d[2 * k + 1];
    const std::vector<int> cols = zvtest::section_data_columns(temp);
    ASSERT_GE(cols.size(), 5u);
    ASSERT_EQ(cols.size() % 2, 1u) << "no middle point";
    const int mid = cols[cols.size() / 2], nx = temp.nx;
    // the middle point stands on 0E; the 850 hPa row is the first
    EXPECT_NEAR(std::remainder(lon.v[static_cast<std::size_t>(nx + mid)], 360.0), 0.0, 1e-3)
        << "the middle point's longitude";
    const double got = temp.v[static_cast<std::size_t>(nx + mid)] + 273.15;
    if (*c.said == '\0') {
      EXPECT_EQ(logs[k].find("SUBSET: CROSS SECTION:"), std::string::npos) << "no thinning";
      EXPECT_NEAR(got, file, 1e-3) << "the file's value at 51.5N 0E";
      std::printf("%s: %zu points, 51.5N 0E %.4f K, eccodes %.4f K\n", c.what, cols.size(), got, file);
      continue;
    }
    // the line, its number (#) taken as it comes
    const std::string named = std::string("SUBSET: CROSS SECTION: ") + c.said + "THE GRID THINNED BY A FACTOR OF ";
    const std::size_t hash = named.find('#');
    std::size_t at = logs[k].find(named.substr(0, hash));
    ASSERT_NE(at, std::string::npos) << "the run log names the thinning: " << named;
    std::size_t end = at + (hash == std::string::npos ? named.size() : hash);
    if (hash != std::string::npos) {
      while (end < logs[k].size() && std::isdigit(static_cast<unsigned char>(logs[k][end]))) ++end;
      ASSERT_EQ(logs[k].compare(end, named.size() - hash - 1, named, hash + 1), 0)
          << "the run log names the thinning: " << logs[k].substr(at, 200);
      end += named.size() - hash - 1;
    }
    const int f = std::atoi(logs[k].c_str() + end);
    ASSERT_GT(f, 1);
    ASSERT_NE(ROW % f, 0) << "51.5N is a row the thinning keeps";
    // the kept rows below and above 51.5N (every f-th from the south pole),
    // and the next ones out where the window holds them (else the line
    // through the two continued)
    const int below = ROW / f * f;
    const double t = static_cast<double>(ROW - below) / f;
    const double p1 = q.at(below * 0.25 - 90.0), p2 = q.at((below + f) * 0.25 - 90.0);
    const double p0 = c.rows == 4 ? q.at((below - f) * 0.25 - 90.0) : 2 * p1 - p2;
    const double p3 = c.rows == 4 ? q.at((below + 2 * f) * 0.25 - 90.0) : 2 * p2 - p1;
    EXPECT_NEAR(got, cubic(p0, p1, p2, p3, t), 2e-3) << "the cubic through the kept rows";
    std::printf("%s: thinned by %d, 51.5N 0E %.4f K between the kept rows' %.4f and %.4f K (the file: %.4f K)\n", c.what,
                f, got, p1, p2, file);
  }
}

}  // namespace section_quarter_degree

// A run as the centres publish it, every 3 hours to 48 and every 6 to 72,
// made by eccodes' tools and converted by NGRB2QDX32: a time section over
// all its hours (ATIM) at a grid point inside the grid and at one on its
// south edge holds at every hour the pressure at the ground eccodes
// decodes there (PSFC), and the temperature the 850 hPa air reaches
// brought down its dry adiabat to that pressure (CNVT: T (ps/850)^(2/7)).
namespace section_run_hours {

namespace fs = std::filesystem;
using zvtest::ec::EcGrid;

// 41 x 21 points every 0.5 degree, 30N to 40N, 100W to 80W.
constexpr int NX = 41, NY = 21;
const std::string GRID_KEYS =
    "shapeOfTheEarth=6,Ni=41,Nj=21,latitudeOfFirstGridPointInDegrees=30,longitudeOfFirstGridPointInDegrees=260,"
    "latitudeOfLastGridPointInDegrees=40,longitudeOfLastGridPointInDegrees=280,"
    "iDirectionIncrementInDegrees=0.5,jDirectionIncrementInDegrees=0.5";

std::vector<int> run_hours() {
  std::vector<int> h;
  for (int t = 0; t <= 48; t += 3) h.push_back(t);
  for (int t = 54; t <= 72; t += 6) h.push_back(t);
  return h;
}

// Pressure at the ground (Pa) and temperature (K) at a grid point (0-based)
// and hour.
double pres_pa(int i, int j, int h) { return 97000.0 + 900.0 * std::sin(0.3 * i + 0.05 * h) * std::cos(0.2 * j) - 30.0 * j + 15.0 * h; }
double temp_k(int i, int j, int h, int hpa) {
  return (hpa == 850 ? 283.0 : 258.0) + 0.2 * i - 0.3 * j + 2.0 * std::sin(0.1 * h + 0.2 * i);
}

TEST(SectionRunHours, SurfacePressureAtEveryHourInsideAndOnTheSouthEdge) {
  zvtest::ec::need_converter_and_eccodes();
  if (::testing::Test::IsSkipped() || HasFatalFailure()) return;
  zvtest::ProgDir pd;
  zvtest::Beside tmp{pd, "-tmp"};
  pd.copy_default_tree();
  fs::create_directories(tmp.path());
  EcGrid g;
  ASSERT_TRUE(g.make(tmp.path(), 0, GRID_KEYS, NX, NY)) << g.why;
  const std::vector<int> hours = run_hours();
  std::vector<EcGrid::Msg> msgs;
  auto field = [&](auto f) {
    std::vector<double> v(static_cast<std::size_t>(NX * NY));
    for (int j = 0; j < NY; ++j)
      for (int i = 0; i < NX; ++i) v[static_cast<std::size_t>(j * NX + i)] = f(i, j);
    return v;
  };
  const std::string isobaric = "set typeOfFirstFixedSurface=100;\nset scaleFactorOfFirstFixedSurface=0;\n";
  for (int h : hours) {
    const std::string at = "set forecastTime=" + std::to_string(h) + ";\n";
    msgs.push_back({3, 0, 0, field([h](int i, int j) { return pres_pa(i, j, h); }), "grid_simple", 0,
                    at + "set typeOfFirstFixedSurface=1;\nset scaleFactorOfFirstFixedSurface=0;\n"
                         "set scaledValueOfFirstFixedSurface=0;\n"});
    for (int p : {850, 500})
      msgs.push_back({0, 0, p, field([h, p](int i, int j) { return temp_k(i, j, h, p); }), "grid_simple", 0, at + isobaric});
  }
  const std::string grib = tmp.path() + "/gfs.run.grib2";
  ASSERT_TRUE(g.write(grib, msgs)) << g.why;
  const std::string conv = zvtest::ec::convert_in(pd, grib, tmp.path());
  std::string data;
  for (const auto& e : fs::directory_iterator(pd.at("MODEL")))
    if (e.is_regular_file() && e.path().filename().string().starts_with("26121512.")) data = e.path().filename().string();
  ASSERT_FALSE(data.empty()) << conv;
  // eccodes' decode of every hour: the surface pressure message and the
  // 850 hPa one (three messages an hour)
  std::vector<std::vector<double>> ps, t850;
  for (std::size_t k = 0; k < hours.size(); ++k) {
    std::vector<double> v;
    ASSERT_TRUE(g.decode(grib, static_cast<int>(3 * k + 1), v)) << "hour " << hours[k];
    ps.push_back(v);
    ASSERT_TRUE(g.decode(grib, static_cast<int>(3 * k + 2), v)) << "hour " << hours[k];
    t850.push_back(v);
  }
  struct Point {
    const char* where;
    int i, j;
  };
  // 35N 90W inside; 30N 95W on the south edge
  const Point points[] = {{"inside", 20, 10}, {"on the south edge", 10, 0}};
  std::string lines = "EMAC\nATIM\n";
  for (const Point& p : points) {
    char b[64];
    std::snprintf(b, sizeof b, "TSCT %.1f %.1f\n", 30.0 + 0.5 * p.j, 100.0 - 0.5 * p.i);
    lines += std::string(b) + "DUMP PSFC\nDUMP CNVT\n";
  }
  pd.write_text("MACROS/HRS.CMD", lines);
  std::string why;
  const std::string errfile = tmp.path() + "/run.err";
  ASSERT_EQ(zvtest::run_program_headless(pd.path(), {data, "HRS."}, 300, why, errfile), 0)
      << why << zvtest::ec::slurp(errfile);
  EXPECT_EQ(zvtest::ec::slurp(errfile).find("NOT IN THE FILE"), std::string::npos) << zvtest::ec::slurp(errfile);
  const auto d = zvtest::read_grid_dump(pd.read_text("GRIDS.OUT"));
  ASSERT_EQ(d.size(), 2 * std::size(points));
  for (std::size_t n = 0; n < std::size(points); ++n) {
    const Point& p = points[n];
    SCOPED_TRACE(p.where);
    const std::size_t at = static_cast<std::size_t>(p.j * NX + p.i);
    const zvtest::DumpedGrid &psfc = d[2 * n], &cnvt = d[2 * n + 1];
    const std::vector<int> cols = zvtest::section_data_columns(psfc);
    ASSERT_EQ(cols.size(), hours.size());
    ASSERT_EQ(zvtest::section_data_columns(cnvt), cols);
    for (std::size_t k = 0; k < hours.size(); ++k) {
      const std::size_t c = static_cast<std::size_t>(cols[k]);
      const double want_ps = ps[k][at] / 100.0;
      EXPECT_NEAR(psfc.v[static_cast<std::size_t>(psfc.nx) + c], want_ps, 0.01) << "PSFC hour " << hours[k];
      const double want_cnvt = t850[k][at] * std::pow(want_ps / 850.0, 2.0 / 7.0) - 273.15;
      EXPECT_NEAR(cnvt.v[static_cast<std::size_t>(cnvt.nx) + c], want_cnvt, 0.05) << "CNVT hour " << hours[k];
    }
  }
}

}  // namespace section_run_hours
