// What the vector display draws over a speed fill, as a batch job draws it
// (automatic mode, sample run, the saved picture read back): with a colour
// word ("CLR1") every barb is drawn in that colour, so the barbs show over
// the fill; without one they take the colour of their speed class.
#include <gtest/gtest.h>

#include <string>

#include "kit/kit.h"
#include "support/child.h"
#include "support/progdir.h"
#include "support/sample.h"

namespace {

// Pixels of one colour in the picture below its title rows.
long count_colour(const kit::Image& im, int colour) {
  long n = 0;
  for (int y = 80; y < im.height; ++y)
    for (int x = 0; x < im.width; ++x) n += im.at(x, y) == colour;
  return n;
}

struct Case {
  const char* name;
  const char* line;
  const char* plain;  // the same display without the colour word
  int colour;
};

class SpeedFillColourWord : public ::testing::TestWithParam<Case> {};

TEST_P(SpeedFillColourWord, SymbolsInTheColourOfTheWord) {
  const Case& c = GetParam();
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  ASSERT_EQ(zvtest::write_sample_run(pd), "");
  auto draw = [&](const std::string& line) {
    pd.write_text("MACROS/VEC.CMD", line + "\nSAVS VEC\n");
    std::string why;
    EXPECT_EQ(zvtest::run_program_headless(pd.path(), {"26121200.SYN", "VEC."}, 120, why), 0) << why;
    kit::Image im;
    EXPECT_EQ(kit::read_image(pd.at("PRTFIL/VEC.PNG"), im), 0);
    return im;
  };
  const kit::Image with = draw(c.line), without = draw(c.plain);
  ASSERT_GT(with.width, 0);
  ASSERT_GT(without.width, 0);
  const long n_with = count_colour(with, c.colour), n_without = count_colour(without, c.colour);
  // A barb is some 30 pixels: hundreds of barbs over the fill.
  EXPECT_GT(n_with, 10000) << c.line;
  EXPECT_GT(n_with, 10 * n_without + 1000) << c.line << " against " << c.plain;
}

INSTANTIATE_TEST_SUITE_P(
    SampleRun, SpeedFillColourWord,
    ::testing::Values(Case{"BarbsBlack", "BARB WIND 250 CTFC CLR1", "BARB WIND 250 CTFC", kit::rgb(0, 0, 0)},
                      Case{"ColourWordFirst", "CLR1 BARB WIND 250 CTFC", "BARB WIND 250 CTFC", kit::rgb(0, 0, 0)},
                      Case{"ArrowsBlackAfterContours", "HGHT 500\nAROW WIND 850 CTFC CLR1",
                           "HGHT 500\nAROW WIND 850 CTFC", kit::rgb(0, 0, 0)}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
