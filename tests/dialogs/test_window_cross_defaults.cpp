// The whole program in a window under a private Xvfb display, with a window
// manager (twm) and without: a section saved on a run of a wider grid
// (ends at 120W and 60W), the convective run opened with the toolbar's
// Open button, then Display > Cross Section from the menu and its OK
// clicked with the ends the dialog offers.  The ends lie on the open
// run's grid (30N-50N, 75W-105W), so the section is drawn at once: no
// prompt for other ends, no "OFF THE GRID" in the log.  Screenshots are
// kept in the test's working folder (window_cross_defaults_*.png).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "dialogs/install_dialogs.h"
#include "kit/kit.h"
#include "kit/menuids.h"
#include "kit/window.h"
#include "support/window_program.h"
#include "support/window_steps.h"
#include "support/window_test.h"

namespace cross_defaults {

class Driver : public zvtest::WindowDriver {
 public:
  using WindowDriver::WindowDriver;

 private:
  void build() override {
    auto& s = steps_;
    window_up_and_recording();
    open_model("cnv", "26121200.CNV");
    s.push_back({"cross up", [] { kit::window_test::pick_menu(kit::kMenuCros); },
                 [this] {
                   if (!dialog_up(112) || !kit::window_test::window_viewable(112)) return false;
                   kit::window_test::pump(300);
                   for (int f : {1048, 1050, 1052, 1054, 1049, 1051, 1053, 1055})
                     note("end_" + std::to_string(f), kit::window_test::text_shown(112, f));
                   from_ = log().size();
                   shot("dialog");
                   return true;
                 },
                 20000});
    s.push_back({"cross ok", [] {}, [] { return click_control(112, 1065); }, 10000});
    s.push_back({"cross drawn", [] {},
                 [this] {
                   const std::string l = log();
                   if (!zvtest::nothing_holds() || !zvtest::waits_for_command(l)) return false;
                   kit::window_test::pump(300);
                   const std::string since = l.substr(std::min(from_, l.size()));
                   note("off_grid", since.find("OFF THE GRID") == std::string::npos ? "0" : "1");
                   note("drawn", since.find("XSCT") == std::string::npos ? "0" : "1");
                   shot("drawn");
                   return true;
                 },
                 60000});
  }
};

class WindowCrossDefaults : public ::testing::TestWithParam<zvtest::Desktop> {};

}  // namespace cross_defaults

using cross_defaults::WindowCrossDefaults;

TEST_P(WindowCrossDefaults, DialogEndsLieOnTheOpenRunsGrid) {
  zvtest::ProgramWindow<cross_defaults::Driver> program("cross_defaults_", GetParam(), zvtest::Holds::BothRuns,
                                                        zv::install_dialogs);
  program.pd().write_text("XSCT.INF", " 45 120 35 60\n1 11 '    '\n'    ' '    '\n");
  if (!program.run(400)) return;
  zvtest::Facts& f = program.facts();
  // the ends offered: latitudes 30..50 north, longitudes 75..105 west
  struct Range {
    int field;
    float lo, hi;
  };
  for (const Range& r : {Range{1048, 30, 50}, Range{1049, 30, 50}, Range{1052, 75, 105}, Range{1053, 75, 105}}) {
    const std::string t = f["end_" + std::to_string(r.field)];
    ASSERT_FALSE(t.empty()) << r.field;
    const float v = std::stof(t);
    EXPECT_GE(v, r.lo) << r.field << " " << t;
    EXPECT_LE(v, r.hi) << r.field << " " << t;
  }
  for (int h : {1050, 1051}) EXPECT_EQ(f["end_" + std::to_string(h)], "N") << h;
  for (int h : {1054, 1055}) EXPECT_EQ(f["end_" + std::to_string(h)], "W") << h;
  // OK drew the section with them: no prompt for other ends
  EXPECT_EQ(f["off_grid"], "0");
  EXPECT_EQ(f["drawn"], "1");
}

INSTANTIATE_TEST_SUITE_P(Desktops, WindowCrossDefaults, ::testing::ValuesIn(zvtest::kDesktops), zvtest::desktop_name);
