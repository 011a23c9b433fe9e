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
  if (!zvfuzz::put_labelled(path, zv::DM_LABEL, data, size)) return 0;
  zvtest::gem_list_walk(path);
  return 0;
}
