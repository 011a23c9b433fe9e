#pragma once
// Runs a piece of a test (usually the whole program's entry) in a child
// process, so that a run that hangs is killed after a time limit and the
// program's global state never reaches the other tests of the process.
#include <functional>
#include <string>

namespace zvtest {

// The exit status of body (0-255), or -1 when the child had to be killed
// (time limit) or died from a signal; why then says which.
int run_child(const std::function<int()>& body, int limit_s, std::string& why);

}  // namespace zvtest
