// The plotting layers drawing through the kit's headless backend: geometry
// checked on the kit's recording, a golden sheet of both stroke fonts, every
// dash pattern and the fills, and a golden sheet of the station symbols.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "common/coltab.h"
#include "kit/kit.h"
#include "plot_rec.h"
#include "support/golden.h"
#include "support/pane.h"
#include "support/progdir.h"

using namespace zv;

namespace {

// One graphics pane of w x h pixels, selected, cleared white, units 0..1.
void pane(int w, int h) { zvtest::white_pane(w, h); }

void colour(int r, int g, int b) { plot::surface().colour_rgb(kit::rgb(r, g, b)); }

void draw_sheet() {
  int ier = 0;
  // both fonts, every printable character and the degree sign
  for (int font = 1; font <= 2; ++font) {
    colour(0, 0, font == 1 ? 0 : 160);
    for (int row = 0; row < 3; ++row) {
      std::string line;
      for (int c = 33 + row * 32; c < 33 + (row + 1) * 32 && c <= 126; ++c)
        line.push_back(static_cast<char>(c));
      if (row == 2) line.push_back(static_cast<char>(176));
      const int y = 460 - row * 22 - (font - 1) * 72;
      if (font == 1)
        ITEXT1(20, y, line, 0, 0, 0.0f, 2.0f, ier);
      else
        ITEXT2(20, y, line, 0, 0, 0.0f, 2.0f, ier);
    }
  }
  // every dash pattern at three scales
  colour(0, 0, 0);
  const int types[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 22, 32, 40};
  int i = 0;
  for (int t : types) {
    int a, b, c, d;
    DSLINE(t, 1, 1, 2, a, b, c, d, ier);
    DEVSTA.LWHW = 2;  // thin lines on the sheet
    const int y = 300 - 12 * i++;
    std::vector<int> x{20, 400}, yy{y, y};
    ILINE(2, x, yy, ier);
  }
  int a, b, c, d;
  DSLINE(1, 1, 3, 1, a, b, c, d, ier);
  colour(200, 0, 0);
  std::vector<int> wx{20, 400, 400}, wy{120, 120, 20};
  ILINE(3, wx, wy, ier);  // a 3-pixel line round a corner
  // fills
  colour(0, 160, 0);
  std::vector<int> tx{430, 520, 470}, ty{180, 180, 280};
  IFILL(3, tx, ty, ier);
  colour(0, 120, 200);
  std::vector<int> sx{600, 700, 700, 600}, sy{180, 180, 260, 260};
  IFILL(4, sx, sy, ier);  // clipped at the right edge
  colour(120, 60, 0);
  float endp[4];
  IARC(470, 110, 40, 40, 36, 0, 360, endp, true, false, ier);
  colour(0, 0, 0);
  ICIRC(570, 110, 40, 8, ier);
  IQUAD(570, 110, 40, 0, 90, 0, 0, ier);
  IQUAD(570, 110, 40, 180, 270, 0, 0, ier);
  // a boxed label with a point (the background colour fills it)
  COLTAB.IBKGCLR = kit::rgb(255, 255, 200);
  DEVSTA.ITXSTY = 223;
  DEVSTA.ITXJST = 1;
  std::string t = "1020";
  DTEXT(2, 500, 40, t, 4, 0, 0, 0, ier);
  DEVSTA.ITXSTY = 0;
}

void label(int x, int y, int code) {
  int ier = 0;
  colour(150, 150, 150);
  ITEXT1(x, y, std::to_string(code), 0, 0, 0.0f, 1.0f, ier);
}

// Every station symbol: present weather 0-99 and the extra codes, past
// weather, sky cover 0-9, tendency 0-8, special symbols 0-50 and barbs of 0
// to 150 by 5 in both hemispheres.  The table symbols are drawn large (2.5
// times the usual size, heavy dots in proportion) so that they can be read.
void draw_symbol_sheet() {
  SYMSET.ISTNCLR[0] = kit::rgb(0, 0, 0);        // sky cover
  SYMSET.ISTNCLR[2] = kit::rgb(0, 0, 170);      // present weather, special
  SYMSET.ISTNCLR[4] = kit::rgb(140, 0, 140);    // tendency
  SYMSET.ISTNCLR[6] = kit::rgb(0, 120, 0);      // past weather
  SYMSET.ISTNCLR[7] = kit::rgb(200, 0, 0);      // wind
  COLTAB.IBKGCLR = kit::rgb(255, 255, 255);
  int ier = 0;
  GSCOLR(kit::rgb(220, 110, 0), ier);  // the letters H and L
  DEVSTA.SYMBAS = 5.0f;
  DEVSTA.SYMFAC = 3.5f;
  DEVSTA.LWHW = 1;  // widen in software so that the heavy dots show
  DEVSTA.LWIDTH = 1;
  auto wx = [&](int code, float x, float y) {
    float c = static_cast<float>(code);
    int o = 0;
    GWTHR(1, {&c, 1}, {&x, 1}, {&y, 1}, {&o, 1}, {&o, 1}, ier);
  };
  std::vector<int> codes;
  for (int c = 0; c <= 99; ++c) codes.push_back(c);
  for (int c : {103, 104, 105, 107, 201, 202, 203}) codes.push_back(c);
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const int x = 40 + 56 * static_cast<int>(i % 10), y = 1050 - 56 * static_cast<int>(i / 10);
    label(x - 22, y + 22, codes[i]);
    wx(codes[i], static_cast<float>(x), static_cast<float>(y));
  }
  for (int c = 3; c <= 9; ++c) {
    const int y = 1050 - 56 * (c - 3);
    label(640, y + 22, c);
    float code = static_cast<float>(c), x = 660, yy = static_cast<float>(y);
    int o = 0;
    GPWTH(1, {&code, 1}, {&x, 1}, {&yy, 1}, {&o, 1}, {&o, 1}, ier);
  }
  for (int c = 0; c <= 10; ++c) {  // 10: missing
    const int y = 1050 - 56 * c;
    label(722, y + 22, c);
    plot::surface().colour_rgb(SYMSET.ISTNCLR[0]);
    ISKY(c, 745, y, 0, 0, 4.4f, ier);
  }
  for (int t = 0; t <= 8; ++t) {
    const int y = 1050 - 56 * t;
    label(800, y + 22, t);
    plot::surface().colour_rgb(SYMSET.ISTNCLR[4]);
    IPTND(t, 830, y, 0, 0, 26.4f, ier);
  }
  float rs;
  int rw;
  DSSPCL(0.8f, 1, rs, rw, ier);
  for (int c = 0; c <= 50; ++c) {
    const int x = 40 + 64 * (c % 13), y = 430 - 64 * (c / 13);
    label(x - 22, y + 26, c);
    float code = static_cast<float>(c), fx = static_cast<float>(x), fy = static_cast<float>(y);
    int o = 0;
    DSPCL(1, {&code, 1}, {&fx, 1}, {&fy, 1}, {&o, 1}, {&o, 1}, ier);
  }
  DEVSTA.LWIDTH = 1;
  for (int i = 0; i <= 30; ++i) {  // barbs from the north, northern then southern side
    const float x = static_cast<float>(25 + 28 * i), d = 0;
    for (int side : {1, -1}) {
      const float y = side > 0 ? 110.0f : 20.0f, s = static_cast<float>(5 * i * side);
      DBARB(1, {&x, 1}, {&y, 1}, {&s, 1}, {&d, 1}, ier);
    }
  }
}

}  // namespace

TEST(PlotPicture, LinesAndFillsReachTheKitInPixels) {
  pane(400, 300);
  kit::record_drawing(true);
  kit::clear_recording();
  colour(255, 0, 0);
  std::vector<float> x{50, 350}, y{50, 50};
  int ier = 0;
  DLINE(2, x, y, ier);
  std::vector<int> fx{100, 200, 150}, fy{100, 100, 200};
  IFILL(3, fx, fy, ier);
  std::vector<int> ox{-100, 500}, oy{150, 150};
  ILINE(2, ox, oy, ier);  // clipped to the window
  const auto& ops = kit::recorded();
  std::vector<kit::DrawOp> lines, fills;
  for (const auto& op : ops) {
    if (op.kind == kit::DrawOp::Line) lines.push_back(op);
    if (op.kind == kit::DrawOp::Fill) fills.push_back(op);
  }
  ASSERT_EQ(lines.size(), 2u);
  ASSERT_EQ(fills.size(), 1u);
  auto expect_px = [](const std::array<double, 2>& p, double devx, double devy) {
    double px, py;
    kit::units_to_pixels(devx / SCRPRM.W, devy / SCRPRM.H, px, py);
    EXPECT_NEAR(p[0], px, 1.0);
    // the conversion counts rows upward, the recording downward
    EXPECT_NEAR(p[1], kit::area_height() - 1 - py, 1.0);
  };
  expect_px(lines[0].pts.front(), 50, 50);
  expect_px(lines[0].pts.back(), 350, 50);
  EXPECT_EQ(lines[0].colour, kit::rgb(255, 0, 0));
  // y runs down on the screen: device row 50 lies near the bottom
  EXPECT_GT(lines[0].pts.front()[1], 200);
  ASSERT_EQ(fills[0].pts.size(), 3u);
  expect_px(fills[0].pts[2], 150, 200);
  expect_px(lines[1].pts.front(), 0, 150);
  expect_px(lines[1].pts.back(), 400, 150);
  kit::record_drawing(false);
}

TEST(PlotPicture, GoldenSheet) {
  pane(640, 480);
  draw_sheet();
  zvtest::ProgDir pd;
  const std::string out = pd.at("plot_sheet.png");
  ASSERT_EQ(kit::save_picture(out), 0);
  // a small tolerance for anti-aliasing differences between builds
  EXPECT_EQ(zvtest::match_golden(out, "tests/plot/golden/plot_sheet.png"), "");
}

TEST(PlotPicture, GoldenSymbolSheet) {
  pane(900, 1100);
  draw_symbol_sheet();
  zvtest::ProgDir pd;
  const std::string out = pd.at("symbol_sheet.png");
  ASSERT_EQ(kit::save_picture(out), 0);
  EXPECT_EQ(zvtest::match_golden(out, "tests/plot/golden/symbol_sheet.png"), "");
  SYMSET = SymSetBlock{};
  COLTAB = ColTabBlock{};
}
