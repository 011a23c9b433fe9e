#pragma once
// The data representations (GRIB2 section 5) the converters read, and the
// two they decode themselves: CCSDS lossless compression (template 5.42,
// through libaec) and IEEE floating point (5.4).  The other packings the
// converters read (5.0 simple, 5.2 complex, 5.3 complex with spatial
// differencing, 5.40 JPEG 2000, 5.41 PNG) go through the program's GRIB2
// decoder.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zv::gribconv {

// Words for a data representation template (code table 5.0).
std::string packing_words(int tpl);

// Template number of a data representation section; -1 when the section
// is too short to hold one.
int packing_template(const std::vector<unsigned char>& s5);

// Why a field's packing is not converted ("" when it is read): a template
// the converters do not read, or a variant of a read one they do not.
std::string packing_refused(const std::vector<unsigned char>& s5);

// The largest magnitude a converted value may have: no quantity the
// converters write comes near it (geopotential, pressure and accumulated
// energy stay below 1e10 in SI units), while a "missing" value of 9.999e20
// written as data, or a damaged exponent, lies far beyond it.
inline constexpr double MAX_MAGNITUDE = 1e15;

// Why the CCSDS parameters of a data representation section (5.42) are not
// valid ("" when they are): the sample size, flags, block size and
// reference sample interval, checked before the coder sees them.
std::string ccsds_refused(const std::vector<unsigned char>& s5);

// A CCSDS field (5.42) rewritten in place as the simple packing (5.0) of
// the same integers, each in whole bytes: the program's decoder then reads
// it.  At most `max_points` values are unpacked.  "" or why the data do
// not decode (a damaged field).
std::string ccsds_as_simple(std::vector<unsigned char>& s5, std::vector<unsigned char>& s7, std::int64_t max_points);

// The values of an IEEE field (5.4), spread over the grid by the bit map
// (section 6; missing points `missing`) and put in the program's order
// (south-west first, rows west to east, rows south to north): nx x ny
// values into grid.  "" or why the data do not decode.
std::string ieee_grid(const std::vector<unsigned char>& s5, const std::vector<unsigned char>& s6,
                      const std::vector<unsigned char>& s7, int nx, int ny, int scan, float missing,
                      std::vector<float>& grid);

// Decodes the values of one field (sections 1 to 7 as cut from a message)
// of nx x ny points into grid, in the program's order, missing points
// `missing`; its work storage is kept between fields.  "" or why the data
// do not decode; `refused` is set when the data were refused by name
// before decoding (a CCSDS parameter out of its range) or hold a value no
// field holds.
class FieldDecoder {
 public:
  std::string decode(const std::array<std::vector<unsigned char>, 8>& sec, int nx, int ny, int scan, float missing,
                     std::vector<float>& grid, bool& refused);

 private:
  std::vector<unsigned char> s5_, s7_;
};

}  // namespace zv::gribconv
