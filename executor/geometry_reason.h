#pragma once
// Why a word failed for want of a map-geometry grid.
#include <string>
#include <string_view>

#include "common/runsta.h"

namespace zv {

// What had been said of the command before a geometry grid was fetched.
struct FailureSaid {
  bool said = AUTORUN.LCMDFAIL;
  std::string reason = AUTORUN.REASON;
};

// A word that fails for want of a geometry grid: the fetch's own reason
// when it said one since `before` (the run converted again since it was
// opened, a grid file that cannot be read: the true one, which stays),
// else that the file has no such grid.
inline void note_geometry_missing(std::string_view grid, std::string_view word, const FailureSaid& before) {
  if (AUTORUN.LCMDFAIL && !(before.said && AUTORUN.REASON == before.reason)) return;
  note_failure_reason(no_geometry_reason(grid, word));
}

}  // namespace zv
