// The whole program in a window under a private Xvfb display, with a window
// manager (twm) and without, driven through the server's own pointer and
// keyboard (XTest) as a forecaster would: the toolbar's listing, Help >
// About over it, then each box given the pointer, the input focus (a click
// on it) and Escape, again and again.  A window manager destroys the frame
// of a box closed when it likes, and the program's question about the
// window that has the keys may meet a window gone: the program goes on
// (the error written to the run log), never ends with it.  Screenshots are
// kept in the test's working folder (window_x_errors_*.png).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "dialogs/install_dialogs.h"
#include "kit/kit.h"
#include "kit/menuids.h"
#include "support/window_program.h"
#include "support/window_steps.h"
#include "support/window_test.h"

namespace x_errors {

using zvtest::nothing_holds;
using zvtest::waits_for_command;

constexpr int kListing = 102;
constexpr int kAbout = 120;

class Driver : public zvtest::WindowDriver {
 public:
  Driver(std::string folder, std::string tag)
      : WindowDriver(std::move(folder), tag), rounds_(tag.ends_with("twm") ? 50 : 10) {}

 private:
  // The pointer onto a box just inside its top-left corner (no control
  // there), a click there and Escape typed.  False, with nothing done,
  // while the box is not on the screen under the pointer.
  static bool focus_and_escape(int dialog) {
    int x = 0, y = 0, w = 0, h = 0;
    if (!kit::window_test::window_viewable(dialog) || !kit::window_test::window_place(dialog, x, y, w, h)) return false;
    if (!kit::window_test::move_pointer(x + 3, y + 3) || !kit::window_test::pointer_in(dialog)) return false;
    kit::window_test::click_at(x + 3, y + 3);
    kit::window_test::type_keys("\x1b");
    return true;
  }

  void round(int k) {
    const std::string n = std::to_string(k);
    const bool shoot = k == 0;
    steps_.push_back({"listing " + n, [] { kit::window_test::click_button(kit::kBtnList); },
                      [] {
                        if (!dialog_up(kListing) || !kit::window_test::window_viewable(kListing)) return false;
                        kit::window_test::pick_menu(kit::kMenuAbout);
                        return true;
                      },
                      20000});
    steps_.push_back({"about " + n, [] {},
                      [this, shoot] {
                        if (!dialog_up(kAbout) || !kit::window_test::window_viewable(kAbout)) return false;
                        if (shoot) shot("about_over_listing");
                        return focus_and_escape(kAbout);
                      },
                      20000});
    steps_.push_back({"about gone " + n, [] {},
                      [] { return !dialog_up(kAbout) && dialog_up(kListing) && focus_and_escape(kListing); }, 20000});
    steps_.push_back({"listing gone " + n, [] {},
                      [this, n, shoot] {
                        if (dialog_up(kListing) || !nothing_holds() || !waits_for_command(log())) return false;
                        note("rounds", std::to_string(std::stoi(n) + 1));
                        if (shoot) shot("both_gone");
                        return true;
                      },
                      20000});
  }

  void build() override {
    steps_.push_back(zvtest::main_window_up());
    open_model("syn", "26121200.SYN");
    for (int k = 0; k < rounds_; ++k) round(k);

    // the command bar still takes a line
    type_line("after", "HGHT 500", Until::Picture, {}, [this](const std::string&) { shot("after"); });
    // a question about a window another client has destroyed: answered by
    // an error the program writes down and goes past
    steps_.push_back({"gone window", [this] { note("gone_window", kit::window_test::ask_about_gone_window()); },
                      [] { return true; }, 5000});
  }

  int rounds_;
};

class WindowXErrors : public ::testing::TestWithParam<zvtest::Desktop> {};

}  // namespace x_errors

using x_errors::WindowXErrors;

TEST_P(WindowXErrors, BoxesClosedOverTheListingAgainAndAgainNeverEndTheProgram) {
  zvtest::ProgramWindow<x_errors::Driver> program("x_errors_", GetParam(), zvtest::Holds::SampleRun,
                                                  zv::install_dialogs);
  const int rounds = GetParam().wm ? 50 : 10;
  if (!program.run(600)) return;
  zvtest::Facts& f = program.facts();
  const std::string& log = program.kept_log();
  EXPECT_EQ(f["rounds"], std::to_string(rounds));
  EXPECT_EQ(f["after_ran"], "HGHT 500");
  EXPECT_EQ(zvtest::count_of(log, "ZORVANTIX ENDING - GOODBYE"), 1);
  // QUIT leaves no lock file behind
  EXPECT_FALSE(std::filesystem::exists(program.pd().at("ZORVANTIX.LCK")));
  // the question about a window gone: written down, nothing more
  ASSERT_NE(f["gone_window"], "");
  EXPECT_EQ(zvtest::count_of(log, "KIT: X ERROR BadWindow IN X_QueryTree ON WINDOW " + f["gone_window"] + " IGNORED"), 1)
      << log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
}

INSTANTIATE_TEST_SUITE_P(Desktops, WindowXErrors, ::testing::ValuesIn(zvtest::kDesktops), zvtest::desktop_name);
