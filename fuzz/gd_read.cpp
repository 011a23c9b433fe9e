// Fuzz target: a GEMPAK grid file of arbitrary bytes behind the label is
// opened through the grid-file layer and every grid it lists is read by its
// identity and unpacked, every record of every part read (see
// tests/gempak/gdwalk.h).  Inputs that already begin with the label are taken
// whole, so sample grid files and writer output seed it.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "fuzz/fuzzdir.h"
#include "gempak/dmfile.h"
#include "tests/gempak/gdwalk.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = zvfuzz::scratch_file("gd", "input.grd");
  if (!zvfuzz::put_labelled(path, zv::DM_LABEL, data, size)) return 0;
  zvtest::gd_walk(path);
  return 0;
}
