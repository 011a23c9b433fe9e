// Latitude-longitude grids whose column and row steps differ, and steps
// that thousandths of a degree do not hold, converted by NGRB2QDX32 from
// GRIB2 files the eccodes tools make in the test: a sharp warm bump centred
// on a city is found there through the program (DUMP at the warmest point,
// the grid position of a point sounding, the top of the bump along
// sections across the city, the bump in a picture), measured against the
// coordinates eccodes gives the message's points.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "common/gdscheck.h"
#include "common/gdssteps.h"
#include "convert/gribconv.h"
#include "kit/kit.h"
#include "support/child.h"
#include "support/ecgrid.h"
#include "support/griddump.h"
#include "support/missing.h"
#include "support/progdir.h"

namespace fs = std::filesystem;

namespace {

using namespace zvtest::ec;

class GridSteps : public ::testing::Test {
 protected:
  void SetUp() override { need_converter_and_eccodes(); }
};

// A latitude-longitude grid (rows from the south, columns from the west)
// with the city on one of its points.
struct LatLonCase {
  const char* what;
  const char* data;  // the converted file
  double city_lat, city_lon;
  const char* city;
  int nx, ny;
  int ci, cj;               // the city's column and row (from 0)
  double dlon, dlat;        // degrees
  double bump_km;           // radius of the bump
};

const LatLonCase CASES[] = {
    {"Japanese-meso-like 0.0625 x 0.05 degrees", "26121512.L101", 35.70, 139.69, "Tokyo", 101, 101, 50, 50, 0.0625,
     0.05, 25},
    {"unified-model-like 0.140625 x 0.09375 degrees", "26121512.L61", 35.70, 139.69, "Tokyo", 61, 61, 30, 30, 0.140625,
     0.09375, 40},
};

std::string grid_keys(const LatLonCase& c) {
  const double lat0 = c.city_lat - c.cj * c.dlat, lon0 = c.city_lon - c.ci * c.dlon;
  char keys[600];
  std::snprintf(keys, sizeof keys,
                "shapeOfTheEarth=6,resolutionAndComponentFlags=48,Ni=%d,Nj=%d,latitudeOfFirstGridPointInDegrees=%.6f,"
                "longitudeOfFirstGridPointInDegrees=%.6f,latitudeOfLastGridPointInDegrees=%.6f,"
                "longitudeOfLastGridPointInDegrees=%.6f,iDirectionIncrementInDegrees=%.6f,"
                "jDirectionIncrementInDegrees=%.6f",
                c.nx, c.ny, lat0, lon0, lat0 + (c.ny - 1) * c.dlat, lon0 + (c.nx - 1) * c.dlon, c.dlon, c.dlat);
  return keys;
}

// Where along a section's row the top lies, as a fraction of the section's
// columns with values (those past the data's edge are missing); -1 without
// a value.
double top_at(const std::vector<double>& all) {
  auto valid = [](double v) { return v < 1e30; };
  const auto a = std::find_if(all.begin(), all.end(), valid);
  const auto b = std::find_if(all.rbegin(), std::make_reverse_iterator(a), valid).base();
  const std::vector<double> row(a, b);
  if (row.size() < 2 || std::find_if_not(row.begin(), row.end(), valid) != row.end()) return -1;
  return peak_at(row);
}

// The grid position a point window names in the run log (the last line
// "<routine> - XGRDPT,YGRDPT,..."), false when there is none.
bool point_position(const std::string& log, double& x, double& y) {
  const std::string key = "XGRDPT,YGRDPT,IXS,IXE,IYS,IYE =";
  const std::size_t at = log.rfind(key);
  if (at == std::string::npos) return false;
  std::istringstream in(log.substr(at + key.size(), log.find('\n', at) - at - key.size()));
  return static_cast<bool>(in >> x >> y);
}

// The centre (pixels) of the warm fill (red above 200, green and blue below
// 120) that lies nearest the middle of a picture: the pixels joined to the
// warm pixel nearest the middle (the colour bar's warm box lies apart);
// false without warm pixels.
bool warm_centre(const std::string& png, double& cx, double& cy) {
  kit::Image img;
  if (kit::read_image(png, img) != 0 || img.width <= 0 || img.height <= 0) return false;
  const int w = img.width, h = img.height;
  auto warm = [&](int x, int y) {
    const int c = img.at(x, y);
    return kit::red_of(c) > 200 && kit::blue_of(c) < 120 && kit::green_of(c) < 120;
  };
  long best = -1;
  double bd = 1e300;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (warm(x, y)) {
        const double d = std::hypot(x - w / 2.0, y - h / 2.0);
        if (d < bd) bd = d, best = static_cast<long>(y) * w + x;
      }
  if (best < 0) return false;
  std::vector<char> seen(static_cast<std::size_t>(w) * h, 0);
  std::vector<long> todo{best};
  seen[static_cast<std::size_t>(best)] = 1;
  double sx = 0, sy = 0, n = 0;
  while (!todo.empty()) {
    const long p = todo.back();
    todo.pop_back();
    const int x = static_cast<int>(p % w), y = static_cast<int>(p / w);
    sx += x, sy += y, ++n;
    const int nb[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
    for (const auto& q : nb) {
      if (q[0] < 0 || q[1] < 0 || q[0] >= w || q[1] >= h) continue;
      const long k = static_cast<long>(q[1]) * w + q[0];
      if (!seen[static_cast<std::size_t>(k)] && warm(q[0], q[1])) {
        seen[static_cast<std::size_t>(k)] = 1;
        todo.push_back(k);
      }
    }
  }
  cx = sx / n;
  cy = sy / n;
  return true;
}

// Writes the GRIB2 file of a bump of radius bump_km at the case's city on
// its grid, on six levels over heights of the standard atmosphere (a
// sounding takes six), and converts it in the program folder; the grid
// with eccodes' coordinates in g.
void convert_bump(const zvtest::ProgDir& pd, const std::string& work, const LatLonCase& c, double bump_km, EcGrid& g) {
  fs::create_directories(work);
  ASSERT_TRUE(g.make(work, 0, grid_keys(c), c.nx, c.ny)) << g.why;
  const std::size_t city = static_cast<std::size_t>(c.cj * c.nx + c.ci);
  // eccodes puts the city on its point
  ASSERT_NEAR(g.lat[city], c.city_lat, 1e-6);
  ASSERT_NEAR(g.lon[city], c.city_lon, 1e-6);
  std::vector<double> bump(g.lat.size());
  for (std::size_t k = 0; k < bump.size(); ++k) {
    const double d = km(g.lat[k], g.lon[k], c.city_lat, c.city_lon) / bump_km;
    bump[k] = 273.15 + 20 * std::exp(-d * d);
  }
  std::vector<EcGrid::Msg> msgs;
  const int hpa[6] = {1000, 925, 850, 700, 500, 300};
  const double z[6] = {111, 762, 1457, 3012, 5574, 9164};
  for (int l = 0; l < 6; ++l) {
    std::vector<double> t(bump.size()), hz(bump.size(), z[l]);
    for (std::size_t k = 0; k < t.size(); ++k) t[k] = bump[k] - 6.5e-3 * z[l];
    msgs.push_back({0, 0, hpa[l], t});
    msgs.push_back({3, 5, hpa[l], hz});
  }
  const std::string grib = work + "/bump.grib2";
  ASSERT_TRUE(g.write(grib, msgs)) << g.why;
  const std::string log = convert_in(pd, grib, work);
  ASSERT_TRUE(fs::exists(pd.at(std::string("MODEL/") + c.data))) << log;
}

// Fill colours for the bump: warm above 15 degrees.
constexpr const char* kBumpFills =
    "! bump\n3\n3\n3\n! fill values\n-100\n10\n15\n! colours: red green blue\n255 255 255\n255 255 255\n235 40 0\n*\n";

// The picture's bump on the same map drawn from the same bump on a grid of
// equal steps of 0.05 degrees, centre in pixels.
void reference_picture(const LatLonCase& c, double& cx, double& cy) {
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  const zvtest::Beside tmp(pd, "-tmp");
  const LatLonCase ref{"equal steps", "26121512.L125", c.city_lat, c.city_lon, c.city, 125, 101, 62, 50, 0.05, 0.05, 0};
  EcGrid g;
  convert_bump(pd, tmp.path(), ref, c.bump_km, g);
  if (::testing::Test::HasFatalFailure()) return;
  pd.write_text("USER/CFCTBUMP.DAT", kBumpFills);
  char macro[256];
  std::snprintf(macro, sizeof macro, "AREA %.2f %.2f 6\nTEMP 1000 CTFC CFCTBUMP\nSAVS BUMP\n", c.city_lat, -c.city_lon);
  pd.write_text("MACROS/PIC.CMD", macro);
  std::string why;
  ASSERT_EQ(zvtest::run_program_headless(pd.path(), {ref.data, "PIC."}, 300, why), 0) << why;
  ASSERT_TRUE(warm_centre(pd.at("PRTFIL/BUMP.PNG"), cx, cy)) << pd.read_text("ZORVANTIX.LOG");
}

TEST_F(GridSteps, UnequalStepsPlaceABumpAtItsCity) {
  for (const LatLonCase& c : CASES) {
    SCOPED_TRACE(c.what);
    zvtest::ProgDir pd;
    pd.copy_default_tree();
    const zvtest::Beside tmp(pd, "-tmp");
    EcGrid g;
    convert_bump(pd, tmp.path(), c, c.bump_km, g);
    if (HasFatalFailure()) return;
    const std::size_t city = static_cast<std::size_t>(c.cj * c.nx + c.ci);
    pd.write_text("USER/CFCTBUMP.DAT", kBumpFills);
    const double dlon_km = 250.0 / (111.2 * std::cos(c.city_lat * kRad));
    char macro[1024];
    std::snprintf(macro, sizeof macro,
                  "FULG\nDUMP TEMP 1000\nDUMP ALAT SFC\nDUMP ALON SFC\n"
                  "AREA %.2f %.2f 6\nTEMP 1000 CTFC CFCTBUMP\nSAVS BUMP\n"
                  "SKEW LAT%.2fN LON%.2fE\n"
                  "XSCT %.3f %.3f %.3f %.3f\nDUMP TEMP\n"
                  "XSCT %.3f %.3f %.3f %.3f\nDUMP TEMP\n",
                  c.city_lat, -c.city_lon, c.city_lat, c.city_lon, c.city_lat - 2.0, -c.city_lon, c.city_lat + 2.0,
                  -c.city_lon, c.city_lat, -(c.city_lon - dlon_km), c.city_lat, -(c.city_lon + dlon_km));
    pd.write_text("MACROS/CHK.CMD", macro);
    std::string why;
    ASSERT_EQ(zvtest::run_program_headless(pd.path(), {c.data, "CHK."}, 300, why), 0) << why;
    const std::string runlog = pd.read_text("ZORVANTIX.LOG");
    const auto d = zvtest::read_grid_dump(pd.read_text("GRIDS.OUT"));
    ASSERT_EQ(d.size(), 5u) << runlog;
    // DUMP: the warmest point is the city's, and its stored coordinates are
    // eccodes' coordinates of the city
    ASSERT_EQ(d[0].nx, c.nx);
    ASSERT_EQ(d[0].ny, c.ny);
    const std::size_t top = static_cast<std::size_t>(std::max_element(d[0].v.begin(), d[0].v.end()) - d[0].v.begin());
    EXPECT_EQ(top, city);
    EXPECT_NEAR(d[1].v[top], g.lat[top], 1e-3);
    EXPECT_NEAR(-d[2].v[top], g.lon[top], 1e-3);
    // the point sounding at the city: the grid position of the city's
    // point (columns and rows from 1)
    double px = 0, py = 0;
    ASSERT_TRUE(point_position(runlog, px, py)) << runlog;
    const double point_km = std::hypot((px - 1 - c.ci) * c.dlon * 111.2 * std::cos(c.city_lat * kRad),
                                       (py - 1 - c.cj) * c.dlat * 111.2);
    EXPECT_LE(point_km, 0.25 * c.dlat * 111.2) << "the sounding is taken at column " << px << ", row " << py;
    // the sections: the bump's top in the middle of each
    const double length_km[2] = {km(c.city_lat - 2.0, c.city_lon, c.city_lat + 2.0, c.city_lon),
                                 km(c.city_lat, c.city_lon - dlon_km, c.city_lat, c.city_lon + dlon_km)};
    double sect_km[2] = {-1, -1};
    for (int s = 0; s < 2; ++s) {
      const auto& sd = d[3 + static_cast<std::size_t>(s)];
      double worst = -1;
      for (int r = 0; r < sd.ny; ++r) {
        const std::vector<double> row(sd.v.begin() + r * sd.nx, sd.v.begin() + (r + 1) * sd.nx);
        const double f = top_at(row);
        if (f < 0 || *std::max_element(row.begin(), row.end()) < 10.0) continue;
        worst = std::max(worst, std::fabs(f - 0.5) * length_km[s]);
      }
      sect_km[s] = worst;
      EXPECT_GE(worst, 0) << "section " << s << ": no level with the bump";
      EXPECT_LE(worst, c.dlat * 111.2) << (s == 0 ? "north-south" : "west-east") << " section";
    }
    // the picture: the bump where the same bump on a grid of equal steps
    // is drawn on the same map (about a kilometre a pixel)
    double cx = 0, cy = 0, rx = 0, ry = 0;
    ASSERT_TRUE(warm_centre(pd.at("PRTFIL/BUMP.PNG"), cx, cy)) << runlog;
    reference_picture(c, rx, ry);
    if (HasFatalFailure()) return;
    const double pic = std::hypot(cx - rx, cy - ry);
    EXPECT_LE(pic, 3.0) << "the bump drawn at " << cx << " " << cy << ", on the equal-step grid at " << rx << " " << ry;
    std::printf("%s: DUMP's warmest point %zu (city %zu), sounding at column %.3f row %.3f (city %d %d, %.2f km off), "
                "sections' tops %.1f and %.1f km off, picture's bump %.1f pixels from the equal-step grid's\n",
                c.what, top, city, px, py, c.ci + 1, c.cj + 1, point_km, sect_km[0], sect_km[1], pic);
  }
}

// The grid positions of the point windows a run formed, in order.
std::vector<std::pair<double, double>> point_positions(const std::string& log) {
  std::vector<std::pair<double, double>> out;
  const std::string key = "XGRDPT,YGRDPT,IXS,IXE,IYS,IYE =";
  for (std::size_t at = log.find(key); at != std::string::npos; at = log.find(key, at + 1)) {
    std::istringstream in(log.substr(at + key.size(), log.find('\n', at) - at - key.size()));
    double x = 0, y = 0;
    if (in >> x >> y) out.emplace_back(x, y);
  }
  return out;
}

// Steps that thousandths of a degree do not hold (0.0625 kept as 0.063,
// 1/12 as 0.083): point soundings at a city far from the first point and
// at the grid's far corner are taken on the points eccodes puts there.
TEST_F(GridSteps, ExactStepsPlacePointsFarFromTheFirstPoint) {
  struct Case {
    const char* what;
    const char* data;
    int nx, ny;
    double lat0, lon0, step;
    double city_lat, city_lon;
    const char* city;
  };
  const Case cases[] = {
      {"0.0625 degrees", "26121512.L201", 201, 171, 38.765, 0.33, 0.0625, 48.14, 11.58, "Munich"},
      {"1/12 degree", "26121512.L241", 241, 241, 30.0, -10.0, 0.083333, 45.0, 5.0, "a point inside"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    zvtest::ProgDir pd;
    pd.copy_default_tree();
    const zvtest::Beside tmp(pd, "-tmp");
    fs::create_directories(tmp.path());
    const LatLonCase grid{c.what, c.data, c.lat0, c.lon0, c.city, c.nx, c.ny, 0, 0, c.step, c.step, 0};
    EcGrid g;
    ASSERT_TRUE(g.make(tmp.path(), 0, grid_keys(grid), c.nx, c.ny)) << g.why;
    // the temperature on six levels (a sounding takes six)
    std::vector<EcGrid::Msg> msgs;
    const int hpa[6] = {1000, 925, 850, 700, 500, 300};
    for (int l = 0; l < 6; ++l) msgs.push_back({0, 0, hpa[l], std::vector<double>(g.lat.size(), 288.0 - 8.0 * l)});
    const std::string grib = tmp.path() + "/steps.grib2";
    ASSERT_TRUE(g.write(grib, msgs)) << g.why;
    const std::string log = convert_in(pd, grib, tmp.path());
    ASSERT_TRUE(fs::exists(pd.at(std::string("MODEL/") + c.data))) << log;
    // the points: the city (hundredths of a degree from eccodes' point
    // nearest it), and the far corner (its last point but one of each way,
    // a sounding's window taking points round it)
    std::size_t near = 0;
    for (std::size_t k = 0; k < g.lat.size(); ++k)
      if (km(g.lat[k], g.lon[k], c.city_lat, c.city_lon) < km(g.lat[near], g.lon[near], c.city_lat, c.city_lon)) near = k;
    const std::size_t pts[2] = {near, g.lat.size() - static_cast<std::size_t>(c.nx) - 2};
    // (the point words hold hundredths of a degree)
    std::string macro;
    double ask[2][2];
    for (int n = 0; n < 2; ++n) {
      const std::size_t k = pts[n];
      ask[n][0] = std::round(g.lat[k] * 100) / 100;
      ask[n][1] = std::round(g.lon[k] * 100) / 100;
      char line[128];
      std::snprintf(line, sizeof line, "SKEW LAT%.2fN LON%.2fE\n", ask[n][0], ask[n][1]);
      macro += line;
    }
    // eccodes' steps
    const double dlon = g.lon[1] - g.lon[0], dlat = g.lat[static_cast<std::size_t>(c.nx)] - g.lat[0];
    pd.write_text("MACROS/CHK.CMD", macro);
    std::string why;
    ASSERT_EQ(zvtest::run_program_headless(pd.path(), {c.data, "CHK."}, 300, why), 0) << why;
    const auto got = point_positions(pd.read_text("ZORVANTIX.LOG"));
    ASSERT_EQ(got.size(), 2u) << pd.read_text("ZORVANTIX.LOG");
    for (int n = 0; n < 2; ++n) {
      const std::size_t k = pts[n];
      const double want_x = static_cast<double>(k % static_cast<std::size_t>(c.nx)) + 1 + (ask[n][1] - g.lon[k]) / dlon,
                   want_y = static_cast<double>(k / static_cast<std::size_t>(c.nx)) + 1 + (ask[n][0] - g.lat[k]) / dlat;
      const double off_km = std::hypot((got[static_cast<std::size_t>(n)].first - want_x) * c.step * 111.2 *
                                           std::cos(g.lat[k] * kRad),
                                       (got[static_cast<std::size_t>(n)].second - want_y) * c.step * 111.2);
      EXPECT_LE(off_km, 0.25 * c.step * 111.2 * std::cos(g.lat[k] * kRad))
          << (n == 0 ? c.city : "the far corner") << ": the sounding taken at column " << got[static_cast<std::size_t>(n)].first
          << ", row " << got[static_cast<std::size_t>(n)].second << " for " << want_x << ", " << want_y;
      std::printf("%s grid, %s (%.2fN %.2fE): the sounding taken %.2f km from where eccodes' points put it\n", c.what,
                  n == 0 ? c.city : "far corner", ask[n][0], ask[n][1], off_km);
    }
  }
}

}  // namespace

namespace {

// The warmest point of a dumped grid refined between its neighbours (a
// parabola each way): column and row from 0; false without a value.
bool warmest(const zvtest::DumpedGrid& d, double& x, double& y, int& valid) {
  valid = 0;
  std::size_t m = d.v.size();
  for (std::size_t k = 0; k < d.v.size(); ++k)
    if (d.v[k] < 1e30) {
      ++valid;
      if (m == d.v.size() || d.v[k] > d.v[m]) m = k;
    }
  if (m == d.v.size()) return false;
  const int i = static_cast<int>(m % static_cast<std::size_t>(d.nx)), j = static_cast<int>(m / static_cast<std::size_t>(d.nx));
  auto at = [&](int a, int b) { return d.v[static_cast<std::size_t>(b * d.nx + a)]; };
  auto refine = [](double a, double b, double c) {
    const double q = a - 2 * b + c;
    return a < 1e30 && c < 1e30 && q < 0 ? 0.5 * (a - c) / q : 0.0;
  };
  x = i + (i > 0 && i + 1 < d.nx ? refine(at(i - 1, j), at(i, j), at(i + 1, j)) : 0.0);
  y = j + (j > 0 && j + 1 < d.ny ? refine(at(i, j - 1), at(i, j), at(i, j + 1)) : 0.0);
  return true;
}

// A custom grid file (USER): the 100 description integers, then the
// centre and extent, one right-aligned number a line.
std::string grid_file(const std::vector<std::pair<int, int>>& set, int clat, int clon, int extent) {
  int v[103] = {};
  for (const auto& [line, value] : set) v[line - 1] = value;
  v[19] = 255;
  v[100] = clat;
  v[101] = clon;
  v[102] = extent;
  std::string s;
  char b[16];
  for (int x : v) {
    std::snprintf(b, sizeof b, "%10d\n", x);
    s += b;
  }
  return s;
}

// Custom grids over a latitude-longitude data file: a grid file of the
// guide's form (its first point at the corner its scanning mode names, the
// longitude step in line 9, the latitude step in line 10) and the word
// form, each drawing a converted bump on the points it names.
TEST_F(GridSteps, CustomGridsTakeTheBumpWhereTheirPointsAre) {
  struct Data {
    const char* data;
    double lat0, lon0, step;
    int nx, ny;
    double city_lat, city_lon;
  };
  // a 0.25-degree grid over the United States, the bump at 39N 94.5W; one
  // over central Europe, the bump at Vienna
  const Data usa{"26121512.L281", 20.0, -130.0, 0.25, 281, 141, 39.0, -94.5};
  const Data europe{"26121512.L93", 40.0, 5.0, 0.25, 93, 69, 48.21, 16.37};
  // The grid of the guide, 25N to 50N and 125W to 65W every half degree,
  // given from each corner; with unequal steps; the word form.
  const std::vector<std::pair<int, int>> guide = {{1, 0}, {2, 121}, {3, 51}, {6, 128}, {9, 500}, {10, 500}};
  auto corner = [&](int lat1, int lon1, int lat2, int lon2, int scan) {
    auto v = guide;
    v.insert(v.end(), {{4, lat1}, {5, lon1}, {7, lat2}, {8, lon2}, {11, scan}});
    return grid_file(v, 37500, -95000, 25000);
  };
  struct Case {
    const char* what;
    const Data* data;
    std::string file;  // "" for the word form
    const char* line;
    int nx, ny;
    double south, west, dlat, dlon;  // where the grid's points are
  };
  const Case cases[] = {
      {"the guide's example, from the south-west corner", &usa, corner(25000, -125000, 50000, -65000, 64),
       "CSTMGRID USA.GRD", 121, 51, 25.0, -125.0, 0.5, 0.5},
      {"the same from the north-west corner", &usa, corner(50000, -125000, 25000, -65000, 0), "CSTMGRID USA.GRD", 121,
       51, 25.0, -125.0, 0.5, 0.5},
      {"the same from the south-east corner, longitudes 0 to 360", &usa, corner(25000, 295000, 50000, 235000, 192),
       "CSTMGRID USA.GRD", 121, 51, 25.0, -125.0, 0.5, 0.5},
      {"0.5 degrees of longitude by 0.25 of latitude", &usa,
       grid_file({{1, 0}, {2, 121}, {3, 101}, {4, 25000}, {5, -125000}, {6, 128}, {7, 50000}, {8, -65000}, {9, 500},
                  {10, 250}, {11, 64}},
                 37500, -95000, 25000),
       "CSTMGRID USA.GRD", 121, 101, 25.0, -125.0, 0.25, 0.5},
      // 50 by 50 points 0.24 degrees apart from 6 degrees south-west of the
      // centre (1.5 times the extent over them)
      {"the word form", &europe, "", "CSTMGRID 48.21 16.37 8 LTLN", 50, 50, 42.21, 10.37, 0.24, 0.24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    zvtest::ProgDir pd;
    pd.copy_default_tree();
    const zvtest::Beside tmp(pd, "-tmp");
    const Data& dt = *c.data;
    const LatLonCase grid{"data", dt.data, dt.lat0, dt.lon0, "", dt.nx, dt.ny, 0, 0, dt.step, dt.step, 0};
    EcGrid g;
    fs::create_directories(tmp.path());
    {
      ASSERT_TRUE(g.make(tmp.path(), 0, grid_keys(grid), dt.nx, dt.ny)) << g.why;
      std::vector<double> bump(g.lat.size());
      for (std::size_t k = 0; k < bump.size(); ++k) {
        const double d = km(g.lat[k], g.lon[k], dt.city_lat, dt.city_lon) / 60.0;
        bump[k] = 273.15 + 20 * std::exp(-d * d);
      }
      ASSERT_TRUE(g.write(tmp.path() + "/bump.grib2", {{0, 0, 1000, bump}})) << g.why;
      const std::string log = convert_in(pd, tmp.path() + "/bump.grib2", tmp.path());
      ASSERT_TRUE(fs::exists(pd.at(std::string("MODEL/") + dt.data))) << log;
    }
    if (!c.file.empty()) pd.write_text("USER/USA.GRD", c.file);
    pd.write_text("MACROS/CHK.CMD", std::string(c.line) + "\nDUMP TEMP 1000\n");
    std::string why;
    ASSERT_EQ(zvtest::run_program_headless(pd.path(), {dt.data, "CHK."}, 300, why), 0) << why;
    const auto d = zvtest::read_grid_dump(pd.read_text("GRIDS.OUT"));
    ASSERT_EQ(d.size(), 1u) << pd.read_text("ZORVANTIX.LOG");
    ASSERT_EQ(d[0].nx, c.nx);
    ASSERT_EQ(d[0].ny, c.ny);
    double x = 0, y = 0;
    int valid = 0;
    ASSERT_TRUE(warmest(d[0], x, y, valid)) << "no data on the custom grid";
    // every point of the custom grids lies over the data
    EXPECT_EQ(valid, c.nx * c.ny);
    const double lat = c.south + y * c.dlat, lon = c.west + x * c.dlon;
    const double off = km(lat, lon, dt.city_lat, dt.city_lon);
    // within a quarter of the custom grid's shorter step
    EXPECT_LE(off, 0.25 * std::min(c.dlat, c.dlon) * 111.2) << "the bump drawn at " << lat << " " << lon;
    std::printf("%s (%s): the bump drawn %.1f km from where it is, %d of %d points with data\n", c.what, c.line, off,
                valid, c.nx * c.ny);
  }
}

}  // namespace

namespace {

// The description the converter writes for a unified-model-like global grid
// (2560 x 1921 points, 0.140625 degrees of longitude by 0.09375 of latitude)
// holds the latitude step in element 9, the longitude step in element 10
// and both as the message gives them in elements 23 and 24, and the
// program's readers take it; with the steps exchanged it would span 270
// degrees of latitude.
TEST(GlobalUnequalSteps, UnifiedModelLikeGridIsTaken) {
  zv::gribconv::GridDef g;
  g.tpl = 0;
  g.nx = 2560;
  g.ny = 1921;
  g.scan = 64;
  g.la1 = -90;
  g.lo1 = 0;
  g.la2 = 90;
  g.lo2 = 359.859375;
  g.di = 0.140625;
  g.dj = 0.09375;
  double lat0 = 0, lon0 = 0, lat1 = 0, lon1 = 0;
  zv::gribconv::grid_corners(g, lat0, lon0, lat1, lon1);
  int d[100] = {};
  zv::gribconv::grid_description(g, lat0, lon0, lat1, lon1, d);
  zv::Gds k{};
  std::copy(std::begin(d), std::end(d), k.begin());
  EXPECT_EQ(k[8], 94);   // 0.09375 in thousandths
  EXPECT_EQ(k[9], 141);  // 0.140625
  EXPECT_EQ(k[zv::kGdsFullLatStep], 937500);
  EXPECT_EQ(k[zv::kGdsFullLonStep], 1406250);
  double dlat = 0, dlon = 0;
  zv::latlon_steps(k, dlat, dlon);
  EXPECT_DOUBLE_EQ(dlat, 0.09375);
  EXPECT_DOUBLE_EQ(dlon, 0.140625);
  EXPECT_EQ(zv::gds_navigation_problem(k), "");
  zv::Gds exchanged = k;
  std::swap(exchanged[8], exchanged[9]);
  exchanged[zv::kGdsFullLatStep] = exchanged[zv::kGdsFullLonStep] = 0;
  EXPECT_EQ(zv::gds_navigation_problem(exchanged), "GRID EXTENT LARGER THAN THE EARTH");
}

}  // namespace
