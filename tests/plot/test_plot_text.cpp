#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "plot_rec.h"

using namespace zv;
using zvtest::Pix;

namespace {

class Text : public ::testing::Test {
 protected:
  void SetUp() override {
    zvtest::fresh_plot_state();
    rec.install();
  }
  void TearDown() override {
    plot::reset_surface();
    g_plot_hooks = PlotHooks{};
  }
  // All drawn points (the leading move of each polyline left out).
  std::vector<Pix> points() const {
    std::vector<Pix> p;
    for (const auto& l : rec.lines) p.insert(p.end(), l.begin() + 1, l.end());
    return p;
  }
  static std::vector<Pix> glyph_points(int font, int c, int x0, int y0) {
    std::vector<Pix> p;
    for (int k : font_glyph(font, c)) {
      const int a = std::abs(k);
      p.push_back({x0 + a / 10 - 3, y0 - (a % 10 - 4)});
    }
    return p;
  }
  zvtest::PlotRec rec;
};

TEST_F(Text, GivenGlyphsAreKept) {
  struct Case {
    int c;
    std::vector<int> codes;
  } cases[] = {
      {'L', {-11, 17, 57}},
      {'H', {-11, 17, 14, 54, 51, 57}},
      {'A', {-17, 12, 21, 41, 52, 57, -54, 14}},
      {'a', {-13, 33, 37, -35, 15, 17, 47}},
      {'0', {-21, 12, 16, 27, 47, 56, 52, 41, 21}},
      {'!', {-21, 25, 35, 31, 21, -26, 27, 37, 36, 26}},
      {'-', {-14, 54}},
      {'.', {-17, 27, 26, 16, 17}},
      {'~', {-12, 21, 32, 43, 52}},
      {176, {-31, 22, 33, 42, 31}},
  };
  for (const auto& c : cases) {
    auto g = font_glyph(1, c.c);
    EXPECT_EQ(std::vector<int>(g.begin(), g.end()), c.codes) << c.c;
  }
}

TEST_F(Text, EveryPrintableCharacterHasAGlyphInBothFonts) {
  std::set<std::vector<int>> distinct;
  for (int c = 33; c <= 126; ++c) {
    for (int font : {1, 2}) {
      auto g = font_glyph(font, c);
      ASSERT_FALSE(g.empty()) << c;
      EXPECT_LE(g.size(), 17u) << c;
      EXPECT_LT(g[0], 0) << c;  // every glyph starts with a pen-up point
      for (int k : g) {
        const int a = std::abs(k);
        EXPECT_GE(a / 10, 1) << c;
        EXPECT_LE(a / 10, 5) << c;
        EXPECT_GE(a % 10, 1) << c;
        EXPECT_LE(a % 10, 8) << c;
      }
    }
    if (c != 'O') distinct.insert(std::vector<int>(font_glyph(1, c).begin(), font_glyph(1, c).end()));
  }
  EXPECT_EQ(distinct.size(), 93u);  // only the letter O shares the zero's shape
  EXPECT_FALSE(font_glyph(1, 176).empty());
  EXPECT_TRUE(font_glyph(1, ' ').empty());
  EXPECT_TRUE(font_glyph(1, 127).empty());
  for (int c = 'a'; c <= 'z'; ++c) {
    auto lo = font_glyph(2, c), up = font_glyph(2, c - 32);
    EXPECT_TRUE(std::equal(lo.begin(), lo.end(), up.begin(), up.end())) << c;
  }
}

TEST_F(Text, TwoCharactersCentredAndAdvanced) {
  int ier = -1;
  ITEXT1(500, 500, "AB", 0, 0, 0.0f, 1.0f, ier);
  EXPECT_EQ(ier, 0);
  std::vector<Pix> want = glyph_points(1, 'A', 500, 500);
  const auto b = glyph_points(1, 'B', 507, 500);
  want.insert(want.end(), b.begin(), b.end());
  std::vector<Pix> got = points();
  std::sort(got.begin(), got.end());
  got.erase(std::unique(got.begin(), got.end()), got.end());
  std::sort(want.begin(), want.end());
  want.erase(std::unique(want.begin(), want.end()), want.end());
  EXPECT_EQ(got, want);
  // the cell point (3, 4) of the first character lies on the reference point
  rec.clear();
  ITEXT1(500, 500, "-", 0, 0, 0.0f, 1.0f, ier);
  EXPECT_EQ(rec.lines[0].front(), (Pix{498, 500}));
  EXPECT_EQ(rec.lines[0].back(), (Pix{502, 500}));
}

TEST_F(Text, RotationAndOffsets) {
  int ier;
  ITEXT1(500, 500, "-", 0, 0, 90.0f, 1.0f, ier);  // reads upward
  EXPECT_EQ(rec.lines[0].front(), (Pix{500, 498}));
  EXPECT_EQ(rec.lines[0].back(), (Pix{500, 502}));
  rec.clear();
  ITEXT1(500, 500, "-", 2, 2, 0.0f, 1.0f, ier);  // one cell right and up
  EXPECT_EQ(rec.lines[0].front(), (Pix{505, 509}));
  rec.clear();
  ITEXT1(500, 500, "-", 1, -1, 0.0f, 1.0f, ier);  // half cells: 4 right, 4 down
  EXPECT_EQ(rec.lines[0].front(), (Pix{502, 496}));
  rec.clear();
  ITEXT1(500, 500, "- -", 0, 0, 0.0f, 2.0f, ier);  // blank advances a cell; size 2
  ASSERT_EQ(rec.lines.size(), 2u);
  EXPECT_EQ(rec.lines[1].front(), (Pix{524, 500}));
  rec.clear();
  std::string bs = "-\b-";  // backspace overstrikes
  ITEXT1(500, 500, bs, 0, 0, 0.0f, 1.0f, ier);
  EXPECT_EQ(rec.lines[0], rec.lines[1]);
}

TEST_F(Text, DtextEscapesAndLines) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"\\101", "A"}, {"\\\\", "\\"}, {"\\9x1", "\\9x1"}, {"a\\102c", "aBc"}, {"", " "},
      {"\\12", "\\12"},
  };
  int ier;
  for (const auto& c : cases) {
    std::string t = c.in;
    DTEXT(1, 500, 500, t, static_cast<int>(t.size()), 0, 0, 0, ier);
    EXPECT_EQ(t, c.out) << c.in;
  }
  // a carriage return: the first line a half line up, the second one down
  rec.clear();
  std::string two = "-\r-";
  DTEXT(1, 500, 500, two, 3, 0, 0, 0, ier);
  ASSERT_EQ(rec.lines.size(), 2u);
  EXPECT_EQ(rec.lines[0].front().second, 505);
  EXPECT_EQ(rec.lines[1].front().second, 496);
}

TEST_F(Text, DtextColourSelectors) {
  SYMSET.ISTNCLR[1] = 111;
  SYMSET.ISTNCLR[5] = 555;
  SYMSET.ISTNCLR[3] = 333;
  HODTXT.IHODCLR = 999;
  DSPSET.IFRAME = 2;
  struct Case {
    int sel, colour;
  } cases[] = {{0, 1003}, {4, 111}, {5, 555}, {8, 333}, {9, 999}, {2, -1}};
  for (const auto& c : cases) {
    rec.clear();
    std::string t = "A";
    int ier;
    DTEXT(c.sel, 500, 500, t, 1, 0, 0, 0, ier);
    if (c.colour < 0)
      EXPECT_TRUE(rec.colours.empty());
    else
      EXPECT_EQ(rec.colours, std::vector<int>{c.colour});
  }
  LSECTMOD.LSECTON = true;  // section text: no colour, larger characters
  rec.clear();
  std::string t = "-";
  int ier;
  DTEXT(4, 500, 500, t, 1, 0, 0, 0, ier);
  EXPECT_TRUE(rec.colours.empty());
  EXPECT_EQ(rec.lines[0].front(), (Pix{497, 500}));  // (1+1-4)*1.25 = -2.5 -> -3
  LSECTMOD.LSECTON = false;
  HODTXT = HodTxtBlock{};
  DSPSET.IFRAME = 0;
}

TEST_F(Text, StyledBoxes) {
  COLTAB.IBKGCLR = 4242;
  DEVSTA.ITXSTY = 223;
  DEVSTA.ITXJST = 1;
  std::string t = "1020";
  int ier;
  DTEXT(1, 500, 500, t, 4, 0, 0, 0, ier);
  ASSERT_EQ(rec.fills.size(), 1u);  // filled with the background colour
  EXPECT_NE(std::find(rec.colours.begin(), rec.colours.end(), 4242), rec.colours.end());
  const auto& box = rec.fills[0];
  ASSERT_EQ(box.size(), 5u);
  // a point above the top
  const auto top = std::max_element(box.begin(), box.end(),
                                    [](const Pix& a, const Pix& b) { return a.second < b.second; });
  EXPECT_EQ(top - box.begin(), 1);
  // "H" above "1020": the H strokes lie higher than the digits
  int hy = -1, dy = 10000;
  for (const auto& l : rec.lines)
    if (l.size() == 7) hy = std::max(hy, l[1].second);  // the H stroke: 6 points + move
  for (const auto& l : rec.lines)
    if (l.size() != 7 && l.size() != 6) dy = std::min(dy, l[1].second);
  EXPECT_GT(hy, 500);
  // the outline is drawn (closed)
  bool closed = false;
  for (const auto& l : rec.lines)
    if (l.size() == 7 && l[1] == l.back() && l[1] == box[0]) closed = true;
  EXPECT_TRUE(closed);

  // text mode 2: only the box
  rec.clear();
  DEVSTA.ITXMOD = 2;
  DEVSTA.ITXSTY = 211;
  t = "ABC";
  DTEXT(1, 500, 500, t, 3, 45, 0, 0, ier);
  ASSERT_EQ(rec.lines.size(), 1u);
  EXPECT_EQ(rec.lines[0].size(), 6u);  // a closed rectangle, unrotated
  EXPECT_EQ(rec.lines[0][1].second, rec.lines[0][2].second);
  EXPECT_TRUE(rec.fills.empty());
}

TEST_F(Text, BoxEdgesOnlyAndDecorations) {
  DEVSTA.ITXSTY = 205;  // outline, bottom edge only
  int ier, boxclr = -1;
  ITXBOX(500, 500, 0, 0, 2, 1, boxclr, 0, ier);
  ASSERT_EQ(rec.lines.size(), 1u);
  EXPECT_EQ(rec.lines[0].size(), 3u);
  EXPECT_EQ(rec.lines[0][1].second, rec.lines[0][2].second);
  EXPECT_LT(rec.lines[0][1].second, 500);
}

TEST_F(Text, ItxsyTypes) {
  int ier = -1;
  ITXSY(8, 0, 0, 0, 500, 500, "X", 1, ier);  // unknown type: nothing
  EXPECT_EQ(ier, 0);
  EXPECT_TRUE(rec.lines.empty());
  // "12/" unrotated, style 111; the style and justification hold for the
  // symbol's own text and come back afterwards.
  DEVSTA.ITXSTY = 0;
  DEVSTA.ITXJST = 0;
  ITXSY(7, 0, 0, 30, 500, 500, "12345", 2, ier);
  EXPECT_EQ(DEVSTA.ITXSTY, 0);
  EXPECT_EQ(DEVSTA.ITXJST, 0);
  EXPECT_FALSE(rec.lines.empty());
  ITXSY(1, 0, 0, 0, 500, 500, "5", 1, ier);
  EXPECT_EQ(DEVSTA.ITXSTY, 0);
  DEVSTA.TXBOXS = 0;
  rec.clear();
  ITXSY(1, 0, 0, 0, 500, 500, "5", 1, ier);
  EXPECT_TRUE(rec.lines.empty());
}

TEST_F(Text, GtextTrimsTrailingBlanks) {
  int ier = -1;
  GTEXT(1, 500, 500, 0, 0, "-     ", 0, 0, 0, ier);
  EXPECT_EQ(ier, 0);
  ASSERT_EQ(rec.lines.size(), 1u);
}

TEST_F(Text, StyleDecorations) {
  int ier;
  // units digit 4: "0", the degree sign, ": " in front of the text
  DEVSTA.ITXSTY = 4;
  std::string t = "-";
  DTEXT(1, 500, 500, t, 1, 0, 0, 0, ier);
  ASSERT_EQ(rec.lines.size(), 5u);  // 0, degree, two dots of ":", "-"
  EXPECT_EQ(rec.lines.back().front(), (Pix{526, 500}));
  EXPECT_EQ(t, "-");  // the caller's text holds only the resolved escapes
  // units digit 2: the text with "L" on a line below
  rec.clear();
  DEVSTA.ITXSTY = 2;
  t = "-";
  DTEXT(1, 500, 500, t, 1, 0, 0, 0, ier);
  ASSERT_EQ(rec.lines.size(), 2u);
  EXPECT_EQ(rec.lines[0].front(), (Pix{498, 505}));
  EXPECT_EQ(rec.lines[1].size(), 4u);  // "L": a move and three points
  EXPECT_LT(rec.lines[1][1].second, 500);
  // units digit 3: "H" on a line above
  rec.clear();
  DEVSTA.ITXSTY = 3;
  DTEXT(1, 500, 500, t, 1, 0, 0, 0, ier);
  ASSERT_EQ(rec.lines.size(), 2u);
  EXPECT_EQ(rec.lines[1].front(), (Pix{498, 496}));
  EXPECT_GT(rec.lines[0][1].second, 500);
  DEVSTA.ITXSTY = 0;
}

}  // namespace
