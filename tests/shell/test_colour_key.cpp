// The colour key of a fill is read whole: contours and their labels, barbs
// and the displays of later lines drawn on the same picture leave its
// column as the fill alone leaves it, also where the map is zoomed so that
// the field reaches past the key, and in a cross section.
#include <gtest/gtest.h>

#include <string>

#include "support/batch_folder.h"

namespace {

constexpr int kWhite = 0xFFFFFF;

int rgb(const kit::Image& im, int x, int y) {
  return im.px[static_cast<std::size_t>(y) * static_cast<std::size_t>(im.width) + static_cast<std::size_t>(x)] &
         0xFFFFFF;
}

bool dark(int p) { return kit::red_of(p) < 60 && kit::green_of(p) < 60 && kit::blue_of(p) < 60; }

// The key's rectangle on a picture: its boxes are the coloured run nearest
// the right edge on the middle row (the labels right of them are dark); the
// rows of the boxes' column that are coloured, up and down from there, are
// its height, and the columns whose pixels are those of the boxes' column on
// every one of those rows its width (a field beside the key changes colour
// elsewhere); the labels' column to the right edge goes with it.
struct KeyRect {
  int x1 = -1, y1 = -1, y2 = -1;
};
KeyRect find_key(const kit::Image& im) {
  KeyRect k;
  const int y = im.height / 2;
  int x = im.width - 1;
  while (x > im.width * 4 / 5 && (rgb(im, x, y) == kWhite || dark(rgb(im, x, y)))) --x;
  const int col = x - 2;  // inside the boxes, clear of their edge
  if (col < im.width * 4 / 5 || rgb(im, col, y) == kWhite || dark(rgb(im, col, y))) return k;
  k.y1 = k.y2 = y;
  while (k.y1 > 0 && rgb(im, col, k.y1 - 1) != kWhite) --k.y1;
  while (k.y2 < im.height - 1 && rgb(im, col, k.y2 + 1) != kWhite) ++k.y2;
  auto same = [&](int c) {
    for (int r = k.y1; r <= k.y2; ++r)
      if (rgb(im, c, r) != rgb(im, col, r)) return false;
    return true;
  };
  k.x1 = col;
  while (k.x1 > 0 && same(k.x1 - 1)) --k.x1;
  return k;
}

}  // namespace

TEST(ColourKey, LaterDrawingsLeaveTheKeyWhole) {
  struct Case {
    const char* what;
    const char* setup;
    const char* fill;  // the fill alone
    const char* over;  // the fill with more drawn on its picture
  };
  const Case cases[] = {
      {"contours and their labels over a zoomed fill", "AREA 45 120 30\n", "TEMP 850 CTFC CFCTEMPC",
       "HGHT 500/TEMP 850 CTFC CFCTEMPC"},
      {"barbs over a zoomed fill", "AREA 45 120 30\n", "TEMP 850 CTFC CFCTEMPC",
       "WIND 850 BARB/TEMP 850 CTFC CFCTEMPC"},
      {"contours overlaid by the next line", "AREA 45 120 30\n", "TEMP 850 CTFC CFCTEMPC",
       "TEMP 850 CTFC CFCTEMPC\nOLAY HGHT 500"},
      {"contours and barbs over a section's fill", "XSCT 40 80 40 120\n", "RELH CTFC CFCRELH",
       "WIND BARB/TEMP/RELH CTFC CFCRELH"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    zvtest::BatchFolder f(false);  // a folder of its own: AREA is kept in it
    ASSERT_EQ(f.run("FILL", std::string(c.setup) + c.fill + "\nSAVS FILL\n"), 0) << f.err;
    ASSERT_EQ(f.run("OVER", std::string(c.setup) + c.over + "\nSAVS OVER\n"), 0) << f.err;
    const kit::Image fill = f.picture("FILL"), over = f.picture("OVER");
    ASSERT_EQ(fill.width, over.width);
    ASSERT_EQ(fill.height, over.height);
    const KeyRect k = find_key(fill);
    ASSERT_GE(k.x1, 0) << "no key right of the fill";
    ASSERT_GT(k.y2 - k.y1, 100) << "the key is not found whole";
    // More was drawn on the picture...
    EXPECT_GT(zvtest::pixels_differing_below_labels(fill, over), 2000);
    // ... and none of it on the key's column, from the boxes to the right
    // edge, a few rows beyond its ends.
    long across = 0;
    for (int y = std::max(0, k.y1 - 4); y <= std::min(fill.height - 1, k.y2 + 4); ++y)
      for (int x = k.x1; x < fill.width; ++x) across += rgb(fill, x, y) != rgb(over, x, y);
    EXPECT_EQ(across, 0) << "pixels of the key's column (x from " << k.x1 << ", rows " << k.y1 << " to " << k.y2
                         << ") changed by the drawings over the fill";
  }
}
