#pragma once
// What the packing fuzz targets share: an input is one or more GRIB2
// messages; every field of them has its data representation template set
// to the target's packing and is decoded as the converters decode it
// (FieldDecoder, after the grid definition is read).  A decode that reports
// success must give one value a grid point, each missing or of a magnitude
// a field can have.  Grids above a million points are skipped to keep each
// run short.  Seeds: tests/fuzzfound/pack_<packing>/, written by
// fuzz/packseeds.py.
#include <cmath>
#include <cstdint>
#include <vector>

#include "common/missing.h"
#include "convert/gribconv.h"
#include "convert/packing.h"
#include "fuzz/fuzzdir.h"
#include "gempak/gemwriter.h"

namespace zvfuzz {

inline int packing_field(int tpl, const std::uint8_t* data, std::size_t size) {
  // The decoder's debug log goes to a private folder of this process.
  (void)program_dir("pack");
  const std::vector<unsigned char> msg(data, data + size);
  std::vector<zv::gemw::Grib2Field> fields;
  (void)zv::gemw::cut_grib2(msg, fields);
  zv::gribconv::FieldDecoder dec;
  std::vector<float> grid;
  for (auto& f : fields) {
    if (f.sec[5].size() < 11 || f.sec[3].empty()) continue;
    f.sec[5][9] = static_cast<unsigned char>(tpl >> 8);
    f.sec[5][10] = static_cast<unsigned char>(tpl & 0xff);
    zv::gribconv::GridDef g;
    if (!zv::gribconv::read_grid(f.sec[3], g).empty()) continue;
    if (g.nx < 1 || g.ny < 1 || static_cast<std::int64_t>(g.nx) * g.ny > 1000000) continue;
    bool refused = false;
    if (!dec.decode(f.sec, g.nx, g.ny, g.scan, zv::RMISSD, grid, refused).empty()) continue;
    if (grid.size() != static_cast<std::size_t>(g.nx) * static_cast<std::size_t>(g.ny)) __builtin_trap();
    for (float v : grid)
      if (v != zv::RMISSD && !(std::fabs(v) <= zv::gribconv::MAX_MAGNITUDE)) __builtin_trap();
  }
  return 0;
}

}  // namespace zvfuzz
