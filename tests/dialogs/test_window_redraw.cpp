// The picture drawn anew after the main window is resized, in the program's
// window under a private Xvfb display, with a window manager (twm) and
// without: a field drawn from the sample run, the window resized as a
// window manager does; the status bar says "WINDOW RESIZED - PRESS GO TO
// REDRAW"; GO with the command bar empty draws the previous command again
// at the new size (a whole picture, as much ink in the graphics panel as
// before, not a prompt line), the note gone; the toolbar's RE then runs the
// previous command again (the run log names it).  Screenshots are kept in
// the test's working folder (window_redraw_*.png).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "common/coltab.h"
#include "common/panels.h"
#include "dialogs/install_dialogs.h"
#include "kit/kit.h"
#include "kit/menuids.h"
#include "kit/window.h"
#include "support/missing.h"
#include "support/progdir.h"
#include "support/window_program.h"
#include "support/window_steps.h"
#include "support/window_test.h"

namespace {

using zvtest::count_of;

class RedrawDriver : public zvtest::WindowDriver {
 public:
  using WindowDriver::WindowDriver;

 private:
  // Share of the graphics panel's pixels on the screen that differ from its
  // background (-1 without a screenshot).
  static double panel_ink() {
    kit::Image shot;
    int cx = 0, cy = 0;
    if (!kit::window_test::screenshot(shot, cx, cy)) return -1;
    const kit::WindowInfo pi = kit::window_info(zv::PANELS.IWINCUR);
    long n = 0, all = 0;
    for (int y = std::max(cy + pi.y, 0); y < cy + pi.y + pi.height && y < shot.height; ++y)
      for (int x = std::max(cx + pi.x, 0); x < cx + pi.x + pi.width && x < shot.width; ++x) {
        ++all;
        if (shot.at(x, y) != zv::COLTAB.IBKGCLR) ++n;
      }
    return all > 0 ? double(n) / all : -1;
  }
  // The run log's last line is the main loop's and nothing holds the program.
  bool idle() const { return zvtest::nothing_holds() && zvtest::waits_for_command(log()); }
  // Waits for the next picture (a new contour plot, the program idle again).
  bool drawn(const std::string& tag) {
    if (count_of(log(), " CTOUR PLOT ") <= runs_ || !idle()) return false;
    kit::window_test::pump(500);
    note(tag + "_ink", std::to_string(panel_ink()));
    note(tag + "_status", kit::window_test::status_shown());
    const kit::WindowInfo pi = kit::window_info(zv::PANELS.IWINCUR);
    note(tag + "_size", std::to_string(pi.width) + "x" + std::to_string(pi.height));
    shot(tag);
    return true;
  }
  void mark() {
    const std::string l = log();
    runs_ = count_of(l, " CTOUR PLOT ");
    from_ = l.size();
  }

  void build() override {
    auto& s = steps_;
    s.push_back(zvtest::main_window_up());
    open_model("open", "26121200.SYN");
    s.push_back({"first",
                 [this] {
                   mark();
                   kit::window_test::type_keys("HGHT 500\n");
                 },
                 [this] { return drawn("first"); }, 60000});
    s.push_back({"resize",
                 [this] {
                   const kit::WindowInfo pi = kit::window_info(zv::PANELS.IWINCUR);
                   before_w_ = pi.width;
                   int x = 0, y = 0, w = 0, h = 0;
                   kit::window_test::window_place(0, x, y, w, h);
                   kit::window_test::resize_main(w - 200, h - 150);
                 },
                 [this] {
                   if (kit::window_test::status_shown().find("WINDOW RESIZED - PRESS GO TO REDRAW") == std::string::npos)
                     return false;
                   if (kit::window_info(zv::PANELS.IWINCUR).width == before_w_) return false;
                   kit::window_test::pump(500);
                   note("resized_status", kit::window_test::status_shown());
                   note("resized_ink", std::to_string(panel_ink()));
                   shot("resized");
                   return true;
                 },
                 30000});
    s.push_back({"go",
                 [this] {
                   mark();
                   kit::window_test::press_dialog_button(101, 1);
                 },
                 [this] {
                   if (!drawn("go")) return false;
                   note("go_logged", log().find("GO AFTER A RESIZE - PREVIOUS COMMAND DRAWN AGAIN", from_) != std::string::npos
                                         ? "1"
                                         : "0");
                   note("go_prompts", std::to_string(count_of(log().substr(from_), "BEGIN LOOP TO PROCESS COMMANDS")));
                   return true;
                 },
                 60000});
    s.push_back({"re",
                 [this] {
                   mark();
                   kit::window_test::click_button(kit::kBtnRedisplay);
                 },
                 [this] {
                   if (!drawn("re")) return false;
                   const std::string l = log().substr(from_);
                   note("re_button", l.find("BUTTON - REDISPLAY PREVIOUS COMMAND") != std::string::npos ? "1" : "0");
                   const std::size_t at = l.find("***STRINGTMP =");
                   std::string line = at == std::string::npos ? "" : l.substr(at + 14, l.find('\n', at) - at - 14);
                   line.erase(0, line.find_first_not_of(' '));
                   while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
                   note("re_line", line);
                   note("re_plots", std::to_string(count_of(l, " CTOUR PLOT ")));
                   return true;
                 },
                 60000});
  }

  int runs_ = 0;
  std::size_t from_ = 0;
  int before_w_ = 0;
};

class WindowRedraw : public ::testing::TestWithParam<zvtest::Desktop> {};

TEST_P(WindowRedraw, GoAfterAResizeDrawsThePictureAgainAndReRepeatsIt) {
  zvtest::ProgramWindow<RedrawDriver> program("redraw_", GetParam(), zvtest::Holds::SampleRun, zv::install_dialogs);
  if (!program.run(300)) return;
  zvtest::Facts& f = program.facts();
  const double first = std::atof(f["first_ink"].c_str()), go = std::atof(f["go_ink"].c_str());
  const double re = std::atof(f["re_ink"].c_str());
  // a contoured map covers a good share of the panel
  EXPECT_GT(first, 0.02);
  // the note, once
  EXPECT_EQ(count_of(f["resized_status"], "WINDOW RESIZED - PRESS GO TO REDRAW"), 1);
  // GO drew the previous command again, whole, at the new size; the note went
  EXPECT_EQ(f["go_logged"], "1");
  EXPECT_NE(f["go_size"], f["first_size"]);
  EXPECT_NEAR(go, first, 0.35 * first);
  EXPECT_EQ(count_of(f["go_status"], "WINDOW RESIZED"), 0);
  // RE ran the previous command again
  EXPECT_EQ(f["re_button"], "1");
  EXPECT_EQ(f["re_line"], "HGHT 500");
  EXPECT_EQ(f["re_plots"], "1");
  EXPECT_NEAR(re, go, 0.1 * go);
}

INSTANTIATE_TEST_SUITE_P(Desktops, WindowRedraw, ::testing::ValuesIn(zvtest::kDesktops), zvtest::desktop_name);

}  // namespace
