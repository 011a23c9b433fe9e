// Fuzz target: GRIB2 fields in complex packing (5.2) through the converters'
// decoder (fuzz/packfield.h).  Seeds: tests/fuzzfound/pack_complex/.
#include "fuzz/packfield.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return zvfuzz::packing_field(2, data, size);
}
