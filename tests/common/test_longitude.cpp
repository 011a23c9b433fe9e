// The quick remainder by 360 of the map conversions against the C library's
// fmod: the same bits for every value, at the multiples of 360 and one step
// on either side of them, across the range it takes quickly and beyond it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "common/longitude.h"

namespace {

std::uint64_t bits(double d) {
  std::uint64_t b = 0;
  std::memcpy(&b, &d, sizeof b);
  return b;
}

TEST(Fmod360, SameBitsAsFmodAtTheTurnsAndBesideThem) {
  std::vector<double> cases = {0.0, -0.0, 1e-300, 359.99999999999994, 360.0, 3600.0, 3599.9, 3960.0,
                               -1.0, -360.0, -3600.5, 1e20, -1e20, 4503599627370495.0,
                               4503599627370496.0, 9007199254740993.0};
  for (int k = 0; k <= 40; ++k) {
    const double t = 360.0 * k;
    cases.push_back(t);
    cases.push_back(std::nextafter(t, 0.0));
    cases.push_back(std::nextafter(t, 1e9));
  }
  for (double d : cases) EXPECT_EQ(bits(zv::fmod360(d)), bits(std::fmod(d, 360.0))) << d;
}

TEST(Fmod360, SameBitsAsFmodForTheMapsArguments) {
  // Longitudes plus 3600 with the fractions of real grids' spacings, and
  // values of both signs and every size up to 2^60.
  std::mt19937_64 g(20261216);
  std::uniform_real_distribution<double> lon(-720.0, 720.0), expo(-20.0, 60.0);
  for (int i = 0; i < 200000; ++i) {
    const double a = lon(g) + 3600.0;
    EXPECT_EQ(bits(zv::fmod360(a)), bits(std::fmod(a, 360.0))) << a;
    const double b = std::ldexp(lon(g) / 720.0, static_cast<int>(expo(g)));
    EXPECT_EQ(bits(zv::fmod360(b)), bits(std::fmod(b, 360.0))) << b;
  }
}

// A float's remainder taken in double and brought back: fmod is exact, so
// the remainder of a float by 360 is a float and both ways give its bits.
TEST(Fmod360, FloatRemainderTakenInDoubleIsFmodfs) {
  std::mt19937_64 g(20261217);
  std::uniform_real_distribution<float> lon(-4000.0f, 4000.0f), expo(-20.0f, 40.0f);
  std::vector<float> cases = {0.0f, -0.0f, 360.0f, -360.0f, 359.99997f, 720.0f, 1e20f, -1e20f};
  for (int i = 0; i < 200000; ++i) {
    cases.push_back(lon(g));
    cases.push_back(std::ldexp(lon(g) / 4000.0f, static_cast<int>(expo(g))));
  }
  for (float f : cases) {
    const float mine = static_cast<float>(zv::fmod360(f)), libc = std::fmod(f, 360.0f);
    std::uint32_t a = 0, b = 0;
    std::memcpy(&a, &mine, 4);
    std::memcpy(&b, &libc, 4);
    EXPECT_EQ(a, b) << f;
  }
}

TEST(Fmod360, NotFiniteStaysNotFinite) {
  EXPECT_TRUE(std::isnan(zv::fmod360(std::numeric_limits<double>::quiet_NaN())));
  EXPECT_TRUE(std::isnan(zv::fmod360(std::numeric_limits<double>::infinity())));
}

}  // namespace
