// A run's file converted again while the program has it open: every field
// read after that is refused by name (the program's next run reads the new
// conversion), so that the hours of one run shown come from one
// conversion.
#include <gtest/gtest.h>

#include <vector>

#include "data/getit.h"
#include "data/grdopn.h"
#include "fixture.h"

using namespace zv;
using zvtest::QdxFixture;

namespace {

int open_converted(const std::string& name) {
  CFILESTRING = "OPEN " + name;
  int nx = 0, ny = 0, st = 0;
  GRDOPN(true, nx, ny, nullptr, st);
  return st;
}

std::vector<float> fetch_converted(const char* name, const char* level, int hour, int& st) {
  std::vector<float> g(10 * 8, -1.0f);
  GETIT(Chars<8>(name), g.data(), Name4(level), static_cast<std::int16_t>(hour), st);
  return g;
}

TEST(ConversionNumber, AFileConvertedAgainSinceItWasOpenedIsNotReadUntilTheNextRun) {
  QdxFixture fx;
  fx.standard();
  fx.layout.generation = 1;
  ASSERT_EQ(fx.write(), "");
  ASSERT_EQ(open_converted("MODEL\\23010100.GFS"), 0);
  int st = -1;
  const auto first = fetch_converted("TEMP", " 850", 6, st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(first, fx.fields[static_cast<std::size_t>(fx.index_of("TEMP", " 850", 6) - 1)].values);
  // converted again: hour 6 with other values, conversion 2
  for (auto& f : fx.fields)
    if (f.hour == 6)
      for (float& v : f.values) v += 1.0f;
  fx.layout.generation = 2;
  ASSERT_EQ(fx.write(), "");
  for (int hour : {6, 12}) {
    SCOPED_TRACE(hour);
    st = 0;
    fetch_converted("TEMP", " 850", hour, st);
    EXPECT_NE(st, 0);
  }
  EXPECT_NE(fx.log().find("23010100.GFS WAS CONVERTED AGAIN (CONVERSION 2) SINCE IT WAS OPENED (CONVERSION 1): "
                          "TEMP 850 HOUR 6 NOT READ, SO THAT THE HOURS SHOWN COME FROM ONE CONVERSION - START ZORVANTIX AGAIN TO "
                          "READ THE NEW ONE"),
            std::string::npos)
      << fx.log();
  // the next run of the program: the new conversion's values
  QdxFixture::reset_state();
  ASSERT_EQ(open_converted("MODEL\\23010100.GFS"), 0) << fx.log();
  st = -1;
  const auto again = fetch_converted("TEMP", " 850", 6, st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(again, fx.fields[static_cast<std::size_t>(fx.index_of("TEMP", " 850", 6) - 1)].values);
}

}  // namespace
