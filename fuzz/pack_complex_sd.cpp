// Fuzz target: GRIB2 fields in complex packing with spatial differencing of order 1 and 2 (5.3) through the converters'
// decoder (fuzz/packfield.h).  Seeds: tests/fuzzfound/pack_complex_sd/.
#include "fuzz/packfield.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return zvfuzz::packing_field(3, data, size);
}
