#pragma once
// A private Xvfb display for the tests of the window backend.  start()
// answers why the tests are to be skipped (empty when the display is up);
// the server ends with stop(), with the object, and with the test process.
#include <optional>
#include <string>

namespace zvtest {

class XServer {
 public:
  XServer() = default;
  ~XServer() { stop(); }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;
  // Empty text on success (DISPLAY then names the private server), else why
  // the window tests are skipped: no window backend in this build,
  // ZV_KIT_HEADLESS set, Xvfb not installed or not coming up in time.
  std::string start();
  // Ends the window manager and the server (each SIGTERM, then SIGKILL
  // after 3 s) and gives DISPLAY its old value back.  Safe to call more
  // than once.
  void stop();
  // Starts a window manager (twm) on the running display and waits (10 s
  // at most) until it holds the display's top-level windows; empty text on
  // success, else why the rows with a window manager are skipped (not
  // installed, ended at start, not up in time).  It ends with stop().
  std::string start_window_manager();
  bool running() const { return pid_ > 0; }
  int pid() const { return pid_; }
  const std::string& display() const { return display_; }

 private:
  int pid_ = -1;
  int wm_pid_ = -1;
  std::string display_;
  std::optional<std::string> old_display_;
  bool display_changed_ = false;
};

// One private display for the whole test program, started by the first call
// and ended with the program: the window system keeps the connection it made
// first, so every window suite of one test program uses this one.  Answers
// as XServer::start() does.
std::string shared_xserver();

}  // namespace zvtest
