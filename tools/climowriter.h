#pragma once
// Writer of climatology fixtures: the index CLIMO/GRIDRCTYCLIMO.DAT and one
// climate file of packed grids on the 2.5-degree global grid (144 x 73,
// row 1 at 90N, column 1 at 0E), encoded as running differences.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace zv::climow {

inline constexpr int NCOL = 144, NROW = 73, NPTS = NCOL * NROW;
inline constexpr int IDX_RECLEN = 264, CLM_RECLEN = 3508;
inline constexpr int NLV = 29, NPM = 22;

struct Field {
  std::string name;   // up to 8 characters
  std::string level;  // 4 characters
  std::vector<float> values;  // NPTS values, columns fastest, row 1 at 90N
  bool base181 = false;       // use the base-181 code set
};

inline double lat_of_row(int j) { return 90.0 - 2.5 * j; }  // j from 0
inline double lon_of_col(int i) { return 2.5 * i; }         // i from 0, east

// Records JGNM .. JGNM + 2 of grid number r (0 when r addresses no grid).
inline long long first_record(long long r) {
  if (r < 1) return 0;
  const long long ngrp = (r - 1) / 306, nlft = (r - 1) % 306 + 1;
  if (nlft == 1) return 0;
  return 916 * ngrp + 3 * (nlft - 2) + 2;
}
// Grid number of the n-th field (n from 1), skipping numbers that address no grid.
inline int grid_number(int n) {
  int r = 1;
  for (int k = 0; k < n;) {
    ++r;
    if (first_record(r) != 0) ++k;
  }
  return r;
}

inline void put16(std::vector<unsigned char>& b, std::size_t off, int v) {
  const auto u = static_cast<std::uint16_t>(static_cast<std::int16_t>(v));
  b[off] = static_cast<unsigned char>(u & 0xff);
  b[off + 1] = static_cast<unsigned char>(u >> 8);
}
inline void putf(std::vector<unsigned char>& b, std::size_t off, float f) {
  std::uint32_t u = 0;
  std::memcpy(&u, &f, 4);
  for (int k = 0; k < 4; ++k) b[off + static_cast<std::size_t>(k)] = static_cast<unsigned char>(u >> (8 * k));
}

// Packs one grid into its three records (3 x CLM_RECLEN bytes).
inline std::vector<unsigned char> pack(const Field& f) {
  const std::vector<float>& v = f.values;
  // Open-loop differences in decoding order give the delta range.
  double lo = 1e30, hi = -1e30;
  for (int j = 0; j < NROW; ++j)
    for (int i = 0; i < NCOL; ++i) {
      const int k = j * NCOL + i;
      if (k == 0) continue;
      const double prev = i == 0 ? v[static_cast<std::size_t>(k - NCOL)] : v[static_cast<std::size_t>(k - 1)];
      const double d = v[static_cast<std::size_t>(k)] - prev;
      lo = std::min(lo, d);
      hi = std::max(hi, d);
    }
  const double pad = std::max(1e-3, 0.05 * (hi - lo));
  lo -= pad;
  hi += pad;
  const int base = f.base181 ? 181 : 100, maxcode = f.base181 ? 179 : 87;
  const float smallest = static_cast<float>(lo), largest = static_cast<float>(hi);
  // Base 100: B <= C, B the smallest delta; base 181: B > C, C the smallest.
  const float B = f.base181 ? largest : smallest, C = f.base181 ? smallest : largest;
  const float step = (largest - smallest) / static_cast<float>(maxcode);
  const float A = v[0] - smallest;  // the first value takes code 0
  std::vector<int> codes(NPTS);
  std::vector<float> rec(NPTS);
  for (int j = 0; j < NROW; ++j)
    for (int i = 0; i < NCOL; ++i) {
      const int k = j * NCOL + i;
      const float prev = k == 0 ? A : i == 0 ? rec[static_cast<std::size_t>(k - NCOL)] : rec[static_cast<std::size_t>(k - 1)];
      int c = static_cast<int>(std::lround((v[static_cast<std::size_t>(k)] - prev - smallest) / step));
      c = std::clamp(c, 0, maxcode);
      codes[static_cast<std::size_t>(k)] = c;
      rec[static_cast<std::size_t>(k)] = prev + (static_cast<float>(c) * step + smallest);
    }
  std::vector<unsigned char> out(3 * CLM_RECLEN, 0);
  putf(out, 0, A);
  putf(out, 4, B);
  putf(out, 8, C);
  // Words: 1748 in the first record after the three values, 1754 in each of the others.
  for (int w = 0; w < NPTS / 2; ++w) {
    const int word = codes[static_cast<std::size_t>(2 * w)] * base + codes[static_cast<std::size_t>(2 * w + 1)];
    const std::size_t off = w < 1748 ? 12 + 2 * static_cast<std::size_t>(w)
                                     : CLM_RECLEN + 2 * static_cast<std::size_t>(w - 1748);
    put16(out, off, word);
  }
  return out;
}

inline bool write_file(const std::string& path, const std::vector<unsigned char>& b) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
  return std::fclose(f) == 0 && ok;
}

// Writes the index (levels and names in first-seen order, hour 0) and the
// climate file; the n-th field gets grid number grid_number(n).  Answers ""
// or what went wrong.
inline std::string write(const std::string& index_path, const std::string& climate_path,
                         const std::vector<Field>& fields) {
  std::vector<std::string> levels, names;
  auto pos = [](std::vector<std::string>& l, const std::string& s) {
    for (std::size_t k = 0; k < l.size(); ++k)
      if (l[k] == s) return static_cast<int>(k) + 1;
    l.push_back(s);
    return static_cast<int>(l.size());
  };
  std::vector<int> table(NLV * NPM, 0);
  long long last = 0;
  std::vector<unsigned char> clm;
  for (std::size_t n = 0; n < fields.size(); ++n) {
    const Field& f = fields[n];
    if (f.values.size() != static_cast<std::size_t>(NPTS)) return "field " + f.name + ": wrong point count";
    std::string lv = f.level, nm = f.name;
    lv.resize(4, ' ');
    nm.resize(8, ' ');
    const int il = pos(levels, lv), ip = pos(names, nm);
    if (il > NLV || ip > NPM) return "too many levels or names";
    const int r = grid_number(static_cast<int>(n) + 1);
    table[static_cast<std::size_t>((il - 1) * NPM + ip - 1)] = r;
    const long long j = first_record(r);
    last = std::max(last, j + 2);
    if (clm.size() < static_cast<std::size_t>(last) * CLM_RECLEN) clm.resize(static_cast<std::size_t>(last) * CLM_RECLEN, 0);
    const std::vector<unsigned char> p = pack(f);
    std::copy(p.begin(), p.end(), clm.begin() + static_cast<std::ptrdiff_t>((j - 1) * CLM_RECLEN));
  }
  std::vector<unsigned char> idx(111 * IDX_RECLEN, 0);
  auto rec = [](int r) { return static_cast<std::size_t>(r - 1) * IDX_RECLEN; };
  put16(idx, rec(99), 0);
  for (int k = 0; k < NLV; ++k) {
    std::string lv = k < static_cast<int>(levels.size()) ? levels[static_cast<std::size_t>(k)] : "    ";
    std::copy(lv.begin(), lv.end(), idx.begin() + static_cast<std::ptrdiff_t>(rec(100) + 4 * static_cast<std::size_t>(k)));
  }
  for (int k = 0; k < NPM; ++k) {
    std::string nm = k < static_cast<int>(names.size()) ? names[static_cast<std::size_t>(k)] : "        ";
    std::copy(nm.begin(), nm.end(), idx.begin() + static_cast<std::ptrdiff_t>(rec(101) + 8 * static_cast<std::size_t>(k)));
  }
  for (int k = 0; k < NLV * NPM; ++k)
    put16(idx, rec(102 + k / 64) + 2 * static_cast<std::size_t>(k % 64), table[static_cast<std::size_t>(k)]);
  if (!write_file(index_path, idx)) return "cannot write " + index_path;
  if (!write_file(climate_path, clm)) return "cannot write " + climate_path;
  return "";
}

// Analytic fields of the fixture: temperature 300 - 0.4 |latitude| (K),
// heights, and a solid-body westerly wind (u = 20 cos(latitude), v = 0).
inline std::vector<float> analytic(double (*fn)(double lat, double lon)) {
  std::vector<float> v(NPTS);
  for (int j = 0; j < NROW; ++j)
    for (int i = 0; i < NCOL; ++i) v[static_cast<std::size_t>(j * NCOL + i)] = static_cast<float>(fn(lat_of_row(j), lon_of_col(i)));
  return v;
}
inline double temp_climo(double lat, double) { return 300.0 - 0.4 * std::fabs(lat); }
// Heights differ between the hemispheres (a north-south flip shows).
inline double hght_climo(double lat, double lon) {
  return 5600.0 - 2.0 * std::fabs(lat) + 1.5 * lat + 10.0 * std::sin(lon * 3.14159265358979 / 180.0);
}
inline double ugrd_climo(double lat, double) { return 20.0 * std::cos(lat * 3.14159265358979 / 180.0); }
inline double vgrd_climo(double, double) { return 0.0; }

inline std::vector<Field> standard_fields() {
  return {{"TEMP", " 850", analytic(temp_climo), false},
          {"HGHT", " 500", analytic(hght_climo), true},
          {"UGRD", " 500", analytic(ugrd_climo), false},
          {"VGRD", " 500", analytic(vgrd_climo), false},
          {"PRES", " MSL", analytic([](double lat, double) { return 101300.0 + 500.0 * std::cos(lat * 0.0349); }), false},
          {"TEMP", " 500", analytic(temp_climo), false}};
}

}  // namespace zv::climow
