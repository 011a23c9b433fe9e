// A station model drawn after a dashed line: the sky circle, the weather
// symbol, the barb and the stroked digits reach the toolkit as solid
// strokes, exactly as many as on a fresh pane, and the dashed line state is
// back afterwards for the line that follows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/coltab.h"
#include "common/devsta.h"
#include "kit/kit.h"
#include "plot/plot.h"
#include "plot/plotdev.h"
#include "support/pane.h"

using namespace zv;

namespace {

// The toolkit's line operations of one station model at the pane's centre.
std::vector<kit::DrawOp> station_model() {
  kit::clear_recording();
  const float x = 200, y = 150;
  const int o = 0;
  int ier = 0;
  const float sky = 8, wx = 61, spd = 65, dir = 240;
  DSKY(1, {&sky, 1}, {&x, 1}, {&y, 1}, {&o, 1}, {&o, 1}, ier);
  DWTHR(1, {&wx, 1}, {&x, 1}, {&y, 1}, {&o, 1}, {&o, 1}, ier);
  DBARB(1, {&x, 1}, {&y, 1}, {&spd, 1}, {&dir, 1}, ier);
  std::string digits = "1013";
  DTEXT(1, x, y, digits, 4, 0, 4, 2, ier);
  std::vector<kit::DrawOp> lines;
  for (const kit::DrawOp& op : kit::recorded())
    if (op.kind == kit::DrawOp::Line) lines.push_back(op);
  return lines;
}

}  // namespace

TEST(SolidPen, StationModelAfterADashedLineIsSolid) {
  zvtest::white_pane(400, 300, "solid pen");
  for (int k = 0; k < 8; ++k) SYMSET.ISTNCLR[k] = kit::rgb(0, 0, 40 * k);
  kit::record_drawing(true);
  const std::vector<kit::DrawOp> fresh = station_model();
  ASSERT_GT(fresh.size(), 8u);
  for (const kit::DrawOp& op : fresh) EXPECT_EQ(op.style, 0);

  // A dashed line as a map's borders or a contour leave it: the device
  // layer's dash pattern and the toolkit's own dash style.
  int ier = 0;
  GSLINE(3, 1, 0, 0, ier);
  plot::surface().drawing_style(2);
  const DevStaBlock dashed = DEVSTA;
  const std::vector<kit::DrawOp> after = station_model();
  ASSERT_EQ(after.size(), fresh.size()) << "strokes cut into dashes";
  for (std::size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i].style, 0) << i;
    EXPECT_EQ(after[i].pts, fresh[i].pts) << i;
  }
  // The line drawn next goes on with its dashes where they stood.
  EXPECT_EQ(kit::line_style(), 2);
  EXPECT_EQ(DEVSTA.LTYPE, dashed.LTYPE);
  EXPECT_EQ(DEVSTA.DSEG, dashed.DSEG);
  EXPECT_EQ(DEVSTA.ISEG, dashed.ISEG);
  EXPECT_EQ(DEVSTA.DREM, dashed.DREM);
  kit::record_drawing(false);
  SYMSET = SymSetBlock{};
  DEVSTA = DevStaBlock{};
  plot::surface().drawing_style(0);
}
