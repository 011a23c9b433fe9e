#pragma once
// The run log ZORVANTIX.LOG (unit 25).  Every line starts with one blank.
#include <string>
#include <string_view>

namespace zv {

// The global trace flag: routines that test it log "<NAME> start" on entry
// and "<NAME> end" on exit.
extern bool g_trace;

// Open (rewrite) the run log at path; until then lines go nowhere.
bool runlog_open(const std::string& path);
void runlog_close();
// Write one line; the leading blank is added here.
void logline(std::string_view text);

// RAII trace helper: TraceScope t("CALCCAPE");
class TraceScope {
 public:
  explicit TraceScope(const char* name) : name_(name) {
    if (g_trace) logline(std::string(name_) + " start");
  }
  ~TraceScope() {
    if (g_trace) logline(std::string(name_) + " end");
  }
  TraceScope(const TraceScope&) = delete;
  TraceScope& operator=(const TraceScope&) = delete;

 private:
  const char* name_;
};

}  // namespace zv
