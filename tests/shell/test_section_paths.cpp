// Cross sections of every direction as a batch job draws them on the two
// sample runs, with the position labels along the bottom read back from the
// run log ("SECTION AXIS LABELS:" value@left+width, the latitude row then
// the longitude row): east-west paths short and long in both directions
// (their working window once folded onto one grid row, and the longitude
// grid was then read into the section's plane past its end), and the
// thinning of the labels: both ends always labelled, and every position
// line that lies at least a degree from the last labelled one in either
// coordinate.  The program is the built one, run as a user runs it (the
// sanitizer build stops it at the first bad write).  Expected positions come
// from the sample grids' own definitions: grid 211 (Lambert conformal,
// 81.2705 km, 25N tangent, 95W orientation, first point 12.19N 133.459W) for
// 26121200.SYN and the 0.5-degree latitude-longitude grid from 30N 105W for
// 26121200.CNV.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/child.h"
#include "support/griddump.h"
#include "support/lambert211.h"
#include "support/progdir.h"
#include "support/sample.h"

namespace {

using Lambert = zvtest::Lambert211;

struct Label {
  double value;  // the degrees written (to the tenth)
  int left, width;
  double centre() const { return left + width / 2.0; }
};

std::vector<Label> parse_labels(const std::string& line) {
  std::vector<Label> out;
  std::istringstream in(line.substr(line.find(':') + 1));
  std::string tok;
  while (in >> tok) {
    const auto at = tok.find('@'), plus = tok.find('+', at);
    if (at == std::string::npos || plus == std::string::npos) continue;
    out.push_back({std::atof(tok.substr(0, at).c_str()), std::atoi(tok.substr(at + 1, plus - at - 1).c_str()),
                   std::atoi(tok.substr(plus + 1).c_str())});
  }
  return out;
}

// The last two label rows of the run log (latitudes, longitudes) and the
// last section's point count.
bool last_rows(const std::string& log, std::vector<Label>& lat, std::vector<Label>& lon, int& npts) {
  std::vector<std::string> rows;
  npts = 0;
  std::istringstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    if (line.find("SECTION AXIS LABELS:") != std::string::npos) rows.push_back(line);
    const auto p = line.find("CSS: NPTS,N,NL =");
    if (p != std::string::npos) npts = std::atoi(line.substr(p + 16).c_str());
  }
  if (rows.size() < 2) return false;
  lat = parse_labels(rows[rows.size() - 2]);
  lon = parse_labels(rows[rows.size() - 1]);
  return true;
}

struct Case {
  const char* name;
  const char* file;  // "SYN" or "CNV"
  double lat1, lon1, lat2, lon2;  // the typed ends (longitudes west positive)
  int max_gap;  // the most degrees between neighbouring labels of the changing coordinate; 0: every line
};

// The section's position lines as the test's own projection places them:
// evenly spaced on the grid between the ends.
void positions(const Case& c, int npts, std::vector<double>& la, std::vector<double>& lo) {
  la.assign(static_cast<std::size_t>(npts), 0.0);
  lo.assign(static_cast<std::size_t>(npts), 0.0);
  const Lambert L;
  double x1 = -c.lon1, y1 = c.lat1, x2 = -c.lon2, y2 = c.lat2;
  const bool lambert = std::string(c.file) == "SYN";
  if (lambert) {
    L.to_plane(c.lat1, -c.lon1, x1, y1);
    L.to_plane(c.lat2, -c.lon2, x2, y2);
  }
  for (int k = 0; k < npts; ++k) {
    const double f = npts > 1 ? static_cast<double>(k) / (npts - 1) : 0.0;
    const double x = x1 + f * (x2 - x1), y = y1 + f * (y2 - y1);
    double a = y, b = x;
    if (lambert) L.to_earth(x, y, a, b);
    la[static_cast<std::size_t>(k)] = a;
    lo[static_cast<std::size_t>(k)] = -b;
  }
}

// The main coordinate of the path's points: latitudes, or the longitudes'
// magnitudes (the labels' values).
const std::vector<double>& north_side_coordinate(bool north_south, const std::vector<double>& la,
                                                 const std::vector<double>& lo) {
  static std::vector<double> mag;
  if (north_south) return la;
  mag.clear();
  for (double v : lo) mag.push_back(std::fabs(v));
  return mag;
}

class SectionPaths : public ::testing::TestWithParam<Case> {};

TEST_P(SectionPaths, DrawnWithBothEndsAndTheirLinesLabelled) {
  const Case& c = GetParam();
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  const bool cnv = std::string(c.file) == "CNV";
  ASSERT_EQ(cnv ? zvtest::write_convective_run(pd) : zvtest::write_sample_run(pd), "");
  char line[160];
  std::snprintf(line, sizeof line, "XSCT %g %g %g %g\nTEMP\nSAVS PATH\nDUMP TEMP\n", c.lat1, c.lon1, c.lat2, c.lon2);
  pd.write_text("MACROS/PATH.CMD", line);
  std::string why;
  const std::string err = pd.path() + ".err";
  const int st = zvtest::run_program_headless(pd.path(), {cnv ? "26121200.CNV" : "26121200.SYN", "PATH."}, 180,
                                              why, err);
  const std::string errtext = [&] {
    std::ifstream in(err);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }();
  std::remove(err.c_str());
  ASSERT_EQ(st, 0) << why << "\n" << errtext;
  EXPECT_TRUE(zvtest::program_lines(errtext).empty()) << errtext;
  const std::string log = pd.read_text("ZORVANTIX.LOG");
  EXPECT_EQ(log.find("SECTION ERROR"), std::string::npos) << "a default-set line failed";
  EXPECT_EQ(log.find("DOES NOT FIT THE BUFFER"), std::string::npos) << "a read refused for its size";
  // The temperature was drawn (a section of the field, not only the frame).
  EXPECT_NE(log.find("TEMP"), std::string::npos);

  std::vector<Label> lat, lon;
  int npts = 0;
  ASSERT_TRUE(last_rows(log, lat, lon, npts)) << "no position labels";
  ASSERT_GE(npts, 3);
  // Both ends lie on the grid: every point of the path has its value, the
  // end columns too, at every level (the dump's first row is the label row).
  {
    const std::vector<zvtest::DumpedGrid> d = zvtest::read_grid_dump(pd.read_text("GRIDS.OUT"));
    ASSERT_EQ(d.size(), 1u);
    ASSERT_GE(d[0].ny, 2);
    for (int r = 1; r < d[0].ny; ++r) {
      int valued = 0;
      for (int col = 0; col < d[0].nx; ++col)
        if (d[0].v[static_cast<std::size_t>(r) * static_cast<std::size_t>(d[0].nx) + static_cast<std::size_t>(col)] < 1e25)
          ++valued;
      EXPECT_EQ(valued, npts) << "row " << r;
    }
  }
  ASSERT_GE(lat.size(), 1u);
  ASSERT_GE(lon.size(), 1u);
  // Both ends, with the values of the typed ends to the tenth of a degree.
  EXPECT_NEAR(lat.front().value, c.lat1, 0.051);
  EXPECT_NEAR(std::fabs(lon.front().value), c.lon1, 0.051);
  EXPECT_NEAR(lat.back().value, c.lat2, 0.051);
  EXPECT_NEAR(std::fabs(lon.back().value), c.lon2, 0.051);
  // A row says each position once: neighbouring labels differ.
  for (const auto* row : {&lat, &lon})
    for (std::size_t k = 1; k < row->size(); ++k)
      EXPECT_NE((*row)[k].value, (*row)[k - 1].value) << "labels " << k - 1 << " and " << k << " repeat a position";

  if (c.max_gap > 0) {
    // Many degrees: the labels keep apart on the picture, at most max_gap
    // degrees between neighbours of the changing coordinate.
    const bool ew = std::fabs(c.lon2 - c.lon1) > std::fabs(c.lat2 - c.lat1);
    const auto& row = ew ? lon : lat;
    for (std::size_t k = 1; k < row.size(); ++k)
      EXPECT_LE(std::fabs(row[k].value - row[k - 1].value), c.max_gap) << "a gap after label " << k - 1;
    return;
  }
  // The labels between the ends stand where the path reaches their whole
  // degree of the main coordinate (the latitude on a section running more
  // north-south than east-west): found on the evenly spaced points of the
  // test's own projection, between the two points around it; the ends'
  // centres give the scale.  The other row stands at the same places.
  std::vector<double> pla, plo;
  positions(c, npts, pla, plo);
  const bool north_south = std::fabs(c.lat1 - c.lat2) >=
                           std::cos((c.lat1 + c.lat2) / 114.5916) * std::fabs(c.lon1 - c.lon2);
  const auto& main = north_south ? lat : lon;
  const auto& coord = north_side_coordinate(north_south, pla, plo);
  const double x0 = main.front().centre(), x1 = main.back().centre();
  ASSERT_GT(x1, x0);
  for (std::size_t k = 1; k + 1 < main.size(); ++k) {
    const double v = std::fabs(main[k].value);
    double at = -1;
    for (int i = 0; i + 1 < npts && at < 0; ++i) {
      const double p = coord[static_cast<std::size_t>(i)], q = coord[static_cast<std::size_t>(i + 1)];
      if (p != q && (p - v) * (q - v) <= 0) at = i + (v - p) / (q - p);
    }
    ASSERT_GE(at, 0) << "label " << main[k].value << " is no position of the path";
    EXPECT_NEAR(main[k].centre(), x0 + at / (npts - 1) * (x1 - x0), 3.0) << "label " << k << " off its position";
  }
  const auto& other = north_south ? lon : lat;
  for (const Label& l : other) {
    bool placed = false;
    for (const Label& m : main) placed = placed || std::fabs(l.centre() - m.centre()) <= 6;
    EXPECT_TRUE(placed) << "label " << l.value << " where the main row has none";
  }
}

INSTANTIATE_TEST_SUITE_P(
    SampleRuns, SectionPaths,
    ::testing::Values(
        // East-west along one latitude, short and long, both ways.
        Case{"Syn30nEastShort", "SYN", 30, 100, 30, 90, 0}, Case{"Syn30nWestShort", "SYN", 30, 90, 30, 100, 0},
        Case{"Syn40nEastShort", "SYN", 40, 110, 40, 100, 0},
        Case{"Syn41nEastLong", "SYN", 40.7, 110, 40.7, 81, 5}, Case{"Syn41nWestLong", "SYN", 40.7, 81, 40.7, 110, 5},
        Case{"Cnv40nEastShort", "CNV", 40, 100, 40, 90, 0}, Case{"Cnv40nWestShort", "CNV", 40, 90, 40, 100, 0},
        Case{"Cnv35nEastLong", "CNV", 35, 104, 35, 76, 5}, Case{"Cnv35nWestLong", "CNV", 35, 76, 35, 104, 5},
        // The label thinning: nearly east-west over 50 degrees, nearly
        // north-south both ways.
        Case{"Syn45nTo44nLong", "SYN", 45, 120, 44, 70, 5}, Case{"SynNorthward", "SYN", 30, 102, 50, 98, 0},
        Case{"SynSouthward", "SYN", 51.53, 100.93, 30.35, 99.04, 0}, Case{"SynDiagonal", "SYN", 30, 110, 50, 90, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
