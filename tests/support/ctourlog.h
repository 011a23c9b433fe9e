#pragma once
// The contour displays a run log records: size and statistics of each, in
// the order they were drawn.
#include <sstream>
#include <string>
#include <vector>

namespace zvtest {

struct Shown {
  int nx = 0, ny = 0;
  double lo = 0, hi = 0, mean = 0, sd = 0;
  std::vector<double> levels;  // the levels drawn, in order
};

// Size, statistics and levels of every contour display in the run log, in order.
inline std::vector<Shown> contour_displays(const std::string& log) {
  std::vector<Shown> out;
  std::istringstream in(log);
  std::string line;
  const std::string size_key = "CTOUR-NC,NR,CI,SZ,VMN,VMX=>", stat_key = "CTOUR: AM,AX,AMEN,SDEV =",
                    level_key = "CTOUR: LEVEL DRAWN";
  while (std::getline(in, line)) {
    if (std::size_t p = line.find(size_key); p != std::string::npos) {
      Shown s;
      std::istringstream(line.substr(p + size_key.size())) >> s.nx >> s.ny;
      out.push_back(s);
    } else if (std::size_t q = line.find(stat_key); q != std::string::npos && !out.empty()) {
      std::istringstream(line.substr(q + stat_key.size())) >> out.back().lo >> out.back().hi >> out.back().mean >>
          out.back().sd;
    } else if (std::size_t r = line.find(level_key); r != std::string::npos && !out.empty()) {
      double v = 0;
      if (std::istringstream(line.substr(r + level_key.size())) >> v) out.back().levels.push_back(v);
    }
  }
  return out;
}

}  // namespace zvtest
