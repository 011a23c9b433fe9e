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
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  const std::size_t nl = std::strlen(zv::DM_LABEL);
  if (size < nl || std::memcmp(data, zv::DM_LABEL, nl) != 0) std::fwrite(zv::DM_LABEL, 1, nl, f);
  if (size > 0) std::fwrite(data, 1, size, f);
  std::fclose(f);
  zvtest::dm_walk(path);
  return 0;
}
