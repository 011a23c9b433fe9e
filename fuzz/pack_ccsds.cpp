// Fuzz target: GRIB2 fields in CCSDS (5.42) through the converters'
// decoder (fuzz/packfield.h).  Seeds: tests/fuzzfound/pack_ccsds/.
#include "fuzz/packfield.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return zvfuzz::packing_field(42, data, size);
}
