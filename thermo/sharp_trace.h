#pragma once
// Trace lines of the sounding-analysis module: a text followed by values,
// written to the run log only when the trace flag is set.  Formatted into a
// fixed buffer: nothing allocates when tracing is off.
#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string_view>

#include "common/runlog.h"

namespace zv {

inline void nc_trace(const char* text, std::initializer_list<float> values = {}) {
  if (!g_trace) return;
  char buf[256];
  int n = std::snprintf(buf, sizeof buf, "%s", text);
  for (float v : values) {
    if (n < 0 || n >= static_cast<int>(sizeof buf) - 20) break;
    n += std::snprintf(buf + n, sizeof buf - static_cast<std::size_t>(n), " %g", static_cast<double>(v));
  }
  logline(std::string_view(buf, n < 0 ? 0 : static_cast<std::size_t>(std::min<int>(n, sizeof buf - 1))));
}

}  // namespace zv
