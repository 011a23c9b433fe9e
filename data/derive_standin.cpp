#include "data/derive_standin.h"

#include "common/gridhdr.h"
#include "common/runlog.h"
#include "common/words.h"
#include "data/getlvl.h"
#include "data/selection.h"

namespace zv {

namespace {

// The stored field at the level, and at "  2M" then " 10M" for the surface.
int stored(const DeriveRequest& r) {
  Chars<8> name(r.name);
  const SelectionGuard level(SelectionGuard::Level);
  int st = 1;
  for (const char* lv : {"", "  2M", " 10M"}) {
    if (*lv != '\0' && r.level.view() != " SFC") break;
    Name4 level = *lv == '\0' ? r.level : Name4(lv);
    Chars<8> n = name;
    GETLVL(n, r.plane, r.nx, r.ny, level, r.hour, st);
    if (st == 0) break;
  }
  return st;
}

}  // namespace

int derive_standin(DeriveRequest& r) {
  if (r.routine == Word("MIXR") && r.plane != nullptr && r.nx > 0 && r.ny > 0 && stored(r) == 0) return 0;
  logline(r.routine + ": " + r.name + " not available");
  return 301;
}

}  // namespace zv
