#pragma once
// JOBNOTES: what a batch job tells on standard error besides its one
// failure.  The shell's main loop owns it: it clears the notes when the job
// starts and writes them when the job ends 0 (a job that fails says its one
// failure there instead).  The routines below keep notes and say lines; the
// animation, which runs the same lines in frame pass after frame pass, says
// each line once while a SayOnceEach guard lives.
#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

struct JobNotesBlock {
  // Notes written at the end of a job that did its work (a field of one
  // value drawn without contours): each text once, at most 20.
  std::vector<std::string> notes;
  // Lines said as they happen are said once each while this is set; `said`
  // holds those said so far.
  bool once_each = false;
  std::vector<std::string> said;
};

inline JobNotesBlock JOBNOTES;

inline std::vector<std::string>& job_notes() { return JOBNOTES.notes; }

// Keeps a note (each text once, at most 20).
inline void keep_job_note(std::string_view note) {
  std::vector<std::string>& n = JOBNOTES.notes;
  for (const std::string& k : n)
    if (k == note) return;
  if (n.size() < 20) n.emplace_back(note);
}

// Says a line on standard error now ("zorvantix: " before it); once only
// while a SayOnceEach guard lives.
inline void say_as_it_happens(std::string_view line) {
  JobNotesBlock& s = JOBNOTES;
  if (s.once_each) {
    if (std::find(s.said.begin(), s.said.end(), line) != s.said.end()) return;
    s.said.emplace_back(line);
  }
  std::fprintf(stderr, "zorvantix: %.*s\n", static_cast<int>(line.size()), line.data());
  std::fflush(stderr);
}

// While it lives each line said as it happens is said once; the switch and
// the lines said before are put back when it goes.
class SayOnceEach {
 public:
  SayOnceEach() : once_each_(JOBNOTES.once_each), said_(JOBNOTES.said) {
    JOBNOTES.once_each = true;
    JOBNOTES.said.clear();
  }
  ~SayOnceEach() {
    JOBNOTES.once_each = once_each_;
    JOBNOTES.said = said_;
  }
  SayOnceEach(const SayOnceEach&) = delete;
  SayOnceEach& operator=(const SayOnceEach&) = delete;

 private:
  bool once_each_;
  std::vector<std::string> said_;
};

}  // namespace zv
