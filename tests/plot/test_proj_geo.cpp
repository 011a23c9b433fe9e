// Great circles and geodesy utilities, wind direction and rotation, plot
// coordinate transforms.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "common/cdspknd.h"
#include "common/gridnav.h"
#include "common/lblsta.h"
#include "common/mapwin.h"
#include "common/navflags.h"
#include "common/runlog.h"
#include "common/scrprm.h"
#include "plot/map/ctrans.h"
#include "plot/projections/geodesy.h"
#include "plot/projections/wind_rot.h"
#include "support/progdir.h"

using namespace zv;

namespace {
class ProjGeo : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  static void reset() {
    GRIDNAV = GridNavBlock{};
    WAFSFLG = 0;
    LBLSTA = LblStaBlock{};
    SUBWIN = SubWinBlock{};
    DSPSET = DspSetBlock{};
    MAPWIN = MapWinBlock{};
    MAPSEL = MapSelBlock{};
    LCTRDBG = false;
  }
};

// ---------------------------------------------------------------- great circles
TEST_F(ProjGeo, LaxToJfkDistanceAndCourse) {
  // Aviation formulary example: LAX 33d57'N 118d24'W, JFK 40d38'N 73d47'W:
  // d = 0.623585 rad, initial course 65.89 degrees.
  float head = 0, dist = 0;
  GCDISTHEAD(33.95f, -118.4f, 40.0f + 38.0f / 60, -(73.0f + 47.0f / 60), head, dist);
  EXPECT_NEAR(head, 65.89, 0.01);
  EXPECT_NEAR(dist, 6371000.0 * 0.623585 * 1.5, 6371000.0 * 2e-6 * 1.5);
}

TEST_F(ProjGeo, GreatCircleEdgeCases) {
  float lat2, lon2;
  GCIRCLE(0, 0, 90, 111195, lat2, lon2);
  EXPECT_NEAR(lat2, 0, 1e-4);
  EXPECT_NEAR(lon2, 1, 1e-3);
  GCIRCLE(10, 20, 270, 111195, lat2, lon2);
  EXPECT_LT(lon2, 20);
  float head, dist;
  GCDISTHEAD(0, 0, 0, 1, head, dist);
  EXPECT_NEAR(head, 90, 1e-3);
  EXPECT_NEAR(dist, 166793, 2);
  GCDISTHEAD(90, 0, 40, -100, head, dist);
  EXPECT_FLOAT_EQ(head, 180);
  GCDISTHEAD(0, 10, 0, 9, head, dist);
  EXPECT_NEAR(head, 270, 1e-3);
  // destination and back agree with the distance routine
  GCIRCLE(33.95f, -118.4f, 65.89f, 6371000.0f * 0.623585f, lat2, lon2);
  EXPECT_NEAR(lat2, 40.6333, 0.01);
  EXPECT_NEAR(lon2, -73.7833, 0.01);
}

TEST_F(ProjGeo, HdistKeepsValueAtThePoint) {
  const float lat[3] = {40, 41, 40}, lon[3] = {-100, -100, -99};
  float d[3] = {-5, -5, -5};
  HDIST(lat, lon, 3, 1, 40, -100, d);
  EXPECT_EQ(d[0], -5);
  EXPECT_NEAR(d[1], 111111.11, 0.1);
  EXPECT_NEAR(d[2], 111111.11 * std::cos(80 * 0.00872665), 1);
}

TEST_F(ProjGeo, RefdirAndPtDir) {
  struct C {
    float x, y, want;
  };
  const C c[] = {{1, 0, 3.1415927f / 2}, {0, -1, 3.1415927f}, {-1, 0, 4.712389f},
                 {0, 0, 0},              {1, 1, 3.1415927f / 4}, {-1, 1, 2 * 3.1415927f - 3.1415927f / 4},
                 {1, -1, 3 * 3.1415927f / 4}};
  for (const C& k : c) {
    float d = -1;
    CALC_REFDIR(k.x, k.y, d);
    EXPECT_NEAR(d, k.want, 1e-6) << k.x << "," << k.y;
  }
  float dir, comp;
  CALC_REFDIR(3, 4, dir);
  PT_DIR(3, 4, dir, comp);
  EXPECT_NEAR(comp, 5, 1e-5);
  PT_DIR(0, 0, 1, comp);
  EXPECT_EQ(comp, 0);
  PT_DIR(0, 2, 3.1415927f / 2, comp);  // perpendicular
  EXPECT_NEAR(comp, 0, 1e-6);
}

TEST_F(ProjGeo, GetpoleTableAndUnknownGrid) {
  float i = -1, j = -1;
  GETPOLE(211, i, j);
  EXPECT_EQ(i, -1);
  EXPECT_EQ(j, -1);
  GETPOLE(104, i, j);
  EXPECT_FLOAT_EQ(i, 75.5f);
  EXPECT_FLOAT_EQ(j, 109.5f);
  GETPOLE(242, i, j);
  EXPECT_FLOAT_EQ(i, 375.636f);
  EXPECT_FLOAT_EQ(j, 481.792f);
}

TEST_F(ProjGeo, Calgridint) {
  const float d[2] = {1.5f, -2};
  float a[2], b[2];
  CALGRIDINT(d, a, b, 2, 1);
  EXPECT_EQ(a[0], 3);
  EXPECT_EQ(b[1], -4);
}

TEST_F(ProjGeo, AdjlonAndLonglim) {
  float out;
  ADJLON(990, out);
  EXPECT_EQ(out, 990);
  GRIDNAV.IPJTYP = "MERC";
  ADJLON(-10, out);
  EXPECT_EQ(out, 350);
  GRIDNAV.IPJTYP = "NPST";
  GRIDNAV.GLONVT = 105;
  ADJLON(-100, out);  // 205 from the orientation: gains 360
  EXPECT_EQ(out, 260);
  ADJLON(300, out);  // -195: loses 360
  EXPECT_EQ(out, -60);
  GRIDNAV.IPJTYP = "LTLN";
  ADJLON(-300, out);  // 89 - (-300) > 360: gains 360
  EXPECT_EQ(out, 60);
  ADJLON(100, out);  // inside 0..360: unchanged
  EXPECT_EQ(out, 100);
  WAFSFLG = 1;
  GRIDNAV.GLONVT = 0;
  ADJLON(370, out);  // 0 - 370 < 0: loses 360
  EXPECT_EQ(out, 10);
  const float ll[][2] = {{540, 180}, {-540, -180}, {988, 988}, {190, -170}, {-190, 170}, {45, 45}};
  for (const auto& c : ll) {
    LONGLIM(c[0], out);
    EXPECT_EQ(out, c[1]) << c[0];
  }
}

TEST_F(ProjGeo, Rl2deg) {
  std::string t;
  char h = '?';
  RL2DEG(-45.5f, 5, 1, t, h);
  EXPECT_EQ(t, " 45.5");
  EXPECT_EQ(h, 'S');
  RL2DEG(100.0f, 6, 1, t, h);
  EXPECT_EQ(t, "   100");
  EXPECT_EQ(h, 'W');
  RL2DEG(100.0f, 6, 2, t, h);
  EXPECT_EQ(h, 'E');
  RL2DEG(95.0f, 5, 1, t, h);
  EXPECT_EQ(t, "   90");
  EXPECT_EQ(h, 'N');
  RL2DEG(-12.3f, -5, 1, t, h);  // no letter: sign kept, six characters
  EXPECT_EQ(t, " -12.3");
  EXPECT_EQ(h, ' ');
}

TEST_F(ProjGeo, Deg2rl) {
  struct C {
    std::int16_t kind;
    const char* text;
    char letter;
    int conv;
    float value;
    char err;
    char letter_after;
  };
  const C c[] = {{6, "120", 'e', 1, -120, '0', 'E'}, {6, "120", 'x', 1, 0, '1', 'X'},
                 {5, "12.5", 'S', 1, -12.5f, '0', 'S'}, {6, "120", 'W', 2, -120, '0', 'W'},
                 {6, "120", 'W', 1, 120, '0', 'W'},    {-5, "33", ' ', 1, 33, '0', ' '}};
  for (const C& k : c) {
    char letter = k.letter, err = '?';
    float v = 999;
    DEG2RL(k.kind, k.text, letter, k.conv, v, err);
    EXPECT_EQ(v, k.value) << k.text << k.letter;
    EXPECT_EQ(err, k.err) << k.text << k.letter;
    EXPECT_EQ(letter, k.letter_after);
  }
  // unreadable text: value and flag keep their contents
  char letter = 'N', err = '?';
  float v = 7;
  DEG2RL(5, "abc", letter, 1, v, err);
  EXPECT_EQ(v, 7);
  EXPECT_EQ(err, '?');
}

TEST_F(ProjGeo, In2rlWordsAndHemisphereLetters) {
  zvtest::ProgDir pd;
  runlog_open(pd.at("ZORVANTIX.LOG"));
  struct Case {
    const char* text;
    int n;
    char flag;
    std::vector<float> want;  // checked when the flag is '0'
  } cases[] = {
      {"35.5 -97.2", 2, '0', {35.5f, -97.2f}},
      {"-97.2 35.5 10", 2, '1', {}},          // more words than values
      {"35.5", 2, '1', {}},                   // too few words
      {"97.2W 35.5N", 2, '0', {35.5f, 97.2f}},  // either order; W is west-positive
      {"35.5n 97.2e", 2, '0', {35.5f, -97.2f}},  // lower case; east is negative
      {"12.5S 120W", 2, '0', {-12.5f, 120.0f}},
      {"N 97W", 2, '1', {}},                  // a letter alone
      {"40N 100W 20", 3, '0', {40.0f, 100.0f, 20.0f}},
      {"20 100W 40N", 3, '0', {40.0f, 100.0f, 20.0f}},  // any order
      {"40N 100W", 3, '1', {}},
      {"40N 30N 20", 3, '1', {}},             // two latitudes need n = 4
      {"40N 100W 30N 80W", 4, '0', {40.0f, 100.0f, 30.0f, 80.0f}},
      {"40 100 20", 3, '0', {40.0f, 100.0f, 20.0f}},
      {" 40 100 20\r\n", 3, '0', {40.0f, 100.0f, 20.0f}},  // a raw file line
      {"40 1O0 20", 3, '1', {}},
      {"40N 100X 20", 3, '1', {}},
  };
  for (const Case& c : cases) {
    std::vector<float> v;
    char flag = ' ';
    IN2RL(c.text, c.n, v, flag);
    EXPECT_EQ(flag, c.flag) << c.text;
    ASSERT_EQ(v.size(), static_cast<std::size_t>(c.n)) << c.text;
    if (c.flag == '0') {
      for (int k = 0; k < c.n; ++k) EXPECT_FLOAT_EQ(v[k], c.want[k]) << c.text << " value " << k + 1;
    }
  }
  // Values not read keep what the caller preset.
  std::vector<float> v(3, 99999.0f);
  char flag = ' ';
  IN2RL("40 100", 3, v, flag);
  EXPECT_EQ(flag, '1');
  EXPECT_FLOAT_EQ(v[2], 99999.0f);
  runlog_close();
  const std::string log = pd.read_text("ZORVANTIX.LOG");
  EXPECT_NE(log.find("ERROR:  INPUT DATA HAS INCORRECT FORMAT "), std::string::npos);
}

TEST_F(ProjGeo, UncalledFamilyMembers) {
  float d, c;
  W3CALCGRTCIRCL(33.95f, -118.4f, 40.0f + 38.0f / 60, -(73.0f + 47.0f / 60), d, c);
  EXPECT_NEAR(d, 6371200.0 * 0.623585, 50);
  EXPECT_NEAR(c, 65.89, 0.01);
  float la, lo;
  CLY2LL(0, 0, 90, 111195, la, lo);
  EXPECT_NEAR(lo, 1, 1e-3);
  for (double a : {1e-4, 0.5}) {
    EXPECT_NEAR(CSABVA(a, 0.3), 2 * std::pow(std::sin(a * 0.15), 2) / (a * a), 1e-9);
    EXPECT_NEAR(SNABVA(a, 0.3), std::sin(a * 0.3) / a, 1e-9);
    EXPECT_NEAR(LNABVA(a, 0.3), std::log(1 + a * 0.3) / a, 1e-9);
    EXPECT_NEAR(XPABVA(a, 0.3), (std::exp(a * 0.3) - 1) / a, 1e-9);
    EXPECT_NEAR(ATNABV(a, 0.3, 0.2), std::atan2(a * 0.3, 1 - a * 0.2) / a, 1e-9);
  }
  EXPECT_EQ(ATNABV(2, 1, 1), 0);
}

// ---------------------------------------------------------------- wind
TEST_F(ProjGeo, GdrctnQuadrants) {
  struct C {
    float u, v, want;
  };
  // Winds along an axis are turned by the angle like every other one (a
  // north wind turned by 12 degrees comes from 12); calm stays 0.
  const C c[] = {{0, -10, 12}, {0, 10, 180 + 12}, {10, 0, 270 + 12}, {-10, 0, 90 + 12}, {0, 0, 0},
                 {5, 5, 225 + 12}, {2.0e20f, 3, 1.0e30f}, {-5, -5, 45 + 12}, {-5, 5, 135 + 12}};
  const int n = sizeof c / sizeof c[0];
  std::vector<float> u(n), v(n), ang(n, 12), dir(n, -1);
  for (int i = 0; i < n; ++i) {
    u[i] = c[i].u;
    v[i] = c[i].v;
  }
  GDRCTN(u.data(), v.data(), ang.data(), dir.data(), n, 1, 1, static_cast<std::int16_t>(n), 1, 1);
  for (int i = 0; i < n; ++i) EXPECT_NEAR(dir[i], c[i].want, 0.01) << i;
  // With no angle an axis wind keeps its exact axis direction.
  const float un[] = {0, 0, 10, -10}, vn[] = {-10, 10, 0, 0}, want[] = {360, 180, 270, 90}, zero[4] = {};
  float dn[4] = {};
  GDRCTN(un, vn, zero, dn, 4, 1, 1, 4, 1, 1);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(dn[i], want[i]) << i;
}

TEST_F(ProjGeo, GdrctnWindowOnlyAndWrap) {
  // 3 x 2 grid, window column 2..3, row 2
  float u[6] = {1, 1, 1, 1, 1, 0.01f}, v[6] = {1, 1, 1, 1, 1, 1};
  float ang[6] = {0, 0, 0, 0, 0, -250};
  float dir[6] = {-1, -1, -1, -1, -1, -1};
  GDRCTN(u, v, ang, dir, 3, 2, 2, 3, 2, 2);
  EXPECT_EQ(dir[0], -1);
  EXPECT_EQ(dir[3], -1);
  EXPECT_NEAR(dir[4], 225, 0.01);
  // 180.57 - 250 = -69.4 -> 290.6
  EXPECT_NEAR(dir[5], std::fmod(std::atan2(-0.01f, -1.0f) * 57.295f - 250, 360.0f) + 360, 1e-3);
}

TEST_F(ProjGeo, XddrotuvWriteBacksAndProjections) {
  GRIDNAV.IPJTYP = "NPST";
  GRIDNAV.DLONVT = 105;
  struct C {
    float lon, dir, spd, want_dir, want_spd, want_rot;
  };
  const C c[] = {{105, 30, 10, 30, 10, 30},   {95, 30, 10, 30, 10, 20},
                 {105, -30, -5, 330, 0, 330}, {105, 400, 5, 40, 5, 40}};
  for (const C& k : c) {
    float dir = k.dir, spd = k.spd, rot = -1, uu = 0, vv = 0;
    XDDROTUV(0, k.lon, dir, spd, rot, uu, vv);
    EXPECT_FLOAT_EQ(dir, k.want_dir);
    EXPECT_FLOAT_EQ(spd, k.want_spd);
    EXPECT_NEAR(rot, k.want_rot, 1e-4);
  }
  for (const char* code : {"NLCC", "MERC", "LTLN"}) {
    GRIDNAV.IPJTYP = code;
    float dir = 90, spd = 10, rot = -1, uu = 0, vv = 0;
    XDDROTUV(0, 80, dir, spd, rot, uu, vv);
    EXPECT_EQ(rot, 90);
    EXPECT_NEAR(uu, -10, 1e-4);  // wind from the east blows toward -x
    EXPECT_NEAR(vv, 0, 1e-4);
  }
  zvtest::ProgDir pd;
  ASSERT_TRUE(runlog_open(pd.at("ZORVANTIX.LOG")));
  GRIDNAV.IPJTYP = "    ";
  float dir = -30, spd = 10, rot = -1, uu = 7, vv = 8;
  XDDROTUV(0, 80, dir, spd, rot, uu, vv);
  runlog_close();
  EXPECT_EQ(rot, -1);
  EXPECT_EQ(uu, 7);
  EXPECT_EQ(dir, 330);  // normalised before the projection test
  EXPECT_NE(pd.read_text("ZORVANTIX.LOG").find(" projection is not supported"), std::string::npos);
}

// About the South Pole, a description's orientation meridian runs down the
// map from the pole: orientation 180 E is PROJ's south-polar map with
// lon_0 = 0 up (x = rho sin(lon), y = rho cos(lon), Snyder (21-30), (21-31)),
// on which north at longitude lon points away from the pole, at lon
// clockwise from the map's up.  A wind from direction d is then drawn
// from d + lon.
TEST_F(ProjGeo, XddrotuvAboutTheSouthPoleTurnsByTheLongitude) {
  GRIDNAV.IPJTYP = "NPST";
  GRIDNAV.DTRULAT = -60;
  GRIDNAV.DLONVT = -180;  // 180 E, west-positive
  for (float lon_east : {0.0f, 90.0f, 180.0f, -45.0f, 135.0f}) {
    float dir = 270, spd = 10, rot = -1, uu = 0, vv = 0;
    XDDROTUV(0, -lon_east, dir, spd, rot, uu, vv);
    EXPECT_NEAR(std::remainder(rot - (270 + lon_east), 360.0f), 0, 1e-3) << lon_east;
  }
}

// ---------------------------------------------------------------- plot transforms
TEST_F(ProjGeo, CtransWithWindow) {
  SUBWIN.XLLFT = 10;
  SUBWIN.YLLFT = 20;
  SUBWIN.XURHT = 30;
  SUBWIN.YURHT = 35;
  DSPSET.IXWST = 10;
  DSPSET.IYSTH = 20;
  float x[2] = {0, 20}, y[2] = {0, 15};
  CTRANS(x, y, 2, 99, 99);
  EXPECT_FLOAT_EQ(x[0], 0);
  EXPECT_FLOAT_EQ(y[0], 0);
  EXPECT_FLOAT_EQ(x[1], 1);
  EXPECT_FLOAT_EQ(y[1], 1);
}

TEST_F(ProjGeo, CtransWithoutWindowUsesCounts) {
  struct C {
    int nc, nr;
    float x, y, wx, wy;
  };
  const C c[] = {{10, 10, 0, 0, 1.0f / 30, 1.0f / 20},
                 {10, 10, 9, 9, 19.0f / 30, 19.0f / 20},
                 {30, 10, 0, 0, 0.5f / 30.015f, 0.5f / 20.01f},
                 {30, 10, 30.015f - 0.5f, 20.01f - 0.5f, 1, 1}};
  for (const C& k : c) {
    float x = k.x, y = k.y;
    CTRANS(&x, &y, 1, k.nc, k.nr);
    EXPECT_NEAR(x, k.wx, 1e-6);
    EXPECT_NEAR(y, k.wy, 1e-6);
  }
  float x = 5, y = 5;
  CTRANS(&x, &y, 0, 10, 10);
  EXPECT_EQ(x, 5);
}

// A section's picture (no window, a section shown) on a 1366 by 716 page:
// a section of many points or hours is as high as one of 1.7 columns a
// level, the margin column of its level numbers stands far enough in for
// "1000" to be whole, the lowest level of a section of many levels stands
// above the room its labels and the key's strip take, and the reverse
// conversion gives the grid position back.
TEST_F(ProjGeo, CtransOfASectionTakesThePage) {
  const char kind = CDSPKND;
  const ScrPrmBlock scr = SCRPRM;
  SCRPRM.W = 1366;
  SCRPRM.H = 716;
  SCRPRM.ICH2 = 13;
  auto at = [](int nc, int nr, float col, float row) {
    float x = col, y = row;
    CTRANS(&x, &y, 1, nc, nr);
    return std::pair{x, y};
  };
  for (char k : {'X', 'T'}) {
    CDSPKND = k;
    SCOPED_TRACE(k);
    // 11 levels: 19 columns (1.7 a level), 51 (XWID), 66 (0 to 384 hours)
    for (int nc : {19, 51, 66}) {
      SCOPED_TRACE(nc);
      const auto [x0, low] = at(nc, 12, 0, 1);
      const auto [x1, top] = at(nc, 12, static_cast<float>(nc - 1), 11);
      EXPECT_NEAR(top - low, at(19, 12, 0, 11).second - at(19, 12, 0, 1).second, 1e-6) << "as high as 19 columns";
      EXPECT_GT(top - low, 0.7f);
      EXPECT_LE(top, 1.0f - (6 * 13.0f + 2) / 716 + 1e-6f);  // under the titles
      EXPECT_GE(x0, 2 * 0.004f + 4.0f / 1366 - 1e-6f) << "the level numbers' column";
      EXPECT_LE(x1, 0.87f) << "left of the key's room";
      float bx = x1, by = top;
      CTRANSO(&bx, &by, 1, nc, 12, 2);
      EXPECT_NEAR(bx, nc - 1, 1e-3);
      EXPECT_NEAR(by, 11, 1e-3);
    }
    // 37 levels (ALVL on a run every 25 hPa): the lowest level 51 pixels
    // up (two label rows of 14 pixels with 7 above each and one more, the
    // strip and 2).
    EXPECT_GE(at(63, 38, 0, 1).second * 716, 51 - 1e-3);
    EXPECT_LE(at(63, 38, 0, 37).second, 1.0f - (6 * 13.0f + 2) / 716 + 1e-6f);
  }
  CDSPKND = kind;
  SCRPRM = scr;
}

TEST_F(ProjGeo, Ctrans1UsesSelectionWindow) {
  MAPSEL.RWIN[0] = 0;
  MAPSEL.RWIN[1] = 0;
  MAPSEL.RWIN[2] = 4;
  MAPSEL.RWIN[3] = 8;
  MAPSEL.IWIN[2] = 0;
  MAPSEL.IWIN[1] = 0;
  float x = 2, y = 2;
  CTRANS1(&x, &y, 1, 1, 1);
  EXPECT_FLOAT_EQ(x, 0.5f);
  EXPECT_FLOAT_EQ(y, 0.25f);
}

TEST_F(ProjGeo, CtransoRoundTrip) {
  MAPWIN.XLLFT = MAPWIN.SELL = 5;
  MAPWIN.YLLFT = MAPWIN.SELB = 6;
  MAPWIN.XURHT = MAPWIN.SELR = 25;
  MAPWIN.YURHT = MAPWIN.SELT = 16;
  MAPWIN.IXWST = 3;
  MAPWIN.ISELCOL = 3;
  MAPWIN.IYSTH = 4;
  MAPWIN.ISELROW = 4;
  float x = 7.5f, y = 3.25f;
  CTRANSO(&x, &y, 1, 0, 0, 2);
  CTRANSO(&x, &y, 1, 0, 0, 1);
  EXPECT_NEAR(x, 7.5f, 1e-5);
  EXPECT_NEAR(y, 3.25f, 1e-5);
  // without windows the reverse removes the half cell again
  MAPWIN = MapWinBlock{};
  x = 4;
  y = 2;
  CTRANSO(&x, &y, 1, 10, 10, 1);
  CTRANSO(&x, &y, 1, 10, 10, 2);
  EXPECT_NEAR(x, 4, 1e-5);
  EXPECT_NEAR(y, 2, 1e-5);
  LCTRDBG = true;
  CTRANSO(&x, &y, 1, 10, 10, 2);
  EXPECT_FALSE(LCTRDBG);
}

}  // namespace
