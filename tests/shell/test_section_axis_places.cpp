// Where the position and hour lines of a section stand, and what the labels
// under the frame and on the contours say.  Each job is the built program
// run as a user runs it (automatic mode, sample run); the places are read
// from the run log's lists of the labels and lines drawn and checked
// against positions worked out by hand: the sample run's grid is a Lambert
// conformal grid (tangent at 25N, centred on 95W) on which a section runs
// straight between its ends, and a time section has one column per hour.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "support/axislabels.h"
#include "support/child.h"
#include "support/progdir.h"
#include "support/sample.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRad = kPi / 180.0;

using AxisLabel = zvtest::SectionAxisLabel;

// The last list of lines: "SECTION AXIS LINES EVERY 6 AT 683 755 826".
std::vector<double> line_places(const std::string& log, double& step) {
  const std::string key = "SECTION AXIS LINES EVERY";
  const std::size_t k = log.rfind(key);
  std::vector<double> xs;
  step = 0;
  if (k == std::string::npos) return xs;
  std::istringstream words(log.substr(k + key.size(), log.find('\n', k) - k - key.size()));
  std::string w;
  words >> step >> w;
  double x = 0;
  while (words >> x) xs.push_back(x);
  return xs;
}

std::string run_job(zvtest::ProgDir& pd, const std::string& macro) {
  pd.copy_default_tree();
  EXPECT_EQ(zvtest::write_sample_run(pd), "");
  // The sample run's hours as the preset hour list of time sections.
  pd.write_text("USER/INITGRID.SPC",
                " 500 850 500   0   0  12   0   0\n"
                "111000 925 850 700 500 400 300 250 200 150 100\n"
                " 5   0   6  12  18  24   0   0   0   0   0   0   0   0   0   0   0   0   0   0 1\n");
  pd.write_text("MACROS/PLACES.CMD", macro);
  std::string why;
  EXPECT_EQ(zvtest::run_program_headless(pd.path(), {"26121200.SYN", "PLACES."}, 120, why), 0) << why;
  return pd.read_text("ZORVANTIX.LOG");
}

// Spherical Lambert conformal projection of the sample run (standard
// parallel 25N, central meridian 95W), in units of the earth's radius;
// longitudes east positive.
struct Lambert {
  double n = std::sin(25 * kRad);
  double F = std::cos(25 * kRad) * std::pow(std::tan(kPi / 4 + 12.5 * kRad), n) / n;
  double lon0 = -95;
  void forward(double lat, double lon, double& x, double& y) const {
    const double rho = F / std::pow(std::tan(kPi / 4 + lat * kRad / 2), n);
    const double th = n * (lon - lon0) * kRad;
    x = rho * std::sin(th);
    y = -rho * std::cos(th);
  }
  void inverse(double x, double y, double& lat, double& lon) const {
    const double rho = std::hypot(x, y);
    lat = (2 * std::atan(std::pow(F / rho, 1 / n)) - kPi / 2) / kRad;
    lon = lon0 + std::atan2(x, -y) / n / kRad;
  }
};

// A position label as degrees, latitudes north and longitudes east
// positive ("34N" 34, "100W" -100, "180" 180).
double degrees_of(const std::string& t) {
  const double v = std::atof(t.c_str());
  const char h = t.back();
  return (h == 'S' || h == 'W') ? -v : v;
}

struct CrossCase {
  const char* name;
  double lat1, lonw1, lat2, lonw2;  // ends as the command writes them
};

class SectionAxisPlaces : public ::testing::TestWithParam<CrossCase> {};

// Every label of a cross section stands on its line, at the place along the
// path where the section's main coordinate takes the label's value (found
// by hand on the projection); the other row stands at the same places.
TEST_P(SectionAxisPlaces, LabelsStandOnTheirLinesAtTheirPositions) {
  const CrossCase& c = GetParam();
  zvtest::ProgDir pd;
  char line[96];
  std::snprintf(line, sizeof line, "XSCT %g %g %g %g\nTEMP\nSAVS PLACES\n", c.lat1, c.lonw1, c.lat2, c.lonw2);
  const std::string log = run_job(pd, line);
  const auto rows = zvtest::section_axis_label_rows(log);
  ASSERT_GE(rows.size(), 2u);
  // The last two rows: latitudes, then longitudes.
  const std::vector<AxisLabel>& lat_row = rows[rows.size() - 2];
  const std::vector<AxisLabel>& lon_row = rows.back();
  ASSERT_GE(lat_row.size(), 1u);
  ASSERT_GE(lon_row.size(), 1u);
  double step = 0;
  const std::vector<double> lines = line_places(log, step);
  ASSERT_GT(step, 0);
  ASSERT_GE(lines.size(), 3u) << "a section of 20 degrees or more has lines";

  const bool north_south = std::fabs(c.lat1 - c.lat2) >=
                           std::cos((c.lat1 + c.lat2) / 2 * kRad) * std::fabs(c.lonw1 - c.lonw2);
  const std::vector<AxisLabel>& main = north_south ? lat_row : lon_row;
  ASSERT_GE(main.size(), 3u);
  // The ends of the path: the first and last labels of the main row.
  const double xa = main.front().centre(), xb = main.back().centre();
  const Lambert p;
  double ax, ay, bx, by;
  p.forward(c.lat1, -c.lonw1, ax, ay);
  p.forward(c.lat2, -c.lonw2, bx, by);
  auto coordinate = [&](double t) {
    double la, lo;
    p.inverse(ax + t * (bx - ax), ay + t * (by - ay), la, lo);
    return north_south ? la : lo;
  };
  for (std::size_t k = 1; k + 1 < main.size(); ++k) {
    SCOPED_TRACE(main[k].text);
    const double v = degrees_of(main[k].text);
    EXPECT_NEAR(std::fmod(std::fabs(v), step), 0.0, 1e-9) << "a label between the lines' whole degrees";
    // Where the path reaches v (the coordinate runs one way along it).
    double lo = 0, hi = 1;
    const bool rising = coordinate(1) > coordinate(0);
    for (int i = 0; i < 60; ++i) {
      const double mid = 0.5 * (lo + hi);
      ((coordinate(mid) < v) == rising ? lo : hi) = mid;
    }
    const double want = xa + lo * (xb - xa);
    EXPECT_NEAR(main[k].centre(), want, 3.0) << "label away from its position along the path";
    bool on_line = false;
    for (double x : lines) on_line = on_line || std::fabs(x - main[k].centre()) <= 1.5;
    EXPECT_TRUE(on_line) << "label at " << main[k].centre() << " on no line";
  }
  // The lines between the ends: each one labelled, unless a label at an end
  // leaves it no room.
  for (double x : lines) {
    if (x < xa + 20 || x > xb - 20) continue;
    bool labelled = false;
    for (const AxisLabel& l : main) labelled = labelled || std::fabs(l.centre() - x) <= 1.5;
    bool near_end = std::fabs(x - xa) < 60 || std::fabs(x - xb) < 60;
    EXPECT_TRUE(labelled || near_end) << "line at " << x << " without a label";
  }
  // The other row labels the same places.
  const std::vector<AxisLabel>& other = north_south ? lon_row : lat_row;
  for (const AxisLabel& l : other) {
    bool placed = std::fabs(l.centre() - xa) <= 6 || std::fabs(l.centre() - xb) <= 6;
    for (const AxisLabel& m : main) placed = placed || std::fabs(l.centre() - m.centre()) <= 6;
    EXPECT_TRUE(placed) << l.text << " at " << l.centre() << " where the main row has no label";
  }
}

INSTANTIATE_TEST_SUITE_P(SampleRun, SectionAxisPlaces,
                         ::testing::Values(CrossCase{"SouthToNorth", 30, 100, 50, 100},
                                           CrossCase{"WestToEast", 40, 110, 40, 85},
                                           CrossCase{"Diagonal", 35, 110, 45, 85},
                                           CrossCase{"ReversedDiagonal", 50, 80, 30, 120}),
                         [](const auto& info) { return std::string(info.param.name); });

// A time section of the hours 0 to 24 every 6: a line on every hour between
// the ends, each under its label, the labels evenly spaced as the columns
// are.
TEST(SectionAxisPlacesTime, HourLinesStandOnTheHoursLabelled) {
  zvtest::ProgDir pd;
  const std::string log = run_job(pd, "TSCT 40 100\nTEMP\nSAVS PLACES\n");
  const auto rows = zvtest::section_axis_label_rows(log);
  ASSERT_GE(rows.size(), 1u);
  const std::vector<AxisLabel>& hours = rows.back();
  ASSERT_EQ(hours.size(), 5u);
  const char* want[] = {"0", "6", "12", "18", "24"};
  const double x0 = hours.front().centre(), x4 = hours.back().centre();
  for (std::size_t k = 0; k < 5; ++k) {
    EXPECT_EQ(hours[k].text, want[k]);
    EXPECT_NEAR(hours[k].centre(), x0 + static_cast<double>(k) * (x4 - x0) / 4, 1.5);
  }
  double step = 0;
  const std::vector<double> lines = line_places(log, step);
  EXPECT_EQ(step, 6);
  ASSERT_EQ(lines.size(), 3u);
  for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(lines[k], hours[k + 1].centre(), 1.5) << want[k + 1];
}

struct LabelCase {
  const char* name;
  const char* macro;
};

class SectionContourLabels : public ::testing::TestWithParam<LabelCase> {};

// Each contour label of a section says the value of the field where it
// stands (the field's DUMP, between its grid points as the contours are
// drawn, within half the interval of 5 degrees), and no position or hour
// line runs through it.
TEST_P(SectionContourLabels, SayTheFieldWhereTheyStandClearOfTheLines) {
  zvtest::ProgDir pd;
  const std::string log = run_job(pd, GetParam().macro);
  // The field's values as DUMP wrote them: a heading of three lines, then
  // the values row by row from the bottom.
  std::istringstream dump(pd.read_text("GRIDS.OUT"));
  std::string head;
  int nx = 0, ny = 0;
  for (int k = 0; k < 3 && std::getline(dump, head); ++k)
    if (const std::size_t e = head.find("HR2="); e != std::string::npos) {
      std::istringstream h(head.substr(e + 4));
      h >> nx >> ny;
    }
  ASSERT_GT(nx, 1);
  ASSERT_GT(ny, 1);
  std::vector<double> v;
  double z = 0;
  while (dump >> z) v.push_back(z);
  ASSERT_EQ(v.size(), static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny));
  auto at = [&](int i, int j) { return v[static_cast<std::size_t>(j) * nx + i]; };
  double step = 0;
  const std::vector<double> lines = line_places(log, step);
  ASSERT_FALSE(lines.empty());

  std::istringstream in(log);
  std::string line;
  int labels = 0;
  const std::string key = "CTOUR: LABEL";
  while (std::getline(in, line)) {
    const std::size_t k = line.find(key);
    if (k == std::string::npos) continue;
    double value = 0, left = 0, right = 0, col = 0, row = 0;
    char from[8], to[8], atw[8], cw[8], rw[8];
    ASSERT_EQ(std::sscanf(line.c_str() + k + key.size(), "%lf %7s %lf %7s %lf %7s %7s %lf %7s %lf", &value, from,
                          &left, to, &right, atw, cw, &col, rw, &row),
              10)
        << line;
    ++labels;
    SCOPED_TRACE(line);
    const int i = std::clamp(static_cast<int>(col), 0, nx - 2), j = std::clamp(static_cast<int>(row), 0, ny - 2);
    const double fx = col - i, fy = row - j;
    const double corners[4] = {at(i, j), at(i + 1, j), at(i, j + 1), at(i + 1, j + 1)};
    bool missing = false;
    for (double q : corners) missing = missing || std::fabs(q) > 1e25;
    if (!missing) {
      const double here = (1 - fx) * (1 - fy) * corners[0] + fx * (1 - fy) * corners[1] + (1 - fx) * fy * corners[2] +
                          fx * fy * corners[3];
      EXPECT_NEAR(here, value, 2.5) << "the label says another value than the field's there";
    }
    for (double x : lines) EXPECT_FALSE(x > left - 1 && x < right + 1) << "a line at " << x << " runs through it";
  }
  EXPECT_GE(labels, 5);
}

INSTANTIATE_TEST_SUITE_P(
    SampleRun, SectionContourLabels,
    ::testing::Values(LabelCase{"TimeSection", "TSCT 40 100\nTEMP DUMP\nSAVS PLACES\n"},
                      LabelCase{"TimeSectionWithBarbs", "TSCT 40 100\nTEMP DUMP&WIND BARB\nSAVS PLACES\n"},
                      LabelCase{"CrossSectionOneLine", "HGHT 500\nTEMP DUMP/XSCT 30 100 50 100\nSAVS PLACES\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
