// Fuzz target: a custom grid file (USER/<name>.GRD: 103 integer records)
// read by the custom-grid line "CSTMGRID FZ.GRD" and the navigation set up
// from it, with no data file open and over an open file's
// latitude-longitude grid; then the centre form of the line with the
// input's second part as its words.  An input is the grid file, optionally
// followed by "\xffZVFILE\xff" and the words.
// Seeds: grid files of each projection written in the documented layout.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/cstmap.h"
#include "common/datafile.h"
#include "common/gdsblk.h"
#include "common/gridnav.h"
#include "fuzz/fuzzdir.h"
#include "shell/cstmgrid.h"

namespace {

void reset(bool open) {
  zv::CSTMAP = {};
  zv::GDSBLK = {};
  zv::GRIDNAV = {};
  zv::LFILOPN = open;
  if (open) {
    // An open 20 x 15 latitude-longitude grid 2.5 degrees apart from 20N 130W.
    zv::Gds& g = zv::GDSBLK.IGDSSV;
    g[0] = 0, g[1] = 20, g[2] = 15, g[3] = 20000 + 14 * 2500, g[4] = 230000, g[5] = 128;
    g[6] = 20000, g[7] = 230000 + 19 * 2500, g[8] = 2500, g[9] = 2500;
    zv::GDSBLK.IGDS = g;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& root = zvfuzz::program_dir("cgrd", {"USER"});
  const std::vector<std::string_view> parts = zvfuzz::split(data, size, 2);
  zvfuzz::put(root, "USER/FZ.GRD", parts[0]);
  for (bool open : {false, true}) {
    reset(open);
    int status = 0;
    zv::CSTMGRID("CSTMGRID FZ.GRD", false, status);
  }
  if (parts.size() > 1) {
    reset(true);
    int status = 0;
    zv::CSTMGRID("CSTMGRID " + std::string(parts[1].substr(0, 200)), false, status);
  }
  reset(false);
  return 0;
}
