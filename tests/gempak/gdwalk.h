#pragma once
// Opens a grid file and reads everything it offers: the navigation, every
// grid identity of the grid list, each grid by that identity and every
// record of every part at every column.  Shared by the damaged-file tests
// and the fuzz target: whatever the file holds, this must end with a
// status, never a crash or a hang.  Returns the open's status, or the
// number of grids that did not read (negated), 0 when all did.
#include <array>
#include <string>
#include <vector>

#include "gempak/dmfile.h"
#include "gempak/gdfile.h"
#include "gempak/gdread.h"

namespace zvtest {

inline int gd_walk(const std::string& path) {
  using namespace zv;
  int iacss = 0, maxgrd = 0, iret = 0;
  std::array<float, GD_MXANL> anl{};
  std::array<float, GD_MXNAV> nav{};
  GD_OPEN(path, false, GD_MXANL, GD_MXNAV, iacss, anl, nav, maxgrd, iret);
  if (iret != 0) return iret;
  std::string proj;
  int kx = 0, ky = 0, ier = 0;
  GR_RNAV(nav, proj, kx, ky, ier);
  float dn = 0, dx = 0, dy = 0;
  std::array<float, 4> gb{}, eb{}, db{};
  std::array<int, 4> ext{};
  GR_RBAN(anl, dn, dx, dy, gb, eb, db, ext, ier);
  int ngrd = 0;
  std::string first(20, ' '), last(20, ' ');
  GD_NGRD(iacss, ngrd, first, last, ier);
  int failed = 0;
  std::vector<float> grid;
  std::vector<std::int32_t> hdr;
  for (int n = 0; n <= ngrd + 1; ++n) {
    std::string t1(20, ' '), t2(20, ' '), parm(12, ' ');
    int l1 = 0, l2 = 0, vc = 0;
    GD_GIDN(iacss, n, t1, t2, l1, l2, vc, parm, ier);
    if (ier != 0) continue;
    int igx = 0, igy = 0;
    GD_RDAT(iacss, t1, t2, l1, l2, vc, parm, grid, igx, igy, hdr, ier);
    if (ier != 0) ++failed;
    else if (grid.size() != static_cast<std::size_t>(igx) * static_cast<std::size_t>(igy)) return -1000;
  }
  int igdfln = 0;
  GD_FCHK(iacss, igdfln, ier);
  if (ier == 0) {
    const int ifile = gd_file(igdfln)->idmfil;
    const DmFile* f = dm_file(ifile);
    for (std::size_t p = 0; f && p < f->parts.size(); ++p)
      for (int c = 0; c <= f->ncol() + 1 && c <= 600; ++c) {
        int nword = 0;
        DM_RDTR(ifile, 1, c, f->parts[p].name, hdr, grid, nword, ier);
        if (ier == 0 && grid.size() != static_cast<std::size_t>(nword)) return -1001;
      }
  }
  GD_CLOS(iacss, ier);
  return -failed;
}

}  // namespace zvtest
