// Fuzz target: GRIB2 fields in simple packing (5.0) through the converters'
// decoder (fuzz/packfield.h).  Seeds: tests/fuzzfound/pack_simple/.
#include "fuzz/packfield.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return zvfuzz::packing_field(0, data, size);
}
