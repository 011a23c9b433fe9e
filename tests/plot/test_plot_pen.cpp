/*
 * Checks colour choice, pen moves, page records, line attributes and dash patterns by calling the
 * routines and reading back what they leave behind. Results show up in two places: the shared
 * global blocks such as COLTAB, DEVSTA and GATTR, and the lines, styles, colours and raw page
 * bytes collected by the fixture's recorder. Because the blocks are global, the fixture sets up
 * plot state before each test and undoes its hooks afterwards. Tests that read page records set
 * PGSTA.IPGSTA to 1 first.
 */
#include <gtest/gtest.h>

#include "common/endian.h"
#include "common/hooks_map.h"
#include "common/lblsta.h"
#include "plot_rec.h"

using namespace zv;
using zvtest::Pix;

namespace {

class Pen : public ::testing::Test {
 protected:
  void SetUp() override {
    zvtest::fresh_plot_state();
    rec.install();
  }
  // Some tests switch IPGSTA on and leave it on, so it goes back to 0 here along with the surface
  // and the plot hooks. Map hooks are not covered; a test that sets one must reset it itself.
  void TearDown() override {
    plot::reset_surface();
    g_plot_hooks = PlotHooks{};
    PGSTA.IPGSTA = 0;
  }
  zvtest::PlotRec rec;
};

// With pattern 0 the code alone picks index and style: 20 gives index 20 - 16 = 4 with style 2,
// and 34 gives 34 - 20 = 14 with style 1. A positive pattern overrides the style but not the
// index, so 20 with pattern 4 gives 4 and 4. Pattern -1 forces style 0, and codes of 0 or below
// fall back to index 1.
TEST_F(Pen, SetcolrTable) {
  struct Case {
    int code, pattern, index, style;
  } cases[] = {
      {20, 0, 4, 2},  {34, 0, 14, 1}, {40, 0, 16, 0}, {0, 0, 1, 0},   {16, 0, 16, 0},
      {17, 0, 1, 2},  {33, 0, 13, 1}, {37, 0, 16, 1}, {5, 3, 5, 3},   {20, 4, 4, 4},
      {20, -1, 4, 0}, {37, -1, 16, 0}, {-3, 0, 1, 0},
  };
  for (const auto& c : cases) {
    COLTAB.ILINPAT = c.pattern;
    rec.clear();
    SETCOLR(static_cast<std::int16_t>(c.code));
    EXPECT_EQ(COLTAB.ICLRIDX, c.index) << c.code << "/" << c.pattern;
    ASSERT_EQ(rec.styles.size(), 1u);
    EXPECT_EQ(rec.styles[0], c.style) << c.code << "/" << c.pattern;
    ASSERT_EQ(rec.colours.size(), 1u);
    // The colour index counts from 1, the array from 0.
    EXPECT_EQ(rec.colours[0], COLTAB.ICONCLR[c.index - 1]);
    EXPECT_EQ(COLTAB.ICLRSEL, c.code);
    EXPECT_TRUE(rec.lines.empty());  // the colour record draws nothing
  }
}

TEST_F(Pen, PendingColourUsedOnceUnlessClrMacro) {
  COLTAB.ICURCLR = 7;
  SETCOLR(3);
  EXPECT_EQ(COLTAB.ICLRIDX, 7);
  EXPECT_EQ(COLTAB.ICURCLR, 0);
  SETCOLR(3);
  EXPECT_EQ(COLTAB.ICLRIDX, 3);
  COLTAB.ICURCLR = 7;
  SETCOLR(40);  // 36 and above ignore the pending colour
  EXPECT_EQ(COLTAB.ICLRIDX, 16);
  EXPECT_EQ(COLTAB.ICURCLR, 7);
  LCLRMAC = true;
  SETCOLR(3);
  EXPECT_EQ(COLTAB.ICLRIDX, 3);
  EXPECT_EQ(COLTAB.ICURCLR, 7);
  // The pending 7 has survived both the 40 and the macro flag; clearing the flag lets the next
  // call consume it.
  LCLRMAC = false;
  SETCOLR(0);  // an argument of 0 gives colour 1 even when replaced
  EXPECT_EQ(COLTAB.ICLRIDX, 1);
  EXPECT_EQ(COLTAB.ICURCLR, 0);
}

TEST_F(Pen, PenCodesAndPageRecords) {
  PGSTA.IPGSTA = 1;
  DSPSET.IFRAME = 2;
  COLTAB.ICLRIDX = 5;
  PLOT(0.5f, 0.25f, 999);
  EXPECT_TRUE(rec.pages.empty());
  EXPECT_TRUE(rec.lines.empty());
  PLOT(0.5f, 0.25f, 3);
  PLOT(0.75f, 0.25f, 2);
  ASSERT_EQ(rec.lines.size(), 1u);
  EXPECT_EQ(rec.lines[0], (std::vector<Pix>{{500, 250}, {750, 250}}));
  PLOT(0.1f, 0.1f, 1);  // a dot
  ASSERT_EQ(rec.lines.size(), 2u);
  EXPECT_EQ(rec.lines[1], (std::vector<Pix>{{100, 100}, {100, 100}}));
  PLOT(0.2f, 0.2f, 5);  // recorded, not drawn
  EXPECT_EQ(rec.lines.size(), 2u);
  ASSERT_EQ(rec.pages.size(), 4u);
  // Record 0 is the pen 3 move, so record 1 is the draw. Its bytes hold x at 0, y at 4, the colour
  // index at 8, the pen code at 10 and the frame at 14.
  const auto& r = rec.pages[1];
  EXPECT_FLOAT_EQ(le::get_f32(r.data()), 0.75f);
  EXPECT_FLOAT_EQ(le::get_f32(r.data() + 4), 0.25f);
  EXPECT_EQ(le::get_i16(r.data() + 8), 5);
  EXPECT_EQ(le::get_i32(r.data() + 10), 2);
  EXPECT_EQ(le::get_i16(r.data() + 14), 2);
  EXPECT_EQ(le::get_i32(rec.pages[3].data() + 10), 5);
  EXPECT_EQ(PRTSET.IPAGCNT, -1);
  EXPECT_EQ(PENSTAT.IPENST[1], COLTAB.ILINPAT - 1);
}

TEST_F(Pen, PendrawTruncatesAndPen18UsesFarCorner) {
  PGSTA.IPGSTA = 1;
  PENDRAW(10.9f, 20.7f, 3);
  PENDRAW(-3.0f, -4.0f, 18);
  ASSERT_EQ(rec.pages.size(), 2u);
  EXPECT_FLOAT_EQ(le::get_f32(rec.pages[0].data()), 10 * SCRPRM.PXW);
  EXPECT_FLOAT_EQ(le::get_f32(rec.pages[0].data() + 4), 20 * SCRPRM.PXH);
  // Pen 18 ignores the coordinates passed in and records pixel 1001 on both axes.
  EXPECT_FLOAT_EQ(le::get_f32(rec.pages[1].data()), 1001 * SCRPRM.PXW);
  EXPECT_FLOAT_EQ(le::get_f32(rec.pages[1].data() + 4), 1001 * SCRPRM.PXH);
  EXPECT_EQ(le::get_i32(rec.pages[1].data() + 10), 18);
  ASSERT_EQ(rec.lines.size(), 1u);  // pen 18 draws nothing
}

TEST_F(Pen, SetcolrColourRecordCarriesPattern) {
  PGSTA.IPGSTA = 1;
  COLTAB.ILINPAT = 3;
  SETCOLR(9);
  ASSERT_EQ(rec.pages.size(), 1u);
  EXPECT_EQ(le::get_i16(rec.pages[0].data() + 8), 9);
  // The pen field of a colour record is 5 plus the pattern, here 5 + 3 = 8; pattern -1 adds
  // nothing and leaves 5.
  EXPECT_EQ(le::get_i32(rec.pages[0].data() + 10), 8);
  COLTAB.ILINPAT = -1;
  SETCOLR(9);
  EXPECT_EQ(le::get_i32(rec.pages[1].data() + 10), 5);
}

// R is aspect times height over width, so 1000 by 500 with aspect 1 gives 0.5 and the y extent
// becomes 500 / 0.5 = 1000.
TEST_F(Pen, UpdnxyAspect) {
  struct Case {
    float w, h, aspect, xext, yext;
  } cases[] = {
      {800, 400, 2, 800, 400},     // R = 1
      {1000, 1000, 1, 1000, 1000},
      {1000, 500, 1, 1000, 1000},  // R = 0.5 < 1: y extent / 0.5
      {500, 1000, 1, 1000, 1000},  // R = 2 > 1: x extent / 0.5
  };
  for (const auto& c : cases) {
    DEVSTA.PWX1 = 0;
    DEVSTA.PWY1 = 0;
    DEVSTA.PWX2 = c.w;
    DEVSTA.PWY2 = c.h;
    DEVSTA.ASPECT = c.aspect;
    float xe, xo, ye, yo;
    UPDNXY(xe, xo, ye, yo);
    EXPECT_FLOAT_EQ(xe, c.xext);
    EXPECT_FLOAT_EQ(ye, c.yext);
    EXPECT_FLOAT_EQ(xo, 0);
    EXPECT_FLOAT_EQ(yo, 0);
  }
}

TEST_F(Pen, PlotsRestartsRecordingAndClearsLabelFlag) {
  PGSTA.IPGSTA = 1;
  PRTSET.IPAGCNT = -1;
  LBLSTA.LLABEL = true;
  int clears = 0;
  g_map_hooks.clrscrn = [&] { ++clears; };
  PLOTS();
  // The hook refers to the local counter, so it must be gone before this test returns.
  g_map_hooks.reset();
  EXPECT_EQ(PRTSET.IPAGCNT, 0);
  EXPECT_FALSE(LBLSTA.LLABEL);
  EXPECT_EQ(clears, 1);  // a new plot starts on a clean window
}

TEST_F(Pen, AttributeSetters) {
  // GSLINE after GINIT with nothing valid and new changes nothing
  DEVSTA.LTYPE = 5;
  // Copied after LTYPE is set to 5, so the comparison would catch a rejected type overwriting it.
  const DevStaBlock before = DEVSTA;
  int ier = -1;
  GSLINE(150, 1, 0, 3, ier);
  EXPECT_EQ(ier, 0);
  EXPECT_EQ(DEVSTA.LTYPE, before.LTYPE);
  EXPECT_EQ(DEVSTA.LTHW, before.LTHW);
  EXPECT_EQ(GATTR.LTYPE, 1);
  EXPECT_EQ(GATTR.LWHW, 2);
  GSLINE(2, 1, 4, 1, ier);
  EXPECT_EQ(DEVSTA.LTYPE, 2);
  EXPECT_EQ(DEVSTA.LWIDTH, 4);
  EXPECT_EQ(DEVSTA.LWHW, 1);

  GSCOLR(-2, ier);
  EXPECT_EQ(GATTR.ICOLR, 1);
  GSCOLR(0, ier);
  EXPECT_EQ(GATTR.ICOLR, 0);
  GSCLR2(5, -1, ier);
  EXPECT_EQ(GATTR.ICOLR, 5);
  EXPECT_EQ(GATTR.ICOLR2, 0);

  float rs, fs;
  int jw, ft;
  DSSPCL(0, 0, rs, jw, ier);
  EXPECT_EQ(rs, 0);
  GSSPCL(1.5f, 2, ier);
  EXPECT_FLOAT_EQ(DEVSTA.SPSIZE, 1.5f);
  EXPECT_EQ(DEVSTA.ISPWID, 2);
  DSFILL(-1, 0, fs, ft, ier);
  EXPECT_EQ(ft, 0);
  DSFILL(2, 3, fs, ft, ier);
  EXPECT_EQ(ft, 3);
  int a, b, c, e;
  float sz;
  DSSPLN(26, 0, 0, -1, 3, a, b, c, sz, e, ier);
  EXPECT_EQ(a, 26);
  EXPECT_FLOAT_EQ(sz, 1.0f);
  EXPECT_EQ(e, 3);
}

// The last digit of the type picks the pattern and the tens digit its scale: none gives 1, 1 gives
// a half, and higher digits give one less than themselves. Type 93 is therefore pattern 3 at scale
// 8, with a first segment of 3 * 8 = 24.
TEST_F(Pen, DslinePatterns) {
  int t, h, w, wh, ier;
  DSLINE(12, 1, 0, 0, t, h, w, wh, ier);
  EXPECT_EQ(t, 12);
  EXPECT_EQ(DEVSTA.NSEG, 2);
  EXPECT_FLOAT_EQ(DEVSTA.DSEG[0], 1.0f);
  EXPECT_FLOAT_EQ(DEVSTA.DSEG[1], 0.5f);
  EXPECT_TRUE(DEVSTA.LPENDN);
  EXPECT_FLOAT_EQ(DEVSTA.DREM, 1.0f);

  DSLINE(40, 1, 0, 0, t, h, w, wh, ier);  // pattern 0 at scale 3: dots
  EXPECT_FLOAT_EQ(DEVSTA.DSEG[0], -9.0f);
  EXPECT_FALSE(DEVSTA.LPENDN);
  EXPECT_TRUE(DEVSTA.LDOT);
  // Half of the 9-unit space remains at the start, so the first dot falls in mid-space.
  EXPECT_FLOAT_EQ(DEVSTA.DREM, 4.5f);
  EXPECT_EQ(wh, 1);

  DSLINE(150, 2, 0, 0, t, h, w, wh, ier);  // hardware dashing keeps 150
  EXPECT_EQ(t, 150);
  EXPECT_EQ(h, 2);
  DSLINE(150, 1, 0, 0, t, h, w, wh, ier);
  EXPECT_EQ(t, 1);
  EXPECT_EQ(h, 1);

  struct Scale {
    int type;
    float seg1;
  } scales[] = {{3, 3}, {13, 1.5f}, {23, 3}, {33, 6}, {93, 24}};
  for (const auto& s : scales) {
    DSLINE(s.type, 1, 0, 0, t, h, w, wh, ier);
    EXPECT_FLOAT_EQ(DEVSTA.DSEG[0], s.seg1) << s.type;
  }
}

TEST_F(Pen, GqsyszOnSquareWindow) {
  float mx, my, tw, th, bx, by;
  int ier = -1;
  GQSYSZ(mx, my, tw, th, bx, by, ier);
  EXPECT_EQ(ier, 0);
  EXPECT_FLOAT_EQ(tw, 0.007f);
  EXPECT_FLOAT_EQ(th, 0.009f);
  EXPECT_FLOAT_EQ(mx, 0.007f);
  EXPECT_FLOAT_EQ(bx, 0.02f);
}

}  // namespace
