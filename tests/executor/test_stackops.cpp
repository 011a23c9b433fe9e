// Stack wrappers, the stack operators and the four-point row interpolation.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <limits>
#include <vector>

#include "common/hooks_exec.h"
#include "data/stogrid.h"
#include "executor/gcmds.h"
#include "kernels/stackwrap.h"
#include "support/exec_recorder.h"

using namespace zv;

namespace {

// A small stack: planes of nx*ny filled from the given values.
struct Stk {
  int nx, ny;
  GridStack st;
  Stk(int x, int y, int planes) : nx(x), ny(y), st(static_cast<std::size_t>(x * y * planes)) {}
  float* p(int k) { return stack_plane(st, k, nx, ny); }
  void fill(int k, float v) {
    for (int q = 0; q < nx * ny; ++q) p(k)[q] = v;
  }
};

Rc gc(Stk& s, std::int16_t& depth, const char* word) { return GCMDS(s.st, s.nx, s.ny, depth, Item(word)); }

}  // namespace

TEST(Wrappers, SsumdfDifference) {
  Stk s(2, 2, 8);
  s.fill(1, 3.0f);
  s.fill(2, 5.0f);
  std::int16_t depth = 2;
  int st = -1;
  SSUMDF(s.st, 2, 2, depth, -1, 0, 0, 0, 0, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(depth, 1);
  EXPECT_EQ(s.p(1)[0], 2.0f);
  EXPECT_EQ(s.st.STKNAM[0], "SSUM");
}

TEST(Wrappers, TooFewGridsLeaveStack) {
  Stk s(2, 2, 8);
  s.fill(1, 1.0f);
  s.fill(2, 2.0f);
  s.fill(3, 3.0f);
  std::int16_t depth = 3;
  int st = 0;
  VSUMDF(s.st, 2, 2, depth, 1, 0, 0, 0, 0, st);
  EXPECT_EQ(st, 11);
  EXPECT_EQ(depth, 3);
  EXPECT_EQ(s.p(1)[0], 1.0f);
  EXPECT_EQ(s.p(3)[0], 3.0f);
  depth = 1;
  SSUMDF(s.st, 2, 2, depth, 1, 0, 0, 0, 0, st);
  EXPECT_EQ(st, 11);
  SVMLDV(s.st, 2, 2, depth, 0, 0, 0, 0, st);
  EXPECT_EQ(st, 11);
}

TEST(Wrappers, SmltdvDivideByZero) {
  Stk s(1, 1, 4);
  s.fill(1, 0.0f);
  s.fill(2, 1.0f);
  std::int16_t depth = 2;
  int st = -1;
  SMLTDV(s.st, 1, 1, depth, -1, 0, 0, 0, 0, st);
  EXPECT_FLOAT_EQ(s.p(1)[0], 1.0E25f);
  EXPECT_EQ(s.st.STKNAM[0], "SPDT");
}

TEST(Wrappers, SvmldvFlux) {
  Stk s(1, 1, 6);
  s.fill(1, 2.0f);  // u
  s.fill(2, 3.0f);  // v
  s.fill(3, 4.0f);  // scalar
  std::int16_t depth = 3;
  int st = -1;
  SVMLDV(s.st, 1, 1, depth, 0, 0, 0, 0, st);
  EXPECT_EQ(depth, 2);
  EXPECT_EQ(s.p(1)[0], 8.0f);
  EXPECT_EQ(s.p(2)[0], 12.0f);
  EXPECT_EQ(s.st.STKNAM[0], "UFLX");
  EXPECT_EQ(s.st.STKNAM[1], "VFLX");
}

TEST(Wrappers, VsumdfAndUvcomp) {
  Stk s(1, 1, 6);
  s.fill(1, 1.0f);
  s.fill(2, 2.0f);
  s.fill(3, 10.0f);
  s.fill(4, 20.0f);
  std::int16_t depth = 4;
  int st = -1;
  VSUMDF(s.st, 1, 1, depth, 1, 0, 0, 0, 0, st);
  EXPECT_EQ(depth, 2);
  EXPECT_EQ(s.p(1)[0], 11.0f);
  EXPECT_EQ(s.p(2)[0], 22.0f);
  EXPECT_EQ(s.st.STKNAM[0], "USUM");
  EXPECT_EQ(s.st.STKNAM[1], "VSUM");
  UVCOMP(s.st, 1, 1, depth, 2);
  EXPECT_EQ(depth, 1);
  EXPECT_EQ(s.p(1)[0], 22.0f);
  UVCOMP(s.st, 1, 1, depth, 2);  // fewer than two: nothing
  EXPECT_EQ(depth, 1);
}

TEST(Wrappers, DotAndCross) {
  Stk s(2, 1, 6);
  float a[] = {1, 2.0E20f}, b[] = {2, 0}, c[] = {3, 0}, d[] = {4, 0};
  for (int q = 0; q < 2; ++q) {
    s.p(1)[q] = a[q];
    s.p(2)[q] = b[q];
    s.p(3)[q] = c[q];
    s.p(4)[q] = d[q];
  }
  std::int16_t depth = 4;
  int st = -1;
  VDOTPR(s.p(1), 2, 1, depth, 1, 2, 1, 1, st);
  EXPECT_EQ(depth, 1);
  EXPECT_EQ(s.p(1)[0], 11.0f);
  EXPECT_EQ(s.p(1)[1], 1.0E30f);
  s.p(1)[0] = 1;
  depth = 4;
  VCRSPR(s.p(1), 2, 1, depth, 1, 2, 1, 1, st);
  EXPECT_EQ(s.p(1)[0], 1.0f * 4 - 2.0f * 3);
}

struct GcRow {
  const char* word;
  int depth_in;
  Rc status;
  int depth_out;
};

TEST(Gcmds, StatusOfEveryRow) {
  g_exec_display_log.clear();
  // listing, applied, failed, not a stack operator
  constexpr Rc L = Rc::Listing, A = Rc::Applied, F = Rc::Fail, N = Rc::NotMine;
  const GcRow rows[] = {
      {"LFIL", 0, L, 0},  {"FILS", 0, L, 0},  {"LIST", 3, L, 3},  {"L", 0, L, 0},
      {"   L", 0, L, 0},  {"LISTX", 0, N, 0},   {"ZERO", 0, A, 1}, {"GMIN", 0, F, 0},
      {"GMAX", 1, A, 1}, {"GMEN", 1, A, 1}, {"GSDV", 1, A, 1}, {"ZPOS", 0, F, 0},
      {"ZNEG", 1, A, 1}, {"SMTH", 1, A, 1}, {"SMOO", 0, F, 0}, {"SMT5", 1, A, 1},
      {"VSMT", 2, A, 2}, {"VSMO", 1, F, 1}, {"VSM3", 2, A, 2}, {"SMAX", 2, A, 1},
      {"SMIN", 1, F, 1}, {"INV1", 1, A, 1}, {"QUAD", 1, A, 1}, {"MAGN", 2, A, 1},
      {"MAGN", 1, F, 1}, {"SINE", 1, A, 1}, {"SQRT", 0, F, 0}, {"UCMP", 2, A, 1},
      {"XCMP", 2, A, 1}, {"VCMP", 2, A, 1}, {"YCMP", 1, F, 1}, {"SCPY", 1, A, 2},
      {"SSWP", 1, F, 1}, {"SSWP", 2, A, 2}, {"VCPY", 2, A, 4}, {"VSWP", 3, F, 3},
      {"VSWP", 4, A, 4}, {"VSUM", 4, A, 2}, {"VAVR", 4, A, 2}, {"SSUM", 2, A, 1},
      {"SAVR", 2, A, 1}, {"VDVD", 4, A, 2}, {"VMLT", 3, F, 3}, {"SDVD", 2, A, 1},
      {"SMLT", 2, A, 1}, {"DOTP", 4, A, 1}, {"CRSP", 4, A, 1}, {"CRSP", 3, F, 3},
      {"HRLY", 1, A, 1}, {"PRHR", 0, F, 0}, {"DALY", 2, A, 2}, {"PRDY", 1, A, 1},
      {"TEMP", 2, N, 2},
  };
  for (const auto& r : rows) {
    Stk s(3, 3, 10);
    for (int k = 1; k <= 8; ++k)
      for (int q = 0; q < 9; ++q) s.p(k)[q] = static_cast<float>(k + q);
    std::int16_t depth = static_cast<std::int16_t>(r.depth_in);
    EXPECT_EQ(gc(s, depth, r.word), r.status) << r.word << " at " << r.depth_in;
    EXPECT_EQ(depth, r.depth_out) << r.word << " at " << r.depth_in;
  }
}

TEST(Gcmds, Statistics) {
  Stk s(2, 2, 4);
  std::int16_t depth = 1;
  s.fill(1, 9.9E31f);
  EXPECT_EQ(gc(s, depth, "GMAX"), Rc::Fail);
  EXPECT_EQ(s.p(1)[0], 9.9E31f);
  // Nearly equal values have no standard deviation.
  float near[] = {7.0f, 7.0f, 7.0001f, 7.0f};
  for (int q = 0; q < 4; ++q) s.p(1)[q] = near[q];
  EXPECT_EQ(gc(s, depth, "GSDV"), Rc::Fail);
  // Exactly equal values: the statistics hold, the deviation is the floor 1E-15.
  s.fill(1, 7.0f);
  EXPECT_EQ(gc(s, depth, "GSDV"), Rc::Applied);
  EXPECT_EQ(s.p(1)[3], 1.0E-15f);
  s.fill(1, 7.0f);
  EXPECT_EQ(gc(s, depth, "GMEN"), Rc::Applied);
  for (int q = 0; q < 4; ++q) EXPECT_EQ(s.p(1)[q], 7.0f) << "every point holds the mean";
}

// The stack operators take their statistics from GDSTAT: point (1,1) counts
// like every other, -9999, magnitudes above 1E24 and values that are not
// numbers do not.
TEST(Gcmds, StatisticsAgreeWithGdstat) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float g[] = {100.0f, 2.0f, -9999.0f, 3.0f, 2.0E24f, -5.0E24f, nan, 4.0f, 9.9E31f};
  const GridStats want = GDSTAT(g, 3, 3, 9.9E31f);
  ASSERT_EQ(want.status, 0);
  struct Row {
    const char* word;
    float value;
  };
  const Row rows[] = {{"GMIN", want.vmin}, {"GMAX", want.vmax}, {"GMEN", want.mean}, {"GSDV", want.sdev}};
  for (const Row& r : rows) {
    Stk s(3, 3, 2);
    std::copy(std::begin(g), std::end(g), s.p(1));
    std::int16_t depth = 1;
    EXPECT_EQ(gc(s, depth, r.word), Rc::Applied) << r.word;
    EXPECT_EQ(s.p(1)[4], r.value) << r.word;
  }
  // 100, 2, 3 and 4: mean 27.25
  EXPECT_EQ(want.vmin, 2.0f);
  EXPECT_EQ(want.vmax, 100.0f);
  EXPECT_FLOAT_EQ(want.mean, 27.25f);
}

TEST(Gcmds, Inv1AndScaling) {
  Stk s(3, 1, 4);
  float v[] = {4.0f, 0.5f, -0.25f};
  for (int q = 0; q < 3; ++q) s.p(1)[q] = v[q];
  std::int16_t depth = 1;
  EXPECT_EQ(gc(s, depth, "INV1"), Rc::Applied);
  EXPECT_FLOAT_EQ(s.p(1)[0], 0.25f);
  EXPECT_EQ(s.p(1)[1], 1.0f);
  EXPECT_EQ(s.p(1)[2], -1.0f);
  s.fill(1, 1.0f);
  s.fill(2, 2.0f);
  depth = 2;
  EXPECT_EQ(gc(s, depth, "DALY"), Rc::Applied);
  EXPECT_EQ(s.p(1)[1], 86400.0f);
  EXPECT_EQ(s.p(2)[1], 172800.0f);
  s.fill(1, 1.0f);
  s.fill(2, 2.0f);
  depth = 1;
  EXPECT_EQ(gc(s, depth, "HRLY"), Rc::Applied);
  EXPECT_EQ(s.p(1)[1], 3600.0f);
  EXPECT_EQ(s.p(2)[1], 2.0f);
}

TEST(Gcmds, SmoothersPassesAndWeights) {
  auto spike = [](Stk& s, int k) {
    s.fill(k, 0.0f);
    s.p(k)[12] = 1.0f;
  };
  struct {
    const char* w;
    float centre;
  } cases[] = {{"SMTH", 0.5625f}, {"SMT0", 0.5625f}, {"SMT1", 0.5625f}, {"SMOO", 0.81f}};
  for (auto& cs : cases) {
    Stk s(5, 5, 3);
    spike(s, 1);
    std::int16_t depth = 1;
    EXPECT_EQ(gc(s, depth, cs.w), Rc::Applied);
    EXPECT_FLOAT_EQ(s.p(1)[12], cs.centre) << cs.w;
  }
  // SMT2 smooths twice: the same as two SMTH.
  Stk a(5, 5, 3), b(5, 5, 3);
  spike(a, 1);
  spike(b, 1);
  std::int16_t da = 1, db = 1;
  gc(a, da, "SMT2");
  gc(b, db, "SMTH");
  gc(b, db, "SMTH");
  for (int q = 0; q < 25; ++q) EXPECT_FLOAT_EQ(a.p(1)[q], b.p(1)[q]);
  // VSMT smooths both planes.
  Stk v(5, 5, 4);
  spike(v, 1);
  spike(v, 2);
  std::int16_t dv = 2;
  gc(v, dv, "VSMT");
  EXPECT_FLOAT_EQ(v.p(1)[12], 0.5625f);
  EXPECT_FLOAT_EQ(v.p(2)[12], 0.5625f);
}

TEST(Gcmds, PushesCheckTheCapacity) {
  Stk s(2, 2, 2);
  std::int16_t depth = 2;
  EXPECT_EQ(gc(s, depth, "ZERO"), Rc::Fail);
  EXPECT_EQ(gc(s, depth, "SCPY"), Rc::Fail);
  EXPECT_EQ(gc(s, depth, "VCPY"), Rc::Fail);
  EXPECT_EQ(gc(s, depth, "QUAD"), Rc::Fail);  // needs a scratch plane
  EXPECT_EQ(depth, 2);
  depth = 0;
  EXPECT_EQ(gc(s, depth, "ZERO"), Rc::Applied);
  EXPECT_EQ(depth, 1);
  EXPECT_FLOAT_EQ(s.p(1)[0], 0.0f);
}

TEST(Quad, LinearFieldUnchangedAndShortGrids) {
  for (int ny : {6, 7, 12}) {
    Stk s(3, ny, 3);
    for (int j = 1; j <= ny; ++j)
      for (int i = 1; i <= 3; ++i) s.p(1)[(j - 1) * 3 + i - 1] = static_cast<float>(j);
    std::int16_t depth = 1;
    EXPECT_EQ(gc(s, depth, "QUAD"), Rc::Applied);
    for (int j = 1; j <= ny; ++j) EXPECT_FLOAT_EQ(s.p(1)[(j - 1) * 3], static_cast<float>(j));
  }
  // NY = 7: only row 4 changes.
  Stk s(1, 7, 3);
  float v[] = {0, 0, 0, 0, 0, 0, 8};
  for (int q = 0; q < 7; ++q) s.p(1)[q] = v[q];
  std::int16_t depth = 1;
  QUAD(s.p(1), 1, 7, depth);
  EXPECT_FLOAT_EQ(s.p(1)[3], (5.0f * (0 + 0) - 0 - 8) * 0.125f);
  EXPECT_EQ(s.p(1)[6], 8.0f);
  // A vector: both components processed, depth unchanged.
  Stk w(1, 7, 4);
  for (int q = 0; q < 7; ++q) {
    w.p(1)[q] = v[q];
    w.p(2)[q] = v[q];
  }
  depth = 2;
  QUAD(w.p(2), 1, 7, depth);
  EXPECT_EQ(w.p(1)[3], -1.0f);
  EXPECT_EQ(w.p(2)[3], -1.0f);
}
