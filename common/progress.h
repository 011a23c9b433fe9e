#pragma once
// Progress of a long computation (relaxation, whole-column potential
// vorticity, system motion, grid CAPE).  The computation names itself and
// advances per level or solver block; the shell installs the service: in
// the window a modeless progress dialog naming the computation, with the
// pending events served between steps so the window repaints; headless or
// in automatic mode one text-line message.  The service never waits.
//
//   ProgressRun run("POTENTIAL VORTICITY", levels);
//   for (int k = 1; k <= levels; ++k) { ...; run.step(k); }
//
// The run ends (dialog closed) when `run` goes out of scope, on every
// return path.
#include <functional>
#include <string>
#include <string_view>

#include "common/runlog.h"

namespace zv {

// The text every progress service shows first.
inline std::string progress_text(std::string_view what) {
  return "CALCULATING " + std::string(what) + " - PLEASE WAIT...";
}

struct ProgressHooks {
  std::function<void(std::string_view what)> begin;
  std::function<void(int percent)> advance;  // 0..100
  std::function<void()> end;

  ProgressHooks() { reset(); }
  // Defaults: the message goes to the run log; nothing else.
  void reset() {
    begin = [](std::string_view what) { logline(progress_text(what)); };
    advance = [](int) {};
    end = [] {};
  }
};

inline ProgressHooks g_progress_hooks;

class ProgressRun {
 public:
  ProgressRun(std::string_view what, int steps) : steps_(steps > 0 ? steps : 1) {
    g_progress_hooks.begin(what);
  }
  ~ProgressRun() { g_progress_hooks.end(); }
  ProgressRun(const ProgressRun&) = delete;
  ProgressRun& operator=(const ProgressRun&) = delete;

  // Step done of steps is finished.
  void step(int done) {
    const int pct = static_cast<int>(100.0 * done / steps_ + 0.1);
    if (pct == last_) return;
    last_ = pct;
    g_progress_hooks.advance(pct < 0 ? 0 : pct > 100 ? 100 : pct);
  }

 private:
  int steps_;
  int last_ = -1;
};

}  // namespace zv
