// The section set-ups' default command sets, run through the executor.
#include "shell/sectcmds.h"

#include <algorithm>
#include <fstream>
#include <span>

#include "common/linestate.h"
#include "common/gridstack.h"
#include "common/paths.h"
#include "common/runlog.h"
#include "display/sectsetup.h"
#include "executor/doit.h"
#include "shell/tokenise.h"

namespace zv {

namespace {

// Level lines, level values at the left edge, position lines and values
// along the bottom (cross); hours instead of positions (time).  The level,
// position and hour lines carry no line labels: their values are printed
// once, at the left edge and along the bottom, not again inside the frame
// over the contour labels of the user's field.
const std::vector<std::string> BUILTIN_CROSS = {
    "NCLB NLBL XLTN&", "NCLB NLBL PRES&", "XLBL SCL0 NLBL LAST&", "XLBB SCL0 NLBL ALAT&",
    "XLBB SCL0 NLBL DATT ALON&"};
const std::vector<std::string> BUILTIN_TIME = {"NCLB NLBL PRES&", "XLBL SCL0 NLBL LAST&",
                                               "XLBB SCL0 NLBL HOUR&", "NCLB NLBL HOUR&"};

}  // namespace

std::vector<std::string> section_command_lines(char kind) {
  const std::string name = kind == 'T' ? "USER/TIMESECTION.DAT" : "USER/CROSSSECTION.DAT";
  std::ifstream in(resolve(name));
  if (!in) return kind == 'T' ? BUILTIN_TIME : BUILTIN_CROSS;
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > LEN_CMDLINE) line.resize(LEN_CMDLINE);
    lines.push_back(line);
  }
  return lines;
}

int SECTION_COMMAND_SET(char kind, int nx, int ny) {
  const std::vector<std::string> lines = section_command_lines(kind);
  const std::size_t plane = static_cast<std::size_t>(std::max(nx, 1)) * static_cast<std::size_t>(std::max(ny, 1));
  GridStack stack(plane * GridStack::MIN_PLANES);
  // The set's lines are the section's frame, not groups of the line that
  // set the section up.
  const OutsideLine outside;
  int result = 0;
  for (int pass = 1; pass <= 2; ++pass) {
    for (const std::string& line : lines) {
      ItemArr items{};
      DlmArr dlm{};
      CONVSTRG2CMD(line, items, dlm);
      const ItemArr line_items = items;
      const DlmArr line_dlm = dlm;
      DoitOptions opt;
      opt.command_set = true;
      int status = 0;
      // All slots: level and time operators expand the group in place.
      DOIT(std::span<Item>(items), std::span<char>(dlm), static_cast<int>(MAX_ITEMS),
           std::span<const Item>(line_items), std::span<const char>(line_dlm), stack, nx, ny, {}, {},
           status, opt);
      if (status == 11) result = 11;
      if (opt.end_set) return result;
    }
  }
  return result;
}

void install_section_command_sets() {
  g_section_defaults = [](char kind, int nx, int ny) { return SECTION_COMMAND_SET(kind, nx, ny); };
}

}  // namespace zv
