// GRIB2 section 7: the data decoders; the field post-processing (bit map,
// quasi-regular rows, missing-value substitutes, scaling, scanning order);
// the record decode gb2_ugem and its callers DP_UGB2 and DM_RPKG2.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "common/paths.h"
#include "common/runlog.h"
#include "gempak/dmfile.h"
#include "gempak/grib2.h"
#include "kit/bigendian.h"
#include "kit/codestream.h"

namespace zv {

namespace {

// Calls f(k, value) for n values of nbits (1 to 32) bits from bit `pos` on.
// The caller has checked that the values lie inside the bytes.
template <class F>
inline void each_value(const unsigned char* p, std::size_t size, std::uint64_t pos, int nbits, std::size_t n, F&& f) {
  // Built in 64 bits because nbits may be 32, and shifting a 32-bit one by 32 is undefined.
  const std::uint64_t mask = (std::uint64_t{1} << nbits) - 1;
  std::size_t k = 0;
  // Fast part: eight whole bytes readable at every value's first byte.
  for (; k < n; ++k, pos += static_cast<std::uint64_t>(nbits)) {
    const std::size_t byte = static_cast<std::size_t>(pos >> 3);
    // An eight-byte load from here would cross the end of the bytes. k and pos keep their values,
    // so the second loop carries on with this same value.
    if (byte + 8 > size) break;
    std::uint64_t v;
    std::memcpy(&v, p + byte, 8);
    // The first byte in memory has to become the most significant, since the values are packed
    // from the high bit down. The swap does this on a little-endian host.
    v = __builtin_bswap64(v);
    // With pos 13 and nbits 10 the load starts at byte 1, 5 bits are skipped, and the shift is 64
    // - 5 - 10 = 49. At most 7 + 32 = 39 bits are needed, so one 64-bit word holds a value
    // wherever it begins.
    f(k, static_cast<std::uint32_t>((v >> (64 - static_cast<int>(pos & 7) - nbits)) & mask));
  }
  // The last values, where fewer than eight bytes remain. Places behind the end count as zero
  // bytes; they only fill the word, because the caller has checked that the values' own bits lie
  // inside.
  for (; k < n; ++k, pos += static_cast<std::uint64_t>(nbits)) {
    const std::size_t byte = static_cast<std::size_t>(pos >> 3);
    std::uint64_t v = 0;
    for (std::size_t b = 0; b < 8; ++b) v = (v << 8) | (byte + b < size ? p[byte + b] : 0u);
    f(k, static_cast<std::uint32_t>((v >> (64 - static_cast<int>(pos & 7) - nbits)) & mask));
  }
}

// n values of B whole bytes each (big-endian) from p, each through f into
// out (the caller has checked that p holds them).
template <int B, class F>
void whole_byte_values(const unsigned char* p, std::size_t n, float* out, F&& f) {
  // x has 32 bits, so B may be 4 at most; with B = 2 the bytes 0x01 0x02 give 258.
  for (std::size_t k = 0; k < n; ++k, p += B) {
    std::uint32_t x = 0;
    for (int b = 0; b < B; ++b) x = (x << 8) | p[b];
    out[k] = f(x);
  }
}

// True when n values of nbits bits from bit pos on lie inside size bytes. It divides the bits left
// instead of multiplying n by nbits, so a huge n cannot overflow: 10 bytes from bit 8 on leave 72
// bits, room for 6 values of 12 bits. Width 0 needs no bits and fits for every n, as long as pos
// itself is not past the end.
bool fits_bits(std::size_t size, std::uint64_t pos, std::uint64_t n, int nbits) {
  const std::uint64_t avail = static_cast<std::uint64_t>(size) * 8;
  if (pos > avail) return false;
  if (nbits == 0) return true;
  return n <= (avail - pos) / static_cast<std::uint64_t>(nbits);
}

// The scaling of packed integers, Y = (R + X 2^E) / 10^D, worked in double
// and rounded to float once: in float, 10^-D (0.1, 0.01, ...) is itself
// rounded and a second rounding follows the sum, which left amounts such
// as 0.0014 a unit of the last place away from the value the message
// codes.  The power of ten divides (exact up to 10^22), as the formula
// says, so a whole number of the decimal unit comes out exactly.
struct Scale {
  // ref is R, bscale is 2^E and dscale is 10^D. With R = 0, E = 0 and D = 4 the packed integer 14
  // becomes 14 / 10000 = 0.0014.
  double ref, bscale, dscale;
  float value(double x) const { return static_cast<float>((x * bscale + ref) / dscale); }
};
// Reads the first three template entries without a size check, so each decoder tests the
// template's length before it calls this. Entry 0 holds the bits of an IEEE float, not a number to
// convert; entries 1 and 2 are the exponents E and D.
Scale scale_of(const std::vector<std::int64_t>& t) {
  Scale s;
  s.ref = static_cast<double>(g2_ieee1(static_cast<std::uint32_t>(t[0])));
  s.bscale = g2_ipow(2.0, static_cast<int>(t[1]));
  s.dscale = g2_ipow(10.0, static_cast<int>(t[2]));
  return s;
}

// The substitute for missing points held in entry k: 7 for primary, 8 for secondary. Entry 4 tells
// how the word is meant: 0 means the bits of an IEEE float, otherwise an integer that is
// converted. comunpack writes these values and decode_sections looks for them again, so both have
// to get them from here.
float substitute(const std::vector<std::int64_t>& t, std::size_t k) {
  return t[4] == 0 ? g2_ieee1(static_cast<std::uint32_t>(t[k])) : static_cast<float>(t[k]);
}

}  // namespace

// ------------------------------------------------------------ decoders

int simunpack(std::span<const unsigned char> cpack, const std::vector<std::int64_t>& t, std::int64_t ndpts,
              float* fld) {
  // Entries 0 to 3 are read below. A negative count is refused before it is turned into a size_t,
  // where it would become enormous.
  if (t.size() < 4 || ndpts < 0) return 1;
  const Scale s = scale_of(t);
  const std::int64_t nbits = t[3];
  const auto n = static_cast<std::size_t>(ndpts);
  // (a field of 0 bits is R everywhere, as eccodes reads it)
  if (nbits == 0) {
    // This case comes before the check of the packed bytes, since a constant field needs none and
    // cpack may be empty.
    std::fill(fld, fld + n, static_cast<float>(s.ref));
    return 0;
  }
  // Neither whole_byte_values nor each_value checks the end of the data, so this test has to stay
  // ahead of both. The limit of 32 also keeps each value inside the uint32_t they hand on.
  if (nbits > 32 || !fits_bits(cpack.size(), 0, n, static_cast<int>(nbits))) return 1;
  const auto value = [&s](std::uint32_t x) { return s.value(static_cast<double>(x)); };
  // Values of whole bytes (8, 16, 24 or 32 bits, the most common widths)
  // read byte by byte, a loop the compiler unrolls; other widths through
  // the general bit reader.
  switch (nbits) {
    case 8: whole_byte_values<1>(cpack.data(), n, fld, value); return 0;
    case 16: whole_byte_values<2>(cpack.data(), n, fld, value); return 0;
    case 24: whole_byte_values<3>(cpack.data(), n, fld, value); return 0;
    case 32: whole_byte_values<4>(cpack.data(), n, fld, value); return 0;
    default: break;
  }
  // Widths such as 12 bits, where values begin in the middle of a byte, start at bit 0 of the data
  // and follow each other without padding.
  each_value(cpack.data(), cpack.size(), 0, static_cast<int>(nbits), n,
             [&](std::size_t k, std::uint32_t x) { fld[k] = value(x); });
  return 0;
}

// Complex packing: the values come in groups, each with its own reference, bit width and length.
// The three descriptor lists are read first and checked as a whole against the section and ndpts,
// then every group is expanded to integers as reference plus packed value. For template 3 the
// spatial differences are summed up again, and only then are the integers scaled to floats.
// Missing points are carried in a separate array of marks, so they neither enter the differencing
// nor get scaled.
int comunpack(const G2Log& log, std::span<const unsigned char> cpack, int idrsnum,
              const std::vector<std::int64_t>& t, std::int64_t ndpts, float* fld) {
  log.line("comunpack start: ");
  // Writes the reason and the closing line, then gives the 1 that callers return at once.
  // g2_unpack7 turns it into code 7, and unpack_failure picks the reason out of the log text for
  // the run log.
  auto fail = [&](const char* why) {
    log.line("comunpack: %s", why);
    log.line("comunpack end ");
    return 1;
  };
  // Template 2 is read up to entry 15; entries 16 and 17, the order of differencing and the octets
  // per extra descriptor, are needed only for template 3.
  if (t.size() < 16 || (idrsnum == 3 && t.size() < 18) || ndpts < 0) return fail("template too short");
  const Scale s = scale_of(t);
  const auto n = static_cast<std::size_t>(ndpts);
  const std::int64_t ngroups = t[9];
  // Without groups there are no descriptors to read, and the reference value stands for the whole
  // field.
  if (ngroups == 0) {
    std::fill(fld, fld + n, static_cast<float>(s.ref));
    log.line("comunpack end ");
    return 0;
  }
  const std::int64_t nbitsgref = t[3], nbitsgwidth = t[11], nbitsglen = t[15];
  if (nbitsgref > 32 || nbitsgwidth > 32 || nbitsglen > 32) return fail("bit width above 32");
  // This also bounds the descriptor storage by the number of values, which g2_unpack7 has already
  // held to G2_MAXPTS.
  if (ngroups > ndpts) return fail("more groups than values");
  // Missing value management: 0 none, 1 primary missing values, 2 primary and secondary.
  const int mgmt = static_cast<int>(t[6]);
  const unsigned char* p = cpack.data();
  const std::size_t size = cpack.size();
  std::uint64_t pos = 0;
  // Reads one value at pos and moves pos on only when the read succeeded.
  auto read1 = [&](int nbits, std::uint32_t& v) {
    if (!g2_bits(cpack, pos, nbits, 1, &v)) return false;
    pos += static_cast<std::uint64_t>(nbits);
    return true;
  };
  // Spatial differencing: the first one or two values and the minimum.
  int order = 0;
  std::int64_t ival1 = 0, ival2 = 0, minsd = 0;
  if (idrsnum == 3) {
    order = static_cast<int>(t[16]);
    const std::int64_t nbytes = t[17];
    // Order 0 without extra descriptors, as eccodes writes when it repacks
    // a field, is complex packing without differencing.
    if (order == 0 && nbytes != 0) return fail("no spatial differencing but extra descriptors");
    if (order != 0 && order != 1 && order != 2) return fail("order of spatial differencing not 0, 1 or 2");
    if (nbytes < 0 || nbytes > 4) return fail("extra descriptors wider than 4 octets");
    // With no extra descriptors the first values and the minimum stay 0.
    if (nbytes > 0) {
      const int nb = static_cast<int>(8 * nbytes);
      std::uint32_t v = 0;
      if (!read1(nb, v)) return fail("extra descriptors run past the end");
      ival1 = v;
      if (order == 2) {
        // Only second order stores a second starting value; it lies between the first one and the
        // minimum.
        if (!read1(nb, v)) return fail("extra descriptors run past the end");
        ival2 = v;
      }
      if (!read1(nb, v)) return fail("extra descriptors run past the end");
      // The minimum is stored as sign and magnitude, not two's complement. With 2 octets the word
      // 0x8005 has bit 15 set and magnitude 5, so minsd becomes -5.
      const std::uint64_t sign = std::uint64_t{1} << (nb - 1);
      minsd = static_cast<std::int64_t>(v & (sign - 1));
      if (v & sign) minsd = -minsd;
    }
  }
  const auto ng = static_cast<std::size_t>(ngroups);
  // the group descriptors lie in the section before their storage is made
  // (a damaged count of groups costs no allocation the data cannot fill)
  const std::uint64_t descbits = static_cast<std::uint64_t>(ng) *
                                 static_cast<std::uint64_t>(nbitsgref + nbitsgwidth + nbitsglen);
  // The first test keeps the subtraction in the second from wrapping below zero. descbits leaves
  // out the padding between the lists, so the reads below still check their own ends.
  if (pos > static_cast<std::uint64_t>(size) * 8 || descbits > static_cast<std::uint64_t>(size) * 8 - pos)
    return fail("group descriptors run past the end of the section");
  // Each descriptor list begins on a whole octet: pos 13 moves to 16, while 16 stays where it is.
  auto octet_align = [&] { pos = (pos + 7) / 8 * 8; };
  std::vector<std::uint32_t> gref(ng), gwidth(ng), glen(ng);
  if (!g2_bits(cpack, pos, static_cast<int>(nbitsgref), ng, gref.data())) return fail("group references run past the end");
  pos += static_cast<std::uint64_t>(nbitsgref) * ng;
  octet_align();
  if (!g2_bits(cpack, pos, static_cast<int>(nbitsgwidth), ng, gwidth.data()))
    return fail("group widths run past the end");
  pos += static_cast<std::uint64_t>(nbitsgwidth) * ng;
  octet_align();
  if (!g2_bits(cpack, pos, static_cast<int>(nbitsglen), ng, glen.data()))
    return fail("group lengths run past the end");
  pos += static_cast<std::uint64_t>(nbitsglen) * ng;
  octet_align();
  // Widths and lengths, checked: the lengths add up to the number of values
  // and the group data fit in the section.
  std::uint64_t total = 0, databits = 0;
  std::vector<std::int64_t> len(ng);
  for (std::size_t g = 0; g < ng; ++g) {
    // The stored width is an offset from the reference width in entry 10: stored 3 with a
    // reference of 2 means 5 bits per value.
    const std::int64_t w = static_cast<std::int64_t>(gwidth[g]) + t[10];
    if (w < 0 || w > 32) return fail("group width above 32");
    // From here on gwidth holds the real widths, which the expansion loop below relies on.
    gwidth[g] = static_cast<std::uint32_t>(w);
    // A length is the stored number times the increment in entry 13 plus the reference in entry
    // 12: stored 3, increment 2 and reference 10 give 16 values. The last group rarely fits that
    // pattern, so its true length is given in entry 14 and its stored number is ignored.
    const std::int64_t l = g + 1 == ng ? t[14] : static_cast<std::int64_t>(glen[g]) * t[13] + t[12];
    if (l < 0 || l > ndpts) return fail("group length outside the values");
    len[g] = l;
    total += static_cast<std::uint64_t>(l);
    // Tested in every round, so the sum stays small and no group can later be written behind the
    // end of the work arrays.
    if (total > static_cast<std::uint64_t>(ndpts)) return fail("group lengths add up to more than the values");
    databits += static_cast<std::uint64_t>(l) * static_cast<std::uint64_t>(w);
  }
  // Too few values are refused as well: the work arrays keep what an earlier call left in them, so
  // each point must belong to a group.
  if (total != static_cast<std::uint64_t>(ndpts)) return fail("group lengths do not add up to the values");
  // each_value reads without checks; this test is what keeps the groups' data inside the section.
  if (pos > static_cast<std::uint64_t>(size) * 8 || databits > static_cast<std::uint64_t>(size) * 8 - pos)
    return fail("group data run past the end of the section");
  // The integers, with the missing points marked (1 primary, 2 secondary).
  // Work arrays of this thread, kept between calls: large fields cost no
  // fresh pages each time.
  thread_local std::vector<std::int64_t> ifld;
  thread_local std::vector<unsigned char> miss;
  ifld.resize(n);
  // Empty when there is no missing value management, so each look at miss has to test mgmt first.
  miss.resize(mgmt ? n : 0);
  // The highest codes a reference can take mark a missing group: with 8-bit references 255 is
  // primary and 254 secondary missing.
  const std::uint64_t refmiss1 = (std::uint64_t{1} << nbitsgref) - 1;
  const std::uint64_t refmiss2 = refmiss1 - 1;
  std::size_t at = 0;
  for (std::size_t g = 0; g < ng; ++g) {
    const int w = static_cast<int>(gwidth[g]);
    const auto l = static_cast<std::size_t>(len[g]);
    const std::int64_t ref = gref[g];
    // A group of width 0 has no data bits: all its points equal the reference. With no packed
    // values to carry a missing code, the reference itself has to tell whether the whole group is
    // missing.
    if (w == 0) {
      unsigned char m = 0;
      if (mgmt == 1 || mgmt == 2) {
        if (static_cast<std::uint64_t>(ref) == refmiss1) m = 1;
        else if (mgmt == 2 && static_cast<std::uint64_t>(ref) == refmiss2) m = 2;
      }
      std::fill(ifld.begin() + static_cast<std::ptrdiff_t>(at), ifld.begin() + static_cast<std::ptrdiff_t>(at + l), ref);
      if (mgmt) std::fill(miss.begin() + static_cast<std::ptrdiff_t>(at), miss.begin() + static_cast<std::ptrdiff_t>(at + l), m);
    } else if (mgmt == 1 || mgmt == 2) {
      // In a group with data the missing codes are the highest values of its own width: with w = 4
      // these are 15 and 14. The shift is done in 64 bits because w may be 32.
      const std::uint32_t m1 = static_cast<std::uint32_t>((std::uint64_t{1} << w) - 1);
      const std::uint32_t m2 = m1 - 1;
      std::int64_t* out = ifld.data() + at;
      unsigned char* mo = miss.data() + at;
      each_value(p, size, pos, w, l, [&](std::size_t k, std::uint32_t x) {
        // The sum is stored for missing points too, but it is not used: the steps below go by the
        // marks in mo.
        out[k] = ref + x;
        mo[k] = x == m1 ? 1 : (mgmt == 2 && x == m2) ? 2 : 0;
      });
    } else {
      std::int64_t* out = ifld.data() + at;
      each_value(p, size, pos, w, l, [&](std::size_t k, std::uint32_t x) { out[k] = ref + x; });
    }
    // Groups follow each other without alignment; a group of width 0 moves only at, not pos.
    pos += static_cast<std::uint64_t>(l) * static_cast<std::uint64_t>(w);
    at += l;
  }
  // Undo the spatial differencing over the points that are not missing
  // (wrapping arithmetic: damaged data may not overflow into undefined
  // behaviour).
  if (order) {
    // The sum is formed in unsigned arithmetic, where wrapping is defined, and converted back; sub
    // does the same for differences.
    auto add = [](std::int64_t a, std::int64_t b) {
      return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
    };
    auto sub = [](std::int64_t a, std::int64_t b) {
      return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b));
    };
    // The last and the last but one restored values. They and seen count only points with data, so
    // a gap of missing points is bridged as if its neighbours were adjacent.
    std::int64_t prev1 = 0, prev2 = 0;
    std::size_t seen = 0;
    for (std::size_t k = 0; k < n; ++k) {
      if (mgmt && miss[k]) continue;
      std::int64_t v;
      // The first one or two points take the starting values, whatever the groups hold there. With
      // order 1, a previous value of 10, minsd -1 and a stored 3 give 3 - 1 + 10 = 12. With order
      // 2, previous values 10 and 12, minsd -1 and a stored 3 give 3 - 1 + 2 * 12 - 10 = 16.
      if (seen == 0) v = ival1;
      else if (seen == 1 && order == 2) v = ival2;
      else if (order == 1) v = add(add(ifld[k], minsd), prev1);
      else v = sub(add(add(ifld[k], minsd), add(prev1, prev1)), prev2);
      ifld[k] = v;
      // prev2 must take the old prev1 before prev1 is replaced.
      prev2 = prev1;
      prev1 = v;
      ++seen;
    }
  }
  // Looked up once before the loop. Missing points get the substitutes unscaled; decode_sections
  // exchanges them for the caller's missing value later.
  const float rmiss1 = mgmt ? substitute(t, 7) : 0.0f;
  const float rmiss2 = mgmt ? substitute(t, 8) : 0.0f;
  for (std::size_t k = 0; k < n; ++k) {
    if (mgmt && miss[k]) fld[k] = miss[k] == 1 ? rmiss1 : rmiss2;
    else fld[k] = s.value(static_cast<double>(ifld[k]));
  }
  log.line("comunpack end ");
  return 0;
}

// Spectral complex packing: fld receives pairs of coefficients, ordered by m and within it by nn.
// The data start with Ts unpacked 32-bit floats for the subset of low wave numbers, followed by
// the remaining values as packed integers. The packed ones were weighted by a power of nn * (nn +
// 1) before packing, which tscale takes back. JJ, KK and MM give the truncation of the field, JS,
// KS and MS that of the subset.
int specunpack(std::span<const unsigned char> cpack, const std::vector<std::int64_t>& t, std::int64_t ndpts,
               std::int64_t JJ, std::int64_t KK, std::int64_t MM, float* fld) {
  if (t.size() < 10 || ndpts < 0) return 1;
  const auto n = static_cast<std::size_t>(ndpts);
  const Scale s = scale_of(t);
  const std::int64_t nbits = t[3], P = t[4], JS = t[5], KS = t[6], MS = t[7], Ts = t[8];
  // Entry 9 gives the precision of the unpacked subset; only 1, 32-bit floats, is read here. The
  // separate status -3 lets g2_unpack7 report code 4, not decoded, instead of 7, bad data.
  if (t[9] != 1) {
    std::printf("specunpack: Cannot handle 64 or 128-bit floats.\n");
    std::fill(fld, fld + n, 0.0f);
    return -3;
  }
  // Bounds the table of scales and the loops: JJ + MM is at most 200000.
  constexpr std::int64_t maxwave = 100000;
  if (nbits < 0 || nbits > 32 || Ts < 0 || Ts > ndpts || JJ < 0 || KK < 0 || MM < 0 || JJ > maxwave ||
      KK > maxwave || MM > maxwave)
    return 1;
  if (!fits_bits(cpack.size(), 0, static_cast<std::uint64_t>(Ts), 32)) return 1;
  std::vector<std::uint32_t> w(static_cast<std::size_t>(Ts));
  g2_bits(cpack, 0, 32, w.size(), w.data());
  std::vector<float> unpk(w.size());
  g2_ieee(w.data(), unpk.data(), w.size());
  const std::uint64_t pos = static_cast<std::uint64_t>(Ts) * 32;
  // Not negative, since Ts was checked against ndpts above.
  const std::int64_t npk = ndpts - Ts;
  if (!fits_bits(cpack.size(), pos, static_cast<std::uint64_t>(npk), static_cast<int>(nbits))) return 1;
  std::vector<std::uint32_t> pk(static_cast<std::size_t>(npk));
  // With width 0 the zeros from the vector's construction stay, and each packed coefficient
  // becomes the scaled reference.
  if (nbits > 0) g2_bits(cpack, pos, static_cast<int>(nbits), pk.size(), pk.data());
  // The index nn runs up to min(JJ + m, KK), so a table of this length covers every nn the loops
  // reach.
  std::vector<double> tscale(static_cast<std::size_t>(std::max(JJ + MM, KK) + 1));
  // P is given in millionths: 500000 makes pw -0.5, and the factor for k = 2 is then 6 to the
  // power -0.5, about 0.408. Index 0 is set apart in the loop because 0 to a negative power is
  // infinite.
  const double pw = -static_cast<double>(P) * 1.0e-6;
  for (std::size_t k = 0; k < tscale.size(); ++k)
    tscale[k] = k == 0 ? 1.0 : std::pow(static_cast<double>(k) * static_cast<double>(k + 1), pw);
  // Three positions: in the output, in the unpacked subset and in the packed values. Each
  // coefficient moves inc by two and one of the other two by two.
  std::size_t inc = 0, incu = 0, incp = 0;
  for (std::int64_t m = 0; m <= MM; ++m) {
    // The highest nn of this m for the field, and below it for the subset. With JJ = KK = MM = 2
    // the rows have 3, 2 and 1 coefficients, 6 pairs or 12 values in all.
    const std::int64_t Nm = std::min(JJ + m, KK);
    const std::int64_t Ns = std::min(JS + m, KS);
    for (std::int64_t nn = m; nn <= Nm; ++nn) {
      // Room for a whole pair is checked before it is written, so a truncation larger than ndpts
      // allows ends in a failure and not behind the field.
      if (inc + 2 > n) return 1;
      // Coefficients inside the subset are ready floats and are copied as they are; the others are
      // scaled and multiplied by the factor for nn.
      if (nn <= Ns && m <= MS) {
        if (incu + 2 > unpk.size()) return 1;
        fld[inc++] = unpk[incu++];
        fld[inc++] = unpk[incu++];
      } else {
        if (incp + 2 > pk.size()) return 1;
        for (int c = 0; c < 2; ++c)
          fld[inc++] = static_cast<float>(static_cast<double>(s.value(static_cast<double>(pk[incp++]))) *
                                          tscale[static_cast<std::size_t>(nn)]);
      }
    }
  }
  return 0;
}

int jpcunpack(const G2Log& log, std::span<const unsigned char> cpack, const std::vector<std::int64_t>& t,
              std::int64_t ndpts, float* fld) {
  if (t.size() < 4 || ndpts < 0) return 1;
  const Scale s = scale_of(t);
  const auto n = static_cast<std::size_t>(ndpts);
  // As in simunpack, width 0 means a constant field, and the code stream is not looked at.
  if (t[3] == 0) {
    std::fill(fld, fld + n, static_cast<float>(s.ref));
    return 0;
  }
  // Kept by the thread between calls, so fields of similar size reuse the storage. The samples are
  // signed here, unlike those of pngunpack.
  thread_local std::vector<std::int32_t> v;
  std::string why;
  // The decoder is told how many values are expected, and its reason for refusing goes to the
  // debug log.
  if (!kit::decode_jpeg2000(cpack, n, v, why)) {
    log.line("jpcunpack: %s", why.c_str());
    return 1;
  }
  for (std::size_t k = 0; k < n; ++k) fld[k] = s.value(static_cast<double>(v[k]));
  return 0;
}

int pngunpack(const G2Log& log, std::span<const unsigned char> cpack, const std::vector<std::int64_t>& t,
              std::int64_t ndpts, float* fld) {
  if (t.size() < 4 || ndpts < 0) return 1;
  const Scale s = scale_of(t);
  const auto n = static_cast<std::size_t>(ndpts);
  // A constant field again, handled before the image is decoded.
  if (t[3] == 0) {
    std::fill(fld, fld + n, static_cast<float>(s.ref));
    return 0;
  }
  thread_local std::vector<std::uint32_t> v;
  std::string why;
  int bits = 0;
  if (!kit::decode_png(cpack, n, v, bits, why)) {
    log.line("pngunpack: %s", why.c_str());
    return 1;
  }
  // The PNG samples are the packed integers X and go through the same scaling as simple packing.
  for (std::size_t k = 0; k < n; ++k) fld[k] = s.value(static_cast<double>(v[k]));
  return 0;
}

// ------------------------------------------------------------ section 7

int g2_unpack7(const G2Log& log, std::span<const unsigned char> sec, std::uint64_t& iofst, int igdsnum,
               const std::vector<std::int64_t>& igdstmpl, int idrsnum, const std::vector<std::int64_t>& idrstmpl,
               std::int64_t ndpts, std::vector<float>& fld) {
  // The section's length in octets and its number, the 5 octets that open it.
  std::uint32_t head[2] = {0, 0};
  if (!g2_bits(sec, iofst, 32, 1, &head[0]) || !g2_bits(sec, iofst + 32, 8, 1, &head[1])) {
    log.line("g2_unpack7: section 7 shorter than its opening.");
    fld.clear();
    return G2_DAMAGED;
  }
  if (head[1] != 7) {
    log.line("g2_unpack7: Not Section 7 data.");
    log.line("g2_unpack7: Not Section 7 data.");
    fld.clear();
    return 2;
  }
  // The count comes from section 5 and is checked before the field is sized by it.
  if (ndpts < 0 || ndpts > G2_MAXPTS) {
    log.line("g2_unpack7: %lld data points are more than a grid can hold.", static_cast<long long>(ndpts));
    fld.clear();
    return G2_DAMAGED;
  }
  // Every decoder fills every value or fails: the storage is not cleared
  // (the field of the same size before it is written over, not zeroed
  // first).
  fld.resize(static_cast<std::size_t>(std::max<std::int64_t>(ndpts, 1)));
  log.line("g2_unpack7 start: idrsnum =  %d", idrsnum);
  // The data begin behind the 4 octets of length and 1 of section number. A start behind the end
  // would give an empty span, which the decoders can measure and refuse.
  const std::size_t start = static_cast<std::size_t>(iofst / 8) + 5;
  const std::span<const unsigned char> cpack = start <= sec.size() ? sec.subspan(start) : sec.subspan(sec.size());
  int bad = 0;
  switch (idrsnum) {
    case 0: bad = simunpack(cpack, idrstmpl, ndpts, fld.data()); break;
    case 2:
    case 3: bad = comunpack(log, cpack, idrsnum, idrstmpl, ndpts, fld.data()); break;
    case 40:
    // Numbers 40 and 40000 share one decoder and one layout of template entries.
    case 40000: bad = jpcunpack(log, cpack, idrstmpl, ndpts, fld.data()); break;
    case 41: bad = pngunpack(log, cpack, idrstmpl, ndpts, fld.data()); break;
    case 50:
      if (ndpts >= 1) {
        // In spectral simple packing the first coefficient is not packed but stands in template
        // entry 4 as an IEEE float. The data hold only the other ndpts - 1 values, which therefore
        // go in from fld[1] on.
        bad = simunpack(cpack, idrstmpl, ndpts - 1, fld.data() + 1);
        fld[0] = g2_ieee1(static_cast<std::uint32_t>(idrstmpl.size() > 4 ? idrstmpl[4] : 0));
      }
      break;
    case 51:
      // Grid templates 3.50 to 3.53 describe spherical harmonics, and their first three entries
      // are the truncation that specunpack needs to order the coefficients. Other grids do not
      // have it.
      if (igdsnum >= 50 && igdsnum <= 53 && igdstmpl.size() >= 3) {
        bad = specunpack(cpack, idrstmpl, ndpts, igdstmpl[0], igdstmpl[1], igdstmpl[2], fld.data());
        if (bad == -3) {
          fld.clear();
          return 4;
        }
      } else {
        log.line("g2_unpack7: Cannot use GDT 3.%d to unpack Data Section 5.51.", igdsnum);
        fld.clear();
        return 5;
      }
      break;
    default:
      log.line("g2_unpack7: Data Representation Template 5.%d not yet implemented.", idrsnum);
      fld.clear();
      return 4;
  }
  if (bad) {
    log.line("g2_unpack7: the data of template 5.%d do not decode.", idrsnum);
    // The field may be partly filled or hold values of an earlier call, so it is dropped.
    fld.clear();
    return 7;
  }
  // The offset moves by the length the section states for itself, and only after a successful
  // decode.
  iofst += static_cast<std::uint64_t>(head[0]) * 8;
  log.line("g2_unpack7 end: ierr,ndpts =  %d,%d", 0, static_cast<int>(ndpts));
  return 0;
}

// ------------------------------------------------------------ post-processing

void g2_rowlin(const float* in, std::int64_t n, float* out, int nx, const std::vector<double>& w) {
  // Leaves out untouched, so the caller has to have put a value there.
  if (n <= 0) return;
  // One point has no neighbour to interpolate with and is spread over the whole row.
  if (n == 1) {
    std::fill(out, out + nx, in[0]);
    return;
  }
  // The width in intervals. With two or more points nx must be at least 2, which g2_rowexpand
  // makes sure of.
  const std::int64_t den = nx - 1;
  for (int d = 0; d < nx; ++d) {
    // Column d lies at d * (n - 1) / (nx - 1) in the input row, kept as a whole part i and a
    // remainder f so that hits on a point are exact. With n = 3 and nx = 5, column 1 has pos 2, i
    // = 0 and f = 2, halfway between in[0] and in[1].
    const std::int64_t pos = static_cast<std::int64_t>(d) * (n - 1);
    const std::int64_t i = pos / den;
    const std::int64_t f = pos % den;
    // Copies the point without rounding, and also keeps the last column from reading in[n]: there
    // i = n - 1 and f = 0.
    if (f == 0) out[d] = in[i];
    else
      out[d] = static_cast<float>(w[static_cast<std::size_t>(f)] * in[i] +
                                  w[static_cast<std::size_t>(den - f)] * in[i + 1]);
  }
}

// Brings rows of differing length to a regular grid in two steps: g2_rowlin stretches a row to nx
// columns, then two neighbouring stretched rows are blended to give an output row. The first and
// last output rows fall on the first and last input rows. A single input row is repeated ny times.
bool g2_rowexpand(const std::vector<std::int64_t>& list_opt, const std::vector<float>& in, int nx, int ny,
                  std::vector<float>& out) {
  if (nx < 2 || ny < 2 || list_opt.empty()) return false;
  const std::size_t nin = list_opt.size();
  // Where each row begins in the input: rows of 2, 4 and 3 points start at 0, 2 and 6, with 9 as
  // the end.
  std::vector<std::int64_t> start(nin + 1, 0);
  for (std::size_t r = 0; r < nin; ++r) {
    if (list_opt[r] < 0) return false;
    start[r + 1] = start[r] + list_opt[r];
    // Checked row by row, so no row can reach behind the input. Surplus input is not refused here;
    // decode_sections compares the full sum.
    if (start[r + 1] > static_cast<std::int64_t>(in.size())) return false;
  }
  thread_local std::vector<double> w;
  thread_local std::vector<float> row;
  // The work arrays only grow, so they may be longer than nx from an earlier call; everything
  // below uses the first nx entries.
  if (w.size() < static_cast<std::size_t>(nx)) w.resize(static_cast<std::size_t>(nx));
  if (row.size() < static_cast<std::size_t>(nx)) row.resize(static_cast<std::size_t>(nx));
  // Falls from 1 at 0 to 0 at nx - 1. g2_rowlin takes w[f] for the left point and w[den - f] for
  // the right: with nx = 5 and f = 1 these are 0.75 and 0.25. It is refilled at each call because
  // nx may have changed.
  for (int i = 0; i < nx; ++i) w[static_cast<std::size_t>(i)] = static_cast<double>(nx - 1 - i) / (nx - 1);
  out.assign(static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny), 0.0f);
  auto expand = [&](std::size_t r, float* dst) {
    if (list_opt[r] == 0) return;  // a row without points stays 0
    g2_rowlin(in.data() + start[r], list_opt[r], dst, nx, w);
  };
  const std::int64_t rows_in = static_cast<std::int64_t>(nin);
  for (int j = 0; j < ny; ++j) {
    float* dst = out.data() + static_cast<std::size_t>(j) * static_cast<std::size_t>(nx);
    // Output row j lies at num / (ny - 1) among the input rows. With 3 input rows and ny = 5, row
    // 1 has num 2 and lies at 0.5, between rows 0 and 1.
    const std::int64_t num = static_cast<std::int64_t>(j) * (rows_in - 1);
    const std::int64_t i0 = num / (ny - 1);
    // Exactly on an input row: no blending, and for the last output row no access to a row i0 + 1
    // that does not exist.
    if (num % (ny - 1) == 0) {
      expand(static_cast<std::size_t>(i0), dst);
      continue;
    }
    const double y = static_cast<double>(num) / (ny - 1);
    expand(static_cast<std::size_t>(i0), dst);
    // row still holds the last blend's values, and expand leaves it as it is for an input row
    // without points, so it is zeroed first.
    std::fill(row.begin(), row.begin() + nx, 0.0f);
    expand(static_cast<std::size_t>(i0 + 1), row.data());
    // The weight of the row at i0: at position 0.25 it is 0.75, and the row behind it gets 0.25.
    const double a = 1.0 - (y - static_cast<double>(i0));
    for (int i = 0; i < nx; ++i) dst[i] = static_cast<float>(a * dst[i] + (1.0 - a) * row[static_cast<std::size_t>(i)]);
  }
  return true;
}

// Copies each output row or column from its place in the input, turned round where the scanning
// mode asks for it. With scan 0 and a 2 x 2 field a b c d, rows from the north, the output is c d
// a b. in and out must not overlap. Sizes below 1 leave out untouched with status 0.
void g2_scanfix(int nx, int ny, int scan, const float* in, float* out, int& iret) {
  iret = 0;
  if (nx <= 0 || ny <= 0) return;
  const bool west = (scan & 128) != 0;   // rows run east to west
  const bool north = (scan & 64) != 0;   // input runs south to north
  const bool cols = (scan & 32) != 0;    // stored column by column
  const bool alt = (scan & 16) != 0;     // every other row (column) reversed
  const auto NX = static_cast<std::size_t>(nx), NY = static_cast<std::size_t>(ny);
  if (!cols) {
    for (std::size_t j = 0; j < NY; ++j) {
      // The output starts in the south, so input that starts in the north is taken from its last
      // row backwards.
      const std::size_t k = north ? j : NY - 1 - j;  // input row
      // Alternation goes by the number of the input row, not the output row, with the first input
      // row in the basic direction. On odd rows the two reversals cancel when west and alt are
      // both set.
      const bool rev = west != (alt && (k & 1));
      const float* src = in + k * NX;
      float* dst = out + j * NX;
      if (!rev) std::memcpy(dst, src, NX * sizeof(float));
      else
        for (std::size_t i = 0; i < NX; ++i) dst[i] = src[NX - 1 - i];
    }
  } else {
    for (std::size_t i = 0; i < NX; ++i) {
      // Stored by columns, west decides which input column belongs to output column i, and north
      // which end of it is the south.
      const std::size_t k = west ? NX - 1 - i : i;  // input column
      const bool up = north != (alt && (k & 1));
      const float* src = in + k * NY;
      // Input columns are contiguous while the output steps by NX, which transposes the field as
      // it is copied.
      for (std::size_t j = 0; j < NY; ++j) out[j * NX + i] = src[up ? j : NY - 1 - j];
    }
  }
}

// ------------------------------------------------------------ the record

std::string gb2_debug_log_path() { return resolve("ZORVANTIX-C.TXT"); }

namespace {

// The debug log: the lines of one decode, written when it ends.  The file
// is rewritten in place and cut to the new length rather than emptied
// first: emptying a file and writing it again makes some file systems
// flush it to disk on close, which costs far more than the decode of a
// small grid.
struct LogFile {
  // G2Log writes through a pointer to this string, so the LogFile has to outlive the log that uses
  // it.
  std::string text;
  // Writing in the destructor means that each way out of a decode, the early returns included,
  // leaves its log behind.
  ~LogFile() {
    const std::string p = gb2_debug_log_path();
    if (p.empty()) return;
    const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return;  // the decode does not depend on its log
    std::size_t done = 0;
    // pwrite may take fewer bytes than offered, so the rest is offered again from where it
    // stopped; an error ends the loop.
    while (done < text.size()) {
      const ssize_t w = ::pwrite(fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
      if (w <= 0) break;
      done += static_cast<std::size_t>(w);
    }
    // Cuts off what a longer earlier log left behind the new text, or behind the part that could
    // be written.
    if (::ftruncate(fd, static_cast<off_t>(done)) != 0) done = 0;
    ::close(fd);
  }
  LogFile() = default;
  // A copy would write the same file a second time when it is destroyed.
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;
};

}  // namespace

namespace {

// What a section's unpacking said when it failed, in words for the run log:
// the section ("section 7 (data) does not unpack") and the routines' lines
// after the last call (such as "JPEG 2000 code stream does not decode: ..."),
// the progress lines left out.
std::string unpack_failure(const std::string& text) {
  static const char* const names[] = {"", "identification", "local use", "grid definition", "product definition",
                                      "data representation", "bit map", "data"};
  // Must match the start of the lines decode_sections logs before its unpacker calls; the digit
  // behind it is the section. Other wording there would leave the run log with only the general
  // message.
  const std::string call = "gb2_ugem: call g2_unpack";
  // The last such line belongs to the unpacker that failed, since decode_sections makes no further
  // call after a failure.
  const std::size_t at = text.rfind(call);
  int section = 0;
  std::string said;
  if (at != std::string::npos && at + call.size() < text.size()) {
    section = text[at + call.size()] - '0';
    std::size_t p = text.find('\n', at);
    while (p != std::string::npos && p + 1 < text.size()) {
      const std::size_t e = text.find('\n', p + 1);
      std::string l = text.substr(p + 1, e == std::string::npos ? std::string::npos : e - p - 1);
      p = e;
      if (l.empty() || l.find(" start") != std::string::npos || l.find("WORKED") != std::string::npos ||
          l.starts_with("Could not unpack"))
        continue;
      // Drops a routine's name in front, so "comunpack: bit width above 32" becomes "bit width
      // above 32". A text with a space before its first ": " is kept whole, since that is a
      // sentence and not a name.
      if (const std::size_t c = l.find(": "); c != std::string::npos && l.find(' ') > c) l.erase(0, c + 2);
      while (!l.empty() && (l.back() == '.' || l.back() == ' ')) l.pop_back();
      said += (said.empty() ? "" : "; ") + l;
    }
  }
  std::string out = section >= 1 && section <= 7
                        ? "section " + std::to_string(section) + " (" + names[section] + ") does not unpack"
                        : std::string("the sections do not unpack");
  return said.empty() ? out : out + ": " + said;
}

}  // namespace

namespace {

// The sections of one field unpacked and decoded into grid (see gb2_ugem),
// the steps written to log, whose text so far is text.
void decode_sections(const G2Log& log, const std::string& text, const std::array<std::span<const unsigned char>, 8>& sec,
                     const std::array<bool, 8>& present, int power, float rmsval, int nx, int ny, int scan, int& nval,
                     std::vector<float>& grid, int& iret) {
  // Logs the reason and sets the failure status but does not leave the function: each use has to
  // be followed by a return.
  auto damaged = [&](const std::string& why) {
    log.line("gb2_ugem: %s", why.c_str());
    logline("gb2_ugem: " + why);
    nval = 0;
    iret = GB2_FAILED;
  };
  const std::int64_t npts = static_cast<std::int64_t>(nx) * ny;
  // Sections 4 to 7 are required. Sections 2 and 3 may be absent, and the steps below ask for them
  // by present.
  for (int k = 4; k <= 7; ++k)
    if (!present[static_cast<std::size_t>(k)]) {
      damaged("section " + std::to_string(k) + " is absent");
      return;
    }
  log.line("gb2_ugem: calling unpack routines...");
  G2Field gf;
  // The field's storage is this thread's, kept between calls (large grids
  // cost no fresh pages each time); it goes back at every return.
  thread_local std::vector<float> keep_fld, keep_work;
  // gf.fld takes over the storage of the thread's last field, old values included; g2_unpack7
  // sizes it and has the decoder write over it.
  gf.fld.swap(keep_fld);
  // Declared after gf, so it is destroyed first and can still swap the storage out of gf.fld on
  // each return.
  struct GiveBack {
    std::vector<float>& from;
    std::vector<float>& to;
    ~GiveBack() { from.swap(to); }
  } give_back{gf.fld, keep_fld};
  int jerr = 0;
  // Each section comes as its own span, so the offset is set back to 0 before every unpacker.
  std::uint64_t iofst = 0;
  log.line("gb2_ugem: call g2_unpack1 ");
  jerr = g2_unpack1(log, sec[1], iofst, gf.idsect);
  if (!jerr && present[2]) {
    iofst = 0;
    jerr = g2_unpack2(log, sec[2], iofst, gf.local);
  }
  if (!jerr && present[3]) {
    log.line("gb2_ugem: call g2_unpack3 ");
    iofst = 0;
    jerr = g2_unpack3(log, sec[3], iofst, gf.igds, gf.igdtmpl, gf.list_opt);
    if (!jerr) {
      log.line("gb2_ugem: g2_unpack3 WORKED!!!");
      if (gf.igds[1] > G2_MAXPTS) {
        damaged("section 3 gives " + std::to_string(gf.igds[1]) + " data points, more than a grid can hold");
        return;
      }
    }
  }
  if (!jerr) {
    log.line("gb2_ugem: call g2_unpack4 ");
    iofst = 0;
    jerr = g2_unpack4(log, sec[4], iofst, gf.ipdtnum, gf.ipdtmpl, gf.coord_list);
  }
  if (!jerr) {
    log.line("gb2_ugem: call g2_unpack5 ");
    iofst = 0;
    jerr = g2_unpack5(log, sec[5], iofst, gf.ndpts, gf.idrtnum, gf.idrtmpl);
    if (!jerr) {
      // With a bit map section 5 counts only the points that have data, so fewer than the grid's
      // are allowed, but not more. Without section 3 the caller's nx x ny is the limit.
      const std::int64_t limit = present[3] ? gf.igds[1] : npts;
      if (gf.ndpts > limit) {
        damaged("section 5 gives " + std::to_string(gf.ndpts) + " data points, more than the grid's " +
                std::to_string(limit));
        return;
      }
    }
  }
  if (!jerr) {
    log.line("gb2_ugem: call g2_unpack6 ");
    iofst = 0;
    jerr = g2_unpack6(log, sec[6], iofst, gf.igds[1], gf.ibmap, gf.bmap);
  }
  if (!jerr) {
    log.line("gb2_ugem: call g2_unpack7 ");
    iofst = 0;
    jerr = g2_unpack7(log, sec[7], iofst, static_cast<int>(gf.igds[4]), gf.igdtmpl, gf.idrtnum, gf.idrtmpl,
                      gf.ndpts, gf.fld);
  }
  if (jerr) {
    log.line("Could not unpack grib2 sections [jerr = %d]", jerr);
    // unpack_failure reads the log text up to here and passes over the line just written.
    logline("gb2_ugem: " + unpack_failure(text));
    nval = 0;
    iret = GB2_FAILED;
    return;
  }
  if (gf.ibmap == 254) {
    damaged("bit map 254 names an earlier bit map, which a record does not hold");
    return;
  }
  std::int64_t count = gf.ndpts;
  std::vector<float>& fld = gf.fld;
  // Takes away the spare element g2_unpack7 keeps for a field without points.
  fld.resize(static_cast<std::size_t>(count));
  if (gf.ibmap != 255 && !gf.bmap.empty()) {
    log.line("gb2_ugem: has a bit mask ndata %d npoints %d rmsval %f", static_cast<int>(gf.ndpts),
             static_cast<int>(gf.igds[1]), static_cast<double>(rmsval));
    // The ones must equal the number of decoded values, or the spreading below would read behind
    // the field or leave values over.
    const std::size_t ones = static_cast<std::size_t>(std::count(gf.bmap.begin(), gf.bmap.end(), 1));
    if (ones != static_cast<std::size_t>(gf.ndpts)) {
      damaged("bit map has " + std::to_string(ones) + " points with data, section 5 gives " +
              std::to_string(gf.ndpts));
      return;
    }
    std::vector<float>& spread = keep_work;
    spread.resize(gf.bmap.size());
    std::size_t n = 0;
    // Bits 1 0 1 with the values 5 and 7 give 5, rmsval, 7.
    for (std::size_t k = 0; k < gf.bmap.size(); ++k) spread[k] = gf.bmap[k] ? fld[n++] : rmsval;
    // The former field's storage becomes keep_work, ready to take the expanded rows below while
    // fld is their input.
    fld.swap(spread);
    count = static_cast<std::int64_t>(fld.size());
  }
  if (!gf.list_opt.empty()) {
    std::int64_t sum = 0;
    for (std::int64_t v : gf.list_opt) sum += v;
    // The rows have to use up the field exactly, after the bit map has been spread; g2_rowexpand
    // itself refuses only too few values.
    if (sum != count) {
      damaged("rows of the quasi-regular grid hold " + std::to_string(sum) + " points, the field " +
              std::to_string(count));
      return;
    }
    std::vector<float>& full = keep_work;
    if (!g2_rowexpand(gf.list_opt, fld, nx, ny, full)) {
      damaged("quasi-regular rows cannot be expanded to " + std::to_string(nx) + " x " + std::to_string(ny));
      return;
    }
    fld.swap(full);
    count = npts;
  }
  // Only templates 2 and 3 carry missing value management, in entry 6, with the substitutes in
  // entries 7 and 8.
  if ((gf.idrtnum == 2 || gf.idrtnum == 3) && gf.idrtmpl.size() > 8 && gf.idrtmpl[6] != 0) {
    const float m1 = substitute(gf.idrtmpl, 7), m2 = substitute(gf.idrtmpl, 8);
    log.line("gb2_ugem: missing value management %f %f", static_cast<double>(m1), static_cast<double>(m2));
    const bool two = gf.idrtmpl[6] == 2;
    for (std::int64_t k = 0; k < count; ++k) {
      float& v = fld[static_cast<std::size_t>(k)];
      // Has to come before the scaling by power, which would change the substitutes so that they
      // no longer match. The secondary one counts only with management 2.
      if (std::fabs(v - m1) < 0.000001f || (two && std::fabs(v - m2) < 0.000001f)) v = rmsval;
    }
  }
  log.line("gb2_ugem: continue on-2...");
  // A larger field is let through, and g2_scanfix then reads its first nx x ny values; a smaller
  // one would be read past its end.
  if (count < npts) {
    damaged("field of " + std::to_string(count) + " values is smaller than the grid of " + std::to_string(nx) +
            " x " + std::to_string(ny));
    return;
  }
  if (power != 0) {
    const auto sc = static_cast<float>(g2_ipow(10.0, power));
    for (std::int64_t k = 0; k < count; ++k) {
      float& v = fld[static_cast<std::size_t>(k)];
      // Points set to the missing value stay as they are. With power -2 a value of 101325 becomes
      // 1013.25.
      if (v != rmsval) v *= sc;
    }
  }
  // Only the upper four bits describe the order, and 0x40 is the one setting for which g2_scanfix
  // would copy the field unchanged. The sizes must agree because the swap hands over the whole
  // vector.
  if ((scan & 0xf0) == 0x40 && count == npts) {
    // rows from the south, west to east: the field is the grid as it is
    // (the caller's storage becomes this thread's for the next field)
    grid.swap(fld);
  } else {
    grid.resize(static_cast<std::size_t>(npts));
    int ier = 0;
    g2_scanfix(nx, ny, scan & 0xff, fld.data(), grid.data(), ier);
  }
  // Fits an int, as both callers refuse grids above G2_MAXPTS.
  nval = static_cast<int>(npts);
  iret = 0;
}

}  // namespace

// Splits the record into its seven section blocks, trims each to the length it states for itself
// and hands them to decode_sections. Bytes behind the seventh block are ignored. On failure nval
// is 0 and grid should not be used.
void gb2_ugem(std::span<const unsigned char> rec, int power, float rmsval, int nx, int ny, int scan, int& nval,
              std::vector<float>& grid, int& iret) {
  nval = 0;
  iret = 0;
  // Declared before log, which points into its text; its destructor writes the debug log once the
  // decode is over.
  LogFile lf;
  const G2Log log(&lf.text);
  log.line("gb2_ugem start 1: %d", 0);
  // A damaged record: the reason in the debug log and the run log.
  auto damaged = [&](const std::string& why) {
    log.line("gb2_ugem: %s", why.c_str());
    logline("gb2_ugem: " + why);
    nval = 0;
    iret = GB2_FAILED;
  };
  // Multiplied in 64 bits, since two large int values would overflow before the comparison.
  if (nx < 1 || ny < 1 || static_cast<std::int64_t>(nx) * ny > G2_MAXPTS) {
    damaged("grid of " + std::to_string(nx) + " x " + std::to_string(ny) + " points refused");
    return;
  }
  // Section blocks: a 4-byte length, then the section.  The section's own
  // length must lie inside its block.
  std::array<std::span<const unsigned char>, 8> sec{};
  std::array<bool, 8> present{};
  std::size_t pos = 0;
  for (int k = 1; k <= 7; ++k) {
    // The size is tested first because rec.size() - 4 would wrap round for a shorter record.
    if (rec.size() < 4 || pos > rec.size() - 4) {
      damaged("section " + std::to_string(k) + " block runs past the end of the record");
      return;
    }
    // Read as signed, so 0 and lengths with the top bit set both fall under n < 1 and leave the
    // section absent.
    const auto n = static_cast<std::int32_t>(kit::be::get_u32(rec.data() + pos));
    pos += 4;
    if (n < 1) continue;
    if (static_cast<std::size_t>(n) > rec.size() - pos) {
      damaged("section " + std::to_string(k) + " of " + std::to_string(n) + " bytes runs past the end of the record");
      return;
    }
    std::span<const unsigned char> s = rec.subspan(pos, static_cast<std::size_t>(n));
    pos += static_cast<std::size_t>(n);
    // The block may be longer than the section, for instance by padding, but not shorter; 5 octets
    // are the least a section has, its length and number.
    if (s.size() < 5 || kit::be::get_u32(s.data()) < 5 || kit::be::get_u32(s.data()) > s.size()) {
      damaged("section " + std::to_string(k) + " length disagrees with its block");
      return;
    }
    // Without the block's extra bytes, so the decoders measure their data against the section's
    // real end.
    sec[static_cast<std::size_t>(k)] = s.first(kit::be::get_u32(s.data()));
    present[static_cast<std::size_t>(k)] = true;
  }
  decode_sections(log, lf.text, sec, present, power, rmsval, nx, ny, scan, nval, grid, iret);
}

// The same checks and decode as gb2_ugem, but on spans the caller already has, so no block lengths
// are read. sec[0] is not looked at. The bytes must stay valid during the call, as the spans do
// not own them.
void gb2_ugem_sections(const std::array<std::span<const unsigned char>, 8>& sec, int power, float rmsval, int nx,
                       int ny, int scan, int& nval, std::vector<float>& grid, int& iret) {
  nval = 0;
  iret = 0;
  LogFile lf;
  const G2Log log(&lf.text);
  log.line("gb2_ugem start 1: %d", 0);
  if (nx < 1 || ny < 1 || static_cast<std::int64_t>(nx) * ny > G2_MAXPTS) {
    const std::string why = "grid of " + std::to_string(nx) + " x " + std::to_string(ny) + " points refused";
    log.line("gb2_ugem: %s", why.c_str());
    logline("gb2_ugem: " + why);
    iret = GB2_FAILED;
    return;
  }
  // each section's own length inside its bytes, as a record's blocks
  std::array<std::span<const unsigned char>, 8> part{};
  std::array<bool, 8> present{};
  for (std::size_t k = 1; k <= 7; ++k) {
    const std::span<const unsigned char> s = sec[k];
    if (s.empty()) continue;
    if (s.size() < 5 || kit::be::get_u32(s.data()) < 5 || kit::be::get_u32(s.data()) > s.size()) {
      const std::string why = "section " + std::to_string(k) + " length disagrees with its block";
      log.line("gb2_ugem: %s", why.c_str());
      logline("gb2_ugem: " + why);
      iret = GB2_FAILED;
      return;
    }
    part[k] = s.first(kit::be::get_u32(s.data()));
    present[k] = true;
  }
  decode_sections(log, lf.text, part, present, power, rmsval, nx, ny, scan, nval, grid, iret);
}

// Adds only run log lines; the arguments go on to gb2_ugem in another order, with rmsval ahead of
// nx, and its status comes back unchanged.
void DP_UGB2(std::span<const unsigned char> rec, int power, int nx, int ny, int scan, float rmsval, int& nval,
             std::vector<float>& grid, int& iret) {
  if (g_trace) logline("DP_UGB2 START");
  nval = 0;
  iret = 0;
  const std::string stars(52, '*');
  logline(stars);
  logline(stars);
  logline("DP_UGB2: NEED TO CALL gb2_ugem");
  logline(stars);
  logline(stars);
  gb2_ugem(rec, power, rmsval, nx, ny, scan, nval, grid, iret);
  char num[16];
  std::snprintf(num, sizeof num, "%12d", iret);
  logline(std::string("DP_UGB2: gb2_ugem: iret = ") + num);
  if (g_trace) logline("DP_UGB2 END");
}

// Checks that the words lie inside the open file, reads them into a buffer and passes that to
// DP_UGB2. The decode runs only after a successful read; otherwise the read's status stays in iret
// and nval is 0.
void DM_RPKG2(int ifile, int iword, int nword, int power, int nx, int ny, int scan, float rmsval, int& nval,
              std::vector<float>& grid, int& iret) {
  if (g_trace) logline("DM_RPKG2 START ");
  nval = 0;
  iret = 0;
  const DmFile* f = dm_file(ifile);
  // iword counts from 1. In a file of 100 words a read of 10 may start at word 91 at the latest.
  // nword is compared first, and the subtraction avoids a sum iword + nword that could overflow.
  if (!f || !f->open || nword < 0 || iword < 1 || nword > f->nfwords || iword - 1 > f->nfwords - nword) {
    iret = -7;
    if (g_trace) logline("DM_RPKG2 END");
    return;
  }
  std::vector<unsigned char> bytes(static_cast<std::size_t>(nword) * 4);
  // With no words nothing is read, and the empty record is then refused by gb2_ugem with
  // GB2_FAILED.
  if (nword > 0) dm_read_bytes(ifile, iword, nword, bytes, iret);
  if (iret == 0) DP_UGB2(bytes, power, nx, ny, scan, rmsval, nval, grid, iret);
  if (g_trace) logline("DM_RPKG2 END");
}

}  // namespace zv
