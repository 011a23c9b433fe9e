// Fuzz target: a GEMPAK grid file of arbitrary bytes behind the label is
// listed for the program's directory and every listed field is fetched as
// the program fetches it.  Inputs that already begin with the label are
// taken whole, so the sample files and writer output seed it.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "fuzz/fuzzdir.h"
#include "gempak/dmfile.h"
#include "tests/gempak/gemlistwalk.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = zvfuzz::scratch_file("gem", "input.grd");
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  const std::size_t nl = std::strlen(zv::DM_LABEL);
  if (size < nl || std::memcmp(data, zv::DM_LABEL, nl) != 0) std::fwrite(zv::DM_LABEL, 1, nl, f);
  if (size > 0) std::fwrite(data, 1, size, f);
  std::fclose(f);
  zvtest::gem_list_walk(path);
  return 0;
}
