// The line of the cross section and the cross at the point of the time
// section stand on every map drawn after they were set up, in the
// section-mark colour of the settings: a map of a new area after a section
// differs from the same map before it by those pixels alone, and they lie
// where the section lies.  The places are checked against the map's own
// graticule (dots at every whole degree along the meridians that are
// multiples of 5 degrees), not against the program's projection: a section
// along the 100W meridian from 32N to 48N covers the dots of that meridian
// from 32N to 48N, 17 of them, and the time section's point at 40N 90W,
// the mirror of 40N 100W about the map's central meridian 95W, lies on the
// 90W meridian at the height of the line's middle.  A later run that sets
// up no section draws its maps without marks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "support/batch_folder.h"

namespace section_marks_test {

constexpr int kMark = kit::rgb(13, 177, 91);      // the section marks, set below
constexpr int kGraticule = kit::rgb(96, 96, 96);     // the shipped graticule colour
constexpr int kLabelRows = 70;                       // the label lines at the top
constexpr int kStripRows = 8;                        // the colour strip at the foot

struct Pixels {
  std::vector<int> x, y;
  int xmin() const { return *std::min_element(x.begin(), x.end()); }
  int xmax() const { return *std::max_element(x.begin(), x.end()); }
  int ymin() const { return *std::min_element(y.begin(), y.end()); }
  int ymax() const { return *std::max_element(y.begin(), y.end()); }
};

// The pixels of colour c below the label lines; with `unless`, only where
// that picture has another colour.
Pixels of_colour(const kit::Image& a, int c, const kit::Image* unless = nullptr) {
  Pixels p;
  for (int y = kLabelRows; y < a.height - kStripRows; ++y)
    for (int x = 0; x < a.width; ++x)
      if (a.at(x, y) == c && (unless == nullptr || unless->at(x, y) != c)) {
        p.x.push_back(x);
        p.y.push_back(y);
      }
  return p;
}

// The graticule dots of the picture in the columns x0..x1 and the rows
// y0..y1: runs of rows holding the graticule's grey, at most three rows
// long.
int dot_rows(const kit::Image& a, int x0, int x1, int y0, int y1) {
  int n = 0, run = 0;
  for (int y = std::max(y0, kLabelRows); y <= std::min(y1, a.height - 1 - kStripRows) + 1; ++y) {
    bool dot = false;
    if (y <= std::min(y1, a.height - 1 - kStripRows))
      for (int x = std::max(x0, 0); x <= std::min(x1, a.width - 1); ++x) dot = dot || a.at(x, y) == kGraticule;
    if (dot) {
      ++run;
    } else {
      n += run > 0 && run <= 3;
      run = 0;
    }
  }
  return n;
}

// The settings with the section-mark colour (fourth map colour) one no
// other part of the picture takes.
std::string with_mark_colour(const std::string& cfg) {
  std::istringstream in(cfg);
  std::ostringstream out;
  int n = 0;
  for (std::string line; std::getline(in, line);) {
    ++n;
    out << (n == 42 ? std::string("  13 177  91") : line) << "\n";
  }
  return out.str();
}

TEST(SectionMarks, CrossSectionLineAndTimeSectionPointOnTheMapsAfterThem) {
  zvtest::BatchFolder f(true, "26121200.CNV");
  const std::string cfg = f.pd.read_text("USER/ZORVCFG.DAT");
  ASSERT_NE(cfg.find("255   0   0"), std::string::npos);
  f.pd.write_text("USER/ZORVCFG.DAT", with_mark_colour(cfg));
  const std::string map = "AREA 40 95 24\nHGHT 500\n";
  ASSERT_EQ(f.run("SECTMARK", map + "SAVS PLAIN\n"
                                    "XSCT 32 100 48 100\nTEMP\n" +
                                    map + "SAVS AFTERX\n"
                                          "TSCT 40 90\nRELH\n" +
                                    map + "SAVS AFTERT\n"),
            0)
      << f.err;
  const kit::Image plain = f.picture("PLAIN"), afterx = f.picture("AFTERX"), aftert = f.picture("AFTERT");
  ASSERT_EQ(plain.width, afterx.width);
  ASSERT_EQ(plain.height, aftert.height);
  EXPECT_TRUE(of_colour(plain, kMark).x.empty()) << "no section yet: no mark";

  // After the cross section: a vertical line of the mark colour.
  const Pixels line = of_colour(afterx, kMark);
  ASSERT_GT(line.x.size(), 60u);
  EXPECT_LE(line.xmax() - line.xmin(), 3) << "the line runs along a meridian";
  const int lx = (line.xmin() + line.xmax()) / 2;
  EXPECT_LT(lx, plain.width / 2) << "100W lies west of the map's centre at 95W";
  // it covers the 100W meridian's dots from 32N to 48N and no more
  EXPECT_GE(dot_rows(plain, lx - 2, lx + 2, 0, plain.height), 12) << "the line lies on a meridian of the graticule";
  // the 17 dots from 32N to 48N
  const int covered = dot_rows(plain, lx - 2, lx + 2, line.ymin() - 1, line.ymax() + 1);
  EXPECT_GE(covered, 16);
  EXPECT_LE(covered, 17);
  // and none of the dots beyond its ends (31N and 49N) by more than a pixel
  // or two
  const int margin = (line.ymax() - line.ymin()) / 24;
  const int beyond = dot_rows(plain, lx - 2, lx + 2, line.ymax() + 3, line.ymax() + 3 + margin) +
                     dot_rows(plain, lx - 2, lx + 2, line.ymin() - 3 - margin, line.ymin() - 3);
  EXPECT_EQ(beyond, 0) << "the dots of 31N and 49N lie 1/16 of the line's length beyond its ends";
  // nothing else changed below the label lines but where the line is drawn
  long other = 0;
  for (int y = kLabelRows; y < plain.height - kStripRows; ++y)
    for (int x = 0; x < plain.width; ++x)
      other += afterx.at(x, y) != plain.at(x, y) && afterx.at(x, y) != kMark;
  EXPECT_EQ(other, 0);

  // After the time section as well: the line again, and a cross.
  const Pixels both = of_colour(aftert, kMark);
  const Pixels cross = of_colour(aftert, kMark, &afterx);
  ASSERT_GT(cross.x.size(), 10u);
  EXPECT_GE(both.x.size(), line.x.size() + cross.x.size());
  const int cx = (cross.xmin() + cross.xmax()) / 2, cy = (cross.ymin() + cross.ymax()) / 2;
  EXPECT_GT(cx, plain.width / 2) << "90W lies east of the centre";
  // two arms crossing at the centre: the centre's column and row hold the mark
  int in_column = 0, in_row = 0;
  for (std::size_t i = 0; i < cross.x.size(); ++i) {
    in_column += std::abs(cross.x[i] - cx) <= 1;
    in_row += std::abs(cross.y[i] - cy) <= 1;
  }
  EXPECT_GE(in_column, cross.ymax() - cross.ymin());
  EXPECT_GE(in_row, cross.xmax() - cross.xmin());
  EXPECT_GT(cross.ymax() - cross.ymin(), 8);
  EXPECT_GT(cross.xmax() - cross.xmin(), 8);
  // the centre on the 90W meridian, at 40N: the height of the line's middle
  EXPECT_GE(dot_rows(plain, cx - 2, cx + 2, 0, plain.height), 12) << "the point lies on a meridian of the graticule";
  bool on_dot = false;
  for (int y = cy - 2; y <= cy + 2; ++y)
    for (int x = cx - 2; x <= cx + 2; ++x) on_dot = on_dot || plain.at(x, y) == kGraticule;
  EXPECT_TRUE(on_dot) << "the point lies on the graticule's dot of a whole degree";
  EXPECT_NEAR(cy, 0.5 * (line.ymin() + line.ymax()), 3.0);
  // 90W and 100W mirror each other about the centre
  EXPECT_NEAR(0.5 * (cx + lx), 0.5 * (plain.width - 1), 0.03 * plain.width);

  // The next run has set up no section: its maps, of another area or of
  // the same, bear no mark of the sections before.
  ASSERT_EQ(f.run("NOMARK", "AREA 40 96 24\nHGHT 500\nSAVS OTHER\n" + map + "SAVS SAME\n"), 0) << f.err;
  EXPECT_TRUE(of_colour(f.picture("OTHER"), kMark).x.empty());
  EXPECT_TRUE(of_colour(f.picture("SAME"), kMark).x.empty());
}

}  // namespace section_marks_test
