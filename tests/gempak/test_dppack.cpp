/*
 * Tests the unpacking of bit-packed parameters. DP_SETP turns scales, offsets and bit counts into
 * a numbered block, DP_UNPK uses that block to decode records, and DP_ENDP gives it back. The
 * blocks live in one table of limited size, so the tests release what they set up.
 */
#include <gtest/gtest.h>

#include <vector>

#include "gempak/dppack.h"

using namespace zv;

TEST(DpPack, StraddlingParameterAndRecordSize) {
  // 31 + 2 + 5 makes 38 bits, hence the two words expected below.
  const std::vector<int> sc{0, 0, 0}, of{0, 0, 0}, nb{31, 2, 5};
  int blk = 0, nw = 0, ier = 9;
  DP_SETP(3, sc, of, nb, blk, nw, ier);
  ASSERT_EQ(ier, 0);
  EXPECT_EQ(nw, 2);
  // 12345 in bits 1-31 of word 1; 2 (binary 10) at word 1 bit 32 spilling
  // into word 2 bit 1; 17 from word 2 bit 2.
  const std::vector<std::int32_t> w{12345, static_cast<std::int32_t>(1u | (17u << 1))};
  std::vector<float> v(3);
  DP_UNPK(blk, w, v, ier);
  EXPECT_EQ(ier, 0);
  EXPECT_EQ(v, (std::vector<float>{12345.0f, 2.0f, 17.0f}));
  // All ones in the 5-bit parameter is missing.
  const std::vector<std::int32_t> m{0, static_cast<std::int32_t>(31u << 1)};
  DP_UNPK(blk, m, v, ier);
  EXPECT_EQ(v[2], -9999.0f);
  DP_ENDP(blk, ier);
  EXPECT_EQ(ier, 0);
}

TEST(DpPack, OffsetAndScale) {
  const std::vector<int> sc{-1}, of{-10}, nb{5};
  int blk = 0, nw = 0, ier = 9;
  DP_SETP(1, sc, of, nb, blk, nw, ier);
  ASSERT_EQ(ier, 0);
  std::vector<float> v(1);
  // The offset is added before scaling by 10 to the power -1: (12 - 10) * 0.1 is 0.2 and (0 - 10)
  // * 0.1 is -1. The value 31 is all ones in 5 bits, so missing.
  for (auto [packed, want] : std::vector<std::pair<int, float>>{{12, 0.2f}, {31, -9999.0f}, {0, -1.0f}}) {
    DP_UNPK(blk, std::vector<std::int32_t>{packed}, v, ier);
    EXPECT_EQ(v[0], want) << packed;
  }
  DP_ENDP(blk, ier);
}

TEST(DpPack, RefusedSetUps) {
  int blk = 0, nw = 0, ier = 0;
  struct Case {
    int n;
    std::vector<int> bits;
    int iret;
  } cases[] = {{1, {32}, -4}, {1, {0}, -4}, {0, {}, -3}, {45, std::vector<int>(45, 3), -3},
               {2, {31, 31}, 0}};
  for (const auto& c : cases) {
    const std::vector<int> z(c.bits.size(), 0);
    DP_SETP(c.n, z, z, c.bits, blk, nw, ier);
    EXPECT_EQ(ier, c.iret) << c.n;
    if (ier == 0) DP_ENDP(blk, ier);
  }
  DP_ENDP(0, ier);
  EXPECT_EQ(ier, -1);
  DP_ENDP(161, ier);
  EXPECT_EQ(ier, -1);
  // A block not in use is not unpacked.
  std::vector<float> v(1, 5.0f);
  DP_UNPK(160, std::vector<std::int32_t>{0}, v, ier);
  EXPECT_EQ(ier, -1);
  EXPECT_EQ(v[0], 5.0f);
}

TEST(DpPack, TableFullThenReleasedBlockReused) {
  const std::vector<int> z{0}, nb{8};
  std::vector<int> mine;
  int blk = 0, nw = 0, ier = 0;
  // Fills the table until a set-up is refused, without relying on how many blocks were free.
  for (;;) {
    DP_SETP(1, z, z, nb, blk, nw, ier);
    if (ier != 0) break;
    mine.push_back(blk);
  }
  EXPECT_EQ(ier, -2);
  EXPECT_EQ(dp_blocks_in_use(), DP_MAXBLK);
  ASSERT_NE(std::find(mine.begin(), mine.end(), 7), mine.end());
  DP_ENDP(7, ier);
  DP_SETP(1, z, z, nb, blk, nw, ier);
  EXPECT_EQ(ier, 0);
  EXPECT_EQ(blk, 7);
  // Block 7 is in use again and still in the list, so this frees all of them once.
  for (int b : mine) DP_ENDP(b, ier);
}
