#include "support/xserver.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "kit/window.h"
#include "support/child.h"
#include "support/window_test.h"

namespace zvtest {

namespace {

// The test programs do not lie beside the built program: the kit is told
// where its window module is (beside the program), before any test runs.
[[maybe_unused]] const bool window_module_named = [] {
  const std::string p = built_program();
  const auto slash = p.rfind('/');
  if (slash != std::string::npos) kit::set_window_module_folder(p.substr(0, slash));
  return true;
}();

}  // namespace

std::string XServer::start() {
  if (pid_ > 0) return {};
  if (!kit::window_backend_built()) return "window backend not built (no FLTK)";
  if (std::getenv("ZV_KIT_HEADLESS")) return "ZV_KIT_HEADLESS is set";
  if (!on_path("Xvfb")) return "Xvfb not installed";
  // The server picks a free display itself and writes its number to the
  // pipe once it listens (-displayfd): two test programs started side by
  // side never share a display, and the number is the sign it is up.
  int fds[2] = {-1, -1};
  if (::pipe(fds) != 0) return "Xvfb cannot be started (no pipe)";
  // the server ends with this process, even when a test aborts
  pid_t parent = ::getpid();
  pid_ = ::fork();
  if (pid_ == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) ::_exit(1);
    ::close(fds[0]);
    int devnull = ::open("/dev/null", O_WRONLY);
    if (devnull >= 0) {
      ::dup2(devnull, 1);
      ::dup2(devnull, 2);
    }
    const std::string fd = std::to_string(fds[1]);
    ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
             "-noreset", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[1]);
  if (pid_ <= 0) {
    ::close(fds[0]);
    pid_ = -1;
    return "Xvfb cannot be started";
  }
  // the display number, a line, within 10 s
  std::string number;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  bool ended = false;
  while (number.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd pf{fds[0], POLLIN, 0};
    if (::poll(&pf, 1, static_cast<int>(left.count())) <= 0) continue;
    char buf[32];
    const ssize_t got = ::read(fds[0], buf, sizeof buf);
    if (got <= 0) {
      ended = true;
      break;
    }
    number.append(buf, static_cast<std::size_t>(got));
  }
  ::close(fds[0]);
  const std::size_t nl = number.find('\n');
  if (nl == std::string::npos || nl == 0) {
    stop();
    return ended ? "Xvfb ended at start" : "the Xvfb display did not come up in time";
  }
  display_ = ":" + number.substr(0, nl);
  const char* old = std::getenv("DISPLAY");
  if (old) old_display_ = old;
  else old_display_.reset();
  ::setenv("DISPLAY", display_.c_str(), 1);
  display_changed_ = true;
  if (!kit::display_available()) return "the Xvfb display " + display_ + " cannot be opened";
  return {};
}

std::string XServer::start_window_manager() {
  if (pid_ <= 0) return "no display";
  if (wm_pid_ > 0) return {};
  if (!on_path("twm")) return "no window manager installed (twm)";
  // new windows are placed where the program asks, without a click
  const std::string rc = "/tmp/zvtest-twmrc-" + std::to_string(::getpid());
  {
    FILE* f = std::fopen(rc.c_str(), "w");
    if (!f) return "the window manager's settings cannot be written";
    // the server's built-in font only: Xvfb may have no other
    std::fputs("RandomPlacement\nUsePPosition \"on\"\nNoGrabServer\nTitleFont \"fixed\"\n"
               "ResizeFont \"fixed\"\nMenuFont \"fixed\"\nIconFont \"fixed\"\nIconManagerFont \"fixed\"\n",
               f);
    std::fclose(f);
  }
  pid_t parent = ::getpid();
  wm_pid_ = ::fork();
  if (wm_pid_ == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) ::_exit(1);
    int devnull = ::open("/dev/null", O_WRONLY);
    if (devnull >= 0) {
      ::dup2(devnull, 1);
      ::dup2(devnull, 2);
    }
    ::execlp("twm", "twm", "-display", display_.c_str(), "-f", rc.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  if (wm_pid_ <= 0) {
    wm_pid_ = -1;
    return "the window manager cannot be started";
  }
  // it has taken the screen once it holds the redirection of the root's
  // children (new windows then go to it first); it may also end, when the
  // screen is not to be had
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    int status = 0;
    if (::waitpid(wm_pid_, &status, WNOHANG) == wm_pid_) {
      wm_pid_ = -1;
      return "the window manager ended at start";
    }
    if (kit::window_test::window_manager_running()) return {};
    if (std::chrono::steady_clock::now() > until) return "the window manager did not take the display within 10 s";
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

namespace {
// Ends a child process: SIGTERM, then SIGKILL when it has not ended 3 s on
// (a stopped or hung one), so that stopping never waits without bound.
void end_child(int& pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  int status = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (::waitpid(pid, &status, WNOHANG) != pid) {
    if (std::chrono::steady_clock::now() > until) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  pid = -1;
}
}  // namespace

void XServer::stop() {
  end_child(wm_pid_);
  end_child(pid_);
  if (display_changed_) {
    if (old_display_) ::setenv("DISPLAY", old_display_->c_str(), 1);
    else ::unsetenv("DISPLAY");
    display_changed_ = false;
  }
}

std::string shared_xserver() {
  static XServer server;
  static const std::string why = server.start();
  return why;
}

}  // namespace zvtest
