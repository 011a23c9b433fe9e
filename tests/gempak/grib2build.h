#pragma once
// A small GRIB2 encoder for the tests: sections built octet by octet from
// the WMO layouts, whole messages (sections 0 and 8 added) for eccodes, and
// record bytes (section blocks) for gb2_ugem.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "gempak/gemwriter.h"

namespace zvtest::g2b {

using Bytes = std::vector<unsigned char>;

// Bits appended most significant first.
struct BitOut {
  Bytes b;
  int nbit = 0;  // bits used in the last byte (0: none open)
  void put(std::uint64_t v, int nbits) {
    for (int k = nbits - 1; k >= 0; --k) {
      if (nbit == 0) b.push_back(0);
      if ((v >> k) & 1) b.back() = static_cast<unsigned char>(b.back() | (0x80 >> nbit));
      nbit = (nbit + 1) % 8;
    }
  }
  void align() { nbit = 0; }
};

inline void put(Bytes& b, std::uint64_t v, int octets) { zv::gemw::put_octets(b, v, octets); }
// Sign and magnitude.
inline void puts(Bytes& b, std::int64_t v, int octets) { zv::gemw::put_signed_octets(b, v, octets); }
inline void putf(Bytes& b, float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, 4);
  put(b, u, 4);
}
// Section: length and number in front of the body.
inline Bytes section(int num, const Bytes& body) { return zv::gemw::grib2_section(num, body); }

inline Bytes sec1() {
  Bytes b;
  put(b, 7, 2);     // centre
  put(b, 0, 2);     // sub-centre
  b.push_back(2);   // master tables
  b.push_back(1);   // local tables
  b.push_back(1);   // significance of reference time
  put(b, 2024, 2);  // year
  for (int v : {5, 21, 12, 0, 0}) b.push_back(static_cast<unsigned char>(v));
  b.push_back(0);   // production status
  b.push_back(1);   // type of data
  return section(1, b);
}

// Template 3.0 (latitude-longitude), nx x ny points, scanning mode `scan`;
// with `rows` a quasi-regular grid (nx then missing, points per row in a
// list of 2-octet entries).
inline Bytes sec3_latlon(int nx, int ny, int scan, const std::vector<int>& rows = {}, std::int64_t lat1 = 10000000,
                         std::uint32_t lon1 = 0) {
  Bytes b;
  std::int64_t npts = static_cast<std::int64_t>(nx) * ny;
  if (!rows.empty()) {
    npts = 0;
    for (int r : rows) npts += r;
  }
  b.push_back(0);             // source of the grid definition
  put(b, static_cast<std::uint64_t>(npts), 4);
  b.push_back(rows.empty() ? 0 : 2);  // octets per list entry
  b.push_back(rows.empty() ? 0 : 1);  // list: points per row
  put(b, 0, 2);               // template 3.0
  b.push_back(6);             // shape of the earth
  b.push_back(0);
  put(b, 0, 4);
  b.push_back(0);
  put(b, 0, 4);
  b.push_back(0);
  put(b, 0, 4);
  put(b, rows.empty() ? static_cast<std::uint32_t>(nx) : 0xffffffffu, 4);  // Ni
  put(b, static_cast<std::uint32_t>(ny), 4);                                   // Nj
  put(b, 0, 4);               // basic angle
  put(b, 0xffffffffu, 4);     // subdivisions
  puts(b, lat1, 4);           // La1
  put(b, lon1, 4);            // Lo1
  b.push_back(48);            // resolution and component flags
  puts(b, lat1 - 1000000 * (ny - 1), 4);  // La2
  put(b, lon1 + 1000000u * static_cast<std::uint32_t>(nx - 1), 4);  // Lo2
  put(b, 1000000, 4);         // Di
  put(b, 1000000, 4);         // Dj
  b.push_back(static_cast<unsigned char>(scan));
  for (int r : rows) put(b, static_cast<std::uint64_t>(r), 2);
  return section(3, b);
}

// Template 4.0, temperature at 850 hPa.
inline Bytes sec4_0() {
  Bytes b;
  put(b, 0, 2);  // no coordinate values
  put(b, 0, 2);  // template 4.0
  for (int v : {0, 0, 2, 0, 96}) b.push_back(static_cast<unsigned char>(v));
  put(b, 0, 2);
  b.push_back(0);
  b.push_back(1);
  put(b, 0, 4);
  b.push_back(100);
  puts(b, 0, 1);
  puts(b, 85000, 4);
  b.push_back(255);
  puts(b, 0, 1);
  puts(b, 0, 4);
  return section(4, b);
}

// Section 5 with the entries R, E, D, bits and the rest as given (octets
// as the template's layout says).
inline Bytes sec5(std::int64_t ndpts, int tpl, float R, int E, int D, int nbits,
                  std::initializer_list<std::pair<std::int64_t, int>> more = {}) {
  Bytes b;
  put(b, static_cast<std::uint64_t>(ndpts), 4);
  put(b, static_cast<std::uint64_t>(tpl), 2);
  putf(b, R);
  puts(b, E, 2);
  puts(b, D, 2);
  b.push_back(static_cast<unsigned char>(nbits));
  for (const auto& [v, w] : more) {
    if (w < 0) puts(b, v, -w);
    else put(b, static_cast<std::uint64_t>(v), w);
  }
  return section(5, b);
}

inline Bytes sec6(int ind, const std::vector<int>& bits = {}) {
  Bytes b{static_cast<unsigned char>(ind)};
  BitOut o;
  for (int v : bits) o.put(static_cast<std::uint64_t>(v), 1);
  b.insert(b.end(), o.b.begin(), o.b.end());
  return section(6, b);
}

inline Bytes sec7(const Bytes& data) { return section(7, data); }

// Simple packing of integers with `nbits` bits each.
inline Bytes pack_ints(const std::vector<std::uint32_t>& v, int nbits) {
  BitOut o;
  for (auto x : v) o.put(x, nbits);
  return o.b;
}

// Record bytes: sections 1 to 7 as blocks (an empty section: length 0).
inline Bytes record(const std::vector<Bytes>& secs) {
  Bytes r;
  for (const Bytes& s : secs) {
    put(r, s.size(), 4);
    r.insert(r.end(), s.begin(), s.end());
  }
  return r;
}

// Complex packing (5.2, or 5.3 of order 2 with 1-octet descriptors) of 6
// values with missing-value management 1 (substitute 9999.0), R = 10:
// group 1 of 4 values, reference 3, width 2, data 0, 1, 3 (all ones:
// missing), 2; group 2 of 2 values wholly missing (reference 15 of 4
// bits).  Decoded: 13, 14, missing, 15, missing, missing.
inline Bytes complex_data() {
  BitOut o;
  o.put(3, 4);  // group references, 4 bits
  o.put(15, 4);
  o.align();
  o.put(2, 4);  // group widths, 4 bits, reference 0
  o.put(0, 4);
  o.align();
  o.put(3, 4);  // group lengths, 4 bits, reference 1, increment 1; last 2
  o.put(0, 4);
  o.align();
  for (int v : {0, 1, 3, 2}) o.put(static_cast<std::uint64_t>(v), 2);
  o.align();
  return o.b;
}
inline Bytes sec5_complex(int tpl, std::int64_t ngroups = 2, int widthbits = 4) {
  if (tpl == 2)
    return sec5(6, 2, 10.0f, 0, 0, 4,
                {{0, 1}, {1, 1}, {1, 1}, {0x461c3c00, 4}, {0, 4}, {ngroups, 4}, {0, 1}, {widthbits, 1}, {1, 4}, {1, 1},
                 {2, 4}, {4, 1}});
  return sec5(6, 3, 10.0f, 0, 0, 4,
              {{0, 1}, {1, 1}, {1, 1}, {0x461c3c00, 4}, {0, 4}, {ngroups, 4}, {0, 1}, {widthbits, 1}, {1, 4}, {1, 1},
               {2, 4}, {4, 1}, {2, 1}, {1, 1}});
}

// A whole message: section 0, the sections, "7777".
inline Bytes message(const std::vector<Bytes>& secs) {
  Bytes body;
  for (const Bytes& s : secs) body.insert(body.end(), s.begin(), s.end());
  Bytes m{'G', 'R', 'I', 'B', 0, 0, 0, 2};
  put(m, body.size() + 16 + 4, 8);
  m.insert(m.end(), body.begin(), body.end());
  for (char c : {'7', '7', '7', '7'}) m.push_back(static_cast<unsigned char>(c));
  return m;
}

}  // namespace zvtest::g2b
