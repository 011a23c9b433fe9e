// Labels on the lines of the toolkit's contour line mode: the 500 hPa
// heights of the sample run drawn with "CTLN" in automatic mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "display/colorbar.h"
#include "display/contour_device.h"
#include "display/linelabels.h"
#include "kit/contour_engine.h"
#include "kit/kit.h"
#include "shell/startup.h"
#include "support/fresh.h"
#include "support/automatic.h"
#include "support/golden.h"
#include "support/progdir.h"
#include "support/session.h"

using namespace zv;

namespace {

// Distance from (x, y) to the nearest segment of the level's lines.
double distance_to_level(const LineLabelRecord& r, double level, double x, double y) {
  kit::ContourGrid g;
  g.v = r.grid.data();
  g.nx = r.nx;
  g.ny = r.ny;
  g.map = r.map;
  const kit::Polylines p = kit::contour_level(g, level);
  double best = 1e9;
  for (std::size_t l = 0; l < p.x.size(); ++l)
    for (std::size_t k = 0; k + 1 < p.x[l].size(); ++k) {
      const double ax = p.x[l][k], ay = p.y[l][k], bx = p.x[l][k + 1], by = p.y[l][k + 1];
      const double dx = bx - ax, dy = by - ay, len = dx * dx + dy * dy;
      double t = len > 0 ? ((x - ax) * dx + (y - ay) * dy) / len : 0;
      t = std::clamp(t, 0.0, 1.0);
      best = std::min(best, std::hypot(ax + t * dx - x, ay + t * dy - y));
    }
  return best;
}

}  // namespace

namespace {

// Each label of the last plot is one of its levels, sits on that level's
// line, lies whole on the picture (inside its edges, above the colour bar
// of its bottom rows), and no two labels come closer than one character
// (the stroked digits of size 0.01 advance a hundredth of the picture's
// width, less a pixel of rounding here) across or up: neighbouring levels
// never read as one number.
void check_labels(const LineLabelRecord& r) {
  const int h = contour_device().window_height();
  ASSERT_GT(h, 0);
  const double bar = static_cast<double>(clrbar_rows(h)) / h;
  for (std::size_t a = 0; a < r.labels.size(); ++a) {
    const LineLabel& l = r.labels[a];
    EXPECT_TRUE(l.x1 >= 0 && l.x2 <= 1 && l.y1 >= bar && l.y2 <= 1)
        << l.value << " at " << l.x1 << " " << l.y1 << " - " << l.x2 << " " << l.y2;
    EXPECT_NE(std::find(r.levels.begin(), r.levels.end(), l.value), r.levels.end()) << l.value;
    // On its line: the box centre within one text height of the level's line.
    const double cx = 0.5 * (l.x1 + l.x2), cy = 0.5 * (l.y1 + l.y2);
    EXPECT_LT(distance_to_level(r, l.value, cx, cy), l.y2 - l.y1) << l.value;
    for (std::size_t b = a + 1; b < r.labels.size(); ++b) {
      const LineLabel& m = r.labels[b];
      const double across = std::max(m.x1 - l.x2, l.x1 - m.x2), up = std::max(m.y1 - l.y2, l.y1 - m.y2);
      EXPECT_TRUE(across >= 0.009 || up >= 0.009) << l.value << " " << m.value << ": " << across << " across, " << up
                                                   << " up";
    }
  }
}

}  // namespace

TEST(LineLabels, HeightsInToolkitLineModeCarryLevelLabelsOnTheirLines) {
  if (zvtest::ran_in_fresh_process()) return;  // the program starts from a clean process
  zvtest::ProgDir pd;
  zvtest::sample_folder(pd);
  zvtest::fresh_kit();
  ASSERT_EQ(zvtest::run_sample_macro(pd, "LABELS", "HGHT 500 CTLN\nSAVS LBLLINES\n"), 0);
  const LineLabelRecord& r = last_line_labels();
  ASSERT_GT(r.nx, 1);
  ASSERT_GE(r.labels.size(), 4u);
  check_labels(r);
  // The 5900 line, which runs out past the bottom edge where its label's
  // place was, keeps a label moved along it onto the picture.
  EXPECT_TRUE(std::any_of(r.labels.begin(), r.labels.end(), [](const LineLabel& l) { return l.value == 5900; }));
  const std::string out = pd.at("PRTFIL/LBLLINES.PNG");
  ASSERT_TRUE(std::filesystem::exists(out));
  EXPECT_EQ(zvtest::match_golden(out, "tests/shell/golden/line_labels_500.png"), "");
}

// Lines 20 m apart, closer than a label is long: the labels drawn keep
// apart all the same.
TEST(LineLabels, DenseLinesKeepTheirLabelsACharacterApart) {
  if (zvtest::ran_in_fresh_process()) return;
  zvtest::ProgDir pd;
  zvtest::sample_folder(pd);
  zvtest::fresh_kit();
  ASSERT_EQ(zvtest::run_sample_macro(pd, "DENSE", "HGHT 500 CTLN CI20\n"), 0);
  const LineLabelRecord& r = last_line_labels();
  ASSERT_GT(r.nx, 1);
  ASSERT_GE(r.levels.size(), 20u);
  ASSERT_GE(r.labels.size(), 8u);
  check_labels(r);
}

TEST(LineLabels, NclbTurnsThemOff) {
  if (zvtest::ran_in_fresh_process()) return;
  zvtest::ProgDir pd;
  zvtest::sample_folder(pd);
  zvtest::fresh_kit();
  ASSERT_EQ(zvtest::run_sample_macro(pd, "NOLABELS", "HGHT 500 CTLN NCLB\n"), 0);
  const LineLabelRecord& r = last_line_labels();
  EXPECT_GT(r.nx, 1);
  EXPECT_FALSE(r.levels.empty());
  EXPECT_TRUE(r.labels.empty());
}

namespace {

// The labels of the last plot read as its levels: every label text is a
// number equal to the level of its line (to the last digit written), and a
// level between -1 and 1 other than 0 is never written as a whole number.
void check_label_values(const LineLabelRecord& r) {
  for (const LineLabel& l : r.labels) {
    ASSERT_FALSE(l.text.empty()) << l.value;
    char* end = nullptr;
    const double read = std::strtod(l.text.c_str(), &end);
    EXPECT_EQ(*end, '\0') << "label \"" << l.text << "\" is no number";
    const std::size_t point = l.text.find('.');
    const double last_digit = point == std::string::npos ? 1.0 : std::pow(10.0, -static_cast<double>(l.text.size() - point - 1));
    EXPECT_LE(std::fabs(read - l.value), 0.5 * last_digit + 1e-9) << "label \"" << l.text << "\" on level " << l.value;
    if (l.value != 0 && std::fabs(l.value) < 1) {
      EXPECT_NE(point, std::string::npos) << l.text;
    }
  }
}

struct OverlayCase {
  const char* name;
  const char* lines;  // the macro
  bool decimals;      // some labels must carry decimals
};

}  // namespace

// Omega drawn with toolkit lines over a relative-humidity fill (the "&"
// overlay of a briefing), in plan view and in a cross section, and the
// 250 hPa divergence over the wind speed: the line labels are the levels'
// values (-0.4, 0.2), never the stroked whole numbers 0 and -1 they were
// rounded to; with CNTFLT the same values as real numbers.
TEST(LineLabels, OverlaidLinesAreLabelledWithTheirValues) {
  if (zvtest::ran_in_fresh_process()) return;
  const OverlayCase cases[] = {
      {"OLAYPLAN", "CTLN OMEG 700 CLR1 DASH&RELH 700 CTFC CFCRELH\n", true},
      {"OLAYFLT", "CTLN OMEG 700 CLR1 DASH CNTFLT&RELH 700 CTFC CFCRELH\n", true},
      {"OLAYDVRG", "CTLN DVRG WIND 250 CLR1&MAGN WIND 250 CTFC CFCWSPD\n", true},
      {"OLAYHGHT", "CTLN HGHT 500 CLR1&TEMP 850 CTFC CFCTEMPC\n", false},
      {"OLAYXSCT", "XSCT 30 110 50 85\nCTLN OMEG CLR1 DASH&RELH CTFC CFCRELH\n", true},
  };
  for (const OverlayCase& c : cases) {
    SCOPED_TRACE(c.name);
    zvtest::ProgDir pd;
    zvtest::sample_folder(pd);
    zvtest::fresh_kit();
    ASSERT_EQ(zvtest::run_sample_macro(pd, c.name, c.lines), 0);
    const LineLabelRecord& r = last_line_labels();
    ASSERT_GE(r.labels.size(), 3u);
    check_label_values(r);
    const bool decimals = std::any_of(r.labels.begin(), r.labels.end(),
                                      [](const LineLabel& l) { return l.text.find('.') != std::string::npos; });
    if (c.decimals) {
      EXPECT_TRUE(decimals);
    }
  }
}

// The guide's briefing line: omega dashed over the humidity "in black".
// CLR1 holds for the lines' labels as for the lines: inside every label's
// box there is black ink, and nowhere on the map is there ink of the red
// the second display of a picture takes without a colour word (the colour
// strip's second colour).
TEST(LineLabels, AColourWordHoldsForTheLabelsOfAnOverlay) {
  if (zvtest::ran_in_fresh_process()) return;
  zvtest::ProgDir pd;
  zvtest::sample_folder(pd);
  zvtest::fresh_kit();
  ASSERT_EQ(zvtest::run_sample_macro(pd, "OLAYCLR", "CTLN OMEG 700 CLR1 DASH&RELH 700 CTFC CFCRELH\nSAVS OLAYCLR\n"),
            0);
  const LineLabelRecord& r = last_line_labels();
  ASSERT_GE(r.labels.size(), 3u);
  kit::Image im;
  ASSERT_EQ(kit::read_image(pd.at("PRTFIL/OLAYCLR.PNG"), im), 0);
  ASSERT_GT(im.height, 100);
  auto px = [&](int col, int row) {
    return im.px[static_cast<std::size_t>(row) * static_cast<std::size_t>(im.width) + static_cast<std::size_t>(col)];
  };
  const int red = px(static_cast<int>(1.5 / 35.0 * im.width), im.height - 1);
  ASSERT_EQ(red, kit::rgb(255, 0, 0));
  long red_ink = 0;
  for (int row = 70; row < im.height - 8; ++row)
    for (int col = 0; col < im.width; ++col) red_ink += px(col, row) == red;
  EXPECT_EQ(red_ink, 0);
  for (const LineLabel& l : r.labels) {
    long black = 0;
    for (int row = static_cast<int>((1 - l.y2) * im.height); row <= static_cast<int>((1 - l.y1) * im.height); ++row)
      for (int col = static_cast<int>(l.x1 * im.width); col <= static_cast<int>(l.x2 * im.width); ++col)
        if (row >= 0 && row < im.height && col >= 0 && col < im.width) black += px(col, row) == kit::rgb(0, 0, 0);
    EXPECT_GT(black, 0) << l.text;
  }
}
