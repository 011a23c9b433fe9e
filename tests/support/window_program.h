#pragma once
// The child's side of a window test that runs the whole program: when this
// process is the child a window test started (ZV_WINDOW_CHILD names the
// program folder), the program runs in the window with a driver of type D
// and the process ends with its status; in the test's own process nothing
// happens.  ProgramWindow holds both sides of such a test.  Include in
// test programs that link the shell.
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "shell/startup.h"
#include "support/progdir.h"
#include "support/sample.h"
#include "support/window_steps.h"

namespace zvtest {

// The program's entry as a user starts it (no arguments); before (when set)
// runs first, such as the installation of the dialogs.
template <class D>
void run_program_if_child(const std::string& tag, const std::function<void()>& before = {}) {
  const char* folder = window_child_folder();
  if (!folder) return;
  D driver(folder, tag);
  drive_program(folder, driver, [&before] {
    if (before) before();
    const char* argv[] = {"zorvantix"};
    return zv::MAIN__(1, argv);
  });
}

// What the program folder of a window test holds besides the default tree.
enum class Holds { Nothing, SampleRun, BothRuns };

// A window test of the whole program from its first line: in the child
// process the program runs with a driver of type D, tagged tag_prefix and
// the desktop's tag, and the process ends there; in the test's own process
// the program folder is made (the default tree and the sample runs it
// holds).  The test writes what else the folder needs, then run().
template <class D>
class ProgramWindow : public WindowTestRun {
 public:
  ProgramWindow(const std::string& tag_prefix, const Desktop& row, Holds holds,
                const std::function<void()>& before = {})
      : tag_(tag_prefix + row.tag), wm_(row.wm) {
    run_program_if_child<D>(tag_, before);
    pd_.emplace();
    if (holds == Holds::Nothing) {
      pd_->copy_default_tree();
      return;
    }
    const std::string wrong = write_sample_folder(*pd_, holds == Holds::BothRuns);
    EXPECT_EQ(wrong, "");
    folder_made_ = wrong.empty();
  }
  ProgDir& pd() { return *pd_; }
  // The run (WindowTestRun::run), unless the folder could not be made.
  bool run(int limit_s) {
    return folder_made_ && WindowTestRun::run(pd_->path(), wm_, limit_s);
  }
  // The program's run log, kept beside the screenshots as well
  // (window_<tag>.log in the working folder).
  const std::string& kept_log() {
    std::ofstream("window_" + tag_ + ".log") << log();
    return log();
  }

 private:
  std::string tag_;
  bool wm_;
  bool folder_made_ = true;
  // made after the child's side: the child never returns to remove it
  std::optional<ProgDir> pd_;
};

}  // namespace zvtest
