#pragma once
// The grids "DUMP" writes into GRIDS.OUT, read back: per grid a heading
// line, the line of the command's items, the line " NX,NY,PARAM,...= nx ny
// ...", the values in fields of 12 characters (a blank and the 11-character
// number), rows of nx from the first row, and " ----END GRID----".
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace zvtest {

struct DumpedGrid {
  std::string head;   // line 1
  std::string items;  // line 2: the name and the other words
  int nx = 0, ny = 0;
  std::vector<double> v;
};

inline std::vector<DumpedGrid> read_grid_dump(const std::string& text) {
  std::vector<DumpedGrid> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    DumpedGrid b;
    b.head = line;
    if (!std::getline(in, b.items)) break;
    std::string l3;
    if (!std::getline(in, l3)) break;
    const std::size_t eq = l3.find('=');
    if (eq == std::string::npos) break;
    std::istringstream d(l3.substr(eq + 1));
    d >> b.nx >> b.ny;
    while (std::getline(in, line) && line != " ----END GRID----")
      for (std::size_t p = 0; p + 12 <= line.size(); p += 12) b.v.push_back(std::strtod(line.c_str() + p, nullptr));
    out.push_back(std::move(b));
  }
  return out;
}

// The columns of a dumped section grid that hold a value in a row above
// its label row (row 1): the section's points or hours that were drawn.
inline std::vector<int> section_data_columns(const DumpedGrid& d) {
  std::vector<int> cols;
  for (int i = 0; i < d.nx; ++i)
    for (int j = 1; j < d.ny; ++j)
      if (d.v[static_cast<std::size_t>(j) * static_cast<std::size_t>(d.nx) + static_cast<std::size_t>(i)] < 1e30) {
        cols.push_back(i);
        break;
      }
  return cols;
}

}  // namespace zvtest
