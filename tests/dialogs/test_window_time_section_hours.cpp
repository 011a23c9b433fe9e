// The whole program in a window under a private Xvfb display, with a window
// manager (twm) and without: the convective run (hours 0 to 24 every 6,
// levels every 50 hPa) opened with the toolbar's Open button, then Display
// > Time Section with all model levels and all model forecast times ("A"
// and "A", as the saved section left them) and its OK clicked, then "DUMP
// TEMP" typed.  The section has a column at each of the run's five hours,
// a row at each of its 19 levels, every one of them with a value, and the
// values are those the same lines give in batch.  Screenshots are kept in
// the test's working folder (window_time_hours_*.png).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dialogs/install_dialogs.h"
#include "kit/kit.h"
#include "kit/menuids.h"
#include "kit/window.h"
#include "support/child.h"
#include "support/griddump.h"
#include "support/window_program.h"
#include "support/window_steps.h"
#include "support/window_test.h"

namespace time_hours {

class Driver : public zvtest::WindowDriver {
 public:
  using WindowDriver::WindowDriver;

 private:
  void build() override {
    auto& s = steps_;
    window_up_and_recording();
    open_model("cnv", "26121200.CNV");
    s.push_back({"time up", [] { kit::window_test::pick_menu(kit::kMenuTime); },
                 [this] {
                   if (!dialog_up(113) || !kit::window_test::window_viewable(113)) return false;
                   kit::window_test::pump(300);
                   note("levels", kit::window_test::text_shown(113, 1071));
                   note("times", kit::window_test::text_shown(113, 1074));
                   shot("dialog");
                   return true;
                 },
                 20000});
    s.push_back({"time ok", [] {}, [] { return click_control(113, 1079); }, 10000});
    s.push_back({"time drawn", [] {},
                 [this] {
                   const std::string l = log();
                   if (!zvtest::nothing_holds() || !zvtest::waits_for_command(l)) return false;
                   kit::window_test::pump(300);
                   shot("frame");
                   return true;
                 },
                 60000});
    type_line("temp", "DUMP TEMP", Until::Picture, {}, [this](const std::string&) { shot("temp"); });
  }
};

class WindowTimeSectionHours : public ::testing::TestWithParam<zvtest::Desktop> {};

// The section grid's columns with a value and the number of its rows
// (levels) that have a value in every one of those columns.
struct Shape {
  std::vector<int> columns;
  int full_rows = 0;
};
Shape shape_of(const zvtest::DumpedGrid& d) {
  Shape s;
  auto at = [&](int i, int j) { return d.v[static_cast<std::size_t>(j) * static_cast<std::size_t>(d.nx) + i]; };
  s.columns = zvtest::section_data_columns(d);
  for (int j = 1; j < d.ny; ++j) {
    bool full = !s.columns.empty();
    for (int c : s.columns) full = full && at(c, j) < 1e30;
    s.full_rows += full ? 1 : 0;
  }
  return s;
}

}  // namespace time_hours

using time_hours::WindowTimeSectionHours;

TEST_P(WindowTimeSectionHours, AllHoursAndLevelsFromTheDialogAreTheRunsOwn) {
  zvtest::ProgramWindow<time_hours::Driver> program("time_hours_", GetParam(), zvtest::Holds::BothRuns,
                                                    zv::install_dialogs);
  zvtest::ProgDir& pd = program.pd();
  // the point and the kinds the dialog starts from: all levels, all hours
  pd.write_text("TSCT.INF", " 35.5 97.5\n2 2 19 '    ' '    '\n'    '\n");
  if (!program.run(400)) return;
  zvtest::Facts& f = program.facts();
  EXPECT_EQ(f["levels"], "A");
  EXPECT_EQ(f["times"], "A");
  const auto window = zvtest::read_grid_dump(pd.read_text("GRIDS.OUT"));
  ASSERT_EQ(window.size(), 1u) << program.kept_log();
  const time_hours::Shape s = time_hours::shape_of(window[0]);
  // a column at each of hours 0, 6, 12, 18 and 24, side by side; a row at
  // each of the 19 levels, full
  ASSERT_EQ(s.columns.size(), 5u);
  for (std::size_t c = 1; c < s.columns.size(); ++c) EXPECT_EQ(s.columns[c], s.columns[c - 1] + 1);
  EXPECT_EQ(s.full_rows, 19);
  EXPECT_EQ(window[0].ny, 20);
  // the same lines in batch give the same values
  pd.write_text("GRIDS.OUT", "");
  pd.write_text("MACROS/BATCH.CMD", "ATIM\nALVL\nTSCT 35.5 97.5\nDUMP TEMP\n");
  std::string why;
  ASSERT_EQ(zvtest::run_program_headless(pd.path(), {"26121200.CNV", "BATCH."}, 300, why), 0) << why;
  const auto batch = zvtest::read_grid_dump(pd.read_text("GRIDS.OUT"));
  ASSERT_EQ(batch.size(), 1u);
  ASSERT_EQ(batch[0].v.size(), window[0].v.size());
  for (std::size_t k = 0; k < batch[0].v.size(); ++k) EXPECT_EQ(batch[0].v[k], window[0].v[k]) << k;
}

INSTANTIATE_TEST_SUITE_P(Desktops, WindowTimeSectionHours, ::testing::ValuesIn(zvtest::kDesktops),
                         zvtest::desktop_name);
