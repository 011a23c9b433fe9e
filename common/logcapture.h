#pragma once
// Run-log lines of a thread kept instead of written (common/runlog.h).
#include <string>
#include <string_view>

namespace zv {

// Write text made of whole lines (as a LogCapture collected them) at once.
void logtext(std::string_view lines);

// While open, this thread's lines are appended to a string (leading blank
// and newline included) instead of being written: the worker threads of the
// grid kernels collect their lines per block and the calling thread writes
// the blocks in order, so the log reads as if one thread had run.
class LogCapture {
 public:
  explicit LogCapture(std::string& into);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

 private:
  std::string* saved_;
};

}  // namespace zv
