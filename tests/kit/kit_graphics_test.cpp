// Drawing in user units, colours, clipping, pictures and the golden pattern.
// The golden picture tests/kit/golden/pattern.png is written by this test:
//   ZV_WRITE_GOLDEN=1 ZV_SOURCE_DIR=<repo> test_kit --gtest_filter=KitPictures.GoldenPattern
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "support/diskfull.h"
#include "support/progdir.h"

namespace {

constexpr int kW = 160, kH = 120;

// One graphics pane of kW x kH pixels, selected, cleared white.
int small_pane() {
  kit::reset();
  kit::set_headless_screen(kW, kH + 20);  // the status bar takes 20
  kit::RootOptions r;
  r.title = "test";
  kit::open_root(r);
  int g = kit::split_command_bar(0, 0);
  EXPECT_GT(g, 0);
  kit::select_window(g);
  kit::clear_window(kit::rgb(255, 255, 255));
  return g;
}

// The test pattern: lines in every style, a fill, text rows, a line far
// outside the area (clipped) and a one-point line.
void draw_pattern() {
  kit::set_colour_model(24);
  for (int s = 0; s <= 10; ++s) {
    kit::set_line_style(s);
    kit::set_colour(kit::rgb(0, 0, 20 * s));
    double y = 0.95 - s * 0.05;
    kit::move_to(0.05, y);
    kit::line_to(0.6, y);
  }
  kit::set_line_style(0);
  kit::set_colour(kit::rgb(0, 160, 0));
  const double fx[] = {0.65, 0.95, 0.8}, fy[] = {0.55, 0.55, 0.9};
  kit::fill_polygon(fx, fy);
  kit::set_colour(kit::rgb(200, 0, 0));
  kit::set_line_width(2);
  kit::move_to(-1.0e9, -5.0e8);
  kit::line_to(1.0e9, 5.0e8 + 0.4e9);  // crosses the area, far outside at both ends
  kit::set_line_width(1);
  kit::set_colour(kit::rgb(255, 0, 255));
  kit::move_to(0.5, 0.1);
  kit::line_to(0.5, 0.1);
  kit::set_colour(kit::rgb(0, 0, 0));
  kit::set_text_cell_pixels(8, 13);
  kit::text(0.02, 0.3, "ROW 1 ABC xyz");
  kit::set_text_cell_pixels(6, 12);
  kit::text(0.02, 0.2, "ROW 2 0123456789");
}

TEST(KitGraphics, UnitsAndPixels) {
  small_pane();
  EXPECT_EQ(kit::area_width(), kW);
  EXPECT_EQ(kit::area_height(), kH);
  double px, py;
  kit::units_to_pixels(1.0, 1.0, px, py);
  EXPECT_DOUBLE_EQ(px, kW);
  EXPECT_DOUBLE_EQ(py, kH);
  double x, y;
  kit::pixels_to_units(40, 30, x, y);
  EXPECT_DOUBLE_EQ(x, 0.25);
  EXPECT_DOUBLE_EQ(y, 0.25);
  kit::set_units(-10, 0, 10, 100);
  kit::units_to_pixels(0, 50, px, py);
  EXPECT_DOUBLE_EQ(px, kW / 2.0);
  EXPECT_DOUBLE_EQ(py, kH / 2.0);
}

TEST(KitGraphics, PaletteRefusesLargeNumbersRgbDrawsRed) {
  small_pane();
  kit::set_colour_model(8);
  ASSERT_TRUE(kit::set_colour(4));  // palette entry 4: blue
  int before = kit::current_colour();
  EXPECT_FALSE(kit::set_colour(300));
  EXPECT_EQ(kit::last_error(), kit::kErrColour);
  EXPECT_EQ(kit::current_colour(), before);
  kit::move_to(0.1, 0.5);
  kit::line_to(0.9, 0.5);
  EXPECT_EQ(kit::area_pixel(kW / 2, kH / 2 - 1), kit::palette(4));

  kit::set_colour_model(24);
  ASSERT_TRUE(kit::set_colour(255));
  kit::move_to(0.1, 0.25);
  kit::line_to(0.9, 0.25);
  int row = kH - 1 - static_cast<int>(0.25 * kH);
  EXPECT_EQ(kit::area_pixel(kW / 2, row), kit::rgb(255, 0, 0));
  EXPECT_FALSE(kit::set_colour(1 << 24));
  EXPECT_TRUE(kit::set_colour_name("yellow"));
  EXPECT_EQ(kit::current_colour(), kit::rgb(255, 255, 0));
  EXPECT_FALSE(kit::set_colour_name("no such colour"));
}

TEST(KitGraphics, ZeroLengthLinePaintsOnePixelAndClipping) {
  small_pane();
  kit::set_colour(0);
  kit::move_to(0.5, 0.5);
  kit::line_to(0.5, 0.5);
  int col = kW / 2, row = kH - 1 - kH / 2;
  EXPECT_EQ(kit::area_pixel(col, row), 0);
  EXPECT_EQ(kit::area_pixel(col + 1, row), kit::rgb(255, 255, 255));
  EXPECT_EQ(kit::area_pixel(col, row - 1), kit::rgb(255, 255, 255));
  // the corner (1,1) is the last column and the top row
  kit::move_to(1.0, 1.0);
  kit::line_to(1.0, 1.0);
  EXPECT_EQ(kit::area_pixel(kW - 1, 0), 0);
  // a line far outside never wraps into the area
  kit::set_colour(kit::rgb(255, 0, 0));
  kit::move_to(1.0e12, 1.0e12);
  kit::line_to(2.0e12, -3.0e12);
  kit::Image img = kit::grab_area();
  int red = 0;
  for (int p : img.px) red += p == kit::rgb(255, 0, 0);
  EXPECT_EQ(red, 0);
  // restricted graphics area clips too
  kit::set_area(0.0, 0.0, 0.5, 0.5);
  EXPECT_EQ(kit::area_width(), kW / 2);
  kit::move_to(-1, 0.5);
  kit::line_to(2, 0.5);
  kit::set_area(0, 0, 1, 1);
  EXPECT_EQ(kit::area_pixel(kW - 2, kH - kH / 4 - 1), kit::rgb(255, 255, 255));
}

// Polylines drawn point by point with a colour call before every point (as
// the map and contour pens draw) are kept and painted together; they must
// paint what each polyline stroked on its own paints.  Short horizontal,
// vertical and slanted segments, single points, longer polylines, dashed
// and wide lines, and segments reaching out of the area, in a few colours.
TEST(KitGraphics, LinesKeptForOnePaintMatchLinesStrokedOneByOne) {
  struct Line {
    std::vector<double> x, y;
    int colour, style, width;
  };
  std::vector<Line> lines;
  unsigned seed = 12345;
  auto next = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % static_cast<unsigned>(n));
  };
  const int colours[3] = {kit::rgb(0, 0, 128), kit::rgb(139, 0, 0), kit::rgb(128, 128, 128)};
  for (int i = 0; i < 3000; ++i) {
    Line l;
    l.colour = colours[(i / 200) % 3];
    l.style = i % 97 == 0 ? 1 : 0;
    l.width = i % 89 == 0 ? 2 : 1;
    const double x0 = (next(200) - 20) / 160.0, y0 = (next(160) - 20) / 120.0;
    // mostly short segments, some up to 40 pixels long
    const int reach = i % 10 == 3 ? 40 : 4;
    double dx = (next(2 * reach + 1) - reach) / 160.0, dy = (next(2 * reach + 1) - reach) / 120.0;
    switch (i % 5) {
      case 0: dy = 0; break;             // horizontal (or a point)
      case 1: dx = 0; break;             // vertical (or a point)
      case 2: dx = dy = 0; break;        // a point
      default: break;                    // slanted
    }
    l.x = {x0, x0 + dx};
    l.y = {y0, y0 + dy};
    if (i % 7 == 0) {
      l.x.push_back(x0 + dx + next(9) / 160.0);
      l.y.push_back(y0 + 2 * dy);
    }
    lines.push_back(l);
  }
  small_pane();
  kit::set_colour_model(24);
  for (const Line& l : lines) {
    kit::set_line_style(l.style);
    kit::set_line_width(l.width);
    kit::set_colour(l.colour);
    kit::move_to(l.x[0], l.y[0]);
    for (std::size_t k = 1; k < l.x.size(); ++k) {
      // a colour call between the points of a longer polyline would end
      // it there: it stays one polyline
      if (l.x.size() == 2) kit::set_colour(l.colour);
      kit::line_to(l.x[k], l.y[k]);
    }
  }
  const kit::Image kept = kit::grab_area();
  small_pane();
  kit::set_colour_model(24);
  for (const Line& l : lines) {
    kit::set_line_style(l.style);
    kit::set_line_width(l.width);
    kit::set_colour(l.colour);
    kit::polyline(std::span<const double>(l.x), std::span<const double>(l.y));
  }
  const kit::Image single = kit::grab_area();
  ASSERT_EQ(kept.px.size(), single.px.size());
  int differ = 0, drawn = 0;
  for (std::size_t i = 0; i < kept.px.size(); ++i) {
    differ += kept.px[i] != single.px[i];
    drawn += single.px[i] != kit::rgb(255, 255, 255);
  }
  EXPECT_EQ(differ, 0);
  EXPECT_GT(drawn, 2000);
  // a horizontal one-pixel line covers the pixels from centre to centre
  small_pane();
  kit::set_colour(kit::rgb(255, 0, 0));
  kit::move_to(10.5 / kW, 20.5 / kH);
  kit::line_to(30.5 / kW, 20.5 / kH);
  kit::move_to(0, 0);
  const int row = kH - 1 - 20;
  EXPECT_EQ(kit::area_pixel(9, row), kit::rgb(255, 255, 255));
  for (int c = 10; c <= 30; ++c) EXPECT_EQ(kit::area_pixel(c, row), kit::rgb(255, 0, 0)) << c;
  EXPECT_EQ(kit::area_pixel(31, row), kit::rgb(255, 255, 255));
  EXPECT_EQ(kit::area_pixel(20, row - 1), kit::rgb(255, 255, 255));
  EXPECT_EQ(kit::area_pixel(20, row + 1), kit::rgb(255, 255, 255));
}

TEST(KitGraphics, DashStylesDiffer) {
  small_pane();
  std::vector<std::vector<int>> rows;
  for (int s = 0; s <= 10; ++s) {
    kit::clear_window(kit::rgb(255, 255, 255));
    kit::set_line_style(s);
    kit::set_colour(0);
    kit::move_to(0.0, 0.5);
    kit::line_to(1.0, 0.5);
    std::vector<int> r;
    int row = kH - 1 - kH / 2;
    for (int c = 0; c < kW; ++c) r.push_back(kit::area_pixel(c, row) == 0);
    rows.push_back(r);
  }
  int solid = 0;
  for (int v : rows[0]) solid += v;
  EXPECT_EQ(solid, kW);
  for (int a = 0; a <= 10; ++a)
    for (int b = a + 1; b <= 10; ++b) EXPECT_NE(rows[a], rows[b]) << "styles " << a << " and " << b;
}

TEST(KitGraphics, FillHasNoOutlineAndRecording) {
  small_pane();
  kit::record_drawing(true);
  kit::set_colour(kit::rgb(0, 128, 0));
  const float x[] = {0.25f, 0.75f, 0.75f, 0.25f}, y[] = {0.25f, 0.25f, 0.75f, 0.75f};
  kit::fill_polygon(x, y);
  EXPECT_EQ(kit::area_pixel(kW / 2, kH / 2), kit::rgb(0, 128, 0));
  kit::set_line_style(3);
  kit::set_line_width(2);
  kit::move_to(0, 0);
  kit::line_to(0.5, 0);
  kit::line_to(0.5, 0.5);
  kit::text(0.1, 0.9, "HELLO");
  const auto& ops = kit::recorded();
  ASSERT_EQ(ops.size(), 3u);
  EXPECT_EQ(ops[0].kind, kit::DrawOp::Fill);
  EXPECT_EQ(ops[0].pts.size(), 4u);
  EXPECT_EQ(ops[1].kind, kit::DrawOp::Line);
  EXPECT_EQ(ops[1].pts.size(), 3u);  // one path for the consecutive line_to calls
  EXPECT_EQ(ops[1].style, 3);
  EXPECT_EQ(ops[1].width, 2);
  EXPECT_EQ(ops[1].colour, kit::rgb(0, 128, 0));
  EXPECT_DOUBLE_EQ(ops[1].pts[0][0], 0.0);
  EXPECT_DOUBLE_EQ(ops[1].pts[0][1], kH - 1);  // y down on screen
  EXPECT_EQ(ops[2].kind, kit::DrawOp::Text);
  EXPECT_EQ(ops[2].text, "HELLO");
  kit::clear_recording();
  EXPECT_TRUE(kit::recorded().empty());
}

TEST(KitGraphics, AttributesStayWhenAnotherWindowIsSelected) {
  int g = small_pane();
  kit::set_colour(kit::rgb(10, 20, 30));
  kit::set_line_style(2);
  kit::select_window(kit::kRootWindow);
  kit::select_window(g);
  EXPECT_EQ(kit::current_colour(), kit::rgb(10, 20, 30));
  EXPECT_EQ(kit::line_style(), 2);
}

TEST(KitGraphics, SoundingMarksAreDistinct) {
  small_pane();
  std::vector<std::vector<int>> shapes;
  for (int m : {40, 28, 27, 31, 32, 39}) {
    kit::clear_window(kit::rgb(255, 255, 255));
    kit::set_colour(0);
    kit::marker(0.5, 0.5, m);
    kit::Image img = kit::grab_area();
    shapes.push_back(img.px);
    EXPECT_NE(std::count(img.px.begin(), img.px.end(), 0), 0) << m;
  }
  for (size_t a = 0; a < shapes.size(); ++a)
    for (size_t b = a + 1; b < shapes.size(); ++b) EXPECT_NE(shapes[a], shapes[b]) << a << " " << b;
}

TEST(KitGraphics, PutAreaImageIsCut) {
  small_pane();
  kit::Image img;
  img.width = 4;
  img.height = 3;
  img.px.assign(12, kit::rgb(7, 8, 9));
  img.px[0] = kit::rgb(1, 1, 1);
  kit::put_area_image(img, kW - 2, -1);
  EXPECT_EQ(kit::area_pixel(kW - 2, 0), kit::rgb(7, 8, 9));
  EXPECT_EQ(kit::area_pixel(kW - 1, 1), kit::rgb(7, 8, 9));
  EXPECT_EQ(kit::area_pixel(kW - 2, 2), kit::rgb(255, 255, 255));
  kit::put_area_image(img, 0, 0);
  EXPECT_EQ(kit::area_pixel(0, 0), kit::rgb(1, 1, 1));
}

// A character's dots are squares of whole pixels in the cell: with a cell
// of 12 x 16 pixels a dot is 2 x 2, the 10 x 14 dots centred (one pixel in
// from the cell's left, one down from its top), the cell's top half a cell
// above the text's point.  The minus is its glyph's fourth row of dots, the
// plus that row and the middle column.  Cut at the area: nothing of a
// character reaching past the area's edge is written beyond it.
TEST(KitGraphics, TextDotsAreWholePixelSquaresCutAtTheArea) {
  struct Case {
    const char* text;
    int col;                        // pixel column of the text's point
    int left, right, top, bottom;   // the bar's pixels (area columns, rows)
  };
  // the text's point: row 59 (y = 0.5 of 120 rows); the bar: rows 58 and 59
  const Case cases[] = {
      {"-", 0, 1, 10, 58, 59},
      {"-", 40, 41, 50, 58, 59},
      {"-", kW / 2 - 5, kW / 2 - 4, kW / 2 - 1, 58, 59},  // cut at the half-width area's edge
      {"+", 20, 21, 30, 58, 59},
  };
  const int white = kit::rgb(255, 255, 255), ink = kit::rgb(10, 20, 30);
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.text) + " at " + std::to_string(k.col));
    small_pane();
    kit::set_area(0.0, 0.0, 0.5, 1.0);  // the left half of the pane
    kit::set_colour_model(24);
    kit::set_colour(ink);
    kit::set_text_cell_pixels(12, 16);
    kit::set_text_align(0);
    kit::text((k.col + 0.5) / (kW / 2), 0.5, k.text);
    kit::set_area(0.0, 0.0, 1.0, 1.0);  // the whole pane read back
    int inked = 0;
    for (int r = 0; r < kH; ++r)
      for (int c = 0; c < kW; ++c) {
        const bool bar = c >= k.left && c <= k.right && r >= k.top && r <= k.bottom;
        // the plus's column: dots 2 (pixels 5, 6 from the cell's left) over rows 1 to 5 of dots
        const bool stem = k.text[0] == '+' && c >= k.col + 5 && c <= k.col + 6 && r >= 59 - 7 + 2 && r <= 59 - 7 + 11;
        const int want = bar || stem ? ink : white;
        if (kit::area_pixel(c, r) == ink) ++inked;
        ASSERT_EQ(kit::area_pixel(c, r), want) << "column " << c << " row " << r;
      }
    EXPECT_GT(inked, 0);
  }
}

TEST(KitGraphics, ClearPixelsFromTopLeft) {
  small_pane();
  kit::clear_pixels(1, 2, 10, 5, kit::rgb(1, 2, 3));
  EXPECT_EQ(kit::area_pixel(1, 2), kit::rgb(1, 2, 3));
  EXPECT_EQ(kit::area_pixel(10, 5), kit::rgb(1, 2, 3));
  EXPECT_EQ(kit::area_pixel(11, 5), kit::rgb(255, 255, 255));
  EXPECT_EQ(kit::area_pixel(0, 2), kit::rgb(255, 255, 255));
}

// A save that cannot be written (a full disk) leaves the old picture as it
// was and no temporary file beside it; a picture name that is a link is
// replaced by the picture, the file it pointed to is untouched.
TEST(KitPictures, FailedSaveKeepsTheOldPictureAndALinkIsNotFollowed) {
  zvtest::ProgDir dir;
  small_pane();
  draw_pattern();
  for (const char* name : {"old.png", "old.bmp", "old.jpg"}) {
    SCOPED_TRACE(name);
    const std::string p = dir.at(name);
    ASSERT_EQ(kit::save_picture(p), 0);
    const std::vector<unsigned char> before = dir.read_bytes(name);
    kit::clear_window(kit::rgb(9, 200, 9));
    {
      zvtest::DiskFull full;
      EXPECT_NE(kit::save_picture(p), 0);
    }
    EXPECT_EQ(dir.read_bytes(name), before);
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
    draw_pattern();
  }
  dir.write_text("target.txt", "keep\n");
  std::filesystem::create_symlink(dir.at("target.txt"), dir.at("linked.png"));
  ASSERT_EQ(kit::save_picture(dir.at("linked.png")), 0);
  EXPECT_EQ(dir.read_text("target.txt"), "keep\n");
  EXPECT_FALSE(std::filesystem::is_symlink(dir.at("linked.png")));
  kit::Image back;
  EXPECT_EQ(kit::read_image(dir.at("linked.png"), back), 0);
}

TEST(KitPictures, SaveAndReloadEveryFormat) {
  zvtest::ProgDir dir;
  small_pane();
  draw_pattern();
  kit::Image orig = kit::grab_area();
  ASSERT_EQ(orig.width, kW);
  for (const char* name : {"pattern.png", "pattern.bmp", "PATTERN.JPG"}) {
    std::string p = dir.at(name);
    ASSERT_EQ(kit::save_picture(p), 0) << name;
    kit::clear_window(kit::rgb(9, 9, 9));
    ASSERT_EQ(kit::load_picture(p), 0) << name;
    kit::Image back = kit::grab_area();
    if (std::string(name) != "PATTERN.JPG") {
      EXPECT_EQ(back.px, orig.px) << name;
    } else {
      long long diff = 0;
      for (size_t i = 0; i < orig.px.size(); ++i)
        for (int sh : {0, 8, 16}) diff += std::abs(((orig.px[i] >> sh) & 255) - ((back.px[i] >> sh) & 255));
      EXPECT_LT(double(diff) / (orig.px.size() * 3), 12.0);
    }
  }
  // a missing file changes nothing
  kit::Image before = kit::grab_area();
  EXPECT_NE(kit::load_picture(dir.at("missing.png")), 0);
  EXPECT_EQ(kit::grab_area().px, before.px);
  EXPECT_EQ(kit::save_picture(dir.at("x.gif")), kit::kErrFormat);
  // a damaged file is refused too
  dir.write_text("bad.bmp", "BMxxxx");
  EXPECT_NE(kit::load_picture(dir.at("bad.bmp")), 0);
  EXPECT_EQ(kit::grab_area().px, before.px);

  // standard tools recognise the files when they are installed
  if (std::system("command -v file >/dev/null 2>&1") == 0) {
    std::string cmd = "file -b '" + dir.at("pattern.png") + "' | grep -q PNG";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    cmd = "file -b '" + dir.at("pattern.bmp") + "' | grep -qi bitmap";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    cmd = "file -b '" + dir.at("PATTERN.JPG") + "' | grep -q JPEG";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
  }
  if (std::system("command -v identify >/dev/null 2>&1") == 0) {
    for (const char* name : {"pattern.png", "pattern.bmp", "PATTERN.JPG"}) {
      std::string cmd = "identify -format '%wx%h' '" + dir.at(name) + "' 2>/dev/null | grep -q '^160x120$'";
      EXPECT_EQ(std::system(cmd.c_str()), 0) << name;
    }
  }
}

TEST(KitPictures, GoldenPattern) {
  small_pane();
  draw_pattern();
  kit::Image img = kit::grab_area();
  std::string golden = zvtest::source_dir() + "/tests/kit/golden/pattern.png";
  if (std::getenv("ZV_WRITE_GOLDEN")) {
    ASSERT_EQ(kit::write_image(golden, img), 0);
    // plain skip: the run was asked to write the golden picture, so there is
    // nothing to compare; nothing missing
    GTEST_SKIP() << "golden written to " << golden;
  }
  kit::Image want;
  ASSERT_EQ(kit::read_image(golden, want), 0) << "missing " << golden;
  ASSERT_EQ(want.width, img.width);
  ASSERT_EQ(want.height, img.height);
  int differ = 0;
  for (size_t i = 0; i < img.px.size(); ++i) {
    int d = 0;
    for (int sh : {0, 8, 16}) d = std::max(d, std::abs(((img.px[i] >> sh) & 255) - ((want.px[i] >> sh) & 255)));
    differ += d > 16;
  }
  // small tolerance: a handful of pixels may move with the Cairo version
  EXPECT_LE(differ, static_cast<int>(img.px.size() / 200)) << differ << " pixels differ";
}

// Rows of the area are the same rows of the whole area's copy, cut to the
// area at both ends, in a pane and in the root window (its panes composed).
TEST(KitPictures, AreaRowsAreThoseRowsOfTheWholeArea) {
  const int g = small_pane();
  draw_pattern();
  for (const int win : {g, static_cast<int>(kit::kRootWindow)}) {
    kit::select_window(win);
    const kit::Image all = kit::grab_area();
    ASSERT_GT(all.height, 20);
    struct Case {
      int top, bottom, first, rows;  // asked; then the first row and count expected
    };
    const Case cases[] = {{0, 0, 0, 1},
                          {5, 17, 5, 13},
                          {-4, 3, 0, 4},
                          {all.height - 3, all.height + 9, all.height - 3, 3},
                          {-10, all.height + 10, 0, all.height},
                          {9, 8, 0, 0},
                          {all.height, all.height + 5, 0, 0}};
    for (const Case& c : cases) {
      SCOPED_TRACE("window " + std::to_string(win) + " rows " + std::to_string(c.top) + " to " + std::to_string(c.bottom));
      const kit::Image band = kit::grab_area_rows(c.top, c.bottom);
      if (c.rows == 0) {
        EXPECT_TRUE(band.width <= 0 || band.height <= 0);
        continue;
      }
      ASSERT_EQ(band.width, all.width);
      ASSERT_EQ(band.height, c.rows);
      for (int y = 0; y < c.rows; ++y)
        for (int x = 0; x < all.width; ++x) ASSERT_EQ(band.at(x, y), all.at(x, c.first + y)) << x << " " << y;
    }
  }
}

TEST(KitPictures, RootPictureHoldsThePanes) {
  zvtest::ProgDir dir;
  int g = small_pane();
  kit::select_window(g);
  kit::clear_window(kit::rgb(0, 0, 255));
  kit::select_window(kit::kRootWindow);
  kit::Image all = kit::grab_area();
  EXPECT_EQ(all.width, kW);
  EXPECT_EQ(all.at(5, 5), kit::rgb(0, 0, 255));
  EXPECT_EQ(kit::print_area(dir.at("print.png")) == 0 || kit::peek_error() == kit::kErrNoPrinter, true);
  EXPECT_TRUE(std::filesystem::exists(dir.at("print.png")));
}

}  // namespace
