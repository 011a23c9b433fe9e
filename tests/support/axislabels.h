#pragma once
// The labels under a section's frame as the run log lists them, one line a
// row: "SECTION AXIS LABELS: 48.4N@194+55 46.6N@332+55 ..." (each label's
// text, left edge and width in pixels), and the lines up the frame.
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace zvtest {

struct SectionAxisLabel {
  std::string text;
  int left = 0, width = 0;  // pixels
  int right() const { return left + width - 1; }
  double centre() const { return left + 0.5 * width; }
};

// Every label row the run log lists, in the order drawn (under each frame,
// the row next to it first).
inline std::vector<std::vector<SectionAxisLabel>> section_axis_label_rows(const std::string& log) {
  std::vector<std::vector<SectionAxisLabel>> rows;
  std::istringstream in(log);
  std::string line;
  const std::string key = "SECTION AXIS LABELS:";
  while (std::getline(in, line)) {
    const std::size_t k = line.find(key);
    if (k == std::string::npos) continue;
    std::istringstream words(line.substr(k + key.size()));
    std::vector<SectionAxisLabel> row;
    std::string w;
    while (words >> w) {
      const std::size_t at = w.find('@');
      if (at == std::string::npos) continue;
      const std::size_t plus = w.find('+', at);
      if (plus == std::string::npos) continue;
      row.push_back({w.substr(0, at), std::atoi(w.substr(at + 1, plus - at - 1).c_str()),
                     std::atoi(w.substr(plus + 1).c_str())});
    }
    rows.push_back(row);
  }
  return rows;
}

// The lines drawn up a section's frame as the run log's last list of them
// gives them: "SECTION AXIS LINES EVERY 6 AT 683 755 826" (the step, then
// each line's place in pixels).  No list: no places and a step of 0.
struct SectionAxisLines {
  double step = 0;
  std::vector<double> at;  // pixels
};

inline SectionAxisLines section_axis_lines(const std::string& log) {
  SectionAxisLines lines;
  const std::string key = "SECTION AXIS LINES EVERY";
  const std::size_t k = log.rfind(key);
  if (k == std::string::npos) return lines;
  const std::size_t end = log.find('\n', k);
  std::istringstream words(log.substr(k + key.size(), end == std::string::npos ? std::string::npos : end - k - key.size()));
  std::string w;
  words >> lines.step >> w;
  double x = 0;
  while (words >> x) lines.at.push_back(x);
  return lines;
}

}  // namespace zvtest
