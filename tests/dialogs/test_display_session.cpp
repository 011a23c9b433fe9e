// The Display menu's setup dialogs inside a whole session on the sample
// run: the main loop runs the macro a dialog wrote.  Each test runs in a
// fresh process.
#include <gtest/gtest.h>

#include <string>

#include "common/mapctr.h"
#include "common/panels.h"
#include "common/text.h"
#include "dialogs/install_dialogs.h"
#include "kit/kit.h"
#include "support/fresh.h"
#include "support/main_session.h"

using namespace zv;

namespace {

struct Session : zvtest::MainSession {
  void start() { MainSession::start(install_dialogs); }
};

int count(const std::string& text, const std::string& needle) {
  int n = 0;
  for (std::size_t p = text.find(needle); p != std::string::npos; p = text.find(needle, p + 1)) ++n;
  return n;
}

TEST(DisplaySession, PlanViewDialogMovesTheAreaAndTheNextPictureIsDrawnThere) {
  if (zvtest::ran_in_fresh_process()) return;
  Session s;
  s.start();
  s.menu(40011,
         "type 109 1031 40.5\nfield 109 1032 N\ntype 109 1033 95.25\nfield 109 1034 W\ntype 109 1035 20\n"
         "button 109 1039\n");
  EXPECT_NEAR(MAPCTR.FLAT, 40.5f, 1e-3);
  EXPECT_NEAR(MAPCTR.FLON, 95.25f, 1e-3);
  EXPECT_NEAR(MAPCTR.BLOWUP, 20.0f, 1e-3);
  const std::string window = "SUBSET: IXWST,IXEST,IYSTH,IYNTH P/T =  30 76 18 53";
  const int before = count(s.log(), window);
  EXPECT_GE(before, 1);
  // the next picture, typed on the command bar, is drawn over the new area
  s.command("HGHT 500");
  EXPECT_GT(count(s.log(), window), before);
  // Cancel runs nothing and leaves the area
  s.menu(40011, "button 109 1036\nbutton 109 1040\n");
  EXPECT_NEAR(MAPCTR.FLAT, 40.5f, 1e-3);
  EXPECT_NEAR(MAPCTR.BLOWUP, 20.0f, 1e-3);
}

TEST(DisplaySession, PointDialogMacroReachesTheSkewTLine) {
  if (zvtest::ran_in_fresh_process()) return;
  Session s;
  s.start();
  s.menu(40037,
         "choose 133 1434 1\ntype 133 1440 35\ntype 133 1443 N\ntype 133 1441 97\ntype 133 1442 W\n"
         "button 133 1451\n");
  const std::string l = s.log();
  const std::size_t opened = l.find("OPENING COMMAND FILE MACROS\\0000.CMD");
  ASSERT_NE(opened, std::string::npos);
  EXPECT_NE(l.find("\n SKEW LAT35.00N LON97.00W\n", opened), std::string::npos);
}

}  // namespace
