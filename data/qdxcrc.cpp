// The CRC-32 of the check words (data/qdxfmt.h).  Two ways to the same
// value: the byte-at-a-time table method taken eight bytes at a time
// ("slicing by eight": table k holds the CRC of a byte followed by k zero
// bytes), and on x86-64 processors with carry-less multiplication the
// folding method of Gopal et al., "Fast CRC Computation for Generic
// Polynomials Using PCLMULQDQ Instruction" (Intel, 2009): the message is
// folded 64 bytes at a time by multiplying with x^544 and x^480 modulo the
// polynomial, then into 16 bytes, 8 and 4, and reduced to 32 bits by
// Barrett's method.  A field of 1799 x 1059 values is checked in about
// 1 ms by folding, 10 ms by the tables, 100 ms bit by bit.
#include <cstddef>
#include <cstdint>

#include "data/qdxfmt.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define ZV_CRC_FOLDING 1
#endif

namespace zv::qdx {

namespace {

constexpr std::uint32_t kPoly = 0xEDB88320u;  // x^32 + ... + 1, reflected, without x^32

struct Tables {
  std::uint32_t t[8][256];
};
constexpr Tables make_tables() {
  Tables x{};
  for (std::uint32_t b = 0; b < 256; ++b) {
    std::uint32_t c = b;
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (kPoly & (0u - (c & 1u)));
    x.t[0][b] = c;
  }
  for (int k = 1; k < 8; ++k)
    for (std::uint32_t b = 0; b < 256; ++b) x.t[k][b] = (x.t[k - 1][b] >> 8) ^ x.t[0][x.t[k - 1][b] & 0xffu];
  return x;
}
constexpr Tables kTables = make_tables();

// The CRC state (inverted) carried over n bytes by the tables.
std::uint32_t by_tables(const unsigned char* p, std::size_t n, std::uint32_t crc) {
  const auto& t = kTables.t;
  for (; n >= 8; n -= 8, p += 8) {
    // the bytes in their order, whatever the host's
    const std::uint32_t lo = crc ^ (std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
                                    std::uint32_t{p[3]} << 24);
    const std::uint32_t hi =
        std::uint32_t{p[4]} | std::uint32_t{p[5]} << 8 | std::uint32_t{p[6]} << 16 | std::uint32_t{p[7]} << 24;
    crc = t[7][lo & 0xffu] ^ t[6][(lo >> 8) & 0xffu] ^ t[5][(lo >> 16) & 0xffu] ^ t[4][lo >> 24] ^
          t[3][hi & 0xffu] ^ t[2][(hi >> 8) & 0xffu] ^ t[1][(hi >> 16) & 0xffu] ^ t[0][hi >> 24];
  }
  for (; n > 0; --n, ++p) crc = (crc >> 8) ^ t[0][(crc ^ *p) & 0xffu];
  return crc;
}

#ifdef ZV_CRC_FOLDING

// x^e modulo the polynomial, bit-reflected and doubled (33 bits), as the
// folding multiplies by it.
constexpr std::uint64_t fold_constant(int e) {
  std::uint32_t r = 0x80000000u;  // x^0, reflected
  for (int i = 0; i < e; ++i) r = (r & 1u) ? (r >> 1) ^ kPoly : r >> 1;
  return std::uint64_t{r} << 1;
}
// floor(x^64 / P), bit-reflected in 33 bits: Barrett's factor, by long
// division of polynomials over GF(2).
constexpr std::uint64_t barrett_mu() {
  constexpr std::uint64_t p33 = 0x104C11DB7u;  // P in the normal order, x^32 included
  std::uint64_t r = 0, q = 0;
  for (int i = 64; i >= 0; --i) {
    r = (r << 1) | (i == 64 ? 1u : 0u);  // the dividend's bit i brought down
    q <<= 1;
    if (r & (std::uint64_t{1} << 32)) {
      r ^= p33;
      q |= 1u;
    }
  }
  std::uint64_t m = 0;
  for (int i = 0; i < 33; ++i) m |= ((q >> i) & 1u) << (32 - i);
  return m;
}
constexpr std::uint64_t kFold4Hi = fold_constant(4 * 128 + 32), kFold4Lo = fold_constant(4 * 128 - 32);
constexpr std::uint64_t kFold1Hi = fold_constant(128 + 32), kFold1Lo = fold_constant(128 - 32);
constexpr std::uint64_t kFold64 = fold_constant(64);
constexpr std::uint64_t kPolyReflected = (std::uint64_t{kPoly} << 1) | 1u;  // P reflected in 33 bits
constexpr std::uint64_t kMu = barrett_mu();
static_assert(kMu == 0x1F7011641u, "Barrett's factor of the CRC-32 polynomial");

__attribute__((target("pclmul,sse4.1"))) inline __m128i fold(__m128i a, __m128i b, __m128i k) {
  return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(a, k, 0x11), _mm_clmulepi64_si128(a, k, 0x00)), b);
}

__attribute__((target("pclmul,sse4.1"))) inline __m128i load(const unsigned char* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// The CRC state (inverted) carried over n bytes, n at least 64 and a
// multiple of 16.
__attribute__((target("pclmul,sse4.1"))) std::uint32_t by_folding(const unsigned char* p, std::size_t n,
                                                                    std::uint32_t crc) {
  const __m128i k4 = _mm_set_epi64x(static_cast<long long>(kFold4Lo), static_cast<long long>(kFold4Hi));
  const __m128i k1 = _mm_set_epi64x(static_cast<long long>(kFold1Lo), static_cast<long long>(kFold1Hi));
  __m128i x1 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(static_cast<int>(crc)));
  __m128i x2 = load(p + 16), x3 = load(p + 32), x4 = load(p + 48);
  p += 64;
  n -= 64;
  for (; n >= 64; n -= 64, p += 64) {
    x1 = fold(x1, load(p), k4);
    x2 = fold(x2, load(p + 16), k4);
    x3 = fold(x3, load(p + 32), k4);
    x4 = fold(x4, load(p + 48), k4);
  }
  x1 = fold(x1, x2, k1);
  x1 = fold(x1, x3, k1);
  x1 = fold(x1, x4, k1);
  for (; n >= 16; n -= 16, p += 16) x1 = fold(x1, load(p), k1);
  // 128 bits to 64, to 32 (times x^64), then Barrett's reduction
  const __m128i low32 = _mm_setr_epi32(-1, 0, -1, 0);
  x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(x1, k1, 0x10));
  const __m128i upper = _mm_srli_si128(x1, 4);
  x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, low32), _mm_set_epi64x(0, static_cast<long long>(kFold64)), 0x00),
                     upper);
  const __m128i pm = _mm_set_epi64x(static_cast<long long>(kMu), static_cast<long long>(kPolyReflected));
  __m128i y = _mm_clmulepi64_si128(_mm_and_si128(x1, low32), pm, 0x10);
  y = _mm_clmulepi64_si128(_mm_and_si128(y, low32), pm, 0x00);
  return static_cast<std::uint32_t>(_mm_extract_epi32(_mm_xor_si128(x1, y), 1));
}

bool can_fold() {
  static const bool yes = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
  return yes;
}

#endif

}  // namespace

std::uint32_t crc32(const unsigned char* p, std::size_t n, std::uint32_t crc) {
  crc = ~crc;
#ifdef ZV_CRC_FOLDING
  if (n >= 64 && can_fold()) {
    const std::size_t whole = n & ~std::size_t{15};
    crc = by_folding(p, whole, crc);
    p += whole;
    n -= whole;
  }
#endif
  return ~by_tables(p, n, crc);
}

}  // namespace zv::qdx
