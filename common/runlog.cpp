/*
 * A line goes to the calling thread's current capture string if there is one, otherwise to the
 * shared log file, flushed at once.
 */
#include "common/runlog.h"

#include "common/logcapture.h"

#include <cstdio>

namespace zv {

bool g_trace = false;

namespace {
std::FILE* g_log = nullptr;
thread_local std::string* t_capture = nullptr;
}  // namespace

// The previous target is kept, so captures nest and must end in reverse order.
LogCapture::LogCapture(std::string& into) : saved_(t_capture) { t_capture = &into; }
LogCapture::~LogCapture() { t_capture = saved_; }

bool runlog_open(const std::string& path) {
  runlog_close();
  g_log = std::fopen(path.c_str(), "wb");
  return g_log != nullptr;
}

void runlog_close() {
  if (g_log) std::fclose(g_log);
  g_log = nullptr;
}

void logline(std::string_view text) {
  if (t_capture != nullptr) {
    t_capture->push_back(' ');
    t_capture->append(text);
    t_capture->push_back('\n');
    return;
  }
  if (!g_log) return;
  std::fputc(' ', g_log);
  std::fwrite(text.data(), 1, text.size(), g_log);
  std::fputc('\n', g_log);
  std::fflush(g_log);
}

// Goes to the file even during a capture; the blanks and line ends must already be in the text.
void logtext(std::string_view lines) {
  if (!g_log || lines.empty()) return;
  std::fwrite(lines.data(), 1, lines.size(), g_log);
  std::fflush(g_log);
}

}  // namespace zv
