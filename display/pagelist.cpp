/*
 * Filters a folder listing down to page names, packs them into text rows and writes those to the
 * graphics window, with a message when no name qualified.
 */
#include "display/pagelist.h"

#include <algorithm>

#include "common/hooks_data.h"
#include "common/paths.h"
#include "common/runlog.h"
#include "common/text.h"
#include "display/textline.h"
#include "kit/kit.h"

namespace zv {

std::vector<std::string> page_list_rows(const std::vector<std::string>& names, int& accepted) {
  std::vector<std::string> rows{"SVG FILES:"};
  accepted = 0;
  std::string row;
  int in_row = 0;
  for (const std::string& n : names) {
    if (n.empty() || n == "A.SVG" || n[0] == '!') continue;
    // right-justified in a 12-character field (a longer name is cut to 12)
    const std::string cut = n.substr(0, std::min<std::size_t>(12, n.size()));
    // Left padding fixes the positions tested next: "MAP1.SVG" gets four blanks, so 4 to 7 hold
    // "MAP1" and 9 to 11 "SVG"; "ABCDEF.SVG" is listed by its last four, "CDEF".
    const std::string field = std::string(12 - cut.size(), ' ') + cut;
    if (field.substr(9, 3) != "SVG" || field.substr(4, 4) == "&PRT") continue;
    row += field.substr(4, 4) + "  ";
    ++accepted;
    if (++in_row == 11) {
      rows.push_back(row);
      row.clear();
      in_row = 0;
    }
  }
  // Writes out a part-filled last row; after exactly eleven names the row is already empty and
  // adds nothing.
  if (!trim(row).empty()) rows.push_back(row);
  return rows;
}

void LSTSVG() {
  if (g_trace) logline("lstsvg start");
  // the folder's files in name order
  const std::string dir = resolve("PRTFIL");
  std::vector<std::string> names;
  // A missing folder leaves the list empty and ends in the message below.
  if (kit::os::dir_exists(dir)) names = kit::os::list_dir(dir, "*.SVG");
  std::sort(names.begin(), names.end());
  int accepted = 0;
  const std::vector<std::string> rows = page_list_rows(names, accepted);
  for (std::size_t r = 0; r < rows.size(); ++r) WTQDXLN(static_cast<int>(r) + 1, rows[r]);
  if (accepted == 0) {
    const std::string msg = ".. NO FILES FOUND";
    logline(msg);
    g_data_hooks.wtqdxmsg(msg, 1, 2);
    if (g_trace) logline("lstsvg end");
  }
}

}  // namespace zv
