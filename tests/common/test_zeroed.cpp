// The zero-on-demand float array behind the grid stack holds values like
// std::vector<float> for every operation the program uses.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <span>
#include <vector>

#include "common/gridstack.h"
#include "common/zeroed.h"

namespace {

using zv::ZeroedFloats;

void expect_same(const ZeroedFloats& z, const std::vector<float>& v) {
  ASSERT_EQ(z.size(), v.size());
  for (std::size_t k = 0; k < v.size(); ++k) {
    EXPECT_EQ(z[k], v[k]) << k;
    EXPECT_EQ(std::signbit(z[k]), std::signbit(v[k])) << k;
  }
}

TEST(ZeroedFloats, ResizeMatchesVectorForEveryGrowthAndFillValue) {
  // Each case: sizes the array goes through, with the value new elements get.
  struct Step {
    std::size_t n;
    float value;
  };
  const std::vector<std::vector<Step>> cases = {
      {{1000, 0.0f}},
      {{1000, 2.5f}},
      {{1000, -0.0f}},
      {{10, 1.0f}, {5, 0.0f}, {12, 7.0f}},        // shrink, then grow inside the old capacity
      {{10, 3.0f}, {0, 0.0f}, {4000, 0.0f}},      // emptied, then grown past it
      {{3, 9.0f}, {300000, -1.0f}, {2, 0.0f}, {8, 4.0f}},
  };
  for (const auto& steps : cases) {
    ZeroedFloats z;
    std::vector<float> v;
    for (const Step& s : steps) {
      z.resize(s.n, s.value);
      v.resize(s.n, s.value);
      expect_same(z, v);
      // Writes land and survive the next resize.
      for (std::size_t k = 0; k < v.size(); k += 7) z[k] = v[k] = static_cast<float>(k) * 0.5f;
    }
  }
}

TEST(ZeroedFloats, CopiesMovesAndSpans) {
  ZeroedFloats a(100, 0.0f);
  std::iota(a.begin(), a.end(), 1.0f);
  ZeroedFloats b = a;
  b[0] = -5.0f;
  EXPECT_EQ(a[0], 1.0f);
  EXPECT_EQ(b[99], 100.0f);
  ZeroedFloats c = std::move(b);
  EXPECT_EQ(c[0], -5.0f);
  EXPECT_EQ(c.size(), 100u);
  a = c;
  EXPECT_EQ(a[0], -5.0f);
  a.assign(50, 0.0f);  // a fresh array of zeros
  EXPECT_EQ(a.size(), 50u);
  EXPECT_EQ(a[0], 0.0f);
  EXPECT_EQ(a[49], 0.0f);
  a = c;
  std::span<const float> sp = a;
  EXPECT_EQ(sp.size(), 100u);
  EXPECT_EQ(sp[99], 100.0f);
}

TEST(ZeroedFloats, GridStackStartsAllZero) {
  zv::GridStack st;
  ASSERT_EQ(st.data.size(), zv::GridStack::CAPACITY);
  // A few planes across the whole stack read as zero before anything is written.
  for (std::size_t k = 0; k < st.data.size(); k += 99991) EXPECT_EQ(st.data[k], 0.0f) << k;
  EXPECT_EQ(st.data[st.data.size() - 1], 0.0f);
}

}  // namespace
