// Operating-system services: files and folders, time, programs run by
// argument vector (never through a shell), the program's arguments.
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <thread>

#include "kit/internal.h"

// Thin layer over POSIX calls and std::filesystem for file work, clock time and child processes.
// Failures come back as return values, and several calls also record the reason with set_error.
// Children take one of two paths: run_program spawns and waits for the end, while start_program
// resolves the name with find_program, records the child in one shared list and returns at once.
// Children on that list stay there until reap_children collects them, so something must call it
// regularly. The argument list and the child list are function-local statics with no locking.
extern char** environ;

namespace kit::os {
namespace fs = std::filesystem;
using detail::set_error;

namespace {
std::vector<std::string>& args() {
  static std::vector<std::string> a;
  return a;
}

// Converts to local time, not UTC; ms is passed through because time_t holds whole seconds.
DateTime from_time_t(std::time_t t, int ms) {
  std::tm tm{};
  localtime_r(&t, &tm);
  DateTime d;
  // tm counts years from 1900 and months from 0, so tm_year 124 with tm_mon 0 becomes year 2024,
  // month 1.
  d.year = tm.tm_year + 1900;
  d.month = tm.tm_mon + 1;
  d.day = tm.tm_mday;
  d.hour = tm.tm_hour;
  d.minute = tm.tm_min;
  d.second = tm.tm_sec;
  d.millisecond = ms;
  return d;
}

bool has_wild(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }
}  // namespace

namespace {
// Declared ahead because wild_match calls it before its definition below.
bool wild_match_plain(std::string_view p, std::string_view n);
}

// As the program's patterns have always meant: a trailing ".*" also matches
// a name without an extension ("*.*" is every file).
bool wild_match(std::string_view p, std::string_view n) {
  if (wild_match_plain(p, n)) return true;
  // "map.*" against "map" fails the plain match, then "map" alone is tried and fits. A name that
  // contains a dot gets no second try.
  if (p.size() >= 2 && p.substr(p.size() - 2) == ".*" && n.find('.') == std::string_view::npos)
    return wild_match_plain(p.substr(0, p.size() - 2), n);
  return false;
}

namespace {
bool wild_match_plain(std::string_view p, std::string_view n) {
  // star is the place of the last '*' seen and mark the point in the name up to which it has
  // swallowed characters. Only the last star is ever retried, so no recursion is needed.
  size_t pi = 0, ni = 0, star = std::string_view::npos, mark = 0;
  auto eq = [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  };
  while (ni < n.size()) {
    // A '*' in the pattern is kept out of the literal comparison, otherwise a '*' in the name
    // would use it up as an ordinary character.
    if (pi < p.size() && (p[pi] == '?' || (p[pi] != '*' && eq(p[pi], n[ni])))) {
      ++pi;
      ++ni;
    } else if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      mark = ni;
    } else if (star != std::string_view::npos) {
      // A mismatch lets the last star swallow one more character. With "a*c" and "abcc" the star
      // takes "b", the first "c" matches too early, and the retry gives the star "bc" so that the
      // last "c" ends the pattern.
      pi = star + 1;
      ni = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  // The name is used up here; the pattern matches only if nothing but stars was left of it.
  return pi == p.size();
}
}  // namespace

// Returns the number of files deleted, 0 when nothing was there, or -1 on failure. Wildcards are
// accepted in the last path part only.
int delete_files(const std::string& pattern) {
  if (pattern.empty()) return 0;
  std::error_code ec;
  fs::path p(pattern);
  std::string name = p.filename().string();
  if (!has_wild(name)) {
    // is_regular_file follows links, so the second test is what lets a link with a missing target
    // be deleted.
    if (!fs::is_regular_file(p, ec) && !fs::is_symlink(p, ec)) return 0;  // missing: silent
    if (!fs::remove(p, ec) || ec) {
      set_error(kErrFileDelete, pattern);
      return -1;
    }
    return 1;
  }
  fs::path dir = p.parent_path();
  if (dir.empty()) dir = ".";
  if (has_wild(dir.string())) {
    set_error(kErrBadArgument, "wildcard in folder: " + pattern);
    return -1;
  }
  int n = 0;
  bool bad = false;
  // The names are collected before the first removal, so the folder is not changed while it is
  // being read. One failure does not stop the loop: the other files still go, and the result is
  // then -1 rather than a count.
  for (const std::string& f : list_dir(dir.string(), name, false)) {
    if (fs::remove(dir / f, ec) && !ec) ++n;
    else bad = true;
  }
  if (bad) {
    set_error(kErrDirDelete, pattern);
    return -1;
  }
  return n;
}

// Returns bare names without the folder. An unreadable folder gives the same empty list as one
// without matches.
std::vector<std::string> list_dir(const std::string& folder, std::string_view pattern, bool dirs) {
  std::vector<std::string> v;
  std::error_code ec;
  fs::directory_iterator it(folder.empty() ? "." : folder, ec), end;
  if (ec) return v;
  for (; it != end; it.increment(ec)) {
    if (ec) break;
    std::error_code e2;
    bool isdir = it->is_directory(e2);
    if (isdir != dirs) continue;
    // Pipes, sockets and devices are neither folders nor regular files, so neither mode lists
    // them.
    if (!dirs && !it->is_regular_file(e2)) continue;
    std::string name = it->path().filename().string();
    if (wild_match(pattern.empty() ? "*" : pattern, name)) v.push_back(name);
  }
  // Directory order is unspecified; sorting gives callers a repeatable one.
  std::sort(v.begin(), v.end());
  return v;
}

bool dir_exists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_directory(path, ec);
}
bool file_exists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(path, ec);
}
bool make_dir(const std::string& path) {
  std::error_code ec;
  if (path.empty()) return false;
  fs::create_directories(path, ec);
  // The outcome is judged by whether the folder is there, because create_directories also returns
  // false for one that already existed.
  if (!fs::is_directory(path, ec)) {
    set_error(kErrDirMake, path);
    return false;
  }
  return true;
}
// Only the tests call it: the kit's operating-system tests check it.
bool remove_dir(const std::string& path) {
  std::error_code ec;
  // fs::remove takes an empty folder only; one with contents fails and is reported.
  if (!fs::is_directory(path, ec) || !fs::remove(path, ec) || ec) {
    set_error(kErrDirDelete, path);
    return false;
  }
  return true;
}
long long file_size(const std::string& path) {
  std::error_code ec;
  auto n = fs::file_size(path, ec);
  return ec ? -1 : static_cast<long long>(n);
}

DateTime now() {
  auto t = std::chrono::system_clock::now();
  // Only the part within the second is kept: 1700000000123 ms since the epoch gives 123.
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count() % 1000;
  return from_time_t(std::chrono::system_clock::to_time_t(t), static_cast<int>(ms));
}

// Only the tests call it: the kit's operating-system tests check a file's time with it.
bool file_time(const std::string& path, DateTime& when) {
  struct stat sb {};
  if (::stat(path.c_str(), &sb) != 0) return false;
  when = from_time_t(sb.st_mtime, static_cast<int>(sb.st_mtim.tv_nsec / 1000000));
  return true;
}

std::string current_dir() {
  std::error_code ec;
  std::string s = fs::current_path(ec).string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

void sleep_ms(int ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void beep(int hz, int ms) { kit_log("BEEP " + std::to_string(hz) + " Hz " + std::to_string(ms) + " ms"); }

bool set_env(const std::string& name, const std::string& value) {
  return !name.empty() && ::setenv(name.c_str(), value.c_str(), 1) == 0;
}

namespace {
// Returns 0 or an error number, as posix_spawn does, and does not report through errno. The
// child's id is set only on success.
int spawn(const std::vector<std::string>& argv, const std::string& cwd, pid_t& pid) {
  if (argv.empty() || argv[0].empty()) return EINVAL;
  std::vector<char*> av;
  // The spawn call wants char* but does not write to the strings; the pointers stay valid because
  // argv outlives the call.
  for (const auto& a : argv) av.push_back(const_cast<char*>(a.c_str()));
  av.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 29))
  // Only the child changes folder; this process stays where it is.
  if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());
#else
  if (!cwd.empty()) {
    posix_spawn_file_actions_destroy(&fa);
    return ENOSYS;
  }
#endif
  // Passing environ hands over the current environment, including what set_env has changed.
  int rc = posix_spawnp(&pid, av[0], &fa, nullptr, av.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  return rc;
}
}  // namespace

// Blocks until the program ends. The name goes straight to posix_spawnp, so the program folder
// that find_program searches is not considered here.
int run_program(const std::vector<std::string>& argv, const std::string& cwd) {
  pid_t pid = 0;
  int rc = spawn(argv, cwd, pid);
  if (rc != 0) {
    set_error(kErrRunFailed, argv.empty() ? std::string() : argv[0]);
    return -1;
  }
  int status = 0;
  // A signal handled during the wait interrupts it with EINTR; the child is still running then, so
  // the wait is repeated.
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      set_error(kErrRunFailed, argv[0]);
      return -1;
    }
  }
  if (WIFEXITED(status)) {
    int code = WEXITSTATUS(status);
    // posix_spawnp reports a program it could not execute as exit 127
    return code;
  }
  // Follows the shell convention: a child ended by signal 9 gives 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

namespace {
struct Started {
  pid_t pid;
  // The name the caller gave, not the resolved path; the exit callback and the log get this one.
  std::string program;
};
struct Programs {
  std::string folder;  // empty: the working folder
  // Filled by start_program and emptied by reap_children.
  std::vector<Started> running;
  ChildExitFn on_exit;
  ChildWatchFn on_watch;
};
Programs& programs() {
  static Programs p;
  return p;
}

bool executable_file(const std::string& path) {
  struct stat sb {};
  // Folders usually have the execute permission too, so the regular-file test is needed beside
  // access.
  return ::stat(path.c_str(), &sb) == 0 && S_ISREG(sb.st_mode) && ::access(path.c_str(), X_OK) == 0;
}
}  // namespace

void set_program_folder(const std::string& folder) { programs().folder = folder; }
std::string program_folder() {
  return programs().folder.empty() ? current_dir() : programs().folder;
}

// Looks for an exact name in the program folder, then one differing in case, then an exact name
// along PATH. Each path built here contains a slash, which keeps posix_spawnp from searching
// again. Empty means not found.
std::string find_program(const std::string& name) {
  if (name.empty()) return {};
  if (name.find('/') != std::string::npos) return executable_file(name) ? name : std::string();
  // the program folder first, the name's case ignored (the program's own
  // converters are named in upper case, the files may not be)
  const std::string dir = program_folder();
  if (executable_file(dir + "/" + name)) return dir + "/" + name;
  std::string pattern;
  for (char c : name) {
    if (c == '*' || c == '?') pattern += '?';  // a wildcard character matches itself only
    else pattern += c;
  }
  for (const std::string& f : list_dir(dir, pattern))
    if (f.size() == name.size() && executable_file(dir + "/" + f)) {
      // The pattern is looser than the name: "A*B" became "A?B", which also lists "axb". Comparing
      // character by character rejects that one.
      bool same = true;
      for (size_t i = 0; i < f.size() && same; ++i)
        same = std::tolower(static_cast<unsigned char>(f[i])) ==
               std::tolower(static_cast<unsigned char>(name[i]));
      if (same) return dir + "/" + f;
    }
  const char* path = std::getenv("PATH");
  std::string_view rest = path ? path : "";
  while (!rest.empty()) {
    auto colon = rest.find(':');
    std::string d(rest.substr(0, colon));
    // After the last entry there is no colon, so rest becomes empty and ends the loop.
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    // By POSIX custom an empty PATH entry stands for the working folder.
    if (d.empty()) d = ".";
    if (executable_file(d + "/" + name)) return d + "/" + name;
  }
  return {};
}

// Returns the process id without waiting, or -1. Ended children are collected first, so the exit
// callback may run before the new program starts.
int start_program(const std::vector<std::string>& argv, const std::string& cwd) {
  reap_children();
  if (argv.empty() || argv[0].empty()) {
    set_error(kErrBadArgument, "no program named");
    return -1;
  }
  const std::string prog = find_program(argv[0]);
  if (prog.empty()) {
    set_error(kErrNotFound, argv[0]);
    kit_log("PROGRAM " + argv[0] + " NOT FOUND");
    return -1;
  }
  std::vector<std::string> av = argv;
  av[0] = prog;  // posix_spawnp takes a name with a slash as it is
  pid_t pid = 0;
  if (int rc = spawn(av, cwd, pid); rc != 0) {
    set_error(kErrRunFailed, argv[0] + ": " + std::strerror(rc));
    kit_log("PROGRAM " + argv[0] + " CANNOT BE STARTED: " + std::strerror(rc));
    return -1;
  }
  programs().running.push_back({pid, argv[0]});
  return static_cast<int>(pid);
}

void set_child_exit_callback(ChildExitFn fn) { programs().on_exit = std::move(fn); }
void set_child_watch_callback(ChildWatchFn fn) { programs().on_watch = std::move(fn); }

// Never blocks, thanks to WNOHANG, and returns how many children were taken off the list.
int reap_children() {
  int n = 0;
  auto& run = programs().running;
  for (size_t i = 0; i < run.size();) {
    int status = 0;
    pid_t r = ::waitpid(run[i].pid, &status, WNOHANG);
    if (r == 0 || (r < 0 && errno == EINTR)) {
      ++i;
      continue;
    }
    // The entry is copied and erased before the callback runs, so the callback sees a list without
    // the ended child and may start another program. i stays put because the next entry has moved
    // into this place.
    Started done = run[i];
    run.erase(run.begin() + static_cast<std::ptrdiff_t>(i));
    int code = r < 0                 ? -1  // reaped elsewhere: status unknown
               : WIFEXITED(status)   ? WEXITSTATUS(status)
               : WIFSIGNALED(status) ? 128 + WTERMSIG(status)
                                     : -1;
    ++n;
    if (programs().on_exit) {
      programs().on_exit(static_cast<int>(done.pid), done.program, code);
    } else {
      kit_log("PROGRAM " + done.program + " (pid " + std::to_string(done.pid) + ") ENDED, STATUS " +
              std::to_string(code));
    }
  }
  return n;
}

// Counts children not yet reaped, including those that have already ended.
int running_children() { return static_cast<int>(programs().running.size()); }

bool open_document(const std::string& path) {
  if (!file_exists(path)) {
    set_error(kErrFileOpen, path);
    kit_log("OPEN DOCUMENT: missing " + path);
    return false;
  }
  return backend()->open_document(path);
}

void set_args(int argc, const char* const* argv) {
  args().clear();
  // Starts at 1 to leave out the program's own name; a null entry becomes an empty text so that
  // later positions do not shift.
  for (int i = 1; i < argc; ++i) args().emplace_back(argv[i] ? argv[i] : "");
}
int arg_count() { return static_cast<int>(args().size()); }
// Numbered from 1, so arg(1) is args()[0]; 0 and numbers past the end give an empty text.
std::string arg(int i) {
  if (i < 1 || i > arg_count()) return {};
  return args()[i - 1];
}

}  // namespace kit::os

namespace kit::detail {
void reap_started_children() {
  if (os::running_children() > 0) os::reap_children();
}

void watch_started_children() {
  // Set while the callback runs: if the callback leads back here, the inner call returns at once
  // instead of recursing.
  static bool inside = false;
  if (inside || os::running_children() == 0 || !os::programs().on_watch) return;
  inside = true;
  // a copy: the callback may set another
  const os::ChildWatchFn fn = os::programs().on_watch;
  fn();
  inside = false;
}
}  // namespace kit::detail
