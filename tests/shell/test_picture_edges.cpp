// What a picture draws at the edges of its data, read back from the saved
// pictures and values of the built program in automatic mode:
//  - wind barbs of a section stay inside the section's frame (none over the
//    level labels at the left or the position labels under it), in cross
//    sections of every direction and in time sections;
//  - streamlines and their heads stay on the data area of a plan view, and
//    the colour key of the fill under them hides none of the fill;
//  - longitudes along a section across the date line run on without a jump
//    (DUMP) and are labelled as the map labels them;
//  - the points of a field left out by a bit map are neither contoured nor
//    filled.
// Each picture is compared with a second picture of the same macro that
// differs only in what is tested (the frame alone, the fill without its key,
// the field without its hole), so the test reads only what the display under
// test drew.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "shell/section_grids.h"
#include "support/child.h"
#include "support/progdir.h"
#include "support/sample.h"

namespace fs = std::filesystem;

namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Runs MACROS/<name>.CMD (written from text) on the data file; the status.
int run_macro(const zvtest::ProgDir& pd, const std::string& file, const std::string& name, const std::string& text) {
  pd.write_text("MACROS/" + name + ".CMD", text);
  std::string why;
  const int rc = zvtest::run_program_headless(pd.path(), {file, name + "."}, 180, why);
  EXPECT_EQ(rc, 0) << why;
  return rc;
}

kit::Image picture(const zvtest::ProgDir& pd, const std::string& name) {
  kit::Image im;
  EXPECT_EQ(kit::read_image(pd.at("PRTFIL/" + name + ".PNG"), im), 0) << name;
  return im;
}

int background_of(const kit::Image& im) {
  std::map<int, long> n;
  for (int p : im.px) ++n[p];
  return std::max_element(n.begin(), n.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
}

// The paper's colour: the commonest one at the top of the picture's left
// half, where the title lines stand on the paper (a map of a global grid
// fills the rest of the picture with its field).
int paper_of(const kit::Image& im) {
  std::map<int, long> n;
  for (int y = 0; y < std::min(im.height, 8); ++y)
    for (int x = 0; x < im.width / 2; ++x) ++n[im.at(x, y)];
  return std::max_element(n.begin(), n.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
}

struct Box {
  int left = 0, right = -1, top = 0, bottom = -1;
  bool inside(int x, int y, int margin = 0) const {
    return x >= left - margin && x <= right + margin && y >= top - margin && y <= bottom + margin;
  }
};

// The frame of a section picture: its level lines are the longest lines of
// one colour across the picture; the top and bottom ones bound it, the ends
// of the bottom one give its sides.
Box frame_of(const kit::Image& im, int bg) {
  std::map<int, std::vector<int>> per_row;
  for (int y = 0; y < im.height; ++y)
    for (int x = 0; x < im.width; ++x) {
      const int c = im.at(x, y);
      if (c == bg) continue;
      auto& v = per_row[c];
      if (v.empty()) v.assign(static_cast<std::size_t>(im.height), 0);
      ++v[static_cast<std::size_t>(y)];
    }
  int colour = bg, best = 0;
  for (auto& [c, v] : per_row) {
    const int m = *std::max_element(v.begin(), v.end());
    if (m > best) best = m, colour = c;
  }
  Box f;
  f.top = im.height;
  const auto& v = per_row[colour];
  for (int y = 0; y < im.height; ++y)
    if (v[static_cast<std::size_t>(y)] >= best * 9 / 10) f.top = std::min(f.top, y), f.bottom = std::max(f.bottom, y);
  f.left = im.width;
  for (int x = 0; x < im.width; ++x)
    if (im.at(x, f.bottom) == colour) f.left = std::min(f.left, x), f.right = std::max(f.right, x);
  return f;
}

// The rows of a picture above the colour strip along its bottom edge (at
// most six rows, redrawn by every display).
int above_strip(const kit::Image& im) { return im.height - 8; }

// Pixels that differ between two pictures of one size, from row y0 down to
// the colour strip, counted inside and outside the box (widened by margin).
struct Diff {
  long inside = 0, outside = 0;
};
// With ink_of_b, only pixels where b draws something (not the background
// colour bg) count.
Diff differ(const kit::Image& a, const kit::Image& b, const Box& box, int margin, int y0, int ink_of_b = -1) {
  Diff d;
  if (a.width != b.width || a.height != b.height) {
    ADD_FAILURE() << "pictures of different sizes";
    return d;
  }
  for (int y = std::max(y0, 0); y < above_strip(a); ++y)
    for (int x = 0; x < a.width; ++x)
      if (a.at(x, y) != b.at(x, y) && (ink_of_b < 0 || b.at(x, y) != ink_of_b))
        ++(box.inside(x, y, margin) ? d.inside : d.outside);
  return d;
}

// ---- barbs inside the section frame ----

struct BarbCase {
  const char* name;
  const char* setup;
};

class SectionBarbs : public ::testing::TestWithParam<BarbCase> {};

TEST_P(SectionBarbs, StayInsideTheFrame) {
  ASSERT_FALSE(zvtest::built_program().empty());
  const BarbCase& c = GetParam();
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  ASSERT_EQ(zvtest::write_sample_run(pd), "");
  // The sample run's hours as the preset hours of the time section.
  pd.write_text("USER/INITGRID.SPC",
                " 500 850 500   0   0  12   0   0\n"
                "111000 925 850 700 500 400 300 250 200 150 100\n"
                " 5   0   6  12  18  24   0   0   0   0   0   0   0   0   0   0   0   0   0   0 1\n");
  ASSERT_EQ(run_macro(pd, "26121200.SYN", "BARBS",
                      std::string("EMAC\n") + c.setup + "\nSAVS FRAME\nWIND BARB/THTA\nSAVS BARB\n"),
            0);
  const kit::Image frame = picture(pd, "FRAME"), barb = picture(pd, "BARB");
  const int bg = background_of(frame);
  const Box f = frame_of(frame, bg);
  ASSERT_LT(f.top + 100, f.bottom);
  ASSERT_LT(f.left + 100, f.right);
  // Below the title lines (which name the display) only the frame's inside
  // may change: the barbs and the contours of the line.
  const Diff d = differ(frame, barb, f, 1, f.top - 12);
  EXPECT_GT(d.inside, 500) << "no barbs drawn";
  EXPECT_EQ(d.outside, 0) << "barb pixels outside the frame (left " << f.left << ", right " << f.right << ", top "
                          << f.top << ", bottom " << f.bottom << ")";
}

INSTANTIATE_TEST_SUITE_P(SampleRun, SectionBarbs,
                         ::testing::Values(BarbCase{"SouthNorth", "XSCT 30 105 50 105"},
                                           BarbCase{"NorthSouth", "XSCT 50 105 30 105"},
                                           BarbCase{"WestEast", "XSCT 40 120 40 80"},
                                           BarbCase{"Diagonal", "XSCT 50 120 30 80"},
                                           BarbCase{"TimeSection", "TSCT 40 100"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- streamlines on the data, the key beside it ----

// The data area of a plan-view fill: the run of non-background pixels through
// the middle of the picture, across and up and down.
Box data_area(const kit::Image& im, int bg) {
  Box b;
  const int ym = im.height / 2, xm = im.width / 2;
  b.left = b.right = xm;
  while (b.left > 0 && im.at(b.left - 1, ym) != bg) --b.left;
  while (b.right < im.width - 1 && im.at(b.right + 1, ym) != bg) ++b.right;
  b.top = b.bottom = ym;
  while (b.top > 0 && im.at(xm, b.top - 1) != bg) --b.top;
  while (b.bottom < above_strip(im) - 1 && im.at(xm, b.bottom + 1) != bg) ++b.bottom;
  return b;
}

TEST(PlanViewEdges, StreamlinesStayOnTheDataAndTheKeyHidesNone) {
  ASSERT_FALSE(zvtest::built_program().empty());
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  ASSERT_EQ(zvtest::write_sample_run(pd), "");
  ASSERT_EQ(run_macro(pd, "26121200.SYN", "STREAM",
                      "EMAC\n"
                      "MAGN WIND 300 CTFC CFCWSPD NOSCALE\nSAVS NOKEY\n"
                      "MAGN WIND 300 CTFC CFCWSPD\nSAVS FILL\n"
                      "WIND 300 STRM&MAGN WIND 300 CTFC CFCWSPD\nSAVS BOTH\n"),
            0);
  const kit::Image nokey = picture(pd, "NOKEY"), fill = picture(pd, "FILL"), both = picture(pd, "BOTH");
  const int bg = background_of(nokey);
  const Box area = data_area(nokey, bg);
  ASSERT_GT(area.right - area.left, nokey.width / 2);
  ASSERT_GT(area.bottom - area.top, nokey.height / 3);
  // The key: drawn right of the data, over none of it.
  const Diff key = differ(nokey, fill, area, 0, area.top - 30);
  EXPECT_GT(key.outside, 200) << "no key drawn";
  EXPECT_EQ(key.inside, 0) << "the key covers the fill's east edge (data right edge " << area.right << ")";
  // The streamlines and their heads: on the data area only, so never over
  // the key either.
  // (The map's redrawing around the second display clears the fill's
  // rim a pixel or two beyond the area; only what it draws counts.)
  const Diff lines = differ(fill, both, area, 1, area.top - 30, bg);
  EXPECT_GT(lines.inside, 1000) << "no streamlines drawn";
  EXPECT_EQ(lines.outside, 0) << "streamline pixels beyond the data area";
}

// ---- longitudes across the date line ----

// The values of the first DUMP block of GRIDS.OUT, with its column count.
std::vector<float> dumped(const std::string& text, int& nx, int& ny) {
  std::istringstream in(text);
  std::string line;
  std::vector<float> v;
  nx = ny = 0;
  while (std::getline(in, line)) {
    if (line.find("NX,NY") != std::string::npos) {
      std::istringstream h(line.substr(line.find('=') + 1));
      h >> nx >> ny;
      continue;
    }
    if (nx == 0) continue;
    if (line.find("END GRID") != std::string::npos) break;
    std::istringstream r(line);
    float x;
    while (r >> x) v.push_back(x);
  }
  return v;
}

// The labels of the last longitude row the run log lists ("SECTION AXIS
// LABELS: 150E@155+50 ..."), without their places.
std::vector<std::string> longitude_labels(const std::string& log) {
  std::vector<std::string> out;
  std::istringstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    const auto p = line.find("SECTION AXIS LABELS:");
    if (p == std::string::npos) continue;
    std::istringstream r(line.substr(p + 20));
    std::vector<std::string> row;
    std::string t;
    while (r >> t) row.push_back(t.substr(0, t.find('@')));
    bool lon = false;
    for (const std::string& s : row) lon = lon || s.back() == 'E' || s.back() == 'W' || s == "180";
    if (lon) out = row;
  }
  return out;
}

struct DateLineCase {
  const char* name;
  const char* setup;
  float west_lon1, west_lon2;  // the ends' longitudes, west positive, continuous
  const char *first, *last;    // the first and last labels
};

class DateLine : public ::testing::TestWithParam<DateLineCase> {};

TEST_P(DateLine, LongitudesRunOnAndReadAsOnTheMap) {
  ASSERT_FALSE(zvtest::built_program().empty());
  const DateLineCase& c = GetParam();
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  fs::create_directories(pd.at("MODEL"));
  ASSERT_EQ(zvtest::sections::write_run(pd, zvtest::sections::Grid{}), "");
  zvtest::sections::write_levels(pd);
  ASSERT_EQ(run_macro(pd, "26121200.GLB", "DATELINE", std::string("EMAC\n") + c.setup + "\nDUMP ALON\nSAVS AXIS\n"),
            0);
  int nx = 0, ny = 0;
  const std::vector<float> v = dumped(pd.read_text("GRIDS.OUT"), nx, ny);
  ASSERT_GT(nx, 3);
  ASSERT_GE(v.size(), static_cast<std::size_t>(2 * nx));
  // Row 2 (the lowest level): the points, missing columns at the margins.
  std::vector<float> row;
  for (int i = 0; i < nx; ++i)
    if (v[static_cast<std::size_t>(nx + i)] < 1.0E25f) row.push_back(v[static_cast<std::size_t>(nx + i)]);
  ASSERT_GE(row.size(), 3u);
  // The ends as set up (0.01 degree apart from the given ends), and evenly
  // spaced in between: no jump at 180.
  EXPECT_NEAR(row.front(), c.west_lon1, 0.05);
  EXPECT_NEAR(row.back(), c.west_lon2, 0.05);
  const float step = (row.back() - row.front()) / static_cast<float>(row.size() - 1);
  for (std::size_t k = 1; k < row.size(); ++k)
    EXPECT_NEAR(row[k] - row[k - 1], step, 0.05) << "between points " << k - 1 << " and " << k;
  // The labels under the axis: as the map writes longitudes.
  const std::vector<std::string> labels = longitude_labels(read_file(pd.at("ZORVANTIX.LOG")));
  ASSERT_GE(labels.size(), 3u);
  EXPECT_EQ(labels.front(), c.first);
  EXPECT_EQ(labels.back(), c.last);
  for (const std::string& s : labels) {
    SCOPED_TRACE(s);
    ASSERT_FALSE(s.empty());
    EXPECT_NE(s.front(), '-');
    const long n = std::stol(s);
    EXPECT_LE(n, 180);
    if (n != 0 && n != 180) {
      EXPECT_TRUE(s.back() == 'E' || s.back() == 'W');
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    GlobalGrid, DateLine,
    ::testing::Values(
        // 150E to 150W (west positive: -150 to 150), eastwards across 180.
        DateLineCase{"EastwardsAcross180", "XSCT 40 -150 40 150", -150.01f, -209.99f, "150E", "150W"},
        // 150W to 150E, westwards.
        DateLineCase{"WestwardsAcross180", "XSCT 40 150 40 -150", 150.01f, 209.99f, "150W", "150E"},
        // A diagonal across 180.
        DateLineCase{"DiagonalAcross180", "XSCT 30 -160 50 170", -160.01f, -189.99f, "160E", "170W"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- points left out by a bit map ----

struct HoleCase {
  const char* name;
  const char* line;
  int inset;  // pixels of the hole's edge left out: lines and values of the points around it reach in
};

class BitMappedHole : public ::testing::TestWithParam<HoleCase> {};

TEST_P(BitMappedHole, IsNeitherContouredNorFilled) {
  ASSERT_FALSE(zvtest::built_program().empty());
  const HoleCase& c = GetParam();
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  fs::create_directories(pd.at("MODEL"));
  zvtest::sections::Grid whole;
  ASSERT_EQ(zvtest::sections::write_run(pd, whole), "");
  // The same fields with 110W-90W, 30N-45N left out.
  zvtest::sections::Grid holed;
  holed.ext = "HOL";
  holed.hole = [](int i, int j) { return i >= 250 && i <= 270 && j >= 90 && j <= 105; };
  ASSERT_EQ(zvtest::sections::write_run(pd, holed), "");
  const std::string fill = "EMAC\nTEMP 500 CTFC\nSAVS FILL\n";
  const std::string mine = std::string("EMAC\n") + c.line + "\nSAVS MINE\n";
  ASSERT_EQ(run_macro(pd, "26121200.GLB", "WHOLE", fill + "EMAC\n" + c.line + "\nSAVS MINEW\n"), 0);
  fs::rename(pd.at("PRTFIL/FILL.PNG"), pd.at("PRTFIL/FILLW.PNG"));
  ASSERT_EQ(run_macro(pd, "26121200.HOL", "HOLED", fill + mine), 0);
  const kit::Image fw = picture(pd, "FILLW"), fh = picture(pd, "FILL");
  const int bg = paper_of(fh);
  // The hole: the rows and columns in which the fill of the whole field
  // differs from the holed one at ten pixels or more (below the title lines,
  // which name the files; a band's edge may shift by a pixel elsewhere).
  std::vector<int> rows(static_cast<std::size_t>(fh.height), 0), cols(static_cast<std::size_t>(fh.width), 0);
  for (int y = 80; y < above_strip(fh); ++y)
    for (int x = 0; x < fh.width; ++x)
      if (fw.at(x, y) != fh.at(x, y)) ++rows[static_cast<std::size_t>(y)], ++cols[static_cast<std::size_t>(x)];
  Box hole{fh.width, -1, fh.height, -1};
  for (int y = 0; y < fh.height; ++y)
    if (rows[static_cast<std::size_t>(y)] >= 10) hole.top = std::min(hole.top, y), hole.bottom = std::max(hole.bottom, y);
  for (int x = 0; x < fh.width; ++x)
    if (cols[static_cast<std::size_t>(x)] >= 10) hole.left = std::min(hole.left, x), hole.right = std::max(hole.right, x);
  ASSERT_GT(hole.right - hole.left, 20);
  ASSERT_GT(hole.bottom - hole.top, 20);
  long empty = 0, all = 0;
  for (int y = hole.top; y <= hole.bottom; ++y)
    for (int x = hole.left; x <= hole.right; ++x, ++all) empty += fh.at(x, y) == bg;
  // Only the map's lines cross the unfilled hole.
  EXPECT_GT(empty * 10, all * 8) << "the hole is filled";
  // The display under test draws nothing inside the hole: none of the
  // colour the whole field's picture draws there most (its contours or
  // values).
  const kit::Image mw = picture(pd, "MINEW"), mh = picture(pd, "MINE");
  long ink_whole = 0, ink_holed = 0;
  std::map<int, long> in_hole;
  for (int y = hole.top; y <= hole.bottom; ++y)
    for (int x = hole.left; x <= hole.right; ++x)
      if (mw.at(x, y) != bg && mw.at(x, y) != mh.at(x, y)) ++in_hole[mw.at(x, y)];
  ASSERT_FALSE(in_hole.empty()) << "the whole field draws nothing there";
  const int colour =
      std::max_element(in_hole.begin(), in_hole.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
  for (int y = hole.top + c.inset; y <= hole.bottom - c.inset; ++y)
    for (int x = hole.left + c.inset; x <= hole.right - c.inset; ++x) {
      ink_whole += mw.at(x, y) == colour;
      ink_holed += mh.at(x, y) == colour;
    }
  EXPECT_GT(ink_whole, 20);
  EXPECT_EQ(ink_holed, 0) << "drawn through or along the missing points";
}

INSTANTIATE_TEST_SUITE_P(GlobalGrid, BitMappedHole,
                         ::testing::Values(HoleCase{"Contours", "TEMP 500", 3},
                                           HoleCase{"Values", "TEMP 500 DATA", 14}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
