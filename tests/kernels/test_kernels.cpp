// Grid arithmetic kernels and the threshold replacement.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <vector>

#include "kernels/gridops.h"

using namespace zv;

namespace {
using V = std::vector<float>;
}

TEST(Kernels, GsumdfMissingAndSign) {
  V a{1.0E25f, 2.0E25f, 5.0f, 5.0f}, b{0.0f, 1.0f, 3.0f, 2.0E25f}, c(4, -1.0f);
  // After the three grids come the sign, the grid size and the window as first and last column,
  // then first and last row, counted from 1 and inclusive. A value above 1.0E25 in either input
  // makes the sum 1.0E30.
  GSUMDF(a.data(), b.data(), c.data(), 1, 4, 1, 1, 4, 1, 1);
  EXPECT_FLOAT_EQ(c[0], 1.0E25f);  // equal to the threshold is valid
  EXPECT_EQ(c[1], 1.0E30f);
  EXPECT_EQ(c[2], 8.0f);
  EXPECT_EQ(c[3], 1.0E30f);
  // The sign -1 subtracts, 5 - 3 = 2, and the window is column 3 alone, so the other elements
  // still hold the sums of the first call.
  GSUMDF(a.data(), b.data(), c.data(), -1, 4, 1, 3, 3, 1, 1);
  EXPECT_EQ(c[2], 2.0f);
  EXPECT_EQ(c[1], 1.0E30f);  // outside the window: unchanged
}

TEST(Kernels, GmltdvDivisorClamp) {
  V a{1.0f, 1.0f, 6.0f, 3.0E25f}, b{0.0f, -1.0E-30f, 2.0f, 1.0f}, c(4);
  // The flag -1 divides. A divisor too close to zero is held at 1.0E-25 with its sign kept, so 1 /
  // 0 gives 1.0E25 and 1 / -1.0E-30 gives -1.0E25 instead of an infinity.
  GMLTDV(a.data(), b.data(), c.data(), -1, 4, 1, 1, 4, 1, 1);
  EXPECT_FLOAT_EQ(c[0], 1.0E25f);
  EXPECT_FLOAT_EQ(c[1], -1.0E25f);
  EXPECT_FLOAT_EQ(c[2], 3.0f);
  EXPECT_EQ(c[3], 1.0E30f);
  // The flag 0 multiplies: 6 * 2 = 12.
  GMLTDV(a.data(), b.data(), c.data(), 0, 4, 1, 1, 4, 1, 1);
  EXPECT_EQ(c[2], 12.0f);
}

TEST(Kernels, ConstantKernelsMissingMarkers) {
  V a{2.0f, 2.0E25f}, c(2);
  // The two constant kernels mark missing results differently, 1.0E30 here and 9.9E31 from GMULTC.
  // Both lie above 1.0E25, so code that looks for missing values should compare with that limit
  // and not with one marker.
  GADDC(a.data(), c.data(), 1.5f, 2, 1, 1, 2, 1, 1);
  EXPECT_EQ(c[0], 3.5f);
  EXPECT_EQ(c[1], 1.0E30f);
  GMULTC(a.data(), c.data(), 3.0f, 2, 1, 1, 2, 1, 1);
  EXPECT_EQ(c[0], 6.0f);
  EXPECT_EQ(c[1], 9.9E31f);
}

TEST(Kernels, GpowerRules) {
  V a{-8.0f, -2.0f, 4.0f, 2.0E25f, -2.0f, 0.0f}, c(6);
  GPOWER(a.data(), c.data(), 0.5f, 6, 1, 1, 6, 1, 1);
  EXPECT_EQ(c[0], 9.9E31f);
  EXPECT_EQ(c[2], 2.0f);
  EXPECT_EQ(c[3], 9.9E31f);
  // A whole-number power of a negative base is defined, so -2 squared gives 4, whereas the power
  // 0.5 above made -8 missing.
  GPOWER(a.data(), c.data(), 2.0f, 6, 1, 1, 6, 1, 1);
  EXPECT_EQ(c[1], 4.0f);
  // A negative base with a non-integer power >= 1 gives missing, never NaN.
  GPOWER(a.data(), c.data(), 1.5f, 6, 1, 1, 6, 1, 1);
  EXPECT_EQ(c[4], 9.9E31f);
  for (float v : c) EXPECT_FALSE(std::isnan(v));
  // 0 to a negative power is no value either.
  GPOWER(a.data(), c.data(), -1.0f, 6, 1, 6, 6, 1, 1);
  EXPECT_EQ(c[5], 9.9E31f);
}

TEST(Kernels, Maxmin) {
  V a{1.0f, 5.0f, 2.0E30f, 3.0f}, b{2.0f, 4.0f, 1.0f, 2.0E30f};
  // The result replaces the first grid; the last argument 1 takes the larger value and 0 the
  // smaller. A missing value in the first grid stays, and one in the second is ignored: the last
  // element keeps 3 although 2.0E30 is the larger number.
  MAXMIN(a.data(), b.data(), 4, 1, 1, 4, 1, 1, 1);
  EXPECT_EQ(a, (V{2.0f, 5.0f, 2.0E30f, 3.0f}));
  V a2{1.0f, 5.0f}, b2{2.0f, 4.0f};
  MAXMIN(a2.data(), b2.data(), 2, 1, 1, 2, 1, 1, 0);
  EXPECT_EQ(a2, (V{1.0f, 4.0f}));
}

struct MathCase {
  // Codes are eight characters, padded with blanks. All eight count: "SINE1234" is treated as
  // unknown and gives 1.0E30, just like "XXXX".
  const char* code;
  float in;
  float out;
};

TEST(Kernels, GmathCodes) {
  // The square root keeps the sign of its input, so -4 gives -2, and zero gives 1.0E30. EXPP of 70
  // would be about 2.5E30, which a float can hold, but it is above the valid limit and comes back
  // as 1.0E30.
  const MathCase cases[] = {
      {"SQRT    ", 0.0f, 1.0E30f},     {"SQRT    ", -4.0f, -2.0f},
      {"SQRT    ", 9.0f, 3.0f},        {"INVS    ", 0.0f, 1.0E25f},
      {"INVS    ", -1.0E-30f, -1.0E25f}, {"INVS    ", 4.0f, 0.25f},
      {"INVS    ", 2.0E25f, 1.0E30f},  {"ASIN    ", 1.5f, 1.0E30f},
      {"ACOS    ", 2.0f, 1.0E30f},     {"EXPP    ", 70.0f, 1.0E30f},
      {"EX10    ", 30.0f, 1.0E30f},    {"EX10    ", 2.0f, 100.0f},
      {"LG10    ", 0.0f, 1.0E30f},     {"LG10    ", 1000.0f, 3.0f},
      {"ALOG    ", 1.0f, 0.0f},        {"ALOG    ", -1.0f, 1.0E30f},
      {"ABSV    ", -3.0f, 3.0f},       {"XXXX    ", 5.0f, 1.0E30f},
      {"SINE1234", 5.0f, 1.0E30f},
  };
  for (const auto& mc : cases) {
    V a{mc.in}, b{-7.0f};
    GMATH(a.data(), b.data(), mc.code, 1, 1, 1, 1, 1, 1);
    // The tolerance is relative for large results, with a fixed part added so that an expected 0
    // still has some room.
    EXPECT_NEAR(b[0], mc.out, std::fabs(mc.out) * 1e-5f + 1e-5f) << mc.code << " " << mc.in;
  }
  // The kernel converts degrees with 57.295, not the closer 57.29578. The expected values must use
  // the same constant: the difference, about 1.4 parts in 100000, is more than EXPECT_FLOAT_EQ
  // allows for the tangent of 45 degrees.
  const float deg = 57.295f;
  const MathCase trig[] = {{"SINE    ", 90.0f, std::sin(90.0f / deg)},
                           {"COSN    ", 60.0f, std::cos(60.0f / deg)},
                           {"TNGT    ", 45.0f, std::tan(45.0f / deg)},
                           {"ATAN    ", 1.0f, deg * std::atan(1.0f)},
                           {"ASIN    ", 1.0f, deg * std::asin(1.0f)},
                           {"ACOS    ", 0.0f, deg * std::acos(0.0f)},
                           {"EXPP    ", 1.0f, std::exp(1.0f)}};
  for (const auto& mc : trig) {
    V a{mc.in}, b{0.0f};
    GMATH(a.data(), b.data(), mc.code, 1, 1, 1, 1, 1, 1);
    EXPECT_FLOAT_EQ(b[0], mc.out) << mc.code;
  }
  // A missing input leaves the output alone.
  V a{9.9E31f}, b{-7.0f};
  GMATH(a.data(), b.data(), "SQRT    ", 1, 1, 1, 1, 1, 1);
  EXPECT_EQ(b[0], -7.0f);
}

TEST(Kernels, Gmgntd) {
  V u{3.0f, 2.0E25f, 1.0E25f}, v{4.0f, 0.0f, 1.0E25f}, s(3);
  // The third pair holds the largest valid value twice. Its square, 1.0E50, is beyond the range of
  // a float, so the sum of squares cannot be formed in single precision.
  GMGNTD(u.data(), v.data(), s.data(), 3, 1, 1, 3, 1, 1);
  EXPECT_FLOAT_EQ(s[0], 5.0f);
  EXPECT_EQ(s[1], 1.0E30f);
  EXPECT_TRUE(std::isfinite(s[2]));  // large valid values do not overflow
}

TEST(Kernels, F2ddff) {
  V spd{15.4f, 8.0f, 3.0f, 9.9E31f, 5.0f}, dir{270.0f, 2.0f, 355.0f, 90.0f, 9.9E31f}, p(5);
  // Packs the direction in tens of degrees times 100 plus the rounded speed: 270 and 15.4 give 27
  // * 100 + 15 = 2715. North is 36, never 0, so direction 2 gives 3608, and 355 rounds up to 36 as
  // well. A missing speed or direction makes the result missing.
  F2DDFF(spd.data(), dir.data(), p.data(), 5, 1, 1, 5, 1, 1);
  EXPECT_EQ(p[0], 2715.0f);
  EXPECT_EQ(p[1], 3608.0f);
  EXPECT_EQ(p[2], 3603.0f);
  EXPECT_EQ(p[3], 9.9E31f);
  EXPECT_EQ(p[4], 9.9E31f);
}

TEST(Kernels, GrplacAndZeropm) {
  V g{-2.0f, 0.5f, 2.0f, 2.0E25f};
  // The grid carries over from call to call, so each expected result builds on the one before.
  // 2.0E25 is above the valid limit and is passed over each time.
  GRPLAC(g.data(), 4, 1, 1, 4, 1, 1, 1.0f, 1);
  EXPECT_EQ(g, (V{-2.0f, 0.5f, 1.0f, 2.0E25f}));
  GRPLAC(g.data(), 4, 1, 1, 4, 1, 1, 0.0f, -10);
  EXPECT_EQ(g, (V{1.0E30f, 0.5f, 1.0f, 2.0E25f}));
  GRPLAC(g.data(), 4, 1, 1, 4, 1, 1, 0.6f, 10);  // 1e30 is above 1e25: left alone
  EXPECT_EQ(g, (V{1.0E30f, 0.5f, 1.0E30f, 2.0E25f}));

  V z{-3.0f, 0.0f, 3.0f};
  // Mode 1 turns positive values into 1.0E-25, mode -1 negative ones into -1.0E-25, and mode 0
  // everything up to and including zero into 1.0E-25. The replacements are tiny but not zero, so
  // the sign can still be read from them.
  ZEROPM(z.data(), 3, 1, 1, 3, 1, 1, 1);
  EXPECT_EQ(z, (V{-3.0f, 0.0f, 1.0E-25f}));
  V y{-3.0f, 0.0f, 3.0f};
  ZEROPM(y.data(), 3, 1, 1, 3, 1, 1, -1);
  EXPECT_EQ(y, (V{-1.0E-25f, 0.0f, 3.0f}));
  V x{-3.0f, 0.0f, 3.0f};
  ZEROPM(x.data(), 3, 1, 1, 3, 1, 1, 0);
  EXPECT_EQ(x, (V{1.0E-25f, 1.0E-25f, 3.0f}));
}

TEST(Kernels, AconstAndGcopy) {
  V g(6, 0.0f);
  ACONST(g.data(), 3, 2, 2.0f);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(g[k], 2.0f);
  V one{0.0f};
  ACONST(one.data(), 1, 1, 10.0f);
  EXPECT_EQ(one[0], 10.0f);
  V a{1, 2}, b{3, 4};
  // The last argument sets the direction: 1 copies the second grid into the first, 0 the first
  // into the second.
  GCOPY(a.data(), b.data(), 2, 1, 1);
  EXPECT_EQ(a, (V{3, 4}));
  EXPECT_EQ(b, (V{1, 2}));
  GCOPY(a.data(), b.data(), 2, 1, 0);
  EXPECT_EQ(b, (V{3, 4}));
}

// Gives access to the lowest bit of the mantissa, where HEMIFL keeps its mark; changing it alters
// the value by one unit in the last place at most.
static std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }

TEST(Kernels, HemiflModes) {
  // 3 x 3 grid of 2.0 (lowest bit 0), latitudes negative in column 3.
  V lat{10, 10, -10, 10, 10, -10, 10, 10, -10};
  V g(9, 2.0f);
  g[4] = 9.9E31f;
  HEMIFL(g.data(), lat.data(), 3, 3, 'P');
  for (int k = 0; k < 9; ++k) {
    // The missing value in the centre must come back exactly as it was, so its lowest bit is not
    // looked at.
    if (k == 4) {
      EXPECT_EQ(g[k], 9.9E31f);
      continue;
    }
    EXPECT_EQ(bits(g[k]) & 1u, k % 3 == 2 ? 1u : 0u) << k;
  }
  V t(9, 2.0f), tl{-5, 0, 0, 0, 0, 0, 0, 0, 0};
  // A single negative latitude at (1,1) marks all points from column 2 and row 2 on, while the
  // first row and column stay unmarked.
  HEMIFL(t.data(), tl.data(), 3, 3, 'T');
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i)
      EXPECT_EQ(bits(t[(j - 1) * 3 + i - 1]) & 1u, (i >= 2 && j >= 2) ? 1u : 0u);
  // "X": column i marked from the latitude in row 2.
  V x(9, 2.0f), xl{0, 0, 0, 5, -5, 5, 0, 0, 0};
  HEMIFL(x.data(), xl.data(), 3, 3, 'X');
  EXPECT_EQ(bits(x[4]) & 1u, 1u);  // (2,2)
  EXPECT_EQ(bits(x[7]) & 1u, 1u);  // (2,3)
  EXPECT_EQ(bits(x[5]) & 1u, 0u);  // (3,2)
  // Any other mode clears the bit from column 2 and row 2 on.
  V o(9, std::bit_cast<float>(bits(2.0f) | 1u));
  // The grid starts with the bit set everywhere, so that the clearing can be seen: (1,1) keeps its
  // mark and (3,3) loses it.
  HEMIFL(o.data(), xl.data(), 3, 3, 'Q');
  EXPECT_EQ(bits(o[0]) & 1u, 1u);
  EXPECT_EQ(bits(o[8]) & 1u, 0u);
}

TEST(Kernels, Smooth1Weights) {
  // A single spike in the centre of a 5 x 5 grid.
  V g(25, 0.0f);
  g[12] = 1.0f;
  // The weights are products of one factor for each direction: 1 - S = 0.75 for the point itself
  // and S / 2 = 0.125 for a neighbour. The centre keeps 0.75 * 0.75 = 0.5625, the point beside it
  // gets 0.75 * 0.125 = 0.09375 and a diagonal one 0.125 * 0.125 = 0.015625.
  SMOOTH1(g.data(), 5, 5, 0.25f);
  EXPECT_FLOAT_EQ(g[12], 0.5625f);
  EXPECT_FLOAT_EQ(g[11], 0.09375f);
  EXPECT_FLOAT_EQ(g[7], 0.09375f);
  EXPECT_FLOAT_EQ(g[6], 0.015625f);
  EXPECT_FLOAT_EQ(g[18], 0.015625f);
  // S = 0 leaves the grid unchanged; a constant grid stays constant.
  V h(16);
  for (int k = 0; k < 16; ++k) h[k] = static_cast<float>(k * k);
  V h0 = h;
  SMOOTH1(h.data(), 4, 4, 0.0f);
  EXPECT_EQ(h, h0);
  V c(16, 3.0f);
  SMOOTH1(c.data(), 4, 4, 0.25f);
  for (float v : c) EXPECT_FLOAT_EQ(v, 3.0f);
  // Edge row: swept left to right with the left neighbour already smoothed.
  V e(9, 0.0f);
  e[1] = 1.0f;  // (2,1)
  SMOOTH1(e.data(), 3, 3, 0.5f);
  EXPECT_FLOAT_EQ(e[1], 0.5f);
  EXPECT_EQ(e[0], 0.0f);  // corners unchanged
}

TEST(Kernels, SmoothFivePoint) {
  V a(9, 0.0f), b(9, 0.0f);
  a[4] = 5.0f;
  // With weight 1 the result is the mean of the point and its four neighbours, (5 + 0 + 0 + 0 + 0)
  // / 5 = 1 in the centre. This holds only if unsmoothed values are read: the edge points also
  // become 1 and would otherwise raise the centre.
  SMOOTH(a.data(), b.data(), 3, 3, 1, 3, 1, 3, 1.0f);
  EXPECT_FLOAT_EQ(a[4], 1.0f);
  EXPECT_FLOAT_EQ(a[1], (0.0f + 5.0f) / 5.0f);  // (2,1): own value replaces the missing neighbour
}

#include "common/runlog.h"
#include "support/progdir.h"

TEST(Kernels, TraceLines) {
  zvtest::ProgDir pd;
  ASSERT_TRUE(runlog_open(pd.at("ZORVANTIX.LOG")));
  // Tracing is a global switch, so it is turned on only after the log has opened and off again
  // before the checks; left on, it would affect later tests.
  g_trace = true;
  V a{1.0f}, b{2.0f}, c{0.0f};
  GSUMDF(a.data(), b.data(), c.data(), -1, 1, 1, 1, 1, 1, 1);
  GRPLAC(a.data(), 1, 1, 1, 1, 1, 1, 0.5f, 1);
  SMOOTH1(a.data(), 1, 1, 0.25f);
  g_trace = false;
  runlog_close();
  // The log is read after it has been closed, so that all lines have reached the file.
  const std::string log = pd.read_text("ZORVANTIX.LOG");
  EXPECT_NE(log.find(" gsumdf start -1\n"), std::string::npos);
  EXPECT_NE(log.find(" gsumdf end\n"), std::string::npos);
  EXPECT_NE(log.find(" grplac start\n"), std::string::npos);
  EXPECT_NE(log.find(" grplac end\n"), std::string::npos);
  // SMOOTH1 ran with tracing on as well but writes no trace lines.
  EXPECT_EQ(log.find("smooth1"), std::string::npos);
}

namespace {

// The threshold replacement's modes: which values are replaced and by what.
// 1.0E25 itself is a valid value; 9.9E31 and 1.0E30 are never touched.
TEST(Grplac, ModeTable) {
  const std::vector<float> in = {-3.0f, 0.0f, 2.0f, 5.0f, 1.0E25f, 9.9E31f, 1.0E30f};
  struct Case {
    const char* what;
    float c;
    // The sign picks the side and the size the replacement. Modes 1 and 9 set values from C
    // upwards to C, while 0, -1 and -9 raise values below C to C. From 10 up and at -10 the same
    // two groups become 1.0E30 instead.
    int mode;
    std::vector<float> want;
  };
  const float M = 1.0E30f;
  const Case cases[] = {
      {"RGTN 0: >= 0 becomes 0", 0.0f, 1, {-3, 0, 0, 0, 0, 9.9E31f, M}},
      {"RLTN 0: < 0 becomes 0, exact zero kept", 0.0f, -1, {0, 0, 2, 5, 1.0E25f, 9.9E31f, M}},
      {"mode 9 replaces by C", 2.0f, 9, {-3, 0, 2, 2, 2, 9.9E31f, M}},
      {"mode 0 is a lower bound", 2.0f, 0, {2, 2, 2, 5, 1.0E25f, 9.9E31f, M}},
      {"mode -9 is a lower bound", 2.0f, -9, {2, 2, 2, 5, 1.0E25f, 9.9E31f, M}},
      {"MGTN: >= C becomes missing", 2.0f, 10, {-3, 0, M, M, M, 9.9E31f, M}},
      {"mode 25 likewise", 5.0f, 25, {-3, 0, 2, M, M, 9.9E31f, M}},
      {"MLTN: < C becomes missing", 2.0f, -10, {M, M, 2, 5, 1.0E25f, 9.9E31f, M}},
  };
  const auto n = static_cast<std::int16_t>(in.size());
  for (const auto& c : cases) {
    // A fresh copy for each case, because the replacement works in place.
    auto g = in;
    GRPLAC(g.data(), n, 1, 1, n, 1, 1, c.c, static_cast<std::int16_t>(c.mode));
    EXPECT_EQ(g, c.want) << c.what;
  }
  // An empty window changes nothing; a window replaces only inside.
  auto g = in;
  // The window runs from column 4 to column 3 and is therefore empty.
  GRPLAC(g.data(), n, 1, 4, 3, 1, 1, 0.0f, 1);
  EXPECT_EQ(g, in);
  std::vector<float> two = {5, 5, 5, 5, 5, 5};  // 3 x 2
  // Columns 2 to 3 of row 2 are elements 4 and 5 of the 3 x 2 grid, as rows are stored one after
  // another.
  GRPLAC(two.data(), 3, 2, 2, 3, 2, 2, 1.0f, 1);
  EXPECT_EQ(two, (std::vector<float>{5, 5, 5, 5, 1, 1}));
}

}  // namespace
