// Section pictures as a batch job draws them: a fill's colour key stands
// right of the section's frame and of the labels under it (the frame is
// drawn before it is known a key comes), and the contour labels drawn
// over the frame stand between its level lines, never across one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "support/axislabels.h"
#include "support/child.h"
#include "support/progdir.h"
#include "support/sample.h"

namespace section_key_lines {

// The sample run's hours (0 to 24 every 6 hours) as the preset hour list, so
// that every hour of a time section has data.
const char* SAMPLE_HOURS =
    " 500 850 500   0   0  12   0   0\n"
    "111000 925 850 700 500 400 300 250 200 150 100\n"
    " 5   0   6  12  18  24   0   0   0   0   0   0   0   0   0   0   0   0   0   0 1\n";

const int kTitleRows = 60;  // below the title lines
const int kStrip = 12;      // above the colour bar at the bottom

kit::Image picture(const zvtest::ProgDir& pd, const std::string& name) {
  kit::Image im;
  EXPECT_EQ(kit::read_image(pd.at("PRTFIL/" + name + ".PNG"), im), 0) << name;
  return im;
}

// Rows of the picture holding at least `least` pixels of one colour: the
// level lines of a bare frame (the position or hour lines cross them).
std::vector<int> level_line_rows(const kit::Image& im, int least) {
  const int white = kit::rgb(255, 255, 255);
  std::vector<int> rows;
  for (int y = kTitleRows; y < im.height - kStrip; ++y) {
    std::vector<int> seen;
    for (int x = 0; x < im.width; ++x)
      if (im.at(x, y) != white) seen.push_back(im.at(x, y));
    std::sort(seen.begin(), seen.end());
    int most = 0;
    for (std::size_t k = 0; k < seen.size();) {
      std::size_t e = k;
      while (e < seen.size() && seen[e] == seen[k]) ++e;
      most = std::max(most, static_cast<int>(e - k));
      k = e;
    }
    if (most >= least) rows.push_back(y);
  }
  return rows;
}

// The rightmost pixel drawn below the titles and above the strip: the
// frame's right edge, or the end of a label under it.
int rightmost_ink(const kit::Image& im) {
  const int white = kit::rgb(255, 255, 255);
  int right = -1;
  for (int y = kTitleRows; y < im.height - kStrip; ++y)
    for (int x = 0; x < im.width; ++x)
      if (im.at(x, y) != white) right = std::max(right, x);
  return right;
}

struct KeyCase {
  const char* name;
  const char* setup;
  const char* fill;
  const char* end_label;  // the label under the frame's right end
};

class SectionKey : public ::testing::TestWithParam<KeyCase> {};

// The frame alone and the same section with a fill: the key's boxes begin
// right of everything the bare frame drew (its right edge and the end
// labels under it), and the end label is drawn.
TEST_P(SectionKey, KeyStandsRightOfTheFrameAndItsEndLabels) {
  const KeyCase& c = GetParam();
  zvtest::ProgDir pd;
  ASSERT_EQ(zvtest::write_sample_folder(pd, false), "");
  pd.write_text("USER/INITGRID.SPC", SAMPLE_HOURS);
  pd.write_text("MACROS/KEY.CMD", std::string(c.setup) + "\nSAVS FRAME\n" + c.fill + "\nSAVS FILL\n");
  std::string why;
  ASSERT_EQ(zvtest::run_program_headless(pd.path(), {"26121200.SYN", "KEY."}, 180, why), 0) << why;
  const kit::Image frame = picture(pd, "FRAME"), fill = picture(pd, "FILL");
  ASSERT_GT(frame.width, 400);
  ASSERT_EQ(frame.width, fill.width);
  ASSERT_EQ(frame.height, fill.height);
  const std::vector<int> lines = level_line_rows(frame, 150);
  ASSERT_GE(lines.size(), 2u);
  const int frame_right = rightmost_ink(frame);
  ASSERT_GT(frame_right, frame.width / 3);
  // The key's boxes are the rightmost colour of the picture (its labels,
  // right of them, are black): the left edge of the box there.
  const int white = kit::rgb(255, 255, 255), black = kit::rgb(0, 0, 0);
  int box_right = -1, box_row = -1;
  for (int y = kTitleRows; y < fill.height - kStrip; ++y)
    for (int x = fill.width - 1; x > box_right; --x)
      if (fill.at(x, y) != white && fill.at(x, y) != black) {
        box_right = x;
        box_row = y;
        break;
      }
  ASSERT_GT(box_right, 0) << "no colour key";
  int key_left = box_right;
  while (key_left > 0 && fill.at(key_left - 1, box_row) != white) --key_left;
  EXPECT_GT(key_left, frame_right + 2) << "the key covers the frame or a label under it";
  // Nothing of the frame right of the section is covered: every pixel the
  // bare frame drew right of the last fill column is still there.
  long covered = 0;
  for (int y = kTitleRows; y < frame.height - kStrip; ++y)
    for (int x = key_left; x < frame.width; ++x)
      if (frame.at(x, y) != white && fill.at(x, y) != frame.at(x, y)) ++covered;
  EXPECT_EQ(covered, 0);
  // The end label is drawn, left of the key.
  const std::string log = pd.read_text("ZORVANTIX.LOG");
  bool found = false;
  for (const auto& row : zvtest::section_axis_label_rows(log))
    for (const auto& l : row)
      if (l.text == c.end_label) {
        found = true;
        EXPECT_LT(l.right(), key_left) << l.text;
      }
  EXPECT_TRUE(found) << "no label " << c.end_label << " under the frame";
}

INSTANTIATE_TEST_SUITE_P(
    SampleRun, SectionKey,
    ::testing::Values(KeyCase{"WestEast", "XSCT 40 120 40 80", "TEMP CTFC CFCTEMPC", "80W"},
                      KeyCase{"Slanted", "XSCT 48 110 32 90", "TEMP CTFC CFCTEMPC&THTA", "90W"},
                      KeyCase{"TimeSection", "TSCT 40 100", "TEMP CTFC CFCTEMPC", "24"}),
    [](const auto& info) { return std::string(info.param.name); });

struct LabelCase {
  const char* name;
  const char* setup;
  const char* field;
};

class SectionLevelLines : public ::testing::TestWithParam<LabelCase> {};

// Each contour label's text (its rows in the run log) keeps clear of every
// level line the bare frame drew: a line through "-10" reads "10".
TEST_P(SectionLevelLines, NoLabelStandsAcrossALevelLine) {
  const LabelCase& c = GetParam();
  zvtest::ProgDir pd;
  ASSERT_EQ(zvtest::write_sample_folder(pd, false), "");
  pd.write_text("USER/INITGRID.SPC", SAMPLE_HOURS);
  pd.write_text("MACROS/LBL.CMD", std::string(c.setup) + "\nSAVS FRAME\n" + c.field + "\nSAVS LABELS\n");
  std::string why;
  ASSERT_EQ(zvtest::run_program_headless(pd.path(), {"26121200.SYN", "LBL."}, 180, why), 0) << why;
  const kit::Image frame = picture(pd, "FRAME");
  const std::vector<int> lines = level_line_rows(frame, 150);
  ASSERT_GE(lines.size(), 4u);
  const std::string log = pd.read_text("ZORVANTIX.LOG");
  std::istringstream in(log);
  std::string line;
  const std::string key = "CTOUR: LABEL";
  int labels = 0;
  while (std::getline(in, line)) {
    const std::size_t k = line.find(key);
    if (k == std::string::npos) continue;
    double value = 0, left = 0, right = 0, col = 0, row = 0, top = 0, bottom = 0;
    char w[6][8];
    ASSERT_EQ(std::sscanf(line.c_str() + k + key.size(), "%lf %7s %lf %7s %lf %7s %7s %lf %7s %lf %7s %lf %7s %lf",
                          &value, w[0], &left, w[1], &right, w[2], w[3], &col, w[4], &row, w[5], &top, w[1], &bottom),
              14)
        << line;
    ++labels;
    const double y1 = std::min(top, bottom), y2 = std::max(top, bottom);
    ASSERT_GT(y2 - y1, 4) << line;
    for (int y : lines) EXPECT_FALSE(y >= y1 && y <= y2) << "the level line at row " << y << " runs through " << line;
  }
  EXPECT_GE(labels, 4);
}

INSTANTIATE_TEST_SUITE_P(SampleRun, SectionLevelLines,
                         ::testing::Values(LabelCase{"CrossSection", "XSCT 40 120 40 80", "TEMP"},
                                           LabelCase{"TimeSection", "TSCT 40 100", "TEMP"},
                                           LabelCase{"TimeSectionWithWind", "TSCT 40 100", "TEMP&WIND"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace section_key_lines
