// The station model: display units of a report, the drawings of the model
// and their offsets, the longitude fold at the date line and the box size.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "common/cfgset.h"
#include "common/devsta.h"
#include "display/stationplot.h"
#include "thermo/qdxfunctions.h"

namespace {

using namespace zv;

constexpr float M = -9999.0f;

struct StationModel : ::testing::Test {
  void SetUp() override { units("F", "KTS", "BARB"); }
  void TearDown() override { STNCFG = StnCfgBlock{}; }
  static void units(const char* t, const char* w, const char* d) {
    STNCFG = StnCfgBlock{};
    STNCFG.CTMPUNIT = t;
    STNCFG.CWSPDUNIT = w;
    STNCFG.CWNDDSP = d;
  }
  static std::array<float, 15> report() {
    std::array<float, 15> r;
    r.fill(M);
    return r;
  }
};

TEST_F(StationModel, WindSpeedsWithExactFactorsToTheNearestUnit) {
  struct Case {
    const char* unit;
    float mps, shown;
  } cases[] = {
      {"KTS", 6.69f, 13},  {"kts", 1.54f, 3},   {"KLM", 10.0f, 36},  {"MPH", 10.0f, 22},
      {"MPS", 5.4f, 5},    {"KTS", 10.0f, 19},  {"KTS", 0.0f, 0},    {"klm", 2.5f, 9},
  };
  for (const Case& c : cases) {
    units("C", c.unit, "BARB");
    std::array<float, 15> r = report();
    r[9] = c.mps;
    EXPECT_EQ(station_display_values(r)[9], c.shown) << c.unit << " " << c.mps;
  }
  // A missing speed stays missing.
  EXPECT_EQ(station_display_values(report())[9], M);
}

TEST_F(StationModel, TemperaturesThroughTmcfAndTmck) {
  struct Case {
    const char* unit;
    float t, want;
  } cases[] = {{"F", 22, TMCF(22)}, {"F", -40, -40}, {"K", 15, TMCK(15)}, {"C", 15, 15}};
  for (const Case& c : cases) {
    units(c.unit, "KTS", "BARB");
    std::array<float, 15> r = report();
    r[3] = c.t;
    r[4] = c.t;
    const std::array<float, 15> v = station_display_values(r);
    EXPECT_FLOAT_EQ(v[3], c.want) << c.unit;
    EXPECT_FLOAT_EQ(v[4], c.want) << c.unit;
  }
  EXPECT_EQ(station_display_values(report())[3], M);
}

TEST_F(StationModel, LongitudeFoldedToTheMapCentre) {
  struct Case {
    float filed_west, centre_east, placed;
  } cases[] = {
      {-170, -170, -190},  // 170 E on a map centred at 170 W
      {179, -170, -179},   // 179 W stays
      {170, 170, 190},     // 170 W on a map centred at 170 E
      {100, -100, -100},
      {-10, 170, 10},
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(station_longitude(c.filed_west, c.centre_east), c.placed) << c.filed_west;
}

// KJFK 011151Z 01011G18KT 10SM CLR 22/15 A2993 RMK AO2 SLP134, written
// into a report by hand (speed in m/s as the converter files it).
TEST_F(StationModel, RealReportWithTheShippedUnits) {
  std::array<float, 15> r = report();
  r[0] = 40.64f;
  r[1] = 73.78f;
  r[3] = 22;
  r[4] = 15;
  r[7] = 134;
  r[8] = 10;
  r[9] = 11 / 1.943844f;
  r[12] = 0;  // clear
  const std::vector<ModelItem> items = station_model_items(station_display_values(r), false);
  ASSERT_EQ(items.size(), 5u);
  struct Want {
    ModelItem::Kind kind;
    int position;
    const char* text;
    float code, dir;
    int ixoff, iyoff;
  } want[] = {{ModelItem::Text, 4, "72", 0, 0, -5, 3},
              {ModelItem::Text, 5, "59", 0, 0, -5, -3},
              {ModelItem::Text, 8, "134", 0, 0, 3, 3},
              {ModelItem::Barb, 9, "", 11, 10, 0, 0},
              {ModelItem::Sky, 13, "", 0, 0, 0, 0}};
  for (std::size_t k = 0; k < items.size(); ++k) {
    EXPECT_EQ(items[k].kind, want[k].kind) << k;
    EXPECT_EQ(items[k].position, want[k].position) << k;
    EXPECT_EQ(items[k].text, want[k].text) << k;
    EXPECT_EQ(items[k].code, want[k].code) << k;
    EXPECT_EQ(items[k].direction, want[k].dir) << k;
    EXPECT_EQ(items[k].ixoff, want[k].ixoff) << k;
    EXPECT_EQ(items[k].iyoff, want[k].iyoff) << k;
  }
}

TEST_F(StationModel, SymbolsOffsetsSkipSwitchAndMissingSky) {
  std::array<float, 15> r = report();
  r[3] = -12.5f;  // halves away from zero: "-13", x offset -1 - 2*3
  r[8] = 250.7f;
  r[9] = 18.2f;
  r[11] = 3;
  r[13] = 6;
  r[14] = 61;
  std::vector<ModelItem> items = station_model_items(r, false);
  ASSERT_EQ(items.size(), 6u);
  EXPECT_EQ(items[0].text, "-13");
  EXPECT_EQ(items[0].ixoff, -7);
  EXPECT_EQ(items[1].kind, ModelItem::Barb);
  EXPECT_EQ(items[1].direction, 250);
  EXPECT_EQ(items[1].code, 18);
  EXPECT_EQ(items[2].kind, ModelItem::Tendency);
  EXPECT_EQ(items[2].ixoff, 8);
  EXPECT_EQ(items[2].iyoff, 1);
  EXPECT_EQ(items[3].kind, ModelItem::Sky);
  EXPECT_EQ(items[3].code, 10);  // missing sky cover
  EXPECT_EQ(items[4].kind, ModelItem::PastWeather);
  EXPECT_EQ(items[4].ixoff, 6);
  EXPECT_EQ(items[4].iyoff, -3);
  EXPECT_EQ(items[5].kind, ModelItem::Weather);
  EXPECT_EQ(items[5].ixoff, -6);
  EXPECT_EQ(items[5].iyoff, 0);
  // Satellite winds: only the wind.
  items = station_model_items(r, true);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].kind, ModelItem::Barb);
  // Arrows by setting; any other word draws no wind.
  units("F", "KTS", "arow");
  items = station_model_items(r, true);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].kind, ModelItem::Arrow);
  units("F", "KTS", "NONE");
  EXPECT_TRUE(station_model_items(r, true).empty());
}

TEST_F(StationModel, BoxExtentsFromTheReachTable) {
  const DevStaBlock saved = DEVSTA;
  DEVSTA.TXSIZE = 1;
  DEVSTA.DEVSCL = 1;  // a character cell of 7 by 9 pixels
  std::array<float, 4> e{}, w{}, s2{};
  int st = -1;
  SFMCOF(12, false, 1.0f, e, st);
  EXPECT_EQ(st, 0);
  // Largest reaches: left and right 1 cell (times 2.7), up and down 2.5.
  EXPECT_FLOAT_EQ(e[0], 2.7f * 7);
  EXPECT_FLOAT_EQ(e[1], 2.7f * 7);
  EXPECT_FLOAT_EQ(e[2], 2.5f * 9);
  EXPECT_FLOAT_EQ(e[3], 2.5f * 9);
  SFMCOF(12, false, 2.0f, s2, st);
  for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(s2[k], 2 * e[k]);
  SFMCOF(12, true, 1.0f, w, st);
  const float cw = e[0] / 2.7f, ch = e[2] / 2.5f;
  EXPECT_FLOAT_EQ(w[0], e[0] + 0.5f * cw);
  EXPECT_FLOAT_EQ(w[2], e[2] + 0.5f * ch);
  // The first entry alone reaches half a cell each way.
  SFMCOF(1, false, 1.0f, e, st);
  EXPECT_FLOAT_EQ(e[0], 0.5f * 2.7f * cw);
  EXPECT_FLOAT_EQ(e[2], 0.5f * ch);
  DEVSTA = saved;
}

}  // namespace
