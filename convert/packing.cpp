#include "convert/packing.h"

#include <libaec.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <span>

#include "common/logcapture.h"
#include "convert/gribparts.h"
#include "gempak/grib2.h"

namespace zv::gribconv {

namespace {

std::string magnitude_words(double d) {
  if (std::isnan(d)) return "not a number";
  if (std::isinf(d)) return d > 0 ? "infinite" : "minus infinite";
  char b[32];
  std::snprintf(b, sizeof b, "%.4g", d);
  return b;
}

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
  return s5.size() >= 11 ? static_cast<int>(Octets{s5}.u16(10)) : -1;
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

std::string ccsds_refused(const std::vector<unsigned char>& s5) {
  if (s5.size() < 25) return "";  // too short: the decoder reports the damage
  const Octets o{s5};
  const unsigned nbits = o.u8(20), flags = o.u8(22), block = o.u8(23), rsi = o.u16(24);
  if (nbits == 0) return "";  // a constant field: nothing is decompressed
  // the limits of the CCSDS lossless coder (CCSDS 121.0-B): samples of 1 to
  // 32 bits, blocks of 8, 16, 32 or 64 samples (24 in the coder's
  // non-standard mode, flag 64), a reference sample interval of 1 to 4096
  // blocks, the restricted code options for samples of at most 4 bits, no
  // option bits the coder does not define
  if (nbits > 32) return "CCSDS sample size of " + std::to_string(nbits) + " bits is not valid";
  if (flags & ~0x7fu) return "CCSDS flags " + std::to_string(flags) + " are not valid";
  if (flags & AEC_DATA_SIGNED) return "CCSDS signed samples are not valid in GRIB";
  const bool standard = block == 8 || block == 16 || block == 32 || block == 64;
  if (!standard && !(block == 24 && (flags & AEC_NOT_ENFORCE)))
    return "CCSDS block size " + std::to_string(block) + " is not valid";
  if (rsi < 1 || rsi > 4096) return "CCSDS reference sample interval " + std::to_string(rsi) + " is not valid";
  if ((flags & AEC_RESTRICTED) && nbits > 4)
    return "CCSDS restricted options with samples of " + std::to_string(nbits) + " bits are not valid";
  return "";
}

std::string ccsds_as_simple(std::vector<unsigned char>& s5, std::vector<unsigned char>& s7, std::int64_t max_points) {
  if (s5.size() < 25) return "CCSDS data representation section shorter than its template";
  if (s7.size() < 5) return "data section shorter than its opening";
  if (const std::string why = ccsds_refused(s5); !why.empty()) return why;
  const Octets o{s5};
  const std::int64_t npts = o.u32(6);
  const int nbits = static_cast<int>(o.u8(20));
  const unsigned flags = o.u8(22), block = o.u8(23), rsi = o.u16(24);
  if (npts > max_points) return "CCSDS field of " + std::to_string(npts) + " values, the grid holds " + std::to_string(max_points);
  // libaec's sample size: one, two, three (with the 3-byte flag) or four bytes
  const int bytes = nbits <= 8 ? 1 : nbits <= 16 ? 2 : (nbits <= 24 && (flags & AEC_DATA_3BYTE)) ? 3 : 4;
  std::vector<unsigned char> out;
  if (nbits > 0 && npts > 0) {
    const auto want = static_cast<std::size_t>(npts) * static_cast<std::size_t>(bytes);
    out.resize(want);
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
    // the coder ends its stream in the block of the last sample: more left
    // than one block of samples (and its option bits) means the stream was
    // read with other parameters than it was written with
    const std::size_t left = strm.avail_in;
    const std::size_t slack = (static_cast<std::size_t>(block) * static_cast<std::size_t>(nbits) + 7) / 8 + 2;
    if (left > slack)
      return "CCSDS stream of " + std::to_string(s7.size() - 5) + " bytes has " + std::to_string(left) +
             " left after its " + std::to_string(npts) + " values (block size " + std::to_string(block) +
             ", reference sample interval " + std::to_string(rsi) + ")";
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
  const std::int64_t ndata = Octets{s5}.u32(6);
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
    const Octets q{std::span<const unsigned char>(p + n * width, width)};
    ++n;
    // a value no field holds (not a number, infinite, beyond a float, or
    // of a magnitude no quantity reaches): the message is damaged
    double d;
    if (width == 4) {
      const std::uint32_t w = q.u32(1);
      float f;
      std::memcpy(&f, &w, 4);
      d = f;
    } else {
      const std::uint64_t w = q.u64(1);
      std::memcpy(&d, &w, 8);
    }
    if (!(std::fabs(d) <= MAX_MAGNITUDE))
      return "IEEE value " + std::to_string(n) + " is " + magnitude_words(d) + ", not a value of a field";
    v[static_cast<std::size_t>(k)] = static_cast<float>(d);
  }
  grid.resize(static_cast<std::size_t>(npts));
  int ier = 0;
  g2_scanfix(nx, ny, scan & 0xff, v.data(), grid.data(), ier);
  return "";
}

std::string FieldDecoder::decode(const std::array<std::vector<unsigned char>, 8>& sec, int nx, int ny, int scan,
                                 float missing, std::vector<float>& grid, bool& refused) {
  refused = false;
  const int packing = packing_template(sec[5]);
  if (packing == 42) {
    if (std::string why = ccsds_refused(sec[5]); !why.empty()) {
      refused = true;
      return why;
    }
    s5_ = sec[5];
    s7_ = sec[7];
    if (std::string why = ccsds_as_simple(s5_, s7_, static_cast<std::int64_t>(nx) * ny); !why.empty()) return why;
  }
  std::string why;
  int nval = 0, iret = 0;
  if (packing == 4) {
    why = ieee_grid(sec[5], sec[6], sec[7], nx, ny, scan, missing, grid);
    iret = why.empty() ? 0 : GB2_FAILED;
    nval = why.empty() ? nx * ny : 0;
  } else {
    // the field's sections as they are (no record made of them), CCSDS
    // data as their simple-packing rewrite
    std::array<std::span<const unsigned char>, 8> parts{};
    for (std::size_t k = 1; k <= 7; ++k)
      parts[k] = packing == 42 && k == 5 ? s5_ : packing == 42 && k == 7 ? s7_ : sec[k];
    LogCapture cap(why);
    gb2_ugem_sections(parts, 0, missing, nx, ny, scan, nval, grid, iret);
  }
  if (iret != 0 || nval != nx * ny) {
    while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
    while (!why.empty() && why.front() == ' ') why.erase(why.begin());
    for (char& c : why)
      if (c == '\n') c = ';';
    return why.empty() ? "no values" : why;
  }
  // values no field holds (a damaged reference value or scale, data
  // written without their bit map): refused by name, never passed on to
  // the drawing
  // One pass without a branch a value (the compiler makes it a vector
  // loop) finds whether there is one; the first is looked for only then.
  // The bound in float is the float just below 1e15: no float lies between
  // it and 1e15, so a float passes it exactly when it passes 1e15.
  constexpr float kMax = static_cast<float>(MAX_MAGNITUDE);
  // (floats from 2^49 to 2^50 lie 2^26 apart)
  static_assert(static_cast<double>(kMax) <= MAX_MAGNITUDE && static_cast<double>(kMax) + 67108864.0 > MAX_MAGNITUDE &&
                kMax >= 562949953421312.0f && kMax < 1125899906842624.0f);
  // Simple packing: every value lies between those of the least and the
  // greatest packed integer (each step of the unpacking, (x 2^E + R) /
  // 10^D rounded to single precision, keeps the order of x), so two values
  // answer for all of them.
  if (packing == 0 && sec[5].size() >= 20) {
    const Octets o{sec[5]};
    const unsigned nbits = o.u8(20);
    const auto sm16 = [&](std::size_t at) {
      const unsigned v = o.u16(at);
      return (v & 0x8000u) ? -static_cast<int>(v & 0x7fffu) : static_cast<int>(v);
    };
    const double ref = static_cast<double>(g2_ieee1(o.u32(12)));
    const double bscale = g2_ipow(2.0, sm16(16)), dscale = g2_ipow(10.0, sm16(18));
    const auto value = [&](double x) { return static_cast<float>((x * bscale + ref) / dscale); };
    const float lo = value(0), hi = value(std::ldexp(1.0, static_cast<int>(nbits)) - 1);
    // (half the bound: far from it, however the compiler rounds the steps)
    if (nbits >= 1 && nbits <= 32 && std::fabs(lo) <= kMax / 2 && std::fabs(hi) <= kMax / 2) return "";
  }
  int any = 0;
  for (const float v : grid) any |= static_cast<int>(v != missing) & static_cast<int>(!(std::fabs(v) <= kMax));
  if (!any) return "";
  for (std::size_t k = 0; k < grid.size(); ++k)
    if (grid[k] != missing && !(std::fabs(grid[k]) <= MAX_MAGNITUDE)) {
      refused = true;
      return "value " + std::to_string(k + 1) + " is " + magnitude_words(grid[k]) + ", not a value of a field";
    }
  return "";
}

}  // namespace zv::gribconv
