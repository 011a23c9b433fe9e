// Wind direction and speed from components, against the compass by hand.
#include <gtest/gtest.h>

#include <cmath>

#include "thermo/soundingroutines.h"

using namespace zv;

// Direction is where the wind blows from: a wind towards the south (v < 0)
// comes from the north, 360; towards the east (u > 0) from the west, 270.
TEST(SoundingRoutines, DdffCompassPoints) {
  struct Case {
    float u, v, dir, spd;
  } cases[] = {
      {0.0f, -10.0f, 360.0f, 10.0f},  // northerly
      {0.0f, 0.0f, 180.0f, 0.0f},     // calm: atan2(0, 0) = 0
      {10.0f, 0.0f, 270.0f, 10.0f},   // westerly
      {-10.0f, 0.0f, 90.0f, 10.0f},   // easterly
      {0.0f, 10.0f, 180.0f, 10.0f},   // southerly
      {3.0f, 4.0f, 216.869898f, 5.0f},
      {-5.0f, -5.0f, 45.0f, 7.0710678f},  // north-easterly
  };
  for (const Case& c : cases) {
    float dir = -1.0f, spd = -1.0f;
    DDFF(c.u, c.v, dir, spd);
    EXPECT_NEAR(dir, c.dir, 2e-4f) << c.u << "," << c.v;
    EXPECT_NEAR(spd, c.spd, 1e-5f) << c.u << "," << c.v;
  }
}

// Every direction lies in 0..360 and the speed is the vector length.
TEST(SoundingRoutines, DdffRangeAndRoundTrip) {
  for (int k = 0; k < 72; ++k) {
    const double a = k * 5.0 * M_PI / 180.0;
    const float u = static_cast<float>(-12.0 * std::sin(a));
    const float v = static_cast<float>(-12.0 * std::cos(a));  // blowing from angle a
    float dir = 0.0f, spd = 0.0f;
    DDFF(u, v, dir, spd);
    EXPECT_GE(dir, 0.0f);
    EXPECT_LE(dir, 360.0f);
    EXPECT_NEAR(spd, 12.0f, 1e-4f);
    // Compare on the circle: 0 and 360 are the same direction.
    double diff = std::fmod(dir - k * 5.0 + 720.0, 360.0);
    if (diff > 180.0) diff -= 360.0;
    EXPECT_NEAR(diff, 0.0, 1e-3)
        << k;
  }
}
