// Fuzz target: one GRIB2 grid record through gb2_ugem.  An input is a
// 6-byte head (columns and rows as 2-byte big-endian numbers, scanning
// mode, scaling power as a signed byte) and the record's section blocks.
// Seeds: real messages cut into fields by `grib2cut` (tools/).  Grids above
// four million points are skipped to keep each run short.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <unistd.h>
#include <vector>

#include "common/paths.h"
#include "fuzz/fuzzdir.h"
#include "gempak/grib2.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The debug log goes to a private folder of this process.
  (void)zvfuzz::program_dir("g2");
  if (size < 6) return 0;
  const int nx = (data[0] << 8) | data[1], ny = (data[2] << 8) | data[3];
  if (static_cast<long>(nx) * ny > 4000000L) return 0;
  // The record in a heap block of its exact size: a read past it is caught.
  const std::vector<unsigned char> rec(data + 6, data + size);
  int nval = 0, iret = 0;
  std::vector<float> grid;
  zv::gb2_ugem(rec, static_cast<signed char>(data[5]), -9999.0f, nx, ny, data[4], nval, grid, iret);
  if (iret != 0 && iret != zv::GB2_FAILED) __builtin_trap();
  if (iret == 0 && static_cast<std::size_t>(nval) != grid.size()) __builtin_trap();
  return 0;
}
