// The colour key of a fill is read whole: contours and their labels, barbs
// and the displays of later lines drawn on the same picture leave its
// column as the fill alone leaves it, also where the map is zoomed so that
// the field reaches past the key, and in a cross section.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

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

namespace {

// The quarter of a four-panel picture that panel k (1 to 4) takes: panels 1
// and 2 on top, 3 and 4 below.
kit::Image panel_of(const kit::Image& im, int k) {
  kit::Image p;
  p.width = im.width / 2;
  p.height = im.height / 2;
  const int x0 = (k - 1) % 2 * p.width, y0 = (k - 1) / 2 * p.height;
  p.px.resize(static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height));
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      p.px[static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) + static_cast<std::size_t>(x)] =
          rgb(im, x0 + x, y0 + y);
  return p;
}

// The rows of the key's labels: runs of rows holding a dark pixel right of
// the boxes, from the first column right of them to the panel's edge.
std::vector<std::pair<int, int>> label_rows(const kit::Image& im, const KeyRect& k) {
  int right = k.x1;
  while (right + 1 < im.width && rgb(im, right + 1, (k.y1 + k.y2) / 2) != kWhite) ++right;
  std::vector<std::pair<int, int>> runs;
  int start = -1;
  for (int y = std::max(0, k.y1 - 8); y <= std::min(im.height - 1, k.y2 + 8); ++y) {
    bool ink = false;
    for (int x = right + 1; x < im.width && !ink; ++x) ink = dark(rgb(im, x, y));
    if (ink && start < 0) start = y;
    if (!ink && start >= 0) {
      runs.emplace_back(start, y - 1);
      start = -1;
    }
  }
  if (start >= 0) runs.emplace_back(start, std::min(im.height - 1, k.y2 + 8));
  return runs;
}

}  // namespace

// The key of a panel of four stays readable with many bands: its labels
// (the 5 by 7 characters, at least 7 pixels high) stand apart, one in every
// few boxes where the boxes are lower than a label, from the lowest band up
// the whole key; a key of few bands labels every box.
TEST(ColourKey, FourPanelKeysHaveLabelsApart) {
  zvtest::BatchFolder f(false);
  ASSERT_EQ(f.run("FOUR", "4PNL\nWIN1\nTEMP 850 CTFC CFCTEMPC\nWIN2\nHGHT 500 CTFC CI20\nALWN\nSAVS FOUR\n"), 0)
      << f.err;
  const kit::Image four = f.picture("FOUR");
  struct Panel {
    int k;
    std::size_t labels_at_least;  // 17 bands of CFCTEMPC; 35 bands of 20 m
    std::size_t labels_at_most;
  };
  for (const Panel& p : {Panel{1, 17, 17}, Panel{2, 10, 34}}) {
    SCOPED_TRACE("panel " + std::to_string(p.k));
    const kit::Image panel = panel_of(four, p.k);
    const KeyRect k = find_key(panel);
    ASSERT_GE(k.x1, 0) << "no key in the panel";
    const std::vector<std::pair<int, int>> rows = label_rows(panel, k);
    EXPECT_GE(rows.size(), p.labels_at_least);
    EXPECT_LE(rows.size(), p.labels_at_most);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const int high = rows[i].second - rows[i].first + 1;
      EXPECT_GE(high, 7) << "label " << i << " rows " << rows[i].first << "-" << rows[i].second;
      EXPECT_LE(high, 8) << "labels run into each other at rows " << rows[i].first << "-" << rows[i].second;
      if (i > 0) {
        EXPECT_GE(rows[i].first - rows[i - 1].second - 1, 3) << "labels " << i - 1 << " and " << i;
      }
    }
    // The labels reach from the key's top fifth to its lowest boxes (rows
    // count down from the top).
    ASSERT_FALSE(rows.empty());
    EXPECT_LT(rows.front().first, k.y1 + (k.y2 - k.y1) / 5) << "no label near the key's top";
    EXPECT_GT(rows.back().second, k.y2 - (k.y2 - k.y1) / 5) << "no label near the key's foot";
  }
}
