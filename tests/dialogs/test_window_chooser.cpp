// The program's window under a private Xvfb display, with a window manager
// (twm) and without, driven through the server's own pointer and keyboard:
// the first toolbar Open after the start, the pointer off the program's
//   windows: the chooser takes the name typed at once and opens the file;
// File > Open New Processed Data File with a name typed that no file
//   has: Enter says "No such file: <name>" in the chooser and the chooser
//   stays up (Escape then leaves it, and no box comes after it: a cancel
//   is no error).
// Screenshots are kept in the test's working folder (window_chooser_*.png).
#include <gtest/gtest.h>

#include <string>

#include "dialogs/install_dialogs.h"
#include "kit/kit.h"
#include "kit/menuids.h"
#include "support/missing.h"
#include "support/progdir.h"
#include "support/window_program.h"
#include "support/window_steps.h"
#include "support/window_test.h"

namespace {

class ChooserDriver : public zvtest::WindowDriver {
 public:
  using WindowDriver::WindowDriver;

 private:
  static bool chooser_up() {
    int x = 0, y = 0, w = 0, h = 0;
    std::string text;
    bool ok = false;
    return kit::window_test::chooser_field(x, y, w, h, text, ok);
  }
  void unwind() override {
    if (chooser_up()) kit::window_test::type_keys("\x1b");
  }

  void build() override {
    auto& s = steps_;
    s.push_back(zvtest::main_window_up());
    // 0. the first toolbar Open after the start, the pointer resting off the
    // program's windows (at the screen's lower left): the chooser takes the
    // keys typed at once, without a click
    s.push_back({"first open",
                 [] {
                   kit::window_test::move_pointer(2, 1020);
                   kit::window_test::click_button(kit::kBtnOpen);
                 },
                 [this] {
                   if (!chooser_up()) return false;
                   kit::window_test::pump(300);
                   shot("first_open");
                   kit::window_test::type_keys("26121200.SYN");
                   return true;
                 },
                 20000});
    s.push_back({"first typed", [] {},
                 [this] {
                   int x = 0, y = 0, w = 0, h = 0;
                   std::string text;
                   bool ok = false;
                   if (!kit::window_test::chooser_field(x, y, w, h, text, ok) || text != "26121200.SYN") return false;
                   note("first_typed", text);
                   kit::window_test::type_keys("\n");
                   return true;
                 },
                 10000});
    s.push_back({"open", [] {},
                 [] {
                   if (!zvtest::nothing_holds()) return false;
                   return kit::window_test::status_shown().find("26121200.SYN") != std::string::npos;
                 },
                 60000});
    // 1. a name that no file has, Enter
    s.push_back({"chooser",
                 [this] {
                   clicked_ = false;
                   kit::window_test::pick_menu(kit::kMenuFileOpen);
                 },
                 [this] {
                   int x = 0, y = 0, w = 0, h = 0;
                   std::string text;
                   bool ok = false;
                   if (!kit::window_test::chooser_field(x, y, w, h, text, ok)) return false;
                   if (!clicked_) {
                     kit::window_test::pump(200);
                     kit::window_test::click_at(x + w / 2, y + h / 2);
                     clicked_ = true;
                     return false;
                   }
                   if (text.empty()) {
                     kit::window_test::type_keys("NOSUCH.SYN");
                     return false;
                   }
                   if (text != "NOSUCH.SYN") return false;
                   note("typed", text);
                   kit::window_test::type_keys("\n");
                   return true;
                 },
                 20000});
    s.push_back({"refused", [] {},
                 [this] {
                   const std::string said = kit::window_test::chooser_note();
                   if (said.find("No such file") == std::string::npos) return false;
                   kit::window_test::pump(300);
                   note("said", said.substr(0, said.find('\n')));
                   note("chooser_kept", chooser_up() ? "1" : "0");
                   shot("refused");
                   kit::window_test::type_keys("\x1b");
                   return true;
                 },
                 20000});
    // Escape cancels: no box comes up (a cancel is no error); the program
    // waits for the next command
    s.push_back({"chooser left", [] {},
                 [this] {
                   const std::string l = log();
                   if (chooser_up() || l.find("No file chosen") == std::string::npos ||
                       l.rfind("BEGIN LOOP TO PROCESS COMMANDS") < l.rfind("No file chosen"))
                     return false;
                   kit::window_test::pump(300);
                   bool above = false;
                   note("cancel_quiet", kit::window_test::holding_window(above).empty() ? "1" : "0");
                   shot("cancelled");
                   return true;
                 },
                 20000});
  }

  bool clicked_ = false;
};

class WindowChooser : public ::testing::TestWithParam<zvtest::Desktop> {};

TEST_P(WindowChooser, MissingFileIsSaidAndTheChooserStaysUp) {
  zvtest::ProgramWindow<ChooserDriver> program("chooser_", GetParam(), zvtest::Holds::SampleRun, zv::install_dialogs);
  zvtest::ProgDir& pd = program.pd();
  if (!program.run(300)) return;
  zvtest::Facts& f = program.facts();
  EXPECT_EQ(f["first_typed"], "26121200.SYN");
  EXPECT_EQ(f["typed"], "NOSUCH.SYN");
  EXPECT_EQ(f["said"], "No such file: NOSUCH.SYN");
  EXPECT_EQ(f["chooser_kept"], "1");
  EXPECT_EQ(f["cancel_quiet"], "1");
  const std::string log = zvtest::read_all(pd.at("ZORVANTIX.LOG"));
  // the file that is not there was never opened
  EXPECT_EQ(log.find("NOSUCH.SYN"), std::string::npos);
  EXPECT_EQ(log.find("File Open Error"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Desktops, WindowChooser, ::testing::ValuesIn(zvtest::kDesktops), zvtest::desktop_name);

}  // namespace
