#pragma once
// "LSVG": the recorded pages in PRTFIL listed on the text rows of the
// graphics window, eleven four-character page names to a row.
#include <string>
#include <vector>

namespace zv {

void LSTSVG();

// The rows LSTSVG writes for a folder listing (file names in name order):
// "SVG FILES:" and the rows of names; only the first row when no page
// qualifies.
std::vector<std::string> page_list_rows(const std::vector<std::string>& names, int& accepted);

}  // namespace zv
