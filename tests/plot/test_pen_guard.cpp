// The one guard of the pen: each part it keeps is back as it was at its
// end, on every way out of the drawing that changed it, and a part it does
// not keep stays as the drawing left it.  The surface parts go back through
// the plotting surface, so the colour in force the plotting library reads
// agrees with the kit's again.
#include <gtest/gtest.h>

#include <array>

#include "common/coltab.h"
#include "common/devsta.h"
#include "kit/kit.h"
#include "plot/penguard.h"
#include "plot/plotdev.h"
#include "support/pane.h"

using namespace zv;

namespace {

struct Pen {
  int colour, surface_colour, width, style;
};

Pen pen_now() { return {kit::current_colour(), plot::current_colour(), kit::line_width(), kit::line_style()}; }

// A drawing that sets every part of the pen for itself; with `give_up` it
// leaves early, as a drawing that fails midway does.
void drawing(unsigned keep, bool give_up) {
  const PenGuard pen(keep);
  plot::surface().colour_rgb(kit::rgb(0, 200, 0));
  kit::set_line_width(5);
  kit::set_line_style(3);
  if (give_up) return;
  kit::set_colour_rgb(10, 20, 30);
}

}  // namespace

TEST(PenGuard, PutsBackTheKeptPartsOnEveryWayOutAndLeavesTheOthers) {
  struct Case {
    unsigned keep;
    bool colour, surface_colour, width, style;
  };
  const Case cases[] = {
      {PenGuard::Colour, true, false, false, false},
      {PenGuard::SurfaceColour, true, true, false, false},
      {PenGuard::Width, false, false, true, false},
      {PenGuard::Style, false, false, false, true},
      {PenGuard::SurfaceStyle, false, false, false, true},
      {PenGuard::SurfaceColour | PenGuard::Width | PenGuard::Style, true, true, true, true},
  };
  for (const Case& c : cases)
    for (bool give_up : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "parts " << c.keep << (give_up ? " given up" : ""));
      zvtest::white_pane(200, 150, "pen guard");
      plot::surface().colour_rgb(kit::rgb(200, 0, 0));
      kit::set_line_width(2);
      kit::set_line_style(1);
      const Pen before = pen_now();
      drawing(c.keep, give_up);
      const Pen after = pen_now();
      // Given up, the drawing never set the kit's colour apart from the
      // surface's: the kit's colour is the surface's green.
      const int left_colour = give_up ? kit::rgb(0, 200, 0) : kit::rgb(10, 20, 30);
      EXPECT_EQ(after.colour, c.colour ? before.colour : left_colour);
      EXPECT_EQ(after.surface_colour, c.surface_colour ? before.surface_colour : kit::rgb(0, 200, 0));
      EXPECT_EQ(after.width, c.width ? before.width : 5);
      EXPECT_EQ(after.style, c.style ? before.style : 3);
    }
}

// The pending colour slot and the plotting library's dash state (the
// pattern and the position in it, so a dashed line goes on where it
// stopped) are back as they were; a guard without them leaves them.
TEST(PenGuard, PutsBackTheColourSlotAndTheDeviceDashes) {
  for (bool keep : {true, false}) {
      SCOPED_TRACE(keep ? "kept" : "not kept");
      COLTAB.ICURCLR = 7;
      DevStaBlock& d = DEVSTA;
      d.LTYPE = 3;
      d.LTHW = 1;
      d.LWIDTH = 2;
      d.DSEG = {4, 2, 1, 2, 0, 0, 0, 0};
      d.NSEG = 4;
      d.ISEG = 3;
      d.LPENDN = false;
      d.DREM = 1.5f;
      d.LDOT = true;
      const DevStaBlock before = d;
      {
        const PenGuard pen(keep ? PenGuard::ColourSlot | PenGuard::DeviceLine : 0u);
        COLTAB.ICURCLR = 0;
        d.LTYPE = 1;
        d.LTHW = 0;
        d.DSEG = {};
        d.NSEG = 0;
        d.ISEG = 2;
        d.LPENDN = true;
        d.DREM = 0;
        d.LDOT = false;
        d.LWIDTH = 5;  // not a part of the dashes: the drawing's own
      }
      EXPECT_EQ(COLTAB.ICURCLR, keep ? 7 : 0);
      EXPECT_EQ(d.LTYPE, keep ? before.LTYPE : 1);
      EXPECT_EQ(d.LTHW, keep ? before.LTHW : 0);
      EXPECT_EQ(d.DSEG, keep ? before.DSEG : (std::array<float, 8>{}));
      EXPECT_EQ(d.NSEG, keep ? before.NSEG : 0);
      EXPECT_EQ(d.ISEG, keep ? before.ISEG : 2);
      EXPECT_EQ(d.LPENDN, keep ? before.LPENDN : true);
      EXPECT_EQ(d.DREM, keep ? before.DREM : 0.0f);
      EXPECT_EQ(d.LDOT, keep ? before.LDOT : false);
      EXPECT_EQ(d.LWIDTH, 5);
      DEVSTA = DevStaBlock{};
      COLTAB.ICURCLR = 0;
    }
}
