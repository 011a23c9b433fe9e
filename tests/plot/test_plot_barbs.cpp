// Wind barbs and wind arrows on recorded strokes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/coltab.h"
#include "common/gridnav.h"
#include "plot_rec.h"
#include "sym_rec.h"

using namespace zv;
using zvtest::dist;
using zvtest::SymPoly;
using P = std::pair<int, int>;

namespace {

constexpr int kWind = 0x0000ff, kSky = 0x00ff00;

class Wind : public ::testing::Test {
 protected:
  void SetUp() override {
    zvtest::fresh_plot_state();
    rec.install();
    SYMSET.ISTNCLR[0] = kSky;
    SYMSET.ISTNCLR[7] = kWind;
    GRIDNAV = GridNavBlock{};
    GRIDNAV.IPJTYP = "LTLN";
  }
  void TearDown() override {
    plot::reset_surface();
    SYMSET = SymSetBlock{};
    GRIDNAV = GridNavBlock{};
  }
  void barb(float x, float y, float spd, float dir) {
    int ier = -1;
    DBARB(1, {&x, 1}, {&y, 1}, {&spd, 1}, {&dir, 1}, ier);
    EXPECT_EQ(ier, 0);
  }
  void arrow(float x, float y, float spd, float dir) {
    int ier = -1;
    DARRW(1, {&x, 1}, {&y, 1}, {&spd, 1}, {&dir, 1}, ier);
    EXPECT_EQ(ier, 0);
  }
  zvtest::SymRec rec;
};

// Barbs split by shape: the staff comes first; three-point polylines are
// pennants, two-point ones full barbs (about a third of the staff) or half
// barbs (about a sixth).
struct BarbParts {
  SymPoly staff;
  std::vector<SymPoly> pennants, full, half;
};

BarbParts parts(const std::vector<SymPoly>& lines) {
  BarbParts b;
  if (lines.empty()) return b;
  b.staff = lines[0];
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const auto& l = lines[i];
    if (l.pts.size() == 3)
      b.pennants.push_back(l);
    else if (dist(l.pts[0], l.pts[1]) > 11)
      b.full.push_back(l);
    else
      b.half.push_back(l);
  }
  return b;
}

TEST_F(Wind, BarbCountsAndStaff) {
  // a west wind at (500, 500): the staff runs 44 units to the west
  struct Case {
    float spd;
    int pennants, full, half;
    int staff_end_x;
  } cases[] = {
      {0.5f, 0, 0, 0, 456},  {2.49f, 0, 0, 0, 456}, {2.5f, 0, 0, 1, 456}, {7.5f, 0, 1, 0, 456},
      {47.5f, 1, 0, 0, 456}, {65.0f, 1, 1, 1, 456},  {20.0f, 0, 2, 0, 456}, {140.0f, 2, 4, 0, 441},
  };
  for (const auto& c : cases) {
    rec.clear();
    barb(500, 500, c.spd, 270);
    const BarbParts b = parts(rec.lines);
    ASSERT_FALSE(rec.lines.empty()) << c.spd;
    EXPECT_EQ(b.staff.pts.front(), (P{500, 500})) << c.spd;
    EXPECT_EQ(b.staff.pts.back(), (P{c.staff_end_x, 500})) << c.spd;
    EXPECT_EQ(b.staff.colour, kWind);
    EXPECT_EQ(static_cast<int>(b.pennants.size()), c.pennants) << c.spd;
    EXPECT_EQ(static_cast<int>(b.full.size()), c.full) << c.spd;
    EXPECT_EQ(static_cast<int>(b.half.size()), c.half) << c.spd;
  }
  EXPECT_FLOAT_EQ(DEVSTA.BRBSIZ, 2.2f);
}

TEST_F(Wind, BarbPositionsAlongTheStaff) {
  // spacing 44/6 = 7.33, barb 14.67 at 70 degrees from the staff
  barb(500, 500, 2.5f, 270);  // lone half barb one spacing in from the tip
  auto b = parts(rec.lines);
  ASSERT_EQ(b.half.size(), 1u);
  EXPECT_EQ(b.half[0].pts[0], (P{463, 500}));
  EXPECT_EQ(b.half[0].pts[1], (P{460, 507}));
  rec.clear();
  barb(500, 500, 7.5f, 270);  // one full barb at the tip
  b = parts(rec.lines);
  ASSERT_EQ(b.full.size(), 1u);
  EXPECT_EQ(b.full[0].pts[0], (P{456, 500}));
  EXPECT_EQ(b.full[0].pts[1], (P{451, 514}));
  rec.clear();
  barb(500, 500, 65, 270);  // pennant over two spacings, then full and half barbs
  b = parts(rec.lines);
  ASSERT_EQ(b.pennants.size(), 1u);
  EXPECT_EQ(b.pennants[0].pts, (std::vector<P>{{463, 500}, {458, 514}, {456, 500}}));
  ASSERT_EQ(b.full.size(), 1u);
  EXPECT_EQ(b.full[0].pts[0], (P{471, 500}));
  ASSERT_EQ(b.half.size(), 1u);
  EXPECT_EQ(b.half[0].pts[0], (P{478, 500}));
  rec.clear();
  barb(500, 500, 140, 270);  // eight positions: the staff grows to 4/3
  EXPECT_NEAR(dist(rec.lines[0].pts[0], rec.lines[0].pts[1]), 44.0 * 4 / 3, 0.5);
}

TEST_F(Wind, CalmCircle) {
  barb(500, 500, 0.49f, 100);
  ASSERT_EQ(rec.lines.size(), 1u);
  EXPECT_EQ(rec.lines[0].colour, kSky);
  EXPECT_GE(rec.lines[0].pts.size(), 20u);
  for (const auto& p : rec.lines[0].pts) EXPECT_NEAR(dist(p, {500, 500}), 5.72, 0.75);
}

TEST_F(Wind, ClipAllOrNothingAndMissingPoints) {
  DEVSTA.ICLPR = 600;
  barb(650, 500, 20, 90);   // staff would reach into the window: still nothing
  barb(650, 500, 0.2f, 0);  // calm outside: nothing
  EXPECT_TRUE(rec.empty());
  barb(590, 500, 20, 90);  // inside: the staff is clipped at the edge
  ASSERT_FALSE(rec.lines.empty());
  EXPECT_EQ(rec.lines[0].pts.back(), (P{600, 500}));
  rec.clear();
  const std::vector<float> x{100, 200, 300, 400}, y{500, 500, 500, 500},
      s{-9999.0f, 10, 10, -9999.05f}, d{270, -9999.0f, 270, 270};
  int ier = -1;
  DBARB(4, x, y, s, d, ier);
  ASSERT_FALSE(rec.lines.empty());
  for (const auto& l : rec.lines)  // only the third station draws
    for (const auto& p : l.pts) EXPECT_LT(dist(p, {300, 500}), 60);
  EXPECT_EQ(rec.lines[0].pts[0], (P{300, 500}));
  // through the application layer a missing speed or direction is skipped
  // too, never drawn as a calm
  rec.clear();
  const std::vector<float> lat{40, 40}, lon{100, 100};
  GBARB(2, std::span(x).first(2), std::span(y).first(2), lat, lon, std::span(s).first(2),
        std::span(d).first(2), ier);
  EXPECT_TRUE(rec.empty());
  GARRW(2, std::span(x).first(2), std::span(y).first(2), lat, lon, std::span(s).first(2),
        std::span(d).first(2), ier);
  EXPECT_TRUE(rec.empty());
}

TEST_F(Wind, HemisphereSide) {
  // north wind, northern hemisphere: staff up, barbs to the east
  barb(500, 500, 10, 0);
  auto b = parts(rec.lines);
  EXPECT_EQ(b.staff.pts.back(), (P{500, 544}));
  ASSERT_EQ(b.full.size(), 1u);
  EXPECT_GT(b.full[0].pts[1].first, 500);
  // west wind: barbs on the north side in the north, south side in the south
  for (float lat : {10.0f, -10.0f}) {
    rec.clear();
    float x = 500, y = 500, la = lat, lo = 100, s = 20, d = 270;
    int ier = -1;
    GBARB(1, {&x, 1}, {&y, 1}, {&la, 1}, {&lo, 1}, {&s, 1}, {&d, 1}, ier);
    b = parts(rec.lines);
    EXPECT_EQ(b.staff.pts.back(), (P{456, 500})) << lat;
    ASSERT_EQ(b.full.size(), 2u) << lat;
    for (const auto& f : b.full)
      EXPECT_EQ(f.pts[1].second > 500, lat > 0) << lat;
  }
  // a negative speed handed to the device layer: the southern side
  rec.clear();
  barb(500, 500, -15, 270);
  b = parts(rec.lines);
  ASSERT_EQ(b.full.size(), 1u);
  ASSERT_EQ(b.half.size(), 1u);
  EXPECT_LT(b.full[0].pts[1].second, 500);
}

TEST_F(Wind, BaseSizeLeftByTheCallerStays) {
  DEVSTA.BRBBAS = 15;  // as a sounding wind column leaves it
  barb(500, 500, 10, 270);
  EXPECT_EQ(rec.lines[0].pts.back(), (P{467, 500}));  // 2.2 x 15 = 33
  EXPECT_FLOAT_EQ(DEVSTA.BRBBAS, 15.0f);
  rec.clear();
  barb(500, 500, 10, 270);
  EXPECT_EQ(rec.lines[0].pts.back(), (P{467, 500}));
}

TEST_F(Wind, Arrows) {
  arrow(500, 500, 20, 270);  // blows to the east: 35-unit shaft, 10-unit strokes
  ASSERT_EQ(rec.lines.size(), 2u);
  EXPECT_EQ(rec.lines[0].pts, (std::vector<P>{{500, 500}, {535, 500}}));
  EXPECT_EQ(rec.lines[0].colour, kWind);
  ASSERT_EQ(rec.lines[1].pts.size(), 3u);
  EXPECT_EQ(rec.lines[1].pts[1], (P{535, 500}));
  for (int k : {0, 2}) EXPECT_NEAR(dist(rec.lines[1].pts[k], {535, 500}), 10.0, 0.8);
  EXPECT_EQ(rec.lines[1].pts[0], (P{526, 495}));
  EXPECT_EQ(rec.lines[1].pts[2], (P{526, 505}));

  for (float s : {0.4f, -5.0f}) {  // the head alone, strokes towards the wind's origin
    rec.clear();
    arrow(500, 500, s, 270);
    ASSERT_EQ(rec.lines.size(), 1u) << s;
    EXPECT_EQ(rec.lines[0].pts[1], (P{500, 500}));
    EXPECT_LT(rec.lines[0].pts[0].first, 500);
  }
  rec.clear();
  arrow(500, 500, 20, 0);  // wind from the north points to the bottom
  EXPECT_EQ(rec.lines[0].pts.back(), (P{500, 465}));
  rec.clear();
  arrow(990, 500, 20, 270);  // a shaft leaving the window is clipped
  ASSERT_FALSE(rec.lines.empty());
  EXPECT_EQ(rec.lines[0].pts.back(), (P{1000, 500}));
  rec.clear();
  arrow(1010, 500, 20, 90);  // a start outside draws nothing
  EXPECT_TRUE(rec.empty());
}

TEST_F(Wind, FilledArrowHead) {
  int ier = -1;
  IARRW(500, 500, 0, 0, {2, 0, 0}, 0, 10, ier);
  EXPECT_EQ(ier, 0);
  EXPECT_TRUE(rec.lines.empty());  // no shaft
  ASSERT_EQ(rec.fills.size(), 1u);
  // the tip moves out by three quarters of the head length along the shaft
  EXPECT_EQ(rec.fills[0].pts[1], (P{506, 500}));
  EXPECT_EQ(rec.fills[0].colour, kWind);
}

}  // namespace
