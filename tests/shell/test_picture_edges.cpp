// What a picture draws at the edges of its data, read back from the saved
// pictures and values of the built program in automatic mode:
//  - wind barbs and arrows of a section stand on every point with a wind,
//    the frame's edges too, and cover none of the level labels at the left
//    or the position labels under it, in cross sections of every direction
//    and in time sections;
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

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "kit/kit.h"
#include "shell/section_grids.h"
#include "support/child.h"
#include "support/progdir.h"
#include "support/griddump.h"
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

// ---- barbs of a section: every point drawn, no label covered ----

// The pixels of a symbol: the symbols' colour in the picture with them
// where the frame alone has another colour.
bool symbol_pixel(const kit::Image& frame, const kit::Image& barb, int x, int y, int ink) {
  return x >= 0 && y >= 0 && x < barb.width && y < barb.height && barb.at(x, y) == ink && frame.at(x, y) != ink;
}

// The largest extent (pixels, across or up) of the symbol whose pixels
// reach within 2 pixels of (x, y); 0 when none does.  The title rows (above
// y0, whose text names the display) count only right of their text (90
// character cells of 8 pixels).
int symbol_at(const kit::Image& frame, const kit::Image& barb, int x, int y, int ink, int y0) {
  auto usable = [&](int px, int py) { return (py >= y0 || px > 90 * 8 + 4) && symbol_pixel(frame, barb, px, py, ink); };
  std::vector<char> seen(barb.px.size(), 0);
  std::vector<std::pair<int, int>> stack;
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx)
      if (usable(x + dx, y + dy)) stack.emplace_back(x + dx, y + dy);
  int left = x, right = x, top = y, bottom = y;
  bool any = false;
  while (!stack.empty()) {
    const auto [px, py] = stack.back();
    stack.pop_back();
    char& s = seen[static_cast<std::size_t>(py) * static_cast<std::size_t>(barb.width) + static_cast<std::size_t>(px)];
    if (s) continue;
    s = 1;
    any = true;
    left = std::min(left, px), right = std::max(right, px), top = std::min(top, py), bottom = std::max(bottom, py);
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (usable(px + dx, py + dy)) stack.emplace_back(px + dx, py + dy);
  }
  return any ? std::max(right - left, bottom - top) + 1 : 0;
}

struct BarbCase {
  const char* name;
  const char* setup;
  const char* words;  // the vector display's words
  bool arrows = false;
};

class SectionBarbs : public ::testing::TestWithParam<BarbCase> {};

// The symbols of a section stand on every point with a wind, those on the
// frame's edges too (the top level, the first and the last position or
// hour, the top and the lowest level): a symbol rooted on the edge that
// points out of the frame is drawn out of it, but none covers a level or
// position label (a pixel the frame alone draws outside the frame).  The points come from the section's own wind
// (DUMP), their pixels from the frame found in the picture: the points
// evenly across it, the level rows evenly up it.
TEST_P(SectionBarbs, EveryEdgePointHasItsSymbolAndNoLabelIsCovered) {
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
  pd.write_text("GRIDS.OUT", "");
  ASSERT_EQ(run_macro(pd, "26121200.SYN", "BARBS",
                      std::string("EMAC\n") + c.setup + "\nSAVS FRAME\n" + c.words + "\nSAVS BARB\nDUMP WIND\n"),
            0);
  const kit::Image frame = picture(pd, "FRAME"), barb = picture(pd, "BARB");
  ASSERT_EQ(frame.width, barb.width);
  ASSERT_EQ(frame.height, barb.height);
  const int bg = background_of(frame);
  const Box f = frame_of(frame, bg);
  ASSERT_LT(f.top + 100, f.bottom);
  ASSERT_LT(f.left + 100, f.right);
  const int ink = kit::rgb(0, 0, 0);
  // Below the title rows (which name the display).
  const int y0 = 56;

  // No label is covered.
  long covered = 0;
  for (int y = y0; y < above_strip(frame); ++y)
    for (int x = 0; x < frame.width; ++x)
      if (frame.at(x, y) != barb.at(x, y) && !f.inside(x, y, 1) && frame.at(x, y) != bg) ++covered;
  EXPECT_EQ(covered, 0) << "label pixels covered by symbols";

  // The section's wind: u then v, a column per point, a row per level
  // (row 1 the label row).
  const std::vector<zvtest::DumpedGrid> g = zvtest::read_grid_dump(pd.read_text("GRIDS.OUT"));
  ASSERT_EQ(g.size(), 2u);
  const int nx = g[0].nx, ny = g[0].ny;
  ASSERT_GE(ny, 4);
  auto wind = [&](int i, int j) {
    const std::size_t k = static_cast<std::size_t>(j) * static_cast<std::size_t>(nx) + static_cast<std::size_t>(i);
    return g[0].v[k] < 1.0E25 && g[1].v[k] < 1.0E25;
  };
  int first = nx, last = -1;
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i)
      if (wind(i, j)) first = std::min(first, i), last = std::max(last, i);
  ASSERT_LT(first, last);
  const double dx = static_cast<double>(f.right - f.left) / (last - first);
  const double dy = static_cast<double>(f.bottom - f.top) / (ny - 2);
  struct Point {
    int i, j;
  };
  std::vector<Point> edge;
  for (int j = 1; j < ny; ++j) {
    if (wind(first, j)) edge.push_back({first, j});
    if (wind(last, j)) edge.push_back({last, j});
  }
  for (int i = first + 1; i < last; ++i) {
    if (wind(i, 1)) edge.push_back({i, 1});
    if (wind(i, ny - 1)) edge.push_back({i, ny - 1});
  }
  ASSERT_GT(edge.size(), 8u);
  // A barb of at least a fifth of the spacing of the rows, an arrow (as
  // long as its speed) of 4 pixels: a symbol cut at its root leaves a dot.
  // At the lowest level a symbol pointing down is cut at the position label
  // under it: 4 pixels of it, its root and its direction, stand above the
  // label.
  const int least = c.arrows ? 4 : std::max(5, static_cast<int>(dy / 5));
  std::string missing;
  for (const Point& p : edge) {
    const int x = f.left + static_cast<int>(std::lround((p.i - first) * dx));
    const int y = f.bottom - static_cast<int>(std::lround((p.j - 1) * dy));
    const int size = symbol_at(frame, barb, x, y, ink, y0);
    if (size < (p.j == 1 ? 4 : least))
      missing += " (" + std::to_string(p.i + 1) + "," + std::to_string(p.j + 1) + ")=" + std::to_string(size);
  }
  EXPECT_EQ(missing, "") << edge.size() << " edge points with a wind; symbols missing (column,row)=pixels:";
}

INSTANTIATE_TEST_SUITE_P(
    SampleRun, SectionBarbs,
    ::testing::Values(BarbCase{"SouthNorth", "XSCT 30 100 50 100", "WIND BARB"},
                      BarbCase{"SouthNorthArrows", "XSCT 30 100 50 100", "AROW WIND", true},
                      BarbCase{"NorthSouth", "XSCT 50 105 30 105", "WIND BARB"},
                      BarbCase{"WestEast", "XSCT 40 120 40 80", "WIND BARB"},
                      BarbCase{"Diagonal", "XSCT 50 120 30 80", "WIND BARB"},
                      BarbCase{"TimeSection", "TSCT 38 97", "WIND BARB"},
                      BarbCase{"TimeSectionElsewhere", "TSCT 40 100", "WIND BARB"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the barbs of a section's first column ----

// The sample run with one wind at every level and hour: every barb of a
// time section is the same, and those of a short cross section nearly so.
std::string write_uniform_wind_run(const zvtest::ProgDir& pd, float u, float v) {
  zv::qdxw::FileLayout layout;
  std::vector<zv::qdxw::Field> fields;
  zv::qdxsample::make(pd.path(), layout, fields);
  for (zv::qdxw::Field& f : fields) {
    if (f.level == " SFC") continue;
    if (f.name == "UGRD") std::fill(f.values.begin(), f.values.end(), u);
    if (f.name == "VGRD") std::fill(f.values.begin(), f.values.end(), v);
  }
  return zv::qdxw::write(layout, fields);
}

struct FirstColumnCase {
  const char* name;
  const char* setup;
};

class FirstColumnBarbs : public ::testing::TestWithParam<FirstColumnCase> {};

// A westerly wind of 45 m/s (four feathers and a half at the far end of the
// shaft): the barbs of the first position or hour reach left out of the
// frame with their feathers, as far as the barbs of the second column reach
// left of their own points (all but a pixel or two at the numbers), up to
// two pixels from the level numbers beside the frame, and cover none of
// those numbers.
TEST_P(FirstColumnBarbs, KeepTheirFeathersUpToTheLevelNumbers) {
  ASSERT_FALSE(zvtest::built_program().empty());
  const FirstColumnCase& c = GetParam();
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  ASSERT_EQ(write_uniform_wind_run(pd, 45.0f, 0.0f), "");
  pd.write_text("GRIDS.OUT", "");
  ASSERT_EQ(run_macro(pd, "26121200.SYN", "FIRSTCOL",
                      std::string("EMAC\n") + c.setup + "\nSAVS FRAME\nWIND BARB\nSAVS BARB\nDUMP WIND\n"),
            0);
  const kit::Image frame = picture(pd, "FRAME"), barb = picture(pd, "BARB");
  ASSERT_EQ(frame.width, barb.width);
  ASSERT_EQ(frame.height, barb.height);
  const int bg = background_of(frame);
  const Box f = frame_of(frame, bg);
  ASSERT_LT(f.top + 100, f.bottom);
  const std::vector<zvtest::DumpedGrid> g = zvtest::read_grid_dump(pd.read_text("GRIDS.OUT"));
  ASSERT_EQ(g.size(), 2u);
  const int nx = g[0].nx, ny = g[0].ny;
  auto wind = [&](int i, int j) {
    const std::size_t k = static_cast<std::size_t>(j) * static_cast<std::size_t>(nx) + static_cast<std::size_t>(i);
    return g[0].v[k] < 1.0E25 && g[1].v[k] < 1.0E25;
  };
  int first = nx, last = -1;
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i)
      if (wind(i, j)) first = std::min(first, i), last = std::max(last, i);
  ASSERT_LT(first + 1, last);
  const double dx = static_cast<double>(f.right - f.left) / (last - first);
  const double dy = static_cast<double>(f.bottom - f.top) / (ny - 2);
  // Pixels a symbol draws (the barb picture against the frame alone) in
  // the columns x0..x1 of the band of rows around y.
  const int band = static_cast<int>(dy / 3);
  auto drawn = [&](int x0, int x1, int y) {
    long n = 0;
    for (int yy = std::max(y - band, 56); yy <= std::min(y + band, f.bottom - 2); ++yy)
      for (int x = std::max(x0, 0); x <= x1; ++x) n += frame.at(x, yy) != barb.at(x, yy);
    return n;
  };
  int rows = 0;
  std::string cut;
  // The levels above the lowest (whose symbols stand over the position
  // labels under the frame).
  for (int j = 2; j < ny; ++j) {
    if (!wind(first, j) || !wind(first + 1, j)) continue;
    const int y = f.bottom - static_cast<int>(std::lround((j - 1) * dy));
    // The right edge of the level number beside the frame in the band.
    int numbers = -1;
    for (int yy = std::max(y - band, 56); yy <= y + band; ++yy)
      for (int x = 0; x < f.left - 2; ++x)
        if (frame.at(x, yy) != bg) numbers = std::max(numbers, x);
    ASSERT_GE(numbers, 0) << "no level number beside row " << j + 1;
    // Nothing drawn over the number.
    EXPECT_EQ(drawn(0, numbers, y), 0) << "row " << j + 1;
    // The same stretch left of the first and the second column's points,
    // up to the room the number leaves (the number's box and two pixels
    // round it, two more clear of that).
    const int width = std::min(f.left - numbers - 5, static_cast<int>(dx) - 3);
    ASSERT_GT(width, 20);
    const int x2 = f.left + static_cast<int>(std::lround(dx));
    const long one = drawn(f.left - width, f.left - 1, y), two = drawn(x2 - width, x2 - 1, y);
    EXPECT_GT(two, width) << "row " << j + 1 << ": a shaft and its feathers";
    // (four fifths: the box of a stroked number reaches a pixel or two past
    // its strokes; a barb cut to a bare shaft keeps about a quarter)
    if (one < two * 4 / 5)
      cut += " row " + std::to_string(j + 1) + ": " + std::to_string(one) + " of " + std::to_string(two) + " (" +
             std::to_string(f.left - width) + ".." + std::to_string(f.left - 1) + ", numbers to " + std::to_string(numbers) +
             ", column " + std::to_string(dx) + ")";
    ++rows;
  }
  EXPECT_GE(rows, 5);
  EXPECT_EQ(cut, "") << "first-column barbs cut short (pixels left of the frame against the second column's):";
}

INSTANTIATE_TEST_SUITE_P(
    UniformWesterly, FirstColumnBarbs,
    ::testing::Values(FirstColumnCase{"TimeSection", "TSCT 40 100"},
                      FirstColumnCase{"SouthNorth", "XSCT 30 100 50 100"},
                      FirstColumnCase{"WestEast", "XSCT 40 110 40 90"}),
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
