#pragma once
// What the whole program in a window said and ran, for the window tests:
// the texts drawn into the graphics panel since the recording began, and
// the command lines its run log shows.
#include <string>

#include "common/panels.h"
#include "kit/kit.h"

namespace zvtest {

// The text drawn whole in one piece into the graphics panel since the
// recording began.
inline bool drawn_whole(const std::string& text) {
  for (const auto& op : kit::recorded())
    if (op.kind == kit::DrawOp::Text && op.window == zv::PANELS.IWINCUR && op.text.find(text) != std::string::npos)
      return true;
  return false;
}

// How many texts drawn into the graphics panel since the recording began
// hold text.
inline int drawn_count(const std::string& text) {
  int n = 0;
  for (const auto& op : kit::recorded())
    if (op.kind == kit::DrawOp::Text && op.window == zv::PANELS.IWINCUR && op.text.find(text) != std::string::npos) ++n;
  return n;
}

// The first command line the run log shows from byte `from` on: the line
// the main loop's interpreter logged after "BEGIN LOOP TO PROCESS COMMANDS"
// (blanks around it taken away; the loops' own lines passed over); "" when
// none is there yet.
inline std::string line_run_after(const std::string& log, std::size_t from) {
  const std::size_t at = log.find("BEGIN LOOP TO PROCESS COMMANDS", from < log.size() ? from : log.size());
  if (at == std::string::npos) return {};
  std::size_t p = log.find('\n', at);
  while (p != std::string::npos && p + 1 < log.size()) {
    const std::size_t e = log.find('\n', p + 1);
    std::string l = log.substr(p + 1, (e == std::string::npos ? log.size() : e) - p - 1);
    while (!l.empty() && (l.back() == '\r' || l.back() == ' ')) l.pop_back();
    const std::size_t b = l.find_first_not_of(' ');
    if (b != std::string::npos && l.find("BEGIN LOOP TO PROCESS COMMANDS") == std::string::npos) return l.substr(b);
    p = e;
  }
  return {};
}

}  // namespace zvtest
