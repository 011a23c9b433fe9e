// The shipped macro OVERLAY (Products > Overlays) in automatic mode, as a
// batch user runs it: its lines draw one picture of the 500 hPa heights and
// temperature, the same pixels as the overlay written as one line
// (TEMP 500&HGHT 500), and not the temperature alone (each line clearing
// the last); called by its name it ends 0 without a pause between lines.
#include <gtest/gtest.h>

#include <string>

#include "kit/kit.h"
#include "support/batch_folder.h"
#include "support/pixels.h"

TEST(ShippedOverlayMacro, DrawsTheOverlayTypedAsOneLine) {
  zvtest::BatchFolder f(false);
  const std::string shipped = f.pd.read_text("MACROS/OVERLAY.CMD");
  ASSERT_FALSE(shipped.empty());
  // the shipped macro's lines, the picture saved after them
  ASSERT_EQ(f.run_text("OVLSHIP", shipped + "SAVS OVLSHIP\n"), 0) << f.err;
  ASSERT_EQ(f.run_text("OVLTYPED", "TEMP 500&HGHT 500\nSAVS OVLTYPED\n"), 0) << f.err;
  ASSERT_EQ(f.run_text("OVLTEMP", "TEMP 500\nSAVS OVLTEMP\n"), 0) << f.err;
  const kit::Image ship = f.picture("OVLSHIP"), typed = f.picture("OVLTYPED"), temp = f.picture("OVLTEMP");
  EXPECT_EQ(zvtest::pixels_differing(ship, typed), 0);
  EXPECT_GT(zvtest::pixels_differing(ship, temp), 1000);
  // called by its name: no pause between lines, status 0
  ASSERT_EQ(f.run_args({"26121200.SYN", "OVERLAY."}), 0) << f.err;
  const std::string log = f.pd.read_text("ZORVANTIX.LOG");
  EXPECT_NE(log.find("OVERLAY.CMD"), std::string::npos);
  EXPECT_EQ(log.find("MACRO PAUSE"), std::string::npos);
}
