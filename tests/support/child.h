#pragma once
// Runs a piece of a test (usually the whole program's entry) in a child
// process, so that a run that hangs is killed after a time limit and the
// program's global state never reaches the other tests of the process.
#include <functional>
#include <string>
#include <vector>

namespace zvtest {

// The exit status of body (0-255), or -1 when the child had to be killed
// (time limit) or died from a signal; why then says which.
int run_child(const std::function<int()>& body, int limit_s, std::string& why);

// The built program: ZV_PROGRAM when set, else zorvantix in the build folder
// above the test program's own folder; "" when there is no such file.
std::string built_program();

// Runs the built program without windows (ZV_KIT_HEADLESS) in folder with
// the arguments args (data files, then a command line: automatic mode), in
// a child process; the exit status, or -1 with why set.
int run_program_headless(const std::string& folder, const std::vector<std::string>& args, int limit_s,
                         std::string& why);

// The same, with standard error written into the file errfile (made anew),
// and, when script is not empty, the headless script of a session (ZV_SCRIPT)
// for a run without arguments.
int run_program_headless(const std::string& folder, const std::vector<std::string>& args, int limit_s,
                         std::string& why, const std::string& errfile, const std::string& script = {});

// The lines of standard error that the program wrote itself ("zorvantix: ...";
// a sanitizer build writes nothing else when all is well).
std::vector<std::string> program_lines(const std::string& err);

}  // namespace zvtest
