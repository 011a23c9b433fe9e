// Fuzz target: GRIB2 fields in IEEE floating point (5.4) through the converters'
// decoder (fuzz/packfield.h).  Seeds: tests/fuzzfound/pack_ieee/.
#include "fuzz/packfield.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return zvfuzz::packing_field(4, data, size);
}
