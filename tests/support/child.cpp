#include "support/child.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <thread>

namespace zvtest {

namespace {

// Waits for the child pid at most limit_s seconds (killed then); its exit
// status, or -1 with why set.
int wait_bounded(pid_t pid, int limit_s, std::string& why) {
  int status = 0;
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(limit_s);
  while (::waitpid(pid, &status, WNOHANG) != pid) {
    if (std::chrono::steady_clock::now() > until) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      why = "the program did not end within " + std::to_string(limit_s) + " s and was killed";
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (WIFSIGNALED(status)) {
    why = "the program died from signal " + std::to_string(WTERMSIG(status));
    return -1;
  }
  return WEXITSTATUS(status);
}

// A fork whose child dies with the test process; in the child, run and
// leave with its status (0-255).
pid_t fork_child(const std::function<int()>& body) {
  std::fflush(nullptr);
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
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
  return pid;
}

// Opens name (relative to the working folder) anew as descriptor target;
// false when it cannot be made.  Only system calls: it runs in the child.
bool redirect(const char* name, int target) {
  const int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  if (fd == target) return ::fcntl(fd, F_SETFD, 0) == 0;
  const bool done = ::dup2(fd, target) >= 0;
  ::close(fd);
  return done;
}

}  // namespace

int run_child(const std::function<int()>& body, int limit_s, std::string& why) {
  const pid_t pid = fork_child(body);
  if (pid < 0) {
    why = "fork failed";
    return -1;
  }
  return wait_bounded(pid, limit_s, why);
}

pid_t start_tool(const std::vector<std::string>& argv, const ToolRun& how) {
  if (argv.empty()) return -1;
  // the child's argument and environment lists, made here
  std::vector<char*> av;
  for (const auto& a : argv) av.push_back(const_cast<char*>(a.c_str()));
  av.push_back(nullptr);
  std::vector<std::string> envs;
  for (char** e = environ; *e; ++e) {
    const std::string_view kv = *e;
    const std::string_view name = kv.substr(0, kv.find('='));
    bool replaced = false;
    for (const auto& n : how.env) replaced = replaced || std::string_view(n).substr(0, n.find('=')) == name;
    if (!replaced) envs.emplace_back(kv);
  }
  envs.insert(envs.end(), how.env.begin(), how.env.end());
  std::vector<char*> ev;
  for (const auto& kv : envs) ev.push_back(const_cast<char*>(kv.c_str()));
  ev.push_back(nullptr);
  const char* file = how.program.empty() ? av[0] : how.program.c_str();
  const bool one_file = !how.out_file.empty() && how.out_file == how.err_file;
  const char* folder = how.folder.empty() ? nullptr : how.folder.c_str();
  const char* out = how.out_file.empty() ? nullptr : how.out_file.c_str();
  const char* err = how.err_file.empty() || one_file ? nullptr : how.err_file.c_str();
  std::fflush(nullptr);
  const pid_t parent = ::getpid();
  // vfork, not fork: the child shares the test's memory until it starts the
  // program, so nothing of the test's (large, under the sanitizers) memory
  // is copied or marked copy-on-write, which made every later write of the
  // test a page fault and a fork of a large test cost more than the run it
  // started.  The child makes system calls only, on what was made above.
  const pid_t pid = ::vfork();
  if (pid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(120);
    if (folder && ::chdir(folder) != 0) ::_exit(103);
    if (out && !redirect(out, 1)) ::_exit(105);
    if (one_file && ::dup2(1, 2) < 0) ::_exit(105);
    if (err && !redirect(err, 2)) ::_exit(105);
    ::execvpe(file, av.data(), ev.data());
    ::_exit(104);
  }
  return pid;
}

int run_tool(const std::vector<std::string>& argv, const ToolRun& how, std::string& why) {
  const pid_t pid = start_tool(argv, how);
  if (pid < 0) {
    why = argv.empty() ? "no program named" : "fork failed";
    return -1;
  }
  return wait_bounded(pid, how.limit_s, why);
}

int run_tool(const std::vector<std::string>& argv, const ToolRun& how) {
  std::string why;
  return run_tool(argv, how, why);
}

std::string built_program() {
  namespace fs = std::filesystem;
  std::string program;
  if (const char* p = std::getenv("ZV_PROGRAM")) program = p;
  else program = (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "zorvantix").string();
  std::error_code ec;
  return fs::exists(program, ec) ? program : std::string();
}

bool on_path(const std::string& program) {
  const char* path = std::getenv("PATH");
  const std::string_view dirs = path ? path : "/usr/bin:/bin";
  for (std::size_t p = 0; p <= dirs.size();) {
    std::size_t e = dirs.find(':', p);
    if (e == std::string_view::npos) e = dirs.size();
    if (e > p && ::access((std::string(dirs.substr(p, e - p)) + "/" + program).c_str(), X_OK) == 0) return true;
    p = e + 1;
  }
  return false;
}

std::string built_tool(const std::string& name) {
  namespace fs = std::filesystem;
  const std::string prog = built_program();
  if (prog.empty()) return {};
  const std::string p = (fs::path(prog).parent_path() / "tools" / name).string();
  std::error_code ec;
  return fs::exists(p, ec) ? p : std::string();
}

// The optimised build's file stands for this build's own when it is at
// least as new, or when the optimised build was made whole since this
// file was built: scripts/build-release.sh leaves built.stamp in it after
// every complete build, also one that found nothing to do, so an optimised
// build made before this one from the same sources (./run.sh, then
// ./test.sh) counts as current.
static bool optimised_is_current(const std::string& own, const char* opt_build,
                                 const std::filesystem::path& fast) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const auto t_own = fs::last_write_time(own, ec);
  if (ec) return false;
  const auto t_fast = fs::last_write_time(fast, ec);
  if (!ec && t_fast >= t_own) return true;
  const auto t_stamp = fs::last_write_time(fs::path(opt_build) / "built.stamp", ec);
  return !ec && t_stamp >= t_own;
}

std::string optimised_tool(const std::string& name) {
  namespace fs = std::filesystem;
  const std::string own = built_tool(name);
  const char* opt = std::getenv("ZV_OPTIMISED_BUILD");
  if (!opt || !*opt) return own;
  const fs::path fast = fs::path(opt) / "tools" / name;
  std::error_code ec;
  if (!fs::exists(fast, ec) || ::access(fast.c_str(), X_OK) != 0) return own;
  if (!own.empty() && !optimised_is_current(own, opt, fast)) return own;
  return fast.string();
}

int run_program_headless(const std::string& folder, const std::vector<std::string>& args, int limit_s,
                         std::string& why) {
  return run_program_headless(folder, args, limit_s, why, {});
}

std::string headless_program() {
  namespace fs = std::filesystem;
  const std::string own = built_program();
  const char* parts_env = std::getenv("ZV_PROGRAM_SANITIZED_PARTS");
  const long parts = parts_env ? std::strtol(parts_env, nullptr, 10) : 1;
  const char* opt = std::getenv("ZV_OPTIMISED_BUILD");
  if (parts <= 1 || own.empty() || !opt || !*opt) return own;
  const fs::path fast = fs::path(opt) / "zorvantix";
  std::error_code ec;
  if (!fs::exists(fast, ec) || ::access(fast.c_str(), X_OK) != 0) return own;
  if (!optimised_is_current(own, opt, fast)) return own;
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  if (!info) return own;
  // the test's full name, hashed (FNV-1a), turned by the rotation
  std::uint64_t h = 0xCBF29CE484222325ull;
  for (const char* p : {info->test_suite_name(), ".", info->name()})
    for (; p && *p; ++p) h = (h ^ static_cast<unsigned char>(*p)) * 0x100000001B3ull;
  const char* rot_env = std::getenv("ZV_ROTATION");
  const std::uint64_t rot = rot_env ? std::strtoull(rot_env, nullptr, 10) : 0;
  return (h + rot) % static_cast<std::uint64_t>(parts) == 0 ? own : fast.string();
}

int run_program_headless(const std::string& folder, const std::vector<std::string>& args, int limit_s,
                         std::string& why, const std::string& errfile, const std::string& script) {
  const std::string program = headless_program();
  if (program.empty()) {
    why = "the built program is not there";
    return -1;
  }
  ToolRun how(folder, "", errfile, limit_s);
  how.env = {"ZV_KIT_HEADLESS=1"};
  if (!script.empty()) how.env.push_back("ZV_SCRIPT=" + script);
  how.program = program;
  std::vector<std::string> argv{"zorvantix"};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_tool(argv, how, why);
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
