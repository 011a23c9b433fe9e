#pragma once
// The child's side of a window test that runs the whole program: when this
// process is the child a window test started (ZV_WINDOW_CHILD names the
// program folder), the program runs in the window with a driver of type D
// and the process ends with its status; in the test's own process nothing
// happens.  Include in test programs that link the shell.
#include <functional>
#include <string>

#include "shell/startup.h"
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

}  // namespace zvtest
