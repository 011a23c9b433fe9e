#pragma once
// Reading the big-endian integers of outside formats (GRIB's lengths and
// octets, a PNG's samples); the program's own files are little-endian
// (common/endian.h).
#include <cstdint>

namespace kit::be {

// The unsigned 32-bit integer whose most significant octet is at p.
inline std::uint32_t get_u32(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

}  // namespace kit::be
