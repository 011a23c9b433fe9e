// The frame of a time section on height or isentropic levels, run as a
// batch job on the sample run: the first picture of a run is the same as
// the one drawn after a picture in the section and after a plan view, and
// its left axis is labelled with the levels' own values (2 ... 24 km,
// 270 ... 430 K) alone, not also with the pressures of those levels.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "display/colorbar.h"
#include "kit/kit.h"
#include "support/axislabels.h"
#include "support/batch_folder.h"
#include "support/pixels.h"

namespace height_time_frame {

// The label lines at the top of a picture.
constexpr int kTitleRows = 72;

// The colours other than the background's left of the frame, below the
// label lines and above the colour bar: those of the level labels at its
// left axis.
std::set<int> left_axis_colours(const kit::Image& img, int frame_left) {
  std::set<int> colours;
  if (img.px.empty()) return colours;
  const int background = img.at(0, 0);
  for (int y = kTitleRows; y < img.height - zv::clrbar_rows(img.height); ++y)
    for (int x = 0; x < frame_left && x < img.width; ++x)
      if (img.at(x, y) != background) colours.insert(img.at(x, y));
  return colours;
}

TEST(HeightTimeSectionFrame, FirstPictureOfARunIsTheOneDrawnAfterOthers) {
  struct Case {
    const char* word;
    bool bare;  // the frame alone (no field's contour labels beside it)
  };
  for (const Case& k : {Case{"TSCH 40 100", true}, Case{"TSCI 40 100", true}, Case{"TEMP/TSCH 40 100", false}}) {
    SCOPED_TRACE(k.word);
    const std::string w = std::string(k.word) + "\n";
    zvtest::BatchFolder f(false);
    EXPECT_EQ(f.run("HTFRAME", w + "SAVS FIRST\nRELH 500 CTFC LTM\n" + w + "SAVS INSIDE\nPLAN\nRELH 500 CTFC LTM\n" +
                                     w + "SAVS PLANNED\n"),
              0);
    const kit::Image first = f.picture("FIRST");
    const kit::Image inside = f.picture("INSIDE");
    const kit::Image planned = f.picture("PLANNED");
    ASSERT_FALSE(first.px.empty());
    EXPECT_EQ(zvtest::pixels_differing(first, inside), 0);
    // (after a plan view the label lines name the hours the plan view left)
    EXPECT_EQ(zvtest::pixels_differing(first, planned, kTitleRows), 0);
    if (!k.bare) continue;

    // The hours under the frame: its left edge.
    const auto rows = zvtest::section_axis_label_rows(f.log());
    ASSERT_FALSE(rows.empty());
    ASSERT_FALSE(rows.front().empty());
    // (a few pixels short of the first hour label's left edge, which the
    // label's first stroke may reach)
    const int frame_left = rows.front().front().left - 4;
    ASSERT_GT(frame_left, 0);
    // One kind of label up the left axis: the levels' own values, in the
    // one colour of the level labels.
    const std::set<int> colours = left_axis_colours(first, frame_left);
    EXPECT_EQ(colours.size(), 1u);
    EXPECT_EQ(colours, left_axis_colours(planned, frame_left));
  }
}

}  // namespace height_time_frame
