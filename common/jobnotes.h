#pragma once
// What a batch job that did its work should still be told (a field of one
// value drawn without contours): kept once each while the job runs and
// written on standard error when it ends 0 (a job that fails says its one
// failure there instead).
#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

inline std::vector<std::string>& job_notes() {
  static std::vector<std::string> notes;
  return notes;
}

// Keeps a note (each text once, at most 20).
inline void keep_job_note(std::string_view note) {
  std::vector<std::string>& n = job_notes();
  for (const std::string& k : n)
    if (k == note) return;
  if (n.size() < 20) n.emplace_back(note);
}

// Lines a batch job says on standard error as they happen ("zorvantix: "
// before each).  While once_each is set (an animation runs the same lines
// in frame pass after frame pass) a line is said once only.
struct SaidAsItHappens {
  bool once_each = false;
  std::vector<std::string> said;
};
inline SaidAsItHappens& said_as_it_happens() {
  static SaidAsItHappens s;
  return s;
}
inline void say_as_it_happens(std::string_view line) {
  SaidAsItHappens& s = said_as_it_happens();
  if (s.once_each) {
    if (std::find(s.said.begin(), s.said.end(), line) != s.said.end()) return;
    s.said.emplace_back(line);
  }
  std::fprintf(stderr, "zorvantix: %.*s\n", static_cast<int>(line.size()), line.data());
  std::fflush(stderr);
}

}  // namespace zv
