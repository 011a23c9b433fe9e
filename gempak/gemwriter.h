#pragma once
// Writer of GEMPAK data-management files for tests, fuzzing seeds and
// benchmarks.  The program itself only reads such files.
//
// A file is a flat array of 32-bit words in records of 128 words: the label
// (words 1 to 31), the key names, the file-header directory with the file
// headers, the part directory, the free-space block, the row and column
// headers, the pointer area (one word per row, column and part) and the data
// records.  Integer and real words are written in the chosen byte order;
// character words are written as their characters in order, never reversed.
// Integer words of -9999 are written as the file's integer missing value and
// real words of -9999.0 as its real missing value, so that a reader gets
// them back as -9999 and -9999.0.
//
// Also here: the grid record packings (none, GRIB-style, 16-bit, difference,
// GRIB2), real-packed records, and a cutter that splits GRIB edition 2
// messages into one field at a time, sections 1 to 7 each.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "kit/bigendian.h"

namespace zv::gemw {

enum class Kind { integer, real, chars };

// One word: an integer, a real, or four characters (bytes as stored).
struct Word {
  Kind kind = Kind::integer;
  std::uint32_t bits = 0;  // integer/real bit pattern; chars: first byte lowest
};
inline Word I(std::int32_t v) { return {Kind::integer, static_cast<std::uint32_t>(v)}; }
inline Word R(float v) {
  Word w{Kind::real, 0};
  std::memcpy(&w.bits, &v, 4);
  return w;
}
inline Word C(std::string_view s) {
  std::uint32_t u = 0;
  for (std::size_t k = 0; k < 4; ++k) {
    const unsigned char c = k < s.size() ? static_cast<unsigned char>(s[k]) : ' ';
    u |= static_cast<std::uint32_t>(c) << (8 * k);
  }
  return {Kind::chars, u};
}
// Bytes as they stand, four to a word, the last word zero-filled.
inline std::vector<Word> raw_words(const std::vector<unsigned char>& b) {
  std::vector<Word> w((b.size() + 3) / 4, Word{Kind::chars, 0});
  for (std::size_t k = 0; k < b.size(); ++k)
    w[k / 4].bits |= static_cast<std::uint32_t>(b[k]) << (8 * (k % 4));
  return w;
}
// A text as character words (blank-filled to whole words).
inline std::vector<Word> text_words(std::string_view s, std::size_t nchar) {
  std::vector<Word> w;
  for (std::size_t k = 0; k < nchar; k += 4) {
    std::string q(4, ' ');
    for (std::size_t c = 0; c < 4 && k + c < s.size() && k + c < nchar; ++c) q[c] = s[k + c];
    w.push_back(C(q));
  }
  return w;
}

struct Part {
  std::string name;
  int lenhdr = 0;  // header words in front of each record's data
  int type = 1;    // 1 real, 4 real-packed, 5 grid
  std::vector<std::string> prm;
  std::vector<int> scale, offset, bits;
};

struct FileHeader {
  std::string name;
  int type = 1;
  std::vector<Word> words;
};

struct Record {
  int row = 1, col = 1, part = 1;   // part index (1-based)
  std::vector<Word> header;         // lenhdr words
  std::vector<Word> data;
};

struct FileLayout {
  bool big_endian = false;  // byte order of the integer and real words
  int mtype = 11;           // machine type written in word 26
  std::int32_t imiss = -9999;
  float rmiss = -9999.0f;
  int version = 1, ftype = 3, fsrce = 0;
  int nrow = 0, ncol = 0;   // declared rows and columns
  std::vector<std::string> rowkeys, colkeys;
  // Headers of the rows and columns in use, by number (1-based); others are
  // written not in use (flag -9999).  Each holds the key values only.
  std::vector<std::pair<int, std::vector<Word>>> rows, cols;
  // Columns of cols written with their keys but flagged not in use.
  std::vector<int> cols_not_in_use;
  std::vector<Part> parts;
  std::vector<FileHeader> fheaders;
  int ldmg = 128;           // free-space block length
  std::array<std::int32_t, 4> dmg{0, 0, 0, 0};
  std::vector<std::array<std::int32_t, 2>> free_pairs;  // word 2 = their count
  std::vector<Record> records;
  bool align = true;        // start each area on a new record
  std::string label = "GEMPAK DATA MANAGEMENT FILE ";
};

// Where the areas went (word numbers), for tests that damage a file.
struct Layout {
  int fhdir = 0, rkeys = 0, ckeys = 0, prt = 0, dmg = 0, hdrs = 0, ptrs = 0;
  std::vector<int> record_first;  // first word of each record, in FileLayout order
  int nwords = 0;
};

class Builder {
 public:
  int here() const { return static_cast<int>(w_.size()) + 1; }
  void put(const Word& x) { w_.push_back(x); }
  void put(const std::vector<Word>& v) { w_.insert(w_.end(), v.begin(), v.end()); }
  void align() {
    while (w_.size() % 128 != 0) w_.push_back(I(0));
  }
  Word& at(int word) { return w_[static_cast<std::size_t>(word - 1)]; }
  std::vector<Word>& words() { return w_; }

 private:
  std::vector<Word> w_;
};

inline std::vector<Word> build_words(const FileLayout& s, Layout* lay = nullptr) {
  Builder b;
  Layout L;
  for (int k = 0; k < 31; ++k) b.put(I(0));
  const auto lab = text_words(s.label, 28);
  for (int k = 0; k < 7; ++k) b.at(k + 1) = lab[static_cast<std::size_t>(k)];
  auto next_area = [&] {
    if (s.align) b.align();
    return b.here();
  };
  // Keys.
  L.rkeys = next_area();
  for (const auto& k : s.rowkeys) b.put(C(k));
  L.ckeys = b.here();
  for (const auto& k : s.colkeys) b.put(C(k));
  // File headers.
  const int nf = static_cast<int>(s.fheaders.size());
  L.fhdir = next_area();
  for (const auto& f : s.fheaders) b.put(C(f.name));
  for (const auto& f : s.fheaders) b.put(I(static_cast<std::int32_t>(f.words.size())));
  for (const auto& f : s.fheaders) b.put(I(f.type));
  for (const auto& f : s.fheaders) {
    b.put(I(static_cast<std::int32_t>(f.words.size())));
    b.put(f.words);
  }
  // Parts.
  const int np = static_cast<int>(s.parts.size());
  L.prt = next_area();
  for (const auto& p : s.parts) b.put(C(p.name));
  for (const auto& p : s.parts) b.put(I(p.lenhdr));
  for (const auto& p : s.parts) b.put(I(p.type));
  for (const auto& p : s.parts) b.put(I(static_cast<std::int32_t>(p.prm.size())));
  for (const auto& p : s.parts)
    for (const auto& n : p.prm) b.put(C(n));
  for (auto member : {&Part::scale, &Part::offset, &Part::bits})
    for (const auto& p : s.parts)
      for (std::size_t j = 0; j < p.prm.size(); ++j)
        b.put(I(j < (p.*member).size() ? (p.*member)[j] : 0));
  // Free space.
  L.dmg = next_area();
  {
    std::vector<Word> d(static_cast<std::size_t>(std::max(s.ldmg, 0)), I(0));
    auto set = [&](std::size_t k, std::int32_t v) {
      if (k < d.size()) d[k] = I(v);
    };
    set(0, s.dmg[0]);
    set(1, static_cast<std::int32_t>(s.free_pairs.size()));
    set(2, s.dmg[2]);
    set(3, s.dmg[3]);
    for (std::size_t k = 0; k < s.free_pairs.size(); ++k) {
      set(4 + 2 * k, s.free_pairs[k][0]);
      set(5 + 2 * k, s.free_pairs[k][1]);
    }
    b.put(d);
  }
  // Headers: rows then columns.
  L.hdrs = next_area();
  auto put_headers = [&](int n, std::size_t nkeys, const std::vector<std::pair<int, std::vector<Word>>>& used,
                         const std::vector<int>& off) {
    for (int i = 1; i <= n; ++i) {
      const std::vector<Word>* h = nullptr;
      for (const auto& u : used)
        if (u.first == i) h = &u.second;
      const bool flagged_off = std::find(off.begin(), off.end(), i) != off.end();
      b.put(I(h && !flagged_off ? 1 : -9999));
      for (std::size_t k = 0; k < nkeys; ++k) b.put(h && k < h->size() ? (*h)[k] : I(-9999));
    }
  };
  put_headers(s.nrow, s.rowkeys.size(), s.rows, {});
  put_headers(s.ncol, s.colkeys.size(), s.cols, s.cols_not_in_use);
  // Pointer area.
  L.ptrs = next_area();
  const std::int64_t nptr = static_cast<std::int64_t>(s.nrow) * s.ncol * np;
  for (std::int64_t k = 0; k < nptr; ++k) b.put(I(0));
  // Records.
  for (const auto& r : s.records) {
    const int first = next_area();
    L.record_first.push_back(first);
    b.put(I(static_cast<std::int32_t>(r.header.size() + r.data.size())));
    b.put(r.header);
    b.put(r.data);
    const std::int64_t pw = L.ptrs + ((static_cast<std::int64_t>(r.row) - 1) * s.ncol + (r.col - 1)) * np + (r.part - 1);
    if (r.row >= 1 && r.row <= s.nrow && r.col >= 1 && r.col <= s.ncol && r.part >= 1 && r.part <= np)
      b.at(static_cast<int>(pw)) = I(first);
  }
  b.align();
  // Label words 8 to 31.
  const std::int32_t lw[] = {s.version, nf, L.fhdir, s.nrow, static_cast<std::int32_t>(s.rowkeys.size()),
                             L.rkeys, L.hdrs, s.ncol, static_cast<std::int32_t>(s.colkeys.size()),
                             L.ckeys,
                             L.hdrs + s.nrow * static_cast<std::int32_t>(s.rowkeys.size() + 1),
                             np, L.prt, L.dmg, s.ldmg, L.ptrs, s.ftype, s.fsrce, s.mtype, s.imiss,
                             0, 0, 0};
  for (int k = 0; k < 23; ++k) b.at(8 + k) = I(lw[k]);
  b.at(31) = R(s.rmiss);
  L.nwords = static_cast<int>(b.words().size());
  if (lay) *lay = L;
  return b.words();
}

// The bytes of a file: integers and reals in the spec's byte order (missing
// values replaced by the file's own), characters as they stand.
inline std::vector<unsigned char> to_bytes(const FileLayout& s, const std::vector<Word>& w) {
  std::vector<unsigned char> out(w.size() * 4);
  std::uint32_t imiss = static_cast<std::uint32_t>(s.imiss), rmiss = 0;
  std::memcpy(&rmiss, &s.rmiss, 4);
  const float m9999 = -9999.0f;
  std::uint32_t r9999 = 0;
  std::memcpy(&r9999, &m9999, 4);
  for (std::size_t k = 0; k < w.size(); ++k) {
    std::uint32_t u = w[k].bits;
    bool ordered = true;
    if (w[k].kind == Kind::integer) {
      if (static_cast<std::int32_t>(u) == -9999) u = imiss;
    } else if (w[k].kind == Kind::real) {
      if (u == r9999) u = rmiss;
    } else {
      ordered = false;
    }
    unsigned char* p = out.data() + 4 * k;
    for (int j = 0; j < 4; ++j) {
      const int shift = (ordered && s.big_endian) ? 8 * (3 - j) : 8 * j;
      p[j] = static_cast<unsigned char>((u >> shift) & 0xff);
    }
  }
  return out;
}

inline std::vector<unsigned char> build(const FileLayout& s, Layout* lay = nullptr) {
  return to_bytes(s, build_words(s, lay));
}

inline bool write_file(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// ------------------------------------------------------------ packings

// Packing 0: the values as reals.
inline std::vector<Word> pack_none(const std::vector<float>& v) {
  std::vector<Word> w{I(0)};
  for (float x : v) w.push_back(R(x));
  return w;
}

// Unsigned integers of nbits each, from the most significant bit of word 1.
inline std::vector<Word> msb_pack(const std::vector<std::uint32_t>& p, int nbits) {
  const std::size_t nw = (p.size() * static_cast<std::size_t>(nbits) + 31) / 32;
  std::vector<std::uint32_t> u(nw, 0);
  std::size_t bit = 0;
  for (std::uint32_t x : p) {
    for (int k = nbits - 1; k >= 0; --k, ++bit)
      if ((x >> k) & 1u) u[bit / 32] |= 1u << (31 - bit % 32);
  }
  std::vector<Word> w;
  for (auto x : u) w.push_back(I(static_cast<std::int32_t>(x)));
  return w;
}

// Packing 1 (GRIB-style): value = ref + packed x scale; -9999.0 is written as
// all bits set when misflag is on.
inline std::vector<Word> pack_grib(const std::vector<float>& v, int nbits, float ref, float scale,
                                   bool misflag) {
  const std::uint32_t allones = nbits >= 32 ? 0xffffffffu : (1u << nbits) - 1u;
  std::vector<std::uint32_t> p;
  for (float x : v) {
    if (misflag && x == -9999.0f) {
      p.push_back(allones);
      continue;
    }
    const double q = std::nearbyint((static_cast<double>(x) - ref) / scale);
    p.push_back(static_cast<std::uint32_t>(std::clamp(q, 0.0, static_cast<double>(allones - (misflag ? 1 : 0)))));
  }
  std::vector<Word> w{I(1), I(nbits), I(misflag ? 1 : 0), I(static_cast<std::int32_t>(v.size())), R(ref), R(scale)};
  const auto pk = msb_pack(p, nbits);
  w.insert(w.end(), pk.begin(), pk.end());
  return w;
}

// Packing 2 (16-bit): value = ref + scale x signed 16-bit integer; value
// 2k-1 in the low half of word k, value 2k in the high half.
inline std::vector<Word> pack_nmc(const std::vector<float>& v, float ref, float scale) {
  std::vector<Word> w{I(2), I(16), I(0), I(static_cast<std::int32_t>(v.size())), R(ref), R(scale)};
  for (std::size_t k = 0; k < v.size(); k += 2) {
    auto q = [&](std::size_t i) -> std::uint32_t {
      if (i >= v.size()) return 0;
      const double d = std::clamp(std::nearbyint((static_cast<double>(v[i]) - ref) / scale), -32768.0, 32767.0);
      return static_cast<std::uint32_t>(static_cast<std::int32_t>(d)) & 0xffffu;
    };
    w.push_back(I(static_cast<std::int32_t>(q(k) | (q(k + 1) << 16))));
  }
  return w;
}

// Packing 3 (difference): along a row each value is the previous one plus
// difmin + scale x packed; a row starts from the previous row's start.
inline std::vector<Word> pack_dif(const std::vector<float>& v, int kx, int nbits, float scale,
                                  bool misflag) {
  const std::uint32_t allones = (1u << nbits) - 1u;
  const std::uint32_t top = allones - (misflag ? 1 : 0);
  // Differences to their predecessors as the reader walks them.
  float difmin = 0.0f;
  bool any = false;
  {
    float prev_row_start = 0.0f, prev = 0.0f;
    bool have_first = false;
    const std::size_t nrows = kx > 0 ? v.size() / static_cast<std::size_t>(kx) : 0;
    for (std::size_t r = 0; r < nrows; ++r) {
      bool row_started = false;
      for (std::size_t i = 0; i < static_cast<std::size_t>(kx); ++i) {
        const float x = v[r * static_cast<std::size_t>(kx) + i];
        if (misflag && x == -9999.0f) continue;
        if (!have_first) {
          have_first = row_started = true;
          prev = prev_row_start = x;
          continue;
        }
        const float d = row_started ? x - prev : x - prev_row_start;
        difmin = any ? std::min(difmin, d) : d;
        any = true;
        if (!row_started) {
          prev_row_start = x;
          row_started = true;
        }
        prev = x;
      }
    }
  }
  std::vector<std::uint32_t> p;
  float first = 0.0f, prev = 0.0f, row_start = 0.0f;
  bool have_first = false;
  const std::size_t nrows = kx > 0 ? v.size() / static_cast<std::size_t>(kx) : 0;
  for (std::size_t r = 0; r < nrows; ++r) {
    bool row_started = false;
    for (std::size_t i = 0; i < static_cast<std::size_t>(kx); ++i) {
      const float x = v[r * static_cast<std::size_t>(kx) + i];
      if (misflag && x == -9999.0f) {
        p.push_back(allones);
        continue;
      }
      if (!have_first) {
        have_first = row_started = true;
        first = prev = row_start = x;
        p.push_back(0);
        continue;
      }
      // Reconstruct as the reader does, so errors do not accumulate.
      const float base = row_started ? prev : row_start;
      const double q = std::clamp(std::nearbyint((static_cast<double>(x) - base - difmin) / scale), 0.0,
                                  static_cast<double>(top));
      const auto pq = static_cast<std::uint32_t>(q);
      const float got = base + difmin + scale * static_cast<float>(pq);
      p.push_back(pq);
      if (!row_started) {
        row_start = got;
        row_started = true;
      }
      prev = got;
    }
  }
  std::vector<Word> w{I(3), I(nbits), I(misflag ? 1 : 0), I(static_cast<std::int32_t>(v.size())), I(kx),
                      R(first), R(scale), R(difmin)};
  const auto pk = msb_pack(p, nbits);
  w.insert(w.end(), pk.begin(), pk.end());
  return w;
}

// Real-packed record of a type-4 part: one value per parameter, each
// (value / 10^scale - offset) in its bit count, from the least significant
// bit of word 1 upward; -9999.0 becomes all bits set.
// Only the tests call it: the GEMPAK tests write real-packed parts with it.
inline std::vector<Word> pack_real(const Part& p, const std::vector<float>& v) {
  int total = 0;
  for (int b : p.bits) total += b;
  std::vector<std::uint32_t> u(static_cast<std::size_t>((total + 31) / 32), 0);
  int pos = 0;
  for (std::size_t j = 0; j < p.bits.size(); ++j) {
    const int nb = p.bits[j];
    const std::uint32_t allones = (1u << nb) - 1u;
    std::uint32_t q = allones;
    if (j < v.size() && v[j] != -9999.0f) {
      const double d = std::nearbyint(v[j] / std::pow(10.0, p.scale[j])) - p.offset[j];
      q = static_cast<std::uint32_t>(std::clamp(d, 0.0, static_cast<double>(allones - 1)));
    }
    const std::size_t wi = static_cast<std::size_t>(pos / 32);
    const int sh = pos % 32;
    u[wi] |= q << sh;
    if (sh + nb > 32) u[wi + 1] |= q >> (32 - sh);
    pos += nb;
  }
  std::vector<Word> w;
  for (auto x : u) w.push_back(I(static_cast<std::int32_t>(x)));
  return w;
}

// ------------------------------------------------------------ GRIB2

// One field of a GRIB2 message: sections 1 to 7 (section 2 may be empty).
struct Grib2Field {
  std::array<std::vector<unsigned char>, 8> sec;  // sec[1] .. sec[7]
  int nx = 0, ny = 0, scan = 0;                   // from the grid definition
};

// Octets of a GRIB2 section: unsigned big-endian, signed as sign and
// magnitude (as GRIB2 writes negative numbers); a section is its length,
// its number and its body.
inline void put_octets(std::vector<unsigned char>& b, std::uint64_t v, int octets) {
  for (int k = octets - 1; k >= 0; --k) b.push_back(static_cast<unsigned char>((v >> (8 * k)) & 0xff));
}
inline void put_signed_octets(std::vector<unsigned char>& b, std::int64_t v, int octets) {
  const std::uint64_t mag = static_cast<std::uint64_t>(v < 0 ? -v : v);
  put_octets(b, mag | (v < 0 ? std::uint64_t{1} << (8 * octets - 1) : 0), octets);
}
inline std::vector<unsigned char> grib2_section(int num, const std::vector<unsigned char>& body) {
  std::vector<unsigned char> s;
  put_octets(s, body.size() + 5, 4);
  s.push_back(static_cast<unsigned char>(num));
  s.insert(s.end(), body.begin(), body.end());
  return s;
}

// Columns, rows and scanning mode from the common grid templates (3.0, 3.1,
// 3.40: latitude-longitude and Gaussian; 3.10 Mercator; 3.20 polar
// stereographic; 3.30 Lambert).  Others leave them 0.
inline void grid_shape(const std::vector<unsigned char>& s3, int& nx, int& ny, int& scan) {
  nx = ny = scan = 0;
  if (s3.size() < 14) return;
  const int tpl = (s3[12] << 8) | s3[13];
  auto octet = [&](std::size_t o) -> int { return o <= s3.size() ? s3[o - 1] : 0; };
  auto u32 = [&](std::size_t o) -> std::uint32_t { return o + 3 <= s3.size() ? kit::be::get_u32(&s3[o - 1]) : 0; };
  int scan_octet = 0;
  if (tpl == 0 || tpl == 1 || tpl == 40) scan_octet = 72;
  else if (tpl == 10) scan_octet = 60;
  else if (tpl == 20 || tpl == 30) scan_octet = 65;
  else return;
  nx = static_cast<int>(u32(31));
  ny = static_cast<int>(u32(35));
  scan = octet(static_cast<std::size_t>(scan_octet));
}

// Split one or more GRIB2 messages into fields: each section 7 closes a
// field with the latest sections 1 to 6 before it.  A section 6 that refers
// to an earlier bit map (indicator 254) is replaced by that bit map's section
// (indicator 0), so each field stands alone.  Returns false on a malformed
// message (the fields before it are kept).
inline bool cut_grib2(const std::vector<unsigned char>& m, std::vector<Grib2Field>& out) {
  std::size_t pos = 0;
  while (pos + 16 <= m.size()) {
    if (std::memcmp(&m[pos], "GRIB", 4) != 0) {
      ++pos;  // skip bytes between messages
      continue;
    }
    if (m[pos + 7] != 2) return false;
    std::uint64_t total = 0;
    for (int k = 8; k < 16; ++k) total = (total << 8) | m[pos + static_cast<std::size_t>(k)];
    // (compared with what is left: a length near 2^64 may not wrap past it)
    if (total < 16 + 4 || total > m.size() - pos) return false;
    const std::size_t end = pos + static_cast<std::size_t>(total);
    std::size_t p = pos + 16;
    Grib2Field cur;
    std::vector<unsigned char> last_bitmap;
    while (p + 4 <= end) {
      if (std::memcmp(&m[p], "7777", 4) == 0) break;
      if (p + 5 > end) return false;
      const std::uint32_t len = kit::be::get_u32(&m[p]);
      const int num = m[p + 4];
      if (len < 5 || p + len > end || num < 1 || num > 7) return false;
      std::vector<unsigned char> sec(m.begin() + static_cast<std::ptrdiff_t>(p),
                                     m.begin() + static_cast<std::ptrdiff_t>(p + len));
      if (num == 6 && sec.size() >= 6) {
        if (sec[5] == 0) last_bitmap = sec;
        if (sec[5] == 254 && !last_bitmap.empty()) sec = last_bitmap;
      }
      // the data section goes into its field alone (moved, not copied
      // with the field: a field's sections before it may serve the next)
      if (num == 7) {
        out.push_back(cur);
        out.back().sec[7] = std::move(sec);
      } else {
        cur.sec[static_cast<std::size_t>(num)] = std::move(sec);
      }
      if (num == 3) grid_shape(cur.sec[3], cur.nx, cur.ny, cur.scan);
      p += len;
    }
    pos = end;
  }
  return true;
}

// Packing 5: the GEMPAK header words, then sections 1 to 7, each as a 4-byte
// big-endian length and its bytes (length 0 for an absent section).
inline std::vector<Word> pack_grib2(const Grib2Field& f, int power, float missing, int nx = 0, int ny = 0,
                                    int scan = -1) {
  std::vector<Word> w{I(5), I(power), I(nx > 0 ? nx : f.nx), I(ny > 0 ? ny : f.ny),
                      I(scan >= 0 ? scan : f.scan), R(missing)};
  std::vector<unsigned char> b;
  for (int k = 1; k <= 7; ++k) {
    const auto& s = f.sec[static_cast<std::size_t>(k)];
    const auto n = static_cast<std::uint32_t>(s.size());
    for (int j = 3; j >= 0; --j) b.push_back(static_cast<unsigned char>((n >> (8 * j)) & 0xff));
    b.insert(b.end(), s.begin(), s.end());
  }
  const auto r = raw_words(b);
  w.insert(w.end(), r.begin(), r.end());
  return w;
}

// ------------------------------------------------------------ grid files

// One grid of a grid file: its identity keys and its packed data words.
struct Grid {
  std::array<std::int32_t, 2> time1{0, 0};  // stored two-word form
  std::array<std::int32_t, 2> time2{-9999, -9999};
  int lev1 = 0, lev2 = -1;
  Word vcord = I(0);         // an integer code or four characters
  std::string parm = "TMPK";  // up to 12 characters
  int nx = 0, ny = 0;
  std::vector<Word> data;     // from one of the pack_ functions
};

// A grid file: one row, the ten grid keys, the part "GRID" (type 5, header
// length 2 + grid header words), the navigation and analysis blocks.
inline FileLayout grid_file(const std::vector<Grid>& grids, const std::vector<float>& navb,
                      const std::vector<float>& anlb, std::string_view proj = "CED", int extra_cols = 0) {
  FileLayout s;
  s.ftype = 3;
  s.nrow = 1;
  s.ncol = static_cast<int>(grids.size()) + extra_cols;
  s.rowkeys = {"GRID"};
  s.colkeys = {"GDT1", "GTM1", "GDT2", "GTM2", "GLV1", "GLV2", "GVCD", "GPM1", "GPM2", "GPM3"};
  s.rows = {{1, {I(1)}}};
  s.parts = {Part{"GRID", 2, 5, {"GRID"}, {0}, {0}, {0}}};
  FileHeader nav{"NAVB", 1, {}};
  for (std::size_t k = 0; k < navb.size(); ++k) nav.words.push_back(k == 1 ? C(proj) : R(navb[k]));
  s.fheaders.push_back(nav);
  if (!anlb.empty()) {
    FileHeader an{"ANLB", 1, {}};
    for (float x : anlb) an.words.push_back(R(x));
    s.fheaders.push_back(an);
  }
  for (std::size_t g = 0; g < grids.size(); ++g) {
    const Grid& gr = grids[g];
    const auto pm = text_words(gr.parm, 12);
    s.cols.push_back({static_cast<int>(g) + 1,
                      {I(gr.time1[0]), I(gr.time1[1]), I(gr.time2[0]), I(gr.time2[1]), I(gr.lev1),
                       I(gr.lev2), gr.vcord, pm[0], pm[1], pm[2]}});
    s.records.push_back(Record{1, static_cast<int>(g) + 1, 1, {I(gr.nx), I(gr.ny)}, gr.data});
  }
  return s;
}

}  // namespace zv::gemw
