// Table-driven weather, past-weather and special symbols, sky cover and
// pressure tendency on recorded strokes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

#include "common/coltab.h"
#include "map_fixture.h"
#include "plot/map/ctrans.h"
#include "plot_rec.h"
#include "support/progdir.h"
#include "sym_rec.h"

using namespace zv;
using zvtest::dist;
using zvtest::SymPoly;
using P = std::pair<int, int>;

namespace {

constexpr int kSky = 0x000011, kWx = 0x000033, kTend = 0x000055, kPast = 0x000077,
              kBkg = 0xffffff;

class Symbols : public ::testing::Test {
 protected:
  void SetUp() override {
    zvtest::fresh_plot_state();
    rec.install();
    for (int k = 0; k < 8; ++k) SYMSET.ISTNCLR[k] = 0x010101 * (k + 1);
    SYMSET.ISTNCLR[0] = kSky;
    SYMSET.ISTNCLR[2] = kWx;
    SYMSET.ISTNCLR[4] = kTend;
    SYMSET.ISTNCLR[6] = kPast;
    COLTAB.IBKGCLR = kBkg;
    DEVSTA.LWIDTH = 1;
  }
  void TearDown() override {
    plot::reset_surface();
    SYMSET = SymSetBlock{};
  }
  void wx(float code, int ixoff = 0, int iyoff = 0) {
    float x = 500, y = 500;
    int ier = -1;
    GWTHR(1, {&code, 1}, {&x, 1}, {&y, 1}, {&ixoff, 1}, {&iyoff, 1}, ier);
    EXPECT_EQ(ier, 0);
  }
  void sky(float code, float x = 500, float y = 500) {
    int o = 0, ier = -1;
    GSKY(1, {&code, 1}, {&x, 1}, {&y, 1}, {&o, 1}, {&o, 1}, ier);
    EXPECT_EQ(ier, 0);
  }
  void tend(float v, int ixoff = 0, float x = 500) {
    float y = 500;
    int iyoff = 0, ier = -1;
    GPTND(1, {&v, 1}, {&x, 1}, {&y, 1}, {&ixoff, 1}, {&iyoff, 1}, ier);
    EXPECT_EQ(ier, 0);
  }
  zvtest::SymRec rec;
};

TEST(SymbolTables, EveryRecordIsWellFormed) {
  struct Family {
    const char* name;
    std::span<const int> (*record)(int);
    std::set<int> defined;
    std::size_t length;
  };
  std::set<int> wx, past{3, 4, 5, 6, 7, 8, 9}, spcl;
  for (int c = 0; c <= 99; ++c) wx.insert(c);
  for (int c : {103, 104, 105, 107, 201, 202, 203}) wx.insert(c);
  for (int c = 0; c <= 50; ++c) spcl.insert(c);
  const Family fams[] = {{"present", wthr_record, wx, 33},
                         {"past", pwth_record, past, 33},
                         {"special", spcl_record, spcl, 46}};
  for (const auto& f : fams) {
    for (int c = -5; c <= 260; ++c) {
      const auto r = f.record(c);
      if (!f.defined.count(c)) {
        EXPECT_TRUE(r.empty()) << f.name << " " << c;
        continue;
      }
      ASSERT_EQ(r.size(), f.length) << f.name << " " << c;
      const int n = r[0];
      ASSERT_GT(n, 0) << f.name << " " << c;
      ASSERT_LT(n, static_cast<int>(f.length)) << f.name << " " << c;
      EXPECT_LT(r[1], 0) << f.name << " " << c << ": starts with the pen up";
      for (int i = 1; i <= n; ++i) {
        const int a = std::abs(r[static_cast<std::size_t>(i)]);
        if (a == 0) continue;
        EXPECT_LE((a / 100) % 100, 12) << f.name << " " << c;
        EXPECT_LE(a % 100, 12) << f.name << " " << c;
      }
      for (std::size_t i = static_cast<std::size_t>(n) + 1; i < f.length; ++i)
        EXPECT_EQ(r[i], 0) << f.name << " " << c;
    }
  }
  // a few records as they must be
  EXPECT_EQ(std::vector<int>(wthr_record(61).begin(), wthr_record(61).begin() + 5),
            (std::vector<int>{4, -30406, 30406, -30806, 30806}));
  EXPECT_EQ(pwth_record(6)[0], 2);
  EXPECT_EQ(spcl_record(35)[0], 45);
  // present-weather designs differ from one another
  std::set<std::vector<int>> seen;
  for (int c : wx) {
    const auto r = wthr_record(c);
    EXPECT_TRUE(seen.insert(std::vector<int>(r.begin(), r.end())).second) << c;
  }
}

// The bounding box of a filled shape: left, bottom, right, top.
std::array<int, 4> box_of(const std::vector<P>& pts) {
  std::array<int, 4> b{pts[0].first, pts[0].second, pts[0].first, pts[0].second};
  for (const P& p : pts) {
    b[0] = std::min(b[0], p.first);
    b[1] = std::min(b[1], p.second);
    b[2] = std::max(b[2], p.first);
    b[3] = std::max(b[3], p.second);
  }
  return b;
}

TEST_F(Symbols, HeavyDotsOfRain) {
  DEVSTA.LWIDTH = 4;
  wx(61);
  // The window's 2.2 x 2 / 3 = 1.467 pixels per grid step is below the
  // smallest step of 1.75 pixels: the dots 2 steps either side of the
  // centre (3.5, rounded away to 4 pixels), 3 x 0.7 x 1.75 = 3.7, so 4
  // pixels wide, drawn as filled squares, not as lines of no length.
  EXPECT_TRUE(rec.lines.empty());
  ASSERT_EQ(rec.fills.size(), 2u);
  EXPECT_EQ(box_of(rec.fills[0].pts), (std::array<int, 4>{494, 498, 498, 502}));
  EXPECT_EQ(box_of(rec.fills[1].pts), (std::array<int, 4>{502, 498, 506, 502}));
  for (const auto& f : rec.fills) EXPECT_EQ(f.colour, kWx);
  EXPECT_EQ(DEVSTA.LWIDTH, 4);  // the width in force before the symbol
}

TEST_F(Symbols, FogDepositingRime) {
  wx(48);
  EXPECT_EQ(rec.lines.size(), 4u);  // three lines and the short stroke
  ASSERT_EQ(rec.fills.size(), 1u);
  EXPECT_EQ(rec.fills[0].pts.size(), 4u);  // the triangle, closed
  EXPECT_EQ(rec.lines[3].pts, (std::vector<P>{{500, 496}, {500, 500}}));
  EXPECT_FLOAT_EQ(DEVSTA.FILSIZ, 0.0f);  // fill settings put back
  EXPECT_EQ(DEVSTA.IFILTY, 0);
}

TEST_F(Symbols, CodesWithoutSymbolDrawNothing) {
  int ier = -1;
  for (int c : {100, 106, 150, 204, -1, 999}) IWTHR(c, 500, 500, 0, 0, 2, ier);
  for (int c : {2, 10, 0, -3}) IPWTH(c, 500, 500, 0, 0, 2, ier);
  for (int c : {51, -1}) ISPCL(c, 500, 500, 0, 0, 2, ier);
  wx(-9999.0f);
  EXPECT_TRUE(rec.empty());
}

TEST_F(Symbols, ColoursOfTheFamilies) {
  int ier = -1;
  float code = 6, x = 500, y = 500;
  int o = 0;
  GPWTH(1, {&code, 1}, {&x, 1}, {&y, 1}, {&o, 1}, {&o, 1}, ier);
  ASSERT_FALSE(rec.fills.empty());  // the dot of drizzle
  EXPECT_EQ(rec.fills[0].colour, kPast);
  GSCOLR(0x123456, ier);
  for (int c : {10, 11, 12, 13}) {
    rec.clear();
    ISPCL(c, 500, 500, 0, 0, 2, ier);
    const bool second = c >= 11;
    const int want = second ? 0x123456 : kWx;
    ASSERT_FALSE(rec.lines.empty() && rec.fills.empty()) << c;
    for (const auto& l : rec.lines) EXPECT_EQ(l.colour, want) << c;
    for (const auto& f : rec.fills) EXPECT_EQ(f.colour, want) << c;
  }
}

TEST_F(Symbols, HalfCellOffsets) {
  struct Case {
    int ixoff, iyoff, sx, sy;
    P at;
  } cases[] = {{1, 1, 1, 1, {504, 505}}, {-1, -1, 1, 1, {497, 496}}, {2, 3, 1, 1, {507, 514}},
               {1, 1, -1, -1, {496, 495}}};
  for (const auto& c : cases) {
    rec.clear();
    DEVSTA.ISX = c.sx;
    DEVSTA.ISY = c.sy;
    DEVSTA.ICLPL = c.sx > 0 ? 0 : 1000;
    DEVSTA.ICLPR = c.sx > 0 ? 1000 : 0;
    DEVSTA.ICLPB = c.sy > 0 ? 0 : 1000;
    DEVSTA.ICLPT = c.sy > 0 ? 1000 : 0;
    wx(60, c.ixoff, c.iyoff);  // one dot at the grid centre
    ASSERT_EQ(rec.fills.size(), 1u);
    const auto b = box_of(rec.fills[0].pts);
    EXPECT_EQ((P{(b[0] + b[2]) / 2, (b[1] + b[3]) / 2}), c.at) << c.ixoff << " " << c.iyoff << " " << c.sx;
  }
  DEVSTA.ISX = DEVSTA.ISY = 1;
  DEVSTA.TXBOXS = 2;  // offsets scale with the text box
  DEVSTA.ICLPL = DEVSTA.ICLPB = 0;
  DEVSTA.ICLPR = DEVSTA.ICLPT = 1000;
  rec.clear();
  wx(60, 1, 1);
  ASSERT_EQ(rec.fills.size(), 1u);
  const auto b = box_of(rec.fills[0].pts);
  EXPECT_EQ((P{(b[0] + b[2]) / 2, (b[1] + b[3]) / 2}), (P{508, 510}));
}

TEST_F(Symbols, SpecialSymbolsLeaveTheLineAsFound) {
  int t, h, w, wh, ier;
  DSLINE(3, 1, 5, 2, t, h, w, wh, ier);
  const DevStaBlock before = DEVSTA;
  float rs;
  int rw;
  DSSPCL(1.5f, 2, rs, rw, ier);
  const std::vector<float> code{4, 19}, x{300, 600}, y{500, 500};
  const std::vector<int> off{0, 0};
  DSPCL(2, code, x, y, off, off, ier);
  ASSERT_FALSE(rec.lines.empty());
  for (const auto& l : rec.lines) {
    if (l.pts.size() > 1) {
      EXPECT_EQ(l.width, 2);  // solid, the symbol width
    }
  }
  // the dot of the bracket with dots is a filled square, the rest lines
  // at width 2
  int heavy = 0;
  for (const auto& l : rec.lines) heavy += l.width > 2;
  EXPECT_EQ(heavy, 0);
  EXPECT_EQ(rec.fills.size(), 1u);
  EXPECT_EQ(DEVSTA.LTYPE, before.LTYPE);
  EXPECT_EQ(DEVSTA.LWIDTH, before.LWIDTH);
  EXPECT_EQ(DEVSTA.LWHW, before.LWHW);
  EXPECT_EQ(DEVSTA.DSEG, before.DSEG);
  EXPECT_EQ(DEVSTA.NSEG, before.NSEG);
}

TEST_F(Symbols, SkyCover) {
  auto drawn = [&](float code) {
    rec.clear();
    sky(code);
    return rec.lines;
  };
  // every code draws the background disc (its outline and its shading) and
  // the circle first
  const auto empty = drawn(0);
  ASSERT_EQ(empty.size(), 2u);
  EXPECT_EQ(empty.front().colour, kBkg);
  EXPECT_EQ(empty.back().colour, kSky);
  for (const auto& p : empty.back().pts) EXPECT_NEAR(dist(p, {500, 500}), 8.0, 0.75);
  const std::size_t background_bands = rec.fills.size();
  EXPECT_GE(background_bands, 4u * 8u);  // each quarter shaded row by row (radius 8)
  for (const auto& f : rec.fills) EXPECT_EQ(f.colour, kBkg);
  // The codes add strokes or shaded bands (in the sky colour) to that.
  std::set<std::pair<std::size_t, std::size_t>> counts;
  for (int c = 1; c <= 9; ++c) {
    const auto l = drawn(static_cast<float>(c));
    EXPECT_GT(l.size() + rec.fills.size(), empty.size() + background_bands) << c;
    counts.insert({l.size(), rec.fills.size()});
  }
  EXPECT_GE(counts.size(), 5u);
  const auto one = drawn(1);  // a vertical stroke through the circle
  EXPECT_EQ(one.back().pts, (std::vector<P>{{500, 504}, {500, 496}}));
  // missing cover: the circle with an M
  const auto m = drawn(10);
  ASSERT_EQ(m.size(), empty.size() + 4);
  for (float c : {-1.0f, 99.0f, -9999.0f}) {
    const auto o = drawn(c);
    ASSERT_EQ(o.size(), m.size()) << c;
    for (std::size_t i = 0; i < o.size(); ++i) EXPECT_EQ(o[i].pts, m[i].pts) << c;
  }
  rec.clear();
  sky(5, 1200, 500);  // outside the clip window
  EXPECT_TRUE(rec.empty());
}

// The strokes of a text written the way the tendency amount is written.
std::vector<SymPoly> text_strokes(zvtest::SymRec& rec, const std::string& s, int ixoff) {
  rec.clear();
  const float t = DEVSTA.TXBOXS;
  DEVSTA.TXBOXS = 2.2f;
  std::string text = s;
  int ier = 0;
  const int ixt = round_half_away(ixoff * t / 2.2f);
  DTEXT(1, 500, 500, text, static_cast<int>(s.size()), 0, ixt, 0, ier);
  DEVSTA.TXBOXS = t;
  auto l = rec.lines;
  rec.clear();
  return l;
}

TEST_F(Symbols, TendencyAmountAndStrokes) {
  struct Case {
    float value;
    std::string text;  // empty: none
    int shape;         // +1 rising, -1 falling, 0 horizontal
  } cases[] = {{2015, "+15", 1}, {7999, "", -1}, {4000, "0", 0}, {6020, "-20", -1}};
  for (const auto& c : cases) {
    const auto want = c.text.empty() ? std::vector<SymPoly>{} : text_strokes(rec, c.text, 0);
    tend(c.value);
    ASSERT_EQ(rec.lines.size(), want.size() + 1) << c.value;
    for (std::size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(rec.lines[i].pts, want[i].pts) << c.value;
      EXPECT_EQ(rec.lines[i].colour, kTend) << c.value;
    }
    const auto& s = rec.lines.back();
    EXPECT_EQ(s.colour, kTend);
    const int lx = s.pts.front().first, ly = s.pts.front().second;
    if (c.value == 6020) {  // falling, then steady: the last stroke starts at the right
      ASSERT_EQ(s.pts.size(), 3u);
      EXPECT_EQ(s.pts[0].second, s.pts[1].second);
      EXPECT_GT(s.pts[0].first, s.pts[1].first);
      EXPECT_GT(s.pts[2].second, s.pts[1].second);
    } else {
      ASSERT_EQ(s.pts.size(), 2u) << c.value;
      const int dy = s.pts.back().second - ly, dx = s.pts.back().first - lx;
      EXPECT_NE(dx, 0) << c.value;
      EXPECT_EQ((dx * dy > 0) - (dx * dy < 0), c.shape) << c.value;
    }
    rec.clear();
  }
  EXPECT_TRUE(rec.empty());
  tend(-9999.0f);  // missing: nothing at all
  EXPECT_TRUE(rec.empty());
}

TEST_F(Symbols, TendencySymbolBesideTheAmount) {
  DEVSTA.TXBOXS = 2.2f;  // half cells then measure 2.2 x 7 across
  auto centre = [&](float v) {
    rec.clear();
    tend(v);
    const auto& s = rec.lines.back();
    return (s.pts.front().first + s.pts.back().first) / 2.0;
  };
  // two and three characters: 5 - 9 and 7 - 11 half cells, both -4: -31 units
  EXPECT_NEAR(centre(2005), 469, 0.6);
  EXPECT_NEAR(centre(2015), 469, 0.6);
  EXPECT_NEAR(centre(4000), 500 - round_half_away(7 * 4 * 2.2f), 0.6);  // "0": 3 - 11
  EXPECT_NEAR(centre(2999), 500, 0.6);  // no amount: the caller's offset
  EXPECT_FLOAT_EQ(DEVSTA.TXBOXS, 2.2f);
  DEVSTA.TXBOXS = 1.3f;
  centre(2015);
  EXPECT_FLOAT_EQ(DEVSTA.TXBOXS, 1.3f);
  rec.clear();
  tend(2015, 0, 1300);  // outside the clip window: nothing
  EXPECT_TRUE(rec.empty());
}

// At the window's own text box scale (1, the station plots') and others
// but 2.2, the symbol stands clear of the amount's digits: the x range of
// its strokes and that of the digits' strokes do not meet, for the amounts
// of one, two and three characters, at the station model's offset and at 0.
TEST_F(Symbols, TendencySymbolClearOfTheDigitsAtAnyTextScale) {
  for (const float scale : {1.0f, 1.5f, 3.0f, 2.2f})
    for (const int ixoff : {8, 0})
      for (const float v : {4000.0f, 2001.0f, 2015.0f, 6020.0f, 8125.0f, 1009.0f}) {
        DEVSTA.TXBOXS = scale;
        rec.clear();
        tend(v, ixoff);
        ASSERT_GE(rec.lines.size(), 2u) << v;
        int t0 = 1 << 20, t1 = -(1 << 20), s0 = 1 << 20, s1 = -(1 << 20);
        for (std::size_t i = 0; i < rec.lines.size(); ++i)
          for (const P& p : rec.lines[i].pts) {
            int& lo = i + 1 < rec.lines.size() ? t0 : s0;
            int& hi = i + 1 < rec.lines.size() ? t1 : s1;
            lo = std::min(lo, p.first);
            hi = std::max(hi, p.first);
          }
        EXPECT_TRUE(s1 < t0 || s0 > t1) << "scale " << scale << " offset " << ixoff << " value " << v
                                        << ": symbol " << s0 << ".." << s1 << ", digits " << t0 << ".." << t1;
        EXPECT_FLOAT_EQ(DEVSTA.TXBOXS, scale);
      }
}

TEST_F(Symbols, PressureCentreOnTheMap) {
  zvtest::ProgDir pd;
  zvtest::sample_grid_211();
  int st = 0;
  SETQCN(40, 100, 20, st);
  ASSERT_LT(MAPWIN.XLLFT, 1.0e29f);
  zvtest::fresh_plot_state();
  IPLTWIN = PltWinBlock{};
  rec.install();
  rec.clear();  // the map background drawn by the window set-up
  float rs;
  int rw, ier = -1;
  DSSPCL(1.0f, 2, rs, rw, ier);
  GSCLR2(-1, 0x00ff00, ier);
  const float lat = 40, lon = 460;  // folds to 100 W
  GSPCL({&lat, 1}, {&lon, 1}, 0, 1012.7f, 1, 13.0f, ier);
  EXPECT_EQ(ier, 0);
  EXPECT_EQ(IPLTWIN.IYSTH, MAPWIN.IYSTH);
  EXPECT_EQ(IPLTWIN.IXWST, MAPWIN.IXWST);
  // the filled L at the independent Lambert position of the centre
  ASSERT_EQ(rec.fills.size(), 1u);
  EXPECT_EQ(rec.fills[0].colour, 0x00ff00);
  double gx, gy;
  zvtest::lambert_211(40, 100, gx, gy);
  const double px = (gx - MAPWIN.XLLFT) / (MAPWIN.XURHT - MAPWIN.XLLFT) * SCRPRM.W;
  const double py = (gy - MAPWIN.YLLFT) / (MAPWIN.YURHT - MAPWIN.YLLFT) * SCRPRM.H;
  int minx = 1 << 30, maxx = -minx, miny = minx, maxy = -minx;
  for (const auto& p : rec.fills[0].pts) {
    minx = std::min(minx, p.first);
    maxx = std::max(maxx, p.first);
    miny = std::min(miny, p.second);
    maxy = std::max(maxy, p.second);
  }
  // grid columns 2..10 and rows 1..10 of the L around the centre (6, 6)
  EXPECT_NEAR(minx, px - 8, 2.0);
  EXPECT_NEAR(maxx, px + 8, 2.0);
  EXPECT_NEAR(miny, py - 10, 2.0);
  EXPECT_NEAR(maxy, py + 8, 2.0);
  // the value, truncated, written once beside it: the same strokes as the
  // labelled text symbol itself draws
  const auto drawn = rec.lines;
  ASSERT_FALSE(drawn.empty());
  rec.clear();
  float ux = 0, uy = 0;
  ASSERT_TRUE(earth_to_plot(40, 100, ux, uy));
  ITXSY(3, -3, -10, 0.0f, plot::user_to_pixel_x(ux), plot::user_to_pixel_y(uy), "1012", 4, ier);
  ASSERT_FALSE(rec.lines.empty());
  ASSERT_EQ(drawn.size(), rec.lines.size());
  for (std::size_t i = 0; i < drawn.size(); ++i) EXPECT_EQ(drawn[i].pts, rec.lines[i].pts);
}

}  // namespace
