// GRIB2 bits, IEEE words, template tables and the unpackers of sections 1
// to 6.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstring>

#include "gempak/grib2.h"

namespace zv {

// Decodes sections 1 to 6 of a GRIB2 message, each handed over as a span of octets, into integer
// lists, float coordinates and a bit map. An unpacker clears its outputs, checks the section
// number through a bounded bit cursor and reads the fixed header. Sections 3, 4 and 5 then look up
// a template by number, a list of entry widths, and read its values; for some templates, values
// just read decide how many entries follow. Success returns 0 and moves iofst to the end of the
// section; a failure returns a nonzero code and leaves iofst as it was. Messages collect in the
// log, though some also or only go to the standard streams.
void G2Log::line(const char* fmt, ...) const {
  // Without a text target, logging does nothing, so callers need no check of their own.
  if (!text_) return;
  char buf[512];
  va_list ap;
  va_start(ap, fmt);
  const int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  // vsnprintf returns the length the full text would have had, which can exceed the buffer. The
  // cap of 511 keeps append inside buf and leaves out the terminating zero; a longer message is
  // cut.
  if (n > 0) text_->append(buf, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buf - 1));
  text_->push_back('\n');
}

// ------------------------------------------------------------ numbers

bool g2_bits(std::span<const unsigned char> in, std::uint64_t iskip, int nbits, std::size_t n,
             std::uint32_t* out) {
  // Reads n big-endian fields of nbits each, starting iskip bits into the input. All checks come
  // before the first store, so a false return leaves out untouched.
  if (nbits < 0 || nbits > 32) return false;
  // Zero-width fields are all 0 and use no input. They must leave here because the bounds check
  // below divides by nbits.
  if (nbits == 0) {
    for (std::size_t k = 0; k < n; ++k) out[k] = 0;
    return true;
  }
  const std::uint64_t avail = static_cast<std::uint64_t>(in.size()) * 8;
  // Dividing the remaining bits by the width avoids the product n * nbits, which could overflow
  // for a huge n and slip through the test.
  if (iskip > avail || n > (avail - iskip) / static_cast<std::uint64_t>(nbits)) return false;
  const unsigned char* p = in.data();
  const std::size_t size = in.size();
  std::uint64_t pos = iskip;
  const std::uint64_t mask = (std::uint64_t{1} << nbits) - 1;
  for (std::size_t k = 0; k < n; ++k, pos += static_cast<std::uint64_t>(nbits)) {
    const std::size_t byte = static_cast<std::size_t>(pos >> 3);
    const int shift = static_cast<int>(pos & 7);
    std::uint64_t v = 0;
    // Eight octets are loaded with the first in the top bits. A field starts at most 7 bits in and
    // is at most 32 wide, so 39 bits suffice. Near the end, zeros stand in for octets past the
    // input; the check above ensures that no wanted bit comes from them.
    if (byte + 8 <= size) {
      for (int b = 0; b < 8; ++b) v = (v << 8) | p[byte + static_cast<std::size_t>(b)];
    } else {
      for (int b = 0; b < 8; ++b) {
        const std::size_t at = byte + static_cast<std::size_t>(b);
        v = (v << 8) | (at < size ? p[at] : 0u);
      }
    }
    // Example: bit position 12 and width 8 give octet 1 and shift 4, so v moves right by 52 and
    // the mask keeps the low half of octet 1 followed by the high half of octet 2.
    out[k] = static_cast<std::uint32_t>((v >> (64 - shift - nbits)) & mask);
  }
  return true;
}

// Builds the value arithmetically from sign, exponent and fraction, independent of the host's
// float layout. Example: 0x41200000 has exponent 130 and fraction 0x200000, a quarter of 2^23,
// giving 1.25 * 2^3 = 10.
float g2_ieee1(std::uint32_t w) {
  static const double two23 = g2_ipow(2.0, -23);
  static const double two126 = g2_ipow(2.0, -126);
  const double sign = (w & 0x80000000u) ? -1.0 : 1.0;
  const std::uint32_t iexp = (w >> 23) & 0xff;
  const std::uint32_t imant = w & 0x7fffffu;
  // Exponent 0 holds zero and the subnormals, which have no implied leading 1 and scale by 2^-126.
  // Negative zero comes back as plain 0.
  if (iexp == 0) {
    if (imant == 0) return 0.0f;
    return static_cast<float>(sign * two126 * two23 * static_cast<double>(imant));
  }
  // Infinities and NaNs both become plus or minus 1.0E37, so the result is always finite.
  if (iexp == 255) return static_cast<float>(sign * 1.0E37);
  return static_cast<float>(sign * std::ldexp(1.0 + static_cast<double>(imant) * two23, static_cast<int>(iexp) - 127));
}

void g2_ieee(const std::uint32_t* rieee, float* a, std::size_t n) {
  for (std::size_t k = 0; k < n; ++k) a[k] = g2_ieee1(rieee[k]);
}

// Raises x to an integer power by repeated squaring: each set bit of n multiplies in the matching
// square. For n = 5, binary 101, the result is x * x^4. A negative n inverts x first.
double g2_ipow(double x, int n) {
  if (n == 0) return 1.0;
  if (n < 0) {
    x = 1.0 / x;
    // Negating INT32_MIN would overflow, so the nearest representable exponent is used.
    n = n == INT32_MIN ? INT32_MAX : -n;
  }
  double r = 1.0;
  while (n) {
    if (n & 1) r *= x;
    x *= x;
    n >>= 1;
  }
  return r;
}

// ------------------------------------------------------------ templates

namespace {

// One template definition: its number, the count of fixed entries, whether values in the message
// can add entries, and the octet width of each entry. A negative width marks a sign-and-magnitude
// value. len must equal the size of map, because read_template indexes map up to it.
struct Row {
  int num;
  int len;
  bool ext;
  std::vector<int> map;
};

const std::vector<int> kGdt0{1, 1, 4, 1, 4, 1, 4, 4, 4, 4, 4, -4, 4, 1, -4, 4, 4, 4, 1};
const std::vector<int> kGdt1{1, 1, 4, 1, 4, 1, 4, 4, 4, 4, 4, -4, 4, 1, -4, 4, 4, 4, 1, -4, 4, 4};
const std::vector<int> kGdt2{1, 1, 4, 1, 4, 1, 4, 4, 4, 4, 4, -4, 4, 1, -4, 4, 4, 4, 1, -4, 4, -4};
const std::vector<int> kGdt3{1, 1, 4, 1, 4, 1, 4, 4, 4, 4, 4, -4, 4, 1, -4, 4, 4, 4, 1, -4, 4, 4, -4, 4, -4};
const std::vector<int> kGdt30{1, 1, 4, 1, 4, 1, 4, 4, 4, -4, 4, 1, -4, 4, 4, 4, 1, 1, -4, -4, -4, 4};

const std::vector<Row>& grid_rows() {
  // Built once, on the first call, and shared afterwards. lookup takes the first row with a
  // matching number, so numbers must be unique but need not be sorted, as 1000 after 32769 shows.
  static const std::vector<Row> rows{
      {0, 19, false, kGdt0},
      {1, 22, false, kGdt1},
      {2, 22, false, kGdt2},
      {3, 25, false, kGdt3},
      {10, 19, false, {1, 1, 4, 1, 4, 1, 4, 4, 4, -4, 4, 1, -4, -4, 4, 1, 4, 4, 4}},
      {20, 18, false, {1, 1, 4, 1, 4, 1, 4, 4, 4, -4, 4, 1, -4, 4, 4, 4, 1, 1}},
      {30, 22, false, kGdt30},
      {31, 22, false, kGdt30},
      {40, 19, false, kGdt0},
      {41, 22, false, kGdt1},
      {42, 22, false, kGdt2},
      {43, 25, false, kGdt3},
      {50, 5, false, {4, 4, 4, 1, 1}},
      {51, 8, false, {4, 4, 4, 1, 1, -4, 4, 4}},
      {52, 8, false, {4, 4, 4, 1, 1, -4, 4, -4}},
      {53, 11, false, {4, 4, 4, 1, 1, -4, 4, 4, -4, 4, -4}},
      {90, 21, false, {1, 1, 4, 1, 4, 1, 4, 4, 4, -4, 4, 1, 4, 4, 4, 4, 1, 4, 4, 4, 4}},
      {100, 11, false, {1, 1, 2, 1, -4, 4, 4, 1, 1, 1, 4}},
      {110, 16, false, {1, 1, 4, 1, 4, 1, 4, 4, 4, -4, 4, 1, 4, 4, 1, 1}},
      {120, 7, true, {4, 4, -4, 4, 4, 4, 1}},
      {204, 19, false, kGdt0},
      {32768, 19, false, kGdt0},
      {32769, 21, false, {1, 1, 4, 1, 4, 1, 4, 4, 4, 4, 4, -4, 4, 1, -4, 4, 4, 4, 1, 4, 4}},
      {1000, 20, true, {1, 1, 4, 1, 4, 1, 4, 4, 4, 4, -4, 4, 1, 4, 4, 1, 2, 1, 1, 2}},
      {1100, 28, false, {1, 1, 4, 1, 4, 1, 4, 4, 4, 4, -4, 4, 1, -4, 4, 1, 4, 1, -4, 1, 1, -4, 2, 1, 1, 1, 1, 1}},
      {1200, 16, true, {4, 1, -4, 1, 1, -4, 2, 1, 1, 1, 1, 1, 2, 1, 1, 2}},
  };
  return rows;
}

// Product templates: the common head of the analysis templates and the
// statistical tail (end time, time ranges, one range of six entries).
std::vector<int> cat(std::initializer_list<std::vector<int>> parts) {
  std::vector<int> r;
  for (const auto& p : parts) r.insert(r.end(), p.begin(), p.end());
  return r;
}
const std::vector<int> kP0{1, 1, 1, 1, 1, 2, 1, 1, 4, 1, -1, -4, 1, -1, -4};
// Entry 7 of this tail is the count of time ranges and entries 9 to 14 are the first range, 12
// octets in all. The positions in g2_extend rest on this: after the 15 entries of kP0, the count
// is entry 22 and the range is 24 to 29.
const std::vector<int> kTail{2, 1, 1, 1, 1, 1, 1, 4, 1, 1, 1, 4, 1, 4};
const std::vector<int> kEns{1, 1, 1};
const std::vector<int> kDerived{1, 1};
const std::vector<int> kProb{1, 1, 1, -1, -4, -1, -4};
// Clusters: bounded by a box (4.3, 4.13) or a circle (4.4, 4.14).
const std::vector<int> kBox{1, 1, 1, 1, 1, 1, 1, -4, -4, 4, 4, 1, 1, 4, 1, 4};
const std::vector<int> kCircle{1, 1, 1, 1, 1, 1, 1, -4, 4, 4, 1, 1, 4, 1, 4};
// Chemical constituents: category, number, constituent type, then the rest
// of the analysis head.
const std::vector<int> kP40{1, 1, 2, 1, 1, 1, 2, 1, 1, 4, 1, -1, -4, 1, -1, -4};
const std::vector<int> kP44{1, 1, 2, 1, -1, -4, -1, -4, 1, 1, 1, 2, 1, 1, 4, 1, -1, -4, 1, -1, -4};

const std::vector<Row>& pds_rows() {
  static const std::vector<Row> rows{
      {0, 15, false, kP0},
      {1, 18, false, cat({kP0, kEns})},
      {2, 17, false, cat({kP0, kDerived})},
      {3, 31, true, cat({kP0, kBox})},
      {4, 30, true, cat({kP0, kCircle})},
      {5, 22, false, cat({kP0, kProb})},
      {6, 16, false, cat({kP0, {1}})},
      {7, 15, false, kP0},
      {8, 29, true, cat({kP0, kTail})},
      {9, 36, true, cat({kP0, kProb, kTail})},
      {10, 30, true, cat({kP0, {1}, kTail})},
      {11, 32, true, cat({kP0, kEns, kTail})},
      {12, 31, true, cat({kP0, kDerived, kTail})},
      {13, 45, true, cat({kP0, kBox, kTail})},
      {14, 44, true, cat({kP0, kCircle, kTail})},
      {15, 18, false, cat({kP0, {1, 1, 1}})},
      {20, 19, false, {1, 1, 1, 1, 1, -4, 4, 2, 4, 2, 1, 1, 1, 1, 1, 2, 1, 3, 2}},
      {30, 5, true, {1, 1, 1, 1, 1}},
      {31, 5, true, {1, 1, 1, 1, 1}},
      {32, 10, true, {1, 1, 1, 1, 1, 2, 1, 1, 4, 1}},
      {40, 16, false, kP40},
      {41, 19, false, cat({kP40, kEns})},
      {42, 30, true, cat({kP40, kTail})},
      {43, 33, true, cat({kP40, kEns, kTail})},
      {44, 21, false, kP44},
      {45, 24, false, cat({kP44, kEns})},
      {46, 35, true, cat({kP44, kTail})},
      {47, 38, true, cat({kP44, kEns, kTail})},
      {48, 26, false, {1, 1, 2, 1, -1, -4, -1, -4, 1, -1, -4, -1, -4, 1, 1, 1, 2, 1, 1, 4, 1, -1, -4, 1, -1, -4}},
      {50, 21, false, cat({kP0, {1, 1, 4, 4, 4, 4}})},
      {51, 16, true, cat({kP0, {1}})},
      {52, 15, false, kP0},
      {91, 16, true, cat({kP0, {1}})},
      {254, 3, false, {1, 1, 4}},
      {1000, 9, false, {1, 1, 1, 1, 1, 2, 1, 1, 4}},
      {1001, 16, false, {1, 1, 1, 1, 1, 2, 1, 1, 4, 4, 1, 1, 1, 4, 1, 4}},
      {1002, 15, false, {1, 1, 1, 1, 1, 2, 1, 1, 4, 1, 1, 4, 4, 1, 4}},
      {1100, 15, false, kP0},
      {1101, 22, false, cat({kP0, {4, 1, 1, 1, 4, 1, 4}})},
  };
  return rows;
}

const std::vector<Row>& drs_rows() {
  static const std::vector<Row> rows{
      {0, 5, false, {4, -2, -2, 1, 1}},
      {2, 16, false, {4, -2, -2, 1, 1, 1, 1, 4, 4, 4, 1, 1, 4, 1, 4, 1}},
      {3, 18, false, {4, -2, -2, 1, 1, 1, 1, 4, 4, 4, 1, 1, 4, 1, 4, 1, 1, 1}},
      {4, 1, false, {1}},
      {50, 5, false, {4, -2, -2, 1, 4}},
      {51, 10, false, {4, -2, -2, 1, -4, 2, 2, 2, 4, 1}},
      {40, 7, false, {4, -2, -2, 1, 1, 1, 1}},
      {41, 5, false, {4, -2, -2, 1, 1}},
      {40000, 7, false, {4, -2, -2, 1, 1, 1, 1}},
      {40010, 5, false, {4, -2, -2, 1, 1}},
  };
  return rows;
}

std::optional<G2Template> lookup(const std::vector<Row>& rows, int type, int number) {
  for (const Row& r : rows) {
    if (r.num != number) continue;
    // The caller gets its own copy of the widths, so g2_extend can fill ext without touching the
    // shared table.
    G2Template t;
    t.type = type;
    t.num = number;
    t.maplen = r.len;
    t.needext = r.ext;
    t.map = r.map;
    return t;
  }
  return std::nullopt;
}

// Repeats widths map[first-1 .. last-1] (1-based entries) `times` times.
void repeat(G2Template& t, int first, int last, std::int64_t times) {
  for (std::int64_t k = 0; k < times; ++k)
    for (int e = first; e <= last; ++e) t.ext.push_back(t.map[static_cast<std::size_t>(e - 1)]);
}

}  // namespace

std::optional<G2Template> getgridtemplate(int number) { return lookup(grid_rows(), 3, number); }
std::optional<G2Template> getpdstemplate(int number) { return lookup(pds_rows(), 4, number); }
std::optional<G2Template> getdrstemplate(int number) { return lookup(drs_rows(), 5, number); }

// Works out the widths of the entries beyond the fixed ones from counts in the values v already
// read. room is the number of octets left in the section; testing a count against it before
// growing ext stops a damaged count from forcing a huge allocation.
bool g2_extend(G2Template& t, const std::vector<std::int64_t>& v, std::int64_t room) {
  t.ext.clear();
  t.extlen = 0;
  if (!t.needext) return true;
  // Takes 1-based entry numbers, like the tables of positions below, and yields 0 for one that was
  // not read.
  auto at = [&](int e) -> std::int64_t { return e >= 1 && e <= static_cast<int>(v.size()) ? v[e - 1] : 0; };
  // Each added entry takes at least one octet: more than `room` cannot be.
  auto fits = [&](std::int64_t n, std::int64_t each) { return n >= 0 && n <= room / each; };
  const int num = t.num;
  if (t.type == 3) {
    if (num == 120) {
      const std::int64_t n = at(2);
      if (!fits(n, 4)) return false;
      for (std::int64_t k = 0; k < n; ++k) {
        t.ext.push_back(2);
        t.ext.push_back(-2);
      }
    } else if (num == 1000 || num == 1200) {
      const std::int64_t n = at(num == 1000 ? 20 : 16);
      if (!fits(n, 4)) return false;
      t.ext.assign(static_cast<std::size_t>(n), 4);
    }
  } else if (t.type == 4) {
    struct Rep {
      int num, count, first, last;
    };
    // Each row gives a template number, the entry holding its count of time ranges, and the first
    // and last entry of the range to repeat. These positions must move together with any change to
    // the lists in pds_rows.
    static const Rep reps[] = {{8, 22, 24, 29},  {9, 29, 31, 36},  {10, 23, 25, 30}, {11, 25, 27, 32},
                               {12, 24, 26, 31}, {42, 23, 25, 30}, {43, 26, 28, 33}, {46, 28, 30, 35},
                               {47, 31, 33, 38}};
    bool done = false;
    for (const Rep& r : reps) {
      if (r.num != num) continue;
      const std::int64_t n = at(r.count);
      // The fixed part already holds one range, so only n - 1 are added. In template 4.8 a count
      // of 3 repeats entries 24 to 29 twice, adding 12 entries or 24 octets.
      if (n > 1) {
        if (!fits(n - 1, 12)) return false;
        repeat(t, r.first, r.last, n - 1);
      }
      done = true;
    }
    if (!done) {
      if (num == 3 || num == 4) {
        const std::int64_t n = at(num == 3 ? 27 : 26);
        if (!fits(n, 1)) return false;
        t.ext.assign(static_cast<std::size_t>(n), 1);
      } else if (num == 13 || num == 14) {
        // A count of time ranges of 0 leaves the template without its one
        // range: the template is damaged.
        const std::int64_t n = at(num == 13 ? 38 : 37);
        const std::int64_t nfc = at(num == 13 ? 27 : 26);
        if (n < 1 || !fits(n - 1, 12) || !fits(nfc, 1)) return false;
        if (num == 13) repeat(t, 40, 45, n - 1);
        else repeat(t, 39, 44, n - 1);
        // The one-octet entries come after all the repeated ranges; the order in ext is the order
        // in which the octets are read.
        for (std::int64_t k = 0; k < nfc; ++k) t.ext.push_back(1);
        // The two counts were each tested against the whole room, so together they could still
        // exceed it. With at least one octet per entry, the number of entries cannot be larger
        // than room.
        if (static_cast<std::int64_t>(t.ext.size()) > room) return false;
      } else if (num == 30 || num == 31 || num == 32) {
        const std::int64_t n = at(num == 32 ? 10 : 5);
        // A group really takes 10 or 11 octets, so this bound only limits the growth of ext. A
        // count that passes it but does not fit is caught when read_template reads the entries.
        if (!fits(n, 5)) return false;
        const std::vector<int> group = num == 30 ? std::vector<int>{2, 2, 1, 1, 4} : std::vector<int>{2, 2, 2, 1, 4};
        for (std::int64_t k = 0; k < n; ++k) t.ext.insert(t.ext.end(), group.begin(), group.end());
      }
    }
  }
  t.extlen = static_cast<int>(t.ext.size());
  return true;
}

// ------------------------------------------------------------ section reading

namespace {

// Checked reads of one section.
struct SecIn {
  std::span<const unsigned char> b;
  std::uint64_t pos = 0;
  // Once a read fails, ok stays false and every later read returns 0 without moving pos. Callers
  // can therefore read a run of fields and test ok once at the end.
  bool ok = true;
  std::uint32_t u(int nbits) {
    std::uint32_t v = 0;
    if (!ok || !g2_bits(b, pos, nbits, 1, &v)) {
      ok = false;
      return 0;
    }
    pos += static_cast<std::uint64_t>(nbits);
    return v;
  }
  // One template entry of |w| octets; negative: sign and magnitude.
  std::int64_t entry(int w) {
    if (w >= 0) return u(8 * w);
    const int nb = -8 * w;
    const std::uint32_t raw = u(nb);
    // The top bit is the sign and the rest the magnitude, not two's complement. For width -2, raw
    // 0x800A gives -10, while 0x8000 gives 0.
    const std::uint32_t sign = std::uint32_t{1} << (nb - 1);
    const std::int64_t mag = static_cast<std::int64_t>(raw & (sign - 1));
    return (raw & sign) ? -mag : mag;
  }
  std::int64_t octets_left() const {
    const std::uint64_t bits = static_cast<std::uint64_t>(b.size()) * 8;
    return pos >= bits ? 0 : static_cast<std::int64_t>((bits - pos) / 8);
  }
};

int open_section(const G2Log& log, SecIn& in, int want, const char* who, bool to_stderr) {
  // The four-octet length is read only to step over it; the size of the span is what bounds the
  // section. A wrong section number returns 2, distinct from the damage code for a section under
  // five octets.
  in.u(32);
  const std::uint32_t num = in.u(8);
  if (!in.ok) {
    log.line("%s: section %d shorter than its opening.", who, want);
    return G2_DAMAGED;
  }
  if (static_cast<int>(num) != want) {
    if (to_stderr) std::fprintf(stderr, "%s: Not Section %d data.\n", who, want);
    log.line("%s: Not Section %d data.", who, want);
    return 2;
  }
  return 0;
}

// Reads a template's entries and its added entries.  0, or the damage code.
int read_template(const G2Log& log, SecIn& in, G2Template& t, std::vector<std::int64_t>& vals, const char* who) {
  vals.clear();
  // vals ends up with the fixed entries followed by the added ones in one list. The fixed ones
  // must come first because g2_extend finds its counts among them.
  vals.reserve(static_cast<std::size_t>(t.maplen));
  for (int k = 0; k < t.maplen; ++k) vals.push_back(in.entry(t.map[static_cast<std::size_t>(k)]));
  if (!in.ok) {
    log.line("%s: template %d.%d runs past the end of the section.", who, t.type, t.num);
    return G2_DAMAGED;
  }
  if (t.needext) {
    if (!g2_extend(t, vals, in.octets_left())) {
      log.line("%s: template %d.%d has an impossible count of added entries.", who, t.type, t.num);
      return G2_DAMAGED;
    }
    for (int w : t.ext) vals.push_back(in.entry(w));
    if (!in.ok) {
      log.line("%s: template %d.%d runs past the end of the section.", who, t.type, t.num);
      return G2_DAMAGED;
    }
  }
  return 0;
}

// Sums the octets the template takes in the section, ignoring the sign of each width. Added
// entries count only after read_template has filled ext.
std::int64_t template_octets(const G2Template& t) {
  std::int64_t n = 0;
  for (int w : t.map) n += w < 0 ? -w : w;
  for (int w : t.ext) n += w < 0 ? -w : w;
  return n;
}

}  // namespace

int g2_unpack1(const G2Log& log, std::span<const unsigned char> sec, std::uint64_t& iofst,
               std::array<std::int64_t, 13>& ids) {
  SecIn in{sec, iofst};
  ids.fill(0);
  if (int c = open_section(log, in, 1, "g2_unpack1", true)) return c;
  static const int widths[13] = {2, 2, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1};
  for (int k = 0; k < 13; ++k) ids[static_cast<std::size_t>(k)] = in.u(8 * widths[k]);
  if (!in.ok) {
    ids.fill(0);
    log.line("g2_unpack1: section 1 shorter than its 13 values.");
    return G2_DAMAGED;
  }
  // The offset goes to the end of the span, past any octets after the 13 values.
  iofst = static_cast<std::uint64_t>(sec.size()) * 8;
  return 0;
}

int g2_unpack2(const G2Log& log, std::span<const unsigned char> sec, std::uint64_t& iofst,
               std::vector<unsigned char>& local) {
  SecIn in{sec, iofst};
  local.clear();
  if (int c = open_section(log, in, 2, "g2_unpack2", true)) return c;
  // open_section has read five octets, so the start of this range exists. The copy counts from the
  // start of sec, which matches the cursor when iofst comes in as 0. A section with nothing after
  // its opening gives an empty list.
  local.assign(sec.begin() + 5, sec.end());
  iofst = static_cast<std::uint64_t>(sec.size()) * 8;
  return 0;
}

int g2_unpack3(const G2Log& log, std::span<const unsigned char> sec, std::uint64_t& iofst,
               std::array<std::int64_t, 5>& igds, std::vector<std::int64_t>& igdstmpl,
               std::vector<std::int64_t>& ideflist) {
  SecIn in{sec, iofst};
  igds.fill(0);
  igdstmpl.clear();
  ideflist.clear();
  if (int c = open_section(log, in, 3, "g2_unpack3", false)) return c;
  igds[0] = in.u(8);
  igds[1] = in.u(32);
  igds[2] = in.u(8);
  igds[3] = in.u(8);
  igds[4] = in.u(16);
  if (!in.ok) {
    igds.fill(0);
    log.line("g2_unpack3: section 3 shorter than its header.");
    return G2_DAMAGED;
  }
  std::int64_t tocts = 0;
  // Template number 65535 means that no grid template follows: igdstmpl stays empty, tocts stays 0
  // and an optional list would start right after the header.
  if (igds[4] != 65535) {
    auto t = getgridtemplate(static_cast<int>(igds[4]));
    if (!t) {
      // An unknown template is reported on standard output, not in the log, and has its own code,
      // so callers can tell it from damage.
      std::printf("getgridtemplate: GDT Template 3.%d not defined.\n", static_cast<int>(igds[4]));
      igds.fill(0);
      return 5;
    }
    if (int c = read_template(log, in, *t, igdstmpl, "g2_unpack3")) {
      igds.fill(0);
      igdstmpl.clear();
      return c;
    }
    tocts = template_octets(*t);
  }
  if (igds[2] != 0) {
    const std::int64_t nbytes = igds[2];
    // igds[2] is the octet width of a list entry, and the entry count follows from what is left
    // after the 14 header octets and the template. Template 3.0 takes 58 octets, so a section of
    // 152 with two-octet entries holds (152 - 72) / 2 = 40.
    const std::int64_t num = (static_cast<std::int64_t>(sec.size()) - 14 - tocts) / nbytes;
    if (num <= 0) {
      igds.fill(0);
      igdstmpl.clear();
      return 6;
    }
    // One read yields at most 32 bits, so wider entries are refused before the list is sized.
    if (nbytes > 4) {
      log.line("g2_unpack3: optional list entries of %d octets.", static_cast<int>(nbytes));
      igds.fill(0);
      igdstmpl.clear();
      return G2_DAMAGED;
    }
    ideflist.resize(static_cast<std::size_t>(num));
    for (auto& v : ideflist) v = in.u(static_cast<int>(8 * nbytes));
    if (!in.ok) {
      igds.fill(0);
      igdstmpl.clear();
      ideflist.clear();
      log.line("g2_unpack3: optional list runs past the end of the section.");
      return G2_DAMAGED;
    }
  }
  iofst = static_cast<std::uint64_t>(sec.size()) * 8;
  return 0;
}

int g2_unpack4(const G2Log& log, std::span<const unsigned char> sec, std::uint64_t& iofst, int& ipdsnum,
               std::vector<std::int64_t>& ipdstmpl, std::vector<float>& coordlist) {
  SecIn in{sec, iofst};
  ipdsnum = 0;
  ipdstmpl.clear();
  coordlist.clear();
  if (int c = open_section(log, in, 4, "g2_unpack4", false)) return c;
  const std::uint32_t numcoord = in.u(16);
  const std::uint32_t num = in.u(16);
  if (!in.ok) {
    log.line("g2_unpack4: section 4 shorter than its header.");
    return G2_DAMAGED;
  }
  auto t = getpdstemplate(static_cast<int>(num));
  if (!t) {
    std::printf("getpdstemplate: PDS Template 4.%d not defined.\n", static_cast<int>(num));
    return 5;
  }
  if (int c = read_template(log, in, *t, ipdstmpl, "g2_unpack4")) {
    ipdstmpl.clear();
    return c;
  }
  if (numcoord > 0) {
    // numcoord comes from 16 bits, so this buffer holds at most 65535 words even if the count is
    // damaged. The coordinates start where the template ended, so in.pos is right only after
    // read_template, added entries included.
    std::vector<std::uint32_t> w(numcoord);
    if (!g2_bits(sec, in.pos, 32, numcoord, w.data())) {
      ipdstmpl.clear();
      log.line("g2_unpack4: %u coordinate values run past the end of the section.", numcoord);
      return G2_DAMAGED;
    }
    coordlist.resize(numcoord);
    g2_ieee(w.data(), coordlist.data(), numcoord);
  }
  // Set last, so a failure leaves 0. As 0 is also a valid template number, only the return code
  // tells the two apart.
  ipdsnum = static_cast<int>(num);
  iofst = static_cast<std::uint64_t>(sec.size()) * 8;
  return 0;
}

int g2_unpack5(const G2Log& log, std::span<const unsigned char> sec, std::uint64_t& iofst, std::int64_t& ndpts,
               int& idrsnum, std::vector<std::int64_t>& idrstmpl) {
  SecIn in{sec, iofst};
  ndpts = 0;
  idrsnum = 0;
  idrstmpl.clear();
  if (int c = open_section(log, in, 5, "g2_unpack5", false)) return c;
  const std::uint32_t n = in.u(32);
  const std::uint32_t num = in.u(16);
  if (!in.ok) {
    log.line("g2_unpack5: section 5 shorter than its header.");
    return G2_DAMAGED;
  }
  auto t = getdrstemplate(static_cast<int>(num));
  if (!t) {
    std::printf("getdrstemplate: DRS Template 5.%d not defined.\n", static_cast<int>(num));
    // An unknown template here returns 7, where sections 3 and 4 return 5.
    return 7;
  }
  if (int c = read_template(log, in, *t, idrstmpl, "g2_unpack5")) {
    idrstmpl.clear();
    return c;
  }
  // The point count and template number are handed over only once the whole template has been
  // read; on an earlier return both are 0.
  ndpts = n;
  idrsnum = static_cast<int>(num);
  iofst = static_cast<std::uint64_t>(sec.size()) * 8;
  return 0;
}

int g2_unpack6(const G2Log& log, std::span<const unsigned char> sec, std::uint64_t& iofst, std::int64_t ngpts,
               int& ibmap, std::vector<unsigned char>& bmap) {
  SecIn in{sec, iofst};
  // 255 with an empty bmap is what the caller sees after any failure, since the real indicator is
  // stored only at the end.
  ibmap = 255;
  bmap.clear();
  if (int c = open_section(log, in, 6, "g2_unpack6", true)) return c;
  const std::uint32_t ind = in.u(8);
  if (!in.ok) {
    log.line("g2_unpack6: section 6 shorter than its indicator.");
    return G2_DAMAGED;
  }
  // Only indicator 0 has a bit map in this section. Any other value is passed on through ibmap
  // with bmap left empty, and ngpts is not looked at.
  if (ind == 0) {
    if (ngpts < 1) return 6;
    const std::uint64_t bits = static_cast<std::uint64_t>(sec.size()) * 8;
    // The subtraction cannot wrap, because the reads so far succeeded and so in.pos lies within
    // the section. The test must precede the loop, which reads p without further checks.
    if (static_cast<std::uint64_t>(ngpts) > bits - in.pos) {
      log.line("g2_unpack6: bit map of %lld points runs past the end of the section.",
               static_cast<long long>(ngpts));
      return G2_DAMAGED;
    }
    bmap.resize(static_cast<std::size_t>(ngpts));
    const unsigned char* p = sec.data();
    std::uint64_t pos = in.pos;
    for (auto& b : bmap) {
      // Bits run from the most significant down and each becomes one element of 0 or 1. With iofst
      // 0 the map starts at bit 48, so the first point is the top bit of octet 6.
      b = static_cast<unsigned char>((p[pos >> 3] >> (7 - (pos & 7))) & 1);
      ++pos;
    }
  }
  ibmap = static_cast<int>(ind);
  iofst = static_cast<std::uint64_t>(sec.size()) * 8;
  return 0;
}

}  // namespace zv
