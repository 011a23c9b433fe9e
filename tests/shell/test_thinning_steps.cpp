// "THN" and a digit asks for every f-th grid point, f the largest power of
// two not above the digit, and a display never takes more points than its
// budget (5000): the sample run's 93 by 65 points are already shown at every
// second point, so THN2 and THN3 draw the picture of the line without them
// and THN4 and THN9 thin.  The grid the vector display draws a symbol at is
// read back from its dump, and the pictures are compared.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/kit.h"
#include "support/batch_folder.h"
#include "support/griddump.h"

namespace {

// Points of one row or column of n taken at every f-th.
int taken(int n, int f) { return (n - 1) / f + 1; }

TEST(ThinningSteps, DigitIsRoundedDownToAPowerOfTwoAboveTheBudget) {
  zvtest::BatchFolder f(false);
  f.dump_per_run = true;
  struct Case {
    const char* line;
    int step;  // 93 x 65 points, 6045 above the budget of 5000: at least 2
  };
  const Case rows[] = {{"DUMP WIND 500", 2},     {"THN1 DUMP WIND 500", 2}, {"THN2 DUMP WIND 500", 2},
                       {"THN3 DUMP WIND 500", 2}, {"THN4 DUMP WIND 500", 4}, {"THN7 DUMP WIND 500", 4},
                       {"THN9 DUMP WIND 500", 8}};
  for (const Case& c : rows) {
    SCOPED_TRACE(c.line);
    ASSERT_EQ(f.run_args({f.data, c.line}), 0) << f.err;
    const std::vector<zvtest::DumpedGrid> g = zvtest::read_grid_dump(f.dump());
    ASSERT_EQ(g.size(), 2u);  // u and v
    EXPECT_EQ(g[0].nx, taken(93, c.step));
    EXPECT_EQ(g[0].ny, taken(65, c.step));
  }
}

TEST(ThinningSteps, ThreeDrawsTheUnthinnedPictureAndFourThins) {
  zvtest::BatchFolder f(false);
  ASSERT_EQ(f.run("THNPICS", "WIND 500\nSAVS PLAIN\nTHN3 WIND 500\nSAVS THREE\nTHN4 WIND 500\nSAVS FOUR\n"), 0)
      << f.err;
  const kit::Image plain = f.picture("PLAIN"), three = f.picture("THREE"), four = f.picture("FOUR");
  ASSERT_EQ(plain.px.size(), three.px.size());
  ASSERT_EQ(plain.px.size(), four.px.size());
  // The map below the title lines (which name the line's words).
  const int top = plain.height / 8;
  int differ_four = 0, differ_three = 0;
  for (int y = top; y < plain.height; ++y) {
    for (int x = 0; x < plain.width; ++x) {
      differ_four += plain.at(x, y) != four.at(x, y);
      differ_three += plain.at(x, y) != three.at(x, y);
    }
  }
  EXPECT_EQ(differ_three, 0);
  EXPECT_GT(differ_four, 1000);
}

}  // namespace
