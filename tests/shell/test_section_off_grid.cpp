// A cross section with one end off the grid, as a batch job draws it on the
// sample run: it is drawn as a section on the grid is (the frame, its lines
// and the position labels over the whole path, at the place and size of a
// section of as many points on the grid), with the data missing where the
// path is off the grid.  Which points are off the grid comes from the
// sample grid's own definition (grid 211: Lambert conformal, 81.2705 km,
// 25N tangent, 95W orientation, 93 x 65 points from 12.19N 133.459W): the
// points of a section are spaced evenly on the projection plane between its
// ends, each end moved 0.01 degree away from the other.  A time section at a
// point off the grid is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "support/batch_folder.h"
#include "support/griddump.h"

namespace section_off_grid_test {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRad = kPi / 180.0;
constexpr double kMesh = 81270.5;

// Grid 211: earth (lat, lon east positive) to grid units (1 at the first point).
void to_grid(double lat, double lon, double& i, double& j) {
  const double n = std::sin(25.0 * kRad);
  const double f = std::cos(25.0 * kRad) * std::pow(std::tan(kPi / 4 + 25.0 * kRad / 2), n) / n;
  const auto plane = [&](double la, double lo, double& x, double& y) {
    const double rho = 6371200.0 * f / std::pow(std::tan(kPi / 4 + la * kRad / 2), n);
    x = rho * std::sin(n * (lo + 95.0) * kRad);
    y = -rho * std::cos(n * (lo + 95.0) * kRad);
  };
  double x0, y0, x, y;
  plane(12.19, -133.459, x0, y0);
  plane(lat, lon, x, y);
  i = (x - x0) / kMesh + 1.0;
  j = (y - y0) / kMesh + 1.0;
}

// The bounding box of the frame: the rows of the level lines (drawn in the
// frame colour, each a row of at least 100 pixels of it; a colour swatch of
// the palette row is shorter), from the first pixel of one to the last.
struct Box {
  int x1 = -1, y1 = -1, x2 = -1, y2 = -1;
};
Box frame_box(const kit::Image& im) {
  const int orange = kit::rgb(255, 140, 0);
  Box b;
  for (int y = 0; y < im.height; ++y) {
    int n = 0, first = -1, last = -1;
    for (int x = 0; x < im.width; ++x)
      if (im.at(x, y) == orange) {
        ++n;
        if (first < 0) first = x;
        last = x;
      }
    if (n < 100) continue;
    if (b.y1 < 0) b.y1 = y;
    b.y2 = y;
    b.x1 = b.x1 < 0 ? first : std::min(b.x1, first);
    b.x2 = std::max(b.x2, last);
  }
  return b;
}

// The labels of the first "SECTION AXIS LABELS:" line of the log (the
// position row), without their places.
std::vector<std::string> position_labels(const std::string& log) {
  std::vector<std::string> out;
  const std::string key = "SECTION AXIS LABELS:";
  const std::size_t p = log.find(key);
  if (p == std::string::npos) return out;
  std::istringstream in(log.substr(p + key.size(), log.find('\n', p) - p - key.size()));
  std::string w;
  while (in >> w) out.push_back(w.substr(0, w.find('@')));
  return out;
}

bool missing(double v) { return !(std::fabs(v) < 1.0e20); }

struct OffGridCase {
  const char* off;  // the section with one end off the grid
  const char* on;   // the section on the grid sharing its other end
  double lat1, lon1, lat2, lon2;
  const char* first_label;
  const char* last_label;
};

class SectionOffGrid : public ::testing::TestWithParam<OffGridCase> {};

TEST_P(SectionOffGrid, FrameAndLabelsSpanThePathAndTheDataAreMissingOffTheGrid) {
  const OffGridCase& k = GetParam();
  zvtest::BatchFolder f(false);
  // Both after the same plan view, the section on the grid given as many
  // points as the long one has (the 50-point switch), so that both planes
  // have the same size.
  ASSERT_EQ(f.run("OFFPIC", std::string("HGHT 500 XWID\nXSCT ") + k.off + "\nTEMP\nSAVS OFFPIC"), 0) << f.err;
  const std::vector<std::string> labels = position_labels(f.log());
  ASSERT_EQ(f.run("ONPIC", std::string("HGHT 500 XWID\nXSCT ") + k.on + "\nTEMP\nSAVS ONPIC"), 0) << f.err;
  const Box off = frame_box(f.picture("OFFPIC")), on = frame_box(f.picture("ONPIC"));
  EXPECT_GE(off.x1, 0);
  // The frame spans the picture as the section on the grid does (before,
  // it stood over the part with data alone, in a corner).
  EXPECT_LT(off.x1, f.picture("OFFPIC").width / 10);
  EXPECT_NEAR(off.x1, on.x1, 1);
  EXPECT_NEAR(off.x2, on.x2, 1);
  EXPECT_NEAR(off.y1, on.y1, 1);
  EXPECT_NEAR(off.y2, on.y2, 1);
  // The position labels run from end to end of the path.
  ASSERT_GE(labels.size(), 2u);
  EXPECT_EQ(labels.front(), k.first_label);
  EXPECT_EQ(labels.back(), k.last_label);

  // The values: the points off the grid are missing at every level, the
  // others have values, and the shared end has the on-grid section's.
  f.dump_per_run = true;
  ASSERT_EQ(f.run("OFFDMP", std::string("HGHT 500 XWID\nXSCT ") + k.off + "\nTEMP DUMP"), 0) << f.err;
  const auto offd = zvtest::read_grid_dump(f.dump());
  ASSERT_EQ(f.run("ONDMP", std::string("HGHT 500 XWID\nXSCT ") + k.on + "\nTEMP DUMP"), 0) << f.err;
  const auto ond = zvtest::read_grid_dump(f.dump());
  ASSERT_EQ(offd.size(), 1u);
  ASSERT_EQ(ond.size(), 1u);
  const auto& a = offd[0];
  const auto& b = ond[0];
  ASSERT_EQ(a.nx, 51);
  ASSERT_EQ(b.nx, 51);
  ASSERT_EQ(a.ny, b.ny);
  ASSERT_EQ(a.v.size(), static_cast<std::size_t>(a.nx * a.ny));
  ASSERT_EQ(b.v.size(), a.v.size());
  // The stored ends, each 0.01 degree away from the other (longitudes
  // west positive, as typed).
  double la1 = k.lat1 + 0.01, la2 = k.lat2 - 0.01, lo1 = k.lon1 + 0.01, lo2 = k.lon2 - 0.01;
  if (la2 > la1) la1 -= 0.02, la2 += 0.02;
  if (lo2 > lo1) lo1 -= 0.02, lo2 += 0.02;
  double i1, j1, i2, j2;
  to_grid(la1, -lo1, i1, j1);
  to_grid(la2, -lo2, i2, j2);
  int off_points = 0;
  for (int p = 0; p < 50; ++p) {
    const double i = i1 + (i2 - i1) * p / 49.0, j = j1 + (j2 - j1) * p / 49.0;
    const double inside = std::min({i - 1.0, 93.0 - i, j - 1.0, 65.0 - j});
    if (std::fabs(inside) < 0.05) continue;  // on the edge itself
    int present = 0;
    for (int r = 1; r < a.ny; ++r) present += !missing(a.v[static_cast<std::size_t>(r * a.nx + p + 1)]);
    if (inside < 0) {
      ++off_points;
      EXPECT_EQ(present, 0) << "point " << p << " is off the grid";
    } else {
      EXPECT_GT(present, 0) << "point " << p << " is on the grid";
    }
  }
  EXPECT_GE(off_points, 20);
  const int shared = k.lat1 == 50.0 ? 1 : 50;  // the column of the common end
  int compared = 0;
  for (int r = 1; r < a.ny; ++r) {
    const double va = a.v[static_cast<std::size_t>(r * a.nx + shared)];
    const double vb = b.v[static_cast<std::size_t>(r * b.nx + shared)];
    ASSERT_EQ(missing(va), missing(vb)) << "row " << r;
    if (missing(va)) continue;
    // The long path's working grid is thinned to every second point, the
    // short one's is not: the two interpolations at the one point differ by
    // a few hundredths of a degree.
    EXPECT_NEAR(va, vb, 0.1) << "row " << r;
    ++compared;
  }
  EXPECT_GE(compared, 8);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, SectionOffGrid,
    ::testing::Values(OffGridCase{"-30 100 50 100", "30 100 50 100", -30, 100, 50, 100, "30S", "50N"},
                      OffGridCase{"50 100 -30 100", "50 100 30 100", 50, 100, -30, 100, "50N", "30S"}));

TEST(SectionOffGrid, TimeSectionAtAPointOffTheGridIsRefused) {
  zvtest::BatchFolder f(false);
  EXPECT_NE(f.run("TOFF", "TSCT -30 100\nTEMP"), 0);
  EXPECT_NE(f.err.find("TIME SECTION POINT IS OFF THE GRID"), std::string::npos) << f.err;
}

}  // namespace section_off_grid_test
