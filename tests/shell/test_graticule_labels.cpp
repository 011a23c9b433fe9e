// The degree labels of the map's graticule (120W, 60N) as a batch job saves
// them: at the usual window size and in a window of 3000 by 2000 pixels the
// characters keep about the same height in pixels, and each is drawn with
// solid strokes (one unbroken mark per character), not with the dashes of
// the graticule's line style.  The graticule is given a colour no other
// part of the map has, and the label characters are read back from the
// saved picture as the marks of that colour taller than a dot.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "support/batch_folder.h"
#include "support/child.h"
#include "support/marks.h"
#include "support/progdir.h"
#include "support/sample.h"

namespace {

using zvtest::Mark;
using zvtest::marks_of;

// Replaces a line (1-based) of a text file in the program folder.
void set_line(const zvtest::ProgDir& pd, const std::string& rel, int number, const std::string& text) {
  const std::string all = pd.read_text(rel);
  std::vector<std::string> lines;
  std::size_t from = 0;
  while (from <= all.size()) {
    const std::size_t nl = all.find('\n', from);
    if (nl == std::string::npos) {
      lines.push_back(all.substr(from));
      break;
    }
    lines.push_back(all.substr(from, nl - from));
    from = nl + 1;
  }
  ASSERT_GE(static_cast<int>(lines.size()), number) << rel;
  lines[static_cast<std::size_t>(number - 1)] = text;
  std::string back;
  for (std::size_t i = 0; i < lines.size(); ++i) back += lines[i] + (i + 1 < lines.size() ? "\n" : "");
  pd.write_text(rel, back);
}

// The rows of colour swatches at the foot of a saved picture.
constexpr int kFootStrip = 10;

struct Size {
  int width, height;
  // the label characters' height in pixels: at least, at most
  int least, most;
};

class GraticuleLabels : public ::testing::TestWithParam<Size> {};

TEST_P(GraticuleLabels, CharactersKeepTheirPixelSizeAndAreDrawnSolid) {
  const Size size = GetParam();
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  ASSERT_EQ(zvtest::write_sample_run(pd), "");
  const int magenta = kit::rgb(255, 0, 255);
  // the graticule's colour (line 40) and the window's size (lines 101, 102)
  // of the settings; the graticule keeps the shipped dashed line style
  ASSERT_NO_FATAL_FAILURE(set_line(pd, "USER/ZORVCFG.DAT", 40, " 255   0 255"));
  ASSERT_NO_FATAL_FAILURE(set_line(pd, "USER/ZORVCFG.DAT", 101, "  " + std::to_string(size.width)));
  ASSERT_NO_FATAL_FAILURE(set_line(pd, "USER/ZORVCFG.DAT", 102, "  " + std::to_string(size.height)));
  pd.write_text("MACROS/GRAT.CMD", "EMAC\nMAP\nSAVS GRAT\n");
  std::string why;
  ASSERT_EQ(zvtest::run_program_headless(pd.path(), {"26121200.SYN", "GRAT."}, 300, why), 0) << why;
  kit::Image img;
  ASSERT_EQ(kit::read_image(pd.at("PRTFIL/GRAT.PNG"), img), 0);
  EXPECT_EQ(img.width, size.width);
  kit::write_image("graticule_labels_" + std::to_string(size.width) + ".png", img);  // kept to look at

  // Marks taller than the graticule's dots: the label characters, and the
  // pieces of characters a dashed pen leaves (above the strip of colour
  // swatches along the picture's foot)
  int characters = 0, pieces = 0, tallest = 0;
  for (const Mark& m : marks_of(img, magenta)) {
    if (m.height < 3 || m.bottom >= img.height - kFootStrip) continue;
    if (m.height >= size.least) {
      ++characters;
      tallest = std::max(tallest, m.height);
    } else {
      ++pieces;
    }
  }
  // the sample grid's map carries a few dozen labels of two to four
  // characters
  EXPECT_GE(characters, 30);
  EXPECT_LE(tallest, size.most);
  // solid strokes: every character one unbroken mark (a dashed pen breaks
  // most of them into pieces); a character crossed by a coastline may part
  EXPECT_LE(pieces * 10, characters) << pieces << " pieces, " << characters << " characters";
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, GraticuleLabels,
                         ::testing::Values(Size{1366, 768, 6, 9}, Size{3000, 2000, 8, 11}),
                         [](const ::testing::TestParamInfo<Size>& i) {
                           return std::to_string(i.param.width) + "x" + std::to_string(i.param.height);
                         });

// ---------------------------------------------------- contour labels beside them

// The contour labels of a plan view keep clear of the map's degree labels:
// a contour's "12" drawn against the map's "30N" reads as "1230N".  Each
// case saves the picture with its contour labels (LABELLED) and the same
// lines without labels (NCLB, UNLABELLED); the pixels where the two differ
// are the labels and the gaps cut for them, and none of them may lie on a
// degree label's characters (found as the marks of the graticule's own
// colour, with a pixel around them).
struct ClearCase {
  const char* what;
  const char* macro;
};

const ClearCase CLEAR_CASES[] = {
    {"tracer", "EMAC\nTEMP 850\nSAVS LABELLED\nTEMP 850 NCLB\nSAVS UNLABELLED\n"},
    {"tracer, after another picture",
     "EMAC\nHGHT 500\nSAVS FIRST\nTEMP 850\nSAVS LABELLED\nHGHT 500\nTEMP 850 NCLB\nSAVS UNLABELLED\n"},
    {"tracer, heights", "EMAC\nHGHT 500\nSAVS LABELLED\nHGHT 500 NCLB\nSAVS UNLABELLED\n"},
    {"toolkit lines", "EMAC\nCTLN TEMP 850\nSAVS LABELLED\nCTLN TEMP 850 NCLB\nSAVS UNLABELLED\n"},
};

class ContourLabelsBesideDegreeLabels : public ::testing::TestWithParam<ClearCase> {};

TEST_P(ContourLabelsBesideDegreeLabels, NoContourLabelStandsOnADegreeLabel) {
  const ClearCase& c = GetParam();
  zvtest::BatchFolder f(false);
  const int magenta = kit::rgb(255, 0, 255);
  ASSERT_NO_FATAL_FAILURE(set_line(f.pd, "USER/ZORVCFG.DAT", 40, " 255   0 255"));
  ASSERT_EQ(f.run_text("CLEAR", c.macro), 0) << f.err;
  const kit::Image with = f.picture("LABELLED"), without = f.picture("UNLABELLED");
  ASSERT_EQ(with.width, without.width);
  ASSERT_EQ(with.height, without.height);
  // The degree labels' characters, from the picture without contour labels.
  std::vector<char> on_degree(with.px.size(), 0);
  int characters = 0;
  for (const Mark& m : marks_of(without, magenta)) {
    if (m.height < 3 || m.bottom >= without.height - kFootStrip) continue;  // a graticule dot
    ++characters;
    for (int y = std::max(0, m.top - 1); y <= std::min(without.height - 1, m.bottom + 1); ++y)
      for (int x = std::max(0, m.left - 1); x <= std::min(without.width - 1, m.right + 1); ++x)
        on_degree[static_cast<std::size_t>(y) * static_cast<std::size_t>(without.width) + static_cast<std::size_t>(x)] = 1;
  }
  EXPECT_GE(characters, 30) << c.what << ": the map's degree labels";
  // The title rows differ by the command written there.
  constexpr int kBelowTitle = 70;
  long labels = 0, on_map_labels = 0;
  for (int y = kBelowTitle; y < with.height - kFootStrip; ++y)
    for (int x = 0; x < with.width; ++x) {
      const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(with.width) + static_cast<std::size_t>(x);
      if (with.px[at] == without.px[at]) continue;
      ++labels;
      if (on_degree[at]) ++on_map_labels;
    }
  EXPECT_GT(labels, 100) << c.what << ": the contour labels drawn";
  EXPECT_EQ(on_map_labels, 0) << c.what << ": pixels of contour labels on the map's degree labels";
}

INSTANTIATE_TEST_SUITE_P(Pictures, ContourLabelsBesideDegreeLabels, ::testing::ValuesIn(CLEAR_CASES),
                         [](const ::testing::TestParamInfo<ClearCase>& i) { return "case" + std::to_string(i.index); });

}  // namespace
