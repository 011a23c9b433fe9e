// Grid values, extremum marks, value boxes and the stroked digits and
// letters, recorded as pen moves in pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/cntset.h"
#include "common/coltab.h"
#include "common/conint.h"
#include "common/dspsta.h"
#include "common/scrprm.h"
#include "display/contour_device.h"
#include "display/prtval.h"
#include "display/stationplot.h"
#include "kit/kit.h"
#include "plot/plot.h"

namespace {

using namespace zv;

struct Pen {
  float x, y;
  int pen;
  bool operator==(const Pen&) const = default;
};

struct PrtvalFixture : ::testing::Test {
  std::vector<Pen> pens;     // pixels (PENDRAW)
  std::vector<Pen> plots;    // plot units (PLOT)
  std::vector<Pen> cached;   // plot units (PLOTMP)
  std::vector<int> colours;  // SETCOLR
  void SetUp() override {
    reset_contour_device();
    CNTSET = CntSetBlock{};
    CONINT = ConIntBlock{};
    COLTAB = ColTabBlock{};
    DSPSTA = DspStaBlock{};
    SCRPRM = ScrPrmBlock{};
    SCRPRM.W = 1000;
    SCRPRM.H = 800;
    SCRPRM.PXW = 1.0f / 1000;
    SCRPRM.PXH = 1.0f / 800;
    ContourDevice& d = contour_device();
    d.pendraw = [this](float x, float y, int p) { pens.push_back({x, y, p}); };
    d.plot = [this](float x, float y, int p) { plots.push_back({x, y, p}); };
    d.plotmp = [this](float x, float y, int p) { cached.push_back({x, y, p}); };
    d.setcolr = [this](int c) { colours.push_back(c); };
    d.window_height = [] { return 800; };
    // Grid offsets onto the unit square: point (i, j) of an nx by ny grid
    // at (i/(nx-1), j/(ny-1)).
    d.ctrans = [](float* x, float* y, int& n, int nx, int ny) {
      for (int k = 0; k < n; ++k) {
        x[k] /= static_cast<float>(nx - 1);
        y[k] /= static_cast<float>(ny - 1);
      }
    };
  }
  void TearDown() override {
    reset_contour_device();
    COLTAB = ColTabBlock{};
    DSPSTA = DspStaBlock{};
    SCRPRM = ScrPrmBlock{};
    CNTSET = CntSetBlock{};
  }
  // Stroke moves only (the pen-19 frames left out).
  std::vector<Pen> strokes() const {
    std::vector<Pen> s;
    for (const Pen& p : pens)
      if (p.pen != 19) s.push_back(p);
    return s;
  }
  int frames() const {
    int n = 0;
    for (const Pen& p : pens) n += p.pen == 19;
    return n;
  }
};

// Expected pixel strokes of a text drawn from (ox, oy) with the digit table.
std::vector<Pen> expect(std::initializer_list<std::vector<int>> chars, float ox, float oy, float adv,
                        float ux, float uy) {
  std::vector<Pen> out;
  for (const std::vector<int>& c : chars) {
    for (int code : c) {
      const int a = std::abs(code);
      out.push_back({ox + (a / 10) * ux, oy + (a % 10) * uy, code < 0 ? 3 : 2});
    }
    ox += adv;
  }
  return out;
}

const std::vector<int> kMinus{-4, 44}, kPlus{-4, 44, -22, 26}, k1{-20, 28},
    k2{-8, 48, 44, 4, 0, 40}, k3{-8, 48, 44, 4, 44, 40, 0}, k7{-8, 48, 40};

TEST_F(PrtvalFixture, DigitStrokesOfSignedNumbersWithPenFrames) {
  // size 0.008 in a 1000 x 800 window: advance 8, glyph 5 wide, half height 7.
  const StrokeGeometry g = stroke_geometry(0.008f, 1000, 800);
  ASSERT_EQ(g.advance, 8);
  ASSERT_EQ(g.cw, 5);
  ASSERT_EQ(g.ch, 7);
  PLOTDG(0.1f, 0.25f, -123.0f, 0.008f, 0);
  EXPECT_EQ(strokes(), expect({kMinus, k1, k2, k3}, 100, 200, 8, 5 / 4.0f, 7 / 4.0f));
  ASSERT_EQ(pens.size(), strokes().size() + 2);
  EXPECT_EQ(pens.front(), (Pen{0, 0, 19}));
  EXPECT_EQ(pens.back(), (Pen{0, 1, 19}));

  pens.clear();
  COLTAB.ISGNSW = 1;  // "PPLS"
  PLTDIG(0.5f, 0.5f, 7.2f, 0.008f, 0);
  EXPECT_EQ(strokes(), expect({kPlus, k7}, 500, 400, 8, 5 / 4.0f, 7 / 4.0f));
  // A negative value keeps its minus sign under "PPLS"; zero has no sign.
  pens.clear();
  PLTDIG(0.5f, 0.5f, -7.0f, 0.008f, 0);
  EXPECT_EQ(strokes(), expect({kMinus, k7}, 500, 400, 8, 5 / 4.0f, 7 / 4.0f));
  pens.clear();
  PLTDIG(0.5f, 0.5f, -0.2f, 0.008f, 0);
  EXPECT_EQ(strokes().size(), 5u);  // "0" alone
  // Above 10 pixels of advance the glyph keeps the shape of a 10-pixel
  // advance (6 wide, half height 5) scaled with the advance: 0.6 and 0.5 of
  // it, so the digits of a label stay as close as at 10 pixels.
  const StrokeGeometry big = stroke_geometry(0.02f, 1000, 800);
  EXPECT_EQ(big.advance, 20);
  EXPECT_EQ(big.cw, 12);
  EXPECT_EQ(big.ch, 10);
  const StrokeGeometry wide = stroke_geometry(0.006f, 2400, 1348);  // 1920 px and wider
  EXPECT_EQ(wide.advance, 14);
  EXPECT_EQ(wide.cw, 8);
  EXPECT_EQ(wide.ch, 7);
}

TEST_F(PrtvalFixture, LetterStrokesOnTheirEightByEightGrid) {
  struct Case {
    char letter;
    std::vector<int> codes;
  } cases[] = {{'L', {-8, 0, 80}},
               {'H', {-88, 80, 84, 4, 8, 0}},
               {'X', {-88, 0, -8, 80}},
               {'N', {-88, 80, 8, 0}}};
  for (const Case& c : cases) {
    pens.clear();
    PLTMXN(0.2f, 0.5f, 0.008f, c.letter, 1);
    EXPECT_EQ(strokes(), expect({c.codes}, 200, 400, 8, 5 / 2.0f, 7 / 2.0f)) << c.letter;
    EXPECT_EQ(frames(), 2);
  }
}

TEST_F(PrtvalFixture, PatternedColourIsSwitchedSolidForStrokesAndRestored) {
  COLTAB.ILINPAT = 3;
  COLTAB.ICLRSEL = 5;
  int pattern_while_drawing = 99;
  contour_device().pendraw = [&](float, float, int) { pattern_while_drawing = COLTAB.ILINPAT; };
  PLTDIG(0.1f, 0.1f, 5, 0.008f, 0);
  EXPECT_EQ(pattern_while_drawing, -1);
  EXPECT_EQ(COLTAB.ILINPAT, 3);
  EXPECT_EQ(colours, (std::vector<int>{5, 5}));
  // Section displays copy every stroke point into the cache in plot units,
  // and draw it that way only: a second drawing in whole pixels would lie a
  // pixel beside it (bold labels).
  DSPSTA.IDSPTYP = 4;
  COLTAB.ILINPAT = 0;
  contour_device().pendraw = [this](float x, float y, int p) { pens.push_back({x, y, p}); };
  PLTDIG(0.1f, 0.25f, 1, 0.008f, 0);
  ASSERT_EQ(cached.size(), 2u);
  EXPECT_FLOAT_EQ(cached[1].x, (100 + 2 * 1.25f) / 1000);
  EXPECT_FLOAT_EQ(cached[1].y, (200 + 8 * 1.75f) / 800);
  int strokes = 0;
  for (const Pen& p : pens) strokes += p.pen == 2 || p.pen == 3;
  EXPECT_EQ(strokes, 0) << "a stroke drawn twice";
}

TEST_F(PrtvalFixture, BoxStrokesAndTheMoveOnlyRange) {
  PLTBOX(0.5f, 0.5f, 0.03f);
  ASSERT_EQ(plots.size(), 12u);
  const float hx = 0.333f * 0.03f, hy = 0.015f;
  const int codes[12] = {-13, 11, 31, 33, 13, 31, -11, 33, -23, 21, -32, 12};
  for (int k = 0; k < 12; ++k) {
    const int a = std::abs(codes[k]);
    EXPECT_FLOAT_EQ(plots[k].x, 0.5f + (a / 10 - 2) * hx) << k;
    EXPECT_FLOAT_EQ(plots[k].y, 0.5f + (a % 10 - 2) * hy) << k;
    EXPECT_EQ(plots[k].pen, codes[k] < 0 ? 3 : 2) << k;
  }
  plots.clear();
  PLTBOX(0.5f, 0.5f, 50000.0f);
  ASSERT_EQ(plots.size(), 12u);
  for (const Pen& p : plots) EXPECT_EQ(p.pen, 3);
}

// Records each PLTMXN/PLTDIG call by its kind through the stroke count of
// the first character, and the point it belongs to.
struct Drawn {
  std::string kind;  // "H", "L", "X", "N" or "value"
  float x, y;        // origin in plot units
  float x2 = 0, y2 = 0;  // the far corner of its strokes
};

std::vector<Drawn> drawn_items(const std::vector<Pen>& pens) {
  std::vector<Drawn> out;
  std::vector<Pen> cur;
  for (const Pen& p : pens) {
    if (p.pen == 19 && p.y == 0) {
      cur.clear();
      continue;
    }
    if (p.pen == 19) {
      // Classify the letter by its stroke pattern; anything else is a value.
      std::string kind = "value";
      if (cur.size() == 3 && cur[0].pen == 3 && cur[2].x > cur[1].x) kind = "L";
      else if (cur.size() == 6) kind = cur[0].pen == 3 && cur[2].y > cur[1].y && cur[5].y < cur[4].y ? "H" : "value";
      else if (cur.size() == 4 && cur[2].pen == 3) kind = "X";
      else if (cur.size() == 4 && cur[1].x == cur[0].x && cur[2].y == cur[0].y) kind = "N";
      out.push_back({kind, 0, 0});
      // Origin: the leftmost x and lowest y of the strokes; the far corner:
      // the rightmost x and highest y.
      float mx = 1e9f, my = 1e9f, fx = -1e9f, fy = -1e9f;
      for (const Pen& q : cur) {
        mx = std::min(mx, q.x);
        my = std::min(my, q.y);
        fx = std::max(fx, q.x);
        fy = std::max(fy, q.y);
      }
      out.back().x = mx / 1000.0f;
      out.back().y = my / 800.0f;
      out.back().x2 = fx / 1000.0f;
      out.back().y2 = fy / 800.0f;
      continue;
    }
    cur.push_back(p);
  }
  return out;
}

std::vector<float> gaussians(int nx, int ny, float hi_i, float hi_j, float lo_i, float lo_j) {
  std::vector<float> g(static_cast<std::size_t>(nx) * ny);
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      const float a = (i - hi_i) * (i - hi_i) + (j - hi_j) * (j - hi_j);
      const float b = (i - lo_i) * (i - lo_i) + (j - lo_j) * (j - lo_j);
      g[static_cast<std::size_t>(j) * nx + i] = 5500 + 100 * std::exp(-a / 18) - 80 * std::exp(-b / 18);
    }
  return g;
}

TEST_F(PrtvalFixture, HighAndLowOfAnalyticFieldAtTheirGridPoints) {
  const int nx = 21, ny = 17;
  const std::vector<float> g = gaussians(nx, ny, 5, 11, 15, 4);
  struct Case {
    const char* word;
    const char* hi;
    const char* lo;
  } cases[] = {{"HILO", "H", "L"}, {"MXMN", "X", "N"}};
  // A value drawn at the size asked, for the letters' size.
  const std::vector<float> one(9, 5.0f);
  pens.clear();
  PRTVAL(one.data(), 3, 3, 0, 0.01f, 0, 0, "DAT", "");
  const std::vector<Drawn> values = drawn_items(pens);
  ASSERT_FALSE(values.empty());
  const float digit_height = values[0].y2 - values[0].y;
  for (const Case& c : cases) {
    clear_label_boxes();
    pens.clear();
    PRTVAL(g.data(), nx, ny, 0, 0.01f, 0, -0.01f, "", c.word);
    const float dy = -0.01f / (ny - 1);
    int inside_hi = 0, inside_lo = 0;
    for (const Drawn& m : drawn_items(pens)) {
      ASSERT_TRUE(m.kind == c.hi || m.kind == c.lo) << m.kind;
      // The letter stands centred above its point (the offsets asked
      // added), less than its height above it, and half as tall again as
      // the digits of a value at least.
      const int i = static_cast<int>(std::lround(0.5f * (m.x + m.x2) * (nx - 1)));
      const int j = static_cast<int>(std::lround((m.y - dy) * (ny - 1)));
      EXPECT_NEAR(0.5f * (m.x + m.x2), i / 20.0f, 1.5e-3f);
      EXPECT_GT(m.y, j / 16.0f + dy);
      EXPECT_LT(m.y - (j / 16.0f + dy), m.y2 - m.y);
      EXPECT_GE(m.y2 - m.y, 1.5f * digit_height);
      // Only the analytic extrema are marked: the tails of the two bumps
      // leave border points higher or lower than their inside neighbours,
      // but a point on the border is no closed centre.
      EXPECT_TRUE(i > 0 && j > 0 && i < nx - 1 && j < ny - 1) << i << " " << j;
      if (m.kind == c.hi) {
        ++inside_hi;
        EXPECT_EQ(i, 5);
        EXPECT_EQ(j, 11);
      } else {
        ++inside_lo;
        EXPECT_EQ(i, 15);
        EXPECT_EQ(j, 4);
      }
    }
    EXPECT_EQ(inside_hi, 1) << c.word;
    EXPECT_EQ(inside_lo, 1) << c.word;
  }
  // Only maximum letters for "MAXD", and no values.
  pens.clear();
  PRTVAL(g.data(), nx, ny, 0, 0.01f, 0, -0.01f, "", "MAXD");
  const std::vector<Drawn> d = drawn_items(pens);
  ASSERT_FALSE(d.empty());
  for (const Drawn& m : d) EXPECT_EQ(m.kind, "X");
  // With "DAT" every other point shows its value.
  pens.clear();
  PRTVAL(g.data(), nx, ny, 0, 0.01f, 0, -0.01f, "DAT", "MAXD");
  EXPECT_EQ(drawn_items(pens).size(), static_cast<std::size_t>(nx * ny));
  EXPECT_EQ(CNTSET.LBLOPT, 0);
}

TEST_F(PrtvalFixture, PlateauMarkedOnceAndBorderPointsNeverMarked) {
  // 6 x 5 grid, a flat top of 2 x 2 at columns 2-3, rows 1-2 (0-based); a
  // border maximum at (5, 4) larger than its three inside neighbours, which
  // is no closed centre and gets no mark.
  const int nx = 6, ny = 5;
  std::vector<float> g(nx * ny, 0.0f);
  for (int j = 1; j <= 2; ++j)
    for (int i = 2; i <= 3; ++i) g[j * nx + i] = 7;
  g[4 * nx + 5] = 3;
  g[0] = -2;  // corner minimum
  clear_label_boxes();
  pens.clear();
  PRTVAL(g.data(), nx, ny, 0, 0.01f, 0, 0, "", "MAXS");
  const std::vector<Drawn> d = drawn_items(pens);
  ASSERT_EQ(d.size(), 1u);
  // The flat top: highest row (2), first column (2); the letter centred
  // above it.
  EXPECT_NEAR(0.5f * (d[0].x + d[0].x2), 2 / 5.0f, 2e-3f);
  EXPECT_GT(d[0].y, 2 / 4.0f);
  EXPECT_LT(d[0].y - 2 / 4.0f, d[0].y2 - d[0].y);
  // Minima: the corner minimum (-2) and the zeros along the border are not
  // marked; inside, the zeros of row 3 and of column 1 next to the flat
  // top are minima among equal neighbours, marked once per flat stretch.
  clear_label_boxes();
  pens.clear();
  PRTVAL(g.data(), nx, ny, 0, 0.01f, 0, 0, "", "MINS");
  std::vector<Drawn> m = drawn_items(pens);
  for (const Drawn& x : m) {
    EXPECT_EQ(x.kind, "N");
    const int i = static_cast<int>(std::lround(0.5f * (x.x + x.x2) * 5));
    const int j = static_cast<int>(std::lround(x.y * 4));
    EXPECT_TRUE(i > 0 && j > 0 && i < nx - 1 && j < ny - 1) << i << " " << j;
  }
}

TEST_F(PrtvalFixture, ValuesDigitsOffsetsBoxesAndEmptyGrids) {
  const int nx = 5, ny = 5;
  auto first_value = [&](std::vector<float> g, const char* word, float yoff) {
    pens.clear();
    PRTVAL(g.data(), nx, ny, 0, 0.01f, 0, yoff, word, "");
    return drawn_items(pens);
  };
  // A four-digit field: every digit (5 digits drawn as 4 characters).
  std::vector<float> g(nx * ny, 5640.0f);
  g[3] = 5580.0f;
  pens.clear();
  PRTVAL(g.data(), nx, ny, 0, 0.01f, 0, 0, "DAT", "");
  // "5640" = 4 characters: the strokes of 5, 6, 4, 0 (6+5+5+5 = 21 points).
  ASSERT_EQ(frames(), 2 * nx * ny);
  EXPECT_EQ(strokes().size(), static_cast<std::size_t>(24 * 21 + (6 + 6 + 8 + 5)));
  // Pressures in Pa: the first four digits (101325 -> 1013).
  std::vector<float> p(nx * ny, 101325.0f);
  p[0] = 100000.0f;
  pens.clear();
  PRTVAL(p.data(), nx, ny, 0, 0.01f, 0, 0, "DAT", "");
  // 1013: strokes of 1, 0, 1, 3 = 2 + 5 + 2 + 7 = 16 per point (1000: 2+5+5+5).
  EXPECT_EQ(strokes().size(), static_cast<std::size_t>(24 * 16 + 17));
  // "DATT": values 0.2 grid steps above their points, lower left at y - L.
  std::vector<float> one(nx * ny, 9.9E31f);
  one[2 * nx + 2] = 5.0f;
  one[4] = 7.0f;
  const std::vector<Drawn> d = first_value(one, "DATT", 0.2f);
  ASSERT_EQ(d.size(), 2u);
  const float L = 0.005f;
  EXPECT_NEAR(d[0].y, 0.5f + 0.2f * 0.25f - L, 2e-3f);
  // "BOX3": box 3 times the text size (size -0.02: D 0.01, scale 2).
  plots.clear();
  PRTVAL(one.data(), nx, ny, 0, -0.02f, 0, 0, "BOX3", "");
  ASSERT_EQ(plots.size(), 24u);
  EXPECT_FLOAT_EQ(plots[12].y - plots[13].y, 0.03f);  // second box: 2 hy = size
  // Nothing for grids without valid values.
  for (float fill : {-9999.0f, 9.9E31f}) {
    std::vector<float> m(nx * ny, fill);
    pens.clear();
    plots.clear();
    PRTVAL(m.data(), nx, ny, 0, 0.01f, 0, 0, "DAT", "HILO");
    PRTVAL(m.data(), nx, ny, 0, -0.02f, 0, 0, "BOX3", "");
    EXPECT_TRUE(pens.empty());
    EXPECT_TRUE(plots.empty());
  }
  // A missing point among valid ones is never drawn, -9999 included.
  std::vector<float> mixed(nx * ny, 12.0f);
  mixed[7] = -9999.0f;
  mixed[8] = -9.9E31f;
  pens.clear();
  PRTVAL(mixed.data(), nx, ny, 0, 0.01f, 0, 0, "DAT", "");
  EXPECT_EQ(frames(), 2 * (nx * ny - 2));
  // Values outside VMN..VMX are skipped.
  CONINT.VMX = 11;
  pens.clear();
  PRTVAL(g.data(), nx, ny, 0, 0.01f, 0, 0, "DAT", "");
  EXPECT_TRUE(pens.empty());
}

}  // namespace

namespace {

// A high's letter and a value are stroked with a pen one pixel wide after
// contours drawn four pixels wide (LNW4), so that the parts of a letter or
// digit a few pixels apart stay apart; the wide pen is back after them.
TEST_F(PrtvalFixture, LettersAndValuesAreStrokedThinAfterAWideLine) {
  kit::reset();
  kit::start(kit::BackendKind::Headless);
  kit::set_headless_screen(1000, 800);
  kit::RootOptions r;
  r.width = 1000;
  r.height = 800;
  ASSERT_EQ(kit::open_root(r), kit::kRootWindow);
  ASSERT_TRUE(kit::select_window(kit::kRootWindow));
  kit::set_line_width(4);
  std::vector<int> widths;
  contour_device().pendraw = [&](float, float, int p) {
    if (p != 19) widths.push_back(kit::line_width());
  };
  const int nx = 21, ny = 17;
  const std::vector<float> g = gaussians(nx, ny, 5, 11, 15, 4);
  clear_label_boxes();
  PRTVAL(g.data(), nx, ny, 0, 0.01f, 0, 0, "", "HILO");
  PRTVAL(g.data(), 3, 3, 0, 0.01f, 0, 0, "DAT", "");
  ASSERT_FALSE(widths.empty());
  for (const int w : widths) EXPECT_EQ(w, 1);
  EXPECT_EQ(kit::line_width(), 4);
  kit::reset();
}

// A high's letter keeps clear of a label already in the picture (a contour
// label just above the high): it goes below its point instead, still
// centred on it.
TEST_F(PrtvalFixture, ALetterKeepsClearOfALabelAboveItsPoint) {
  const int nx = 21, ny = 17;
  const std::vector<float> g = gaussians(nx, ny, 5, 11, 15, 4);
  const float hx = 5 / 20.0f, hy = 11 / 16.0f;
  clear_label_boxes();
  reserve_label_box(hx - 0.05f, hy + 0.001f, hx + 0.05f, hy + 0.08f);
  pens.clear();
  PRTVAL(g.data(), nx, ny, 0, 0.01f, 0, 0, "", "HIIS");
  const std::vector<Drawn> d = drawn_items(pens);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].kind, "H");
  EXPECT_NEAR(0.5f * (d[0].x + d[0].x2), hx, 1.5e-3f);
  EXPECT_LT(d[0].y2, hy);
  clear_label_boxes();
}

}  // namespace
