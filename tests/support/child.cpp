#include "support/child.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace zvtest {

int run_child(const std::function<int()>& body, int limit_s, std::string& why) {
  std::fflush(nullptr);
  pid_t parent = ::getpid();
  pid_t pid = ::fork();
  if (pid < 0) {
    why = "fork failed";
    return -1;
  }
  if (pid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(120);
    int st = 102;
    try {
      st = body();
    } catch (...) {
    }
    std::fflush(nullptr);
    ::_exit(st & 0xff);
  }
  int status = 0;
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(limit_s);
  while (::waitpid(pid, &status, WNOHANG) != pid) {
    if (std::chrono::steady_clock::now() > until) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      why = "the program did not end within " + std::to_string(limit_s) + " s and was killed";
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (WIFSIGNALED(status)) {
    why = "the program died from signal " + std::to_string(WTERMSIG(status));
    return -1;
  }
  return WEXITSTATUS(status);
}

}  // namespace zvtest
