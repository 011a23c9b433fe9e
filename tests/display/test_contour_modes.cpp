// Toolkit contour modes: colour fill with a KIND 3 file, the colour key and
// "NOSCALE", colour spreading, gradient fill clipping, the colour bar.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <set>
#include <vector>

#include "common/cfgfil.h"
#include "common/coltab.h"
#include "common/pltarea.h"
#include "common/runlog.h"
#include "display/cntengine.h"
#include "display/colorbar.h"
#include "display/contour_device.h"
#include "display/ctourlvl.h"
#include "kit/contour_engine.h"
#include "kit/kit.h"
#include "support/progdir.h"

namespace {

using namespace zv;

struct ModeFixture : ::testing::Test {
  zvtest::ProgDir pd;
  kit::RecordingCanvas rec;
  void SetUp() override {
    runlog_open(pd.at("ZORVANTIX.LOG"));
    CFGFIL = CfgFilBlock{};
    COLTAB = ColTabBlock{};
    PLTAREA = PltAreaBlock{0.05f, 0.05f, 0.95f, 0.95f};
    reset_contour_device();
    kit::set_contour_canvas(&rec);
  }
  void TearDown() override {
    kit::set_contour_canvas(nullptr);
    runlog_close();
    reset_contour_device();
  }
};

const int NX = 71, NY = 21;
std::vector<float> ramp() {  // value = column index 0..70
  std::vector<float> g(NX * NY);
  for (int j = 0; j < NY; ++j)
    for (int i = 0; i < NX; ++i) g[j * NX + i] = static_cast<float>(i);
  return g;
}

TEST_F(ModeFixture, Kind3FileFillsExactlySixBandsInItsColours) {
  pd.write_text("USER/SIX.DAT",
                "3\n6\n6\n10\n20\n30\n40\n50\n60\n!\n255 0 0\n0 255 0\n0 0 255\n255 255 0\n0 255 255\n255 0 255\n*\n");
  CFGFIL.CCFGNAM = Chars<80>("SIX");
  CFGFIL.ICNTMODE = 4;
  CFGFIL.NFILCOL = 17;
  const int want[6] = {kit::rgb(255, 0, 0), kit::rgb(0, 255, 0), kit::rgb(0, 0, 255),
                       kit::rgb(255, 255, 0), kit::rgb(0, 255, 255), kit::rgb(255, 0, 255)};
  kit::RasterCanvas ras(700, 300, 0xFFFFFF);
  kit::set_contour_canvas(&ras);
  std::vector<float> g = ramp();
  std::vector<float> lv(MAXCLEV, 0.0f);
  std::vector<int> cod(MAXCLEV);
  // Whatever the interval rules computed (here 3 levels) the file decides.
  lv[0] = 5;
  lv[1] = 15;
  lv[2] = 25;
  CTOURFILL(g.data(), NX, NY, cod.data(), lv.data(), lv.data(), 0, 70, 3, 0);
  EXPECT_EQ(CFGFIL.NFILCOL, 17);  // restored
  for (int k = 0; k < 6; ++k) EXPECT_EQ(lv[k], 10.0f * (k + 1));
  // Sample pixel centres inside the plot: the value there is the grid
  // column position (the default grid-to-plot mapping is linear).
  const kit::NodeMap m = contour_node_map(NX, NY);
  std::set<int> seen;
  int checked = 0;
  for (int row = 20; row < 280; row += 7)
    for (int col = 0; col < 700; col += 3) {
      double x, y;
      ras.pixel_centre(col, row, x, y);
      const double gi = (x - m.x0) / m.dx, gj = (y - m.y0) / m.dy;
      if (gi < 0 || gi > NX - 1 || gj < 0 || gj > NY - 1) continue;
      if (x > 0.9) continue;  // the key right of the plot may overlay the fill
      const double v = gi;
      const int px = ras.pixel(col, row);
      if (std::fabs(v - std::round(v / 10) * 10) < 0.2) continue;  // edges
      ++checked;
      if (v < 10) {
        EXPECT_EQ(px, 0xFFFFFF) << v;
      } else {
        const int band = std::min(static_cast<int>(v / 10), 6);
        EXPECT_EQ(px, want[band - 1]) << v;
        seen.insert(px);
      }
    }
  EXPECT_GT(checked, 1000);
  EXPECT_EQ(seen.size(), 6u);
  // The key lists the six levels.
  ASSERT_EQ(fill_key_labels().size(), 6u);
  EXPECT_EQ(fill_key_labels()[0], "       10");  // the decimals the levels need
}

// The key labels carry the decimals the file's levels need, the same for
// every label: none for whole levels, one for halves, two for quarters.
TEST_F(ModeFixture, KeyLabelsCarryTheDecimalsTheLevelsNeed) {
  struct Case {
    const char* levels;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"0\n10\n20\n", {"        0", "       10", "       20"}},
      {"0\n2.5\n5\n", {"      0.0", "      2.5", "      5.0"}},
      {"-0.25\n0\n0.5\n", {"    -0.25", "     0.00", "     0.50"}},
      {"1000\n1004\n1008\n", {"     1000", "     1004", "     1008"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.levels);
    pd.write_text("USER/THREE.DAT", std::string("3\n3\n3\n") + c.levels + "!\n255 0 0\n0 255 0\n0 0 255\n*\n");
    CFGFIL.CCFGNAM = Chars<80>("THREE");
    CFGFIL.ICNTMODE = 4;
    kit::RasterCanvas ras(300, 100, 0xFFFFFF);
    kit::set_contour_canvas(&ras);
    std::vector<float> g = ramp();
    std::vector<float> lv(MAXCLEV, 0.0f);
    std::vector<int> cod(MAXCLEV);
    lv[0] = 5;
    CTOURFILL(g.data(), NX, NY, cod.data(), lv.data(), lv.data(), 0, 70, 1, 0);
    EXPECT_EQ(fill_key_labels(), c.want);
  }
}

TEST_F(ModeFixture, NoscaleSuppressesTheKeyOnce) {
  CFGFIL.ICNTMODE = 4;
  std::vector<float> g = ramp();
  std::vector<float> lv{10, 20, 30, 40};
  std::vector<int> cod(4);
  CFGFIL.LCOLSCL = false;  // "NOSCALE"
  CTOURFILL(g.data(), NX, NY, cod.data(), lv.data(), lv.data(), 0, 70, 4, 0);
  EXPECT_TRUE(rec.texts.empty());
  EXPECT_TRUE(CFGFIL.LCOLSCL);
  EXPECT_GT(rec.pieces, 0u);
  CTOURFILL(g.data(), NX, NY, cod.data(), lv.data(), lv.data(), 0, 70, 4, 0);
  EXPECT_EQ(rec.texts.size(), 5u);  // a blank for the minimum 0 and the four levels
  EXPECT_LE(PLTAREA.X2, 0.9f);
  // The gradient modes obey it too.
  rec.texts.clear();
  CFGFIL.LCOLSCL = false;
  std::vector<float> h = ramp();
  CTOURFILLGRAD(h.data(), NX, NY, cod.data(), lv.data(), lv.data(), 0, 70, 4, 0);
  EXPECT_TRUE(rec.texts.empty());
  CTOURFILLGRAD(h.data(), NX, NY, cod.data(), lv.data(), lv.data(), 0, 70, 4, 0);
  EXPECT_EQ(rec.texts, (std::vector<std::string>{"Min", "Max"}));
}

TEST_F(ModeFixture, NoFileSpreadsLineGradientColours) {
  CFGFIL.ICNTMODE = 4;
  CFGFIL.ILGRMIN[2] = 255;  // blue
  CFGFIL.ILGRMAX[0] = 255;  // red
  std::vector<float> g = ramp();
  std::vector<float> lv{10, 20, 30, 40, 50, 60, 65, 66, 67, 68};
  std::vector<int> cod(10);
  CTOURFILL(g.data(), NX, NY, cod.data(), lv.data(), lv.data(), 0, 70, 10, 0);
  // 11 bands (the minimum 0 starts the first), the key's column cleared in
  // the background colour, 11 key boxes
  ASSERT_EQ(rec.fill_colours.size(), 11u + 1u + 11u);
  EXPECT_EQ(rec.fill_colours.front(), kit::rgb(0, 0, 255));
  EXPECT_EQ(rec.fill_colours[10], kit::rgb(255, 0, 0));
  ASSERT_EQ(fill_key_labels().size(), 11u);
  EXPECT_EQ(fill_key_labels()[0], "         ");  // the minimum is no level
  EXPECT_EQ(fill_key_labels()[1], "       10");
}

// Computed levels (KIND 1 or 2, with or without a file) start above the
// grid's minimum; the fill starts at the minimum, so no area of the grid is
// left blank.  Explicit levels (KIND 3) keep the area below the first level
// unfilled (the Kind3 test above).
TEST_F(ModeFixture, ComputedLevelsFillFromTheMinimum) {
  struct Case {
    const char* file;  // nullptr: no configuration file
    int low_colour;
  } cases[] = {
      {nullptr, kit::rgb(0, 0, 255)},
      {"1\n2\n2\n-9.8E29\n9.8E29\n!\n0 128 0\n255 255 0\n*\n", kit::rgb(0, 128, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file ? "KIND 1 file" : "no file");
    CFGFIL = CfgFilBlock{};
    CFGFIL.ICNTMODE = 4;
    CFGFIL.ILGRMIN[2] = 255;  // blue
    CFGFIL.ILGRMAX[0] = 255;  // red
    if (c.file) {
      pd.write_text("USER/KIND1.DAT", c.file);
      CFGFIL.CCFGNAM = Chars<80>("KIND1");
    }
    kit::RasterCanvas ras(700, 300, 0xFFFFFF);
    kit::set_contour_canvas(&ras);
    std::vector<float> g = ramp();
    std::vector<float> lv(MAXCLEV, 0.0f);
    for (int k = 0; k < 6; ++k) lv[k] = 10.0f * (k + 1);
    std::vector<int> cod(MAXCLEV);
    CTOURFILL(g.data(), NX, NY, cod.data(), lv.data(), lv.data(), 0, 70, 6, 0);
    const kit::NodeMap m = contour_node_map(NX, NY);
    int checked = 0, low = 0;
    for (int row = 20; row < 280; row += 7)
      for (int col = 0; col < 700; col += 3) {
        double x, y;
        ras.pixel_centre(col, row, x, y);
        const double gi = (x - m.x0) / m.dx, gj = (y - m.y0) / m.dy;
        if (gi < 0.2 || gi > NX - 1.2 || gj < 0.2 || gj > NY - 1.2) continue;
        if (x > 0.9) continue;  // the key
        ++checked;
        const int px = ras.pixel(col, row);
        EXPECT_NE(px, 0xFFFFFF) << "blank at value " << gi;
        if (gi < 9.8) {
          EXPECT_EQ(px, c.low_colour) << gi;
          ++low;
        }
      }
    EXPECT_GT(checked, 1000);
    EXPECT_GT(low, 100);
    ASSERT_EQ(fill_key_labels().size(), 7u);
    EXPECT_EQ(fill_key_labels()[0], "         ");  // the minimum is no level
    EXPECT_EQ(fill_key_labels()[1], "       10");
    kit::set_contour_canvas(&rec);
  }
}

TEST(ContourColours, SpreadTwoColoursOverTenLevels) {
  int ir[500] = {0, 90}, ig[500] = {0, 0}, ib[500] = {90, 0};
  int r[500], g[500], b[500];
  CTOURFILLCOLORINTP(10, 2, ir, ig, ib, r, g, b);
  EXPECT_EQ(r[0], 0);
  EXPECT_EQ(b[0], 90);
  for (int l = 2; l <= 9; ++l) {
    EXPECT_EQ(r[l - 1], 10 * (l - 1)) << l;
    EXPECT_EQ(b[l - 1], 90 - 10 * (l - 1)) << l;
  }
  EXPECT_EQ(r[8], 80);  // level 9 short of colour 2
  EXPECT_EQ(r[9], 90);  // level 10 colour 2
  EXPECT_EQ(b[9], 0);
  // Not defined for one colour: tables stay cleared.
  CTOURFILLCOLORINTP(10, 1, ir, ig, ib, r, g, b);
  EXPECT_EQ(r[0] + b[0] + r[9], 0);
}

TEST_F(ModeFixture, GradientFillClipsToFileRangeButSpansData) {
  pd.write_text("USER/GR.DAT", "20\n40\n0 0 0\n250 250 250\n*\n");
  CFGFIL.CCFGNAM = Chars<80>("GR");
  std::vector<float> g = ramp();
  std::vector<int> cod(1);
  std::vector<float> lv(1);
  CTOURFILLGRAD(g.data(), NX, NY, cod.data(), lv.data(), lv.data(), 0, 70, 0, 0);
  for (float v : g) {
    EXPECT_GE(v, 20);
    EXPECT_LE(v, 40);
  }
  // Colours span 0..70: the darkest drawn band is not black.
  ASSERT_FALSE(rec.fill_colours.empty());
  const int first = rec.fill_colours.front();
  EXPECT_GT(kit::red_of(first), 60);
  EXPECT_LT(kit::red_of(first), 80);
  EXPECT_NE(pd.read_text("ZORVANTIX.LOG").find("CTOURFILLGRAD: X1,Y1,X2,Y2 = "), std::string::npos);
}

TEST_F(ModeFixture, GradientLinesFromLowToHighColour) {
  CFGFIL.ILGRMIN[2] = 255;
  CFGFIL.ILGRMAX[0] = 255;
  std::vector<float> g = ramp();
  std::vector<float> lv{10, 30, 60};
  std::vector<int> cod(3);
  CTOURLINEGRAD(g.data(), NX, NY, cod.data(), lv.data(), lv.data(), 0, 70, 3, 0);
  // Each line may come in pieces (the gaps of its labels): one colour per
  // level, in level order.
  std::vector<int> colours = rec.line_colours;
  colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
  ASSERT_EQ(colours.size(), 3u);
  // Without a file: the lowest contour in the low colour, the highest in
  // the high colour, the others by value between them.
  EXPECT_EQ(colours[0], kit::rgb(0, 0, 255));
  EXPECT_EQ(colours[1], kit::mix_colour(kit::rgb(0, 0, 255), kit::rgb(255, 0, 0), 20 / 50.0));
  EXPECT_EQ(colours[2], kit::rgb(255, 0, 0));
  EXPECT_EQ(rec.texts, (std::vector<std::string>{"Min", "Max"}));
}

TEST_F(ModeFixture, LinesInCurrentColour) {
  contour_device().current_packed_colour = [] { return 0x00AA00; };
  std::vector<float> g = ramp();
  std::vector<float> lv{10, 30};
  std::vector<int> cod(2);
  CTOURLINE(g.data(), NX, NY, cod.data(), lv.data(), lv.data(), 0, 70, 2, 0);
  ASSERT_GE(rec.line_colours.size(), 2u);
  for (int c : rec.line_colours) EXPECT_EQ(c, 0x00AA00);
}

// The line pattern words draw as they say: DOTS dotted, DASH dashed (the
// kit's styles 2, dots one pixel long, and 1, dashes of six), LINE solid.
TEST_F(ModeFixture, LinePatternWordsDrawTheirPattern) {
  contour_device().current_packed_colour = [] { return 0; };
  struct Case {
    int linpat;  // the word's place: LINE 0, DOTS 1, DASH 2
    int style;
  } const cases[] = {{0, 0}, {1, 2}, {2, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.linpat);
    COLTAB.ILINPAT = c.linpat;
    rec.line_styles.clear();
    std::vector<float> g = ramp();
    std::vector<float> lv{10, 30};
    std::vector<int> cod(2);
    CTOURLINE(g.data(), NX, NY, cod.data(), lv.data(), lv.data(), 0, 70, 2, 0);
    ASSERT_FALSE(rec.line_styles.empty());
    for (int s : rec.line_styles) EXPECT_EQ(s, c.style);
  }
  COLTAB.ILINPAT = 0;
}

TEST(ColourBar, RowsByWindowHeight) {
  EXPECT_EQ(clrbar_rows(600), 2);
  EXPECT_EQ(clrbar_rows(800), 4);
  EXPECT_EQ(clrbar_rows(1200), 6);
}

TEST(ColourBar, DrawsColoursAndRestoresOverride) {
  reset_contour_device();
  int moves = 0, draws = 0;
  std::vector<int> cols;
  float lastx = -1;
  contour_device().window_height = [] { return 800; };
  contour_device().plot = [&](float x, float, int pen) {
    (pen == 3 ? moves : draws)++;
    lastx = x;
  };
  contour_device().setcolr = [&](int n) { cols.push_back(n); };
  COLTAB.ICURCLR = 7;
  COLTAB.ILINPAT = 3;
  CLRBAR();
  EXPECT_EQ(draws, 4 * 35);
  EXPECT_EQ(cols.size(), 4u * 35u);
  EXPECT_EQ(cols[34], 35);
  EXPECT_NEAR(lastx, 1.0f, 1e-4);
  EXPECT_EQ(COLTAB.ICURCLR, 7);
  EXPECT_EQ(COLTAB.ILINPAT, 3);
  CLRNUM(12);
  EXPECT_EQ(COLTAB.ICURCLR, 12);
  COLTAB = ColTabBlock{};
  reset_contour_device();
}

}  // namespace
