// Fuzz target: a data-management file of arbitrary bytes behind the label is
// opened and everything its directory offers is walked (keys, parts, row and
// column headers, file headers, searches).  Inputs that already begin with
// the label are taken whole, so sample files and writer output seed it.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "fuzz/fuzzdir.h"
#include "gempak/dmfile.h"
#include "tests/gempak/dmwalk.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = zvfuzz::scratch_file("dm", "input.dm");
  if (!zvfuzz::put_labelled(path, zv::DM_LABEL, data, size)) return 0;
  zvtest::dm_walk(path);
  return 0;
}
