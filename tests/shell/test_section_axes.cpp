// The axes of section pictures as a batch job draws them: the position (or
// hour) labels are printed once, along the bottom under the frame, each
// label row on its own text row (the latitudes above the longitudes, never
// over them), the rows in step, neighbouring labels apart; and nothing of
// the position lines but the lines themselves inside the frame (no second
// row of position labels over the field's contour labels).  Each job is the
// built program run as a user runs it (automatic mode, sample run); the
// picture it saves is read back pixel by pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "support/axislabels.h"
#include "support/child.h"
#include "support/progdir.h"
#include "support/sample.h"

namespace fs = std::filesystem;

namespace {

struct Frame {
  int left = 0, right = 0, top = 0, bottom = 0;
};

int background_of(const kit::Image& im) {
  std::map<int, long> n;
  for (int p : im.px) ++n[p];
  return std::max_element(n.begin(), n.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
}

// The frame: the level lines are the longest lines of one colour across the
// picture; the top and bottom ones bound it, their ends give its sides.
Frame frame_of(const kit::Image& im, int bg) {
  std::map<int, std::vector<int>> per_row;  // colour -> count in each row
  for (int y = 0; y < im.height; ++y)
    for (int x = 0; x < im.width; ++x) {
      const int c = im.at(x, y);
      if (c == bg) continue;
      auto& v = per_row[c];
      if (v.empty()) v.assign(static_cast<std::size_t>(im.height), 0);
      ++v[static_cast<std::size_t>(y)];
    }
  int colour = bg, best = 0;
  for (auto& [c, v] : per_row) {
    const int m = *std::max_element(v.begin(), v.end());
    if (m > best) best = m, colour = c;
  }
  Frame f;
  f.top = im.height;
  f.bottom = -1;
  const auto& v = per_row[colour];
  for (int y = 0; y < im.height; ++y)
    if (v[static_cast<std::size_t>(y)] >= best * 9 / 10) f.top = std::min(f.top, y), f.bottom = std::max(f.bottom, y);
  f.left = im.width;
  f.right = -1;
  for (int x = 0; x < im.width; ++x)
    if (im.at(x, f.bottom) == colour) f.left = std::min(f.left, x), f.right = std::max(f.right, x);
  return f;
}

// The first row of the colour key strip along the bottom of the window
// (rows more than a third of them ink).
int strip_top(const kit::Image& im, int bg) {
  int y = im.height;
  while (y > 0) {
    int ink = 0;
    for (int x = 0; x < im.width; ++x) ink += im.at(x, y - 1) != bg;
    if (ink * 3 < im.width) break;
    --y;
  }
  return y;
}

// One label row under the frame: its colour, the rows its ink spans and the
// runs of inked columns (a label, or a piece of one: a "1" is a thin stroke
// in the middle of its character's place).
struct LabelRow {
  int colour = 0, ymin = 1 << 30, ymax = -1;
  std::vector<std::pair<int, int>> labels;  // first and last column of each
  int centre(std::size_t k) const { return (labels[k].first + labels[k].second) / 2; }
};

std::vector<LabelRow> label_rows(const kit::Image& im, int bg, const Frame& f) {
  const int y0 = f.bottom + 2, y1 = strip_top(im, bg) - 1;
  // (an end's label reaches half its width past the frame's edge; the
  // level labels left of the frame stay out)
  const int x0 = std::max(0, f.left - 20), x1 = std::min(im.width - 1, f.right + 25);
  std::map<int, LabelRow> rows;
  std::map<int, std::vector<bool>> columns;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      const int c = im.at(x, y);
      if (c == bg) continue;
      LabelRow& r = rows[c];
      r.colour = c;
      r.ymin = std::min(r.ymin, y);
      r.ymax = std::max(r.ymax, y);
      auto& col = columns[c];
      if (col.empty()) col.assign(static_cast<std::size_t>(im.width), false);
      col[static_cast<std::size_t>(x)] = true;
    }
  std::vector<LabelRow> out;
  for (auto& [c, r] : rows) {
    // Labels: inked columns with gaps of less than nine columns joined (the
    // gaps between the characters of one label).
    const auto& col = columns[c];
    int start = -1, last = -10;
    for (int x = x0; x <= x1 + 10; ++x) {
      const bool ink = x <= x1 && col[static_cast<std::size_t>(x)];
      if (ink) {
        if (start < 0) start = x;
        last = x;
      } else if (start >= 0 && x - last >= 9) {
        r.labels.emplace_back(start, last);
        start = -1;
      }
    }
    out.push_back(r);
  }
  std::sort(out.begin(), out.end(), [](const LabelRow& a, const LabelRow& b) { return a.ymin < b.ymin; });
  return out;
}

// Inside the frame, the colour of the position (or hour) lines appears only
// on those lines: every pixel of it lies in a column that colour fills over
// most of the frame's height.  Answers the number of pixels elsewhere.
int stray_position_ink(const kit::Image& im, int bg, const Frame& f) {
  const int h = f.bottom - f.top - 3;
  std::map<int, std::vector<int>> per_col;
  for (int x = f.left + 2; x <= f.right - 2; ++x)
    for (int y = f.top + 2; y <= f.bottom - 2; ++y) {
      const int c = im.at(x, y);
      if (c == bg) continue;
      auto& v = per_col[c];
      if (v.empty()) v.assign(static_cast<std::size_t>(im.width), 0);
      ++v[static_cast<std::size_t>(x)];
    }
  // The position-line colour: the one with the most columns filled.
  int colour = bg, most = 0;
  for (auto& [c, v] : per_col) {
    const int full = static_cast<int>(std::count_if(v.begin(), v.end(), [&](int n) { return n * 10 >= h * 8; }));
    if (full > most) most = full, colour = c;
  }
  if (most == 0) return -1;
  int stray = 0;
  const auto& v = per_col[colour];
  for (int x = f.left + 2; x <= f.right - 2; ++x) {
    const int n = v[static_cast<std::size_t>(x)];
    if (n > 0 && n * 10 < h * 8) stray += n;
  }
  return stray;
}

struct Case {
  const char* name;
  const char* macro;  // empty: the line is typed on the program's command line
  const char* line;
  int width, height;  // window size of the settings (0: as shipped)
  std::size_t rows;   // label rows under the frame
  bool both_ends;     // labels at both ends of the axis
};

class SectionAxes : public ::testing::TestWithParam<Case> {};

TEST_P(SectionAxes, LabelsOnceUnderTheFrameAndApart) {
  const Case& c = GetParam();
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  ASSERT_EQ(zvtest::write_sample_run(pd), "");
  // The sample run's hours as the preset hour list of time sections.
  pd.write_text("USER/INITGRID.SPC",
                " 500 850 500   0   0  12   0   0\n"
                "111000 925 850 700 500 400 300 250 200 150 100\n"
                " 5   0   6  12  18  24   0   0   0   0   0   0   0   0   0   0   0   0   0   0 1\n");
  if (c.width > 0) {
    std::istringstream in(pd.read_text("USER/ZORVCFG.DAT"));
    std::string text, line;
    for (int n = 1; std::getline(in, line); ++n)
      text += (n == 101 ? std::to_string(c.width) : n == 102 ? std::to_string(c.height) : line) + "\n";
    pd.write_text("USER/ZORVCFG.DAT", text);
  }
  std::string arg = c.line;
  if (*c.macro) {
    pd.write_text(std::string("MACROS/") + c.macro + ".CMD", c.line);
    arg = std::string(c.macro) + ".";
  }
  std::string why;
  ASSERT_EQ(zvtest::run_program_headless(pd.path(), {"26121200.SYN", arg}, 120, why), 0) << why;
  kit::Image im;
  ASSERT_EQ(kit::read_image(pd.at("PRTFIL/AXES.PNG"), im), 0);
  const int bg = background_of(im);
  const Frame f = frame_of(im, bg);
  ASSERT_LT(f.top + 50, f.bottom);
  ASSERT_LT(f.left + 50, f.right);

  EXPECT_EQ(stray_position_ink(im, bg, f), 0) << "position or hour labels inside the frame";

  const std::vector<LabelRow> rows = label_rows(im, bg, f);
  ASSERT_EQ(rows.size(), c.rows);
  // The label rows the run log lists for the picture saved: its last ones.
  const auto logged = zvtest::section_axis_label_rows(pd.read_text("ZORVANTIX.LOG"));
  ASSERT_GE(logged.size(), c.rows) << "label rows the run log lists";
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const LabelRow& r = rows[k];
    SCOPED_TRACE("label row " + std::to_string(k));
    EXPECT_LE(r.ymax - r.ymin + 1, 16) << "one text row";
    if (k > 0) {
      EXPECT_GT(r.ymin, rows[k - 1].ymax + 1) << "rows print over each other";
    }
    // A row says each position once: the row of the changing coordinate
    // has many labels, the other as many as its positions differ (a row
    // along one meridian says it once, under the left end).
    std::size_t most = 0;
    for (const LabelRow& o : rows) most = std::max(most, o.labels.size());
    ASSERT_GE(most, 5u);
    ASSERT_GE(r.labels.size(), 1u);
    // The labels as the run log lists them: none over the next, and apart
    // by at least a character's width of the wider text.
    const auto& listed = logged[logged.size() - c.rows + k];
    ASSERT_GE(listed.size(), 1u);
    for (std::size_t i = 0; i < listed.size(); ++i) {
      const zvtest::SectionAxisLabel& l = listed[i];
      ASSERT_FALSE(l.text.empty());
      EXPECT_GT(l.width, 0) << l.text;
      if (i == 0) continue;
      const zvtest::SectionAxisLabel& p = listed[i - 1];
      const int gap = l.left - p.right() - 1;
      const int character = std::max(p.width / static_cast<int>(p.text.size()), l.width / static_cast<int>(l.text.size()));
      EXPECT_GE(gap, 0) << p.text << " and " << l.text << " overlap";
      EXPECT_GE(gap, character) << p.text << " and " << l.text << " not apart";
    }
    // The ink is those labels, drawn where listed and nowhere else: every
    // piece of ink lies within one listed label's width (two labels run
    // together make a piece wider than either), and every label has ink.
    const int slack = 3;
    for (auto& [a, b] : r.labels) {
      bool inside = false;
      for (const zvtest::SectionAxisLabel& l : listed) inside = inside || (a >= l.left - slack && b <= l.right() + slack);
      EXPECT_TRUE(inside) << "labels run together (or ink of no label) at columns " << a << "-" << b;
    }
    for (const zvtest::SectionAxisLabel& l : listed) {
      bool inked = false;
      for (auto& [a, b] : r.labels) inked = inked || (a <= l.right() + slack && b >= l.left - slack);
      EXPECT_TRUE(inked) << "label " << l.text << " at column " << l.left << " not drawn";
    }
    EXPECT_NEAR(r.centre(0), f.left, 8) << "first label under the left end";
    if (c.both_ends && r.labels.size() == most) {
      EXPECT_NEAR(r.centre(r.labels.size() - 1), f.right, 8) << "last label under the right end";
    }
    // The rows label the same columns: every piece of one row has ink of
    // the other right above or below it (a longitude's hemisphere letter
    // makes its label two characters wider than the latitude's; the first
    // digit of "116W" stands alone as a piece, a character width left of
    // the latitude's label).
    for (std::size_t o = 0; o < rows.size(); ++o)
      for (std::size_t i = 0; i < r.labels.size() && rows[o].labels.size() >= r.labels.size(); ++i) {
        bool near = false;
        for (auto& [a, b] : rows[o].labels) near = near || (a <= r.labels[i].second + 14 && b >= r.labels[i].first - 14);
        EXPECT_TRUE(near) << "label at column " << r.labels[i].first << " alone";
      }
  }
}

INSTANTIATE_TEST_SUITE_P(
    SampleRun, SectionAxes,
    ::testing::Values(
        // South to north along 100 W: latitudes above the longitudes.
        Case{"NorthSouthMacro", "AXES", "XSCT 30 100 50 100\nTEMP\nSAVS AXES\n", 0, 0, 2, true},
        // One line, after a plan view, west to east and north to south.
        Case{"OneLineAfterPlanView", "AXES", "HGHT 500\nHGHT/XSCT 50 120 30 80\nSAVS AXES\n", 0, 0, 2, true},
        // A small window: the labels no longer fit at every column.
        Case{"SmallWindow", "AXES", "XSCT 50 120 30 80\nTEMP\nSAVS AXES\n", 520, 420, 2, false},
        // A time section: the hours, one row.
        Case{"TimeSection", "AXES", "TSCT 40 100\nTEMP\nSAVS AXES\n", 0, 0, 1, true},
        // A time section as the line after a cross section: every hour
        // labelled as when it is drawn first, not thinned by the positions
        // of the cross section before it.
        Case{"TimeSectionAfterCrossSection", "AXES", "TEMP/XSCT 30 100 50 100\nTEMP/TSCT 40 100\nSAVS AXES\n", 0, 0,
             1, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
