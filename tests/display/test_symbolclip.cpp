// Symbols cut at a box with holes (the labels under a section's frame): the
// pieces drawn are the parts of each segment inside the box and outside
// every hole, each starting with a pen move, worked out by hand.
#include <gtest/gtest.h>

#include <vector>

#include "display/contour_device.h"
#include "display/symbolclip.h"

namespace {

using namespace zv;

struct Move {
  float x, y;
  int pen;
};

struct SymbolClip : ::testing::Test {
  std::vector<Move> moves;
  void SetUp() override {
    reset_contour_device();
    ContourDevice& d = contour_device();
    d.ctrans = [](float*, float*, int&, int, int) {};  // grid offsets as they are
    d.plot = [this](float x, float y, int pen) { moves.push_back({x, y, pen}); };
  }
  void TearDown() override { reset_contour_device(); }
};

struct HoleCase {
  const char* what;
  std::vector<GridBox> holes;
  std::vector<Move> expected;
};

TEST_F(SymbolClip, AStaffLeavesOutTheHolesItCrosses) {
  // A staff from (1, 2) straight down to (1, -2), the box from y = -1 up.
  const float x[2] = {1.0f, 1.0f}, y[2] = {2.0f, -2.0f};
  const GridBox box{0.0f, -1.0f, 4.0f, 4.0f};
  const std::vector<HoleCase> cases = {
      {"no hole: cut at the box's foot", {}, {{1, 2, 3}, {1, -1, 2}}},
      {"a label across it: above and below the label",
       {{0.5f, 0.0f, 1.5f, 0.5f}},
       {{1, 2, 3}, {1, 0.5f, 2}, {1, 0, 3}, {1, -1, 2}}},
      {"a label beside it: whole to the box", {{2.0f, -1.0f, 3.0f, 0.5f}}, {{1, 2, 3}, {1, -1, 2}}},
      {"two labels: three pieces",
       {{0.5f, 1.0f, 1.5f, 1.5f}, {0.5f, 0.0f, 1.5f, 0.25f}},
       {{1, 2, 3}, {1, 1.5f, 2}, {1, 1, 3}, {1, 0.25f, 2}, {1, 0, 3}, {1, -1, 2}}},
      {"a label over all of it inside the box", {{0.0f, -3.0f, 2.0f, 3.0f}}, {}},
  };
  for (const HoleCase& c : cases) {
    SCOPED_TRACE(c.what);
    moves.clear();
    plot_clipped(x, y, 2, box, c.holes, 4, 4);
    ASSERT_EQ(moves.size(), c.expected.size());
    for (std::size_t k = 0; k < moves.size(); ++k) {
      EXPECT_FLOAT_EQ(moves[k].x, c.expected[k].x) << k;
      EXPECT_FLOAT_EQ(moves[k].y, c.expected[k].y) << k;
      EXPECT_EQ(moves[k].pen, c.expected[k].pen) << k;
    }
  }
}

TEST_F(SymbolClip, APolylineGoesOnWithoutAMoveWhereNothingIsCut) {
  // A barb's staff and one barb: (0, 0) to (0, 2) to (1, 2.5), all inside,
  // a hole elsewhere.
  const float x[3] = {0.0f, 0.0f, 1.0f}, y[3] = {0.0f, 2.0f, 2.5f};
  plot_clipped(x, y, 3, GridBox{-1.0f, -1.0f, 3.0f, 3.0f}, {GridBox{2.0f, -1.0f, 3.0f, 0.0f}}, 4, 4);
  ASSERT_EQ(moves.size(), 3u);
  EXPECT_EQ(moves[0].pen, 3);
  EXPECT_EQ(moves[1].pen, 2);
  EXPECT_EQ(moves[2].pen, 2);
  EXPECT_FLOAT_EQ(moves[2].x, 1.0f);
  EXPECT_FLOAT_EQ(moves[2].y, 2.5f);
}

}  // namespace
