#include "support/child.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

std::string built_program() {
  namespace fs = std::filesystem;
  std::string program;
  if (const char* p = std::getenv("ZV_PROGRAM")) program = p;
  else program = (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "zorvantix").string();
  std::error_code ec;
  return fs::exists(program, ec) ? program : std::string();
}

int run_program_headless(const std::string& folder, const std::vector<std::string>& args, int limit_s,
                         std::string& why) {
  const std::string program = built_program();
  if (program.empty()) {
    why = "the built program is not there";
    return -1;
  }
  return run_child(
      [&] {
        if (::chdir(folder.c_str()) != 0) return 103;
        ::setenv("ZV_KIT_HEADLESS", "1", 1);
        std::vector<char*> argv;
        std::string name = "zorvantix";
        argv.push_back(name.data());
        std::vector<std::string> copies(args);
        for (std::string& a : copies) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        return 104;
      },
      limit_s, why);
}

}  // namespace zvtest
