// Folding one mask term into the mask grid.
#include "executor/makemask.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "common/missing.h"
#include "common/runlog.h"

namespace zv {

namespace {

constexpr float MISSING = RMISSD;
constexpr std::int32_t TRUE_L = -1;
constexpr std::int32_t FALSE_L = 0;

std::string free_real(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.7G", static_cast<double>(v));
  return buf;
}

}  // namespace

bool MAKEMASK(std::span<float> grid, std::span<std::int32_t> mask, const MaskBounds& bounds, std::string_view op,
              bool positive, bool negative, int nx, int ny) {
  if (g_trace)
    logline("MAKEMASK start " + free_real(bounds.VMN) + " " + free_real(bounds.VMX) + " " +
            std::to_string(nx) + " " + std::to_string(ny));
  // Widened before multiplying, so a large nx * ny cannot overflow int. A zero or negative
  // dimension gives 0 points, which passes the size check and returns true with nothing changed.
  const std::size_t n =
      nx > 0 && ny > 0 ? static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny) : 0;
  if (n > grid.size() || n > mask.size()) {
    logline("MAKEMASK: " + std::to_string(nx) + " X " + std::to_string(ny) +
            " POINTS DO NOT FIT THE GRID (" + std::to_string(grid.size()) + ") OR THE MASK (" +
            std::to_string(mask.size()) + ") - NOTHING FOLDED");
    if (g_trace) logline("MAKEMASK end ");
    return false;
  }
  const float lo = bounds.VMN, hi = bounds.VMX;
  // With bounds 0 to 10, 10 stays and 10.5 becomes missing. A NaN fails both comparisons, so it
  // stays and counts as inside below.
  for (std::size_t k = 0; k < n; ++k)
    if (grid[k] < lo || grid[k] > hi) grid[k] = MISSING;

  // The operator and the flags decide one value for every inside point.
  const std::string_view o = op.substr(0, std::min<std::size_t>(op.size(), 4));
  // The comparison is exact on four characters, so a short operator must come padded with blanks:
  // "OR" alone matches nothing.
  const bool add = o == "AND " || o == "OR  ";
  const bool remove = o == "NOT ";
  if ((add || remove) && (positive || negative)) {
    // AND or OR with positive gives TRUE, with negative alone FALSE; NOT gives the reverse.
    const bool set_true = positive ? add : remove;
    const std::int32_t value = set_true ? TRUE_L : FALSE_L;
    // Missing points keep whatever earlier terms left in the mask.
    for (std::size_t k = 0; k < n; ++k)
      if (grid[k] != MISSING) mask[k] = value;
  }
  if (g_trace) logline("MAKEMASK end ");
  return true;
}

}  // namespace zv
