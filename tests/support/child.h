#pragma once
// Runs a piece of a test (usually the whole program's entry) in a child
// process, so that a run that hangs is killed after a time limit and the
// program's global state never reaches the other tests of the process.
#include <sys/types.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace zvtest {

// The exit status of body (0-255), or -1 when the child had to be killed
// (time limit) or died from a signal; why then says which.
int run_child(const std::function<int()>& body, int limit_s, std::string& why);

// How run_tool runs a program.  A file name is made anew; "" leaves the
// test's own standard output or error, and the same name for both puts both
// into one file.
struct ToolRun {
  ToolRun(std::string in_folder = {}, std::string out = {}, std::string err = {}, int limit = 300)
      : folder(std::move(in_folder)), out_file(std::move(out)), err_file(std::move(err)), limit_s(limit) {}
  std::string folder;    // its working folder ("" the test's own)
  std::string out_file;  // its standard output (a name in folder when not absolute)
  std::string err_file;  // its standard error (likewise)
  int limit_s;           // the time it may take before it is killed
  std::vector<std::string> env;  // "NAME=value": settings added to (or replacing) the test's
  std::string program;           // the file run, when argv[0] is only the name it is given
};

// Runs argv without a shell in a child process (argv[0] looked up on PATH
// when it holds no '/'); everything the child needs is made before the
// child is started (it shares the test's memory until it starts the
// program and makes system calls only), so that a thread of the test
// holding the allocator's lock at that moment does not stop it.  The exit status (0-255: 103 the folder could
// not be entered, 105 a file not made, 104 the program not started), or -1
// when it had to be killed or died from a signal; why then says which.
int run_tool(const std::vector<std::string>& argv, const ToolRun& how, std::string& why);
int run_tool(const std::vector<std::string>& argv, const ToolRun& how);

// The same started and not waited for (how.limit_s unused): its process
// number, -1 when it could not be started; the caller waits for it.
pid_t start_tool(const std::vector<std::string>& argv, const ToolRun& how);

// A program on PATH (searched as execvp searches: /usr/bin and /bin when
// PATH is not set).
bool on_path(const std::string& program);

// A tool built beside the program (tools/name in the build folder of
// built_program()); "" when there is no such file.
std::string built_tool(const std::string& name);

// The same tool of the optimised build beside this one (ZV_OPTIMISED_BUILD)
// when it is there and at least as new as this build's, else built_tool(name):
// for a test that only runs a tool whose work the sanitizers do not check
// (the guide's typesetter takes minutes under them, seconds without).
std::string optimised_tool(const std::string& name);

// The built program: ZV_PROGRAM when set, else zorvantix in the build folder
// above the test program's own folder; "" when there is no such file.
std::string built_program();

// The program a headless run of the running test starts: built_program(),
// or, when ZV_PROGRAM_SANITIZED_PARTS is N > 1, for the tests outside a
// rotating N-th of them the optimised build's program beside this build
// (ZV_OPTIMISED_BUILD, when it is there and at least as new).  Which tests
// run the sanitizer build's is a hash of the test's name plus ZV_ROTATION
// (test.sh sets the checkout's count of commits): successive commits run
// each test's program under the sanitizers in turn, and a run of one commit
// is repeated as it was.  The tools beside the program (the converters)
// stay this build's.
std::string headless_program();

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
