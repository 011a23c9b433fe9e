// A run's file converted again while the program has it open: every field
// read after that is refused by name (the program's next run reads the new
// conversion), so that the hours of one run shown come from one
// conversion.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "data/getit.h"
#include "data/grdopn.h"
#include "data/qdxfmt.h"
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


// The check word's CRC-32 against its published check value and against a
// bit-at-a-time reference over lengths and starting offsets that cover
// every remainder of the eight-byte steps and of the 16- and 64-byte folds.
std::uint32_t crc32_bitwise(const unsigned char* p, std::size_t n, std::uint32_t crc) {
  crc = ~crc;
  for (std::size_t i = 0; i < n; ++i) {
    crc ^= p[i];
    for (int k = 0; k < 8; ++k) crc = (crc & 1u) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
  }
  return ~crc;
}

TEST(CheckWord, Crc32GivesThePublishedCheckValueAndTheBitwiseAnswersAtAnyLengthAndOffset) {
  const char* nine = "123456789";
  EXPECT_EQ(qdx::crc32(reinterpret_cast<const unsigned char*>(nine), 9), 0xCBF43926u);
  EXPECT_EQ(qdx::crc32(nullptr, 0), 0u);
  std::vector<unsigned char> b(200007);
  std::uint32_t x = 12345;
  for (auto& c : b) {
    x = x * 1103515245u + 12345u;
    c = static_cast<unsigned char>(x >> 23);
  }
  for (std::size_t off : {0u, 1u, 3u, 7u})
    for (std::size_t n : {0u, 1u, 5u, 7u, 8u, 9u, 15u, 16u, 17u, 63u, 64u, 65u, 79u, 80u, 127u, 128u, 129u, 1000u, 4091u, 200000u}) {
      SCOPED_TRACE(testing::Message() << "offset " << off << " length " << n);
      EXPECT_EQ(qdx::crc32(b.data() + off, n), crc32_bitwise(b.data() + off, n, 0));
      // continued from an earlier part, as the check word chains its parts
      EXPECT_EQ(qdx::crc32(b.data() + off, n, 0x89abcdefu), crc32_bitwise(b.data() + off, n, 0x89abcdefu));
    }
}

}  // namespace
