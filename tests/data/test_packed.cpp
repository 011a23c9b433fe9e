/*
 * Checks the packed-grid decoder on small records built in memory, so expected values can be
 * worked out by hand. make_records turns codes into 40-byte records numbered from 5, and the
 * decoding tests give decode_packed a reader over that map, which returns false for a record it
 * lacks. Codes are differences: values accumulate along a row, and a row's first value builds on
 * the first value of the row before.
 */
#include <gtest/gtest.h>

#include <map>

#include "common/endian.h"
#include "data/packed.h"

using namespace zv;

namespace {

// Records of 40 bytes (20 words): the first holds A, B, C and 14 words.
std::map<long long, std::vector<unsigned char>> make_records(float a, float b, float c,
                                                             const std::vector<int>& codes, int base) {
  std::vector<int> words;
  // Two codes share one word as first * base + second, so 10 and 5 with base 100 become 1005; an
  // odd last code is paired with 0.
  for (std::size_t i = 0; i < codes.size(); i += 2)
    words.push_back(codes[i] * base + (i + 1 < codes.size() ? codes[i + 1] : 0));
  std::map<long long, std::vector<unsigned char>> recs;
  std::vector<unsigned char> r(40, 0);
  le::put_f32(r.data(), a);
  le::put_f32(r.data() + 4, b);
  le::put_f32(r.data() + 8, c);
  std::size_t w = 0;
  for (int k = 6; k < 20 && w < words.size(); ++k, ++w) le::put_i16(r.data() + 2 * k, words[w]);
  recs[5] = r;
  long long rec = 6;
  while (w < words.size()) {
    std::vector<unsigned char> cr(40, 0);
    for (int k = 0; k < 20 && w < words.size(); ++k, ++w) le::put_i16(cr.data() + 2 * k, words[w]);
    recs[rec++] = cr;
  }
  return recs;
}

}  // namespace

TEST(Packed, RecordArithmetic) {
  PackedLayout l{7, 6045, 6045, 4, 12116};
  long long k = 0, q = 0, m = 0;
  EXPECT_EQ(packed_first_record(l, k, q, m), 1 * 1 + 1 * (3 - 2) + 2 + 3);  // K=4, q=1, m=3
  EXPECT_EQ(k, 4);
  EXPECT_EQ(q, 1);
  EXPECT_EQ(m, 3);
}

TEST(Packed, DecodesRowsWindowAndStep) {
  auto recs = make_records(10.0f, 0.0f, 8.7f, {10, 5, 5, 20, 1, 2}, 100);
  RecordReader rd = [&](long long r, std::vector<unsigned char>& b) {
    auto it = recs.find(r);
    if (it == recs.end()) return false;
    b = it->second;
    return true;
  };
  std::vector<float> out(6, -1);
  ASSERT_EQ(decode_packed(rd, 5, 40, 3, 2, 1, 3, 1, 2, 1, false, out.data(), 3, 2), 0);
  // Each code here adds tenths: 10.0 + 1.0 = 11.0, then 0.5 twice; row two starts from 11.0 + 2.0
  // = 13.0, not from 12.0.
  const float want[] = {11.0f, 11.5f, 12.0f, 13.0f, 13.1f, 13.3f};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(out[i], want[i], 1e-4) << i;
  std::vector<float> w(2, -1);
  // Step 2 keeps columns 1 and 3 of row 1 and drops row 2, hence the 2 by 1 output.
  ASSERT_EQ(decode_packed(rd, 5, 40, 3, 2, 1, 3, 1, 2, 2, false, w.data(), 2, 1), 0);
  EXPECT_NEAR(w[0], 11.0f, 1e-4);
  EXPECT_NEAR(w[1], 12.0f, 1e-4);
}

TEST(Packed, ContinuationRecordsAndWideRange) {
  // 20 x 2 values: 40 codes, 28 in the first record and 12 in the next.
  std::vector<int> codes(40, 1);
  auto recs = make_records(0.0f, 0.5f, -0.3f, codes, 181);  // B > C: base 181
  RecordReader rd = [&](long long r, std::vector<unsigned char>& b) {
    auto it = recs.find(r);
    if (it == recs.end()) return false;
    b = it->second;
    return true;
  };
  std::vector<float> out(40, -1);
  ASSERT_EQ(decode_packed(rd, 5, 40, 20, 2, 1, 20, 1, 2, 1, false, out.data(), 20, 2), 0);
  // A code of 1 decodes to about -0.2955 here, and the running sum makes the row's 20th value 20
  // times that.
  const float d = 1 * (0.5f - -0.3f) / 179.0f + -0.3f;
  EXPECT_NEAR(out[0], d, 1e-5);
  EXPECT_NEAR(out[19], 20 * d, 1e-4);
  EXPECT_NEAR(out[20], 2 * d, 1e-4);
  EXPECT_NEAR(out[39], 21 * d, 1e-4);
  // A missing continuation record is a read failure.
  recs.erase(6);
  EXPECT_EQ(decode_packed(rd, 5, 40, 20, 2, 1, 20, 1, 2, 1, false, out.data(), 20, 2), 1);
}
