#include "convert/packing.h"

#include <libaec.h>

#include <cmath>
#include <cstring>

#include "gempak/grib2.h"

namespace zv::gribconv {

namespace {

// Octets of a section numbered from 1 as the GRIB2 tables number them; the
// callers check the section's length first.
std::uint32_t u32(const std::vector<unsigned char>& s, std::size_t o) {
  return (std::uint32_t{s[o - 1]} << 24) | (std::uint32_t{s[o]} << 16) | (std::uint32_t{s[o + 1]} << 8) | s[o + 2];
}
unsigned u16(const std::vector<unsigned char>& s, std::size_t o) { return (unsigned{s[o - 1]} << 8) | s[o]; }

}  // namespace

std::string packing_words(int tpl) {
  switch (tpl) {
    case 0: return "simple packing";
    case 1: return "matrix packing";
    case 2: return "complex packing";
    case 3: return "complex packing with spatial differencing";
    case 4: return "IEEE floating point";
    case 40:
    case 40000: return "JPEG 2000";
    case 41:
    case 40010: return "PNG";
    case 42: return "CCSDS compression";
    case 50: return "spectral simple packing";
    case 51: return "spectral complex packing";
    case 53: return "spectral simple packing for a limited area";
    case 61: return "simple packing with logarithm pre-processing";
    case 200: return "run length packing with level values";
    case 50002: return "second-order packing";
    default: return "unknown packing";
  }
}

int packing_template(const std::vector<unsigned char>& s5) {
  return s5.size() >= 11 ? static_cast<int>(u16(s5, 10)) : -1;
}

std::string packing_refused(const std::vector<unsigned char>& s5) {
  const int tpl = packing_template(s5);
  if (tpl < 0) return "";  // too short: the decoder reports the damage
  const std::string name = "packing 5." + std::to_string(tpl) + " (" + packing_words(tpl) + ")";
  switch (tpl) {
    case 0:
    case 2:
    case 3:
    case 40:
    case 40000:
    case 41:
    case 42: return "";
    case 4:
      // precision (code table 5.7): 1 32-bit, 2 64-bit; 128-bit is not read
      if (s5.size() >= 12 && s5[11] == 3) return name + " of 128-bit values not converted";
      return "";
    default: return name + " not converted";
  }
}

std::string ccsds_as_simple(std::vector<unsigned char>& s5, std::vector<unsigned char>& s7, std::int64_t max_points) {
  if (s5.size() < 25) return "CCSDS data representation section shorter than its template";
  if (s7.size() < 5) return "data section shorter than its opening";
  const std::int64_t npts = u32(s5, 6);
  const int nbits = s5[19];
  const unsigned flags = s5[21], block = s5[22], rsi = u16(s5, 24);
  if (npts > max_points) return "CCSDS field of " + std::to_string(npts) + " values, the grid holds " + std::to_string(max_points);
  if (nbits > 32) return "CCSDS samples of " + std::to_string(nbits) + " bits";
  if (flags & AEC_DATA_SIGNED) return "CCSDS samples marked signed";
  // libaec's sample size: one, two, three (with the 3-byte flag) or four bytes
  const int bytes = nbits <= 8 ? 1 : nbits <= 16 ? 2 : (nbits <= 24 && (flags & AEC_DATA_3BYTE)) ? 3 : 4;
  std::vector<unsigned char> out;
  if (nbits > 0 && npts > 0) {
    out.resize(static_cast<std::size_t>(npts) * static_cast<std::size_t>(bytes));
    aec_stream strm{};
    strm.bits_per_sample = static_cast<unsigned>(nbits);
    strm.block_size = block;
    strm.rsi = rsi;
    strm.flags = flags;
    strm.next_in = s7.data() + 5;
    strm.avail_in = s7.size() - 5;
    strm.next_out = out.data();
    strm.avail_out = out.size();
    const int r = aec_buffer_decode(&strm);
    if (r != AEC_OK) {
      const char* why = r == AEC_CONF_ERROR ? "options not valid" : r == AEC_STREAM_ERROR ? "stream damaged"
                        : r == AEC_DATA_ERROR ? "data damaged" : "no memory";
      return std::string("CCSDS ") + why + " (block size " + std::to_string(block) + ", reference sample interval " +
             std::to_string(rsi) + ", flags " + std::to_string(flags) + ")";
    }
    if (strm.total_out != out.size())
      return "CCSDS stream holds " + std::to_string(strm.total_out / static_cast<std::size_t>(bytes)) + " of " +
             std::to_string(npts) + " values";
    if (!(flags & AEC_DATA_MSB) && bytes > 1)
      for (std::size_t k = 0; k < out.size(); k += static_cast<std::size_t>(bytes))
        for (int a = 0, b = bytes - 1; a < b; ++a, --b) std::swap(out[k + static_cast<std::size_t>(a)], out[k + static_cast<std::size_t>(b)]);
  }
  // template 5.0: the number of values, R, E, D, the bits of a whole-byte
  // sample and the type of the original values
  std::vector<unsigned char> t(21);
  t[3] = 21;
  t[4] = 5;
  std::memcpy(&t[5], &s5[5], 4);
  t[9] = 0;
  t[10] = 0;
  std::memcpy(&t[11], &s5[11], 9);  // octets 12-20: R, E, D, bits per value
  t[19] = static_cast<unsigned char>(nbits == 0 ? 0 : 8 * bytes);
  t[20] = s5[20];
  s5.swap(t);
  const std::size_t len = 5 + out.size();
  if (len > 0xffffffffu) return "CCSDS field too large";
  std::vector<unsigned char> d(5);
  for (int k = 0; k < 4; ++k) d[static_cast<std::size_t>(k)] = static_cast<unsigned char>(len >> (24 - 8 * k));
  d[4] = 7;
  d.insert(d.end(), out.begin(), out.end());
  s7.swap(d);
  return "";
}

std::string ieee_grid(const std::vector<unsigned char>& s5, const std::vector<unsigned char>& s6,
                      const std::vector<unsigned char>& s7, int nx, int ny, int scan, float missing,
                      std::vector<float>& grid) {
  if (s5.size() < 12) return "IEEE data representation section shorter than its template";
  if (s6.size() < 6 || s7.size() < 5) return "bit-map or data section shorter than its opening";
  const std::int64_t npts = static_cast<std::int64_t>(nx) * ny;
  const std::int64_t ndata = u32(s5, 6);
  const int precision = s5[11];
  if (precision != 1 && precision != 2) return "IEEE precision " + std::to_string(precision) + " not known";
  const std::size_t width = precision == 1 ? 4 : 8;
  // the bit map: indicator 0 a map of the grid's points, 255 none
  const int ind = s6[5];
  std::int64_t with_data = npts;
  if (ind == 0) {
    if (static_cast<std::int64_t>(s6.size() - 6) * 8 < npts)
      return "bit map of " + std::to_string((s6.size() - 6) * 8) + " points, the grid has " + std::to_string(npts);
    with_data = 0;
    for (std::int64_t k = 0; k < npts; ++k) with_data += (s6[6 + static_cast<std::size_t>(k >> 3)] >> (7 - (k & 7))) & 1;
  } else if (ind != 255) {
    return "bit map indicator " + std::to_string(ind) + " not read";
  }
  if (ndata != with_data)
    return "section 5 gives " + std::to_string(ndata) + " values, the grid and bit map " + std::to_string(with_data);
  if (static_cast<std::uint64_t>(s7.size() - 5) < static_cast<std::uint64_t>(ndata) * width)
    return "data section holds " + std::to_string((s7.size() - 5) / width) + " of " + std::to_string(ndata) + " values";
  std::vector<float> v(static_cast<std::size_t>(npts));
  const unsigned char* p = s7.data() + 5;
  std::size_t n = 0;
  for (std::int64_t k = 0; k < npts; ++k) {
    if (ind == 0 && !((s6[6 + static_cast<std::size_t>(k >> 3)] >> (7 - (k & 7))) & 1)) {
      v[static_cast<std::size_t>(k)] = missing;
      continue;
    }
    const unsigned char* q = p + n * width;
    ++n;
    if (width == 4) {
      const std::uint32_t w = (std::uint32_t{q[0]} << 24) | (std::uint32_t{q[1]} << 16) | (std::uint32_t{q[2]} << 8) | q[3];
      float f;
      std::memcpy(&f, &w, 4);
      v[static_cast<std::size_t>(k)] = std::isfinite(f) ? f : missing;
    } else {
      std::uint64_t w = 0;
      for (int b = 0; b < 8; ++b) w = (w << 8) | q[b];
      double d;
      std::memcpy(&d, &w, 8);
      // a value a float cannot hold, infinity or not-a-number: missing
      v[static_cast<std::size_t>(k)] = std::isfinite(d) && std::fabs(d) <= 3.4e38 ? static_cast<float>(d) : missing;
    }
  }
  grid.resize(static_cast<std::size_t>(npts));
  int ier = 0;
  g2_scanfix(nx, ny, scan & 0xff, v.data(), grid.data(), ier);
  return "";
}

}  // namespace zv::gribconv
