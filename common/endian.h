/*
 * Reads and writes fixed-width numbers and text at raw byte positions, lowest byte first whatever
 * the host's own order. The get and put functions do no bounds checks, so the caller must supply
 * enough bytes at p. Signed and float forms go through the unsigned ones, which keeps the byte
 * order in one place. Bytes builds on the put functions, making room at its end before each value
 * is written.
 */
#pragma once
// Explicit little-endian encode/decode of the binary fields of our files.
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace zv::le {

inline std::uint16_t get_u16(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::int16_t get_i16(const unsigned char* p) { return static_cast<std::int16_t>(get_u16(p)); }
// Each byte is widened to 32 unsigned bits before the shift; as a plain int, a top byte of 0x80 or
// more would shift into the sign bit.
inline std::uint32_t get_u32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::int32_t get_i32(const unsigned char* p) { return static_cast<std::int32_t>(get_u32(p)); }
// The bits are copied with memcpy because reading the integer through a float pointer would break
// the aliasing rules.
inline float get_f32(const unsigned char* p) {
  std::uint32_t u = get_u32(p);
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}
inline std::string get_text(const unsigned char* p, std::size_t n) {
  return std::string(reinterpret_cast<const char*>(p), n);
}

// 0x1234 is stored as 34 12.
inline void put_u16(unsigned char* p, std::uint16_t v) {
  p[0] = static_cast<unsigned char>(v & 0xff);
  p[1] = static_cast<unsigned char>(v >> 8);
}
// 16-bit fields wrap as 16-bit values.
inline void put_i16(unsigned char* p, std::int32_t v) { put_u16(p, static_cast<std::uint16_t>(v & 0xffff)); }
inline void put_u32(unsigned char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>((v >> (8 * i)) & 0xff);
}
inline void put_i32(unsigned char* p, std::int32_t v) { put_u32(p, static_cast<std::uint32_t>(v)); }
inline void put_f32(unsigned char* p, float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, 4);
  put_u32(p, u);
}
// n floats in a row of 4n bytes: one copy on a little-endian host.
inline void put_f32s(unsigned char* p, const float* v, std::size_t n) {
  if constexpr (std::endian::native == std::endian::little) {
    // With n of 0 the copy is skipped, so v and p may then be null.
    if (n > 0) std::memcpy(p, v, 4 * n);
  } else {
    for (std::size_t k = 0; k < n; ++k) put_f32(p + 4 * k, v[k]);
  }
}
// A name of n characters, blank-padded or cut.
inline void put_text(unsigned char* p, std::string_view s, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) p[i] = static_cast<unsigned char>(i < s.size() ? s[i] : ' ');
}

// Growing byte buffer for writers and test fixtures.
class Bytes {
 public:
  // Each appender returns the buffer, so calls chain: i16(-2).text("AB", 4) gives FE FF 41 42 20
  // 20.
  Bytes& i16(std::int32_t v) { grow(2); put_i16(end(2), v); return *this; }
  Bytes& u16(std::uint16_t v) { grow(2); put_u16(end(2), v); return *this; }
  Bytes& i32(std::int32_t v) { grow(4); put_i32(end(4), v); return *this; }
  Bytes& u32(std::uint32_t v) { grow(4); put_u32(end(4), v); return *this; }
  Bytes& f32(float v) { grow(4); put_f32(end(4), v); return *this; }
  Bytes& text(std::string_view s, std::size_t n) { grow(n); put_text(end(n), s, n); return *this; }
  Bytes& fill(std::size_t n, unsigned char b = 0) { b_.insert(b_.end(), n, b); return *this; }
  Bytes& raw(const std::vector<unsigned char>& v) { b_.insert(b_.end(), v.begin(), v.end()); return *this; }
  const std::vector<unsigned char>& data() const { return b_; }
  // An append may move the storage, so pointers into the bytes do not outlast the next one.
  std::vector<unsigned char>& data() { return b_; }
  std::size_t size() const { return b_.size(); }

 private:
  void grow(std::size_t n) { b_.resize(b_.size() + n); }
  // Start of the last n bytes. It must be called after grow(n), with the same n, since growing can
  // reallocate and only then do those bytes exist.
  unsigned char* end(std::size_t n) { return b_.data() + b_.size() - n; }
  std::vector<unsigned char> b_;
};

}  // namespace zv::le
