#pragma once
// Lists a grid file for the program's directory (GDINFO) and fetches every
// listed field as the program does (GETITGEMPK at the file's run time).
// Shared by the damaged-file tests and the fuzz target: whatever the file
// holds, this must end with a status, never a crash or a hang.  Returns
// GDINFO's status, or the number of listed fields that did not read
// (negated, below -1000), 0 when all did.
#include <array>
#include <string>
#include <vector>

#include "common/filinf.h"
#include "common/missing.h"
#include "gempak/dgget.h"
#include "gempak/gdfile.h"
#include "gempak/gdinfo.h"

namespace zvtest {

inline int gem_list_walk(const std::string& path) {
  using namespace zv;
  GemInventory inv;
  const int st = GDINFO(path, inv);
  int failed = 0;
  if (st == 0) {
    const int nx = inv.gds[1], ny = inv.gds[2];
    FILINF.IRUNYR = inv.yr;
    FILINF.IRUNMO = inv.mo;
    FILINF.IRUNDY = inv.da;
    FILINF.IRUNHR = inv.hr;
    std::vector<float> g(static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny));
    for (std::size_t k = 1; k < inv.fields.size(); ++k) {
      const GemField& f = inv.fields[k];
      int ier = 0;
      GETITGEMPK(f.name.view(), g.data(), nx, ny, f.level == "0000" ? Name4(" SFC") : f.level, f.hour, ier);
      if (ier != 0) ++failed;
    }
  }
  // The next file must not find this one open under its name.
  int iacss = 0, maxgrd = 0, ier = 0;
  GD_OPEN(path, false, 0, 0, iacss, {}, {}, maxgrd, ier);
  if (ier == 0) GD_CLOS(iacss, ier);
  return st != 0 ? st : failed == 0 ? 0 : -1000 - failed;
}

}  // namespace zvtest
