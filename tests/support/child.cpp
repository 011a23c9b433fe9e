#include "support/child.h"

#include <fcntl.h>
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
  return run_program_headless(folder, args, limit_s, why, {});
}

int run_program_headless(const std::string& folder, const std::vector<std::string>& args, int limit_s,
                         std::string& why, const std::string& errfile, const std::string& script) {
  const std::string program = built_program();
  if (program.empty()) {
    why = "the built program is not there";
    return -1;
  }
  return run_child(
      [&] {
        if (::chdir(folder.c_str()) != 0) return 103;
        if (!errfile.empty()) {
          const int fd = ::open(errfile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
          if (fd < 0 || ::dup2(fd, 2) < 0) return 105;
        }
        ::setenv("ZV_KIT_HEADLESS", "1", 1);
        if (!script.empty()) ::setenv("ZV_SCRIPT", script.c_str(), 1);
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

std::vector<std::string> program_lines(const std::string& err) {
  std::vector<std::string> out;
  std::size_t p = 0;
  while (p < err.size()) {
    std::size_t e = err.find('\n', p);
    if (e == std::string::npos) e = err.size();
    const std::string line = err.substr(p, e - p);
    if (line.rfind("zorvantix: ", 0) == 0) out.push_back(line);
    p = e + 1;
  }
  return out;
}

}  // namespace zvtest
