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
  // A computation's progress lines on the window's text rows stand there
  // while it runs, never in the picture: hold_row keeps what a row's band of
  // the picture holds before a progress line is written into it, rows_back
  // puts every band kept back (when the picture is still the one they were
  // kept from).
  std::function<void(int row)> hold_row;
  std::function<void()> rows_back;

  ProgressHooks() { reset(); }
  // Defaults: the message goes to the run log; nothing else.
  void reset() {
    begin = [](std::string_view what) { logline(progress_text(what)); };
    advance = [](int) {};
    end = [] {};
    hold_row = [](int) {};
    rows_back = [] {};
  }
};

inline ProgressHooks g_progress_hooks;

// The progress lines of a computation written on text rows (held first with
// hold()) are taken off the picture when it ends, on every return path.
class ProgressRows {
 public:
  ProgressRows() = default;
  ~ProgressRows() { g_progress_hooks.rows_back(); }
  ProgressRows(const ProgressRows&) = delete;
  ProgressRows& operator=(const ProgressRows&) = delete;
  void hold(int row) const { g_progress_hooks.hold_row(row); }
};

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
