#pragma once
// Decoding of compressed image code streams held in memory, for packed data
// whose samples are integers stored as an image (JPEG 2000 and PNG).  The
// results are the raw sample values, not colours: nothing is scaled, and
// the caller turns them into numbers of its own.
//
// Both decoders take the number of samples the caller expects and refuse a
// stream whose image holds another number of samples before decoding its
// pixels, so damaged input costs no large allocation.  No routine throws;
// failure is a false result with a reason (the output then holds nothing
// of use).  The output vectors may be reused between calls: storage that
// is large enough is kept.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kit {

// A JPEG 2000 code stream (a bare code stream, or one wrapped in the JP2
// file format) decoded to the samples of its first component, rows from the
// top, left to right.  Fails when the stream does not decode, or when its
// first component does not hold exactly `expected` samples.
bool decode_jpeg2000(std::span<const unsigned char> bytes, std::size_t expected,
                     std::vector<std::int32_t>& samples, std::string& why);

// A PNG image decoded to one unsigned value per pixel, rows from the top:
// the bytes of all channels of a pixel joined with the first channel most
// significant (grey of 1 to 16 bits, grey and alpha of 8 or 16 bits, RGB
// and RGBA of 8 bits: at most 32 bits a pixel).  Pixels narrower than a
// byte keep their value (a 4-bit grey pixel gives 0 to 15).  `bits` is set
// to the bits per pixel.  Palette images are refused.
bool decode_png(std::span<const unsigned char> bytes, std::size_t expected, std::vector<std::uint32_t>& values,
                int& bits, std::string& why);

}  // namespace kit
