// Fuzz target: GRIB2 fields in JPEG 2000 (5.40) through the converters'
// decoder (fuzz/packfield.h).  Seeds: tests/fuzzfound/pack_jpeg/.
#include "fuzz/packfield.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return zvfuzz::packing_field(40, data, size);
}
