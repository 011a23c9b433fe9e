// The module's small routines outside the analysis path: each against its
// formula, the indices on a table of mandatory levels worked by hand.
#include <gtest/gtest.h>

#include <cmath>

#include "common/sharp95.h"
#include "support/sounding_table.h"
#include "thermo/sharp_functions.h"
#include "thermo/sharp_misc.h"

using namespace zv;

namespace {

class SharpMisc : public ::testing::Test {
 protected:
  void SetUp() override {
    zvtest::reset_sharp95();
    // T850 20, Td850 15, T700 8, Td700 2, T500 -10 (the textbook K example).
    zvtest::fill_sounding({1000, 850, 700, 500, 300}, {100, 1500, 3100, 5800, 9500}, {28, 20, 8, -10, -35},
                          {22, 15, 2, -20, -45}, {200, 220, 240, 260, 270}, {20, 30, 40, 50, 60});
  }
  void TearDown() override { zvtest::reset_sharp95(); }
};

TEST(SharpMiscFormula, Conversions) {
  struct Case {
    float (*f)(float);
    float in, out;
  };
  const Case cases[] = {{CTOF, 100.0f, 212.0f}, {CTOF, -40.0f, -40.0f}, {FTOC, 212.0f, 100.0f},
                        {FTOC, 32.0f, 0.0f},    {FTOM, 1000.0f, 304.8f}, {MTOF, 304.8f, 1000.0f}};
  for (const auto& c : cases) EXPECT_NEAR(c.f(c.in), c.out, 1e-3f) << c.in;
  EXPECT_EQ(CTOF(-9999.0f), -9999.0f);
  EXPECT_EQ(FTOM(-9999.0f), -9999.0f);
}

TEST(SharpMiscFormula, OneLineFormulas) {
  EXPECT_NEAR(EHI(2000.0f, 240.0f), 3.0f, 1e-6f);
  EXPECT_EQ(EHI(-9999.0f, 240.0f), -9999.0f);
  // No depression: the condensation temperature is the temperature.
  EXPECT_FLOAT_EQ(FLCLTEMP(20.0f, 20.0f), 20.0f);
  const float d = 10.0f, t = 25.0f;
  EXPECT_NEAR(FLCLTEMP(t, t - d), t - d * (1.2185f + 0.001278f * t + d * (-0.00219f + 1.173e-5f * d - 5.2e-6f * t)),
              1e-4f);
  // A temperature on its own dry adiabat at 1000 hPa; 0 C on theta 20 C.
  EXPECT_NEAR(THALVL(15.0f, 15.0f), 1000.0f, 1e-3f);
  EXPECT_NEAR(THALVL(20.0f, 0.0f), 1000.0 / std::pow(293.15 / 273.15, 3.5), 1e-2);
  EXPECT_NEAR(POWR(2.0f, 10.0f), 1024.0f, 1e-3f);
  EXPECT_EQ(QC2(-9999.0f, 1), "M");
  EXPECT_EQ(QC2(12.345f, 1), "12.3");
  EXPECT_EQ(QC2(7.0f, 0), "7");
  EXPECT_EQ(ITOA(-42), "-42");
}

TEST(SharpMiscFormula, LiftedParcels) {
  // A saturated parcel at 1000 hPa: its wet-bulb potential temperature is
  // its temperature, and lifting it to its own level changes nothing.
  EXPECT_NEAR(THETAW(1000.0f, 20.0f, 20.0f), 20.0f, 0.05f);
  EXPECT_NEAR(LIFTED(1000.0f, 20.0f, 20.0f, 1000.0f), 20.0f, 0.05f);
  // Lifted to 500 hPa it is colder than its start and warmer than the dry adiabat.
  const float t5 = LIFTED(1000.0f, 25.0f, 20.0f, 500.0f);
  EXPECT_LT(t5, 0.0f);
  EXPECT_GT(t5, (25.0f + 273.15f) * std::pow(0.5f, 0.2857f) - 273.15f);
}

TEST_F(SharpMisc, IndicesFromTheTable) {
  EXPECT_NEAR(K_INDEX(), 39.0f, 1e-4f);
  float ct = 0, vt = 0;
  EXPECT_NEAR(T_TOTALS(ct, vt), 55.0f, 1e-4f);
  EXPECT_NEAR(ct, 25.0f, 1e-4f);
  EXPECT_NEAR(vt, 30.0f, 1e-4f);
  EXPECT_NEAR(DELTA_T(), 18.0f, 1e-4f);
  // 850 hPa 220 at 30 kt, Td 12 -> here 15; 500 hPa 260 at 50 kt, TT 55:
  // 103.6 + 50 + 60 + 120 + 180.
  EXPECT_NEAR(SWEAT_INDEX(), 513.6f, 0.1f);
  EXPECT_NEAR(VERT_TOT(), VIRTEMP(850, 20, 15) - VIRTEMP(500, -10, -20), 1e-3f);
  const float lr = LAPSE_RATE(850.0f, 500.0f);
  EXPECT_NEAR(lr, (VIRTEMP(850, 20, 15) - VIRTEMP(500, -10, -20)) / 4.3f, 1e-3f);
  EXPECT_NEAR(RELH(700.0f), 100.0f * MIXRATIO(700, 2) / MIXRATIO(700, 8), 1e-3f);
  EXPECT_FLOAT_EQ(TOP_PRES(), 300.0f);
}

TEST_F(SharpMisc, DowndraftEntrainmentSetting) {
  SETDCAPE_ENTRAIN(0.25f);
  EXPECT_EQ(GETDCAPE_ENTRAIN(), 0.25f);
  EXPECT_EQ(SHARP95_STRUCT.dcape_entrain, 0.25f);
}

}  // namespace
