#include "common/runlog.h"

#include <cstdio>

namespace zv {

bool g_trace = false;

namespace {
std::FILE* g_log = nullptr;
std::string g_log_path;
}  // namespace

bool runlog_open(const std::string& path) {
  runlog_close();
  g_log = std::fopen(path.c_str(), "wb");
  if (g_log) g_log_path = path;
  return g_log != nullptr;
}

void runlog_close() {
  if (g_log) std::fclose(g_log);
  g_log = nullptr;
}

bool runlog_is_open() { return g_log != nullptr; }
const std::string& runlog_path() { return g_log_path; }

void logline(std::string_view text) {
  if (!g_log) return;
  std::fputc(' ', g_log);
  std::fwrite(text.data(), 1, text.size(), g_log);
  std::fputc('\n', g_log);
  std::fflush(g_log);
}

}  // namespace zv
