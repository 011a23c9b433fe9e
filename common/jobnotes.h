#pragma once
// What a batch job that did its work should still be told (a field of one
// value drawn without contours): kept once each while the job runs and
// written on standard error when it ends 0 (a job that fails says its one
// failure there instead).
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

}  // namespace zv
