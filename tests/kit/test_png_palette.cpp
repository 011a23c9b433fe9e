// Pictures of few colours are written as palette PNGs, packed to the
// fewest bits their count of colours allows; every picture reads back with
// the very colours it was written with, whatever its count of colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "kit/kit.h"
#include "support/progdir.h"

namespace {

struct Case {
  int colours;     // distinct colours in the picture
  int colour_type; // of the PNG header: 3 palette, 2 RGB
  int depth;       // bits a pixel (palette) or a channel (RGB)
};

// p.png of the folder: the header of the case and the very pixels of img.
void expect_png(const zvtest::ProgDir& pd, const kit::Image& img, const Case& c) {
  const auto bytes = pd.read_bytes("p.png");
  ASSERT_GT(bytes.size(), 26u);
  EXPECT_EQ(bytes[24], c.depth) << c.colours << " colours";
  EXPECT_EQ(bytes[25], c.colour_type) << c.colours << " colours";
  kit::Image back;
  ASSERT_EQ(kit::read_image(pd.at("p.png"), back), 0);
  ASSERT_EQ(back.width, img.width);
  ASSERT_EQ(back.height, img.height);
  EXPECT_EQ(back.px, img.px) << c.colours << " colours";
}

TEST(KitPngPalette, FewColoursAPaletteEveryColourKept) {
  const Case cases[] = {{1, 3, 1}, {2, 3, 1}, {3, 3, 2}, {4, 3, 2}, {5, 3, 4},
                        {16, 3, 4}, {17, 3, 8}, {256, 3, 8}, {257, 2, 8}, {600, 2, 8}};
  for (const Case& c : cases) {
    zvtest::ProgDir pd;
    kit::Image img;
    img.width = 13;  // rows that end inside a byte at 1, 2 and 4 bits
    img.height = 47;
    for (int k = 0; k < img.width * img.height; ++k) {
      const int i = (k * 7) % c.colours;  // every colour used, not in order
      img.px.push_back(kit::rgb((i * 37) & 255, (i * 11 + i / 256) & 255, (i / 7 * 5) & 255));
    }
    // the colours of the case are distinct
    std::vector<int> seen;
    for (int v : img.px)
      if (std::find(seen.begin(), seen.end(), v) == seen.end()) seen.push_back(v);
    ASSERT_EQ(static_cast<int>(seen.size()), c.colours);

    ASSERT_EQ(kit::write_image(pd.at("p.png"), img), 0);
    expect_png(pd, img, c);
  }
}

// The same pictures shown in a window and saved from it (the window's
// pixels are read as they are, not copied as RGB first): the same header,
// the same colours read back.  The area is 301 pixels wide: rows end inside
// a byte at 1, 2 and 4 bits.
TEST(KitPngPalette, WindowPicturesOfFewColoursAPaletteEveryColourKept) {
  const Case cases[] = {{1, 3, 1}, {2, 3, 1}, {3, 3, 2}, {5, 3, 4}, {17, 3, 8}, {256, 3, 8}, {257, 2, 8}, {600, 2, 8}};
  constexpr int kW = 301, kH = 40;
  for (const Case& c : cases) {
    zvtest::ProgDir pd;
    kit::reset();
    kit::set_headless_screen(kW, kH + 20);  // the status bar takes 20
    kit::RootOptions r;
    r.title = "palette";
    kit::open_root(r);
    const int g = kit::split_command_bar(0, 0);
    ASSERT_GT(g, 0);
    kit::select_window(g);
    kit::clear_window(kit::rgb(255, 255, 255));
    ASSERT_EQ(kit::area_width(), kW);
    ASSERT_EQ(kit::area_height(), kH);
    kit::Image img;
    img.width = kW;
    img.height = kH;
    for (int k = 0; k < kW * kH; ++k) {
      const int i = (k * 7) % c.colours;
      img.px.push_back(kit::rgb((i * 37) & 255, (i * 11 + i / 256) & 255, (i / 7 * 5) & 255));
    }
    ASSERT_EQ(kit::write_image(pd.at("in.bmp"), img), 0);
    ASSERT_EQ(kit::load_picture(pd.at("in.bmp")), 0);
    ASSERT_EQ(kit::grab_area().px, img.px) << c.colours << " colours";
    ASSERT_EQ(kit::save_picture(pd.at("p.png")), 0);
    expect_png(pd, img, c);
  }
  kit::reset();
}

}  // namespace
