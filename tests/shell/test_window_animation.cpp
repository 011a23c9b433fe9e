// The Animation Control window while an animation runs, in the whole
// program under a private Xvfb display, with a window manager (twm) and
// without: the sample run opened, "HGHT 500 ANIM" typed; while the frames
// play, the window with the animation's buttons lies above the main
// window's frame in the server's stacking order at every look, its Stop
// and Start buttons inside it, and a click of the server's own pointer on
// Stop (where a person clicks) stops the animation; a line typed with the
// pointer left there runs, and one typed after a click on the control's
// blank strip; a click on its own close button (X) puts the
// window away and a line typed after it runs; an animation started again
// with the pointer resting where X was plays, and a line entered while it
// plays ends it and runs; three lines typed at once, the later ones while
// the program draws the first, run once each.  The program runs in a
// fresh child process (this test program started again, ZV_WINDOW_CHILD
// naming the program folder).  Screenshots are kept in the test's working
// folder (window_animation_*.png).
#include <gtest/gtest.h>

#include <string>

#include "common/panels.h"
#include "kit/kit.h"
#include "kit/menuids.h"
#include "support/missing.h"
#include "support/progdir.h"
#include "support/window_program.h"
#include "support/window_steps.h"
#include "support/window_test.h"

namespace {

using zvtest::count_of;

class Driver : public zvtest::WindowDriver {
 public:
  using WindowDriver::WindowDriver;

 private:
  static bool playing() {
    return kit::window_test::child_mapped(zv::PANELS.IWINANM) && !kit::window_test::button_greyed(kit::kBtnAnimStop);
  }
  void build() override {
    steps_.push_back(zvtest::main_window_up());
    steps_.push_back({"open",
                      [this] {
                        kit::window_test::queue_file(folder() + "/MODEL/26121200.SYN");
                        kit::window_test::click_button(40101);
                      },
                      [] { return kit::window_test::status_shown().find("26121200.SYN") != std::string::npos; },
                      60000});
    steps_.push_back({"animation plays", [] { kit::window_test::type_keys("HGHT 500 ANIM\n"); },
                      [this] {
                        if (!playing()) return false;
                        shot("playing");
                        return true;
                      },
                      120000});
    // ten looks, a fifth of a second apart, while the frames go by
    steps_.push_back({"looks while playing", [] {},
                      [this] {
                        if (!playing()) {
                          note("ended_before_looks", "1");
                          return true;
                        }
                        ++looks_;
                        if (kit::window_test::child_above_main(zv::PANELS.IWINANM)) ++above_;
                        if (looks_ < 10) return false;
                        note("looks", std::to_string(looks_));
                        note("above", std::to_string(above_));
                        shot("after_looks");
                        return true;
                      },
                      30000});
    steps_.push_back({"stop",
                      [this] {
                        // the server's pointer pressed where the button is
                        // seen: a window over it would take the click
                        int x = 0, y = 0, w = 0, h = 0;
                        if (kit::window_test::toolbar_button_place(kit::kBtnAnimStop, x, y, w, h) &&
                            kit::window_test::click_at(x + w / 2, y + h / 2))
                          note("real_click", "1");
                        else
                          kit::window_test::click_button(kit::kBtnAnimStop);
                      },
                      [this] {
                        if (!kit::window_test::button_greyed(kit::kBtnAnimStop)) return false;
                        note("stopped", "1");
                        shot("stopped");
                        return true;
                      },
                      20000});
    // a line typed at once, the pointer still on the stopped control (a
    // window manager whose focus follows the pointer gives it the keys)
    steps_.push_back(line_runs("line after stop", "HGHT 850", "GETIT1: HGHT      850", "line_after_stop"));
    // a click on the control's blank strip below its buttons, then a line
    steps_.push_back({"strip click",
                      [this] {
                        int x = 0, y = 0, w = 0, h = 0;
                        if (kit::window_test::toolbar_button_place(kit::kBtnAnimStop, x, y, w, h) &&
                            kit::window_test::click_at(x + w / 2, y + h + 12))
                          note("strip_clicked", "1");
                      },
                      [] { return true; },
                      5000});
    steps_.push_back(line_runs("line after strip click", "HGHT 300", "GETIT1: HGHT      300", "line_after_strip"));
    // the control's own close button (X), clicked with the server's
    // pointer: without a window manager it is the only way to put the
    // window away; the command bar then goes on taking lines
    steps_.push_back({"close",
                      [this] {
                        note("close_greyed", kit::window_test::button_greyed(kit::kBtnAnimClose) ? "1" : "0");
                        int x = 0, y = 0, w = 0, h = 0;
                        if (kit::window_test::toolbar_button_place(kit::kBtnAnimClose, x, y, w, h) &&
                            kit::window_test::click_at(x + w / 2, y + h / 2))
                          note("real_close_click", "1");
                        else
                          kit::window_test::click_button(kit::kBtnAnimClose);
                      },
                      [this] {
                        if (kit::window_test::child_mapped(zv::PANELS.IWINANM)) return false;
                        note("closed", "1");
                        shot("closed");
                        return true;
                      },
                      20000});
    steps_.push_back(line_runs("line after close", "HGHT 700", "GETIT1: HGHT      700", "line_after_close"));
    // the animation again, the pointer resting where X was: the control
    // comes back under it, and the tip of the button there (shown after a
    // second's rest) must outlive the buttons' changes of state
    steps_.push_back({"animation again", [] { kit::window_test::type_keys("HGHT 500 ANIM\n"); },
                      [this] {
                        if (!playing()) return false;
                        shot("again");
                        return true;
                      },
                      120000});
    steps_.push_back({"rest under the pointer", [this] { rests_ = 0; },
                      [this] {
                        if (!playing()) return false;
                        return ++rests_ >= 15;  // three seconds
                      },
                      30000});
    // a line entered while the frames play ends the animation and runs
    steps_.push_back({"line while playing",
                      [this] {
                        runs_ = count_of(log(), "GETIT1: TEMP      850");
                        kit::window_test::type_keys("TEMP 850\n");
                      },
                      [this] {
                        if (count_of(log(), "GETIT1: TEMP      850") <= runs_) return false;
                        if (!kit::window_test::button_greyed(kit::kBtnAnimStop)) return false;
                        note("line_while_playing", "1");
                        shot("line_while_playing");
                        return true;
                      },
                      60000});
    // three lines typed at once, the later ones while the program is still
    // drawing the first: each runs once, as typed
    steps_.push_back({"lines typed ahead",
                      [this] {
                        not_found_ = count_of(log(), "NOT FOUND");
                        kit::window_test::type_keys("RELH 700\nTEMP 300\nHGHT 250\n");
                      },
                      [this] {
                        const std::string l = log();
                        for (const char* seen : {"GETIT1: RELH      700", "GETIT1: TEMP      300", "GETIT1: HGHT      250"})
                          if (count_of(l, seen) != 1) return false;
                        note("typed_ahead", "1");
                        note("not_found_after", std::to_string(count_of(l, "NOT FOUND") - not_found_));
                        return true;
                      },
                      60000});
  }

  // A line typed into the command bar at once; done when the run log shows
  // it fetched its field.
  zvtest::Step line_runs(const std::string& name, const std::string& line, const std::string& seen, const std::string& fact) {
    return {name,
            [this, line, seen] {
              runs_ = count_of(log(), seen);
              kit::window_test::type_keys(line + "\n");
            },
            [this, seen, fact] {
              if (count_of(log(), seen) <= runs_) return false;
              note(fact, "1");
              return true;
            },
            60000};
  }

  int runs_ = 0, rests_ = 0, not_found_ = 0;
  int looks_ = 0, above_ = 0;
};

class WindowAnimation : public ::testing::TestWithParam<zvtest::Desktop> {};

TEST_P(WindowAnimation, ControlWindowStaysAboveTheMainWindowWhileTheFramesPlay) {
  zvtest::ProgramWindow<Driver> program("animation_", GetParam(), zvtest::Holds::SampleRun);
  zvtest::ProgDir& pd = program.pd();
  if (!program.run(300)) return;
  zvtest::Facts& f = program.facts();
  EXPECT_EQ(f["ended_before_looks"], "");
  EXPECT_EQ(f["looks"], "10");
  EXPECT_EQ(f["above"], "10");
  EXPECT_EQ(f["stopped"], "1");
  EXPECT_EQ(f["close_greyed"], "0");
  EXPECT_EQ(f["closed"], "1");
  EXPECT_EQ(f["line_after_stop"], "1");
  EXPECT_EQ(f["line_after_strip"], "1");
  EXPECT_EQ(f["line_after_close"], "1");
  EXPECT_EQ(f["line_while_playing"], "1");
  EXPECT_EQ(f["typed_ahead"], "1");
  EXPECT_EQ(f["not_found_after"], "0");
  if (f["real_click"] != "1" || f["real_close_click"] != "1") ZV_SKIP_MISSING() << "no XTest: Stop was pressed without the server's pointer";
  const std::string log = zvtest::read_all(pd.at("ZORVANTIX.LOG"));
  EXPECT_GE(count_of(log, "ANIMATION: DO THE ANIM LOOP"), 1);
}

INSTANTIATE_TEST_SUITE_P(Desktops, WindowAnimation, ::testing::ValuesIn(zvtest::kDesktops), zvtest::desktop_name);

}  // namespace
