// In-memory decode of PNG and JPEG 2000 code streams.
#include <gtest/gtest.h>

#include "kit/codestream.h"
#include "kit/kit.h"
#include "support/progdir.h"

namespace {

// A PNG written by the kit as 8-bit RGB (a picture of more than 256
// colours; one of fewer is written with a palette, which GRIB's PNG packing
// does not use): each pixel reads back as its three channels joined, red
// most significant.
TEST(KitCodestream, PngPixelsAsValues) {
  zvtest::ProgDir pd;
  kit::Image img;
  img.width = 16;
  img.height = 17;
  // packed colours: red + 256 green + 65536 blue; six chosen ones, then
  // 266 more of blue 16 to make the picture one of more than 256 colours
  img.px = {0x000001, 0x000100, 0x010000, 0x123456, 0xffffff, 0};
  std::vector<std::uint32_t> want = {0x010000, 0x000100, 0x000001, 0x563412, 0xffffff, 0};
  for (int k = 6; k < 16 * 17; ++k) {
    img.px.push_back(0x100000 + k);
    want.push_back(static_cast<std::uint32_t>(((k & 255) << 16) | (((k >> 8) & 255) << 8) | 0x10));
  }
  ASSERT_EQ(kit::write_image(pd.at("p.png"), img), 0);
  const auto bytes = pd.read_bytes("p.png");
  std::vector<std::uint32_t> v;
  int bits = 0;
  std::string why;
  ASSERT_TRUE(kit::decode_png(bytes, 272, v, bits, why)) << why;
  EXPECT_EQ(bits, 24);
  EXPECT_EQ(v, want);
  // Another number of samples than the image holds: refused.
  EXPECT_FALSE(kit::decode_png(bytes, 273, v, bits, why));
  EXPECT_NE(why.find("holds 272 samples, expected 273"), std::string::npos) << why;
  // Cut short, or not a PNG at all: refused with a reason.
  const std::vector<unsigned char> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2));
  EXPECT_FALSE(kit::decode_png(cut, 272, v, bits, why));
  EXPECT_FALSE(why.empty());
  EXPECT_FALSE(kit::decode_png(std::vector<unsigned char>(40, 7), 6, v, bits, why));
  EXPECT_EQ(why, "not a PNG stream");
}

TEST(KitCodestream, BrokenJpeg2000Refused) {
  std::vector<std::int32_t> s;
  std::string why;
  EXPECT_FALSE(kit::decode_jpeg2000(std::vector<unsigned char>(64, 0x5a), 4, s, why));
  EXPECT_EQ(why, "not a JPEG 2000 code stream");
  // A code stream start marker and nothing of use after it.
  std::vector<unsigned char> b{0xff, 0x4f, 0xff, 0x51, 0x00, 0x02};
  b.resize(40, 0);
  EXPECT_FALSE(kit::decode_jpeg2000(b, 4, s, why));
  EXPECT_FALSE(why.empty());
}

}  // namespace
