// Fuzz target: GRIB2 fields in PNG (5.41) through the converters'
// decoder (fuzz/packfield.h).  Seeds: tests/fuzzfound/pack_png/.
#include "fuzz/packfield.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return zvfuzz::packing_field(41, data, size);
}
