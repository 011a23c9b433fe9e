#pragma once
// Opens a data-management file and walks everything its directory offers:
// every key, part, row and column header, file header and search position.
// Shared by the damaged-file tests and the fuzz target: whatever the file
// holds, this must end with a status, never a crash or a hang.
#include <string>
#include <vector>

#include "gempak/dmfile.h"
#include "gempak/dmsearch.h"

namespace zvtest {

inline int dm_walk(const std::string& path) {
  using namespace zv;
  int ifl = 0, ft = 0, fs = 0, nr = 0, nc = 0, np = 0, nf = 0, iret = 0;
  DM_OPEN(path, false, false, ifl, ft, fs, nr, nc, np, nf, iret);
  if (iret != 0) return iret;
  const DmFile& f = *dm_file(ifl);
  int ier = 0, nrk = 0, nck = 0;
  std::vector<std::string> rk, ck;
  DM_KEYS(ifl, nrk, rk, nck, ck, ier);
  for (const auto& k : rk) {
    std::string t;
    int loc = 0;
    DM_FKEY(ifl, k, t, loc, ier);
  }
  std::vector<std::int32_t> h(static_cast<std::size_t>(nck) + 1);
  for (int c = 0; c <= nc + 1; ++c) DM_RCLH(ifl, c, h, ier);
  for (const auto& p : f.parts) {
    int lh = 0, ty = 0, npm = 0;
    std::vector<std::string> pn;
    std::vector<int> sc, of, nb;
    DM_PART(ifl, p.name, lh, ty, npm, pn, sc, of, nb, ier);
  }
  std::vector<float> buf(512);
  for (const auto& n : f.fhname) {
    int nw = 0;
    DM_RFHR(ifl, n, 512, buf, nw, ier);
  }
  int r = 0, c = 0;
  DM_BEGS(ifl, ier);
  long guard = 0;
  do {
    DM_NEXT(ifl, r, c, ier);
  } while (ier == 0 && ++guard < 10000000);
  if (!ck.empty()) {
    std::vector<std::string> key{ck[0]};
    std::vector<std::int32_t> lo{0}, hi{1000000};
    DM_PSRC(ifl, 1, key, lo, hi, ier);
    DM_BEGS(ifl, ier);
    do {
      DM_NEXT(ifl, r, c, ier);
    } while (ier == 0 && ++guard < 20000000);
  }
  std::vector<int> loc{1};
  std::vector<std::int32_t> val{0};
  DM_SRCH(ifl, "COL", 1, loc, val, c, ier);
  DM_SRCH(ifl, "ROW", 1, loc, val, c, ier);
  DM_CLOS(ifl, ier);
  return 0;
}

}  // namespace zvtest
